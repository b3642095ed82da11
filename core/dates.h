// Dates and clock texts shared by the station's files, messages and views: dates as "yyyymmdd"
// (EventBase dates, sort keys) and "mm/dd/yy" (status files), timecodes moved by whole minutes
// (segment lists shifted by a time-zone difference), seconds as a clock text (record time left on
// a server disk), a status byte as its eight bits and a 16-bit number as two bytes. Free functions
// without state that never show a message.
//
// A date value (DateValue) is a moment as the station's records keep it: a count of days from the
// zero date, 30 December 1899, and a fraction of a day that is the time of day, which these
// operations ignore. It stays a value wherever the station keeps or compares it (EventBase
// records, the clip store's rows and indexes) and becomes text only where it is shown or written.
// Its calendar day is a platform::Date (DayOf), the one date type of platform/calendar.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/timecode.h"
#include "platform/calendar.h"
#include "platform/clock.h"

namespace qvx {

using DateValue = double;

// The day count of a calendar date, with roll-over: a month above 12 continues into the next
// year, month 0 is December of the year before, a day past the month's end continues into the
// next month, day 0 is the last day of the month before.
DateValue DateSerial(long long year, long long month, long long day);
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
