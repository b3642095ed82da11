// DeviceEvents: how the station's windows learn that a device the device link drives changed.
// The link keeps each deck's state (its status, time code, whether it answers, the last command
// that never reached it) and raises one change per answer or loss, naming what changed; every
// window that shows the device subscribes to it and draws from the link's state. A deck that no
// window shows costs a look at an empty list, and a new window never needs a change in the link.
// An observer leaves (UnsubscribeAll) before it ends; the link's events outlive every window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/change_flags.h"
#include "core/observer_lists.h"
#include "core/station_limits.h"

namespace qvx {

// The kinds of device the link sends to (the kind byte of its messages).
inline constexpr int kDeviceKindNone = 0;
inline constexpr int kDeviceKindVtr = 1;
inline constexpr int kDeviceKindRouter = 2;
// The units with front panels of their own, numbered as the active device numbers them: their
// changes come from their own links (the processing amplifiers' replies, the converters' display
// stream).
inline constexpr int kDeviceKindProcAmp = 4;
inline constexpr int kDeviceKindConverter = 5;

// What changed on a device; a change may name several.
enum class DeviceChange : uint16_t {
    None = 0,
    Status = 1 << 0,       // the deck's status (VTRStatusTable) holds a new reply
    Timecode = 1 << 1,     // the deck's time code (VTRTimecode) changed
    Responding = 1 << 2,   // the deck stopped or started answering (VTRNotResponding), or its device
                           // server said it has no such deck (VTRNotOnDeviceServer)
    CommandLost = 1 << 3,  // a command never reached the device, or its device server refused it
                           // (DeviceLink::LastLost)
    // With Status or Timecode: the windows on the deck show it now. A status asked under an
    // action's own request tag, and a device server's "no time", are kept without being shown;
    // the panels follow with the deck's next poll.
    Shown = 1 << 4,
    // A processing amplifier's or converter's front panel as its panel shows it: display row 1..4
    // (DisplayRowChange(row)), the lamp block, audio fader 1..4's read-back (FaderChange(fader)).
    DisplayRow1 = 1 << 5,
    DisplayRow2 = 1 << 6,
    DisplayRow3 = 1 << 7,
    DisplayRow4 = 1 << 8,
    Lamps = 1 << 9,
    Fader1 = 1 << 10,
    Fader2 = 1 << 11,
    Fader3 = 1 << 12,
    Fader4 = 1 << 13,
    // The device server took a command queued for the device (it acknowledged it): a watched
    // command's fate is known (DeviceLink::FateOf).
    CommandTaken = 1 << 14,
};

// What became of a command queued for a deck or a router (DeviceLink::FateOf of its ticket).
enum class DeviceCommandFate {
    Unknown,   // no such ticket: none was given, or it is long past
    Waiting,   // queued, or sent and not answered yet
    Taken,     // the device server acknowledged it
    Refused,   // the device server answered that it cannot carry it out
    Lost,      // given up unanswered, pushed out of a full queue, or no card to send it through
};

QVX_CHANGE_FLAGS(DeviceChange);
// The change of display row 1..4 and of fader 1..4; None outside.
constexpr DeviceChange DisplayRowChange(int row) {
    return row >= 1 && row <= 4 ? static_cast<DeviceChange>(static_cast<uint16_t>(DeviceChange::DisplayRow1) << (row - 1))
                                : DeviceChange::None;
}
constexpr DeviceChange FaderChange(int fader) {
    return fader >= 1 && fader <= 4 ? static_cast<DeviceChange>(static_cast<uint16_t>(DeviceChange::Fader1) << (fader - 1))
                                    : DeviceChange::None;
}

class DeviceObserver {
public:
    // `kind` is kDeviceKindVtr (device 1..16), kDeviceKindRouter (device 1..8),
    // kDeviceKindProcAmp (unit 1..16) or kDeviceKindConverter (unit 1..16).
    virtual void DeviceChanged(int kind, int device, DeviceChange what) = 0;

protected:
    ~DeviceObserver() = default;
};

class DeviceEvents {
public:
    // A subscription to every device of a kind (the overall VTR view shows all decks).
    static constexpr int kEveryDevice = -1;

    // Adds the observer to device 1..n of the kind, or to kEveryDevice of it; a second
    // subscription to the same device is the same one. Any other kind or number is ignored.
    void Subscribe(int kind, int device, DeviceObserver& observer);
    void Unsubscribe(int kind, int device, DeviceObserver& observer);
    // Takes the observer off every device (a window closing).
    void UnsubscribeAll(DeviceObserver& observer);
    // Whether any observer would hear of a change on the device.
    bool Watched(int kind, int device) const;
    // Subscriptions of every observer to every device together.
    size_t SubscriptionCount() const { return lists_.Count(); }

    // Tells every observer of the device, in the order they subscribed, then the observers of
    // every device of its kind. Observers may subscribe and unsubscribe while they are told; one
    // added then hears of the next change. An observer that throws is reported and the others are
    // still told.
    void Raise(int kind, int device, DeviceChange what);

    // Where an observer that threw is reported: the device and what it threw.
    std::function<void(int kind, int device, std::string_view what)> on_observer_fault;

private:
    // The lists: decks 1..16 at 1..16, routers 1..8, processing amplifiers 1..16 and converters
    // 1..16 after them, then the lists of every device of each kind in that order; nullopt for a
    // kind or number no list holds.
    static constexpr size_t kRouterBase = kVtrCount + 1;
    static constexpr size_t kProcAmpBase = kRouterBase + kRouterCount;
    static constexpr size_t kConverterBase = kProcAmpBase + kProcUnitCount;
    static constexpr size_t kEveryDeck = kConverterBase + kKv2UnitCount + 1;
    static constexpr size_t kEveryRouter = kEveryDeck + 1;
    static constexpr size_t kEveryProcAmp = kEveryRouter + 1;
    static constexpr size_t kEveryConverter = kEveryProcAmp + 1;
    static std::optional<size_t> ListOf(int kind, int device);
    ObserverLists<DeviceObserver> lists_{kEveryConverter + 1};
};

}  // namespace qvx
