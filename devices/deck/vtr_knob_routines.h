// The external controller's keys and wheel on a tape deck (the controller drives a deck while a
// VTR panel or a digitizing view is the active window). A key performs the function assigned to
// it on the controller's VTR key page; it sends through the VTR panels' sender, marks and cues on
// the panels that show the deck, switches the driving panel to another deck, toggles the
// controller display between label and time code, or opens a digitizing view. The wheel turns
// the knobs of the panels that show the deck, whose own timers send.
//
// A key-locked deck ignores the functions that work the tape or its marks, and the wheel, silently;
// the deck choices, the display and Digitize still work. No function asks for the operator's level.
// Played by the device link subsystem, which owns the VTR panels.
#pragma once

#include <vector>

#include "device_link/controller_roles.h"

namespace qvx {

class VtrPanels;
class frmVTR;
class Station;

// The functions of the VTR key page (function numbers of the key table).
namespace vtr_knob {
inline constexpr int kFrameBack = 1, kRecord = 2, kFrameForward = 3, kPreRoll = 4, kMarkIn = 5, kMarkOut = 6;
inline constexpr int kEject = 7, kRewind = 8, kPause = 9, kFastForward = 10, kPlay = 11, kStop = 12;
inline constexpr int kSearchVar = 13, kNextVtr = 14, kPreviousVtr = 15, kGotoIn = 16, kGotoOut = 17;
inline constexpr int kDigitize = 18, kDisplayMode = 19, kStandby = 20, kFirstDeckChoice = 21, kLastDeckChoice = 36;
}  // namespace vtr_knob

class VtrKnobPlayer : public VtrKnobRoutines {
public:
    explicit VtrKnobPlayer(VtrPanels& panels);

    // RunSearchKnobVtrKey: key `key_index` while the controller drives deck `vtr`.
    void RunKey(int vtr, int key_index) override;
    // RunSearchKnobVtrWheel.
    void RunWheel(int vtr, bool jog, int value) override;

    // Function `function` of the key table on deck `vtr`.
    void RunFunction(int vtr, int function);

private:
    // The started panels showing `vtr`, lowest view first, with their views.
    struct Shown {
        int view;
        frmVTR* panel;
    };
    std::vector<Shown> PanelsShowing(int vtr) const;
    // The panel the controller drives from (SearchKnobPanel), nullptr when a digitizing view
    // chose the deck or the panel is gone.
    Shown DrivingPanel() const;
    Station& st() const;

    VtrPanels& panels_;
};

}  // namespace qvx
