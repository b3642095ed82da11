// How a subsystem that is built apart from the station (settings dialogs, EventBase, devices,
// panels) joins a running station: it derives from StationSubsystem and is added once, right
// after the station is made and before it starts. Attach registers what the subsystem brings
// (view factories, dialog factories, hooks); the station owns the subsystem from then on and
// destroys it after its windows, so a subsystem may hold state its windows read.
#pragma once

namespace qvx {

class Station;

class StationSubsystem {
public:
    virtual ~StationSubsystem() = default;
    // Called once, from Station::AddSubsystem, before the station starts.
    virtual void Attach(Station& st) = 0;
};

}  // namespace qvx
