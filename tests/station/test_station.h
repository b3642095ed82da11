// A station on a manual clock with scripted message boxes, in a fresh program folder. The
// station's ports are 0 (any free port) so that test programs running side by side never meet;
// its network card is 127.0.0.1 unless a test names another.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/main_window.h"
#include "station/station.h"
#include "tests/support/temp_folder.h"

namespace station_test {

class TempFolder : public qvx_test::TempFolder {
public:
    TempFolder() : qvx_test::TempFolder("qvx_station_test") {}
};

inline std::string ReadFile(const std::filesystem::path& p) { return qvx_test::ReadBytes(p); }
inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) { qvx_test::WriteBytes(p, bytes); }

class TestStation {
public:
    explicit TestStation(std::string card = "127.0.0.1")
        : services(home.path().string(), (home / "logs").string()) {
        services.SetOnUnscripted([this](const platform::MessageBoxRequest& box) {
            if (fail_unscripted) ADD_FAILURE() << "unscripted message box: " << box.text;
        });
        qvx_ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=" + card + "\r\n";
    }
    ~TestStation() { st.reset(); }

    // Writes QVX.INI (the network card line first, then the test's own sections) and builds the
    // station without opening its window.
    void Create() {
        if (st) return;
        // Every channel the test does not set itself has no server: a station's default
        // settings name real server addresses, and tests never send off this machine.
        std::string no_servers;
        for (int c = 0; c <= 96; ++c)
            no_servers += "[SV " + std::to_string(c) + "]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        WriteFile(home / "QVX.INI", qvx_ini + extra_ini + no_servers);
        qvx::StationOptions options;
        options.hash_cost = qvx::PasswordHashCost::Minimum();
        options.ports = qvx::StationPorts{0, 0, 0, 0, 0};
        options.com_ports = com_ports;
        st = std::make_unique<qvx::Station>(loop, services, desktop, home.path().string(), options);
        st->OnEnded = [this] { ended = true; };
    }
    // Builds the station and opens its main window (the start-up runs).
    void Start() {
        Create();
        st->Start();
    }

    qvx::MDIMain& w() { return st->main_window(); }
    void Advance(int ms) { clock.Advance(std::chrono::milliseconds(ms)); }
    // Runs the station in 5 ms steps until `done` holds (at most about a second of real time):
    // a pseudo-terminal hands a peer's bytes over in the kernel's own time.
    template <class F>
    bool SettleUntil(F done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Advance(5);
        }
        return done();
    }

    // Turns of the station's loop, its clock standing still, until every INI rewrite asked beside
    // the loop (a settings Apply's QVX.INI among them) is written and its outcome handed back to
    // the loop, where the steps after the save run.
    void RunUntilIniWritten() {
        for (int i = 0; i < 20000 && st && st->ini_writes().Running(); ++i) {
            Advance(0);
            if (st->ini_writes().Running()) std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
    }

    // The activity log of the day.
    std::string Log() {
        std::string all;
        if (!std::filesystem::exists(home / "logs")) return all;
        for (const auto& e : std::filesystem::directory_iterator(home / "logs")) all += ReadFile(e.path());
        return all;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> v;
        for (const auto& b : services.Boxes()) v.push_back(b.box.text);
        return v;
    }
    // Logs the default user of a fresh station (LOCAL.INI's, "admin" / "admin") on.
    void LoginAsAdmin() { Login("admin", "admin"); }
    void Login(const std::string& name, const std::string& password);

    TempFolder home;
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    platform::TestServices services;
    platform::Desktop desktop;
    std::string qvx_ini;
    std::string extra_ini;
    std::unique_ptr<qvx::Station> st;
    bool ended = false;
    bool fail_unscripted = true;
    std::function<std::string(int)> com_ports;
};

}  // namespace station_test
