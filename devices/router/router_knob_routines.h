// The external controller's keys and wheel on a router (the controller drives a router from the
// moment the router take panel was active until another device window takes it over). The
// controller works the take panel as the operator does with the mouse: its keys step or choose
// the router, step the source and the destination, and press "Take / Done", whose level-1 check,
// key lock and take are the panel's own; the wheel steps whichever list a key chose last.
//
// The keys never work on a panel the operator cannot see: a hidden or closed panel is shown first
// (a take is never sent blind). The wheel does nothing while the panel is not shown.
// Played by the device link subsystem, which owns the router take panel.
#pragma once

#include "device_link/controller_roles.h"

namespace qvx {

class Station;
class frmRTR;

// The functions of the router key page (function numbers of the key table).
namespace router_knob {
inline constexpr int kNextRouter = 1, kPreviousRouter = 2, kNextSource = 3, kPreviousSource = 4;
inline constexpr int kNextDestination = 5, kPreviousDestination = 6, kTake = 7;
inline constexpr int kFirstRouterChoice = 8, kLastRouterChoice = 15;
// SearchKnobRouterTarget: the list the wheel steps.
inline constexpr int kTargetRouter = 0, kTargetSource = 1, kTargetDestination = 2;
}  // namespace router_knob

class RouterKnobPlayer : public RouterKnobRoutines {
public:
    explicit RouterKnobPlayer(Station& st);

    // RunSearchKnobRouterKey / RunSearchKnobRouterWheel (the panel's router is the one worked).
    void RunKey(int router, int key_index) override;
    void RunWheel(int router, bool jog, int value) override;

    // Function `function` of the key table.
    void RunFunction(int function);
    // SearchKnobRouterTarget; it lives as long as the station and outlasts the panel.
    int Target() const { return target_; }

private:
    // The take panel, shown first when it is hidden or closed.
    frmRTR* ShownPanel();
    frmRTR* PanelIfShown() const;
    void Step(frmRTR& panel, int target, bool forward);

    Station& st_;
    int target_ = router_knob::kTargetRouter;
};

}  // namespace qvx
