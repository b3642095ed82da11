// The send pump rests while there is nothing to send: the same datagrams go to the servers at the
// same times as with a pump that never rests, also the idle polls of the channels the views show,
// and a window opened on a channel starts its idle polls within the pump's resting look (a quarter
// of a second). While nothing runs on the loop
// the resting pump skips its looks; what runs brings back the look it would have made.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "server_link/link_records.h"
#include "tests/server_link/link_test_station.h"

namespace qvx {
namespace {

struct PumpSent {
    int channel;
    int64_t at_ms;
    std::string datagram;
};

// A device-link pump form that always has work: the pump never rests while it rides.
struct BusyRider : DeviceLinkPumping {
    void PumpCard(int) override {}
    bool NeedsPump() const override { return true; }
};

// Commands queued on several channels between quiet stretches, answers arriving together, a
// silent channel resending. keep_awake gives the pump work every turn (a device-link pump form),
// so that it never rests.
std::vector<PumpSent> RunScenario(bool keep_awake, int* rested_interval) {
    BusyRider rider;
    TestStation t;
    for (int ch : {3, 7, 40}) t.Serve(ch);
    t.Serve(55).codec = 1;
    if (keep_awake) t.link.roles().Register<DeviceLinkPumping>(rider);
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
    std::vector<PumpSent> out;
    for (int ch : {3, 7, 40, 55}) {
        for (const auto& r : t.Sim(ch).ReceivedDatagrams()) out.push_back({ch, r.at_ms, r.datagram});
    }
    return out;
}

TEST(ServerLinkPump, RestingChangesNothingOnTheWire) {
    int awake_interval = 0, resting_interval = 0;
    const std::vector<PumpSent> awake = RunScenario(true, &awake_interval);
    const std::vector<PumpSent> resting = RunScenario(false, &resting_interval);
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
        BusyRider rider;
        TestStation t;
        for (int ch : {2, 9, 30}) {
            t.Serve(ch);
            t.Sim(ch).SetAnswerDelay(4);
        }
        if (keep_awake) t.link.roles().Register<DeviceLinkPumping>(rider);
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
    EXPECT_GT(t.link.timeBuffer().Interval(), 1);   // resting between the shown channel's polls
    t.link.WindowChannel[1] = 0;
    t.Advance(400);
    EXPECT_GT(t.link.timeBuffer().Interval(), 1);
}

// A free window slot shows no channel: an answering QC channel is not polled as a shown one and
// the pump rests, until the QC view opens on it.
TEST(ServerLinkPump, FreeWindowSlotsLeaveTheQCChannelUnshownAndThePumpResting) {
    TestStation t;
    t.Serve(0);
    t.Serve(5);   // a channel no window shows, for comparison
    t.Start();
    t.Advance(3000);
    EXPECT_FALSE(t.link.IsShown(0));
    EXPECT_GT(t.link.timeBuffer().Interval(), 1) << "the pump rests";
    EXPECT_EQ(t.Sim(0).ReceivedCount(), t.Sim(5).ReceivedCount()) << "polled as a channel no window shows";
    EXPECT_EQ(t.Sim(0).ReceivedCount(), 0u);

    // The QC view opens: now the QC channel is shown and polled on the full schedule.
    t.link.QCViewChannel = 0;
    const size_t before = t.Sim(0).ReceivedCount();
    t.Advance(1000);
    EXPECT_TRUE(t.link.IsShown(0));
    EXPECT_GT(t.link.timeBuffer().Interval(), 1);   // resting between the polls
    EXPECT_GT(t.Sim(0).ReceivedCount(), before + 5);

    // A panel on channel 5 beside free slots: channel 5 shown, the QC channel again not once the
    // QC view is closed.
    t.link.QCViewChannel = -1;
    t.link.WindowChannel[3] = 5;
    EXPECT_TRUE(t.link.IsShown(5));
    EXPECT_FALSE(t.link.IsShown(0));
    t.link.WindowChannel[3] = 0;
    t.Advance(1000);
    EXPECT_GT(t.link.timeBuffer().Interval(), 1);
}

// What a station with views open sends over five seconds, and how many turns its pump takes.
struct ViewsRun {
    std::vector<PumpSent> sent;
    int turns = 0;
};

enum class OpenViews { Panel, PanelAndQc };

ViewsRun RunWithViews(OpenViews views, bool keep_awake, int answer_delay) {
    BusyRider rider;
    TestStation t;
    const std::vector<int> channels = {0, 4, 5, 6, 9, 10};
    for (int ch : channels) {
        t.Serve(ch);
        t.Sim(ch).SetAnswerDelay(answer_delay);
    }
    t.Sim(9).GoSilent();   // resends between the polls of the others
    if (keep_awake) t.link.roles().Register<DeviceLinkPumping>(rider);
    t.link.WindowChannel[2] = 5;
    if (views == OpenViews::PanelAndQc) {
        t.link.QCViewChannel = 0;
        for (int ch : {4, 6, 9}) t.link.QCPiconShown[static_cast<size_t>(ch)] = true;
    }
    t.Start();
    LinkRecords::Channel(t.link, 10)->ChannelLoopMode = true;
    ViewsRun run;
    std::function<void()> inner = t.link.timeBuffer().OnTimer;
    t.link.timeBuffer().OnTimer = [&run, inner] {
        ++run.turns;
        inner();
    };
    t.Advance(37);
    t.link.SendChannelCommand(9, kPlay, 0, false);
    t.link.SendChannelCommand(4, kPlay, 0, false);
    t.Advance(5000);
    for (int ch : channels)
        for (const auto& r : t.Sim(ch).ReceivedDatagrams()) run.sent.push_back({ch, r.at_ms, r.datagram});
    return run;
}

// With a panel (and the QC view) open the pump turns when a poll falls due, not every millisecond:
// every datagram goes out in the same millisecond as from a pump that turns every millisecond.
TEST(ServerLinkPump, ShownChannelsArePolledOnTimeByAPumpThatRestsBetweenThePolls) {
    for (OpenViews views : {OpenViews::Panel, OpenViews::PanelAndQc}) {
        for (int delay : {0, 3}) {
            SCOPED_TRACE(std::string(views == OpenViews::Panel ? "panel" : "panel and QC") + ", answers after " +
                         std::to_string(delay) + " ms");
            const ViewsRun awake = RunWithViews(views, true, delay);
            const ViewsRun resting = RunWithViews(views, false, delay);
            ASSERT_GT(awake.sent.size(), 100u);
            ASSERT_EQ(resting.sent.size(), awake.sent.size());
            for (size_t i = 0; i < awake.sent.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(resting.sent[i].channel, awake.sent[i].channel);
                EXPECT_EQ(resting.sent[i].at_ms, awake.sent[i].at_ms);
                EXPECT_EQ(resting.sent[i].datagram, awake.sent[i].datagram);
            }
            EXPECT_GE(awake.turns, 5000);
            // A turn per datagram at most, and the looks for a window opened between.
            EXPECT_LE(static_cast<size_t>(resting.turns), resting.sent.size() + 5000 / 250);
        }
    }
}

// While the QC view is open a channel nobody shows is polled for what its picon shows, a third as
// often as a shown channel; the input and the fader knobs are a panel's alone, and a channel on
// no picon (another page) is not polled.
TEST(ServerLinkIdlePoll, TheQcViewPollsTheChannelsNobodyShowsForTheirPicons) {
    TestStation t;
    t.Serve(0);
    t.Serve(5);
    t.Serve(7);
    t.Serve(8);
    t.Start();
    t.link.WindowChannel[1] = 5;
    t.link.QCViewChannel = 0;
    t.link.QCPiconShown[5] = t.link.QCPiconShown[7] = true;
    t.Advance(500);   // the first turns, with every poll due
    const size_t shown_before = t.Sim(5).ReceivedCount(), unshown_before = t.Sim(7).ReceivedCount();
    std::map<std::string, int> shown, unshown;
    t.Advance(9000);
    for (size_t i = shown_before; i < t.Sim(5).ReceivedCount(); ++i)
        ++shown[PollName(t.Sim(5).ReceivedDatagrams()[i].datagram.substr(5))];
    for (size_t i = unshown_before; i < t.Sim(7).ReceivedCount(); ++i)
        ++unshown[PollName(t.Sim(7).ReceivedDatagrams()[i].datagram.substr(5))];
    struct Row { const char* poll; int shown_per_9s; int unshown_per_9s; };
    // Over nine seconds, each poll once its threshold has passed (a few milliseconds late).
    const Row rows[] = {{"input", 1, 0}, {"meters-slow", 5, 0}, {"loaded-id", 8, 2},
                        {"status", 29, 9}, {"timecode", 44, 14}, {"meters-fast", 89, 29}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.poll);
        EXPECT_NEAR(shown[r.poll], r.shown_per_9s, r.shown_per_9s / 6 + 1);
        EXPECT_NEAR(unshown[r.poll], r.unshown_per_9s, r.unshown_per_9s / 6 + 1);
    }
    size_t off_page = 0;
    for (const auto& b : t.Sim(8).ReceivedBlocks()) off_page += PollName(b) != "other";
    EXPECT_EQ(off_page, 0u);
    // The QC view closed: the channel nobody shows is not polled at all.
    t.link.QCViewChannel = -1;
    t.Advance(500);
    const size_t closed = t.Sim(7).ReceivedCount();
    t.Advance(4000);   // before the slow poll asks every channel
    size_t polls = 0;
    for (size_t i = closed; i < t.Sim(7).ReceivedCount(); ++i)
        polls += PollName(t.Sim(7).ReceivedDatagrams()[i].datagram.substr(5)) != "other";
    EXPECT_EQ(polls, 0u);
}

// An outer loop that runs nothing of its own; attached, the resting pump makes every look.
struct QuietOuterLoop : platform::EventLoop::Observer {
    void FdWatchChanged(int, unsigned) override {}
    void DeadlineChanged() override {}
};

// A started station serving five channels, behind an outer loop or on its own loop alone.
struct ServingStation {
    QuietOuterLoop outer;   // declared first: outlives the station's loop
    TestStation t;
    explicit ServingStation(bool outer_loop) {
        t.Serve(5);
        if (outer_loop) t.loop.SetObserver(&outer);
        t.Start();
    }
};

TEST(ServerLinkPump, ARestingPumpSkipsTheLooksNothingCouldChange) {
    std::vector<int> looks;
    for (bool outer_loop : {true, false}) {
        ServingStation serving(outer_loop);
        TestStation& t = serving.t;
        t.Advance(100);
        int n = 0;
        std::function<void()> inner = t.link.timeBuffer().OnTimer;
        t.link.timeBuffer().OnTimer = [&n, inner] {
            ++n;
            inner();
        };
        t.Advance(10000);
        looks.push_back(n);
        EXPECT_GT(t.link.timeBuffer().Interval(), 1);
    }
    EXPECT_EQ(looks[0], 40);   // one every 250 ms
    // Only after the link's own once-a-second timer and the slow poll.
    EXPECT_LE(looks[1], 12);
}

// A window opened by something the loop runs, at odd moments of the rest: the first poll goes out
// in the same millisecond as with a pump that looks every 250 ms.
TEST(ServerLinkPump, AWindowOpenedWhileThePumpRestsDeeplyIsPolledAtTheNextLook) {
    for (int open_at : {613, 750, 1001, 4321}) {
        SCOPED_TRACE(open_at);
        std::vector<int64_t> first_poll;
        for (bool outer_loop : {true, false}) {
            ServingStation serving(outer_loop);
            TestStation& t = serving.t;
            platform::Timer opener(t.loop, open_at, true);
            opener.OnTimer = [&] {
                opener.SetEnabled(false);
                t.link.WindowChannel[1] = 5;
            };
            t.Advance(open_at + 300);
            ASSERT_FALSE(t.Sim(5).ReceivedDatagrams().empty());
            first_poll.push_back(t.Sim(5).ReceivedDatagrams().front().at_ms);
            }
        EXPECT_EQ(first_poll[1], first_poll[0]);
    }
}

}  // namespace
}  // namespace qvx
