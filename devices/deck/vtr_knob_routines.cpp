/*
 * Turns the controller's key numbers and wheel values into deck commands and panel changes. A key
 * goes from RunKey through the assignment table to RunFunction, which rejects bad numbers and
 * locked decks before it sends a block or works the panels that PanelsShowing finds. RunWheel
 * sends nothing itself: it updates the knob state kept in VtrPanels and starts the panels' own
 * timers. Deck switching acts on the single panel from DrivingPanel instead, because several
 * panels may show the same deck.
 */
#include "devices/deck/vtr_knob_routines.h"

#include "core/device_link_protocol.h"
#include "core/settings.h"
#include "devices/deck/vtr_panel.h"
#include "devices/deck/vtr_panel_blocks.h"
#include "devices/deck/vtr_panels.h"
#include "device_link/active_device.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

namespace {

namespace vp = vtr_picture;

// Null when the station has no SearchKnobControl role, so callers must test it. The pointer is to
// the live state, and a change through it takes effect there.
SearchKnobState* ControllerStateOf(Station& st) {
    SearchKnobControl* control = st.roles().Find<SearchKnobControl>();
    return control ? &control->Controller() : nullptr;
}

}  // namespace

VtrKnobPlayer::VtrKnobPlayer(VtrPanels& panels) : panels_(panels) {}

Station& VtrKnobPlayer::st() const { return panels_.station(); }

// Views are scanned upwards, so front() is the lowest view. A panel sets its knob mode while
// starting, which is why one that has not started is left out.
std::vector<VtrKnobPlayer::Shown> VtrKnobPlayer::PanelsShowing(int vtr) const {
    std::vector<Shown> shown;
    if (vtr < 1 || vtr > kVtrCount) return shown;
    for (int view = 1; view <= kDeviceViewSlots; ++view) {
        if (panels_.Selection(view) != vtr) continue;
        if (frmVTR* p = panels_.Panel(view); p && p->Started()) shown.push_back({view, p});
    }
    return shown;
}

// Callers test the panel pointer before using the view, since {0, nullptr} stands for no driving
// panel.
VtrKnobPlayer::Shown VtrKnobPlayer::DrivingPanel() const {
    const int view = st().views().handover().SearchKnobPanel;
    if (view < 1 || view > kDeviceViewSlots) return {0, nullptr};
    frmVTR* p = panels_.Panel(view);
    return p && p->Started() ? Shown{view, p} : Shown{0, nullptr};
}

void VtrKnobPlayer::RunKey(int vtr, int key_index) {
    // Checked before the cast below, where a negative index would become a huge one.
    if (key_index < 0 || key_index >= kSearchKnobKeyCount) return;
    RunFunction(vtr, panels_.settings().searchKnob.SearchKnobVTRKeys[static_cast<size_t>(key_index)]);
}

void VtrKnobPlayer::RunFunction(int vtr, int function) {
    using namespace vtr_knob;
    if (function < kFrameBack || function > kLastDeckChoice) return;   // 0 "Button Disabled", unknown numbers
    if (vtr < 1 || vtr > kVtrCount) return;
    // What works the deck or its marks does nothing on a key-locked deck; moving the panel to
    // another deck, the display and a digitizing view still work, so the controller can leave it.
    const bool moves_off = function == kNextVtr || function == kPreviousVtr || function == kDigitize ||
                           function == kDisplayMode || function >= kFirstDeckChoice;
    if (!moves_off && panels_.KeyLocked(vtr)) return;
    const std::vector<Shown> shown = PanelsShowing(vtr);
    // PaintVTRPanel repaints Eject from the deck's status but does not touch the frame and
    // pre-roll buttons, so those pass restore to restart the panel's 250 ms timer.
    const auto press = [&](int button, int picture, bool restore) {
        for (const Shown& s : shown) {
            s.panel->SetButtonPicture(button, picture);
            if (restore) s.panel->timeContBut.Restart();
        }
    };
    switch (function) {
    case kFrameBack:
        panels_.CueFromHere(vtr, "00:00:00;01", TimecodeOp::Subtract);
        press(frmVTR::kBtFrRev, vp::kFrRevPressed, true);
        break;
    case kFrameForward:
        panels_.CueFromHere(vtr, "00:00:00;01", TimecodeOp::Add);
        press(frmVTR::kBtFrFw, vp::kFrFwPressed, true);
        break;
    case kPreRoll:
        panels_.CueFromHere(vtr, panels_.PreRoll(vtr), TimecodeOp::Subtract);
        press(frmVTR::kBtPRE, vp::kPrePressed, true);
        break;
    case kRecord:
        panels_.Send(vtr, vtr_block::kRecord);
        break;
    case kMarkIn:
    case kMarkOut:
        // Each panel holds its own mark labels, so all panels showing the deck take the mark.
        for (const Shown& s : shown) s.panel->TakeMark(function == kMarkIn);
        break;
    case kEject:
        panels_.Send(vtr, vtr_block::kEject);
        press(frmVTR::kBtEject, vp::kEjectPressed, false);
        break;
    case kRewind: panels_.Send(vtr, vtr_block::kRewind); break;
    case kFastForward: panels_.Send(vtr, vtr_block::kFastForward); break;
    case kPlay: panels_.Send(vtr, vtr_block::kPlay); break;
    case kStop: panels_.Send(vtr, vtr_block::kStop); break;
    case kPause:
        if (!shown.empty()) {
            // The still block depends on the knob mode of the lowest view showing the deck;
            // without such a panel, or with an empty block, nothing is sent.
            const std::string_view still = VtrStillBlock(panels_.VTRViewKnobMode[static_cast<size_t>(shown.front().view)]);
            if (!still.empty()) panels_.Send(vtr, still);
        }
        break;
    case kSearchVar:
        // Only the first panel with a knob mode is switched, and one block goes out. Shuttle
        // becomes Var; Jog and Var both become Shuttle. With view 1 at None and view 2 at Jog,
        // view 2 turns to Shuttle and later views keep their modes.
        for (const Shown& s : shown) {
            int16_t& mode = panels_.VTRViewKnobMode[static_cast<size_t>(s.view)];
            if (mode == kVtrKnobNone) continue;
            mode = static_cast<int16_t>(mode == kVtrKnobShuttle ? kVtrKnobVar : kVtrKnobShuttle);
            panels_.Send(vtr, VtrStillBlock(mode));
            break;
        }
        break;
    case kGotoIn:
    case kGotoOut:
        // One panel is enough here: the deck can go to one place only, so the lowest view's mark
        // decides.
        if (!shown.empty()) shown.front().panel->CueToMark(function == kGotoIn);
        break;
    case kStandby:
        panels_.Send(vtr, panels_.Status(vtr).Standby ? vtr_block::kStandbyOff : vtr_block::kStandbyOn);
        break;
    case kDigitize: {
        // The marks of the panel the controller drives from when it shows the deck, else of the
        // first panel showing it; none without a panel.
        Shown from = DrivingPanel();
        if (!from.panel || panels_.Selection(from.view) != vtr) from = shown.empty() ? Shown{0, nullptr} : shown.front();
        const Timecode in = from.panel ? from.panel->lblMarkIn.Value() : Timecode{};
        const Timecode out = from.panel ? from.panel->lblMarkOut.Value() : Timecode{};
        panels_.OpenDigitizing(vtr, in, out);
        break;
    }
    case kDisplayMode:
        if (SearchKnobState* knob = ControllerStateOf(st())) knob->VtrTimecodeMode = !knob->VtrTimecodeMode;
        break;
    default: {   // next, previous, or a deck of its own: the driving panel turns to it
        const Shown driving = DrivingPanel();
        if (!driving.panel) return;
        const int now = panels_.Selection(driving.view);
        // Function 21 gives deck 1 and 23 gives deck 3. For next and previous this value is
        // meaningless and is replaced below, wrapping at both ends; from selection 0, next gives
        // deck 1 and previous the last deck.
        int next = function - kFirstDeckChoice + 1;
        if (function == kNextVtr) next = now >= kVtrCount ? 1 : now + 1;
        if (function == kPreviousVtr) next = now <= 1 ? kVtrCount : now - 1;
        // The selection must be set first, because VTR_CHANGE reads the new deck from it.
        panels_.SetSelection(driving.view, next);
        driving.panel->VTR_CHANGE();
        break;
    }
    }
}

void VtrKnobPlayer::RunWheel(int vtr, bool jog, int value) {
    // The wheel winds the tape as the transport keys do: a key-locked deck (kept still on purpose,
    // perhaps on air) takes no jog or shuttle from a touch of it.
    if (vtr < 1 || vtr > kVtrCount || panels_.KeyLocked(vtr)) return;
    const std::vector<Shown> shown = PanelsShowing(vtr);
    if (shown.empty()) return;
    if (jog) {
        const SearchKnobState* knob = ControllerStateOf(st());
        // Whole-number division: 12 gives 3, while 3 gives 0 and is raised to 1, the lowest
        // position used.
        int position = knob ? knob->JogPosition / 4 : 1;
        if (position < 1) position = 1;
        for (const Shown& s : shown) {
            // The mode is kept per view, but position and speed are single values shared by all
            // panels.
            panels_.VTRViewKnobMode[static_cast<size_t>(s.view)] = kVtrKnobJog;
            panels_.VTRKnobPosition = position;
            panels_.VTRJogSpeed = value;
            s.panel->BuildVTRKnobCommand(position, value);
            s.panel->timeJOG.SetEnabled(true);   // a running jog timer keeps its rhythm
        }
        return;
    }
    for (const Shown& s : shown) {
        int16_t& mode = panels_.VTRViewKnobMode[static_cast<size_t>(s.view)];
        // Turning the ring ends jog, while Var stays, so the ring can also set a variable speed.
        if (mode == kVtrKnobJog) mode = kVtrKnobShuttle;
        s.panel->BuildVTRKnobCommand(value, 0);
        s.panel->timeSearch.Restart();   // the block goes out 50 ms after the ring's last message
    }
}

}  // namespace qvx
