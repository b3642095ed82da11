// The ID conversations end to end against the simulator, block by block: each table is the
// sequence of blocks sent (with their tags) and replies received on a channel; each test then
// checks the variables, messages and log lines the conversation leaves. Domain 1 has 8-byte IDs;
// domain 2 long IDs on a Unicode server (40-character IDs, so extended too); domain 3 long IDs of
// up to 20 characters without Unicode.
#include <gtest/gtest.h>

#include "tests/server_link/conversation_station.h"

namespace qvx {
namespace {

using Lines = std::vector<std::string>;

const std::string kAck = Bytes({0x10, 0x01});
const std::string kUnicode = Bytes({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2});
const std::string kStatusRequest = Bytes({0x61, 0x20, 0x0B});

std::string Cmd(int a, int b) { return Bytes({a, b}); }

// The clip information block the simulator sends for a clip (94 bytes, NTSC).
std::string InfoBlock(const std::string& family8, uint16_t subclips = 0, int format = 3) {
    std::string b(94, '\0');
    b.replace(0, 8, family8);
    b[8] = static_cast<char>(format);
    b[28] = static_cast<char>(subclips >> 8);
    b[29] = static_cast<char>(subclips & 0xFF);
    return b;
}
std::string Info(const std::string& family8, uint16_t subclips = 0, int format = 3) {
    return Cmd(0xDF, 0x5F) + InfoBlock(family8, subclips, format);
}

std::string Utf16(std::string_view ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// CF C4 with a long ID as the Unicode sender puts it on the wire.
std::string LookupWire(std::string_view name, bool unicode) {
    const std::string text = unicode ? Utf16(name) : std::string(name);
    return Cmd(0xCF, 0xC4) + static_cast<char>(text.size()) + text;
}
// ... and as a window queues it.
std::string Lookup(std::string_view name) { return Cmd(0xCF, 0xC4) + static_cast<char>(name.size()) + std::string(name); }

// The lines from the first one that equals `first`.
Lines From(const Lines& lines, const std::string& first) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == first) return Lines(lines.begin() + static_cast<long>(i), lines.end());
    return {};
}

std::string Joined(const Lines& lines) {
    std::string s;
    for (const auto& l : lines) s += "  " + l + "\n";
    return s;
}

#define EXPECT_CONVERSATION(got, want) EXPECT_EQ(Joined(got), Joined(want))

SimClip Clip(std::string long_id = "", bool protect = false, std::string family = "") {
    SimClip c;
    c.long_id = std::move(long_id);
    c.protect = protect;
    c.family = std::move(family);
    return c;
}

// --- Domain lists ---------------------------------------------------------------------------------

TEST(DomainList, FullLoadOnAnEightByteDomainStoresEveryClipWithItsStatus) {
    ConversationStation t;
    t.config.domains[1].logging = true;
    t.Catalogue(1).AddClip(Id8("AAA"), Clip("", true));
    t.Catalogue(1).AddClip(Id8("BBB"));
    t.Catalogue(1).AddClip(Id8("BB1"), Clip("", false, Id8("BBB")));
    t.StartAndSettle();

    const Lines want = {
        Tx(0, Cmd(0xC0, 0xC3)),                 Rx(0, Bytes({0xD1, 0xC3, 8})),
        Tx(0, Bytes({0xC1, 0xC7, 0x00})),       Rx(0, Bytes({0xD8, 0xC7, 0, 0, 0, 0, 0, 0, 0, 0})),
        Tx(2, Bytes({0xC4, 0xB1, 0, 0, 0, 2})), Rx(2, Bytes({0xDF, 0xB1, 10}) + "SIM 3.00.0"),
        Tx(1, Bytes({0xC1, 0x4C, 0x01})),       Rx(1, Cmd(0xD8, 0x4C) + Id8("AAA")),
        Tx(1, Cmd(0xC8, 0x4A) + Id8("AAA")),    Rx(1, Info(Id8("AAA"))),
        Tx(1, Cmd(0xC8, 0x84) + Id8("AAA")),    Rx(1, Bytes({0xD2, 0x84, 0x00, 0x01})),
        Tx(1, Cmd(0xC0, 0x4D)),                 Rx(1, Cmd(0xD8, 0x4D) + Id8("BB1")),
        Tx(1, Cmd(0xC8, 0x4A) + Id8("BB1")),    Rx(1, Info(Id8("BBB"))),
        Tx(1, Cmd(0xC8, 0x84) + Id8("BB1")),    Rx(1, Bytes({0xD2, 0x84, 0x00, 0x00})),
        Tx(1, Cmd(0xC0, 0x4D)),                 Rx(1, Cmd(0xD8, 0x4D) + Id8("BBB")),
        Tx(1, Cmd(0xC8, 0x4A) + Id8("BBB")),    Rx(1, Info(Id8("BBB"), 1)),
        Tx(1, Cmd(0xC8, 0x84) + Id8("BBB")),    Rx(1, Bytes({0xD2, 0x84, 0x00, 0x00})),
        Tx(1, Cmd(0xC0, 0x4D)),                 Rx(1, Cmd(0xD0, 0x4D)),
    };
    EXPECT_CONVERSATION(From(t.Exchanges(1), want[0]), want);

    ASSERT_EQ(t.stored.size(), 3u);
    EXPECT_EQ(t.stored[0].second.ID, Id8("AAA"));
    EXPECT_EQ(t.stored[0].second.IDTypeFlags, 1);        // the status word: protected
    EXPECT_TRUE(t.stored[0].second.OwnParent);
    EXPECT_EQ(t.stored[1].second.FamilyID, Id8("BBB"));
    EXPECT_FALSE(t.stored[1].second.OwnParent);
    EXPECT_EQ(t.stored[2].second.InfoBlock, InfoBlock(Id8("BBB"), 1));
    const ServerDomain& d = *t.link.Domain(1);
    EXPECT_EQ(d.ListElectionCount, 200);
    EXPECT_EQ(d.MaxIDLength, 8);
    EXPECT_FALSE(d.LongIDs);
    EXPECT_FALSE(d.ListInProgress);
    EXPECT_EQ(t.conv.ListProgress(1)->Value, 2);          // the next-ID replies are counted
    EXPECT_EQ(t.log, (Lines{"Loaded ID's on domain  1 =  2"}));
    EXPECT_EQ(t.events, (Lines{"menuSetOrvik", "refresh 1", "timeMB 1"}));
}

TEST(DomainList, LongIdDomainLoadsLongIdsAndLogsItsProgress) {
    ConversationStation t;
    t.config.domains[3].logging = true;
    t.Catalogue(3).AddClip(Id8("P1"), Clip("Promo one"));
    t.Catalogue(3).AddClip(Id8("P2"), Clip("Promo two"));
    t.StartAndSettle();

    const Lines want = {
        Tx(21, Bytes({0xC1, 0x4C, 0x21})),   Rx(21, Bytes({0xDF, 0x4C, 17}) + Id8("P1") + "Promo one"),
        Tx(1, Cmd(0xC8, 0x4A) + Id8("P1")),  Rx(1, Info(Id8("P1"))),
        Tx(1, Cmd(0xC8, 0x84) + Id8("P1")),  Rx(1, Bytes({0xD2, 0x84, 0, 0})),
        Tx(21, Cmd(0xC0, 0x4D)),             Rx(21, Bytes({0xDF, 0x4D, 17}) + Id8("P2") + "Promo two"),
        Tx(1, Cmd(0xC8, 0x4A) + Id8("P2")),  Rx(1, Info(Id8("P2"))),
        Tx(1, Cmd(0xC8, 0x84) + Id8("P2")),  Rx(1, Bytes({0xD2, 0x84, 0, 0})),
        Tx(21, Cmd(0xC0, 0x4D)),             Rx(21, Cmd(0xD0, 0x4D)),
    };
    EXPECT_CONVERSATION(From(t.Exchanges(5), want[0]), want);
    ASSERT_EQ(t.stored.size(), 2u);
    EXPECT_EQ(t.stored[1].second.ExtID, "Promo two");
    EXPECT_EQ(t.stored[1].second.ExtIDLength, 9);
    EXPECT_EQ(t.stored[1].second.ExtFamilyID, "Promo two");   // its own parent
    EXPECT_TRUE(t.link.Domain(3)->LongIDs);
    EXPECT_FALSE(t.link.Domain(3)->ExtendedIDs);
    EXPECT_EQ(t.log, (Lines{"Request Special Attributes " + Id8("P1"),
                            "ID From KRT " + Id8("P2") + "Promo two " + Id8("P2"),
                            "Request Special Attributes " + Id8("P2"), "Loaded ID's on domain  3 =  1"}));
}

TEST(DomainList, UnicodeDomainFoldsTheLongIdAndReadsAttributesOnExtendedServers) {
    ConversationStation t;
    t.Catalogue(2).AddClip(Id8("X1"), Clip("AB"));
    t.StartAndSettle();
    const Lines want = {
        Tx(0, Cmd(0xC0, 0xC3)),                 Rx(0, Bytes({0xD1, 0xC3, 40})),
        Tx(0, Bytes({0xC1, 0xC7, 0x00})),       Rx(0, Bytes({0xD8, 0xC7, 0, 0, 0, 0, 0, 0, 0, 0})),
        Tx(0, kUnicode),                        Rx(0, Bytes({0xDF, 0xB1, 10}) + "SIM 3.00.0"),
        Tx(2, Bytes({0xC4, 0xB1, 0, 0, 0, 2})), Rx(2, Bytes({0xDF, 0xB1, 10}) + "SIM 3.00.0"),
        // The long ID comes as UTF-16LE (41 00 42 00) and is folded to two characters.
        Tx(21, Bytes({0xC1, 0x4C, 0x21})),      Rx(21, Bytes({0xDF, 0x4C, 12}) + Id8("X1") + Utf16("AB")),
        Tx(1, Cmd(0xC8, 0x4A) + Id8("X1")),     Rx(1, Info(Id8("X1"))),
        Tx(1, Cmd(0xC8, 0x84) + Id8("X1")),     Rx(1, Bytes({0xD2, 0x84, 0, 0})),
        // Extended servers: the record is completed from its attributes by the reply follow-up.
        Tx(30, Cmd(0xC9, 0xC3) + Id8("X1") + std::string(1, '\0')), Rx(30, Bytes({0xDF, 0xC3, 0})),
    };
    EXPECT_CONVERSATION(From(t.Exchanges(3), want[0]), want);
    const PendingIdRecord& p = t.Conv(3).PendingIdRecords;
    EXPECT_EQ(p.ExtID, "AB");
    EXPECT_EQ(p.ExtIDLength, 2);
    EXPECT_TRUE(t.stored.empty());
    const ServerDomain& d = *t.link.Domain(2);
    EXPECT_TRUE(d.ExtendedIDs && d.LongIDs && d.Unicode);
    EXPECT_EQ(d.MaxIDLength, 32);
    EXPECT_EQ(d.MaxDescriptionLength, 120);
    EXPECT_EQ(t.events, (Lines{"menuSetOrvik"}));
    // Only the domain's own channels are put into Unicode mode: a server of another domain would
    // otherwise send its long IDs as UTF-16, which that domain reads as bytes.
    EXPECT_TRUE(t.Sim(4).UnicodeMode());
    EXPECT_FALSE(t.Sim(1).UnicodeMode());
    EXPECT_FALSE(t.Sim(5).UnicodeMode());
}

TEST(DomainList, AddedAndRemovedIdsArePagedAndQueued) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("AAA"));
    t.StartAndSettle();
    t.Catalogue(1).AddClip(Id8("NEW"));
    t.Catalogue(1).RemoveClip(Id8("AAA"));
    t.stored.clear();

    EXPECT_CONVERSATION(t.Converse(1, Bytes({0xC1, 0x4C, 0x02}), 2),
                        (Lines{Tx(2, Bytes({0xC1, 0x4C, 0x02})), Rx(2, Cmd(0xD8, 0x4C) + Id8("NEW")),
                               Tx(1, Cmd(0xC8, 0x4A) + Id8("NEW")), Rx(1, Info(Id8("NEW"))),
                               Tx(1, Cmd(0xC8, 0x84) + Id8("NEW")), Rx(1, Bytes({0xD2, 0x84, 0, 0})),
                               Tx(2, Cmd(0xC0, 0x4D)), Rx(2, Cmd(0xD0, 0x4D))}));
    ASSERT_EQ(t.added.size(), 1u);
    EXPECT_EQ(t.added[0].second.ID, Id8("NEW"));
    ASSERT_EQ(t.stored.size(), 1u);
    EXPECT_EQ(t.events, (Lines{"refresh 1", "timeMB 1"}));

    EXPECT_CONVERSATION(t.Converse(1, Bytes({0xC1, 0x4C, 0x03}), 3),
                        (Lines{Tx(3, Bytes({0xC1, 0x4C, 0x03})), Rx(3, Cmd(0xD8, 0x4C) + Id8("AAA")),
                               Tx(3, Cmd(0xC0, 0x4D)), Rx(3, Cmd(0xD0, 0x4D))}));
    ASSERT_EQ(t.removed.size(), 1u);
    EXPECT_EQ(t.removed[0].second.ID, Id8("AAA"));
    EXPECT_EQ(t.events, (Lines{"drain 1 now"}));
}

TEST(DomainList, EightByteModeOnlyKeepsEveryDomainAtEightCharacters) {
    ConversationStation t;
    t.conv.Settings.eight_byte_mode_only = true;
    t.StartAndSettle();
    const ServerDomain& d = *t.link.Domain(2);
    EXPECT_EQ(d.MaxIDLength, 8);
    EXPECT_FALSE(d.LongIDs);
    EXPECT_FALSE(d.Unicode);
}

TEST(DomainList, BulkDownloadWhenTheServerVersionSupportsIt) {
    ConversationStation t;
    t.config.domains[1].bulk_download = true;
    std::string asked_version;
    t.conv.hooks().check_bulk_download_support = [&](std::string_view v) {
        asked_version = std::string(v);
        return true;
    };
    t.conv.hooks().build_bulk_download_command = [](int) { return Bytes({0xCF, 0xA0, 0x10, 0x01}); };
    t.conv.hooks().start_bulk_download_watch = [&](int d) { t.events.push_back("timeDTA " + std::to_string(d)); };
    t.StartAndSettle();
    const Lines want = {Tx(2, Bytes({0xC4, 0xB1, 0, 0, 0, 2})), Rx(2, Bytes({0xDF, 0xB1, 10}) + "SIM 3.00.0"),
                        Tx(0, Bytes({0xCF, 0xA0, 0x10, 0x01})), Rx(0, kAck)};
    EXPECT_CONVERSATION(From(t.Exchanges(1), want[0]), want);
    EXPECT_EQ(asked_version, "SIM 3.00.0");
    EXPECT_TRUE(t.link.Domain(1)->ListInProgress);
    EXPECT_TRUE(t.link.Domain(1)->BulkDownloadSupported);
}

}  // namespace
}  // namespace qvx
