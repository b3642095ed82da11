/*
 * Checks how wall-clock time is computed and how it relates to the monotonic milliseconds that
 * timers run on. LocalDateTime::Plus is tested alone with a table; ManualClock is then moved by
 * hand, first by itself and then with an event loop and timers attached, to show what a callback
 * sees and where a rest ends. The real clock is only compared with the system's own time and
 * checked for order.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

#include "platform/event_loop.h"
#include "platform/timer.h"

using namespace std::chrono_literals;
using platform::LocalDateTime;

namespace {
// Puts every field into one string, so a single comparison covers date, time and weekday, and a
// failure prints both moments in full.
std::string Text(const LocalDateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d w%d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond, t.weekday);
    return buf;
}
}  // namespace

TEST(LocalDateTime, PlusCarriesThroughTheCalendar) {
    struct Row { LocalDateTime from; int64_t ms; const char* want; };
    // The weekday in the result comes from the new date, not from the starting value: the row of
    // 52 weeks starts with weekday 0 and still ends on w4. That row adds 31,449,600,000 ms, more
    // than 32 bits hold, hence the 7LL.
    const Row rows[] = {
        {{2026, 1, 1, 8, 0, 0, 0, 4}, 0, "2026-01-01 08:00:00.000 w4"},
        {{2026, 1, 1, 23, 59, 59, 999, 4}, 1, "2026-01-02 00:00:00.000 w5"},        // midnight
        {{2025, 12, 31, 23, 59, 59, 500, 3}, 600, "2026-01-01 00:00:00.100 w4"},    // new year
        {{2024, 2, 28, 12, 0, 0, 0, 3}, 86'400'000, "2024-02-29 12:00:00.000 w4"},  // leap day
        {{2023, 2, 28, 12, 0, 0, 0, 2}, 86'400'000, "2023-03-01 12:00:00.000 w3"},
        {{2100, 2, 28, 0, 0, 0, 0, 0}, 86'400'000, "2100-03-01 00:00:00.000 w1"},   // no leap
        {{2026, 3, 1, 0, 0, 0, 0, 0}, -1, "2026-02-28 23:59:59.999 w6"},            // backwards
        {{2026, 1, 1, 0, 0, 0, 0, 0}, 7LL * 86'400'000 * 52, "2026-12-31 00:00:00.000 w4"},
        {{2026, 4, 30, 22, 30, 0, 0, 0}, 90 * 60'000, "2026-05-01 00:00:00.000 w5"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(Text(r.from) + " + " + std::to_string(r.ms));
        EXPECT_EQ(Text(r.from.Plus(r.ms)), r.want);
    }
}

TEST(ManualClock, LocalTimeFollowsMonotonicTimeAndSetLocalJumpsOnlyTheWallClock) {
    platform::ManualClock clock(LocalDateTime{2026, 1, 1, 23, 59, 58, 0, 4});
    clock.Advance(1500ms);
    EXPECT_EQ(clock.NowMs(), 1500);
    EXPECT_EQ(Text(clock.LocalNow()), "2026-01-01 23:59:59.500 w4");
    clock.Advance(600ms);
    // 1500 + 600 = 2100 ms after 23:59:58.000 is 100 ms past midnight.
    EXPECT_EQ(Text(clock.LocalNow()), "2026-01-02 00:00:00.100 w5");

    // Setting the computer's clock (from the server clock, say) moves the wall time only.
    clock.SetLocal(LocalDateTime{2026, 6, 15, 12, 0, 0, 0, 0});
    EXPECT_EQ(clock.NowMs(), 2100);
    EXPECT_EQ(Text(clock.LocalNow()), "2026-06-15 12:00:00.000 w1");   // weekday recomputed
    clock.Advance(250ms);
    EXPECT_EQ(Text(clock.LocalNow()), "2026-06-15 12:00:00.250 w1");
}

TEST(ManualClock, LocalTimeSeenFromATimerIsThatTimersDeadline) {
    platform::ManualClock clock(LocalDateTime{2026, 1, 1, 8, 0, 0, 0, 4});
    platform::EventLoop loop(clock);
    platform::Timer t(loop, 750, true);
    std::vector<std::string> seen;
    t.OnTimer = [&] { seen.push_back(Text(clock.LocalNow())); };
    // Deadlines fall at 750 and 1500; the next, 2250, is beyond the 2000 reached here. Each
    // callback must read its own deadline, not the end of the Advance.
    clock.Advance(2s);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "2026-01-01 08:00:00.750 w4");
    EXPECT_EQ(seen[1], "2026-01-01 08:00:01.500 w4");
}

// Time that passes while the program waits with nothing to do wakes nothing: a timer resting on
// the loop's activity is not woken, and the rest stops at the next timer, which Advance fires.
TEST(ManualClock, RestMovesTimeOnWithoutRunningTheLoopAndStopsAtItsNextTimer) {
    platform::ManualClock clock(LocalDateTime{2026, 1, 1, 8, 0, 0, 0, 4});
    platform::EventLoop loop(clock);
    platform::Timer resting(loop, 10000, true);
    int woken = 0;
    loop.WatchActivity(resting, [&] { ++woken; });
    platform::Timer next(loop, 700, false);
    std::vector<int64_t> fired;
    next.OnTimer = [&] {
        fired.push_back(clock.NowMs());
        next.SetEnabled(false);
    };
    next.SetEnabled(true);

    // Rest takes a point on the monotonic clock, not a duration, and returns the point it reached.
    EXPECT_EQ(clock.Rest(400), 400);
    EXPECT_EQ(Text(clock.LocalNow()), "2026-01-01 08:00:00.400 w4");
    EXPECT_EQ(clock.Rest(2000), 700);   // the timer's deadline comes first
    EXPECT_EQ(woken, 0);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(clock.Rest(300), 700);    // never back
    // Time is already at the deadline, so advancing by zero is enough to fire the timer, and that
    // dispatch is also what wakes the resting watch.
    clock.Advance(0ms);
    EXPECT_EQ(fired, std::vector<int64_t>{700});
    EXPECT_EQ(woken, 1);

    // A step of the wall clock scheduled ahead ends a rest too: applying it is Advance's.
    clock.StepLocalAt(900, 60000);
    // The wall clock still reads .900 of the same minute: the 60000 ms step is due but not yet
    // applied.
    EXPECT_EQ(clock.Rest(1500), 900);
    EXPECT_EQ(Text(clock.LocalNow()), "2026-01-01 08:00:00.900 w4");
}

TEST(RealClock, AgreesWithTheSystemClockAndNeverGoesBack) {
    platform::RealClock clock;
    const std::time_t before = std::time(nullptr);
    const LocalDateTime now = clock.LocalNow();
    std::tm tm{};
    localtime_r(&before, &tm);
    // tm_year counts from 1900 and tm_mon from 0.
    EXPECT_EQ(now.year, tm.tm_year + 1900);
    EXPECT_EQ(now.month, tm.tm_mon + 1);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LT(now.millisecond, 1000);
    EXPECT_EQ(now.weekday, now.Plus(0).weekday);
    int64_t last = clock.NowMs();
    for (int i = 0; i < 1000; ++i) {
        const int64_t t = clock.NowMs();
        // Equal readings are allowed, since many calls fit in one millisecond.
        ASSERT_GE(t, last);
        last = t;
    }
}
