// The ID information window's clip, read step by step under tags 2 and 57..69 (its information
// block, its status, its text attributes): each answer reaches the window's conversation only by
// the chain's ticket (IdConversations::TakeSpotInfo, AskSpotInfoStep), against the simulator.
#include <gtest/gtest.h>

#include <algorithm>

#include "server_link/link_records.h"
#include "server_link/reply_follow_up.h"
#include "tests/server_link/conversation_station.h"

namespace qvx {
namespace {

struct SpotInfoStation : ConversationStation {
    SpotInfoStation() { conv.FollowUp().Attach(); }
    // The window loads on the clip: the opener's request, then the window's own take.
    void Open(int channel, const std::string& id8, const std::string& id32) {
        conv.AskSpotInfo({channel, id8, id32});
        (void)conv.TakeSpotInfo();
        decoders.AwaitClipInfo({kClipInfoSpotInfo, id8, channel});
    }
};

const std::string kOwnerAnswer = Rx(57, Bytes({0xDF, 0xC3, 30}) + Utf16("Mara (QVX User)"));
bool Has(const Lines& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

SimClip WithOwner(std::string long_id) {
    SimClip c;
    c.long_id = std::move(long_id);
    c.attributes[7] = Utf16("Mara (QVX User)");
    return c;
}

// Each way the window's wait for its clip's information ends, then that request's answer: it
// shows nothing, asks nothing more and is written to the activity log under the clip it is about;
// after the window went on to another clip, that clip's own answer is shown and its chain goes on.
TEST(SpotInfoTickets, AnAnswerAfterTheWindowStoppedWaitingShowsAndAsksNothing) {
    enum class Ending { ReAsk, Close, Limit };
    struct Row { const char* what; Ending ending; };
    const Row rows[] = {
        {"the window opened on another clip", Ending::ReAsk},
        {"the window closed", Ending::Close},
        {"the wait's limit", Ending::Limit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SpotInfoStation t;
        t.Catalogue(2).AddClip(Id8("EN000001"), WithOwner("Evening News"));
        t.Catalogue(2).AddClip(Id8("EN000002"), WithOwner("Late News"));
        t.StartAndSettle();
        t.Open(3, Id8("EN000001"), "Evening News");
        switch (row.ending) {
            case Ending::ReAsk: t.Open(3, Id8("EN000002"), "Late News"); break;
            case Ending::Close: t.conv.EndSpotInfo(); break;
            case Ending::Limit: t.Advance(IdConversations::kSpotInfoAnswerLimitMs); break;
        }
        const Lines late = t.Converse(3, Cmd(0xC8, 0x4A) + Id8("EN000001"), 2);
        EXPECT_EQ(late.size(), 2u) << Joined(late);
        EXPECT_TRUE(t.spot.texts.empty());
        EXPECT_EQ(t.conv.SpotInfoAnswered().read, 0u);
        ASSERT_EQ(t.log.size(), 1u);
        EXPECT_EQ(t.log[0].rfind("EN000001: ", 0), 0u) << t.log[0];
        if (row.ending != Ending::ReAsk) continue;
        const Lines own = t.Converse(3, Cmd(0xC8, 0x4A) + Id8("EN000002"), 2, 1000);
        EXPECT_TRUE(Has(own, kOwnerAnswer)) << Joined(own);
        EXPECT_EQ(t.spot.Get(IdInformationField::Owner), "Mara (QVX User)");
        EXPECT_NE(t.conv.SpotInfoAnswered().read & (1u << 7), 0u);
    }
}

// Tag 2 is not the chain's alone: a status asked under it outside the window's chain, answered
// while the window waits for its clip's information, is not taken for that step (the relation and
// protection stay unshown); the window's own answer after it is, and its chain goes on.
TEST(SpotInfoTickets, AnAnswerUnderTheSharedTagReachesOnlyItsAsker) {
    SpotInfoStation t;
    t.Catalogue(2).AddClip(Id8("EN000001"), WithOwner("Evening News"));
    t.StartAndSettle();
    t.Open(3, Id8("EN000001"), "Evening News");
    const Lines other = t.Converse(3, Cmd(0xC8, 0x84) + Id8("EN000001"), 2);
    EXPECT_EQ(other.size(), 2u) << Joined(other);
    EXPECT_TRUE(t.spot.texts.empty());
    const Lines own = t.Converse(3, Cmd(0xC8, 0x4A) + Id8("EN000001"), 2, 1000);
    EXPECT_TRUE(Has(own, kOwnerAnswer)) << Joined(own);
    EXPECT_EQ(t.spot.Get(IdInformationField::Relation), "Parent\rSubclips: 0");
    EXPECT_EQ(t.spot.Get(IdInformationField::Owner), "Mara (QVX User)");
}

}  // namespace
}  // namespace qvx
