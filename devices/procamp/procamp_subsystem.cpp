/*
 * Joins the amplifiers' sender, reply decoder and windows to the station. Wire must come before
 * Attach, which builds the decoder and the sender on the wired settings and then registers the
 * roles through which the station reaches them. Commands go out through the sender, and datagrams
 * from each card's socket come back to it. The destructor withdraws the socket handlers and roles
 * again.
 */
#include "devices/procamp/procamp_subsystem.h"

#include "devices/procamp/procamp_knob_routines.h"
#include "devices/procamp/procamp_panel.h"
#include "devices/procamp/procamp_settings_dialog.h"
#include "server_link/server_link.h"
#include "station/dialog_windows.h"
#include "station/station.h"
#include "station/station_sockets.h"
#include "station/view_windows.h"

namespace qvx {

ProcAmps::ProcAmps() = default;

ProcAmps::~ProcAmps() {
    // Without Attach nothing was registered, and parts_ may still be empty.
    if (!st_) return;
    // The station's sockets and pump outlive the subsystem: nothing of theirs reaches it any more.
    for (int card = 1; card <= kProcCards; ++card)
        if (platform::UdpSocket* s = parts_->sockets.wsPROC(card)) s->OnDataArrival = nullptr;
    parts_->link.roles().Unregister<ProcAmpPumping>(*this);
    if (proc_knob_) st_->roles().Unregister<ProcKnobRoutines>(*proc_knob_);
    st_->roles().Unregister<ProcAmpCommands>(*this);
    st_->roles().Unregister<ProcSettingsDownloads>(*this);
}

void ProcAmps::Wire(const StationParts& parts) { parts_.emplace(parts); }

platform::UdpSocket* ProcAmps::wsPROC(int card) { return parts_ ? parts_->sockets.wsPROC(card) : nullptr; }

void ProcAmps::WakeSendPump() {
    if (parts_) parts_->link.Wake();
}

// With is_unit false the index is a card, not a unit. The empty payload brings no command of its
// own: the call only gives the card's queue its turn.
void ProcAmps::PumpCard(int card) { link_->SendProcCommand(false, card, "", kProcTagPanel); }

bool ProcAmps::NeedsPump() const { return link_->NeedsPump(); }

void ProcAmps::Attach(Station& st) {
    st_ = &st;
    ProcUnitSettings& units = parts_->settings.procs;
    // The site interfaces are private bases, so the conversion has to be made here, inside the
    // class; make_unique could not make it. The decoder comes first because the sender takes a
    // reference to it.
    decoder_ = std::make_unique<ProcReplyDecoder>(units, static_cast<ProcReplySite&>(*this));
    link_ = std::make_unique<ProcLink>(st.loop(), units, static_cast<ProcLinkSite&>(*this), *decoder_);
    decoder_->Events().on_observer_fault = [this](int, int unit, std::string_view what) {
        st_->log().WriteLog("Processing amplifier " + std::to_string(unit) + ": a window failed to show a change: " +
                            std::string(what));
    };

    for (int card = 1; card <= kProcCards; ++card) {
        if (platform::UdpSocket* s = parts_->sockets.wsPROC(card)) {
            // The handler keeps its card number, which tells the sender whose socket a datagram
            // came in on.
            s->OnDataArrival = [this, card](const platform::Datagram& d) { link_->wsPROC_DataArrival(card, d); };
        }
    }
    // Registered only once link_ exists, since PumpCard and NeedsPump use it unchecked.
    parts_->link.roles().Register<ProcAmpPumping>(*this);

    // The external controller's keys and wheel while it drives the panel's unit.
    proc_knob_ = std::make_unique<ProcKnobPlayer>(*this);
    st.roles().Register<ProcKnobRoutines>(*proc_knob_);
    // The automation's settings actions and the event editor's download of a slot's settings.
    st.roles().Register<ProcAmpCommands>(*this);
    st.roles().Register<ProcSettingsDownloads>(*this);

    st.views().SetFactory(ViewKindId::ProcPanel, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmPROC>(station, *this);
    });
    st.dialogs().SetFactory(DialogId::SetProc, [this](Station& station) -> std::unique_ptr<platform::Form> {
        return std::make_unique<frmSetProc>(station, *this);
    });
}

void ProcAmps::SendProcCommand(bool is_unit, int index, std::string_view payload, int requester_tag) {
    if (link_) link_->SendProcCommand(is_unit, index, payload, requester_tag);
}

int ProcAmps::ProcPanelUnit() const {
    // The station's selection is passed on only while a panel is loaded; otherwise the answer is
    // 0, no unit.
    if (!panel_ || !st_) return 0;
    return st_->views().Selection(ViewKindId::ProcPanel, 0);
}

void ProcAmps::HandEventProcSettings(int slot, ProcSettingValues* settings) {
    // Slots index the array directly and entry 0 stays unused. Any other slot number is ignored.
    if (slot >= 1 && slot <= 2) event_settings_[static_cast<size_t>(slot)] = settings;
}

ProcSettingValues* ProcAmps::EventProcSettings(int slot) {
    return slot >= 1 && slot <= 2 ? event_settings_[static_cast<size_t>(slot)] : nullptr;
}

void ProcAmps::PanelLoaded(frmPROC* panel) {
    // Set before the wake, so the pump already finds the panel's unit through ProcPanelUnit.
    panel_ = panel;
    // The panel's unit is polled from now on.
    if (parts_) parts_->link.Wake();
}

void ProcAmps::PanelUnloaded(frmPROC* panel) {
    // A panel that unloads after another has taken its place must not clear the newer one.
    if (panel_ != panel) return;
    panel_ = nullptr;
}

}  // namespace qvx
