/*
 * Builds the texts and tables around the clip grid: its columns, sort captions, tree nodes, saved
 * filters and search box. Tree nodes, saved filters and searches each end as a filter condition
 * written as text, with LIKE and a star for patterns and = for whole values. An empty result means
 * that there is no condition to apply. Column numbers, filter codes and item numbers index fixed
 * tables here, so tables that share a numbering have to change together. Apart from the search
 * history, which is edited in place, the functions only return new values.
 */
#include "vozavivav/spotbase_search.h"

#include <cstdlib>

#include "core/text_utils.h"
#include "core/users.h"
#include "server_link/clip_info_block.h"

namespace qvx {

namespace {

// One grid column with its place and width in two layouts, p0 for profile 0 and p1 for profile 1.
// Within each layout the positions 0 to 16 occur once each; profile 1 puts Title first and moves
// the columns before it along by one. A width of 0 keeps the column in the table but gives it no
// room.
struct ColumnDef {
    int caption_number;     // 0: the fixed caption below
    const char* caption;
    int p0_position, p0_width, p1_position, p1_width, alignment;
};

// Columns 0..16; 17..20 are the user fields.
constexpr ColumnDef kColumns[17] = {
    {207, "", 0, 2000, 1, 3000, kAlignLeft},       // ID
    {208, "", 1, 2000, 2, 0, kAlignLeft},          // Description
    {215, "", 2, 1200, 3, 1200, kAlignCentre},     // Duration
    {212, "", 3, 1300, 4, 0, kAlignCentre},        // Kill Date
    {213, "", 4, 1200, 5, 1200, kAlignCentre},     // Start TC
    {257, "", 5, 1000, 6, 0, kAlignCentre},        // Status
    {258, "", 6, 1000, 7, 0, kAlignCentre},        // Family
    {274, "", 7, 1000, 8, 0, kAlignCentre},        // ID Type
    {209, "", 8, 1000, 9, 2000, kAlignLeft},       // Agency
    {210, "", 9, 1000, 10, 0, kAlignLeft},         // Type
    {211, "", 10, 1800, 11, 1800, kAlignLeft},     // Record Date
    {688, "", 11, 1500, 12, 0, kAlignLeft},        // Video Format
    {0, "Link", 12, 1000, 13, 0, kAlignLeft},
    {0, "Department", 13, 1500, 14, 0, kAlignLeft},
    {0, "Title", 14, 2000, 0, 0, kAlignLeft},
    {710, "", 15, 1500, 15, 0, kAlignLeft},        // Codec Recorded
    {180, "", 16, 2000, 16, 0, kAlignLeft},        // User Name
};

std::string Upper(std::string_view s) { return UpperCaseText(s); }

// A whole number read from the text, 0 when it does not read as one.
int ReadNumber(std::string_view text) {
    if (text.empty()) return 0;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
        // Stopping past 1000000 keeps the next multiplication by ten well within int. Signs,
        // blanks and letters also give 0, so a caller can't tell a bad text from a real zero.
        if (v > 1000000) return 0;
    }
    return v;
}

}  // namespace

// A profile other than 1 gets the layout of profile 0. The result is indexed by column number, not
// by position; SpotBaseColumnAtPosition does the reverse lookup.
SpotBaseColumnTable MakeSpotBaseColumns(int profile, const StringTable& strings,
                                        const std::array<std::string, 5>& user_field_titles) {
    SpotBaseColumnTable t;
    const bool p1 = profile == 1;
    for (int i = 0; i < 17; ++i) {
        const ColumnDef& d = kColumns[i];
        SpotBaseColumn& c = t[static_cast<size_t>(i)];
        c.Caption = d.caption_number ? std::string(strings.Text(d.caption_number)) : d.caption;
        c.Alignment = d.alignment;
        c.Position = p1 ? d.p1_position : d.p0_position;
        c.Width = p1 ? d.p1_width : d.p0_width;
    }
    for (int i = 17; i <= 20; ++i) {
        SpotBaseColumn& c = t[static_cast<size_t>(i)];
        // Columns 17 to 20 take titles 1 to 4; element 0 of the titles is not read.
        c.Caption = user_field_titles[static_cast<size_t>(i - 16)];
        c.Alignment = kAlignLeft;
        c.Position = i;
        c.Width = p1 ? 0 : 2000;
    }
    return t;
}

// Scans in column order, so if two columns held the same position the lower column number would be
// returned.
std::optional<int> SpotBaseColumnAtPosition(const SpotBaseColumnTable& table, int position) {
    for (int i = 0; i < kSpotBaseColumnCount; ++i) {
        if (table[static_cast<size_t>(i)].Position == position) return i;
    }
    return std::nullopt;
}

// Sort keys are column numbers. Keys 0 to 10 have complete sentences in the string table, so key 3
// reads text 263, while most later keys are put together from text 711 and the column's caption.
std::string SpotBaseSortText(int sort_key, const StringTable& strings,
                             const std::array<std::string, 5>& user_field_titles) {
    const auto sorted_by = [&](std::string_view what) {
        return std::string(strings.Text(711)) + " " + std::string(what);
    };
    if (sort_key >= 0 && sort_key <= 10) return std::string(strings.Text(260 + sort_key));
    switch (sort_key) {
        case 11: return sorted_by(strings.Text(688));
        case 12: return "Link";
        case 13: return "Department";
        case 14: return "Title";
        case 15: return sorted_by(strings.Text(710));
        case 16: return sorted_by(strings.Text(180));
        case 17: case 18: case 19: case 20:
            return sorted_by(user_field_titles[static_cast<size_t>(sort_key - 16)]);
        default: return "";
    }
}

// --- Tree -----------------------------------------------------------------------------------------

std::string SpotBaseNodeKey(int domain, int category, int item) {
    // ParseSpotBaseNodeKey reads this key by fixed offsets, so the domain has to be a single digit
    // and the category two; only the item, being last, may vary in length.
    return "P0" + std::to_string(domain) + "C" + PadNumber(category, 2) + "I" + std::to_string(item);
}

// "P03C02I65" gives domain 3, category 2 and item 65. A shorter key fills only the parts it
// reaches and leaves the others at their defaults: "P03" sets just the domain. The letters
// themselves are not checked.
SpotBaseNodeParts ParseSpotBaseNodeKey(std::string_view key) {
    SpotBaseNodeParts p;
    // Character positions as the keys are read: 2-3 domain, 5-6 category, 8 on the item.
    if (key.size() >= 3) p.domain = ReadNumber(key.substr(1, 2));
    if (key.size() >= 6) p.category = ReadNumber(key.substr(4, 2));
    if (key.size() >= 8) p.item = ReadNumber(key.substr(7));
    return p;
}

std::string SpotBaseCategoryText(int category) {
    switch (category) {
        case kCatAll: return "All";
        case kCatToday: return "Today's Media";
        case kCatYesterday: return "Yesterday's Media";
        case kCatAgency: return "By Agency";
        case kCatDuration: return "By Duration";
        case kCatFilter: return "By Filter";
        case kCatIdNames: return "By ID Names";
        case kCatType: return "By Type";
        default: return "";
    }
}

// Items 1 to 6 pair with the patterns in kLeads of SpotBaseNodeFilterText, so both tables must
// keep the same order.
std::string SpotBaseDurationItemText(int item) {
    static const char* const kTexts[7] = {"", "< 1 Second", "< 10 Seconds", "< 1 Minute",
                                          "< 10 Minutes", "< 1 Hour", "< 10 Hour"};
    return item >= 1 && item <= 6 ? kTexts[item] : "";
}

// Returns the condition a tree node stands for. Categories without one, such as All, and category
// nodes whose item is 0 where an item is needed, give an empty text.
std::string SpotBaseNodeFilterText(int category, int item, std::string_view node_text, DateValue today) {
    switch (category) {
        // The star after the short date lets a stored time of day follow it. Yesterday works the
        // same way, one day back.
        case kCatToday: return "RECDATE LIKE '" + ShortDateText(today) + "*'";
        case kCatYesterday: return "RECDATE LIKE '" + ShortDateText(today - kOneDay) + "*'";
        case kCatAgency:
            return item > 0 ? "AGENCY = '" + std::string(node_text) + "'" : "";
        case kCatDuration: {
            // A duration limit is expressed by its leading zeros: "00:00:07:12" matches "00:00:0*"
            // (under 10 seconds) but not "00:00:00*" (under 1 second). The ranges nest, so a short
            // clip is also found under the longer limits.
            static const char* const kLeads[7] = {"", "00:00:00*", "00:00:0*", "00:00*", "00:0*", "00*", "0*"};
            return item >= 1 && item <= 6 ? std::string("DUR LIKE '") + kLeads[item] + "'" : "";
        }
        case kCatIdNames:
            // The item is the character code of the first letter of the ID: item 65 gives CODE
            // LIKE 'A*'. The bound keeps it to ASCII.
            return item > 0 && item < 128 ? "CODE LIKE '" + std::string(1, static_cast<char>(item)) + "*'" : "";
        case kCatType:
            return item > 0 ? "TYPE = '" + std::string(node_text) + "'" : "";
        default: return "";
    }
}

// --- Saved filters ------------------------------------------------------------------------------

std::string_view SavedFilterColumnWord(int code) {
    // Codes 0 to 10 follow the grid's column numbers, and kCaptions below repeats the caption
    // numbers of kColumns in that order. A change to one needs the same change in the others.
    static constexpr std::string_view kWords[11] = {"CODE", "DESCRIPTION", "DUR", "KILLDATE", "START",
                                                    "STATUS", "FAMILY", "IDTYPE", "AGENCY", "TYPE",
                                                    "RECDATE"};
    return code >= 0 && code <= 10 ? kWords[code] : std::string_view();
}

int SavedFilterColumnCaption(int code) {
    static constexpr int kCaptions[11] = {207, 208, 215, 212, 213, 257, 258, 274, 209, 210, 211};
    return code >= 0 && code <= 10 ? kCaptions[code] : 0;
}

// The order of the tests matters. Status and ID Type are refused even with an empty pattern, but
// any other row with an empty pattern passes whatever its code, because BuildSavedFilterText skips
// it.
SavedFilterRefusal CheckSavedFilterRow(int code, std::string_view pattern) {
    if (code == kFilStatus || code == kFilIdType) return SavedFilterRefusal::StatusOrIdType;
    const std::string_view p = Trim(pattern);
    if (p.empty()) return SavedFilterRefusal::None;
    if (code < 0 || code > 10 || code == kFilKillDate || code == kFilStart) return SavedFilterRefusal::NotReadable;
    const bool like = p.find('*') != std::string_view::npos;
    // Only Agency and Type may be compared as whole values; other columns need a star. For
    // Description, "NEWS" is refused and "NEWS*" is accepted.
    if (!like && code != kFilAgency && code != kFilType) return SavedFilterRefusal::NotReadable;
    return SavedFilterRefusal::None;
}

// Joins the filled rows of the filters that are switched on, for example DESCRIPTION LIKE 'NEWS*'
// OR AGENCY = 'NORTH'. Filters and rows are numbered from 1. The rows are not checked here, so
// CheckSavedFilterRow has to have accepted them beforehand.
std::string BuildSavedFilterText(const SpotBaseFilterSettings& filters,
                                 const std::array<bool, kSavedFilterCount + 1>& switched_on) {
    std::string text;
    int terms = 0;
    for (int k = 1; k <= kSavedFilterCount; ++k) {
        if (!switched_on[static_cast<size_t>(k)]) continue;
        for (int j = 1; j <= kSavedFilterRows; ++j) {
            const std::string pattern(Trim(filters.SpotBaseFilterTexts[static_cast<size_t>(k)][static_cast<size_t>(j)]));
            if (pattern.empty()) continue;
            // Counted only after the skips above, and across filters, so OR stands between terms
            // and never at the start.
            if (++terms > 1) text += " OR ";
            text += SavedFilterColumnWord(filters.SpotBaseFilterColumns[static_cast<size_t>(k)][static_cast<size_t>(j)]);
            text += pattern.find('*') != std::string::npos ? " LIKE '" : " = '";
            text += pattern + "'";
        }
    }
    return text;
}

// --- Search ---------------------------------------------------------------------------------------

std::string_view SearchOptionWord(int option) {
    // A numbering of its own, starting at 1 and different from the saved filter codes: 3 is FAMILY
    // here but KILLDATE there.
    static constexpr std::string_view kWords[12] = {"", "CODE", "DESCRIPTION", "FAMILY", "AGENCY", "TYPE",
                                                    "UF1", "UF2", "UF3", "UF4", "DEP", "TITLE"};
    return option >= 1 && option <= kSearchOptionCount ? kWords[option] : std::string_view();
}

// Finds the text anywhere in a checked column: "news" with options 1 and 2 gives CODE LIKE
// '*news*' OR DESCRIPTION LIKE '*news*'. With a blank text or no option checked the result is
// empty.
std::string SpotBaseSearchFilterText(std::string_view search_text,
                                     const std::array<bool, kSearchOptionCount + 1>& checked) {
    const std::string t(Trim(search_text));
    std::string text;
    if (t.empty()) return text;
    int terms = 0;
    for (int o = 1; o <= kSearchOptionCount; ++o) {
        if (!checked[static_cast<size_t>(o)]) continue;
        if (++terms > 1) text += " OR ";
        text += std::string(SearchOptionWord(o)) + " LIKE '*" + t + "*'";
    }
    return text;
}

std::string SpotBaseSearchCaption(std::string_view search_text) {
    const std::string_view t = Trim(search_text);
    // The leading space lets the result be appended directly to another caption.
    return t.empty() ? std::string() : " (Search = " + std::string(t) + ")";
}

// Keeps the longest form of a search instead of each stage of typing. With "NEWS" in the list,
// "news" and "NE" change nothing, while "NEWSROOM" takes its place. The first entry that matches
// decides, and the entries after it are not looked at.
void UpdateSearchHistory(std::vector<std::string>& entries, std::string_view box_text) {
    const std::string t(Trim(box_text));
    if (t.empty()) return;
    const size_t t_len = CharCount(t);
    for (std::string& entry : entries) {
        const std::string e(Trim(entry));
        const size_t e_len = CharCount(e);
        if (e_len == t_len) {
            if (Upper(e) == Upper(t)) return;
        } else if (e_len > t_len) {
            if (BeginsWithUpperCase(e, t)) return;
        } else if (BeginsWithUpperCase(t, e)) {
            entry = t;
            return;
        }
    }
    // Reached only when no entry is equal to the text, extends it or is a beginning of it.
    entries.emplace_back(box_text);
}

}  // namespace qvx
