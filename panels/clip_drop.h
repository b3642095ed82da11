// Loading a clip on a channel by dropping it on a channel panel. The operator presses a row of the
// SpotBase view's clip grid and drags it onto any part of a panel; the drop itself carries no data:
// the panel loads the clip of the row last pressed (the SpotBase view's DragClipID and
// DragClipID32), which stays until another row is pressed, so a second drop loads it again.
//
// The drop goes through the panel's command guard and the privilege check, is refused with a
// message when the clip belongs to another server domain than the channel, and queues the load in
// the form the channel's domain takes: the 8-character C8 4A, A8 18 on sites that load by the
// extended ID but whose domain keeps 8-character IDs, or CF C4 with the ID's length on domains
// with extended IDs (after the C8 B1 code-page block where the domain is set for Unicode). The
// channel's protect partner, where play protection is on, loads the same clip by its own domain's
// form. The server's answers to the load are followed up by the reply decoding.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "panels/panel_link.h"
#include "panels/play_after_load.h"
#include "platform/services.h"
#include "server_link/link_tables.h"

namespace qvx {

class Station;
class frmSRV;

// The clip of the row last pressed in the SpotBase view (ClipID8 and extended ID, as the grid
// holds them).
struct DraggedClip {
    std::string id8;
    std::string id32;
};

// What became of a drop.
enum class ClipDropResult {
    Loaded,          // the load was queued to the channel (and its partner where it applies)
    NoChannel,       // the panel shows no server channel
    Refused,         // the command guard or the privilege check refused (its message was shown)
    WrongDomain,     // the clip is of another domain than the channel ("Wrong Domain" was shown)
};

// The SpotBase view's drag: the last pressed row's IDs (empty when the station has no SpotBase view
// or no row was pressed yet).
DraggedClip CurrentDraggedClip(Station& st);

// Tells whether a channel is locked by another application (the station's lock table); empty
// when nothing locks channels.
using ChannelLockedFn = std::function<bool(int channel)>;


// Loads clip on channel 1..96 as a drop on its panel does, with the guard, the lock table, the
// privilege check, the domain check, the channel's load blocks and its protect partner's (a
// partner that is key-locked is left out silently; the lock table is asked of the channel only,
// so a partner that another application holds is loaded all the same). The loads
// queued, the channel's first, are added to `queued` when given. The "Wrong Domain" box shows
// `wrong_domain_icon`: none on a channel panel, the warning icon of every refusal on the gang
// window's rows.
ClipDropResult DropClipOnChannel(Station& st, const PanelLink& server, int channel, const DraggedClip& clip,
                                 const ChannelLockedFn& channel_locked = {},
                                 std::vector<QueuedClipLoad>* queued = nullptr,
                                 platform::MsgIcon wrong_domain_icon = platform::MsgIcon::None);

// How long a clip dropped on play waits for the answers to its loads before play is pressed all
// the same. A load asks its channel at most three questions in turn (the code-page block, the
// long-ID lookup, the clip information), and the link gives each up after its send and four
// resends 50 ms apart; one give-up more covers a datagram already in flight before them.
inline constexpr int kPlayAfterLoadLimitMs = 4 * (1 + kChannelResends) * kClearToSendMs;


// Makes every control of the panel (and the panel itself) take a clip dropped on it; a drop on
// the play button then presses play once the dropped clip is loaded (or the wait for it has run
// out), so that it starts playing.
void WireClipDrop(frmSRV& panel);

}  // namespace qvx
