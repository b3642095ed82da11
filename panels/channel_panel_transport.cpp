// The channel panel's transport buttons: the command guard a press passes, the blocks it sends
// with their protect copies, the momentary pictures of a pressed button, End (and its chase), Eject,
// Loop, the record gesture and the search modes.
#include "panels/channel_panel.h"

#include "core/string_table.h"
#include "core/timecode_settings.h"
#include "core/users.h"
#include "panels/channel_panels.h"
#include "panels/dialog_parts.h"
#include "panels/panel_face.h"
#include "server_link/jog_shuttle.h"
#include "server_link/loop_playback.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

constexpr int kTextExtendingNotSupported = 797;

}  // namespace

bool frmSRV::MayCommand(int channel, bool record, bool ask_if_recording) {
    // A channel that another application holds is refused like the guard's refusals.
    return PanelMayCommand(st_, server_, panels_.menu().LockTest(), channel,
                           CheckOf(!record, CommandCheck::Play) | CheckOf(record, CommandCheck::Record) |
                               CheckOf(ask_if_recording, CommandCheck::EndsRecording));
}

bool frmSRV::HostGuardPasses(int channel) {
    if (channel < 1 || channel > 96) return false;
    constexpr bool kRecord = false, kQuiet = false, kAskIfRecording = false;
    return GuardInLockOrder(st_, server_.link, LockedByApplication(channel), channel, kRecord, kQuiet, kAskIfRecording);
}

bool frmSRV::MayCommandQuietly(int channel) {
    return PanelMayCommandQuietly(st_, server_, panels_.menu().LockTest(), channel, true);
}

bool frmSRV::HostKnobMaySend(int channel) {
    return PanelChannelTakesCommandsQuietly(server_, panels_.menu().LockTest(), channel, true);
}

bool frmSRV::LockedByApplication(int channel) const {
    return panels_.menu().ChannelLocked(channel);
}

void frmSRV::SendPanelBlock(int channel, std::string_view block, ProtectCopy command) {
    ServerLink& link = server_.link;
    link.SendChannelCommand(channel, block, 0, false);
    link.SendWithProtect(channel, block, 0, command | ProtectCopy::FromServerView);
}

void frmSRV::SetMomentary(int ring, int picture) {
    momentary_picture_[static_cast<size_t>(ring)] = picture;
    transport.shBT(ring).SetFillColor(PanelRingColour(picture));
}

void frmSRV::PressMomentary(int ring, int picture) {
    SetMomentary(ring, picture);
    timeContBut.Restart();   // puts the rest picture back 250 ms later
}

int frmSRV::MomentaryPicture(const platform::Image& button) const {
    const TransportStrip& t = transport;
    const platform::Image* order[kTransportButtons + 1] = {nullptr, &t.btLoop, &t.btStart, &t.btFrRev,
                                                           &t.btRec, &t.btFrFw, &t.btEnd, &t.btEject};
    for (int i = 1; i <= 7; ++i)
        if (order[i] == &button) return momentary_picture_[static_cast<size_t>(i)];
    return 0;
}

void frmSRV::ShowPressed(const platform::Image& button) {
    if (&button == &transport.btStart) PressMomentary(2, panel_picture::kStartPressed);
    else if (&button == &transport.btFrRev) PressMomentary(3, panel_picture::kFrRevPressed);
    else if (&button == &transport.btFrFw) PressMomentary(5, panel_picture::kFrFwPressed);
    else if (&button == &transport.btEnd) PressMomentary(6, panel_picture::kEndPressed);
    else if (&button == &transport.btEject) PressMomentary(7, panel_picture::kEjectPressed);
}

void frmSRV::btEnd_Click() {
    const std::optional<int> admitted = AdmitTransport();
    if (!admitted) return;
    const int c = *admitted;
    const VideoStandard vs = StandardOf(server_.link.StationConfig().video_standard_pal);
    // The end is the one the panel shows.
    const Timecode target = CalcTimecode(vs, lblEom.Value(), EndBackTimeOf(st_.settings().general, vs), TimecodeOp::Subtract);
    SendPanelBlock(c, PanelCueBlock(target), ProtectCopy::Play);
    PressMomentary(6, panel_picture::kEndPressed);
}

bool frmSRV::MayCommandSilently(int channel) {
    if (channel < 1 || channel > 96) return false;
    // Refused without a word: a key-locked channel and one locked by another application; then
    // the privilege, with its own message; then, without a word again, a channel off line.
    if (!server_.link.CheckChannelCommand(channel, CommandCheck::Play | CommandCheck::Limited | CommandCheck::Quiet) || LockedByApplication(channel))
        return false;
    if (st_.privileges().CheckPrivilege(1) != kPrivilegeGo) return false;
    const ChannelLinkRecord* r = server_.View(channel).record;
    return r && r->ChannelOnline;
}

void frmSRV::btEnd_DblClick() {
    const int c = Channel();
    if (!MayCommandSilently(c)) return;
    const ClipInfoSlot* clip = server_.View(c).clip;
    const VideoStandard vs = StandardOf(server_.link.StationConfig().video_standard_pal);
    const Timecode back = CueBackTimeOf(st_.settings().general, vs);
    // The chase is of the clip loaded: an ejected channel (its clip information still holds the
    // clip it had) is not played.
    if (clip && back.FramesAt(vs) < server_.View(c).LoadedClipFrames(vs)) {
        server_.link.SendChannelCommand(
            c, PanelCueBlock(CalcTimecode(vs, clip->ClipInfoEOM, back, TimecodeOp::Subtract)), 0, false);
        timeChase.Restart();
    }
    PressMomentary(6, panel_picture::kEndPressed);
}

void frmSRV::btEject_Click() {
    const std::optional<int> admitted = AdmitTransport();
    if (!admitted) return;
    const int c = *admitted;
    const ChannelState* state = server_.View(c).state;
    if (state && state->Recording) SendPanelBlock(c, server_command::kEject, ProtectCopy::Record);
    SendPanelBlock(c, server_command::kInPointReset, ProtectCopy::Play | ProtectCopy::Record);
    SendPanelBlock(c, server_command::kAutoModeOff, ProtectCopy::Play | ProtectCopy::Record);
    SendPanelBlock(c, server_command::kUnload, ProtectCopy::Play | ProtectCopy::Record);
    PressMomentary(7, panel_picture::kEjectPressed);
}

void frmSRV::btLoop_Click() {
    const int c = Channel();
    if (!MayCommandSilently(c)) return;
    switch (server_.conversations.FollowUp().Loop().LoopButton(c)) {
        case LoopButtonResult::RefusedRecording:
            st_.services().MsgBox(platform::MessageBoxRequest{std::string(kLoopRecordingText), std::string(kLoopRecordingTitle),
                                                              platform::MsgButtons::OK, platform::MsgIcon::Information, 1});
            break;
        case LoopButtonResult::RefusedTooShort:
            st_.services().MsgBox(platform::MessageBoxRequest{std::string(kLoopTooShortText), std::string(kLoopTooShortTitle),
                                                              platform::MsgButtons::OK, platform::MsgIcon::Information, 1});
            break;
        default: break;
    }
    if (presenter_) presenter_->PaintChannelButtons();
}

void frmSRV::btRec_MouseDown(int button) {
    const int c = Channel();
    const bool right = button == platform::kRightButton;
    // Whether the channel records is read with the channel: the guard's record question is asked
    // because it does, and a Yes to it starts nothing, also when the recording ends meanwhile.
    const ChannelState* at_press = server_.View(c).state;
    const bool recording_at_press = at_press && at_press->Recording;
    // A right press that records nothing ends the gesture: the box of a refusal takes the left
    // button's release, which this button then never sees, and a later right click alone must
    // not record.
    if (!MayCommand(c, true)) {
        if (right) record_left_held_ = false;
        return;
    }
    // The record question holds the press while the panel may be moved to another channel: the
    // answer was for c, and the gesture it began or finished is dropped with it.
    if (Channel() != c) {
        record_left_held_ = false;
        return;
    }
    if (button == platform::kLeftButton) record_left_held_ = true;
    // The record gesture: the right button pressed on this panel's Rec button while the left is
    // held on it.
    if (!(record_left_held_ && right)) return;
    if (recording_at_press || !RecordGesture(c)) record_left_held_ = false;
}

bool frmSRV::RecordGesture(int c) {
    const ChannelState* state = server_.View(c).state;
    if (state && state->Recording) return false;
    if (!server_.link.CheckRecordDelay(c)) return false;
    // Recording into a loaded clip longer than a frame is refused; an ejected channel (the clip
    // information still holds the clip it had) records.
    const VideoStandard vs = StandardOf(server_.link.StationConfig().video_standard_pal);
    if (!st_.settings().general.ExtendRecord && server_.View(c).LoadedClipFrames(vs) > 1) {
        st_.services().MsgBox(platform::MessageBoxRequest{std::string(StringTable::Station().Text(kTextExtendingNotSupported)),
                                                          "Warning!", platform::MsgButtons::OK, platform::MsgIcon::Exclamation, 1});
        return false;
    }
    SendPanelBlock(c, server_command::kRecord, ProtectCopy::Record);
    SetPicture(ViewControl::btRec, 0, panel_picture::kRecPressed);
    return true;
}

void frmSRV::btRec_MouseUp(int button) {
    if (button == platform::kLeftButton) record_left_held_ = false;
}

void frmSRV::btMode_Click(int mode) {
    const std::optional<int> admitted = AdmitTransport();
    if (!admitted) return;
    const int c = *admitted;
    server_.link.jog_shuttle().SetSearchMode(Slot(), mode);
    ViewControl button = ViewControl::btSH;
    switch (mode) {
        case kSearchModeJog: SendPanelBlock(c, server_command::kJogStill, ProtectCopy::Play); button = ViewControl::btJog; break;
        case kSearchModeShuttle: SendPanelBlock(c, server_command::kShuttleStill, ProtectCopy::Play); break;
        case kSearchModeVar: SendPanelBlock(c, server_command::kVarStill, ProtectCopy::Play); button = ViewControl::btVar; break;
        default: return;
    }
    SetPicture(button, 0, panel_picture::kModePressed);
}

}  // namespace qvx
