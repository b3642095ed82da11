// A station with the processing amplifiers on a manual clock, unit 1 served by the processing-
// amplifier simulator on a loopback address of the test's own (port 4750, as the units are
// delivered) and an operator logged on as Administrator.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/procamp/procamp_panel.h"
#include "devices/procamp/procamp_settings_dialog.h"
#include "devices/procamp/procamp_subsystem.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/byte_text.h"
#include "tests/support/unit_address.h"
#include "tools/procamp_sim.h"
#include "tools/search_knob_sim.h"
#include "devices/controller/controller_subsystem.h"
#include "devices/device_link_subsystem.h"

namespace procamp_test {

using qvx_test::Bytes;

class ProcStation {
public:
    // `controller`: the external controller's simulator on COM 1 (`pad`).
    explicit ProcStation(std::string extra_ini = "", bool controller = false) {
        address = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return sim.Listen(a, 4750).ok(); });
        EXPECT_NE(address, "");
        t.extra_ini = "[PROC 1]\r\nPROC_Label=Ingest 1\r\nPROC_IP_Address=" + address + "\r\nPROC_Port=4750\r\n" +
                      extra_ini;
        if (controller) {
            pad = std::make_unique<qvx::SearchKnobSim>(t.loop, 1);
            t.com_ports = [this](int n) { return n == 1 ? pad->DevicePath() : std::string(); };
            t.extra_ini += "[General_Settings]\r\nSearch_Knob_Enabled=1\r\nSearch_Knob_Com_Port=1\r\nSearch_Knob_Type=1\r\n";
        }
        t.Create();
        if (controller) {
            t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
            t.st->AddSubsystem(std::make_unique<qvx::ExternalController>());
        }
        procs = &t.st->AddSubsystem(std::make_unique<qvx::ProcAmps>());
        t.Start();
        t.LoginAsAdmin();
        t.Advance(100);   // the user's layout restore, one window a tick
    }
    qvx::frmPROC& OpenPanel() {
        t.st->views().ShowView(qvx::ViewKindId::ProcPanel, true);
        EXPECT_NE(procs->panel(), nullptr);
        return *procs->panel();
    }
    qvx::frmSetProc& OpenDialog() {
        auto* w = dynamic_cast<qvx::frmSetProc*>(t.st->dialogs().Open(qvx::DialogId::SetProc));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    void Advance(int ms) { t.Advance(ms); }
    qvx::ProcUnitSettings& units() { return t.st->settings().procs; }
    void SendProcCommand(int unit, const std::string& payload, int tag = 0) {
        procs->SendProcCommand(true, unit, payload, tag);
    }

    // Front-panel messages the unit received (payloads beginning F5).
    std::vector<std::string> FrontPanelMessages() const {
        std::vector<std::string> v;
        for (const auto& r : sim.Received())
            if (!r.payload.empty() && static_cast<uint8_t>(r.payload[0]) == 0xF5) v.push_back(r.payload);
        return v;
    }
    // Payloads the unit received that are not idle polls of the display.
    std::vector<qvx::ProcAmpReceived> Requests() const {
        std::vector<qvx::ProcAmpReceived> v;
        for (const auto& r : sim.Received())
            if (r.payload.size() != 2 || static_cast<uint8_t>(r.payload[0]) < 0xF0) v.push_back(r);
        return v;
    }

    station_test::TestStation t;
    qvx::ProcAmpSim sim{t.loop};
    std::string address;   // the unit's
    qvx::ProcAmps* procs = nullptr;
    std::unique_ptr<qvx::SearchKnobSim> pad;

    template <class F>
    bool SettleUntil(F done) {
        return t.SettleUntil(done);
    }
};

}  // namespace procamp_test
