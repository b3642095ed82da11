/*
 * Keeps one gang state for the gang window and the ID dialog, and passes the station's calls on to
 * them while they are open. Attach registers this object under its roles and installs the window's
 * factory, and the destructor takes the roles back. The window is looked up at each use, while the
 * dialog is owned here and reused.
 */
#include "gang/gang_control.h"

#include <memory>

#include "gang/gang_id_dialog.h"
#include "gang/gang_window.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_follow_up.h"
#include "station/station.h"
#include "station/station_parts.h"
#include "station/view_windows.h"

namespace qvx {

GangControl::GangControl() = default;

GangControl::~GangControl() {
    if (!st_) return;
    st_->roles().Unregister<GangIdDialogHooks>(*this);
    st_->roles().Unregister<GangWindow>(*this);
    st_->roles().Unregister<GangRecordWatch>(*this);
}

void GangControl::Wire(const StationParts& parts) {
    server_.emplace(PanelLink{parts.link, parts.decoders, parts.conversations});
}

void GangControl::Attach(Station& st) {
    st_ = &st;
    st.views().SetFactory(ViewKindId::GangView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmGang>(station, *this);
    });
    st.roles().Register<GangWindow>(*this);
    st.roles().Register<GangIdDialogHooks>(*this);
    st.roles().Register<GangRecordWatch>(*this);
}

void GangControl::ShowGangWindow() {
    if (st_) st_->views().ShowView(ViewKindId::GangView, true);
}

// A dialog still loaded is unloaded first, which keeps typed IDs as a draft unless OK completed,
// so that showing it fills the fields afresh from the present members and settings.
void GangControl::ShowGangIdDialog() {
    if (!st_) return;
    if (!add_) add_ = std::make_unique<frmGangAdd>(*st_, *this);
    if (add_->Loaded()) add_->Unload();
    add_->Show();
    add_->Activate();
}

// The dialog object outlives its closing, so a non-null pointer alone does not mean it is open.
frmGangAdd* GangControl::GangIdDialog() const { return add_ && add_->Loaded() ? add_.get() : nullptr; }

void GangControl::StartGangAddProgress() {
    if (frmGangAdd* d = GangIdDialog()) d->StartProgress();
}

void GangControl::EndGangAddProgress() {
    if (frmGangAdd* d = GangIdDialog()) d->EndProgress();
}

void GangControl::UnloadGangAdd() {
    if (frmGangAdd* d = GangIdDialog()) d->Close();
}

void GangControl::RestartGangRecordWatch() {
    if (frmGang* w = Window()) w->RestartRecordWatch();
}

// Wire must have run before this, since server_ is empty until then.
ServerReports& GangControl::reports() { return server_->conversations.FollowUp().Reports(); }

// The state is written before the window is told, so the window can read the new value.
void GangControl::SetMembership(int channel, uint8_t membership) {
    if (!IsServerChannel(channel)) return;
    state_.GangMembership[static_cast<size_t>(channel)] = membership;
    if (frmGang* w = Window()) w->MembershipChanged(channel);
}

// Null before Attach and while the view is closed, so callers test the result.
frmGang* GangControl::Window() const {
    if (!st_ || !st_->views().IsOpen(ViewKindId::GangView)) return nullptr;
    return dynamic_cast<frmGang*>(st_->views().Window(ViewKindId::GangView));
}

}  // namespace qvx
