// The channel panels in the station: installs the window of the "Server View" kind (frmSRV) so
// that the menu entry, the toolbar button and a layout restore open real panels in the twelve
// slots, and gives the panels what they read of their neighbours (the EventBase's next-event
// countdowns, the scheduler's next event, the active device) and the soft menu all panels share
// (its page table is the station's). Added once to the station (apps/station_subsystems.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>
#include <optional>

#include "channel_views/channel_menu_roles.h"
#include "device_link/device_roles.h"
#include "forms/forms.h"

#include "panels/audio_faders.h"
#include "panels/channel_panel_shares.h"
#include "panels/panel_knob.h"
#include "server_link/id_conversations.h"
#include "station/station_subsystem.h"
#include "panels/panel_link.h"

namespace qvx {

class ChannelMenu;
class SubClipRequests;
class frmSRV;
class frmCUE;
class frmReStripe;
class frmPresetOut;

// The panels hear of the server's answers to the operator's loads (a clip dropped on play waits
// for them), and play the soft menu's privilege check and open their own three channel dialogs
// for it (channel_menu_roles.h).
class ChannelPanels : public StationSubsystem,
                      public LoadAnswers,
                      public OperatorPrivilegeCheck,
                      public FastCueWindow,
                      public ReStripeWindow,
                      public PresetOutWindow,
                      public DeckFastCue,
                      public CrashRecordNotices,
                      public ChannelPanelShares {
public:
    ChannelPanels();
    ~ChannelPanels() override;
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;
    // The server link, its decoders and the ID conversations, for the windows.
    const PanelLink& server() const { return *server_; }

    // --- The soft menu's roles ----------------------------------------------------------------------
    bool MayProceed(PrivilegeLevel level) override;
    // The menu has checked what each dialog asks for.
    void ShowFastCue(int unit) override { OpenFastCue(true, unit); }
    void ShowReStripe(int channel) override { OpenReStripe(channel); }
    void ShowPresetOut(int channel) override { OpenPresetOut(channel); }

    // The soft menu of every panel.
    ChannelMenu& menu() { return *menu_; }

    Station& station() { return *st_; }
    // The open panel of a slot 1..12, or nothing.
    frmSRV* Panel(int slot) const;

    // NextEventCountdown of a channel: "--:--:--:--" while nothing is scheduled on it (or the
    // EventBase store is not part of the station).
    std::string NextEventCountdown(int channel) const;
    // ChannelNextEvent of a channel: the scheduler's text of its next event, "" without one.
    std::string ChannelNextEvent(int channel) const;
    // SelectActiveDevice(1, channel): the external controller and the test-centre routing follow
    // the panel.
    void SelectActiveChannel(int channel);

    // The knob state all panels' knobs share.
    KnobShared& knob_shared() { return knob_shared_; }
    // ChannelPanelShares: the same knob state, and the soft menu's hand-over, for the QC view.
    KnobShared& SharedKnob() override { return knob_shared_; }
    ChannelMenuHandOver& MenuHandOver() override;
    // The fader banks' slots and the channels' audio levels.
    FaderTables& fader_tables() { return fader_tables_; }

    // --- The channel dialogs (their targets are the soft menu's hand-over) ------------------------
    // The Fast Cue dialog on a server channel (server true, channel 0..96, 0 the QC channel) or a
    // tape deck (server false, VTR 1..16): sets CueTargetServer / CueTargetUnit, shows the dialog
    // and gives its field the focus. An open dialog only takes the new target (and reads it at once
    // when it is the active window already). Checks nothing: each opener makes its own.
    void OpenFastCue(bool server, int unit);
    // DeckFastCue: the tape-deck panels' menu opens the dialog on their deck.
    void OpenDeckFastCue(int vtr) override { OpenFastCue(false, vtr); }
    // The Re-Stripe dialog on channel 0..96, freshly loaded, with the focus.
    void OpenReStripe(int channel);
    // The Preset Out dialog on channel 1..96, freshly loaded (its field at 00:00:00;00).
    void OpenPresetOut(int channel);
    // The open dialogs, or nothing.
    frmCUE* FastCue() const;
    frmReStripe* ReStripe() const;
    frmPresetOut* PresetOut() const;
    // The station's sub-clip requests, answered one at a time.
    SubClipRequests& sub_clips() { return *sub_clips_; }

    // --- LoadAnswers ------------------------------------------------------------------------------
    void LoadAnswered(int channel, const std::string& id) override;
    void LoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8) override;
    // CrashRecordNotices: "Starting Crash Record" goes away on the panels of a channel once its
    // crash record runs: at once when it ends without recording, once the channel's status says
    // it records after the record command went.
    void HideCrashNotice(int channel) override;
    void CrashRecordSent(int channel) override;

private:
    // Keeps a dialog that closes until the event that closed it is over, then releases it.
    void Release(std::unique_ptr<platform::Form>& slot, platform::Form* window);
    template <class Dialog>
    Dialog& Fresh(std::unique_ptr<platform::Form>& slot);

    Station* st_ = nullptr;
    std::optional<PanelLink> server_;
    KnobShared knob_shared_;
    FaderTables fader_tables_;
    std::unique_ptr<ChannelMenu> menu_;
    std::unique_ptr<platform::Form> fast_cue_;
    std::unique_ptr<platform::Form> re_stripe_;
    std::unique_ptr<platform::Form> preset_out_;
    std::vector<std::unique_ptr<platform::Form>> closed_dialogs_;
    std::unique_ptr<SubClipRequests> sub_clips_;
};

}  // namespace qvx
