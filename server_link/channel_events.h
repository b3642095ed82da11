// ChannelEvents: how the station's windows learn that a channel changed. The reply decoders keep a
// channel's state (its transport state, time code, loaded clip, levels, disk space) and raise one
// change per decoded reply, naming what changed; every window that shows the channel subscribes
// to it and draws from the state. A channel that no window shows costs a look at an empty list,
// and a new window never needs a change in a decoder. An observer leaves (UnsubscribeAll) before
// it ends; the presenters of channel_views/ do so in their destructors, and end before the
// decoders that own these events.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/change_flags.h"
#include "core/observer_lists.h"
#include "server_link/server_datagram.h"

namespace qvx {

// What changed on a channel; a change may name several.
enum class ChannelChange : uint32_t {
    None = 0,
    Transport = 1 << 0,       // the status reply's ChannelState: transport buttons, lamps, picons
    Timecode = 1 << 1,        // ChannelTimecode and ChannelTimeRemaining
    LoadedId = 1 << 2,        // a newly loaded clip's ID, to be shown
    NothingLoaded = 1 << 3,   // the channel has no clip loaded: clip fields and marks emptied
    ClipInfo = 1 << 4,        // the loaded clip's information and write protection
    Meters = 1 << 5,          // the fast level poll's levels (the meter bars)
    Faders = 1 << 6,          // the slow level poll's levels (the fader knobs)
    AudioCount = 1 << 7,      // the channel's audio channel count, as its panel asked for it
    DiskSpace = 1 << 8,       // the disk space the channel's server reported
    LoadedLongId = 1 << 9,    // the loaded clip's long ID (ChannelLoadedID32) is known: ID labels show it
    LongIdUnknown = 1 << 10,  // the server has no long ID for the loaded clip: ID labels show the
                              // placeholder ChannelLoadedID32 holds, description and marks empty
    ReversePlay = 1 << 11,    // the reverse-play lamp (ReversePlayLit of the reply follow-up)
    RecordAspect = 1 << 12,   // the channel's record aspect (ChannelRecordWide) became known or changed
    RemainingTime = 1 << 13,  // the record time left on the channel's server (ChannelRecordTimeLeft)
    Online = 1 << 14,         // the channel went on line (its server answered) or off line (the
                              // silence watchdog cleared its state): ChannelOnline
    Description = 1 << 15,    // the loaded clip's full description arrived as its attribute
                              // (extended-ID domains): ClipInfoDescription, for the description labels
    LoadedIdRepeated = 1 << 16,   // the loaded-ID poll reported the clip whose ID is cached again (no
                                  // request follows): the QC picons show it again, over a watchdog's
                                  // or a page's text; the panels keep what they show
};

QVX_CHANGE_FLAGS(ChannelChange);

class ChannelObserver {
public:
    virtual void ChannelChanged(int channel, ChannelChange what) = 0;

protected:
    ~ChannelObserver() = default;
};

class ChannelEvents {
public:
    // A subscription to every channel (the remaining-space window shows whichever server answered).
    static constexpr int kEveryChannel = -1;

    // Adds the observer to a channel 0..96 or to kEveryChannel; a second subscription to the same
    // channel is the same one. Any other channel number is ignored.
    void Subscribe(int channel, ChannelObserver& observer);
    void Unsubscribe(int channel, ChannelObserver& observer);
    // Takes the observer off every channel (a window closing).
    void UnsubscribeAll(ChannelObserver& observer);
    // Whether any observer would hear of a change on the channel.
    bool Watched(int channel) const;
    // Subscriptions of every observer to every channel together.
    size_t SubscriptionCount() const { return lists_.Count(); }

    // Tells every observer of the channel, in the order they subscribed, then the observers of
    // every channel. Observers may subscribe and unsubscribe while they are told; one added then
    // hears of the next change. An observer that throws is reported and the others are still told.
    void Raise(int channel, ChannelChange what);

    // Where an observer that threw is reported: the channel and what it threw.
    std::function<void(int channel, std::string_view what)> on_observer_fault;

private:
    // Lists 0..kChannelCount-1 are the channels', the last one every channel's.
    static constexpr size_t kEveryList = kChannelCount;
    static bool Valid(int channel) { return channel >= 0 && channel < kChannelCount; }
    ObserverLists<ChannelObserver> lists_{kChannelCount + 1};
};

}  // namespace qvx
