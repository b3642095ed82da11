// The network alarm box: a UDP listener that keeps every datagram with the time it came and the
// state of its alarms 1..4 ("ON<n>" switches alarm n on, "OFF<n>" off; "STATUS" is the station's
// keep-alive). It answers each datagram with its alarms' state, as the box does; the station
// reads and drops the answer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/udp_socket.h"

namespace qvx {

class AlarmBoxSim {
public:
    AlarmBoxSim(platform::EventLoop& loop, const std::string& address, int port = 0);
    bool Ok() const { return ok_; }
    int Port() const { return socket_.LocalPort(); }
    const std::string& Address() const { return address_; }

    struct Datagram {
        int64_t at_ms = 0;
        std::string text;
        std::string from;   // the sender's address
    };
    const std::vector<Datagram>& Datagrams() const { return datagrams_; }
    std::vector<std::string> Texts() const;
    bool AlarmOn(int alarm) const { return alarm >= 1 && alarm <= 4 && on_[static_cast<size_t>(alarm)]; }

    std::function<void(const Datagram&)> OnDatagram;

private:
    platform::EventLoop& loop_;
    platform::UdpSocket socket_;
    std::string address_;
    bool ok_ = false;
    std::vector<Datagram> datagrams_;
    std::array<bool, 5> on_{};
};

// What the alarm box simulator's log keeps of the datagrams: every alarm message (ON<n> or OFF<n>)
// and anything that is not the keep-alive, with the alarms' state after it; of the keep-alive,
// which the station sends twice a second, the first, then one line a minute that counts those
// that came, and one when it comes again after a silence (the station stopped or its network
// went away).
class AlarmBoxLog {
public:
    static constexpr int64_t kKeepAliveLineMs = 60000;
    static constexpr int64_t kSilenceMs = 5000;

    // The line for a datagram that came (its time first), or "" when it tells nothing new.
    // `box` is the box the datagram reached, its alarms already set by it.
    std::string Line(const AlarmBoxSim::Datagram& d, const AlarmBoxSim& box);

private:
    bool seen_keep_alive_ = false;
    int64_t last_line_ms_ = 0;     // of the last keep-alive line
    int64_t last_datagram_ms_ = 0;
    int keep_alives_ = 0;          // since the last keep-alive line
};

}  // namespace qvx
