#include "apps/station_subsystems.h"

#include <memory>

#include "eventbase/eventbase_store.h"
#include "station/station.h"

namespace qvx {

void InstallStationSubsystems(Station& station) {
    // Each subsystem adds itself here, one line each, in the order they attach.
    station.AddSubsystem(std::make_unique<EventBaseStore>());
}

}  // namespace qvx
