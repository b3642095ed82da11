/*
 * Holds the rules that turn stored gang membership and the link's channel records into what the
 * gang window shows and polls. A pill click edits the membership through ClickGangPill, which
 * hands back the changed channels so that the caller can redraw just those rows. GangPoll keeps
 * its channel and step counters between ticks, while the picture, countdown and row functions work
 * from their arguments alone.
 */
#include "gang/gang_state.h"

#include "channel_views/channel_labels.h"
#include "forms/forms_control.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"

namespace qvx {

// A channel outside the server range reads as kGangNone, so IsRecorder and IsPlayer can take any
// number.
uint8_t GangState::Membership(int channel) const {
    return IsServerChannel(channel) ? GangMembership[static_cast<size_t>(channel)] : uint8_t{kGangNone};
}

bool GangState::AnyRecorder() const {
    for (int c = 1; c <= kMaxChannel; ++c)
        if (IsRecorder(c)) return true;
    return false;
}

void GangState::ForgetSetUp() {
    GangLastIDs[0].clear();
    GangDraftKept = false;
}

std::vector<int> ClickGangPill(GangState& gang, GangPill pill, int channel, int shift) {
    std::vector<int> changed;
    if (!IsServerChannel(channel)) return changed;
    // A channel is reported only when its stored value really changes.
    const auto set = [&](int c, uint8_t value) {
        uint8_t& m = gang.GangMembership[static_cast<size_t>(c)];
        if (m == value) return;
        m = value;
        changed.push_back(c);
    };
    // The recorder rule: a recorder leaves, anything else becomes a recorder.
    const auto recorder_rule = [&](int c) {
        set(c, gang.Membership(c) == kGangRecorder ? kGangNone : kGangRecorder);
    };
    // One value holds both gangs, so a recorder clicked on its player pill moves from one gang to
    // the other.
    if (pill == GangPill::Player) {
        set(channel, gang.Membership(channel) == kGangPlayer ? kGangNone : kGangPlayer);
    } else if (shift == 0) {
        recorder_rule(channel);
    } else if (shift == platform::kShiftMask) {
        // With 1 to 4 as recorders, this takes those four out and makes 5 to 96 recorders, players
        // among them.
        for (int c = 1; c <= kMaxChannel; ++c) recorder_rule(c);
    }
    return changed;
}

int PlayerPillPicture(uint8_t membership) {
    return membership == kGangPlayer ? kPicturePlayerPillOn : kPicturePillOff;
}

int RecorderPillPicture(uint8_t membership) {
    return membership == kGangRecorder ? kPictureRecorderPillOn : kPicturePillOff;
}

void GangPoll::Tick(const ShownElsewhere& shown, const Send& send) {
    // The counter starts at 0, so the first tick serves channel 1; after 96 it wraps to 1.
    channel_ = channel_ >= kMaxChannel ? 1 : channel_ + 1;
    const int n = channel_;
    // A channel a panel or segmenting view shows is polled by the link for that window; this
    // tick asks nothing, so the gang's own requests never come faster than one per 20 ms.
    if (shown && shown(n)) return;
    const std::string_view block = server_command::NextOverviewPoll(steps_[static_cast<size_t>(n)]);
    if (send) send(n, block);
}

void GangPoll::Restart() {
    channel_ = 0;
    steps_.fill(0);
}

int GangPoll::Step(int channel) const {
    return channel >= 0 && channel <= kMaxChannel ? steps_[static_cast<size_t>(channel)] : 0;
}

GangCountdownText CountdownTextAt(int step) {
    switch (step) {
        case 0: return {true, "Starting in 3"};
        case 1: return {true, "Starting in 2"};
        case 2: return {true, "Starting in 1"};
        case 3: return {true, "Rolling"};
        case 7: return {true, ""};
        default: return {false, ""};
    }
}

GangRow GangRowOf(const ChannelView& channel, uint8_t membership) {
    GangRow row;
    if (membership == kGangNone) return row;
    // Valid() comes first because the record is read through a pointer.
    if (!channel.Valid() || !channel.record->ChannelOnline) {
        row.tc = Timecode();   // "00:00:00;00"
        row.stat = "No Comm";
        row.id = " No Communication";
        row.look = GangRow::Look::Offline;
        return row;
    }
    const ChannelLinkRecord& c = *channel.record;
    const ChannelState& s = *channel.state;
    row.tc = c.ChannelTimecode;
    row.stat = s.StatusText;
    const bool long_ids = channel.domain && channel.domain->LongIDs;
    if (!long_ids) row.id = ShownID8(c.ChannelLoadedID) + " ";
    else row.id = c.ChannelLoadedID.empty() ? std::string() : c.ChannelLoadedID32 + " ";
    // Recording wins when a channel reports both states.
    if (s.Recording) row.look = GangRow::Look::Recording;
    else if (s.Playing) row.look = GangRow::Look::Playing;
    return row;
}

}  // namespace qvx
