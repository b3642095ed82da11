// Events for the EventBase tests: one with every kind of sub-event filled, and small builders for
// the conflict and countdown tables.
#pragma once

#include <string>

#include "core/dates.h"
#include "eventbase/event_record.h"

namespace eventbase_test {

using qvx::DateSerial;
using qvx::DateValue;
using qvx::EventRecord;

// Builds the event records that the tests store, compare and format. FullEvent fills all slots
// through FillHead and varies the values by event number and slot, so that swapped fields or slots
// show up as a difference. PlainEvent fills the overall part alone and leaves it to the caller to
// enable and time a slot. At gives the seconds of the day that both the slots and the expected
// results are written in.
inline qvx::DayFlags AllDays() { return {true, true, true, true, true, true, true}; }
// Index 0 is Sunday and 6 is Saturday, the two that are off.
inline qvx::DayFlags Weekdays() { return {false, true, true, true, true, true, false}; }

// The salt tells slots apart: FullEvent passes 0 to 11, a different one for each slot, which gives
// statuses from -3 to 8, negative ones included.
inline void FillHead(qvx::SubEventHead& h, double start, double duration, int salt) {
    h.Enabled = true;
    h.SubStatus = static_cast<int16_t>(salt - 3);
    h.StartSeconds = start;
    // An end at or past 86400 wraps into the next day: 64800 + 27000.5 is 91800.5 and is stored as
    // 5400.5, below the start.
    h.EndSeconds = start + duration >= 86400 ? start + duration - 86400 : start + duration;
    // SecondsToTimecode shows one second less than it is given, so 64801 comes out as 18:00:00.
    // The added second makes the text agree with StartSeconds.
    h.StartTime = qvx::SecondsToTimecode(start + 1);
    h.Duration = qvx::SecondsToTimecode(duration + 1);
    h.Days = Weekdays();
    // Flips one weekday by salt: 0 switches Sunday on, and 8 gives index 1 and switches Monday
    // off.
    h.Days[static_cast<size_t>(salt % 7)] = !h.Days[static_cast<size_t>(salt % 7)];
}

// An event with every slot enabled and every field holding something of its own.
inline EventRecord FullEvent(int n) {
    EventRecord e;
    qvx::OverallPart& o = e.overall;
    o.FromDate = DateSerial(2024, 3, 1) + n * qvx::kOneDay;
    o.ToDate = DateSerial(2024, 12, 31) + n * qvx::kOneDay;
    o.StartTime = "18:00:00;00";
    // Earlier than the start, so the overall time passes midnight: 18:00 plus 7 h 30 min.
    o.EndTime = "01:30:00;12";
    o.Duration = "07:30:00;12";
    o.Days = Weekdays();
    // Runs through 1 to 4 as n grows, so four events in a row have four different Active values.
    o.Active = static_cast<int16_t>(1 + n % 4);
    o.LastDevice = 12;
    // Needs FromDate and StartTime to be set first, since the key is built from both.
    o.Sort = qvx::FormatDateYmd(o.FromDate) + o.StartTime;
    // Mixes accents, Japanese, a character beyond 16 bits, a comma and quotes, so that text
    // handling which drops or splits any of them is noticed.
    o.Description = "Nachrichten \u00e9t\u00e9 \u65e5\u672c \U0001F4FA, \"live\" #" + std::to_string(n);
    for (int s = 0; s < 2; ++s) {
        qvx::ServerPart& p = e.server[static_cast<size_t>(s)];
        FillHead(p.head, 64800 + s * 60 + n, 27000.5, s);
        p.EveryDayID = "NEWS" + std::to_string(n);
        for (size_t d = 0; d < 7; ++d) p.DayIDs[d] = "ID\u00c4" + std::to_string(d) + ",x";
        p.Server = static_cast<int16_t>(5 + s);
        p.Command = static_cast<int16_t>(2 + s * 2);
        p.Description = "Clip \u2603 \"quoted\"";
        p.Agency = "Agence, France";
        p.Type = "Typ\u00df";
        p.ExpireDays = 30;
        p.Increment = s == 1;
        // Runs from -20.25 to -5.25. Quarters are exact in binary, so the levels can be compared
        // without a tolerance.
        for (size_t a = 0; a < 16; ++a) p.AudioLevels[a] = -20.25 + static_cast<double>(a);
        p.Aspect = 2;
        p.TimecodeType = 1;
        p.PresetTimecode = "10:00:00;00";
    }
    for (int s = 0; s < 2; ++s) {
        qvx::VtrPart& v = e.vtr[static_cast<size_t>(s)];
        FillHead(v.head, 3600 * (s + 1), 600, 2 + s);
        v.VTR = static_cast<int16_t>(16 - s);
        v.StartCommand = 7;
        v.EndCommand = static_cast<int16_t>(10 + s);
        v.StartCueTC = "01:00:00;00";
        v.EndCueTC = "02:00:00;00";
    }
    for (int s = 0; s < 4; ++s) {
        qvx::RouterPart& r = e.router[static_cast<size_t>(s)];
        FillHead(r.head, 1000 * (s + 1), 30, 4 + s);
        r.Router = static_cast<int16_t>(s + 1);
        r.Source = static_cast<int16_t>(12 + s);
        r.Destination = static_cast<int16_t>(3 + s);
        r.SourceName = "CAM \"" + std::to_string(s) + "\"";
        r.DestinationName = "SV\u00e9 " + std::to_string(s);
        // Alternates along the levels and starts with true in even slots and false in odd ones, so
        // neighbouring slots hold opposite patterns.
        for (size_t l = 0; l < 8; ++l) r.Levels[l] = (l + static_cast<size_t>(s)) % 2 == 0;
    }
    FillHead(e.alarm.head, 50000, 10, 8);
    e.alarm.StartAlarmType = 1;
    // Holds a line break as well as umlauts, unlike the other texts.
    e.alarm.StartMsg = "Band \u00fcberpr\u00fcfen!\r\nZeile 2";
    e.alarm.EndAlarmType = 3;
    e.alarm.EndMsg = "Fin \u2014 done";
    FillHead(e.gpi.head, 60000, 5, 9);
    e.gpi.GPI = 4;
    e.gpi.StartOutput = 36;
    e.gpi.EndOutput = 1;
    for (int s = 0; s < 2; ++s) {
        qvx::ProcPart& p = e.proc[static_cast<size_t>(s)];
        FillHead(p.head, 70000, 100, 10 + s);
        p.Proc = static_cast<int16_t>(16 + s);
        p.Default = s == 0;
        p.EndUnity = true;
        p.LockKeys = s == 1;
        p.GimmeBars = true;
        p.VideoSource = 1;
        p.Luma = 255;
        p.Black = -5;
        p.Chroma = 128;
        p.Hue = 7;
        p.KelvoLink = true;
        p.NoiseReduction = false;
        p.VideoAgc = true;
        p.Audio1Source = 2;
        p.Audio2Source = 3;
        p.Gain1Right = 100;
        p.Gain1Left = 101;
        p.Gain2Right = 102;
        p.Gain2Left = 103;
        p.BrevoSync = true;
        p.Delay1A = 1;
        p.Delay1B = 2;
        p.Delay2A = 3;
        // The lowest value that a 16-bit field can hold.
        p.Delay2B = -32768;
    }
    return e;
}

// A stored event with only its overall part: dates, days, Active and a Sort key.
inline EventRecord PlainEvent(DateValue from, DateValue to, qvx::DayFlags days, int16_t active = 1) {
    EventRecord e;
    e.overall.FromDate = from;
    e.overall.ToDate = to;
    // Reaches the overall part only; a test that needs days on a slot sets them in that slot's
    // head.
    e.overall.Days = days;
    e.overall.Active = active;
    e.overall.StartTime = "00:00:00;00";
    e.overall.EndTime = "00:00:00;00";
    e.overall.Duration = "00:00:00;00";
    e.overall.Sort = qvx::FormatDateYmd(from) + "00:00:00;00";
    return e;
}

// Seconds of "hh:mm:ss".
inline double At(int h, int m, int s) { return h * 3600.0 + m * 60.0 + s; }

}  // namespace eventbase_test
