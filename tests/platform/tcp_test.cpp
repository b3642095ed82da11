#include "platform/tcp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"

using namespace std::chrono_literals;
using platform::ConnectionRequest;
using platform::SocketError;
using platform::TcpServer;
using platform::TcpSocket;
using platform::TcpState;

namespace {

struct TcpLoopback : ::testing::Test {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};

    // Loopback traffic is mostly handled by the kernel within the sending call, but a loaded
    // machine may hand it over later: each millisecond the clock moves, the loop also waits for
    // the sockets (up to a millisecond of real time) while the condition does not hold yet.
    bool Settle(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            clock.Advance(1ms);
            if (!done()) loop.RunOnce(1);
        }
        return done();
    }

    // A free loopback port with nobody listening on it.
    int ClosedPort() {
        TcpServer probe(loop);
        EXPECT_TRUE(probe.Listen("127.0.0.1", 0).ok());
        return probe.LocalPort();
    }
};

// One end of a connection that records its events.
struct End {
    TcpSocket socket;
    std::string data;
    std::vector<std::string> events;
    explicit End(platform::EventLoop& loop) : socket(loop) {
        socket.OnConnect = [this] { events.push_back("connect"); };
        socket.OnDataArrival = [this](const std::string& b) { data += b; };
        socket.OnClose = [this] { events.push_back("close"); };
        socket.OnError = [this](const platform::SocketStatus& s) {
            events.push_back("error " + std::to_string(s.WinsockNumber()));
        };
    }
};

}  // namespace

TEST_F(TcpLoopback, ConnectAcceptExchangeBytesAndClose) {
    TcpServer server(loop);
    ASSERT_TRUE(server.Listen("127.0.0.1", 0).ok());
    EXPECT_EQ(server.State(), TcpState::Listening);
    End client(loop), accepted(loop);
    std::string request_peer;
    int request_port = 0;
    server.OnConnectionRequest = [&](ConnectionRequest& r) {
        request_peer = r.PeerAddress();
        request_port = r.PeerPort();
        EXPECT_TRUE(r.Accept(accepted.socket));
    };
    ASSERT_TRUE(client.socket.Connect("127.0.0.1", server.LocalPort()).ok());
    EXPECT_TRUE(client.events.empty());   // events come from the loop, not from inside Connect
    ASSERT_TRUE(Settle([&] { return client.socket.State() == TcpState::Connected && !client.events.empty() &&
                                    accepted.socket.State() == TcpState::Connected; }));
    EXPECT_EQ(client.events, std::vector<std::string>{"connect"});
    EXPECT_EQ(request_peer, "127.0.0.1");
    EXPECT_EQ(request_port, client.socket.LocalPort());
    EXPECT_EQ(accepted.socket.PeerPort(), client.socket.LocalPort());
    EXPECT_EQ(client.socket.PeerAddress(), "127.0.0.1");
    EXPECT_EQ(client.socket.PeerPort(), server.LocalPort());

    const std::string block("\x00\x01\xfe\xff take", 9);
    ASSERT_TRUE(client.socket.Send(block).ok());
    // A bulk clip list: more than the system's socket buffers hold (a few MB on loopback at
    // most), so part of it waits in the socket and leaves as the peer reads.
    std::string bulk(16 << 20, '\0');
    for (size_t i = 0; i < bulk.size(); ++i) bulk[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(accepted.socket.Send(bulk).ok());
    EXPECT_GT(accepted.socket.BytesWaitingToSend(), 0u);
    ASSERT_TRUE(Settle([&] { return client.data.size() == bulk.size() && accepted.data == block; }));
    EXPECT_TRUE(client.data == bulk);
    EXPECT_EQ(accepted.socket.BytesWaitingToSend(), 0u);

    // The station closes its end: the peer hears of it once, then closes too.
    accepted.socket.Close();
    EXPECT_EQ(accepted.socket.State(), TcpState::Closed);
    ASSERT_TRUE(Settle([&] { return client.socket.State() == TcpState::Closing; }));
    clock.Advance(10ms);
    EXPECT_EQ(client.events, (std::vector<std::string>{"connect", "close"}));
    EXPECT_EQ(client.socket.Send("late").code, SocketError::NotConnected);
    client.socket.Close();
    EXPECT_EQ(client.socket.State(), TcpState::Closed);
    EXPECT_TRUE(accepted.events.empty());   // no event after its own Close
}

TEST_F(TcpLoopback, ConnectingToAPortNobodyListensOnRaisesRefused) {
    const int port = ClosedPort();
    End client(loop);
    ASSERT_TRUE(client.socket.Connect("127.0.0.1", port).ok());
    ASSERT_TRUE(Settle([&] { return !client.events.empty(); }));
    clock.Advance(10ms);
    EXPECT_EQ(client.events, std::vector<std::string>{"error 10061"});
    EXPECT_EQ(client.socket.State(), TcpState::Error);
    // Reconnecting from Error is allowed (the network-router connect timer retries every second).
    TcpServer server(loop);
    ASSERT_TRUE(server.Listen("127.0.0.1", 0).ok());
    server.OnConnectionRequest = [](ConnectionRequest&) {};   // refused: not accepted
    ASSERT_TRUE(client.socket.Connect("localhost", server.LocalPort()).ok());
    ASSERT_TRUE(Settle([&] { return client.socket.State() == TcpState::Closing ||
                                    client.socket.State() == TcpState::Error; }));
    EXPECT_EQ(client.events[1], "connect");
}

TEST_F(TcpLoopback, TheListenerMayCloseItselfAndStillAcceptTheRequest) {
    // The bulk clip-list listener: on a request it closes the listening socket and takes the
    // connection; the port is free again for the next listen.
    TcpServer server(loop);
    ASSERT_TRUE(server.Listen("127.0.0.1", 0).ok());
    const int port = server.LocalPort();
    End taken(loop), client(loop);
    server.OnConnectionRequest = [&](ConnectionRequest& r) {
        server.Close();
        r.Accept(taken.socket);
    };
    client.socket.Connect("127.0.0.1", port);
    ASSERT_TRUE(Settle([&] { return taken.socket.State() == TcpState::Connected; }));
    EXPECT_EQ(server.State(), TcpState::Closed);
    client.socket.Send("clip list");
    ASSERT_TRUE(Settle([&] { return taken.data == "clip list"; }));
    taken.socket.Close();
    client.socket.Close();
    TcpServer again(loop);
    EXPECT_TRUE(again.Listen("127.0.0.1", port).ok());
}

TEST_F(TcpLoopback, ListenAndConnectFailuresAreCodes) {
    TcpServer holder(loop);
    ASSERT_TRUE(holder.Listen("127.0.0.1", 0).ok());
    struct Row { const char* address; int port; SocketError want; };
    const Row rows[] = {
        {"192.0.2.1", 0, SocketError::AddressNotAvailable},   // not a card of this computer
        {"127.0.0.1", holder.LocalPort(), SocketError::AddressInUse},
        {"1.2.3", 0, SocketError::InvalidAddress},
        {"", 0, SocketError::InvalidAddress},          // the wildcard: never every card at once
        {"0.0.0.0", 0, SocketError::InvalidAddress},
        {"127.0.0.1", 0, SocketError::Ok},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.address) + ":" + std::to_string(r.port));
        TcpServer s(loop);
        EXPECT_EQ(s.Listen(r.address, r.port).code, r.want);
        EXPECT_EQ(s.State(), r.want == SocketError::Ok ? TcpState::Listening : TcpState::Closed);
    }
    EXPECT_EQ(holder.Listen("127.0.0.1", 0).code, SocketError::InvalidState);

    End c(loop);
    EXPECT_EQ(c.socket.Send("x").code, SocketError::NotConnected);
    EXPECT_EQ(c.socket.Connect("nowhere", 80).code, SocketError::InvalidAddress);
    EXPECT_EQ(c.socket.Connect().code, SocketError::InvalidAddress);   // no remote set
    c.socket.SetRemote("127.0.0.1", holder.LocalPort());
    ASSERT_TRUE(c.socket.Connect().ok());
    EXPECT_EQ(c.socket.Connect().code, SocketError::InvalidState);   // already connecting
    c.socket.Close();
    clock.Advance(10ms);
    EXPECT_TRUE(c.events.empty());   // closed before the connection came up: no event at all
}

TEST_F(TcpLoopback, AConnectionLeavesFromTheLocalAddressItIsGiven) {
    // A server serving on one address of the computer connects from it: the peer sees that address.
    TcpServer listener(loop);
    ASSERT_TRUE(listener.Listen("127.0.6.1", 0).ok());
    std::string from;
    std::vector<std::unique_ptr<TcpSocket>> accepted;
    listener.OnConnectionRequest = [&](ConnectionRequest& r) {
        from = r.PeerAddress();
        accepted.push_back(std::make_unique<TcpSocket>(loop));
        r.Accept(*accepted.back());
    };
    struct Row { const char* local; SocketError want; const char* seen; };
    const Row rows[] = {
        {"127.0.6.2", SocketError::Ok, "127.0.6.2"},
        {"", SocketError::Ok, "127.0.0.1"},                          // the system's choice
        {"192.0.2.1", SocketError::AddressNotAvailable, ""},         // not a card of this computer
        {"1.2.3", SocketError::InvalidAddress, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.local);
        from.clear();
        End c(loop);
        c.socket.SetLocalAddress(r.local);
        EXPECT_EQ(c.socket.Connect("127.0.6.1", listener.LocalPort()).code, r.want);
        if (r.want != SocketError::Ok) {
            EXPECT_EQ(c.socket.State(), TcpState::Closed);
            continue;
        }
        ASSERT_TRUE(Settle([&] { return !from.empty(); }));
        EXPECT_EQ(from, r.seen);
    }
}

TEST_F(TcpLoopback, HandlersMayDestroyTheirOwnSockets) {
    TcpServer server(loop);
    ASSERT_TRUE(server.Listen("127.0.0.1", 0).ok());
    auto accepted = std::make_unique<TcpSocket>(loop);
    int arrivals = 0;
    accepted->OnDataArrival = [&](const std::string&) {
        ++arrivals;
        accepted.reset();
    };
    server.OnConnectionRequest = [&](ConnectionRequest& r) { r.Accept(*accepted); };
    auto client = std::make_unique<TcpSocket>(loop);
    int closes = 0;
    client->OnClose = [&] {
        ++closes;
        client.reset();
    };
    client->Connect("127.0.0.1", server.LocalPort());
    ASSERT_TRUE(Settle([&] { return client->State() == TcpState::Connected; }));
    client->Send("bye");
    ASSERT_TRUE(Settle([&] { return client == nullptr; }));   // accepted died, client saw the close
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(accepted, nullptr);

    // A server destroyed from its own request handler.
    auto doomed = std::make_unique<TcpServer>(loop);
    ASSERT_TRUE(doomed->Listen("127.0.0.1", 0).ok());
    doomed->OnConnectionRequest = [&](ConnectionRequest&) { doomed.reset(); };
    TcpSocket a(loop), b(loop);
    a.Connect("127.0.0.1", doomed->LocalPort());
    b.Connect("127.0.0.1", doomed->LocalPort());
    ASSERT_TRUE(Settle([&] { return doomed == nullptr; }));
}
