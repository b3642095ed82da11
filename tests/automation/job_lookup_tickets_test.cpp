// An automation job's long-ID lookup (CF C4 under the job's tag) by its ticket: the answer
// (D8 C4, or D0 C4 for no such clip) carries the job on only while the side's ask is live. A later
// event that takes the job and asks its own name, the job's stop and the wait's limit each end the
// earlier ask, whose answer then reaches nobody; askers on one tag and channel, or on one channel,
// each get their own answer. The answers go through the link's dispatcher as the channel's socket
// hands them on, with the request they answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "server_link/id_blocks.h"
#include "tests/automation/job_station.h"

namespace qvx {
namespace {

// The reply as the channel's socket hands it on: the long-ID lookup of `asked` it answers, as it
// went on the wire (UTF-16 on a Unicode domain).
void AnswerLookup(JobStation& t, int channel, const std::string& payload, int tag, const std::string& asked) {
    ServerReplyContext r = DecoderStation::Reply(channel, payload, tag, t.config.channels[channel].domain);
    const ServerDomain* d = t.link.Domain(r.domain);
    const std::string wire = *BlockForWire(LongIdLookupBlock(asked), d && d->Unicode);
    r.request = wire;
    t.link.dispatcher().Run(RouteReply(ReplyCode(payload), tag), r);
}

Lines LookupSentOn(JobStation& t, int channel) {
    Lines out;
    for (const std::string& l : t.Exchanges(channel))
        if (l.rfind("> ", 0) == 0) out.push_back(l);
    return out;
}

bool LookupSent(JobStation& t, int channel, const std::string& line) {
    const Lines sent = LookupSentOn(t, channel);
    return std::find(sent.begin(), sent.end(), line) != sent.end();
}

// Job 2 (tag 12): a recording of "Evening News" on channel 3, its protect side on channel 4.
ServerJob& LookupRecordJob(JobStation& t) {
    EXPECT_TRUE(t.jobs.Jobs().Ensure(2));
    ServerJob& j = *t.jobs.Jobs().Job(2);
    j = ServerJob{};
    j.Command = job_command::kRecord;
    j.Channel = 3;
    j.ProtectChannel = 4;
    j.MainLongID = j.MainID = "Evening News";
    j.ProtectLongID = j.ProtectID = "Evening News P";
    j.Duration = JobTime("00:00:30;00");
    return j;
}

// The ask ended before its answer came: the answer, taken ("Morning News" is MN000001) or free,
// neither gives the job the earlier clip's ClipID8 nor asks, creates or records anything, and the
// activity log names the earlier name. Only a live ask's own answer carries the job on.
TEST(JobLookupTickets, AnAnswerToAnEndedAskReachesNobody) {
    struct Row {
        const char* what;
        std::function<void(JobStation&, ServerJob&)> end;   // what ends the ask of "Morning News"
        bool later_asks;   // a later event asked "Evening News" on the job since
    };
    const Row rows[] = {
        {"a later event took the job and asked its own",
         [](JobStation& t, ServerJob&) { t.jobs.AwaitSideLookup(2, 3, "Evening News"); }, true},
        {"a later event asked its own after the earlier ask's seat was cleared",
         [](JobStation& t, ServerJob&) {
             t.Advance(2 * ServerJobConversation::kSideLookupLimitMs);
             t.jobs.AwaitSideLookup(2, 3, "Evening News");
         },
         true},
        {"the job stopped", [](JobStation& t, ServerJob&) { t.jobs.StopJob(2); }, false},
        {"the wait ran past its limit",
         [](JobStation& t, ServerJob&) { t.Advance(ServerJobConversation::kSideLookupLimitMs); }, false},
    };
    for (const bool taken : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (taken ? ", the name taken" : ", the name free"));
            JobStation t;
            t.StartAndSettle();
            ServerJob& job = LookupRecordJob(t);
            job.MainLongID = job.MainID = "Morning News";
            t.jobs.AwaitSideLookup(2, 3, "Morning News");
            job.MainLongID = job.MainID = "Evening News";
            row.end(t, job);
            t.ClearExchanges();
            t.log.clear();
            AnswerLookup(t, 3, taken ? Cmd(0xD8, 0xC4) + Id8("MN000001") : Cmd(0xD0, 0xC4), 12, "Morning News");
            t.Advance(300);
            EXPECT_TRUE(LookupSentOn(t, 3).empty()) << Joined(t.Exchanges(3));
            EXPECT_EQ(job.MainID, "Evening News");
            EXPECT_EQ(t.conv.RunningCreationId(3, true), "");
            ASSERT_EQ(t.log.size(), 1u);
            EXPECT_EQ(t.log[0].rfind("Morning News: ", 0), 0u) << t.log[0];
            if (!row.later_asks) continue;
            // The later event's own answer is its own.
            AnswerLookup(t, 3, Cmd(0xD8, 0xC4) + Id8("EN000001"), 12, "Evening News");
            t.Advance(300);
            EXPECT_EQ(job.MainID, Id8("EN000001"));
            EXPECT_TRUE(LookupSent(t, 3, Tx(12, Cmd(0xC8, 0x4A) + Id8("EN000001")))) << Joined(t.Exchanges(3));
        }
    }
}

// Askers that share the job's tag (its main and protect sides, on channels 3 and 4: one side's ask
// ends no other's) and askers that share a channel (the Add ID window's creation of "Window clip"
// on channel 3, under tag 3): each answer reaches only the side whose ask it answers, and the
// window's creation keeps its values, whichever answer comes first.
TEST(JobLookupTickets, AskersOnOneTagOrOneChannelEachGetTheirOwnAnswer) {
    for (const bool protect_first : {true, false}) {
        SCOPED_TRACE(protect_first ? "the protect side answered first" : "the main side answered first");
        JobStation t;
        t.StartAndSettle();
        ServerJob& job = LookupRecordJob(t);
        IdConversations::AddIdVariables window = t.conv.AddId(3);
        window.new_id32 = "Window clip";
        window.await_answer = true;
        t.conv.SetAddId(3, window);
        t.jobs.AwaitSideLookup(2, 3, "Evening News");
        t.jobs.AwaitSideLookup(2, 4, "Evening News P");
        t.ClearExchanges();
        const auto main = [&] { AnswerLookup(t, 3, Cmd(0xD8, 0xC4) + Id8("EN000001"), 12, "Evening News"); };
        const auto protect = [&] { AnswerLookup(t, 4, Cmd(0xD8, 0xC4) + Id8("EP000001"), 12, "Evening News P"); };
        if (protect_first) protect(), main();
        else main(), protect();
        t.Advance(300);
        EXPECT_EQ(job.MainID, Id8("EN000001"));
        EXPECT_EQ(job.ProtectID, Id8("EP000001"));
        EXPECT_EQ(t.conv.AddId(3).new_id32, "Window clip");
        EXPECT_EQ(t.conv.AddId(3).new_id, "");
        EXPECT_TRUE(LookupSent(t, 3, Tx(12, Cmd(0xC8, 0x4A) + Id8("EN000001")))) << Joined(t.Exchanges(3));
        EXPECT_TRUE(LookupSent(t, 4, Tx(12, Cmd(0xC8, 0x4A) + Id8("EP000001")))) << Joined(t.Exchanges(4));
        for (const std::string& line : t.log) EXPECT_EQ(line.find("came after"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace qvx
