// The one list of the subsystems a running station is made of, beyond the station's own core.
#pragma once

namespace qvx {
class Station;
// Adds every subsystem to a station that has been made and not yet started.
void InstallStationSubsystems(Station& station);
}  // namespace qvx
