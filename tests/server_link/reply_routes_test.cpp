// The reply route table, the clip store's own route for DF C3 and the link's error policy.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "server_link/reply_follow_up.h"
#include "tests/server_link/link_test_station.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

TEST(ReplyRouteTable, NamesEveryEntryOfBothDispatchers) {
    std::set<ReplyRoute> first;
    std::multiset<FollowUpRoute> second;
    for (const ReplyRouteRow& row : ReplyRouteTable()) {
        first.insert(row.route);
        // A code the second dispatcher handles is that dispatcher's however the first one routes
        // it, so that the reply follow-up finds every code the table hands on.
        if (row.follow_up != FollowUpRoute::None && row.route == ReplyRoute::MoreServerReplies)
            second.insert(row.follow_up);
        EXPECT_LE(row.first_tag, row.last_tag);
    }
    for (size_t i = 0; i < kReplyRouteCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first.count(static_cast<ReplyRoute>(i)), 1u);
    }
    for (int i = 0; i < static_cast<int>(FollowUpRoute::None); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(second.count(static_cast<FollowUpRoute>(i)), 1u);
    }
}

TEST(ReplyRouteTable, ListAttributeAnswersTakeTheClipStoresRoute) {
    struct Row { int tag; ReplyRoute want; };
    const Row rows[] = {
        {1, ReplyRoute::ListAttribute},      {30, ReplyRoute::ListAttribute},
        {42, ReplyRoute::ListAttribute},     {49, ReplyRoute::ListAttribute},
        {0, ReplyRoute::MoreServerReplies},  {2, ReplyRoute::MoreServerReplies},
        {29, ReplyRoute::MoreServerReplies}, {50, ReplyRoute::MoreServerReplies},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tag);
        EXPECT_EQ(RouteReply(reply_code::kAttribute, r.tag), r.want);
    }
    // Whichever first route it takes, DF C3 is the attribute handler's in the second dispatcher.
    EXPECT_EQ(RouteFollowUp(Bytes({0xDF, 0xC3, 0x00})), FollowUpRoute::Attribute);
}

TEST(ReplyDispatcher, AnEmptyListAttributeEntryHandsItsRepliesOn) {
    ReplyDispatcher d;
    std::vector<std::string> seen;
    d.SetDecoder(ReplyRoute::MoreServerReplies, [&](const ServerReplyContext&) { seen.push_back("more"); });
    ServerReplyContext r;
    EXPECT_TRUE(d.Run(ReplyRoute::ListAttribute, r));
    d.SetDecoder(ReplyRoute::ListAttribute, [&](const ServerReplyContext&) { seen.push_back("list attribute"); });
    EXPECT_TRUE(d.Run(ReplyRoute::ListAttribute, r));
    EXPECT_EQ(seen, (std::vector<std::string>{"more", "list attribute"}));
    // Other entries left empty drop their replies.
    EXPECT_FALSE(d.Run(ReplyRoute::Timecode, r));
}

// A reply decoder that throws is stopped at the socket event; the activity log names the handler
// and what it threw, and the channel goes on answering and being decoded.
TEST(LinkErrorPolicy, AThrowingDecoderIsLoggedAndTheLinkGoesOn) {
    TestStation t;
    t.Serve(2).domain = 0;   // no list election in the way
    t.Start();
    t.Ch(2).ChannelOnline = true;   // nothing to ask on coming online
    int calls = 0;
    t.link.dispatcher().SetDecoder(ReplyRoute::MoreServerReplies, [&](const ServerReplyContext&) {
        ++calls;
        if (calls == 1) throw std::runtime_error("bad reply data");
        if (calls == 2) throw 7;
    });
    for (int i = 0; i < 3; ++i) {
        t.link.SendChannelCommand(2, Bytes({0x20, 0x01}), 0, false);
        t.Advance(40);
    }
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(t.link.Online(2));
    EXPECT_EQ(t.Ch(2).ChannelClearToSend, 0);
    const std::vector<std::string> want = {
        "Link handler wsSV_DataArrival failed: bad reply data",
        "Link handler wsSV_DataArrival failed: an exception that is not a std::exception",
    };
    EXPECT_EQ(t.log, want);
}

// The seam the fuzz targets use: an accepted reply handed to the reply side is folded, its status
// decoded and routed as one from the socket.
TEST(ReplyReception, DispatchDecodesStatusThenRunsTheRoute) {
    TestStation t;
    t.Serve(3);
    t.Start();
    t.link.SetChannelTrace(3, true);
    t.link.SendChannelCommand(3, Bytes({0x20, 0x02}), 0, false);   // record
    t.Advance(50);
    t.link.SendChannelCommand(3, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.Advance(50);
    ASSERT_TRUE(t.link.ChannelStates(3)->Recording);
    // The server's status answer, as the trace kept it, handed in again through the seam.
    std::string answer;
    for (const LinkTraceLine& l : t.trace)
        if (!l.sent && l.datagram.size() > 7 && static_cast<uint8_t>(l.datagram[5]) == 0x7B) answer = l.datagram;
    ASSERT_FALSE(answer.empty());
    *LinkRecords::States(t.link, 3) = ChannelState{};
    *LinkRecords::StatusBytes(t.link, 3) = ChannelStatusBytes{};
    bool recording_seen = false;
    t.link.dispatcher().SetDecoder(ReplyRoute::StatusFollowUp, [&](const ServerReplyContext& c) {
        recording_seen = t.link.ChannelStates(c.channel)->Recording;
    });
    t.link.reception().Dispatch(3, ParseServerReply(answer));
    EXPECT_TRUE(recording_seen);
    t.link.reception().Dispatch(kMaxChannel + 1, ParseServerReply(answer));   // out of range: nothing
}

}  // namespace
}  // namespace qvx
