/*
 * Checks how a command block becomes a datagram for the server and how its text is encoded on the
 * way. BuildChannelHeader makes four bytes and advances a sequence counter that the caller keeps;
 * BuildServerDatagram then puts a codec byte and the block behind them. Text inside a block is
 * converted separately, and its count byte is rewritten to match. ConvertBlockForUnicode shortens
 * or substitutes what does not fit, whereas BlockForWire returns nothing when a text cannot be
 * encoded.
 */
#include "server_link/server_datagram.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/byte_text.h"

namespace qvx {
namespace {

using qvx_test::Bytes;

// The counter is advanced before its digit is used, so a counter starting at 0 sends '1' first. It
// must outlive the single call for the digits to move on.
TEST(BuildChannelHeader, SequenceDigitRollsOneToNineThenZero) {
    int sequence = 0;
    std::string digits;
    for (int i = 0; i < 11; ++i) digits += BuildChannelHeader('1', 5, 0, sequence)[3];
    EXPECT_EQ(digits, "12345678901");
}

TEST(BuildChannelHeader, CarriesStationAddressTagAndChannel) {
    int sequence = 0;
    // The arguments run channel, then tag, but the bytes run tag, then channel. The unequal values
    // 96 and 200 would expose a swap.
    EXPECT_EQ(BuildChannelHeader('7', 96, 200, sequence), Bytes({0x37, 200, 96, '1'}));
}

TEST(NormaliseStationAddress, OnlyOneCharacterIsAnAddress) {
    struct Row { const char* setting; char want; };
    // Surrounding spaces are dropped first, and whatever is then not one character falls back to
    // '1'. The doubled \xC3\xA9 row shows that this is a default and not the first character,
    // which "12" alone could not tell. The last row is a letter the code page lacks.
    const Row rows[] = {{"7", '7'}, {" 7 ", '7'}, {"12", '1'}, {"", '1'}, {"   ", '1'}, {"A", 'A'},
                       // One character of the file's code page, however many bytes it takes here.
                       {"\xC3\xA9", '\xE9'}, {"\xE2\x82\xAC", '\x80'}, {"\xC3\xA9\xC3\xA9", '1'},
                       {"\xD0\x96", '1'}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.setting);
        EXPECT_EQ(NormaliseStationAddress(r.setting), r.want);
    }
}

TEST(BuildServerDatagram, StatusRequestForChannelTwelveIsTheDocumentedEightBytes) {
    int sequence = 0;
    const std::string header = BuildChannelHeader('1', 12, 0, sequence);
    EXPECT_EQ(BuildServerDatagram(header, 1, Bytes({0x61, 0x20, 0x0B})),
              Bytes({0x31, 0x00, 0x0C, 0x31, 0x00, 0x61, 0x20, 0x0B}));
}

TEST(BuildServerDatagram, CodecByteIsCodecNumberLessOne) {
    struct Row { int codec; int want; };
    // Values outside the byte are held at its ends: codec 0 gives 0 instead of wrapping to 255,
    // and 300 gives 255 instead of 299 wrapped to 43.
    const Row rows[] = {{1, 0}, {4, 3}, {8, 7}, {0, 0}, {300, 255}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.codec);
        EXPECT_EQ(static_cast<uint8_t>(BuildServerDatagram(Bytes({'1', 0, 0, '1'}), r.codec, "")[4]), r.want);
    }
}

// The job index the reply side hands on (the job conversation's ServerJobOfTag reads the tag
// ranges themselves: tests/automation/job_replies_test.cpp).
TEST(JobIndexOfTag, IsTheTagLessTenFromElevenOn) {
    struct Row { int tag; int job_index; };
    // Tags up to 10 share index 0, so a tag below ten never gives a negative index.
    const Row rows[] = {{0, 0},    {9, 0},     {10, 0},   {11, 1},
                        {110, 100}, {111, 101}, {255, 245}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tag);
        EXPECT_EQ(JobIndexOfTag(r.tag), r.job_index);
    }
}

TEST(ConvertBlockForUnicode, TextPartsOfTheFourBlockKindsBecomeUtf16) {
    struct Row { const char* name; std::string in; std::string want; };
    const std::string id8 = "ABCDEFGH";
    // The third byte counts the fixed part plus the text, and only the text doubles. Clip creation
    // goes from 10 + 1 = 0x0B to 10 + 2 = 0x0C. The two UTF-8 bytes C3 A9 become the one unit E9
    // 00, so that count stays 2. A malformed byte becomes U+FFFD, sent low byte first as FD FF.
    const Row rows[] = {
        {"long ID lookup", Bytes({0xCF, 0xC4, 0x02, 'A', 'B'}),
         Bytes({0xCF, 0xC4, 0x04, 'A', 0, 'B', 0})},
        {"clip creation keeps 10 bytes",
         Bytes({0xCF, 0xC2, 0x0B, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 'X'}),
         Bytes({0xCF, 0xC2, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 'X', 0})},
        {"CF CA keeps the 8-byte ID", Bytes({0xCF, 0xCA, 0x09}) + id8 + "Z",
         Bytes({0xCF, 0xCA, 0x0A}) + id8 + Bytes({'Z', 0})},
        {"text attribute 7", Bytes({0xCF, 0xCC, 0x0A}) + id8 + Bytes({7, 'Q'}),
         Bytes({0xCF, 0xCC, 0x0B}) + id8 + Bytes({7, 'Q', 0})},
        {"attribute 10 is not text", Bytes({0xCF, 0xCC, 0x0A}) + id8 + Bytes({10, 'Q'}),
         Bytes({0xCF, 0xCC, 0x0A}) + id8 + Bytes({10, 'Q'})},
        {"attribute 18 is not text", Bytes({0xCF, 0xCC, 0x0A}) + id8 + Bytes({18, 'Q'}),
         Bytes({0xCF, 0xCC, 0x0A}) + id8 + Bytes({18, 'Q'})},
        {"other blocks unchanged", Bytes({0x61, 0x20, 0x0B}), Bytes({0x61, 0x20, 0x0B})},
        {"UTF-8 text", Bytes({0xCF, 0xC4, 0x02, 0xC3, 0xA9}), Bytes({0xCF, 0xC4, 0x02, 0xE9, 0})},
        {"malformed UTF-8", Bytes({0xCF, 0xC4, 0x01, 0x80}), Bytes({0xCF, 0xC4, 0x02, 0xFD, 0xFF})},
        {"too short for its fixed part", Bytes({0xCF, 0xC2, 0x03, 1, 2}),
         Bytes({0xCF, 0xC2, 0x03, 1, 2})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ConvertBlockForUnicode(r.in), r.want);
    }
}

TEST(ConvertBlockForUnicode, CountByteNeverOverflows) {
    // 200 letters would need 400 bytes, more than the count byte can state. The text is cut at
    // 254, not 255, because an odd count would split a two-byte unit.
    const std::string block = Bytes({0xCF, 0xC4, 200}) + std::string(200, 'x');
    const std::string out = ConvertBlockForUnicode(block);
    EXPECT_EQ(static_cast<uint8_t>(out[2]), 254);   // 127 whole characters
    EXPECT_EQ(out.size(), 3u + 254u);
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

TEST(BlockForWire, TextsGoAsWindows1252OrUtf16AndAreRefusedWhenTheyCannot) {
    const auto b = [](std::initializer_list<int> head, std::string_view text) {
        std::string s;
        for (int v : head) s.push_back(static_cast<char>(v));
        return s + std::string(text);
    };
    // The explicit length keeps the six padding zeros, which a bare literal would lose at the
    // first one.
    const std::string id = std::string("AB\0\0\0\0\0\0", 8);
    struct Row {
        const char* what;
        std::string in;
        bool unicode;
        std::optional<std::string> want;
    };
    // "Café" is five bytes in UTF-8, four in Windows-1252 and eight in UTF-16, hence the counts 5,
    // 4 and 8; with the ID and attribute number in front, 15 becomes 13. The literal after "\x0C"
    // is separate because C, a and f are hex digits and would otherwise join the escape.
    const Row rows[] = {
        {"long-ID lookup, byte domain", b({0xCF, 0xC4, 5}, "Café"), false, b({0xCF, 0xC4, 4}, "Caf\xE9")},
        {"long-ID lookup, Unicode domain", b({0xCF, 0xC4, 5}, "Café"), true,
         b({0xCF, 0xC4, 8}, std::string("C\0a\0f\0\xE9\0", 8))},
        {"attribute 12, byte domain", b({0xCF, 0xCC, 15}, id + "\x0C" "Café"), false,
         b({0xCF, 0xCC, 13}, id + "\x0C" "Caf\xE9")},
        {"source attribute stays single-byte on a Unicode domain", b({0xCF, 0xCC, 15}, id + "\x01" "Café"), true,
         b({0xCF, 0xCC, 13}, id + "\x01" "Caf\xE9")},
        {"euro sign is in the code page", b({0xCF, 0xCA, 11}, id + "€"), false, b({0xCF, 0xCA, 9}, id + "\x80")},
        {"Greek on a byte domain", b({0xCF, 0xC4, 2}, "Ω"), false, std::nullopt},
        {"Greek in the source attribute of a Unicode domain", b({0xCF, 0xCC, 11}, id + "\x01" "Ω"), true, std::nullopt},
        {"Greek as UTF-16", b({0xCF, 0xC4, 2}, "Ω"), true, b({0xCF, 0xC4, 2}, "\xA9\x03")},
        {"a block without text", b({0x28, 0x31}, id), false, b({0x28, 0x31}, id)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(BlockForWire(r.in, r.unicode), r.want);
    }
}

}  // namespace
}  // namespace qvx
