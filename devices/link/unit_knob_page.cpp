/*
 * Turns the external controller's function numbers into unit numbers and decides which jog
 * messages may turn a panel's knob.
 */
#include "devices/link/unit_knob_page.h"

#include "core/users.h"
#include "devices/link/active_device.h"
#include "devices/link/controller_roles.h"
#include "station/station.h"

namespace qvx {

int UnitOfKnobFunction(int function, int now, int count) {
    using namespace unit_knob;
    // With 4 units, next from 4 gives 1 and previous from 1 gives 4; function 25 chooses unit 3.
    if (function == kNextUnit) return now >= count ? 1 : now + 1;
    if (function == kPreviousUnit) return now <= 1 ? count : now - 1;
    if (function >= kFirstUnitChoice && function <= kLastUnitChoice) return function - kFirstUnitChoice + 1;
    return 0;
}

bool UnitWheelTurns(Station& st) {
    // Checked before the flag is flipped, so a refused message does not use up a turn.
    const OperatorPrivileges& op = st.privileges();
    if (op.CurrentUserIndex() <= 0 || EffectivePrivilege(op.CurrentPrivilege()) < kOperator) return false;
    SearchKnobControl* control = st.roles().Find<SearchKnobControl>();
    if (!control) return false;
    bool& skip = control->Controller().ProcWheelSkip;
    skip = !skip;
    return skip;
}

}  // namespace qvx
