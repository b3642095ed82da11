// The external controller's processing-amplifier key page, which the converters share: functions
// 1..20 press one of the unit's front-panel keys, 21 and 22 step the unit the panel shows (with a
// wrap), 23..38 choose one; the wheel turns the panel's knob on every other jog message, one
// alternation for both kinds (SearchKnobState::ProcWheelSkip).
#pragma once

namespace qvx {

class Station;

namespace unit_knob {
inline constexpr int kFirstKey = 1, kLastKey = 20;         // the unit's front-panel keys
inline constexpr int kNextUnit = 21, kPreviousUnit = 22;
inline constexpr int kFirstUnitChoice = 23, kLastUnitChoice = 38;
}  // namespace unit_knob

// The unit a stepping or choosing function leads to from unit `now` of units 1..count; 0 for any
// other function (a front-panel key, 0 "Button Disabled", an unknown number).
int UnitOfKnobFunction(int function, int now, int count);

// Whether this jog message turns the panel's knob: the logged-in operator may (asked without a
// message: a box per jog message would bury the operator), the controller is there, and it is
// the turn of this message in the alternation the two kinds share.
bool UnitWheelTurns(Station& st);

}  // namespace qvx
