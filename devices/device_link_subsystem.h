// The device link in the station: the link on the station's wsDS sockets (pumped by the
// station's 1 ms send pump), the tape decks' status and time, router takes from the label lists
// with the router take panel's last take, and the active device with its test-centre take.
// Added once to the station (apps/station_subsystems.cpp), after the processing amplifiers and
// converters. It plays ActiveDeviceSelection for their panels and the VTR panels, and the
// external controller's routines of the decks and the routers; the VTR panels it owns play
// VtrSettingsFollowers; windows that show decks subscribe to link().Events().
// It is the link's site (the station's sockets, the decks its windows show, the log, the send
// pump), the active device's (the test-centre take) and the deck and router windows'
// (DeviceWindowSite). It joins the link (device_link/) with the tape decks' windows
// (devices/deck/) and the routers' (devices/router/), which see only the link's folder.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device_link/active_device.h"
#include "device_link/device_link.h"
#include "device_link/device_roles.h"
#include "device_link/device_window_site.h"
#include "device_link/router_takes.h"
#include "server_link/link_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

class VtrPanels;
class VtrKnobPlayer;
class RouterKnobPlayer;

class DeviceLinkSubsystem : public StationSubsystem,
                            public DeviceLinkPumping,
                            public ActiveDeviceSelection,
                            public DeviceWindowSite,
                            public DeckTimecodes,
                            public DigitizingDecks,
                            public DeckKnobSharing,
                            public DeckCueing,
                            public DeviceServerCommands,
                            private DeviceObserver,
                            private DeviceLinkSite,
                            private DeviceLinkSockets,
                            private ActiveDeviceSite {
public:
    DeviceLinkSubsystem();
    ~DeviceLinkSubsystem() override;

    // The station's sockets, server link (its send pump), settings and router label lists, kept
    // for the link and handed to the device windows.
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;
    // The station's send pump: the device link's pump form per card, and whether it holds work.
    void PumpCard(int card) override;
    bool NeedsPump() const override;
    int64_t NextTurnMs(int64_t now) const override;

    DeviceLink& link() override { return *link_; }
    ActiveDevice& active() override { return *active_; }

    // SendDeviceServerCommand of the station.
    void SendDeviceServerCommand(int kind, int device, std::string_view payload, int tag) override;
    // SelectActiveDevice of the station.
    void SelectActiveDevice(int kind, int index) override;
    // DeviceServerCommands: a deck's status and its count of status replies (the link's), and a
    // command whose fate the link keeps.
    VTRStatus DeckStatus(int vtr) const override;
    uint64_t DeckStatusReplies(int vtr) const override;
    int SendWatchedDeviceCommand(int kind, int device, std::string_view payload, int tag) override;
    DeviceCommandFate DeviceCommandFateOf(int ticket) const override;
    // DeviceWindowSite: the router take panel's take, logged once taken, told to the operator
    // when refused or lost (a message box titled "Warning!" with the lost command's record, shown
    // from the loop, not from within the link's answer).
    void SendOperatorTake(int router, const std::string& take, const std::string& log_line) override;
    // A take of router `router` from source record `source` to destination record `destination`
    // of its label lists (levels from the source); false when a record is not in the lists.
    bool TakeFromLists(int router, int source, int destination) override;
    // DigitizingDecks: the pause's knob mode of the tape-deck view numbered like the deck.
    int DeckPauseKnobMode(int vtr) override;

    LastRouterTake& last_take() override { return last_take_; }
    // The tape-deck panels (frmVTR) and what they share.
    VtrPanels& vtr_panels() { return *vtr_panels_; }
    // DeckKnobSharing: the tape-deck panels' knob takes the channel panels' last angle.
    void ShareKnobLastAngle(int* angle) override;
    // DeckCueing: the Fast Cue dialog on a deck.
    bool DeckRecording(int vtr) const override;
    void SendDeckCue(int vtr, std::string_view block) override;

    // --- What the device windows show and change --------------------------------------------------
    // The settings as the panels and views read them.
    const Settings& settings() const override { return parts_->settings; }
    // The router label lists and icons of the router take panel.
    const StationRouterLists& router_lists() const override { return parts_->router_lists; }
    // The socket of network card `card` the decks answer on (nullptr when it is not bound).
    const platform::UdpSocket* CardSocket(int card) const override;
    // The frame counting of the station's servers (the server link's configuration): the VTR
    // panels' time-code arithmetic and the frame the link polls a shown deck's status and time in.
    bool StationVideoPal() const override;
    // The VTR and router settings dialogs change the settings and save them.
    Settings& SettingsToChange() override { return parts_->settings; }

private:
    // --- The link's and the active device's site --------------------------------------------------
    platform::UdpSocket* wsDS(int card) override;
    int VTRViewSelection(int slot) const override;
    int DigitizeViewVTR(int slot) const override;
    void WriteLog(std::string_view line) override;
    void WakeSendPump() override;
    // The test-centre take, as an ordinary router take.
    void SendRouterTake(int router, const std::string& take) override;
    // The external controller's display line and state, when the station has the controller.
    void UpdateSearchKnobDisplay(const std::string& line) override;
    SearchKnobState* SearchKnobController() override;
    // DeckTimecodes: the external controller's display of a deck.
    std::string VTRTimecodeText(int vtr) const override;
    // The link's changes of the routers: the operators' takes waiting for their fate.
    void DeviceChanged(int kind, int device, DeviceChange what) override;
    void JudgeOperatorTakes();
    // Tells the operator that a take was not done, or was done after all.
    void TellOfTake(int router, bool done_late);

    Station* st_ = nullptr;
    std::optional<StationParts> parts_;
    std::unique_ptr<DeviceLink> link_;
    std::unique_ptr<ActiveDevice> active_;
    LastRouterTake last_take_;
    // Operators' takes sent and not yet taken, refused or lost: the ticket, the router and the
    // log line that waits for the take.
    struct OperatorTake {
        int ticket = 0;
        int router = 0;
        std::string log_line;
    };
    std::vector<OperatorTake> operator_takes_;
    // Takes reported not done for want of an answer: a late answer of the device server still
    // makes them done, and the operator is told so. The oldest go first past kLateTakesKept.
    std::vector<OperatorTake> unanswered_takes_;
    static constexpr size_t kLateTakesKept = 16;
    // Takes out of `takes` those whose fate is no longer `pending`, each handed to `settled`.
    void SettleTakes(std::vector<OperatorTake>& takes, DeviceCommandFate pending,
                     const std::function<void(const OperatorTake&, DeviceCommandFate)>& settled);
    std::shared_ptr<char> life_ = std::make_shared<char>();   // posted messages check it
    std::unique_ptr<VtrPanels> vtr_panels_;   // after the link it subscribes to: destroyed first
    // The external controller's keys and wheel on the decks and the routers.
    std::unique_ptr<VtrKnobPlayer> vtr_knob_;
    std::unique_ptr<RouterKnobPlayer> router_knob_;
};

}  // namespace qvx
