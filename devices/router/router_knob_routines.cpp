#include "devices/router/router_knob_routines.h"

#include "core/settings.h"
#include "devices/router/router_take_panel.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

RouterKnobPlayer::RouterKnobPlayer(Station& st) : st_(st) {}

frmRTR* RouterKnobPlayer::PanelIfShown() const {
    if (!st_.views().IsOpen(ViewKindId::RouterView)) return nullptr;
    auto* panel = dynamic_cast<frmRTR*>(st_.views().Window(ViewKindId::RouterView));
    return panel && panel->Loaded() && panel->Visible() ? panel : nullptr;
}

frmRTR* RouterKnobPlayer::ShownPanel() {
    if (frmRTR* panel = PanelIfShown()) return panel;
    // Opened (or shown again) as from the menu: the router, source and destination of the last
    // take chosen, in front of the operator before any key works on it.
    st_.views().ShowView(ViewKindId::RouterView, false);
    return PanelIfShown();
}

void RouterKnobPlayer::RunKey(int, int key_index) {
    if (key_index < 0 || key_index >= kSearchKnobKeyCount) return;
    RunFunction(st_.settings().searchKnob.SearchKnobRTRKeys[static_cast<size_t>(key_index)]);
}

void RouterKnobPlayer::RunFunction(int function) {
    using namespace router_knob;
    if (function < kNextRouter || function > kLastRouterChoice) return;   // 0 "Button Disabled", unknown
    // Take never goes out blind: with the panel hidden or closed, the press only shows it (the
    // router, source and destination the next press takes).
    const bool was_shown = PanelIfShown() != nullptr;
    frmRTR* panel = ShownPanel();
    if (!panel) return;
    if (function == kTake && !was_shown) return;
    switch (function) {
    case kNextRouter:
    case kPreviousRouter:
        target_ = kTargetRouter;
        Step(*panel, kTargetRouter, function == kNextRouter);
        break;
    case kNextSource:
    case kPreviousSource:
        target_ = kTargetSource;
        Step(*panel, kTargetSource, function == kNextSource);
        break;
    case kNextDestination:
    case kPreviousDestination:
        target_ = kTargetDestination;
        Step(*panel, kTargetDestination, function == kNextDestination);
        break;
    case kTake:
        // "Take / Done": the panel's level-1 check, key lock and take; the panel closes after it.
        panel->cmdTAKE_Click(2);
        break;
    default:
        target_ = kTargetRouter;
        panel->cmbRTR.SetListIndex(function - kFirstRouterChoice);   // the panel refills its lists
        break;
    }
}

void RouterKnobPlayer::RunWheel(int, bool jog, int value) {
    if (!jog) return;
    frmRTR* panel = PanelIfShown();
    if (!panel) return;
    Step(*panel, target_, value >= 0);
}

void RouterKnobPlayer::Step(frmRTR& panel, int target, bool forward) {
    using namespace router_knob;
    if (target == kTargetRouter) {
        const int now = panel.cmbRTR.ListIndex();
        const int last = kRouterCount - 1;
        panel.cmbRTR.SetListIndex(forward ? (now >= last ? 0 : now + 1) : (now <= 0 ? last : now - 1));
        return;
    }
    if (target != kTargetSource && target != kTargetDestination) return;
    platform::ImageCombo& list = target == kTargetSource ? panel.imgcmbSRC : panel.imgcmbDES;
    const int count = list.ListCount();
    const int now = list.ListIndex();
    if (count == 0 || now < 0) return;   // an empty list is not stepped
    list.SetListIndex(forward ? (now + 1 >= count ? 0 : now + 1) : (now <= 0 ? count - 1 : now - 1));
    // As the operator's choice: the source's levels are shown, Take / Done gets the focus.
    if (target == kTargetSource) panel.imgcmbSRC_Click();
    else panel.imgcmbDES_Click();
}

}  // namespace qvx
