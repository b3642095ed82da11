#include "devices/procamp/procamp_knob_routines.h"

#include <array>

#include "core/settings.h"
#include "core/users.h"
#include "devices/link/active_device.h"
#include "devices/procamp/procamp_panel.h"
#include "devices/procamp/procamp_protocol.h"
#include "devices/procamp/procamp_subsystem.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

namespace {

// The operator's level without a message: what the wheel checks before it turns the knob (a
// message box per jog message would bury the operator).
bool ProcKnobOperatorMay(Station& st) {
    const OperatorPrivileges& op = st.privileges();
    return op.CurrentUserIndex() > 0 && EffectivePrivilege(op.CurrentPrivilege()) >= kOperator;
}

}  // namespace

int ProcPanelKeyOfFunction(int function) {
    // Functions 1..12 are the panel's keys 1..12; then Luma, Black, Chroma, Hue, Memory, Option
    // and the two user keys, whose bitmaps the panel numbers otherwise.
    static constexpr std::array<int, proc_knob::kLastKey + 1> kKeys = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 14, 16, 18, 20};
    return function >= proc_knob::kFirstKey && function <= proc_knob::kLastKey ? kKeys[static_cast<size_t>(function)] : 0;
}

ProcKnobPlayer::ProcKnobPlayer(ProcAmps& procs) : procs_(procs) {}

bool ProcKnobPlayer::KeyLocked(int unit) const {
    return unit < 1 || unit > kProcUnitCount || procs_.settings().procs.ProcKeyLock[static_cast<size_t>(unit)];
}

void ProcKnobPlayer::RunKey(int unit, int key_index) {
    if (key_index < 0 || key_index >= kSearchKnobKeyCount) return;
    RunFunction(unit, procs_.settings().searchKnob.SearchKnobProcKeys[static_cast<size_t>(key_index)]);
}

void ProcKnobPlayer::RunFunction(int unit, int function) {
    using namespace proc_knob;
    if (KeyLocked(unit)) return;
    Station& st = procs_.station();
    if (function >= kFirstKey && function <= kLastKey) {
        if (!st.privileges().MayProceed(kOperator)) return;
        procs_.SendProcCommand(true, unit, ProcKeyPayload(ProcPanelKeyOfFunction(function), KeyHold::Press), kProcTagPanel);
        return;
    }
    if (function < kNextUnit || function > kLastUnitChoice) return;   // 0 "Button Disabled", unknown
    frmPROC* panel = procs_.panel();
    if (!panel) return;
    const int now = procs_.ProcPanelUnit();
    int next = function - kFirstUnitChoice + 1;
    if (function == kNextUnit) next = now >= kProcUnitCount ? 1 : now + 1;
    if (function == kPreviousUnit) next = now <= 1 ? kProcUnitCount : now - 1;
    st.views().SetSelection(ViewKindId::ProcPanel, 0, static_cast<int16_t>(next));
    panel->PROC_CHANGE();   // the controller drives the new unit from here on
}

void ProcKnobPlayer::RunWheel(int unit, bool jog, int value) {
    if (!jog || KeyLocked(unit)) return;
    frmPROC* panel = procs_.panel();
    if (!panel || !panel->Visible()) return;
    Station& st = procs_.station();
    if (!ProcKnobOperatorMay(st)) return;
    SearchKnobControl* control = st.roles().Find<SearchKnobControl>();
    if (!control) return;
    // Every other jog message turns the knob (one alternation with the converter's).
    bool& skip = control->Controller().ProcWheelSkip;
    skip = !skip;
    if (!skip) return;
    panel->ControllerKnobStep(value >= 0);
}

}  // namespace qvx
