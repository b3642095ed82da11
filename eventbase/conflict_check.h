// The scheduling-conflict check: before the event editor stores an event (the candidate, in
// element 0 of the EventTable), it is compared with every stored event for a sub-event that uses
// the same server channel, tape deck, router destination or processing amplifier at times that
// meet on a day both run. Alarm and GPI sub-events never conflict.
//
// Server channels and tape decks get a margin of 14 s around the candidate's times (a server
// needs that much between a stop and the next cue-up); routers and processing amplifiers none.
// A sub-event that passes midnight is compared both before midnight (on its own days) and after
// (on its slot days, the next days), for every kind of device.
#pragma once

#include <optional>
#include <string>

#include "core/string_table.h"
#include "eventbase/event_record.h"

namespace platform {
class Services;
}

namespace qvx {

inline constexpr double ConflictMarginSeconds = 14;

enum class ConflictFamily { Server, Vtr, Router, Proc };

struct Conflict {
    ConflictFamily family = ConflictFamily::Server;
    int event = 0;       // the stored event's index
    int slot = 0;        // its slot within the family (1-based)
};

// The first conflict in the order: lowest stored index, then server, VTR, router, processing
// amplifier, then candidate slot, then stored slot. The stored event at skip_index is left out
// (the event being updated), as are free slots and Not Active events; a Not Active candidate never
// conflicts.
std::optional<Conflict> FindConflict(const EventTable& table, int skip_index);

// The warning's title and its text (lines broken by a carriage return alone).
std::string ConflictTitle(const StringTable& strings, const Conflict& c);
std::string ConflictText(const StringTable& strings, const EventTable& table, const Conflict& c);

// CheckConflicts: "OK" when the candidate may be stored; otherwise the warning is shown and the
// result is empty.
std::string CheckConflicts(const EventTable& table, int skip_index, const StringTable& strings,
                           platform::Services& services);

}  // namespace qvx
