/*
 * Gives a running millisecond count and a local date and time, from the system or from a clock
 * moved by hand. The manual clock holds its local time as a base plus the milliseconds run since
 * that base was set. Setting or stepping the local time moves the base only, leaves the running
 * count alone and tells the loop, if there is one.
 */
#include "platform/clock.h"

#include <algorithm>
#include <ctime>

#include "platform/event_loop.h"

namespace platform {

// Rounding down lets negative steps borrow a day: 00:00:00.500 less 1000 ms gives -500, so the
// shift is -1 day and 86,399,500 ms remain, 23:59:59.500 of the day before.
LocalDateTime LocalDateTime::Plus(int64_t ms) const {
    const int64_t day_ms = 86'400'000;
    int64_t in_day = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond + ms;
    const int64_t day_shift = FloorDiv(in_day, day_ms);
    in_day -= day_shift * day_ms;
    LocalDateTime r;
    const Date date = ToDate() + std::chrono::days{day_shift};
    const std::chrono::year_month_day c = date.Civil();
    r.year = static_cast<int>(c.year());
    r.month = static_cast<int>(static_cast<unsigned>(c.month()));
    r.day = static_cast<int>(static_cast<unsigned>(c.day()));
    r.millisecond = static_cast<int>(in_day % 1000);
    r.second = static_cast<int>(in_day / 1000 % 60);
    r.minute = static_cast<int>(in_day / 60'000 % 60);
    r.hour = static_cast<int>(in_day / 3'600'000);
    r.weekday = date.Weekday();
    return r;
}

int64_t RealClock::NowMs() const {
    using namespace std::chrono;
    // The steady clock does not jump when the system's time is set.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalDateTime RealClock::LocalNow() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const int64_t ms_since_epoch = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(FloorDiv(ms_since_epoch, 1000));
    std::tm tm{};
    localtime_r(&secs, &tm);
    LocalDateTime r;
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;   // a leap second shows as :59
    r.millisecond = static_cast<int>(ms_since_epoch - FloorDiv(ms_since_epoch, 1000) * 1000);
    r.weekday = tm.tm_wday;
    return r;
}

ManualClock::ManualClock(LocalDateTime start) : local_base_(start.Plus(0)) {}

LocalDateTime ManualClock::LocalNow() const { return local_base_.Plus(now_ms_ - local_base_ms_); }

void ManualClock::Advance(std::chrono::milliseconds d) {
    if (d.count() < 0) return;   // Advance(0ms) still processes readiness and posted calls
    const int64_t target = now_ms_ + d.count();
    if (loop_ != nullptr) {
        loop_->RunUntil(target);
    } else {
        now_ms_ = target;
    }
}

void ManualClock::SetLocal(const LocalDateTime& t) {
    local_base_ = t.Plus(0);   // normalised, weekday recomputed from the date
    local_base_ms_ = now_ms_;
    if (loop_ != nullptr) loop_->WallClockStepped();
}

void ManualClock::StepLocalAt(int64_t at_ms, int64_t step_ms) { local_steps_.emplace(at_ms, step_ms); }

// Moves to the earliest of the target, the loop's deadline and the next local step, but never
// back: from 100 toward 500 with a deadline at 250 it stops at 250; with one at 80 it stays at
// 100.
int64_t ManualClock::Rest(int64_t to_ms) {
    int64_t until = to_ms;
    if (loop_ != nullptr)
        if (const std::optional<int64_t> deadline = loop_->NextDeadline()) until = std::min(until, *deadline);
    if (const std::optional<int64_t> step = NextLocalStep()) until = std::min(until, *step);
    if (until > now_ms_) now_ms_ = until;
    return now_ms_;
}

std::optional<int64_t> ManualClock::NextLocalStep() const {
    if (local_steps_.empty()) return std::nullopt;
    return local_steps_.begin()->first;
}

void ManualClock::ApplyNextLocalStep() {
    if (local_steps_.empty()) return;
    const int64_t step = local_steps_.begin()->second;
    local_steps_.erase(local_steps_.begin());
    // LocalNow still needs the old base and its time, so local_base_ms_ may change only after this
    // line.
    local_base_ = LocalNow().Plus(step);
    local_base_ms_ = now_ms_;
    if (loop_ != nullptr) loop_->WallClockStepped();
}

}  // namespace platform
