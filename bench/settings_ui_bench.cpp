// The server settings dialog on a station with 96 configured channels, headless, on the manual
// clock. While the dialog loads the station reads no socket, so its load time is how long replies
// wait (the silence watchdog is paused meanwhile); its commit runs in one event as well.
//
//   BM_ServerSettingsLoad     the dialog made and loaded: its lists, the 391 tree nodes and the
//                             working copy of the 97 channels
//   BM_ServerSettingsCommit   "Apply And Save" without a change: the checks, the commit, QVX.INI
//                             written, 194 requests handed to the link, the dialog closed
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "settings_ui/server_settings.h"
#include "settings_ui/settings_dialogs.h"
#include "station/dialog_windows.h"
#include "station/station.h"

#include "bench_station.h"

namespace {

std::string ServersIni() {
    std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
    for (int c = 0; c <= 96; ++c) {
        ini += "[SV " + std::to_string(c) + "]\r\nSV_Label=Channel " + std::to_string(c) + "\r\n";
        ini += c == 0 ? "SV_IP_Address=\r\n" : "SV_IP_Address=127.0.0.1\r\nSV_Port=9\r\n";
        ini += "SV_IP_Address_2=\r\n";
    }
    return ini;
}

struct BenchStation : bench::BenchHome {
    BenchStation() : BenchHome("settings_bench", ServersIni()) {
        st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
        Start();
    }
    qvx::frmSetServers& Open() {
        return dynamic_cast<qvx::frmSetServers&>(*st->dialogs().OpenAtStartup(qvx::DialogId::SetServers));
    }
    // Lets the station drop the closed dialog.
    void Settle() { clock.Advance(std::chrono::milliseconds(1)); }
};

void BM_ServerSettingsLoad(benchmark::State& state) {
    BenchStation s;
    for (auto _ : state) {
        qvx::frmSetServers& d = s.Open();
        benchmark::DoNotOptimize(d.treeView.NodeCount());
        state.PauseTiming();
        d.cmdCancel.Click();
        s.Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ServerSettingsLoad)->Unit(benchmark::kMillisecond);

void BM_ServerSettingsCommit(benchmark::State& state) {
    BenchStation s;
    for (auto _ : state) {
        state.PauseTiming();
        qvx::frmSetServers& d = s.Open();
        state.ResumeTiming();
        d.cmdOK.Click();
        state.PauseTiming();
        s.Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ServerSettingsCommit)->Unit(benchmark::kMillisecond);

}  // namespace
