// What the event loop costs the station: the price of one timer tick with many timers armed, and
// the processor time an idle station spends per second keeping its timers running.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "platform/event_loop.h"
#include "platform/timer.h"

using namespace std::chrono_literals;

namespace {

// (1) Dispatch cost per tick: n periodic timers with intervals spread over 100..1100 ms on the
// manual clock, so the deadline heap holds n entries while ticks are taken off it.
void BM_TimerTickDispatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> interval(100, 1100);
    std::vector<std::unique_ptr<platform::Timer>> timers;
    int64_t ticks = 0;
    for (int i = 0; i < n; ++i) {
        timers.push_back(std::make_unique<platform::Timer>(loop, interval(rng), true));
        timers.back()->OnTimer = [&ticks] { ++ticks; };
    }
    clock.Advance(2000ms);   // settle into a steady spread of deadlines
    ticks = 0;
    for (auto _ : state) clock.Advance(10ms);
    state.SetItemsProcessed(ticks);
    state.counters["armed"] = static_cast<double>(loop.ArmedTimerCount());
    state.counters["ticks_per_advance"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TimerTickDispatch)->Arg(130)->Arg(10000);

// A timer that restarts on every reply (the channel watchdog): restart cost with n armed.
void BM_TimerRestart(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    std::vector<std::unique_ptr<platform::Timer>> timers;
    for (int i = 0; i < n; ++i) timers.push_back(std::make_unique<platform::Timer>(loop, 1000 + i % 4000, true));
    size_t i = 0;
    for (auto _ : state) {
        timers[i]->SetInterval(5000);   // restarts the countdown
        i = (i + 1) % timers.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimerRestart)->Arg(10000);

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// (2) An idle station on the real clock: the main window's timers as they stand between
// operator actions. Running: the 1 ms send pump (arg 1 only), the 10 ms scheduler, 97 channel
// watchdogs at 5 s, the slow poll, the request timer, 8 clip-list pagers and 8 view refreshes,
// mirroring, loop playback, next-event texts, controller poll, status outputs, clock labels.
// Stopped (armed only while a command is in flight): 97 clear-to-send resends at 50 ms and the
// device-link and amplifier resends. Reported: process CPU per second of wall time.
void BM_IdleStationCpu(benchmark::State& state) {
    const bool with_send_pump = state.range(0) != 0;
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    std::vector<std::unique_ptr<platform::Timer>> timers;
    int64_t ticks = 0;
    auto add = [&](int interval, bool enabled, int count = 1) {
        for (int i = 0; i < count; ++i) {
            timers.push_back(std::make_unique<platform::Timer>(loop, interval, enabled));
            timers.back()->OnTimer = [&ticks] { ++ticks; };
        }
    };
    add(1, with_send_pump);   // timeBuffer
    add(10, true);            // timeMain
    add(50, false, 97);       // timeSVCTS
    add(5000, true, 97);      // timeSVONLINE
    add(15000, true);         // timeSVSlow
    add(30000, true);         // timeRequest
    add(750, true, 8);        // timeMB
    add(2000, true, 8);       // timeMBUpdate
    add(5000, true);          // timeEBNext
    add(500, true);           // timeEBStatusBuff
    add(250, true);           // timeEBStatusCTS
    add(1000, true);          // timeStatus
    add(500, true);           // timeLoop
    add(500, true);           // timeQCProtect
    add(1000, false);         // timeRecordDelay
    add(50, false, 8);        // timeDSCTS, timePROCCTS
    add(50, true);            // timeSK_JLC
    add(1000, true, 4);       // timeUMD
    add(2000, true, 2);       // timeUMDMain, timeHarkel
    add(500, true);           // timeArduinoAlarm
    add(250, true);           // timeTime
    const int running = static_cast<int>(loop.ArmedTimerCount());

    const int run_ms = 2000;
    double cpu = 0, wall = 0;
    int64_t passes = 0;   // wake-ups of the loop
    for (auto _ : state) {
        platform::Timer stop(loop, run_ms, true);
        stop.OnTimer = [&] { loop.Quit(); };
        ticks = 0;
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        passes = 0;
        while (loop.RunOnce(-1)) ++passes;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu = ProcessCpuSeconds() - cpu0;
    }
    state.counters["timers"] = static_cast<double>(timers.size());
    state.counters["running"] = running;
    state.counters["ticks_per_s"] = static_cast<double>(ticks) / wall;
    state.counters["wakeups_per_s"] = static_cast<double>(passes) / wall;
    state.counters["cpu_ms_per_s"] = cpu * 1000.0 / wall;
    state.counters["cpu_percent"] = cpu * 100.0 / wall;
}
BENCHMARK(BM_IdleStationCpu)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
