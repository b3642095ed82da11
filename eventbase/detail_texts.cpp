/*
 * Builds each log text in two halves: Frame writes the event's overall part, then the formatter
 * for the device kind adds the fields of one slot. The record and the slot are fetched through
 * helpers that fall back to blank objects, so the formatters need no failure path and still return
 * every label. The functions only read the table and keep nothing between calls except those
 * blanks.
 */
#include "eventbase/detail_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eventbase/device_labels.h"
#include "eventbase/text_export.h"

namespace qvx {

namespace {

// The blank is a static, so the returned reference outlives the call.
const EventRecord& EventOrBlank(const EventTable& table, int index) {
    static const EventRecord kBlank;
    const EventRecord* e = table.Event(index);
    return e ? *e : kBlank;
}

// A blank before a value of 0 or more, "-" before a negative one.
std::string SignPlace(int v) { return v < 0 ? std::to_string(v) : " " + std::to_string(v); }

// A command value no table names is logged as its number, so the log still shows what was stored.
std::string NameOr(int value, const std::string& name) {
    // A value of 0 keeps whatever the name table gave, even an empty text; only a nonzero value
    // without a name turns into digits.
    if (value == 0 || !name.empty()) return name;
    return std::to_string(value);
}

// The date, and behind it the time of day a date from an EventBase file may hold (before 1900
// the fraction counts from the day's start as well).
std::string DateForm(DateValue date) {
    std::string text = ShortDateText(date);
    const double serial = date.Serial();
    if (!std::isfinite(serial)) return text;
    // The day's fraction in whole seconds: .5 gives 43200, written 12:00:00, and -1.25 gives
    // 06:00:00 just as 1.25 does. The cap at 86399 keeps rounding just before midnight from
    // showing 24:00:00.
    const long long seconds = std::min<long long>(std::llround(std::abs(serial - std::trunc(serial)) * 86400.0), 86399);
    if (seconds <= 0) return text;
    char time[16];
    std::snprintf(time, sizeof time, " %02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text + time;
}

std::string Frame(const EventRecord& e) {
    const OverallPart& o = e.overall;
    return " From Date:" + DateForm(o.FromDate) + " To Date:" + DateForm(o.ToDate) + " Days:" +
           DayMarks(o.Days) + " Overall Start Time:" + o.StartTime + " Overall End Time:" + o.EndTime +
           " Overall Duration:" + o.Duration + " Overall Description:" + o.Description +
           " Active:" + std::to_string(o.Active) + " Last Device:" + std::to_string(o.LastDevice) +
           " Status:" + std::to_string(o.Status) + " Sort:" + o.Sort;
}

template <class Part, size_t N>
const Part& SlotOrBlank(const std::array<Part, N>& parts, int slot) {
    // Each part type has its own blank. Slots count from 1, and the test for slot >= 1 comes
    // before the cast, which would turn a negative slot into a huge index.
    static const Part kBlank{};
    return slot >= 1 && static_cast<size_t>(slot) <= N ? parts[static_cast<size_t>(slot - 1)] : kBlank;
}

}  // namespace

// The ID is the caller's text, while its description comes from the slot.
std::string FormatServerEventDetails(const EventTable& table, int index, int slot, const std::string& id) {
    const EventRecord& e = EventOrBlank(table, index);
    const ServerPart& s = SlotOrBlank(e.server, slot);
    return Frame(e) + " SV Details:" + " Start Time:" + s.head.StartTime + " Duration:" + s.head.Duration +
           " Command:" + NameOr(s.Command, ServerCommandName(s.Command)) + " ID:" + id +
           " ID Desc:" + s.Description + " Status:" + SignPlace(s.head.SubStatus);
}

std::string FormatVtrEventDetails(const EventTable& table, int index, int slot) {
    const EventRecord& e = EventOrBlank(table, index);
    const VtrPart& v = SlotOrBlank(e.vtr, slot);
    return Frame(e) + " VTR Details:" + " Start Time:" + v.head.StartTime + " Duration:" + v.head.Duration +
           " Start Command:" + NameOr(v.StartCommand, VtrCommandName(v.StartCommand)) +
           " End Command:" + NameOr(v.EndCommand, VtrCommandName(v.EndCommand)) + " Start Cue TC:" + v.StartCueTC +
           " End Cue TC:" + v.EndCueTC + " Status:" + SignPlace(v.head.SubStatus);
}

// SignPlace makes a source of 5 read "Physical Source: 5" and -1 read "Physical Source:-1".
std::string FormatRouterEventDetails(const EventTable& table, int index, int slot) {
    const EventRecord& e = EventOrBlank(table, index);
    const RouterPart& r = SlotOrBlank(e.router, slot);
    return Frame(e) + " Router Details:" + " Start Time:" + r.head.StartTime + " Duration:" + r.head.Duration +
           " Physical Source:" + SignPlace(r.Source) + " Source:" + r.SourceName +
           " Physical Destination:" + SignPlace(r.Destination) + " Destination:" + r.DestinationName;
}

}  // namespace qvx
