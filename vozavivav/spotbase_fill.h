// How one clip row of the SpotBase grid reads and looks, and how the grid's scroll bar stands for
// a position in a view of up to 250000 clips: pure functions that the grid fill calls for each
// row it writes, kept apart from the window so that every rule can be checked on its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/dates.h"
#include "core/string_table.h"
#include "core/timecode.h"
#include "vozavivav/vozavivav_store.h"

namespace qvx {

// --- Scroll bands -------------------------------------------------------------------------------

// The scroll bar holds 16-bit positions from kSpotBaseScrollMin up; one position stands for k view
// entries (k = 1 up to 63999 entries, 2 up to 127999, 3 up to 191999, 4 above).
inline constexpr int kSpotBaseScrollMin = -31999;
inline constexpr int kSpotBaseMaxGridRows = 48;

struct SpotBaseScroll {
    int k = 1;            // entries per position
    int max = kSpotBaseScrollMin;
    int32_t first = 1;    // view position shown in grid row 1
};
// For n view entries shown in R grid rows at scroll position p: the band, the scroll bar's
// maximum and the first entry. The smallest position shows entry 1, the largest the last entry in
// the last row; no position shows an entry beyond n.
SpotBaseScroll ComputeSpotBaseScroll(int32_t n, int32_t rows, int position);

// --- Rows -----------------------------------------------------------------------------------------

// The colour rules' inputs that come from the station's settings.
struct SpotBaseLookSettings {
    std::array<double, 10> colors{};   // SpotBase_Color_1..9 (RGB numbers), element 0 unused
    int custom_field = 0;              // SpotBase_Color_9_Field: 1 agency, 2..5 UF1..UF4
    std::string custom_text;           // SpotBase_Color_9_Text
    VideoStandard standard = VideoStandard::Ntsc;
};

struct SpotBaseRowLook {
    std::string status;    // column 5
    std::string id_type;   // column 7
    int colour = 1;        // 1..9, the SpotBase colour the row takes
};

// The Status and ID Type texts and the colour of a row, by the ten rules in their order (a later
// rule that holds replaces what an earlier one set). today is the station's date; a kill date of 0
// (none stored) never expires. On a domain without long IDs the codec-recorded text counts empty.
SpotBaseRowLook SpotBaseRowRules(const VozavIvavRowView& row, bool long_ids, DateValue today,
                                 const SpotBaseLookSettings& settings, const StringTable& strings);

// A date as the grid shows it: the short date, with the time of day when it is not midnight;
// empty for no date (0).
std::string SpotBaseDateText(DateValue date);

// The cell texts of table columns 0..20 of a row (columns 5 and 7 from the rules; 13..20 empty on
// a domain without long IDs).
std::array<std::string, 21> SpotBaseCellTexts(const VozavIvavRowView& row, bool long_ids, const SpotBaseRowLook& look);

// An RGB colour number of the settings (red + 256 green + 65536 blue) as a colour of the forms.
int32_t SpotBaseColourOf(double rgb_number);

}  // namespace qvx
