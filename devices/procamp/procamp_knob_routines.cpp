#include "devices/procamp/procamp_knob_routines.h"

#include "core/settings.h"
#include "devices/procamp/procamp_panel.h"
#include "devices/procamp/procamp_protocol.h"
#include "devices/procamp/procamp_subsystem.h"

namespace qvx {

ProcKnobPlayer::ProcKnobPlayer(ProcAmps& procs) : procs_(procs) {}

Station& ProcKnobPlayer::KnobStation() { return procs_.station(); }

const Settings& ProcKnobPlayer::KnobSettings() const { return procs_.settings(); }

int ProcKnobPlayer::KnobUnitCount() const { return kProcUnitCount; }

bool ProcKnobPlayer::KnobUnitLocked(int unit) const {
    return procs_.settings().procs.ProcKeyLock[static_cast<size_t>(unit)];
}

int ProcKnobPlayer::KnobPanelUnit() const { return procs_.ProcPanelUnit(); }

UnitPanelWindow* ProcKnobPlayer::KnobPanel() { return procs_.panel(); }

void ProcKnobPlayer::PressUnitKey(int unit, int key) {
    procs_.SendProcCommand(true, unit, ProcKeyPayload(key, KeyHold::Press), kProcTagPanel);
}

}  // namespace qvx
