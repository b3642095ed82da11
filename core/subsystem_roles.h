// Roles: the small interfaces through which one part of a program asks another for what it does
// not do itself (the clip store's list loading for the server link, the windows a channel panel's
// soft menu opens, the operator's privilege). The part that asks owns the interface; the part that
// plays it registers once, and the asking part finds the player when it needs it. A role nobody
// registered is simply not there: its calls do nothing (or give the documented default), so a
// part works before its neighbours exist and a test plays only the roles it watches.
#pragma once

#include <map>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace qvx {

// The base of every role interface.
class SubsystemRole {
public:
    virtual ~SubsystemRole() = default;
};

// The roles registered with one asker (the station, the server link), one player per role.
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
        if (players_.empty()) return nullptr;
        const auto it = players_.find(std::type_index(typeid(Role)));
        return it == players_.end() ? nullptr : static_cast<Role*>(it->second);
    }
    void Clear() { players_.clear(); }

private:
    std::map<std::type_index, SubsystemRole*> players_;
};

}  // namespace qvx
