/*
 * Turns year, month and day into a day count, either rolling over or refusing what names no day.
 */
#include "platform/calendar.h"

namespace platform {

namespace {

// 400 times 365 days plus 97 leap days.
constexpr int64_t kDaysPer400Years = 146097;

}  // namespace

std::chrono::sys_days CivilDay(int64_t year, int64_t month, int64_t day) {
    using namespace std::chrono;
    const int64_t m0 = month - 1;
    // Month 14 of 2023 becomes February 2024; day 31 then adds 30 days to 1 February, giving 2
    // March.
    year += FloorDiv(m0, 12);
    const auto m = static_cast<unsigned>(m0 - FloorDiv(m0, 12) * 12 + 1);
    const int64_t cycles = FloorDiv(year, 400);
    const auto y = static_cast<int>(year - cycles * 400);   // 0..399
    const sys_days first = sys_days{std::chrono::year{y} / std::chrono::month{m} / 1};
    return first + std::chrono::days{cycles * kDaysPer400Years + (day - 1)};
}

std::optional<Date> Date::FromExact(int year, int month, int day) {
    // The ranges are tested before the casts, because std::chrono keeps month and day in a byte.
    if (year < -32767 || year > 32767 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const std::chrono::year_month_day c{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                        std::chrono::day{static_cast<unsigned>(day)}};
    if (!c.ok()) return std::nullopt;
    return Date(std::chrono::sys_days{c});
}

}  // namespace platform
