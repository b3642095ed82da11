/*
 * Connects the QC view to the rest of the station. Wire stores the link parts and must run before
 * Attach, which registers for load answers and installs the factory that builds the view. Load
 * answers then pass through to the view while it is open. The other methods look up station roles
 * on each call and fall back or do nothing when a role is absent.
 */
#include "qc/qc_views.h"

#include <memory>

#include "channel_views/channel_menu.h"
#include "device_link/active_device.h"
#include "device_link/device_roles.h"
#include "panels/channel_panel_shares.h"
#include "qc/qc_view.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "station/station_roles.h"
#include "station/view_windows.h"

namespace qvx {

QcViews::QcViews() = default;

QcViews::~QcViews() {
    // The station keeps its conversations until its subsystems are gone.
    if (server_) server_->conversations.RemoveLoadAnswers(*this);
}

void QcViews::Wire(const StationParts& parts) {
    server_.emplace(PanelLink{parts.link, parts.decoders, parts.conversations});
}

void QcViews::Attach(Station& st) {
    st_ = &st;
    server_->conversations.AddLoadAnswers(*this);
    // The factory captures this object and hands it to each view by reference, so it must outlive
    // them.
    st.views().SetFactory(ViewKindId::QcView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmQC>(station, *this);
    });
}

// Null before Attach, while the view is closed, or when the window is not a frmQC, so callers test
// the result.
frmQC* QcViews::View() const {
    return st_ && st_->views().IsOpen(ViewKindId::QcView) ? dynamic_cast<frmQC*>(st_->views().Window(ViewKindId::QcView))
                                                          : nullptr;
}

KnobShared& QcViews::knob_shared() {
    if (st_)
        if (ChannelPanelShares* p = st_->roles().Find<ChannelPanelShares>()) return p->SharedKnob();
    return own_knob_;
}

std::string QcViews::NextEventCountdown(int channel) const {
    // Channel 0 and numbers from kServerChannelCount up skip the store; an empty stored text also
    // ends in the placeholder.
    if (st_ && channel >= 1 && channel < kServerChannelCount) {
        if (const ChannelNextCountdowns* store = st_->roles().Find<ChannelNextCountdowns>()) {
            const std::string& text = store->ChannelNextCountdown(channel);
            if (!text.empty()) return text;
        }
    }
    return "--:--:--:--";
}

void QcViews::NoteSpotInfoFromChannel() {
    if (st_)
        if (ChannelPanelShares* p = st_->roles().Find<ChannelPanelShares>()) p->MenuHandOver().SpotInfoFromChannel = true;
}

void QcViews::SelectActiveChannel(int channel) {
    if (!st_) return;
    if (ActiveDeviceSelection* d = st_->roles().Find<ActiveDeviceSelection>()) d->SelectActiveDevice(kActiveDeviceChannel, channel);
}

void QcViews::LoadAnswered(int channel, const std::string& id) {
    if (frmQC* v = View()) v->LoadAnswered(channel, id);
}

void QcViews::LoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8) {
    if (frmQC* v = View()) v->LoadIdLookedUp(channel, long_id, id8);
}

}  // namespace qvx
