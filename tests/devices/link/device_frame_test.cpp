/*
 * Pins the byte layouts of the device frame and processing-amplifier code against literal hex,
 * with no station, socket or clock. The first tests cover the outgoing frame: address parsing,
 * checksum, escaping and its reversal. The later ones cover what travels inside frames: key and
 * knob payloads going out, lamp blocks and setting replies coming back. Most tests walk a table of
 * rows, each under a SCOPED_TRACE so that a failure names its row.
 */
#include <gtest/gtest.h>

#include <string>

#include "device_link/device_frame.h"
#include "devices/procamp/procamp_protocol.h"
#include "tests/support/byte_text.h"

using namespace qvx;

namespace {

using qvx_test::Hex;
using qvx_test::Bytes;

}  // namespace

TEST(DeviceFrame, BuildsFramesByteExactWithChecksumAndStuffing) {
    struct Row {
        const char* what;
        int unit, tag;
        std::string payload;
        const char* want;
    };
    // Layout before escaping: 55, four address bytes, 32 32, unit, tag, 00, payload length,
    // payload, two-byte checksum high byte first, AA. The checksum sums the unescaped bytes after
    // the 55: in the first row 50+57+20+1C+32+32+03+00+00+02+21+10 = 017D. Escaping comes
    // afterwards and leaves the length alone, so the key-pad row still says 03 although its 55
    // takes two bytes. In the display poll the sum is 0255, whose low byte must itself go out as
    // F0 01.
    const Row rows[] = {
        {"luma read, nothing to stuff", 3, 0, Bytes({0x21, 0x10}),
         "55 50 57 20 1C 32 32 03 00 00 02 21 10 01 7D AA"},
        {"display poll: parameter and checksum low byte escaped", 12, 0, Bytes({0xF0, 0x10}),
         "55 50 57 20 1C 32 32 0C 00 00 02 F0 03 10 02 F0 01 AA"},
        {"key-pad lock: its code travels as F0 01", 1, 0, Bytes({0x55, 0x01, 0x01}),
         "55 50 57 20 1C 32 32 01 00 00 03 F0 01 01 01 01 A2 AA"},
        {"a tag of 0xAA is escaped like any byte", 1, 0xAA, Bytes({0x21, 0x10}),
         "55 50 57 20 1C 32 32 01 F0 02 00 02 21 10 02 25 AA"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A named, non-const string, made anew for each row, because the builder trims the number
        // in place.
        std::string dcn = "5057201C";
        EXPECT_EQ(Hex(BuildDcnFrame(dcn, r.unit, r.payload, r.tag)), r.want);
    }
}

TEST(DeviceFrame, TakesOnlyEightDigitDcnNumbersAndKeepsThemTrimmed) {
    struct Row {
        const char* stored;
        bool framed;
        const char* kept;
    };
    // A refused number yields an empty frame but is still trimmed: three spaces come back as an
    // empty string.
    const Row rows[] = {
        {"5057201C", true, "5057201C"},   {" 5057201C ", true, "5057201C"}, {"5057201", false, "5057201"},
        {"5057201C0", false, "5057201C0"}, {"", false, ""},                {"   ", false, ""},
        // Counted in characters: seven with an accented letter are eight bytes, eight are nine.
        {"505720\u00c9", false, "505720\u00c9"}, {"5057201\u00c9", true, "5057201\u00c9"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("'") + r.stored + "'");
        std::string dcn = r.stored;
        EXPECT_EQ(!BuildDcnFrame(dcn, 1, Bytes({0x21, 0x10}), 0).empty(), r.framed);
        EXPECT_EQ(dcn, r.kept);
    }
    // The destination bytes of the default address, and pairs that are not hexadecimal.
    EXPECT_EQ(ParseDcnNumber("5057201C"), (DcnAddress{0x50, 0x57, 0x20, 0x1C}));
    // A pair is read up to its first character that is not a hex digit: "G1" and "zz" give 00,
    // while "1G" gives 01.
    EXPECT_EQ(ParseDcnNumber("0aG1zz1G"), (DcnAddress{0x0A, 0x00, 0x00, 0x01}));
    EXPECT_EQ(ParseDcnNumber("5057201\u00c9"), (DcnAddress{0x50, 0x57, 0x20, 0x01}));
}

TEST(DeviceFrame, UnstuffsEscapesOnceLeftToRight) {
    struct Row {
        std::string in;
        std::string want;
    };
    // Decoding must be a single pass. In the first row F0 03 becomes F0, and looking again at the
    // F0 01 this leaves would wrongly produce 55.
    const Row rows[] = {
        {Bytes({0xF0, 0x03, 0x01}), Bytes({0xF0, 0x01})},   // an escaped F0 before 01 is not a 55
        {Bytes({0xF0, 0x01, 0xF0, 0x02}), Bytes({0x55, 0xAA})},
        {Bytes({0xF0, 0x07}), Bytes({0xF0, 0x07})},          // not an escape: kept
        {Bytes({0x11, 0xF0}), Bytes({0x11, 0xF0})},          // a trailing F0 is kept
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Hex(r.in));
        EXPECT_EQ(Hex(UnstuffFrameBytes(r.in)), Hex(r.want));
    }
    // The round trip covers every byte value, including 55, AA and F0, which the stuffing expands
    // to two bytes.
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(UnstuffFrameBytes(StuffFrameBytes(all)), all);
}

// Payloads have a fixed 19 bytes: F5 02, the count 10 (16 bytes follow), then the data. The fourth
// byte carries the hold: 0, 1 or 2. Keys set one bit in a mask, so key 3 is 04 and key 1 is 01 in
// the tenth byte, while key 8 is 20 in the ninth.
TEST(FrontPanelKeys, KeyAndKnobPayloads) {
    // "Take" released within 2 s; "Default" held 2 s and 5 s; one knob step each way.
    EXPECT_EQ(Hex(ProcKeyPayload(8, KeyHold::Press)),
              "F5 02 10 00 00 00 00 00 20 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(ProcKeyPayload(3, KeyHold::Held2s)),
              "F5 02 10 01 00 00 00 00 00 04 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(ProcKeyPayload(3, KeyHold::Held5s)),
              "F5 02 10 02 00 00 00 00 00 04 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(ProcKeyPayload(1, KeyHold::Press)),
              "F5 02 10 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00");
    // After the 80 the knob step is a signed 32-bit number, low byte first, so -1 is FF FF FF FF.
    EXPECT_EQ(Hex(FrontPanelKnobPayload(1)), "F5 02 10 00 00 00 00 00 00 00 80 01 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(FrontPanelKnobPayload(-1)), "F5 02 10 00 00 00 00 00 00 00 80 FF FF FF FF 00 00 00 00");
    // Keys are numbered 1 to 20; a number just outside either end gives no payload.
    EXPECT_EQ(ProcKeyPayload(0, KeyHold::Press), "");
    EXPECT_EQ(ProcKeyPayload(21, KeyHold::Press), "");
}

TEST(ProcLamps, LampBlockBitsLightTheirLampsAndKeys) {
    struct Row {
        const char* what;
        std::string block;
        std::vector<int> lamps;
        std::vector<int> keys;
    };
    // Builds a 16-byte block with a single byte set. The byte number counts from 1, as in the row
    // names, hence the subtraction.
    const auto block = [](int byte, int v) {
        std::string b(16, '\0');
        b[static_cast<size_t>(byte - 1)] = static_cast<char>(v);
        return b;
    };
    // The lists are sets, so their order means nothing. The 0xFF rows fix which lamps or keys a
    // byte reaches, not which bit lights which; the rows with few bits narrow that down.
    const Row rows[] = {
        {"Genlock and EDH", block(3, 0x18), {1, 2}, {}},
        {"byte 1 all", block(1, 0xFF), {13, 14, 19, 20, 21, 22, 23, 24}, {}},
        {"byte 2 all", block(2, 0xFF), {7, 8, 9, 10, 15, 16, 17, 18}, {}},
        {"byte 3 all", block(3, 0xFF), {1, 2, 3, 4, 5, 6, 11, 12}, {}},
        {"Enter's light", block(7, 0x40), {}, {1}},
        {"bit 7 of byte 7 lights nothing", block(7, 0x80), {}, {}},
        {"byte 4 lights nothing", block(4, 0xFF), {}, {}},
        {"bytes 8..16 light nothing", std::string(7, '\0') + std::string(9, '\xFF'), {}, {}},
        {"byte 5 all", block(5, 0xFF), {}, {13, 14, 15, 16, 17, 18, 19, 20}},
        {"byte 6 all", block(6, 0xFF), {}, {5, 6, 7, 8, 9, 10, 11, 12}},
        {"byte 7 all", block(7, 0xFF), {}, {1, 2, 3, 4}},
        {"Memory, Luma and Hue", block(5, 0x80 | 0x40 | 0x20), {}, {14, 13, 19}},
        {"Audio In and Video In", block(6, 0x81), {}, {6, 5}},
        {"a short block: the missing bytes light nothing", std::string(1, '\x01'), {13}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const ProcLampState s = DecodeProcLampBlock(r.block);
        // Checks the unlit lamps too, so a bit that lights an extra one fails. Numbering starts at
        // 1, and entry 0 is not examined.
        for (int n = 1; n <= kProcLamps; ++n) {
            const bool want = std::find(r.lamps.begin(), r.lamps.end(), n) != r.lamps.end();
            EXPECT_EQ(s.lamp[static_cast<size_t>(n)], want) << "lamp " << n;
        }
        for (int n = 1; n <= kProcKeys; ++n) {
            const bool want = std::find(r.keys.begin(), r.keys.end(), n) != r.keys.end();
            EXPECT_EQ(s.key[static_cast<size_t>(n)], want) << "key " << n;
        }
    }
    // Colours: EDH red, both AFV lamps yellow, the rest green.
    for (int n = 1; n <= kProcLamps; ++n) {
        const LampColour want = n == 2 ? LampColour::Red : (n == 18 || n == 24) ? LampColour::Yellow : LampColour::Green;
        EXPECT_EQ(ProcLamps()[static_cast<size_t>(n)].colour, want) << n;
    }
}

TEST(ProcSettingReplies, RouteByParameterAndReplyKind) {
    // Wraps a payload in an unescaped reply header, where the address bytes follow the 32 32
    // instead of preceding it. The length is one byte, so a payload must stay within 255 bytes.
    const auto reply = [](std::string payload) {
        std::string f = Bytes({0x55, 0x32, 0x32, 0x03, 0x0D, 0x50, 0x57, 0x20, 0x1C, 0x00});
        f.push_back(static_cast<char>(payload.size()));
        return ReadDeviceFrame(f + payload);   // cut after the payload: nothing past it is read
    };
    struct Row {
        const char* what;
        std::string payload;
        std::vector<std::pair<ProcSetting, int>> want;   // -999: no value
    };
    // The payload's second byte tells the reply kind: 21 brings one value, 22 a count and then the
    // values. So 71 22 02 12 34 gives Delay2A 0x12 and Delay2B 0x34. Switches come out as 0 or -1
    // whatever the nonzero byte, and 0x90 stays 144 rather than turning negative. A truncated
    // reply still names its settings, without values for the missing bytes.
    const Row rows[] = {
        {"luma", Bytes({0x21, 0x21, 0x90}), {{ProcSetting::Luma, 0x90}}},
        {"noise reduction 5 is on", Bytes({0x4E, 0x21, 0x05}), {{ProcSetting::NoiseReduction, -1}}},
        {"KelvoLink 0 is off", Bytes({0x8A, 0x21, 0x00}), {{ProcSetting::KelvoLink, 0}}},
        {"the AGC by the code it is read with", Bytes({0xB9, 0x21, 0x01}), {{ProcSetting::VideoAgc, -1}}},
        {"0xBA is no setting", Bytes({0xBA, 0x21, 0x01}), {}},
        {"audio 2 delay", Bytes({0x71, 0x22, 0x02, 0x12, 0x34}), {{ProcSetting::Delay2A, 0x12}, {ProcSetting::Delay2B, 0x34}}},
        {"a delay cut short", Bytes({0x64, 0x22, 0x02, 0x07}), {{ProcSetting::Delay1A, 7}, {ProcSetting::Delay1B, -999}}},
        {"a one-byte reply to a delay is nothing", Bytes({0x64, 0x21, 0x07}), {}},
        {"gain without its value", Bytes({0x74, 0x21}), {{ProcSetting::Gain2Right, -999}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const ProcSettingReply got = DecodeProcSettingReply(reply(r.payload));
        // Stops the test on a wrong count, since the loop below indexes both lists together.
        ASSERT_EQ(got.items.size(), r.want.size());
        for (size_t i = 0; i < r.want.size(); ++i) {
            EXPECT_EQ(got.items[i].setting, r.want[i].first);
            EXPECT_EQ(got.items[i].value.value_or(-999), r.want[i].second);
        }
    }
}
