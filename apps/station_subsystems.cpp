#include "apps/station_subsystems.h"

#include <memory>

#include "station/station.h"

namespace qvx {

void InstallStationSubsystems(Station& station) {
    // Each subsystem adds itself here, one line each, in the order they attach.
    (void)station;
}

}  // namespace qvx
