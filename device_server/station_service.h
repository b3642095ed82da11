// The station datagram service: the stations send every tape-deck and router request as one UDP
// datagram to a network card of the device server, and get their answer at once, never after
// waiting for equipment. Status and time requests are answered from the tape-deck cache; other
// deck commands are queued (and written to an idle deck before the answer leaves) and
// acknowledged; router takes are translated into the router's protocol, queued and acknowledged.
//
// Answers go to the address and port each request came from. Only stations the settings name
// (the card's own address and the [Stations] list of Brindle.INI) are obeyed; datagrams from
// anyone else are dropped and counted. A command that no port serves, a command for a deck that
// is not responding, or a take that the router's protocol cannot express, is answered with the
// refusal 11 12, never with 10 01. A deck that is not responding has no status and no time in
// the cache: a status request gets the header alone, a time request 74 FF.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/udp_socket.h"

namespace brindle {

class DeviceServer;

class StationService {
public:
    explicit StationService(DeviceServer& ds);
    ~StationService();

    // The station socket of network card n = 1..4.
    platform::UdpSocket& ws(int n) { return *ws_[n >= 1 && n <= 4 ? static_cast<size_t>(n) : 0]; }

    // A datagram arrived on card n's socket.
    void ws_DataArrival(int n, const platform::Datagram& d);
    // The answer to one datagram from an obeyed station ("" for no answer). No socket involved.
    std::string Answer(std::string_view datagram);

    // Whether a datagram from `host` on card n is obeyed.
    bool Obeyed(int n, platform::Ipv4Address host) const;
    uint64_t RefusedDatagrams() const { return refused_; }
    uint64_t AnsweredDatagrams() const { return answered_; }

private:
    DeviceServer& ds_;
    std::array<std::unique_ptr<platform::UdpSocket>, 5> ws_;
    uint64_t refused_ = 0;
    uint64_t answered_ = 0;
    std::set<platform::Ipv4Address> refused_hosts_logged_;
};

}  // namespace brindle
