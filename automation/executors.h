// The action timers of the automation. Every device action the scheduler finds due runs as one
// element of one of six timer arrays (timeSV, timeVTR, timeRTR, timeAlarm, timeGPI, timePROC),
// loaded for that action alone, with its ExecutorSlot at the element's number telling it which
// event, which device slot and which phase (start or end) it serves. The element does its work on
// its own ticks, deletes a One Time event after the end action of the event's last device, and
// unloads itself.
//
// Element numbers matter beyond the arrays: a server action's requests carry the tag n + 10 (and
// n + 110), by which the reply decoding finds the action's job. A new element takes the number
// above the highest one loaded (element 0, never used for an action, counts), so a number is used
// again only once every number above it is free.
//
// An action reads its event through the event's index on every tick, and knows it by the table's
// identity of the event taken at the load: an edit stored over the event (its description, start,
// dates, anything) leaves it the action's event, so an action reads the edit and the end of a One
// Time event's last device deletes it. When that event has been deleted, or its place in the table
// taken by another event, the action carries on with the event as it was when the action started
// (kept at the load), and never acts on the other event: it never deletes it, and never sends its
// IDs.
//
// The end of a run acts on the device its start acted on: when a tape-deck or proc-amp slot's
// start was loaded for the same event and run, its end goes to that deck or unit, whatever deck
// or unit an edit stored since names (the edit reaches the next run); that deck or unit may be
// another event's by then.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "eventbase/event_record.h"
#include "platform/timer.h"

namespace qvx {

class StationContacts;

enum class ExecutorKind { Server = 0, Vtr, Router, Alarm, Gpi, Proc };
inline constexpr int kExecutorKinds = 6;

inline constexpr int16_t kPhaseStart = 0;
inline constexpr int16_t kPhaseEnd = -1;

struct ExecutorSlot {
    int16_t EventIndex = 0;
    int16_t Slot = 0;
    int16_t Phase = 0;   // 0 start, -1 end
    int16_t Ticks = 0;   // ticks begun; 0 when loaded
    // When the action was due (seconds since midnight) and when the scheduler loaded it; the
    // first tick measures the lateness of the action's start from them.
    double DueSeconds = 0;
    double LoadedSeconds = 0;
    // Which event the action belongs to (EventTable::Identity at the load); 0: none.
    uint64_t EventIdentity = 0;
    // The day the run of the event that the action belongs to started: the day of the load, or
    // for the end of a slot that ends after midnight the day before. A failure is marked for it.
    DateValue RunDate;
};

// The slot code of a kind's slot s (the value LastDevice holds when that slot ends last).
int16_t SlotCodeOf(ExecutorKind kind, int slot);
// The running interval of a kind: 1000 ms, 100 ms for the processing amplifiers.
int RunningIntervalOf(ExecutorKind kind);

// The highest element number an action kind's timer array gives.
inline constexpr int kMaxExecutorElement = 32767;

class Executors {
public:
    explicit Executors(StationContacts& contacts);
    ~Executors();
    Executors(const Executors&) = delete;
    Executors& operator=(const Executors&) = delete;

    // Loads one more element of the kind for the action; its first tick comes 1 ms later.
    // Returns the element number, or 0 when no element could be loaded (a server action above
    // element 100, whose request tags would steer another action's replies).
    int LoadExecutor(ExecutorKind kind, int event_index, int slot, int16_t phase, double due_seconds = 0);
    // The head of a tick: false for element 0 or an element that is not loaded; otherwise the
    // interval goes back to the kind's running interval and Ticks goes up by one.
    bool BeginExecutorTick(ExecutorKind kind, int n);
    // The tail: deletes a One Time event after the end action of its last device, then unloads.
    void FinishExecutor(ExecutorKind kind, int n);

    ExecutorSlot* Slot(ExecutorKind kind, int n);
    // The event the element serves: the table's event while it is still the one the action was
    // started for (edited or not), otherwise the copy taken at the load.
    const EventRecord* EventOf(ExecutorKind kind, int n);
    // The event as it stood when the action was loaded, whatever was stored over it since: an
    // action whose steps must all come from one version of the event (nullptr without a slot).
    const EventRecord* EventAsLoaded(ExecutorKind kind, int n);
    // The action's event (when it is still in the table) is marked in the list as failed, for the
    // run the action belongs to (its RunDate), whatever the day it is when the check fails.
    void MarkRunFailed(ExecutorKind kind, int n);
    // Whether the table still holds the event the element was started for.
    bool EventStillThere(ExecutorKind kind, int n);

    platform::TimerArray& Timers(ExecutorKind kind) { return *timers_[static_cast<size_t>(kind)]; }
    // The highest element loaded (0: only element 0).
    int UBound(ExecutorKind kind) const;
    int Running(ExecutorKind kind) const;

    // The work of one kind, run after the head of each tick of element n; it ends the action
    // with FinishExecutor. A kind without work ends its actions in their first tick (so a One
    // Time event is still deleted after the end of its last device).
    void SetWork(ExecutorKind kind, std::function<void(int n)> work);

    // Start-up: the executor bookkeeping back to entry 0 alone (running elements are stopped).
    void Reset();

private:
    void Tick(ExecutorKind kind, int n);
    // At the load of element n: a start notes its deck or unit for its run; an end of that run
    // takes it into the copy of the event it acts on.
    void KeepRunDevice(ExecutorKind kind, int n);

    StationContacts& c_;
    std::array<std::unique_ptr<platform::TimerArray>, kExecutorKinds> timers_;
    std::array<std::vector<ExecutorSlot>, kExecutorKinds> slots_;
    std::array<std::vector<EventRecord>, kExecutorKinds> started_;
    std::array<std::function<void(int)>, kExecutorKinds> work_;
    // (kind, event identity, slot) -> the run date and the deck or unit of the slot's last start.
    std::map<std::tuple<int, uint64_t, int>, std::pair<DateValue, int16_t>> run_devices_;
};

}  // namespace qvx
