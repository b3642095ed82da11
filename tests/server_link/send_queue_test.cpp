// The sender, its queues, the pump, the resends and the idle polls, against the simulator on
// loopback on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "tests/server_link/link_test_station.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

const std::string kStop = Bytes({0x20, 0x00});

TEST(SendChannelCommand, FramesCommandsByteForByte) {
    TestStation t;
    t.Serve(12);
    t.Serve(13, 4);
    t.Start();
    t.link.SendChannelCommand(12, kStatusRequest, 0, false);
    t.link.SendChannelCommand(13, kPlay, 7, false);
    t.Advance(1);
    ASSERT_GE(t.Sim(12).ReceivedCount(), 1u);
    EXPECT_EQ(t.Sim(12).ReceivedDatagrams()[0].datagram,
              Bytes({0x31, 0x00, 0x0C, 0x31, 0x00, 0x61, 0x20, 0x0B}));
    ASSERT_GE(t.Sim(13).ReceivedCount(), 1u);
    EXPECT_EQ(t.Sim(13).ReceivedDatagrams()[0].datagram,
              Bytes({0x31, 7, 13, '1', 0x03, 0x20, 0x01}));
}

TEST(SendChannelCommand, StationAddressAndRollingSequence) {
    TestStation t;
    t.Serve(2);
    t.config.station.sv_udp_address = "7";
    t.Start();
    for (int i = 0; i < 11; ++i) {
        t.link.SendChannelCommand(2, kStatusRequest, 0, false);
        t.Advance(5);
    }
    // Every datagram of the channel takes the next digit, the link's own requests included.
    std::string digits;
    for (const auto& r : t.Sim(2).ReceivedDatagrams()) {
        EXPECT_EQ(r.datagram[0], '7');
        digits += r.datagram[3];
    }
    EXPECT_EQ(digits.substr(0, 11), "12345678901");
    EXPECT_EQ(digits.substr(11), std::string("2345678901234567890").substr(0, digits.size() - 11));
}

TEST(SendChannelCommand, QueuedCommandsTakeTheirSequenceDigitWhenQueued) {
    TestStation t;
    t.Serve(2);
    t.Start();
    t.Sim(2).SetAnswerDelay(20);
    t.link.SendChannelCommand(2, kPlay, 0, false);    // in flight, digit 1
    t.link.SendChannelCommand(2, kStop, 0, false);    // queued, digit 2
    EXPECT_EQ(t.Ch(2).ChannelQueue[0][3], '2');
    t.Advance(100);
    ASSERT_GE(t.Sim(2).ReceivedCount(), 2u);
    EXPECT_EQ(t.Sim(2).ReceivedDatagrams()[1].datagram.substr(3), "2" + Bytes({0}) + kStop);
}

TEST(SendChannelCommand, DisabledOrUnknownChannelsSendNothing) {
    TestStation t;
    t.Serve(4).enabled = false;
    t.Start();
    t.link.SendChannelCommand(4, kPlay, 0, false);
    t.link.SendChannelCommand(4, kPlay, 0, true);
    t.link.SendChannelCommand(97, kPlay, 0, false);
    t.link.SendChannelCommand(-1, kPlay, 0, false);
    t.Advance(20000);
    EXPECT_EQ(t.Sim(4).ReceivedCount(), 0u);
    for (const auto& slot : t.Ch(4).ChannelQueue) EXPECT_TRUE(slot.empty());
}

TEST(SendChannelCommand, FullQueueLosesItsLastSlotToTheNewest) {
    TestStation t;
    t.Serve(3);
    t.Start();
    t.Sim(3).GoSilent();
    t.link.SendChannelCommand(3, Bytes({0x20, 0x00}), 0, false);   // in flight
    for (int i = 1; i <= 21; ++i) t.link.SendChannelCommand(3, Bytes({0xA0, i}), 0, false);
    auto& q = t.Ch(3).ChannelQueue;
    // The first moved to the head at once; the next 18 took slots 1..18, the 20th slot 19, and
    // the 21st overwrote it.
    EXPECT_EQ(q[0].substr(5), Bytes({0xA0, 1}));
    EXPECT_EQ(q[17].substr(5), Bytes({0xA0, 18}));
    EXPECT_EQ(q[18].substr(5), Bytes({0xA0, 19}));
    EXPECT_EQ(q[19].substr(5), Bytes({0xA0, 21}));
}

TEST(SendChannelCommand, ImmediateCommandReplacesTheHeadAndGoesAtOnce) {
    TestStation t;
    t.Serve(3);
    t.Start();
    t.Sim(3).GoSilent();
    t.link.SendChannelCommand(3, kPlay, 0, false);
    t.Advance(120);   // two resends
    EXPECT_EQ(t.Ch(3).ChannelClearToSend, 2);
    t.link.SendChannelCommand(3, kStop, 0, false);   // waits in slot 0 after the next compaction
    t.link.SendChannelCommand(3, Bytes({0x20, 0x0F}), 0, true);
    EXPECT_EQ(t.Ch(3).ChannelClearToSend, 4);
    EXPECT_EQ(t.Ch(3).ChannelLastSent.substr(5), Bytes({0x20, 0x0F}));
    t.Advance(49);
    EXPECT_EQ(t.Ch(3).ChannelClearToSend, 4);   // the resend timer restarted at the send
    t.Advance(1);
    EXPECT_EQ(t.Ch(3).ChannelClearToSend, 3);
}

// The queued commands took their headers when they were queued; an immediate command sent ahead
// of them takes a header none of them holds, however long the queue: every answer finds its own
// command, so each queued command goes out once (the one the immediate command replaced never).
TEST(SendChannelCommand, AnImmediateCommandTakesAHeaderNoQueuedOneHolds) {
    const std::string immediate = Bytes({0x20, 0x0F});
    for (int queued = 1; queued <= 19; ++queued) {
        SCOPED_TRACE(std::to_string(queued) + " queued");
        TestStation t;
        t.Serve(3);
        t.Start();
        t.Sim(3).SetAnswerDelay(20);
        t.link.SendChannelCommand(3, kPlay, 0, false);   // in flight
        for (int i = 1; i <= queued; ++i) t.link.SendChannelCommand(3, Bytes({0xA0, i}), 0, false);
        t.link.SendChannelCommand(3, immediate, 0, true);
        const std::string header = t.Ch(3).ChannelLastSent.substr(0, 4);
        for (const std::string& slot : t.Ch(3).ChannelQueue) EXPECT_NE(slot.substr(0, 4), header);
        t.Advance(3000);
        const auto sends = [&](const std::string& block) {
            const auto& all = t.Sim(3).ReceivedDatagrams();
            return std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.datagram.substr(5) == block; });
        };
        EXPECT_EQ(sends(immediate), 1);
        EXPECT_EQ(sends(Bytes({0xA0, 1})), 0);
        for (int i = 2; i <= queued; ++i) EXPECT_EQ(sends(Bytes({0xA0, i})), 1) << i;
    }
}

TEST(ServerLinkResend, ResendsFourTimesAt50msThenGivesUp) {
    TestStation t;
    t.Serve(3).domain = 2;
    t.config.domains[2].logging = true;
    t.Start();
    t.link.SetChannelTrace(3, true);
    t.Sim(3).GoSilent();
    t.link.SendChannelCommand(3, kPlay, 0, false);
    t.link.SendChannelCommand(3, kStop, 0, false);
    const int64_t start = t.clock.NowMs();
    t.Advance(400);
    const auto& got = t.Sim(3).ReceivedDatagrams();
    ASSERT_GE(got.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].datagram.substr(5), kPlay);
        EXPECT_EQ(got[i].at_ms - start, 50 * i);
    }
    // The next queued command goes out at the first pump tick after the fourth resend.
    EXPECT_EQ(got[5].datagram.substr(5), kStop);
    EXPECT_LE(got[5].at_ms - got[4].at_ms, 1);
    // Each resend is traced as a retry and logged on a domain with logging on.
    int retries = 0;
    for (const auto& l : t.trace) retries += l.channel == 3 && l.retry ? 1 : 0;
    EXPECT_GE(retries, 4);
    ASSERT_FALSE(t.log.empty());
    EXPECT_EQ(t.log[0], "Retry  3");
}

TEST(ServerLinkResend, ChannelsOnOneServerTakeTheResendTurnsInRotation) {
    TestStation t;
    t.Serve(1);
    t.Serve(2);   // a server of its own port, same address text
    t.Start();
    t.Sim(1).GoSilent();
    t.Sim(2).GoSilent();
    t.link.SendChannelCommand(1, kPlay, 0, false);
    t.Advance(20);
    t.link.SendChannelCommand(2, kPlay, 0, false);
    // One resend per 50 ms for the address, the turn going to the channel that has waited
    // longest: channel 1 at 50, channel 2 at 100, channel 1 at 150, ...
    t.Advance(229);   // t = 249
    EXPECT_EQ(t.Sim(1).ReceivedCount(), 3u);
    EXPECT_EQ(t.Sim(2).ReceivedCount(), 3u);
    t.Advance(400);
    ASSERT_EQ(t.Sim(1).ReceivedCount(), 5u);   // the send and four resends each, no more
    ASSERT_EQ(t.Sim(2).ReceivedCount(), 5u);
    std::vector<int64_t> resends;
    for (int ch : {1, 2})
        for (size_t i = 1; i < 5; ++i) resends.push_back(t.Sim(ch).ReceivedDatagrams()[i].at_ms);
    std::sort(resends.begin(), resends.end());
    for (size_t i = 1; i < resends.size(); ++i) EXPECT_GE(resends[i] - resends[i - 1], 50) << i;
}

TEST(ServerLinkResend, ASilentChannelNeverStarvesTheResendsOfALiveOne) {
    // Channel 1's server is down; channel 40 on the same server address lost a datagram. Both
    // windows are open, so channel 1 always has a poll in flight.
    TestStation t;
    t.Serve(1);
    t.Serve(40);
    t.Start();
    t.link.WindowChannel[1] = 1;
    t.link.WindowChannel[2] = 40;
    t.Sim(1).GoSilent();
    t.Advance(500);
    t.Sim(40).GoSilent();
    t.link.SendChannelCommand(40, kPlay, 0, false);
    t.Advance(1);
    const std::string lost = t.Ch(40).ChannelLastSent;
    t.Advance(300);
    size_t copies = 0;
    for (const auto& r : t.Sim(40).ReceivedDatagrams()) copies += r.datagram == lost ? 1 : 0;
    EXPECT_GE(copies, 3u);   // the send and resends, not held back behind channel 1
    t.Sim(40).GoSilent(false);
    t.Advance(300);
    EXPECT_TRUE(t.link.Online(40));
    EXPECT_TRUE(t.link.ChannelStates(40)->Playing);
}

TEST(ServerLinkPump, SendsOneQueuedCommandPerChannelPerTickRoundRobin) {
    TestStation t;
    for (int ch : {1, 2, 96, 0}) {
        t.Serve(ch);
        t.Sim(ch).GoSilent();
    }
    t.Start();
    t.link.timeBuffer().SetEnabled(false);   // the test turns the pump by hand
    for (int ch : {1, 2, 96, 0}) {
        t.link.queue().SetInFlight(ch, "");   // in flight: commands queue
        for (int i = 0; i < 3; ++i) t.link.SendChannelCommand(ch, Bytes({0xA0, i}), 0, false);
        t.link.queue().Answered(ch);
        t.link.SetChannelTrace(ch, true);
    }
    t.link.PumpStart = 1;
    t.link.timeBuffer_Timer();   // starts at 2
    std::vector<int> order;
    for (const auto& l : t.trace) order.push_back(l.channel);
    EXPECT_EQ(order, (std::vector<int>{2, 96, 0, 1}));
    for (int ch : {1, 2, 96, 0}) {
        EXPECT_EQ(t.Ch(ch).ChannelQueue[1].substr(5), Bytes({0xA0, 1})) << ch;
        t.link.queue().Answered(ch);
    }
    t.trace.clear();
    t.link.PumpStart = 96;
    t.link.timeBuffer_Timer();   // 96 wraps to 1
    order.clear();
    for (const auto& l : t.trace) order.push_back(l.channel);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 96, 0}));
}

TEST(ServerLinkIdlePoll, ShownChannelIsPolledInOrderThenByThresholds) {
    TestStation t;
    t.Serve(5);
    t.Serve(6);   // served, not shown: no idle poll with the QC view closed
    t.Start();
    t.link.WindowChannel[3] = 5;
    t.Advance(10000);
    // The idle polls only; coming online adds the link's own requests in between.
    std::vector<std::string> blocks;
    for (const auto& b : t.Sim(5).ReceivedBlocks())
        if (PollName(b) != "other") blocks.push_back(b);
    ASSERT_GE(blocks.size(), 6u);
    // Every accumulator starts above its threshold; the first turns go down the schedule. The
    // simulator reports nothing loaded, so its output shows the input (EE) from the first status
    // reply on, and the fast meter poll asks for the input levels.
    const std::vector<std::string> first(blocks.begin(), blocks.begin() + 6);
    EXPECT_EQ(first, (std::vector<std::string>{Bytes({0xC5, 0xCF, 0x00, 0x00, 0x03, 0xFF, 0xFF}),
                                               Bytes({0xC1, 0x51, 0x03}), Bytes({0xC0, 0x03}),
                                               kStatusRequest, Bytes({0x61, 0x0C, 0x03}),
                                               Bytes({0xC1, 0x51, 0x00})}));
    // After that each poll comes back once its threshold has passed, a few turns late at most.
    struct Row { const char* poll; int every_ms; };
    const Row rows[] = {{"input", 5000},   {"meters-slow", 1500}, {"loaded-id", 1000},
                        {"status", 300},   {"timecode", 200},     {"meters-fast", 100}};
    const auto& got = t.Sim(5).ReceivedDatagrams();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.poll);
        std::vector<int64_t> at;
        for (const auto& g : got)
            if (PollName(g.datagram.substr(5)) == r.poll) at.push_back(g.at_ms);
        ASSERT_GE(at.size(), 2u);
        for (size_t i = 1; i < at.size(); ++i) {
            EXPECT_GE(at[i] - at[i - 1], r.every_ms);
            EXPECT_LE(at[i] - at[i - 1], r.every_ms + 20);
        }
    }
    EXPECT_EQ(t.Sim(6).ReceivedCount(), 0u);
}

TEST(ServerLinkIdlePoll, ProtectPairAndLoopChannelsArePolledUnshown) {
    TestStation t;
    t.Serve(10).protect_play = 2;
    t.config.channels[10].protect_server = 11;
    t.Serve(11);
    t.Serve(12);
    t.Start();
    LinkRecords::Channel(t.link, 12)->ChannelLoopMode = true;
    t.Advance(2000);
    std::set<std::string> kinds10, kinds11, kinds12;
    for (const auto& b : t.Sim(10).ReceivedBlocks()) kinds10.insert(PollName(b));
    for (const auto& b : t.Sim(11).ReceivedBlocks()) kinds11.insert(PollName(b));
    for (const auto& b : t.Sim(12).ReceivedBlocks()) kinds12.insert(PollName(b));
    for (auto* k : {&kinds10, &kinds11, &kinds12}) k->erase("other");   // coming online
    EXPECT_EQ(kinds10, (std::set<std::string>{"loaded-id", "status", "timecode"}));
    EXPECT_EQ(kinds11, kinds10);
    EXPECT_EQ(kinds12, (std::set<std::string>{"status"}));
}

TEST(ServerLinkIdlePoll, ThirdLoadedIdPollEmptiesTheCachedId) {
    TestStation t;
    t.Serve(5);
    t.Start();
    t.link.timeBuffer().SetEnabled(false);
    t.link.WindowChannel[1] = 5;
    auto& c = t.Ch(5);
    for (int i = 0; i < 3; ++i) {
        c.ChannelCachedID = "CLIP";
        c.ChannelPollAge = {};
        c.ChannelPollAge.LoadedID = 2;
        c.ChannelPollStampMs = t.clock.NowMs();   // no time passes
        t.link.SendChannelCommand(5, "", 0, false);
        t.link.queue().Answered(5);
        EXPECT_EQ(c.ChannelCachedID.empty(), i == 2) << i;
    }
    EXPECT_EQ(c.ChannelIDPollCount, 0);
}

TEST(ServerLinkIdlePoll, StepsOfTheComputersClockChangeNoPollInterval) {
    // The station sets the computer's clock from its servers, and midnight passes every day:
    // neither may fire every poll at once or stall them. The polls of a shown channel over three
    // seconds are the same, to the millisecond, whatever the clock does a second in.
    using Polls = std::vector<std::pair<int64_t, std::string>>;
    const auto polls = [](platform::LocalDateTime start, std::optional<platform::LocalDateTime> step) {
        TestStation t(start);
        t.Serve(5);
        t.Start();
        t.link.WindowChannel[1] = 5;
        t.Advance(1000);
        if (step) t.clock.SetLocal(*step);
        t.Advance(3000);
        Polls out;
        for (const auto& r : t.Sim(5).ReceivedDatagrams()) out.emplace_back(r.at_ms, r.datagram.substr(5));
        return out;
    };
    const platform::LocalDateTime eight{2026, 1, 1, 8, 0, 0, 0, 4};
    const Polls steady = polls(eight, std::nullopt);
    ASSERT_GT(steady.size(), 30u);
    struct Row { const char* what; platform::LocalDateTime start; std::optional<platform::LocalDateTime> step; };
    const Row rows[] = {
        {"a minute back", eight, platform::LocalDateTime{2026, 1, 1, 7, 59, 1, 0, 4}},
        {"an hour on", eight, platform::LocalDateTime{2026, 1, 1, 9, 0, 1, 0, 4}},
        {"midnight passes", platform::LocalDateTime{2026, 1, 1, 23, 59, 59, 500, 4}, std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(polls(r.start, r.step), steady);
    }
}

TEST(SendChannelCommand, UnicodeDomainSendsTextAsUtf16) {
    TestStation t;
    t.Serve(20).domain = 3;
    t.Serve(21).domain = 4;
    t.config.domains[3].unicode = true;
    t.Start();
    for (int ch : {20, 21}) t.link.SendChannelCommand(ch, Bytes({0xCF, 0xC4, 0x02, 'A', 'B'}), 2, false);
    t.Advance(1);
    EXPECT_EQ(t.Sim(20).ReceivedBlocks().at(0), Bytes({0xCF, 0xC4, 0x04, 'A', 0, 'B', 0}));
    EXPECT_EQ(t.Sim(21).ReceivedBlocks().at(0), Bytes({0xCF, 0xC4, 0x02, 'A', 'B'}));
}

TEST(ServerLinkTimers, DelayedSendGoesOnce50msLater) {
    TestStation t;
    t.Serve(4);
    t.Start();
    t.link.SendChannelCommandDelayed(4, kStatusRequest, 9);
    t.Advance(49);
    EXPECT_EQ(t.Sim(4).ReceivedCount(), 0u);
    t.Advance(1);
    ASSERT_GE(t.Sim(4).ReceivedCount(), 1u);
    EXPECT_EQ(t.Sim(4).ReceivedDatagrams()[0].datagram[1], 9);
    t.Advance(500);
    int tagged = 0;
    for (const auto& r : t.Sim(4).ReceivedDatagrams()) tagged += r.datagram[1] == 9 ? 1 : 0;
    EXPECT_EQ(tagged, 1);

}

TEST(ServerLinkTimers, SlowPollAsksEveryChannelForLoadedIdAndStatus) {
    TestStation t;
    t.Serve(30);
    t.Serve(31);
    t.Start();
    t.Advance(15100);
    for (int ch : {30, 31}) {
        SCOPED_TRACE(ch);
        const auto blocks = t.Sim(ch).ReceivedBlocks();
        ASSERT_GE(blocks.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(blocks.begin(), blocks.begin() + 2),
                  (std::vector<std::string>{Bytes({0xC0, 0x03}), kStatusRequest}));
    }
}

TEST(ServerLinkTimers, RecordDelayCountsDownWhileNotRecording) {
    TestStation t;
    t.Start();
    LinkRecords::States(t.link, 1)->RecordDelaySeconds = 2;
    LinkRecords::States(t.link, 2)->RecordDelaySeconds = 2;
    LinkRecords::States(t.link, 2)->Recording = true;
    t.Advance(3000);
    EXPECT_EQ(t.link.ChannelStates(1)->RecordDelaySeconds, 0);
    EXPECT_EQ(t.link.ChannelStates(2)->RecordDelaySeconds, 2);
}

}  // namespace
}  // namespace qvx
