// The next-event countdown of each server channel: how long until the next server sub-event of an
// Active or One Time event starts on the channel, today or tomorrow, as "hh:mm:ss;00" (hours up
// to 47), or "--:--:--:--" when nothing is due on the channel today or tomorrow. The channel
// panels, the overall server view and the QC view colour it by its first two characters.
#pragma once

#include <string>

#include "core/dates.h"
#include "eventbase/event_record.h"

namespace qvx {

inline constexpr std::string_view kNoNextEvent = "--:--:--:--";

// today: the date; now_seconds: whole seconds since local midnight.
std::string GetNextEventCountdown(const EventTable& table, int channel, DateValue today, double now_seconds);

}  // namespace qvx
