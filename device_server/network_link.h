// Routers on the network: up to 8 network device slots, each a TCP or a UDP socket to one
// router. A UDP router gets every take as one datagram on the next pump pass. A TCP router is
// connected by the one-second connect timer, which reopens a dropped connection (or one left
// unanswered for kConnectLimitMs) and then sends the optional login blind, one line per tick (the
// user name, then the password, each with CR LF). What a network router sends back (prompts,
// acknowledgements, reports) is read and dropped; it is logged as a serial router's answers are
// (RouterAnswerLog), with the slot's password never written out.
//
// A take is only accepted for a TCP router that is connected and logged in; takes already
// waiting when its connection drops are kept and go out once it is back, unless they wait longer
// than kStaleTakeMs: then they are reported as not sent (logged and shown), never switched long
// after the operator asked. The password never appears in the log.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "device_server/device_server.h"
#include "device_server/router_answers.h"
#include "platform/tcp_socket.h"
#include "platform/udp_socket.h"

namespace brindle {

class NetworkLink final : public NetworkDevices {
public:
    explicit NetworkLink(DeviceServer& ds);
    ~NetworkLink();
    NetworkLink(const NetworkLink&) = delete;
    NetworkLink& operator=(const NetworkLink&) = delete;

    // Start-up: give every enabled slot's socket its remote address, port and protocol.
    void SetUpNetworkDevices() override;
    // The connect timer (every second): connect, reconnect, send the login lines.
    void timeWS_Timer();
    void ConnectNetworkDevices() override { timeWS_Timer(); }
    // One pass (every pump tick): each network router's next waiting take.
    void RunNetworkPump() override;
    // A pass changes nothing while no take waits, or every waiting take waits for a connection
    // (until kStaleTakeMs after it began to wait, when it is given up: NetworkPumpDueBy).
    bool NetworkPumpIdle() override;
    int64_t NetworkPumpDueBy() override;
    // Whether a network slot can carry a take for the device now.
    bool Serves(int type, int id);
    bool NetworkDeviceServes(int type, int id) override { return Serves(type, id); }

    // The socket state as the connect timer reads it: 0 closed, 1..6 opening, 7 connected,
    // 8 the peer is closing, 9 error.
    int SocketState(int n) const;
    int LoginStep(int n) const { return slots_[Index(n)].login_step; }
    platform::TcpSocket& tcp(int n) { return *slots_[Index(n)].tcp; }
    platform::UdpSocket& udp(int n) { return *slots_[Index(n)].udp; }
    uint64_t TakesSent(int n) const { return slots_[Index(n)].sent; }
    uint64_t BytesRead(int n) const { return slots_[Index(n)].bytes_read; }

    // How long a take may wait for its router's connection before it is given up.
    static constexpr int64_t kStaleTakeMs = 10000;
    // How long a connection may stay unanswered before it is given up and tried afresh: a router
    // that drops the attempts without a word (switched off behind a gateway, a firewall) would
    // otherwise hold it for as long as the system keeps trying, two minutes and more.
    static constexpr int64_t kConnectLimitMs = 5000;

private:
    struct Slot {
        std::unique_ptr<platform::TcpSocket> tcp;
        std::unique_ptr<platform::UdpSocket> udp;
        int login_step = 0;
        bool udp_ready = false;
        bool failure_reported = false;
        bool was_connected = false;
        int64_t waiting_since_ms = -1;   // when the first take began to wait for the connection
        int64_t connect_began_ms = -1;   // when the connection under way was asked for
        uint64_t sent = 0;
        uint64_t bytes_read = 0;
        std::string echo_held;   // the end of the last read, while it could begin the password
        bool echo_due = false;   // the password was sent and no echo of it has been seen yet
        RouterAnswerLog answers;
    };
    static size_t Index(int n) { return n >= 1 && n <= 8 ? static_cast<size_t>(n) : 0; }
    bool TcpTakesPart(int n) const;
    bool Ready(int n) const;
    void Report(int n, const std::string& text);
    // What the router of slot n sent back.
    void Answered(int n, std::string bytes);

    DeviceServer& ds_;
    std::array<Slot, 9> slots_;
};

}  // namespace brindle
