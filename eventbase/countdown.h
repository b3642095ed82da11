// The next-event countdown of each server channel: how long until the next server sub-event of an
// Active or One Time event starts on the channel, today or tomorrow, as "hh:mm:ss;00" (hours up
// to 47), or "--:--:--:--" when nothing is due on the channel today or tomorrow. The channel
// panels, the overall server view and the QC view colour it by its first two characters.
#pragma once

#include <array>
#include <string>

#include "core/dates.h"
#include "core/station_limits.h"
#include "eventbase/event_record.h"

namespace qvx {

inline constexpr std::string_view kNoNextEvent = "--:--:--:--";

// Every channel's countdown, by channel number 1..96 (entry 0, the QC playback channel, is left
// as it is). One walk of the table fills them all: a table of 30,000 events is tens of
// megabytes, too much to walk once per channel.
using ChannelCountdowns = std::array<std::string, kServerChannelCount>;
// today: the date; now_seconds: whole seconds since local midnight.
void GetNextEventCountdowns(const EventTable& table, DateValue today, double now_seconds, ChannelCountdowns& out);

// One channel's countdown (the same answer as its entry in GetNextEventCountdowns).
std::string GetNextEventCountdown(const EventTable& table, int channel, DateValue today, double now_seconds);

}  // namespace qvx
