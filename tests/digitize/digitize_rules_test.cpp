// The digitizing rules: the row check before a run, the storage check, a new row's kill date and
// the blocks a run builds.
#include <gtest/gtest.h>

#include "core/dates.h"
#include "digitize/digitize_rules.h"
#include "list_views/list_rules.h"
#include "tests/support/byte_text.h"

namespace {

using qvx::RowCheck;
using qvx_test::Hex;

TEST(CheckDigitizeRow, RefusesInTheOrderTheOperatorReadsTheReasons) {
    struct Row { const char* id; const char* som; const char* eom; const char* dur; const char* preroll; bool typed;
                 RowCheck want; const char* message; };
    const Row rows[] = {
        {"AB", "00:00:10;00", "00:00:20;00", "00:00:10;00", "00:00:05;00", true, RowCheck::Good, ""},
        {"  ", "00:00:10;00", "00:00:20;00", "00:00:10;00", "00:00:05;00", true, RowCheck::NoId,
         "Please enter a valid ID! (  )"},
        {"", "", "", "", "00:00:05;00", true, RowCheck::NoId, "Please enter a valid ID! ()"},
        {"AB", "00:00:10;00", "00:00:10;00", "00:00:00;00", "00:00:05;00", true, RowCheck::ZeroDuration,
         "The duration must be greater than 00:00:00;00. (AB)"},
        // An EOM equal to the SOM passes the third check; the duration decides.
        {"AB", "00:00:10;00", "00:00:10;00", "00:00:01;00", "00:00:05;00", true, RowCheck::Good, ""},
        {"AB", "00:00:20;00", "00:00:10;00", "00:00:10;00", "00:00:05;00", true, RowCheck::SomAfterEom,
         "The SOM cannot be greater than the EOM. (AB)"},
        // A SOM equal to the pre-roll passes; one frame less does not.
        {"AB", "00:00:05;00", "00:00:20;00", "00:00:15;00", "00:00:05;00", true, RowCheck::Good, ""},
        {"AB", "00:00:04;24", "00:00:20;00", "00:00:15;01", "00:00:05;00", true, RowCheck::SomBelowPreroll,
         "The SOM must be greater than the VTR pre-roll time."},
        // Characters typing could not enter, from a file: refused unless the domain is Unicode.
        {"A\"B", "00:00:10;00", "00:00:20;00", "00:00:10;00", "00:00:05;00", true, RowCheck::UntypeableId,
         "The ID holds characters that cannot be used in an ID. (A\"B)"},
        {"A\"B", "00:00:10;00", "00:00:20;00", "00:00:10;00", "00:00:05;00", false, RowCheck::Good, ""},
        {"A,B", "00:00:10;00", "00:00:20;00", "00:00:10;00", "00:00:05;00", true, RowCheck::UntypeableId, nullptr},
        // Typing into the list's ID cell takes ":" and ".": such an ID is the operator's own.
        {"A:B", "00:00:10;00", "00:00:20;00", "00:00:10;00", "00:00:05;00", true, RowCheck::Good, ""},
        {"NEWS.1", "00:00:10;00", "00:00:20;00", "00:00:10;00", "00:00:05;00", true, RowCheck::Good, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.id) + " " + r.som + " " + r.eom + " " + r.dur);
        const qvx::Timecode preroll = qvx::CellTimecode(qvx::VideoStandard::Pal, r.preroll);
        const RowCheck got = qvx::CheckDigitizeRowCells({r.id, r.som, r.eom, r.dur, ""}, preroll, qvx::VideoStandard::Pal,
                                                        r.typed);
        EXPECT_EQ(got, r.want);
        if (r.message) EXPECT_EQ(qvx::RowCheckMessage(got, r.id), r.message);
    }
}

// A description is the clip's text: on a domain that is not Unicode it is refused only where its
// server cannot keep it (letters outside the code page), never for what the key filter would not type.
TEST(CheckDigitizeRow, ADescriptionIsRefusedOnlyWhereItsServerCannotKeepIt) {
    struct Case { const char* description; bool typed; RowCheck want; };
    const Case cases[] = {
        {"Smith, John", true, RowCheck::Good},
        {"\"Live\" [HD] ^ `x` \\", true, RowCheck::Good},
        {"Caf\u00e9 \u2013 \u20ac5", true, RowCheck::Good},        // letters of Windows-1252
        {"\u0422\u0435\u0441\u0442", true, RowCheck::DescriptionNotKept},
        {"\u0422\u0435\u0441\u0442", false, RowCheck::Good},       // a Unicode domain keeps it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const RowCheck got = qvx::CheckDigitizeRowCells({"AB", "00:00:10;00", "00:00:20;00", "00:00:10;00", c.description},
                                                        qvx::CellTimecode(qvx::VideoStandard::Pal, "00:00:05;00"),
                                                        qvx::VideoStandard::Pal, c.typed);
        EXPECT_EQ(got, c.want);
    }
    EXPECT_EQ(qvx::RowCheckMessage(RowCheck::DescriptionNotKept, "AB"),
              "The description holds characters that the server cannot keep. (AB)");
}

// A row of the list as the run reckons with it: the cells the grid holds become the choice, the ID
// as it stands, the time codes as values (their fields kept, a blank cell blank, a start that is
// no whole time code no cue point) and the state.
TEST(DigitizeRowValues, TheCellsBecomeTheValuesTheRunReckonsWith) {
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        bool selected;
        const char* id;
        const char* som;   // the values' texts ("" for blank)
        const char* eom;
        const char* duration;
        int state;
    };
    const Case cases[] = {
        {"a ready row", {"1", "AB  ", "Desc", "10:00:10;00", "10:00:20;00", "00:00:10;00", "01/31/2027", "AG", "TY", "1"},
         true, "AB  ", "10:00:10;00", "10:00:20;00", "00:00:10;00", 1},
        {"fields kept as they stand", {"1", "AB", "", "10:00:10;27", "10:00:20;27", "00:00:10;00", "", "", "", "15"},
         true, "AB", "10:00:10;27", "10:00:20;27", "00:00:10;00", 15},
        {"blank time cells", {"1", "AB", "", "", "", "", "", "", "", ""}, true, "AB", "", "", "", 0},
        {"a start of another length is no cue point", {"1", "AB", "", "0:00:10;00", "", "", "", "", "", "99"},
         true, "AB", "", "", "", 99},
        {"a number read with blanks around", {" 1 ", "AB", "", "", "", "", "", "", "", " 16 "}, true, "AB", "", "", "", 16},
        {"not selected", {"2", "AB", "", "", "", "", "", "", "", "1"}, false, "AB", "", "", "", 1},
        {"a fraction is not 1", {"1.5", "AB", "", "", "", "", "", "", "", "1"}, false, "AB", "", "", "", 1},
        {"the number 1 written with a zero", {"01", "AB", "", "", "", "", "", "", "", "1"}, true, "AB", "", "", "", 1},
        {"numbers too large for a counter are not their low bits",
         {"4294967297", "AB", "", "", "", "", "", "", "", "4294967297"}, false, "AB", "", "", "", 0},
        {"columns missing", {"1"}, true, "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qvx::DigitizeRow r = qvx::DigitizeRowFromCells(qvx::VideoStandard::Pal, c.cells);
        EXPECT_EQ(r.selected, c.selected);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.som.Text(), c.som);
        EXPECT_EQ(r.eom.Text(), c.eom);
        EXPECT_EQ(r.duration.Text(), c.duration);
        EXPECT_EQ(r.state, c.state);
        EXPECT_EQ(qvx::DigitizeStateText(r.state), std::to_string(c.state));
    }
    const qvx::DigitizeRow r = qvx::DigitizeRowFromCells(
        qvx::VideoStandard::Pal, {"1", "AB", "Desc", "", "", "", "01/31/2027", "AG", "TY", "0", "T1", "S1", "B1"});
    EXPECT_EQ(r.description, "Desc");
    EXPECT_EQ(r.kill_date, "01/31/2027");
    EXPECT_EQ(r.agency, "AG");
    EXPECT_EQ(r.type, "TY");
}

TEST(DigitizeStorage, RefusesOnlyAKnownRemainingTimeBelowTheTotal) {
    struct Row { const char* remaining; const char* total; bool short_; };
    const Row rows[] = {
        {"00:59:59;29", "01:00:00;00", true},
        {"01:00:00;00", "01:00:00;00", false},
        {"", "01:00:00;00", false},               // no disk-space reply yet
        {"0:59:59;29", "01:00:00;00", false},     // any other length skips the check
    };
    // The times as values: a text of any other length than eleven is no time at all.
    const auto tc = [](const char* text) { return qvx::TimecodeOperand(qvx::VideoStandard::Ntsc, text); };
    for (const Row& r : rows)
        EXPECT_EQ(qvx::StorageShort(tc(r.remaining), tc(r.total), qvx::VideoStandard::Ntsc), r.short_) << r.remaining;
}

TEST(DigitizeKillDate, OneCalendarMonthOnTheLastDayWhenTheMonthIsShorter) {
    struct Row { int y, m, d; const char* want; };
    const Row rows[] = {
        {2027, 1, 31, "02/28/2027"}, {2028, 1, 31, "02/29/2028"}, {2027, 3, 31, "04/30/2027"},
        {2027, 12, 15, "01/15/2028"}, {2027, 6, 1, "07/01/2027"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(qvx::ShortDateText(qvx::OneMonthOn(platform::Date::FromCivil(r.y, r.m, r.d))), r.want);
}

TEST(DigitizeBlocks, ServerAndDeckBlocksAreByteExact) {
    EXPECT_EQ(Hex(qvx::CreateIdBlocks("AB", false, false)[0].block), "C8 4A 41 42 00 00 00 00 00 00");
    EXPECT_EQ(qvx::CreateIdBlocks("AB", false, false)[0].tag, 3);
    EXPECT_EQ(Hex(qvx::PrepareIdBlocks("ABCDEFGHIJ", false, false)[0].block), "A8 18 41 42 43 44 45 46 47 48");
    EXPECT_EQ(qvx::PrepareIdBlocks("AB", false, false)[0].tag, 8);
    const auto long_ids = qvx::PrepareIdBlocks("LONGER ID", true, true);
    ASSERT_EQ(long_ids.size(), 2u);
    EXPECT_EQ(Hex(long_ids[0].block), "C8 B1 00 00 00 02 00 00 00 02");
    EXPECT_EQ(long_ids[0].tag, 0);
    EXPECT_EQ(Hex(long_ids[1].block), "CF C4 09 4C 4F 4E 47 45 52 20 49 44");
    EXPECT_EQ(qvx::PrepareIdBlocks("LONGER ID", true, false).size(), 1u);
    EXPECT_EQ(Hex(qvx::CreateIdBlocks(std::string(40, 'X'), true, false)[0].block).substr(0, 8), "CF C4 20");
    EXPECT_EQ(Hex(qvx::DeckCueBlock("01:02:03;04")), "24 31 04 03 02 01 5F");
    EXPECT_EQ(Hex(qvx::OutPointBlock("00:00:10;00")), "44 15 00 10 00 00");
    const std::string x(8, 'X');
    const qvx::Timecode som = qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "01:00:00;00");
    EXPECT_EQ(Hex(qvx::StripeBlock(som, true, x)), "CC B6 40 00 00 01 58 58 58 58 58 58 58 58");
    EXPECT_EQ(Hex(qvx::StripeBlock(som, false, x)), "CC B6 00 00 00 01 58 58 58 58 58 58 58 58");
    EXPECT_EQ(Hex(qvx::StripeBlock(som, false, "")), "CC B6 00 00 00 01");
}

}  // namespace
