// The EventBase scheduler (timeMain): on the station that holds the automation role it walks the
// event table every 10 ms, derives each event's status from today's date, day of the week and
// time of day, and loads one action timer for every device action that has come due; beside that
// it keeps each server channel's next event of today and hands waiting recording slots to the
// pre-record eject.
//
// Timing. Each tick's deadline is computed afresh from the clock: the next 10 ms step of the
// local time of day, or earlier, 1 ms after the next start, end or eject moment when that comes
// first. So an action starts within a millisecond or two of its time, whatever the tick's phase,
// and nothing accumulates over a day. Times are compared at the clock's millisecond resolution.
// The deadline is armed on the steady clock: when the computer's clock is set meanwhile (a step),
// the scheduler ticks at once and works the deadline out again.
//
// Rest. A tick changes something only when the time of day passes one of those moments, when
// the date changes, or when something else in the station ran since the last tick (the table was
// edited, the master role moved, a reply changed a channel's state, an action timer came free).
// So the timer rests between ticks where the loop shows nothing ran: it is armed for the tick the
// moment or midnight asks for (at most kSchedulerRestMs ahead, as the local time and the loop's
// clock may drift apart), and anything the loop runs arms it again for the 10 ms step it would
// have reached by then. That step is let go again, before the loop waits, when it could change
// nothing: the station is not the master, or the table holds no event. Behind an outer loop that
// runs handlers the loop does not see (the windows), the scheduler ticks every 10 ms. The rest and
// the wake are platform::RestingTicker's; the steps, the moments and what a tick could change are
// the scheduler's.
//
// Quiet events. A visit of an event whose next moment has not come, in a table nobody changed,
// on the same day, changes nothing and finds what the last visit found. So each event's visit
// leaves a memo: the earliest moment it waits for (start, end or eject) and its server slots that
// count for the channels' next events; a tick visits only the events whose moment has come, and
// every event whose last visit changed something, loaded an action or is inside its pre-record
// eject window (those are visited on every tick). A walk of the memos keeps the earliest moment
// they wait for, and a tick before it with nothing edited reads no memo at all: a quiet tick
// costs the same whatever the table holds. An edit of single events (the editor's store, a
// delete, a status written, any non-const access of one event) takes those events' memos away, so
// the next tick visits them and keeps the rest. Every event is visited when a change may have
// reached the whole table since the last tick (a load, a mirror copy, a new EventBase), the date
// changed, the time of day went back, the eject setting changed, or the station was not the
// master on the last tick. The calls a visit makes (an action's load, the pre-record eject)
// change nothing but the event visited. The channels' next events are then taken from the memos,
// so a tick over a large table reads a few hundred kilobytes, not the whole table.
//
// Once-a-day guards: LastStartDate and LastEndDate of each slot are stamped when its action is
// loaded (a stamp of a later date, left by a clock set back over midnight, guards as well); an action that cannot be loaded (no free action timer) is not stamped: the slot stays
// due, the scheduler tries again on the next tick, and the activity log says so once.
//
// Beyond the once-a-day guards the scheduler remembers which starts it has run today, so that
//  - an event switched to Skip Once after its start ran still gets that start's end action (the
//    skip applies to the next run);
//  - a slot whose end falls after midnight on the event's To date still ends on the next day.
#pragma once

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/station_limits.h"
#include "eventbase/event_record.h"
#include "platform/resting_ticker.h"
#include "platform/timer.h"

namespace qvx {

class StationContacts;
class Executors;
class PreRecordEject;
enum class ExecutorKind;

inline constexpr int kSchedulerTickMs = 10;
// The longest the scheduler rests without reading the local time.
inline constexpr int kSchedulerRestMs = 1000;

class EventScheduler final : private platform::RestingTicker::Owner {
public:
    EventScheduler(StationContacts& contacts, Executors& executors, PreRecordEject& eject);
    ~EventScheduler();

    // timeMain: enabled from the start, never stopped.
    void Start();
    void timeMain_Timer();
    platform::Timer& timeMain() { return *timeMain_; }

    // The next event of today per channel 1..96 (0 and out of range: the empty entry).
    const std::string& ChannelNextEvent(int channel) const;
    double ChannelNextStart(int channel) const;
    int ChannelNextEventIndex(int channel) const;
    int ChannelNextEventSlot(int channel) const;
    // How many visits of events the ticks have made so far (diagnostics: a quiet table costs a
    // few visits a tick, an edit the events it reached).
    uint64_t Visits() const { return visits_; }
    // How many memos the ticks have read so far (diagnostics: a quiet tick before any event's
    // next moment reads none, whatever the table holds).
    uint64_t MemoReads() const { return memo_reads_; }

private:
    struct SlotRef {
        ExecutorKind kind;
        int slot;        // the slot number within its part (1 for the alarm and the GPI)
        int16_t code;    // slot code 1..12
        SubEventHead* head;
    };
    static int Slots(EventRecord& e, std::array<SlotRef, kSlotCodeCount>& out);
    // What the last visit of one event found (see Quiet events above).
    struct EventMemo {
        double wake = -std::numeric_limits<double>::infinity();   // visit once now_ reaches it
        std::array<double, kServerSlots> next_start{};    // the server slots that count for their
        std::array<int16_t, kServerSlots> next_channel{}; // channel's next event (0: none)
    };
    // One walk of the table for the day and weekday given, at now_.
    void Pass(DateValue today, int weekday);
    void VisitEvent(int index, EventRecord& e, EventMemo& memo);
    bool QuietTick(const EventTable* table) const;
    void TakeNextEvents(const EventTable* table, bool full);
    void SetStatus(EventRecord& e, int16_t status);
    void StartPass(int index, EventRecord& e);
    void EndPass(int index, EventRecord& e);
    void OvernightEndPass(int index, EventRecord& e);
    bool EndsLastNightsRun(const EventRecord& e, const SubEventHead& h) const;
    bool Load(int index, EventRecord& e, const SlotRef& s, int16_t phase, double due);
    void NoteStartRan(int index, const EventRecord& e, int16_t code);
    bool StartRan(int index, const EventRecord& e, int16_t code, DateValue day) const;
    void Pending(double moment);
    void ScheduleNextTick();
    // Woken from a rest by something that ran, the 10 ms step the ticks have reached by then is let
    // go again, before the loop waits, when it could change nothing.
    bool TickChangesNothing() const override;

    StationContacts& c_;
    Executors& executors_;
    PreRecordEject& eject_;
    std::unique_ptr<platform::Timer> timeMain_;
    // timeMain's rests between ticks (see Rest above).
    platform::RestingTicker ticker_;

    std::array<std::string, kServerChannelCount> next_event_;
    std::array<double, kServerChannelCount> next_start_;
    std::array<int, kServerChannelCount> next_index_{};
    std::array<int, kServerChannelCount> next_slot_{};

    // Per tick. The events whose status or active state the tick changed: their rows of the event
    // list are redrawn after the tick (once the actions it loaded have had their first ticks), not
    // the whole list.
    bool changed_ = false;
    // The pass under way works the last moment of the day before (see timeMain_Timer).
    bool catching_up_ = false;
    bool visit_changed_ = false;
    std::vector<int> changed_rows_;
    DateValue today_;
    double now_ = 0;
    int weekday_ = 0;
    double pending_ = std::numeric_limits<double>::infinity();
    // The quiet events' memos (index: event index) and what they hold for.
    std::vector<EventMemo> memo_;
    bool memo_valid_ = false;
    const EventTable* memo_table_ = nullptr;
    uint64_t memo_revision_ = 0;
    DateValue memo_today_;
    double memo_now_ = 0;
    bool memo_eject_ = false;
    uint64_t visits_ = 0;
    uint64_t memo_reads_ = 0;
    // The earliest moment a memo waits for, as the last walk of the memos found it (-infinity: an
    // event is visited on every tick).
    double memo_min_wake_ = -std::numeric_limits<double>::infinity();
    // The visit under way: its memo, its own moments, and whether it must be visited next tick.
    EventMemo* visit_ = nullptr;
    double visit_pending_ = std::numeric_limits<double>::infinity();
    bool revisit_ = false;
    // No channel's next event is set: the last tick as master found no event in the table.
    bool next_events_clear_ = true;

    // (event index, slot code) -> the day its start action was loaded and the event's Sort key.
    std::map<std::pair<int, int>, std::pair<DateValue, std::string>> started_;
    // Loads refused, reported once: (kind, event, slot, phase, day).
    std::set<std::tuple<int, int, int, int, DateValue>> refused_;
};

}  // namespace qvx
