// The resting ticker on the manual clock: the steps of a grid a woken timer takes, and the ticks
// an owner's timer takes while it rests, is woken by what runs, works and rests again.
#include "platform/resting_ticker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/timer.h"

namespace {

TEST(TickGrid, TheStepAWokenTimerTakes) {
    struct Case {
        const char* name;
        platform::TickGrid grid;
        int64_t from;
        int64_t step;
    };
    const Case cases[] = {
        {"before the anchor: the anchor", {100, 50, 40}, 60, 100},
        {"on a step", {100, 50, 100}, 250, 250},
        {"between steps: the next", {100, 50, 100}, 251, 300},
        {"the step taken is not taken again", {100, 50, 250}, 250, 300},
        {"a step taken earlier leaves this one", {100, 50, 200}, 250, 250},
        {"nothing taken yet", {100, 10, std::numeric_limits<int64_t>::min()}, 100, 100},
        {"a grid of the local time, anchored off the loop's", {1003, 10, 997}, 1004, 1013},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.grid.StepFrom(c.from), c.step);
    }
}

// An owner ticking every `period` ms while it has work, and resting `longest` ms after a tick
// that leaves none. Work comes from the test's own code between two runs of the loop (which the
// loop counts as activity) or from a timer of the loop.
struct GridOwner final : platform::RestingTicker::Owner {
    GridOwner(platform::EventLoop& loop, int64_t period, int64_t longest, int64_t renew)
        : loop(loop), timer(loop), ticker(timer, *this), period(period), longest(longest), renew(renew) {
        timer.OnTimer = [this] { Tick(); };
    }
    void Start() {
        ticker.ArmFor(loop.NowMs() + period);
        timer.SetEnabled(true);
    }
    void Tick() {
        const int64_t now = loop.NowMs();
        ticks.push_back(now);
        ticker.StopResting();
        ticker.ArmFor(now + period);
        if (work > 0) --work;
        if (work > 0) return;
        const platform::TickGrid grid{now, period, now};
        ticker.Rest(grid, grid.StepFrom(now + longest), renew);
    }
    bool TickChangesNothing() const override { return work == 0; }

    platform::EventLoop& loop;
    platform::Timer timer;
    platform::RestingTicker ticker;
    int64_t period, longest, renew;
    int work = 0;
    std::vector<int64_t> ticks;
};

// An outer loop that runs handlers of its own it does not tell of: nothing may rest behind it.
struct QuietOuterLoop : platform::EventLoop::Observer {
    void FdWatchChanged(int, unsigned) override {}
    void DeadlineChanged() override {}
};

TEST(RestingTicker, TicksOnItsGridWhenWorkComesAndRestsOtherwise) {
    struct Poke {
        int64_t at;   // the test's code runs at this moment, after the loop's timers of it
        int work;     // the ticks it gives work to (0: it changes nothing the owner looks at)
        bool by_timer = false;   // run by a timer of the loop instead
    };
    struct Case {
        const char* name;
        int64_t period, longest, renew;
        std::vector<Poke> pokes;
        int64_t until;
        std::vector<int64_t> ticks;
        bool outer_loop = false;
    };
    const std::vector<Case> cases = {
        {"idle: a tick at each rest's end", 50, 1000, 0, {}, 2100, {50, 1050, 2050}},
        {"something that changes nothing: the rest stands", 50, 1000, 0, {{237, 0}, {611, 0}}, 2100,
         {50, 1050, 2050}},
        {"work between steps: taken on the next step", 50, 1000, 0, {{237, 1}}, 1300, {50, 250, 1250}},
        {"work for three ticks: every step till it is done", 50, 1000, 0, {{237, 3}}, 1400,
         {50, 250, 300, 350, 1350}},
        {"work on a step's millisecond: that step, now", 50, 1000, 0, {{400, 1}}, 1450, {50, 400, 1400}},
        {"work in the millisecond of a tick: the next step", 50, 1000, 0, {{1050, 1}}, 2150,
         {50, 1050, 1100, 2100}},
        {"work from a timer of the loop", 50, 1000, 0, {{613, 1, true}}, 1700, {50, 650, 1650}},
        {"work at the rest's last step: its tick", 50, 1000, 0, {{1020, 1}}, 1100, {50, 1050}},
        {"a kept end: what changes nothing leaves the rest's end", 250, 1000, 0, {{700, 0}}, 2300,
         {250, 1250, 2250}},
        {"a renewed end: what changes nothing rests the longest again", 250, 1000, 1000, {{700, 0}}, 2300,
         {250, 1750}},
        {"a renewed end, woken at its last step: renewed", 250, 1000, 1000, {{1020, 0}}, 2300, {250, 2250}},
        {"behind an outer loop: every step", 50, 1000, 0, {}, 300, {50, 100, 150, 200, 250, 300}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietOuterLoop outer;   // outlives the loop
        platform::ManualClock clock;
        platform::EventLoop loop(clock);
        if (c.outer_loop) loop.SetObserver(&outer);
        GridOwner owner(loop, c.period, c.longest, c.renew);
        std::vector<std::unique_ptr<platform::Timer>> timers;
        owner.Start();
        for (const Poke& p : c.pokes) {
            if (!p.by_timer) continue;
            auto t = std::make_unique<platform::Timer>(loop, static_cast<int>(p.at), true);
            platform::Timer* self = t.get();
            const int work = p.work;
            t->OnTimer = [self, &owner, work] {
                self->SetEnabled(false);
                owner.work += work;
            };
            timers.push_back(std::move(t));
        }
        for (const Poke& p : c.pokes) {
            if (p.by_timer) continue;
            clock.Advance(std::chrono::milliseconds(p.at - clock.NowMs()));
            owner.work += p.work;
        }
        clock.Advance(std::chrono::milliseconds(c.until - clock.NowMs()));
        EXPECT_EQ(owner.ticks, c.ticks);
        EXPECT_EQ(owner.ticker.Resting(), !c.outer_loop);
        loop.SetObserver(nullptr);
    }
}

}  // namespace
