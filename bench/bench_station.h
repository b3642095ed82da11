// A station for a benchmark, headless, on the manual clock: a home folder of its own under /tmp
// holding the QVX.INI given, message boxes answered with their default, no fixed ports. The
// benchmark adds the subsystems it measures, then starts it; the home goes when it is done.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/station.h"

namespace bench {

class BenchHome {
public:
    // `name` names the home folder; `qvx_ini` is the QVX.INI it starts with.
    BenchHome(const std::string& name, const std::string& qvx_ini) {
        std::string folder = "/tmp/qvx_" + name + "_XXXXXX";
        home = ::mkdtemp(folder.data());
        services.SetFolders(home.string(), (home / "logs").string());
        services.SetOnBox([](const platform::MessageBoxRequest& box) { return box.DefaultAnswer(); });
        std::ofstream(home / "QVX.INI", std::ios::binary) << qvx_ini;
        qvx::StationOptions options;
        options.hash_cost = qvx::PasswordHashCost::Minimum();
        options.ports = qvx::StationPorts{0, 0, 0, 0, 0};
        st = std::make_unique<qvx::Station>(loop, services, desktop, home.string(), options);
    }
    ~BenchHome() {
        st.reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    // Starts the station and lets its start-up timers run.
    void Start() {
        st->Start();
        clock.Advance(std::chrono::milliseconds(100));
    }

    std::filesystem::path home;
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    platform::TestServices services;
    platform::Desktop desktop;
    std::unique_ptr<qvx::Station> st;
};

}  // namespace bench
