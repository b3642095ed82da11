/*
 * Builds and connects the converter parts of the station. Wire stores the settings and has to run
 * before Attach, which reads them to create the link over two UDP sockets, then creates the
 * display stream, the knob player and the window factories. Attach also registers the knob player
 * and this object as roles. Commands go straight on to the link and are dropped while there is
 * none.
 */
#include "devices/converter/converter_subsystem.h"

#include "devices/converter/converter_knob_routines.h"
#include "devices/converter/converter_panel.h"
#include "devices/converter/converter_settings_dialog.h"
#include "station/dialog_windows.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

Converters::Converters() = default;

// Withdraws the roles while the knob player still exists, since members are destroyed only after
// this body. Without an Attach, st_ is null and there is nothing to withdraw.
Converters::~Converters() {
    if (st_ && kv2_knob_) st_->roles().Unregister<ConverterKnobRoutines>(*kv2_knob_);
    if (st_) st_->roles().Unregister<ConverterPresetRecall>(*this);
}

void Converters::Wire(const StationParts& parts) { parts_.emplace(parts); }

void Converters::Attach(Station& st) {
    st_ = &st;
    // Unbound: the system picks the local port at the first send; nothing is read from them.
    panel_socket_ = std::make_unique<platform::UdpSocket>(st.loop());
    main_socket_ = std::make_unique<platform::UdpSocket>(st.loop());
    link_ = std::make_unique<Kv2Link>(parts_->settings.kv2s, *panel_socket_, *main_socket_);
    display_stream_ = std::make_unique<Kv2DisplayStream>(st.loop(), events_);
    events_.on_observer_fault = [this](int, int unit, std::string_view what) {
        st_->log().WriteLog("Converter " + std::to_string(unit) + ": a window failed to show a change: " + std::string(what));
    };

    // The external controller's keys and wheel while it drives the panel's unit.
    kv2_knob_ = std::make_unique<Kv2KnobPlayer>(*this);
    st.roles().Register<ConverterKnobRoutines>(*kv2_knob_);
    // The automation's preset recalls.
    st.roles().Register<ConverterPresetRecall>(*this);

    st.views().SetFactory(ViewKindId::Kv2Panel, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmKV2>(station, *this);
    });
    st.dialogs().SetFactory(DialogId::SetKV2, [this](Station& station) -> std::unique_ptr<platform::Form> {
        return std::make_unique<frmSetKV2>(station, SettingsToChange());
    });
}

void Converters::SendKV2Command(int unit, std::string_view payload) {
    if (link_) link_->SendKV2Command(unit, payload);
}

void Converters::SendKV2PresetStep(int unit, int step, int preset) {
    if (link_) link_->SendKV2PresetStep(unit, step, preset);
}

// The unit is read from the views at each call, not kept here, so it follows the panel's
// selection. 0 also covers the time before Attach.
int Converters::KV2PanelUnit() const {
    if (!panel_ || !st_) return 0;
    return st_->views().Selection(ViewKindId::Kv2Panel, 0);
}

}  // namespace qvx
