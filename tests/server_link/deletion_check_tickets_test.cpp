// A deletion's checks of its clip (C8 4A for its sub clips, C8 84 for its protection, under tag 7)
// by their ticket: an answer carries the deletion on only while the deletion asked runs and the
// check is its last. A second deletion, the deletion's end and its limit each end the check, whose
// answer then reaches nobody: no box, nothing sent or deleted, a line in the activity log. The
// answers come from the simulated server through the link, with the request they answer.
#include <gtest/gtest.h>

#include <functional>

#include "server_link/link_records.h"
#include "tests/server_link/conversation_station.h"

namespace qvx {
namespace {

// DEL1 is a protected parent of two sub clips: either answer about it would refuse a deletion.
void DeletionClips(ConversationStation& t) {
    SimClip& del1 = t.Catalogue(1).AddClip(Id8("DEL1"));
    del1.protect = true;
    del1.status_word = 2;
    t.Catalogue(1).AddClip(Id8("DEL2"));
}

TEST(DeletionCheckTickets, AnAnswerToAnEndedCheckReachesNobody) {
    struct Row {
        const char* what;
        std::function<void(ConversationStation&)> end;   // what ends DEL1's deletion and its check
        bool second;   // a second deletion (DEL2) runs now
        bool own_asked = false;   // and has asked its check already
    };
    const Row rows[] = {
        {"a second deletion after the limit",
         [](ConversationStation& t) {
             t.Advance(IdConversations::kDeletionAnswerLimitMs);
             ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL2"), "DEL2"}));
         },
         true},
        {"a second deletion checking its own after the earlier check's seat was cleared",
         [](ConversationStation& t) {
             t.Advance(2 * IdConversations::kDeletionAnswerLimitMs);
             ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL2"), "DEL2"}));
             t.conv.AwaitDeletionCheck(1, Cmd(0xC8, 0x4A) + Id8("DEL2"));
         },
         true, true},
        {"the deletion ended", [](ConversationStation& t) { t.conv.EndDeletion(); }, false},
        {"past the limit", [](ConversationStation& t) { t.Advance(IdConversations::kDeletionAnswerLimitMs); }, false},
    };
    for (const bool protection : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (protection ? ", its protection asked" : ", its sub clips asked"));
            ConversationStation t;
            DeletionClips(t);
            t.StartAndSettle();
            ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL1"), "DEL1"}));
            const std::string check = (protection ? Cmd(0xC8, 0x84) : Cmd(0xC8, 0x4A)) + Id8("DEL1");
            t.conv.AwaitDeletionCheck(1, check);
            row.end(t);
            t.log.clear();
            const Lines got = t.Converse(1, check, 7);
            EXPECT_EQ(got.size(), 2u) << Joined(got);   // the check and its answer, nothing after
            EXPECT_TRUE(t.boxes.empty()) << t.boxes.size();
            EXPECT_EQ(t.conv.DeletionRunning(), row.second);
            EXPECT_EQ(t.log, (Lines{"DEL1: the server's answer to its deletion came after the deletion was given up; "
                                    "nothing was deleted."}));
            if (!row.second) continue;
            // The second deletion's own check goes on: DEL2 is deleted, DEL1 stays.
            if (!row.own_asked) t.conv.AwaitDeletionCheck(1, Cmd(0xC8, 0x4A) + Id8("DEL2"));
            t.Converse(1, Cmd(0xC8, 0x4A) + Id8("DEL2"), 7);
            EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL2")), 0u);
            EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL1")), 1u);
        }
    }
}

// The deletion shares tag 7 on its channel with a gang abort's delete of another clip: the
// deletion's checks are answered to it (DEL2 is deleted), the gang's delete goes its own way.
TEST(DeletionCheckTickets, TheChecksAnswerReachesTheDeletionBesideAGangDeleteOnItsTag) {
    ConversationStation t;
    DeletionClips(t);
    t.Catalogue(1).AddClip(Id8("GANG"));
    t.StartAndSettle();
    ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL2"), "DEL2"}));
    t.conv.QueueDeletion(1, Id8("GANG"), "GANG", false);
    t.conv.AwaitDeletionCheck(1, Cmd(0xC8, 0x4A) + Id8("DEL2"));
    t.Converse(1, Cmd(0xC8, 0x4A) + Id8("DEL2"), 7);
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL2")), 0u);
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("GANG")), 0u);
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL1")), 1u);
    EXPECT_TRUE(t.boxes.empty()) << t.boxes.size();
    for (const std::string& line : t.log) EXPECT_EQ(line.find("given up"), std::string::npos) << line;
}

// A tag-7 check of another clip on another channel, asked outside the deletion's tickets, while
// the deletion of DEL2 runs on channel 1 (its check awaited, or not yet): the answer is the
// deletion's neither to drop as its own late answer nor to carry on; the deletion goes on on its
// own channel and deletes DEL2 there only.
TEST(DeletionCheckTickets, AnAnswerOnAnotherChannelIsNotTheDeletions) {
    for (const bool awaited : {true, false}) {
        SCOPED_TRACE(awaited ? "the deletion's check awaited" : "the deletion's check not yet awaited");
        ConversationStation t;
        DeletionClips(t);
        t.Catalogue(1).AddClip(Id8("OTHER"));
        t.StartAndSettle();
        ASSERT_TRUE(t.conv.AskDeletion({1, Id8("DEL2"), "DEL2"}));
        const std::string check = Cmd(0xC8, 0x4A) + Id8("DEL2");
        if (awaited) t.conv.AwaitDeletionCheck(1, check);
        const Lines other = t.Converse(2, Cmd(0xC8, 0x4A) + Id8("OTHER"), 7);
        EXPECT_EQ(other.size(), 2u) << Joined(other);   // the check and its answer, nothing after
        EXPECT_TRUE(t.Exchanges(1).empty()) << Joined(t.Exchanges(1));
        EXPECT_TRUE(t.log.empty()) << Joined(t.log);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL2")), 1u);
        EXPECT_TRUE(t.conv.DeletionRunning());
        t.Converse(1, check, 7);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("DEL2")), 0u);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("OTHER")), 1u);
        EXPECT_TRUE(t.boxes.empty()) << t.boxes.size();
        for (const std::string& line : t.log) EXPECT_EQ(line.find("given up"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace qvx
