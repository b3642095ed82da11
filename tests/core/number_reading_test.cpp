/*
 * Checks how numbers are read from loosely written text and written back as text. Val takes the
 * number a text begins with and gives 0 when there is none; the ValInt16, ValInt32 and ValByte
 * checks add rounding and a range check, with an empty optional for a value that does not fit. The
 * last tests cover the opposite direction, from number to text.
 */
#include "core/number_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using qvx::Val;

TEST(Val, ReadsTheNumberTheTextBeginsWith) {
    struct Row { const char* text; double want; };
    // Blanks, tabs and line feeds are skipped even inside a number, so "1 . 2 5" is 1.25, but a
    // carriage return ends it. An exponent without digits is dropped: "2e+" is 2.
    const Row rows[] = {
        {"05", 5}, {"5:", 5}, {"1 2", 12}, {"ab", 0}, {"", 0}, {"  7  ", 7},
        {"-3", -3}, {"+4", 4}, {"- 4", -4}, {"\t1\n2", 12}, {"1\r2", 1},
        {"1.5", 1.5}, {".5", 0.5}, {"5.", 5}, {"1 . 2 5", 1.25}, {"-.25", -0.25},
        {"1e3", 1000}, {"1E-2", 0.01}, {"2e", 2}, {"2e+", 2}, {"2ex", 2}, {"1 e 2", 100},
        {"&H1F", 31}, {"&hff", 255}, {"&HFFFF", 65535}, {"&H", 0}, {"&HG", 0}, {"&O17", 15},
        {"&o8", 0}, {"&", 0}, {"&X1", 0}, {"12abc", 12}, {"1.2.3", 1.2}, {"--1", 0},
        {"1,5", 1}, {".", 0}, {"-", 0}, {"00:00:10;12", 0}, {"3A", 3}, {"A3", 0}, {"1D2", 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string("\"") + r.text + "\"");
        EXPECT_DOUBLE_EQ(Val(r.text), r.want);
    }
}

TEST(Val, NumbersBeyondADoubleAreInfiniteOrZero) {
    EXPECT_TRUE(std::isinf(Val("1e400")));
    EXPECT_LT(Val("-1e400"), 0);
    EXPECT_EQ(Val("1e-400"), 0);
    EXPECT_TRUE(std::isinf(Val(std::string(400, '9'))));
}

TEST(WholeNumbers, RoundHalvesToEvenAndReportOverflow) {
    struct Row { const char* text; std::optional<int16_t> want; };
    // The range is checked after rounding: 32767.5 goes to the even 32768 and overflows, while
    // -32768.5 goes to -32768 and fits.
    const Row rows[] = {
        {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"-3.5", -4}, {"2.4999", 2}, {"2.5001", 3},
        {"0.5", 0}, {"1.5", 2}, {"32767", 32767}, {"32767.4", 32767}, {"32767.5", std::nullopt},
        {"-32768", -32768}, {"-32768.5", -32768}, {"-32769", std::nullopt}, {"1e10", std::nullopt},
        {"x", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(qvx::ValInt16(r.text), r.want);
    }
    EXPECT_EQ(qvx::ValByte("255.4"), 255);
    EXPECT_EQ(qvx::ValByte("255.5"), std::nullopt);
    EXPECT_EQ(qvx::ValByte("-0.5"), 0);
    EXPECT_EQ(qvx::ValByte("-1"), std::nullopt);
    EXPECT_EQ(qvx::ValInt32("2147483647"), 2147483647);
    EXPECT_EQ(qvx::ValInt32("2147483648"), std::nullopt);
    EXPECT_EQ(qvx::CInt16(NAN), std::nullopt);
}

TEST(NumberText, WritesNumbersAsFilesHoldThem) {
    EXPECT_EQ(qvx::NumberText(5LL), "5");
    EXPECT_EQ(qvx::NumberText(-3LL), "-3");
    EXPECT_EQ(qvx::NumberText(12632256.0), "12632256");
    EXPECT_EQ(qvx::NumberText(0.5), "0.5");
    EXPECT_EQ(qvx::NumberText(0.0), "0");
    EXPECT_EQ(qvx::NumberText(1e20), "1E+20");
    EXPECT_EQ(qvx::NumberText(10.48), "10.48");
    // A number that is not negative gets a blank where the minus sign would stand.
    EXPECT_EQ(qvx::SignedNumberText(7), " 7");
    EXPECT_EQ(qvx::SignedNumberText(0), " 0");
    EXPECT_EQ(qvx::SignedNumberText(-3), "-3");
}

TEST(Boolean, IsMinusOneOrZero) {
    EXPECT_EQ(qvx::ToBoolean(true), -1);
    EXPECT_EQ(qvx::ToBoolean(false), 0);
}

}  // namespace
