// The planned-recordings CSV reader: lines, fields, numbers and dates as an import reads them.
#include <gtest/gtest.h>

#include "core/dates.h"
#include "eventbase/event_csv.h"

namespace {

using qvx::EventCsvRow;

// Checks the three steps that turn an imported file into values: ParseEventCsv cuts the text into
// rows of twelve text fields, EventCsvNumber reads a field as a 16-bit number and EventCsvDate
// reads one as a date. The splitter knows no quoting, so a comma inside a description shifts the
// fields behind it. The number and date readers do not fail on bad text but give 0 or the zero
// date.
TEST(EventCsv, LinesSplitAtEveryCommaTrimmedTwelveFieldsTitleLineSkipped) {
    struct Row {
        const char* name;
        const char* file;
        std::vector<EventCsvRow> want;
    };
    // The first line is dropped whatever it holds. A comma is what makes a line a row: blanks
    // alone are skipped, yet " , ,  ," gives a row of empty fields. Fields that a line does not
    // fill stay empty, as in {"word"}.
    const Row rows[] = {
        {"title line only", "Start,Desc\r\n", {}},
        {"a line without a comma is skipped", "t\r\nnothing here\r\n", {}},
        {"one word and a comma", "t\r\nword,\r\n", {{"word"}}},
        {"blanks only: one field, skipped", "t\r\n     \r\n", {}},
        {"commas and blanks: every field empty", "t\r\n , ,  ,\r\n", {EventCsvRow{}}},
        {"empty lines skipped", "t\r\n\r\n\r\na,b\r\n", {{"a", "b"}}},
        {"a comma in a description moves the later fields on", "t\r\n1/9/2026,Match, live,10:00:00;00\r\n",
         {{"1/9/2026", "Match", "live", "10:00:00;00"}}},
        {"quotes stay part of their field", "t\r\n\"a\",\"b, c\"\r\n", {{"\"a\"", "\"b", "c\""}}},
        {"fields after the twelfth are ignored", "t\r\n1,2,3,4,5,6,7,8,9,10,11,12,13,14\r\n",
         {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}}},
        {"Windows-1252 becomes UTF-8", "t\r\nCaf\xe9,\x80\r\n", {{"Caf\xc3\xa9", "\xe2\x82\xac"}}},
        {"the last line needs no line end", "t\r\na,b", {{"a", "b"}}},
        {"a lone LF ends a line too", "t\na,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
    };
    for (const Row& r : rows) EXPECT_EQ(qvx::ParseEventCsv(r.file), r.want) << r.name;
}

TEST(EventCsv, NumbersByTheirLeadingDigitsHalvesToEvenSixteenBits) {
    struct Row { const char* text; int16_t want; };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A value past the 16-bit
    // range gives 0 rather than the nearest limit, while -32768 still fits. Blanks inside the
    // digits are passed over, so "7 8" is 78, and an exponent is read.
    const Row rows[] = {{"", 0},     {"0", 0},       {"3", 3},      {"  12", 12},   {"12abc", 12},
                        {"abc", 0},  {"-4", -4},     {"2.5", 2},    {"3.5", 4},     {"32767", 32767},
                        {"32768", 0}, {"-32768", -32768}, {"1e3", 1000}, {"7 8", 78}};
    for (const Row& r : rows) EXPECT_EQ(qvx::EventCsvNumber(r.text), r.want) << r.text;
}

TEST(EventCsv, DatesInTheShortFormOrIsoElseTheZeroDate) {
    const platform::Date zero = platform::Date::FromCivil(1899, 12, 30);
    struct Row { const char* text; platform::Date want; };
    // Two-digit years fall in either century: 99 is 1999 and 07 is 2007. A three-digit year, a
    // missing year or a day that is not in the calendar, such as 30 February, gives the zero date.
    const Row rows[] = {
        {"1/9/2026", platform::Date::FromCivil(2026, 1, 9)},  {"01/09/2026", platform::Date::FromCivil(2026, 1, 9)},
        {"12/31/99", platform::Date::FromCivil(1999, 12, 31)}, {"2/3/07", platform::Date::FromCivil(2007, 2, 3)},
        {"2026-01-10", platform::Date::FromCivil(2026, 1, 10)}, {" 2026-01-10 ", platform::Date::FromCivil(2026, 1, 10)},
        {"2/30/2026", zero}, {"2026-13-01", zero}, {"tomorrow", zero}, {"", zero}, {"1/9", zero},
        {"1/9/202", zero},
    };
    for (const Row& r : rows) EXPECT_EQ(qvx::EventCsvDate(r.text), r.want) << r.text;
    EXPECT_EQ(zero.Weekday(), 6) << "30 December 1899 was a Saturday";
    // The zero date equals a default DateValue, so an unreadable date and one that was never set
    // look the same to a caller.
    EXPECT_EQ(qvx::DateValueOf(zero), qvx::DateValue{});
}

}  // namespace
