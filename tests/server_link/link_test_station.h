// A station's server link on a manual clock with the video-server simulator on loopback, both on
// one event loop. Message boxes, log lines and trace lines are recorded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server_link/server_link.h"
#include "tests/support/byte_text.h"
#include "tools/video_server_sim.h"
#include "server_link/link_records.h"

namespace qvx {

using qvx_test::Bytes;

// The status request the link sends a channel, a block of two command bytes, and an ASCII text as
// UTF-16LE (as the extended Unicode domains carry IDs and names).
inline const std::string kStatusRequest = Bytes({0x61, 0x20, 0x0B});
inline const std::string kPlay = Bytes({0x20, 0x01});
inline std::string Cmd(int a, int b) { return Bytes({a, b}); }
inline std::string Utf16(std::string_view ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// The kind of an idle poll by its block.
inline std::string PollName(const std::string& block) {
    if (block == Bytes({0xC5, 0xCF, 0x00, 0x00, 0x03, 0xFF, 0xFF})) return "input";
    if (block == Bytes({0xC0, 0xC0})) return "input-manual";
    if (block == Bytes({0xC1, 0x51, 0x02}) || block == Bytes({0xC1, 0x51, 0x03})) return "meters-slow";
    if (block == Bytes({0xC0, 0x03})) return "loaded-id";
    if (block == kStatusRequest) return "status";
    if (block == Bytes({0x61, 0x0C, 0x03})) return "timecode";
    if (block == Bytes({0xC1, 0x51, 0x00}) || block == Bytes({0xC1, 0x51, 0x01})) return "meters-fast";
    return "other";
}

struct LinkTraceLine {
    int channel;
    bool sent;
    std::string datagram;
    bool retry;
};

struct TestStation {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    VideoServerSim sim{loop};
    std::vector<MessageBoxRequest> boxes;
    std::vector<std::string> log;
    std::vector<LinkTraceLine> trace;
    BoxAnswer answer = BoxAnswer::Yes;
    ServerLink link{loop, Services()};
    LinkConfig config;

    explicit TestStation(platform::LocalDateTime start = {2026, 1, 1, 8, 0, 0, 0, 4})
        : clock(start) {}

    LinkServices Services() {
        LinkServices s;
        s.message_box = [this](const MessageBoxRequest& b) {
            boxes.push_back(b);
            return b.buttons == BoxButtons::Ok ? BoxAnswer::Ok : answer;
        };
        s.write_log = [this](std::string_view t) { log.emplace_back(t); };
        s.write_trace = [this](int ch, bool sent, std::string_view d, bool retry) {
            trace.push_back({ch, sent, std::string(d), retry});
        };
        return s;
    }

    // Serves the channel from the simulator on a port of its own and configures it.
    LinkChannelConfig& Serve(int channel, int codec = 1, std::string address2 = "") {
        sim.AddChannel({channel, "127.0.0.1", 0, codec});
        LinkChannelConfig& c = config.channels[channel];
        c.enabled = true;
        c.address = "127.0.0.1";
        c.address2 = std::move(address2);
        c.port = std::to_string(sim.Port(channel));
        c.codec = codec;
        return c;
    }

    void Start() { link.Start(config); }
    void Advance(int ms) { clock.Advance(std::chrono::milliseconds(ms)); }
    SimCodec& Sim(int channel) { return *sim.Channel(channel); }
    ChannelLinkRecord& Ch(int channel) { return *LinkRecords::Channel(link, channel); }
};

}  // namespace qvx
