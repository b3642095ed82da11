// A pump turn passes over the channels with nothing to send and keeps their due times as they were
// reckoned: what goes on the wire, and when, is what a pump calling every channel at every turn
// sends, also where a kept due time could go stale (a schedule changed, a poll made due later, a
// channel switched off or on, a command queued, a channel resending).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server_link/link_records.h"
#include "tests/server_link/link_test_station.h"

namespace qvx {
namespace {

struct Sent {
    int channel;
    int64_t at_ms;
    std::string datagram;
    friend bool operator==(const Sent&, const Sent&) = default;
};

// A change made to the station at a moment of the run, between the pump's turns.
using Change = std::function<void(TestStation&)>;

struct Case {
    const char* name;
    Change change;
};

const std::vector<int> kChannels = {0, 3, 4, 5, 6, 9, 10, 40};

// Busy: channel 5 in a panel, the QC view open with picons of 4, 6 and 9, channel 10 looping,
// channel 9 silent (its datagrams resent), answers after a millisecond or two. Quiet: the same
// channels served, only channel 5 in a panel, the pump resting between its polls. The change
// comes at 1,237 ms and again, undone where it can be, at 3,411 ms.
std::vector<Sent> SentInRun(const Case& c, bool visit_every_channel, bool busy) {
    TestStation t;
    for (int ch : kChannels) {
        t.Serve(ch);
        t.Sim(ch).SetAnswerDelay(ch % 3);
    }
    t.link.queue().VisitEveryChannel(visit_every_channel);
    t.link.WindowChannel[2] = 5;
    if (busy) {
        t.Sim(9).GoSilent();
        t.link.QCViewChannel = 0;
        for (int ch : {4, 6, 9}) t.link.QCPiconShown[static_cast<size_t>(ch)] = true;
    }
    t.Start();
    if (busy) LinkRecords::Channel(t.link, 10)->ChannelLoopMode = true;
    t.Advance(1237);
    c.change(t);
    t.Advance(2174);
    c.change(t);
    t.Advance(2600);
    std::vector<Sent> out;
    for (int ch : kChannels)
        for (const auto& r : t.Sim(ch).ReceivedDatagrams()) out.push_back({ch, r.at_ms, r.datagram});
    return out;
}

TEST(ServerLinkPumpTurn, PassingOverIdleChannelsSendsWhatEveryChannelsTurnSends) {
    const Case cases[] = {
        {"nothing changes", [](TestStation&) {}},
        {"a window opens on a picon's channel, then closes",
         [](TestStation& t) { t.link.WindowChannel[4] = t.link.WindowChannel[4] == 6 ? 0 : 6; }},
        {"a window opens on a channel polled before by nothing, then closes",
         [](TestStation& t) { t.link.SegmentingViewChannel[1] = t.link.SegmentingViewChannel[1] == 40 ? 0 : 40; }},
        {"the shown channel's window closes, then opens",
         [](TestStation& t) { t.link.WindowChannel[2] = t.link.WindowChannel[2] == 5 ? 0 : 5; }},
        {"the QC view's page turns to channel 3 and back",
         [](TestStation& t) {
             const bool to3 = !t.link.QCPiconShown[3];
             t.link.QCPiconShown[3] = to3;
             t.link.QCPiconShown[4] = !to3;
         }},
        {"the QC view closes, then opens",
         [](TestStation& t) { t.link.QCViewChannel = t.link.QCViewChannel == 0 ? -1 : 0; }},
        {"loop play starts on an unshown channel, then its loop ends",
         [](TestStation& t) {
             ChannelLinkRecord* r = LinkRecords::Channel(t.link, 3);
             r->ChannelLoopMode = !r->ChannelLoopMode;
         }},
        {"the shown channel's loaded-ID poll is made due later",
         [](TestStation& t) { t.link.MakeLoadedIdPollDue(5); }},
        {"the loaded ID of a picon's channel is asked afresh",
         [](TestStation& t) { t.link.AskLoadedIdAfresh(4); }},
        {"commands are queued on a shown, an unshown and the silent channel",
         [](TestStation& t) {
             for (int ch : {5, 3, 9, 5}) t.link.SendChannelCommand(ch, kPlay, 0, false);
         }},
        {"a command goes at once on the shown channel",
         [](TestStation& t) { t.link.SendChannelCommand(5, Cmd(0x20, 0x00), 0, true); }},
        {"the shown channel is switched off, then on",
         [](TestStation& t) {
             t.config.channels[5].enabled = !t.config.channels[5].enabled;
             t.link.SetChannelConfig(5, t.config.channels[5]);
         }},
    };
    for (const Case& c : cases) {
        for (bool busy : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (busy ? ", busy" : ", quiet"));
            const std::vector<Sent> every = SentInRun(c, true, busy);
            const std::vector<Sent> passing = SentInRun(c, false, busy);
            ASSERT_GT(every.size(), busy ? 200u : 50u);
            ASSERT_EQ(passing.size(), every.size());
            for (size_t i = 0; i < every.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(passing[i].channel, every[i].channel);
                EXPECT_EQ(passing[i].at_ms, every[i].at_ms);
                EXPECT_EQ(passing[i].datagram, every[i].datagram);
                if (!(passing[i] == every[i])) break;
            }
        }
    }
}

}  // namespace
}  // namespace qvx
