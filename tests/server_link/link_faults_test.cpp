// Silence, failover, lost datagrams and foreign senders, against the simulator on loopback.
#include <gtest/gtest.h>

#include "tests/server_link/link_test_station.h"

namespace qvx {
namespace {

const std::string kPlay = Bytes({0x20, 0x01});

TEST(ServerLinkWatchdog, FiveSecondsOfSilenceTakeTheChannelOfflineAndSwitchAddress) {
    TestStation t;
    // The second address is the same loopback server under another name, so the switch shows
    // in the address in use while the traffic stays on 127.0.0.1.
    t.Serve(7, 1, "localhost");
    t.Serve(8);   // one address only
    t.Start();
    t.link.StartWatchdogs();
    t.link.WindowChannel[1] = 7;
    t.link.WindowChannel[2] = 8;
    t.link.SendChannelCommand(7, kPlay, 0, false);
    t.Advance(1000);
    ASSERT_TRUE(t.link.Online(7));
    ASSERT_TRUE(t.link.ChannelStates(7)->Playing);
    t.Ch(7).ChannelMarkIn = "00:00:10;00";

    t.Sim(7).GoSilent();
    t.Sim(8).GoSilent();
    const int64_t silent_from = t.clock.NowMs();
    t.Advance(4900);
    EXPECT_TRUE(t.link.Online(7));
    t.Advance(200);   // past 5 s after the last answer
    EXPECT_LE(t.clock.NowMs() - silent_from, 5100);
    EXPECT_FALSE(t.link.Online(7));
    EXPECT_EQ(*t.link.ChannelStates(7), ChannelState{});
    EXPECT_EQ(*t.link.ChannelStatusBytesOf(7), ChannelStatusBytes{});
    EXPECT_EQ(t.Ch(7).ChannelMarkIn, "00:00:00;00");
    EXPECT_TRUE(t.Ch(7).ChannelLastReplyHeader.empty());
    EXPECT_EQ(t.Ch(7).ChannelActiveAddress, "localhost");
    EXPECT_EQ(t.Ch(8).ChannelActiveAddress, "127.0.0.1");

    // Still silent: every 5 s the other address; after 12 s of silence, switched twice.
    t.Advance(6900);
    EXPECT_EQ(t.Ch(7).ChannelActiveAddress, "127.0.0.1");
    EXPECT_EQ(t.Ch(8).ChannelActiveAddress, "127.0.0.1");

    // Traffic went to the address in use: the server answers again, the channel comes back.
    t.Sim(7).GoSilent(false);
    t.Advance(1000);
    EXPECT_TRUE(t.link.Online(7));
    EXPECT_FALSE(t.link.Online(8));
}

TEST(ServerLinkWatchdog, ListChannelLossClearsOrKeepsTheClipStore) {
    for (bool reload : {true, false}) {
        SCOPED_TRACE(reload);
        TestStation t;
        t.Serve(3).domain = 2;
        t.config.domains[2].reload_on_com_error = reload;
        std::vector<int> cleared;
        t.link.hooks().clear_vozavivav_domain = [&](int d) { cleared.push_back(d); };
        t.Start();
        t.link.StartWatchdogs();
        t.link.SendChannelCommand(3, kPlay, 0, false);
        t.Advance(100);
        ASSERT_EQ(t.link.Domain(2)->ListChannel, 3);
        t.Sim(3).GoSilent();
        t.Advance(6000);
        EXPECT_EQ(t.link.Domain(2)->ListChannel, 0);
        EXPECT_EQ(t.link.Domain(2)->ListElectionCount, 0);
        EXPECT_EQ(cleared, reload ? std::vector<int>{2} : std::vector<int>{});
        EXPECT_EQ(t.link.Domain(2)->ListKept, !reload);
    }
}

// The QC channel never pages lists; its silence leaves a domain without a list channel alone.
TEST(ServerLinkWatchdog, SilentQcChannelLeavesDomainsWithoutListChannelAlone) {
    TestStation t;
    t.config.domains[1].reload_on_com_error = false;
    std::vector<int> cleared;
    t.link.hooks().clear_vozavivav_domain = [&](int d) { cleared.push_back(d); };
    t.Start();
    t.link.StartWatchdogs();
    t.Advance(11000);
    EXPECT_TRUE(cleared.empty());
    EXPECT_FALSE(t.link.Domain(1)->ListKept);
}

TEST(ServerLinkWatchdog, ListChannelKeepsItsRoleDuringAFullListLoad) {
    TestStation t;
    t.Serve(3).domain = 2;
    t.Start();
    t.link.StartWatchdogs();
    t.link.SendChannelCommand(3, kPlay, 0, false);
    t.Advance(100);
    t.link.Domain(2)->ListInProgress = true;
    t.Sim(3).GoSilent();
    t.Advance(6000);
    EXPECT_FALSE(t.link.Online(3));
    EXPECT_EQ(t.link.Domain(2)->ListChannel, 3);
}

TEST(ServerLinkWatchdog, NothingHappensWhileServerSettingsAreOpen) {
    TestStation t;
    t.Serve(7, 1, "localhost");
    t.Start();
    t.link.StartWatchdogs();
    t.link.SendChannelCommand(7, kPlay, 0, false);
    t.Advance(100);
    t.link.ServerSettingsOpen = true;
    t.Sim(7).GoSilent();
    t.Advance(6000);
    EXPECT_TRUE(t.link.Online(7));
    EXPECT_EQ(t.Ch(7).ChannelActiveAddress, "127.0.0.1");
}

TEST(ServerLinkSafety, RepliesFromAWrongSenderAreDroppedAndCounted) {
    TestStation t;
    t.Serve(5);
    t.Start();
    t.Sim(5).GoSilent();
    t.link.SendChannelCommand(5, kPlay, 0, false);
    t.Advance(1);
    const std::string in_flight = t.Ch(5).ChannelLastSent;
    ASSERT_FALSE(in_flight.empty());
    const int station_port = t.link.wsSV(5)->LocalPort();

    // Another program on the same computer sends a well-formed answer with the right header.
    platform::UdpSocket rogue(t.loop);
    ASSERT_TRUE(rogue.Bind("127.0.0.1", 0));
    ASSERT_TRUE(rogue.SendTo("127.0.0.1", station_port,
                             in_flight.substr(0, 5) + Bytes({0x7B, 0x20, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
    t.Advance(1);
    EXPECT_EQ(t.Ch(5).ForeignDatagrams, 1u);
    EXPECT_FALSE(t.link.Online(5));
    EXPECT_FALSE(t.Ch(5).ChannelReplySeen);
    EXPECT_EQ(t.Ch(5).ChannelClearToSend, 4);
    EXPECT_FALSE(t.link.ChannelStates(5)->Recording);

    // The server itself answers the next resend: accepted.
    t.Sim(5).GoSilent(false);
    t.Advance(60);
    EXPECT_TRUE(t.link.Online(5));
    EXPECT_EQ(t.Ch(5).ForeignDatagrams, 1u);
}

TEST(ServerLinkFaults, CommandsArriveAndTheChannelStaysOnlineWith30PercentLoss) {
    TestStation t;
    t.Serve(9);
    t.Start();
    t.link.StartWatchdogs();
    t.link.WindowChannel[1] = 9;
    t.Sim(9).SetDropShare(0.3, 12345);
    t.Advance(500);
    ASSERT_TRUE(t.link.Online(9));
    std::vector<std::string> commands;
    bool stayed_online = true;
    for (int i = 0; i < 40; ++i) {
        commands.push_back(Bytes({0xA4, 0x10, i}));
        t.link.SendChannelCommand(9, commands.back(), 0, false);
        for (int k = 0; k < 5; ++k) {
            t.Advance(100);
            stayed_online = stayed_online && t.link.Online(9);
        }
    }
    EXPECT_TRUE(stayed_online);
    const auto& got = t.Sim(9).ReceivedDatagrams();
    size_t dropped = 0;
    for (const auto& r : got) dropped += r.answered ? 0 : 1;
    EXPECT_GT(dropped, got.size() / 5);   // the loss is real
    for (const auto& c : commands) {
        bool answered = false;
        for (const auto& r : got) answered = answered || (r.answered && r.datagram.substr(5) == c);
        EXPECT_TRUE(answered) << static_cast<int>(c[2]);
    }
}

TEST(ServerLinkFaults, LateAnswersAfterTheResendsEndAreStillAccepted) {
    TestStation t;
    t.Serve(6);
    t.Start();
    t.link.SendChannelCommand(6, kPlay, 0, false);
    t.Advance(1000);   // online, list preparation answered
    ASSERT_TRUE(t.link.Online(6));
    t.Sim(6).SetAnswerDelay(230);   // after the fourth resend at 200 ms
    const std::string accepted_before = t.Ch(6).ChannelLastReplyHeader;
    t.link.SendChannelCommand(6, kPlay, 0, false);
    t.Advance(225);
    EXPECT_EQ(t.Ch(6).ChannelClearToSend, 0);
    EXPECT_EQ(t.Ch(6).ChannelLastReplyHeader, accepted_before);
    t.Advance(10);
    EXPECT_EQ(t.Ch(6).ChannelLastReplyHeader, t.Ch(6).ChannelLastSent.substr(0, 4));
}

}  // namespace
}  // namespace qvx
