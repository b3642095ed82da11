// Routers on the network, as the device server reaches them: a TCP router that takes one
// connection at a time and a UDP router. Both record what arrives, with the time it arrived.
// Set to a router protocol (RouterWire), they read and answer each message as the serial router
// simulator does (the ProBel protocols' acknowledgements and crosspoint reports go back on the
// connection, or to the datagram's sender).
//
// The TCP router can ask for a login, as a router's control port does: with a user name set it
// prompts "login: " when a connection opens, takes the first line as the user name and, after
// "password: ", the second as the password; "logged in" follows and its commands are then
// obeyed, while a wrong name or password gets "login incorrect" and the connection is closed.
// Nothing that comes before the login is complete is taken as a command.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/udp_socket.h"
#include "tools/router_sim.h"

namespace qvx {

class TcpRouterSim {
public:
    // Listens on address:port (port 0 = any free port).
    TcpRouterSim(platform::EventLoop& loop, const std::string& address = "127.0.0.1", int port = 0,
                 RouterWire protocol = RouterWire::ListenOnly);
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
    // Bytes sent back on every arrival ("" = none), besides the protocol's answers.
    void SetAnswer(std::string bytes) { answer_ = std::move(bytes); }
    // Sends bytes now on the current connection, as a router talking on its own.
    void SendNow(const std::string& bytes) { Send(bytes); }

    // The protocol spoken after the login.
    void SetProtocol(RouterWire protocol) { core_.SetProtocol(protocol); }
    RouterSimCore& core() { return core_; }
    const std::vector<RouterSimMessage>& Messages() const { return core_.Messages(); }
    // A login every connection must give first (a blank user name: none).
    void SetLogin(std::string user, std::string password);
    bool LoggedIn() const { return connection_state_ == State::Working && !user_.empty(); }
    // What happened, for a person: connections, logins, bytes ignored before the login.
    const std::vector<std::string>& Events() const { return events_; }
    // Every answer sent, in order (prompts included).
    const std::vector<std::string>& SentAnswers() const { return sent_; }

private:
    enum class State { UserName, Password, Working };
    void Arrived(int connection, const std::string& bytes);
    void Send(const std::string& bytes);

    platform::EventLoop& loop_;
    platform::TcpServer server_;
    std::unique_ptr<platform::TcpSocket> socket_;
    std::string address_;
    int port_ = 0;
    bool ok_ = false;
    int connections_ = 0;
    std::vector<Arrival> arrivals_;
    std::string answer_;
    RouterSimCore core_;
    std::string user_, password_;
    State connection_state_ = State::Working;
    std::string line_;          // a login line not yet ended
    std::string given_user_;
    std::vector<std::string> events_;
    std::vector<std::string> sent_;
};

class UdpRouterSim {
public:
    explicit UdpRouterSim(platform::EventLoop& loop, const std::string& address = "127.0.0.1", int port = 0,
                          RouterWire protocol = RouterWire::ListenOnly);
    bool Ok() const { return ok_; }
    int Port() const { return socket_.LocalPort(); }
    struct Arrival {
        int64_t at_ms = 0;
        std::string bytes;   // one datagram
    };
    const std::vector<Arrival>& Datagrams() const { return arrivals_; }

    void SetProtocol(RouterWire protocol) { core_.SetProtocol(protocol); }
    RouterSimCore& core() { return core_; }
    const std::vector<RouterSimMessage>& Messages() const { return core_.Messages(); }
    // Every answer sent back, in order.
    const std::vector<std::string>& SentAnswers() const { return sent_; }

private:
    platform::EventLoop& loop_;
    platform::UdpSocket socket_;
    bool ok_ = false;
    std::vector<Arrival> arrivals_;
    RouterSimCore core_;
    std::vector<std::string> sent_;
};

}  // namespace qvx
