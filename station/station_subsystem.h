// How a subsystem that is built apart from the station (settings dialogs, EventBase, devices,
// panels) joins a running station: it derives from StationSubsystem and is added once, right
// after the station is made and before it starts. Attach registers what the subsystem brings
// (view factories, dialog factories, and the roles it plays for the main window); the station
// owns the subsystem from then on and destroys it after its windows, so a subsystem may hold
// state its windows read.
//
// What the subsystem drives of the station's own members (the server link, the settings it saves,
// ...) it is given once, in Wire (station_parts.h); while it runs it asks the station only for
// its services (station_services.h) and roles.
//
// A role is a small interface of one subsystem's part in the station's procedures (the SpotBase's
// start-up steps, the EventBase's file commands, ...: station/station_roles.h; the registry is
// core/subsystem_roles.h). The subsystem registers itself once per role it plays; the station
// and the other windows find the role when they need it, and a role nobody registered is simply
// not there: its calls do nothing, so the main window works before its neighbours exist.
#pragma once

#include "core/subsystem_roles.h"
#include "station/station_parts.h"

namespace qvx {

class Station;

class StationSubsystem {
public:
    virtual ~StationSubsystem() = default;
    // Called once, from Station::AddSubsystem, right before Attach: the station's members the
    // subsystem drives, to keep (they outlive the subsystem's windows).
    virtual void Wire(const StationParts& parts) { (void)parts; }
    // Called once, from Station::AddSubsystem, before the station starts.
    virtual void Attach(Station& st) = 0;
};

}  // namespace qvx
