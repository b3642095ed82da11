// The few services the station offers its views, each a small interface: what a view asks of the
// station while it runs. A view reads the settings (Station::settings() const), checks the
// operator's privilege (OperatorPrivileges), opens and finds windows (ViewWindows, DialogWindows)
// and finds the roles other subsystems play (Station::roles()). What a subsystem drives itself
// (the server link for the channel panels, the settings for the settings dialogs, ...) it is given
// once, when it joins the station (StationParts, station_parts.h), and passes on to its windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/users.h"

namespace qvx {

// The logged-in operator and the privilege check every operator action runs first.
class OperatorPrivileges {
public:
    virtual ~OperatorPrivileges() = default;
    virtual int16_t CurrentUserIndex() const = 0;
    // The logged-in operator's rights (UserTable::CurrentPrivilege): 1..3, or 0 for nobody logged
    // in and for a stored level that is no level.
    virtual PrivilegeLevel CurrentPrivilege() const = 0;
    // Whether those rights reach `required`, asked quietly (a timer's send, the QC rotation's
    // step): the same reading CheckPrivilege makes, without its message.
    bool HoldsPrivilege(int16_t required) const { return required <= CurrentPrivilege(); }
    // The logged-in operator's name, as the activity log names who did something.
    virtual std::string CurrentUserName() const = 0;
    // kPrivilegeGo when the operator's level is at least `required`; otherwise the refusal is
    // shown and, once it is closed, kPrivilegeStop.
    virtual std::string_view CheckPrivilege(int16_t required) = 0;
    bool MayProceed(int16_t required) { return CheckPrivilege(required) == kPrivilegeGo; }
};

}  // namespace qvx
