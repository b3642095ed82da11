// The whole clip creation chain against the simulator on the manual clock, on a server that runs
// its creations by reference and takes its time over them: a new ID for an automation recording
// on the main and on the protect channel (the lookup, the creation, its status polls, the
// server's new ClipID8), the record cue-up, the out point, the attributes and the recording; then
// a sub clip of each side's clip (its creation, its marks, its attributes and the re-stripe); and
// failed operations that name their ID and end their flow. The job's replies take the job
// conversation's routes, the windows' the ID conversations' and the follow-up's. Domain 1 has 8-byte IDs (channels 1 and 2), domain 2 long IDs on a Unicode server (3 and 4).
#include <gtest/gtest.h>

#include <algorithm>

#include "server_link/id_blocks.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_datagram.h"
#include "tests/automation/job_station.h"
#include "tests/support/sub_clip_values.h"
#include "server_link/id_conversation_records.h"

namespace qvx {
namespace {

// Whether the lines hold lines beginning with each of the heads, in that order (others between).
::testing::AssertionResult InOrder(const Lines& lines, const Lines& heads) {
    size_t at = 0;
    for (const std::string& head : heads) {
        while (at < lines.size() && lines[at].rfind(head, 0) != 0) ++at;
        if (at == lines.size()) return ::testing::AssertionFailure() << "missing, in order: " << head;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

int Count(const Lines& lines, std::string_view head) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(head, 0) == 0; }));
}

std::string H(std::initializer_list<int> bytes) { return Hex(Bytes(bytes)); }

struct ChainStation : JobStation {
    ReplyFollowUp& follow = conv.FollowUp();
    ChainStation() {
        follow.Attach();
        add_id_unloads = &events;
        // The server takes 300 ms over each creation, answering its status polls with 0 until then.
        sim.options().operation_references = true;
        sim.options().operation_ms = 300;
    }
};

struct Row {
    const char* name;
    bool long_ids;
    int main, protect;
};

const Row kRows[] = {
    {"8-byte domain", false, 1, 2},
    {"long-ID Unicode domain", true, 3, 4},
};

// The server's new ClipID8 for a job's clip comes damaged, in more or fewer than eight bytes:
// the job takes no such ID and cues nothing (the cue-up's fields would shift); the activity log
// says why.
TEST(CreationChain, ADamagedNewIdIsLoggedAndTheJobCuesNothing) {
    for (const std::string data : {"S00001", "S000000001"}) {
        SCOPED_TRACE(data);
        ChainStation t;
        t.StartAndSettle();
        ASSERT_TRUE(t.jobs.Jobs().Ensure(2));
        ServerJob& job = *t.jobs.Jobs().Job(2);
        job.Channel = 3;
        job.ProtectChannel = 0;
        job.Command = job_command::kRecord;
        job.MainLongID = "Promo";
        t.sim.options().next_new_id_data = data;
        t.ClearExchanges();
        t.link.SendChannelCommand(3, Bytes({0xCF, 0xC4, 5}) + "Promo", 12, false);
        t.Advance(4000);
        const Lines lines = t.Exchanges(3);
        SCOPED_TRACE(Joined(lines));
        EXPECT_TRUE(InOrder(lines, {"> 12: CF C4", "< 12: D0 C4", "> 12: CF C2", "> 12: C4 B4", "< 12: D8 B4"}));
        EXPECT_EQ(Count(lines, "> 12: A8 02"), 0);
        EXPECT_EQ(job.MainID, "");
        EXPECT_EQ(t.log.back(), "SV: 3 gave a new clip's ID in " + std::to_string(data.size()) +
                                    " bytes, not 8; the answer was ignored.");
        EXPECT_EQ(std::count_if(t.log.begin(), t.log.end(),
                                [](const std::string& l) { return l.find("Send record cue up") != std::string::npos; }),
                  0);
    }
}

// An earlier event on the same executor created its clip; the server answers that creation (its
// reference, its status, its new ClipID8) after a later event took the job. The later event's
// job takes no reference or ClipID8 of it and cues nothing: its own creation decides.
TEST(CreationChain, AnAnswerAboutAnEarlierEventsCreationLeavesTheJobAlone) {
    const std::string earlier = LongIdCreationBlock(std::string(10, '\0'), "Earlier");
    const std::string ref = Bytes({0, 1, 0, 1});   // the simulator's first reference
    struct Row { const char* what; int tag_of_creation; std::string asked; };
    const Row rows[] = {
        {"reference", 12, earlier},
        {"status", 0, Cmd(0xC4, 0xB3) + ref},
        {"new ID", 0, Cmd(0xC4, 0xB4) + ref},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ChainStation t;
        t.StartAndSettle();
        ASSERT_TRUE(t.jobs.Jobs().Ensure(2));
        ServerJob& job = *t.jobs.Jobs().Job(2);
        job.Channel = 3;
        job.ProtectChannel = 0;
        job.Command = job_command::kRecord;
        job.MainLongID = "Later";
        // The earlier event's creation, made under its own tag or (for the later steps) before.
        if (row.tag_of_creation == 0) {
            t.link.SendChannelCommand(3, earlier, 0, false);
            t.Advance(600);
            t.link.SendChannelCommand(3, Cmd(0xC4, 0xB3) + ref, 0, false);   // done by now
            t.Advance(200);
        }
        // The later event's own creation is under way.
        t.jobs.AwaitSideStep(12, 3, LongIdCreationBlock(std::string(10, '\0'), "Later"));
        t.ClearExchanges();
        t.log.clear();
        t.link.SendChannelCommand(3, row.asked, 12, false);
        t.Advance(2000);
        const Lines lines = t.Exchanges(3);
        EXPECT_EQ(lines.size(), 2u) << Joined(lines);
        EXPECT_EQ(job.MainID, "");
        EXPECT_EQ(job.MainCreatedRef, "");
        EXPECT_EQ(t.log, (Lines{"SV: 3 the server's answer about an earlier event's clip creation came after the "
                                "automation event went on to another ID; nothing was done."}));
    }
}

TEST(CreationChain, NewIdCueUpOutPointAttributesAndSubClipOnMainAndProtect) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ChainStation t;
        t.StartAndSettle();
        for (int ch : {row.main, row.protect}) t.Sim(ch).SetSettleDelays(120, 120);
        ASSERT_TRUE(t.jobs.Jobs().Ensure(2));
        ServerJob& job = *t.jobs.Jobs().Job(2);   // tag 12, record start 112
        job.Channel = row.main;
        job.ProtectChannel = row.protect;
        job.Command = job_command::kRecord;
        job.MainID = row.long_ids ? "" : Id8("PROMO");
        job.ProtectID = row.long_ids ? "" : Id8("PROMOP");
        job.MainLongID = row.long_ids ? "Promo été main" : "";
        job.ProtectLongID = row.long_ids ? "Promo été protect" : "";
        job.Duration = JobTime("00:00:10;00");
        job.Description = "Promo – été";
        job.KillDays = 7;

        // --- New ID, cue-up, out point, attributes, recording on both sides -------------------
        t.ClearExchanges();
        for (int ch : {row.main, row.protect}) {
            const std::string& long_id = ch == row.main ? job.MainLongID : job.ProtectLongID;
            const std::string& id8 = ch == row.main ? job.MainID : job.ProtectID;
            if (row.long_ids)
                t.link.SendChannelCommand(ch, Bytes({0xCF, 0xC4, static_cast<int>(long_id.size())}) + long_id, 12, false);
            else
                t.link.SendChannelCommand(ch, Bytes({0xC8, 0x4A}) + id8, 12, false);
        }
        t.Advance(4000);
        for (int ch : {row.main, row.protect}) {
            const bool protect = ch == row.protect;
            SCOPED_TRACE(protect ? "protect" : "main");
            const Lines lines = t.Exchanges(ch);
            SCOPED_TRACE(Joined(lines));
            const std::string& id8 = protect ? job.ProtectID : job.MainID;
            if (row.long_ids) {
                // Not found, created by reference, asked after until done, the server's ID taken.
                EXPECT_TRUE(InOrder(lines, {"> 12: CF C4", "< 12: D0 C4", "> 0: " + H({0xC8, 0xB1}), "> 12: CF C2",
                                            "< 12: D4 C2", "> 12: C4 B3", "< 12: " + H({0xD4, 0xB3, 0, 0, 0, 0}),
                                            "> 12: C4 B3", "< 12: " + H({0xD4, 0xB3, 0, 0, 0, 1}), "> 12: C4 B4",
                                            "< 12: D8 B4", "> 12: " + Hex(Bytes({0xA8, 0x02}) + id8)}));
                EXPECT_GE(Count(lines, "> 12: C4 B3"), 3);   // 300 ms at one poll per 50 ms or so
                EXPECT_LE(Count(lines, "> 12: C4 B3"), 8);
                EXPECT_EQ(id8.size(), 8u);
                EXPECT_EQ(id8[0], 'S');
            } else {
                EXPECT_TRUE(InOrder(lines, {"> 12: C8 4A", "< 12: D0 00", "> 12: " + Hex(Bytes({0xA8, 0x02}) + id8)}));
            }
            // The cue-up awaited, then the out point, then the attributes and the recording.
            EXPECT_TRUE(InOrder(lines, {"> 12: 61 20 0B", "> 12: " + H({0x44, 0x15, 0x00, 0x10, 0x00, 0x00}),
                                        "> 112: 61 20 0B", row.long_ids ? "> 0: CF CC" : "> 0: CF 44", "> 112: 20 02"}));
            EXPECT_EQ(Count(lines, "> 112: 20 02"), 1);
            EXPECT_EQ(t.Sim(ch).transport(), SimCodec::Transport::Recording);
            const std::string head = protect ? "Automation Event (Protect) (" : "Automation Event (";
            const char* cue_up = row.long_ids ? "Send record cue up).  SV:" : "ID Not Found. Send Record Cue Up).  SV:";
            for (const char* step : {cue_up, "Send Preset Out).  SV:", "Start Recording).  SV:"})
                EXPECT_EQ(std::count(t.log.begin(), t.log.end(),
                                     head + step + " " + std::to_string(ch) + " Duration:00:00:10;00 ID:" + id8 +
                                         " 32 Byte ID:" + (protect ? job.ProtectLongID : job.MainLongID) +
                                         " ID Description:Promo – été"),
                          1)
                    << step;
            if (row.long_ids)
                EXPECT_EQ(std::count(t.log.begin(), t.log.end(),
                                     head + "Request new 8 byte ID).  SV: " + std::to_string(ch) +
                                         " Duration:00:00:10;00 ID: 32 Byte ID:" +
                                         (protect ? job.ProtectLongID : job.MainLongID) + " ID Description:Promo – été"),
                          1);
        }
        EXPECT_TRUE(t.boxes.empty());
        t.Advance(1000);
        for (int ch : {row.main, row.protect}) t.link.SendChannelCommand(ch, Bytes({0x20, 0x00}), 0, false);
        t.Advance(300);

        // The server holds both clips under their names, with the description as the station wrote it.
        SimCatalogue& cat = t.Catalogue(row.long_ids ? 2 : 1);
        for (int ch : {row.main, row.protect}) {
            const bool protect = ch == row.protect;
            const std::string& id8 = protect ? job.ProtectID : job.MainID;
            ASSERT_EQ(cat.clips.count(id8), 1u) << Hex(id8);
            const SimClip& clip = cat.clips[id8];
            EXPECT_GT(clip.duration_frames, 0);
            if (row.long_ids) {
                EXPECT_EQ(clip.long_id, protect ? job.ProtectLongID : job.MainLongID);
                EXPECT_EQ(clip.attributes.at(12), Utf16le("Promo – été"));
            } else {
                EXPECT_EQ(clip.description.substr(0, 11), "Promo \x96 \xE9t\xE9");
            }
        }

        // --- A sub clip of each side's clip, on that side's channel ----------------------------
        for (int ch : {row.main, row.protect}) {
            const bool protect = ch == row.protect;
            SCOPED_TRACE(protect ? "sub clip on protect" : "sub clip on main");
            const std::string parent = protect ? job.ProtectID : job.MainID;
            ChangeSubClip(t.conv, [&](IdConversations::SubClipVariables& sub) {
                sub.channel = ch;
                sub.parent_id = parent;
                sub.id = row.long_ids ? "" : Id8(protect ? "PROMOPS" : "PROMOS");
                sub.id32 = row.long_ids ? (protect ? "Promo protect cut" : "Promo main cut") : "";
                sub.som = Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:01;00");
                sub.eom = Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:03;00");
                sub.description = "Cut – été";
                sub.restripe = true;
            });
            IdConversationRecords::SubClipEnded(t.conv) = false;
            const std::string first = row.long_ids ? Bytes({0xCF, 0xC4, static_cast<int>(t.conv.SubClip().id32.size())}) +
                                                         t.conv.SubClip().id32
                                                   : Bytes({0xC8, 0x4A}) + t.conv.SubClip().id;
            const Lines lines = t.Converse(ch, first, 6, 2000);
            SCOPED_TRACE(Joined(lines));
            const std::string sub = t.conv.SubClip().id;
            ASSERT_EQ(sub.size(), 8u);
            const std::string marks = Hex(Bytes({0xCF, 0x85}) + sub + parent + Bytes({0, 1, 0, 0, 0, 3, 0, 0}));
            if (row.long_ids) {
                EXPECT_TRUE(InOrder(lines, {"> 6: CF C4", "< 6: D0 C4", "> 0: " + H({0xC8, 0xB1}),
                                            "> 6: " + Hex(Bytes({0xCF, 0xC2, 0}).substr(0, 2)), "< 6: D4 C2",
                                            "> 6: C4 B3", "< 6: " + H({0xD4, 0xB3, 0, 0, 0, 1}), "> 6: C4 B4",
                                            "< 6: D8 B4", "> 6: " + marks}));
                EXPECT_TRUE(InOrder(lines, {"> 6: " + marks, "> 0: CF CC"}));
            } else {
                EXPECT_TRUE(InOrder(lines, {"> 6: C8 4A", "< 6: D0 00", "> 6: " + marks, "> 0: CF 44"}));
            }
            // The re-stripe from zero (drop-frame flag) after the attributes, once.
            EXPECT_EQ(Count(lines, "> 0: " + Hex(Bytes({0xCC, 0xB6, 0x40, 0, 0, 0}) + sub)), 1);
            EXPECT_FALSE(t.conv.SubClip().restripe);
            EXPECT_TRUE(t.conv.SubClipEnded());
            EXPECT_EQ(t.events, Lines{"unload frmSubClip"});
            EXPECT_TRUE(t.boxes.empty());
            ASSERT_EQ(cat.clips.count(sub), 1u);
            const SimClip& clip = cat.clips[sub];
            EXPECT_EQ(clip.family, parent);
            EXPECT_EQ(clip.duration_frames, 60);   // two seconds at 30 frames
            if (row.long_ids) {
                EXPECT_EQ(clip.long_id, t.conv.SubClip().id32);
                EXPECT_EQ(clip.attributes.at(12), Utf16le("Cut – été"));
            }
        }
    }
}

// The statuses a server reports of a pending operation, on demand: each failure is told with the
// ID it was about and ends its flow; a job whose ID is in use asks for the numbered ID.
TEST(CreationChain, FailedOperationsNameTheirIdAndEndTheirFlow) {
    struct Case {
        int status;
        int tag;
        const char* box;   // "" for no box
        const char* log_head;
    };
    const Case cases[] = {
        {4, 3, "ID Late news: Operation aborted. Disk Full.", "SV: 3 ID Late news: Operation aborted. Disk Full."},
        {8, 6, "sub clip Late cut: Operation aborted.", "SV: 3 sub clip Late cut: Operation aborted."},
        {11, 6, "sub clip Late cut: ", "SV: 3 sub clip Late cut: "},
        {6, 13, "", "Automation Event (Operation aborted. This ID is write protected because it is currently in use.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status) + " tag " + std::to_string(c.tag));
        ChainStation t;
        t.StartAndSettle();
        t.sim.options().next_operation_outcome = c.status;
        ChannelConversation& cv = t.Conv(3);
        cv.AddIDNewID32 = "Late news";
        ChangeSubClip(t.conv, [&](IdConversations::SubClipVariables& sub) {
            sub.channel = 3;
            sub.id32 = "Late cut";
            sub.parent_id = Id8("S0000009");
        });
        IdConversationRecords::SubClipEnded(t.conv) = false;
        ASSERT_TRUE(t.jobs.Jobs().Ensure(3));
        ServerJob& job = *t.jobs.Jobs().Job(3);
        job.Channel = 3;
        job.Command = job_command::kRecord;
        job.MainLongID = "Late promo";
        job.Duration = JobTime("00:00:05;00");
        job.Description = "Promo";
        const std::string& name = c.tag == 3 ? cv.AddIDNewID32 : c.tag == 6 ? t.conv.SubClip().id32 : job.MainLongID;
        const Lines lines = t.Converse(3, Bytes({0xCF, 0xC4, static_cast<int>(name.size())}) + name, c.tag, 2000);
        SCOPED_TRACE(Joined(lines));
        // The failed operation's ID is never asked for (a job's numbered ID, created anew, is).
        EXPECT_EQ(Count(lines, "> " + std::to_string(c.tag) + ": C4 B4"), c.tag == 13 ? 1 : 0);
        if (*c.box) {
            ASSERT_EQ(t.boxes.size(), 1u);
            EXPECT_EQ(t.boxes[0].text, c.box);
        } else {
            EXPECT_TRUE(t.boxes.empty());
        }
        ASSERT_FALSE(t.log.empty());
        EXPECT_EQ(t.log[0].rfind(c.log_head, 0), 0u) << t.log[0];
        if (c.tag == 3) {
            EXPECT_TRUE(cv.ChannelIdReplyReceived);
            EXPECT_FALSE(cv.ChannelIdAccepted);
        }
        if (c.tag == 6) EXPECT_TRUE(t.conv.SubClipEnded());
        if (c.tag == 13) {
            // In use: numbered, the increment on from now, and the numbered ID looked up.
            EXPECT_EQ(job.MainLongID, "Late promo1");
            EXPECT_TRUE(job.MainIncrement);
            EXPECT_EQ(job.MainIncrementCount, 1);
            EXPECT_TRUE(InOrder(lines, {"< 13: " + H({0xD4, 0xB3, 0, 0, 0, 6}), "> 0: " + H({0xC8, 0xB1}),
                                        "> 13: " + Hex(Bytes({0xCF, 0xC4, 22}) + Utf16le("Late promo1"))}));
            ASSERT_GE(t.log.size(), 2u);
            EXPECT_EQ(t.log[1], "Automation Event (Request Incremented ID).  SV: 3 Duration:00:00:05;00 ID: 32 Byte "
                                "ID:Late promo1 ID Description:Promo");
        }
    }
}

}  // namespace
}  // namespace qvx
