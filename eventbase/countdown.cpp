#include "eventbase/countdown.h"

#include <optional>

namespace qvx {

namespace {

bool RunsOn(const OverallPart& o, DateValue day) {
    return o.FromDate <= day && day <= o.ToDate && o.Days[static_cast<size_t>(WeekdayOf(day))];
}

}  // namespace

std::string GetNextEventCountdown(const EventTable& table, int channel, DateValue today, double now) {
    std::optional<double> best;
    std::string result(kNoNextEvent);
    for (int i = 1; i <= table.UBound(); ++i) {
        const EventRecord& e = *table.Event(i);
        const OverallPart& o = e.overall;
        if (o.Active != kActiveActive && o.Active != kActiveOneTime) continue;
        std::optional<double> value;
        // Tomorrow first: a start still to come today replaces it, as slot 2 replaces slot 1.
        if (RunsOn(o, today + 1)) {
            for (const ServerPart& s : e.server)
                if (s.head.Enabled && s.Server == channel) value = s.head.StartSeconds + 86400 - now;
        }
        if (RunsOn(o, today)) {
            for (const ServerPart& s : e.server)
                if (s.head.Enabled && s.Server == channel && now < s.head.StartSeconds)
                    value = s.head.StartSeconds - now;
        }
        if (value && (!best || *value < *best)) {
            best = value;
            result = SecondsToTimecode(*best);
        }
    }
    return result;
}

}  // namespace qvx
