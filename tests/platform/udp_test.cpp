#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/timer.h"
#include "tests/support/unit_address.h"

using namespace std::chrono_literals;
using platform::Datagram;
using platform::SocketError;
using platform::UdpSocket;

namespace {

struct UdpLoopback : ::testing::Test {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};

    // A socket bound to loopback that keeps what it receives.
    struct Peer {
        UdpSocket socket;
        std::vector<Datagram> got;
        explicit Peer(platform::EventLoop& loop) : socket(loop) {
            socket.OnDataArrival = [this](const Datagram& d) { got.push_back(d); };
        }
    };
    std::unique_ptr<Peer> BoundPeer() {
        auto p = std::make_unique<Peer>(loop);
        EXPECT_TRUE(p->socket.Bind("127.0.0.1", 0).ok());
        return p;
    }
};

}  // namespace

TEST_F(UdpLoopback, ADatagramArrivesWholeWithItsSendersAddressAndPort) {
    auto a = BoundPeer();
    auto b = BoundPeer();
    EXPECT_GT(a->socket.LocalPort(), 0);
    EXPECT_EQ(a->socket.LocalAddress(), "127.0.0.1");
    const std::string block("\x20\x01\x00\xff\x7b\x20", 6);   // bytes 0..255, zeros included
    ASSERT_TRUE(b->socket.SendTo("127.0.0.1", a->socket.LocalPort(), block).ok());
    ASSERT_TRUE(b->socket.SendTo("localhost", a->socket.LocalPort(), "second").ok());
    clock.Advance(0ms);
    ASSERT_EQ(a->got.size(), 2u);
    EXPECT_EQ(a->got[0].data, block);
    EXPECT_EQ(a->got[0].host.Text(), "127.0.0.1");
    EXPECT_EQ(a->got[0].port, b->socket.LocalPort());
    EXPECT_EQ(a->got[1].data, "second");
    EXPECT_EQ(a->got[0].host, platform::Ipv4Address{0x7F000001});

    // An answer goes back to the sender's address as it came; the wildcard address is no one.
    ASSERT_TRUE(a->socket.SendTo(a->got[0].host, a->got[0].port, "answer").ok());
    EXPECT_EQ(a->socket.SendTo(platform::Ipv4Address{0}, a->got[0].port, "x").code, SocketError::InvalidAddress);
    EXPECT_EQ(a->socket.SendTo(a->got[0].host, 0, "x").code, SocketError::InvalidAddress);
    EXPECT_EQ(a->socket.SendTo(a->got[0].host, 65536, "x").code, SocketError::InvalidAddress);
    clock.Advance(0ms);
    ASSERT_EQ(b->got.size(), 1u);
    EXPECT_EQ(b->got[0].data, "answer");
}

// One buffer takes all the datagrams an event finds: a short datagram after the largest one
// carries none of its bytes, an empty one arrives empty, and a datagram kept by a handler stays
// as it came while later ones arrive.
TEST_F(UdpLoopback, DatagramsOfEverySizeArriveAsSentOneAfterAnother) {
    auto a = BoundPeer();
    auto b = BoundPeer();
    std::string largest(65507, '\0');   // the most an IPv4 datagram holds
    for (size_t k = 0; k < largest.size(); ++k) largest[k] = static_cast<char>('A' + k % 26);
    const std::vector<std::string> sent{largest, "ab", "", std::string(300, 'z'), "c"};
    for (int round = 0; round < 2; ++round) {
        for (const std::string& d : sent) ASSERT_TRUE(b->socket.SendTo("127.0.0.1", a->socket.LocalPort(), d).ok());
        clock.Advance(0ms);
    }
    ASSERT_EQ(a->got.size(), 2 * sent.size());
    for (size_t k = 0; k < a->got.size(); ++k) EXPECT_EQ(a->got[k].data, sent[k % sent.size()]) << k;
}

TEST(Ipv4Address, ReadFromSettingsAndShownAsDottedText) {
    struct Row { const char* text; std::optional<uint32_t> host, dotted; };
    const Row rows[] = {
        {"192.168.90.131", 0xC0A85A83, 0xC0A85A83}, {"127.0.0.1", 0x7F000001, 0x7F000001},
        {"localhost", 0x7F000001, std::nullopt},     {"0.0.0.0", std::nullopt, 0},
        {"", std::nullopt, std::nullopt},            {"10.1", std::nullopt, std::nullopt},
        {"010.0.0.1", std::nullopt, std::nullopt},   {"256.0.0.1", std::nullopt, std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const auto h = platform::Ipv4Address::OfHost(r.text);
        const auto d = platform::Ipv4Address::OfDotted(r.text);
        ASSERT_EQ(h.has_value(), r.host.has_value());
        ASSERT_EQ(d.has_value(), r.dotted.has_value());
        if (h) EXPECT_EQ(h->value, *r.host);
        if (d) EXPECT_EQ(d->value, *r.dotted);
        if (d) EXPECT_EQ(d->Text(), r.text);   // a dotted text names the address that reads the same
    }
    EXPECT_LT(platform::Ipv4Address{0x0A000001}, platform::Ipv4Address{0x7F000001});
}

TEST_F(UdpLoopback, AnUnboundSocketSendsFromAFreePortAndHearsTheAnswerInTheSameAdvance) {
    auto server = BoundPeer();
    // The server answers every datagram at once to its sender, as the device server does.
    server->socket.OnDataArrival = [&](const Datagram& d) {
        server->got.push_back(d);
        server->socket.SendTo(d.host, d.port, "ack:" + d.data);
    };
    UdpSocket client(loop);
    std::vector<std::string> answers;
    std::vector<int64_t> at;
    client.OnDataArrival = [&](const Datagram& d) {
        answers.push_back(d.data);
        at.push_back(clock.NowMs());
    };
    EXPECT_FALSE(client.IsOpen());
    // The request leaves from a timer tick at 50 ms.
    platform::Timer t(loop, 50, true);
    t.OnTimer = [&] {
        t.SetEnabled(false);
        client.SendTo("127.0.0.1", server->socket.LocalPort(), "req");
    };
    clock.Advance(100ms);
    EXPECT_TRUE(client.IsOpen());
    EXPECT_GT(client.LocalPort(), 0);
    EXPECT_EQ(client.LocalAddress(), "127.0.0.1") << "bound on the card toward the server, not on every card";
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], "ack:req");
    EXPECT_EQ(at[0], 50);   // seen before time moved on
}

// An unbound socket that sends binds itself on the card its route to the peer leaves by (on this
// computer the loopback's own 127.0.0.1), never on the wildcard address; a peer of its own address
// sees the datagram come from there.
TEST_F(UdpLoopback, AnUnboundSocketBindsOnTheCardTowardItsPeerNeverOnEveryCard) {
    std::unique_ptr<Peer> peer;
    const std::string own = qvx_test::ServeOnOwnAddress([&](const std::string& a) {
        peer = std::make_unique<Peer>(loop);
        return peer->socket.Bind(a, 0).ok();
    });
    ASSERT_NE(own, "");
    EXPECT_EQ(platform::SourceAddressToward(own), "127.0.0.1");
    EXPECT_EQ(platform::SourceAddressToward("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(platform::SourceAddressToward(""), "");
    EXPECT_EQ(platform::SourceAddressToward("no-address"), "");
    UdpSocket s(loop);
    ASSERT_TRUE(s.SendTo(own, peer->socket.LocalPort(), "x").ok());
    EXPECT_EQ(s.LocalAddress(), "127.0.0.1");
    clock.Advance(0ms);
    ASSERT_EQ(peer->got.size(), 1u);
    EXPECT_EQ(peer->got[0].host.Text(), "127.0.0.1");
    EXPECT_EQ(peer->got[0].port, s.LocalPort());
}

TEST_F(UdpLoopback, TheRemoteAddressIsHeldAndUsedBySend) {
    auto server = BoundPeer();
    UdpSocket s(loop);
    s.SetRemote("127.0.0.1", server->socket.LocalPort());
    ASSERT_TRUE(s.Bind("127.0.0.1", 0).ok());
    ASSERT_TRUE(s.Send("one").ok());
    auto other = BoundPeer();
    other->socket.SendTo("127.0.0.1", s.LocalPort(), "from elsewhere");
    clock.Advance(0ms);
    ASSERT_TRUE(s.Send("two").ok());   // a datagram from another peer did not move the remote
    clock.Advance(0ms);
    ASSERT_EQ(server->got.size(), 2u);
    EXPECT_EQ(server->got[1].data, "two");
    EXPECT_EQ(s.RemotePort(), server->socket.LocalPort());
}

TEST_F(UdpLoopback, BindAndSendFailuresAreReportedAsCodes) {
    auto holder = BoundPeer();
    const int used = holder->socket.LocalPort();
    struct Row { const char* address; int port; SocketError want; int winsock; };
    const Row rows[] = {
        {"192.0.2.1", 0, SocketError::AddressNotAvailable, 10049},   // not a card of this computer
        {"127.0.0.1", used, SocketError::AddressInUse, 10048},
        // The wildcard: no socket listens on every card at once.
        {"0.0.0.0", used, SocketError::InvalidAddress, 11001},
        {"", 0, SocketError::InvalidAddress, 11001},
        {"0.0.0.0", 0, SocketError::InvalidAddress, 11001},
        {"127.0.0.1.5", 0, SocketError::InvalidAddress, 11001},
        {"server-a", 0, SocketError::InvalidAddress, 11001},        // names are not looked up
        {"127.0.0.1", 65536, SocketError::InvalidAddress, 11001},
        {"127.0.0.1", -1, SocketError::InvalidAddress, 11001},
        {"localhost", 0, SocketError::Ok, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.address) + ":" + std::to_string(r.port));
        UdpSocket s(loop);
        const platform::SocketStatus st = s.Bind(r.address, r.port);
        EXPECT_EQ(st.code, r.want);
        EXPECT_EQ(st.WinsockNumber(), r.winsock);
        EXPECT_EQ(s.IsOpen(), r.want == SocketError::Ok);
        if (!st.ok()) {
            EXPECT_FALSE(st.Description().empty());
        }
    }
    UdpSocket twice(loop);
    ASSERT_TRUE(twice.Bind("127.0.0.1", 0).ok());
    EXPECT_EQ(twice.Bind("127.0.0.1", 0).code, SocketError::InvalidState);

    UdpSocket unbound(loop);
    EXPECT_EQ(unbound.SendTo("not-an-address", 5000, "x").code, SocketError::InvalidAddress);
    EXPECT_EQ(unbound.SendTo("127.0.0.1", 0, "x").code, SocketError::InvalidAddress);
    EXPECT_EQ(unbound.Send("no remote set").code, SocketError::InvalidAddress);
    EXPECT_FALSE(unbound.IsOpen());
}

TEST_F(UdpLoopback, NoEventAfterCloseAndAHandlerMayDestroyItsSocket) {
    auto sender = BoundPeer();
    auto closing = std::make_unique<UdpSocket>(loop);
    auto dying = std::make_unique<UdpSocket>(loop);
    ASSERT_TRUE(closing->Bind("127.0.0.1", 0).ok());
    ASSERT_TRUE(dying->Bind("127.0.0.1", 0).ok());
    int closing_events = 0, dying_events = 0;
    closing->OnDataArrival = [&](const Datagram&) {
        ++closing_events;
        closing->Close();
    };
    dying->OnDataArrival = [&](const Datagram&) {
        ++dying_events;
        dying.reset();
    };
    for (int i = 0; i < 3; ++i) {
        sender->socket.SendTo("127.0.0.1", closing->LocalPort(), "x");
        sender->socket.SendTo("127.0.0.1", dying->LocalPort(), "y");
    }
    clock.Advance(0ms);
    EXPECT_EQ(closing_events, 1);
    EXPECT_EQ(dying_events, 1);
    EXPECT_FALSE(closing->IsOpen());
    EXPECT_EQ(dying, nullptr);

    // Closed before the loop came round: the waiting datagram is not delivered either.
    UdpSocket quiet(loop);
    ASSERT_TRUE(quiet.Bind("127.0.0.1", 0).ok());
    int quiet_events = 0;
    quiet.OnDataArrival = [&](const Datagram&) { ++quiet_events; };
    sender->socket.SendTo("127.0.0.1", quiet.LocalPort(), "z");
    quiet.Close();
    clock.Advance(0ms);
    EXPECT_EQ(quiet_events, 0);
}

// Test runs keep their traffic on this machine: with QVX_LOOPBACK_ONLY=1 a station whose default
// settings name real server addresses sends nothing there (it is refused, never put on the wire).
TEST(LoopbackOnly, AddressesOffThisMachineAreRefusedWhenAsked) {
    const char* before = std::getenv("QVX_LOOPBACK_ONLY");
    const std::string saved = before ? before : "";
    ::setenv("QVX_LOOPBACK_ONLY", "1", 1);
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    platform::UdpSocket udp(loop);
    platform::TcpSocket tcp(loop);
    EXPECT_EQ(udp.SendTo("192.0.2.1", 331, "x").code, platform::SocketError::Unreachable);
    EXPECT_EQ(tcp.Connect("192.0.2.1", 9801).code, platform::SocketError::Unreachable);
    EXPECT_TRUE(udp.SendTo("127.0.0.1", 9, "x").ok());
    EXPECT_TRUE(udp.SendTo("127.8.9.10", 9, "x").ok());
    if (before) ::setenv("QVX_LOOPBACK_ONLY", saved.c_str(), 1); else ::unsetenv("QVX_LOOPBACK_ONLY");
}
