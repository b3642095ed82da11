// A device server stand-in on loopback for the station's decks 1..16, scripted by the test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/device_link_protocol.h"
#include "platform/event_loop.h"
#include "platform/udp_socket.h"
#include "tests/support/byte_text.h"

namespace deck_server_test {

using qvx_test::Bytes;

// A device server on loopback for decks 1..16 (deck n is its deck n): a status request is answered
// with the status byte 1 the test sets for the deck, a time request with 10:00:0n;00, anything
// else with the acknowledgement. Silent, it keeps what it receives and answers nothing.
struct ScriptedDeckServer {
    explicit ScriptedDeckServer(platform::EventLoop& loop) : socket(loop) {
        EXPECT_TRUE(socket.Bind("127.0.0.1", 0));
        socket.OnDataArrival = [this](const platform::Datagram& d) { OnDatagram(d); };
    }
    void OnDatagram(const platform::Datagram& d) {
        received.push_back(d.data);
        if (silent) return;
        const auto dg = qvx::ParseDeviceServerDatagram(d.data);
        if (!dg) return;
        const int deck = dg->header.station_device;
        std::string answer = dg->header_bytes;
        if (dg->payload == qvx::kStatusSenseRequest) {
            std::string status(11, '\0');
            status[1] = static_cast<char>(byte1[static_cast<size_t>(deck & 15)]);
            answer += Bytes({0x7B, 0x20}) + status;
        } else if (dg->payload == qvx::kTimeSenseRequest) {
            answer += Bytes({0x74, 0x04, 0x00, deck % 10, 0x00, 0x10});
        } else {
            answer += std::string(qvx::kDeviceServerAck);
        }
        (void)socket.SendTo(d.host, d.port, answer);
    }
    // The messages received since the last call as "deck: status" / "deck: time" / "deck: other",
    // resends left out.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        std::string previous;
        for (const std::string& d : received) {
            if (d == previous) continue;
            previous = d;
            const auto dg = qvx::ParseDeviceServerDatagram(d);
            if (!dg) continue;
            const std::string what = dg->payload == qvx::kStatusSenseRequest ? "status"
                                     : dg->payload == qvx::kTimeSenseRequest ? "time"
                                                                             : "other";
            rows.push_back(std::to_string(dg->header.station_device) + ": " + what);
        }
        received.clear();
        return rows;
    }

    platform::UdpSocket socket;
    std::vector<std::string> received;
    std::array<int, 16> byte1{};   // by deck number modulo 16
    bool silent = false;
};

}  // namespace deck_server_test
