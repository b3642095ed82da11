#include "gang/gang_start_all.h"

#include <vector>

#include "core/string_table.h"
#include "core/timecode_settings.h"
#include "forms/forms_control.h"
#include "gang/gang_control.h"
#include "panels/panel_link.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "server_link/server_reports.h"
#include "station/station.h"

namespace qvx {

namespace {

namespace sc = server_command;

// Texts of the station's string table.
constexpr int kStartTextNotSupported = 797;
constexpr int kStartTextAlreadyRecording = 808;

// The re-stripe names the recorders it found not recording: their recordings (if they began after
// all) keep each its own time code, not the gang's.
constexpr const char* kStartNotReStriped = "The following servers were not recording and were not re-striped:";
constexpr const char* kStartNotRecording = "The following servers were not recording after the gang start:";

constexpr int kStartKeyR = 82;
constexpr ProtectCopy kStartPlayerSet = ProtectCopy::Play | ProtectCopy::FromServerView;
constexpr ProtectCopy kStartRecorderSet = ProtectCopy::Record | ProtectCopy::FromServerView;

std::string StartText(int number) { return std::string(StringTable::Station().Text(number)); }

}  // namespace

GangStartAll::GangStartAll(Station& station, GangControl& gang, platform::Timer& countdown, GangStartAllHost& host)
    : st_(station), gang_(gang), server_(gang.server()), reports_(gang.reports()), countdown_(countdown), host_(host) {}

void GangStartAll::Reset() {
    step_ = 0;
    left_held_ = false;
}

// --- The gesture -----------------------------------------------------------------------------------

void GangStartAll::KeyDown(int key_code, int shift) {
    if (key_code != kStartKeyR) return;
    if (shift == platform::kCtrlMask) {
        left_held_ = true;
        ButtonDown(2, platform::kRightButton);
    } else if (shift == (platform::kCtrlMask | platform::kShiftMask)) {
        left_held_ = true;
        ButtonDown(0, platform::kRightButton);
    }
}

void GangStartAll::ButtonDown(int index, int button) {
    if (index < 0 || index > 2) return;
    // A right press that starts nothing ends the gesture: the box of a refusal takes the left
    // button's release, which this button then never sees, and a later right click alone must
    // not start the gang.
    if (!st_.privileges().MayProceed(1)) {
        if (button == platform::kRightButton) left_held_ = false;
        return;
    }
    if (button == platform::kLeftButton) {
        left_held_ = true;
        return;
    }
    if (button != platform::kRightButton || !left_held_) return;
    // A Start All whose checks asked the in-record question ends the gesture too, whatever the
    // answer: its box took the left button's release as well.
    if (!StartAll(index) || start_asked_) left_held_ = false;
}

void GangStartAll::ButtonUp(int button) {
    if (button == platform::kLeftButton) left_held_ = false;
}

// --- The start -------------------------------------------------------------------------------------

bool GangStartAll::Recording(int channel) const {
    const ChannelView v = server_.decoders.View(channel);
    return v.Valid() && v.state->Recording;
}

std::string GangStartAll::LoadedID(int channel) const {
    const ChannelView v = server_.decoders.View(channel);
    return v.Valid() ? v.record->ChannelLoadedID : std::string();
}

bool GangStartAll::CheckStartAll(bool both) {
    const GangState& g = gang_.state();
    const bool asks = st_.settings().general.RecordTermination;
    const VideoStandard standard = StandardOf(st_.settings().general.VideoStandardPal);
    start_asked_ = false;
    for (int c = 1; c <= kMaxChannel; ++c) {
        // The guard asks before a member in record is disturbed.
        if ((g.IsRecorder(c) || (g.IsPlayer(c) && both)) && asks && Recording(c)) start_asked_ = true;
        if (g.IsRecorder(c)) {
            if (!host_.StartMayCommand(c, CommandCheck::Record | CommandCheck::EndsRecording)) return false;
            if (Recording(c)) {
                host_.StartWarn(StartText(kStartTextAlreadyRecording));
                return false;
            }
            if (!st_.settings().general.ExtendRecord) {
                if (server_.decoders.View(c).LoadedClipFrames(standard) > 1) {
                    host_.StartWarn(StartText(kStartTextNotSupported));
                    return false;
                }
            }
        } else if (g.IsPlayer(c) && both) {
            if (!host_.StartMayCommand(c, CommandCheck::EndsRecording)) return false;
        }
    }
    return true;
}

bool GangStartAll::StartAll(int index) {
    const bool both = index != 2;
    if (!CheckStartAll(both)) return false;
    GangState& g = gang_.state();
    bool any = false;
    for (int c = 1; c <= kMaxChannel; ++c) {
        reports_.SetGangStart(c, kGangNothing);
        if (g.IsPlayer(c) && both) {
            server_.link.SendChannelCommand(c, sc::kEeOff, 0, false);
            server_.link.SendWithProtect(c, sc::kEeOff, 0, kStartPlayerSet);
            reports_.SetGangStart(c, kGangPlay);
            any = true;
        } else if (g.IsRecorder(c)) {
            reports_.SetGangStart(c, kGangRecord);
            any = true;
        }
    }
    if (!any) return false;
    reports_.AskGangStartTime();
    StartCountdown();
    if (g.GangTCSource >= 1 && g.GangTCSource <= kMaxChannel)
        if (const ChannelView v = server_.decoders.View(g.GangTCSource); v.Valid()) g.GangSOM = v.record->ChannelTimecode;
    host_.StartLit(both);
    return true;
}

// --- The countdown ---------------------------------------------------------------------------------

void GangStartAll::StartCountdown() {
    const GangState& g = gang_.state();
    for (int c = 1; c <= kMaxChannel; ++c) countdown_recorders_[static_cast<size_t>(c)] = g.IsRecorder(c);
    step_ = 0;
    countdown_.SetEnabled(false);
    countdown_.SetEnabled(true);
}

bool GangStartAll::AnyPending() const {
    for (int c = 1; c <= kMaxChannel; ++c)
        if (reports_.GangStartPending[static_cast<size_t>(c)] != kGangNothing) return true;
    return false;
}

void GangStartAll::ClearPending() {
    for (int c = 1; c <= kMaxChannel; ++c) reports_.SetGangStart(c, kGangNothing);
}

void GangStartAll::CountdownTick() {
    // Counted on before the step acts: a tick that comes while the re-stripe's box is up is the
    // next step, not the re-stripe again.
    const int step = step_++;
    if (step == 0) host_.StartCountdownBegun();
    if (step == 3 && AnyPending()) {
        // The server time never came: nothing started, and a late answer must not start the
        // members now, out of step with each other and with the operator's countdown.
        ClearPending();
        host_.StartShowText(kGangNoServerClock);
        countdown_.SetEnabled(false);
        return;
    }
    const GangCountdownText t = CountdownTextAt(step);
    if (t.changes) host_.StartShowText(t.text);
    if (step == 5) AskRecordersStatus();
    if (step == 6) ReStripe();
    if (step >= 7) countdown_.SetEnabled(false);
}

void GangStartAll::AskRecordersStatus() {
    // The window's own poll asks a channel for its status only every third round, which may fall
    // just before the start: a member would then show its old "Stopped" at the re-stripe.
    const GangState& g = gang_.state();
    for (int c = 1; c <= kMaxChannel; ++c)
        if (g.IsRecorder(c) && countdown_recorders_[static_cast<size_t>(c)] && !Recording(c))
            server_.link.SendChannelCommand(c, sc::kStatusSense, 0, false);
}

void GangStartAll::ReStripe() {
    const GangState& g = gang_.state();
    ServerLink& link = server_.link;
    const bool stripe = (g.GangTCSource >= 1 && g.GangTCSource <= kMaxChannel) || g.GangTCSource == kGangSourcePreset;
    // A SOM that is no time code (none set up yet) re-stripes from 00:00:00;00.
    const TimecodeBcd bcd = TimecodeToBcd(g.GangSOM.TextLength() == 11 ? g.GangSOM : Timecode(), true);
    const std::string som(bcd.begin(), bcd.end());
    const auto& labels = st_.settings().channels.ChannelLabel;
    bool found = false;
    std::vector<std::string> missed;
    for (int c = 1; c <= kMaxChannel; ++c) {
        // A channel that joined the recorder gang after the press was not started by it: its
        // recording (which the press would have refused, 808) keeps its own start.
        if (!g.IsRecorder(c) || !countdown_recorders_[static_cast<size_t>(c)]) continue;
        if (!Recording(c)) {
            missed.push_back(c < static_cast<int>(labels.size()) ? labels[static_cast<size_t>(c)] : std::string());
            continue;
        }
        found = true;
        if (!stripe) continue;
        link.SendChannelCommand(c, sc::kReStripe + som + PadID8(LoadedID(c)), 0, false);
        link.ForgetCachedID(c);
        const int p = st_.settings().channels.ChannelProtectServer[static_cast<size_t>(c)];
        if (p >= 1 && p <= kMaxChannel && p != c) {
            link.SendWithProtect(c, sc::kReStripe + som + PadID8(LoadedID(p)), request_tag::kOrdinary, kStartRecorderSet);
            link.ForgetCachedID(p);
        }
    }
    if (found) host_.StartRecordersStriped();
    // A recorder whose start failed is told, not left to be found later on its own old time code.
    if (!missed.empty()) {
        std::string text = stripe ? kStartNotReStriped : kStartNotRecording;
        for (size_t i = 0; i < missed.size(); ++i) text += (i == 0 ? " " : ", ") + missed[i];
        host_.StartWarn(text);
    }
}

}  // namespace qvx
