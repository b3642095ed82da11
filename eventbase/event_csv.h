// The planned-recordings CSV file an EventBase import reads (EventCsvRow): plain Windows-1252
// text, one recording a line, the first line a title line whatever it holds. Every comma splits a
// line (no quoting: a comma typed in a description moves the later fields one place on, a double
// quote stays part of its field); each field is trimmed of blanks; fields 1..12 are used and the
// rest ignored. An empty line, and a line without a comma, hold no recording.
//
// The reader is pure: the import window reads the file's bytes and shows the rows; the editor
// turns a row into a new One Time event with the number and date rules below.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calendar.h"

namespace qvx {

inline constexpr int kEventCsvFields = 12;

// The twelve texts of a row (UTF-8), in field order.
using EventCsvRow = std::array<std::string, kEventCsvFields>;

// Field positions (0-based) of the row.
namespace csv_field {
inline constexpr size_t kStartDate = 0, kDescription = 1, kServerStart = 2, kServerDuration = 3, kServerId = 4,
                        kServerChannel = 5, kServerDescription = 6, kServerAgency = 7, kRouterStart = 8,
                        kRouterNumber = 9, kRouterSource = 10, kRouterDestination = 11;
}

// One line (without its line end) as a row; false when the line holds no recording.
bool ParseEventCsvLine(std::string_view line, EventCsvRow& row);

// The rows of a whole file's bytes, line 1 skipped. Lines end in CR LF (a lone CR or LF ends one
// too).
std::vector<EventCsvRow> ParseEventCsv(std::string_view bytes);

// A channel or router number: the number the text starts with (leading blanks skipped, what
// follows it ignored, no number gives 0), rounded to the nearest whole number with halves going
// to the even one; 0 when it does not fit 16 bits.
int16_t EventCsvNumber(std::string_view field);

// The start date: the station's short date form (month/day/year, a two-digit year 00..29 in the
// 2000s and 30..99 in the 1900s) or ISO (yyyy-mm-dd); any other text, or a day the calendar does
// not have, gives the zero date, 30 December 1899.
platform::Date EventCsvDate(std::string_view field);

}  // namespace qvx
