/*
 * Keeps a partner channel playing a recording a set distance behind its growing end. A repeating
 * timer walks the main channels, and each pair moves at most one step a tick: load, cue, play,
 * then nothing while the partner plays. Progress is read back from the channels' reported state;
 * only the step between cue and play is remembered here, in a flag kept under the partner's
 * number.
 */
#include "automation/protect_follow.h"

#include <exception>
#include <string>

#include "automation/station_contacts.h"
#include "server_link/channel_state.h"
#include "server_link/clip_info_block.h"
#include "server_link/server_command.h"

namespace qvx {

namespace {

// Channel numbers index the arrays directly, so place 0 stays unused and kServerChannelCount
// itself is already out of range.
bool Valid(int channel) { return channel >= 1 && channel < kServerChannelCount; }

}  // namespace

ProtectFollow::ProtectFollow(StationContacts& contacts) : c_(contacts) {
    timer_ = std::make_unique<platform::Timer>(c_.loop(), kProtectFollowMs, false);
    timer_->OnTimer = [this] {
        // An exception ends this tick's walk, so the channels after the failing one get no step in
        // it.
        try {
            timeQCProtect_Timer();
        } catch (const std::exception& e) {
            c_.WriteLog(std::string("Protect chase: ") + e.what());
        }
    };
}

ProtectFollow::~ProtectFollow() = default;

void ProtectFollow::Start() { timer_->SetEnabled(true); }

bool ProtectFollow::Cued(int channel) const { return Valid(channel) && cued_[static_cast<size_t>(channel)]; }

// False without clip information, and also when the recording is exactly as long as the distance:
// the comparison is strict.
bool ProtectFollow::RecordingLongerThanCueBack(int main) const {
    const ClipInfoSlot* clip = c_.ClipInfo(main);
    if (!clip) return false;
    const VideoStandard vs = c_.Standard();
    return c_.CueBackFrames() < clip->ClipInfoDuration.FramesAt(vs);
}

void ProtectFollow::timeQCProtect_Timer() {
    for (int m = 1; m <= kServerChannelCount - 1; ++m) {
        const AutomationChannel main = c_.Channel(m);
        const int p = main.protect_server;
        if (p <= 0 || !Valid(p) || main.protect_play != 2) continue;
        if (p == m) {
            // A channel named as its own partner (a hand-edited setting) would be cued and
            // played in the middle of its own recording.
            bool& told = self_partner_told_[static_cast<size_t>(m)];
            if (!told)
                c_.WriteLog("SV" + std::to_string(m) +
                            " is its own protect server (SV_Protect_Server): the QC chase leaves it alone.");
            told = true;
            continue;
        }
        self_partner_told_[static_cast<size_t>(m)] = false;
        const ChannelState* ms = c_.State(m);
        const ChannelState* ps = c_.State(p);
        if (!ms || !ps || !ms->Recording) continue;
        // A partner that records (the protect copy of this very recording, when the record
        // protect mode also names it, or a recording of its own) is left alone: loading, cueing
        // or playing it would end that recording.
        if (ps->Recording) continue;
        if (!c_.Online(m) || !c_.Online(p)) continue;
        const std::string id = c_.LoadedID(m);
        if (id.empty()) continue;
        if (!RecordingLongerThanCueBack(m)) continue;
        // Cueing waits for a later tick that finds the ID loaded; until then the load is sent
        // again each tick.
        if (c_.LoadedID(p) != id) {
            c_.SendChannelCommand(p, server_command::kPrepareLoad, 5);
            c_.SendChannelCommand(p, server_command::kLoadId + id, 5);
            continue;
        }
        if (ps->Playing) continue;
        bool& cued = cued_[static_cast<size_t>(p)];
        if (cued) {
            c_.SendChannelCommand(p, server_command::kEeOff, 0);
            c_.SendChannelCommand(p, server_command::kPlay, 0);
            // If the partner stops while the recording goes on, the next tick cues it afresh, near
            // the end as it is then.
            cued = false;
        } else if (RecordingLongerThanCueBack(m)) {
            // Not null here: RecordingLongerThanCueBack returns false without clip information.
            const ClipInfoSlot* clip = c_.ClipInfo(m);
            const VideoStandard vs = c_.Standard();
            // With an end of 01:10:00:00 and a distance of 00:00:10:00 the cue point is
            // 01:09:50:00.
            const Timecode target = CalcTimecode(vs, clip->ClipInfoEOM, c_.CueBackTime(), TimecodeOp::Subtract);
            const TimecodeBcd bcd = TimecodeToBcd(target, false);
            c_.SendChannelCommand(p, server_command::kCueAt + std::string(bcd.begin(), bcd.end()), 0);
            cued = true;
        }
    }
}

}  // namespace qvx
