#include "platform/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/event_loop.h"

using namespace std::chrono_literals;
using platform::Timer;
using platform::TimerArray;

namespace {

struct Fixture : ::testing::Test {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    std::vector<std::string> log;

    // A timer whose ticks are logged as "<name>@<ms>".
    std::unique_ptr<Timer> Make(const std::string& name, int interval, bool enabled = true) {
        auto t = std::make_unique<Timer>(loop, interval, enabled);
        t->OnTimer = [this, name] { log.push_back(name + "@" + std::to_string(clock.NowMs())); };
        return t;
    }
    std::string Log() const {
        std::string s;
        for (const auto& e : log) s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

using TimerOrder = Fixture;
using TimerRules = Fixture;
using TimerHandlers = Fixture;
using TimerArrays = Fixture;

}  // namespace

TEST_F(TimerOrder, FiresInDeadlineOrderWithTiesInArmingOrder) {
    auto a = Make("A", 30);
    auto b = Make("B", 10);
    auto c = Make("C", 20);
    auto d = Make("D", 10);
    clock.Advance(30ms);
    // At 20, C (armed at 0) comes before B and D (re-armed at 10); at 30 A was armed first.
    EXPECT_EQ(Log(), "B@10 D@10 C@20 B@20 D@20 A@30 B@30 D@30");
    EXPECT_EQ(clock.NowMs(), 30);
}

TEST_F(TimerOrder, PeriodicTimerDueManyTimesInOneAdvanceFiresEachTime) {
    struct Row { int interval; int advance; int want_ticks; };
    const Row rows[] = {{1, 1000, 1000}, {7, 50, 7}, {50, 49, 0}, {50, 50, 1}, {5000, 15000, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE("interval " + std::to_string(r.interval));
        Timer t(loop, r.interval, true);
        int ticks = 0;
        int64_t last_at = clock.NowMs();
        bool evenly_spaced = true;
        t.OnTimer = [&] {
            ++ticks;
            evenly_spaced &= clock.NowMs() - last_at == r.interval;
            last_at = clock.NowMs();
        };
        clock.Advance(std::chrono::milliseconds(r.advance));
        EXPECT_EQ(ticks, r.want_ticks);
        EXPECT_TRUE(evenly_spaced);
    }
}

TEST_F(TimerOrder, AdvancingInSmallStepsGivesTheSameTicksAsOneBigStep) {
    auto t = Make("T", 3);
    for (int i = 0; i < 10; ++i) clock.Advance(1ms);
    EXPECT_EQ(Log(), "T@3 T@6 T@9");
}

TEST_F(TimerRules, EnableIntervalAndRestartFollowTheControlsRules) {
    struct Row {
        const char* what;
        std::function<void(Timer&)> at_60ms;   // applied to a 100 ms timer enabled at 0
        const char* want;                      // ticks up to 400 ms
    };
    const Row rows[] = {
        {"enabling a running timer changes nothing", [](Timer& t) { t.SetEnabled(true); },
         "T@100 T@200 T@300 T@400"},
        {"disable then enable starts a fresh countdown",
         [](Timer& t) { t.SetEnabled(false); t.SetEnabled(true); }, "T@160 T@260 T@360"},
        {"Restart starts a fresh countdown", [](Timer& t) { t.Restart(); }, "T@160 T@260 T@360"},
        {"the same interval restarts a running timer", [](Timer& t) { t.SetInterval(100); },
         "T@160 T@260 T@360"},
        {"a shorter interval counts from now", [](Timer& t) { t.SetInterval(30); },
         "T@90 T@120 T@150 T@180 T@210 T@240 T@270 T@300 T@330 T@360 T@390"},
        {"interval 0 stops the ticks", [](Timer& t) { t.SetInterval(0); }, ""},
        {"a negative interval counts as 0", [](Timer& t) { t.SetInterval(-5); }, ""},
        {"disabling stops the ticks", [](Timer& t) { t.SetEnabled(false); }, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        log.clear();
        const int64_t start = clock.NowMs();
        Timer t(loop, 100, true);
        t.OnTimer = [&] { log.push_back("T@" + std::to_string(clock.NowMs() - start)); };
        clock.Advance(60ms);
        r.at_60ms(t);
        clock.Advance(340ms);
        EXPECT_EQ(Log(), r.want);
    }
}

TEST_F(TimerRules, IntervalZeroNeverTicksAndAStoppedTimerIgnoresIntervalChanges) {
    auto zero = Make("Z", 0, true);
    auto stopped = Make("S", 10, false);
    clock.Advance(100ms);
    EXPECT_TRUE(zero->Enabled());
    EXPECT_FALSE(zero->Armed());
    stopped->SetInterval(20);
    clock.Advance(100ms);
    EXPECT_EQ(Log(), "");
    zero->SetInterval(25);   // enabled all along: giving it an interval starts it
    clock.Advance(50ms);
    EXPECT_EQ(Log(), "Z@225 Z@250");
    EXPECT_EQ(loop.ArmedTimerCount(), 1u);
}

TEST_F(TimerHandlers, AHandlerMayChangeDisableReenableOrDestroyItsOwnTimer) {
    // A one-shot (the station's start-up delay): disables itself in its first tick.
    auto once = Make("once", 30);
    once->OnTimer = [&] { once->SetEnabled(false); log.push_back("once@" + std::to_string(clock.NowMs())); };
    // Slows itself down after its first tick (request timer: 2 s, then 30 s).
    auto slow = Make("slow", 20);
    slow->OnTimer = [&] { slow->SetInterval(70); log.push_back("slow@" + std::to_string(clock.NowMs())); };
    // Restarts itself (disable and enable) from its own tick: the countdown starts at the tick.
    auto again = Make("again", 45);
    again->OnTimer = [&] { again->SetEnabled(false); again->SetEnabled(true); log.push_back("again@" + std::to_string(clock.NowMs())); };
    // Destroys itself.
    auto gone = Make("gone", 25);
    gone->OnTimer = [&] { log.push_back("gone@" + std::to_string(clock.NowMs())); gone.reset(); };

    clock.Advance(100ms);
    EXPECT_EQ(Log(), "slow@20 gone@25 once@30 again@45 slow@90 again@90");
    EXPECT_EQ(gone, nullptr);
    EXPECT_FALSE(once->Enabled());
}

TEST_F(TimerHandlers, DestroyingAnotherTimerDueAtTheSameMomentKeepsItFromFiring) {
    std::unique_ptr<Timer> victim;
    auto killer = Make("killer", 10);
    victim = Make("victim", 10);   // armed second: due with killer, fires after it
    killer->OnTimer = [&] {
        log.push_back("killer@" + std::to_string(clock.NowMs()));
        if (clock.NowMs() == 20) victim.reset();
    };
    clock.Advance(40ms);
    EXPECT_EQ(Log(), "killer@10 victim@10 killer@20 killer@30 killer@40");
}

TEST_F(TimerHandlers, ATimerArmedFromAHandlerCountsFromThatTick) {
    auto later = Make("later", 15, false);
    auto starter = Make("starter", 10);
    starter->OnTimer = [&] { starter->SetEnabled(false); later->SetEnabled(true); };
    clock.Advance(60ms);
    EXPECT_EQ(Log(), "later@25 later@40 later@55");
}

TEST_F(TimerArrays, ElementsLoadAndUnloadAtRunTimeEvenFromTheirOwnTick) {
    TimerArray actions(loop);
    std::vector<int> remaining(8, 0);
    // Each running action loads one element for its duration and unloads it when done (the
    // automation's action timers).
    actions.OnTimer = [&](int i) {
        log.push_back(std::to_string(i) + "@" + std::to_string(clock.NowMs()));
        if (--remaining[i] == 0) actions.Unload(i);
        if (i == 1 && clock.NowMs() == 1000) {   // an action that starts another one
            remaining[5] = 1;
            actions.Load(5, 500, true);
        }
    };
    EXPECT_EQ(actions.UBound(), -1);
    remaining[1] = 3;
    actions.Load(1, 1000, true);
    remaining[2] = 1;
    actions.Load(2, 1000, true);
    EXPECT_EQ(&actions.Load(2), actions.Get(2));   // loading a loaded index gives the same one
    EXPECT_EQ(actions.Count(), 2);
    EXPECT_EQ(actions.UBound(), 2);
    clock.Advance(3500ms);
    EXPECT_EQ(Log(), "1@1000 2@1000 5@1500 1@2000 1@3000");
    EXPECT_EQ(actions.Count(), 0);
    EXPECT_EQ(actions.Get(1), nullptr);
    EXPECT_FALSE(actions.IsLoaded(5));
    EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

TEST_F(TimerArrays, ReloadingAnUnloadedIndexFromItsOwnTickGivesAFreshElement) {
    TimerArray arr(loop);
    int ticks = 0;
    arr.OnTimer = [&](int i) {
        ++ticks;
        arr.Unload(i);
        arr.Load(i, 40, true);
    };
    arr.Load(3, 10, true);
    clock.Advance(100ms);   // 10, then every 40 ms: 50, 90
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(arr.Get(3)->Interval(), 40);
}

TEST_F(TimerArrays, DestroyingTheWholeArrayFromAnElementsTickIsSafe) {
    auto arr = std::make_unique<TimerArray>(loop);
    int ticks = 0;
    arr->OnTimer = [&](int) { ++ticks; arr.reset(); };
    arr->Load(0, 10, true);
    arr->Load(1, 10, true);
    clock.Advance(50ms);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

TEST_F(TimerHandlers, AnExceptionEscapingAHandlerLeavesTheTimerAndLoopUsable) {
    auto t = Make("T", 10);
    bool throw_once = true;
    t->OnTimer = [&] {
        log.push_back("T@" + std::to_string(clock.NowMs()));
        if (throw_once) {
            throw_once = false;
            throw std::runtime_error("handler fault");
        }
    };
    EXPECT_THROW(clock.Advance(10ms), std::runtime_error);
    clock.Advance(20ms);    // still ticking on its grid
    EXPECT_EQ(Log(), "T@10 T@20 T@30");
    t.reset();              // no dangling bookkeeping from the aborted tick
    EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

// Timers of one interval enabled on the clock's grid at different moments tick together, on the
// multiples of their interval; a running timer keeps its countdown; an interval of 0 stays idle.
TEST_F(TimerRules, TimersEnabledOnTheGridTickTogether) {
    clock.Advance(130ms);
    auto a = Make("A", 400, false);
    a->EnableOnGrid();
    EXPECT_EQ(a->NextTickMs(), 400);
    clock.Advance(240ms);   // 370
    auto b = Make("B", 400, false);
    b->EnableOnGrid();
    auto c = Make("C", 500, false);
    c->EnableOnGrid();
    clock.Advance(830ms);   // 1200
    EXPECT_EQ(Log(), "A@400 B@400 C@500 A@800 B@800 C@1000 A@1200 B@1200");
    a->EnableOnGrid();      // running: left alone
    EXPECT_EQ(a->NextTickMs(), 1600);
    auto idle = Make("I", 0, false);
    idle->EnableOnGrid();
    EXPECT_TRUE(idle->Enabled());
    EXPECT_FALSE(idle->Armed());
    EXPECT_EQ(idle->NextTickMs(), -1);
}
