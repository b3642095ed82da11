/*
 * Plugs the alarm and GPI work into Executors, which calls each back with an element number. The
 * work decides from the slot's Ticks whether to act, wait or finish the element.
 */
#include "automation/alarm_gpi_executor.h"

#include "automation/executors.h"
#include "automation/station_contacts.h"

namespace qvx {

namespace {
constexpr int kGpiFinishTick = 3;
}

AlarmExecutor::AlarmExecutor(StationContacts& contacts, Executors& executors) : c_(contacts), executors_(executors) {
    // The stored callback holds this object's address, so Executors must not run alarm work once
    // it is gone.
    executors_.SetWork(ExecutorKind::Alarm, [this](int n) { timeAlarm_Timer(n); });
}

void AlarmExecutor::timeAlarm_Timer(int n) {
    const ExecutorSlot* s = executors_.Slot(ExecutorKind::Alarm, n);
    const EventRecord* e = executors_.EventOf(ExecutorKind::Alarm, n);
    // Tick 1 goes on to show the alarm; tick 2, or a missing slot or event, finishes the element.
    if (!s || !e || s->Ticks != 1) {
        executors_.FinishExecutor(ExecutorKind::Alarm, n);
        return;
    }
    const bool start = s->Phase == kPhaseStart;
    const int16_t type = start ? e->alarm.StartAlarmType : e->alarm.EndAlarmType;
    // Copied before the window opens: the window's load may reach code that changes the table.
    const std::string message = start ? e->alarm.StartMsg : e->alarm.EndMsg;
    if (type == kAlarmAudioVisual || type == kAlarmVisualOnly) c_.ShowAlarm(message, type == kAlarmAudioVisual);
}

GpiExecutor::GpiExecutor(Executors& executors) : executors_(executors) {
    executors_.SetWork(ExecutorKind::Gpi, [this](int n) { timeGPI_Timer(n); });
}

void GpiExecutor::timeGPI_Timer(int n) {
    const ExecutorSlot* s = executors_.Slot(ExecutorKind::Gpi, n);
    // Ticks 1 and 2 just pass; tick 3 finishes.
    if (!s || s->Ticks >= kGpiFinishTick) executors_.FinishExecutor(ExecutorKind::Gpi, n);
}

}  // namespace qvx
