// What the operator chooses in the SpotBase window, as plain values and texts: the grid's column
// table in its two profiles, the keys of the category tree, and the filter texts that a tree
// node, the saved filters and the search box hand to the clip store.
//
// A filter text is a list of terms joined by " OR "; each term is a column word, then " LIKE '"
// with a pattern or " = '" with a value, then "'". The clip store reads every term with its own
// value, so a value may hold an apostrophe or " OR " and still finds exactly those clips. These
// functions only build texts; they never look at a clip.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/settings.h"
#include "core/string_table.h"

namespace qvx {

// --- Columns ------------------------------------------------------------------------------------

inline constexpr int kSpotBaseColumnCount = 21;   // table columns 0..20
inline constexpr int kSpotBaseGridCols = 24;      // grid columns 0..23
inline constexpr int kSpotBaseKeyIdCol = 21;      // "8 BYTE ID": the clip's ClipID8
inline constexpr int kSpotBaseExtLenCol = 22;     // "# CHR EXT ID": stays empty
inline constexpr int kSpotBaseShownIdCol = 23;    // "EXT ID": the ID as shown
inline constexpr int kSpotBaseFirstExtraColumn = 12;
inline constexpr int kAlignLeft = 1;              // the grid's alignment codes of the table
inline constexpr int kAlignCentre = 4;

struct SpotBaseColumn {
    std::string Caption;
    int Alignment = kAlignLeft;
    int Width = 0;      // twips; 0 hides the column
    int Position = 0;   // grid column 0..20
};
using SpotBaseColumnTable = std::array<SpotBaseColumn, kSpotBaseColumnCount>;

// SetSpotBaseColumns: profile 1 when profile is 1, else profile 0. Captions come from the string
// table, those of columns 17..20 are the user-field titles (elements 1..4).
SpotBaseColumnTable MakeSpotBaseColumns(int profile, const StringTable& strings,
                                        const std::array<std::string, 5>& user_field_titles);
// The table column standing at a grid position, if any.
std::optional<int> SpotBaseColumnAtPosition(const SpotBaseColumnTable& table, int position);
// The sort text of status panel 2 for a sort key ("Sorted by ID" ...); empty for other keys.
std::string SpotBaseSortText(int sort_key, const StringTable& strings,
                             const std::array<std::string, 5>& user_field_titles);

// --- Tree -----------------------------------------------------------------------------------------

enum SpotBaseCategory : int {
    kCatDomain = 0, kCatAll = 1, kCatToday = 2, kCatYesterday = 3, kCatAgency = 4,
    kCatDuration = 5, kCatFilter = 6, kCatIdNames = 7, kCatType = 8,
};
// Pictures of the tree's image list.
enum SpotBaseTreePicture : int {
    kTreeDomain = 1, kTreeCollapsed = 2, kTreeExpanded = 3, kTreeItem = 4, kTreeFilterOn = 5,
};

// "P0" + domain digit + "C" + two-digit category + "I" + item.
std::string SpotBaseNodeKey(int domain, int category, int item);
struct SpotBaseNodeParts {
    int domain = 0, category = 0, item = 0;
};
// Characters 2-3 the domain, 5-6 the category, 8 on the item; a part that does not read as a
// number gives 0.
SpotBaseNodeParts ParseSpotBaseNodeKey(std::string_view key);
// The text of a category node (01..08) and of a "By Duration" item (1..6).
std::string SpotBaseCategoryText(int category);
std::string SpotBaseDurationItemText(int item);

// The filter text of a node click for every category but "By Filter" (whose text the saved
// filters build); today is the station's date at the click.
std::string SpotBaseNodeFilterText(int category, int item, std::string_view node_text, DateValue today);

// --- Saved filters ------------------------------------------------------------------------------

inline constexpr int kSavedFilterCount = 8;
inline constexpr int kSavedFilterRows = 8;
// Column codes of a saved-filter row.
enum SavedFilterColumn : int {
    kFilCode = 0, kFilDescription, kFilDur, kFilKillDate, kFilStart, kFilStatus, kFilFamily,
    kFilIdType, kFilAgency, kFilType, kFilRecDate,
};
// The column word of a code 0..10; "" for any other code.
std::string_view SavedFilterColumnWord(int code);
// The string-table number of a code's caption in the dialog's drop-downs.
int SavedFilterColumnCaption(int code);

// Why a saved-filter row cannot be stored: the store does not filter by Status or ID Type, nor by
// kill date or start time code, and compares whole values ("=" rows, a pattern without "*") only
// for Agency and Type. A row the store could not read would make its filter show nothing.
enum class SavedFilterRefusal { None, StatusOrIdType, NotReadable };
SavedFilterRefusal CheckSavedFilterRow(int code, std::string_view pattern);

// BuildSavedFilterText: the terms of every switched-on filter (switched_on[1..8]), rows 1..8 with
// a non-blank pattern, joined by " OR ".
std::string BuildSavedFilterText(const SpotBaseFilterSettings& filters,
                                 const std::array<bool, kSavedFilterCount + 1>& switched_on);

// --- Search ---------------------------------------------------------------------------------------

inline constexpr int kSearchOptionCount = 11;
// The column word of search option 1..11.
std::string_view SearchOptionWord(int option);
// The filter text of a search: T trimmed; for each checked option (checked[1..11]) one term
// "<word> LIKE '*T*'", joined by " OR ". Empty for an empty T or no option checked.
std::string SpotBaseSearchFilterText(std::string_view search_text,
                                     const std::array<bool, kSearchOptionCount + 1>& checked);
// " (Search = T)" for a non-empty trimmed T, else "".
std::string SpotBaseSearchCaption(std::string_view search_text);

// The search box's history after a key went up with `box_text` in the box: an entry that equals
// the trimmed text, begins with it, or that it begins with (replaced by it) ends the update; with
// no match the text is appended as typed. Letter case is ignored. An empty text changes nothing.
void UpdateSearchHistory(std::vector<std::string>& entries, std::string_view box_text);

}  // namespace qvx
