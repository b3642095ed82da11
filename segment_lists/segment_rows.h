// A row of a segment list as the list files carry it, the list order by ID that the segmenting
// views keep, and the station's time-zone bias written into every list file.
//
// A SegmentFields holds the 13 columns of a digitize list; a virtual sub-clip list uses the first
// 10 and leaves Tape #, Store Room and Bin empty. Texts are UTF-8 in memory; the files' 8-bit
// form is the readers' and writers' business.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

inline constexpr int kSegmentFieldCount = 13;
using SegmentFields = std::array<std::string, kSegmentFieldCount>;

namespace segment_col {
inline constexpr int Selected = 0;
inline constexpr int ID = 1;
inline constexpr int Description = 2;
inline constexpr int StartTC = 3;
inline constexpr int EndTC = 4;
inline constexpr int Duration = 5;
inline constexpr int KillDate = 6;
inline constexpr int Agency = 7;
inline constexpr int Type = 8;
inline constexpr int Status = 9;
inline constexpr int Tape = 10;
inline constexpr int StoreRoom = 11;
inline constexpr int Bin = 12;
}  // namespace segment_col

// The grid's generic ascending order: two cells that both read wholly as numbers compare as
// numbers ("9" before "10"), a number comes before a text, two texts compare by their bytes.
bool GenericCellLess(std::string_view a, std::string_view b);
// Sorts rows by one column in that order, keeping the order of equal cells.
void SortRowsGeneric(std::vector<SegmentFields>& rows, int column);

// The station's base time-zone bias in whole minutes (UTC = local time + bias), daylight saving
// not included, from the zone the process runs in (TZ, else the system's). A list written in
// summer and read in winter in one zone therefore needs no shift.
long SystemTimeZoneBiasMinutes();

}  // namespace qvx
