#include "automation/event_scheduler.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "automation/executors.h"
#include "automation/pre_record_eject.h"
#include "automation/station_contacts.h"
#include "core/text_utils.h"
#include "eventbase/detail_texts.h"
#include "platform/event_loop.h"
#include "automation/server_job.h"

namespace qvx {

namespace {

constexpr double kWholeDay = 86400.0;
constexpr int64_t kWholeDayMs = 86400000;

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

bool ValidChannel(int channel) { return channel >= 1 && channel < kServerChannelCount; }

}  // namespace

EventScheduler::EventScheduler(StationContacts& contacts, Executors& executors, PreRecordEject& eject)
    : c_(contacts),
      executors_(executors),
      eject_(eject),
      timeMain_(std::make_unique<platform::Timer>(c_.loop(), kSchedulerTickMs, false)),
      ticker_(*timeMain_, *this) {
    next_start_.fill(kWholeDay);
    timeMain_->OnTimer = [this] {
        try {
            timeMain_Timer();
        } catch (const std::exception& e) {
            c_.WriteLog(std::string("EventBase scheduler: ") + e.what());
            ScheduleNextTick();
        }
    };
}

EventScheduler::~EventScheduler() = default;

void EventScheduler::Start() {
    timeMain_->SetEnabled(true);
    // A tick armed from the steady clock for a moment of the local time would come late by a
    // forward step of the computer's clock (set from a time-code reader or a time server): a step
    // makes the scheduler look at the clock again at once.
    c_.loop().WatchWallClock(*timeMain_);
}

const std::string& EventScheduler::ChannelNextEvent(int channel) const {
    return ValidChannel(channel) ? next_event_[static_cast<size_t>(channel)] : EmptyText();
}
double EventScheduler::ChannelNextStart(int channel) const {
    return ValidChannel(channel) ? next_start_[static_cast<size_t>(channel)] : kWholeDay;
}
int EventScheduler::ChannelNextEventIndex(int channel) const {
    return ValidChannel(channel) ? next_index_[static_cast<size_t>(channel)] : 0;
}
int EventScheduler::ChannelNextEventSlot(int channel) const {
    return ValidChannel(channel) ? next_slot_[static_cast<size_t>(channel)] : 0;
}

int EventScheduler::Slots(EventRecord& e, std::array<SlotRef, kSlotCodeCount>& out) {
    int n = 0;
    for (int s = 1; s <= kServerSlots; ++s)
        out[n++] = {ExecutorKind::Server, s, ServerSlotCode(s), &e.server[static_cast<size_t>(s - 1)].head};
    for (int s = 1; s <= kVtrSlots; ++s)
        out[n++] = {ExecutorKind::Vtr, s, VtrSlotCode(s), &e.vtr[static_cast<size_t>(s - 1)].head};
    for (int s = 1; s <= kRouterSlots; ++s)
        out[n++] = {ExecutorKind::Router, s, RouterSlotCode(s), &e.router[static_cast<size_t>(s - 1)].head};
    out[n++] = {ExecutorKind::Alarm, 1, kAlarmSlotCode, &e.alarm.head};
    out[n++] = {ExecutorKind::Gpi, 1, kGpiSlotCode, &e.gpi.head};
    for (int s = 1; s <= kProcSlots; ++s)
        out[n++] = {ExecutorKind::Proc, s, ProcSlotCode(s), &e.proc[static_cast<size_t>(s - 1)].head};
    return n;
}

void EventScheduler::SetStatus(EventRecord& e, int16_t status) {
    if (e.overall.Status == status) return;
    e.overall.Status = status;
    changed_ = true;
    visit_changed_ = true;
    revisit_ = true;
}

void EventScheduler::Pending(double moment) {
    if (!(moment > now_ - 0.0005)) return;
    if (moment < pending_) pending_ = moment;
    if (moment < visit_pending_) visit_pending_ = moment;
}

void EventScheduler::NoteStartRan(int index, const EventRecord& e, int16_t code) {
    started_[{index, code}] = {today_, e.overall.Sort};
}

bool EventScheduler::StartRan(int index, const EventRecord& e, int16_t code, DateValue day) const {
    auto it = started_.find({index, code});
    return it != started_.end() && it->second.first == day && it->second.second == e.overall.Sort;
}

bool EventScheduler::Load(int index, EventRecord& e, const SlotRef& s, int16_t phase, double due) {
    revisit_ = true;
    if (catching_up_) {
        // Worked at the step into the next day: the action is due by the new day's clock (its
        // lateness counts from there) and belongs to the day left behind.
        const int n = executors_.LoadExecutor(s.kind, index, s.slot, phase, due - kWholeDay);
        if (ExecutorSlot* x = n > 0 ? executors_.Slot(s.kind, n) : nullptr) x->RunDate = x->RunDate - kOneDay;
        if (n > 0) return true;
    } else if (executors_.LoadExecutor(s.kind, index, s.slot, phase, due) > 0) {
        return true;
    }
    // Not stamped: the slot stays due and is tried again on the next tick. Told once.
    const auto key = std::make_tuple(static_cast<int>(s.kind), index, s.slot, static_cast<int>(phase), today_);
    if (refused_.insert(key).second) {
        std::string line = std::string("EVENT ERROR (No free action timer, the ") +
                           (phase == kPhaseStart ? "start" : "end") + " waits).   Event Details:";
        EventTable* table = c_.Events();
        if (table && s.kind == ExecutorKind::Server) line += FormatServerEventDetails(*table, index, s.slot, "");
        else line += " " + e.overall.Description;
        c_.WriteLog(line);
    }
    return false;
}

void EventScheduler::StartPass(int index, EventRecord& e) {
    std::array<SlotRef, kSlotCodeCount> slots;
    const int count = Slots(e, slots);
    for (int k = 0; k < count; ++k) {
        const SlotRef& s = slots[static_cast<size_t>(k)];
        SubEventHead& h = *s.head;
        // A stamp of a later date is a run too: the clock was set back over midnight after it (a
        // clock stepped on and set right from the servers), and that run must not come again.
        if (!h.Enabled || h.LastStartDate >= today_) continue;
        if (s.kind == ExecutorKind::Server) {
            ServerPart& sp = e.server[static_cast<size_t>(s.slot - 1)];
            const int ch = sp.Server;
            if (ValidChannel(ch)) {
                visit_->next_channel[static_cast<size_t>(s.slot - 1)] = static_cast<int16_t>(ch);
                visit_->next_start[static_cast<size_t>(s.slot - 1)] = h.StartSeconds;
            }
            if (c_.EjectStart() && (e.overall.Active == kActiveActive || e.overall.Active == kActiveOneTime)) {
                if (EventTable* table = c_.Events()) eject_.SendPreRecordEject(*table, index, s.slot, now_, today_);
                if (CommandRecords(sp.Command)) {
                    Pending(EjectMoment(sp));
                    // Inside the window the eject may be waiting for another recording's end.
                    if (now_ > EjectMoment(sp)) revisit_ = true;
                }
            }
        }
        if (now_ > h.StartSeconds) {
            SetStatus(e, kStatusStarted);
            if (e.overall.Active == kActiveSkipOnce) {
                SetStatus(e, kStatusSkippedOnce);
                h.LastStartDate = today_;
                revisit_ = true;
            } else if (Load(index, e, s, kPhaseStart, h.StartSeconds)) {
                h.LastStartDate = today_;
                NoteStartRan(index, e, s.code);
            }
        } else {
            const int16_t st = e.overall.Status;
            if (st == kStatusEnded || st == kStatusBeforeFrom || st == kStatusPastTo) SetStatus(e, kStatusWaiting);
            Pending(h.StartSeconds);
        }
    }
}

// An end after midnight ends the run that started the evening before. A start stamped yesterday
// says there was one; an unstamped start does not say there was none, since the table may have
// been loaded after midnight (the loader stamps only the times already passed). So the end is left
// out only where there cannot have been a run: on the event's first day, and on a day that follows
// no day of the event (the slot's own day flags, moved one day on by the editor, tell).
bool EventScheduler::EndsLastNightsRun(const EventRecord& e, const SubEventHead& h) const {
    if (h.LastStartDate == today_ - kOneDay) return true;
    if (e.overall.FromDate >= today_) return false;
    return h.Days[static_cast<size_t>(weekday_)];
}

void EventScheduler::EndPass(int index, EventRecord& e) {
    std::array<SlotRef, kSlotCodeCount> slots;
    const int count = Slots(e, slots);
    for (int k = 0; k < count; ++k) {
        const SlotRef& s = slots[static_cast<size_t>(k)];
        SubEventHead& h = *s.head;
        if (!h.Enabled || h.LastEndDate >= today_) continue;
        if (EndsNextDay(h) && !EndsLastNightsRun(e, h)) continue;
        // A slot that ends on its own day ends only on its own days: the end pass is open today
        // because another slot (one ending after midnight, its days moved on) ends today, not
        // because this one ran.
        if (!EndsNextDay(h) && !h.Days[static_cast<size_t>(weekday_)]) continue;
        if (!(now_ > h.EndSeconds)) {
            Pending(h.EndSeconds);
            continue;
        }
        const bool last = e.overall.LastDevice == s.code;
        if (last) SetStatus(e, kStatusEnded);
        if (e.overall.Active == kActiveSkipOnce) {
            // A start that ran before the event was switched to Skip Once still gets its end: the
            // skip is for the next run, and a recording or a take once made must be ended.
            const bool ran = StartRan(index, e, s.code, today_) ||
                             (EndsNextDay(h) && StartRan(index, e, s.code, today_ - kOneDay));
            if (!ran) {
                h.LastEndDate = today_;
                revisit_ = true;
                if (last) {
                    e.overall.Active = kActiveActive;
                    e.overall.Status = kStatusWaiting;
                    changed_ = true;
                    visit_changed_ = true;
                }
                continue;
            }
        }
        if (Load(index, e, s, kPhaseEnd, h.EndSeconds)) h.LastEndDate = today_;
    }
}

void EventScheduler::OvernightEndPass(int index, EventRecord& e) {
    // The To date was yesterday: the only thing left is the end, after midnight, of a slot that
    // started yesterday evening.
    std::array<SlotRef, kSlotCodeCount> slots;
    const int count = Slots(e, slots);
    for (int k = 0; k < count; ++k) {
        const SlotRef& s = slots[static_cast<size_t>(k)];
        SubEventHead& h = *s.head;
        if (!h.Enabled || h.LastEndDate >= today_ || !EndsNextDay(h) || !EndsLastNightsRun(e, h)) continue;
        if (e.overall.Active == kActiveSkipOnce && !StartRan(index, e, s.code, today_ - kOneDay)) continue;
        if (!(now_ > h.EndSeconds)) {
            Pending(h.EndSeconds);
            continue;
        }
        if (Load(index, e, s, kPhaseEnd, h.EndSeconds)) h.LastEndDate = today_;
    }
}

void EventScheduler::VisitEvent(int index, EventRecord& e, EventMemo& memo) {
    visit_ = &memo;
    visit_pending_ = std::numeric_limits<double>::infinity();
    revisit_ = false;
    visit_changed_ = false;
    memo.next_channel.fill(0);
    const int16_t active = e.overall.Active;
    if (!Trim(e.overall.Sort).empty() && active != kActiveFree) {
        next_events_clear_ = false;
        if (active == kActiveNotActive) {
            SetStatus(e, kStatusNotActive);
        } else if (e.overall.FromDate > today_) {
            SetStatus(e, kStatusBeforeFrom);
        } else if (e.overall.ToDate < today_) {
            SetStatus(e, kStatusPastTo);
            if (e.overall.ToDate == today_ - kOneDay) OvernightEndPass(index, e);
        } else {
            if (e.overall.Days[static_cast<size_t>(weekday_)]) StartPass(index, e);
            std::array<SlotRef, kSlotCodeCount> slots;
            const int count = Slots(e, slots);
            bool any_day = false;
            for (int k = 0; k < count && !any_day; ++k)
                any_day = slots[static_cast<size_t>(k)].head->Days[static_cast<size_t>(weekday_)];
            if (any_day) EndPass(index, e);
        }
    }
    memo.wake = revisit_ ? -std::numeric_limits<double>::infinity() : visit_pending_;
    if (visit_changed_) changed_rows_.push_back(index);
    visit_ = nullptr;
}

bool EventScheduler::QuietTick(const EventTable* table) const {
    return memo_valid_ && table && table == memo_table_ && table->WholeRevision() <= memo_revision_ &&
           today_ == memo_today_ && now_ >= memo_now_ && c_.EjectStart() == memo_eject_ &&
           memo_.size() <= static_cast<size_t>(table->Size());
}

void EventScheduler::TakeNextEvents(const EventTable* table, bool full) {
    std::array<int, kServerChannelCount> index{};
    std::array<int, kServerChannelCount> slot{};
    std::array<double, kServerChannelCount> start;
    start.fill(kWholeDay);
    // The earliest start wins; of equal starts the lowest event, then the lowest slot.
    for (size_t i = 1; i < memo_.size(); ++i) {
        const EventMemo& m = memo_[i];
        ++memo_reads_;
        for (size_t s = 0; s < m.next_channel.size(); ++s) {
            const int ch = m.next_channel[s];
            if (ch == 0 || !(m.next_start[s] < start[static_cast<size_t>(ch)])) continue;
            start[static_cast<size_t>(ch)] = m.next_start[s];
            index[static_cast<size_t>(ch)] = static_cast<int>(i);
            slot[static_cast<size_t>(ch)] = static_cast<int>(s) + 1;
        }
    }
    for (size_t ch = 1; ch < static_cast<size_t>(kServerChannelCount); ++ch) {
        // The texts change only with the table (a full tick) or with the event that wins.
        const bool same = !full && index[ch] == next_index_[ch] && slot[ch] == next_slot_[ch];
        next_start_[ch] = start[ch];
        next_index_[ch] = index[ch];
        next_slot_[ch] = slot[ch];
        if (same) continue;
        const EventRecord* e = index[ch] > 0 && table ? table->Event(index[ch]) : nullptr;
        if (e) {
            next_event_[ch] = e->overall.Description + " @ " + e->overall.StartTime + " To " + e->overall.EndTime;
        } else {
            next_event_[ch].clear();
        }
    }
}

void EventScheduler::timeMain_Timer() {
    pending_ = std::numeric_limits<double>::infinity();
    const platform::LocalDateTime t = c_.LocalNow();
    now_ = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
    if (!c_.MasterActive()) {
        memo_valid_ = false;
        ScheduleNextTick();
        return;
    }
    const DateValue today = DateOf(t);
    const int weekday = t.weekday >= 0 && t.weekday <= 6 ? t.weekday : 0;
    changed_ = false;
    changed_rows_.clear();
    // The last tick, as master, was on the day before and left moments of it unpassed (the
    // computer's clock was stepped over midnight, or the loop was held up across it): the day's
    // last tick is worked first, at its very end, so its starts and ends still run, late, as a
    // step within the day runs what it passes. A gap of more than a day runs nothing left behind.
    if (memo_valid_ && today == memo_today_ + kOneDay && memo_now_ < kWholeDay) {
        const double now = now_;
        now_ = kWholeDay;
        catching_up_ = true;
        Pass(memo_today_, (weekday + 6) % 7);
        catching_up_ = false;
        now_ = now;
        pending_ = std::numeric_limits<double>::infinity();
    }
    if (today != today_) refused_.clear();
    Pass(today, weekday);
    if (changed_) {
        c_.MarkEventBaseChanged();
        // The rows of the events changed are redrawn after the actions loaded in this tick have
        // sent their first blocks: redrawing the list must not make a start late.
        c_.EventRowsChanged(changed_rows_);
    }
    ScheduleNextTick();
}

void EventScheduler::Pass(DateValue today, int weekday) {
    today_ = today;
    weekday_ = weekday;
    EventTable* table = c_.Events();
    const bool quiet = QuietTick(table);
    // After an edit only the events it reached (and those appended) lose their memos: the rest
    // still wait for what they waited for.
    bool edited = false;
    if (!quiet) {
        next_events_clear_ = true;
        memo_.assign(table ? static_cast<size_t>(table->Size()) : 1, EventMemo{});
    } else if (table->Revision() != memo_revision_) {
        edited = true;
        memo_.resize(static_cast<size_t>(table->Size()));
        for (int i : table->ChangedSince(memo_revision_)) memo_[static_cast<size_t>(i)] = EventMemo{};
    }
    // A quiet tick before the earliest moment any memo waits for finds what the last one found:
    // it reads no memo, so a table of many events waiting later costs a tick nothing.
    if (quiet && !edited && now_ < memo_min_wake_) {
        Pending(memo_min_wake_);
        memo_now_ = now_;
        return;
    }
    double min_wake = std::numeric_limits<double>::infinity();
    if (table) {
        // Each event visited is taken for a change of its own (a save's snapshot of the table
        // keeps its value of the moment first); the events the memos let rest are only read.
        for (size_t i = 1; i < static_cast<size_t>(table->Size()) && i < memo_.size(); ++i) {
            EventMemo& m = memo_[i];
            ++memo_reads_;
            if (quiet && m.wake > now_) {
                Pending(m.wake);
                min_wake = std::min(min_wake, m.wake);
                continue;
            }
            ++visits_;
            VisitEvent(static_cast<int>(i), *table->Event(static_cast<int>(i)), m);
            min_wake = std::min(min_wake, m.wake);
        }
    }
    memo_min_wake_ = min_wake;
    TakeNextEvents(table, !quiet || edited);
    // What the memos hold for: the revision after this tick's own writes.
    memo_valid_ = table != nullptr;
    memo_table_ = table;
    memo_revision_ = table ? table->Revision() : 0;
    memo_today_ = today_;
    memo_now_ = now_;
    memo_eject_ = c_.EjectStart();
}

void EventScheduler::ScheduleNextTick() {
    // The next step of the local time of day's 10 ms grid ...
    const int64_t now_ms = std::llround(now_ * 1000.0);
    int delay = kSchedulerTickMs - static_cast<int>(now_ms % kSchedulerTickMs);
    // ... or 1 ms after the next moment of the day when that comes first (a moment is due once the
    // clock has passed it).
    int64_t moment_tick = kWholeDayMs;
    if (std::isfinite(pending_)) {
        const int64_t due_ms = static_cast<int64_t>(std::floor(pending_ * 1000.0 + 1e-6));
        const int64_t until = due_ms - now_ms + 1;
        moment_tick = until < 1 ? 1 : until;
        if (until < delay) delay = static_cast<int>(moment_tick);
    }
    platform::EventLoop& loop = c_.loop();
    int64_t rest = delay;
    if (loop.ActivityWatched()) {
        // Without anything else running, the ticks up to the moment's, midnight's or the rest's
        // end (all of them steps the 10 ms ticks would take) change nothing.
        rest = std::min({moment_tick, kWholeDayMs - now_ms,
                         static_cast<int64_t>(delay + kSchedulerRestMs - kSchedulerTickMs)});
        rest = std::max<int64_t>(rest, delay);
    }
    if (rest == delay) {
        timeMain_->SetInterval(static_cast<int>(delay));
        ticker_.StopResting();
        return;
    }
    // The rest's grid is the local time's 10 ms steps, in the loop's clock: its first step is the
    // one this tick was armed for, and the ticks it reaches by then are taken when something ran.
    const int64_t at = loop.NowMs();
    ticker_.Rest(platform::TickGrid{at + delay, kSchedulerTickMs, at}, at + rest);
}

bool EventScheduler::TickChangesNothing() const {
    // A tick of a station that is not the master only reads the clock.
    if (!c_.MasterActive()) return true;
    // Before midnight (where the rest ends) a tick over a table without events only clears the
    // channels' next events, which the last tick as master cleared already.
    if (!next_events_clear_) return false;
    const EventTable* table = c_.Events();
    if (!table) return true;
    for (int i = 1; i <= table->UBound(); ++i) {
        const EventRecord* e = table->Event(i);
        if (!e) break;
        if (e->overall.Active != kActiveFree && !Trim(e->overall.Sort).empty()) return false;
    }
    return true;
}

}  // namespace qvx
