/*
 * Builds the automation's parts when the station attaches it, connects them through shared
 * contacts and executors, and answers other subsystems through the roles it registers. Problem
 * alerts from either the executors' contacts or the gang view pass through ShowEventProblem, which
 * owns the windows. A closing window moves from problems_ to closed_ and is destroyed later from
 * the event loop.
 */
#include "automation/automation.h"

#include <algorithm>

#include "automation/alarm_gpi_executor.h"
#include "automation/event_scheduler.h"
#include "automation/executors.h"
#include "automation/pre_record_eject.h"
#include "automation/problem_window.h"
#include "automation/procamp_executor.h"
#include "automation/protect_follow.h"
#include "automation/router_executor.h"
#include "automation/server_executor.h"
#include "automation/server_job_conversation.h"
#include "automation/station_contacts.h"
#include "automation/tape_deck_executor.h"
#include "eventbase/event_record.h"
#include "platform/event_loop.h"
#include "station/station.h"

namespace qvx {

// Defined here because the header only forward-declares the types its unique_ptr members own.
Automation::Automation() = default;

Automation::~Automation() {
    // Detached first, so that no window going away can call ProblemClosed on a half-destroyed
    // object.
    for (auto& p : problems_) p->OnClosed = nullptr;
    problems_.clear();
    closed_.clear();
}

// Order matters: the contacts and executors come first because the later parts are built on
// references to them, and the jobs must exist before the server executor. Members are destroyed in
// reverse order of declaration, so those users go before what they refer to.
void Automation::Attach(Station& st) {
    st_ = &st;
    contacts_ = std::make_unique<StationContacts>(st);
    contacts_->show_problem = [this](const std::string& text) { ShowEventProblem(text); };
    executors_ = std::make_unique<Executors>(*contacts_);
    eject_ = std::make_unique<PreRecordEject>(*contacts_);
    scheduler_ = std::make_unique<EventScheduler>(*contacts_, *executors_, *eject_);
    // The server jobs' replies come back through routes of their own in the link's reply table.
    jobs_ = std::make_unique<ServerJobConversation>(st.link(), st.decoders(), st.conversations(), st.loop());
    jobs_->Attach();
    server_ = std::make_unique<ServerActionExecutor>(*contacts_, *executors_, *jobs_);
    vtr_ = std::make_unique<VtrActionExecutor>(*contacts_, *executors_);
    protect_ = std::make_unique<ProtectFollow>(*contacts_);
    router_ = std::make_unique<RouterTakeExecutor>(*contacts_, *executors_);
    proc_ = std::make_unique<ProcAmpExecutor>(*contacts_, *executors_);
    alarm_ = std::make_unique<AlarmExecutor>(*contacts_, *executors_);
    gpi_ = std::make_unique<GpiExecutor>(*executors_);
    // Both run from the start to the end of the program; the scheduler works only while this
    // station holds the automation role, the chase on every station.
    scheduler_->Start();
    protect_->Start();
    // Registered last, when the parts that answer these roles exist.
    st.roles().Register<NextServerEvents>(*this);
    st.roles().Register<GangProblemAlerts>(*this);
    st.roles().Register<ChannelNextEvents>(*this);
}

std::string Automation::ChannelNextEventText(int channel) const {
    // Before Attach there is no scheduler, and the text is empty.
    return scheduler_ ? scheduler_->ChannelNextEvent(channel) : std::string();
}

std::optional<NextServerEvent> Automation::NextServerEventOf(int channel) const {
    if (!scheduler_ || !contacts_) return std::nullopt;
    const int index = scheduler_->ChannelNextEventIndex(channel);
    const int slot = scheduler_->ChannelNextEventSlot(channel);
    const EventTable* table = contacts_->Events();
    // Event indexes and slots count from 1, so 0 means no event; the slot is checked against
    // kServerSlots because it indexes the event's server array below.
    if (index <= 0 || slot < 1 || slot > kServerSlots || !table) return std::nullopt;
    const EventRecord* e = table->Event(index);
    if (!e || e->IsFree()) return std::nullopt;
    // Slot 1 is server[0].
    const ServerPart& s = e->server[static_cast<size_t>(slot - 1)];
    return NextServerEvent{e->overall.FromDate, e->overall.Description, s.head.StartTime, s.head.Duration,
                           s.EveryDayID, s.Description, s.Agency};
}

std::vector<frmPROBLEM*> Automation::ProblemWindows() const {
    std::vector<frmPROBLEM*> v;
    for (const auto& p : problems_)
        if (p->Loaded()) v.push_back(p.get());
    return v;
}

frmPROBLEM& Automation::ShowEventProblem(const std::string& text) {
    // Stored before it is shown, so the window already has an owner if showing it leads to its
    // closing.
    problems_.push_back(std::make_unique<frmPROBLEM>(*st_, text));
    frmPROBLEM* raw = problems_.back().get();
    raw->OnClosed = [this](frmPROBLEM* w) { ProblemClosed(w); };
    // The window is still running this callback, so destroying it here would free the code's own
    // captures. It is parked in closed_ instead, and the posted task frees it after the current
    // call has unwound. A second call finds no entry in problems_ and returns. The reference
    // ShowEventProblem returned is therefore good only until that task runs.
    raw->AfterUnload = [this, raw] {
        auto it = std::find_if(problems_.begin(), problems_.end(), [raw](const auto& p) { return p.get() == raw; });
        if (it == problems_.end()) return;
        closed_.push_back(std::move(*it));
        problems_.erase(it);
        st_->loop().Post([this] { closed_.clear(); });
    };
    raw->Show();
    return *raw;
}

void Automation::ShowGangProblem(const std::string& text) {
    // Set before the window opens, so code reached while it is being shown already sees an alert
    // up.
    gang_.GangProblemShown = true;
    ShowEventProblem(text).SetTag(kGangProblemTag);
}

void Automation::ProblemClosed(frmPROBLEM* window) {
    // A gang alert ends however its window closes, so the gang view can raise the next one (the
    // alarm-box output is the window's own affair).
    if (!window->GangAlert()) return;
    // Cleared before the restart, so the watch can raise a new alert at once; without a registered
    // watch only the flag changes.
    gang_.GangProblemShown = false;
    if (GangRecordWatch* watch = st_->roles().Find<GangRecordWatch>()) watch->RestartGangRecordWatch();
}

}  // namespace qvx
