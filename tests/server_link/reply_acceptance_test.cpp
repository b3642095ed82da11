/*
 * Checks how a server's datagram is cut into header, tag and payload, and how a reply is then
 * judged: by its header against the datagram in flight and the last accepted reply, and by its
 * sender's address and port. The functions take all they need as arguments, so the tests run on
 * literal bytes and addresses without a station or simulator.
 */
#include "server_link/reply_acceptance.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/byte_text.h"

namespace qvx {
namespace {

using qvx_test::Bytes;

TEST(ParseServerReply, SplitsHeaderPayloadAndTag) {
    // The first four bytes are the header, with the tag (115) as its second byte. The fifth byte,
    // 0x07, lands in neither header nor payload, which starts at 0x7B.
    const std::string d = Bytes({'1', 115, 12, '3', 0x07, 0x7B, 0x20, 0x01});
    const ServerReply r = ParseServerReply(d);
    EXPECT_EQ(r.header, Bytes({'1', 115, 12, '3'}));
    EXPECT_EQ(r.payload, Bytes({0x7B, 0x20, 0x01}));
    EXPECT_EQ(r.tag, 115);
    // Ten below the tag: 115 gives 105.
    EXPECT_EQ(r.job_index, 105);
    EXPECT_EQ(ReplyCode(r.payload), 0x7B20);
}

TEST(ParseServerReply, NeverReadsPastShortDatagrams) {
    // Five bytes still give an empty payload; the sixth is the first payload byte. A missing tag
    // reads as 0.
    struct Row { std::string d; size_t header; size_t payload; int tag; };
    const Row rows[] = {
        {"", 0, 0, 0},
        {Bytes({'1'}), 1, 0, 0},
        {Bytes({'1', 7}), 2, 0, 7},
        {Bytes({'1', 7, 1, '1', 0}), 4, 0, 7},
        {Bytes({'1', 7, 1, '1', 0, 0xD0}), 4, 1, 7},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.d.size());
        const ServerReply p = ParseServerReply(r.d);
        EXPECT_EQ(p.header.size(), r.header);
        EXPECT_EQ(p.payload.size(), r.payload);
        EXPECT_EQ(p.tag, r.tag);
    }
    // A code needs two bytes; -1 cannot collide with a real one, which lies in 0 to 0xFFFF.
    EXPECT_EQ(ReplyCode(Bytes({0xD0})), -1);
}

// Equality with the last reply decides first: h5 after h5 is Repeated although it matches the
// datagram in flight, and an empty header after a reset equals the empty last reply. Otherwise the
// header must equal the first four bytes in flight, so a differing tag alone makes it Stale.
TEST(JudgeReply, AcceptsOnlyTheAnswerToTheDatagramInFlightOnce) {
    const std::string in_flight = Bytes({'1', 0, 3, '5', 0, 0x61, 0x20, 0x0B});
    const std::string h5 = Bytes({'1', 0, 3, '5'});
    const std::string h4 = Bytes({'1', 0, 3, '4'});
    struct Row { const char* name; std::string header; std::string last_reply; ReplyVerdict want; };
    const Row rows[] = {
        {"answer to the datagram in flight", h5, h4, ReplyVerdict::Accepted},
        {"first answer ever", h5, "", ReplyVerdict::Accepted},
        {"second copy of an accepted answer", h5, h5, ReplyVerdict::Repeated},
        {"answer to an earlier datagram", h4, "", ReplyVerdict::Stale},
        {"empty datagram after a reset", "", "", ReplyVerdict::Repeated},
        {"empty datagram", "", h4, ReplyVerdict::Stale},
        {"other tag", Bytes({'1', 1, 3, '5'}), h4, ReplyVerdict::Stale},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(JudgeReply(r.header, r.last_reply, in_flight), r.want);
    }
}

TEST(ReplyFromChannelPeer, TakesOnlyTheChannelsServersOnItsPort) {
    const ChannelPeer peer{ParseIpv4("127.0.0.1"), ParseIpv4(" 127.0.0.2 "), 331};
    struct Row { const char* from; uint16_t port; bool want; };
    const Row rows[] = {
        {"127.0.0.1", 331, true},  {"127.0.0.2", 331, true},  {"127.0.0.1", 332, false},
        {"127.0.0.3", 331, false}, {"0.0.0.0", 331, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.from) + ":" + std::to_string(r.port));
        EXPECT_EQ(ReplyFromChannelPeer(peer, ParseIpv4(r.from), r.port), r.want);
    }
    // A second address of 0 means none is set, so a sender of 0 must not match it.
    const ChannelPeer single{ParseIpv4("127.0.0.1"), 0, 331};
    EXPECT_FALSE(ReplyFromChannelPeer(single, 0, 331));
    // The settings name 127.0.0.4 now, while the channel still sends to 127.0.0.3 (until its next
    // failover or start): both are its server, on its port only.
    const ChannelPeer moved{ParseIpv4("127.0.0.4"), 0, 331, ParseIpv4("127.0.0.3")};
    EXPECT_TRUE(ReplyFromChannelPeer(moved, ParseIpv4("127.0.0.3"), 331));
    EXPECT_TRUE(ReplyFromChannelPeer(moved, ParseIpv4("127.0.0.4"), 331));
    EXPECT_FALSE(ReplyFromChannelPeer(moved, ParseIpv4("127.0.0.3"), 332));
    EXPECT_FALSE(ReplyFromChannelPeer(moved, ParseIpv4("127.0.0.1"), 331));
}

TEST(ParseIpv4, RefusesWhatIsNotADottedAddress) {
    EXPECT_EQ(ParseIpv4("192.168.90.1"), 0xC0A85A01u);
    EXPECT_EQ(ParseIpv4(""), 0u);
    EXPECT_EQ(ParseIpv4("server1"), 0u);
    EXPECT_EQ(ParseIpv4("1.2.3.256"), 0u);
}

}  // namespace
}  // namespace qvx
