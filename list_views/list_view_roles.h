// The roles both list views (the digitizing and the segmenting views) ask of the station: the one
// segment information dialog they share, and the kill date an operator last confirmed. Each is
// played by the subsystem that keeps it and registered once in that subsystem's Attach; a role
// nobody plays does nothing (or gives its documented default).
#pragma once

#include <string>

#include "core/subsystem_roles.h"

namespace qvx {

// frmVDINFO on a row of a list: a digitize list (`digitizing`) or a segmenting view's virtual
// sub-clip list; the view's slot, the row, the column that gets the focus, the server domain.
// Played by the digitizing subsystem, which holds the one dialog of both view kinds.
class SegmentInfoDialog : public SubsystemRole {
public:
    virtual void ShowSegmentInfo(bool digitizing, int view, int row, int column, int domain) = 0;
};

// The kill date an operator last confirmed in a list's segment information dialog (LastKillDate),
// which imported rows take; "" when none was confirmed yet (the rows then take today plus one
// month). Played by the digitizing subsystem, which keeps it.
class ConfirmedKillDate : public SubsystemRole {
public:
    virtual std::string LastConfirmedKillDate() const = 0;
};

}  // namespace qvx
