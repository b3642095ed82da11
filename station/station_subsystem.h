// How a subsystem that is built apart from the station (settings dialogs, EventBase, devices,
// panels) joins a running station: it derives from StationSubsystem and is added once, right
// after the station is made and before it starts. Attach registers what the subsystem brings
// (view factories, dialog factories, and the roles it plays for the main window); the station
// owns the subsystem from then on and destroys it after its windows, so a subsystem may hold
// state its windows read.
//
// A role is a small interface of one subsystem's part in the station's procedures (the SpotBase's
// start-up steps, the EventBase's file commands, ...: station/station_roles.h). The subsystem
// registers itself once per role it plays; the station and the other windows find the role when
// they need it, and a role nobody registered is simply not there: its calls do nothing, so the
// main window works before its neighbours exist.
#pragma once

#include <map>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace qvx {

class Station;

class StationSubsystem {
public:
    virtual ~StationSubsystem() = default;
    // Called once, from Station::AddSubsystem, before the station starts.
    virtual void Attach(Station& st) = 0;
};

// The base of every role interface.
class SubsystemRole {
public:
    virtual ~SubsystemRole() = default;
};

// The roles the subsystems of one station registered, one player per role.
class SubsystemRoles {
public:
    // The player of Role from now on (a later registration replaces an earlier one: a test may
    // stand in for the station's own player). The player must outlive its registration.
    template <class Role>
    void Register(Role& player) {
        static_assert(std::is_base_of_v<SubsystemRole, Role>, "a role derives from SubsystemRole");
        players_[std::type_index(typeid(Role))] = static_cast<SubsystemRole*>(&player);
    }
    // Takes the player off the role, if it still plays it.
    template <class Role>
    void Unregister(Role& player) {
        const auto it = players_.find(std::type_index(typeid(Role)));
        if (it != players_.end() && it->second == static_cast<SubsystemRole*>(&player)) players_.erase(it);
    }
    // The player of Role, or nothing when no subsystem plays it.
    template <class Role>
    Role* Find() const {
        static_assert(std::is_base_of_v<SubsystemRole, Role>, "a role derives from SubsystemRole");
        const auto it = players_.find(std::type_index(typeid(Role)));
        return it == players_.end() ? nullptr : static_cast<Role*>(it->second);
    }
    void Clear() { players_.clear(); }

private:
    std::map<std::type_index, SubsystemRole*> players_;
};

}  // namespace qvx
