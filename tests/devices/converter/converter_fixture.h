// A station with the converters on a manual clock, unit 1 served by the converter simulator on a
// loopback address of the test's own (ports 4750 and 4751, as every unit) and an operator logged
// on as Administrator.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/converter/converter_panel.h"
#include "devices/converter/converter_settings_dialog.h"
#include "devices/converter/converter_subsystem.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/unit_address.h"
#include "tools/converter_sim.h"

namespace converter_test {

class ConverterStation {
public:
    explicit ConverterStation(std::string extra_ini = "") {
        address = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return sim.Listen(a).ok(); });
        EXPECT_NE(address, "");
        t.extra_ini = "[KV2 1]\r\nKV2_Label=Conv 1\r\nKV2_IP_Address=" + address +
                      "\r\nKV2_DCN_Number=4B562002\r\nKV2_Type=1\r\n" + extra_ini;
        t.Create();
        kv2s = &t.st->AddSubsystem(std::make_unique<qvx::Converters>());
        t.Start();
        t.LoginAsAdmin();
        t.Advance(100);   // the user's layout restore, one window a tick
    }
    qvx::frmKV2& OpenPanel() {
        t.st->views().ShowView(qvx::ViewKindId::Kv2Panel, true);
        EXPECT_NE(kv2s->panel(), nullptr);
        return *kv2s->panel();
    }
    qvx::frmSetKV2& OpenDialog() {
        auto* w = dynamic_cast<qvx::frmSetKV2*>(t.st->dialogs().Open(qvx::DialogId::SetKV2));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    void Advance(int ms) { t.Advance(ms); }
    // Moves the clock a millisecond at a time until done() or limit_ms have passed.
    bool AdvanceUntil(const std::function<bool()>& done, int limit_ms = 2000) {
        for (int i = 0; i < limit_ms; ++i) {
            if (done()) return true;
            t.Advance(1);
        }
        return done();
    }
    qvx::KV2UnitSettings& units() { return t.st->settings().kv2s; }

    std::vector<std::string> Payloads() const {
        std::vector<std::string> v;
        for (const auto& r : sim.Received()) v.push_back(r.payload);
        return v;
    }

    station_test::TestStation t;
    qvx::ConverterSim sim{t.loop};
    std::string address;   // the unit's
    qvx::Converters* kv2s = nullptr;
};

inline bool LineShows(const qvx::frmKV2& p, int line, const std::string& bytes) {
    for (int c = 1; c <= 128; ++c) {
        const auto b = c <= static_cast<int>(bytes.size()) ? static_cast<uint8_t>(bytes[static_cast<size_t>(c - 1)]) : 0;
        for (int j = 0; j < 8; ++j)
            if (p.Dot(line, c, j) != ((b >> j) & 1 ? qvx::Kv2Dot::Lit : qvx::Kv2Dot::Unlit)) return false;
    }
    return true;
}

}  // namespace converter_test
