#include "panels/channel_panels.h"

#include "automation/automation.h"
#include "automation/event_scheduler.h"
#include "channel_views/channel_menu.h"
#include "core/users.h"
#include "devices/active_device.h"
#include "devices/device_link_subsystem.h"
#include "eventbase/eventbase_store.h"
#include "panels/channel_panel.h"
#include "panels/panel_marks.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_follow_up.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "vozavivav/spot_info_window.h"

namespace qvx {

ChannelPanels::ChannelPanels() = default;
ChannelPanels::~ChannelPanels() = default;

void ChannelPanels::Attach(Station& st) {
    st_ = &st;
    menu_ = std::make_unique<ChannelMenu>(st.link(), st.decoders(), st.conversations(), st.loop());
    sub_clips_ = std::make_unique<SubClipRequests>(st.link(), st.decoders(), st.conversations(), st.loop());
    // "Starting Crash Record" goes away on the panels of a channel once its crash record runs.
    st.conversations().FollowUp().hooks().hide_crash_notice = [this](int channel) {
        for (int slot = 1; slot <= 12; ++slot)
            if (frmSRV* p = Panel(slot); p && p->Channel() == channel) p->lblCRASH.SetVisible(false);
    };
    ChannelMenuHooks& h = menu_->hooks();
    h.check_privilege = [&st](PrivilegeLevel level) {
        return CheckPrivilege(st.users(), st.services(), level) == kPrivilegeGo;
    };
    // The ID information window reads the clip the menu handed over (SpotInfoID, -ID32, -Channel).
    h.show_spot_info = [&st](int) {
        if (IdInformationEditor* e = st.FindSubsystem<IdInformationEditor>()) e->ShowSpotInfo();
    };
    // The other windows of the menu (Add ID, Load ID, sub clip, Re-Stripe, Fast Cue, Preset Out,
    // segmenting) join the station with their own subsystems; until then their entries open nothing.
    st.views().SetFactory(ViewKindId::ServerView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmSRV>(station, *this);
    });
}

frmSRV* ChannelPanels::Panel(int slot) const {
    if (!st_ || slot < 1 || slot > 12) return nullptr;
    return dynamic_cast<frmSRV*>(st_->views().Window(ViewKindId::ServerView, slot));
}

std::string ChannelPanels::NextEventCountdown(int channel) const {
    if (st_ && channel >= 1 && channel < kServerChannelCount) {
        if (const EventBaseStore* store = st_->FindSubsystem<EventBaseStore>()) {
            const std::string& text = store->ChannelNextCountdown(channel);
            if (!text.empty()) return text;
        }
    }
    return "--:--:--:--";
}

std::string ChannelPanels::ChannelNextEvent(int channel) const {
    if (st_ && channel >= 1 && channel < kServerChannelCount)
        if (Automation* a = st_->FindSubsystem<Automation>()) return a->scheduler().ChannelNextEvent(channel);
    return "";
}

void ChannelPanels::SelectActiveChannel(int channel) {
    if (!st_) return;
    if (DeviceLinkSubsystem* d = st_->FindSubsystem<DeviceLinkSubsystem>()) d->SelectActiveDevice(kActiveDeviceChannel, channel);
}

}  // namespace qvx
