// The device server a station datagram meets in the fuzz target, started as the program starts
// it: Brindle.INI written to a folder of its own and read by the start-up, so that the settings
// are in force and every path of an answer is open to a datagram. Four such servers (sites) run
// side by side on one manual clock, because one has only 16 router IDs and the protocols and
// refusals are more:
//
// - VTR IDs 1..8 on COM ports 1..8, each on a pseudo-terminal that nobody answers (a deck that
//   takes commands); VTR IDs 9..16 on no port.
// - Router IDs 1..8 on network devices 1..8, UDP routers at a loopback socket of the site's own
//   that counts what arrives; router IDs 9..16 on no port. Site 0 carries protocols 1..8, site 1 9..16, site 2
//   17..21, protocol 0, and two positions no router has; site 3 the positions of the first
//   sites again, through a table of stand-in builders (a take built short or empty, a protocol
//   not built into the server).
//
// An input: byte 0 says which deck's cache the datagram meets and how many bytes of its replies
// follow (ID 1 + b % 16, b % 16 bytes); byte 1 is the site (bits 0-1), the deck not responding
// (bit 2), the deck's line hanging up before the datagram (bit 3), and every queue emptied first
// (bit 4); then the cache bytes; the rest is the datagram.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "device_server/device_server.h"
#include "device_server/router_take_builders.h"
#include "device_server/serial_pump.h"
#include "device_server/station_service.h"
#include "device_server/vtr_cache.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "platform/udp_socket.h"

namespace fuzz_input {

inline constexpr int kSites = 4;
inline constexpr int kServedDecks = 8;     // VTR IDs 1..8 have a port
inline constexpr int kServedRouters = 8;   // router IDs 1..8 have a network device
inline constexpr uint8_t kSiteBits = 0x03;
inline constexpr uint8_t kDeckNotResponding = 0x04;
inline constexpr uint8_t kDeckHangsUp = 0x08;
inline constexpr uint8_t kQueuesEmptied = 0x10;
inline constexpr std::chrono::milliseconds kBetweenDatagrams{5};

// The router protocol positions of each site's router IDs 1..8: every position a router may
// have, 0 (no protocol: refused as unserved), and positions past the table (nothing is sent).
inline constexpr std::array<std::array<int16_t, kServedRouters>, kSites> kSiteProtocols{{
    {1, 2, 3, 4, 5, 6, 7, 8},
    {9, 10, 11, 12, 13, 14, 15, 16},
    {17, 18, 19, 20, 21, 0, 22, 300},
    {1, 3, 4, 7, 13, 17, 18, 5},
}};

// A pseudo-terminal: the master end stays with the harness, the port opens the other by name.
struct Pty {
    int master = -1;
    std::string path;
    bool Open() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        const char* name = ptsname(master);
        if (name == nullptr) return false;
        path = name;
        return true;
    }
    void Close() {
        if (master >= 0) ::close(master);
        master = -1;
    }
    // What the device server wrote, read and dropped (a deck that takes every command).
    void Drain() const {
        char buf[512];
        while (master >= 0 && ::read(master, buf, sizeof buf) > 0) {
        }
    }
};

// The datagram of an input (the bytes after its two leading bytes and its cache bytes).
inline std::string_view DatagramOf(std::string_view in) {
    if (in.size() < 2) return in;
    return in.substr(2 + std::min<size_t>(static_cast<uint8_t>(in[0]) % 16, in.size() - 2));
}

struct Site {
    explicit Site(platform::EventLoop& loop) : routers(loop) {}
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;
    std::filesystem::path home;
    platform::UdpSocket routers;   // where the site's network routers are
    int takes_arrived = 0;
    std::array<Pty, kServedDecks + 1> decks;   // by COM port 1..8
    std::unique_ptr<brindle::DeviceServer> ds;
    brindle::RouterTakeTable takes = brindle::kRouterTakeTable;
};

struct World {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    // No such folder: the log's lines are lost, as for a log that cannot be written.
    platform::TestServices services{"/nonexistent/brindle-fuzz", "/nonexistent/brindle-fuzz"};
    platform::Desktop desktop;
    std::array<std::unique_ptr<Site>, kSites> sites;

    World() {
        for (int n = 0; n < kSites; ++n) SetUp(n);
        UseStandIns(sites[3]->takes);
        sites[3]->ds->UseRouterTakes(sites[3]->takes);
    }
    ~World() {
        for (auto& s : sites) {
            s->ds.reset();
            for (Pty& p : s->decks) p.Close();
        }
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The answer of the site the input names to the input's datagram ("" for none).
    std::string Answer(std::string_view in) {
        if (in.size() < 2) return sites[0]->ds->service().Answer(in);
        const uint8_t b = static_cast<uint8_t>(in[0]);
        const uint8_t flags = static_cast<uint8_t>(in[1]);
        Site& site = *sites[flags & kSiteBits];
        brindle::DeviceServer& ds = *site.ds;
        if (flags & kQueuesEmptied) EmptyQueues(site);
        const int id = 1 + b % 16;
        const size_t n = std::min<size_t>(b % 16, in.size() - 2);
        brindle::VTRCache& c = ds.VTRCaches(id);
        c.StatusReply.clear();
        c.TimeReply.clear();
        for (const std::string& block : brindle::SplitVtrBlocks(in.substr(2, n))) brindle::AcceptVtrReply(c, block, 0);
        c.NotResponding = (flags & kDeckNotResponding) != 0;
        const bool hang_up = (flags & kDeckHangsUp) != 0 && id <= kServedDecks;
        if (hang_up) HangUp(site, id);
        const std::string answer = ds.service().Answer(DatagramOf(in));
        if (hang_up) ReplaceLine(site, id);
        // A few passes of the pumps: the take goes on to its router, the deck gets its command or
        // its next poll.
        clock.Advance(kBetweenDatagrams);
        for (size_t k = 1; k <= kServedDecks; ++k) site.decks[k].Drain();
        return answer;
    }

    brindle::DeviceServer& Server(int site) { return *sites[static_cast<size_t>(site)]->ds; }
    // How many takes the site's network routers have been sent.
    int TakesArrived(int site) const { return sites[static_cast<size_t>(site)]->takes_arrived; }

private:
    void SetUp(int n) {
        sites[static_cast<size_t>(n)] = std::make_unique<Site>(loop);
        Site& site = *sites[static_cast<size_t>(n)];
        if (!site.routers.Bind("127.0.0.1", 0)) std::abort();
        site.routers.OnDataArrival = [&site](const platform::Datagram&) { ++site.takes_arrived; };
        const std::string router_port = std::to_string(site.routers.LocalPort());
        char folder[] = "/tmp/brindle-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr) std::abort();
        site.home = folder;
        std::string ini = "[Network_Settings]\r\nCard_1_IP=\r\n";
        for (int com = 1; com <= brindle::kComPorts; ++com) {
            ini += "[Com_Port_" + std::to_string(com) + "]\r\n";
            if (com > kServedDecks) {
                ini += "Port_Enable=0\r\n";
                continue;
            }
            if (!site.decks[static_cast<size_t>(com)].Open()) std::abort();
            ini += "Port_Enable=1\r\nDevice_Type=1\r\nID_Number=" + std::to_string(com) + "\r\nProtocol=1\r\n";
        }
        for (int d = 1; d <= kServedRouters; ++d)
            ini += "[Network_Port_" + std::to_string(d) + "]\r\nPort_Enable=1\r\nIP_Address=127.0.0.1\r\nIP_Port=" + router_port +
                   "\r\nPort_Type=1\r\nDevice_Type=2\r\nID_Number=" + std::to_string(d) + "\r\nProtocol=" +
                   std::to_string(kSiteProtocols[static_cast<size_t>(n)][static_cast<size_t>(d - 1)]) + "\r\n";
        std::ofstream(site.home / brindle::kSettingsFileName, std::ios::binary) << ini;
        brindle::DeviceServerOptions o;
        o.com_ports = [&site](int port) {
            return port >= 1 && port <= kServedDecks ? site.decks[static_cast<size_t>(port)].path
                                                     : std::string("/nonexistent/brindle-fuzz-port");
        };
        site.ds = std::make_unique<brindle::DeviceServer>(loop, services, desktop, site.home.string(), o);
        site.ds->StartUp();
        if (!site.ds->ErrorText.empty()) std::abort();
        for (int com = 1; com <= kServedDecks; ++com)
            if (!site.ds->pump().comPORT(com).PortOpen()) std::abort();
        // The settings are read and in force: the folder goes, and with it the log's lines, which
        // millions of inputs would otherwise pile up on the disk.
        std::error_code ec;
        std::filesystem::remove_all(site.home, ec);
    }

    // A few builders replaced by stand-ins: a take built short, whole or empty, one per level, and
    // a protocol that is not built into the server.
    static void UseStandIns(brindle::RouterTakeTable& takes) {
        const auto with = [&takes](std::initializer_list<int> positions, brindle::RouterTakeBuilder build) {
            for (int p : positions) takes[static_cast<size_t>(p - 1)].build = build;
        };
        with({brindle::kProtocolTarsel}, [](std::string_view t, brindle::RouterTakeForm, int, std::string*) {
            return std::string(t.substr(0, 5));
        });
        with({brindle::kProtocolUtah, brindle::kProtocolUtahZeroBased},
             [](std::string_view t, brindle::RouterTakeForm, int, std::string*) { return std::string(t); });
        with({brindle::kProtocolProBelMatrix1, brindle::kProtocolProBelMatrix0},
             [](std::string_view, brindle::RouterTakeForm f, int l, std::string*) {
                 return std::string(1, static_cast<char>((f == brindle::RouterTakeForm::Matrix1 ? 1 : 0) + l));
             });
        with({brindle::kProtocolGvg7000, brindle::kProtocolGvgNative},
             [](std::string_view, brindle::RouterTakeForm, int, std::string*) { return std::string(); });
        with({brindle::kProtocolSony}, nullptr);
    }

    static void EmptyQueues(Site& site) {
        for (int id = 0; id <= brindle::kDeviceIds; ++id) {
            site.ds->VTRQueue(id).Clear();
            site.ds->RouterQueue(id).Clear();
        }
    }

    // The deck's line hangs up while its port is idle, so that the datagram's command is the next
    // thing written to it: the deck's polls are held off and its last poll's reply wait passes.
    void HangUp(Site& site, int com) {
        site.ds->VTRCaches(com).PollHoldOff = 1000;
        for (int i = 0; i < 200 && site.ds->pump().Busy(com); ++i) clock.Advance(std::chrono::milliseconds(1));
        site.decks[static_cast<size_t>(com)].Close();
    }

    // The deck's line is back on a new pseudo-terminal, and its port open on it again once the
    // pump's first wait before reopening has passed.
    void ReplaceLine(Site& site, int com) {
        if (!site.decks[static_cast<size_t>(com)].Open()) std::abort();
        for (int i = 0; i <= brindle::SerialPump::kFirstReopenMs && !site.ds->pump().comPORT(com).PortOpen(); i += 100)
            clock.Advance(std::chrono::milliseconds(100));
    }
};

}  // namespace fuzz_input
