/*
 * Turns knob drags, controller moves and keys typed in the cue box into search and cue commands
 * for the panel's channel. A move only builds a block inside the link's JogShuttle; timeJOG or
 * timeSearch sends it later, after asking the host again whether the knob may send. Shuttle moves
 * go out through the one-shot timeSearch, while timeJOG repeats until a tick finds no movement.
 * The last angle, last step and movement count live in the KnobShared passed in, not in this
 * object. The cue box is separate: edit_text_ holds its accepted text, and each key released there
 * cues directly.
 */
#include "panels/panel_knob.h"

#include <cmath>

#include "core/timecode.h"
#include "forms/forms_pictures.h"
#include "server_link/jog_shuttle.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

constexpr double kPi = 3.141592;
constexpr int kKeyDelete = 46;
constexpr int kKeyEscape = 27;

int KnobRound(double v) { return static_cast<int>(std::nearbyint(v)); }   // halves to even

}  // namespace

// Gives the pointer's direction in whole degrees, clockwise from 0 at the top. On a 100 by 100
// knob, (75, 25) gives 45, (100, 50) gives 90, (75, 75) gives 135 and (25, 25) gives 314.
int KnobAngle(double x, double y, double width, double height) {
    const int dx = KnobRound(width / 2 - x);    // positive left of the centre
    const int dy = KnobRound(height / 2 - y);   // positive above it
    // The two axes are settled first, which also keeps dy = 0 out of the division below.
    if (dx == 0) return dy < 0 ? 180 : 0;
    if (dy == 0) return dx < 0 ? 90 : 270;
    const double deg = std::atan(static_cast<double>(dx) / dy) * 180 / kPi;
    if (dx < 0 && dy > 0) return KnobRound(-deg);
    if (dy < 0) return KnobRound(180 - deg);
    return KnobRound(359 - deg);   // upper left: never 360
}

// Splits the circle into 20 steps, with step 1 around the top. Angles 9 to 26 give 2, and 333 to
// 350 give 20, so the division never reaches 21.
int KnobStep(int angle) {
    if (angle < 9 || angle > 350) return 1;
    return 2 + (angle - 9) / 18;
}

// Keeps a drag from passing through the bottom: from 160 a jump to 200 is refused, and so is one
// from 200 to 160. The top stays open, as 10 to 350 and back both pass. A last angle of 171 to 187
// blocks neither direction.
bool KnobEndStop(int last_angle, int angle) {
    return (last_angle <= 170 && angle >= 170 && angle <= 339) || (last_angle >= 188 && angle >= 21 && angle <= 188);
}

int KnobPictureNumber(int step) {
    return platform::kPicKnobStep1 + (step >= 1 && step <= 20 ? step - 1 : 0);
}

PanelKnob::PanelKnob(Station& station, const PanelLink& server, KnobShared& shared, platform::Image& knob, platform::TextBox& cue,
                     platform::Control& focus_box, ChannelPanelHost& host)
    : timeJOG(station.loop(), 150, false),
      timeSearch(station.loop(), 50, false),
      st_(station), server_(server),
      shared_(shared),
      knob_(knob),
      cue_(cue),
      focus_box_(focus_box),
      host_(host) {
    // These handlers capture this, so the object must stay at its address for as long as the
    // controls and timers can raise events.
    timeJOG.OnTimer = [this] { timeJOG_Timer(); };
    timeSearch.OnTimer = [this] { timeSearch_Timer(); };
    knob_.OnMouseMove = [this](int button, int, int x, int y) { MouseMove(button, x, y); };
    knob_.OnMouseUp = [this](int button, int, int, int) { MouseUp(button); };
    cue_.OnGotFocus = [this] { CueGotFocus(); };
    cue_.OnKeyDown = [this](int& key_code, int) { CueKeyDown(key_code); };
    cue_.OnKeyPress = [this](int& key_ascii) { CueKeyPress(key_ascii); };
    cue_.OnChange = [this] { CueChange(); };
    cue_.OnKeyUp = [this](int&, int) { CueKeyUp(); };
    edit_text_ = cue_.Text();
    ShowPicture(1);
}

void PanelKnob::ShowPicture(int picture) {
    picture_ = picture >= 1 && picture <= 20 ? picture : 1;
    const int number = KnobPictureNumber(picture_);
    if (knob_.Picture() != number) knob_.SetPicture(number);
}

void PanelKnob::Stop() {
    timeJOG.SetEnabled(false);
    timeSearch.SetEnabled(false);
}

void PanelKnob::MouseMove(int button, int x, int y) {
    if (button != platform::kLeftButton) return;
    const int c = host_.HostChannel();
    // The record question holds the event while the panel may be moved to another channel: the
    // answer was for this one, and the knob's block would go to the channel shown at its tick.
    if (!host_.HostMayCommand(c, true) || host_.HostChannel() != c) return;
    const int slot = host_.HostSlot();
    JogShuttle& jog = server_.link.jog_shuttle();
    const int angle = KnobAngle(x, y, knob_.Width(), knob_.Height());
    const bool jog_mode = jog.SearchMode(slot) == kSearchModeJog;
    // A refused angle is not stored, so the drag stays blocked until the pointer returns to the
    // side it came from.
    if (!jog_mode && KnobEndStop(shared_.KnobLastAngle, angle)) return;
    const int step = KnobStep(angle);
    shared_.KnobLastAngle = angle;
    if (!jog_mode) {
        const KnobReading r = jog.BuildJogCommand(step, slot, 0, false);
        if (r.knob_picture != 0) ShowPicture(r.knob_picture);
        timeSearch.Restart();
        return;
    }
    const int last = shared_.SearchKnobLastStep;
    if (step == last) return;
    // Crossing the top clockwise (20 -> 1) still counts forward.
    const bool forward = (step > last && step - last <= 10) || (last > step && last - step > 10);
    // Each change of step counts as one, however many steps it spans: 3 to 6 adds 1, and 1 to 20
    // takes 1 away. The count gathers until the next timeJOG tick.
    shared_.SearchKnobPosition += forward ? 1 : -1;
    shared_.SearchKnobLastStep = step;
    const KnobReading r = jog.BuildJogCommand(step, slot, shared_.SearchKnobPosition, false);
    if (r.knob_picture != 0) ShowPicture(r.knob_picture);
    timeJOG.SetEnabled(true);
}

void PanelKnob::MouseUp(int /*button*/) {
    // The picture springs back before the permission check, so it does so even when no command may
    // be sent.
    ShowPicture(1);
    // 180 lies in the range where KnobEndStop blocks neither side, so the next drag may start
    // anywhere.
    shared_.KnobLastAngle = 180;
    const int c = host_.HostChannel();
    if (!host_.HostMayCommand(c, true) || host_.HostChannel() != c) return;
    // Position 1 with no movement builds the stop block of the mode (a panel without a mode
    // becomes a jog panel).
    server_.link.jog_shuttle().BuildJogCommand(1, host_.HostSlot(), 0, false);
    timeSearch.Restart();
}

// The controller's step replaces the movement count instead of adding to it. Permission is not
// asked here but at the timeJOG tick.
void PanelKnob::ControllerJog(int picture, int step) {
    const int slot = host_.HostSlot();
    JogShuttle& jog = server_.link.jog_shuttle();
    jog.SetSearchMode(slot, kSearchModeJog);
    shared_.SearchKnobLastStep = picture;
    shared_.SearchKnobPosition = step;
    const KnobReading r = jog.BuildJogCommand(picture, slot, step, true);
    ShowPicture(r.knob_picture != 0 ? r.knob_picture : picture);
    timeJOG.SetEnabled(true);
}

void PanelKnob::ControllerShuttle(int position) {
    const int slot = host_.HostSlot();
    JogShuttle& jog = server_.link.jog_shuttle();
    // Only jog is switched to shuttle; a panel in another mode keeps it.
    if (jog.SearchMode(slot) == kSearchModeJog) jog.SetSearchMode(slot, kSearchModeShuttle);
    const KnobReading r = jog.BuildJogCommand(position, slot, 0, true);
    if (r.knob_picture != 0) ShowPicture(r.knob_picture);
    timeSearch.Restart();
}

// The channel is read at sending time, not when the block was built. The same block goes to the
// channel first and then through SendWithProtect; an empty one sends nothing.
void PanelKnob::SendSearchCommand() {
    const int c = host_.HostChannel();
    const std::string& block = server_.link.jog_shuttle().SearchCommand();
    if (block.empty()) return;
    ServerLink& link = server_.link;
    link.SendChannelCommand(c, block, 0, false);
    link.SendWithProtect(c, block, 0, ProtectCopy::Play | ProtectCopy::FromServerView);
}

void PanelKnob::timeJOG_Timer() {
    if (!host_.HostKnobMaySend(host_.HostChannel())) {
        timeJOG.SetEnabled(false);
        // Dropping the count keeps movement from before the refusal out of a later turn.
        shared_.SearchKnobPosition = 0;
        return;
    }
    // No movement since the last tick means the knob has come to rest: a block for position 1 is
    // built, the timer stops, and the send below still runs once to deliver it. After three
    // forward steps the count is 3, so that tick sends the block already built, and the next one
    // ends the jog.
    if (shared_.SearchKnobPosition == 0) {
        const KnobReading r = server_.link.jog_shuttle().BuildJogCommand(1, host_.HostSlot(), 0, false);
        ShowPicture(r.knob_picture != 0 ? r.knob_picture : 1);
        timeJOG.SetEnabled(false);
    }
    shared_.SearchKnobPosition = 0;
    SendSearchCommand();
}

void PanelKnob::timeSearch_Timer() {
    timeSearch.SetEnabled(false);
    if (!host_.HostKnobMaySend(host_.HostChannel())) return;
    SendSearchCommand();
}

// --- The cue box ---------------------------------------------------------------------------------------

void PanelKnob::CueGotFocus() { edit_text_ = cue_.Text(); }

void PanelKnob::CueKeyDown(int& key_code) {
    if (key_code == kKeyDelete) key_code = 0;
    else if (key_code == kKeyEscape) focus_box_.SetFocus();
}

void PanelKnob::CueKeyPress(int& key_ascii) {
    const VideoStandard vs = StandardOf(server_.link.StationConfig().video_standard_pal);
    auto key = static_cast<int16_t>(key_ascii);
    auto caret = static_cast<int16_t>(cue_.SelStart());
    const auto selection = static_cast<int16_t>(cue_.SelLength());
    // edit_text_ must already match the new text when SetText runs, or CueChange would put the old
    // text back.
    const std::string next = FilterTimecodeKey(vs, cue_.Text(), key, caret, selection, edit_text_);
    // The filter's result is written whole, so the key is cancelled to keep the box from inserting
    // it again.
    key_ascii = 0;
    cue_.SetText(next);
    cue_.SetSelStart(caret);
}

void PanelKnob::CueChange() {
    // While the operator edits the box only the filter (and the spinners, through SetCueText)
    // change it: a paste or any other edit is undone.
    if (!cue_.HasFocus()) {
        edit_text_ = cue_.Text();
        return;
    }
    // Writing the text back may raise another change, which finds both texts equal and ends there.
    if (cue_.Text() != edit_text_) cue_.SetText(edit_text_);
}

void PanelKnob::SetCueText(const std::string& text) {
    // This has to come before SetText: with the focus in the box, CueChange would otherwise
    // restore the previous text.
    edit_text_ = text;
    cue_.SetText(text);
}

void PanelKnob::CueKeyUp() {
    // A key whose press moved the focus away (Escape) is released elsewhere.
    if (cue_.HasFocus()) CueFromCueBox();
}

void PanelKnob::CueFromCueBox() {
    const int c = host_.HostChannel();
    if (c < 1 || c > 96) return;
    // Every key released in the box cues: the operator's privilege first, then the key lock alone
    // (its message), and a recording channel is left alone without a word (no question whose Yes
    // could not cue it anyway).
    if (st_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return;
    if (!server_.link.CheckChannelCommand(c, CommandCheck::Play | CommandCheck::Limited)) return;
    const ChannelState* state = server_.View(c).state;
    if (state && state->Recording) return;
    const TimecodeBcd bcd = TimecodeToBcd(cue_.Text(), false);
    std::string block = server_command::kCueAt.Block();
    for (uint8_t b : bcd) block += static_cast<char>(b);
    ServerLink& link = server_.link;
    link.SendChannelCommand(c, block, 0, false);
    link.SendWithProtect(c, block, 0, ProtectCopy::Play | ProtectCopy::FromServerView);
}

}  // namespace qvx
