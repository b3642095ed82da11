// Tables of the device link's pure parts: deck status flags and texts, router labels and takes,
// the active device's controller line and its test-centre take.
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "device_link/active_device.h"
#include "device_link/router_takes.h"
#include "device_link/vtr_status.h"
#include "router_labels/router_label_lists.h"

using namespace qvx;

namespace {

// Checks literal tables against four groups of functions: deck replies decoded into flags and a
// text, router labels cut to eight characters, take messages built from such labels, and the
// selection of an active device. StatusBytes makes an eleven-byte deck reply that is zero except
// for one byte, so a test can drive a single bit. TestCentre supplies the settings for both
// active-device tests; one passes them straight to TestCenterTake, the other goes through
// ActiveDevice with a site that records what it is sent.
std::string StatusBytes(int byte, int value) {
    std::string s(11, '\0');
    s[static_cast<size_t>(byte)] = static_cast<char>(value);
    return s;
}

}  // namespace

TEST(VTRStatusDecode, EveryFlagComesFromItsOwnBitAndNoOther) {
    // A fresh table for each flag keeps bits of an earlier reply out of the check. The inner loop
    // compares pointers to members, so a decoder that read the wrong byte or bit fails both on the
    // missing flag and on the stray one.
    for (const VTRStatusFlag& f : kVTRStatusFlags) {
        VTRStatusTable t;
        ASSERT_TRUE(t.Decode(1, StatusBytes(f.byte, 1 << f.bit))) << f.name;
        const VTRStatus& s = t.Status(1);
        for (const VTRStatusFlag& g : kVTRStatusFlags) EXPECT_EQ(s.*g.flag, g.flag == f.flag) << f.name << " / " << g.name;
    }
    // Bits the station does not keep set no flag.
    VTRStatusTable t;
    // 0xDE in byte 0 leaves out 0x01 and 0x20, the bits the next test uses for local control and
    // no tape. A flag added to kVTRStatusFlags needs its bit cleared in this literal.
    t.Decode(1, std::string("\xDE\x40\x40\x7C\xA4\x88\x8F\xFF\xFE\xFC\xFC", 11));
    for (const VTRStatusFlag& g : kVTRStatusFlags) EXPECT_FALSE(t.Status(1).*g.flag) << g.name;
    // The raw byte is kept although none of its bits sets a flag, and it reads back as 255, not as
    // the -1 of a signed char.
    EXPECT_EQ(t.LastByte(1, 7), 0xFF);
}

TEST(VTRStatusDecode, TheTextFollowsItsPriority) {
    // Rows with several bits set fix which text wins: 0x0C in byte 1 gives Rewind although it
    // contains Fast Forward's 0x04, and still (0x02 in byte 2) beats reverse (0x04) but loses to
    // stopped. With no bit set the text is Forward.
    struct Row {
        int b0, b1, b2;
        const char* text;
    } rows[] = {
        {0, 0, 0, "Forward"},
        {0, 0, 0x04, "Reverse"},
        {0x01, 0x01, 0, "Playing"},         // playing in local control
        {0, 0x03, 0, "Recording"},          // record and play bits
        {0x20, 0x20, 0, "NO-TAPE"},         // stopped with no tape
        {0x01, 0x20, 0, "Local"},
        {0, 0x20, 0x02, "Stopped"},
        {0, 0, 0x06, "Still"},              // still in reverse
        {0, 0x0C, 0, "Rewind"},
        {0, 0x04, 0, "Fast Forward"},
    };
    for (const Row& r : rows) {
        VTRStatusTable t;
        std::string s(11, '\0');
        s[0] = static_cast<char>(r.b0);
        s[1] = static_cast<char>(r.b1);
        s[2] = static_cast<char>(r.b2);
        t.Decode(3, s);
        EXPECT_EQ(t.Status(3).StatusText, r.text);
    }
}

TEST(VTRStatusDecode, OnlyChangedBytesAreDecodedAndShortRepliesChangeNothing) {
    VTRStatusTable t;
    t.Decode(2, StatusBytes(1, 0x01));
    // Byte 1 repeats its earlier value, so Play has to survive from the first reply while byte 2
    // adds Jog.
    std::string both = StatusBytes(1, 0x01);
    both[2] = 0x10;
    t.Decode(2, both);   // byte 2 alone changed
    EXPECT_TRUE(t.Status(2).Play);
    EXPECT_TRUE(t.Status(2).Jog);
    // A copy, held against the state after the refused reply: ten zero bytes would clear Play and
    // Jog if they were decoded.
    const VTRStatus before = t.Status(2);
    EXPECT_FALSE(t.Decode(2, std::string(10, '\0')));
    EXPECT_EQ(t.Status(2), before);
    // Deck numbers 17 and 0 are refused although the reply has its full eleven bytes.
    EXPECT_FALSE(t.Decode(17, StatusBytes(1, 0x01)));
    EXPECT_FALSE(t.Decode(0, StatusBytes(1, 0x01)));
}

TEST(RouterTakes, LabelsAreCutFromItemTextsAndWrittenOverEightBlanks) {
    // Text inside a leading pair of brackets is the label, trimmed and padded to eight. A lone
    // closing bracket or an empty pair is kept as ordinary text, and a text without brackets is
    // trimmed and cut at eight.
    const std::pair<const char*, const char*> rows[] = {
        {" ( VTR1 )  Tape deck one", "VTR1    "}, {"CAMERA 12", "CAMERA 1"}, {"(X)", "X       "},
        {"A)B", "A)B     "},                    {"", "        "},          {"VTR1", "VTR1    "},
        {"  MON  ", "MON     "},                {"()", "()      "},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(ExtractRouterLabel(in), out) << in;
}

TEST(RouterTakes, TakeTextsFromTheListsCarryTheSourceLevels) {
    // The message is "C ", eight level digits, input and output as four digits each, then two
    // eight-character labels: 2 + 8 + 4 + 4 + 8 + 8 = 34.
    EXPECT_EQ(BuildRouterTakeText("11111111", 7, 12, "VTR1", "MON"), "C 1111111100070012VTR1    MON     ");
    EXPECT_EQ(BuildRouterTakeText("11111111", 7, 12, "VTR1", "MON").size(), 34u);
    RouterLabelTables tables;
    RouterInputRecord* in = tables.Input(2, 1);
    ASSERT_NE(in, nullptr);
    // The number differs from the record's position on purpose: record 1 must go out as 0099, and
    // output record 3 as 0005. Levels 0 and 2 become the first and third digits of 10100000.
    in->Number = 99;
    in->Label = "IN99";
    in->Level[0] = in->Level[2] = true;
    RouterOutputRecord* out = tables.Output(2, 3);
    out->Number = 5;
    out->Label = "MON";
    EXPECT_EQ(BuildRouterTakeFromLists(tables, 2, 1, 3), "C 1010000000990005IN99    MON     ");
    EXPECT_EQ(BuildRouterTakeFromLists(tables, 9, 1, 3), "");
    EXPECT_EQ(BuildRouterTakeFromLists(tables, 2, 2, 3), "");   // record 2 never filled
    EXPECT_EQ(BuildRouterTakeFromLists(tables, 2, 1281, 3), "");
}

namespace {

Settings TestCentre() {
    Settings s;
    s.testCenter.TestCenterAutoEnabled = true;
    s.testCenter.TestCenterRouter = 2;
    s.testCenter.TestCenterOutput = 5;
    s.testCenter.TestCenterOutputName = "MON";
    s.vtrs.VTRLabel[3] = "Deck three";
    s.vtrs.VTRSourceRouter[3] = 2;
    s.vtrs.VTRSourceInput[3] = 99;
    s.vtrs.VTRSourceName[3] = "IN99";
    s.vtrs.VTRSourceRouter[5] = 2;
    s.vtrs.VTRSourceInput[5] = 7;
    s.vtrs.VTRSourceName[5] = "\u00C9CRAN 12";
    s.procs.ProcSdiSourceRouter[1] = 1;
    s.procs.ProcSdiSourceInput[1] = 11;
    s.procs.ProcSdiSourceName[1] = "SDI1";
    s.procs.ProcCmpSourceRouter[1] = 2;
    s.procs.ProcCmpSourceInput[1] = 12;
    s.procs.ProcCmpSourceName[1] = "CMP1";
    s.kv2s.KV2SdiSourceRouter[2] = 2;
    s.kv2s.KV2SdiSourceInput[2] = 21;
    s.kv2s.KV2SdiSourceName[2] = "SDI2";
    s.kv2s.KV2CmpSourceRouter[2] = 2;
    s.kv2s.KV2CmpSourceInput[2] = 22;
    s.kv2s.KV2CmpSourceName[2] = "CMP2";
    s.channels.ChannelLabel[4] = "A label of twenty ch";
    s.channels.ChannelSourceRouter[4] = 2;
    s.channels.ChannelSourceInput[4] = 1234;
    s.channels.ChannelSourceName[4] = " ( SV4 )  Server four";
    s.routers.RTRLabel[2] = "RTR";
    return s;
}

}  // namespace

TEST(ActiveDevice, TestCentreTakesByKind) {
    Settings s = TestCentre();
    struct Row {
        int kind, index;
        const char* take;
    } rows[] = {
        {2, 3, "C 1111111100990005IN99    MON     "},
        {2, 5, "C 1111111100070005\xC9" "CRAN 12MON     "},   // one byte a character
        {4, 1, "C 1111111100120005CMP1    MON     "},   // the SDI source is on another router
        {5, 2, "C 1111111100210005SDI2    MON     "},   // both on it: SDI wins
        {1, 4, "C 1111111112340005SV4     MON     "},
        {3, 2, ""},                                     // a router is never routed
        {2, 4, ""},                                     // source on router 0
        {6, 1, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(TestCenterTake(s, r.kind, r.index), r.take) << r.kind << "/" << r.index;
    // Accented names go out one byte a character, cut after their eighth character.
    s.vtrs.VTRSourceName[3] = "CAM\u00C9RA 12";
    // The source name has nine characters but ten bytes in UTF-8, so it must be converted before
    // it is cut; the other order would lose the "1". The output name's five characters get three
    // blanks.
    s.testCenter.TestCenterOutputName = "R\u00C9GIE";
    EXPECT_EQ(TestCenterTake(s, 2, 3), "C 1111111100990005CAM\xC9RA 1R\xC9GIE   ");
    EXPECT_EQ(TestCenterTake(s, 2, 3).size(), 34u);
    // A negative input or output (a hand-edited QVX.INI) names nothing on the router: no take.
    s.vtrs.VTRSourceInput[3] = -5;
    EXPECT_EQ(TestCenterTake(s, 2, 3), "");
    s.vtrs.VTRSourceInput[3] = 99;
    s.testCenter.TestCenterOutput = -1;
    EXPECT_EQ(TestCenterTake(s, 2, 3), "");
    // Each value is put back before the next one is spoilt, so every empty take has a single
    // cause.
    s.testCenter.TestCenterOutput = 5;
    s.vtrs.VTRSourceRouter[3] = 1;
    EXPECT_EQ(TestCenterTake(s, 2, 3), "");
    s.vtrs.VTRSourceRouter[3] = 2;
    s.testCenter.TestCenterAutoEnabled = false;
    EXPECT_EQ(TestCenterTake(s, 2, 3), "");
}

TEST(ActiveDevice, SelectingWritesTheControllerAndSendsATakeEveryTime) {
    Settings s = TestCentre();
    // Stands in for the station: it records controller lines and takes in call order, and lends
    // out its knob state so that the test can read what the selection wrote there.
    struct Site : ActiveDeviceSite {
        std::vector<std::string> lines;
        std::vector<std::pair<int, std::string>> takes;
        void UpdateSearchKnobDisplay(const std::string& l) override { lines.push_back(l); }
        void SendRouterTake(int r, const std::string& t) override { takes.emplace_back(r, t); }
        SearchKnobState* SearchKnobController() override { return &knob; }
        SearchKnobState knob;
    } site;
    ActiveDevice a(s, site);
    std::vector<std::string>& lines = site.lines;
    std::vector<std::pair<int, std::string>>& takes = site.takes;
    site.knob.LastDisplay = "old";
    a.SelectActiveDevice(2, 3);
    ASSERT_EQ(lines.size(), 1u);
    // The explicit length 2 keeps the zero byte, which would otherwise end the string. After these
    // two bytes come sixteen characters of label, padded here and cut from twenty in the next
    // selection.
    EXPECT_EQ(lines[0], std::string("\xA0\x00", 2) + "Deck three      ");
    EXPECT_EQ(site.knob.DeviceKind, 2);
    EXPECT_EQ(site.knob.Device, 3);
    EXPECT_EQ(site.knob.LastDisplay, "");
    a.SelectActiveDevice(1, 4);
    EXPECT_EQ(lines[1], std::string("\xA0\x00", 2) + "A label of twent");
    // Selecting the same deck again must send its take again, identical to the first.
    a.SelectActiveDevice(2, 3);
    ASSERT_EQ(takes.size(), 3u);
    EXPECT_EQ(takes[0], takes[2]);
    EXPECT_EQ(takes[0].first, 2);
    a.SelectActiveDevice(3, 2);   // the router take panel: controller only
    EXPECT_EQ(takes.size(), 3u);
    EXPECT_EQ(site.knob.DeviceKind, 3);
    EXPECT_EQ(lines.back(), std::string("\xA0\x00", 2) + "RTR             ");
}
