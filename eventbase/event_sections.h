// The section texts that carry one event between two stations over the redundancy link: an
// event travels as 13 sections (0 the overall part, 1-2 server slots, 3-4 tape-deck slots, 5-8
// router slots, 9 the alarm, 10 the GPI, 11-12 processing-amplifier slots), each a byte text
// with fields at fixed positions followed by a tail of values each ended by the byte 0xFF.
//
// Texts travel one byte a character in the station's code page (Windows-1252). A text that the
// code page cannot hold, or that holds the character whose byte is the separator, travels as
// "UnIcOdE " followed by its ByteCodes, as the EventBase files carry such texts; so a separator
// byte never appears inside a value and no text is lost. Time texts always take their eleven
// positions (a blank one is sent as blanks and arrives blank), so an empty slot's fields never
// shift into the next ones. A server slot's timecode type and preset timecode follow the 29
// values of its tail; a peer that reads only those 29 ignores them.
#pragma once

#include <string>
#include <string_view>

#include "core/settings.h"
#include "eventbase/event_record.h"

namespace qvx {

inline constexpr int kEventSectionCount = 13;
inline constexpr char kSectionSeparator = '\xFF';

// The section text of one record; empty for a section outside 0..12.
std::string BuildEventSection(const EventRecord& event, const Settings& settings, int section);
// The section of table element `event`: one NUL byte when the event lies beyond the table.
std::string BuildEventSection(const EventTable& table, const Settings& settings, int event, int section);

// Stores the fields that one section carries into the record, as far as the text reaches:
// reading stops at the first flag or byte beyond the end, at the first number that must be
// exact and is not, or at the first missing server tail value; a tail that does not split
// into enough values is not stored at all. Nothing for a section outside 0..12.
void ParseEventSection(EventRecord& event, int section, std::string_view text);

// The wire form of a text and back (see above).
std::string SectionTextOut(std::string_view text);
std::string SectionTextIn(std::string_view bytes);

}  // namespace qvx
