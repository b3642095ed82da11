// The VTR panel's transport buttons, keyboard and knob.
#include "core/timecode.h"
#include "core/users.h"
#include "devices/deck/vtr_panel.h"
#include "devices/deck/vtr_panel_blocks.h"
#include "devices/deck/vtr_panels.h"
#include "station/station.h"

namespace qvx {

namespace vp = vtr_picture;

namespace {

constexpr int kKeyDownArrow = 40;

}  // namespace

bool frmVTR::KeyLocked() const { return panels_.KeyLocked(Deck()); }

bool frmVTR::MayCommand() {
    const int vtr = Deck();
    if (vtr < 1 || vtr > kVtrCount || KeyLocked()) return false;
    return st_.privileges().CheckPrivilege(kOperator) == kPrivilegeGo;
}

void frmVTR::Send(std::string_view block) { panels_.Send(Deck(), block); }

// --- Buttons ---------------------------------------------------------------------------------------------

void frmVTR::btPlay_Click() {
    if (!MayCommand()) return;
    Send(vtr_block::kPlay);
    SetButtonPicture(kBtPlay, vp::kPlayPressed);
}

void frmVTR::btStop_Click() {
    if (!MayCommand()) return;
    Send(vtr_block::kStop);
    SetButtonPicture(kBtStop, vp::kStopPressed);
}

void frmVTR::btFF_Click() {
    if (!MayCommand()) return;
    Send(vtr_block::kFastForward);
    SetButtonPicture(kBtFF, vp::kFFPressed);
}

void frmVTR::btRew_Click() {
    if (!MayCommand()) return;
    Send(vtr_block::kRewind);
    SetButtonPicture(kBtRew, vp::kRewPressed);
}

void frmVTR::btEject_Click() {
    if (!MayCommand()) return;
    Send(vtr_block::kEject);
    SetButtonPicture(kBtEject, vp::kEjectPressed);
}

void frmVTR::btSTBY_Click() {
    if (!MayCommand()) return;
    const bool standby = panels_.Status(Deck()).Standby;
    Send(standby ? vtr_block::kStandbyOff : vtr_block::kStandbyOn);
    SetButtonPicture(kBtSTBY, standby ? vp::kStbyPressedOff : vp::kStbyPressedOn);
}

void frmVTR::btPause_Click() {
    if (!MayCommand()) return;
    const std::string_view still = VtrStillBlock(KnobMode());
    if (!still.empty()) Send(still);   // no knob mode chosen yet: nothing to pause
    SetButtonPicture(kBtPause, vp::kPausePressed);
}

void frmVTR::btMode_Click(int mode) {
    if (mode != kVtrKnobJog && mode != kVtrKnobShuttle && mode != kVtrKnobVar) return;
    if (!MayCommand()) return;
    KnobMode() = static_cast<int16_t>(mode);
    Send(VtrStillBlock(mode));
    SetButtonPicture(mode == kVtrKnobShuttle ? kBtSH : mode == kVtrKnobJog ? kBtJog : kBtVar, vp::kModePressed);
}

void frmVTR::CueFromHere(const std::string& offset, TimecodeOp op) { panels_.CueFromHere(Deck(), offset, op); }

void frmVTR::btFrFw_Click() {
    if (!MayCommand()) return;
    SetButtonPicture(kBtFrFw, vp::kFrFwPressed);
    timeContBut.Restart();
    CueFromHere("00:00:00;01", TimecodeOp::Add);
}

void frmVTR::btFrRev_Click() {
    if (!MayCommand()) return;
    SetButtonPicture(kBtFrRev, vp::kFrRevPressed);
    timeContBut.Restart();
    CueFromHere("00:00:00;01", TimecodeOp::Subtract);
}

void frmVTR::btPRE_Click() {
    if (!MayCommand()) return;
    SetButtonPicture(kBtPRE, vp::kPrePressed);
    timeContBut.Restart();
    CueFromHere(panels_.PreRoll(Deck()), TimecodeOp::Subtract);
}

// The record gesture: the left button held on this panel's Rec button, then the right one pressed
// on it. Both presses run the key lock and the privilege check; a refused left press does not arm.
void frmVTR::btRec_MouseDown(int button) {
    const int view = Slot();
    if (!MayCommand()) {
        // The box of a refusal takes the left button's release, which this button then never
        // sees: the gesture ends, and a later right click alone records nothing.
        if (button == platform::kRightButton && panels_.VTRRecordLeftHeld == view) panels_.VTRRecordLeftHeld = 0;
        return;
    }
    if (button == platform::kLeftButton) panels_.VTRRecordLeftHeld = view;
    if (button != platform::kRightButton || panels_.VTRRecordLeftHeld != view) return;
    Send(vtr_block::kRecord);
    SetButtonPicture(kBtRec, vp::kRecPressed);
}

void frmVTR::btRec_MouseUp(int button) {
    if (button == platform::kLeftButton) panels_.VTRRecordLeftHeld = 0;
}

void frmVTR::TakeMark(bool mark_in) {
    (mark_in ? lblMarkIn : lblMarkOut).Show(panels_.Timecode(Deck()));
    SetButtonPicture(mark_in ? kBtENIN : kBtENOUT, vp::kMarkPressed);
    timeContBut.Restart();
}

void frmVTR::CueToMark(bool mark_in) {
    // A mark taken while the deck had no time code is empty: it names no place on the tape, and
    // its cue would wind the deck back to 00:00:00;00. Nothing is sent.
    const Timecode mark = (mark_in ? lblMarkIn : lblMarkOut).Value();
    if (mark.IsBlank()) return;
    Send(VtrCueBlock(mark));
}

void frmVTR::btENIN_MouseUp(int shift) {
    if (KeyLocked() || Deck() < 1) return;
    SetButtonPicture(kBtENIN, vp::kMarkPressed);
    timeContBut.Restart();
    if (shift == 0) TakeMark(true);
    else if (shift == platform::kShiftMask && MayCommand()) CueToMark(true);
}

void frmVTR::btENOUT_MouseUp(int shift) {
    if (KeyLocked() || Deck() < 1) return;
    SetButtonPicture(kBtENOUT, vp::kMarkPressed);
    timeContBut.Restart();
    if (shift == 0) TakeMark(false);
    else if (shift == platform::kShiftMask && MayCommand()) CueToMark(false);
}

void frmVTR::timeContBut_Timer() {
    timeContBut.SetEnabled(false);
    SetButtonPicture(kBtENIN, vp::kMarkRest);
    SetButtonPicture(kBtENOUT, vp::kMarkRest);
    SetButtonPicture(kBtFrRev, vp::kFrRevRest);
    SetButtonPicture(kBtFrFw, vp::kFrFwRest);
    SetButtonPicture(kBtPRE, vp::kPreRest);
}

// --- Keyboard ----------------------------------------------------------------------------------------------

void frmVTR::Form_KeyPress(int& key_ascii) {
    const int vtr = Deck();
    if (vtr < 1 || KeyLocked() || panels_.Status(vtr).Record) return;
    const int key = key_ascii;
    switch (key) {
        case ' ': btPause_Click(); break;
        case 'C': case 'c': btPlay_Click(); break;
        case 'V': case 'v': btStop_Click(); break;
        case 'X': case 'x': btFF_Click(); break;
        case 'Z': case 'z': btRew_Click(); break;
        case 'Q': case 'q':
            // The record key stands in for the right button of the record gesture: it records
            // only while the left button is held on this panel's Rec button.
            if (panels_.VTRRecordLeftHeld != Slot()) break;
            if (!MayCommand()) {
                panels_.VTRRecordLeftHeld = 0;   // the refusal's box took the left button's release
                break;
            }
            Send(vtr_block::kRecord);
            SetButtonPicture(kBtRec, vp::kRecPressed);
            break;
        case 'M': case 'm': TakeMark(true); break;
        case ',': case '<': TakeMark(false); break;
        case 'n': if (MayCommand()) CueToMark(true); break;
        case 'N': if (MayCommand()) CueToMark(false); break;
        default: return;
    }
    key_ascii = 0;   // the panel's key: the control with the focus does not take it
}

void frmVTR::Form_KeyDown(int& key_code, int) {
    if (key_code != kKeyDownArrow) return;
    const int vtr = Deck();
    if (vtr < 1 || KeyLocked() || panels_.Status(vtr).Record) return;
    if (panels_.Status(vtr).Play) btPause_Click();
    else btPlay_Click();
    key_code = 0;
}

// --- Knob ----------------------------------------------------------------------------------------------------

void frmVTR::BuildVTRKnobCommand(int position, int jog_step) {
    if (position >= 1 && position <= 20) {
        knob_picture_ = position;
        DrawKnob();
    }
    int16_t& mode = KnobMode();
    if (mode == kVtrKnobNone) mode = kVtrKnobJog;
    if (auto block = VtrKnobBlock(mode, position, jog_step)) panels_.VTRKnobCommand = std::move(*block);
}

void frmVTR::Knob_MouseMove(int button, int x, int y) {
    if (button != platform::kLeftButton) return;
    if (!MayCommand()) return;
    const int angle = VtrKnobAngle(x, y, Knob.Width(), Knob.Height());
    const bool jog = KnobMode() == kVtrKnobJog;
    int& last_angle = panels_.KnobLastAngle();
    if (!jog && VtrKnobEndStop(last_angle, angle)) return;
    const int position = VtrKnobPosition(angle);
    last_angle = angle;
    if (!jog) {
        BuildVTRKnobCommand(position, 0);
        timeSearch.Restart();   // the block goes out once the knob pauses
        return;
    }
    const int from = panels_.VTRKnobPosition;
    if (position == from) return;
    panels_.VTRJogSpeed += VtrJogStep(from, position);
    panels_.VTRKnobPosition = position;
    BuildVTRKnobCommand(position, panels_.VTRJogSpeed);
    timeJOG.SetEnabled(true);   // a running jog timer keeps its rhythm
}

void frmVTR::Knob_MouseUp(int) {
    knob_picture_ = 1;
    DrawKnob();
    panels_.KnobLastAngle() = 180;
    if (KeyLocked()) return;
    int16_t& mode = KnobMode();
    if (mode == kVtrKnobNone) mode = kVtrKnobJog;
    panels_.VTRKnobCommand = std::string(VtrStillBlock(mode));
    timeSearch.Restart();
}

void frmVTR::timeSearch_Timer() {
    timeSearch.SetEnabled(false);
    if (KeyLocked() || panels_.VTRKnobCommand.empty()) return;
    Send(panels_.VTRKnobCommand);
}

void frmVTR::timeJOG_Timer() {
    if (panels_.VTRJogSpeed == 0) {
        BuildVTRKnobCommand(1, 0);
        timeJOG.SetEnabled(false);
    }
    panels_.VTRJogSpeed = 0;
    if (KeyLocked()) {
        timeJOG.SetEnabled(false);
        return;
    }
    Send(panels_.VTRKnobCommand);
}

}  // namespace qvx
