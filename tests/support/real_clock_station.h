// A headless station on the real clock, in a folder of its own, for the end-to-end runs that drive
// simulated devices through an in-process device server (tests/support/brindle_rig.h). The test
// writes the station's sections, adds its subsystems and starts it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/station.h"
#include "tests/support/temp_folder.h"

namespace qvx_test {

struct RealClockStation {
    explicit RealClockStation(const std::string& folder_prefix) : st_home(folder_prefix) {}

    // Writes QVX.INI (network card 1 on loopback, `sections`, and no server channel with an
    // address) and makes the station, not started yet.
    void CreateStation(const std::string& sections) {
        std::string q = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n" + sections;
        for (int c = 0; c <= 96; ++c) q += "[SV " + std::to_string(c) + "]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        WriteBytes(st_home / "QVX.INI", q);
        qvx::StationOptions options;
        options.hash_cost = qvx::PasswordHashCost::Minimum();
        options.ports = qvx::StationPorts{0, 0, 0, 0, 0};
        options.com_ports = com_ports;
        st = std::make_unique<qvx::Station>(loop, st_services, st_desktop, st_home.str(), options);
    }

    // Runs the loop until the condition holds (at most `ms` of real time).
    bool RunUntil(const std::function<bool()>& done, int ms = 5000) {
        const int64_t end = clock.NowMs() + ms;
        while (!done() && clock.NowMs() < end) loop.RunOnce(2);
        return done();
    }

    platform::RealClock clock;
    platform::EventLoop loop{clock};
    TempFolder st_home;
    platform::TestServices st_services{st_home.str(), (st_home / "logs").string()};
    platform::Desktop st_desktop;
    std::unique_ptr<qvx::Station> st;
    std::function<std::string(int port)> com_ports;   // COM port number -> device path (serial tests)
};

}  // namespace qvx_test
