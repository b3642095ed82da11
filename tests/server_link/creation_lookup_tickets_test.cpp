// A creation's long-ID lookup (CF C4 under tag 3 for an Add ID, gang member or digitizing row, 6
// for a sub clip, 9 for a crash record's name) by its ticket: the answer, D8 C4 (the name taken)
// or D0 C4 (free), carries the creation on only while the lookup is its asker's last and within
// its limit. An answer to an ended lookup reaches nobody: nothing is asked, created or changed,
// and the activity log names the name it answers. The answers go through the link's dispatcher
// as the channel's socket hands them on, with the request they answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "server_link/id_blocks.h"
#include "server_link/reply_follow_up.h"
#include "tests/server_link/conversation_station.h"
#include "tests/support/sub_clip_values.h"

namespace qvx {
namespace {

struct CreationLookupStation : ConversationStation {
    CreationLookupStation() { conv.FollowUp().Attach(); }

    // The askers' present names on channel 3: the creation's, the sub clip's and the crash
    // record's.
    void PresentNames() {
        Conv(3).AddIDNewID32 = "Next Row";
        Conv(3).CrashRecordName = "SV-B1_Crash-5";
        Conv(3).ChannelNextRecordID = "5";
        ChangeSubClip(conv, [&](IdConversations::SubClipVariables& sub) {
            sub.channel = 3;
            sub.id32 = "Next Part";
            sub.parent_id = Id8("EN000001");
        });
    }
    // The answer to the lookup of `asked` on the channel, as the socket hands it on.
    void Answer(int channel, const std::string& payload, int tag, const std::string& asked) {
        ServerReplyContext r = DecoderStation::Reply(channel, payload, tag, config.channels[channel].domain);
        const ServerDomain* d = link.Domain(r.domain);
        const std::string wire = *BlockForWire(LongIdLookupBlock(asked), d && d->Unicode);
        r.request = wire;
        link.dispatcher().Run(RouteReply(ReplyCode(payload), tag), r);
    }
    Lines SentOn(int channel) {
        Lines out;
        for (const std::string& l : Exchanges(channel))
            if (l.rfind("> ", 0) == 0) out.push_back(l);
        return out;
    }
};

const char* CreationPresentName(int tag) { return tag == 3 ? "Next Row" : tag == 6 ? "Next Part" : "SV-B1_Crash-5"; }

// The earlier lookup has ended: its asker asked for its present name since (for a sub clip, the
// station's one, on another channel; or long after the earlier lookup's seat was cleared), or the
// wait ran past its limit. Its answer, the name taken or free, changes and sends nothing; the
// present lookup's own answer goes on.
TEST(CreationLookupTickets, AnAnswerToAnEndedLookupReachesNobody) {
    struct Row {
        const char* what;
        int tag;
        int earlier_channel;
        bool limit;   // ended by the limit, else by the asker's next lookup
        bool cleared = false;   // the next lookup asked after the earlier one's seat was cleared
    };
    const Row rows[] = {
        {"creation, asked again", 3, 3, false},   {"creation, past the limit", 3, 3, true},
        {"sub clip, asked again", 6, 3, false},   {"sub clip asked on another channel since", 6, 4, false},
        {"sub clip, past the limit", 6, 3, true}, {"crash record, asked again", 9, 3, false},
        {"crash record, past the limit", 9, 3, true},
        {"creation, asked again after the earlier seat was cleared", 3, 3, false, true},
        {"sub clip, asked again after the earlier seat was cleared", 6, 3, false, true},
    };
    for (const bool taken : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (taken ? ", the name taken" : ", the name free"));
            CreationLookupStation t;
            t.StartAndSettle();
            t.PresentNames();
            t.conv.AwaitCreationLookup(row.earlier_channel, row.tag, LongIdLookupBlock("Early Name"));
            if (row.limit || row.cleared) t.Advance((row.cleared ? 2 : 1) * IdConversations::kCreationLookupLimitMs);
            if (!row.limit) t.conv.AwaitCreationLookup(3, row.tag, LongIdLookupBlock(CreationPresentName(row.tag)));
            t.ClearExchanges();
            t.log.clear();
            t.Answer(row.earlier_channel, taken ? Cmd(0xD8, 0xC4) + Id8("EARLY001") : Cmd(0xD0, 0xC4), row.tag,
                     "Early Name");
            t.Advance(300);
            EXPECT_TRUE(t.SentOn(3).empty()) << Joined(t.Exchanges(3));
            EXPECT_TRUE(t.SentOn(4).empty()) << Joined(t.Exchanges(4));
            EXPECT_TRUE(t.SentOn(0).empty()) << Joined(t.Exchanges(0));
            EXPECT_EQ(t.Conv(3).AddIDNewID, "");
            EXPECT_EQ(t.conv.SubClip().id, "");
            EXPECT_EQ(t.Conv(3).CrashRecordName, "SV-B1_Crash-5");
            ASSERT_EQ(t.log.size(), 1u);
            EXPECT_EQ(t.log[0].rfind("Early Name: ", 0), 0u) << t.log[0];
            if (row.limit) continue;
            // The present lookup's own answer: the name taken asks about its clip (a crash
            // record looks up its next number), the name free creates the clip.
            t.Answer(3, taken ? Cmd(0xD8, 0xC4) + Id8("NEXT0001") : Cmd(0xD0, 0xC4), row.tag, CreationPresentName(row.tag));
            t.Advance(500);
            const Lines sent = t.SentOn(3);
            ASSERT_FALSE(sent.empty());
            const std::string head = taken ? (row.tag == 9 ? Hex(Cmd(0xCF, 0xC4)) : Hex(Cmd(0xC8, 0x4A) + Id8("NEXT0001")))
                                           : Hex(Cmd(0xCF, 0xC2));
            EXPECT_NE(Joined(sent).find("> " + std::to_string(row.tag) + ": " + head), std::string::npos) << Joined(sent);
        }
    }
}

// Askers under one tag on different channels (two gang members' creations under tag 3) and
// askers under different tags on one channel (a creation, a sub clip and a crash record on
// channel 3): one's lookup ends no other's, and each answer reaches only its own asker, in
// whatever order the answers come.
TEST(CreationLookupTickets, AskersOnOneTagOrOneChannelEachGetTheirOwnAnswer) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "answered last to first" : "answered first to last");
        CreationLookupStation t;
        t.StartAndSettle();
        t.PresentNames();
        t.Conv(4).AddIDNewID32 = "Member Row";
        t.conv.AwaitCreationLookup(3, 3, LongIdLookupBlock("Next Row"));
        t.conv.AwaitCreationLookup(4, 3, LongIdLookupBlock("Member Row"));
        t.conv.AwaitCreationLookup(3, 6, LongIdLookupBlock("Next Part"));
        t.conv.AwaitCreationLookup(3, 9, LongIdLookupBlock("SV-B1_Crash-5"));
        t.ClearExchanges();
        std::vector<std::function<void()>> answers = {
            [&] { t.Answer(3, Cmd(0xD8, 0xC4) + Id8("ROW00001"), 3, "Next Row"); },
            [&] { t.Answer(4, Cmd(0xD8, 0xC4) + Id8("MEMBER01"), 3, "Member Row"); },
            [&] { t.Answer(3, Cmd(0xD8, 0xC4) + Id8("PART0001"), 6, "Next Part"); },
            [&] { t.Answer(3, Cmd(0xD8, 0xC4) + Id8("CRASH005"), 9, "SV-B1_Crash-5"); },
        };
        if (reversed) std::reverse(answers.begin(), answers.end());
        for (const auto& answer : answers) answer();
        EXPECT_EQ(t.Conv(3).AddIDNewID, Id8("ROW00001"));
        EXPECT_EQ(t.Conv(4).AddIDNewID, Id8("MEMBER01"));
        EXPECT_EQ(t.conv.SubClip().id, Id8("PART0001"));
        EXPECT_NE(t.Conv(3).CrashRecordName, "SV-B1_Crash-5");
        for (const std::string& line : t.log) EXPECT_EQ(line.find("came after"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace qvx
