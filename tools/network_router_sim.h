// Routers on the network, as the device server reaches them: a TCP router that takes one
// connection at a time (a user-name line and a password line may come first) and a UDP router.
// Both only listen: they record what arrives, with the time it arrived, and answer nothing
// unless told to (the device server reads nothing from network routers).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/udp_socket.h"

namespace qvx {

class TcpRouterSim {
public:
    // Listens on address:port (port 0 = any free port).
    TcpRouterSim(platform::EventLoop& loop, const std::string& address = "127.0.0.1", int port = 0);
    bool Ok() const { return ok_; }
    int Port() const { return server_.LocalPort(); }

    struct Arrival {
        int64_t at_ms = 0;
        int connection = 0;   // 1 for the first connection, 2 after a reconnect, ...
        std::string bytes;
    };
    const std::vector<Arrival>& Arrivals() const { return arrivals_; }
    // Every byte received so far (over all connections), and over one connection.
    std::string Received() const;
    std::string ReceivedOn(int connection) const;
    int Connections() const { return connections_; }
    bool Connected() const { return socket_ && socket_->State() == platform::TcpState::Connected; }
    // Closes the current connection, as a router that restarts does.
    void Drop();
    // Stops listening (a router switched off); Listen() again on the same port.
    void StopListening() { server_.Close(); }
    bool Listen();
    // Bytes sent back on every arrival ("" = none), e.g. a login prompt.
    void SetAnswer(std::string bytes) { answer_ = std::move(bytes); }

private:
    platform::EventLoop& loop_;
    platform::TcpServer server_;
    std::unique_ptr<platform::TcpSocket> socket_;
    std::string address_;
    int port_ = 0;
    bool ok_ = false;
    int connections_ = 0;
    std::vector<Arrival> arrivals_;
    std::string answer_;
};

class UdpRouterSim {
public:
    explicit UdpRouterSim(platform::EventLoop& loop, const std::string& address = "127.0.0.1", int port = 0);
    bool Ok() const { return ok_; }
    int Port() const { return socket_.LocalPort(); }
    struct Arrival {
        int64_t at_ms = 0;
        std::string bytes;   // one datagram
    };
    const std::vector<Arrival>& Datagrams() const { return arrivals_; }

private:
    platform::EventLoop& loop_;
    platform::UdpSocket socket_;
    bool ok_ = false;
    std::vector<Arrival> arrivals_;
};

}  // namespace qvx
