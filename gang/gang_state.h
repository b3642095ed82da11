// The gang data of the station: which server channels 1..96 form the player gang and the recorder
// gang, the gang's time-code source and start of message, and what the gang ID dialog offers
// again at its next opening. It lives for the whole run (closing the gang window keeps the gangs);
// nothing of it is stored in a file. The members waiting for the gang's timed start
// (GangStartPending) are the server link's (server_link/gang_start.h): its clock reply starts them.
//
// Beside the data, the pure rules of the gang window that need no control: a click on a
// membership pill, the pictures of the pills, the window's one-channel-a-tick poll, the texts of
// the Start All countdown and what a member's row shows of its channel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/timecode.h"
#include "server_link/channel_view.h"
#include "server_link/server_datagram.h"

namespace qvx {

// GangMembership values.
enum GangMember : uint8_t {
    kGangNone = 0,
    kGangPlayer = 1,
    kGangRecorder = 2,
};

// GangTCSource values beside a player channel 1..96.
inline constexpr uint8_t kGangSourceUnset = 0;
inline constexpr uint8_t kGangSourcePreset = 100;   // "Preset / Int"
inline constexpr uint8_t kGangSourceRegen = 200;    // "Regen / Ext"

struct GangState {
    std::array<uint8_t, kChannelCount> GangMembership{};
    uint8_t GangTCSource = kGangSourceUnset;
    // The start of message the recordings are re-striped with: blank until the first set-up.
    Timecode GangSOM = Timecode::Blank(VideoStandard::Ntsc);
    bool GangViewOpen = false;
    bool GangAddOpen = false;

    // What the gang ID dialog offers again. GangLastIDs[0] is "GANG" once IDs were created, and
    // empty again after an abort (the same IDs are then offered unchanged).
    std::array<std::string, kChannelCount> GangLastIDs;
    int GangLastTCIndex = 0;
    Timecode GangLastSOM = Timecode::Blank(VideoStandard::Ntsc);
    Timecode GangLastPreroll = Timecode::Blank(VideoStandard::Ntsc);
    std::string GangLastDescription;
    std::string GangLastAgency;
    std::string GangLastType;
    std::array<std::string, 5> GangLastUserFields;   // [1..4]
    // The rows the operator typed when the dialog closed without creating IDs: offered again at
    // the next opening instead of the proposals.
    std::array<std::string, kChannelCount> GangDraftIDs;
    bool GangDraftKept = false;

    uint8_t Membership(int channel) const;
    bool IsRecorder(int channel) const { return Membership(channel) == kGangRecorder; }
    bool IsPlayer(int channel) const { return Membership(channel) == kGangPlayer; }
    bool AnyRecorder() const;
    // A gang abort: the set-up is forgotten, and the next opening of the dialog offers the IDs of
    // the aborted recordings again as they were, not rows an opening left behind meanwhile.
    void ForgetSetUp();
};

// The two pills of a row.
enum class GangPill { Player, Recorder };

// A left click on a pill of `channel` with the shift keys held (platform's shift mask: 1 Shift,
// 2 Ctrl, 4 Alt). Returns the channels whose membership changed, in ascending order. A player
// pill makes a channel a player or takes it out; a recorder pill without keys makes it a recorder
// or takes it out; Shift alone on a recorder pill applies that rule to every channel 1..96 on
// its own; any other keys on a recorder pill change nothing.
std::vector<int> ClickGangPill(GangState& gang, GangPill pill, int channel, int shift);

// The window list's pictures of the pills (16 player on, 18 recorder on, 19 off).
inline constexpr int kPicturePlayerPillOn = 16;
inline constexpr int kPictureRecorderPillOn = 18;
inline constexpr int kPicturePillOff = 19;
inline constexpr int kPictureAddPressed = 20;
int PlayerPillPicture(uint8_t membership);
int RecorderPillPicture(uint8_t membership);

// GangPollChannel and GangPollStep: one channel a tick, in turn over 1..96, each asked for its
// status, then its time code, then its loaded ID. A channel that another window polls already is
// passed over: the tick asks nothing (the cycle keeps its length).
class GangPoll {
public:
    using ShownElsewhere = std::function<bool(int channel)>;
    using Send = std::function<void(int channel, std::string_view block)>;

    void Tick(const ShownElsewhere& shown, const Send& send);
    // The countdown's first step: a fresh cycle from channel 1 with status requests.
    void Restart();
    int Channel() const { return channel_; }
    int Step(int channel) const;

private:
    int channel_ = 0;
    std::array<int, kChannelCount> steps_{};
};

// The countdown's text at a step 0..7 of timeGangStart ("" where a step leaves it unchanged is
// told by `changes`).
struct GangCountdownText {
    bool changes = false;
    std::string_view text;
};
GangCountdownText CountdownTextAt(int step);

// Shown instead of "Rolling" when the server clock never answered Start All: nobody was started,
// and the waiting members are dropped so that a late answer starts nothing.
inline constexpr std::string_view kGangNoServerClock = "Not started: no server time";

// The row of the gang window for a channel, from what the link knows: a non-member's row is
// empty (its time code blank), an off-line member's says so. A channel whose domain keeps long IDs
// shows the long ID in place of the 8-byte ID.
struct GangRow {
    Timecode tc = Timecode::Blank(VideoStandard::Ntsc);
    std::string stat, id;
    enum class Look { Idle, Recording, Playing, Offline } look = Look::Idle;
};
GangRow GangRowOf(const ChannelView& channel, uint8_t membership);

}  // namespace qvx
