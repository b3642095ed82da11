// The external controller's keys and wheel on a processing amplifier (the controller drives the
// unit of the processing-amplifier panel while that panel is the active window). A key presses
// one front-panel key of the unit (the key bitmap of the panel's own key) or steps or chooses the
// unit the panel shows; the wheel turns the panel's knob, whose 25 ms timer sends one knob step.
//
// A key-locked unit ignores every key and the wheel. A front-panel key asks for the operator's
// level as the panel's key does (with its refusal); the wheel sends nothing, silently, for an
// operator below it. Choosing a unit needs no level. Played by the processing amplifiers.
#pragma once

#include "devices/link/controller_roles.h"
#include "devices/link/unit_knob_page.h"

namespace qvx {

class ProcAmps;

// The functions of the processing-amplifier key page, which the converters share.
namespace proc_knob = unit_knob;

// The panel key (1..20, ProcKeys()) that controller function 1..20 presses: the key with the
// controller's bitmap; 0 for any other function.
int ProcPanelKeyOfFunction(int function);

class ProcKnobPlayer : public ProcKnobRoutines {
public:
    explicit ProcKnobPlayer(ProcAmps& procs);

    // RunSearchKnobProcKey / RunSearchKnobProcWheel while the controller drives `unit`.
    void RunKey(int unit, int key_index) override;
    void RunWheel(int unit, bool jog, int value) override;
    void RunFunction(int unit, int function);

private:
    bool KeyLocked(int unit) const;

    ProcAmps& procs_;
};

}  // namespace qvx
