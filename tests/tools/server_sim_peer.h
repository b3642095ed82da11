// A station's side of a conversation with the video-server simulator on the manual clock: one
// loopback socket sends a block to one codec of the simulator's first server and returns the
// answer's payload ("" when none came within a millisecond).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/udp_socket.h"
#include "tests/support/byte_text.h"
#include "tools/video_server_sim.h"

namespace qvx_test {

struct SimPeer {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::VideoServerSim sim{loop};
    platform::UdpSocket station{loop};
    std::optional<std::string> answer;
    int codec = 1;
    int seq = 0;

    explicit SimPeer(int codec_number = 1) : codec(codec_number) { Open(); }
    explicit SimPeer(platform::LocalDateTime start, int codec_number = 1) : clock(start), codec(codec_number) { Open(); }

    std::string Ask(const std::string& block) {
        answer.reset();
        const std::string header = Bytes({'1', 0, 1, '0' + (++seq % 10)});
        station.SendTo("127.0.0.1", sim.Port(1), header + Bytes({codec - 1}) + block);
        clock.Advance(std::chrono::milliseconds(1));
        if (!answer) return "";
        EXPECT_EQ(answer->substr(0, 4), header);
        return answer->substr(5);
    }
    qvx::SimCodec& Codec() { return *sim.Channel(1); }

private:
    void Open() {
        sim.AddChannel({1, "127.0.0.1", 0, codec});
        station.Bind("127.0.0.1", 0);
        station.OnDataArrival = [this](const platform::Datagram& d) { answer = d.data; };
    }
};

}  // namespace qvx_test
