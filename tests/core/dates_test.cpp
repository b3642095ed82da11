/*
 * Checks the date, timecode and small byte helpers against fixed inputs and expected results. A
 * date value is a count of days from 30 December 1899 with the time of day as its fraction, and
 * most date tests go from a civil date to that count and back, or on to text. The table tests run
 * each row under a trace naming its input, so a failure shows which row broke. The tests share no
 * state and can run in any order.
 */
#include "core/dates.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using namespace qvx;
constexpr auto Pal = VideoStandard::Pal;
constexpr auto Ntsc = VideoStandard::Ntsc;

TEST(Dates, CountDaysFromThirtiethDecember1899) {
    EXPECT_EQ(DateSerial(1899, 12, 30).Serial(), 0);
    EXPECT_EQ(DateSerial(1900, 1, 1).Serial(), 2);
    EXPECT_EQ(DateSerial(2000, 1, 1).Serial(), 36526);
    EXPECT_EQ(DateSerial(1899, 12, 29).Serial(), -1);
    // The fraction is the part of the day gone by: 0.75 of 24 hours is 18:00, and the whole part
    // 45356 alone picks the date.
    const platform::Date c = DayOf(DateValue::FromSerial(45356.75));   // 5 March 2024, 18:00
    EXPECT_EQ(c.Year(), 2024);
    EXPECT_EQ(c.Month(), 3);
    EXPECT_EQ(c.Day(), 5);
    EXPECT_EQ(DateValueOf(c), DateSerial(2024, 3, 5));
    EXPECT_EQ(DayOf(DateValue::FromSerial(-1.25)), platform::Date::FromCivil(1899, 12, 29));   // 29 December, 06:00
}

// Quarters of a day are exact in binary, so these sums and differences can be compared with
// EXPECT_EQ instead of a tolerance.
TEST(DateValue, MovesByDaysAndSplitsIntoWholeDaysAndTime) {
    const DateValue evening = DateSerial(2024, 3, 5) + DateValue::Days{0.75};
    EXPECT_EQ(evening.StartOfDay(), DateSerial(2024, 3, 5));
    EXPECT_EQ(evening.TimeOfDay().count(), 0.75);
    EXPECT_EQ(evening - DateSerial(2024, 3, 5), DateValue::Days{0.75});
    // Five days before 5 March is 29 February because 2024 is a leap year; the 0.75 carried along
    // does not change the day.
    EXPECT_EQ(DayOf(evening - 5 * kOneDay), platform::Date::FromCivil(2024, 2, 29));
    EXPECT_EQ(evening + kOneDay, DateSerial(2024, 3, 6) + DateValue::Days{0.75});
    EXPECT_LT(DateSerial(2024, 3, 5), evening);
    EXPECT_LT(evening, DateSerial(2024, 3, 6));
    EXPECT_EQ(DateValue::FromSerial(evening.Serial()), evening);
    // Before the zero date the whole days are rounded down, while DayOf counts the fraction back.
    const DateValue before = DateValue::FromSerial(-1.25);
    // The two parts must add back to the value: -2 + 0.75 = -1.25. Cutting towards zero would give
    // -1 and a negative time of day.
    EXPECT_EQ(before.StartOfDay().Serial(), -2);
    EXPECT_EQ(before.TimeOfDay().count(), 0.75);
    EXPECT_EQ(DayOf(before), platform::Date::FromCivil(1899, 12, 29));
    // A value that is not a number (never read from a file) equals and orders with nothing.
    const DateValue nan = DateValue::FromSerial(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan < DateValue{} || nan > DateValue{} || nan <= DateValue{});
}

TEST(Dates, OfTheLocalClock) {
    const platform::LocalDateTime noon{2024, 3, 5, 12, 0, 0, 0, 2};
    EXPECT_EQ(DateOf(noon), DateSerial(2024, 3, 5));
    EXPECT_EQ(DateTimeOf(noon), DateSerial(2024, 3, 5) + DateValue::Days{0.5});
    const platform::LocalDateTime late{2024, 3, 5, 23, 59, 59, 999, 2};
    EXPECT_EQ(DateOf(late), DateSerial(2024, 3, 5));
    // One millisecond before midnight is about 0.99999999 of a day. It must stay below the next
    // date, and the text must not round up to it.
    EXPECT_LT(DateTimeOf(late), DateSerial(2024, 3, 6));
    EXPECT_EQ(FormatDateYmd(DateTimeOf(late)), "20240305");
}

TEST(ParseDateYmd, ReadsYearMonthDayWithRollOver) {
    struct Row { const char* text; const char* ymd; };
    // Day and month overflow carry into the next unit: 30 February 2024 is one day past the 29th,
    // so 1 March, and month 13 is January 2025. Zero counts back: day 0 of March is 29 February,
    // month 0 of 2024 is December 2023.
    const Row rows[] = {
        {"20240131", "20240131"},
        {"20240230", "20240301"},
        {"20241301", "20250101"},
        {"20240300", "20240229"},
        {"20240001", "20231201"},
        {"2024013", "18991230"},     // seven characters: the zero date
        {"", "18991230"},
        {"202401311", "18991230"},
        {"19991231", "19991231"},
        {"abcdefgh", "18991230"},    // year 0: outside the date range
        {"00990101", "18991230"},
        {"01000101", "1000101"},     // year 100, written with its three digits
        {"99991231", "99991231"},
        {"2024 1 5", "20240105"},    // blanks are ignored by the number reading
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(FormatDateYmd(ParseDateYmd(r.text)), r.ymd);
    }
}

TEST(DateTexts, WriteYmdAndMdy) {
    EXPECT_EQ(FormatDateYmd(DateSerial(2024, 3, 5)), "20240305");
    EXPECT_EQ(FormatDateYmd(DateValue{}), "18991230");
    EXPECT_EQ(FormatDateMdy(DateSerial(2024, 3, 5)), "03/05/24");
    EXPECT_EQ(FormatDateMdy(DateSerial(2009, 12, 31)), "12/31/09");
    EXPECT_EQ(FormatDateMdy(DateValue{}), "12/30/99");
    // The time of day is dropped, not rounded: 0.99 of a day still writes 2 January.
    EXPECT_EQ(FormatDateMdy(DateSerial(2000, 1, 2) + DateValue::Days{0.99}), "01/02/00");
}

TEST(ShiftTimecodeMinutes, MovesByWholeMinutesWrappingAtMidnight) {
    struct Row { VideoStandard s; const char* tc; int minutes; const char* op; const char* want; };
    // A result outside the day is moved by one day, once. 10:00 less 2041 minutes is -1441
    // minutes; adding 1440 leaves -1, still negative, so the zero timecode is expected. 23:00 plus
    // 2880 minutes is 71:00, and one day off leaves 47:00.
    const Row rows[] = {
        {Pal, "23:30:00;00", 60, "+", "00:30:00;00"},
        {Pal, "00:30:00;00", 60, "-", "23:30:00;00"},
        {Pal, "10:00:00;12", 90, "+", "11:30:00;12"},
        {Ntsc, "23:30:00;00", 60, "+", "00:30:00;00"},
        {Ntsc, "00:30:00;00", 60, "-", "23:30:00;00"},
        {Pal, "10:11:12;13", 0, "+", "10:11:12;13"},
        {Pal, "10:11:12;13", 0, "-", "10:11:12;13"},
        {Pal, "10:11:12;13", 1440, "+", "10:11:12;13"},
        {Pal, "10:11:12;13", 1440, "-", "10:11:12;13"},
        {Ntsc, "10:11:12;29", 1440, "-", "10:11:12;29"},
        {Pal, "10:00:00;00", 1440 + 601, "-", "00:00:00;00"},   // more than a day plus the timecode
        {Pal, "10:00:00;00", 60, "*", "00:00:00;00"},
        {Pal, "10:00:00;00", 60, " +", "00:00:00;00"},
        {Pal, "10:00:00", 60, "+", "00:00:00;00"},
        {Pal, "23:00:00;00", 2 * 1440, "+", "47:00:00;00"},   // a day off once, hours not limited
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.s == Pal ? "25 " : "30 ") + r.tc + " " + r.op + " " +
                     std::to_string(r.minutes));
        // The operator as text is read at the edge; no operator leaves "00:00:00;00".
        const std::optional<TimecodeOp> op = TimecodeOpFromText(r.op);
        // When no operator is read, the shift is not called and the test supplies the empty text.
        // A leading blank taken as plus would show up as 11:00:00;00.
        EXPECT_EQ(op ? ShiftTimecodeMinutes(r.s, r.tc, r.minutes, *op) : TimecodeText(kEmptyTimecode), r.want);
    }
}

TEST(SecondsToClockText, ShowsWholeSecondsStrictlyBelowTheValue) {
    struct Row { double seconds; const char* want; };
    // A whole number of seconds shows the second before it: 3600 gives 3599, or 00:59:59, while
    // 60.01 gives 60. Values with no second below them stop at zero.
    const Row rows[] = {
        {7325.4, "02:02:05:00"}, {3600, "00:59:59:00"}, {0.5, "00:00:00:00"},
        {360000.5, "100:00:00:00"}, {60, "00:00:59:00"}, {60.01, "00:01:00:00"}, {-3, "00:00:00:00"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.seconds);
        EXPECT_EQ(SecondsToClockText(r.seconds), r.want);
    }
}

TEST(ByteToBitText, WritesBitSevenFirst) {
    EXPECT_EQ(ByteToBitText(1), "00000001");
    EXPECT_EQ(ByteToBitText(32), "00100000");
    EXPECT_EQ(ByteToBitText(255), "11111111");
    EXPECT_EQ(ByteToBitText(0), "00000000");
    // A negative value gives eight zeros, not the ones of its two's complement.
    EXPECT_EQ(ByteToBitText(-1), "00000000");
}

TEST(WordToBytes, HighByteFirst) {
    using B = std::array<uint8_t, 2>;
    EXPECT_EQ(WordToBytes(1), (B{0x00, 0x01}));
    // 300 is 1 * 256 + 44, so the bytes are 0x01 and 0x2C.
    EXPECT_EQ(WordToBytes(300), (B{0x01, 0x2C}));
    EXPECT_EQ(WordToBytes(32767), (B{0x7F, 0xFF}));
    EXPECT_EQ(WordToBytes(256), (B{0x01, 0x00}));
}

}  // namespace
