/*
 * Ties the gang window to the station: Wire supplies the server link parts, Attach registers the
 * window's factory and this object's role, and the other methods look up the window or its data on
 * demand.
 */
#include "panels/gang_control.h"

#include <memory>

#include "automation/automation.h"
#include "panels/gang_window.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_follow_up.h"
#include "station/station.h"
#include "station/station_parts.h"
#include "station/view_windows.h"

namespace qvx {

// Must run before reports(), which dereferences server_ without checking that it is filled.
void GangControl::Wire(const StationParts& parts) {
    server_.emplace(PanelLink{parts.link, parts.decoders, parts.conversations});
}

void GangControl::Attach(Station& st) {
    st_ = &st;
    st.views().SetFactory(ViewKindId::GangView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmGang>(station, *this);
    });
    st.roles().Register<GangWindow>(*this);
}

void GangControl::ShowGangWindow() {
    if (st_) st_->views().ShowView(ViewKindId::GangView, true);
}

void GangControl::ShowGangIdDialog() {}

ServerReports& GangControl::reports() { return server_->conversations.FollowUp().Reports(); }

GangAlerts* GangControl::alerts() {
    if (!st_) return nullptr;
    // Looked up at each call; without an Automation subsystem the caller gets null.
    Automation* a = st_->FindSubsystem<Automation>();
    return a ? &a->gang() : nullptr;
}

frmGang* GangControl::Window() const {
    if (!st_ || !st_->views().IsOpen(ViewKindId::GangView)) return nullptr;
    return dynamic_cast<frmGang*>(st_->views().Window(ViewKindId::GangView));
}

}  // namespace qvx
