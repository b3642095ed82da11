// The event detail texts: the one-line summary of an event and of the one slot that acted, which
// ends every automation line of the activity log ("... Event Details:" + the text). Each begins
// with a blank. An index or slot outside the table gives the frame of a blank record.
#pragma once

#include <string>

#include "eventbase/event_record.h"

namespace qvx {

std::string FormatServerEventDetails(const EventTable& table, int index, int slot, const std::string& id);
std::string FormatVtrEventDetails(const EventTable& table, int index, int slot);
std::string FormatRouterEventDetails(const EventTable& table, int index, int slot);

}  // namespace qvx
