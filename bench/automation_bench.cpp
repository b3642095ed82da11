// One tick of the 10 ms EventBase scheduler over a busy station's table (1,000 and 10,000 events,
// every one running today with two server slots, nothing due in the tick): the part of every
// 10 ms that the scan takes, at one moment, with the clock moving on 10 ms a tick, and where every
// tick follows a change of the table (each tick visits every event); a pass that changes every
// event's status with the event list drawn after it. And the start-up of a station with 96
// channels and a 10,000-event EventBase to load.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "automation/automation.h"
#include "automation/event_scheduler.h"
#include "eventbase/eventbase_file.h"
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
    // With `start` false the station is made, not started; an EventBase file named by last_file
    // is loaded by the start-up.
    explicit SchedulerStation(int events, bool start = true, const std::string& last_file = "")
        : folder(TempPath("automation_bench_home")), services(folder, folder) {
        clock.SetLocal({2026, 1, 7, 0, 0, 1, 0, 3});
        std::filesystem::create_directories(folder);
        std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
        for (int c = 0; c <= 96; ++c) ini += "[SV " + std::to_string(c) + "]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        if (!last_file.empty()) ini += "[EventBase]\r\nLast_File=" + last_file + "\r\n";
        std::ofstream(folder + "/QVX.INI", std::ios::binary) << ini;
        qvx::StationOptions options;
        options.hash_cost = qvx::PasswordHashCost::Minimum();
        options.ports = qvx::StationPorts{0, 0, 0, 0, 0};
        st = std::make_unique<qvx::Station>(loop, services, desktop, folder, options);
        store = &st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        automation = &st->AddSubsystem(std::make_unique<qvx::Automation>());
        if (!start) return;
        st->Start();
        Fill(events);
    }
    void Fill(int events) {
        const qvx::DateValue today = store->Today();
        for (int n = 0; n < events; ++n) {
            qvx::EventRecord e;
            e.overall.FromDate = today - 10 * qvx::kOneDay;
            e.overall.ToDate = today + 10 * qvx::kOneDay;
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

// The ticks of the first hour of the day, 10 ms apart: no event's moment comes.
void BM_SchedulerTickMoving(benchmark::State& state) {
    SchedulerStation h(static_cast<int>(state.range(0)));
    int64_t ms = 1000;
    for (auto _ : state) {
        ms = ms + 10 >= 3600000 ? 1000 : ms + 10;
        h.clock.SetLocal({2026, 1, 7, 0, static_cast<int>(ms / 60000), static_cast<int>(ms / 1000 % 60),
                          static_cast<int>(ms % 1000), 3});
        h.automation->scheduler().timeMain_Timer();
    }
    state.counters["events"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SchedulerTickMoving)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Every tick after a change of the table (an edit, a load): every event is visited.
void BM_SchedulerTickAfterEdit(benchmark::State& state) {
    SchedulerStation h(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        h.store->table().Event(1)->overall.Status = qvx::kStatusWaiting;
        h.automation->scheduler().timeMain_Timer();
    }
    state.counters["events"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SchedulerTickAfterEdit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The first pass after the start-up has listed a loaded EventBase of N events, every one of
// which the pass changes (each was left "ended" by yesterday's run and waits again today), and the
// event list drawn after it: the tick and the list's redraw once the loop has run a few
// milliseconds on. The statuses are set back outside the timing.
void BM_SchedulerPassRedrawsList(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    SchedulerStation h(events);
    h.store->FillEventGrid();
    for (auto _ : state) {
        state.PauseTiming();
        for (qvx::EventRecord& e : h.store->table().Records()) e.overall.Status = qvx::kStatusEnded;
        h.store->FillEventGrid();
        state.ResumeTiming();
        h.automation->scheduler().timeMain_Timer();
        h.clock.Advance(std::chrono::milliseconds(3));
        state.PauseTiming();
        if (h.store->table().Event(1)->overall.Status != qvx::kStatusWaiting) state.SkipWithError("no change");
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_SchedulerPassRedrawsList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The start-up of a station with 96 channels (no server answering) whose Last_File holds 10,000
// events: from Start() to the end of the start-up, "Program Started" logged and the EventBase
// loaded and listed. Making the station (the constructor) is left out.
void BM_StationStartup(benchmark::State& state) {
    const std::string file = TempPath("automation_bench_startup") + ".ebf";
    {
        SchedulerStation maker(static_cast<int>(state.range(0)));
        qvx::SaveEventBase(maker.store->table(), file);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto h = std::make_unique<SchedulerStation>(0, false, file);
        state.ResumeTiming();
        h->st->Start();
        state.PauseTiming();
        if (h->store->table().UBound() != state.range(0)) state.SkipWithError("the EventBase was not loaded");
        h.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_StationStartup)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
