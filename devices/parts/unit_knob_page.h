// The external controller's processing-amplifier key page, which the converters share: functions
// 1..20 press one of the unit's front-panel keys, 21 and 22 step the unit the panel shows (with a
// wrap), 23..38 choose one; the wheel turns the panel's knob on every other jog message, one
// alternation for both kinds (SearchKnobState::ProcWheelSkip).
//
// A key-locked unit ignores every key and the wheel. Neither asks for the operator's level: the
// controller stands in for the unit's own front panel.
#pragma once

namespace qvx {

class Station;
class UnitPanelWindow;

namespace unit_knob {
inline constexpr int kFirstKey = 1, kLastKey = 20;         // the unit's front-panel keys
inline constexpr int kNextUnit = 21, kPreviousUnit = 22;
inline constexpr int kFirstUnitChoice = 23, kLastUnitChoice = 38;
}  // namespace unit_knob

// The unit a stepping or choosing function leads to from unit `now` of units 1..count; 0 for any
// other function (a front-panel key, 0 "Button Disabled", an unknown number).
int UnitOfKnobFunction(int function, int now, int count);

// Whether this jog message turns the panel's knob: the controller is there, and it is the turn of
// this message in the alternation the two kinds share.
bool UnitWheelTurns(Station& st);

// The panel key that controller function 1..20 presses: the key with the controller's bitmap
// (both kinds' panels number their keys alike); 0 for any other function.
int UnitPanelKeyOfFunction(int function);

// The key page played on one kind's units: each kind's player derives from UnitKnobPlayerOf its
// own controller role, and says what differs (its key lock, its panel and its key message).
class UnitKnobPlayer {
public:
    // The kind's RunKey / RunWheel while the controller drives `unit`.
    void RunUnitKey(int unit, int key_index);
    void RunUnitWheel(int unit, bool jog, int value);
    void RunFunction(int unit, int function);

protected:
    // The kind's units 1..unit_count.
    UnitKnobPlayer(Station& st, int unit_count) : st_(st), unit_count_(unit_count) {}
    ~UnitKnobPlayer() = default;

    // The station-side key lock of unit 1..unit_count.
    virtual bool KnobUnitLocked(int unit) const = 0;
    // The kind's panel while it is loaded (it shows the unit the keys step from).
    virtual UnitPanelWindow* KnobPanel() = 0;
    // Sends the press of panel key `key` to `unit`, as the panel's own key does.
    virtual void PressUnitKey(int unit, int key) = 0;

private:
    bool KeyLocked(int unit) const;

    Station& st_;
    int unit_count_;
};

// The key page playing a kind's controller role (ProcKnobRoutines, ConverterKnobRoutines).
template <class Role>
class UnitKnobPlayerOf : public Role, public UnitKnobPlayer {
public:
    void RunKey(int unit, int key_index) final { RunUnitKey(unit, key_index); }
    void RunWheel(int unit, bool jog, int value) final { RunUnitWheel(unit, jog, value); }

protected:
    using UnitKnobPlayer::UnitKnobPlayer;
};

}  // namespace qvx
