// An automation job side's steps under the job's tag (its clip information, its ID's status and
// existence, the second look of an exact record, its creation's reference, status and new ID) by
// their tickets (ServerJobConversation::AwaitSideStep): an answer carries the job on only while its
// step is the side's last one and the job runs. Earlier answers go through the link's dispatcher as
// the channel's socket hands them on, with the request they answer; the later event's own
// conversation runs against the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "server_link/id_blocks.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_follow_up.h"
#include "tests/automation/job_station.h"

namespace qvx {
namespace {

struct JobStepStation : JobStation {
    JobStepStation() {
        conv.FollowUp().Attach();
        sim.options().operation_references = true;
        sim.options().operation_ms = 150;
    }
    // An answer as the channel's socket hands it on: to `asked`, as it went on the wire.
    void Answer(int channel, const std::string& payload, int tag, const std::string& asked) {
        ServerReplyContext r = DecoderStation::Reply(channel, payload, tag, config.channels[channel].domain);
        const ServerDomain* d = link.Domain(r.domain);
        const std::string wire = BlockForWire(asked, d && d->Unicode).value_or(asked);
        r.request = wire;
        link.dispatcher().Run(RouteReply(ReplyCode(payload), tag), r);
    }
    Lines Sent(int channel) {
        Lines out;
        for (const std::string& l : Exchanges(channel))
            if (l.rfind("> ", 0) == 0) out.push_back(l);
        return out;
    }
};

const std::string kStepRef = Bytes({0, 1, 0, 1});

// Job 2 (tags 12 and 112): an exact recording of `id` on `channel`, no protect side.
ServerJob& JobStepJob(JobStepStation& t, int channel, const std::string& id) {
    EXPECT_TRUE(t.jobs.Jobs().Ensure(2));
    ServerJob& j = *t.jobs.Jobs().Job(2);
    j = ServerJob{};
    j.Command = job_command::kExactRecord;
    j.Channel = channel;
    j.ProtectChannel = 0;
    j.MainID = id;
    j.MainLongID = id;
    j.Duration = JobTime("00:00:30;00");
    j.StartTime = JobTime("10:00:05;00");
    return j;
}

// A step of an earlier event's side has ended (a later event took the job and asked its own; the
// same after the step's seat was cleared; the job stopped; the step's limit), then its answer comes:
// the job takes no ID, reference or new ClipID8 from it, nothing is sent (no status, status
// question, deletion, creation, cue-up, load or trim), and one line in the activity log says so.
// After a later event asked its own, that event's own answer carries the job on.
TEST(JobStepTickets, AnAnswerToAnEndedStepReachesNobody) {
    struct Step {
        const char* what;
        int channel;
        int tag;
        std::string asked;    // the earlier event's step
        std::string answer;
        std::string present;  // the later event's first request: 8-byte ID steps ask its clip
        bool creation;        // the answer is about a creation (its log line says so)
    };
    const std::string early_creation = LongIdCreationBlock(kNoParent, "Earlier");
    const std::string later_creation = LongIdCreationBlock(kNoParent, "Later");
    const Step steps[] = {
        {"clip information: the ID exists", 1, 12, Cmd(0xC8, 0x4A) + Id8("EARLY"), Cmd(0xDF, 0x5F) + std::string(60, '\0'),
         Cmd(0xC8, 0x4A) + Id8("LATER"), false},
        {"clip information: the ID is free", 1, 12, Cmd(0xC8, 0x4A) + Id8("EARLY"), Cmd(0xD0, 0x00),
         Cmd(0xC8, 0x4A) + Id8("LATER"), false},
        {"the existing clip's status", 1, 12, Cmd(0xC8, 0x84) + Id8("EARLY"), Bytes({0xD2, 0x84, 0, 0}),
         Cmd(0xC8, 0x4A) + Id8("LATER"), false},
        {"the ID exists", 1, 12, Cmd(0xA8, 0x18) + Id8("EARLY"), Bytes({0x81, 0x18, 1}), Cmd(0xA8, 0x18) + Id8("LATER"),
         false},
        {"the exact record's second look", 1, 112, Cmd(0xC8, 0x4A) + Id8("EARLY"),
         Cmd(0xDF, 0x5F) + std::string(60, '\0'), Cmd(0xC8, 0x4A) + Id8("LATER"), false},
        {"the creation's reference", 3, 12, early_creation, Cmd(0xD4, 0xC2) + kStepRef, later_creation, true},
        {"the creation's status: done", 3, 12, Cmd(0xC4, 0xB3) + kStepRef, Bytes({0xD4, 0xB3, 0, 0, 0, 1}), later_creation,
         true},
        {"the creation's new ID", 3, 12, Cmd(0xC4, 0xB4) + kStepRef, Cmd(0xD8, 0xB4) + Id8("EARLY"), later_creation, true},
    };
    enum class Ending { Later, LaterCleared, Stop, Limit };
    struct Row { const char* what; Ending ending; };
    const Row rows[] = {
        {"a later event took the job and asked its own", Ending::Later},
        {"a later event asked its own after the earlier step's seat was cleared", Ending::LaterCleared},
        {"the job stopped", Ending::Stop},
        {"the step's limit", Ending::Limit},
    };
    for (const Step& step : steps) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(step.what) + ", " + row.what);
            JobStepStation t;
            t.Catalogue(1).AddClip(Id8("LATER"));
            t.StartAndSettle();
            const bool long_ids = step.channel == 3;
            ServerJob& job = JobStepJob(t, step.channel, long_ids ? "Earlier" : Id8("EARLY"));
            if (step.tag == 112) job.Command = job_command::kExactRecord;
            if (step.asked.rfind(Cmd(0xA8, 0x18), 0) == 0) job.Command = job_command::kPlay;
            job.MainCreatedRef = long_ids && step.asked != early_creation ? kStepRef : "";
            t.jobs.AwaitSideStep(step.tag, step.channel, step.asked);
            const bool later = row.ending == Ending::Later || row.ending == Ending::LaterCleared;
            if (row.ending == Ending::LaterCleared) t.Advance(2 * ServerJobConversation::kSideStepLimitMs);
            if (row.ending == Ending::Limit) t.Advance(ServerJobConversation::kSideStepLimitMs);
            if (row.ending == Ending::Stop) t.jobs.StopJob(2);
            const std::string present_id = long_ids ? "Later" : Id8("LATER");
            if (later) {
                job.MainID = job.MainLongID = present_id;
                job.MainCreatedRef.clear();
                t.jobs.AwaitSideStep(step.tag, step.channel, step.present);
            }
            t.ClearExchanges();
            t.Answer(step.channel, step.answer, step.tag, step.asked);
            t.Advance(300);
            EXPECT_TRUE(t.Sent(step.channel).empty()) << Joined(t.Exchanges(step.channel));
            EXPECT_EQ(job.MainID, later ? present_id : (long_ids ? "Earlier" : Id8("EARLY")));
            EXPECT_EQ(job.MainCreatedRef, long_ids && !later && step.asked != early_creation ? kStepRef : "");
            EXPECT_TRUE(t.boxes.empty());
            ASSERT_EQ(t.log.size(), 1u) << Joined(t.log);
            if (step.creation)
                EXPECT_EQ(t.log[0], "SV: 3 the server's answer about an earlier event's clip creation came after the "
                                    "automation event went on to another ID; nothing was done.");
            else
                EXPECT_EQ(t.log[0].rfind("EARLY: ", 0), 0u) << t.log[0];
            if (!later) continue;
            // The later event's own step, answered now, carries the job on.
            const Lines own = t.Converse(step.channel, step.present, step.tag, 1000);
            EXPECT_GT(own.size(), 2u) << Joined(own);
            for (const std::string& l : t.log) EXPECT_EQ(l.find("came after"), std::string::npos) << l;
        }
    }
}

// The job's main and protect sides ask under one tag at once, on their own channels, and another
// job asks on the main side's channel: each answer reaches only the side whose step it answers.
// The main side's ID is free (it is cued), the protect side's exists (its status is asked), and
// the other job's play loads its own clip.
TEST(JobStepTickets, AnswersUnderASharedTagReachOnlyTheirAsker) {
    for (const bool protect_first : {true, false}) {
        SCOPED_TRACE(protect_first ? "the protect side answered first" : "the main side answered first");
        JobStepStation t;
        t.Catalogue(1).AddClip(Id8("SPOT"));
        t.Catalogue(1).AddClip(Id8("AUTOP"));
        t.StartAndSettle();
        ASSERT_TRUE(t.jobs.Jobs().Ensure(3));   // before any job is held: Ensure may move them
        ServerJob& job = JobStepJob(t, 1, Id8("AUTO"));
        job.Command = job_command::kRecord;
        job.ProtectChannel = 2;
        job.ProtectID = job.ProtectLongID = Id8("AUTOP");
        ServerJob& play = *t.jobs.Jobs().Job(3);
        play.Command = job_command::kPlay;
        play.Channel = 1;
        play.MainID = play.MainLongID = Id8("SPOT");
        play.Duration = JobTime("00:00:30;00");
        t.ClearExchanges();
        const auto ask = [&](int channel, int tag, const std::string& block) {
            t.jobs.AwaitSideStep(tag, channel, block);
            t.link.SendChannelCommand(channel, block, tag, false);
        };
        if (protect_first) ask(2, 12, Cmd(0xC8, 0x4A) + Id8("AUTOP"));
        ask(1, 12, Cmd(0xC8, 0x4A) + Id8("AUTO"));
        ask(1, 13, Cmd(0xA8, 0x18) + Id8("SPOT"));
        if (!protect_first) ask(2, 12, Cmd(0xC8, 0x4A) + Id8("AUTOP"));
        t.Advance(1000);
        const Lines main = t.Sent(1), protect = t.Sent(2);
        SCOPED_TRACE(Joined(t.Exchanges(1)) + "\n" + Joined(t.Exchanges(2)));
        EXPECT_NE(std::find(main.begin(), main.end(), Tx(12, Cmd(0xA8, 0x02) + Id8("AUTO"))), main.end());
        EXPECT_NE(std::find(main.begin(), main.end(), Tx(13, Cmd(0x28, 0x31) + Id8("SPOT"))), main.end());
        EXPECT_NE(std::find(protect.begin(), protect.end(), Tx(12, Cmd(0xC8, 0x84) + Id8("AUTOP"))), protect.end());
        EXPECT_EQ(std::count_if(main.begin(), main.end(), [](const std::string& l) { return l.find("C8 84") != std::string::npos; }), 0);
        EXPECT_EQ(job.MainID, Id8("AUTO"));
        EXPECT_EQ(job.ProtectID, Id8("AUTOP"));
        for (const std::string& l : t.log) EXPECT_EQ(l.find("came after"), std::string::npos) << l;
    }
}

}  // namespace
}  // namespace qvx
