// Dates and clock texts shared by the station's files, messages and views: dates as "yyyymmdd"
// (EventBase dates, sort keys) and "mm/dd/yy" (status files), timecodes moved by whole minutes
// (segment lists shifted by a time-zone difference), seconds as a clock text (record time left on
// a server disk), a status byte as its eight bits and a 16-bit number as two bytes. Free functions
// without state that never show a message.
//
// A date value (DateValue) is a moment as the station's records keep it: a std::chrono span of
// days from the zero date, 30 December 1899, whose fraction of a day is the time of day (the text
// forms below ignore it). It stays a value wherever the station keeps or compares it (EventBase
// records, the clip store's rows and indexes) and becomes text only where it is shown or written;
// the number of days (Serial) only where files, clip texts and index keys hold that number. Its
// calendar day is a platform::Date (DayOf), the one date type of platform/calendar.h.
#pragma once

#include <array>
#include <chrono>
#include <cmath>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/timecode.h"
#include "platform/calendar.h"
#include "platform/clock.h"

namespace qvx {

// A moment on the station's time line: days since the zero date (midnight starting 30 December
// 1899), the fraction of a day its time of day. Before the zero date the fraction counts back
// too: -1.25 is 29 December at 06:00. Compared, moved and subtracted as a std::chrono duration;
// its number of days only by name (FromSerial, Serial), where a file or an index holds it.
class DateValue {
public:
    // Days as the records count them: whole days and a fraction.
    using Days = std::chrono::duration<double, std::chrono::days::period>;

    // The zero date, which the records also use for "no date".
    constexpr DateValue() = default;
    constexpr explicit DateValue(Days since_zero) : since_zero_(since_zero) {}
    static constexpr DateValue FromSerial(double days) { return DateValue(Days{days}); }

    constexpr double Serial() const { return since_zero_.count(); }
    constexpr Days SinceZero() const { return since_zero_; }
    bool IsFinite() const { return std::isfinite(Serial()); }

    // The whole days below it (the day count rounded down: from the zero date on, the midnight that
    // begins its day; before it, the midnight before the day DayOf counts back to), and what lies
    // above them (from the zero date on, its time of day).
    DateValue StartOfDay() const { return FromSerial(std::floor(Serial())); }
    Days TimeOfDay() const { return *this - StartOfDay(); }

    constexpr DateValue operator+(Days d) const { return DateValue(since_zero_ + d); }
    constexpr DateValue operator-(Days d) const { return DateValue(since_zero_ - d); }
    constexpr Days operator-(DateValue other) const { return since_zero_ - other.since_zero_; }
    constexpr DateValue& operator+=(Days d) {
        since_zero_ += d;
        return *this;
    }

    // As the numbers compare (a value that is not a number equals nothing, itself included).
    friend constexpr bool operator==(DateValue a, DateValue b) { return a.Serial() == b.Serial(); }
    friend constexpr std::partial_ordering operator<=>(DateValue a, DateValue b) { return a.Serial() <=> b.Serial(); }

private:
    Days since_zero_{0.0};
};

// One day, for moving a date value by whole days.
inline constexpr std::chrono::days kOneDay{1};

// The day count of a calendar date, with roll-over: a month above 12 continues into the next
// year, month 0 is December of the year before, a day past the month's end continues into the
// next month, day 0 is the last day of the month before.
DateValue DateSerial(long long year, long long month, long long day);
// The same day one calendar month on; a day the next month lacks becomes that month's last day
// (31 January gives the last day of February). Every default kill date "a month from today".
platform::Date OneMonthOn(platform::Date day);
// The day of the local clock's date, and the same with its time of day as the fraction (the
// moment a clip's kill date is compared with).
DateValue DateOf(const platform::LocalDateTime& local);
DateValue DateTimeOf(const platform::LocalDateTime& local);

// The calendar day of a date value (a negative value's fraction is its time of day too), and the
// date value of a day's start.
platform::Date DayOf(DateValue date);
DateValue DateValueOf(platform::Date day);

// "yyyymmdd" read by the number-reading rule at positions 1-4, 5-6 and 7-8 with roll-over; the
// zero date for any other length, and for a date outside the years 100 to 9999.
DateValue ParseDateYmd(std::string_view text);
// The year's digits (four from 1000 on), then month and day with two digits each.
std::string FormatDateYmd(DateValue date);
// "mm/dd/yy".
std::string FormatDateMdy(DateValue date);

// The timecode moved by whole minutes (0 or more), wrapping at midnight once; "00:00:00;00" for
// a timecode that is not eleven characters.
TimecodeText ShiftTimecodeMinutes(VideoStandard standard, std::string_view timecode,
                                  int32_t minutes, TimecodeOp op);

// "hh:mm:ss:00" showing the largest whole number of seconds strictly below the value (hours with
// more digits where they need them).
std::string SecondsToClockText(double seconds);

// Bit 7 down to bit 0 as "0" and "1"; a negative value gives eight zeros.
std::string ByteToBitText(int value);

// High byte, low byte of a 16-bit number (0..32767; other values keep their low 16 bits).
std::array<uint8_t, 2> WordToBytes(int value);

}  // namespace qvx
