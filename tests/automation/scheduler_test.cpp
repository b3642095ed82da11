// The 10 ms scheduler: statuses from dates, days and activity, the next event of each channel,
// the master role, Skip Once, ends after midnight, action timers that cannot be loaded, actions
// whose event is deleted and its place reused, element numbering, and how late starts come.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "automation/pre_record_eject.h"
#include "automation/server_job.h"
#include "eventbase/event_view.h"
#include "tests/automation/automation_station.h"
#include "tests/eventbase/grid_watch.h"

namespace automation_test {
namespace {

using Rows = std::vector<std::string>;

// A VTR slot (its work records every tick it is given) from start to start + duration.
qvx::EventRecord VtrEvent(AutomationStation& t, double start, int duration, int16_t active = qvx::kActiveActive) {
    qvx::EventRecord e = t.ServerEvent(start, duration, 1, 1, "");
    e.server[0].head.Enabled = false;
    e.vtr[0].head = e.server[0].head;
    e.vtr[0].head.Enabled = true;
    e.vtr[0].VTR = 1;
    e.overall.LastDevice = qvx::VtrSlotCode(1);
    e.overall.Active = active;
    return e;
}

struct VtrSpy {
    std::vector<std::pair<int, int>> calls;   // (event index, phase)
    void Attach(AutomationStation& t) {
        qvx::Executors& x = t.executors();
        x.SetWork(qvx::ExecutorKind::Vtr, [this, &x](int n) {
            calls.emplace_back(x.Slot(qvx::ExecutorKind::Vtr, n)->EventIndex, x.Slot(qvx::ExecutorKind::Vtr, n)->Phase);
            x.FinishExecutor(qvx::ExecutorKind::Vtr, n);
        });
    }
};

TEST(Scheduler, StatusesFollowDatesDaysAndActivity) {
    AutomationStation t;
    t.Start();
    struct Case { const char* what; int16_t active; double from, to; int16_t before; int16_t want; };
    const Case cases[] = {
        {"not active", qvx::kActiveNotActive, 0, 5, 0, qvx::kStatusNotActive},
        {"from tomorrow", qvx::kActiveActive, 1, 5, 0, qvx::kStatusBeforeFrom},
        {"to yesterday", qvx::kActiveActive, -5, -1, 0, qvx::kStatusPastTo},
        {"ended yesterday, waits today", qvx::kActiveActive, -5, 5, qvx::kStatusEnded, qvx::kStatusWaiting},
        {"waiting", qvx::kActiveActive, 0, 5, 0, qvx::kStatusWaiting},
    };
    std::vector<int> indexes;
    for (const Case& c : cases) {
        qvx::EventRecord e = t.ServerEvent(Seconds(8, 0, 0), 60, 4, 7, "");
        e.overall.Active = c.active;
        e.overall.FromDate = t.Today() + qvx::DateValue::Days{c.from};
        e.overall.ToDate = t.Today() + qvx::DateValue::Days{c.to};
        e.overall.Status = c.before;
        indexes.push_back(t.Add(e));
    }
    t.Advance(20);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].what);
        EXPECT_EQ(t.table().Event(indexes[k])->overall.Status, cases[k].want);
    }
    EXPECT_TRUE(t.store->EventBaseChanged);
}

// A pass that changes statuses redraws the rows of those events in the event list, after the
// actions it loaded had their first ticks, and leaves every other row alone: the first pass after
// the start-up (which had listed the table) as well as a start among many waiting events.
TEST(Scheduler, APassRedrawsTheRowsOfTheEventsItChangedAndNoOthers) {
    AutomationStation t;
    t.Start();
    std::vector<int> first_pass;
    for (int n = 0; n < 30; ++n) {
        qvx::EventRecord e = VtrEvent(t, Seconds(9, 0, n), 60);
        if (n % 10 == 3) e.overall.Active = qvx::kActiveNotActive;
        if (n % 10 == 7) e.overall.FromDate = t.Today() + 2 * qvx::kOneDay;
        const int index = t.Add(e);
        if (n % 10 == 3 || n % 10 == 7) first_pass.push_back(index);
    }
    qvx::EventRecord now = VtrEvent(t, t.store->NowSeconds() + 0.05, 60);
    const int starting = t.Add(now);
    t.store->FillEventGrid();   // as the start-up lists a loaded EventBase
    platform::Grid& g = t.store->EventWindow().gridEvent;
    auto rows_of = [&g](const std::vector<int>& events) {
        std::set<int> rows;
        for (int r = 1; r < g.Rows(); ++r)
            for (int e : events)
                if (g.TextMatrix(r, qvx::kEventGridIndexColumn) == std::to_string(e)) rows.insert(r);
        return rows;
    };
    eventbase_test::GridWatch watch(g);
    t.Advance(20);
    EXPECT_EQ(watch.rows, rows_of(first_pass));
    EXPECT_EQ(watch.layout_changes, 0);
    EXPECT_EQ(watch.held, 1);

    // An event starts among the waiting ones: its row alone, in the started colour.
    watch.Clear();
    t.Advance(50);
    EXPECT_EQ(t.table().Event(starting)->overall.Status, qvx::kStatusStarted);
    EXPECT_EQ(watch.rows, rows_of({starting}));
    EXPECT_EQ(watch.layout_changes, 0);
    EXPECT_EQ(watch.held, 1);
    ASSERT_EQ(watch.rows.size(), 1u);
    const platform::GridCell* cell = g.CellAt(*watch.rows.begin(), 4);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->back, qvx::StatusColour(t.st->settings(), qvx::kStatusStarted).value_or(-2));
}

// A clock stepped on over midnight and set back (from the servers' clock): the start it ran on
// the stepped date is its run; neither the day it went back to nor the next midnight runs it again.
TEST(Scheduler, AClockSetBackOverMidnightRunsNoStartAgain) {
    AutomationStation t;
    t.clock.SetLocal({2026, 1, 6, 23, 50, 0, 0, 2});
    t.Start();
    // A Stop on SV4 at 00:10 every day; today's 00:10 has passed (stamped, as a load stamps it).
    qvx::EventRecord e = t.ServerEvent(Seconds(0, 10, 0), 60, 4, 7, "");
    e.server[0].head.LastStartDate = t.Today();
    t.Add(e);
    t.Advance(1000);
    const auto starts = [&] { return t.automation->server().Lateness().size(); };
    ASSERT_EQ(starts(), 0u);
    t.clock.SetLocal({2026, 1, 7, 0, 50, 1, 0, 3});   // stepped on an hour: 00:10 is passed
    t.Advance(1000);
    ASSERT_EQ(starts(), 1u);
    t.clock.SetLocal({2026, 1, 6, 23, 50, 3, 0, 2});  // set back: the evening before again
    t.Advance(1000);
    EXPECT_EQ(starts(), 1u);
    t.Advance(21 * 60 * 1000);                          // 00:11 on the 7th
    EXPECT_EQ(starts(), 1u);
    t.clock.SetLocal({2026, 1, 8, 0, 9, 0, 0, 4});   // the next day runs it again
    t.Advance(2 * 60 * 1000);
    EXPECT_EQ(starts(), 2u);
}

// A step of the computer's clock over midnight (from a time server, or the servers' clock) skips
// the last moments of the day: the starts and ends the day still held when the clock left it run
// at the step, late, as a step within the day runs what it passed; the day after is then worked
// as ever, once. A step of more than a day runs nothing of the days left behind.
TEST(Scheduler, AClockSteppedOverMidnightRunsWhatTheDayStillHeld) {
    struct Case {
        const char* what;
        platform::LocalDateTime to;
        bool day_runs;
    };
    const Case cases[] = {
        {"a few seconds on", {2026, 1, 8, 0, 0, 2, 0, 4}, true},
        {"twenty minutes on", {2026, 1, 8, 0, 20, 0, 0, 4}, true},
        {"more than a day on", {2026, 1, 9, 0, 0, 2, 0, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutomationStation t;
        t.clock.SetLocal({2026, 1, 7, 23, 59, 50, 0, 3});
        t.Start();
        VtrSpy spy;
        spy.Attach(t);
        const int evening = t.Add(VtrEvent(t, Seconds(23, 59, 55), 2));     // 23:59:55 to 23:59:57
        const int overnight = t.Add(VtrEvent(t, Seconds(23, 59, 58), 3));   // 23:59:58 to 00:00:01
        t.Advance(1000);
        ASSERT_TRUE(spy.calls.empty());
        t.clock.SetLocal(c.to);
        t.Advance(20);
        using Calls = std::vector<std::pair<int, int>>;
        if (c.day_runs) {
            EXPECT_EQ(spy.calls, (Calls{{evening, qvx::kPhaseStart}, {evening, qvx::kPhaseEnd},
                                        {overnight, qvx::kPhaseStart}, {overnight, qvx::kPhaseEnd}}));
            EXPECT_EQ(t.table().Event(evening)->vtr[0].head.LastStartDate, t.Today() - qvx::kOneDay);
        } else {
            for (const auto& call : spy.calls) EXPECT_NE(call.second, qvx::kPhaseStart) << "event " << call.first;
            EXPECT_EQ(t.table().Event(evening)->vtr[0].head.LastStartDate, qvx::NeverDate());
        }
        // Once only.
        spy.calls.clear();
        t.Advance(2000);
        EXPECT_TRUE(spy.calls.empty());
    }
}

// A recording of Wednesday evening made at a step into Thursday is Wednesday's run: it asks for
// Wednesday's ID, and its start's lateness counts from Wednesday's moment.
TEST(Scheduler, ARecordWorkedAtAStepOverMidnightTakesTheIDOfItsOwnDay) {
    AutomationStation t;
    t.clock.SetLocal({2026, 1, 7, 23, 59, 50, 0, 3});
    t.Start();
    qvx::EventRecord e = t.ServerEvent(Seconds(23, 59, 55), 60, 3, 2, "NEWS");
    e.server[0].DayIDs[3] = "WEDNEWS";
    e.server[0].DayIDs[4] = "THUNEWS";
    t.Add(e);
    t.Advance(1000);
    t.clock.SetLocal({2026, 1, 8, 0, 0, 2, 0, 4});
    t.Advance(20);
    const Rows first = t.Received(3);
    ASSERT_GE(first.size(), 1u);
    EXPECT_EQ(first[0], Row(3, Bytes({0xC8, 0x4A}) + Id8("WEDNEWS"), 11));
    const auto& late = t.automation->server().Lateness();
    ASSERT_EQ(late.size(), 1u);
    EXPECT_NEAR(late[0].late_ms, 7000, 25);
}

TEST(Scheduler, StationThatIsNotTheMasterChangesNothing) {
    AutomationStation t;
    t.Start();
    t.st->run.MasterActive = false;
    qvx::EventRecord e = t.ServerEvent(Seconds(8, 0, 0), 60, 4, 7, "");
    e.overall.Status = qvx::kStatusEnded;
    const int index = t.Add(e);
    t.AdvanceTo(Seconds(8, 0, 5));
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusEnded);
    EXPECT_EQ(t.scheduler().ChannelNextEvent(4), "");
    EXPECT_EQ(t.Received(4), Rows{});
    // Taking the role over later runs what is due, the start before the end.
    VtrSpy spy;
    spy.Attach(t);
    const int vtr = t.Add(VtrEvent(t, Seconds(8, 0, 1), 2));
    t.st->run.MasterActive = true;
    t.Advance(20);
    EXPECT_EQ(spy.calls, (std::vector<std::pair<int, int>>{{vtr, 0}, {vtr, -1}}));
    EXPECT_EQ(t.Received(4), Rows{Row(4, Bytes({0x20, 0x00}), 0)});
}

TEST(Scheduler, NextEventOfEachChannel) {
    AutomationStation t;
    t.Start();
    const int a = t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 3, 7, ""));
    const int b = t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 3, 7, ""));   // the same start: a keeps it
    qvx::EventRecord later = t.ServerEvent(Seconds(9, 0, 0), 60, 3, 7, "");
    later.overall.Description = "Late news";
    const int c = t.Add(later);
    (void)b;
    t.Advance(20);
    EXPECT_EQ(t.scheduler().ChannelNextEventIndex(3), a);
    EXPECT_EQ(t.scheduler().ChannelNextEventSlot(3), 1);
    EXPECT_EQ(t.scheduler().ChannelNextEvent(3), "News @ 08:00:00;00 To 08:01:00;00");
    EXPECT_EQ(t.scheduler().ChannelNextStart(3), Seconds(8, 0, 0));
    EXPECT_EQ(t.scheduler().ChannelNextEvent(2), "");
    EXPECT_EQ(t.scheduler().ChannelNextStart(2), 86400.0);
    t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    EXPECT_EQ(t.scheduler().ChannelNextEventIndex(3), c);
    EXPECT_EQ(t.scheduler().ChannelNextEvent(3), "Late news @ 09:00:00;00 To 09:01:00;00");
}

// Between its moments an event is not visited; an edit of it (or a table put in the place of
// the old one) is seen on the very next tick all the same.
TEST(Scheduler, EditOfAnEventBetweenItsMomentsIsSeenOnTheNextTick) {
    AutomationStation t;
    t.Start();   // 08:00
    VtrSpy spy;
    spy.Attach(t);
    const int a = t.Add(VtrEvent(t, Seconds(10, 0, 0), 60));
    const int b = t.Add(t.ServerEvent(Seconds(11, 0, 0), 60, 3, 7, ""));
    t.AdvanceTo(Seconds(9, 0, 0));
    EXPECT_EQ(t.scheduler().ChannelNextEvent(3), "News @ 11:00:00;00 To 11:01:00;00");
    EXPECT_TRUE(spy.calls.empty());
    // The start moves to a moment that has passed: it runs on the next tick, not at 10:00.
    t.table().Event(a)->vtr[0].head.StartSeconds = Seconds(8, 30, 0);
    t.table().Event(b)->overall.Description = "Early news";
    t.Advance(20);
    EXPECT_EQ(spy.calls, (std::vector<std::pair<int, int>>{{a, qvx::kPhaseStart}}));
    EXPECT_EQ(t.table().Event(a)->overall.Status, qvx::kStatusStarted);
    EXPECT_EQ(t.scheduler().ChannelNextEvent(3), "Early news @ 11:00:00;00 To 11:01:00;00");
    // Another table put in the table's place: its events count from the next tick.
    qvx::EventTable other;
    other.Store(t.ServerEvent(Seconds(12, 30, 0), 60, 3, 7, ""));
    t.table() = other;
    t.Advance(20);
    EXPECT_EQ(t.scheduler().ChannelNextEvent(3), "News @ 12:30:00;00 To 12:31:00;00");
    EXPECT_EQ(t.scheduler().ChannelNextStart(3), Seconds(12, 30, 0));
}

// After an edit of single events the next tick visits those events, not the whole table: the
// rest keep what their last visit found (their moments and their channels' next events), and the
// edited, freed and appended events count at once.
TEST(Scheduler, AnEditIsVisitedAloneAndTheRestKeepWhatTheyFound) {
    AutomationStation t;
    t.Start();   // 08:00
    std::vector<int> events;
    for (int n = 0; n < 200; ++n)
        events.push_back(t.Add(t.ServerEvent(Seconds(8, 30, 0) + n * 60, 30, 1 + n % 8, 7, "")));
    t.Advance(20);
    uint64_t visits = t.scheduler().Visits();
    t.Advance(20);
    EXPECT_EQ(t.scheduler().Visits() - visits, 0u) << "nothing due, nothing edited";

    t.table().Event(events[3])->overall.Description = "Edited";
    t.table().Event(events[3])->server[0].head.StartSeconds = Seconds(8, 20, 0);
    visits = t.scheduler().Visits();
    t.Advance(20);
    EXPECT_EQ(t.scheduler().Visits() - visits, 1u);
    EXPECT_EQ(t.scheduler().ChannelNextEvent(4), "Edited @ 08:33:00;00 To 08:33:30;00");
    EXPECT_EQ(t.scheduler().ChannelNextStart(4), Seconds(8, 20, 0));
    EXPECT_EQ(t.scheduler().ChannelNextEventIndex(1), events[0]) << "an event not edited keeps its place";

    const int added = t.Add(t.ServerEvent(Seconds(8, 5, 0), 30, 1, 7, ""));
    t.table().Free(events[0]);
    visits = t.scheduler().Visits();
    t.Advance(20);
    EXPECT_EQ(t.scheduler().Visits() - visits, 2u);
    EXPECT_EQ(t.scheduler().ChannelNextEventIndex(1), added);
    t.AdvanceTo(Seconds(8, 10, 0));
    EXPECT_EQ(t.scheduler().ChannelNextEventIndex(1), events[8]) << "the freed event is gone";
    EXPECT_EQ(t.table().Event(added)->overall.Status, qvx::kStatusEnded) << "the appended event ran";
}

// A tick's work does not grow with the events that wait: before the earliest moment any event
// waits for, a quiet tick reads none of their memos, whether the table holds 20 events or 400
// (it read every memo twice a tick, so a station whose EventBase grew through the day ticked
// ever more slowly). The moments still come on time.
TEST(Scheduler, AQuietTickReadsNoMemoWhateverTheTableHolds) {
    for (const int count : {20, 400}) {
        SCOPED_TRACE(count);
        AutomationStation t;
        t.Start();   // 08:00
        std::vector<int> events;
        for (int n = 0; n < count; ++n)
            events.push_back(t.Add(t.ServerEvent(Seconds(9, 0, 0) + n * 60, 30, 1 + n % 8, 7, "")));
        t.Advance(20);
        const uint64_t reads = t.scheduler().MemoReads();
        const uint64_t visits = t.scheduler().Visits();
        t.AdvanceTo(Seconds(8, 59, 59));
        EXPECT_EQ(t.scheduler().MemoReads() - reads, 0u) << "an hour of quiet ticks";
        EXPECT_EQ(t.scheduler().Visits() - visits, 0u);
        EXPECT_EQ(t.scheduler().ChannelNextEventIndex(1), events[0]);
        t.AdvanceTo(Seconds(9, 0, 1));
        EXPECT_EQ(t.table().Event(events[0])->overall.Status, qvx::kStatusStarted) << "the first start came";
        EXPECT_EQ(t.scheduler().ChannelNextEventIndex(1), events[8]);
    }
}

TEST(Scheduler, SkipOnceSkipsOneRunThenTheEventIsActiveAgain) {
    AutomationStation t;
    t.Start();
    VtrSpy spy;
    spy.Attach(t);
    const int index = t.Add(VtrEvent(t, Seconds(8, 0, 0), 60, qvx::kActiveSkipOnce));
    t.AdvanceTo(Seconds(8, 0, 1));
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusSkippedOnce);
    t.AdvanceTo(Seconds(8, 1, 1));
    EXPECT_TRUE(spy.calls.empty());
    EXPECT_EQ(t.table().Event(index)->overall.Active, qvx::kActiveActive);
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusWaiting);
}

TEST(Scheduler, SkipOnceSetAfterTheStartStillEndsThatRun) {
    AutomationStation t;
    t.Start();
    VtrSpy spy;
    spy.Attach(t);
    const int index = t.Add(VtrEvent(t, Seconds(8, 0, 0), 60));
    t.AdvanceTo(Seconds(8, 0, 1));
    ASSERT_EQ(spy.calls, (std::vector<std::pair<int, int>>{{index, 0}}));
    t.table().Event(index)->overall.Active = qvx::kActiveSkipOnce;
    t.AdvanceTo(Seconds(8, 1, 1));
    EXPECT_EQ(spy.calls, (std::vector<std::pair<int, int>>{{index, 0}, {index, -1}}));
    // The skip is for the next run.
    EXPECT_EQ(t.table().Event(index)->overall.Active, qvx::kActiveSkipOnce);
}

TEST(Scheduler, SlotEndingAfterMidnightOfTheLastDateStillEnds) {
    AutomationStation t;
    t.clock.SetLocal({2026, 1, 7, 23, 58, 0, 0, 3});
    t.Start();
    VtrSpy spy;
    spy.Attach(t);
    qvx::EventRecord e = VtrEvent(t, Seconds(23, 59, 0), 120);
    e.overall.ToDate = t.Today();
    const int index = t.Add(e);
    // Before the first start there is no run to end, though the slot's day flags hold today.
    t.AdvanceTo(Seconds(23, 58, 30));
    EXPECT_TRUE(spy.calls.empty());
    t.AdvanceTo(Seconds(23, 59, 1));
    EXPECT_EQ(spy.calls, (std::vector<std::pair<int, int>>{{index, 0}}));
    t.Advance(119 * 1000);   // 00:01:00 of the next day
    EXPECT_EQ(spy.calls.size(), 1u);
    t.Advance(1000);
    EXPECT_EQ(spy.calls, (std::vector<std::pair<int, int>>{{index, 0}, {index, -1}}));
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusPastTo);
    // Once only.
    t.Advance(5000);
    EXPECT_EQ(spy.calls.size(), 2u);
}

TEST(Scheduler, SlotEndingAfterMidnightEndsAfterARestartBetweenMidnightAndItsEnd) {
    // A deck records from 23:50 for 20 minutes. The station starts (or the EventBase is opened
    // again) at 00:05: the file's loader stamps neither the start nor the end, both lying after
    // 00:05. The Stop must still go at 00:10 where there was a run last night.
    struct Case {
        const char* what;
        double from;          // FromDate, days from today
        double to;            // ToDate, days from today
        bool last_night_off;  // yesterday was not a day of the event
        bool ends;
    };
    const Case cases[] = {
        {"a run of every night", -5, 30, false, true},
        {"the last night of the event", -5, -1, false, true},
        {"the event's first day: no run last night", 0, 30, false, false},
        {"no run last night: not a day of the event", -5, 30, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutomationStation t;
        t.clock.SetLocal({2026, 1, 8, 0, 5, 0, 0, 4});   // Thursday
        t.Start();
        VtrSpy spy;
        spy.Attach(t);
        qvx::EventRecord e = VtrEvent(t, Seconds(23, 50, 0), 20 * 60, qvx::kActiveOneTime);
        e.overall.FromDate = t.Today() + qvx::DateValue::Days{c.from};
        e.overall.ToDate = t.Today() + qvx::DateValue::Days{c.to};
        if (c.last_night_off) {
            // Thursdays only: the overnight slot's days moved on to Fridays. A second deck's
            // 10:00 slot keeps Thursday, so the event's ends are looked at today.
            e.overall.Days = {false, false, false, false, true, false, false};
            e.vtr[0].head.Days = {false, false, false, false, false, true, false};
            e.vtr[1].head = e.vtr[0].head;
            e.vtr[1].head.Days = e.overall.Days;
            e.vtr[1].head.StartSeconds = Seconds(10, 0, 0);
            e.vtr[1].head.EndSeconds = Seconds(10, 30, 0);
            e.vtr[1].VTR = 2;
        }
        ASSERT_EQ(e.vtr[0].head.EndSeconds, Seconds(0, 10, 0));
        ASSERT_EQ(e.vtr[0].head.LastStartDate, qvx::NeverDate());
        const int index = t.Add(e);
        t.AdvanceTo(Seconds(0, 10, 1));
        if (c.ends) {
            EXPECT_EQ(spy.calls, (std::vector<std::pair<int, int>>{{index, -1}}));
            EXPECT_TRUE(t.table().Event(index)->IsFree()) << "the One Time event is done with";
        } else {
            EXPECT_TRUE(spy.calls.empty());
            EXPECT_FALSE(t.table().Event(index)->IsFree());
        }
    }
}

TEST(Scheduler, StartThatFindsNoFreeActionTimerWaitsAndIsReportedOnce) {
    AutomationStation t;
    t.Start();
    t.Sim(4).GoSilent();
    // A hundred record actions run on channel 4 (its server is silent; each lives 10.5 s).
    const int busy = t.Add(t.ServerEvent(Seconds(9, 0, 0), 60, 4, 2, "BUSY"));
    for (int k = 0; k < qvx::kMaxServerJob; ++k)
        ASSERT_EQ(t.executors().LoadExecutor(qvx::ExecutorKind::Server, busy, 1, qvx::kPhaseStart), k + 1);
    const int index = t.Add(t.ServerEvent(Seconds(7, 59, 3), 60, 3, 7, ""));
    t.AdvanceTo(Seconds(7, 59, 4));
    EXPECT_EQ(t.table().Event(index)->server[0].head.LastStartDate, qvx::NeverDate());
    EXPECT_EQ(t.Received(3), Rows{});
    EXPECT_EQ(t.LogLines("EVENT ERROR (No free action timer, the start waits).").size(), 1u);
    t.Advance(8000);
    EXPECT_EQ(t.table().Event(index)->server[0].head.LastStartDate, t.Today());
    EXPECT_EQ(t.Received(3), Rows{Row(3, Bytes({0x20, 0x00}), 0)});
    EXPECT_EQ(t.LogLines("EVENT ERROR (No free action timer").size(), 1u);
}

// A steady run of overlapping record actions, one starting every second and each running 10.5 s:
// every start finds the element above the last one's still running, so the element numbers climb
// past 100 with only eleven actions running. Each start still takes an element at once (the
// lowest free one from there on), so every action sends its ID query in its own second under a
// tag that names an element of 1..100.
TEST(Scheduler, ALongChainOfOverlappingServerActionsStartsEachOnTime) {
    AutomationStation t;
    t.Start();
    constexpr int kActions = 125;
    const double first = Seconds(8, 0, 0);
    const auto id_of = [](int k) {
        char id[16];
        std::snprintf(id, sizeof id, "CHN%05d", k);
        return std::string(id);
    };
    // Ten minutes each: no end action comes during the run.
    for (int k = 0; k < kActions; ++k) t.Add(t.ServerEvent(first + k, 600, 1 + k % 4, 2, id_of(k)));
    std::set<int> tags;
    for (int k = 0; k < kActions; ++k) {
        SCOPED_TRACE("action " + std::to_string(k));
        t.AdvanceTo(first + k + 1);
        const int channel = 1 + k % 4;
        const std::string query = ": " + Hex(Bytes({0xC8, 0x4A}) + Id8(id_of(k)));
        int sent = 0;
        for (const std::string& row : t.Received(channel)) {
            if (row.size() < query.size() || row.compare(row.size() - query.size(), query.size(), query) != 0) continue;
            int ch = 0, tag = 0;
            ASSERT_EQ(std::sscanf(row.c_str(), "ch %d tag %d", &ch, &tag), 2) << row;
            EXPECT_GE(tag, 11) << row;
            EXPECT_LE(tag, 10 + qvx::kMaxServerJob) << row;
            tags.insert(tag);
            ++sent;
        }
        EXPECT_EQ(sent, 1);
        EXPECT_LE(t.executors().Running(qvx::ExecutorKind::Server), 11);
    }
    EXPECT_TRUE(t.LogLines("No free action timer").empty());
    // Past 100 the lowest free elements were taken again.
    EXPECT_EQ(tags.size(), static_cast<size_t>(qvx::kMaxServerJob));
}

TEST(Scheduler, ActionWhoseEventWasDeletedAndItsPlaceReusedNeverActsOnTheNewEvent) {
    AutomationStation t;
    t.Start();
    qvx::EventRecord a = t.ServerEvent(Seconds(8, 0, 0), 30, 1, 2, "FIRST", qvx::kActiveOneTime);
    const int index = t.Add(a);
    t.AdvanceTo(Seconds(8, 0, 0) + 0.2);
    ASSERT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 1);
    // The operator deletes the event and stores another one, which takes its place.
    t.store->DeleteEvent(index);
    qvx::EventRecord b = t.ServerEvent(Seconds(10, 0, 0), 30, 3, 2, "SECOND", qvx::kActiveOneTime);
    b.overall.Description = "Other";
    ASSERT_EQ(t.Add(b), index);
    t.Received(3);
    t.AdvanceTo(Seconds(8, 0, 11));
    // The running action polled and checked its own channel and left the new event alone.
    EXPECT_EQ(t.Received(3), Rows{});
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
    EXPECT_TRUE(t.LogLines("EVENT ERROR").empty());

    // An end action loaded for the deleted event does not delete the event now in its place.
    ASSERT_GT(t.executors().LoadExecutor(qvx::ExecutorKind::Server, index, 1, qvx::kPhaseEnd), 0);
    t.store->DeleteEvent(index);
    qvx::EventRecord c = b;
    c.overall.Description = "Third";
    ASSERT_EQ(t.Add(c), index);
    t.Advance(10);
    ASSERT_NE(t.table().Event(index), nullptr);
    EXPECT_EQ(t.table().Event(index)->overall.Description, "Third");
    EXPECT_FALSE(t.table().Event(index)->IsFree());
}

TEST(Scheduler, OneTimeEventIsDeletedByTheEndOfItsLastDeviceOnly) {
    AutomationStation t;
    t.Start();
    qvx::EventRecord e = t.ServerEvent(Seconds(8, 0, 0), 20, 1, 7, "", qvx::kActiveOneTime);
    e.server[1] = e.server[0];
    e.server[1].Server = 2;
    e.server[1].head.EndSeconds = Seconds(8, 0, 40);
    e.overall.LastDevice = qvx::ServerSlotCode(2);
    const int index = t.Add(e);
    t.AdvanceTo(Seconds(8, 0, 21));
    EXPECT_FALSE(t.table().Event(index)->IsFree());   // slot 1 ended, slot 2 has not
    t.AdvanceTo(Seconds(8, 0, 41));
    EXPECT_TRUE(t.table().Event(index)->IsFree());
}

TEST(Executors, ElementNumbersAreTheHighestLoadedPlusOne) {
    AutomationStation t;
    t.Start();
    qvx::Executors& x = t.executors();
    std::set<int> finish;
    std::vector<std::pair<int, int64_t>> ticks;
    x.SetWork(qvx::ExecutorKind::Router, [&](int n) {
        ticks.emplace_back(n, t.loop.NowMs());
        if (finish.count(n)) x.FinishExecutor(qvx::ExecutorKind::Router, n);
    });
    const int64_t loaded_at = t.loop.NowMs();
    EXPECT_EQ(x.LoadExecutor(qvx::ExecutorKind::Router, 1, 1, qvx::kPhaseStart), 1);
    EXPECT_EQ(x.LoadExecutor(qvx::ExecutorKind::Router, 1, 2, qvx::kPhaseStart), 2);
    EXPECT_EQ(x.LoadExecutor(qvx::ExecutorKind::Router, 1, 3, qvx::kPhaseStart), 3);
    EXPECT_EQ(x.LoadExecutor(qvx::ExecutorKind::Router, 1, 4, qvx::kPhaseStart), 4);
    t.Advance(1);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[0].second, loaded_at + 1);   // first tick 1 ms after the load ...
    t.Advance(1000);
    ASSERT_EQ(ticks.size(), 8u);
    EXPECT_EQ(ticks[4].second, loaded_at + 1001);   // ... the next one running interval later
    finish = {4};
    t.Advance(1000);
    EXPECT_EQ(x.LoadExecutor(qvx::ExecutorKind::Router, 1, 4, qvx::kPhaseStart), 4);   // 4 again
    finish = {2};
    t.Advance(1000);
    EXPECT_EQ(x.LoadExecutor(qvx::ExecutorKind::Router, 1, 2, qvx::kPhaseStart), 5);   // a gap is not filled
    EXPECT_EQ(x.Slot(qvx::ExecutorKind::Router, 5)->Slot, 2);
    EXPECT_EQ(x.Slot(qvx::ExecutorKind::Router, 5)->Ticks, 0);
    EXPECT_EQ(x.Slot(qvx::ExecutorKind::Router, 1)->Ticks, 4);
}

// A deck or router action always running while the next one loads numbers each above the last; a
// station running for weeks passes the last number and still runs its actions.
TEST(Executors, AnEndlessChainOfOverlappingActionsIsNeverRefused) {
    AutomationStation t;
    t.Start();
    qvx::Executors& x = t.executors();
    x.SetWork(qvx::ExecutorKind::Router, [](int) {});
    int running = x.LoadExecutor(qvx::ExecutorKind::Router, 1, 1, qvx::kPhaseStart);
    ASSERT_EQ(running, 1);
    for (int i = 0; i < qvx::kMaxExecutorElement + 10; ++i) {
        const int next = x.LoadExecutor(qvx::ExecutorKind::Router, 1, 1, qvx::kPhaseStart);
        ASSERT_GT(next, 0) << "action " << i << " refused";
        x.FinishExecutor(qvx::ExecutorKind::Router, running);
        running = next;
    }
    EXPECT_EQ(x.Running(qvx::ExecutorKind::Router), 1);
    EXPECT_LE(x.UBound(qvx::ExecutorKind::Router), qvx::kMaxExecutorElement);
}

TEST(Scheduler, StartsComeWithinTwoMillisecondsOfTheirTimeAllDay) {
    AutomationStation t;
    t.Start();
    // Starts at odd moments, on the grid and between its steps, and one after an hour's run.
    const double starts[] = {Seconds(8, 0, 0), Seconds(8, 0, 1) + 0.04, Seconds(8, 0, 2) + 0.5,
                             Seconds(8, 0, 3) + 1.0 / 3.0, Seconds(8, 0, 4) + 0.999, Seconds(9, 0, 0) + 0.007};
    int channel = 0;
    for (double s : starts) {
        qvx::EventRecord e = t.ServerEvent(s, 1, channel % 4 + 1, 7, "");
        e.server[0].head.StartSeconds = s;
        t.Add(e);
        ++channel;
    }
    t.AdvanceTo(Seconds(9, 0, 1));
    const auto& late = t.automation->server().Lateness();
    ASSERT_EQ(late.size(), std::size(starts));
    for (size_t k = 0; k < late.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(late[k].due_seconds, starts[k], 1e-9);
        EXPECT_GE(late[k].late_ms, 0);
        EXPECT_LE(late[k].late_ms, 2);
    }
    // A transport command traces nothing: its channels get no trace file, not even for the
    // lateness of its start (a traced action's is in its trace: record_actions_test.cpp).
    for (int ch = 1; ch <= 4; ++ch)
        EXPECT_FALSE(std::filesystem::exists(t.home / ("Trace_SV_" + std::to_string(ch) + "_20260107.txt"))) << ch;
}

// An event of Wednesdays whose deck records in the morning and again from 23:50 to 00:10: the
// evening slot's days are moved on to Thursdays, so Thursday looks at the event's ends. The
// morning slot did not run on Thursday and must not end then (a Stop at 10:30 to a deck that may
// be recording another event); the evening slot's end after midnight still runs.
TEST(Scheduler, ASlotEndsOnlyOnItsOwnDaysWhenAnotherSlotEndsTheDayAfter) {
    AutomationStation t;
    t.clock.SetLocal({2026, 1, 8, 0, 5, 0, 0, 4});   // Thursday
    t.Start();
    std::vector<std::pair<int, int>> calls;   // (slot, phase)
    qvx::Executors& x = t.executors();
    x.SetWork(qvx::ExecutorKind::Vtr, [&](int n) {
        const qvx::ExecutorSlot* s = x.Slot(qvx::ExecutorKind::Vtr, n);
        calls.emplace_back(s->Slot, s->Phase);
        x.FinishExecutor(qvx::ExecutorKind::Vtr, n);
    });
    const qvx::DateValue wednesday = t.Today() - qvx::kOneDay;
    qvx::EventRecord e = VtrEvent(t, Seconds(10, 0, 0), 30 * 60);
    e.overall.FromDate = t.Today() - 14 * qvx::kOneDay;
    e.overall.Days = {false, false, false, true, false, false, false};
    e.vtr[0].head.Days = e.overall.Days;
    const qvx::EventRecord evening = VtrEvent(t, Seconds(23, 50, 0), 20 * 60);
    e.vtr[1] = evening.vtr[0];
    e.vtr[1].VTR = 2;
    e.vtr[1].head.Days = {false, false, false, false, true, false, false};
    ASSERT_LT(e.vtr[1].head.EndSeconds, e.vtr[1].head.StartSeconds);
    e.overall.LastDevice = qvx::VtrSlotCode(2);
    // Wednesday's run: both starts and the morning end went.
    for (qvx::VtrPart* v : {&e.vtr[0], &e.vtr[1]}) v->head.LastStartDate = wednesday;
    e.vtr[0].head.LastEndDate = wednesday;
    e.vtr[1].head.LastEndDate = wednesday - 6 * qvx::kOneDay;
    t.Add(e);
    t.AdvanceTo(Seconds(0, 10, 1));
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, -1}})) << "the evening's end after midnight";
    calls.clear();
    t.clock.SetLocal({2026, 1, 8, 10, 29, 0, 0, 4});
    t.Advance(10);
    t.AdvanceTo(Seconds(10, 31, 0));
    EXPECT_TRUE(calls.empty()) << "no end on Thursday for the morning slot of Wednesday";
}

}  // namespace
}  // namespace automation_test
