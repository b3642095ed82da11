#include "server_link/id_utilities.h"

#include <gtest/gtest.h>

#include <string>

namespace qvx {
namespace {

std::string Nuls(size_t n) { return std::string(n, '\0'); }

TEST(PadID8, MakesEightCharactersPaddedWithNuls) {
    struct Row { std::string in; std::string want; };
    const Row rows[] = {
        {"", Nuls(8)},
        {"ABC", "ABC" + Nuls(5)},
        {"SPOTNEWS", "SPOTNEWS"},
        {"SPOTNEWSXY", "SPOTNEWS"},
        {"ABC       ", "ABC" + Nuls(5)},            // right-trimmed fits
        {"   SPOTNEWSX ", "SPOTNEWS"},              // still long: both sides trimmed, cut
        {"  AB      ", "  AB" + Nuls(4)},           // leading blanks kept when it fits
        {std::string("AB\0\0\0\0\0\0\0", 9), std::string("AB\0\0\0\0\0\0", 8)},   // NULs are not blanks
        // Eight bytes on the wire, never half a character: a letter that does not fit whole is left out.
        {"SPOTNEW\xC3\x96", "SPOTNEW" + Nuls(1)},                                 // SPOTNEWÖ
        {"SPOTNE\xC3\x96", "SPOTNE\xC3\x96"},                                     // SPOTNEÖ fits
        {"NEWS\xC3\x9C\xC3\x9C\xC3\x9C", "NEWS\xC3\x9C\xC3\x9C"},                // NEWSÜÜÜ
        {"\xD0\x9D\xD0\x9E\xD0\x92\xD0\x9E\xD0\xA1", "\xD0\x9D\xD0\x9E\xD0\x92\xD0\x9E"},  // НОВОС
        {"\xE9\x80\x9F\xE5\xA0\xB1\xE9\x80\x9F", "\xE9\x80\x9F\xE5\xA0\xB1" + Nuls(2)},     // 速報速
        {"SPOTNEWSX\xD6", "SPOTNEWS"},                                             // a single-byte server's Ö
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(PadID8(r.in), r.want);
    }
}

TEST(CleanIDText, TurnsNulsToBlanksAndTrims) {
    EXPECT_EQ(CleanIDText("ABC" + Nuls(5)), "ABC");
    EXPECT_EQ(CleanIDText(" A" + Nuls(1) + "B "), "A B");
    EXPECT_EQ(CleanIDText(Nuls(3) + "   "), "");
}

TEST(IncrementID, CountsUpTheNumericTailWithinTheLength) {
    struct Row { std::string id; int max; std::string want; };
    const Row rows[] = {
        {"REC0", 8, "REC1"},
        {"SHOW10", 8, "SHOW11"},
        {"ID0", 8, "ID1"},
        {"A12", 8, "A13"},
        {"A99", 8, "A100"},
        {"A101", 8, "A102"},
        {"123", 8, "124"},
        // The number is the whole run of digits, zeros included, and keeps its width.
        {"A109", 8, "A110"},
        {"AB09", 8, "AB10"},
        {"NEWS09", 8, "NEWS10"},
        {"NEWS0009", 8, "NEWS0010"},
        {"CLIP9", 8, "CLIP10"},
        {"A190", 8, "A191"},
        {"NEWS0999", 8, "NEWS1000"},
        {"SPOTNW99", 8, "SPOTN100"},
        {"REC", 8, "REC1"},
        {"SPOTNEWS", 8, "SPOTNEW1"},
        {"SPOTNEW9", 8, "SPOTNE10"},
        {"SPOTNE99", 8, "SPOTN100"},
        {"99", 2, "10"},               // a tail from the first character loses nothing before it
        {"ABCDEFG0", 7, "ABCDEF1"},    // too long already: the character before the number goes
        {Nuls(4) + "  ", 8, ""},
        {"ABC" + Nuls(5), 8, "ABC1"},
        {"X99999999999999999999", 32, "X100000000000000000000"},   // exact beyond 15 digits
        // Lengths count characters: a non-ASCII ID is cut between whole characters.
        {"\xD0\x96\xD0\x96\xD0\x96", 3, "\xD0\x96\xD0\x96" "1"},
        {"\xD0\x96\xD0\x96" "9", 3, "\xD0\x96" "10"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 8, "\xE6\x97\xA5\xE6\x9C\xAC" "1"},
        {"\xC3\x9C\xC3\x9C\xC3\x9C", 3, "\xC3\x9C\xC3\x9C" "1"},   // ÜÜÜ
        // A single-byte server's letter (Ö in a ClipID8 as it came) stays the byte it is.
        {"NEWS\xD6", 8, "NEWS\xD6" "1"},
        {"N\xD6" "W9", 4, "N\xD6" "10"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id + " max " + std::to_string(r.max));
        EXPECT_EQ(IncrementID(r.id, r.max), r.want);
    }
}

TEST(PackServerDate, PacksDayMonthYearLowByteFirst) {
    EXPECT_EQ(PackServerDate(2009, 12, 25), std::string("\x6D\xCE", 2));
    EXPECT_EQ(PackServerDate(1900, 1, 1), std::string("\x80\x08", 2));
    EXPECT_EQ(PackServerDate(2027, 12, 31), std::string("\x7F\xFE", 2));
    struct Row { int y, m, d; };
    const Row bad[] = {{2028, 1, 1}, {1899, 12, 31}, {2020, 0, 1}, {2020, 13, 1}, {2020, 1, 0},
                       {2020, 1, 32}};
    for (const auto& r : bad) {
        SCOPED_TRACE(std::to_string(r.y) + "-" + std::to_string(r.m) + "-" + std::to_string(r.d));
        EXPECT_EQ(PackServerDate(r.y, r.m, r.d), "");
    }
}

TEST(FormatDayTwoDigits, PadsDaysBelowTen) {
    EXPECT_EQ(FormatDayTwoDigits(5), "05");
    EXPECT_EQ(FormatDayTwoDigits(23), "23");
}

TEST(KeyFilters, KeepTheKeysOfIdAndDescriptionFields) {
    struct Row { int key; bool id; bool description; };
    const Row rows[] = {
        {8, true, true},     {9, false, false},   {13, false, false},  {32, true, true},
        {'!', false, true},  {'"', false, false}, {'#', false, true},  {'+', false, true},
        {',', false, false}, {'-', true, true},   {'.', false, true},  {'/', false, true},
        {'0', true, true},   {'9', true, true},   {':', false, true},  {'@', false, true},
        {'A', true, true},   {'Z', true, true},   {'[', false, false}, {'^', false, false},
        {'_', true, true},   {'`', false, false}, {'a', true, true},   {'z', true, true},
        {'{', false, false}, {233, false, false}, {0, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(FilterIDKey(r.key), r.id ? r.key : 0);
        EXPECT_EQ(FilterDescriptionKey(r.key), r.description ? r.key : 0);
    }
}

TEST(UpperCaseIDKey, CapitalisesOnlyAsciiLettersWhenSet) {
    EXPECT_EQ(UpperCaseIDKey('a', true), 'A');
    EXPECT_EQ(UpperCaseIDKey('z', true), 'Z');
    EXPECT_EQ(UpperCaseIDKey('a', false), 'a');
    EXPECT_EQ(UpperCaseIDKey(233, true), 233);
    EXPECT_EQ(FilterIDKey(UpperCaseIDKey(233, true)), 0);
}

}  // namespace
}  // namespace qvx
