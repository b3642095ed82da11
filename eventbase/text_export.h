// The EventBase text export: a labelled plain-text report of the stored events for people to
// read (nothing in the station reads it back). One block per event: the overall line, one line
// per enabled server, tape-deck, router, alarm and processing-amplifier slot (GPI slots are never
// exported), then an empty line. Items are separated by a TAB; devices show as their labels,
// commands and types by name. Windows-1252, CR LF.
#pragma once

#include <optional>
#include <string>

#include "core/settings.h"
#include "eventbase/event_record.h"
#include "eventbase/eventbase_file.h"

namespace qvx {

// The names of server commands 1..10, tape-deck commands 1..11 and alarm types 1..3; the empty
// text for any other value.
std::string ServerCommandName(int command);
std::string VtrCommandName(int command);
std::string AlarmTypeName(int type);

// The export as UTF-8 text.
std::string BuildEventBaseExport(const EventTable& table, const Settings& settings);
// ExportEventBase: writes the export to path through the safe replace (an earlier file is whole
// until the new one is complete, and keeps its links and mode); nothing on success.
std::optional<EventBaseFileError> ExportEventBase(const EventTable& table, const Settings& settings,
                                                  const std::string& path);

}  // namespace qvx
