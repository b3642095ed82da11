// UTF-8 in memory and the forms it takes: UTF-16, UTF-16LE bytes and characters at positions.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "text/code_page.h"

namespace {

TEST(TextConversions, Utf16AndCharacterPositions) {
    EXPECT_EQ(qvx::Utf8ToUtf16LeBytes("A\xC3\xA9"), std::string("A\0\xE9\0", 4));
    EXPECT_EQ(qvx::Utf16LeBytesToUtf8(std::string("A\0\xE9\0\x41", 5)), "A\xC3\xA9");
    EXPECT_EQ(qvx::Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(qvx::Mid("12:34:56;07", 4, 2), "34");
    EXPECT_EQ(qvx::Mid("12", 4, 2), "");
    EXPECT_EQ(qvx::Mid("\xC3\xA9t\xC3\xA9", 2, 2), "t\xC3\xA9");
    EXPECT_EQ(qvx::CharCount("\xC3\xA9t\xC3\xA9"), 3u);
    EXPECT_EQ(qvx::Trim("  a b  "), "a b");
    EXPECT_EQ(qvx::Trim("   "), "");
    EXPECT_EQ(qvx::Utf8ToWindows1252("\xE2\x82\xAC"), "\x80");
}

TEST(Utf8, MalformedBytesAreOneReplacementCharacterEach) {
    struct Row { const char* in; std::u32string chars; };
    const Row rows[] = {
        {"a\xC3", U"a\uFFFD"},                    // a cut sequence
        {"\x80z", U"\uFFFDz"},                    // a stray continuation byte
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // an overlong "/"
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xF0\x9F\x8E\xAC", U"\U0001F3AC"},       // a whole four-byte character
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(qvx::ToChars(r.in), r.chars);
        EXPECT_EQ(qvx::CharCount(r.in), r.chars.size());
    }
}

}  // namespace
