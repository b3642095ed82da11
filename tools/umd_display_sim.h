// UMD tally displays on the network, as the station reaches them: a TCP listener that takes any
// number of connections, splits what arrives into messages (each ends with "%Z"), and keeps what
// the displays behind it now show: the three text lines of each display address (text, colour
// and alignment as sent) and each virtual tally. It can refuse connections (a display switched
// off), drop them (a display that restarts) and take connections again.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/tcp_socket.h"

namespace qvx {

struct UmdSimLine {
    std::string text;       // the text as sent, blanks included
    std::string colour;     // "85", "170", "255" or "" when the message named none
    std::string alignment;  // "0".."3" or ""
    friend bool operator==(const UmdSimLine&, const UmdSimLine&) = default;
};

class UmdDisplaySim {
public:
    // Listens on address:port (port 0 = any free port).
    UmdDisplaySim(platform::EventLoop& loop, const std::string& address, int port = 0);
    ~UmdDisplaySim();
    bool Ok() const { return ok_; }
    int Port() const { return port_; }
    const std::string& Address() const { return address_; }

    struct Message {
        int64_t at_ms = 0;
        int connection = 0;   // 1 for the first connection, 2 for the next, ...
        std::string bytes;    // the whole message, "%Z" included
    };
    // Every whole message received, in order.
    const std::vector<Message>& Messages() const { return messages_; }
    std::vector<std::string> Texts() const;
    // Every byte received, over all connections.
    const std::string& Received() const { return received_; }
    int Connections() const { return connections_; }
    int OpenConnections() const;

    // What display `address` shows on line 1..3; empty when it never got that line.
    UmdSimLine Line(const std::string& address, int line) const;
    // Whether virtual tally n is on (-1: never switched).
    int Tally(int n) const;

    // A display switched off: new connections are refused until Listen() again.
    void Refuse() { server_.Close(); }
    bool Listen();
    // Every open connection is closed, as a display that restarts does.
    void Drop();
    // Messages that do not parse, for a person.
    const std::vector<std::string>& Unreadable() const { return unreadable_; }

    // Told of each message as it arrives (the program prints it).
    std::function<void(const Message&)> OnMessage;

private:
    void Arrived(int connection, const std::string& bytes);
    void Take(const Message& m);

    platform::EventLoop& loop_;
    platform::TcpServer server_;
    std::string address_;
    int port_ = 0;
    bool ok_ = false;
    int connections_ = 0;
    std::vector<std::unique_ptr<platform::TcpSocket>> sockets_;
    std::map<int, std::string> partial_;   // per connection, a message not yet ended
    std::vector<Message> messages_;
    std::string received_;
    std::map<std::string, std::array<UmdSimLine, 4>> lines_;   // by display address, lines 1..3
    std::map<int, int> tallies_;
    std::vector<std::string> unreadable_;
};

}  // namespace qvx
