#include "devices/converter/converter_knob_routines.h"

#include <array>

#include "core/settings.h"
#include "core/users.h"
#include "devices/converter/converter_panel.h"
#include "devices/converter/converter_protocol.h"
#include "devices/converter/converter_subsystem.h"
#include "devices/link/active_device.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

int Kv2PanelKeyOfFunction(int function) {
    // Functions 1..13 are the panel's keys 1..13; then Black, Chroma, Hue, Mem, Option and the two
    // favourite keys (the page's "User 1" and "User 2"), which the panel numbers otherwise.
    static constexpr std::array<int, kv2_knob::kLastKey + 1> kKeys = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 14, 16, 18, 20};
    return function >= kv2_knob::kFirstKey && function <= kv2_knob::kLastKey ? kKeys[static_cast<size_t>(function)] : 0;
}

Kv2KnobPlayer::Kv2KnobPlayer(Converters& kv2s) : kv2s_(kv2s) {}

bool Kv2KnobPlayer::KeyLocked(int unit) const {
    return unit < 1 || unit > kKv2UnitCount || kv2s_.settings().kv2s.KV2KeyLock[static_cast<size_t>(unit)];
}

void Kv2KnobPlayer::RunKey(int unit, int key_index) {
    if (key_index < 0 || key_index >= kSearchKnobKeyCount) return;
    RunFunction(unit, kv2s_.settings().searchKnob.SearchKnobProcKeys[static_cast<size_t>(key_index)]);
}

void Kv2KnobPlayer::RunFunction(int unit, int function) {
    using namespace kv2_knob;
    if (KeyLocked(unit)) return;
    Station& st = kv2s_.station();
    if (function >= kFirstKey && function <= kLastKey) {
        if (!st.privileges().MayProceed(kOperator)) return;
        kv2s_.SendKV2Command(unit, Kv2KeyPayload(Kv2PanelKeyOfFunction(function), KeyHold::Press));
        return;
    }
    const int next = UnitOfKnobFunction(function, kv2s_.KV2PanelUnit(), kKv2UnitCount);
    if (next == 0) return;   // 0 "Button Disabled", unknown
    frmKV2* panel = kv2s_.panel();
    if (!panel) return;
    st.views().SetSelection(ViewKindId::Kv2Panel, 0, static_cast<int16_t>(next));
    panel->KV2_CHANGE();   // the controller drives the new unit from here on
}

void Kv2KnobPlayer::RunWheel(int unit, bool jog, int value) {
    if (!jog || KeyLocked(unit)) return;
    frmKV2* panel = kv2s_.panel();
    if (!panel || !panel->Visible()) return;
    // Every other jog message turns the knob (one alternation with the other kind's).
    if (!UnitWheelTurns(kv2s_.station())) return;
    panel->ControllerKnobStep(value >= 0);
}

}  // namespace qvx
