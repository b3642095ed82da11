#include "panels/channel_panels.h"

#include "automation/automation.h"
#include "automation/event_scheduler.h"
#include "devices/active_device.h"
#include "devices/device_link_subsystem.h"
#include "eventbase/eventbase_store.h"
#include "panels/channel_panel.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

void ChannelPanels::Attach(Station& st) {
    st_ = &st;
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
