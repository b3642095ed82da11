#include "platform/clock.h"

#include <ctime>

#include "platform/event_loop.h"

namespace platform {

namespace {

// Civil-calendar arithmetic on day numbers (days since 1970-01-01), proleptic Gregorian.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

LocalDateTime LocalDateTime::Plus(int64_t ms) const {
    const int64_t day_ms = 86'400'000;
    int64_t in_day = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond + ms;
    const int64_t day_shift = FloorDiv(in_day, day_ms);
    in_day -= day_shift * day_ms;
    LocalDateTime r;
    const int64_t days = DaysFromCivil(year, month, day) + day_shift;
    CivilFromDays(days, r.year, r.month, r.day);
    r.millisecond = static_cast<int>(in_day % 1000);
    r.second = static_cast<int>(in_day / 1000 % 60);
    r.minute = static_cast<int>(in_day / 60'000 % 60);
    r.hour = static_cast<int>(in_day / 3'600'000);
    // 1970-01-01 was a Thursday (4).
    r.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);
    return r;
}

int64_t RealClock::NowMs() const {
    using namespace std::chrono;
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
}

}  // namespace platform
