/*
 * Gives the shared key-and-wheel player what it needs from the converters: the unit's lock, the
 * panel window and a way to send a key press.
 */
#include "devices/converter/converter_knob_routines.h"

#include "core/settings.h"
#include "devices/converter/converter_panel.h"
#include "devices/converter/converter_protocol.h"
#include "devices/converter/converter_subsystem.h"

namespace qvx {

Kv2KnobPlayer::Kv2KnobPlayer(Converters& kv2s) : UnitKnobPlayerOf(kv2s.station(), kKv2UnitCount), kv2s_(kv2s) {}

// Indexes by unit number with no range check here.
bool Kv2KnobPlayer::KnobUnitLocked(int unit) const { return kv2s_.settings().kv2s.KV2KeyLock[static_cast<size_t>(unit)]; }

UnitPanelWindow* Kv2KnobPlayer::KnobPanel() { return kv2s_.panel(); }

void Kv2KnobPlayer::PressUnitKey(int unit, int key) { kv2s_.SendKV2Command(unit, Kv2KeyPayload(key, KeyHold::Press)); }

}  // namespace qvx
