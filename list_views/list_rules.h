// The rules both list views (the digitizing and the segmenting views) share: the list's columns,
// how a cell's text is read, what typing could have entered into an ID or a description, and the
// kill date a new row takes. Pure functions: no window, timer or socket here.
#pragma once

#include <string>
#include <string_view>

#include "core/timecode.h"
#include "platform/calendar.h"

namespace qvx {

// Columns of a list row (SegmentRow): a digitize list has all thirteen, a virtual sub-clip list
// the first ten.
namespace seg_col {
inline constexpr int kSelected = 0, kId = 1, kDescription = 2, kSom = 3, kEom = 4, kDuration = 5, kKillDate = 6,
                     kAgency = 7, kType = 8, kStatus = 9, kTape = 10, kStoreRoom = 11, kBin = 12;
inline constexpr int kDigitizeColumns = 13;
inline constexpr int kSegmentColumns = 10;
}  // namespace seg_col

// A cell's text without its surrounding blanks, without its trailing blanks, and read as the
// station reads a number (leading digits; blank or anything else 0). A number beyond the range of
// an int reads 0, never another number.
std::string DigTrim(std::string_view s);
std::string DigTrimRight(std::string_view s);
int CellNumber(std::string_view text);
// Whether a check cell selects its row: its value read as a number is exactly 1 ("1", " 1 ",
// "01"; not "1.5", "2" or a number too large for any counter). The row's check box shows a tick
// for exactly these cells, so the rows a run takes are the rows the operator sees ticked.
bool CellSelects(std::string_view text);

// A time-code cell (Start TC, End TC, Duration) as the value it shows: its text without the
// surrounding blanks, its fields kept as they stand; a blank cell counts 0 and shows "".
Timecode CellTimecode(VideoStandard standard, std::string_view cell);
// A time-code cell as an operand of the time-code arithmetic (TimecodeOperand of its text without
// the surrounding blanks): anything but eleven characters counts as no time code.
Timecode CellOperand(VideoStandard standard, std::string_view cell);

// The date as the station's short date text (mm/dd/yyyy).
std::string ShortDateText(platform::Date date);

// The row's ID cell as typing could have entered it: typing into the list's ID cell takes what
// the description key filter passes (the segment information dialog's ID field takes less), so
// every character passes that filter.
bool IdTypeable(std::string_view id);

// A block for a server channel and the request tag its answer comes back under.
struct TaggedBlock {
    std::string block;
    int tag = 0;
};

}  // namespace qvx
