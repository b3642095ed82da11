// The external controller's keys and wheel on a processing amplifier (the controller drives the
// unit of the processing-amplifier panel while that panel is the active window), on the key page
// the converters share (devices/parts/unit_knob_page.h): a key presses one front-panel key of the
// unit (the key bitmap of the panel's own key) or steps or chooses the unit the panel shows; the
// wheel turns the panel's knob, whose 25 ms timer sends one knob step. Played by the processing
// amplifiers.
#pragma once

#include "device_link/controller_roles.h"
#include "devices/parts/unit_knob_page.h"

namespace qvx {

class ProcAmps;

// The functions of the processing-amplifier key page, which the converters share.
namespace proc_knob = unit_knob;

// The panel key (1..20, ProcKeys()) that controller function 1..20 presses: the key with the
// controller's bitmap; 0 for any other function.
inline int ProcPanelKeyOfFunction(int function) { return UnitPanelKeyOfFunction(function); }

// Plays RunSearchKnobProcKey / RunSearchKnobProcWheel while the controller drives a unit.
class ProcKnobPlayer : public UnitKnobPlayerOf<ProcKnobRoutines> {
public:
    explicit ProcKnobPlayer(ProcAmps& procs);

private:
    bool KnobUnitLocked(int unit) const override;
    UnitPanelWindow* KnobPanel() override;
    void PressUnitKey(int unit, int key) override;

    ProcAmps& procs_;
};

}  // namespace qvx
