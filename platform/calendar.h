// The one civil calendar of the programs: the proleptic Gregorian calendar of std::chrono, with
// the roll-over the station's dates rely on. The local clock (LocalDateTime), the station's date
// values (core/dates.h) and everything built on them count days here.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// The day of a calendar date, with roll-over: a month above 12 continues into the next year,
// month 0 is December of the year before, a day past the month's end continues into the next
// month, day 0 is the last day of the month before. Any year: the calendar repeats every 400
// years, which carries years outside std::chrono's range (-32767..32767) into it.
std::chrono::sys_days CivilDay(int64_t year, int64_t month, int64_t day);

// The calendar date of a day (std::chrono's); its year is in range for any day within
// ±11 million days of 1970.
inline std::chrono::year_month_day CivilDate(std::chrono::sys_days day) {
    return std::chrono::year_month_day{day};
}

}  // namespace platform
