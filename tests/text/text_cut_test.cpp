// The one cut of a text to a length: whole characters, counted as the domain the text goes to
// counts them.
#include "text/text_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kCyrillic = "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8";   // Новости, 7 characters
const std::string kCjk = "\xE9\x80\x9F\xE5\xA0\xB1";                                          // 速報, 2 characters
const std::string kUmlaut = "\xC3\x96";                                                        // Ö

TEST(CutToChars, KeepsWholeCharacters) {
    struct Row { const char* what; std::string text; size_t max; std::string want; };
    const Row rows[] = {
        {"ascii, longer", "SPOTNEWSXY", 8, "SPOTNEWS"},
        {"ascii, shorter", "NEWS", 8, "NEWS"},
        {"nothing kept", "NEWS", 0, ""},
        {"cyrillic", kCyrillic, 4, kCyrillic.substr(0, 8)},
        {"cyrillic, whole", kCyrillic, 7, kCyrillic},
        {"cjk", kCjk + kCjk, 3, kCjk + kCjk.substr(0, 3)},
        {"umlaut", "SPOTNEW" + kUmlaut + "S", 8, "SPOTNEW" + kUmlaut},
        // A byte of no UTF-8 sequence (a single-byte server's Ö) is a character of its own.
        {"stray byte", "AB\xD6" "CD", 3, "AB\xD6"},
        {"stray continuation", "A\x96\x96" "B", 2, "A\x96"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(qvx::CutToChars(r.text, r.max), r.want);
    }
}

TEST(CutToBytes, NeverEndsInsideACharacter) {
    struct Row { const char* what; std::string text; size_t max; std::string want; };
    const Row rows[] = {
        {"ascii", "SPOTNEWSXY", 8, "SPOTNEWS"},
        {"ascii, shorter", "NEWS", 8, "NEWS"},
        {"umlaut across the end", "SPOTNEW" + kUmlaut, 8, "SPOTNEW"},
        {"umlaut within", "SPOTNE" + kUmlaut + "S", 8, "SPOTNE" + kUmlaut},
        {"cyrillic", kCyrillic, 8, kCyrillic.substr(0, 8)},
        {"cyrillic, odd room", kCyrillic, 7, kCyrillic.substr(0, 6)},
        {"cjk", kCjk + kCjk, 8, kCjk},
        {"cjk, no room", kCjk, 2, ""},
        {"stray bytes", "SPOTNEW\xD6\xDC", 8, "SPOTNEW\xD6"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(qvx::CutToBytes(r.text, r.max), r.want);
    }
}

TEST(CutId, MeasuresByTheDomainsKind) {
    // An 8-byte domain counts the bytes of the ClipID8, the others characters.
    EXPECT_EQ(qvx::IdLength("SPOTNEW" + kUmlaut, qvx::IdMeasure::Bytes), 9u);
    EXPECT_EQ(qvx::IdLength("SPOTNEW" + kUmlaut, qvx::IdMeasure::Characters), 8u);
    EXPECT_EQ(qvx::CutId("SPOTNEW" + kUmlaut, 8, qvx::IdMeasure::Bytes), "SPOTNEW");
    EXPECT_EQ(qvx::CutId("SPOTNEW" + kUmlaut, 8, qvx::IdMeasure::Characters), "SPOTNEW" + kUmlaut);
}

}  // namespace
