// A station with the device link on a manual clock, an Administrator logged on, and a loopback
// socket standing in for the device server; the tape-deck and router settings dialogs opened as
// the Settings menu opens them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/device_link_protocol.h"
#include "devices/deck/vtr_settings_dialog.h"
#include "devices/controller/controller_subsystem.h"
#include "devices/device_link_subsystem.h"
#include "device_link/device_roles.h"
#include "devices/router/router_settings_dialog.h"
#include "platform/udp_socket.h"
#include "station/dialog_windows.h"
#include "tests/station/test_station.h"

namespace device_settings_test {

// What the station tells a user who is not an Administrator when they open a settings dialog.
inline const char* const kRefusal =
    "You currently do not have the privilege to perform this function.  Contact your administrator.";

class SettingsStation {
public:
    // `before_start` writes what the station reads at its start (its users, say).
    explicit SettingsStation(std::string extra_ini = "", bool log_in = true,
                             const std::function<void(station_test::TestStation&)>& before_start = nullptr) {
        EXPECT_TRUE(server.Bind("127.0.0.1", 0).ok());
        server.OnDataArrival = [this](const platform::Datagram& d) { got.push_back(d.data); };
        t.extra_ini = std::move(extra_ini);
        if (before_start) before_start(t);
        t.Create();
        dl = &t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        knob = &t.st->AddSubsystem(std::make_unique<qvx::ExternalController>());
        // Counts the VTR panels' refreshes and passes each on to them.
        panels_told.panels = t.st->roles().Find<qvx::VtrSettingsFollowers>();
        panels_told.count = &vtr_settings_saved;
        t.st->roles().Register<qvx::VtrSettingsFollowers>(panels_told);
        t.Start();
        if (log_in) t.LoginAsAdmin();
        t.Advance(100);   // the user's layout restore, one window a tick
    }

    qvx::frmSetVTR& OpenVtr() {
        t.w().menuSetVTR.Click();
        auto* w = dynamic_cast<qvx::frmSetVTR*>(t.st->dialogs().Window(qvx::DialogId::SetVTR));
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(t.st->dialogs().IsOpen(qvx::DialogId::SetVTR));
        return *w;
    }
    qvx::frmSetRTR& OpenRtr() {
        t.w().menuSetRTR.Click();
        auto* w = dynamic_cast<qvx::frmSetRTR*>(t.st->dialogs().Window(qvx::DialogId::SetRTR));
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(t.st->dialogs().IsOpen(qvx::DialogId::SetRTR));
        return *w;
    }
    bool VtrOpen() const { return t.st->dialogs().IsOpen(qvx::DialogId::SetVTR); }
    bool RtrOpen() const { return t.st->dialogs().IsOpen(qvx::DialogId::SetRTR); }

    std::string ServerPort() const { return std::to_string(server.LocalPort()); }

    // The "key=value" lines of one section of QVX.INI as it stands on disk, in file order.
    std::vector<std::string> Section(const std::string& name) {
        const std::string file = station_test::ReadFile(t.home / "QVX.INI");
        std::vector<std::string> lines;
        const std::string header = "[" + name + "]\r\n";
        size_t at = file.find(header);
        if (at == std::string::npos) return lines;
        at += header.size();
        while (at < file.size() && file[at] != '[') {
            const size_t end = file.find("\r\n", at);
            const std::string line = file.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!line.empty()) lines.push_back(line);
            if (end == std::string::npos) break;
            at = end + 2;
        }
        return lines;
    }

    // The datagrams the stand-in device server received, split into header and payload.
    std::vector<qvx::DeviceServerDatagram> Received() const {
        std::vector<qvx::DeviceServerDatagram> v;
        for (const std::string& d : got)
            if (auto p = qvx::ParseDeviceServerDatagram(d)) v.push_back(*p);
        return v;
    }

    station_test::TestStation t;
    platform::UdpSocket server{t.loop};
    std::vector<std::string> got;
    qvx::DeviceLinkSubsystem* dl = nullptr;
    qvx::ExternalController* knob = nullptr;   // the controller whose state SelectActiveDevice writes
    int vtr_settings_saved = 0;   // times the VTR panels were told the settings were saved

private:
    struct CountingFollowers : qvx::VtrSettingsFollowers {
        qvx::VtrSettingsFollowers* panels = nullptr;
        int* count = nullptr;
        void VtrSettingsSaved() override {
            ++*count;
            if (panels) panels->VtrSettingsSaved();
        }
    } panels_told;
};

}  // namespace device_settings_test
