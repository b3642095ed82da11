// The record settings a creation's input select draws under the creations' tag (3): the Add ID
// window's creation and an automation recording share the tag on a channel, and each answer is
// written back in the aspect of the creation that asked it, whichever asked last.
#include <gtest/gtest.h>

#include <algorithm>

#include "server_link/id_blocks.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_follow_up.h"
#include "tests/server_link/conversation_station.h"

namespace qvx {
namespace {

struct SettingsStation : ConversationStation {
    ReplyFollowUp& follow = conv.FollowUp();
    SettingsStation() { follow.Attach(); }

    // The record settings written back on the channel (C8 C1 or CF CF under tag 3).
    int SettingsWrites(int channel) {
        const Lines lines = Exchanges(channel);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind(Tx(3, Bytes({0xC8, 0xC1})), 0) == 0 || l.rfind(Tx(3, Bytes({0xCF, 0xCF})), 0) == 0;
        }));
    }
    // The Add ID window's OK on the channel: a 4:3 clip under a long ID, its lookup answered "no
    // such clip", so that its creation sends the input select under tag 3.
    void AddIdAsksItsRecordSettings(int channel, const std::string& long_id) {
        IdConversations::AddIdVariables v = conv.AddId(channel);
        v.new_id32 = long_id;
        v.await_answer = true;
        conv.SetAddId(channel, v);
        follow.SetNewIdWide(channel, false);
        follow.DecodeMoreServerReplies(DecoderStation::Reply(channel, Bytes({0xD0, 0xC4}), 3));
    }
    // An automation recording of a 16:9 clip starting on the channel: its own input select
    // under tag 3, as the job conversation sends it.
    void JobAsksItsRecordSettings(int channel, const std::string& long_id) {
        conv.AwaitJobRecordSettings(channel, true, long_id);
        link.SendChannelCommand(channel, InputSelectBlock(link.ChannelConfig(channel)->auto_input), 3, false);
    }
};

// The record settings answer of the given aspect in the counted form, as a server sends it.
std::string SettingsAnswer(bool wide) {
    std::string settings(43, '\0');
    settings[10] = wide ? 1 : 0;
    return Bytes({0xDF, 0xCF, 43}) + settings;
}

// The Add ID window's creation waits for its record settings when a 16:9 recording job asks for
// them on the same channel: the window's answer is written back in the window's 4:3, not in the
// job's aspect (the server records 16:9, so the 4:3 clip needs the one write).
TEST(RecordSettingsTickets, TheAddIdsAnswerIsWrittenBackInItsOwnAspectWhenAJobAsksAfterIt) {
    SettingsStation t;
    t.StartAndSettle();
    t.Sim(3).AnswerRecordSettings(true);
    t.Sim(3).SetRecordsWide(true);
    t.ClearExchanges();
    t.AddIdAsksItsRecordSettings(3, "Own news");
    t.JobAsksItsRecordSettings(3, "Job news");
    t.Advance(1000);
    SCOPED_TRACE(Joined(t.Exchanges(3)));
    EXPECT_EQ(t.SettingsWrites(3), 1);
    EXPECT_FALSE(t.Sim(3).RecordsWide());
}

// The same two asks, answered in turn: the window's answer is the window's, so the job still
// waits for its own (a window that would prepare another creation on the channel is told the
// job's ID), and the job's answer ends the job's wait.
TEST(RecordSettingsTickets, TheWindowsAnswerLeavesTheJobWaitingForItsOwn) {
    SettingsStation t;
    t.StartAndSettle();
    t.AddIdAsksItsRecordSettings(3, "Own news");
    t.JobAsksItsRecordSettings(3, "Job news");
    const std::string answer = SettingsAnswer(true);
    EXPECT_EQ(t.conv.RunningCreationId(3, true), "Job news");
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(3, answer, 3));
    EXPECT_EQ(t.conv.RunningCreationId(3, true), "Job news");
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(3, answer, 3));
    EXPECT_EQ(t.conv.RunningCreationId(3, true), "Own news");
}

// A creation that asks again (its 4:3 ask replaced by a 16:9 one) and a job whose wait ran past its
// limit: the answer to the ended ask is nobody's, so nothing is written for it; the live ask's
// answer is written back in its aspect. The server only acknowledges the input selects here, so
// the answers are the ones handed in.
TEST(RecordSettingsTickets, AnAnswerToAnEndedAskWritesNothing) {
    struct Row {
        const char* what;
        bool job;   // a job's ask past its limit, else a window's creation asking again
    };
    const Row rows[] = {{"a creation asks again", false}, {"a job's wait past its limit", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SettingsStation t;
        t.StartAndSettle();
        t.Sim(3).AnswerRecordSettings(false);
        t.Sim(3).SetRecordsWide(false);
        if (row.job) {
            t.JobAsksItsRecordSettings(3, "Job news");
            EXPECT_EQ(t.conv.RunningCreationId(3, true), "Job news");
            t.Advance(ReplyFollowUp::kRecordSettingsLimitMs);
            EXPECT_NE(t.conv.RunningCreationId(3, true), "Job news");
        } else {
            t.follow.SetNewIdWide(3, false);
            t.follow.AskCreationRecordSettings(3);
            t.follow.SetNewIdWide(3, true);
            t.follow.AskCreationRecordSettings(3);
        }
        t.ClearExchanges();
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(3, SettingsAnswer(false), 3));
        t.Advance(300);
        EXPECT_EQ(t.SettingsWrites(3), 0);
        if (row.job) continue;
        // The second ask's own answer: 16:9 wanted, 4:3 reported, so it is written.
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(3, SettingsAnswer(false), 3));
        t.Advance(300);
        EXPECT_EQ(t.SettingsWrites(3), 1);
        EXPECT_TRUE(t.Sim(3).RecordsWide());
    }
}

// The Add ID window's creation and a recording job ask the record settings on one channel, one after
// the other, and the first ask's wait has run past its limit before its answer comes (its seat
// ended, not yet cleared). The first asker's late answer is nobody's: the second asker neither
// takes it (a job's wait goes on, a window's 4:3 is not written over a 16:9 the job asked) nor
// loses its own, which comes next and is written back in its own aspect. The answers are handed
// over as the link gives them, with the input select they answer.
TEST(RecordSettingsTickets, AnEarlierAskersLateAnswerIsNotTheLaterAskers) {
    struct Row {
        const char* what;
        bool window_first;
        int64_t waited;   // after the first ask, before the second
    };
    const Row rows[] = {
        {"the window first, its wait just ended", true, ReplyFollowUp::kRecordSettingsLimitMs},
        {"the window first, its wait ended a while ago", true, 2 * ReplyFollowUp::kRecordSettingsLimitMs - 400},
        {"the job first, its wait just ended", false, ReplyFollowUp::kRecordSettingsLimitMs},
        {"the job first, its wait ended a while ago", false, 2 * ReplyFollowUp::kRecordSettingsLimitMs - 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SettingsStation t;
        t.StartAndSettle();
        t.Sim(3).AnswerRecordSettings(false);
        t.Sim(3).SetRecordsWide(false);
        if (row.window_first) t.AddIdAsksItsRecordSettings(3, "Own news");
        else t.JobAsksItsRecordSettings(3, "Job news");
        t.Advance(row.waited);
        if (row.window_first) t.JobAsksItsRecordSettings(3, "Job news");
        else t.AddIdAsksItsRecordSettings(3, "Own news");
        t.Advance(300);
        t.ClearExchanges();
        const auto answer = [&](bool wide) {
            const std::string payload = SettingsAnswer(wide);
            const std::string request = InputSelectBlock(t.link.ChannelConfig(3)->auto_input);
            ServerReplyContext r = DecoderStation::Reply(3, payload, 3);
            r.request = request;
            t.link.dispatcher().Run(RouteReply(ReplyCode(r.payload), 3), r);
            t.Advance(300);
        };
        // The first asker's late answer: the window's says 16:9 (the later job wants that), the
        // job's says 16:9 too (the later window wants 4:3: taken, it would be written).
        answer(true);
        EXPECT_EQ(t.SettingsWrites(3), 0);
        if (row.window_first) EXPECT_EQ(t.conv.RunningCreationId(3, true), "Job news");
        // The second asker's own answer, 4:3 for the job (written back in 16:9), 16:9 for the
        // window (written back in 4:3).
        answer(!row.window_first);
        EXPECT_EQ(t.SettingsWrites(3), 1);
        EXPECT_EQ(t.Sim(3).RecordsWide(), row.window_first);
        if (row.window_first) EXPECT_NE(t.conv.RunningCreationId(3, true), "Job news");
    }
}

}  // namespace
}  // namespace qvx
