// The automation job steps of the long-ID lookup reply: exact play on both kinds of domain, the
// protect side, the commands that only take the ID, a 16:9 record. Each reply is handed to the
// link's dispatcher as the channel's socket would; what the station sends next is read from the
// channel's trace.
#include <gtest/gtest.h>

#include "tests/automation/job_station.h"

namespace qvx {
namespace {

// The reply as the channel's socket hands it on (after the link accepted it).
void Deliver(JobStation& t, int channel, const std::string& payload, int tag) {
    const int domain = t.config.channels[channel].domain;
    const ServerReplyContext r = DecoderStation::Reply(channel, payload, tag, domain);
    t.link.dispatcher().Run(RouteReply(ReplyCode(payload), tag), r);
}

// What the station sent on the channel since the last ClearExchanges.
Lines SentOn(JobStation& t, int channel) {
    Lines out;
    for (const std::string& l : t.Exchanges(channel))
        if (l.rfind("> ", 0) == 0) out.push_back(l);
    return out;
}

// Job 3 (tag 13): main channel 3 (extended Unicode domain 2) or 5 (long IDs, domain 3), protect
// channel 4 or 0.
ServerJob& Job(JobStation& t, int command, int channel, int protect) {
    EXPECT_TRUE(t.jobs.Jobs().Ensure(3));
    ServerJob& j = *t.jobs.Jobs().Job(3);
    j = ServerJob{};
    j.Channel = channel;
    j.ProtectChannel = protect;
    j.Command = command;
    j.MainLongID = "Evening News";
    j.ProtectLongID = "Evening News P";
    j.StartTime = JobTime("14:30:00;00");
    j.Duration = JobTime("00:00:30;00");
    j.Description = "Evening promo";
    return j;
}

TEST(LongIdLookupReply, ExactPlayStartsAtTheEventsTimeOnExtendedDomainsOnly) {
    JobStation t;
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
        EXPECT_EQ(Joined(SentOn(t, r.channel)), Joined(want));
        const ServerJob& j = *t.jobs.Jobs().Job(3);
        EXPECT_EQ(protect ? j.ProtectID : j.MainID, Id8("EN01"));
        ASSERT_EQ(t.log.size(), 1u);
        EXPECT_EQ(t.log[0], std::string(r.words) + " " + std::to_string(r.channel) +
                                " Duration:00:00:30;00 ID:" + Id8("EN01") + " 32 Byte ID:" +
                                (protect ? "Evening News P" : "Evening News") + " ID Description:Evening promo");
    }
}

TEST(LongIdLookupReply, TransportCommandsOnlyTakeTheIdAndIgnoredTagsDoNothing) {
    JobStation t;
    t.StartAndSettle();
    for (int command : {job_command::kNone, job_command::kStop, job_command::kPause, job_command::kRewind,
                        job_command::kFastForward}) {
        SCOPED_TRACE(command);
        Job(t, command, 5, 0);
        t.ClearExchanges();
        Deliver(t, 5, Cmd(0xD8, 0xC4) + Id8("EN02"), 13);
        t.Advance(100);
        EXPECT_EQ(t.jobs.Jobs().Job(3)->MainID, Id8("EN02"));
        EXPECT_TRUE(SentOn(t, 5).empty());
        EXPECT_TRUE(t.log.empty());
    }
    for (int tag : {0, 1, 4, 7, 10}) {
        SCOPED_TRACE("tag " + std::to_string(tag));
        t.ClearExchanges();
        const ChannelConversation before = t.Conv(5);
        Deliver(t, 5, Cmd(0xD8, 0xC4) + Id8("EN03"), tag);
        t.Advance(100);
        EXPECT_TRUE(SentOn(t, 5).empty());
        EXPECT_TRUE(t.boxes.empty());
        EXPECT_EQ(t.Conv(5).AddIDNewID, before.AddIDNewID);
        EXPECT_EQ(t.Conv(5).LoadIDRequestedID, before.LoadIDRequestedID);
        EXPECT_EQ(t.conv.SubClip().id, "");
    }
}

TEST(LongIdLookupReply, ASixteenByNineRecordJobAsksForTheClipWithTheInputRequest) {
    JobStation t;
    t.config.channels[5].auto_input = true;
    t.StartAndSettle();
    ServerJob& j = Job(t, job_command::kRecord, 5, 0);
    j.Aspect = 2;
    t.Conv(5).AddIDAspect169 = false;
    t.conv.FollowUp().SetNewIdWide(5, false);
    t.ClearExchanges();
    Deliver(t, 5, Cmd(0xD8, 0xC4) + Id8("EN04"), 13);
    t.Advance(200);
    // The record settings answered under tag 3 are written back in the event's aspect; the Add ID
    // window's own choice is left as it was.
    EXPECT_TRUE(t.conv.FollowUp().Channel(5)->ChannelNewIDWide);
    EXPECT_FALSE(t.Conv(5).AddIDAspect169);
    const Lines sent = SentOn(t, 5);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], Tx(3, Bytes({0xC5, 0xCF, 0x00, 0x00, 0x03, 0xFF, 0xFF})));
    EXPECT_EQ(sent[1], Tx(13, Cmd(0xC8, 0x4A) + Id8("EN04")));
    EXPECT_EQ(t.jobs.Jobs().Job(3)->MainID, Id8("EN04"));
    // A 4:3 record job wants 4:3 again.
    j.Aspect = 1;
    Deliver(t, 5, Cmd(0xD8, 0xC4) + Id8("EN04"), 13);
    EXPECT_FALSE(t.conv.FollowUp().Channel(5)->ChannelNewIDWide);
}

}  // namespace
}  // namespace qvx
