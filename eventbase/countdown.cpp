#include "eventbase/countdown.h"

#include <optional>

namespace qvx {

namespace {

bool RunsOn(const OverallPart& o, DateValue day) {
    return o.FromDate <= day && day <= o.ToDate && o.Days[static_cast<size_t>(WeekdayOf(day))];
}

// What one event counts down to on each channel its server slots name: at most one value per
// slot, for the channel of that slot.
struct EventCountdown {
    std::array<std::optional<double>, kServerSlots> value;   // by slot; only the last of a channel counts
    std::array<int, kServerSlots> channel{};
};

// False when the event counts for no channel (not running today or tomorrow, not Active or One
// Time): most events of a large table end here, on their overall part alone.
bool CountdownOf(const EventRecord& e, DateValue today, double now, EventCountdown& out) {
    const OverallPart& o = e.overall;
    if (o.Active != kActiveActive && o.Active != kActiveOneTime) return false;
    const bool tomorrow = RunsOn(o, today + kOneDay);
    const bool runs_today = RunsOn(o, today);
    if (!tomorrow && !runs_today) return false;
    // Per channel, tomorrow first: a start still to come today replaces it, as slot 2 replaces
    // slot 1. The value of a channel is kept in the last slot that names it.
    std::array<std::optional<double>, kServerSlots> per_slot{};
    for (size_t s = 0; s < e.server.size(); ++s) {
        const ServerPart& sp = e.server[s];
        out.channel[s] = sp.Server;
        if (!sp.head.Enabled) continue;
        std::optional<double>* into = &per_slot[s];
        for (size_t k = 0; k < s; ++k)
            if (e.server[k].Server == sp.Server) into = &per_slot[k];
        if (tomorrow) *into = sp.head.StartSeconds + 86400 - now;
    }
    if (runs_today) {
        for (size_t s = 0; s < e.server.size(); ++s) {
            const ServerPart& sp = e.server[s];
            if (!sp.head.Enabled || !(now < sp.head.StartSeconds)) continue;
            std::optional<double>* into = &per_slot[s];
            for (size_t k = 0; k < s; ++k)
                if (e.server[k].Server == sp.Server) into = &per_slot[k];
            *into = sp.head.StartSeconds - now;
        }
    }
    out.value = per_slot;
    return true;
}

}  // namespace

void GetNextEventCountdowns(const EventTable& table, DateValue today, double now, ChannelCountdowns& out) {
    std::array<std::optional<double>, kServerChannelCount> best{};
    const EventRecords& events = table.Records();
    EventCountdown c;
    for (size_t i = 1; i < events.size(); ++i) {
        if (!CountdownOf(events[i], today, now, c)) continue;
        for (size_t s = 0; s < c.value.size(); ++s) {
            const int ch = c.channel[s];
            if (!c.value[s] || ch < 1 || ch >= kServerChannelCount) continue;
            std::optional<double>& b = best[static_cast<size_t>(ch)];
            if (!b || *c.value[s] < *b) b = c.value[s];
        }
    }
    for (size_t ch = 1; ch < out.size(); ++ch) out[ch] = best[ch] ? SecondsToTimecode(*best[ch]) : std::string(kNoNextEvent);
}

std::string GetNextEventCountdown(const EventTable& table, int channel, DateValue today, double now) {
    std::optional<double> best;
    const EventRecords& events = table.Records();
    EventCountdown c;
    for (size_t i = 1; i < events.size(); ++i) {
        if (!CountdownOf(events[i], today, now, c)) continue;
        for (size_t s = 0; s < c.value.size(); ++s) {
            if (!c.value[s] || c.channel[s] != channel) continue;
            if (!best || *c.value[s] < *best) best = c.value[s];
        }
    }
    return best ? SecondsToTimecode(*best) : std::string(kNoNextEvent);
}

}  // namespace qvx
