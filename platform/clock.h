// Clocks: monotonic milliseconds for timers and time stamps, and the local date and time for
// clock labels, log file names and schedules. Tests use ManualClock and move time themselves.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include "platform/calendar.h"

namespace platform {

class EventLoop;

// A local calendar date and time of day, as the computer shows it: a reading of the clock (and of
// a server's file time), kept as the fields it is shown and set with. Its date is ToDate().
struct LocalDateTime {
    int year = 2000;
    int month = 1;        // 1..12
    int day = 1;          // 1..31
    int hour = 0;         // 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 6;      // 0 Sunday .. 6 Saturday (1 January 2000 was a Saturday)

    // Adds whole milliseconds, carrying into seconds, minutes, hours and days; weekday follows.
    LocalDateTime Plus(int64_t ms) const;
    Date ToDate() const { return Date::FromCivil(year, month, day); }
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual int64_t NowMs() const = 0;
    // The local wall-clock date and time.
    virtual LocalDateTime LocalNow() const = 0;
};

// The computer's clocks (steady_clock and the local time zone).
class RealClock final : public Clock {
public:
    int64_t NowMs() const override;
    LocalDateTime LocalNow() const override;
};

// A clock that moves only when a test moves it. Advance() runs the event loop attached to it
// through the interval: every timer that falls due fires in deadline order (ties in the order the
// timers were armed), with the clock set to that timer's deadline, and socket readiness is
// processed (without blocking) before each timer and once more at the end.
class ManualClock final : public Clock {
public:
    explicit ManualClock(LocalDateTime start = LocalDateTime{2026, 1, 1, 8, 0, 0, 0, 4});

    int64_t NowMs() const override { return now_ms_; }
    LocalDateTime LocalNow() const override;

    void Advance(std::chrono::milliseconds d);
    // Sets the wall clock (say to just before midnight) without moving monotonic time; the loop
    // hears of it as of any step of the computer's clock.
    void SetLocal(const LocalDateTime& t);
    // Steps the wall clock by step_ms (forward or back) when monotonic time reaches at_ms in a
    // later Advance, as another program setting the computer's clock would: nothing of this
    // program runs for it but what watches the wall clock.
    void StepLocalAt(int64_t at_ms, int64_t step_ms);
    // Moves time on to `to_ms` as it passes for a program that waits in its loop with nothing to
    // do: nothing of the program runs, so nothing counts as activity and no resting timer wakes.
    // It stops early at the loop's next timer deadline or at a step StepLocalAt scheduled (those
    // are Advance's to run). A driver of several loops on manual clocks (the drill) keeps a
    // resting computer's clock up with the others' so, as a real computer's clock runs on while
    // its program sleeps. Returns the time reached.
    int64_t Rest(int64_t to_ms);

private:
    friend class EventLoop;
    void SetNowMs(int64_t ms) { now_ms_ = ms; }
    // The steps StepLocalAt scheduled, by monotonic time; the loop applies each in turn.
    std::optional<int64_t> NextLocalStep() const;
    void ApplyNextLocalStep();
    std::multimap<int64_t, int64_t> local_steps_;

    int64_t now_ms_ = 0;
    int64_t local_base_ms_ = 0;   // monotonic time at which local_base_ was the wall time
    LocalDateTime local_base_;
    EventLoop* loop_ = nullptr;   // set by the loop built on this clock
};

}  // namespace platform
