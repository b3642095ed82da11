// A device server on a manual clock in a fresh program folder, with tape decks and routers
// simulated on pseudo-terminals and a fake station on loopback. Time moves only by Step(), one
// millisecond at a time; after each millisecond the fixture waits (in real time, bounded) until
// every byte written to a serial line has reached the other end, so a deck's answer arrives in
// the same millisecond as on a real line within its 9 ms.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/device_link_protocol.h"
#include "device_server/device_server.h"
#include "device_server/main_window.h"
#include "device_server/router_take_builders.h"
#include "device_server/serial_pump.h"
#include "device_server/station_service.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "platform/udp_socket.h"
#include "tests/support/real_time_wait.h"
#include "tests/support/temp_folder.h"
#include "tools/router_sim.h"
#include "tools/tape_deck_sim.h"
#include "tests/support/byte_text.h"

namespace brindle_test {

using namespace std::chrono_literals;

// A station on loopback: sends device-link datagrams and keeps every answer.
struct FakeStation {
    explicit FakeStation(platform::EventLoop& loop) : socket(loop) {
        socket.Bind("127.0.0.1", 0);
        socket.OnDataArrival = [this](const platform::Datagram& d) { answers.push_back(d.data); };
    }
    platform::UdpSocket socket;
    std::vector<std::string> answers;
    int sequence = 0;

    // The datagram of a request: header then payload.
    std::string Datagram(uint8_t equipment, uint8_t id, std::string_view payload, uint8_t tag = 0) {
        qvx::DeviceServerHeader h;
        h.request_tag = tag;
        h.station_device = id;
        sequence = (sequence + 1) % 10;
        h.sequence = static_cast<uint8_t>('0' + sequence);
        h.equipment = equipment;
        h.device_id = id;
        return qvx::BuildDeviceServerHeader(h) + std::string(payload);
    }
};

// The device server's protocol table with the builder of each of `positions` replaced by `build`
// (null: that protocol is not built in), for DeviceServer::UseRouterTakes.
inline brindle::RouterTakeTable RouterTakesWith(std::initializer_list<int> positions, brindle::RouterTakeBuilder build) {
    brindle::RouterTakeTable table = brindle::kRouterTakeTable;
    for (int p : positions) table[static_cast<size_t>(p - 1)].build = build;
    return table;
}

struct TestDeviceServer {
    qvx_test::TempFolder home{"brindle_test"};
    platform::ManualClock clock{platform::LocalDateTime{2026, 3, 14, 10, 0, 0, 0, 6}};
    platform::EventLoop loop{clock};
    platform::TestServices services;
    platform::Desktop desktop;
    std::map<int, std::string> com_paths;
    std::map<int, qvx::TapeDeckSim*> decks;      // by COM port
    std::map<int, qvx::RouterSim*> routers;      // by COM port
    std::vector<std::unique_ptr<qvx::TapeDeckSim>> deck_store;
    std::vector<std::unique_ptr<qvx::RouterSim>> router_store;
    std::string ini = "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=0\r\n";
    std::unique_ptr<brindle::DeviceServer> ds;
    FakeStation station{loop};

    TestDeviceServer() {
        services.SetFolders(home.str(), home.str());
        // Every COM port of the defaults is switched off; tests enable the ones they use.
        for (int n = 1; n <= brindle::kComPorts; ++n) Section(n, "Port_Enable=0\r\n");
    }
    ~TestDeviceServer() {
        ds.reset();
        for (auto& d : deck_store) d.reset();
    }

    // The keys of a COM port's section (the first key of a name wins, so a section is replaced).
    void Section(int com, const std::string& lines) { extra[com] = lines; }
    std::map<int, std::string> extra;

    qvx::TapeDeckSim& AddDeck(int com, int vtr_id) {
        deck_store.push_back(std::make_unique<qvx::TapeDeckSim>(loop));
        qvx::TapeDeckSim& d = *deck_store.back();
        EXPECT_TRUE(d.Ok());
        com_paths[com] = d.DevicePath();
        decks[com] = &d;
        Section(com, "Port_Enable=1\r\nDevice_Type=1\r\nID_Number=" + std::to_string(vtr_id) + "\r\nProtocol=1\r\n");
        return d;
    }
    qvx::RouterSim& AddRouter(int com, int router_id, int protocol) {
        router_store.push_back(std::make_unique<qvx::RouterSim>(loop));
        qvx::RouterSim& r = *router_store.back();
        EXPECT_TRUE(r.Ok());
        com_paths[com] = r.DevicePath();
        routers[com] = &r;
        Section(com, "Port_Enable=1\r\nDevice_Type=2\r\nID_Number=" + std::to_string(router_id) +
                         "\r\nProtocol=" + std::to_string(protocol) + "\r\n");
        return r;
    }

    void WriteIni() {
        std::string text = ini;
        for (const auto& [com, lines] : extra) text += "[Com_Port_" + std::to_string(com) + "]\r\n" + lines;
        std::ofstream(home / brindle::kSettingsFileName, std::ios::binary) << text;
    }

    // Builds the device server (its windows are not shown).
    void Create() {
        WriteIni();
        brindle::DeviceServerOptions o;
        auto paths = com_paths;
        o.com_ports = [paths](int n) {
            const auto it = paths.find(n);
            return it == paths.end() ? std::string("/dev/brindle-test-no-port") : it->second;
        };
        ds = std::make_unique<brindle::DeviceServer>(loop, services, desktop, home.str(), o);
    }
    // Builds it and runs the start-up (the main window's Load).
    void Start() {
        Create();
        ds->Start();
        Quiesce();
    }

    int StationPort() { return ds->service().ws(1).LocalPort(); }
    // Today's device server log.
    std::string Log() { return qvx_test::ReadBytes(ds->log().FilePath(clock.LocalNow())); }

    // Waits until every byte on every serial line has reached its reader (real time, bounded).
    void Quiesce() {
        loop.RunOnce(0);
        const bool settled = qvx_test::RunLoopUntil(loop, [&] {
            for (auto& [com, d] : decks)
                if (!LineSettled(com, d->line())) return false;
            for (auto& [com, r] : routers)
                if (!LineSettled(com, r->line())) return false;
            return true;
        });
        if (!settled) ADD_FAILURE() << "a serial line did not settle";
    }
    bool LineSettled(int com, qvx::PtyLine& line) {
        brindle::SerialPump& p = ds->pump();
        if (!p.comPORT(com).PortOpen()) return true;
        const uint64_t waiting = static_cast<uint64_t>(p.comPORT(com).InBufferCount());
        if (const auto it = restarted_at_opening.find(com); it != restarted_at_opening.end()) {
            // A line that took over the port's name: it carries what went since the port opened
            // it, and nothing while the port is still open on the line before it.
            if (p.comPORT(com).Openings() == it->second) return line.BytesReceived() == 0 && line.BytesSent() == 0;
            return p.BytesWrittenSinceOpen(com) == line.BytesReceived() &&
                   line.BytesSent() == p.BytesReadSinceOpen(com) + waiting;
        }
        return p.BytesWritten(com) == line.BytesReceived() && line.BytesSent() == p.BytesRead(com) + waiting;
    }

    // A deck whose COM port opens it by a fixed name (a link in the program folder), as a port
    // names a device that may go away and come back.
    std::string LinkOf(int com) { return (home / ("com" + std::to_string(com))).string(); }
    qvx::TapeDeckSim& AddLinkedDeck(int com, int vtr_id) {
        qvx::TapeDeckSim& d = AddDeck(com, vtr_id);
        EXPECT_TRUE(d.line().LinkAs(LinkOf(com)));
        com_paths[com] = LinkOf(com);
        return d;
    }
    // The deck's simulator ends: its line hangs up and its link goes.
    void EndDeck(int com) {
        const auto it = decks.find(com);
        if (it == decks.end()) return;
        const qvx::TapeDeckSim* d = it->second;
        decks.erase(it);
        std::erase_if(deck_store, [d](const auto& p) { return p.get() == d; });
    }
    // A new simulator takes the name of COM `com`'s line, to be found when the port opens again
    // (the one before, if still there, runs on unnamed).
    qvx::TapeDeckSim& RestartDeck(int com) {
        deck_store.push_back(std::make_unique<qvx::TapeDeckSim>(loop));
        qvx::TapeDeckSim& d = *deck_store.back();
        EXPECT_TRUE(d.Ok());
        EXPECT_TRUE(d.line().LinkAs(LinkOf(com)));
        decks[com] = &d;
        restarted_at_opening[com] = ds->pump().comPORT(com).Openings();
        return d;
    }
    // The same for a router on COM `com`.
    qvx::RouterSim& AddLinkedRouter(int com, int router_id, int protocol) {
        qvx::RouterSim& r = AddRouter(com, router_id, protocol);
        EXPECT_TRUE(r.line().LinkAs(LinkOf(com)));
        com_paths[com] = LinkOf(com);
        return r;
    }
    void EndRouter(int com) {
        const auto it = routers.find(com);
        if (it == routers.end()) return;
        const qvx::RouterSim* r = it->second;
        routers.erase(it);
        std::erase_if(router_store, [r](const auto& p) { return p.get() == r; });
    }
    qvx::RouterSim& RestartRouter(int com) {
        router_store.push_back(std::make_unique<qvx::RouterSim>(loop));
        qvx::RouterSim& r = *router_store.back();
        EXPECT_TRUE(r.Ok());
        EXPECT_TRUE(r.line().LinkAs(LinkOf(com)));
        routers[com] = &r;
        restarted_at_opening[com] = ds->pump().comPORT(com).Openings();
        return r;
    }
    std::map<int, uint64_t> restarted_at_opening;

    // Moves the clock on, one millisecond at a time, the lines settled after each.
    void Step(std::chrono::milliseconds d) {
        for (int64_t i = 0; i < d.count(); ++i) {
            clock.Advance(1ms);
            Quiesce();
        }
    }

    // Sends a request and returns its answer ("" when none came).
    std::string Ask(const std::string& datagram) {
        const size_t before = station.answers.size();
        station.socket.SendTo("127.0.0.1", StationPort(), datagram);
        for (int i = 0; i < 200 && station.answers.size() == before; ++i) loop.RunOnce(i < 5 ? 0 : 1);
        Quiesce();
        return station.answers.size() > before ? station.answers.back() : std::string();
    }
};

using qvx_test::Bytes;

inline std::string Hex(std::string_view s) {
    std::string out;
    char buf[4];
    for (char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned>(static_cast<uint8_t>(c)));
        out += buf;
    }
    return out;
}

// The deck's idle polls and a play command, as the device server writes them.
inline const std::string kStatusSense = Bytes({0x61, 0x20, 0x06, 0x87});
inline const std::string kTimeSense = Bytes({0x61, 0x0c, 0x03, 0x70});
inline const std::string kPlay = Bytes({0x20, 0x01, 0x21});

// Runs the loop in real time (the clock stands) until the condition holds; bounded.
template <class Pred>
bool Until(TestDeviceServer& t, Pred pred) {
    return qvx_test::RunLoopUntil(t.loop, pred);
}

}  // namespace brindle_test
