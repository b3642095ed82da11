/*
 * Registers the factories for three overview windows and keeps the channel that the two
 * remaining-space views share. Wire supplies the server link and Attach the station; until Attach
 * has run, the lookups find no view. Windows are looked up in the station's ViewWindows each time
 * rather than stored here, so no pointer to a closed view is kept.
 */
#include "panels/channel_overviews.h"

#include <memory>
#include <utility>

#include "panels/overall_server_view.h"
#include "panels/remaining_space_views.h"
#include "server_link/server_datagram.h"
#include "station/station.h"
#include "station/station_roles.h"
#include "station/view_windows.h"

namespace qvx {

void ChannelOverviews::Wire(const StationParts& parts) {
    // server() dereferences this optional unchecked, so Wire must run before a window asks for it.
    server_.emplace(PanelLink{parts.link, parts.decoders, parts.conversations});
}

// The factories and the listener entry hold this object's address, so it must not move or go away
// while the station can use them.
void ChannelOverviews::Attach(Station& st) {
    st_ = &st;
    st.dialogs().AddSettingsListener(this);
    ViewWindows& views = st.views();
    views.SetFactory(ViewKindId::OverallServerView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmOASRV>(station, *this);
    });
    views.SetFactory(ViewKindId::RemSpaceView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmHDSpace>(station, *this);
    });
    views.SetFactory(ViewKindId::RemSpaceTwoView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmHDSpace2>(station, *this);
    });
}

frmOASRV* ChannelOverviews::OverallView() const {
    // The cast gives null if the window under this kind is of another class, so callers need only
    // the one null test.
    return st_ && OverallServerViewOpen() ? dynamic_cast<frmOASRV*>(st_->views().Window(ViewKindId::OverallServerView))
                                          : nullptr;
}

frmHDSpace* ChannelOverviews::RemainingTimeView() const {
    return st_ && RemainingSpaceViewOpen(0) ? dynamic_cast<frmHDSpace*>(st_->views().Window(ViewKindId::RemSpaceView))
                                            : nullptr;
}

frmHDSpace2* ChannelOverviews::DiskSpaceView() const {
    return st_ && RemainingSpaceViewOpen(1)
               ? dynamic_cast<frmHDSpace2*>(st_->views().Window(ViewKindId::RemSpaceTwoView))
               : nullptr;
}

bool ChannelOverviews::OverallServerViewOpen() const {
    return st_ && st_->views().IsOpen(ViewKindId::OverallServerView);
}

bool ChannelOverviews::RemainingSpaceViewOpen(int element) const {
    // Element 0 is the remaining-time view and 1 the disk-space view; another number counts as
    // closed.
    if (!st_ || element < 0 || element > 1) return false;
    return st_->views().IsOpen(element == 0 ? ViewKindId::RemSpaceView : ViewKindId::RemSpaceTwoView);
}

void ChannelOverviews::ChannelLabelsChanged() {
    if (frmOASRV* v = OverallView()) v->ShowLabels();
    if (frmHDSpace* v = RemainingTimeView()) v->ShowChannel();
    if (frmHDSpace2* v = DiskSpaceView()) v->ShowChannel();
}

int ChannelOverviews::OpeningRemainingSpaceView() {
    // Only the first opening sets channel 1; later ones return the channel last chosen.
    if (remaining_space_channel_ == 0) remaining_space_channel_ = 1;
    return remaining_space_channel_;
}

void ChannelOverviews::ChooseRemainingSpaceChannel(int channel, const void* chooser) {
    // An out-of-range channel leaves both views and the stored channel as they were. FollowChannel
    // takes no channel, so the new one is stored before the views are called.
    if (channel < 1 || channel > kMaxChannel) return;
    remaining_space_channel_ = static_cast<int16_t>(channel);
    // The chooser first (its request goes first), then the other open view.
    RemainingSpaceViewBase* views[2] = {RemainingTimeView(), DiskSpaceView()};
    // Compared by address: the chooser must be passed as its RemainingSpaceViewBase pointer. If it
    // matches neither view, the remaining-time view goes first.
    if (views[1] == chooser) std::swap(views[0], views[1]);
    for (RemainingSpaceViewBase* v : views)
        if (v) v->FollowChannel();
}

// The placeholder covers four cases: no station yet, a channel out of range, no countdown store
// among the roles, or an empty text in the store.
std::string ChannelOverviews::NextEventCountdown(int channel) const {
    if (st_ && channel >= 1 && channel <= kMaxChannel) {
        if (const ChannelNextCountdowns* store = st_->roles().Find<ChannelNextCountdowns>()) {
            const std::string& text = store->ChannelNextCountdown(channel);
            if (!text.empty()) return text;
        }
    }
    return "--:--:--:--";
}

}  // namespace qvx
