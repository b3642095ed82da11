// A station on the manual clock whose router and tape deck are served by the device server itself
// (brindle, in this process, on the same loop): the station's router 2 ("Master") is brindle's
// router 1, a serial router speaking the Sony protocol on a pseudo-terminal (RouterSim), and, when
// asked, the station's deck 3 ("Deck 3") is brindle's deck 1, the tape-deck simulator on a second
// pseudo-terminal, and its deck 4 a deck brindle does not have. The router label lists are written into the station's folder by the label
// editor's own writer before the station starts, with a few icons in its ICONS folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device_server/device_server.h"
#include "device_server/device_server_settings.h"
#include "device_server/router_protocols.h"
#include "device_server/router_take_builders.h"
#include "device_server/serial_pump.h"
#include "device_server/station_service.h"
#include "devices/controller/controller_subsystem.h"
#include "devices/device_link_subsystem.h"
#include "tests/devices/router_lists_fixture.h"
#include "tests/station/test_station.h"
#include "tests/support/brindle_rig.h"
#include "tests/support/temp_folder.h"
#include "tools/router_sim.h"
#include "tools/tape_deck_sim.h"

namespace router_test {

class RouterDeckRig {
public:
    static constexpr int kRouter = 2;
    static constexpr int kDeck = 3;
    static constexpr int kUnknownDeck = 4;

    RouterDeckRig() { EXPECT_TRUE(router.Ok()); }
    ~RouterDeckRig() {
        t.st.reset();
        ds.reset();
    }

    // Brindle with the router (and the deck), then the station with `lists` in its folder.
    void Start(const qvx::RouterLabelTables& lists, bool with_deck = false, const std::string& more_ini = "") {
        if (with_deck) {
            deck = std::make_unique<qvx::TapeDeckSim>(t.loop);
            ASSERT_TRUE(deck->Ok());
            deck->InsertTape();
        }
        std::vector<qvx_test::BrindlePort> ports{{1, qvx_test::kBrindleRouter, router_protocol, router.DevicePath()}};
        if (deck) ports.push_back({2, qvx_test::kBrindleDeck, 1, deck->DevicePath()});
        ds.Start(t.loop, ports);
        Quiesce();
        const std::string port = std::to_string(ds.Port());

        EXPECT_TRUE(WriteListsAndIcons(t.home.path(), lists));

        t.extra_ini = "[RTR 1]\r\nRTR_Label=Studio\r\nRTR_IP_Address=\r\n"
                      "[RTR 2]\r\nRTR_Label=Master\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=127.0.0.1\r\nRTR_Port=" +
                      port + "\r\nRTR_Number=1\r\n[RTR 3]\r\nRTR_Label=Edit\r\nRTR_IP_Address=\r\n";
        // Deck 4 sits on the device server, which has no such deck; the station's other decks
        // have no device server here.
        for (int v = 1; v <= 16 && deck; ++v) {
            if (v == kDeck) continue;
            t.extra_ini += "[VTR " + std::to_string(v) + "]\r\nVTR_IP_Address=" +
                           (v == kUnknownDeck ? "127.0.0.1\r\nVTR_Port=" + port + "\r\nVTR_Number=4\r\n" : "\r\n");
        }
        if (deck)
            t.extra_ini += "[VTR 3]\r\nVTR_Label=Deck 3\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Port=" +
                           port + "\r\nVTR_Number=1\r\n";
        t.extra_ini += more_ini;
        t.Create();
        dl = &t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        knob = &t.st->AddSubsystem(std::make_unique<qvx::ExternalController>());
        t.st->Start();
        t.Advance(50);
    }

    // Logs the default administrator on and lets the login's layout restore finish (it closes
    // every view its layout does not hold open).
    void LogOn() {
        t.LoginAsAdmin();
        t.Advance(100);
    }
    // Moves the clock until the router has received `bytes` bytes (the device server paces its
    // serial writes by its own timers), at most `max_ms`.
    bool RouterReceives(size_t bytes, int max_ms = 300) {
        for (int i = 0; i < max_ms && router.Received().size() < bytes; ++i) Step(1);
        return router.Received().size() >= bytes;
    }
    // Moves the clock one millisecond at a time, both serial lines settled after each, as on real
    // lines: the device server's deck polls wait for the deck's answers.
    void Step(int ms) {
        for (int i = 0; i < ms; ++i) {
            t.Advance(1);
            Quiesce();
        }
    }
    // Waits (in real time, bounded) until every byte on the lines has reached its reader.
    void Quiesce() {
        std::vector<std::pair<int, qvx::PtyLine*>> lines{{1, &router.line()}};
        if (deck) lines.emplace_back(2, &deck->line());
        if (!ds.Quiesce(t.loop, lines)) ADD_FAILURE() << "a serial line did not settle";
    }

    // The activity-log lines that hold `text`.
    std::vector<std::string> LogLines(const std::string& text) {
        std::vector<std::string> lines;
        const std::string log = t.Log();
        size_t at = 0;
        while (at < log.size()) {
            size_t end = log.find('\n', at);
            if (end == std::string::npos) end = log.size();
            std::string line = log.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find(text) != std::string::npos) lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }

    station_test::TestStation t;
    qvx::RouterSim router{t.loop};
    int router_protocol = brindle::kProtocolSony;   // brindle's setting for the router (before Start)
    std::unique_ptr<qvx::TapeDeckSim> deck;
    qvx_test::BrindleServer ds{"brindle_router_panel"};
    qvx::DeviceLinkSubsystem* dl = nullptr;
    qvx::ExternalController* knob = nullptr;   // the controller whose state SelectActiveDevice writes
};

}  // namespace router_test
