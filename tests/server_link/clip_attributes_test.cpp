// The clip attribute writer: the CF 44 field block, the CF CC text attributes on extended-ID
// domains (as bytes, and as UTF-16 on Unicode domains), and the time-code mode byte.
#include "server_link/clip_attributes.h"

#include <gtest/gtest.h>

#include "core/text_utils.h"
#include "tests/server_link/decoder_test_station.h"
#include "server_link/link_records.h"
#include "server_link/server_datagram.h"

namespace qvx {
namespace {

// Builds blocks from one sample clip and compares them byte by byte, then sends the same
// attributes through a simulated server and reads back what its clip holds. Sample gives a filled
// set that each test alters, and Attributes picks the text attributes out of a result so that
// their numbers, texts and order can be compared. The ID is one constant because it is both the
// bytes expected in the blocks and the key of the simulated clip; its explicit length keeps the
// NULs, which a plain literal would lose.
const std::string kId = std::string("NEWS\0\0\0\0", 8);

// The values reach the edges: the description has blanks to trim, the type is longer than its five
// places, and a user, title or user field of "<QVX>" gets no text attribute, while the empty third
// user field does.
ClipAttributes Sample() {
    ClipAttributes a;
    a.id = kId;
    a.start_timecode = "10:20:30;15";
    a.kill_date = "03/15/2004";
    a.description = "  Evening news  ";
    a.agency = "ACME";
    a.type = "SPOTLONG";
    a.source = "Orvik #3-QVX_MAN";
    a.user = "<QVX>";
    a.department = "Sports";
    a.title = "<QVX>";
    a.user_fields[0] = "one";
    a.user_fields[1] = "<QVX>";
    a.user_fields[2] = "";
    a.user_fields[3] = "four";
    return a;
}

TEST(ClipAttributeBlocks, FieldBlockCarriesWhatIsGiven) {
    const ClipAttributeBlocks out = BuildClipAttributeBlocks(Sample(), false, false, "Mara");
    ASSERT_EQ(out.blocks.size(), 1u);   // no text attributes without extended IDs
    const std::string& b = out.blocks[0];
    // The head takes 11 bytes: 2 of command, 8 of ID and 1 of mask. The fields take 59: 4 for the
    // start, 8 zeros, 2 for the kill date, 25 for the description, 15 for the agency and 5 for the
    // type.
    ASSERT_EQ(b.size(), 70u);
    EXPECT_EQ(b.substr(0, 2), Bytes({0xCF, 0x44}));
    EXPECT_EQ(b.substr(2, 8), kId);
    // Bit 1 stands for the start, 8 for the kill date, 16 and 32 for description and agency, 64
    // for the type. The cast matters once a byte passes 127, where a signed char would turn
    // negative.
    EXPECT_EQ(static_cast<uint8_t>(b[10]), 1 + 8 + 16 + 32 + 64);
    const std::string f = b.substr(11);
    // The time code goes out frames first: 10:20:30;15 becomes 15, 30, 20, 10.
    EXPECT_EQ(f.substr(0, 4), Bytes({0x15, 0x30, 0x20, 0x10}));   // BCD, no drop-frame bit
    EXPECT_EQ(f.substr(4, 8), std::string(8, '\0'));
    // Day from bit 11 up, month from bit 7, years since 1900 in the low seven bits: 15 March 2004
    // is 30720 + 384 + 104 = 31208, or 0x79E8, sent as E8 79.
    const int word = 15 * 2048 + 3 * 128 + 104;
    EXPECT_EQ(f.substr(12, 2), Bytes({word & 0xFF, word >> 8}));
    EXPECT_EQ(f.substr(14, 25), std::string("Evening news") + std::string(13, '\0'));
    EXPECT_EQ(f.substr(39, 15), std::string("ACME") + std::string(11, '\0'));
    EXPECT_EQ(f.substr(54, 5), "SPOTL");   // a 7-character type fills its 5 places
    EXPECT_FALSE(out.kill_date_refused);
}

TEST(ClipAttributeBlocks, MaskFollowsTheFieldsGiven) {
    struct Row { const char* name; bool tc, kill, desc, agency, type; bool extended; int mask; };
    const Row rows[] = {
        {"nothing given", false, false, false, false, false, false, 0},
        {"start only", true, false, false, false, false, false, 1},
        {"description and agency", false, false, true, true, false, false, 48},
        {"extended: description and agency are attributes", true, true, true, true, true, true, 1 + 8 + 64},
        {"extended: nothing for the block", false, false, true, true, false, true, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ClipAttributes a = Sample();
        // Blanks alone count as not given, just as an empty text does.
        if (!r.tc) a.start_timecode = "  ";
        if (!r.kill) a.kill_date = "";
        if (!r.desc) a.description = " ";
        if (!r.agency) a.agency = "";
        if (!r.type) a.type = "";
        const ClipAttributeBlocks out = BuildClipAttributeBlocks(a, r.extended, false, "Mara");
        // With an empty mask the field block is left out altogether. On an extended domain the
        // list still holds text attributes then, so the first two bytes decide, not the list being
        // non-empty.
        const bool has_block = !out.blocks.empty() && out.blocks[0].substr(0, 2) == Bytes({0xCF, 0x44});
        EXPECT_EQ(has_block, r.mask != 0);
        if (has_block) EXPECT_EQ(static_cast<uint8_t>(out.blocks[0][10]), r.mask);
    }
}

// The attribute number and text of each CF CC block.
std::vector<std::pair<int, std::string>> Attributes(const std::vector<std::string>& blocks) {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& b : blocks) {
        // Steps over the field block and the text-encoding block, which have no attribute number.
        if (b.substr(0, 2) != Bytes({0xCF, 0xCC})) continue;
        // The count covers what follows it: 8 bytes of ID, 1 of attribute number and the text, so
        // the text's length plus 9.
        EXPECT_EQ(static_cast<size_t>(static_cast<uint8_t>(b[2])), b.size() - 3);   // count byte
        EXPECT_EQ(b.substr(3, 8), kId);
        out.emplace_back(static_cast<uint8_t>(b[11]), b.substr(12));
    }
    return out;
}

TEST(ClipAttributeBlocks, ExtendedDomainsWriteTextAttributesInTheStationsOrder) {
    ClipAttributes a = Sample();
    // Ten characters over the limit of 120, to show the cut.
    a.description = std::string(130, 'd');
    // Of these 35 characters the first 19 arrive, and the suffix after the dash goes with the
    // rest.
    a.source = "A very long channel label-QVX_CRASH";
    const ClipAttributeBlocks out = BuildClipAttributeBlocks(a, true, false, "Mara");
    const auto attrs = Attributes(out.blocks);
    const std::vector<std::pair<int, std::string>> want = {
        {7, "Mara"}, {12, std::string(120, 'd')}, {13, "ACME"}, {1, "A very long channel"},
        {8, "Sports"}, {14, "one"}, {16, ""}, {17, "four"}};
    EXPECT_EQ(attrs, want);
    EXPECT_EQ(static_cast<uint8_t>(out.blocks[2][2]), 129);   // attribute 12: 120 + 9
    EXPECT_EQ(out.blocks[0].substr(0, 2), Bytes({0xCF, 0x44}));
    // One field block and the eight attributes listed above.
    EXPECT_EQ(out.blocks.size(), 9u);   // no text-encoding block on a byte domain

    // An empty description and agency are still written (count byte 9); a user text is written
    // after the user name and stays.
    a.description = "";
    a.agency = "";
    a.user = "Night shift";
    const auto attrs2 = Attributes(BuildClipAttributeBlocks(a, true, false, "").blocks);
    ASSERT_GE(attrs2.size(), 5u);
    EXPECT_EQ(attrs2[0], (std::pair<int, std::string>{7, ""}));
    EXPECT_EQ(attrs2[1], (std::pair<int, std::string>{12, ""}));
    // Number 7 occurs twice in this list, so the order of the blocks decides which text the clip
    // ends with.
    EXPECT_EQ(attrs2[4], (std::pair<int, std::string>{7, "Night shift"}));
}

TEST(ClipAttributeBlocks, UnicodeDomainsSendTheTextEncodingBlockBeforeTheAttributes) {
    const ClipAttributeBlocks out = BuildClipAttributeBlocks(Sample(), true, true, "Mara");
    ASSERT_GE(out.blocks.size(), 3u);
    EXPECT_EQ(out.blocks[0].substr(0, 2), Bytes({0xCF, 0x44}));
    EXPECT_EQ(out.blocks[1], Bytes({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2}));
    EXPECT_EQ(out.blocks[2].substr(0, 2), Bytes({0xCF, 0xCC}));
    // Texts are cut by characters, not bytes.
    ClipAttributes a = Sample();
    a.agency = "Ägence Öffentlich ÜBER";   // 22 characters
    const auto attrs = Attributes(BuildClipAttributeBlocks(a, true, true, "").blocks);
    // Fifteen characters, though 17 bytes in UTF-8. The built block still holds UTF-8;
    // BlockForWire converts it later.
    EXPECT_EQ(attrs[2].second, "Ägence Öffentli");
}

// A description of 120 characters goes whole whatever their UTF-8 length: as 120 UTF-16 units on a
// Unicode domain, as 120 Windows-1252 bytes on a byte domain.
TEST(ClipAttributeBlocks, LongTextsAreCutByCharactersOnTheWire) {
    std::string cjk, euro;
    for (int i = 0; i < 130; ++i) cjk += "\u65E5", euro += "\u20AC";
    // Both letters take three bytes in UTF-8, so 120 of them are 360 bytes, more than a count byte
    // can hold. On the wire they shrink to 240 or 120 bytes, and with the 9 for ID and number the
    // count is 249 or 129.
    struct Case {
        const char* name;
        std::string text;
        bool unicode;
        size_t wire_text_bytes;
    };
    for (const Case& c : {Case{"UTF-16", cjk, true, 240}, Case{"Windows-1252", euro, false, 120}}) {
        SCOPED_TRACE(c.name);
        ClipAttributes a = Sample();
        a.description = c.text;
        const ClipAttributeBlocks out = BuildClipAttributeBlocks(a, true, c.unicode, "");
        EXPECT_TRUE(out.refused.empty());
        std::optional<std::string> wire;
        for (const std::string& b : out.blocks)
            if (b.substr(0, 2) == Bytes({0xCF, 0xCC}) && b.size() > 11 && b[11] == 12) wire = BlockForWire(b, c.unicode);
        ASSERT_TRUE(wire.has_value());
        EXPECT_EQ(static_cast<size_t>(static_cast<uint8_t>((*wire)[2])), c.wire_text_bytes + 9);
        // The count leaves out the two command bytes and itself, hence 12 here against 9 above.
        EXPECT_EQ(wire->size(), 12 + c.wire_text_bytes);
    }
}

TEST(ClipAttributeBlocks, ABadKillDateIsLeftOutAndReportedNotTheWholeWrite) {
    struct Row { const char* kill; bool refused; };
    // The year has seven bits counted from 1900, so 1900 and 2027 are the outermost years
    // accepted.
    const Row rows[] = {{"31/31/2026", true}, {"tomorrow", true}, {"01/01/2030", true},   // past 2027
                        {"12/31/2027", false}, {"1/1/1900", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kill);
        ClipAttributes a = Sample();
        a.kill_date = r.kill;
        const ClipAttributeBlocks out = BuildClipAttributeBlocks(a, false, false, "");
        EXPECT_EQ(out.kill_date_refused, r.refused);
        ASSERT_EQ(out.blocks.size(), 1u);
        // A refused date costs only its own mask bit, 8; the other fields stay.
        EXPECT_EQ(static_cast<uint8_t>(out.blocks[0][10]), r.refused ? 1 + 16 + 32 + 64 : 1 + 8 + 16 + 32 + 64);
    }
}

TEST(MapTimecodeMode, ServerModeBytes) {
    // Numbers outside the known modes, such as 6 and -1, give the same byte as mode 0.
    const std::pair<int, int> rows[] = {{0, 8}, {1, 0}, {2, 8}, {3, 2}, {4, 4}, {5, 1}, {6, 8}, {-1, 8}};
    for (const auto& [mode, byte] : rows) {
        SCOPED_TRACE(mode);
        // The result is one byte long in each row, so mode 1 gives a single NUL and not an empty
        // string.
        EXPECT_EQ(MapTimecodeMode(mode), std::string(1, static_cast<char>(byte)));
    }
}

// End to end: the attributes reach the simulated server's clip, in both text forms.
TEST(WriteClipAttributes, TheServersClipTakesTheAttributes) {
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "Unicode domain" : "byte domain");
        DecoderStation t;
        t.Serve(2).domain = 3;
        t.config.domains[3].unicode = unicode;
        t.Start();
        LinkRecords::Domain(t.link, 3)->ExtendedIDs = true;
        t.sim.options().clips[kId] = SimClip{};
        ClipAttributes a = Sample();
        a.department = "Sport é";
        const ClipAttributeBlocks out = t.decoders.WriteClipAttributes(2, a);
        EXPECT_FALSE(out.kill_date_refused);
        t.Advance(1000);
        const SimClip& clip = t.sim.options().clips[kId];
        // The simulation counts the field block and each text attribute, but not the text-encoding
        // block that a Unicode domain adds.
        EXPECT_EQ(clip.attribute_writes, static_cast<int>(out.blocks.size()) - (unicode ? 1 : 0));
        EXPECT_EQ(clip.type, "SPOTL");
        // 10:20:30 is 37230 seconds; at 30 frames each, plus 15, that makes 1116915.
        EXPECT_EQ(clip.som_frames, ((10LL * 60 + 20) * 60 + 30) * 30 + 15);
        EXPECT_EQ(clip.description, std::string(25, '\0'));   // an attribute on these domains
        const std::string department = clip.attributes.count(8) ? clip.attributes.at(8) : "<none>";
        // Windows-1252 on the wire of a byte domain, UTF-16 on a Unicode one; never UTF-8.
        EXPECT_EQ(department, unicode ? Utf8ToUtf16LeBytes("Sport é") : std::string("Sport \xE9"));
        EXPECT_EQ(clip.attributes.at(1), "Orvik #3-QVX_MAN");   // attribute 1 is never converted
        EXPECT_EQ(t.Sim(2).UnicodeMode(), unicode);
    }
}

TEST(WriteClipAttributes, ABadKillDateIsLogged) {
    DecoderStation t;
    t.Serve(2);
    t.Start();
    t.sim.options().clips[kId] = SimClip{};
    ClipAttributes a = Sample();
    // February has no 30th, so the date is refused although each number looks possible by itself.
    a.kill_date = "02/30/2026";
    EXPECT_TRUE(t.decoders.WriteClipAttributes(2, a).kill_date_refused);
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_NE(t.log[0].find("02/30/2026"), std::string::npos);
    EXPECT_NE(t.log[0].find("NEWS"), std::string::npos);
    t.Advance(500);
    EXPECT_EQ(t.sim.options().clips[kId].type, "SPOTL");   // the rest was written
    EXPECT_EQ(t.sim.options().clips[kId].kill_date, 0);
}

}  // namespace
}  // namespace qvx
