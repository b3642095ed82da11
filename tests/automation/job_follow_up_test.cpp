// The automation's record conversation beside the reply follow-up, against the simulator on the
// manual clock: an automation recording on main and protect from cue-up to recording, the
// operation references and status of a job's clip creation beside the windows' flows, and the
// creation of the side that answered a long-ID lookup with "not found". Replies handed in by a
// test go through the link's dispatcher, which routes a job's tags to the job conversation and
// the rest to the follow-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "server_link/reply_follow_up.h"
#include "tests/automation/job_station.h"

namespace qvx {
namespace {

const std::string kRecord = Bytes({0x20, 0x02});
const std::string kAutoInput = Bytes({0xC5, 0xCF, 0x00, 0x00, 0x03, 0xFF, 0xFF});
const std::string kUnicodeFirst = Bytes({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2});

std::string OutPoint(int h, int m, int s, int f) {
    auto bcd = [](int v) { return static_cast<int>((v / 10) << 4 | (v % 10)); };
    return Bytes({0x44, 0x15, bcd(f), bcd(s), bcd(m), bcd(h)});
}

std::string LookupBlock(std::string_view name) {
    return Bytes({0xCF, 0xC4}) + static_cast<char>(name.size()) + std::string(name);
}
// A block with a count byte and a text after `fixed` bytes, as it goes on the wire.
std::string Counted(std::string head, std::string_view fixed, std::string_view text) {
    return head + static_cast<char>(fixed.size() + text.size()) + std::string(fixed) + std::string(text);
}

// The station's sent lines, in their order.
Lines SentOf(const Lines& lines) {
    Lines out;
    for (const auto& l : lines)
        if (l.rfind("> ", 0) == 0) out.push_back(l);
    return out;
}

struct JobFollowUpStation : JobStation {
    ReplyFollowUp& follow = conv.FollowUp();

    JobFollowUpStation() { follow.Attach(); }

    // A reply as the link's reply side hands it on: by its route.
    void Deliver(const ServerReplyContext& r) { link.dispatcher().Run(RouteReply(ReplyCode(r.payload), r.tag), r); }
    // How many sent lines equal the line.
    int SentCount(const Lines& lines, const std::string& line) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    bool SentContaining(const Lines& lines, int tag, std::string_view text) {
        const std::string head = "> " + std::to_string(tag) + ": ";
        const std::string hex = Hex(text);
        for (const auto& l : lines)
            if (l.rfind(head, 0) == 0 && l.find(hex) != std::string::npos) return true;
        return false;
    }
};

// An automation recording from cue-up to recording on its main and its protect channel: each side
// sets its own out point from the job's preset in point, starts once, logs and sets its levels.
TEST(StatusFollowUp, AutomationRecordRunsOnMainAndProtectFromCueUpToRecording) {
    JobFollowUpStation t;
    t.StartAndSettle();
    t.Sim(1).SetSettleDelays(200, 200);
    t.Sim(2).SetSettleDelays(50, 400);
    ASSERT_TRUE(t.jobs.Jobs().Ensure(1));
    ServerJob& job = *t.jobs.Jobs().Job(1);
    job.Channel = 1;
    job.ProtectChannel = 2;
    job.Command = job_command::kRecord;
    job.MainID = Id8("AUTO0001");
    job.ProtectID = Id8("AUTO0002");
    job.MainLongID = "AUTO0001";
    job.ProtectLongID = "AUTO0002";
    job.Duration = JobTime("00:00:10;00");
    job.TimecodeType = 1;
    job.PresetTimecode = JobTime("01:00:00;00");
    job.Description = "Promo";
    job.KillDays = 7;
    for (int k = 1; k <= 16; ++k) job.AudioLevels[k] = 1000;
    t.ClearExchanges();
    for (int ch : {1, 2}) {
        t.link.SendChannelCommand(ch, Bytes({0xA8, 0x02}) + (ch == 1 ? job.MainID : job.ProtectID), 11, false);
        t.link.SendChannelCommand(ch, kStatusRequest, 11, false);
    }
    t.Advance(2500);
    for (int ch : {1, 2}) {
        const Lines lines = t.Exchanges(ch);
        SCOPED_TRACE(Joined(lines));
        EXPECT_EQ(t.SentCount(lines, Tx(11, OutPoint(1, 0, 10, 0))), 1);
        EXPECT_EQ(t.SentCount(lines, Tx(111, kRecord)), 1);
        EXPECT_GE(t.SentCount(lines, Tx(111, kStatusRequest)), 2);
        EXPECT_TRUE(t.SentContaining(lines, 0, Bytes({0xCF, 0x44}) + (ch == 1 ? job.MainID : job.ProtectID)));
        EXPECT_TRUE(t.SentContaining(lines, 0, "Promo"));
        // Four audio channels: C8 52 and the levels 65535 - 1000.
        EXPECT_EQ(t.SentCount(lines, Tx(111, Bytes({0xC8, 0x52, 0xFC, 0x17, 0xFC, 0x17, 0xFC, 0x17, 0xFC, 0x17}))), 1);
        EXPECT_EQ(t.Sim(ch).transport(), SimCodec::Transport::Recording);
    }
    auto logged = [&](const std::string& line) { return std::count(t.log.begin(), t.log.end(), line); };
    EXPECT_EQ(logged("Automation Event (Start Recording).  SV: 1 Duration:00:00:10;00 ID:" + job.MainID +
                     " 32 Byte ID:AUTO0001 ID Description:Promo"), 1);
    EXPECT_EQ(logged("Automation Event (Protect) (Start Recording).  SV: 2 Duration:00:00:10;00 ID:" +
                     job.ProtectID + " 32 Byte ID:AUTO0002 ID Description:Promo"), 1);
    EXPECT_EQ(job.PresetTimecode.Text(), "01:00:00;00");

    // A status reply that repeats the start (a request that was already queued) starts nothing.
    const Lines again = t.Converse(1, kStatusRequest, 111, 300);
    EXPECT_EQ(t.SentCount(again, Tx(111, kRecord)), 0);
    EXPECT_TRUE(t.log.empty());
}

// A status reply cut short of its status bytes is asked again by both steps of an automation
// recording, as a clear flag is: a server whose replies stay cut is given up after the wait's
// bound with the message and the log line; one cut reply only delays the step.
TEST(StatusFollowUp, AnAutomationRecordingAsksAgainAfterAStatusReplyCutShort) {
    struct Case {
        const char* what;
        int tag;
        std::string next;   // what the step sends once a whole reply shows its flag
    };
    const Case cases[] = {
        {"cue-up", 11, OutPoint(0, 0, 10, 0)},
        {"out point", 111, kRecord},
    };
    for (const Case& c : cases) {
        for (const int cut : {-1, 1}) {
            SCOPED_TRACE(std::string(c.what) + (cut < 0 ? ", every reply cut" : ", one reply cut"));
            JobFollowUpStation t;
            t.StartAndSettle();
            ASSERT_TRUE(t.jobs.Jobs().Ensure(1));
            ServerJob& job = *t.jobs.Jobs().Job(1);
            job.Channel = 1;
            job.Command = job_command::kRecord;
            job.MainID = Id8("AUTO0001");
            job.MainLongID = "AUTO0001";
            job.Duration = JobTime("00:00:10;00");
            // The codec is cued with its out point set; the first reply of the step comes cut.
            t.Converse(1, Bytes({0xA8, 0x02}) + job.MainID, 0, 50);
            t.Converse(1, OutPoint(0, 0, 10, 0), 0, 50);
            t.Sim(1).CutStatusReplies(cut);
            t.ClearExchanges();
            t.link.SendChannelCommand(1, kStatusRequest, c.tag, false);
            t.Advance(300);
            const Lines lines = t.Exchanges(1);
            SCOPED_TRACE(Joined(lines));
            EXPECT_GE(t.SentCount(lines, Tx(c.tag, kStatusRequest)), 2);
            EXPECT_EQ(t.SentCount(lines, Tx(c.tag, c.next)), cut > 0 ? 1 : 0);
            if (cut > 0) continue;
            t.Advance(kStatusWaitLimitMs);
            t.ExpectStatusWaitAbandoned("AUTO0001");
        }
    }
}

// A server that never answers the first status question of a step (the cue-up's after the record
// cue-up, the out point's after 44 15) is given up at the wait's limit from that question, with the
// message and the log line naming the step and the job's ID, and asked nothing more.
TEST(StatusFollowUp, AnAutomationStepWhoseFirstStatusQuestionIsNeverAnsweredEndsAtItsLimit) {
    for (const bool out_point : {false, true}) {
        SCOPED_TRACE(out_point ? "out point" : "cue-up");
        JobFollowUpStation t;
        t.StartAndSettle();
        ASSERT_TRUE(t.jobs.Jobs().Ensure(1));
        ServerJob& job = *t.jobs.Jobs().Job(1);
        job.Channel = 1;
        job.Command = job_command::kRecord;
        job.MainID = Id8("AUTO0001");
        job.MainLongID = "AUTO0001";
        job.Duration = JobTime("00:00:10;00");
        if (out_point) {
            // The codec is cued and the station has seen it; then its status questions go unanswered
            // and the cue-up's own "cued" is handed in.
            t.Converse(1, Bytes({0xA8, 0x02}) + job.MainID, 0, 50);
            t.Converse(1, kStatusRequest, 0, 50);
            t.Sim(1).IgnoreRequests(kStatusRequest, -1);
            t.ClearExchanges();
            t.Deliver(DecoderStation::Reply(1, Bytes({0x7B, 0x20}) + std::string(11, '\0'), 11));
        } else {
            t.Sim(1).IgnoreRequests(kStatusRequest, -1);
            t.ClearExchanges();
            t.link.SendChannelCommand(1, Bytes({0xC8, 0x4A}) + job.MainID, 11, false);
        }
        const int tag = out_point ? 111 : 11;
        t.Advance(kStatusWaitLimitMs - 500);
        EXPECT_TRUE(t.boxes.empty());
        t.Advance(1000);
        const Lines lines = t.Exchanges(1);
        SCOPED_TRACE(Joined(lines));
        EXPECT_GE(t.SentCount(lines, Tx(tag, kStatusRequest)), 1);
        t.ExpectStatusWaitAbandoned(std::string(out_point ? "(out point of ID " : "(cue-up of ID ") + "AUTO0001) within 10");
        const int asked = t.SentCount(t.Exchanges(1), Tx(tag, kStatusRequest));
        t.Advance(kStatusWaitLimitMs);
        EXPECT_EQ(t.SentCount(t.Exchanges(1), Tx(tag, kStatusRequest)), asked);
        EXPECT_EQ(t.boxes.size(), 1u);
    }
}

TEST(FollowUpReplies, OperationReferencesAreKeptPerFlowAndTheirStatusAsked) {
    JobFollowUpStation t;
    t.StartAndSettle();
    ASSERT_TRUE(t.jobs.Jobs().Ensure(2));
    t.jobs.Jobs().Job(2)->Channel = 1;
    t.jobs.Jobs().Job(2)->ProtectChannel = 2;
    const std::string ref = Bytes({0x00, 0x00, 0x12, 0x34});
    struct Case {
        int channel, code2, tag;
        std::string expect;   // the line sent, or "" for none
    } cases[] = {
        {1, 0xC2, 3, Tx(3, Bytes({0xC4, 0xB3}) + ref)},  {2, 0xC2, 6, Tx(6, Bytes({0xC4, 0xB3}) + ref)},
        {1, 0xC2, 9, Tx(9, Bytes({0xC4, 0xB3}) + ref)},  {2, 0xC2, 12, Tx(12, Bytes({0xC4, 0xB3}) + ref)},
        {1, 0xC2, 5, ""}, {1, 0xC2, 2, ""},              {1, 0xCA, 2, Tx(2, Bytes({0xC4, 0xB3}) + ref)},
        {1, 0xCA, 3, ""}, {1, 0x4F, 7, Tx(7, Bytes({0xC4, 0xB3}) + ref)}, {1, 0x4F, 2, ""},
    };
    for (const Case& c : cases) {
        t.ClearExchanges();
        t.Deliver(DecoderStation::Reply(c.channel, Bytes({0xD4, c.code2}) + ref, c.tag));
        t.Advance(100);
        const Lines lines = t.Exchanges(c.channel);
        SCOPED_TRACE(std::to_string(c.code2) + " tag " + std::to_string(c.tag) + "\n" + Joined(lines));
        if (c.expect.empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0], c.expect);
        }
    }
    EXPECT_EQ(t.follow.Channel(1)->AddIDCreatedRef, ref);
    EXPECT_EQ(t.follow.SubClipCreatedRef, ref);
    EXPECT_EQ(t.jobs.Jobs().Job(2)->ProtectCreatedRef, ref);
    EXPECT_EQ(t.jobs.Jobs().Job(2)->MainCreatedRef, "");
    EXPECT_EQ(t.follow.SpotInfoRenameRef, ref);
    EXPECT_EQ(t.follow.Channel(1)->DeleteIDRef, ref);
}

TEST(FollowUpReplies, OperationStatusOfAnAutomationJobTakesItsSideAndLogs) {
    JobFollowUpStation t;
    t.StartAndSettle();
    ASSERT_TRUE(t.jobs.Jobs().Ensure(3));
    ServerJob& job = *t.jobs.Jobs().Job(3);
    job.Channel = 1;
    job.ProtectChannel = 2;
    job.MainID = Id8("JOBM");
    job.ProtectID = Id8("JOBP");
    job.MainLongID = "JOBM";
    job.ProtectLongID = "JOBP";
    job.Duration = JobTime("00:00:05;00");
    job.Description = "Spot";
    job.ProtectCreatedRef = Bytes({0, 0, 0, 9});
    t.ClearExchanges();
    t.Deliver(DecoderStation::Reply(2, Bytes({0xD4, 0xB3, 0, 0, 0, 1}), 13));
    t.Advance(100);
    const Lines lines = t.Exchanges(2);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Tx(13, Bytes({0xC4, 0xB4, 0, 0, 0, 9})));
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_EQ(t.log[0], "Automation Event (Protect) (Request new 8 byte ID).  SV: 2 Duration:00:00:05;00 ID:" +
                            job.ProtectID + " 32 Byte ID:JOBP ID Description:Spot");
}

// A job side whose wait ended without a word (its status question lost) does not cut short the
// next creation under that channel and tag: the server's new reference starts a wait of its own.
TEST(FollowUpReplies, AJobsNewCreationAfterOneThatEndedSilentlyIsAskedAgain) {
    for (int channel : {1, 2}) {   // the main side, the protect side
        SCOPED_TRACE(channel == 1 ? "main" : "protect");
        JobFollowUpStation t;
        t.StartAndSettle();
        ASSERT_TRUE(t.jobs.Jobs().Ensure(3));
        ServerJob& job = *t.jobs.Jobs().Job(3);
        job.Channel = 1;
        job.ProtectChannel = 2;
        job.MainLongID = "JOBM";
        job.ProtectLongID = "JOBP";
        const std::string ask = Bytes({0xC4, 0xB3});
        const std::string not_finished = Bytes({0xD4, 0xB3, 0, 0, 0, 0});
        t.Sim(channel).IgnoreRequests(ask, -1);   // the server never answers the status question
        t.Deliver(DecoderStation::Reply(channel, Bytes({0xD4, 0xC2, 0, 0, 0, 1}), 13));
        t.Deliver(DecoderStation::Reply(channel, not_finished, 13));
        t.Advance(60000);
        t.ClearExchanges();
        t.Deliver(DecoderStation::Reply(channel, Bytes({0xD4, 0xC2, 0, 0, 0, 2}), 13));
        t.Deliver(DecoderStation::Reply(channel, not_finished, 13));
        t.Advance(100);
        const Lines lines = t.Exchanges(channel);
        SCOPED_TRACE(Joined(lines));
        // The first question and the next (the link's resends of the unanswered ones among them).
        EXPECT_GE(t.SentCount(lines, Tx(13, ask + Bytes({0, 0, 0, 2}))), 2);
        EXPECT_TRUE(t.boxes.empty());   // nothing abandoned
        EXPECT_TRUE(t.log.empty());
    }
}

// A job side's creation the server reports done whose new ID it never tells (C4 B4 unanswered) is
// given up at the wait's limit, counted from the first status question, with the message and the
// log line; the new ID in time ends the wait without a word.
TEST(FollowUpReplies, AJobsCreationWhoseNewIdNeverComesEndsAtItsLimit) {
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told ? "new ID told" : "new ID never told");
        JobFollowUpStation t;
        t.StartAndSettle();
        ASSERT_TRUE(t.jobs.Jobs().Ensure(3));
        ServerJob& job = *t.jobs.Jobs().Job(3);
        job.Channel = 1;
        job.Command = job_command::kRecord;
        job.MainLongID = "JOBM";
        t.Sim(1).IgnoreRequests(Bytes({0xC4, 0xB3}), -1);
        t.Sim(1).IgnoreRequests(Bytes({0xC4, 0xB4}), -1);
        t.ClearExchanges();
        t.Deliver(DecoderStation::Reply(1, Bytes({0xD4, 0xC2, 0, 0, 0, 1}), 13));
        t.Advance(1000);
        t.Deliver(DecoderStation::Reply(1, Bytes({0xD4, 0xB3, 0, 0, 0, 1}), 13));
        t.Advance(1000);
        EXPECT_EQ(t.SentCount(t.Exchanges(1), Tx(13, Bytes({0xC4, 0xB4, 0, 0, 0, 1}))), 5);   // with its resends
        if (told) t.Deliver(DecoderStation::Reply(1, Bytes({0xD8, 0xB4}) + Id8("JOBM0001"), 13));
        t.Advance(kStatusWaitLimitMs);
        if (told) {
            for (const auto& b : t.boxes) EXPECT_EQ(b.text.find("did not finish"), std::string::npos) << b.text;
            continue;
        }
        ASSERT_EQ(t.boxes.size(), 1u);
        EXPECT_EQ(t.boxes[0].text, "SV: 1 did not finish ID JOBM within 10 seconds.  The request has been abandoned.");
        EXPECT_EQ(std::count(t.log.begin(), t.log.end(), t.boxes[0].text), 1);
    }
}

// An automation job whose protect channel answered: the protect side is created under its own
// long ID and the job's tag, so that the creation reply finds the job; its aspect is noted.
TEST(LongIdNotFound, AnAutomationJobCreatesTheSideThatAnswered) {
    JobFollowUpStation t;
    t.StartAndSettle();
    ASSERT_TRUE(t.jobs.Jobs().Ensure(2));
    ServerJob& job = *t.jobs.Jobs().Job(2);
    job.Channel = 3;
    job.ProtectChannel = 4;
    job.MainLongID = "Promo A";
    job.ProtectLongID = "Promo B";
    job.Command = job_command::kRecord;
    job.Aspect = 2;
    job.TimecodeType = 1;
    t.ClearExchanges();
    t.link.SendChannelCommand(4, LookupBlock("Promo B"), 12, false);
    t.Advance(400);
    const Lines lines = t.Exchanges(4);
    SCOPED_TRACE(Joined(lines));
    Lines sent = SentOf(lines);
    ASSERT_FALSE(sent.empty());
    sent.erase(sent.begin());
    const Lines want = {Tx(3, kAutoInput), Tx(0, kUnicodeFirst), Tx(0, Bytes({0xC1, 0xB7, 0x00})),
                        Tx(12, Counted(Bytes({0xCF, 0xC2}), std::string(10, '\0'), Utf16("Promo B")))};
    ASSERT_GE(sent.size(), want.size());
    EXPECT_EQ(Joined(Lines(sent.begin(), sent.begin() + static_cast<long>(want.size()))), Joined(want));
    EXPECT_TRUE(t.follow.Channel(4)->ChannelNewIDWide);
    EXPECT_FALSE(t.follow.Channel(3)->ChannelNewIDWide);
    EXPECT_TRUE(SentOf(t.Exchanges(3)).empty());

    // A play job of a clip the server does not have creates nothing.
    job.Command = job_command::kPlay;
    t.ClearExchanges();
    t.link.SendChannelCommand(3, LookupBlock("Promo A"), 12, false);
    t.Advance(400);
    const Lines play = t.Exchanges(3);
    SCOPED_TRACE(Joined(play));
    EXPECT_EQ(SentOf(play).size(), 1u);
    EXPECT_FALSE(t.follow.Channel(3)->ChannelNewIDWide);
}

}  // namespace
}  // namespace qvx
