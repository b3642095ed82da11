// What the external jog/shuttle controller asks of the windows it drives. Its poll hands each key
// press and each wheel movement to the routines of the device kind it drives now
// (SearchKnobState::DeviceKind); each kind's routines are played by the subsystem that owns that
// kind's windows and senders, registered once and found when a message arrives. A kind nobody
// plays does nothing, as does kind 0.
#pragma once

#include "core/subsystem_roles.h"

namespace qvx {

struct SearchKnobState;

// The key and wheel routines of one driven device kind.
class SearchKnobRoutines : public SubsystemRole {
public:
    // Key `key_index` (0..19) pressed while the controller drives `device`: the function of the
    // kind's key table at that index (0 "Button Disabled" and unknown numbers do nothing).
    virtual void RunKey(int device, int key_index) = 0;
    // The wheel moved while the controller drives `device`: jog true with a jog step -63..64, or
    // jog false with a shuttle position 1..20 (1 the centre, 2..10 outwards on the positive side,
    // 12..20 from the far end back towards the centre on the negative side; 11 never comes).
    virtual void RunWheel(int device, bool jog, int value) = 0;
};

// One role per kind, so that each kind has its own player (one object each: a class must not
// play two of them, their RunKey would be one function).
class ServerKnobRoutines : public SearchKnobRoutines {};     // kind 1: RunSearchKnobServerKey/Wheel
class VtrKnobRoutines : public SearchKnobRoutines {};        // kind 2: RunSearchKnobVtrKey/Wheel
class RouterKnobRoutines : public SearchKnobRoutines {};     // kind 3: RunSearchKnobRouterKey/Wheel
class ProcKnobRoutines : public SearchKnobRoutines {};       // kind 4: RunSearchKnobProcKey/Wheel
class ConverterKnobRoutines : public SearchKnobRoutines {};  // kind 5: RunSearchKnobKV2Key/Wheel

// The controller's shared state (driven kind and device, jog position, the server and VTR
// timecode display modes), read and changed by the routines. Played by the controller.
class SearchKnobControl : public SubsystemRole {
public:
    virtual SearchKnobState& Controller() = 0;
};

}  // namespace qvx
