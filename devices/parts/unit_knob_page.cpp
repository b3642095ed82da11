#include "devices/parts/unit_knob_page.h"

#include <array>

#include "core/settings.h"
#include "device_link/active_device.h"
#include "device_link/controller_roles.h"
#include "devices/parts/unit_panel_window.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

int UnitOfKnobFunction(int function, int now, int count) {
    using namespace unit_knob;
    if (function == kNextUnit) return now >= count ? 1 : now + 1;
    if (function == kPreviousUnit) return now <= 1 ? count : now - 1;
    if (function >= kFirstUnitChoice && function <= kLastUnitChoice) return function - kFirstUnitChoice + 1;
    return 0;
}

bool UnitWheelTurns(Station& st) {
    SearchKnobControl* control = st.roles().Find<SearchKnobControl>();
    if (!control) return false;
    bool& skip = control->Controller().ProcWheelSkip;
    skip = !skip;
    return skip;
}

int UnitPanelKeyOfFunction(int function) {
    using namespace unit_knob;
    // Functions 1..12 are the panels' keys 1..12; then the keys the panels number otherwise (the
    // amplifier's Luma, Black, Chroma, Hue, Memory, Option and user keys; the converter's
    // thirteenth key, Black, Chroma, Hue, Mem, Option and favourite keys).
    static constexpr std::array<int, kLastKey + 1> kKeys = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 14, 16, 18, 20};
    return function >= kFirstKey && function <= kLastKey ? kKeys[static_cast<size_t>(function)] : 0;
}

bool UnitKnobPlayer::KeyLocked(int unit) const { return unit < 1 || unit > unit_count_ || KnobUnitLocked(unit); }

void UnitKnobPlayer::RunUnitKey(int unit, int key_index) {
    if (key_index < 0 || key_index >= kSearchKnobKeyCount) return;
    RunFunction(unit, st_.settings().searchKnob.SearchKnobProcKeys[static_cast<size_t>(key_index)]);
}

void UnitKnobPlayer::RunFunction(int unit, int function) {
    using namespace unit_knob;
    if (KeyLocked(unit)) return;
    if (function >= kFirstKey && function <= kLastKey) {
        PressUnitKey(unit, UnitPanelKeyOfFunction(function));
        return;
    }
    UnitPanelWindow* panel = KnobPanel();
    if (!panel) return;
    const int next = UnitOfKnobFunction(function, panel->Unit(), unit_count_);
    if (next == 0) return;   // 0 "Button Disabled", unknown
    st_.views().SetSelection(panel->kind(), 0, static_cast<int16_t>(next));
    panel->SelectionChanged();   // the controller drives the new unit from here on
}

void UnitKnobPlayer::RunUnitWheel(int unit, bool jog, int value) {
    if (!jog || KeyLocked(unit)) return;
    UnitPanelWindow* panel = KnobPanel();
    if (!panel || !panel->Visible()) return;
    // Every other jog message turns the knob (one alternation with the other kind's).
    if (!UnitWheelTurns(st_)) return;
    panel->ControllerKnobStep(value >= 0);
}

}  // namespace qvx
