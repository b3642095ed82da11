// The external controller's keys and wheel on a converter (the controller drives the unit of the
// converter panel while that panel is the active window). The converters share the processing
// amplifiers' key page (devices/parts/unit_knob_page.h): a key presses one front-panel key of the
// unit (the key bitmap of the panel's own key) or steps or chooses the converter unit the panel
// shows; the wheel turns the panel's knob, whose 25 ms timer sends one knob step. Played by the
// converters.
#pragma once

#include "device_link/controller_roles.h"
#include "devices/parts/unit_knob_page.h"

namespace qvx {

class Converters;

// The functions of the shared key page.
namespace kv2_knob = unit_knob;

// The panel key (Kv2Keys()) that controller function 1..20 presses: the key with the
// controller's bitmap; 0 for any other function.
inline int Kv2PanelKeyOfFunction(int function) { return UnitPanelKeyOfFunction(function); }

// Plays RunSearchKnobKV2Key / RunSearchKnobKV2Wheel while the controller drives a unit.
class Kv2KnobPlayer : public UnitKnobPlayerOf<ConverterKnobRoutines> {
public:
    explicit Kv2KnobPlayer(Converters& kv2s);

private:
    bool KnobUnitLocked(int unit) const override;
    UnitPanelWindow* KnobPanel() override;
    void PressUnitKey(int unit, int key) override;

    Converters& kv2s_;
};

}  // namespace qvx
