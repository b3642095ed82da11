#include "core/dates.h"

#include <cmath>
#include <cstdio>

#include "core/number_reading.h"
#include "core/text_utils.h"

namespace qvx {

namespace {

// Days from 1 March of year 0 based civil calendar (proleptic Gregorian), as in the well-known
// days-from-civil algorithm, shifted so that 30 December 1899 is day 0.
long long DaysFromCivil(long long y, long long m, long long d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;   // 25569: days from 1899-12-30 to 1970-01-01
}

CivilDate CivilFromDays(long long z) {
    z += 719468 - 25569;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string Two(long long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

// The day of a date value: its whole part (a negative date's fraction is its time of day too).
long long DayOf(DateValue date) {
    if (!std::isfinite(date)) return 0;
    if (date > 3e6) date = 3e6;
    if (date < -3e6) date = -3e6;
    return static_cast<long long>(std::trunc(date));
}

}  // namespace

DateValue DateSerial(long long year, long long month, long long day) {
    const long long m0 = month - 1;
    year += FloorDiv(m0, 12);
    const long long m = m0 - FloorDiv(m0, 12) * 12 + 1;
    return static_cast<DateValue>(DaysFromCivil(year, m, 1) + (day - 1));
}

CivilDate ToCivil(DateValue date) { return CivilFromDays(DayOf(date)); }

DateValue ParseDateYmd(std::string_view text) {
    if (CharCount(text) != 8) return 0;
    const auto y = CInt32(Val(Mid(text, 1, 4)));
    const auto m = CInt32(Val(Mid(text, 5, 2)));
    const auto d = CInt32(Val(Mid(text, 7, 2)));
    if (!y || !m || !d) return 0;
    const DateValue date = DateSerial(*y, *m, *d);
    const CivilDate c = ToCivil(date);
    if (c.year < 100 || c.year > 9999) return 0;
    return date;
}

std::string FormatDateYmd(DateValue date) {
    const CivilDate c = ToCivil(date);
    return std::to_string(c.year) + Two(c.month) + Two(c.day);
}

std::string FormatDateMdy(DateValue date) {
    const CivilDate c = ToCivil(date);
    return Two(c.month) + "/" + Two(c.day) + "/" + Two(((c.year % 100) + 100) % 100);
}

TimecodeText ShiftTimecodeMinutes(VideoStandard standard, std::string_view timecode,
                                  int32_t minutes, std::string_view op) {
    const TimecodeText zero(kEmptyTimecode);
    if (CharCount(timecode) != 11 || CharCount(op) != 1) return zero;
    const std::string_view o = Trim(op);
    const FrameCount f = TimecodeToFrames(standard, timecode);
    const FrameCount s = static_cast<FrameCount>(minutes) * FramesPerMinute(standard);
    const FrameCount day = FramesPerDay(standard);
    FrameCount t = 0;
    if (o == "-") {
        t = f >= s ? f - s : day - (s - f);
    } else if (o == "+") {
        t = f + s;
        if (t >= day) t -= day;
    } else {
        return zero;
    }
    return FramesToTimecode(standard, t);
}

std::string SecondsToClockText(double value) {
    if (std::isnan(value) || value < 0) value = 0;
    if (value > 1e12) value = 1e12;
    const auto count = [&value](double unit) {
        long long n = value > unit ? static_cast<long long>(std::ceil(value / unit)) - 1 : 0;
        value -= static_cast<double>(n) * unit;
        while (value > unit) { value -= unit; ++n; }
        while (n > 0 && value <= 0) { value += unit; --n; }
        return n;
    };
    const long long h = count(3600);
    const long long m = count(60);
    const long long s = count(1);
    return Two(h) + ":" + Two(m) + ":" + Two(s) + ":00";
}

std::string ByteToBitText(int value) {
    std::string out;
    for (int bit = 7; bit >= 0; --bit) {
        const int weight = 1 << bit;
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
    return {static_cast<uint8_t>((value >> 8) & 0xFF), static_cast<uint8_t>(value & 0xFF)};
}

}  // namespace qvx
