// The tag rules of the clip information, ID status and long-ID lookup replies that the
// conversation tests leave out: the tags nobody asks with, a sub clip in the ID information
// window and the list load's log lines and status word (the automation job steps of the long-ID
// lookup: tests/automation/job_tag_rules_test.cpp). Each reply is handed to the link's dispatcher as the channel's socket
// would; what the station sends next is read from the channel's trace.
#include <gtest/gtest.h>

#include "tests/server_link/conversation_station.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// A clip information reply: the block of a clip whose family ID is family8.
std::string TagInfo(const std::string& family8, uint16_t subclips = 0) {
    std::string b(94, '\0');
    b.replace(0, 8, family8);
    b[8] = 3;
    b[28] = static_cast<char>(subclips >> 8);
    b[29] = static_cast<char>(subclips & 0xFF);
    b[44] = 0;
    return Cmd(0xDF, 0x5F) + b;
}

// The reply as the channel's socket hands it on (after the link accepted it).
void Deliver(ConversationStation& t, int channel, const std::string& payload, int tag) {
    const int domain = t.config.channels[channel].domain;
    const ServerReplyContext r = DecoderStation::Reply(channel, payload, tag, domain);
    t.link.dispatcher().Run(RouteReply(ReplyCode(payload), tag), r);
}

// What the station sent on the channel since the last ClearExchanges.
Lines SentOn(ConversationStation& t, int channel) {
    Lines out;
    for (const std::string& l : t.Exchanges(channel))
        if (l.rfind("> ", 0) == 0) out.push_back(l);
    return out;
}

TEST(ClipInformationReply, TagsNobodyAsksWithChangeNothing) {
    ConversationStation t;
    t.StartAndSettle();
    const std::string before = t.decoders.ClipInfo(kClipInfoSpotInfo)->ClipInfoID;
    t.ClearExchanges();
    for (int tag : {4, 8}) {
        SCOPED_TRACE(tag);
        Deliver(t, 1, TagInfo(Id8("SPOT"), 2), tag);
        t.Advance(100);
        EXPECT_TRUE(SentOn(t, 1).empty());
        EXPECT_TRUE(t.boxes.empty());
        EXPECT_TRUE(t.log.empty());
        for (int slot : {1, kClipInfoSpotInfo, kClipInfoCreation, kClipInfoSubClip, kClipInfoDeletion})
            EXPECT_NE(t.decoders.ClipInfo(slot)->ClipInfoID, Id8("SPOT")) << slot;
    }
    EXPECT_EQ(t.decoders.ClipInfo(kClipInfoSpotInfo)->ClipInfoID, before);
}

TEST(ClipInformationReply, ASubClipInTheIdInformationWindowNamesItsParentOrAsksForItsLongId) {
    ConversationStation t;
    t.StartAndSettle();
    // 8-byte domain: the window's text names the family ID; the ID status is asked next.
    t.ClearExchanges();
    t.conv.AskSpotInfo({1, Id8("CUT2"), ""});
    (void)t.conv.TakeSpotInfo();   // as the window loads
    LinkRecords::ClipInfo(t.decoders, kClipInfoSpotInfo)->ClipInfoRequestedID = Id8("CUT2");
    Deliver(t, 1, TagInfo(Id8("FULL")), 2);
    t.Advance(100);
    EXPECT_EQ(t.conv.ReplyMessageText, "Subclip\rParent:FULL");   // the ID without its padding
    EXPECT_EQ(Joined(SentOn(t, 1)), Joined({Tx(2, Cmd(0xC8, 0x84) + Id8("CUT2"))}));

    // Long-ID domain: the parent's long ID is asked for with the family ID; the text stays.
    t.ClearExchanges();
    t.conv.AskSpotInfo({5, Id8("P2"), ""});
    (void)t.conv.TakeSpotInfo();
    t.conv.ReplyMessageText = "as it was";
    LinkRecords::ClipInfo(t.decoders, kClipInfoSpotInfo)->ClipInfoRequestedID = Id8("P2");
    Deliver(t, 5, TagInfo(Id8("P1")), 2);
    t.Advance(100);
    EXPECT_EQ(t.conv.ReplyMessageText, "as it was");
    EXPECT_EQ(Joined(SentOn(t, 5)), Joined({Tx(2, Cmd(0xC8, 0xC3) + Id8("P1"))}));
}

TEST(ClipInformationReply, TheListLoadLogsItsLongIdStepsOnlyOnLongIdDomains) {
    ConversationStation t;
    t.config.domains[1].logging = true;
    t.config.domains[3].logging = true;
    t.StartAndSettle();
    struct Row { int channel; const char* id; const char* family; Lines want_log; std::string want_sent; };
    const Row rows[] = {
        {5, "P2", "P1", {"Request Extended ID From Family " + Id8("P1")}, Tx(1, Cmd(0xC8, 0xC3) + Id8("P1"))},
        {5, "P1", "P1", {"Request Special Attributes " + Id8("P1")}, Tx(1, Cmd(0xC8, 0x84) + Id8("P1"))},
        {1, "A2", "A1", {}, Tx(1, Cmd(0xC8, 0x84) + Id8("A2"))},   // 8-byte domain: no line
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.id) + " on channel " + std::to_string(r.channel));
        t.ClearExchanges();
        t.Conv(r.channel).PendingIdRecords = PendingIdRecord{};
        t.Conv(r.channel).PendingIdRecords.ID = Id8(r.id);
        Deliver(t, r.channel, TagInfo(Id8(r.family)), 1);
        t.Advance(50);
        // The step's line comes first; the simulator knows no such clip, so its status is not
        // there and the list goes on (its end may log a line of its own), but with no other step.
        const size_t shown = std::min(t.log.size(), r.want_log.size());
        const Lines steps(t.log.begin(), t.log.begin() + static_cast<std::ptrdiff_t>(shown));
        EXPECT_EQ(steps, r.want_log);
        for (size_t i = r.want_log.size(); i < t.log.size(); ++i)
            EXPECT_EQ(t.log[i].rfind("Request ", 0), std::string::npos) << t.log[i];
        const Lines sent = SentOn(t, r.channel);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], r.want_sent);
    }
}

TEST(IdStatusReply, TagsNobodyAsksWithChangeNothingAndTheListReadsTheWholeStatusWord) {
    ConversationStation t;
    t.StartAndSettle();
    t.ClearExchanges();
    for (int tag : {4, 5, 9, 10}) {
        SCOPED_TRACE(tag);
        Deliver(t, 1, Bytes({0xD2, 0x84, 0x08, 0x01}), tag);
        t.Advance(100);
        EXPECT_TRUE(SentOn(t, 1).empty());
        EXPECT_TRUE(t.boxes.empty());
        EXPECT_TRUE(t.stored.empty());
    }
    // Tag 1 on a domain without extended IDs: the word is the record's ID-type flags, the record
    // is stored and the next ID asked for with the domain's last list-reply tag.
    struct Row { int a, b; double want; };
    for (const Row& r : {Row{0x08, 0x01, 2049}, Row{0x80, 0x00, 32768}}) {
        SCOPED_TRACE(r.want);
        t.ClearExchanges();
        t.stored.clear();
        LinkRecords::Domain(t.link, 1)->ListReplyTag = 2;
        t.Conv(1).PendingIdRecords.ID = Id8("LISTED");
        Deliver(t, 1, Bytes({0xD2, 0x84, r.a, r.b}), 1);
        t.Advance(50);
        ASSERT_EQ(t.stored.size(), 1u);
        EXPECT_EQ(t.stored[0].second.IDTypeFlags, r.want);
        EXPECT_EQ(t.stored[0].second.ID, Id8("LISTED"));
        const Lines sent = SentOn(t, 1);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], Tx(2, Cmd(0xC0, 0x4D)));
    }
}

}  // namespace
}  // namespace qvx
