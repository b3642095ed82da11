// One tick of the 10 ms EventBase scheduler over a busy station's table (1,000 and 10,000 events,
// every one running today with two server slots, nothing due in the tick): the part of every
// 10 ms that the scan takes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "automation/automation.h"
#include "automation/event_scheduler.h"
#include "eventbase/eventbase_store.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/station.h"

namespace {

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))).string();
}

struct SchedulerStation {
    explicit SchedulerStation(int events) : folder(TempPath("automation_bench_home")), services(folder, folder) {
        clock.SetLocal({2026, 1, 7, 0, 0, 1, 0, 3});
        std::filesystem::create_directories(folder);
        std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
        for (int c = 0; c <= 96; ++c) ini += "[SV " + std::to_string(c) + "]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        std::ofstream(folder + "/QVX.INI", std::ios::binary) << ini;
        qvx::StationOptions options;
        options.hash_cost = qvx::PasswordHashCost::Minimum();
        options.ports = qvx::StationPorts{0, 0, 0, 0, 0};
        st = std::make_unique<qvx::Station>(loop, services, desktop, folder, options);
        store = &st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        automation = &st->AddSubsystem(std::make_unique<qvx::Automation>());
        st->Start();
        const qvx::DateValue today = store->Today();
        for (int n = 0; n < events; ++n) {
            qvx::EventRecord e;
            e.overall.FromDate = today - 10;
            e.overall.ToDate = today + 10;
            e.overall.Days.fill(true);
            e.overall.Active = qvx::kActiveActive;
            e.overall.Sort = "20260107" + std::to_string(n);
            e.overall.Description = "Event " + std::to_string(n);
            e.overall.StartTime = "10:00:00;00";
            e.overall.EndTime = "10:30:00;00";
            e.overall.LastDevice = 2;
            for (int s = 0; s < 2; ++s) {
                qvx::ServerPart& p = e.server[static_cast<size_t>(s)];
                p.head.Enabled = true;
                p.head.Days.fill(true);
                p.head.StartSeconds = 3600.0 + (n * 37 + s) % 80000;
                p.head.EndSeconds = p.head.StartSeconds + 600;
                p.Server = static_cast<int16_t>(1 + (n + s) % 96);
                p.Command = 2;
            }
            store->table().Store(e);
        }
    }
    ~SchedulerStation() {
        st.reset();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    platform::TestServices services;
    platform::Desktop desktop;
    std::unique_ptr<qvx::Station> st;
    qvx::EventBaseStore* store = nullptr;
    qvx::Automation* automation = nullptr;
};

void BM_SchedulerTick(benchmark::State& state) {
    SchedulerStation h(static_cast<int>(state.range(0)));
    for (auto _ : state) h.automation->scheduler().timeMain_Timer();
    state.counters["events"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SchedulerTick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
