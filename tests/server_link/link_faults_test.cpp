// Silence, failover, lost datagrams and foreign senders, against the simulator on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/server_link/link_test_station.h"
#include "tests/support/unit_address.h"
#include "tests/support/timecode_values.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// A time code as the station keeps it, from its text.
using qvx_test::TcValue;

// The clip store as the watchdog sees it: the domains it was told to clear.
struct ClearedDomains : ClipStoreClearing {
    std::vector<int> domains;
    void ClearVozavIvavDomain(int d) override { domains.push_back(d); }
};

struct OfflineCount : ChannelOfflineWatch {
    int count = 0;
    void ChannelWentOffline(int) override { ++count; }
};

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
    t.Ch(7).ChannelMarkIn = TcValue("00:00:10;00");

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
    EXPECT_EQ(t.Ch(7).ChannelMarkIn.Text(), "00:00:00;00");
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

// Each channel sends from the address of the network card its path names, so that the server
// (and a station beside this one) sees the card: the first path's card, the failover path's card
// once the channel has switched, any address for a card without one, and any address (said once
// per card) for a card whose address is not on this computer.
TEST(ServerLinkSockets, ChannelsSendFromTheirCardsAddress) {
    TestStation t;
    platform::UdpSocket server(t.loop);
    ASSERT_TRUE(server.Bind("127.0.0.1", 0).ok());
    std::vector<std::pair<int, std::string>> seen;   // codec byte, sender address
    server.OnDataArrival = [&](const platform::Datagram& d) {
        seen.emplace_back(d.data.size() > 4 ? static_cast<uint8_t>(d.data[2]) : -1, d.host.Text());   // the channel byte
    };
    const std::string card1 = qvx_test::ServeOnOwnAddress([&](const std::string& a) {
        platform::UdpSocket probe(t.loop);
        return probe.Bind(a, 0).ok();
    });
    const std::string card2 = qvx_test::ServeOnOwnAddress([&](const std::string& a) {
        platform::UdpSocket probe(t.loop);
        return a != card1 && probe.Bind(a, 0).ok();
    });
    ASSERT_NE(card1, "");
    ASSERT_NE(card2, "");
    t.config.station.card_addresses = {"", card1, " " + card2 + " ", "", "192.0.2.77"};
    struct Row { int channel, nic, nic2; std::string address2; };
    const Row rows[] = {
        {5, 1, 2, "localhost"},   // card 1, then card 2 after the failover
        {6, 2, 1, ""},
        {7, 3, 1, ""},            // a card without an address
        {8, 4, 1, ""},            // a card not on this computer
        {9, 4, 1, ""},
    };
    for (const Row& r : rows) {
        LinkChannelConfig& c = t.config.channels[static_cast<size_t>(r.channel)];
        c.enabled = true;
        c.address = "127.0.0.1";
        c.address2 = r.address2;
        c.port = std::to_string(server.LocalPort());
        c.codec = 1;
        c.nic = r.nic;
        c.nic2 = r.nic2;
    }
    t.Start();
    t.link.StartWatchdogs();
    for (const Row& r : rows) t.link.SendChannelCommand(r.channel, kPlay, 0, false);
    t.Advance(20);
    const auto from = [&](int codec) {
        std::string host;
        for (const auto& [c, h] : seen)
            if (c == codec) host = h;
        return host;
    };
    EXPECT_EQ(from(5), card1);
    EXPECT_EQ(from(6), card2);
    EXPECT_EQ(from(7), "127.0.0.1");
    EXPECT_EQ(from(8), "127.0.0.1");
    EXPECT_EQ(from(9), "127.0.0.1");
    EXPECT_EQ(std::count_if(t.log.begin(), t.log.end(),
                            [](const std::string& l) { return l.find("Network card 4 (192.0.2.77)") == 0; }),
              1)
        << ::testing::PrintToString(t.log);

    // Channel 5 is never answered: after 5 s it takes its second path, and its card.
    t.Advance(5500);
    ASSERT_EQ(t.Ch(5).ChannelActiveAddress, "localhost");
    seen.clear();
    t.link.SendChannelCommand(5, kPlay, 0, false);
    t.Advance(20);
    EXPECT_EQ(from(5), card2);
}

// A channel whose card cannot be had (none named, no address, an address not on this computer)
// never listens on every card of the station: a station kept to this computer (the demo, the
// tests) binds it to the loopback; elsewhere it is bound on the card the route to its server
// leaves by (here the loopback's 127.0.0.1, the server being there).
TEST(ServerLinkSockets, AChannelWithoutAUsableCardListensOnTheLoopbackWhenKeptToThisComputer) {
    const char* before = std::getenv("QVX_LOOPBACK_ONLY");
    const std::string saved = before ? before : "";
    for (bool loopback_only : {true, false}) {
        SCOPED_TRACE(loopback_only ? "loopback only" : "any network");
        if (loopback_only) ::setenv("QVX_LOOPBACK_ONLY", "1", 1); else ::unsetenv("QVX_LOOPBACK_ONLY");
        TestStation t;
        platform::UdpSocket server(t.loop);
        ASSERT_TRUE(server.Bind("127.0.0.1", 0).ok());
        int heard = 0;
        server.OnDataArrival = [&](const platform::Datagram&) { ++heard; };
        const std::string card1 = qvx_test::ServeOnOwnAddress([&](const std::string& a) {
            platform::UdpSocket probe(t.loop);
            return probe.Bind(a, 0).ok();
        });
        ASSERT_NE(card1, "");
        t.config.station.card_addresses = {"", card1, "", "", "192.0.2.77"};
        struct Row { int channel, nic; std::string want; };
        const std::string unset = "127.0.0.1";
        const Row rows[] = {
            {5, 1, card1},   // a card with its address: always there
            {6, 2, unset},   // a card without an address
            {7, 4, unset},   // a card whose address is not on this computer
            {8, 0, unset},   // no card named
            {9, 7, unset},   // a card number the station does not have
        };
        for (const Row& r : rows) {
            LinkChannelConfig& c = t.config.channels[static_cast<size_t>(r.channel)];
            c.enabled = true;
            c.address = "127.0.0.1";
            c.port = std::to_string(server.LocalPort());
            c.codec = 1;
            c.nic = r.nic;
        }
        t.Start();
        for (const Row& r : rows) t.link.SendChannelCommand(r.channel, kPlay, 0, false);
        t.Advance(20);
        EXPECT_EQ(heard, 5) << "every channel reaches its server";
        for (const Row& r : rows) {
            SCOPED_TRACE(r.channel);
            EXPECT_EQ(t.link.queue().ChannelLocalAddress(r.channel), r.want);
        }
    }
    if (before) ::setenv("QVX_LOOPBACK_ONLY", saved.c_str(), 1); else ::unsetenv("QVX_LOOPBACK_ONLY");
}

// A domain whose clip store its lists have loaded: the loss of its list channel clears the store
// for a reload, or keeps it (a domain never loaded has nothing to keep: its next list channel
// lists it from the start).
TEST(ServerLinkWatchdog, ListChannelLossClearsOrKeepsTheClipStore) {
    for (bool reload : {true, false}) {
        SCOPED_TRACE(reload);
        TestStation t;
        t.Serve(3).domain = 2;
        t.config.domains[2].reload_on_com_error = reload;
        ClearedDomains cleared;
        t.link.roles().Register<ClipStoreClearing>(cleared);
        t.Start();
        t.link.StartWatchdogs();
        t.link.SendChannelCommand(3, kPlay, 0, false);
        t.Advance(100);
        ASSERT_EQ(t.link.Domain(2)->ListChannel, 3);
        LinkRecords::Domain(t.link, 2)->ListLoaded = true;
        t.Sim(3).GoSilent();
        t.link.SendChannelCommand(3, kPlay, 0, false);   // asked, and left unanswered
        t.Advance(6000);
        EXPECT_EQ(t.link.Domain(2)->ListChannel, 0);
        EXPECT_EQ(t.link.Domain(2)->ListElectionCount, 0);
        EXPECT_EQ(cleared.domains, reload ? std::vector<int>{2} : std::vector<int>{});
        EXPECT_EQ(t.link.Domain(2)->ListKept, !reload);
    }
}

// The QC channel never pages lists; its silence leaves a domain without a list channel alone.
TEST(ServerLinkWatchdog, SilentQcChannelLeavesDomainsWithoutListChannelAlone) {
    TestStation t;
    t.config.domains[1].reload_on_com_error = false;
    ClearedDomains cleared;
    t.link.roles().Register<ClipStoreClearing>(cleared);
    t.Start();
    t.link.StartWatchdogs();
    t.Advance(11000);
    EXPECT_TRUE(cleared.domains.empty());
    EXPECT_FALSE(t.link.Domain(1)->ListKept);
}

TEST(ServerLinkWatchdog, ListChannelKeepsItsRoleDuringAFullListLoad) {
    TestStation t;
    t.Serve(3).domain = 2;
    t.Start();
    t.link.StartWatchdogs();
    t.link.SendChannelCommand(3, kPlay, 0, false);
    t.Advance(100);
    LinkRecords::Domain(t.link, 2)->ListInProgress = true;
    t.Sim(3).GoSilent();
    t.link.SendChannelCommand(3, kPlay, 0, false);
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
    t.link.SendChannelCommand(7, kPlay, 0, false);
    t.Advance(6000);
    EXPECT_TRUE(t.link.Online(7));
    EXPECT_EQ(t.Ch(7).ChannelActiveAddress, "127.0.0.1");
}

TEST(ServerLinkWatchdog, SilenceCountsFromTheQuestionNotFromTheLastAnswer) {
    // No window shows channel 4: the station asks it only now and then. Its quiet between the
    // questions is not silence; a question left unanswered for 5 s is.
    TestStation t;
    t.Serve(4);
    t.Start();
    t.link.timeSVSlow().SetEnabled(false);
    t.link.StartWatchdogs();
    OfflineCount offline;
    t.link.roles().Register<ChannelOfflineWatch>(offline);
    t.link.SendChannelCommand(4, kPlay, 0, false);
    t.Advance(100);
    ASSERT_TRUE(t.link.Online(4));
    t.Advance(20000);   // nothing asked, nothing heard
    EXPECT_TRUE(t.link.Online(4));
    EXPECT_EQ(offline.count, 0);

    t.Sim(4).GoSilent();
    const int64_t asked = t.clock.NowMs();
    t.link.SendChannelCommand(4, kPlay, 0, false);
    t.Advance(4990);
    EXPECT_TRUE(t.link.Online(4));
    t.Advance(20);
    EXPECT_FALSE(t.link.Online(4));
    EXPECT_EQ(offline.count, 1);
    EXPECT_LE(t.clock.NowMs() - asked, 5010);
    // Still silent but not asked again: no further offline round.
    t.Advance(20000);
    EXPECT_EQ(offline.count, 1);
}

TEST(ServerLinkWatchdog, AnIdleChannelWhoseServerAnswersStaysOnlineForAnHour) {
    // No window open: the 15 s slow poll and the 30 s periodic requests are all the channel
    // hears from the station, with the pump and the watchdog running as in a station.
    TestStation t;
    t.Serve(9);
    t.Start();
    t.link.StartWatchdogs();
    t.link.StartPeriodicRequests();
    OfflineCount offline;
    t.link.roles().Register<ChannelOfflineWatch>(offline);
    t.Advance(3000);   // the first periodic requests, 2 s on
    ASSERT_TRUE(t.link.Online(9));
    const size_t asked_before = t.Sim(9).ReceivedCount();
    for (int minute = 0; minute < 60; ++minute) {
        t.Advance(60000);
        ASSERT_TRUE(t.link.Online(9)) << "minute " << minute;
    }
    EXPECT_EQ(offline.count, 0);
    // The traffic is what the timers ask for, some 17 datagrams a minute (loaded ID, status and
    // the loaded clip's information 4 times, the periodic requests twice), not a poll stream.
    const size_t asked = t.Sim(9).ReceivedCount() - asked_before;
    EXPECT_GE(asked, 60u * 8);
    EXPECT_LE(asked, 60u * 20);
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
    ASSERT_EQ(t.log.size(), 1u);
    const std::string sender = "127.0.0.1:" + std::to_string(rogue.LocalPort());
    EXPECT_EQ(t.log[0], "SV: 5 dropped a datagram from " + sender + ", which is not its server (127.0.0.1:" +
                            t.config.channels[5].port + ").");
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

// A channel whose port is changed in the settings while the station runs is answered from the new
// port: its server there is heard, not dropped as a stranger.
TEST(ServerLinkSafety, AServerMovedToAnotherPortIsHeardThere) {
    TestStation t;
    t.Serve(5);
    t.Start();
    t.link.StartWatchdogs();
    t.link.StartPeriodicRequests();
    t.Advance(3000);
    ASSERT_TRUE(t.link.Online(5));
    const int station_port = t.link.wsSV(5)->LocalPort();
    platform::UdpSocket moved(t.loop);
    ASSERT_TRUE(moved.Bind("127.0.0.1", 0));
    int answered = 0;
    moved.OnDataArrival = [&](const platform::Datagram& d) {
        if (d.data.size() < 5) return;
        ++answered;
        moved.SendTo("127.0.0.1", station_port, d.data.substr(0, 5) + Bytes({0x7B, 0x20, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    };
    LinkChannelConfig cc = *t.link.ChannelConfig(5);
    cc.port = std::to_string(moved.LocalPort());
    t.link.SetChannelConfig(5, cc);
    t.link.SendChannelCommand(5, kPlay, 0, false);
    t.Advance(20000);
    EXPECT_GT(answered, 0);
    EXPECT_EQ(t.Ch(5).ForeignDatagrams, 0u);
    EXPECT_TRUE(t.link.Online(5));
}

TEST(ServerLinkSafety, ForeignDatagramsAreLoggedOneLinePerSenderAndMinute) {
    TestStation t;
    t.Serve(5);
    t.Start();
    t.Sim(5).GoSilent();
    t.link.SendChannelCommand(5, kPlay, 0, false);   // the channel's socket is open once it sends
    t.Advance(1);
    const int station_port = t.link.wsSV(5)->LocalPort();
    platform::UdpSocket a(t.loop), b(t.loop);
    ASSERT_TRUE(a.Bind("127.0.0.1", 0));
    ASSERT_TRUE(b.Bind("127.0.0.1", 0));
    const auto from = [&](platform::UdpSocket& s, int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(s.SendTo("127.0.0.1", station_port, std::string("1\x00\x05" "1\x00\x10\x01", 7)));
        t.Advance(1);
    };
    const auto lines_from = [&](platform::UdpSocket& s) {
        const std::string who = "from 127.0.0.1:" + std::to_string(s.LocalPort()) + ",";
        std::vector<std::string> v;
        for (const auto& l : t.log)
            if (l.find(who) != std::string::npos) v.push_back(l);
        return v;
    };
    from(a, 3);
    from(b, 1);
    EXPECT_EQ(lines_from(a).size(), 1u);
    EXPECT_EQ(lines_from(b).size(), 1u);
    t.Advance(30000);
    from(a, 2);
    EXPECT_EQ(lines_from(a).size(), 1u);   // within the minute: counted only
    t.Advance(30000);
    from(a, 1);
    ASSERT_EQ(lines_from(a).size(), 2u);
    EXPECT_NE(lines_from(a)[1].find("; 4 more from there in the last minute."), std::string::npos);
    EXPECT_EQ(t.Ch(5).ForeignDatagrams, 7u);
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
