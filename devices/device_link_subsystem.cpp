/*
 * Joins the station to the device link: arriving datagrams go up to the link, and commands from
 * panels, dialogs and the automation go down to it. Wire stores the station's parts and must come
 * before Attach, which builds the link, then the objects that lean on it, and registers the roles
 * that the destructor takes back. An operator's router take is followed further: it waits with its
 * ticket until a router change lets JudgeOperatorTakes read its fate, and is then logged or
 * reported in a message box posted to the loop.
 */
#include "devices/device_link_subsystem.h"

#include <cctype>

#include "core/device_link_protocol.h"
#include "devices/deck/overall_vtr_view.h"
#include "devices/deck/vtr_panel_blocks.h"
#include "devices/deck/vtr_knob_routines.h"
#include "devices/deck/vtr_panels.h"
#include "device_link/controller_roles.h"
#include "devices/device_settings_dialogs.h"
#include "devices/router/router_knob_routines.h"
#include "devices/router/router_take_panel.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "station/station_roles.h"
#include "station/station_sockets.h"
#include "station/view_windows.h"

namespace qvx {

DeviceLinkSubsystem::DeviceLinkSubsystem() = default;

// A subsystem that was never attached has registered nothing, so it leaves at once. Otherwise the
// roles are withdrawn here in the body, while the members they point to still exist; the members
// themselves are destroyed after it.
DeviceLinkSubsystem::~DeviceLinkSubsystem() {
    if (!st_) return;
    // Every role it plays goes with it: nothing may find a subsystem that is gone.
    if (vtr_knob_) st_->roles().Unregister<VtrKnobRoutines>(*vtr_knob_);
    if (router_knob_) st_->roles().Unregister<RouterKnobRoutines>(*router_knob_);
    if (vtr_panels_) st_->roles().Unregister<VtrSettingsFollowers>(*vtr_panels_);
    st_->roles().Unregister<DeviceServerCommands>(*this);
    st_->roles().Unregister<ActiveDeviceSelection>(*this);
    st_->roles().Unregister<DeckTimecodes>(*this);
    st_->roles().Unregister<DigitizingDecks>(*this);
    st_->roles().Unregister<DeckKnobSharing>(*this);
    st_->roles().Unregister<DeckCueing>(*this);
    if (link_) link_->Events().UnsubscribeAll(*this);
    // The station's sockets and pump outlive the subsystem: nothing of theirs reaches it any more.
    for (int card = 1; card <= kDeviceLinkCards; ++card)
        if (platform::UdpSocket* s = parts_->sockets.wsDS(card)) s->OnDataArrival = nullptr;
    // The pumping role sits in the server link's own role list, not in the station's, so it has to
    // be withdrawn there separately.
    parts_->link.roles().Unregister<DeviceLinkPumping>(*this);
}

// Attach reads parts_ without a check, so this call has to come first.
void DeviceLinkSubsystem::Wire(const StationParts& parts) { parts_.emplace(parts); }

// Kind 0 with an empty payload is the link's pump form: the device argument then carries the card
// number instead of a deck or router. It needs the link, which exists once Attach has run; the
// role is registered only after that.
void DeviceLinkSubsystem::PumpCard(int card) { link_->SendDeviceServerCommand(0, card, "", 0); }

bool DeviceLinkSubsystem::NeedsPump() const { return link_->NeedsPump(); }

// The link keeps its own timing, so the caller's clock is not used.
int64_t DeviceLinkSubsystem::NextTurnMs(int64_t /*now*/) const { return link_->NextPumpTurnMs(); }

// The order matters: the sockets' handlers, the subscription, the VTR panels and the knob players
// all use objects built in the steps before them.
void DeviceLinkSubsystem::Attach(Station& st) {
    st_ = &st;
    InstallDeviceSettingsDialogs(st, *this);
    const Settings& settings = parts_->settings;
    // The casts are made here because these bases are private: inside make_unique the conversion
    // from the subsystem would not be accessible.
    link_ = std::make_unique<DeviceLink>(st.loop(), settings.vtrs, settings.routers,
                                         static_cast<DeviceLinkSite&>(*this), static_cast<DeviceLinkSockets*>(this));

    for (int card = 1; card <= kDeviceLinkCards; ++card) {
        if (platform::UdpSocket* s = parts_->sockets.wsDS(card)) {
            // The card number is captured by value, so each socket's handler keeps reporting its
            // own card.
            s->OnDataArrival = [this, card](const platform::Datagram& d) { link_->wsDS_DataArrival(card, d); };
        }
    }
    // Router events alone are asked for, of all routers: they are what settles the operators'
    // takes. Deck windows subscribe for themselves.
    link_->Events().Subscribe(kDeviceKindRouter, DeviceEvents::kEveryDevice, static_cast<DeviceObserver&>(*this));
    parts_->link.roles().Register<DeviceLinkPumping>(*this);

    active_ = std::make_unique<ActiveDevice>(settings, static_cast<ActiveDeviceSite&>(*this));
    // The processing-amplifier, converter and VTR panels call the station's SelectActiveDevice.
    st.roles().Register<ActiveDeviceSelection>(*this);
    st.roles().Register<DeckTimecodes>(*this);
    st.roles().Register<DigitizingDecks>(*this);
    st.roles().Register<DeckKnobSharing>(*this);
    st.roles().Register<DeckCueing>(*this);
    // The automation's deck and router actions.
    st.roles().Register<DeviceServerCommands>(*this);

    // The panels subscribe to the link's events, so link_ must exist by now; the knob player below
    // in turn holds on to the panels.
    vtr_panels_ = std::make_unique<VtrPanels>(st, *this);
    // Open tape-deck panels take the saved captions and key locks on their next tick.
    st.roles().Register<VtrSettingsFollowers>(*vtr_panels_);
    // The external controller's keys and wheel while it drives a deck or a router.
    vtr_knob_ = std::make_unique<VtrKnobPlayer>(*vtr_panels_);
    st.roles().Register<VtrKnobRoutines>(*vtr_knob_);
    router_knob_ = std::make_unique<RouterKnobPlayer>(st);
    st.roles().Register<RouterKnobRoutines>(*router_knob_);
    // The view's number is ignored: the router view and the overall VTR view are built from the
    // station and this subsystem alone.
    st.views().SetFactory(ViewKindId::RouterView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmRTR>(station, *this);
    });
    st.views().SetFactory(ViewKindId::OverallVtrView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmOAVTR>(station, *this);
    });
}

// The link's way to a card's socket; CardSocket below gives the windows the same socket as const.
// Both give nullptr before Wire.
platform::UdpSocket* DeviceLinkSubsystem::wsDS(int card) { return parts_ ? parts_->sockets.wsDS(card) : nullptr; }

bool DeviceLinkSubsystem::StationVideoPal() const {
    return parts_ && parts_->link.StationConfig().video_standard_pal;
}

const platform::UdpSocket* DeviceLinkSubsystem::CardSocket(int card) const {
    return parts_ ? parts_->sockets.wsDS(card) : nullptr;
}

// Gives 0 before Attach, when there is no station whose views could show a deck.
int DeviceLinkSubsystem::VTRViewSelection(int slot) const {
    return st_ ? st_->views().Selection(ViewKindId::VtrView, slot) : 0;
}

int DeviceLinkSubsystem::DigitizeViewVTR(int slot) const {
    return st_ ? st_->views().Selection(ViewKindId::DigitizingView, slot) : 0;
}

void DeviceLinkSubsystem::WriteLog(std::string_view line) {
    if (st_) st_->log().WriteLog(line);
}

// The pump belongs to the server link, so waking it needs only the parts from Wire, not the device
// link itself.
void DeviceLinkSubsystem::WakeSendPump() {
    if (parts_) parts_->link.Wake();
}

// Goes out without a record in operator_takes_, so neither a log line nor a message box follows
// from its fate here.
void DeviceLinkSubsystem::SendRouterTake(int router, const std::string& take) {
    SendDeviceServerCommand(kDeviceKindRouter, router, take, kRequestTagOrdinary);
}

// The role is looked up at each call instead of being kept, so a station without the controller
// simply drops the line.
void DeviceLinkSubsystem::UpdateSearchKnobDisplay(const std::string& line) {
    if (SearchKnob* knob = st_ ? st_->roles().Find<SearchKnob>() : nullptr) knob->UpdateSearchKnobDisplay(line);
}

// The pointer leads into the controller's own state. It is nullptr before Attach or when no
// SearchKnobControl is registered, so callers must test it.
SearchKnobState* DeviceLinkSubsystem::SearchKnobController() {
    SearchKnobControl* control = st_ ? st_->roles().Find<SearchKnobControl>() : nullptr;
    return control ? &control->Controller() : nullptr;
}

std::string DeviceLinkSubsystem::VTRTimecodeText(int vtr) const {
    return link_ ? link_->VTRTimecode(vtr).Text() : "";
}

// Passes on the pointer, not the angle's value, so that both kinds of panel work on one variable.
void DeviceLinkSubsystem::ShareKnobLastAngle(int* angle) {
    if (vtr_panels_) vtr_panels_->ShareKnobLastAngle(angle);
}

bool DeviceLinkSubsystem::DeckRecording(int vtr) const { return link_ && link_->Status(vtr).Record; }

void DeviceLinkSubsystem::SendDeckCue(int vtr, std::string_view block) {
    SendDeviceServerCommand(kDeviceKindVtr, vtr, block, 0);
}

// The link's ticket is dropped here. Callers that need to know what became of a command use
// SendWatchedDeviceCommand and then DeviceCommandFateOf.
void DeviceLinkSubsystem::SendDeviceServerCommand(int kind, int device, std::string_view payload, int tag) {
    if (link_) link_->SendDeviceServerCommand(kind, device, payload, tag);
}

VTRStatus DeviceLinkSubsystem::DeckStatus(int vtr) const { return link_ ? link_->Status(vtr) : VTRStatus{}; }

uint64_t DeviceLinkSubsystem::DeckStatusReplies(int vtr) const { return link_ ? link_->StatusReplies(vtr) : 0; }

// Returns the ticket to ask DeviceCommandFateOf with; 0 means there is nothing to follow, as when
// the link does not exist yet.
int DeviceLinkSubsystem::SendWatchedDeviceCommand(int kind, int device, std::string_view payload, int tag) {
    return link_ ? link_->SendDeviceServerCommand(kind, device, payload, tag) : 0;
}

DeviceCommandFate DeviceLinkSubsystem::DeviceCommandFateOf(int ticket) const {
    return link_ ? link_->FateOf(ticket) : DeviceCommandFate::Unknown;
}

// Sends first and records afterwards, because the ticket is known only once the link returns. A
// fate decided during the send finds no record in DeviceChanged, which is why the takes are judged
// once more at the end.
void DeviceLinkSubsystem::SendOperatorTake(int router, const std::string& take, const std::string& log_line) {
    if (!link_) return;
    const int ticket = link_->SendDeviceServerCommand(kDeviceKindRouter, router, take, kRequestTagOrdinary);
    // Without a ticket the fate can't be asked for, so the take is not recorded, logged or
    // reported.
    if (ticket == 0) return;
    operator_takes_.push_back({ticket, router, log_line});
    // A take with no card to go through is lost already.
    JudgeOperatorTakes();
}

// The router's number is not needed: each waiting take is judged by its own ticket, so one change
// may settle several. Other kinds of change, which leave the fates alone, are filtered out.
void DeviceLinkSubsystem::DeviceChanged(int kind, int, DeviceChange what) {
    if (kind != kDeviceKindRouter || !Names(what, DeviceChange::CommandTaken | DeviceChange::CommandLost)) return;
    JudgeOperatorTakes();
}

// With A waiting, B taken and C waiting, A moves i to 1, B is erased there, C slides into place 1
// and is looked at next. So i advances only past takes that stay.
void DeviceLinkSubsystem::SettleTakes(std::vector<OperatorTake>& takes, DeviceCommandFate pending,
                                      const std::function<void(const OperatorTake&, DeviceCommandFate)>& settled) {
    for (size_t i = 0; i < takes.size();) {
        // A copy, since the erase below would leave a reference pointing at the following take.
        // The entry is gone before settled runs, so no take is handed over twice.
        const OperatorTake t = takes[i];
        const DeviceCommandFate fate = link_->FateOf(t.ticket);
        if (fate == pending) {
            ++i;
            continue;
        }
        takes.erase(takes.begin() + static_cast<std::ptrdiff_t>(i));
        settled(t, fate);
    }
}

// Two passes: lost takes stay in unanswered_takes_ as long as their fate is Lost, and fresh takes
// stay in operator_takes_ as long as it is Waiting. A take can move from the second list to the
// first, never back.
void DeviceLinkSubsystem::JudgeOperatorTakes() {
    // A take given up for want of an answer that the device server answers after all.
    SettleTakes(unanswered_takes_, DeviceCommandFate::Lost, [this](const OperatorTake& t, DeviceCommandFate fate) {
        // Any other fate, such as Unknown, means that no late answer can be reported; the take has
        // already left the list.
        if (fate != DeviceCommandFate::Taken) return;
        WriteLog("Device link: the device server answered the take on router " + std::to_string(t.router) +
                 " late; it was done");
        WriteLog(t.log_line);
        TellOfTake(t.router, true);
    });
    SettleTakes(operator_takes_, DeviceCommandFate::Waiting, [this](const OperatorTake& t, DeviceCommandFate fate) {
        if (fate == DeviceCommandFate::Taken) {
            WriteLog(t.log_line);
            return;
        }
        // An Unknown fate drops the take silently, as there is nothing definite to tell the
        // operator.
        if (fate != DeviceCommandFate::Refused && fate != DeviceCommandFate::Lost) return;
        if (fate == DeviceCommandFate::Lost) {
            // Room is made before the push, so the list never exceeds kLateTakesKept: the 17th
            // lost take pushes out the first. A refused take is not kept, since it did get an
            // answer.
            if (unanswered_takes_.size() >= kLateTakesKept) unanswered_takes_.erase(unanswered_takes_.begin());
            unanswered_takes_.push_back(t);
        }
        TellOfTake(t.router, false);
    });
}

// The weak pointer to life_ expires with the subsystem. The posted function runs later, perhaps
// after that.
void DeviceLinkSubsystem::TellOfTake(int router, bool done_late) {
    // Told from the loop: the link is in the middle of an answer or a send now.
    const std::weak_ptr<char> life = life_;
    st_->loop().Post([this, life, router, done_late] {
        // life is tested first: once it has expired, even reading st_ through the captured this
        // would be invalid, and the short circuit prevents it.
        if (life.expired() || !st_ || !link_ || !parts_) return;
        // Labels are numbered from 1. Router 3 with the label STUDIO reads "The take on router 3
        // (STUDIO)"; without a label or out of range the brackets are left out.
        const std::string label =
            router >= 1 && router <= kRouterCount ? parts_->settings.routers.RTRLabel[static_cast<size_t>(router)] : "";
        const std::string take = "The take on router " + std::to_string(router) + (label.empty() ? "" : " (" + label + ")");
        if (done_late) {
            st_->services().MsgBox(take + " was done after all: its device server answered late.", platform::MsgButtons::OK,
                                   platform::MsgIcon::Information, st_->Text(206));
            return;
        }
        // The station has no message of its own for a take that was not done: the operator reads
        // what the lost-command record says, as the log has it.
        std::string record = LostCommandText(link_->LastLost(kDeviceKindRouter, router));
        // The record starts a sentence in the box, so its first letter is raised. The cast to
        // unsigned char is needed because toupper is undefined for negative values.
        if (!record.empty()) record[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(record[0])));
        st_->services().MsgBox(take + " was not done.  " + record + ".", platform::MsgButtons::OK,
                               platform::MsgIcon::Exclamation, st_->Text(206));
    });
}

void DeviceLinkSubsystem::SelectActiveDevice(int kind, int index) {
    if (active_) active_->SelectActiveDevice(kind, index);
}

// True means that a take was built from the lists and passed on, not that the router has done it.
// An empty string from the builder means there is nothing to send.
bool DeviceLinkSubsystem::TakeFromLists(int router, int source, int destination) {
    if (!parts_) return false;
    const std::string take = BuildRouterTakeFromLists(parts_->router_lists.tables(), router, source, destination);
    if (take.empty()) return false;
    SendDeviceServerCommand(kDeviceKindRouter, router, take, kRequestTagOrdinary);
    return true;
}

// Views count from 0 to kDeviceViewSlots inclusive. Outside that range, or before the panels
// exist, the answer is shuttle and nothing is stored.
int DeviceLinkSubsystem::DeckPauseKnobMode(int vtr) {
    if (vtr < 0 || vtr > kDeviceViewSlots || !vtr_panels_) return kVtrKnobShuttle;
    // A reference, so that a mode of 0, meaning none chosen yet, is replaced in the panels' own
    // table and the view and the caller agree on shuttle from then on.
    int16_t& entry = vtr_panels_->VTRViewKnobMode[static_cast<size_t>(vtr)];
    if (entry == 0) entry = kVtrKnobShuttle;
    return entry;
}

}  // namespace qvx
