// Every router protocol's command for the takes its routers are known to accept, byte for byte,
// through the device server's own protocol table; and the takes a protocol cannot carry, which
// must never reach the router as some other crosspoint.
#include <gtest/gtest.h>

#include "core/device_link_protocol.h"
#include "device_server/device_server_log.h"
#include "device_server/router_protocols.h"
#include "device_server/router_take_builders.h"
#include "platform/clock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/byte_text.h"

using namespace brindle;

namespace {

using qvx_test::Bytes;

// The bytes are read as unsigned char because a negative char would widen to FFFFFFxx and overrun
// the two digits. buf holds exactly two digits, a blank and the terminating zero.
std::string Hex(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

// A take with the levels given as 1-based numbers.
std::string Take(std::initializer_list<int> levels, int source, int destination, std::string source_label = "SRC",
                 std::string destination_label = "DST") {
    qvx::RouterTake t;
    // The level must lie between 1 and 8, as nothing here checks the index.
    for (int l : levels) t.levels[static_cast<size_t>(l - 1)] = true;
    t.source = source;
    t.destination = destination;
    t.source_label = std::move(source_label);
    t.destination_label = std::move(destination_label);
    // Going through BuildRouterTake gives the text form a datagram carries, with labels cut or
    // padded to eight characters. Takes with negative or odd number fields are written by hand in
    // the tests instead.
    return qvx::BuildRouterTake(t);
}

const std::initializer_list<int> kAll = {1, 2, 3, 4, 5, 6, 7, 8};

struct Case {
    const char* what;
    int position;
    std::string take;
    std::string want;   // "" = nothing is sent
};

// The log is built from the clock and the folder, so those two must stay declared before it. A new
// fixture for each test also means a new folder, so a test reads back just its own log lines.
class RouterTakes : public ::testing::Test {
protected:
    qvx_test::TempFolder home;
    platform::ManualClock clock;
    DeviceServerLog log{clock, home.str()};
    const RouterTakeTable& builders = kRouterTakeTable;

    // Both sides are compared as hex, so a failure shows control bytes readably. A refused take
    // must still report its builder as present: refusal and missing builder are different results.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const TranslatedTake t = TranslateRouterTake(c.position, c.take, builders, log);
            EXPECT_FALSE(t.builder_missing);
            EXPECT_EQ(Hex(t.bytes), Hex(c.want));
            // Whatever is refused says why; whatever is sent has no refusal.
            EXPECT_EQ(RouterTakeRefusal(c.position, c.take).empty(), !c.want.empty() || c.position == 6 ||
                                                                        c.position == 21);
        }
    }
};

}  // namespace

// ES Bus and Sony end in the byte that brings the sum after the leading 02 to a multiple of 256.
// For the first case 07 + 42 + 02 + 05 + 0C = 5C, so A4 follows; a sum of 524 is 20C, whose low
// byte 0C gives F4.
TEST_F(RouterTakes, ByteCoded) {
    // ES Bus carries a single level number: levels 2 and 3 go out as 02, and no level as 01.
    // NVision sends source and destination in two bytes each, 300 as 01 2C, and ends in the plain
    // sum from FE on. VideoQuip's bytes do not depend on the destination, so 77 appears nowhere.
    Check({
        {"ES Bus levels 2,3", 11, Take({2, 3}, 5, 12), Bytes({0x02, 0x07, 0x42, 0x00, 0x02, 0x00, 0x05, 0x00, 0x0C, 0xA4})},
        {"ES Bus no level, 0 sent as 1", 11, Take({}, 0, 1), Bytes({0x02, 0x07, 0x42, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0xB4})},
        {"ES Bus sum 524", 11, Take({1}, 200, 250), Bytes({0x02, 0x07, 0x42, 0x00, 0x01, 0x00, 0xC8, 0x00, 0xFA, 0xF4})},
        {"ES Bus destination 256", 11, Take({1}, 5, 256), ""},
        {"Sony", 5, Take({1}, 5, 12), Bytes({0x02, 0x06, 0x31, 0x01, 0x01, 0x22, 0x05, 0x0C, 0x94})},
        {"Sony source 256", 5, Take({1}, 256, 12), ""},
        {"NVision", 12, Take({}, 300, 12), Bytes({0xFF, 0xFE, 0x00, 0xF0, 0x00, 0x05, 0x20, 0x01, 0x2C, 0x00, 0x0C, 0x4C})},
        {"NVision 9999", 12, Take({}, 9999, 9999), Bytes({0xFF, 0xFE, 0x00, 0xF0, 0x00, 0x05, 0x20, 0x27, 0x0F, 0x27, 0x0F, 0x7F})},
        {"VideoQuip", 14, Take(kAll, 3, 77), Bytes({0xA1, 0x03, 0x03})},
        {"VideoQuip source 11", 14, Take({1}, 11, 1), ""},
        {"VideoQuip source 0", 14, Take({1}, 0, 1), ""},
    });
}

// A frame runs from 10 02 to 10 03, so a 10 inside it is sent twice, yet counts once in the
// checksum: 02 + 10 + 00 + 0B + 04 + 05 = 26, giving DA. Each selected level gets a frame of its
// own, which is why a take without levels sends nothing.
TEST_F(RouterTakes, ProBel) {
    // Numbers go out less 1 and split by 128. Destination 300 is 299 = 2 x 128 + 2B and source 200
    // is 199 = 1 x 128 + 47, so the multiplier byte is 21. 1024 gives 7 and 7F, the largest that
    // fits. Position 16 has no multiplier and keeps its checksum to seven bits: 02 + 0B + 04 = 11
    // gives EF, sent as 6F.
    Check({
        {"matrix 1 level 1: the 10 is doubled", 4, Take({1}, 5, 12),
         Bytes({0x10, 0x02, 0x02, 0x10, 0x10, 0x00, 0x0B, 0x04, 0x05, 0xDA, 0x10, 0x03})},
        {"matrix 0 level 3", 13, Take({3}, 5, 12), Bytes({0x10, 0x02, 0x02, 0x02, 0x00, 0x0B, 0x04, 0x05, 0xE8, 0x10, 0x03})},
        {"checksum 00", 13, Take({1}, 123, 128), Bytes({0x10, 0x02, 0x02, 0x00, 0x00, 0x7F, 0x7A, 0x05, 0x00, 0x10, 0x03})},
        {"multiplier", 4, Take({4}, 200, 300), Bytes({0x10, 0x02, 0x02, 0x13, 0x21, 0x2B, 0x47, 0x05, 0x53, 0x10, 0x03})},
        {"levels 1 and 2 joined", 4, Take({1, 2}, 5, 12),
         Bytes({0x10, 0x02, 0x02, 0x10, 0x10, 0x00, 0x0B, 0x04, 0x05, 0xDA, 0x10, 0x03,
            0x10, 0x02, 0x02, 0x11, 0x00, 0x0B, 0x04, 0x05, 0xD9, 0x10, 0x03})},
        {"last input and output", 13, Take({1}, 1024, 1024), Bytes({0x10, 0x02, 0x02, 0x00, 0x77, 0x7F, 0x7F, 0x05, 0x84, 0x10, 0x03})},
        {"source 1025 would fold into the destination", 4, Take({1}, 1025, 12), ""},
        {"destination 1025 would fold onto 897", 4, Take({1}, 5, 1025), ""},
        {"no level", 4, Take({}, 5, 12), ""},
        {"02", 16, Take({}, 5, 12), Bytes({0xFF, 0x02, 0x00, 0x0B, 0x04, 0x6F})},
        {"02 checksum 00", 16, Take({}, 1, 127), Bytes({0xFF, 0x02, 0x00, 0x7E, 0x00, 0x00})},
        {"02 source 128", 16, Take({}, 128, 1), Bytes({0xFF, 0x02, 0x00, 0x00, 0x7F, 0x7F})},
        {"02 source 130 would reach input 2", 16, Take({}, 130, 1), ""},
        {"02 destination 129", 16, Take({}, 1, 129), ""},
        // A negative number (a hand-made datagram) names no crosspoint; clamped, it took input or output 1.
        {"negative source", 4, "C 10000000  -50012SRC     DST     ", ""},
        {"02 negative destination", 16, "C 100000000005  -3SRC     DST     ", ""},
    });
}

// Utah packs the levels into two bytes on top of 40, levels 1 to 4 in the first: 1 and 2 give 43
// 40, 5 and 8 give 40 49. Three digits each follow for source and destination, less 1 except in
// the zero-based form. AVS-1 sends 47 40 whatever the levels, and its last byte is the
// exclusive-or of the rest with 20 added.
TEST_F(RouterTakes, DecimalText) {
    const std::string cr = "\r", crlf = "\r\n";
    // BTS and PESA put the destination first. PESA has one source field per level, 000 where the
    // level is not selected, and a checksum of two characters, each 30 plus half a byte: 3B
    // becomes "3;". Hundreds above nine turn into a letter, so 1005 is "A05".
    Check({
        {"Utah", 3, Take({1, 2}, 5, 12), Bytes({0x01, 0x43, 0x40}) + "004011" + cr},
        {"Utah zero based", 18, Take({1, 2}, 5, 12), Bytes({0x01, 0x43, 0x40}) + "005012" + cr},
        {"Utah all levels", 3, Take(kAll, 5, 12), Bytes({0x01, 0x4F, 0x4F}) + "004011" + cr},
        {"Utah levels 5 and 8", 3, Take({5, 8}, 1, 1000), Bytes({0x01, 0x40, 0x49}) + "000999" + cr},
        {"Utah destination 1001 has no field", 3, Take({1}, 5, 1001), ""},
        {"Utah source 0 would be 00-1", 3, Take({1}, 0, 12), ""},
        {"Utah zero based 0", 18, Take({1}, 0, 999), Bytes({0x01, 0x41, 0x40}) + "000999" + cr},
        {"Utah zero based 1000", 18, Take({1}, 1000, 5), ""},
        {"Utah AVS-1", 19, Take({1}, 5, 12), Bytes({0x01, 0x47, 0x40, 0x30, 0x30, 0x34, 0x30, 0x31, 0x31, 0x22})},
        {"Utah AVS-1 first input and output", 19, Take({}, 0, 1), Bytes({0x01, 0x47, 0x40, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x26})},
        {"Utah AVS-1 1001", 19, Take({}, 1001, 1), ""},
        {"Utah AVS-1 negative source", 19, "C 10000000  -50012SRC     DST     ", ""},
        {"BTS", 8, Take({1}, 5, 12), "ZS011004" + cr},
        {"BTS source 0", 8, Take({1}, 0, 12), ""},
        {"PESA 4", 9, Take({1, 3}, 5, 12), "H012005000005000" + std::string("25") + crlf},
        {"PESA 6", 10, Take({1, 2, 3, 4, 5, 6}, 5, 12), "H012005005005005005005" + std::string("59") + crlf},
        {"PESA 4 checksum 3B", 9, Take({4}, 777, 77), "H077000000000777" + std::string("3;") + crlf},
        {"PESA 4 levels 5..8 not sent", 9, Take({5, 6, 7, 8}, 5, 12), "H012000000000000" + std::string("1;") + crlf},
        {"PESA ten hundreds", 9, Take({1}, 1005, 1099), "HA99A05000000000" + std::string("51") + crlf},
        {"PESA 1234 would be taken for 1034", 9, Take({1}, 1005, 1234), ""},
        // A negative number would go out with its minus sign ("00-5"): refused.
        {"Utah zero based negative source", 18, "C 10000000  -50012SRC     DST     ", ""},
        {"BTS negative destination", 8, "C 100000000005  -3SRC     DST     ", ""},
        {"PESA negative source", 9, "C 10000000  -50012SRC     DST     ", ""},
    });
}

// Tarsel writes levels from 0 and both numbers less 1 in hexadecimal without padding: 300 becomes
// 12B. Evertz sends its numbers as given, with V for level 1 and A to G for levels 2 to 8. The GVG
// checksum brings the sum after the leading 01 to a multiple of 256, written as two hex digits.
TEST_F(RouterTakes, TextWithHexLettersOrLabels) {
    // Image sends the destination label once and the source label five times, in capitals and
    // padded to seven characters, hence the refusal of eight. Its four hex digits are the sum of
    // the bytes after 16 up to and including 03. The literals are split after a hex escape so that
    // a following digit is not read into it.
    Check({
        {"Tarsel", 1, Take({1, 2}, 5, 12), "@ X:01/B,4\r"},
        {"Tarsel no level", 1, Take({}, 1, 300), "@ X:/12B,0\r"},
        {"Tarsel all levels", 1, Take(kAll, 1, 16), "@ X:01234567/F,0\r"},
        {"Tarsel source 0 goes as FFFF", 1, Take(kAll, 0, 16), "@ X:01234567/F,FFFF\r"},
        {"Tarsel destination 0 goes as FFFF", 1, Take({1}, 5, 0), "@ X:0/FFFF,4\r"},
        {"Tarsel negative source", 1, "C 10000000  -50012SRC     DST     ", ""},
        {"Evertz", 15, Take({1, 2}, 5, 12), ".SVA12,5\r"},
        {"Evertz 16", 20, Take({1, 2}, 5, 12), ".SVAHIJKLMNOPQ12,5\r"},
        {"Evertz all", 15, Take(kAll, 0, 9999), ".SVABCDEFG9999,0\r"},
        {"Evertz negative source", 15, "C 10000000  -50012SRC     DST     ", ""},
        {"GVG native", 17, Take({}, 5, 12), "\x01N0TI\t000B\t00043D\x04"},
        {"GVG native source 0 goes as FFFF", 17, Take({}, 0, 12), "\x01N0TI\t000B\tFFFFE9\x04"},
        {"GVG native negative destination", 17, "C 000000000005  -3SRC     DST     ", ""},
        // "7E4" reads 70000: four hexadecimal digits would carry 69999 as 116F, output 4464.
        {"GVG native destination past four hex digits", 17, "C 0000000000057E4 SRC     DST     ", ""},
        {"GVG native source past four hex digits", 17, "C 000000001E5 0012SRC     DST     ", ""},
        {"Tarsel past four hex digits keeps every digit", 1, "C 100000000005 7E4SRC     DST     ", "@ X:0/1116F,4\r"},
        {"GVG 7000", 7, Take({}, 1, 1, "CAM 1", "MON 3"), "\x01N0TD\tMON 3\tCAM 179\x04"},
        {"Image", 2, Take({}, 1, 1, "Cam 1", "mon 3"),
         "\x16" "31\x02" "6,MON 3  ,CAM 1  ,CAM 1  ,CAM 1  ,CAM 1  ,CAM 1  \x03" "0A0E\r"},
        {"Image accented labels (one Windows-1252 byte a letter)", 2, Take({}, 1, 1, "Cam\xe9ra", "\x9aoa"),
         "\x16" "31\x02" "6,\x8aOA    ,CAM\xc9RA ,CAM\xc9RA ,CAM\xc9RA ,CAM\xc9RA ,CAM\xc9RA \x03" "0EC2\r"},
        {"Image 8-character label", 2, Take({}, 1, 1, "CAMERA12", "MON 3"), ""},
    });
    // A refused Tarsel take writes no empty "Tarsel Router: " line; the sent ones are logged.
    const std::string text = qvx_test::ReadBytes(home / "Brindle_20260101.TXT");
    EXPECT_EQ(text.find("Tarsel Router: \r\n"), std::string::npos) << text;
    // The command's own carriage return is logged too, so it stands in front of the line ending.
    EXPECT_NE(text.find("Tarsel Router: @ X:01234567/F,FFFF\r\r\n"), std::string::npos) << text;
}

TEST_F(RouterTakes, EveryPositionOfTheTable) {
    // One take through all 21 positions: every protocol with a builder sends something, ZVK and
    // Ross NK nothing, and nothing outside the table.
    const std::string take = Take({1, 3}, 5, 12, "CAM 1", "MON 3");
    // The loop runs one step past both ends, 0 and 22, to cover positions outside the table.
    // Source 5, destination 12 and the short labels stay within the limits of the protocols, so an
    // empty result cannot be a refusal.
    for (int p = 0; p <= kRouterProtocols + 1; ++p) {
        SCOPED_TRACE(p);
        const TranslatedTake t = TranslateRouterTake(p, take, builders, log);
        EXPECT_FALSE(t.builder_missing);
        const bool sends = p >= 1 && p <= kRouterProtocols && p != kProtocolZvk && p != kProtocolRossNk;
        EXPECT_EQ(!t.bytes.empty(), sends) << Hex(t.bytes);
    }
    const std::string text = qvx_test::ReadBytes(home / "Brindle_20260101.TXT");
    EXPECT_NE(text.find(" Tarsel Router: @ X:02/B,4\r\r\n"), std::string::npos) << text;
}

// Four characters can spell a number no router counts to ("9E99"): no protocol that numbers its
// crosspoints takes one for it (read as 0 it went to the first input), and the refusal says why;
// the protocols that take by labels (and VideoQuip, which reads no destination) still send.
TEST_F(RouterTakes, ANumberFieldNoRouterCountsToTakesNoCrosspoint) {
    // After "C " and eight levels the source field holds "9E99" and the destination 12; the next
    // take has them the other way round, with "1E99". Take cannot produce these, as it starts from
    // integers.
    const std::string bad_source = "C 111111119E990012SRC     DST     ";
    const std::string bad_destination = "C 1111111100051E99SRC     DST     ";
    // Positions 2 and 7 are left out because they send labels, 6 and 21 because they send nothing.
    for (int position : {1, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        for (const std::string& take : {bad_source, bad_destination}) {
            if (position == 14 && take == bad_destination) continue;   // VideoQuip has no destination
            SCOPED_TRACE(std::to_string(position) + " " + take);
            EXPECT_EQ(Hex(TranslateRouterTake(position, take, builders, log).bytes), "");
            // The wording is shared by these protocols, so a change to it must be made here as
            // well.
            EXPECT_EQ(RouterTakeRefusal(position, take), "a source or destination number no router counts to");
        }
    }
    // The bad number is harmless to a protocol that does not read that field, so refusing here
    // would block a take the router can carry.
    EXPECT_NE(TranslateRouterTake(2, bad_source, builders, log).bytes, "");
    EXPECT_NE(TranslateRouterTake(7, bad_source, builders, log).bytes, "");
    EXPECT_NE(TranslateRouterTake(14, bad_destination, builders, log).bytes, "");
    // Leading blanks are ordinary padding and must not count as a bad number.
    EXPECT_EQ(qvx::ReadRouterTake("C 11111111  120012").source, 12);
}
