// The code page of the station's files: every byte survives the trip through display text, a
// text the code page cannot hold is refused where it must be, and letters fold as the settings
// files' names match.
#include "text/code_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(Windows1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(qvx::Utf8ToWindows1252(qvx::Windows1252ToUtf8(all)), all);
}

TEST(Windows1252, ExactConversionRefusesWhatTheCodePageLacks) {
    const struct { const char* in; std::optional<std::string> want; } rows[] = {
        {"Café", std::string("Caf\xE9")},
        {"€ Œ ž", std::string("\x80 \x8C \x9E")},
        {"plain?", std::string("plain?")},   // a real "?" is not a lost letter
        {"", std::string()},
        {"Ωmega", std::nullopt},
        {"漢", std::nullopt},
        {"\xC3", std::nullopt},   // not UTF-8
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(qvx::Utf8ToWindows1252Exact(r.in), r.want);
    }
}

TEST(Windows1252, LettersFoldWithinTheCodePage) {
    // Capitals A..Z, the accented capitals (without the multiplication sign) and the four
    // capitals of 0x80..0x9F fold to their small letters; every other byte stays.
    for (int b = 0; b < 256; ++b) {
        int want = b;
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) want = b + 32;
        if (b == 0x8A) want = 0x9A;   // Š
        if (b == 0x8C) want = 0x9C;   // Œ
        if (b == 0x8E) want = 0x9E;   // Ž
        if (b == 0x9F) want = 0xFF;   // Ÿ
        SCOPED_TRACE(b);
        EXPECT_EQ(qvx::FoldWindows1252Byte(static_cast<uint8_t>(b)), want);
    }
    EXPECT_EQ(qvx::FoldWindows1252("G\xC9N\xC9RAL \x8A"), "g\xE9n\xE9ral \x9A");
}

}  // namespace
