/*
 * Plays the controller's shared key page on the processing amplifiers, with key locks read from
 * the settings and presses sent under the panel's own tag.
 */
#include "devices/procamp/procamp_knob_routines.h"

#include "core/settings.h"
#include "devices/procamp/procamp_panel.h"
#include "devices/procamp/procamp_protocol.h"
#include "devices/procamp/procamp_subsystem.h"

namespace qvx {

ProcKnobPlayer::ProcKnobPlayer(ProcAmps& procs) : UnitKnobPlayerOf(procs.station(), kProcUnitCount), procs_(procs) {}

bool ProcKnobPlayer::KnobUnitLocked(int unit) const {
    // The index is unchecked here; KeyLocked has already refused units outside 1..kProcUnitCount.
    return procs_.settings().procs.ProcKeyLock[static_cast<size_t>(unit)];
}

UnitPanelWindow* ProcKnobPlayer::KnobPanel() { return procs_.panel(); }

void ProcKnobPlayer::PressUnitKey(int unit, int key) {
    procs_.SendProcCommand(true, unit, ProcKeyPayload(key, KeyHold::Press), kProcTagPanel);
}

}  // namespace qvx
