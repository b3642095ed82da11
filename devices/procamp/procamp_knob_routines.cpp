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
    const int next = UnitOfKnobFunction(function, procs_.ProcPanelUnit(), kProcUnitCount);
    if (next == 0) return;   // 0 "Button Disabled", unknown
    frmPROC* panel = procs_.panel();
    if (!panel) return;
    st.views().SetSelection(ViewKindId::ProcPanel, 0, static_cast<int16_t>(next));
    panel->PROC_CHANGE();   // the controller drives the new unit from here on
}

void ProcKnobPlayer::RunWheel(int unit, bool jog, int value) {
    if (!jog || KeyLocked(unit)) return;
    frmPROC* panel = procs_.panel();
    if (!panel || !panel->Visible()) return;
    // Every other jog message turns the knob (one alternation with the other kind's).
    if (!UnitWheelTurns(procs_.station())) return;
    panel->ControllerKnobStep(value >= 0);
}

}  // namespace qvx
