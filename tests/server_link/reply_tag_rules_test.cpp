// The tag rules of the clip information, ID status and long-ID lookup replies that the
// conversation tests leave out: the tags nobody asks with, a sub clip in the ID information
// window, the list load's log lines and status word, and the automation job steps of the long-ID
// lookup (exact play on both kinds of domain, the protect side, the commands that only take the
// ID, a 16:9 record). Each reply is handed to the link's dispatcher as the channel's socket
// would; what the station sends next is read from the channel's trace.
#include <gtest/gtest.h>

#include "tests/server_link/conversation_station.h"

namespace qvx {
namespace {

const std::string kStatusRequest = Bytes({0x61, 0x20, 0x0B});

std::string Cmd(int a, int b) { return Bytes({a, b}); }

// A clip information reply: the block of a clip whose family ID is family8.
std::string Info(const std::string& family8, uint16_t subclips = 0) {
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
Lines Sent(ConversationStation& t, int channel) {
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
        Deliver(t, 1, Info(Id8("SPOT"), 2), tag);
        t.Advance(100);
        EXPECT_TRUE(Sent(t, 1).empty());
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
    t.decoders.ClipInfo(kClipInfoSpotInfo)->ClipInfoRequestedID = Id8("CUT2");
    Deliver(t, 1, Info(Id8("FULL")), 2);
    t.Advance(100);
    EXPECT_EQ(t.conv.ReplyMessageText, std::string("Subclip\rParent:") + Id8("FULL"));
    EXPECT_EQ(Joined(Sent(t, 1)), Joined({Tx(2, Cmd(0xC8, 0x84) + Id8("CUT2"))}));

    // Long-ID domain: the parent's long ID is asked for with the family ID; the text stays.
    t.ClearExchanges();
    t.conv.ReplyMessageText = "as it was";
    t.decoders.ClipInfo(kClipInfoSpotInfo)->ClipInfoRequestedID = Id8("P2");
    Deliver(t, 5, Info(Id8("P1")), 2);
    t.Advance(100);
    EXPECT_EQ(t.conv.ReplyMessageText, "as it was");
    EXPECT_EQ(Joined(Sent(t, 5)), Joined({Tx(2, Cmd(0xC8, 0xC3) + Id8("P1"))}));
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
        Deliver(t, r.channel, Info(Id8(r.family)), 1);
        t.Advance(50);
        EXPECT_EQ(t.log, r.want_log);
        const Lines sent = Sent(t, r.channel);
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
        EXPECT_TRUE(Sent(t, 1).empty());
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
        t.link.Domain(1)->ListReplyTag = 2;
        t.Conv(1).PendingIdRecords.ID = Id8("LISTED");
        Deliver(t, 1, Bytes({0xD2, 0x84, r.a, r.b}), 1);
        t.Advance(50);
        ASSERT_EQ(t.stored.size(), 1u);
        EXPECT_EQ(t.stored[0].second.IDTypeFlags, r.want);
        EXPECT_EQ(t.stored[0].second.ID, Id8("LISTED"));
        const Lines sent = Sent(t, 1);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], Tx(2, Cmd(0xC0, 0x4D)));
    }
}

// Job 3 (tag 13): main channel 3 (extended Unicode domain 2) or 5 (long IDs, domain 3), protect
// channel 4 or 0.
ServerJob& Job(ConversationStation& t, int command, int channel, int protect) {
    EXPECT_TRUE(t.conv.Jobs.Ensure(3));
    ServerJob& j = *t.conv.Jobs.Job(3);
    j = ServerJob{};
    j.Channel = channel;
    j.ProtectChannel = protect;
    j.Command = command;
    j.MainLongID = "Evening News";
    j.ProtectLongID = "Evening News P";
    j.StartTime = "14:30:00;00";
    j.Duration = "00:00:30;00";
    j.Description = "Evening promo";
    return j;
}

TEST(LongIdLookupReply, ExactPlayStartsAtTheEventsTimeOnExtendedDomainsOnly) {
    ConversationStation t;
    t.StartAndSettle();
    const std::string load = Bytes({0x40, 0x41});
    const std::string timed_play = Bytes({0xC4, 0xCD, 0x00, 0x00, 0x30, 0x14});
    const std::string play = Bytes({0x20, 0x01});
    struct Row { const char* what; int channel; int protect_of; bool timed; bool status; const char* words; };
    const Row rows[] = {
        {"main side, extended domain", 3, 4, true, true, "Automation Event (Cue for exact play).  SV:"},
        {"protect side, extended domain", 4, 3, true, false, "Automation Event (Protect) (Cue for exact play).  SV:"},
        {"main side, long IDs without extended IDs", 5, 0, false, true, "Automation Event (Cue for exact play).  SV:"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const bool protect = r.protect_of != 0 && r.channel == 4;
        Job(t, job_command::kExactPlay, protect ? 3 : r.channel, protect ? 4 : r.protect_of);
        t.ClearExchanges();
        Deliver(t, r.channel, Cmd(0xD8, 0xC4) + Id8("EN01"), 13);
        t.Advance(300);
        Lines want = {Tx(13, load), Tx(13, Cmd(0x28, 0x31) + Id8("EN01"))};
        if (r.status)
            for (int k = 0; k < 4; ++k) want.push_back(Tx(0, kStatusRequest));
        if (r.timed) {
            want.push_back(Tx(13, timed_play));
            want.push_back(Tx(13, play));
        }
        EXPECT_EQ(Joined(Sent(t, r.channel)), Joined(want));
        const ServerJob& j = *t.conv.Jobs.Job(3);
        EXPECT_EQ(protect ? j.ProtectID : j.MainID, Id8("EN01"));
        ASSERT_EQ(t.log.size(), 1u);
        EXPECT_EQ(t.log[0], std::string(r.words) + " " + std::to_string(r.channel) +
                                " Duration:00:00:30;00 ID:" + Id8("EN01") + " 32 Byte ID:" +
                                (protect ? "Evening News P" : "Evening News") + " ID Description:Evening promo");
    }
}

TEST(LongIdLookupReply, TransportCommandsOnlyTakeTheIdAndIgnoredTagsDoNothing) {
    ConversationStation t;
    t.StartAndSettle();
    for (int command : {job_command::kNone, job_command::kStop, job_command::kPause, job_command::kRewind,
                        job_command::kFastForward}) {
        SCOPED_TRACE(command);
        Job(t, command, 5, 0);
        t.ClearExchanges();
        Deliver(t, 5, Cmd(0xD8, 0xC4) + Id8("EN02"), 13);
        t.Advance(100);
        EXPECT_EQ(t.conv.Jobs.Job(3)->MainID, Id8("EN02"));
        EXPECT_TRUE(Sent(t, 5).empty());
        EXPECT_TRUE(t.log.empty());
    }
    for (int tag : {0, 1, 4, 7, 10}) {
        SCOPED_TRACE("tag " + std::to_string(tag));
        t.ClearExchanges();
        const ChannelConversation before = t.Conv(5);
        Deliver(t, 5, Cmd(0xD8, 0xC4) + Id8("EN03"), tag);
        t.Advance(100);
        EXPECT_TRUE(Sent(t, 5).empty());
        EXPECT_TRUE(t.boxes.empty());
        EXPECT_EQ(t.Conv(5).AddIDNewID, before.AddIDNewID);
        EXPECT_EQ(t.Conv(5).LoadIDRequestedID, before.LoadIDRequestedID);
        EXPECT_EQ(t.conv.SubClipID, "");
    }
}

TEST(LongIdLookupReply, ASixteenByNineRecordJobAsksForTheClipWithTheInputRequest) {
    ConversationStation t;
    t.config.channels[5].auto_input = true;
    t.StartAndSettle();
    ServerJob& j = Job(t, job_command::kRecord, 5, 0);
    j.Aspect = 2;
    t.Conv(5).AddIDAspect169 = false;
    t.ClearExchanges();
    Deliver(t, 5, Cmd(0xD8, 0xC4) + Id8("EN04"), 13);
    t.Advance(200);
    EXPECT_TRUE(t.Conv(5).AddIDAspect169);
    const Lines sent = Sent(t, 5);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], Tx(3, Bytes({0xC5, 0xCF, 0x00, 0x00, 0x03, 0xFF, 0xFF})));
    EXPECT_EQ(sent[1], Tx(13, Cmd(0xC8, 0x4A) + Id8("EN04")));
    EXPECT_EQ(t.conv.Jobs.Job(3)->MainID, Id8("EN04"));
    // A 4:3 record job clears the flag again.
    j.Aspect = 1;
    Deliver(t, 5, Cmd(0xD8, 0xC4) + Id8("EN04"), 13);
    EXPECT_FALSE(t.Conv(5).AddIDAspect169);
}

}  // namespace
}  // namespace qvx
