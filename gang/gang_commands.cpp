// The gang window's commands to its members: the player gang's transport, Play, Stop and Cue,
// and the recorder gang's Accept and Abort (with the abort's delete steps) and the record watch.
#include "gang/gang_window.h"

#include <algorithm>

#include "core/string_table.h"
#include "core/timecode_settings.h"
#include "gang/gang_control.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "server_link/server_reports.h"
#include "station/station.h"

namespace qvx {

namespace {

namespace sc = server_command;

// Texts of the station's string table.
constexpr int kG_TextNoMembers = 809;
constexpr int kG_TextAbortQuestion = 810;
constexpr int kG_TextNoneRecording = 811;
constexpr int kG_TextNoLongerRecording = 812;

constexpr const char* kG_AcceptDisabled =
    "This feature is disabled.  To enable go under General Settings on the VozavIvav tab and enable the Custom "
    "Accept properties.";
// Stop goes on past a member it may not stop and names the ones it left running.
constexpr const char* kG_NotStopped = "The following servers were not stopped:";
constexpr const char* kG_PleaseWait = "Please Wait.";
constexpr const char* kG_Deleting = "Deleteing.";

constexpr ProtectCopy kG_PlayerSet = ProtectCopy::Play | ProtectCopy::FromServerView;
constexpr ProtectCopy kG_RecorderSet = ProtectCopy::Record | ProtectCopy::FromServerView;
constexpr ProtectCopy kG_BothSet = ProtectCopy::Play | ProtectCopy::Record | ProtectCopy::FromServerView;

}  // namespace

// --- Transport ------------------------------------------------------------------------------------------

void frmGang::btTransport_Click(GangButton button) {
    if (!st_.privileges().MayProceed(1)) return;
    const GangState& g = gang_.state();
    int served = 0;
    for (int c = 1; c <= kMaxChannel; ++c) {
        if (!g.IsPlayer(c) || !MemberPasses(c)) continue;
        switch (button) {
            case GangButton::Eject:
                if (Recording(c)) Send(c, sc::kEject, kG_RecorderSet);
                Send(c, sc::kInPointReset, kG_BothSet);
                Send(c, sc::kAutoModeOff, kG_BothSet);
                Send(c, sc::kUnload, kG_BothSet);
                break;
            case GangButton::Start: Send(c, sc::kCueToStart, kG_PlayerSet); break;
            case GangButton::FrRev:
                Send(c, sc::kFrameReverse, kG_PlayerSet);
                Send(c, sc::kFrameReverse, kG_PlayerSet);
                break;
            case GangButton::Pause: Send(c, sc::kShuttleStill, kG_PlayerSet); break;
            case GangButton::FrFw:
                Send(c, sc::kFrameForward, kG_PlayerSet);
                Send(c, sc::kFrameForward, kG_PlayerSet);
                break;
            case GangButton::End: {
                const ChannelView v = server_.decoders.View(c);
                if (v.Valid() && !v.clip->ClipInfoEOM.IsBlank() && v.clip->ClipInfoEOM.TextLength() == 11)
                    Send(c, sc::CueAtBlock(v.clip->ClipInfoEOM), kG_PlayerSet);
                break;
            }
            default: return;
        }
        ++served;
    }
    if (served == 0) Warn(kG_TextNoMembers);
    else Press(button);
}

void frmGang::btPlay_Click() {
    if (!st_.privileges().MayProceed(1)) return;
    const GangState& g = gang_.state();
    const auto& pending = reports_.GangStartPending;
    int count = 0;
    for (int c = 1; c <= kMaxChannel; ++c) {
        reports_.SetGangStart(c, kGangNothing);
        if (!g.IsPlayer(c) || !MemberPasses(c)) continue;
        Send(c, sc::kEeOff, kG_PlayerSet);
        ++count;
        reports_.SetGangStart(c, kGangPlay);
    }
    if (count == 0) {
        Warn(kG_TextNoMembers);
        return;
    }
    if (count == 1) {
        for (int c = 1; c <= kMaxChannel; ++c) {
            if (pending[static_cast<size_t>(c)] != kGangPlay) continue;
            Send(c, sc::kPlay, kG_PlayerSet);
            // Played now: a later server-clock answer must not start it a second time.
            reports_.SetGangStart(c, kGangNothing);
        }
        return;
    }
    reports_.AskGangStartTime();
    start_all_.StartCountdown();
    Press(GangButton::Play);
}

void frmGang::btStop_Click(int index) {
    if (index < 0 || index > 2) return;
    if (!st_.privileges().MayProceed(1)) return;
    const GangState& g = gang_.state();
    const GeneralSettings& gs = st_.settings().general;
    ServerLink& link = server_.link;
    bool first = true;
    int stopped = 0, members = 0;
    std::vector<std::string> refused;
    for (int c = 1; c <= kMaxChannel; ++c) {
        const uint8_t m = g.Membership(c);
        const bool member = index == 0 ? m != kGangNone : index == 1 ? m == kGangPlayer : m == kGangRecorder;
        if (!member) continue;
        ++members;
        const bool quiet = !first;
        // The question the first check asks: a No there is the operator's answer for the whole Stop.
        const bool asked = !quiet && gs.RecordTermination && Recording(c) && link.Online(c) &&
                           !st_.settings().channels.ChannelKeyLock[static_cast<size_t>(c)] && !LockedElsewhere(c);
        first = false;
        if (!MayCommand(c, CheckOf(quiet, CommandCheck::Quiet) | CommandCheck::EndsRecording)) {
            if (asked) return;
            // A member that may not be stopped (off line, key lock) leaves the others running no
            // longer: Stop goes on and names it at the end.
            refused.push_back(Label(c));
            continue;
        }
        timeAlarm.SetEnabled(false);
        GangBlinkPhase = 0;
        lblSOM.SetCaption("");
        if (Recording(c)) {
            Send(c, sc::kEject, kG_RecorderSet);
            if (!gs.ExtendRecord && gs.GangProtect)
                SendOnly(c, sc::ProtectFlagBlock(PadID8(LoadedID(c)), true));
            link.ForgetCachedID(c);
            if (!gs.ExtendRecord) {
                Send(c, sc::kInPointReset, kG_BothSet);
                Send(c, sc::kAutoModeOff, kG_BothSet);
                Send(c, sc::kUnload, kG_BothSet);
            }
        } else if (const ChannelView v = server_.decoders.View(c); v.Valid() && v.state->Stopped) {
            Send(c, sc::kEject, kG_PlayerSet);
        } else {
            Send(c, sc::kStop, kG_PlayerSet);
        }
        ++stopped;
    }
    if (!refused.empty()) {
        std::string text = kG_NotStopped;
        for (size_t i = 0; i < refused.size(); ++i) text += (i == 0 ? " " : ", ") + refused[i];
        Warn(text);
    }
    if (stopped > 0 || members == 0) Press(index == 0 ? GangButton::Stop0 : index == 1 ? GangButton::Stop1 : GangButton::Stop2);
}

void frmGang::cmdCue_Click(int index) {
    if (index < 0 || index > 1) return;
    if (!st_.privileges().MayProceed(1)) return;
    const GangState& g = gang_.state();
    const Timecode preroll = GangPrerollOf(st_.settings().general, Standard());
    bool any = false;
    for (int c = 1; c <= kMaxChannel; ++c) {
        if (!g.IsPlayer(c)) continue;
        any = true;
        if (!MemberPasses(c) || Recording(c)) continue;
        if (index == 0) {
            Send(c, sc::CueAtBlock(Timecode::FromTextFields(Standard(), txtCue.Text())), kG_PlayerSet);
            continue;
        }
        const ChannelView v = server_.decoders.View(c);
        if (!v.Valid() || v.record->ChannelTimecode.TextLength() != 11) continue;
        const Timecode cue = CalcTimecode(Standard(), v.record->ChannelTimecode, preroll, TimecodeOp::Subtract);
        Send(c, sc::CueAtBlock(cue), kG_PlayerSet);
    }
    if (!any) Warn(kG_TextNoMembers);
}

// --- Accept, abort, alarm ---------------------------------------------------------------------------

void frmGang::btAccept_Click() {
    if (!st_.privileges().MayProceed(1)) return;
    const GangState& g = gang_.state();
    const GeneralSettings& gs = st_.settings().general;
    ServerLink& link = server_.link;
    const int field = gs.SpotBaseColor9Field;
    // The count byte holds 9 + the text's length: a longer text is cut, between whole
    // characters, so that the link can still put it on the wire in the domain's form (which
    // counts its own bytes).
    const std::string text = CutToChars(gs.SpotBaseColor9Text, kGangAcceptTextLimit);
    int sent = 0;
    for (int c = 1; c <= kMaxChannel; ++c) {
        if (!g.IsRecorder(c) || !link.Online(c) || LoadedID(c).empty()) continue;
        if (field == 0) {
            Warn(std::string(kG_AcceptDisabled));
            return;
        }
        if (field < 1 || field > 5 || text.empty()) continue;
        // A key-locked channel, or one another application holds, takes nothing from the gang either.
        if (!MayCommand(c, CommandCheck::None)) continue;
        std::string block = sc::kTextAttribute.Block();
        block.push_back(static_cast<char>(std::min<size_t>(255, 9 + text.size())));
        block += PadID8(LoadedID(c));
        block.push_back(static_cast<char>(12 + field));
        block += text;
        SendOnly(c, block);
        ++sent;
    }
    // The press tells the operator that something went out; nothing went, nothing lights.
    if (sent > 0) Press(GangButton::Accept);
}

void frmGang::imgAbort_Click() {
    // The abort deletes what the gang recorded: it needs the level that may delete clips.
    if (!st_.privileges().MayProceed(kGangDeletePrivilege)) return;
    const GangState& g = gang_.state();
    ServerLink& link = server_.link;
    bool any = false;
    for (int c = 1; c <= kMaxChannel && !any; ++c) any = g.IsRecorder(c) && Recording(c);
    if (!any) {
        Warn(kG_TextNoneRecording);
        return;
    }
    const platform::MsgAnswer a = st_.services().MsgBox(platform::MessageBoxRequest{
        GangText(kG_TextAbortQuestion), GangText(kGangTextWarning), platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, 2});
    if (a != platform::MsgAnswer::Yes) return;
    timeAlarm.SetEnabled(false);
    GangBlinkPhase = 0;
    int stopped = 0;
    for (int c = 1; c <= kMaxChannel; ++c) {
        const size_t i = static_cast<size_t>(c);
        GangAbortIDs[i].clear();
        abort_long_[i] = false;
        if (!g.IsRecorder(c) || !Recording(c)) continue;
        // A key-locked channel is left alone: neither stopped nor deleted.
        if (!link.CheckChannelCommand(c, CommandCheck::Limited | CommandCheck::Quiet)) continue;
        GangAbortIDs[i] = LoadedID(c);
        if (const LinkChannelConfig* cfg = link.ChannelConfig(c))
            if (const ServerDomain* d = link.Domain(cfg->domain)) abort_long_[i] = d->ExtendedIDs;
        Send(c, sc::kEject, kG_RecorderSet);
        ++stopped;
    }
    if (stopped == 0) return;
    GangDeleteStep = 0;
    timeDelete.SetEnabled(false);
    timeDelete.SetEnabled(true);
    lblText.SetCaption(kG_Deleting);
    gang_.state().ForgetSetUp();
}

const std::string& frmGang::AbortID(int channel) const {
    static const std::string none;
    return channel >= 1 && channel <= kMaxChannel ? GangAbortIDs[static_cast<size_t>(channel)] : none;
}

void frmGang::timeDelete_Timer() {
    const int step = GangDeleteStep;
    lblText.SetCaption(step == 6 ? "" : step % 2 == 0 ? kG_PleaseWait : kG_Deleting);
    for (int c = 1; c <= kMaxChannel; ++c) {
        const size_t i = static_cast<size_t>(c);
        const std::string& id = GangAbortIDs[i];
        if (id.size() != 8) continue;
        if (step == 0) {
            Send(c, sc::kInPointReset, kG_BothSet);
            Send(c, sc::kAutoModeOff, kG_BothSet);
            Send(c, sc::kUnload, kG_BothSet);
        } else if (step == 5) {
            // Exactly the ID captured when the operator confirmed, in the delete form of its
            // domain (the extended-ID form where the domain keeps extended IDs); a refusal by the
            // server names it.
            server_.conversations.QueueDeletion(c, id, ShownID8(id), abort_long_[i]);
        }
    }
    if (step == 5) {
        for (std::string& id : GangAbortIDs) id.clear();
    }
    if (step >= 6) timeDelete.SetEnabled(false);
    GangDeleteStep = step + 1;
}

void frmGang::RestartRecordWatch() {
    // The problem window's OK gives the next check a full interval.
    if (!timeAlarm.Enabled()) return;
    timeAlarm.SetEnabled(false);
    timeAlarm.SetEnabled(true);
}

void frmGang::timeAlarm_Timer() {
    GangProblemAlerts* alerts = st_.roles().Find<GangProblemAlerts>();
    if (alerts && alerts->GangProblemShown()) return;
    const GangState& g = gang_.state();
    std::string text = GangText(kG_TextNoLongerRecording);
    bool any = false;
    int listed = 0;
    for (int c = 1; c <= kMaxChannel; ++c) {
        if (!g.IsRecorder(c)) continue;
        any = true;
        if (Recording(c)) continue;
        text += (listed == 0 ? " " : ", ") + Label(c);
        ++listed;
    }
    if (!any) {
        timeAlarm.SetEnabled(false);
        GangBlinkPhase = 0;
        return;
    }
    if (listed == 0) return;
    if (alerts) alerts->ShowGangProblem(text);
}

}  // namespace qvx
