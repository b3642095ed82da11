// The send pump rests while there is nothing to send: the same datagrams go to the servers at the
// same times as with a pump that never rests, and a window opened on a channel starts its idle
// polls within the pump's resting look (a quarter of a second).
#include <gtest/gtest.h>

#include "tests/server_link/link_test_station.h"

namespace qvx {
namespace {

struct Sent {
    int channel;
    int64_t at_ms;
    std::string datagram;
};

// Commands queued on several channels between quiet stretches, answers arriving together, a
// silent channel resending. keep_awake gives the pump work every turn (a device-link pump form),
// so that it never rests.
std::vector<Sent> RunScenario(bool keep_awake, int* rested_interval) {
    TestStation t;
    for (int ch : {3, 7, 40}) t.Serve(ch);
    t.Serve(55).codec = 1;
    if (keep_awake) t.link.hooks().device_link_pump = [](int) {};
    t.Start();
    for (int ch : {3, 7}) t.Sim(ch).SetAnswerDelay(5);
    t.Sim(55).GoSilent();
    t.Advance(20);
    *rested_interval = t.link.timeBuffer().Interval();
    for (int i = 0; i < 3; ++i) t.link.SendChannelCommand(3, Bytes({0x61, 0x20, 0x0B}), 0, false);
    for (int i = 0; i < 2; ++i) t.link.SendChannelCommand(7, Bytes({0x20, 0x01}), 0, false);
    t.Advance(3);
    t.link.SendChannelCommand(40, Bytes({0x20, 0x00}), 0, false);
    t.link.SendChannelCommand(55, Bytes({0x20, 0x00}), 0, false);
    t.link.SendChannelCommand(55, Bytes({0x20, 0x01}), 0, false);
    t.Advance(137);
    for (int ch : {7, 3}) t.link.SendChannelCommand(ch, Bytes({0xC0, 0x03}), 0, false);
    for (int ch : {7, 3}) t.link.SendChannelCommand(ch, Bytes({0x20, 0x00}), 0, false);
    t.Advance(400);
    std::vector<Sent> out;
    for (int ch : {3, 7, 40, 55}) {
        for (const auto& r : t.Sim(ch).ReceivedDatagrams()) out.push_back({ch, r.at_ms, r.datagram});
    }
    return out;
}

TEST(ServerLinkPump, RestingChangesNothingOnTheWire) {
    int awake_interval = 0, resting_interval = 0;
    const std::vector<Sent> awake = RunScenario(true, &awake_interval);
    const std::vector<Sent> resting = RunScenario(false, &resting_interval);
    EXPECT_EQ(awake_interval, 1);
    EXPECT_GT(resting_interval, 1);   // the resting pump looks only now and then
    ASSERT_GT(awake.size(), 10u);
    ASSERT_EQ(resting.size(), awake.size());
    for (size_t i = 0; i < awake.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(resting[i].channel, awake[i].channel);
        EXPECT_EQ(resting[i].at_ms, awake[i].at_ms);
        EXPECT_EQ(resting[i].datagram, awake[i].datagram);
    }
}

TEST(ServerLinkPump, QueuesSentTogetherAfterARestKeepTheRotation) {
    std::vector<std::vector<int>> orders;
    for (bool keep_awake : {true, false}) {
        TestStation t;
        for (int ch : {2, 9, 30}) {
            t.Serve(ch);
            t.Sim(ch).SetAnswerDelay(4);
        }
        if (keep_awake) t.link.hooks().device_link_pump = [](int) {};
        t.Start();
        t.Advance(257);   // an uneven stretch of rest
        for (int ch : {30, 2, 9}) {
            t.link.SendChannelCommand(ch, Bytes({0x20, 0x01}), 0, false);
            t.link.SendChannelCommand(ch, Bytes({0x20, 0x00}), 0, false);
            t.link.SetChannelTrace(ch, true);
        }
        t.Advance(10);
        std::vector<int> order;
        for (const auto& l : t.trace)
            if (l.sent) order.push_back(l.channel);
        orders.push_back(order);
    }
    EXPECT_EQ(orders[0].size(), 6u);
    EXPECT_EQ(orders[1], orders[0]);
}

TEST(ServerLinkPump, AWindowOpenedOnARestingLinkStartsItsIdlePolls) {
    TestStation t;
    t.Serve(5);
    t.Start();
    t.Advance(100);
    ASSERT_EQ(t.Sim(5).ReceivedCount(), 0u);
    t.link.WindowChannel[1] = 5;
    t.Advance(260);
    EXPECT_GE(t.Sim(5).ReceivedCount(), 1u);
    EXPECT_EQ(t.link.timeBuffer().Interval(), 1);   // awake while the channel is shown
    t.link.WindowChannel[1] = 0;
    t.Advance(400);
    EXPECT_GT(t.link.timeBuffer().Interval(), 1);
}

}  // namespace
}  // namespace qvx
