#include "automation/router_executor.h"

#include "automation/executors.h"
#include "automation/station_contacts.h"
#include "core/text_utils.h"
#include "devices/link/router_takes.h"
#include "eventbase/detail_texts.h"

namespace qvx {

namespace {

constexpr int kTakeTicks = 2;     // the take goes out on ticks 1 and 2
constexpr int kFinishTick = 5;    // ticks 3 and 4 idle

std::string LevelFlags(const RouterPart& slot) {
    std::string flags = "11111111";
    for (size_t k = 0; k < slot.Levels.size(); ++k)
        if (!slot.Levels[k]) flags[k] = '0';
    return flags;
}

// The label over its 8 places, one byte a character as the device server counts them.
std::string WireLabel(const std::string& name) { return ExtractRouterLabel(Utf8ToWindows1252(name)); }

std::string SignPlace(int v) { return v < 0 ? std::to_string(v) : " " + std::to_string(v); }

}  // namespace

std::string RouterTakeOf(const RouterPart& slot) {
    return "C " + LevelFlags(slot) + PadNumber(slot.Source, 4) + PadNumber(slot.Destination, 4) +
           WireLabel(slot.SourceName) + WireLabel(slot.DestinationName);
}

std::string RouterTakeLogLine(const RouterPart& slot, const std::string& details) {
    return "Router Take.  Router#:" + SignPlace(slot.Router) + " Levels:" + LevelFlags(slot) + " Source:" +
           PadNumber(slot.Source, 4) + "(" + Windows1252ToUtf8(WireLabel(slot.SourceName)) + ")" +
           " Destination:" + PadNumber(slot.Destination, 4) + "(" +
           Windows1252ToUtf8(WireLabel(slot.DestinationName)) + ") Event Details:" + details;
}

RouterTakeExecutor::RouterTakeExecutor(StationContacts& contacts, Executors& executors)
    : c_(contacts), executors_(executors) {
    executors_.SetWork(ExecutorKind::Router, [this](int n) { timeRTR_Timer(n); });
}

void RouterTakeExecutor::timeRTR_Timer(int n) {
    const ExecutorSlot* s = executors_.Slot(ExecutorKind::Router, n);
    const EventRecord* e = executors_.EventOf(ExecutorKind::Router, n);
    if (!s || !e || s->Slot < 1 || s->Slot > kRouterSlots || s->Phase != kPhaseStart) {
        // The end of a router sub-event sends nothing: the tail deletes a One Time event whose
        // last device this slot is.
        executors_.FinishExecutor(ExecutorKind::Router, n);
        return;
    }
    if (s->Ticks > kTakeTicks) {
        if (s->Ticks >= kFinishTick) executors_.FinishExecutor(ExecutorKind::Router, n);
        return;
    }
    const RouterPart& slot = e->router[static_cast<size_t>(s->Slot - 1)];
    c_.SendRouterTake(slot.Router, RouterTakeOf(slot));
    if (s->Ticks != 1) return;
    std::string details;
    if (executors_.EventStillThere(ExecutorKind::Router, n)) {
        if (const EventTable* table = c_.Events()) details = FormatRouterEventDetails(*table, s->EventIndex, s->Slot);
    } else {
        // The event is gone from its place: the line describes it as it was when the take began.
        EventTable alone;
        details = FormatRouterEventDetails(alone, alone.Store(*e), s->Slot);
    }
    c_.WriteLog(RouterTakeLogLine(slot, details));
}

}  // namespace qvx
