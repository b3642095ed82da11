/*
 * Pins down three text conversions: labels to and from decimal byte codes, numbers padded with
 * zeros, and dotted addresses split into four bytes. Encoding is strict in what it produces, while
 * decoding and address reading accept sloppy input within fixed limits. The two byte code
 * directions are tested as a pair, because a label must come back unchanged after being encoded.
 */
#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>

namespace {

using qvx::DecodeByteCodes;
using qvx::EncodeByteCodes;

TEST(ByteCodes, EncodesUtf16LeBytesAsDecimals) {
    struct Row { const char* text; const char* codes; };
    // The last row traced: U+1F3AC splits into the units D83C and DFAC, and with the low byte
    // first that gives 3C D8 AC DF, or 60-216-172-223.
    const Row rows[] = {
        {"A", "65-0"},
        {"Ab", "65-0-98-0"},
        {"\xC3\xA9", "233-0"},                 // é
        {"\xE2\x82\xAC", "172-32"},            // €
        {"", ""},
        {"A1", "65-0-49-0"},
        {"\xF0\x9F\x8E\xAC", "60-216-172-223"},   // a character beyond 16 bits: a surrogate pair
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(EncodeByteCodes(r.text), r.codes);
        // Decoding returns an optional, so the empty row also demands an empty text here and not
        // nullopt.
        EXPECT_EQ(DecodeByteCodes(r.codes), std::string(r.text));
    }
}

TEST(ByteCodes, DecodesWhatOperatorsAndOldFilesHold) {
    struct Row { const char* codes; std::optional<std::string> want; };
    // An empty text and nullopt are different results: the first means codes that form no
    // character, the second a part outside a byte. In the last row 0-216 is the unit D800 without
    // its partner, which becomes U+FFFD, and the A after it is still read.
    const Row rows[] = {
        {"65 - 0", "A"},            // blanks around the parts
        {"65", ""},                 // an odd last byte forms no character
        {"65-0-66", "A"},
        {"Main", ""},               // a plain label: one part reading 0, no character
        {"65--0", "A"},             // an empty part reads 0
        {"65-0-", "A"},
        {"256-0", std::nullopt},    // outside 0..255: not ByteCodes
        {"-1", "\xC4\x80"},         // split at "-": bytes 0 and 1, the character U+0100
        {"65.4-0", "A"},            // rounded to a whole byte
        {"255.5-0", std::nullopt},
        {"0-216-65-0", "\xEF\xBF\xBD" "A"},   // an unpaired surrogate
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.codes);
        EXPECT_EQ(DecodeByteCodes(r.codes), r.want);
    }
}

TEST(ByteCodes, TextOutsideTheCodePageSurvivesTheRoundTrip) {
    const std::string texts[] = {
        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1",   // Greek
        "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",   // Cyrillic
        "\xE4\xB8\xAD\xE6\x96\x87",                           // Chinese
        "Studio 1 \xE2\x80\x93 main",
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t);
        const std::string codes = EncodeByteCodes(t);
        // Digits and "-" are enough for any of these scripts, so the codes stay plain ASCII.
        EXPECT_EQ(codes.find_first_not_of("0123456789-"), std::string::npos);
        EXPECT_EQ(DecodeByteCodes(codes), t);
    }
}

TEST(PadNumber, FillsWithZerosAndNeverCuts) {
    struct Row { long long value; int width; const char* want; };
    // The minus sign counts toward the width: -7 at width 4 gets two zeros, not three.
    const Row rows[] = {
        {7, 4, "0007"}, {123, 3, "123"}, {12345, 3, "12345"}, {0, 3, "000"}, {5, 0, "5"},
        {5, -2, "5"}, {-7, 4, "-007"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.value) + " width " + std::to_string(r.width));
        EXPECT_EQ(qvx::PadNumber(r.value, r.width), r.want);
    }
}

TEST(IpToBytes, GivesFourBytesOrFourZeros) {
    using B = std::array<uint8_t, 4>;
    struct Row { const char* text; B want; };
    const Row rows[] = {
        {"192.168.1.20", {0xC0, 0xA8, 0x01, 0x14}},
        {"10.0.0", {}},
        {"1..2.3", {1, 0, 2, 3}},
        {"300.1.1.1", {}},
        {"255.255.255.255", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"256.0.0.1", {}},
        {"1.2.3.4.", {}},
        {"", {}},
        {" 10 . 1 . 2 . 3 ", {10, 1, 2, 3}},
        {"1.2.3.-1", {}},
        {"1.2.3.4x", {1, 2, 3, 4}},
        {"a.b.c.d", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(qvx::IpToBytes(r.text), r.want);
    }
}

}  // namespace
