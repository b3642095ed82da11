// A station on the manual clock with the device link and its tape-deck panels. Deck 3 ("Deck 3",
// device ID 1) is served by a small device server on loopback that plays the deck itself: it
// answers status and time requests from a deck state the tests can set, takes play, stop,
// record, standby and cue-up commands into that state (its time code runs at 25 frames a second
// while it plays or records) and acknowledges everything else. It keeps every command block it
// was sent, polls left out.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "core/device_link_protocol.h"
#include "core/timecode.h"
#include "devices/deck/vtr_panel.h"
#include "devices/deck/vtr_panels.h"
#include "devices/controller/controller_subsystem.h"
#include "devices/device_link_subsystem.h"
#include "platform/udp_socket.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/byte_text.h"
#include "tools/search_knob_sim.h"

namespace vtr_test {

using qvx_test::Bytes;
using qvx_test::Hex;

struct FakeDeckServer {
    explicit FakeDeckServer(platform::EventLoop& loop) : loop(loop), socket(loop) {
        EXPECT_TRUE(socket.Bind("127.0.0.1", 0).ok());
        socket.OnDataArrival = [this](const platform::Datagram& d) { OnDatagram(d); };
    }

    int64_t Frames() const {
        if (!moving) return frames;
        return frames + (loop.NowMs() - since_ms) * 25 / 1000;
    }
    void SetMoving(bool on) {
        frames = Frames();
        since_ms = loop.NowMs();
        moving = on;
    }
    std::string StatusBytes() const {
        std::string s(11, '\0');
        s[0] = static_cast<char>((local ? 0x01 : 0) | (tape_out ? 0x20 : 0));
        s[1] = static_cast<char>((play ? 0x01 : 0) | (record ? 0x02 : 0) | (stop ? 0x20 : 0) | (standby ? 0x80 : 0));
        s[2] = static_cast<char>((still ? 0x02 : 0) | (var ? 0x08 : 0) | (jog ? 0x10 : 0) | (shuttle ? 0x20 : 0) | 0x80);
        return s;
    }
    void Apply(const std::string& block) {
        const std::string b2 = block.substr(0, 2);
        const auto set = [&](bool p, bool r, bool s) {
            play = p;
            record = r;
            stop = s;
            still = false;
            SetMoving(p || r);
        };
        if (b2 == Bytes({0x20, 0x01})) set(true, false, false);
        else if (b2 == Bytes({0x20, 0x02})) set(false, true, false);
        else if (b2 == Bytes({0x20, 0x00})) set(false, false, true);
        else if (b2 == Bytes({0x20, 0x04})) standby = false;
        else if (b2 == Bytes({0x20, 0x05})) standby = true;
        else if (b2 == Bytes({0x24, 0x31}) && block.size() >= 6) {
            SetMoving(false);
            const auto* p = reinterpret_cast<const uint8_t*>(block.data() + 2);
            frames = qvx::TimecodeToFrames(qvx::VideoStandard::Pal, qvx::BcdToTimecode(std::span<const uint8_t>(p, 4)));
            play = record = false;
            stop = true;
        }
    }
    void OnDatagram(const platform::Datagram& d) {
        const auto dg = qvx::ParseDeviceServerDatagram(d.data);
        if (!dg) return;
        const std::string& p = dg->payload;
        std::string answer = dg->header_bytes;
        if (p == std::string(qvx::kStatusSenseRequest)) {
            ++status_polls;
            if (silent) return;
            answer += Bytes({0x7B, 0x20}) + StatusBytes();
        } else if (p == std::string(qvx::kTimeSenseRequest)) {
            if (silent) return;
            if (no_time) {
                answer += std::string(qvx::kNoTimeReply);
            } else if (short_time) {
                answer += Bytes({0x74, 0x04, 0x00});   // the time field cut short
            } else {
                const qvx::TimecodeText tc = qvx::FramesToTimecode(qvx::VideoStandard::Pal, Frames());
                const qvx::TimecodeBcd bcd = qvx::TimecodeToBcd(tc, false);
                answer += Bytes({0x74, 0x04, bcd[0], bcd[1], bcd[2], bcd[3]});
            }
        } else {
            // A resend of the datagram just taken is the same command, not a new one.
            if (d.data != last_command) {
                blocks.push_back("VTR " + std::to_string(static_cast<uint8_t>(d.data[2])) + ": " + Hex(p));
                Apply(p);
            }
            last_command = d.data;
            if (silent) return;
            answer += std::string(qvx::kDeviceServerAck);
        }
        (void)socket.SendTo(d.host, d.port, answer);
    }
    // The command blocks since the last call ("VTR 3: 20 01 21").
    std::vector<std::string> Blocks() {
        std::vector<std::string> b;
        b.swap(blocks);
        return b;
    }

    platform::EventLoop& loop;
    platform::UdpSocket socket;
    std::vector<std::string> blocks;
    std::string last_command;
    int status_polls = 0;
    bool silent = false, no_time = false, short_time = false;
    bool play = false, record = false, stop = true, standby = true, still = false;
    bool jog = false, var = false, shuttle = false, local = false, tape_out = false;
    bool moving = false;
    int64_t frames = 10LL * 3600 * 25;   // 10:00:00:00
    int64_t since_ms = 0;
};

struct VtrStation {
    // `deck3_keys`: further keys of deck 3's section ("VTR_Key_Lock=1\r\n"); `controller`: the
    // external controller's simulator on COM 1 (`pad`).
    explicit VtrStation(const std::string& deck3_keys = "", bool controller = false) {
        const std::string port = std::to_string(server.socket.LocalPort());
        std::string ini;
        for (int v = 1; v <= 16; ++v) {
            ini += "[VTR " + std::to_string(v) + "]\r\nVTR_Label=Deck " + std::to_string(v) +
                   "\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Number=1\r\nVTR_Port=" +
                   (v == 3 ? port + "\r\n" + deck3_keys : std::string("9\r\n"));
        }
        std::string general = "[General_Settings]\r\nVideo_Standard=PAL\r\n";
        if (controller) {
            pad = std::make_unique<qvx::SearchKnobSim>(t.loop, 1);
            t.com_ports = [this](int n) { return n == 1 ? pad->DevicePath() : std::string(); };
            general += "Search_Knob_Enabled=1\r\nSearch_Knob_Com_Port=1\r\nSearch_Knob_Type=1\r\n";
        }
        t.extra_ini = general + ini;
        t.Create();
        dl = &t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        knob = &t.st->AddSubsystem(std::make_unique<qvx::ExternalController>());
        t.Start();
        t.LoginAsAdmin();
        t.Advance(100);
    }

    qvx::VtrPanels& panels() { return dl->vtr_panels(); }
    // A panel opened from the View menu, switched to `deck`, with its first replies in.
    qvx::frmVTR* Open(int deck = 3) {
        const int view = t.st->views().OpenNewView(qvx::ViewKindId::VtrView);
        if (view == 0) return nullptr;
        t.Advance(5);
        qvx::frmVTR* p = panels().Panel(view);
        if (p && deck != p->Deck()) p->cmbCH.UserSelect(deck - 1);
        t.Advance(300);
        (void)server.Blocks();
        return p;
    }

    station_test::TestStation t;
    FakeDeckServer server{t.loop};
    qvx::DeviceLinkSubsystem* dl = nullptr;
    qvx::ExternalController* knob = nullptr;   // the controller whose state SelectActiveDevice writes
    std::unique_ptr<qvx::SearchKnobSim> pad;

    template <class F>
    bool SettleUntil(F done) {
        return t.SettleUntil(done);
    }
};

}  // namespace vtr_test
