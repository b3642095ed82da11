// The two smallest executors of the automation. The alarm executor (timeAlarm) opens one alarm
// window with the alarm sub-event's start or end message, audible ("Audio/Visual") or silent
// ("Visual Only") as the sub-event asks, and nothing for "None"; its element ends one tick later,
// and the window stays until the operator closes it. The GPI executor (timeGPI) runs its element
// for three ticks and sends nothing: the station defines no message to a GPI unit, so a GPI
// sub-event is kept, shown and mirrored, and its actions only mark time (and delete a One Time
// event whose last device it is).
#pragma once

#include <string>

#include "eventbase/event_record.h"

namespace qvx {

class StationContacts;
class Executors;

inline constexpr int16_t kAlarmAudioVisual = 1;
inline constexpr int16_t kAlarmVisualOnly = 2;
inline constexpr int16_t kAlarmNone = 3;

class AlarmExecutor {
public:
    AlarmExecutor(StationContacts& contacts, Executors& executors);
    void timeAlarm_Timer(int n);

private:
    StationContacts& c_;
    Executors& executors_;
};

class GpiExecutor {
public:
    explicit GpiExecutor(Executors& executors);
    void timeGPI_Timer(int n);

private:
    Executors& executors_;
};

}  // namespace qvx
