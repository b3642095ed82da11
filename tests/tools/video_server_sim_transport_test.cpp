// The simulated server records, plays and ejects as the station's sequences expect: a recording
// ends by itself at its out point, a loaded clip plays from its start of material to its end, the
// eject unloads the clip at once, and every socket (the clip file's connection included) uses the
// address the server serves on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/udp_socket.h"
#include "tests/support/byte_text.h"
#include "tests/support/real_time_wait.h"
#include "tests/support/unit_address.h"
#include "tests/tools/server_sim_peer.h"
#include "tools/clip_catalogue_sim.h"
#include "tools/spotbase_demo_sim.h"
#include "tools/video_server_sim.h"

namespace qvx {
namespace {

using qvx_test::Bytes;
using std::chrono::milliseconds;

const std::string kNews = Bytes({'N', 'E', 'W', 'S', 0, 0, 0, 0});
const std::string kStatus = Bytes({0x61, 0x20, 0x0B});
const std::string kTimecode = Bytes({0x61, 0x0C, 0x03});

// Status byte 1 of the status reply: 0x20 stopped, 0x02 recording, 0x01 playing.
int Transport(qvx_test::SimPeer& p) {
    const std::string status = p.Ask(kStatus);
    EXPECT_EQ(status.size(), 13u);
    return status.size() == 13 ? static_cast<uint8_t>(status[3]) : -1;
}

// The clip's duration in frames as its information block gives it (24 bits, low byte first).
int64_t ClipFrames(qvx_test::SimPeer& p, const std::string& id) {
    const std::string info = p.Ask(Bytes({0xC8, 0x4A}) + id);
    if (info.size() != 96) return -1;
    const std::string b = info.substr(2);
    return static_cast<uint8_t>(b[16]) | static_cast<uint8_t>(b[17]) << 8 | static_cast<uint8_t>(b[18]) << 16;
}

// Frames, seconds, minutes, hours.
std::string Bcd(int h, int m, int s, int f = 0) {
    const auto bcd = [](int v) { return (v / 10) << 4 | v % 10; };
    return Bytes({bcd(f), bcd(s), bcd(m), bcd(h)});
}

TEST(VideoServerSimRecord, ARecordingEndsAtItsOutPoint) {
    // How the station cues and bounds a recording: the out point is the duration after a plain
    // cue-up, the preset start plus the duration after a cue-up at a preset time code, and it may
    // also come once the recording runs.
    struct Case {
        const char* name;
        std::string cue;
        std::string out_before;   // sent after the cue-up ("" none)
        std::string out_during;   // sent 2 s into the recording ("" none)
    };
    const Case cases[] = {
        {"duration", Bytes({0xA8, 0x02}) + kNews, Bytes({0x44, 0x15}) + Bcd(0, 0, 8), ""},
        {"preset start", Bytes({0xAC, 0x02}) + Bcd(10, 0, 0) + kNews, Bytes({0x44, 0x15}) + Bcd(10, 0, 8), ""},
        // A preset start late in the day: the sum runs past 24 hours and is sent as such.
        {"past midnight", Bytes({0xAC, 0x02}) + Bcd(23, 59, 56) + kNews, Bytes({0x44, 0x15}) + Bcd(24, 0, 4), ""},
        {"set while recording", Bytes({0xA8, 0x02}) + kNews, "", Bytes({0x44, 0x15}) + Bcd(0, 0, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvx_test::SimPeer p;
        // The codec stands somewhere else before the cue-up (the last clip it played).
        p.Ask(Bytes({0x24, 0x31}) + Bcd(3, 0, 0));
        ASSERT_EQ(p.Ask(c.cue), Bytes({0x10, 0x01}));
        if (!c.out_before.empty()) p.Ask(c.out_before);
        const std::string status = p.Ask(kStatus);
        ASSERT_EQ(status.size(), 13u);
        EXPECT_EQ(static_cast<uint8_t>(status[5]) & 0x02, c.out_before.empty() ? 0 : 0x02);   // out point set
        p.Ask(Bytes({0x20, 0x02}));
        if (!c.out_during.empty()) {
            p.clock.Advance(milliseconds(2000));
            p.Ask(c.out_during);
        }
        // 8 s at 30 frames a second from the record command (the askings took 1 ms each).
        p.clock.Advance(milliseconds(7900 - (c.out_during.empty() ? 0 : 2001)));
        EXPECT_EQ(p.Codec().transport(), SimCodec::Transport::Recording);
        // Nobody asks: the server ends the recording on time all the same.
        p.clock.Advance(milliseconds(200));
        EXPECT_EQ(p.Codec().transport(), SimCodec::Transport::Stopped);
        EXPECT_EQ(Transport(p), 0x20);
        EXPECT_EQ(ClipFrames(p, kNews), 240);
        // The recorded clip stays loaded; its out point is spent.
        EXPECT_EQ(p.Ask(Bytes({0xC0, 0x03})), Bytes({0xD8, 0x03}) + kNews);
        EXPECT_EQ(p.Codec().OutPointFrames(), -1);
        // A later look finds it the same.
        p.clock.Advance(milliseconds(6 * 60 * 1000));
        EXPECT_EQ(Transport(p), 0x20);
        EXPECT_EQ(ClipFrames(p, kNews), 240);
    }
}

TEST(VideoServerSimRecord, ARecordingWithoutOutPointRunsUntilStopped) {
    qvx_test::SimPeer p;
    p.Ask(Bytes({0xA8, 0x02}) + kNews);
    p.Ask(Bytes({0x20, 0x02}));
    p.clock.Advance(milliseconds(6 * 60 * 1000));
    EXPECT_EQ(Transport(p), 0x02);
    EXPECT_EQ(p.Codec().RecordEndFrames(), -1);
    p.Ask(Bytes({0x20, 0x00}));
    EXPECT_EQ(ClipFrames(p, kNews), 6 * 60 * 30);
}

TEST(VideoServerSimRecord, AStatusAfterTheEndStartsNoSecondRecording) {
    // The automation's start step runs again on a late status reply that shows the out point set:
    // once the recording has ended there, the status no longer shows it.
    qvx_test::SimPeer p;
    p.Ask(Bytes({0xA8, 0x02}) + kNews);
    p.Ask(Bytes({0x44, 0x15}) + Bcd(0, 0, 2));
    p.Ask(Bytes({0x20, 0x02}));
    p.clock.Advance(milliseconds(3000));
    const std::string status = p.Ask(kStatus);
    ASSERT_EQ(status.size(), 13u);
    EXPECT_EQ(static_cast<uint8_t>(status[5]) & 0x02, 0);
    EXPECT_EQ(static_cast<uint8_t>(status[4]) & 0x01, 0);   // no longer cued either
}

struct PlayPeer : qvx_test::SimPeer {
    PlayPeer() {
        SimClip clip;
        clip.som_frames = int64_t{12} * 3600 * 30;   // 12:00:00;00
        clip.duration_frames = 10 * 30;               // 10 s
        sim.options().clips[kNews] = clip;
    }
    void Load() {
        Ask(Bytes({0x40, 0x41}));
        Ask(Bytes({0x28, 0x31}) + kNews);
    }
};

TEST(VideoServerSimPlay, APlayedClipCountsFromItsStartAndStopsAtItsEnd) {
    PlayPeer p;
    p.Ask(Bytes({0x24, 0x31}) + Bcd(1, 0, 0));   // the codec stood elsewhere
    p.Load();
    EXPECT_EQ(p.Ask(kTimecode), Bytes({0x74, 0x04}) + Bcd(12, 0, 0));
    p.Ask(Bytes({0x20, 0x01}));
    p.clock.Advance(milliseconds(1999));
    EXPECT_EQ(p.Ask(kTimecode), Bytes({0x74, 0x04}) + Bcd(12, 0, 2));
    EXPECT_EQ(Transport(p), 0x01);
    // Nobody asks past the end: the play has stopped at the end of material.
    p.clock.Advance(milliseconds(20000));
    EXPECT_EQ(p.Codec().transport(), SimCodec::Transport::Stopped);
    EXPECT_EQ(p.Ask(kTimecode), Bytes({0x74, 0x04}) + Bcd(12, 0, 10));
    EXPECT_EQ(Transport(p), 0x20);
    EXPECT_EQ(p.Ask(Bytes({0xC0, 0x03})), Bytes({0xD8, 0x03}) + kNews);
}

TEST(VideoServerSimPlay, APlayCuedInsideTheClipStopsAtItsEnd) {
    PlayPeer p;
    p.Load();
    p.Ask(Bytes({0x24, 0x31}) + Bcd(12, 0, 7));
    p.Ask(Bytes({0x20, 0x01}));
    p.clock.Advance(milliseconds(2900));
    EXPECT_EQ(Transport(p), 0x01);
    p.clock.Advance(milliseconds(200));
    EXPECT_EQ(Transport(p), 0x20);
    EXPECT_EQ(p.Ask(kTimecode), Bytes({0x74, 0x04}) + Bcd(12, 0, 10));
}

TEST(VideoServerSimEject, ThePanelsEjectUnloadsTheClipAtOnce) {
    // The eject of the panels, the gang and the automation: 40 20, 40 40, A4 02 00 00 00 00.
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "loaded");
        PlayPeer p;
        p.Load();
        if (playing) p.Ask(Bytes({0x20, 0x01}));
        p.Ask(Bytes({0x40, 0x20}));
        p.Ask(Bytes({0x40, 0x40}));
        EXPECT_EQ(p.Ask(Bytes({0xA4, 0x02, 0, 0, 0, 0})), Bytes({0x10, 0x01}));
        EXPECT_EQ(p.Ask(Bytes({0xC0, 0x03})), Bytes({0xD0, 0x03}));
        EXPECT_EQ(p.Codec().LoadedId(), "");
        const std::string status = p.Ask(kStatus);
        ASSERT_EQ(status.size(), 13u);
        EXPECT_EQ(static_cast<uint8_t>(status[3]), 0x20);          // stopped
        EXPECT_EQ(static_cast<uint8_t>(status[6]) & 0x40, 0x40);   // no clip: the output shows the input
        // The clip itself stays on the server.
        EXPECT_EQ(ClipFrames(p, kNews), 300);
    }
}

TEST(VideoServerSimEject, EjectingARecordingEndsItAndUnloads) {
    qvx_test::SimPeer p;
    p.Ask(Bytes({0xA8, 0x02}) + kNews);
    p.Ask(Bytes({0x20, 0x02}));
    p.clock.Advance(milliseconds(4000));
    for (const std::string& block : {Bytes({0x20, 0x0F}), Bytes({0x40, 0x20}), Bytes({0x40, 0x40}),
                                     Bytes({0xA4, 0x02, 0, 0, 0, 0})})
        p.Ask(block);
    EXPECT_EQ(p.Ask(Bytes({0xC0, 0x03})), Bytes({0xD0, 0x03}));
    EXPECT_EQ(ClipFrames(p, kNews), 120);
}

// --- Addresses -----------------------------------------------------------------------------------

TEST(VideoServerSimAddress, AChannelIsServedOnItsOwnAddress) {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    VideoServerSim sim{loop};
    ASSERT_TRUE(sim.AddChannel({1, "127.0.5.2", 0, 1}));
    // Not a loopback address: refused.
    EXPECT_FALSE(sim.AddChannel({2, "192.0.2.1", 0, 1}));
    platform::UdpSocket station{loop};
    ASSERT_TRUE(station.Bind("127.0.5.1", 0));
    std::optional<platform::Datagram> got;
    station.OnDataArrival = [&](const platform::Datagram& d) { got = d; };
    station.SendTo("127.0.5.2", sim.Port(1), Bytes({'1', 0, 1, '1', 0, 0x61, 0x20, 0x0B}));
    clock.Advance(milliseconds(1));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->host.Text(), "127.0.5.2");
    EXPECT_EQ(got->data.substr(5, 2), Bytes({0x7B, 0x20}));
}

TEST(ClipCatalogueSimAddress, TheClipFileLeavesFromTheServedAddress) {
    // The station takes the clip file only from the server it asked it of.
    for (const char* served : {"127.0.5.2", "127.0.0.1"}) {
        SCOPED_TRACE(served);
        platform::ManualClock clock;
        platform::EventLoop loop{clock};
        ClipCatalogueSim sim{loop};
        ASSERT_TRUE(sim.Serve(served, 0));
        sim.Fill(3);
        platform::TcpServer listener{loop};
        ASSERT_TRUE(listener.Listen("127.0.5.1", 0));
        std::string from;
        platform::TcpSocket connection{loop};
        std::string file;
        connection.OnDataArrival = [&](const std::string& bytes) { file += bytes; };
        listener.OnConnectionRequest = [&](platform::ConnectionRequest& r) {
            from = r.PeerAddress();
            r.Accept(connection);
        };
        platform::UdpSocket station{loop};
        ASSERT_TRUE(station.Bind("127.0.5.1", 0));
        const int port = listener.LocalPort();
        station.SendTo(served, sim.Port(),
                       Bytes({'1', 0, 1, '1', 0, 0xCF, 0xA0, 0x10, 0x01, 127, 0, 5, 1, port >> 8, port & 0xFF, 0x36}) +
                           std::string(8, '\0'));
        qvx_test::RunLoopUntil(loop, [&] { return file.size() >= sim.BulkFile().size(); });
        EXPECT_EQ(from, served);
        EXPECT_EQ(file, sim.BulkFile());
        EXPECT_EQ(sim.BulkConnections(), 1);
    }
}

// A station resends a datagram its server has not answered in time (a server busy sending another
// domain's large clip file is): the server answers the resend again but does not act on it twice.
// A resent request for the clip file is one upload, not a second connection the station never
// asked for (which it refuses and logs); a new request is a new upload.
TEST(VideoServerSimBulk, AResentRequestForTheClipFileIsOneUpload) {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    VideoServerSim sim{loop};
    const std::string served = qvx_test::ServeOnOwnAddress([&](const std::string& a) {
        return sim.AddChannel({1, a, 0, 1, 3}).ok();
    });
    ASSERT_NE(served, "");
    platform::TcpServer listener{loop};
    const std::string station_address =
        qvx_test::ServeOnOwnAddress([&](const std::string& a) { return listener.Listen(a, 0).ok(); });
    ASSERT_NE(station_address, "");
    std::vector<std::unique_ptr<platform::TcpSocket>> connections;
    listener.OnConnectionRequest = [&](platform::ConnectionRequest& r) {
        connections.push_back(std::make_unique<platform::TcpSocket>(loop));
        r.Accept(*connections.back());
    };
    platform::UdpSocket station{loop};
    ASSERT_TRUE(station.Bind(station_address, 0));
    int answers = 0;
    station.OnDataArrival = [&](const platform::Datagram&) { ++answers; };
    int parts[4] = {};
    std::sscanf(station_address.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    const int port = listener.LocalPort();
    const auto request = [&](char sequence) {
        return Bytes({'1', 0, 10, sequence, 0, 0xCF, 0xA0, 0x10, 0x01, parts[0], parts[1], parts[2], parts[3],
                      port >> 8, port & 0xFF, 0x36}) +
               std::string(8, '\0');
    };
    const auto deliver = [&](size_t want_connections, int want_answers) {
        return qvx_test::RunLoopUntil(
            loop, [&] { return connections.size() >= want_connections && answers >= want_answers; });
    };
    station.SendTo(served, sim.Port(1), request('1'));
    ASSERT_TRUE(deliver(1, 1));
    station.SendTo(served, sim.Port(1), request('1'));   // the resend
    ASSERT_TRUE(deliver(1, 2));
    (void)qvx_test::RunLoopUntil(loop, [&] { return connections.size() > 1; }, milliseconds(200));
    EXPECT_EQ(connections.size(), 1u) << "a resend made a second upload";
    station.SendTo(served, sim.Port(1), request('2'));   // the station asks again
    ASSERT_TRUE(deliver(2, 3));
    EXPECT_EQ(connections.size(), 2u);
    // The station is started again: its channel socket is a new one, its header count begins
    // where the last run's began and its listener is on the same port, so its request is the same
    // bytes as the last one. It is a new request, not a resend, and its file comes.
    platform::UdpSocket restarted{loop};
    ASSERT_TRUE(restarted.Bind(station_address, 0));
    restarted.OnDataArrival = [&](const platform::Datagram&) { ++answers; };
    restarted.SendTo(served, sim.Port(1), request('2'));
    EXPECT_TRUE(deliver(3, 4)) << "the restarted station's request was taken for a resend";
    EXPECT_EQ(connections.size(), 3u);
}

// A station started again sends its first datagrams under the headers its last run began with:
// the catalogue server answers each as a new request, not with the last answer it gave the
// station's earlier socket under that header.
TEST(ClipCatalogueSimAnswers, AStationStartedAgainIsAnsweredAfresh) {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    ClipCatalogueSim sim{loop, CatalogueSimOptions{8, "607.97.225"}};
    const std::string served = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return sim.Serve(a, 0).ok(); });
    ASSERT_NE(served, "");
    const auto ask = [&](platform::UdpSocket& socket, const std::string& block) {
        std::optional<std::string> answer;
        socket.OnDataArrival = [&](const platform::Datagram& d) { answer = d.data; };
        socket.SendTo(served, sim.Port(), Bytes({'1', 1, 1, '1', 0}) + block);
        (void)qvx_test::RunLoopUntil(loop, [&] { return answer.has_value(); });
        return answer.value_or("");
    };
    platform::UdpSocket first{loop};
    ASSERT_TRUE(first.Bind(served, 0));
    EXPECT_EQ(ask(first, Bytes({0xC4, 0xB1, 0, 0, 0, 2})).substr(5, 2), Bytes({0xDF, 0xB1}));
    platform::UdpSocket again{loop};
    ASSERT_TRUE(again.Bind(served, 0));
    EXPECT_EQ(ask(again, Bytes({0xC0, 0xC3})), Bytes({'1', 1, 1, '1', 0, 0xD1, 0xC3, 8}))
        << "the new socket got the answer of the old one's request";
}

// The ID information window's reading of a long-ID clip gets its answers from the catalogue
// server: the extended ID, the text attributes of the clip file (as single bytes), description and
// agency from the clip's block, the default AFD value, an empty value for an attribute the clip
// lacks, and a refusal for an ID the server does not hold.
TEST(ClipCatalogueSimAnswers, TheIdInformationOfALongIdClip) {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    ClipCatalogueSim sim{loop, CatalogueSimOptions{33, "608.0.1"}};
    ASSERT_TRUE(sim.Serve("127.0.5.5", 0));
    SimCatalogueClip clip;
    clip.id8 = "L0000001";
    clip.long_name = "City_Life_1";
    clip.block = std::string(97, '\0');
    clip.block.replace(47, 25, SimPadded("City Life 1", 25));
    clip.block.replace(73, 15, SimPadded("Metro", 15));
    clip.attributes = std::string(7, '\0') + "\x0c" + SimUtf16le("editor") + "\x0a" + SimUtf16le("Sport");
    sim.AddClip(clip);
    platform::UdpSocket station{loop};
    ASSERT_TRUE(station.Bind("127.0.5.5", 0));
    std::optional<std::string> answer;
    station.OnDataArrival = [&](const platform::Datagram& d) { answer = d.data; };
    int seq = 0;
    const auto ask = [&](const std::string& block) {
        answer.reset();
        station.SendTo("127.0.5.5", sim.Port(), Bytes({'1', 0, 1, '0' + (++seq % 10), 0}) + block);
        clock.Advance(milliseconds(1));
        return answer ? answer->substr(5) : std::string("(none)");
    };
    struct Row { const char* what; std::string block; std::string want; };
    const std::string id = "L0000001";
    const Row rows[] = {
        {"extended ID", Bytes({0xC8, 0xC3}) + id, Bytes({0xDF, 0xC3, 11}) + "City_Life_1"},
        {"owner", Bytes({0xC9, 0xC3}) + id + Bytes({7}), Bytes({0xDF, 0xC3, 6}) + "editor"},
        {"department", Bytes({0xC9, 0xC3}) + id + Bytes({8}), Bytes({0xDF, 0xC3, 5}) + "Sport"},
        {"title (none)", Bytes({0xC9, 0xC3}) + id + Bytes({9}), Bytes({0xDF, 0xC3, 0})},
        {"description", Bytes({0xC9, 0xC3}) + id + Bytes({12}), Bytes({0xDF, 0xC3, 11}) + "City Life 1"},
        {"agency", Bytes({0xC9, 0xC3}) + id + Bytes({13}), Bytes({0xDF, 0xC3, 5}) + "Metro"},
        {"AFD", Bytes({0xC9, 0xC3}) + id + Bytes({19}), Bytes({0xDF, 0xC3, 14}) + std::string(14, '\0')},
        {"unknown ID", Bytes({0xC9, 0xC3}) + "L0000009" + Bytes({7}), Bytes({0xD0, 0xC3})},
        {"unknown ID's name", Bytes({0xC8, 0xC3}) + "L0000009", Bytes({0xD0, 0xC3})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ask(r.block), r.want);
    }
}

TEST(SpotBaseDemoAddress, TheDemoDomainsServeOnTheirAddress) {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    // The demo's port pair on an address of this program's own (the port is the demo's own).
    constexpr int kPort = 42331;
    std::string errors;
    SpotBaseDemo demo;
    const std::string address = qvx_test::ServeOnOwnAddress([&](const std::string& at) {
        errors.clear();
        demo = ServeSpotBaseDemo(loop, at, kPort, &errors);
        return demo.large && demo.long_ids;
    });
    ASSERT_FALSE(address.empty()) << errors;
    EXPECT_EQ(demo.large->Address(), address);
    EXPECT_EQ(demo.large->Port(), kPort);
    EXPECT_EQ(demo.long_ids->Address(), address);
    EXPECT_EQ(demo.long_ids->Port(), kPort + 1);
    // The catalogue is there from the start: the first added-ID list is empty.
    platform::UdpSocket station{loop};
    ASSERT_TRUE(station.Bind(qvx_test::NextUnitAddress(), 0));
    std::optional<platform::Datagram> got;
    station.OnDataArrival = [&](const platform::Datagram& d) { got = d; };
    station.SendTo(address, kPort, Bytes({'1', 0, 1, '1', 0, 0xC1, 0x4C, 0x02}));
    qvx_test::RunLoopUntil(loop, [&] { return got.has_value(); });
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->host.Text(), address);
    EXPECT_EQ(got->data.substr(5), Bytes({0xD0, 0x4C}));
}

}  // namespace
}  // namespace qvx
