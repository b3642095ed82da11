// The SpotBase's texts and rules without a window: the column profiles, tree keys and the filter
// texts of tree nodes, saved filters and searches (and what the clip store finds with them), the
// search history, the Status / ID Type / colour rules of a row and the scroll bands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dates.h"
#include "core/string_table.h"
#include "tests/vozavivav/store_fixture.h"
#include "vozavivav/spotbase_fill.h"
#include "vozavivav/spotbase_search.h"

namespace qvx {
namespace {

const StringTable& Strings() { return StringTable::Station(); }

// Entry i is the caption of column 16 + i: "Producer" (1) heads column 17 and "Notes" (4) heads
// column 20. Entry 0 is empty, so the titles count from 1.
std::array<std::string, 5> Titles() { return {"", "Producer", "Show", "Slot", "Notes"}; }

// A column keeps its index in both profiles; only its position, width and alignment depend on the
// profile. Profile 1 puts Title (index 14) at position 0, so the columns before it move up by one,
// such as Agency from 8 to 9, while Codec Recorded (15) and Slot (19) stay at their own index.
TEST(SpotBaseColumns, BothProfilesPlaceCaptionsWidthsAndAlignments) {
    struct Row { int profile, index; const char* caption; int position, width, alignment; };
    const Row rows[] = {
        {0, 0, "ID", 0, 2000, kAlignLeft},          {0, 2, "Duration", 2, 1200, kAlignCentre},
        {0, 11, "Video Format", 11, 1500, kAlignLeft}, {0, 14, "Title", 14, 2000, kAlignLeft},
        {0, 17, "Producer", 17, 2000, kAlignLeft},  {0, 20, "Notes", 20, 2000, kAlignLeft},
        {1, 0, "ID", 1, 3000, kAlignLeft},          {1, 1, "Description", 2, 0, kAlignLeft},
        {1, 8, "Agency", 9, 2000, kAlignLeft},      {1, 10, "Record Date", 11, 1800, kAlignLeft},
        {1, 13, "Department", 14, 0, kAlignLeft},   {1, 14, "Title", 0, 0, kAlignLeft},
        {1, 15, "Codec Recorded", 15, 0, kAlignLeft}, {1, 19, "Slot", 19, 0, kAlignLeft},
        {7, 0, "ID", 0, 2000, kAlignLeft},          // any profile but 1 is profile 0
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.profile) + "/" + std::to_string(r.index));
        const SpotBaseColumn c = MakeSpotBaseColumns(r.profile, Strings(), Titles())[static_cast<size_t>(r.index)];
        EXPECT_EQ(c.Caption, r.caption);
        EXPECT_EQ(c.Position, r.position);
        EXPECT_EQ(c.Width, r.width);
        EXPECT_EQ(c.Alignment, r.alignment);
    }
    // Every position 0..20 holds exactly one column in both profiles.
    for (int profile : {0, 1}) {
        const SpotBaseColumnTable t = MakeSpotBaseColumns(profile, Strings(), Titles());
        // The lookup returns an optional, and position 21, one past the last, gives an empty one.
        // A caller must test it before using it as an index.
        for (int p = 0; p <= 20; ++p) EXPECT_TRUE(SpotBaseColumnAtPosition(t, p).has_value()) << profile << "/" << p;
        EXPECT_FALSE(SpotBaseColumnAtPosition(t, 21).has_value());
    }
    // This is the reverse of the row for Title above: position in, column index out.
    EXPECT_EQ(SpotBaseColumnAtPosition(MakeSpotBaseColumns(1, Strings(), Titles()), 0), 14);
}

// The key is a column index, not a position. Keys 12 and 14 give the bare caption without "Sorted
// by", key 18 takes its word from Titles(), and a key outside the columns, 21 or -1, gives an
// empty text.
TEST(SpotBaseColumns, SortTextsNameTheKey) {
    struct Row { int key; const char* want; };
    const Row rows[] = {{0, "Sorted by ID"}, {7, "Sorted by ID Type"}, {10, "Sorted by Record Date"},
                        {11, "Sorted by Video Format"}, {12, "Link"}, {14, "Title"},
                        {16, "Sorted by User Name"}, {18, "Sorted by Show"}, {21, ""}, {-1, ""}};
    for (const Row& r : rows) EXPECT_EQ(SpotBaseSortText(r.key, Strings(), Titles()), r.want) << r.key;
}

TEST(SpotBaseTree, NodeKeysReadBackAndBadKeysGiveZero) {
    EXPECT_EQ(SpotBaseNodeKey(3, 7, 65), "P03C07I65");
    EXPECT_EQ(SpotBaseNodeKey(1, 0, 0), "P01C00I0");
    struct Row { const char* key; int domain, category, item; };
    // Parsing does not fail on a malformed key. A part without readable digits or a part that is
    // absent becomes 0, so "P02" still gives domain 2 with category 0 and item 0.
    const Row rows[] = {{"P03C07I65", 3, 7, 65}, {"P08C04I120", 8, 4, 120}, {"P01C00I0", 1, 0, 0},
                        {"P0xC0yIz", 0, 0, 0}, {"", 0, 0, 0}, {"P02", 2, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const SpotBaseNodeParts p = ParseSpotBaseNodeKey(r.key);
        EXPECT_EQ(p.domain, r.domain);
        EXPECT_EQ(p.category, r.category);
        EXPECT_EQ(p.item, r.item);
    }
}

TEST(SpotBaseTree, EachCategoryGivesItsFilterText) {
    // The day before 1 March 2026 is 28 February, so the row for yesterday fails if the day number
    // is merely lowered by one within the same month.
    const DateValue today = DateSerial(2026, 3, 1);   // just after midnight: yesterday is in February
    struct Row { int category, item; const char* text; const char* want; };
    // Item 0 is the heading of a group and filters nothing, whatever its text. A higher duration
    // item has a shorter prefix and so takes in longer clips: item 1 keeps '00:00:00*', under one
    // second, item 4 keeps '00:0*', under ten minutes, and item 6 keeps '0*', under ten hours.
    // Agency and type compare the whole node text with "=", and an apostrophe in it goes into the
    // filter as it is, not doubled.
    const Row rows[] = {
        {kCatDomain, 0, "News", ""},
        {kCatAll, 0, "All", ""},
        {kCatToday, 0, "", "RECDATE LIKE '03/01/2026*'"},
        {kCatYesterday, 0, "", "RECDATE LIKE '02/28/2026*'"},
        {kCatAgency, 0, "By Agency", ""},
        {kCatAgency, 3, "O'Neill OR Sons", "AGENCY = 'O'Neill OR Sons'"},
        {kCatDuration, 1, "", "DUR LIKE '00:00:00*'"},
        {kCatDuration, 4, "", "DUR LIKE '00:0*'"},
        {kCatDuration, 6, "", "DUR LIKE '0*'"},
        {kCatDuration, 0, "", ""},
        {kCatIdNames, 'Q', "Q", "CODE LIKE 'Q*'"},
        {kCatIdNames, '7', "7", "CODE LIKE '7*'"},
        {kCatType, 2, "PROMO", "TYPE = 'PROMO'"},
        {kCatType, 0, "By Type", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.category) + "/" + std::to_string(r.item));
        EXPECT_EQ(SpotBaseNodeFilterText(r.category, r.item, r.text, today), r.want);
    }
}

TEST(SpotBaseSavedFilters, SwitchedOnFiltersJoinTheirRowsWithOr) {
    // The first index is the filter, the second the row within it, and both count from 1 here. The
    // flags in "on" use the same filter numbers.
    SpotBaseFilterSettings f;
    f.SpotBaseFilterColumns[1][1] = kFilCode;
    // The blanks around the pattern must not reach the filter text. The "*" makes the term a LIKE;
    // "Reuters" in the next row has none and becomes "=".
    f.SpotBaseFilterTexts[1][1] = "  NEWS*  ";
    f.SpotBaseFilterColumns[1][2] = kFilAgency;
    f.SpotBaseFilterTexts[1][2] = "Reuters";
    f.SpotBaseFilterColumns[1][3] = kFilType;
    f.SpotBaseFilterTexts[1][3] = "   ";                   // blank: no term
    f.SpotBaseFilterColumns[3][8] = kFilDescription;
    f.SpotBaseFilterTexts[3][8] = "*goal*";
    std::array<bool, 9> on{};
    EXPECT_EQ(BuildSavedFilterText(f, on), "");
    on[3] = true;
    EXPECT_EQ(BuildSavedFilterText(f, on), "DESCRIPTION LIKE '*goal*'");
    // Filter 1 is switched on after filter 3, yet its terms come first: the text follows the
    // filter numbers, not the order of switching on.
    on[1] = true;
    EXPECT_EQ(BuildSavedFilterText(f, on), "CODE LIKE 'NEWS*' OR AGENCY = 'Reuters' OR DESCRIPTION LIKE '*goal*'");
}

// The check looks at one row before it is used. Status and ID type are refused whatever the
// pattern is; for the other columns an empty pattern is accepted first, because such a row adds no
// term.
TEST(SpotBaseSavedFilters, RowsTheStoreCannotReadAreRefused) {
    struct Row { int code; const char* pattern; SavedFilterRefusal want; };
    // Whether a row is readable depends on the column and on the operator its pattern leads to.
    // "ABC" has no "*", so it would become CODE = 'ABC', which is refused, while the same pattern
    // form passes for agency and type. Kill date and start are refused with a filled pattern, and
    // for start even a wildcard does not help.
    const Row rows[] = {
        {kFilStatus, "", SavedFilterRefusal::StatusOrIdType},        // also with an empty pattern
        {kFilIdType, "PARENT", SavedFilterRefusal::StatusOrIdType},
        {kFilKillDate, "12/31/2027", SavedFilterRefusal::NotReadable},
        {kFilStart, "00:00*", SavedFilterRefusal::NotReadable},
        {kFilKillDate, "", SavedFilterRefusal::None},                // an empty row adds nothing
        {kFilCode, "ABC", SavedFilterRefusal::NotReadable},         // "=" on a column compared by LIKE only
        {kFilCode, "ABC*", SavedFilterRefusal::None},
        {kFilAgency, "Reuters", SavedFilterRefusal::None},
        {kFilType, "PROMO", SavedFilterRefusal::None},
        {kFilRecDate, "03/01/2026*", SavedFilterRefusal::None},
        {-1, "x*", SavedFilterRefusal::NotReadable},                // a pattern without a column
        {-1, "", SavedFilterRefusal::None},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.code) + " " + r.pattern);
        EXPECT_EQ(CheckSavedFilterRow(r.code, r.pattern), r.want);
    }
}

// Options count from 1: 1 is CODE, 6 to 9 are UF1 to UF4, and 11 is TITLE. Slot 0 has no column,
// so twelve set flags give eleven terms.
TEST(SpotBaseSearch, SearchTextsFollowTheCheckedOptions) {
    std::array<bool, 12> all{};
    all.fill(true);
    std::array<bool, 12> none{};
    std::array<bool, 12> id_title{};
    id_title[1] = id_title[11] = true;
    std::array<bool, 12> user_fields{};
    user_fields[6] = user_fields[9] = true;
    EXPECT_EQ(SpotBaseSearchFilterText("  goal ", id_title), "CODE LIKE '*goal*' OR TITLE LIKE '*goal*'");
    EXPECT_EQ(SpotBaseSearchFilterText("x", user_fields), "UF1 LIKE '*x*' OR UF4 LIKE '*x*'");
    EXPECT_EQ(SpotBaseSearchFilterText("goal", none), "");
    // With all options checked, a blank text must still give no filter, since the text is trimmed
    // before the terms are built.
    EXPECT_EQ(SpotBaseSearchFilterText("   ", all), "");
    const std::string every = SpotBaseSearchFilterText("a", all);
    EXPECT_EQ(every,
              "CODE LIKE '*a*' OR DESCRIPTION LIKE '*a*' OR FAMILY LIKE '*a*' OR AGENCY LIKE '*a*' OR "
              "TYPE LIKE '*a*' OR UF1 LIKE '*a*' OR UF2 LIKE '*a*' OR UF3 LIKE '*a*' OR UF4 LIKE '*a*' OR "
              "DEP LIKE '*a*' OR TITLE LIKE '*a*'");
    EXPECT_EQ(SpotBaseSearchCaption(" goal "), " (Search = goal)");
    EXPECT_EQ(SpotBaseSearchCaption(""), "");
}

// What the operator finds: the store reads each term with its own value, so " OR " or an
// apostrophe inside a search text or an agency name selects exactly the clips that hold it.
TEST(SpotBaseSearch, TextsHoldingOrFindExactlyThoseClips) {
    StoreFixture f;
    struct Clip { const char* id; const char* description; const char* agency; };
    // The clips form two pairs of near misses. A1 and A2 differ only in their apostrophes, A3 and
    // A4 in the words from " OR " onwards, so a filter that is split or unquoted at the wrong
    // place finds the wrong partner or none.
    const Clip clips[] = {{"A1", "Rock 'n' roll night", "O'Neill"}, {"A2", "Rock n roll night", "O Neill"},
                          {"A3", "news OR views", "Smith OR Sons"}, {"A4", "news", "Smith"}};
    for (const Clip& c : clips) {
        VozavIvavId r = StoreFixture::Clip(c.id);
        r.Description = c.description;
        r.Agency = c.agency;
        f.store.AddOrUpdateVozavIvavId(1, r);
    }
    // Builds the view for the given filter and returns the IDs of its rows in view order, so the
    // expectations below depend on that order too.
    const auto found = [&](const std::string& text) {
        f.store.BuildVozavIvavView(1, text, 0, true);
        std::vector<std::string> ids;
        for (int32_t row : f.store.ViewRows(1)) {
            std::string id = f.T().Clip(row).KeyID;
            // Key IDs are padded with NUL bytes, which would make them unequal to the short
            // literals. If an ID held nothing but NULs, find_last_not_of would give npos, npos + 1
            // wraps to 0, and the whole string is erased.
            id.erase(id.find_last_not_of('\0') + 1);
            ids.push_back(id);
        }
        return ids;
    };
    std::array<bool, 12> all{};
    all.fill(true);
    const DateValue today = DateSerial(2026, 1, 1);
    EXPECT_EQ(found(SpotBaseSearchFilterText("news OR views", all)), std::vector<std::string>({"A3"}));
    // The node's value holds " OR " itself and must be read as one agency name. In the next line
    // "Smith" finds A4 alone, because "=" compares the whole agency and "Smith OR Sons" is another
    // one.
    EXPECT_EQ(found(SpotBaseNodeFilterText(kCatAgency, 2, "Smith OR Sons", today)), std::vector<std::string>({"A3"}));
    EXPECT_EQ(found(SpotBaseNodeFilterText(kCatAgency, 3, "Smith", today)), std::vector<std::string>({"A4"}));
    // Apostrophes are part of the value, in searches and in tree items alike.
    struct Case { const char* what; std::string filter; std::vector<std::string> want; };
    // The values are not escaped, so the reader has to tell an apostrophe inside a value from the
    // one that ends it. In the last row the first value is Rock 'n'*, which ends only at the quote
    // before " OR AGENCY"; A1 then matches by description and A4 by agency.
    const Case cases[] = {
        {"search O'Neill", SpotBaseSearchFilterText("O'Neill", all), {"A1"}},
        {"search O Neill", SpotBaseSearchFilterText("O Neill", all), {"A2"}},
        {"search Rock 'n'", SpotBaseSearchFilterText("Rock 'n'", all), {"A1"}},
        {"search 'n' roll", SpotBaseSearchFilterText("'n' roll", all), {"A1"}},
        {"search ending in an apostrophe", SpotBaseSearchFilterText("Rock 'n", all), {"A1"}},
        {"search Rock n", SpotBaseSearchFilterText("Rock n", all), {"A2"}},
        {"agency node O'Neill", SpotBaseNodeFilterText(kCatAgency, 1, "O'Neill", today), {"A1"}},
        {"agency node O Neill", SpotBaseNodeFilterText(kCatAgency, 4, "O Neill", today), {"A2"}},
        {"saved filter row", "DESCRIPTION LIKE 'Rock 'n'*' OR AGENCY = 'Smith'", {"A1", "A4"}},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.filter), c.want) << c.what << ": " << c.filter;
}

// The history is updated at each keystroke. A text that continues an entry replaces it, and a text
// that an entry already begins with changes nothing, so typing "g" to "goal" leaves one entry
// instead of four.
TEST(SpotBaseSearch, HistoryKeepsOneEntryPerWordTypedKeyByKey) {
    std::vector<std::string> h;
    for (const char* typed : {"g", "go", "goa", "goal"}) UpdateSearchHistory(h, typed);
    EXPECT_EQ(h, std::vector<std::string>({"goal"}));
    UpdateSearchHistory(h, "go");      // first letters again: nothing new
    UpdateSearchHistory(h, "GOAL");    // letter case does not count
    UpdateSearchHistory(h, "   ");
    EXPECT_EQ(h, std::vector<std::string>({"goal"}));
    UpdateSearchHistory(h, "news");
    UpdateSearchHistory(h, "goals");   // longer than an entry it begins with: the entry grows
    EXPECT_EQ(h, std::vector<std::string>({"goals", "news"}));
}

// A capital may take fewer bytes than its small letter (Turkish "I" one, "ı" two): the
// entries are measured and compared in letters.
TEST(SpotBaseSearch, HistoryComparesLettersWhoseCapitalsTakeOtherBytes) {
    std::vector<std::string> h;
    UpdateSearchHistory(h, "IŞIK");
    // In UTF-8 "ışı" takes 6 bytes for 3 letters and "IŞIK" 5 bytes for 4 letters. Measured in
    // bytes the new text would look longer than the entry it repeats.
    UpdateSearchHistory(h, "ışı");   // the first letters again, small
    EXPECT_EQ(h, std::vector<std::string>({"IŞIK"}));
    std::vector<std::string> g;
    // "ış" takes 4 bytes but its capitals "IŞ" only 3, so cutting the longer text at the entry's
    // byte length would take one letter too many and miss the match.
    UpdateSearchHistory(g, "ış");
    UpdateSearchHistory(g, "IŞIKLAR");         // longer than the entry it begins with
    EXPECT_EQ(g, std::vector<std::string>({"IŞIKLAR"}));
}

// Makes a clip with just the fields the row rules need. The default duration of ten seconds keeps
// flag 1024 from giving NOT READY through its one-frame rule, so a case must ask for that with a
// duration of its own.
VozavIvavClip Row(uint8_t id_type, double flags, DateValue kill, const char* duration = "00:00:10;00") {
    VozavIvavClip r;
    r.InUse = true;
    r.IDType = id_type;
    r.IDTypeFlags = flags;
    r.KillDate = kill;
    r.Duration = duration;
    return r;
}

// The ID type and the colour are chosen separately. Flags outrank the parent or sub clip type, and
// of two flags the later kind wins: 2 + 4 gives TIMELINE, not LOOP. Expiry changes the status and
// turns the colour to 3 but leaves the ID type alone, so an expired loop is still LOOP. NOT READY
// keeps its colour 8 even when the clip has expired.
TEST(SpotBaseRowRules, StatusIdTypeAndColourFollowTheRulesInOrder) {
    const DateValue today = DateSerial(2026, 5, 20) + DateValue::Days{0.75};   // evening: today at midnight counts
    const DateValue later = DateSerial(2027, 1, 1);
    SpotBaseLookSettings s;
    // Field 0 switches the custom rule off; otherwise it could replace the status and colour under
    // test.
    s.custom_field = 0;
    struct Case { const char* what; VozavIvavClip row; bool long_ids; const char* status; const char* id_type; int colour; };
    // At ten seconds this clip is too long for the one-frame rule, so only its codec text can make
    // it NOT READY, and that happens on long-ID domains alone. The letter case of "cifs" does not
    // matter.
    VozavIvavClip cifs = Row(0, 1024, later, "00:00:10;00");
    cifs.CodecRecorded = "MPEG cifs";
    VozavIvavClip cifs_short = cifs;
    cifs_short.CodecRecorded = "IFS";
    // A kill date equal to today is still on line, and an empty one never expires the clip. With
    // flag 1024, one frame or an unreadable duration means NOT READY, while two frames do not. The
    // flags 40000 and -2 count as no flags at all: as a bit pattern -2 would have nearly every
    // flag set, yet the row stays a plain SUBCLIP.
    const Case cases[] = {
        {"parent", Row(0, 0, later), false, "ON LINE", "PARENT", 1},
        {"sub clip", Row(1, 0, later), false, "ON LINE", "SUBCLIP", 2},
        {"loop", Row(0, 2, later), false, "ON LINE", "LOOP", 4},
        {"loop and timeline", Row(0, 2 + 4, later), false, "ON LINE", "TIMELINE", 5},
        {"project", Row(1, 16, later), false, "ON LINE", "PROJECT", 6},
        {"NLE on a sub clip", Row(1, 128, later), false, "ON LINE", "NLE", 7},
        {"expired yesterday", Row(0, 0, DateSerial(2026, 5, 19)), false, "EXPIRED", "PARENT", 3},
        {"kill date today", Row(0, 0, DateSerial(2026, 5, 20)), false, "ON LINE", "PARENT", 1},
        {"no kill date stored", Row(0, 0, DateValue{}), false, "ON LINE", "PARENT", 1},
        {"expired loop", Row(0, 2, DateSerial(2026, 1, 1)), false, "EXPIRED", "LOOP", 3},
        {"1024 one frame", Row(0, 1024, later, "00:00:00;01"), false, "ON LINE", "NOT READY", 8},
        {"1024 two frames", Row(0, 1024, later, "00:00:00;02"), false, "ON LINE", "PARENT", 1},
        {"1024 unreadable duration", Row(0, 1024, later, "garbage"), false, "ON LINE", "NOT READY", 8},
        {"1024 CIFS long", cifs, true, "ON LINE", "NOT READY", 8},
        {"1024 CIFS not long", cifs, false, "ON LINE", "PARENT", 1},
        {"1024 short codec", cifs_short, true, "ON LINE", "PARENT", 1},
        {"expired not ready", Row(0, 1024, DateSerial(2025, 1, 1), "00:00:00;01"), false, "EXPIRED", "NOT READY", 8},
        {"flags out of range", Row(0, 40000, later), false, "ON LINE", "PARENT", 1},
        {"negative flags", Row(1, -2, later), false, "ON LINE", "SUBCLIP", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpotBaseRowLook look = SpotBaseRowRules(VozavIvavRowView(c.row), c.long_ids, today, s, Strings());
        EXPECT_EQ(look.status, c.status);
        EXPECT_EQ(look.id_type, c.id_type);
        EXPECT_EQ(look.colour, c.colour);
    }
}

TEST(SpotBaseRowRules, TheCustomRuleMatchesTheBeginningOfItsField) {
    const DateValue today = DateSerial(2026, 5, 20);
    struct Case { int field; const char* text; const char* agency; const char* uf3; bool expired; bool custom; };
    // Field 1 is the agency and field 4 is UF3. The text "ışık" takes 7 bytes and the field "IŞIK"
    // 5, so a length test in bytes would wrongly call the field too short. The last row is the
    // opposite: "ışı" has 6 bytes against 5 for "IŞIK", but only 3 letters against 4, and must not
    // match.
    const Case cases[] = {
        {1, "abc", "ABCDE", "", false, true},
        {1, "abc", "ABCDE", "", true, true},     // also over EXPIRED
        {1, "abc", "AB", "", false, false},       // shorter than the text
        {1, "abc", "xabc", "", false, false},
        {4, "Late", "", "late news", false, true},
        {4, "Late", "Late", "", false, false},    // another field
        {6, "abc", "abc", "", false, false},      // no such field: off
        {1, "  ", "abc", "", false, false},       // no text: off
        // Counted in letters: the small Turkish letters take more bytes than their capitals.
        {1, "\u0131\u015f\u0131k", "I\u015eIKLAR", "", false, true},
        {1, "\u0131\u015f\u0131k", "I\u015eIK", "", false, true},
        {1, "I\u015eIK", "\u0131\u015f\u0131k tv", "", false, true},
        {1, "I\u015eIK", "\u0131\u015f\u0131", "", false, false},   // shorter than the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.text + " " + c.agency);
        SpotBaseLookSettings s;
        s.custom_field = c.field;
        s.custom_text = c.text;
        VozavIvavClip r = Row(0, 0, c.expired ? DateSerial(2020, 1, 1) : DateSerial(2030, 1, 1));
        r.Agency = c.agency;
        r.UF3 = c.uf3;
        const SpotBaseRowLook look = SpotBaseRowRules(VozavIvavRowView(r), false, today, s, Strings());
        // The custom rule is asked first because it outranks expiry in both the status and the
        // colour.
        EXPECT_EQ(look.status, c.custom ? "Custom" : c.expired ? "EXPIRED" : "ON LINE");
        EXPECT_EQ(look.colour, c.custom ? 9 : c.expired ? 3 : 1);
    }
}

// Department (13) and UF4 (20) are filled in the row throughout, so their empty cells in the
// second half come from the domain flag and not from missing data. The kill date is shown without
// a time, the record date with one: half a day gives 12:00:00.
TEST(SpotBaseFill, CellsTakeTheRowsFieldsAndTheLongIdColumnsOnlyOnLongIdDomains) {
    VozavIvavClip r = Row(0, 0, DateSerial(2027, 12, 31));
    r.Code = "LONG-NAME-OF-CLIP";
    r.Description = "desc";
    r.RecordDate = DateSerial(2026, 2, 3) + DateValue::Days{0.5};
    r.Department = "Sport";
    r.UF4 = "four";
    SpotBaseRowLook look{"ON LINE", "PARENT", 1};
    const auto long_cells = SpotBaseCellTexts(VozavIvavRowView(r), true, look);
    EXPECT_EQ(long_cells[0], "LONG-NAME-OF-CLIP");
    EXPECT_EQ(long_cells[3], "12/31/2027");
    EXPECT_EQ(long_cells[10], "02/03/2026 12:00:00");
    EXPECT_EQ(long_cells[13], "Sport");
    EXPECT_EQ(long_cells[20], "four");
    const auto short_cells = SpotBaseCellTexts(VozavIvavRowView(r), false, look);
    EXPECT_EQ(short_cells[13], "");
    EXPECT_EQ(short_cells[20], "");
    EXPECT_EQ(SpotBaseColourOf(255), 255);
    // A negative colour is replaced by 0 and not passed on.
    EXPECT_EQ(SpotBaseColourOf(-1), 0);
}

// A position moves the view by k entries, and k grows by one for each 64000 entries: 63999 gives
// 1, 64000 gives 2, and 250000 gives 4. With single steps 250000 entries would need 249981
// positions, far more than a signed 16-bit range holds.
TEST(SpotBaseScrollBands, PositionsCoverEveryViewUpTo250000) {
    struct Row { int32_t n; int k; };
    const Row rows[] = {{1, 1}, {63999, 1}, {64000, 2}, {127999, 2}, {128000, 3}, {191999, 3}, {192000, 4}, {250000, 4}};
    const int32_t R = 20;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        const SpotBaseScroll low = ComputeSpotBaseScroll(r.n, R, kSpotBaseScrollMin);
        EXPECT_EQ(low.k, r.k);
        EXPECT_EQ(low.first, 1);
        EXPECT_LE(low.max, 32767);
        const SpotBaseScroll high = ComputeSpotBaseScroll(r.n, R, low.max);
        // The last position is pinned to the end of the list, not computed from the step. With
        // 127999 entries and k = 2 the steps start at 1, 3, 5 and so on, but the last view has to
        // start at 127980, which no step reaches. For n = 1 the difference is negative, hence the
        // lower limit of 1.
        EXPECT_EQ(high.first, std::max(1, r.n - R + 1));   // the last entry in the last row
        // A list that fits into the rows has one position only, so there is no step before the
        // last to look at.
        if (r.n > R) {
            // The step before the last shows entries that do not reach the end.
            const SpotBaseScroll before = ComputeSpotBaseScroll(r.n, R, low.max - 1);
            EXPECT_LT(before.first, high.first);
            EXPECT_EQ(before.first, (low.max - 1 - kSpotBaseScrollMin) * r.k + 1);
        }
    }
    // Band 1 in closed form; fewer entries than rows give a single position; n = R + 1 two.
    EXPECT_EQ(ComputeSpotBaseScroll(1000, R, kSpotBaseScrollMin).max, 1000 - R - 31999);
    // The line above implies a lowest position of -31999. Position -31500 lies 499 steps higher,
    // and as entries count from 1 the first one shown is 500.
    EXPECT_EQ(ComputeSpotBaseScroll(1000, R, -31500).first, -31500 + 32000);
    EXPECT_EQ(ComputeSpotBaseScroll(10, R, kSpotBaseScrollMin).max, kSpotBaseScrollMin);
    EXPECT_EQ(ComputeSpotBaseScroll(R + 1, R, kSpotBaseScrollMin).max, kSpotBaseScrollMin + 1);
    // With 21 entries in 20 rows the second position shows entries 2 to 21.
    EXPECT_EQ(ComputeSpotBaseScroll(R + 1, R, kSpotBaseScrollMin + 1).first, 2);
}

}  // namespace
}  // namespace qvx
