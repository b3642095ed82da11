// The ID conversations end to end against the simulator, block by block: each table is the
// sequence of blocks sent (with their tags) and replies received on a channel; each test then
// checks the variables, messages and log lines the conversation leaves. Domain 1 has 8-byte IDs;
// domain 2 long IDs on a Unicode server (40-character IDs, so extended too); domain 3 long IDs of
// up to 20 characters without Unicode.
#include <gtest/gtest.h>

#include <algorithm>

#include "channel_views/channel_panel_presenter.h"
#include "tests/server_link/conversation_station.h"
#include "tests/channel_views/recording_view.h"
#include "server_link/link_records.h"
#include "tests/support/sub_clip_values.h"
#include "server_link/id_conversation_records.h"

namespace qvx {
namespace {

const std::string kAck = Bytes({0x10, 0x01});
const std::string kUnicode = Bytes({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2});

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

// CF C4 with a long ID as the Unicode sender puts it on the wire.
std::string LookupWire(std::string_view name, bool unicode) {
    const std::string text = unicode ? Utf16(name) : std::string(name);
    return Cmd(0xCF, 0xC4) + static_cast<char>(text.size()) + text;
}
// ... and as a window queues it.
std::string Lookup(std::string_view name) { return Cmd(0xCF, 0xC4) + static_cast<char>(name.size()) + std::string(name); }

// How long a digitizing preparation waits for its answer (the run's wait).
constexpr int64_t kPrepareLimitMs = 2500;

// The lines from the first one that equals `first`.
Lines From(const Lines& lines, const std::string& first) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == first) return Lines(lines.begin() + static_cast<long>(i), lines.end());
    return {};
}

// The conversation as a table: a failure shows the two tables and their difference.
#define EXPECT_CONVERSATION(got, ...) EXPECT_EQ(Joined(got), Joined(__VA_ARGS__))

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
    EXPECT_EQ(t.log, (Lines{"Loaded ID's on domain 1 = 2"}));
    // Domains 2 and 3 have no clips: their full lists answer empty, which the paging is told.
    EXPECT_EQ(t.events, (Lines{"menuSetOrvik", "list empty 2 21", "list empty 3 21", "list end 1 1", "refresh 1"}));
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
                            "Request Special Attributes " + Id8("P2"), "Loaded ID's on domain 3 = 1"}));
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
    EXPECT_EQ(t.events, (Lines{"menuSetOrvik", "list empty 3 21", "list empty 1 1"}));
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
    EXPECT_EQ(t.events, (Lines{"list end 1 2", "refresh 1"}));

    EXPECT_CONVERSATION(t.Converse(1, Bytes({0xC1, 0x4C, 0x03}), 3),
                        (Lines{Tx(3, Bytes({0xC1, 0x4C, 0x03})), Rx(3, Cmd(0xD8, 0x4C) + Id8("AAA")),
                               Tx(3, Cmd(0xC0, 0x4D)), Rx(3, Cmd(0xD0, 0x4D))}));
    ASSERT_EQ(t.removed.size(), 1u);
    EXPECT_EQ(t.removed[0].second.ID, Id8("AAA"));
    EXPECT_EQ(t.events, (Lines{"list end 1 3"}));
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

// A list preparation answered late, by a channel that lost the list channel's role meanwhile (the
// domain's other channel brought 100 replies first and was elected): the answers that channel
// brings take the server's ID sizes but neither end the election nor start a list, so the domain
// loads its list once, on its list channel, also when the new list channel's own preparation is
// lost and the domain elects again.
TEST(DomainList, OnlyTheListChannelsPreparationLoadsTheList) {
    struct Row { const char* what; int lost; };
    const Row rows[] = {
        {"the new list channel answers its preparation", 0},
        {"the new list channel's ID-size request is lost, resends and all", 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ConversationStation t;
        t.Catalogue(1).AddClip(Id8("AAA"));
        t.Start();
        for (int ch : {1, 2}) t.link.SetChannelTrace(ch, true);
        t.link.SendChannelCommand(1, kStatusRequest, 0, false);
        t.Advance(1);
        ASSERT_EQ(t.link.Domain(1)->ListChannel, 1);
        t.Sim(1).SetAnswerDelay(150);   // channel 1 answers its list preparation late
        if (r.lost) t.Sim(2).IgnoreRequests(Cmd(0xC0, 0xC3), r.lost);
        for (int burst = 0; burst < 8 && t.link.Domain(1)->ListChannel != 2; ++burst) {
            for (int i = 0; i < 15; ++i) t.link.SendChannelCommand(2, kStatusRequest, 0, false);
            t.Advance(20);
        }
        ASSERT_EQ(t.link.Domain(1)->ListChannel, 2);
        // The channels go on being asked, as a station's polls ask them.
        for (int burst = 0; burst < 40 && !t.link.Domain(1)->ListLoaded; ++burst) {
            for (int i = 0; i < 15; ++i) t.link.SendChannelCommand(2, kStatusRequest, 0, false);
            t.Advance(100);
        }
        t.Advance(3000);

        const ServerDomain& d = *t.link.Domain(1);
        EXPECT_TRUE(d.ListLoaded);
        EXPECT_EQ(d.ListElectionCount, 200);
        EXPECT_EQ(d.MaxIDLength, 8);
        int lists = 0;
        for (int ch : {1, 2}) {
            const Lines got = t.Exchanges(ch);
            const int here = static_cast<int>(std::count(got.begin(), got.end(), Tx(1, Bytes({0xC1, 0x4C, 0x01}))));
            if (here > 0) EXPECT_EQ(ch, d.ListChannel);
            lists += here;
        }
        EXPECT_EQ(lists, 1);
        ASSERT_EQ(t.stored.size(), 1u);   // the clip is stored once
        EXPECT_EQ(t.events, (Lines{"list end 1 1", "refresh 1"}));
    }
}

TEST(DomainList, BulkDownloadWhenTheServerVersionSupportsIt) {
    ConversationStation t;
    t.config.domains[1].bulk_download = true;
    // The clip store takes the version text and the channel: it chooses the bulk file (and
    // sends its command) or the full list. Nothing more goes out from the decoder.
    struct Store : BulkClipFileOffer {
        std::vector<std::pair<int, std::string>> asked;
        void ServerInformation(int d, int ch, std::string_view v) override { asked.emplace_back(d * 100 + ch, std::string(v)); }
    } store;
    std::vector<std::pair<int, std::string>>& asked = store.asked;
    t.link.roles().Register<BulkClipFileOffer>(store);
    t.StartAndSettle();
    const Lines want = {Tx(2, Bytes({0xC4, 0xB1, 0, 0, 0, 2})), Rx(2, Bytes({0xDF, 0xB1, 10}) + "SIM 3.00.0")};
    EXPECT_CONVERSATION(From(t.Exchanges(1), want[0]), want);
    EXPECT_EQ(asked, (std::vector<std::pair<int, std::string>>{{101, "SIM 3.00.0"}}));
    EXPECT_TRUE(From(t.Exchanges(1), Tx(1, Bytes({0xC1, 0x4C, 0x01}))).empty());   // no full list
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// The status reply the simulator gives for a codec as it stands now.
std::string StatusOf(ConversationStation& t, int channel) { return Bytes({0x7B, 0x20}) + t.Sim(channel).StatusBytes(); }

std::string Texts(const std::vector<MessageBoxRequest>& boxes) {
    std::string s;
    for (const auto& b : boxes) s += b.text + "\n";
    return s;
}

// --- ID creation ----------------------------------------------------------------------------------

TEST(IdCreation, FreeIdCuesTheRecordingWithItsPresetTimecode) {
    ConversationStation t;
    t.StartAndSettle();
    ChannelConversation& c = t.Conv(1);
    c.AddIDNewID = Id8("NEWS1");
    c.AddIDTimecodeMode = 1;
    c.AddIDPresetTimecode = "01:00:00;00";
    c.AddIDByAddIDWindow = true;
    const Lines got = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("NEWS1"), 3);
    EXPECT_CONVERSATION(got, (Lines{Tx(3, Cmd(0xC8, 0x4A) + Id8("NEWS1")), Rx(3, Cmd(0xD0, 0x00)),
                                    Tx(0, Bytes({0xC1, 0xB7, 0x00})), Rx(0, kAck),
                                    Tx(3, Bytes({0xAC, 0x02, 0x40, 0x00, 0x00, 0x01}) + Id8("NEWS1")), Rx(3, kAck),
                                    Tx(3, kStatusRequest), Rx(3, StatusOf(t, 1))}));
    EXPECT_EQ(t.events, (Lines{"frmAddID.timeFirm"}));
    EXPECT_TRUE(t.Sim(1).Cued());
    EXPECT_EQ(t.Sim(1).LoadedId(), Id8("NEWS1"));
    EXPECT_TRUE(t.boxes.empty());
}

// A digitizing row given up at its limit leaves its ID request on the wire; the channel has gone
// on to the next row's ID when the server says the first ID is free. That answer is not the
// next ID's: it neither cues a recording nor starts a progress display; the next ID's own
// request decides.
TEST(IdCreation, FreeAnswerAboutAnEarlierIdCuesNothingForTheChannelsPresentId) {
    ConversationStation t;
    t.StartAndSettle();
    ChannelConversation& c = t.Conv(1);
    c.AddIDNewID = Id8("ROW2");
    c.AddIDByAddIDWindow = true;
    const Lines late = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("ROW1"), 3);
    EXPECT_CONVERSATION(late, (Lines{Tx(3, Cmd(0xC8, 0x4A) + Id8("ROW1")), Rx(3, Cmd(0xD0, 0x00))}));
    EXPECT_TRUE(t.events.empty());
    EXPECT_FALSE(t.Sim(1).Cued());
    ASSERT_FALSE(t.log.empty());
    EXPECT_NE(t.log.back().find("ROW1"), std::string::npos) << t.log.back();
    // The present ID's own answer goes on as ever.
    const Lines own = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("ROW2"), 3);
    EXPECT_CONVERSATION(own, (Lines{Tx(3, Cmd(0xC8, 0x4A) + Id8("ROW2")), Rx(3, Cmd(0xD0, 0x00)),
                                    Tx(3, Cmd(0xA8, 0x02) + Id8("ROW2")), Rx(3, kAck),
                                    Tx(3, kStatusRequest), Rx(3, StatusOf(t, 1))}));
    EXPECT_EQ(t.events, (Lines{"frmAddID.timeFirm"}));
    EXPECT_EQ(t.Sim(1).LoadedId(), Id8("ROW2"));
}

TEST(IdCreation, ExistingIdIsReplacedAfterTheOperatorAgrees) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("OLD"));
    t.StartAndSettle();
    t.Conv(1).AddIDNewID = Id8("OLD");
    t.answer = BoxAnswer::Yes;
    const Lines got = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("OLD"), 3);
    EXPECT_CONVERSATION(got, (Lines{Tx(3, Cmd(0xC8, 0x4A) + Id8("OLD")), Rx(3, Info(Id8("OLD"))),
                                    Tx(3, Cmd(0xC8, 0x84) + Id8("OLD")), Rx(3, Bytes({0xD2, 0x84, 0, 0})),
                                    Tx(3, Cmd(0xA8, 0x10) + Id8("OLD")), Rx(3, kAck),
                                    Tx(3, Cmd(0xA8, 0x02) + Id8("OLD")), Rx(3, kAck),
                                    Tx(3, kStatusRequest), Rx(3, StatusOf(t, 1))}));
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].text, "OLD already exists in the VozavIvav!  Do you want to replace ID?");
    EXPECT_EQ(t.boxes[0].title, "Warning!");
    EXPECT_EQ(t.boxes[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(t.boxes[0].default_button, 2);
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("OLD")), 0u);   // the old clip was deleted
    EXPECT_FALSE(t.Conv(1).ChannelIdReplyReceived);          // left to the later replies
}

TEST(IdCreation, RefusalsShowTheirTextsAndAnswerTheDigitizingEngine) {
    struct Row {
        const char* name;
        bool protect;
        int subclips;
        BoxAnswer answer;
        int user_level;
        std::string boxes;
        std::string last_line;
    };
    const std::string question = "OLD already exists in the VozavIvav!  Do you want to replace ID?\n";
    const Row rows[] = {
        {"protected", true, 0, BoxAnswer::Yes, 2, question + "OLD is protected!\n", Rx(3, Bytes({0xD2, 0x84, 0, 1}))},
        {"parent of sub clips", false, 2, BoxAnswer::Yes, 2,
         "OLD is a Parent ID which contains 2 Subclips and cannot be replaced!\n", Rx(3, Info(Id8("OLD"), 2))},
        {"operator says No", false, 0, BoxAnswer::No, 2, question, Rx(3, Info(Id8("OLD")))},
        {"without the deletion privilege", false, 0, BoxAnswer::Yes, 1, question + kNoPrivilege + "\n",
         Rx(3, Info(Id8("OLD")))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ConversationStation t;
        SimClip& old = t.Catalogue(1).AddClip(Id8("OLD"), Clip("", r.protect));
        old.status_word = static_cast<uint16_t>(r.subclips);
        t.StartAndSettle();
        t.answer = r.answer;
        t.user_level = r.user_level;
        t.Conv(1).AddIDNewID = Id8("OLD");
        t.Conv(1).ChannelIdAccepted = true;
        const Lines got = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("OLD"), 3);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), r.last_line);   // nothing is sent after the refusal
        EXPECT_EQ(Texts(t.boxes), r.boxes);
        EXPECT_TRUE(t.Conv(1).ChannelIdReplyReceived);
        EXPECT_FALSE(t.Conv(1).ChannelIdAccepted);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("OLD")), 1u);
        EXPECT_TRUE(t.log.empty());
    }
}

TEST(IdCreation, LongIdOnAUnicodeDomainIsLookedUpReplacedAndCuedByName) {
    ConversationStation t;
    t.Catalogue(2).AddClip(Id8("EN000001"), Clip("Evening News"));
    t.StartAndSettle();
    t.Conv(3).AddIDNewID32 = "Evening News";
    const Lines got = t.Converse(3, Lookup("Evening News"), 3);
    EXPECT_CONVERSATION(got, (Lines{Tx(3, LookupWire("Evening News", true)), Rx(3, Cmd(0xD8, 0xC4) + Id8("EN000001")),
                                    Tx(3, Bytes({0xC5, 0xCF, 0x00, 0x00, 0x03, 0xFF, 0xFF})), Rx(3, kAck),
                                    Tx(3, Cmd(0xC8, 0x4A) + Id8("EN000001")), Rx(3, Info(Id8("EN000001"))),
                                    Tx(3, Cmd(0xC8, 0x84) + Id8("EN000001")), Rx(3, Bytes({0xD2, 0x84, 0, 0})),
                                    Tx(3, Cmd(0xA8, 0x10) + Id8("EN000001")), Rx(3, kAck),
                                    Tx(0, kUnicode), Rx(0, Bytes({0xDF, 0xB1, 10}) + "SIM 3.00.0"),
                                    Tx(3, Cmd(0xCF, 0xC2) + static_cast<char>(34) + std::string(10, '\0') + Utf16("Evening News")),
                                    Rx(3, Cmd(0xD8, 0xB4) + "S0000001")}));
    EXPECT_EQ(t.Conv(3).AddIDNewID, Id8("EN000001"));
    EXPECT_EQ(Texts(t.boxes), "Evening News already exists in the VozavIvav!  Do you want to replace ID?\n");
    EXPECT_TRUE(t.Sim(3).Cued());
    EXPECT_EQ(t.Sim(3).LoadedId(), "S0000001");
}

TEST(IdCreation, FreeLongIdIsAnsweredByTheLookupFailure) {
    ConversationStation t;
    t.StartAndSettle();
    EXPECT_CONVERSATION(t.Converse(3, Lookup("Late News"), 3),
                        (Lines{Tx(3, LookupWire("Late News", true)), Rx(3, Cmd(0xD0, 0xC4))}));
}

// --- Loading an ID --------------------------------------------------------------------------------

TEST(LoadId, ExistingClipIsCheckedAndLoaded) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("SPOT"));
    t.StartAndSettle();
    t.Conv(1).LoadIDRequestedID = Id8("SPOT");
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xA8, 0x18) + Id8("SPOT"), 5),
                        (Lines{Tx(5, Cmd(0xA8, 0x18) + Id8("SPOT")), Rx(5, Bytes({0x81, 0x18, 1})),
                               Tx(5, Cmd(0xC8, 0x4A) + Id8("SPOT")), Rx(5, Info(Id8("SPOT"))),
                               Tx(5, Bytes({0x40, 0x41})), Rx(5, kAck),
                               Tx(5, Cmd(0x28, 0x31) + Id8("SPOT")), Rx(5, kAck)}));
    EXPECT_EQ(t.events, (Lines{"unload frmLoadID"}));
    EXPECT_TRUE(t.boxes.empty());
}

TEST(LoadId, MissingClipAndWrongFormatAreRefusedWithTheirTexts) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("WIDE")).format_byte = 16 + 3;   // 16:9
    t.StartAndSettle();
    t.Conv(1).LoadIDRequestedID = Id8("GONE");
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xA8, 0x18) + Id8("GONE"), 5),
                        (Lines{Tx(5, Cmd(0xA8, 0x18) + Id8("GONE")), Rx(5, Bytes({0x81, 0x18, 0}))}));
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].text, "GONE does not exist in the VozavIvav.");
    EXPECT_EQ(t.boxes[0].default_button, 2);

    // The server's ClipID8 is Windows-1252: the box shows the letters its bytes stand for.
    t.boxes.clear();
    t.Conv(1).LoadIDRequestedID = Id8("CAF\xC9");
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xA8, 0x18) + Id8("CAF\xC9"), 5),
                        (Lines{Tx(5, Cmd(0xA8, 0x18) + Id8("CAF\xC9")), Rx(5, Bytes({0x81, 0x18, 0}))}));
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].text, "CAFÉ does not exist in the VozavIvav.");

    t.Ch(1).ChannelFormatClass = 2;   // a DV-class channel takes no 16:9 clip
    t.Conv(1).LoadIDRequestedID = Id8("WIDE");
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xA8, 0x18) + Id8("WIDE"), 5),
                        (Lines{Tx(5, Cmd(0xA8, 0x18) + Id8("WIDE")), Rx(5, Bytes({0x81, 0x18, 1})),
                               Tx(5, Cmd(0xC8, 0x4A) + Id8("WIDE")), Rx(5, Info(Id8("WIDE"), 0, 19))}));
    EXPECT_EQ(Texts(t.boxes), "The ID you are trying to load cannot be loaded on this server channel.  This server "
                              "channel does not support the video format.\n");
    EXPECT_EQ(t.events, (Lines{"unload frmLoadID"}));   // the window closes all the same
}

TEST(LoadId, LongIdIsLookedUpThenLoaded) {
    ConversationStation t;
    t.Catalogue(2).AddClip(Id8("EN000001"), Clip("Evening News"));
    t.StartAndSettle();
    t.Conv(3).LoadIDRequestedID = "Evening News";   // as the window that asks leaves it
    EXPECT_CONVERSATION(t.Converse(3, Lookup("Evening News"), 5),
                        (Lines{Tx(5, LookupWire("Evening News", true)), Rx(5, Cmd(0xD8, 0xC4) + Id8("EN000001")),
                               Tx(5, Cmd(0xC8, 0x4A) + Id8("EN000001")), Rx(5, Info(Id8("EN000001"))),
                               Tx(5, Bytes({0x40, 0x41})), Rx(5, kAck),
                               Tx(5, Cmd(0x28, 0x31) + Id8("EN000001")), Rx(5, kAck)}));
    EXPECT_EQ(t.Conv(3).LoadIDRequestedID, Id8("EN000001"));
}

TEST(LoadId, DigitizingLoadsAtOnceOnBothKindsOfDomain) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("SPOT"));
    t.Catalogue(2).AddClip(Id8("EN000001"), Clip("Evening News"));
    t.StartAndSettle();
    const AnswerTicket spot = t.conv.AskPrepareLoad(1, Id8("SPOT"), Cmd(0xA8, 0x18) + Id8("SPOT"), kPrepareLimitMs);
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xA8, 0x18) + Id8("SPOT"), 8),
                        (Lines{Tx(8, Cmd(0xA8, 0x18) + Id8("SPOT")), Rx(8, Bytes({0x81, 0x18, 1})),
                               Tx(5, Bytes({0x40, 0x41})), Rx(5, kAck),
                               Tx(5, Cmd(0x28, 0x31) + Id8("SPOT")), Rx(5, kAck)}));
    EXPECT_TRUE(t.Conv(1).ChannelPrepareAcknowledged);
    const AnswerTicket news = t.conv.AskPrepareLoad(3, "Evening News", Lookup("Evening News"), kPrepareLimitMs);
    EXPECT_CONVERSATION(t.Converse(3, Lookup("Evening News"), 8),
                        (Lines{Tx(8, LookupWire("Evening News", true)), Rx(8, Cmd(0xD8, 0xC4) + Id8("EN000001")),
                               Tx(5, Bytes({0x40, 0x41})), Rx(5, kAck),
                               Tx(5, Cmd(0x28, 0x31) + Id8("EN000001")), Rx(5, kAck)}));
    EXPECT_TRUE(t.Conv(3).ChannelPrepareAcknowledged);
    EXPECT_EQ(t.Sim(3).LoadedId(), Id8("EN000001"));
}

// A digitizing preparation's answer that comes after the run gave its row up and asked the next
// row's ID: it loads nothing and is not taken as the next row's acknowledgement.
TEST(LoadId, DigitizingLoadsOnlyTheIdItNowAsks) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("SPOT"));
    t.Catalogue(2).AddClip(Id8("EN000001"), Clip("Evening News"));
    t.StartAndSettle();
    // Each channel's run prepared one row, gave it up and prepared the next.
    AnswerTicket main = t.conv.AskPrepareLoad(1, Id8("SPOT"), Cmd(0xA8, 0x18) + Id8("SPOT"), kPrepareLimitMs);
    main = t.conv.AskPrepareLoad(1, Id8("NEXT"), Cmd(0xA8, 0x18) + Id8("NEXT"), kPrepareLimitMs);
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xA8, 0x18) + Id8("SPOT"), 8),
                        (Lines{Tx(8, Cmd(0xA8, 0x18) + Id8("SPOT")), Rx(8, Bytes({0x81, 0x18, 1}))}));
    EXPECT_FALSE(t.Conv(1).ChannelPrepareAcknowledged);
    AnswerTicket other = t.conv.AskPrepareLoad(3, "Evening News", Lookup("Evening News"), kPrepareLimitMs);
    other = t.conv.AskPrepareLoad(3, "Next Long ID", Lookup("Next Long ID"), kPrepareLimitMs);
    EXPECT_CONVERSATION(t.Converse(3, Lookup("Evening News"), 8),
                        (Lines{Tx(8, LookupWire("Evening News", true)), Rx(8, Cmd(0xD8, 0xC4) + Id8("EN000001"))}));
    EXPECT_FALSE(t.Conv(3).ChannelPrepareAcknowledged);
    EXPECT_EQ(t.Conv(3).LoadIDRequestedID, "Next Long ID");
}

// --- Sub clips ------------------------------------------------------------------------------------

void PrepareSubClip(ConversationStation& t, int channel, const std::string& id, const std::string& parent) {
    ChangeSubClip(t.conv, [&](IdConversations::SubClipVariables& sub) {
        sub.channel = channel;
        sub.id = Id8(id);
        sub.parent_id = Id8(parent);
        sub.som = Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:10;00");
        sub.eom = Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:20;15");
        sub.description = "First half";
    });
    LinkRecords::ClipInfo(t.decoders, kClipInfoSubClip)->ClipInfoRequestedID = Id8(id);
}

TEST(SubClip, FreeIdCreatesTheSubClipOnTheSubClipChannel) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("PARENT"));
    t.StartAndSettle();
    PrepareSubClip(t, 2, "PART1", "PARENT");
    // The request went out on channel 1; the sub clip is made on channel 2 all the same.
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("PART1"), 6),
                        (Lines{Tx(6, Cmd(0xC8, 0x4A) + Id8("PART1")), Rx(6, Cmd(0xD0, 0x00))}));
    const Lines on2 = t.Exchanges(2);
    ASSERT_GE(on2.size(), 4u);
    EXPECT_EQ(on2[0], Tx(6, Cmd(0xCF, 0x85) + Id8("PART1") + Id8("PARENT") + Bytes({0x00, 0x10, 0x00, 0x00}) +
                                Bytes({0x15, 0x20, 0x00, 0x00})));
    EXPECT_EQ(on2[1], Rx(6, kAck));
    EXPECT_EQ(on2[2].substr(0, 10), "> 0: CF 44");   // the attributes follow
    EXPECT_TRUE(t.conv.SubClipEnded());
    EXPECT_EQ(t.events, (Lines{"unload frmSubClip"}));
    const SimClip& sub = t.Catalogue(1).clips.at(Id8("PART1"));
    EXPECT_EQ(sub.family, Id8("PARENT"));
    EXPECT_EQ(sub.description.substr(0, 10), "First half");
    EXPECT_EQ(t.Catalogue(1).clips.at(Id8("PARENT")).status_word, 1);   // now a parent of one
}

// A sub clip given up at its bound leaves its request on the wire; the next creation has taken
// the sub-clip variables when the server answers about the first one's ID. Neither the "free"
// nor the status answer makes or deletes the new sub clip: its own existence check decides.
TEST(SubClip, AnAnswerAboutAnEarlierSubClipLeavesThePresentOneAlone) {
    struct Row { const char* what; int code2; std::string reply_after; };
    const Row rows[] = {
        {"ID free", 0x4A, Cmd(0xD0, 0x00)},
        {"ID status", 0x84, Bytes({0xD2, 0x84, 0, 0})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ConversationStation t;
        t.Catalogue(1).AddClip(Id8("PARENT"));
        t.Catalogue(1).AddClip(Id8("PART1"), Clip("", false, Id8("PARENT")));
        t.Catalogue(1).AddClip(Id8("PART2"), Clip("", false, Id8("PARENT")));
        t.StartAndSettle();
        const std::string old_id = row.code2 == 0x4A ? "GONE1" : "PART1";
        // The earlier sub clip asked about its ID by its check; the next took the variables since.
        t.conv.AwaitSubClipCheck(1, Cmd(0xC8, row.code2) + Id8(old_id));
        PrepareSubClip(t, 1, "PART2", "PARENT");
        EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, row.code2) + Id8(old_id), 6),
                            (Lines{Tx(6, Cmd(0xC8, row.code2) + Id8(old_id)), Rx(6, row.reply_after)}));
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("PART1")), 1u);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("PART2")), 1u);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("GONE1")), 0u);
        EXPECT_FALSE(t.conv.SubClipEnded());
        EXPECT_TRUE(t.events.empty());
        ASSERT_EQ(t.log.size(), 1u);
        EXPECT_NE(t.log[0].find(old_id), std::string::npos) << t.log[0];
    }
}

// The server says that an ID given up at its limit exists after the channel (a digitizing row)
// or the sub-clip variables went on to another ID: that answer neither asks the replace question
// about the present ID nor refuses its creation (were the earlier clip a parent); the present ID's
// own existence check decides about it.
TEST(IdCreation, AnExistsAnswerAboutAnEarlierIdAsksNothingAboutThePresentOne) {
    struct Row { const char* what; int tag; int subclips; };
    const Row rows[] = {
        {"creation, earlier clip plain", 3, 0},
        {"creation, earlier clip a parent", 3, 2},
        {"sub clip, earlier clip plain", 6, 0},
        {"sub clip, earlier clip a parent", 6, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ConversationStation t;
        t.Catalogue(1).AddClip(Id8("PARENT"));
        t.Catalogue(1).AddClip(Id8("NEXT"), Clip("", false, Id8("PARENT")));
        SimClip& early = t.Catalogue(1).AddClip(Id8("EARLY"));
        early.status_word = static_cast<uint16_t>(row.subclips);
        t.StartAndSettle();
        t.answer = BoxAnswer::Yes;
        if (row.tag == 3) {
            t.Conv(1).AddIDNewID = Id8("NEXT");
        } else {
            // The earlier sub clip asked about its ID by its check; the next took the variables since.
            t.conv.AwaitSubClipCheck(1, Cmd(0xC8, 0x4A) + Id8("EARLY"));
            PrepareSubClip(t, 1, "NEXT", "PARENT");
        }
        const Lines got = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("EARLY"), row.tag);
        EXPECT_CONVERSATION(got, (Lines{Tx(row.tag, Cmd(0xC8, 0x4A) + Id8("EARLY")),
                                        Rx(row.tag, Info(Id8("EARLY"), row.subclips))}));
        EXPECT_TRUE(t.boxes.empty()) << Texts(t.boxes);
        EXPECT_FALSE(t.Conv(1).ChannelIdReplyReceived);
        EXPECT_FALSE(t.conv.SubClipEnded());
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("NEXT")), 1u);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("EARLY")), 1u);
        ASSERT_EQ(t.log.size(), 1u);
        EXPECT_NE(t.log[0].find("EARLY"), std::string::npos) << t.log[0];
        // The present ID's own answer asks the question as ever.
        t.Converse(1, Cmd(0xC8, 0x4A) + Id8("NEXT"), row.tag);
        EXPECT_EQ(Texts(t.boxes), "NEXT already exists in the VozavIvav!  Do you want to replace ID?\n");
    }
}

// On a long-ID domain the same: the lookup of a name given up at its limit (a digitizing row, a
// sub clip, a crash recording's name) is answered after the asker went on to another name. The
// server's "taken" neither becomes the present name's ClipID8 (whose replacement would delete
// the earlier clip) nor moves the crash recording's number on; the present name's own lookup
// decides. (The "free" answer is the follow-up's: see LongIdNotFound.)
TEST(IdCreation, ALookupAnswerAboutAnEarlierNameLeavesThePresentOneAlone) {
    struct Row { const char* what; int tag; bool taken; const char* earlier; };
    const Row rows[] = {
        {"creation", 3, true, "Early Row"},
        {"sub clip", 6, true, "Early Part"},
        {"crash record", 9, true, "SV-B1_Crash-1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ConversationStation t;
        t.Catalogue(2).AddClip(Id8("EN000001"), Clip("Evening News"));
        if (row.taken) t.Catalogue(2).AddClip(Id8("EARLY001"), Clip(row.earlier));
        t.StartAndSettle();
        t.answer = BoxAnswer::Yes;
        t.Conv(3).AddIDNewID32 = "Next Row";
        t.Conv(3).CrashRecordName = "SV-B1_Crash-5";
        t.Conv(3).ChannelNextRecordID = "5";
        ChangeSubClip(t.conv, [&](IdConversations::SubClipVariables& sub) {
            sub.channel = 3;
            sub.id32 = "Next Part";
            sub.parent_id = Id8("EN000001");
        });
        const size_t clips = t.Catalogue(2).clips.size();
        // The earlier name was asked; its asker has asked for the present name since.
        const char* present = row.tag == 3 ? "Next Row" : row.tag == 6 ? "Next Part" : "SV-B1_Crash-5";
        t.conv.AwaitCreationLookup(3, row.tag, Lookup(row.earlier));
        t.conv.AwaitCreationLookup(3, row.tag, Lookup(present));
        const Lines got = t.Converse(3, Lookup(row.earlier), row.tag);
        EXPECT_CONVERSATION(got, (Lines{Tx(row.tag, LookupWire(row.earlier, true)),
                                        Rx(row.tag, row.taken ? Cmd(0xD8, 0xC4) + Id8("EARLY001") : Cmd(0xD0, 0xC4))}));
        EXPECT_TRUE(t.boxes.empty()) << Texts(t.boxes);
        EXPECT_EQ(t.Catalogue(2).clips.size(), clips);
        EXPECT_EQ(t.Catalogue(2).clips.count(Id8("EARLY001")), row.taken ? 1u : 0u);
        EXPECT_FALSE(t.Sim(3).Cued());
        EXPECT_EQ(t.Conv(3).AddIDNewID, "");
        EXPECT_EQ(t.conv.SubClip().id, "");
        EXPECT_EQ(t.Conv(3).CrashRecordName, "SV-B1_Crash-5");
        EXPECT_EQ(t.Conv(3).ChannelNextRecordID, "5");
        ASSERT_EQ(t.log.size(), 1u);
        EXPECT_NE(t.log[0].find(row.earlier), std::string::npos) << t.log[0];
    }
}

TEST(SubClip, ExistingIdIsReplacedOnEightByteAndLongIdDomains) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("PARENT"));
    t.Catalogue(1).AddClip(Id8("PART1"), Clip("", false, Id8("PARENT")));
    t.Catalogue(2).AddClip(Id8("EN000001"), Clip("Evening News"));
    t.Catalogue(2).AddClip(Id8("NP000001"), Clip("News part 1", false, Id8("EN000001")));
    t.StartAndSettle();

    PrepareSubClip(t, 1, "PART1", "PARENT");
    const Lines got = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("PART1"), 6);
    const Lines want = {Tx(6, Cmd(0xC8, 0x4A) + Id8("PART1")), Rx(6, Info(Id8("PARENT"))),
                        Tx(6, Cmd(0xC8, 0x84) + Id8("PART1")), Rx(6, Bytes({0xD2, 0x84, 0, 0})),
                        Tx(6, Cmd(0xA8, 0x10) + Id8("PART1")), Rx(6, kAck),
                        Tx(6, Cmd(0xCF, 0x85) + Id8("PART1") + Id8("PARENT") + Bytes({0x00, 0x10, 0x00, 0x00}) +
                                  Bytes({0x15, 0x20, 0x00, 0x00})),
                        Rx(6, kAck)};
    EXPECT_CONVERSATION((Lines(got.begin(), got.begin() + static_cast<long>(std::min(got.size(), want.size())))), want);
    EXPECT_EQ(Texts(t.boxes), "PART1 already exists in the VozavIvav!  Do you want to replace ID?\n");
    EXPECT_TRUE(t.conv.SubClipEnded());

    IdConversationRecords::SubClipEnded(t.conv) = false;
    ChangeSubClip(t.conv, [&](IdConversations::SubClipVariables& sub) {
        sub.channel = 3;
        sub.id32 = "News part 1";
        sub.parent_id = Id8("EN000001");
    });
    EXPECT_CONVERSATION(
        t.Converse(3, Lookup("News part 1"), 6),
        (Lines{Tx(6, LookupWire("News part 1", true)), Rx(6, Cmd(0xD8, 0xC4) + Id8("NP000001")),
               Tx(6, Cmd(0xC8, 0x4A) + Id8("NP000001")), Rx(6, Info(Id8("EN000001"))),
               Tx(6, Cmd(0xC8, 0x84) + Id8("NP000001")), Rx(6, Bytes({0xD2, 0x84, 0, 0})),
               Tx(6, Cmd(0xA8, 0x10) + Id8("NP000001")), Rx(6, kAck),
               Tx(0, kUnicode), Rx(0, Bytes({0xDF, 0xB1, 10}) + "SIM 3.00.0"),
               Tx(6, Cmd(0xCF, 0xC2) + static_cast<char>(32) + std::string(2, '\0') + Id8("EN000001") + Utf16("News part 1")),
               Rx(6, Cmd(0xD8, 0xB4) + "S0000001")}));
    EXPECT_EQ(t.decoders.ClipInfo(kClipInfoSubClip)->ClipInfoRequestedID, Id8("NP000001"));
    EXPECT_EQ(t.Catalogue(2).clips.at("S0000001").long_id, "News part 1");
    EXPECT_FALSE(t.conv.SubClipEnded());   // left to the creation replies
}

TEST(SubClip, ProtectedAndParentIdsAreRefused) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("PARENT"));
    t.Catalogue(1).AddClip(Id8("KEEP"), Clip("", true));
    t.Catalogue(1).AddClip(Id8("KEEP1"), Clip("", false, Id8("KEEP")));
    t.StartAndSettle();
    PrepareSubClip(t, 1, "KEEP1", "PARENT");
    t.Catalogue(1).clips.at(Id8("KEEP1")).protect = true;
    const Lines got = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("KEEP1"), 6);
    EXPECT_EQ(got.back(), Rx(6, Bytes({0xD2, 0x84, 0, 1})));
    EXPECT_EQ(Texts(t.boxes), "KEEP1 already exists in the VozavIvav!  Do you want to replace ID?\nKEEP1 is protected!\n");
    EXPECT_TRUE(t.conv.SubClipEnded());

    IdConversationRecords::SubClipEnded(t.conv) = false;
    PrepareSubClip(t, 1, "KEEP", "PARENT");
    const Lines parent = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("KEEP"), 6);
    EXPECT_EQ(parent.size(), 2u);
    EXPECT_EQ(Texts(t.boxes), "KEEP is a Parent ID which contains 1 Subclips and cannot be replaced!\n");
    EXPECT_TRUE(t.conv.SubClipEnded());
}

// --- Deletion -------------------------------------------------------------------------------------

TEST(Deletion, DeletedIdIsLoggedAsRequestedThenAsConfirmed) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("DEL1"));
    t.StartAndSettle();
    LinkRecords::ClipInfo(t.decoders, kClipInfoDeletion)->ClipInfoRequestedID = Id8("DEL1");
    ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL1"), "DEL1"}));
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("DEL1"), 7),
                        (Lines{Tx(7, Cmd(0xC8, 0x4A) + Id8("DEL1")), Rx(7, Info(Id8("DEL1"))),
                               Tx(7, Cmd(0xC8, 0x84) + Id8("DEL1")), Rx(7, Bytes({0xD2, 0x84, 0, 0})),
                               Tx(7, Cmd(0xA8, 0x10) + Id8("DEL1")), Rx(7, kAck),
                               Tx(7, Cmd(0xA8, 0x18) + Id8("DEL1")), Rx(7, Bytes({0x81, 0x18, 0}))}));
    EXPECT_EQ(t.log, (Lines{"DELETE ID: Operator Mara requested deletion of ID " + Id8("DEL1") + " / DEL1 via server SV-A1.",
                            "DELETE ID: Operator Mara deleted ID " + Id8("DEL1") + " / DEL1 via server SV-A1."}));
    EXPECT_FALSE(t.conv.DeletionPending());
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL1")), 0u);
}

TEST(Deletion, ExtendedDomainDeletesWithItsOwnCommand) {
    ConversationStation t;
    t.Catalogue(2).AddClip(Id8("EN000001"), Clip("Evening News"));
    t.StartAndSettle();
    LinkRecords::ClipInfo(t.decoders, kClipInfoDeletion)->ClipInfoRequestedID = Id8("EN000001");
    ASSERT_TRUE(t.conv.AskDeletion({3, Id8("EN000001"), "Evening News"}));
    EXPECT_CONVERSATION(t.Converse(3, Cmd(0xC8, 0x4A) + Id8("EN000001"), 7),
                        (Lines{Tx(7, Cmd(0xC8, 0x4A) + Id8("EN000001")), Rx(7, Info(Id8("EN000001"))),
                               Tx(7, Cmd(0xC8, 0x84) + Id8("EN000001")), Rx(7, Bytes({0xD2, 0x84, 0, 0})),
                               Tx(7, Cmd(0xC8, 0x4F) + Id8("EN000001")), Rx(7, kAck),
                               Tx(7, Cmd(0xA8, 0x18) + Id8("EN000001")), Rx(7, Bytes({0x81, 0x18, 0}))}));
    EXPECT_EQ(t.log.back(), "DELETE ID: Operator Mara deleted ID EN000001 / Evening News via server SV-B1.");
}

TEST(Deletion, AnIdStillThereAfterTheRequestIsLoggedAsNotDeleted) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("DEL1"));
    t.StartAndSettle();
    LinkRecords::ClipInfo(t.decoders, kClipInfoDeletion)->ClipInfoRequestedID = Id8("DEL1");
    ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL1"), "DEL1"}));
    t.ClearExchanges();
    // The server's answer to the status request arrives, but the clip survives the delete.
    t.conv.DecodeIdStatusReply(DecoderStation::Reply(1, Bytes({0xD2, 0x84, 0, 0}), 7));
    ASSERT_TRUE(t.conv.DeletionPending());
    t.conv.DecodeIdExistenceReply(DecoderStation::Reply(1, Bytes({0x81, 0x18, 1}), 7));
    ASSERT_EQ(t.log.size(), 2u);
    EXPECT_EQ(t.log[1], "DELETE ID: ID " + Id8("DEL1") +
                            " / DEL1 is still on server SV-A1; the deletion requested by operator Mara did not take place.");
}

// The status of a clip whose deletion ran past its limit comes after the operator asked to delete
// another clip: it deletes neither; the second clip's own answers (its sub clips, its protection)
// decide about it.
TEST(Deletion, AStatusAnswerAboutAnEarlierClipDeletesNothing) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("DEL1"));
    t.Catalogue(1).AddClip(Id8("DEL2"));
    t.StartAndSettle();
    // The earlier deletion asked its check and ran past its limit.
    ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL1"), "DEL1"}));
    t.conv.AwaitDeletionCheck(1, Cmd(0xC8, 0x84) + Id8("DEL1"));
    t.Advance(IdConversations::kDeletionAnswerLimitMs);
    ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL2"), "DEL2"}));
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x84) + Id8("DEL1"), 7),
                        (Lines{Tx(7, Cmd(0xC8, 0x84) + Id8("DEL1")), Rx(7, Bytes({0xD2, 0x84, 0, 0}))}));
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL1")), 1u);
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL2")), 1u);
    EXPECT_FALSE(t.conv.DeletionPending());
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_NE(t.log[0].find("DEL1"), std::string::npos) << t.log[0];
}

// The information or status of a clip whose deletion outlived its limit comes after a second
// press asked to delete another: whatever the earlier clip is (a parent, cut short, protected),
// the deletion asked now is neither refused nor sent on to its status before its own checks.
TEST(Deletion, AnInformationOrProtectionAnswerAboutAnEarlierClipLeavesTheDeletionAsked) {
    struct Row { const char* what; std::string asked; bool protect; int subclips; };
    const Row rows[] = {
        {"earlier clip plain", Cmd(0xC8, 0x4A) + Id8("DEL1"), false, 0},
        {"earlier clip a parent", Cmd(0xC8, 0x4A) + Id8("DEL1"), false, 2},
        {"earlier clip protected", Cmd(0xC8, 0x84) + Id8("DEL1"), true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ConversationStation t;
        t.Catalogue(1).AddClip(Id8("DEL1"), Clip("", row.protect)).status_word = static_cast<uint16_t>(row.subclips);
        t.Catalogue(1).AddClip(Id8("DEL2"));
        t.StartAndSettle();
        LinkRecords::ClipInfo(t.decoders, kClipInfoDeletion)->ClipInfoRequestedID = Id8("DEL2");
        // The earlier deletion asked its check and ran past its limit.
        ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL1"), "DEL1"}));
        t.conv.AwaitDeletionCheck(1, row.asked);
        t.Advance(IdConversations::kDeletionAnswerLimitMs);
        ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL2"), "DEL2"}));
        const Lines got = t.Converse(1, row.asked, 7);
        EXPECT_EQ(got.size(), 2u) << Joined(got);
        EXPECT_TRUE(t.boxes.empty()) << Texts(t.boxes);
        EXPECT_TRUE(t.conv.DeletionRunning());
        EXPECT_EQ(t.Catalogue(1).clips.size(), 2u);
        EXPECT_EQ(t.log, (Lines{"DEL1: the server's answer to its deletion came after the deletion was given up; "
                                "nothing was deleted."}));
        // The deletion asked goes on with its own answers.
        t.Converse(1, Cmd(0xC8, 0x4A) + Id8("DEL2"), 7);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL2")), 0u);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL1")), 1u);
    }
}

TEST(Deletion, ProtectedAndParentIdsAreRefusedWithoutALogLine) {
    struct Row { const char* name; bool protect; int subclips; const char* text; };
    const Row rows[] = {
        {"protected", true, 0, "The ID cannot be deleted because it is protected.\n"},
        {"parent", false, 1, "The ID cannot be deleted because it has children (subclips).\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ConversationStation t;
        t.Catalogue(1).AddClip(Id8("DEL1"), Clip("", r.protect)).status_word = static_cast<uint16_t>(r.subclips);
        t.StartAndSettle();
        LinkRecords::ClipInfo(t.decoders, kClipInfoDeletion)->ClipInfoRequestedID = Id8("DEL1");
        ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL1"), "DEL1"}));
        t.Converse(1, Cmd(0xC8, 0x4A) + Id8("DEL1"), 7);
        EXPECT_EQ(Texts(t.boxes), r.text);
        EXPECT_TRUE(t.log.empty());
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL1")), 1u);
    }
}

// --- Clip information cut short -------------------------------------------------------------------

// A clip information block shorter than its layout leaves the later fields of its slot, the
// sub-clip count among them, as the clip before left them: no ID is deleted or replaced on its
// word. Before each reply the slot holds a whole block of another clip without sub clips; the
// reply is the block of a parent of two sub clips, cut to the row's length.
TEST(ClipInformation, ABlockCutShortNeitherDeletesNorReplaces) {
    struct Row {
        int tag;
        size_t length;
        std::string boxes;   // what the operator is shown; nothing is sent after the reply
    };
    const std::string no_delete = "The ID cannot be deleted because the server's information about it is incomplete.\n";
    const std::string no_replace = "OLD cannot be replaced because the server's information about it is incomplete.\n";
    std::vector<Row> rows;
    for (size_t length : {size_t{0}, size_t{8}, size_t{29}, size_t{30}, size_t{44}, size_t{93}}) {
        rows.push_back({7, length, no_delete});
        rows.push_back({3, length, no_replace});
        rows.push_back({6, length, no_replace});
    }
    // The whole layout (or more) tells the count.
    const std::string has_children = "The ID cannot be deleted because it has children (subclips).\n";
    const std::string is_parent = "OLD is a Parent ID which contains 2 Subclips and cannot be replaced!\n";
    rows.push_back({7, 94, has_children});
    rows.push_back({7, 200, has_children});
    rows.push_back({3, 94, is_parent});
    rows.push_back({6, 94, is_parent});
    for (const Row& r : rows) {
        SCOPED_TRACE("tag " + std::to_string(r.tag) + ", " + std::to_string(r.length) + " bytes");
        ConversationStation t;
        t.Catalogue(1).AddClip(Id8("OLD")).status_word = 2;
        t.StartAndSettle();
        const int slot = r.tag == 7 ? kClipInfoDeletion : r.tag == 6 ? kClipInfoSubClip : kClipInfoCreation;
        LinkRecords::ClipInfo(t.decoders, slot)->ClipInfoRequestedID = Id8("PREV");
        t.decoders.DecodeClipInfo(1, slot, InfoBlock(Id8("PREV")));
        ASSERT_EQ(t.decoders.ClipInfo(slot)->ClipInfoFlags, 0);
        LinkRecords::ClipInfo(t.decoders, slot)->ClipInfoRequestedID = Id8("OLD");
        if (r.tag == 6) PrepareSubClip(t, 1, "OLD", "PARENT");
        t.Conv(1).AddIDNewID = Id8("OLD");
        t.Conv(1).ChannelIdAccepted = true;
        t.ClearExchanges();
        std::string block = InfoBlock(Id8("OLD"), 2);
        block.resize(r.length, '\0');
        t.conv.DecodeClipInformationReply(DecoderStation::Reply(1, Cmd(0xDF, 0x5F) + block, r.tag));
        t.Advance(300);
        EXPECT_CONVERSATION(t.Exchanges(1), Lines{});
        EXPECT_EQ(Texts(t.boxes), r.boxes);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("OLD")), 1u);
        if (r.tag == 3) {
            EXPECT_TRUE(t.Conv(1).ChannelIdReplyReceived);
            EXPECT_FALSE(t.Conv(1).ChannelIdAccepted);
        }
        if (r.tag == 6) EXPECT_TRUE(t.conv.SubClipEnded());
    }
}

// --- Crash recording ------------------------------------------------------------------------------

TEST(CrashRecord, TakenNumbersAreSkippedOnAnEightByteDomain) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("1"));
    t.StartAndSettle();
    t.conv.Settings.crash_day_prefix = true;
    t.Conv(1).ChannelNextRecordID = Id8("1");
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("1"), 9),
                        (Lines{Tx(9, Cmd(0xC8, 0x4A) + Id8("1")), Rx(9, Info(Id8("1"))),
                               Tx(9, Cmd(0xC8, 0x4A) + Id8("2")), Rx(9, Cmd(0xD0, 0x00)),
                               Tx(9, Cmd(0xA8, 0x02) + Id8("2")), Rx(9, kAck),
                               Tx(9, kStatusRequest), Rx(9, StatusOf(t, 1))}));
    EXPECT_EQ(t.Conv(1).CrashRecordName, "01Crash-" + Id8("2"));   // 1 January
}

// A crash recording given up at its bound leaves its number's request on the wire; the key has
// started a new search when the server says that number is free. The new search's number is not
// cued on it: its own answer picks it.
TEST(CrashRecord, AFreeAnswerAboutAnEarlierNumberCuesNothing) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("1"));
    t.StartAndSettle();
    t.Conv(1).ChannelNextRecordID = Id8("1");
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("7"), 9),
                        (Lines{Tx(9, Cmd(0xC8, 0x4A) + Id8("7")), Rx(9, Cmd(0xD0, 0x00))}));
    EXPECT_FALSE(t.Sim(1).Cued());
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_NE(t.log[0].find("7"), std::string::npos) << t.log[0];
}

// The same for the answer that an earlier search's number is taken: the new search's number does
// not move on it (which would skip a free number and run a second search beside the first).
TEST(CrashRecord, ATakenAnswerAboutAnEarlierNumberMovesNothingOn) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("7"));
    t.StartAndSettle();
    t.Conv(1).ChannelNextRecordID = Id8("1");
    t.Conv(1).CrashRecordName = "Crash-1";
    const Lines got = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("7"), 9);
    EXPECT_EQ(got.size(), 2u) << Joined(got);
    EXPECT_EQ(t.Conv(1).ChannelNextRecordID, Id8("1"));
    EXPECT_EQ(t.Conv(1).CrashRecordName, "Crash-1");
    EXPECT_EQ(t.log, (Lines{"Crash record 7: the server's answer came after the crash record was given up; nothing was cued."}));
}

TEST(CrashRecord, TakenNamesAreSkippedOnALongIdDomain) {
    ConversationStation t;
    t.Catalogue(2).AddClip(Id8("C1"), Clip("SV-B1_Crash-1"));
    t.StartAndSettle();
    t.conv.Settings.crash_record_prefix = true;
    t.Conv(3).ChannelNextRecordID = "1";
    t.Conv(3).CrashRecordName = "SV-B1_Crash-1";
    EXPECT_CONVERSATION(t.Converse(3, Lookup("SV-B1_Crash-1"), 9),
                        (Lines{Tx(9, LookupWire("SV-B1_Crash-1", true)), Rx(9, Cmd(0xD8, 0xC4) + Id8("C1")),
                               Tx(0, kUnicode), Rx(0, Bytes({0xDF, 0xB1, 10}) + "SIM 3.00.0"),
                               Tx(9, LookupWire("SV-B1_Crash-2", true)), Rx(9, Cmd(0xD0, 0xC4))}));
    EXPECT_EQ(t.Conv(3).CrashRecordName, "SV-B1_Crash-2");
    EXPECT_EQ(t.Conv(3).ChannelNextRecordID, "2");
}

// --- ID information window and rename --------------------------------------------------------------

TEST(IdInformation, ParentOfSubClipsShowsItsCountAndProtection) {
    ConversationStation t;
    SimClip& c = t.Catalogue(1).AddClip(Id8("PROMO"), Clip("", true));
    c.status_word = 3;
    c.agency = "AGENCY";
    c.type = "SPOT";
    t.StartAndSettle();
    t.conv.AskSpotInfo({1, Id8("PROMO"), ""});
    (void)t.conv.TakeSpotInfo();   // as the window loads
    LinkRecords::ClipInfo(t.decoders, kClipInfoSpotInfo)->ClipInfoRequestedID = Id8("PROMO");
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("PROMO"), 2),
                        (Lines{Tx(2, Cmd(0xC8, 0x4A) + Id8("PROMO")), Rx(2, Cmd(0xDF, 0x5F) + InfoBlock(Id8("PROMO"), 3).replace(73, 6, "AGENCY").replace(89, 4, "SPOT")),
                               Tx(2, Cmd(0xC8, 0x84) + Id8("PROMO")), Rx(2, Bytes({0xD2, 0x84, 0, 1}))}));
    EXPECT_EQ(t.conv.ReplyMessageText, "Parent\rSubclips: 3\rDELETE PROTECTED");
    EXPECT_EQ(t.spot.Get(IdInformationField::Relation), "Parent\rSubclips: 3\rDELETE PROTECTED");
    EXPECT_EQ(t.spot.Get(IdInformationField::Type).substr(0, 4), "SPOT");
    EXPECT_EQ(t.conv.SpotInfoAnswered().agency.substr(0, 6), "AGENCY");
}

TEST(IdInformation, ExtendedDomainAsksForTheOwnerAttribute) {
    ConversationStation t;
    t.Catalogue(2).AddClip(Id8("EN000001"), Clip("Evening News")).attributes[7] = Utf16("Mara (QVX User)");
    t.StartAndSettle();
    t.conv.AskSpotInfo({3, Id8("EN000001"), "Evening News"});
    (void)t.conv.TakeSpotInfo();   // as the window loads
    LinkRecords::ClipInfo(t.decoders, kClipInfoSpotInfo)->ClipInfoRequestedID = Id8("EN000001");
    EXPECT_CONVERSATION(t.Converse(3, Cmd(0xC8, 0x4A) + Id8("EN000001"), 2),
                        (Lines{Tx(2, Cmd(0xC8, 0x4A) + Id8("EN000001")), Rx(2, Info(Id8("EN000001"))),
                               Tx(2, Cmd(0xC8, 0x84) + Id8("EN000001")), Rx(2, Bytes({0xD2, 0x84, 0, 0})),
                               Tx(57, Cmd(0xC9, 0xC3) + Id8("EN000001") + Bytes({7})),
                               Rx(57, Bytes({0xDF, 0xC3, 30}) + Utf16("Mara (QVX User)"))}));
    EXPECT_EQ(t.spot.Get(IdInformationField::Relation), "Parent\rSubclips: 0");
    EXPECT_EQ(t.spot.Get(IdInformationField::Agency), "<unset>");   // extended: agency is an attribute
}

// The server answers the rename with its reference and is asked its status by it, on an 8-byte
// domain as on a long-ID one; the rename is done when the status says so.
TEST(Rename, EightByteRenameIsSentUnlessTheIdRecords) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("OLD"));
    t.StartAndSettle();
    t.conv.FollowUp().Attach();
    ASSERT_TRUE(t.conv.AskRename({.channel = 1, .id8 = Id8("OLD"), .new_id = "NEWNAME"}));
    const std::string ref = Bytes({0x00, 0x01, 0x00, 0x01});   // the simulated server's first reference
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x84) + Id8("OLD"), 8),
                        (Lines{Tx(8, Cmd(0xC8, 0x84) + Id8("OLD")), Rx(8, Bytes({0xD2, 0x84, 0, 0})),
                               Tx(2, Cmd(0xCF, 0xCA) + static_cast<char>(15) + Id8("OLD") + "NEWNAME"),
                               Rx(2, Cmd(0xD4, 0xCA) + ref), Tx(2, Cmd(0xC4, 0xB3) + ref),
                               Rx(2, Bytes({0xD4, 0xB3, 0, 0, 0, 1}))}));
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("NEWNAME")), 1u);

    // While the ID records the rename is refused.
    t.link.SendChannelCommand(1, Cmd(0xA8, 0x02) + Id8("NEWNAME"), 0, false);
    t.link.SendChannelCommand(1, Bytes({0x20, 0x02}), 0, false);
    t.Advance(100);
    t.conv.EndRename();
    ASSERT_TRUE(t.conv.AskRename({.channel = 1, .id8 = Id8("NEWNAME"), .new_id = "OTHER"}));
    const Lines got = t.Converse(1, Cmd(0xC8, 0x84) + Id8("NEWNAME"), 8);
    EXPECT_EQ(got.back(), Rx(8, Bytes({0xD2, 0x84, 0x08, 0})));
    EXPECT_EQ(Texts(t.boxes), "This ID can't be renamed at this time because it is in record.  Please try again later.\n");
}

// The status of a clip whose rename ran past its limit arrives after the operator asked to rename
// another clip: neither is renamed nor refused on it; the second clip's own status decides.
TEST(Rename, AStatusAnswerAboutAnEarlierClipRenamesNothing) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("ONE"));
    t.Catalogue(1).AddClip(Id8("TWO"));
    t.StartAndSettle();
    t.conv.FollowUp().Attach();
    ASSERT_TRUE(t.conv.AskRename({.channel = 1, .id8 = Id8("TWO"), .new_id = "NEWNAME"}));
    t.conv.AwaitRenameAnswer(1, 8, Cmd(0xC8, 0x84) + Id8("TWO"));   // as the window's OK asks it
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x84) + Id8("ONE"), 8),
                        (Lines{Tx(8, Cmd(0xC8, 0x84) + Id8("ONE")), Rx(8, Bytes({0xD2, 0x84, 0, 0}))}));
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("TWO")), 1u);
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("NEWNAME")), 0u);
    EXPECT_TRUE(t.boxes.empty());
    EXPECT_TRUE(t.conv.RenameRunning());
    // The clip's own answer renames it.
    t.Converse(1, Cmd(0xC8, 0x84) + Id8("TWO"), 8);
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("NEWNAME")), 1u);
}

TEST(Rename, TakenLongNameIsRefusedAndTheWindowShowsTheCurrentName) {
    ConversationStation t;
    t.Catalogue(2).AddClip(Id8("EN000001"), Clip("Evening News"));
    t.StartAndSettle();
    t.conv.AskSpotInfo({3, Id8("EN000009"), "Morning News   "});
    ASSERT_TRUE(t.conv.AskRename({.channel = 3, .id8 = Id8("EN000009"), .id32 = "Morning News   ", .new_id = "Evening News"}));
    EXPECT_CONVERSATION(t.Converse(3, Lookup("Evening News"), 2),
                        (Lines{Tx(2, LookupWire("Evening News", true)), Rx(2, Cmd(0xD8, 0xC4) + Id8("EN000001"))}));
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].text, "Evening News ID already exists and cannot be replaced!  Please try a different name.");
    EXPECT_EQ(t.boxes[0].icon, BoxIcon::Critical);
    EXPECT_EQ(t.spot.Get(IdInformationField::Id), "Morning News");
}

// --- The loaded clip of a channel -----------------------------------------------------------------

TEST(LoadedClip, ProtectionReachesThePanelsOfTheChannel) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("SPOT"), Clip("", true)).duration_frames = 900;
    t.StartAndSettle();
    t.Sim(1).LoadId(Id8("SPOT"));
    RecordingView panel;
    ChannelPanelPresenter presenter(t.decoders, panel, 1);
    presenter.Show(1);   // the panel shows the channel for this exchange
    t.link.WindowChannel[1] = 1;
    t.Converse(1, Cmd(0xC0, 0x03), 0, 100);
    t.link.WindowChannel[1] = 0;
    Lines chain;
    for (const auto& l : t.Exchanges(1))
        for (const char* code : {"C0 03", "D8 03", "C8 4A", "DF 5F", "C8 84", "D2 84"})
            if (l.find(std::string(": ") + code) != std::string::npos) chain.push_back(l);
    std::string block = InfoBlock(Id8("SPOT"));
    block[16] = static_cast<char>(900 & 0xFF);   // 900 frames: 30 seconds
    block[17] = static_cast<char>(900 >> 8);
    const Lines want = {Tx(0, Cmd(0xC0, 0x03)), Rx(0, Cmd(0xD8, 0x03) + Id8("SPOT")),
                        Tx(0, Cmd(0xC8, 0x4A) + Id8("SPOT")), Rx(0, Cmd(0xDF, 0x5F) + block),
                        Tx(0, Cmd(0xC8, 0x84) + Id8("SPOT")), Rx(0, Bytes({0xD2, 0x84, 0, 1}))};
    EXPECT_CONVERSATION((Lines(chain.begin(), chain.begin() + static_cast<long>(std::min<size_t>(chain.size(), 6)))), want);
    EXPECT_TRUE(t.Conv(1).ChannelClipProtected);
    const RecordingView::Key lamp{ViewControl::shProtect, 0};
    EXPECT_EQ(panel.fills[lamp], platform::Rgb(255, 0, 0));
    EXPECT_EQ(panel.Caption(ViewControl::lblDF), "NDF");
    EXPECT_EQ(panel.Caption(ViewControl::lblDur), "00:00:30;00");
}

}  // namespace
}  // namespace qvx
