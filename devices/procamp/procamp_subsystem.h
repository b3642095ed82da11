// The processing amplifiers in the station: the sender with its per-card queues (on the station's
// wsPROC sockets, pumped by the station's 1 ms send pump), the reply decoder, the panel frmPROC
// and the settings dialog frmSetProc. Added once to the station (apps/station_subsystems.cpp).
// The subsystem is the sender's and the decoder's site (the station's sockets, the panel's unit,
// the send pump); the panel follows its unit's changes on Events().
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "devices/procamp/procamp_link.h"
#include "devices/procamp/procamp_replies.h"
#include "devices/procamp/procamp_roles.h"
#include "server_link/link_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

class ProcKnobPlayer;
class frmPROC;

inline constexpr int kActiveDeviceProcAmp = 4;

class ProcAmps : public StationSubsystem,
                 public ProcAmpPumping,
                 public ProcAmpCommands,
                 public ProcSettingsDownloads,
                 private ProcLinkSite,
                 private ProcReplySite {
public:
    ProcAmps();
    ~ProcAmps() override;

    // The station's sockets, server link (its send pump) and settings: kept for the sender and
    // the decoder, and handed to the panel and the settings dialog.
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;
    // The station's 1 ms send pump turns every card after the server channels.
    void PumpCard(int card) override;
    bool NeedsPump() const override;

    Station& station() { return *st_; }
    ProcLink& link() override { return *link_; }
    ProcReplyDecoder& decoder() override { return *decoder_; }
    void HandEventProcSettings(int slot, ProcSettingValues* settings) override;
    // What the decoder keeps of the unit on the panel changed (display rows, lamps, faders).
    DeviceEvents& Events() { return decoder_->Events(); }

    // SendProcCommand of the station (see ProcLink).
    void SendProcCommand(bool is_unit, int index, std::string_view payload, int requester_tag) override;
    // The unit shown on the panel; 0 while the panel is not loaded.
    int ProcPanelUnit() const override;
    bool ProcPanelOpen() const { return panel_ != nullptr; }
    frmPROC* panel() const { return panel_; }
    // The settings as the panel reads them; the settings dialog changes and saves them.
    const Settings& settings() const { return parts_->settings; }
    Settings& SettingsToChange() { return parts_->settings; }

    // The panel tells when it is loaded and unloaded.
    void PanelLoaded(frmPROC* panel);
    void PanelUnloaded(frmPROC* panel);

private:
    platform::UdpSocket* wsPROC(int card) override;
    void WakeSendPump() override;
    ProcSettingValues* EventProcSettings(int slot) override;

    Station* st_ = nullptr;
    std::optional<StationParts> parts_;
    std::unique_ptr<ProcReplyDecoder> decoder_;
    std::unique_ptr<ProcLink> link_;   // after the decoder it hands the answers to
    frmPROC* panel_ = nullptr;
    std::array<ProcSettingValues*, 3> event_settings_{};   // the editor's slots 1..2, as handed
    // The external controller's keys and wheel while it drives a unit.
    std::unique_ptr<ProcKnobPlayer> proc_knob_;
};

}  // namespace qvx
