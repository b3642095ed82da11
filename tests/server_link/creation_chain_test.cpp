// A clip creation that the server never finishes, against the simulator on the manual clock on a
// server that runs its creations by reference: the station gives the wait up after its bound and
// says which ID it was for. (The whole creation chain of an automation recording on main and
// protect, and its failures: tests/automation/job_creation_chain_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>

#include "server_link/reply_follow_up.h"
#include "tests/server_link/conversation_station.h"

namespace qvx {
namespace {

int Count(const Lines& lines, std::string_view head) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(head, 0) == 0; }));
}

struct ChainStation : ConversationStation {
    ReplyFollowUp& follow = conv.FollowUp();
    ChainStation() {
        follow.Attach();
        add_id_unloads = &events;
        // The server takes 300 ms over each creation, answering its status polls with 0 until then.
        sim.options().operation_references = true;
        sim.options().operation_ms = 300;
    }
};

TEST(CreationChain, AnOperationThatNeverFinishesIsGivenUpNamingTheId) {
    ChainStation t;
    t.sim.options().operation_outcome = 0;
    t.StartAndSettle();
    t.Conv(3).AddIDNewID32 = "Never news";
    const Lines lines = t.Converse(3, Bytes({0xCF, 0xC4, 10}) + "Never news", 3, kStatusWaitLimitMs + 2000);
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_NE(t.boxes[0].text.find("ID Never news"), std::string::npos) << t.boxes[0].text;
    ASSERT_FALSE(t.log.empty());
    EXPECT_NE(t.log.back().find("ID Never news"), std::string::npos);
    // No poll after the bound.
    t.ClearExchanges();
    t.Advance(1000);
    EXPECT_EQ(Count(t.Exchanges(3), "> 3: C4 B3"), 0);
}

// The server falls silent while the creation runs: no status reply asks again, and the wait still
// ends at its bound, naming the ID, with whoever waits on the recording ID told it is refused.
TEST(CreationChain, AnOperationWhoseServerFallsSilentIsGivenUpAtTheBound) {
    ChainStation t;
    t.sim.options().operation_outcome = 0;
    t.StartAndSettle();
    IdConversations::AddIdVariables v = t.conv.AddId(3);
    v.new_id32 = "Silent news";
    v.await_answer = true;
    t.conv.SetAddId(3, v);
    const Lines lines = t.Converse(3, Bytes({0xCF, 0xC4, 11}) + "Silent news", 3, 1000);
    ASSERT_GT(Count(lines, "> 3: C4 B3"), 0) << Joined(lines);   // the status is being polled
    t.Sim(3).GoSilent();
    t.Advance(kStatusWaitLimitMs + 2000);
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_NE(t.boxes[0].text.find("ID Silent news"), std::string::npos) << t.boxes[0].text;
    EXPECT_NE(t.boxes[0].text.find("within 10 seconds"), std::string::npos) << t.boxes[0].text;
    ASSERT_FALSE(t.log.empty());
    EXPECT_EQ(std::count(t.log.begin(), t.log.end(), t.boxes[0].text), 1);
    EXPECT_TRUE(t.Conv(3).ChannelIdReplyReceived);
    EXPECT_FALSE(t.Conv(3).ChannelIdAccepted);
}

}  // namespace
}  // namespace qvx
