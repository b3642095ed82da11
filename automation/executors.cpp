#include "automation/executors.h"

#include <exception>
#include <string>
#include <utility>

#include "automation/pre_record_eject.h"
#include "automation/station_contacts.h"
#include "automation/server_job.h"

namespace qvx {

int16_t SlotCodeOf(ExecutorKind kind, int slot) {
    switch (kind) {
        case ExecutorKind::Server: return ServerSlotCode(slot);
        case ExecutorKind::Vtr: return VtrSlotCode(slot);
        case ExecutorKind::Router: return RouterSlotCode(slot);
        case ExecutorKind::Alarm: return kAlarmSlotCode;
        case ExecutorKind::Gpi: return kGpiSlotCode;
        case ExecutorKind::Proc: return ProcSlotCode(slot);
    }
    return 0;
}

int RunningIntervalOf(ExecutorKind kind) { return kind == ExecutorKind::Proc ? 100 : 1000; }

namespace {

// The device a slot's actions act on, for the kinds whose end sends something to it: the tape
// deck, the processing amplifier or converter.
int16_t* RunDeviceOf(ExecutorKind kind, EventRecord& e, int slot) {
    if (kind == ExecutorKind::Vtr && slot >= 1 && slot <= kVtrSlots) return &e.vtr[static_cast<size_t>(slot - 1)].VTR;
    if (kind == ExecutorKind::Proc && slot >= 1 && slot <= kProcSlots) return &e.proc[static_cast<size_t>(slot - 1)].Proc;
    return nullptr;
}

}  // namespace

Executors::Executors(StationContacts& contacts) : c_(contacts) { Reset(); }

Executors::~Executors() = default;

void Executors::Reset() {
    for (int k = 0; k < kExecutorKinds; ++k) {
        const auto kind = static_cast<ExecutorKind>(k);
        timers_[k] = std::make_unique<platform::TimerArray>(c_.loop());
        // Element 0 exists from the start, is never used for an action and never ticks.
        timers_[k]->Load(0, RunningIntervalOf(kind), false);
        timers_[k]->OnTimer = [this, kind](int n) { Tick(kind, n); };
        slots_[k].assign(1, ExecutorSlot{});
        started_[k].assign(1, EventRecord{});
    }
    run_devices_.clear();
}

int Executors::UBound(ExecutorKind kind) const { return timers_[static_cast<size_t>(kind)]->UBound(); }
int Executors::Running(ExecutorKind kind) const { return timers_[static_cast<size_t>(kind)]->Count() - 1; }

void Executors::SetWork(ExecutorKind kind, std::function<void(int n)> work) {
    work_[static_cast<size_t>(kind)] = std::move(work);
}

ExecutorSlot* Executors::Slot(ExecutorKind kind, int n) {
    auto& v = slots_[static_cast<size_t>(kind)];
    return n >= 0 && static_cast<size_t>(n) < v.size() ? &v[static_cast<size_t>(n)] : nullptr;
}

int Executors::LoadExecutor(ExecutorKind kind, int event_index, int slot, int16_t phase, double due_seconds) {
    const size_t k = static_cast<size_t>(kind);
    int n = timers_[k]->UBound() + 1;
    // A station that always has one deck or router action running while the next loads numbers
    // each one above the last for ever; past the last number the lowest free element is taken, so
    // the actions of a station that runs for weeks are not refused after a day or so.
    if (n > kMaxExecutorElement) {
        n = 1;
        while (n <= kMaxExecutorElement && timers_[k]->IsLoaded(n)) ++n;
        if (n > kMaxExecutorElement) return 0;
    }
    // A server action numbers its requests from its element: above 100 its tags would be read as
    // another action's. A steady run of overlapping actions climbs there with only a few of them
    // running, so the lowest free element below is taken instead (none free: no element).
    if (kind == ExecutorKind::Server && n > kMaxServerJob) {
        n = 1;
        while (n <= kMaxServerJob && timers_[k]->IsLoaded(n)) ++n;
        if (n > kMaxServerJob) return 0;
    }
    platform::Timer& t = timers_[k]->Load(n, 1, false);
    t.SetInterval(1);
    t.SetEnabled(true);
    if (slots_[k].size() <= static_cast<size_t>(n)) {
        slots_[k].resize(static_cast<size_t>(n) + 1);
        started_[k].resize(static_cast<size_t>(n) + 1);
    }
    ExecutorSlot& s = slots_[k][static_cast<size_t>(n)];
    s.EventIndex = static_cast<int16_t>(event_index);
    s.Slot = static_cast<int16_t>(slot);
    s.Phase = phase;
    s.Ticks = 0;
    s.DueSeconds = due_seconds;
    s.LoadedSeconds = c_.NowSeconds();
    const EventTable* table = c_.Events();
    const EventRecord* e = table ? table->Event(event_index) : nullptr;
    started_[k][static_cast<size_t>(n)] = e ? *e : EventRecord{};
    s.EventIdentity = e && !e->IsFree() ? table->Identity(event_index) : 0;
    // An end after midnight ends the run that started the evening before.
    const SubEventHead* head = e ? e->Head(SlotCodeOf(kind, slot)) : nullptr;
    s.RunDate = c_.Today();
    if (phase == kPhaseEnd && head && EndsNextDay(*head)) s.RunDate = s.RunDate - kOneDay;
    KeepRunDevice(kind, n);
    if (phase == kPhaseStart) c_.RunStarting(event_index);
    return n;
}

void Executors::KeepRunDevice(ExecutorKind kind, int n) {
    const ExecutorSlot& s = slots_[static_cast<size_t>(kind)][static_cast<size_t>(n)];
    EventRecord& loaded = started_[static_cast<size_t>(kind)][static_cast<size_t>(n)];
    int16_t* device = RunDeviceOf(kind, loaded, s.Slot);
    if (!device || s.EventIdentity == 0) return;
    const auto key = std::make_tuple(static_cast<int>(kind), s.EventIdentity, static_cast<int>(s.Slot));
    if (s.Phase == kPhaseStart) {
        // Runs older than yesterday's (an end that never came: the event deleted) are let go.
        std::erase_if(run_devices_, [&s](const auto& r) { return r.second.first < s.RunDate - kOneDay; });
        run_devices_[key] = {s.RunDate, *device};
        return;
    }
    const auto it = run_devices_.find(key);
    if (it == run_devices_.end()) return;
    // The end of the run whose start acted on that device; no start of this run was loaded here
    // (another station ran it, the station started since): the sub-event's own device.
    if (it->second.first == s.RunDate) *device = it->second.second;
    run_devices_.erase(it);
}

bool Executors::BeginExecutorTick(ExecutorKind kind, int n) {
    if (n == 0) return false;
    platform::Timer* t = timers_[static_cast<size_t>(kind)]->Get(n);
    ExecutorSlot* s = Slot(kind, n);
    if (!t || !s) return false;
    t->SetInterval(RunningIntervalOf(kind));
    if (s->Ticks < 32767) ++s->Ticks;
    return true;
}

bool Executors::EventStillThere(ExecutorKind kind, int n) {
    const ExecutorSlot* s = Slot(kind, n);
    const EventTable* table = c_.Events();   // read only: the scheduler's quiet events stay quiet
    if (!s || !table) return false;
    // The table gives a stored event a new identity only when its element is freed or filled
    // with another event (or the whole table is replaced); an edit stored over it keeps it.
    const EventRecord* live = table->Event(s->EventIndex);
    return live && !live->IsFree() && s->EventIdentity != 0 && table->Identity(s->EventIndex) == s->EventIdentity;
}

const EventRecord* Executors::EventOf(ExecutorKind kind, int n) {
    const ExecutorSlot* s = Slot(kind, n);
    if (!s) return nullptr;
    if (EventStillThere(kind, n)) return std::as_const(*c_.Events()).Event(s->EventIndex);
    return &started_[static_cast<size_t>(kind)][static_cast<size_t>(n)];
}

const EventRecord* Executors::EventAsLoaded(ExecutorKind kind, int n) {
    return Slot(kind, n) ? &started_[static_cast<size_t>(kind)][static_cast<size_t>(n)] : nullptr;
}

void Executors::MarkRunFailed(ExecutorKind kind, int n) {
    const ExecutorSlot* s = Slot(kind, n);
    if (s && EventStillThere(kind, n)) c_.MarkRunFailed(s->EventIndex, s->RunDate);
}

void Executors::FinishExecutor(ExecutorKind kind, int n) {
    const ExecutorSlot* s = Slot(kind, n);
    if (s && n > 0 && s->Phase == kPhaseEnd && EventStillThere(kind, n)) {
        const EventRecord* e = std::as_const(*c_.Events()).Event(s->EventIndex);
        if (e && e->overall.LastDevice == SlotCodeOf(kind, s->Slot) && e->overall.Active == kActiveOneTime)
            c_.DeleteEvent(s->EventIndex);
    }
    if (n > 0) timers_[static_cast<size_t>(kind)]->Unload(n);
}

void Executors::Tick(ExecutorKind kind, int n) {
    if (!BeginExecutorTick(kind, n)) return;
    const auto& work = work_[static_cast<size_t>(kind)];
    if (!work) {
        FinishExecutor(kind, n);
        return;
    }
    const std::function<void(int)> run = work;   // the element may unload itself in it
    try {
        run(n);
    } catch (const std::exception& e) {
        c_.WriteLog("Automation action " + std::to_string(n) + " stopped: " + e.what());
        FinishExecutor(kind, n);
    }
}

}  // namespace qvx
