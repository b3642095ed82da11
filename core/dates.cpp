/*
 * Converts between date values, calendar days and fixed-width texts, and holds a few small
 * timecode and byte conversions. DayOf and DateValueOf are the two bridges between the day count
 * and the calendar; both formatters go through DayOf and so share its handling of fractions and
 * extreme values. The functions keep no state.
 */
#include "core/dates.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "platform/calendar.h"

namespace qvx {

namespace {

// Day 0 of the station's date values.
constexpr std::chrono::sys_days kZeroDate =
    std::chrono::sys_days{std::chrono::year{1899} / std::chrono::December / 30};

std::string Two(long long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

// The day number of a date value: its whole part (a negative date's fraction is its time of day too).
long long DayNumber(DateValue date) {
    // Converting NaN or infinity to an integer is undefined, so such a value counts as the zero
    // date.
    if (!date.IsFinite()) return 0;
    // The limit of about 8,200 years either way keeps the cast and the calendar year in range.
    // Truncation goes towards zero, so -1.25 gives day -1.
    const double days = std::clamp(date.Serial(), -3e6, 3e6);
    return static_cast<long long>(std::trunc(days));
}

}  // namespace

DateValue DateSerial(long long year, long long month, long long day) {
    return DateValueOf(platform::Date(platform::CivilDay(year, month, day)));
}

platform::Date OneMonthOn(platform::Date day) {
    using namespace std::chrono;
    year_month_day next = day.Civil() + months{1};
    // Adding a month leaves the day number alone, so 31 January becomes an invalid 31 February,
    // which is replaced by that month's last day.
    if (!next.ok()) next = year_month_day_last{next.year(), month_day_last{next.month()}};
    return platform::Date(sys_days{next});
}

platform::Date DayOf(DateValue date) { return platform::Date(kZeroDate + std::chrono::days{DayNumber(date)}); }

DateValue DateValueOf(platform::Date day) { return DateValue(day.Days() - kZeroDate); }

DateValue DateOf(const platform::LocalDateTime& t) { return DateValueOf(t.ToDate()); }

DateValue DateTimeOf(const platform::LocalDateTime& t) {
    return DateOf(t) + DateValue::Days{(t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0) / 86400.0};
}

DateValue ParseDateYmd(std::string_view text) {
    if (CharCount(text) != 8) return DateValue{};
    const auto y = CInt32(Val(Mid(text, 1, 4)));
    const auto m = CInt32(Val(Mid(text, 5, 2)));
    const auto d = CInt32(Val(Mid(text, 7, 2)));
    // Only a part without a number is refused; a zero goes on to the roll-over, so "20240015"
    // becomes 15 December 2023.
    if (!y || !m || !d) return DateValue{};
    const DateValue date = DateSerial(*y, *m, *d);
    // The year is checked after the roll-over: "99991301" has an acceptable year as typed but
    // lands in January 10000 and is refused.
    const int year = DayOf(date).Year();
    if (year < 100 || year > 9999) return DateValue{};
    return date;
}

std::string FormatDateYmd(DateValue date) {
    const std::chrono::year_month_day c = DayOf(date).Civil();
    return std::to_string(static_cast<int>(c.year())) + Two(static_cast<unsigned>(c.month())) +
           Two(static_cast<unsigned>(c.day()));
}

std::string FormatDateMdy(DateValue date) {
    const std::chrono::year_month_day c = DayOf(date).Civil();
    const int year = static_cast<int>(c.year());
    // The remainder of a negative year is negative in C++; adding 100 brings it back to 0..99, so
    // year -5 shows as 95.
    return Two(static_cast<unsigned>(c.month())) + "/" + Two(static_cast<unsigned>(c.day())) + "/" +
           Two(((year % 100) + 100) % 100);
}

TimecodeText ShiftTimecodeMinutes(VideoStandard standard, std::string_view timecode,
                                  int32_t minutes, TimecodeOp op) {
    if (CharCount(timecode) != 11) return TimecodeText(kEmptyTimecode);
    const Timecode f = Timecode::FromText(standard, timecode);
    const Timecode s = Timecode::Minutes(standard, minutes);
    const Timecode day = Timecode::Day(standard);
    Timecode t;
    if (op == TimecodeOp::Subtract) {
        // Comparing first avoids a difference below zero: going back 300 frames from frame 100
        // takes the missing 200 off a full day.
        t = f >= s ? f - s : day - (s - f);
    } else {
        t = f + s;
        if (t >= day) t = t - day;
    }
    return t.Text();
}

std::string SecondsToClockText(double value) {
    // The timecode text of the same seconds, with ":" before its (always zero) frames.
    std::string text = SecondsToTimecode(value);
    // Counted from the end, since hours may take more than two digits.
    text[text.size() - 3] = ':';
    return text;
}

std::string ByteToBitText(int value) {
    std::string out;
    for (int bit = 7; bit >= 0; --bit) {
        const int weight = 1 << bit;
        // Weights are taken off from the top: 5 skips down to 4, leaves 1 and gives "00000101". A
        // value above 255 gives eight ones.
        if (value >= weight) {
            out += '1';
            value -= weight;
        } else {
            out += '0';
        }
    }
    return out;
}

std::array<uint8_t, 2> WordToBytes(int value) {
    // For example, 300 gives 1 and 44.
    return {static_cast<uint8_t>((value >> 8) & 0xFF), static_cast<uint8_t>(value & 0xFF)};
}

}  // namespace qvx
