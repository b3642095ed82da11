// The roles the converters play for the parts of the station above them (see
// station/station_roles.h): registered once in Converters::Attach; a role nobody plays does
// nothing.
#pragma once

#include "station/station_subsystem.h"

namespace qvx {

// One step of a converter preset recall on unit 1..16 (Kv2Link::SendKV2PresetStep): the
// automation's converter actions.
class ConverterPresetRecall : public SubsystemRole {
public:
    virtual void SendKV2PresetStep(int unit, int step, int preset) = 0;
};

}  // namespace qvx
