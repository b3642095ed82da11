// The scheduler resting between ticks: an idle station's scheduler wakes about once a second
// instead of every 10 ms, and a station whose scheduler rests does exactly what one ticking every
// 10 ms does (the same starts at the same milliseconds, the same statuses, the same blocks sent)
// when the table is edited, the master role moves and events come due at odd moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/automation/automation_station.h"

namespace automation_test {
namespace {

// An outer loop that runs nothing of its own; attached, it keeps the scheduler from resting.
struct QuietOuterLoop : platform::EventLoop::Observer {
    void FdWatchChanged(int, unsigned) override {}
    void DeadlineChanged() override {}
};

// Counts the scheduler's ticks.
int* CountTicks(AutomationStation& t, std::unique_ptr<int>& count) {
    count = std::make_unique<int>(0);
    platform::Timer& timer = t.scheduler().timeMain();
    std::function<void()> inner = timer.OnTimer;
    int* n = count.get();
    timer.OnTimer = [inner, n] {
        ++*n;
        inner();
    };
    return n;
}

// What a station did in the scripted morning: every start with its milliseconds, the statuses of
// the events at the end, and the blocks each channel received.
std::vector<std::string> Morning(bool rest) {
    QuietOuterLoop outer;   // outlives the station's loop
    AutomationStation t;
    if (!rest) t.loop.SetObserver(&outer);
    t.Start();
    std::vector<int> events;
    events.push_back(t.Add(t.ServerEvent(Seconds(8, 0, 0), 20, 1, 7, "")));
    events.push_back(t.Add(t.ServerEvent(Seconds(8, 0, 30) + 0.004, 20, 2, 7, "")));

    // Edits made by things the loop runs, at odd milliseconds: each is picked up by the tick of
    // the next 10 ms step.
    std::vector<std::unique_ptr<platform::Timer>> edits;
    auto at = [&](double seconds, std::function<void()> fn) {
        const int ms = static_cast<int>(std::llround((seconds - t.store->NowSeconds()) * 1000.0));
        auto timer = std::make_unique<platform::Timer>(t.loop, ms, true);
        platform::Timer* self = timer.get();
        timer->OnTimer = [self, fn] {
            self->SetEnabled(false);
            fn();
        };
        edits.push_back(std::move(timer));
    };
    // An event stored after its start: it starts at the next step.
    at(Seconds(7, 59, 30) + 0.023, [&] { events.push_back(t.Add(t.ServerEvent(Seconds(7, 59, 20), 20, 3, 7, ""))); });
    // The master role goes away, an event comes due meanwhile, the role comes back.
    at(Seconds(7, 59, 40) + 0.047, [&] { t.st->run.MasterActive = false; });
    at(Seconds(7, 59, 45) + 0.003, [&] { events.push_back(t.Add(t.ServerEvent(Seconds(7, 59, 44), 20, 4, 7, ""))); });
    at(Seconds(7, 59, 50) + 0.011, [&] { t.st->run.MasterActive = true; });
    // An event switched off before its start, and one switched to Skip Once.
    at(Seconds(8, 0, 10) + 0.006, [&] { t.table().Event(events[1])->overall.Active = qvx::kActiveNotActive; });
    t.AdvanceTo(Seconds(8, 0, 12) + 0.0);
    // Edits made between two runs of the loop (the test's own code) count as well.
    t.Advance(3);
    events.push_back(t.Add(t.ServerEvent(Seconds(8, 0, 11), 20, 5, 7, "")));
    t.AdvanceTo(Seconds(8, 1, 0));

    std::vector<std::string> what;
    for (const qvx::StartLateness& s : t.automation->server().Lateness()) {
        what.push_back("start ch " + std::to_string(s.channel) + " due " + std::to_string(s.due_seconds) +
                       " late " + std::to_string(s.late_ms));
    }
    for (int index : events)
        what.push_back("status " + std::to_string(t.table().Event(index)->overall.Status));
    for (int ch = 1; ch <= AutomationStation::kChannels; ++ch)
        for (const std::string& row : t.Received(ch)) what.push_back(row);
    return what;
}

TEST(SchedulerRest, ARestingSchedulerDoesWhatOneTickingEvery10MsDoes) {
    const std::vector<std::string> ticking = Morning(false);
    const std::vector<std::string> resting = Morning(true);
    EXPECT_EQ(resting, ticking);
    // The script did what it says: the late starts are loaded by the tick of the next 10 ms step
    // after the edit that made them due (the event stored at :30.023 is loaded at :30.030, and its
    // action's first tick sends the start a millisecond later).
    ASSERT_GE(resting.size(), 5u);
    EXPECT_EQ(resting[0], "start ch 3 due 28760.000000 late 10031.000000");
    EXPECT_EQ(resting[1], "start ch 4 due 28784.000000 late 6021.000000");
}

TEST(SchedulerRest, AnIdleSchedulerTicksAboutOnceASecondAndEvery10MsBehindAnOuterLoop) {
    struct Case {
        bool outer_loop;
        int min_ticks, max_ticks;
    };
    for (const Case c : {Case{false, 9, 12}, Case{true, 999, 1001}}) {
        SCOPED_TRACE(c.outer_loop);
        QuietOuterLoop outer;   // outlives the station's loop
        AutomationStation t;
        if (c.outer_loop) t.loop.SetObserver(&outer);
        t.Start();
        std::unique_ptr<int> count;
        const int* ticks = CountTicks(t, count);
        // The link keeps polling its channels meanwhile: those wake-ups do not wake the
        // scheduler of a table without events.
        t.Advance(10000);
        EXPECT_GE(*ticks, c.min_ticks);
        EXPECT_LE(*ticks, c.max_ticks);
    }
}

TEST(SchedulerRest, AStationThatIsNotTheMasterRestsAndTakingTheRoleWakesItAtTheNextStep) {
    AutomationStation t;
    t.Start();
    t.st->run.MasterActive = false;
    const int index = t.Add(t.ServerEvent(Seconds(7, 59, 10), 20, 3, 7, ""));
    std::unique_ptr<int> count;
    const int* ticks = CountTicks(t, count);
    t.AdvanceTo(Seconds(7, 59, 20));
    EXPECT_LE(*ticks, 22);   // about 19.8 s of rest: a tick a second
    EXPECT_EQ(t.table().Event(index)->server[0].head.LastStartDate, qvx::NeverDate());
    // The role comes back by something the loop runs 7 ms past a step: the start is loaded by the
    // tick of the next step, 3 ms later.
    platform::Timer takeover(t.loop, 7, true);
    takeover.OnTimer = [&] {
        takeover.SetEnabled(false);
        t.st->run.MasterActive = true;
    };
    t.Advance(9);
    EXPECT_EQ(t.table().Event(index)->server[0].head.LastStartDate, qvx::NeverDate());
    t.Advance(1);
    EXPECT_EQ(t.table().Event(index)->server[0].head.LastStartDate, t.Today());
}

TEST(SchedulerRest, AStepOfTheComputersClockMakesNoStartLaterThanATick) {
    // Another program (a time-code reader, a time server's client) steps the computer's clock
    // while the scheduler rests until a start.
    struct Case {
        int before_ms;   // the step comes this long before the start, by the clock before it
                         // (a step of more than that passes the start's time)
        int step_ms;
    };
    const Case cases[] = {{60, 38}, {400, 38}, {900, 38}, {30, 38}, {30, 2500}, {5, -38}, {400, -600}};
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step_ms) + " ms, " + std::to_string(c.before_ms) + " ms before");
        AutomationStation t;
        t.Start();
        const double due = Seconds(7, 59, 30);
        qvx::EventRecord e = t.ServerEvent(due, 20, 3, 7, "");
        t.Add(e);
        t.AdvanceTo(due - 2);
        const int64_t until_due = std::llround((due - t.store->NowSeconds()) * 1000.0);
        t.clock.StepLocalAt(t.loop.NowMs() + until_due - c.before_ms, c.step_ms);
        t.Advance(4000);
        const auto& late = t.automation->server().Lateness();
        ASSERT_EQ(late.size(), 1u);
        EXPECT_GE(late[0].late_ms, 0);
        // A step over the start's time makes it late by the time stepped over; it then starts
        // at once.
        const int stepped_over = std::max(0, c.step_ms - c.before_ms);
        EXPECT_LE(late[0].late_ms, stepped_over + qvx::kSchedulerTickMs);
    }
}

}  // namespace
}  // namespace automation_test
