#include "automation/router_executor.h"

#include "automation/executors.h"
#include "automation/station_contacts.h"
#include "core/text_utils.h"
#include "device_link/router_takes.h"
#include "eventbase/detail_texts.h"

namespace qvx {

namespace {

constexpr int kTakeTicks = 2;     // the take goes out on ticks 1 and 2
constexpr int kFinishTick = 5;    // ticks 3 and 4 idle
// The head of the line of a take done; a take not done is logged without it.
constexpr std::string_view kRouterTakeHead = "Router Take.  ";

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
    if (!FitsRouterTakeNumber(slot.Source) || !FitsRouterTakeNumber(slot.Destination)) return "";
    return "C " + LevelFlags(slot) + PadNumber(slot.Source, 4) + PadNumber(slot.Destination, 4) +
           WireLabel(slot.SourceName) + WireLabel(slot.DestinationName);
}

std::string RouterTakeLogLine(const RouterPart& slot, const std::string& details) {
    return std::string(kRouterTakeHead) + "Router#:" + SignPlace(slot.Router) + " Levels:" + LevelFlags(slot) + " Source:" +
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
        const bool last = s->Ticks >= kFinishTick;
        JudgeTakes(n, *e, last);
        if (last) executors_.FinishExecutor(ExecutorKind::Router, n);
        return;
    }
    const RouterPart& slot = e->router[static_cast<size_t>(s->Slot - 1)];
    TakeWatch& watch = WatchOf(n);
    if (s->Ticks == 1) watch = TakeWatch{};
    // A take whose numbers do not fit it is not sent: the router does not switch, and the run is
    // reported as one whose takes were refused.
    const std::string take = RouterTakeOf(slot);
    watch.tickets[static_cast<size_t>(s->Ticks - 1)] = take.empty() ? kNoTakeSent : c_.SendWatchedRouterTake(slot.Router, take);
    watch.sent = s->Ticks;
    if (s->Ticks != 1) {
        JudgeTakes(n, *e, false);
        return;
    }
    std::string details;
    if (executors_.EventStillThere(ExecutorKind::Router, n)) {
        if (const EventTable* table = c_.Events()) details = FormatRouterEventDetails(*table, s->EventIndex, s->Slot);
    } else {
        // The event is gone from its place: the line describes it as it was when the take began.
        EventTable alone;
        details = FormatRouterEventDetails(alone, alone.Store(*e), s->Slot);
    }
    watch.router = slot.Router;
    watch.line = RouterTakeLogLine(slot, details);
}

RouterTakeExecutor::TakeWatch& RouterTakeExecutor::WatchOf(int n) {
    if (watches_.size() <= static_cast<size_t>(n)) watches_.resize(static_cast<size_t>(n) + 1);
    return watches_[static_cast<size_t>(n)];
}

void RouterTakeExecutor::JudgeTakes(int n, const EventRecord& e, bool last) {
    TakeWatch& watch = WatchOf(n);
    if (watch.judged || watch.line.empty()) return;
    for (int k = 0; k < watch.sent; ++k) {
        if (watch.tickets[static_cast<size_t>(k)] == kNoTakeSent) continue;
        const DeviceCommandFate fate = c_.DeviceCommandFateOf(watch.tickets[static_cast<size_t>(k)]);
        // A device link that keeps no fates (Unknown) leaves the take logged as it always was.
        if (fate == DeviceCommandFate::Taken || fate == DeviceCommandFate::Unknown) {
            watch.judged = true;
            c_.WriteLog(watch.line);
            return;
        }
    }
    // Until the last tick the second take, or an answer still on its way, may make it good.
    if (!last) return;
    // Neither take was taken by the router's device server (refused, never answered, or not
    // answered by now): the router did not switch, and the run is reported.
    watch.judged = true;
    const std::string label = c_.RouterLabel(watch.router);
    const std::string text = std::string(kRouterProblemText) + "\r(" +
                             (label.empty() ? "Router " + std::to_string(watch.router) : label) + ") " +
                             e.overall.Description;
    if (c_.show_problem) c_.show_problem(text);
    executors_.MarkRunFailed(ExecutorKind::Router, n);
    c_.WriteLog("EVENT ERROR (Not Taken).   " + watch.line.substr(kRouterTakeHead.size()));
}

}  // namespace qvx
