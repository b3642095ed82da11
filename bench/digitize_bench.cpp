// How late a digitizing run's record command leaves after the 4833 ms that follow the deck's PLAY,
// on the real clock: 100 rolls, ten views rolling side by side (staggered, as an operator's views
// are), each record command timed from the roll's stamp to the moment it is handed to the server
// link. The goal is within one frame (40 ms at 25 frames per second).
//
//   BM_RecordStartLateness   median_us / worst_us / within_frame (of 100 rolls)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "digitize/digitize_run.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/timer.h"
#include "tests/digitize/digitize_fake_site.h"

namespace {

using Steady = std::chrono::steady_clock;

struct TimedSite : digitize_test::FakeSite {
    using FakeSite::FakeSite;
    void SetRollStart(int view, int64_t ms) override {
        FakeSite::SetRollStart(view, ms);
        rolled = Steady::now();
    }
    void SendChannelCommand(int channel, std::string_view block, int tag, bool immediate) override {
        if (block == std::string_view("\x20\x02", 2)) {
            const auto late = Steady::now() - rolled - std::chrono::milliseconds(qvx::kRecordDelayMs);
            lateness_us.push_back(std::chrono::duration_cast<std::chrono::microseconds>(late).count());
        }
        (void)channel, (void)tag, (void)immediate;
    }
    void SendDeckCommand(int, std::string_view, int) override {}
    Steady::time_point rolled;
    std::vector<int64_t> lateness_us;
};

struct Roller {
    explicit Roller(platform::EventLoop& loop, int rolls) : site(loop), next(loop, 1), rolls_left(rolls) {
        rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00", "14");
        run = std::make_unique<qvx::DigitizeRun>(loop, site, rows, view);
        next.OnTimer = [this] { Roll(); };
    }
    void Roll() {
        next.SetEnabled(false);
        if (rolls_left-- <= 0) return;
        rows.SetCell(1, 9, "14");
        site.preroll_step = 2;
        run->timeDIG_Timer();
    }
    TimedSite site;
    digitize_test::FakeRows rows;
    digitize_test::FakeView view;
    std::unique_ptr<qvx::DigitizeRun> run;
    platform::Timer next;
    int rolls_left;
    size_t seen = 0;
};

void BM_RecordStartLateness(benchmark::State& state) {
    constexpr int kViews = 10, kRollsEach = 10;
    for (auto _ : state) {
        platform::RealClock clock;
        platform::EventLoop loop(clock);
        std::vector<std::unique_ptr<Roller>> rollers;
        for (int v = 0; v < kViews; ++v) {
            rollers.push_back(std::make_unique<Roller>(loop, kRollsEach));
            rollers.back()->next.SetInterval(1 + v * 487);   // staggered starts
            rollers.back()->next.SetEnabled(true);
        }
        std::vector<int64_t> all;
        while (static_cast<int>(all.size()) < kViews * kRollsEach) {
            loop.RunOnce(50);
            for (auto& r : rollers) {
                while (r->seen < r->site.lateness_us.size()) {
                    all.push_back(r->site.lateness_us[r->seen++]);
                    r->next.SetInterval(200);   // the next roll a little later
                    r->next.SetEnabled(true);
                }
            }
        }
        std::sort(all.begin(), all.end());
        state.counters["median_us"] = static_cast<double>(all[all.size() / 2]);
        state.counters["worst_us"] = static_cast<double>(all.back());
        state.counters["within_frame"] =
            static_cast<double>(std::count_if(all.begin(), all.end(), [](int64_t us) { return us < 40000; }));
        state.counters["rolls"] = static_cast<double>(all.size());
    }
}
BENCHMARK(BM_RecordStartLateness)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
