// The ID conversations' bounded status waits: a step that waits for a status flag asks again on
// every status reply until its bound, then the operator and the log are told once; a new wait
// starts afresh and one that ends in time shows nothing.
#include <gtest/gtest.h>

#include "tests/server_link/conversation_station.h"

namespace qvx {
namespace {

TEST(StatusWait, AskingAgainEndsWithAMessageAfterTheLimit) {
    ConversationStation t;
    t.StartAndSettle();
    t.ClearExchanges();
    // A step that waits for Cued asks again on every status reply; the codec never cues.
    t.link.dispatcher().SetDecoder(ReplyRoute::StatusFollowUp, [&](const ServerReplyContext& r) {
        if (r.tag == 3) t.conv.RepeatStatusRequest(r.channel, r.tag, "record cue-up");
    });
    t.link.SendChannelCommand(1, kStatusRequest, 3, false);
    t.Advance(kStatusWaitLimitMs - 500);
    EXPECT_TRUE(t.boxes.empty());
    t.Advance(1000);
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].text,
              "SV: 1 did not become ready (record cue-up) within 10 seconds.  The request has been abandoned.");
    EXPECT_EQ(t.log, (Lines{t.boxes[0].text}));
    const auto asked_with_tag_3 = [&] {
        size_t n = 0;
        for (const auto& d : t.Sim(1).ReceivedDatagrams()) n += d.datagram[1] == 3;
        return n;
    };
    const size_t asked = asked_with_tag_3();
    t.Advance(2000);
    EXPECT_EQ(asked_with_tag_3(), asked);   // no more asking (the slow poll goes on as ever)
    EXPECT_EQ(t.boxes.size(), 1u);

    // A new wait later starts afresh; one that ends in time shows nothing.
    t.link.SendChannelCommand(1, kStatusRequest, 3, false);
    t.Advance(1000);
    t.link.dispatcher().SetDecoder(ReplyRoute::StatusFollowUp, [&](const ServerReplyContext& r) {
        t.conv.EndStatusWait(r.channel, r.tag);
    });
    t.Advance(kStatusWaitLimitMs);
    EXPECT_EQ(t.boxes.size(), 1u);
}

// A wait whose status replies stop coming (the server falls silent, or answers only with a refusal
// or under another tag) reaches its limit all the same: the message, the log line and the step's own
// ending, once.
TEST(StatusWait, AnAbsentReplyStillEndsTheWaitAtItsLimit) {
    ConversationStation t;
    t.StartAndSettle();
    t.ClearExchanges();
    int ended = 0;
    t.link.dispatcher().SetDecoder(ReplyRoute::StatusFollowUp, [&](const ServerReplyContext& r) {
        if (r.tag == 3) t.conv.RepeatStatusRequest(r.channel, r.tag, "record cue-up", [&] { ++ended; });
    });
    t.link.SendChannelCommand(1, kStatusRequest, 3, false);
    t.Advance(1000);   // the wait has begun and asks again
    t.Sim(1).GoSilent();
    t.Advance(kStatusWaitLimitMs - 1500);
    EXPECT_EQ(ended, 0);
    t.Advance(1000);
    const std::string text = "SV: 1 did not become ready (record cue-up) within 10 seconds.  The request has been abandoned.";
    const auto count = [&](const auto& lines, auto text_of) {
        size_t n = 0;
        for (const auto& l : lines) n += text_of(l) == text;
        return n;
    };
    EXPECT_EQ(count(t.boxes, [](const auto& b) { return b.text; }), 1u);
    EXPECT_EQ(count(t.log, [](const std::string& l) { return l; }), 1u);
    EXPECT_EQ(ended, 1);
    // A reply that comes after all asks nothing more: no second wait, no second message.
    t.Sim(1).GoSilent(false);
    t.link.SendChannelCommand(1, kStatusRequest, 3, false);
    t.Advance(2 * kStatusWaitLimitMs);
    EXPECT_EQ(count(t.boxes, [](const auto& b) { return b.text; }), 1u);
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace qvx
