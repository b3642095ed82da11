// The video-server simulator answers as the station expects a server to answer.
#include "tools/video_server_sim.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/clock.h"
#include "platform/event_loop.h"

namespace qvx {
namespace {

std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

struct Peer {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    VideoServerSim sim{loop};
    platform::UdpSocket station{loop};
    std::optional<std::string> answer;
    int seq = 0;

    Peer() {
        sim.AddChannel({1, "127.0.0.1", 0, 2});
        station.Bind("127.0.0.1", 0);
        station.OnDataArrival = [this](const platform::Datagram& d) { answer = d.data; };
    }
    // Sends a block to codec 2 and returns the answer's payload ("" when none came).
    std::string Ask(const std::string& block) {
        answer.reset();
        const std::string header = Bytes({'1', 0, 1, '0' + (++seq % 10)});
        station.SendTo("127.0.0.1", sim.Port(1), header + Bytes({1}) + block);
        clock.Advance(std::chrono::milliseconds(1));
        if (!answer) return "";
        EXPECT_EQ(answer->substr(0, 4), header);
        return answer->substr(5);
    }
};

TEST(VideoServerSim, TransportCommandsShowInTheStatusBytes) {
    Peer p;
    struct Row { std::string command; int byte1; int byte2_cued; int ee; };
    const Row rows[] = {
        {Bytes({0x20, 0x00}), 0x20, 0, 0x40},                        // stop, nothing loaded
        {Bytes({0xA8, 0x02, 'N', 'E', 'W', 'S', 0, 0, 0, 0}), 0x20, 1, 0},   // record cue-up
        {Bytes({0x20, 0x02}), 0x02, 0, 0x40},                        // record
        {Bytes({0x20, 0x01}), 0x01, 0, 0},                           // play
        {Bytes({0x24, 0x31, 0x00, 0x00, 0x00, 0x10}), 0x00, 1, 0},   // cue to 10:00:00;00
        {Bytes({0x20, 0x0F}), 0x20, 0, 0x40},                        // eject
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(static_cast<int>(static_cast<uint8_t>(r.command[1])));
        EXPECT_EQ(p.Ask(r.command), Bytes({0x10, 0x01}));
        const std::string status = p.Ask(Bytes({0x61, 0x20, 0x0B}));
        ASSERT_EQ(status.size(), 13u);
        EXPECT_EQ(status.substr(0, 2), Bytes({0x7B, 0x20}));
        EXPECT_EQ(static_cast<uint8_t>(status[3]), r.byte1);
        EXPECT_EQ(static_cast<uint8_t>(status[4]) & 1, r.byte2_cued);
        EXPECT_EQ(static_cast<uint8_t>(status[6]) & 0x40, r.ee);
    }
}

TEST(VideoServerSim, TimecodeAdvancesInFramesWhilePlaying) {
    Peer p;
    p.Ask(Bytes({0x24, 0x31, 0x00, 0x00, 0x00, 0x10}));   // 10:00:00;00
    EXPECT_EQ(p.Ask(Bytes({0x61, 0x0C, 0x03})), Bytes({0x74, 0x04, 0x00, 0x00, 0x00, 0x10}));
    p.Ask(Bytes({0x20, 0x01}));
    p.clock.Advance(std::chrono::milliseconds(1999));
    // 2 s at 30 frames per second (plus the milliseconds of the asking).
    const std::string tc = p.Ask(Bytes({0x61, 0x0C, 0x03}));
    EXPECT_EQ(tc, Bytes({0x74, 0x04, 0x00, 0x02, 0x00, 0x10}));
    p.Ask(Bytes({0x20, 0x00}));
    p.clock.Advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(p.Ask(Bytes({0x61, 0x0C, 0x03})), tc);
}

TEST(VideoServerSim, LoadedIdAndExistence) {
    Peer p;
    EXPECT_EQ(p.Ask(Bytes({0xC0, 0x03})), Bytes({0xD0, 0x03}));
    p.Ask(Bytes({0xA8, 0x02, 'N', 'E', 'W', 'S', 0, 0, 0, 0}));
    EXPECT_EQ(p.Ask(Bytes({0xC0, 0x03})), Bytes({0xD8, 0x03, 'N', 'E', 'W', 'S', 0, 0, 0, 0}));
    EXPECT_EQ(p.Ask(Bytes({0xA8, 0x18, 'N', 'E', 'W', 'S', 0, 0, 0, 0})), Bytes({0x81, 0x18, 1}));
    EXPECT_EQ(p.Ask(Bytes({0xA8, 0x18, 'O', 'T', 'H', 'E', 'R', 0, 0, 0})), Bytes({0x81, 0x18, 0}));
}

TEST(VideoServerSim, FaultsAreDeterministic) {
    const auto dropped = [](uint32_t seed) {
        Peer p;
        p.sim.Channel(1)->SetDropShare(0.3, seed);
        std::string pattern;
        for (int i = 0; i < 50; ++i) pattern += p.Ask(Bytes({0x61, 0x20, 0x0B})).empty() ? 'x' : '.';
        return pattern;
    };
    const std::string a = dropped(7);
    EXPECT_EQ(a, dropped(7));
    const auto lost = std::count(a.begin(), a.end(), 'x');
    EXPECT_GT(lost, 5);
    EXPECT_LT(lost, 30);

    Peer p;
    p.sim.Channel(1)->GoSilent();
    EXPECT_EQ(p.Ask(Bytes({0x61, 0x20, 0x0B})), "");
    EXPECT_EQ(p.sim.Channel(1)->ReceivedCount(), 1u);
    p.sim.Channel(1)->GoSilent(false);
    p.sim.Channel(1)->SetAnswerDelay(40);
    EXPECT_EQ(p.Ask(Bytes({0x61, 0x20, 0x0B})), "");
    p.clock.Advance(std::chrono::milliseconds(40));
    EXPECT_TRUE(p.answer.has_value());
}

}  // namespace
}  // namespace qvx
