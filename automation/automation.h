// The automation as a part of the running station: the 10 ms EventBase scheduler, the action
// timers of its executors (the server actions with their jobs' reply conversation, tape-deck actions, router takes, processing-amplifier
// and converter settings, alarms and GPIs run here; each kind plugs its work in with
// Executors::SetWork), the pre-record eject, the protect channel's QC chase and the problem alert
// windows. It joins the station as a StationSubsystem after the EventBase store, whose table it
// runs; the device link, processing amplifiers and converters it drives are found when an action
// first needs them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "station/station_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

class Station;
class StationContacts;
class Executors;
class EventScheduler;
class PreRecordEject;
class ServerActionExecutor;
class ServerJobConversation;
class VtrActionExecutor;
class ProtectFollow;
class RouterTakeExecutor;
class ProcAmpExecutor;
class AlarmExecutor;
class GpiExecutor;
class frmPROBLEM;

// What the gang view and the problem windows share: the gang view raises one alert at a time
// (while GangProblemShown); its closing restarts the gang view's record watch (GangRecordWatch).
struct GangAlerts {
    bool GangProblemShown = false;
};

class Automation : public StationSubsystem, public NextServerEvents, public GangProblemAlerts,
                   public ChannelNextEvents {
public:
    Automation();
    ~Automation() override;
    void Attach(Station& st) override;

    StationContacts& contacts() { return *contacts_; }
    Executors& executors() { return *executors_; }
    EventScheduler& scheduler() { return *scheduler_; }
    PreRecordEject& eject() { return *eject_; }
    ServerActionExecutor& server() { return *server_; }
    // The server jobs and the replies that carry them on.
    ServerJobConversation& jobs() { return *jobs_; }
    VtrActionExecutor& vtr() { return *vtr_; }
    GangAlerts& gang() { return gang_; }
    ProtectFollow& protect() { return *protect_; }
    RouterTakeExecutor& router() { return *router_; }
    ProcAmpExecutor& proc() { return *proc_; }
    AlarmExecutor& alarm() { return *alarm_; }
    GpiExecutor& gpi() { return *gpi_; }

    // ProblemWindows: the problem alerts still open, oldest first.
    std::vector<frmPROBLEM*> ProblemWindows() const;
    // Opens one more problem window with the text (ProblemText); ShowGangProblem tags the one it
    // opens as the gang's ("GANG").
    frmPROBLEM& ShowEventProblem(const std::string& text);

    // The scheduler's next server event of the channel; none when it names no event, or an
    // event that is no longer stored.
    std::optional<NextServerEvent> NextServerEventOf(int channel) const override;
    // The scheduler's text of the channel's next event (ChannelNextEvent).
    std::string ChannelNextEventText(int channel) const override;

    // GangProblemAlerts: the gang window's alerts through gang(); closing one restarts the gang
    // window's record watch (GangRecordWatch).
    bool GangProblemShown() const override { return gang_.GangProblemShown; }
    void ShowGangProblem(const std::string& text) override;

private:
    void ProblemClosed(frmPROBLEM* window);

    Station* st_ = nullptr;
    std::unique_ptr<StationContacts> contacts_;
    std::unique_ptr<Executors> executors_;
    std::unique_ptr<PreRecordEject> eject_;
    std::unique_ptr<EventScheduler> scheduler_;
    std::unique_ptr<ServerJobConversation> jobs_;
    std::unique_ptr<ServerActionExecutor> server_;
    std::unique_ptr<VtrActionExecutor> vtr_;
    std::unique_ptr<ProtectFollow> protect_;
    std::unique_ptr<RouterTakeExecutor> router_;
    std::unique_ptr<ProcAmpExecutor> proc_;
    std::unique_ptr<AlarmExecutor> alarm_;
    std::unique_ptr<GpiExecutor> gpi_;
    std::vector<std::unique_ptr<frmPROBLEM>> problems_;
    std::vector<std::unique_ptr<frmPROBLEM>> closed_;
    GangAlerts gang_;
};

}  // namespace qvx
