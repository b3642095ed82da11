#include "apps/station_subsystems.h"

#include <memory>

#include "station/station.h"
#include "vozavivav/spotbase_window.h"

namespace qvx {

void InstallStationSubsystems(Station& station) {
    // Each subsystem adds itself here, one line each, in the order they attach.
    station.AddSubsystem(std::make_unique<SpotBase>());
}

}  // namespace qvx
