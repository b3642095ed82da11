// The one civil calendar of the programs and its one date type: the proleptic Gregorian calendar
// of std::chrono, with the roll-over the station's dates rely on. The local clock
// (LocalDateTime), the station's date values (core/dates.h), the date controls of the forms and
// everything built on them count days here; no other code knows how long a month is.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>

namespace platform {

// a / b rounded down (toward minus infinity, where C++ rounds toward zero): the day of a moment
// before 1970, the month of a month count below zero.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The day of a calendar date, with roll-over: a month above 12 continues into the next year,
// month 0 is December of the year before, a day past the month's end continues into the next
// month, day 0 is the last day of the month before. Any year: the calendar repeats every 400
// years, which carries years outside std::chrono's range (-32767..32767) into it.
std::chrono::sys_days CivilDay(int64_t year, int64_t month, int64_t day);

// A calendar day: std::chrono's day count underneath, year, month and day read from it. Every
// value is a real day (there is no 30 February to guard against); its year is in range for any
// day within ±11 million days of 1970.
class Date {
public:
    // 1 January 2000.
    constexpr Date() = default;
    constexpr explicit Date(std::chrono::sys_days day) : day_(day) {}

    // The day of year, month and day with CivilDay's roll-over.
    static Date FromCivil(int64_t year, int64_t month, int64_t day) { return Date(CivilDay(year, month, day)); }
    // Year, month and day exactly as given; nullopt when they name no day (30 February, month 13).
    static std::optional<Date> FromExact(int year, int month, int day);

    constexpr std::chrono::sys_days Days() const { return day_; }
    std::chrono::year_month_day Civil() const { return std::chrono::year_month_day{day_}; }
    int Year() const { return static_cast<int>(Civil().year()); }
    int Month() const { return static_cast<int>(static_cast<unsigned>(Civil().month())); }
    int Day() const { return static_cast<int>(static_cast<unsigned>(Civil().day())); }
    // 0 Sunday .. 6 Saturday.
    int Weekday() const { return static_cast<int>(std::chrono::weekday{day_}.c_encoding()); }

    constexpr Date operator+(std::chrono::days n) const { return Date(day_ + n); }
    constexpr Date operator-(std::chrono::days n) const { return Date(day_ - n); }
    constexpr std::chrono::days operator-(Date other) const { return day_ - other.day_; }
    friend constexpr auto operator<=>(Date, Date) = default;

private:
    std::chrono::sys_days day_{std::chrono::days{10957}};
};

}  // namespace platform
