#include "id_editors/id_editors.h"

#include "id_editors/add_id_window.h"
#include "id_editors/load_id_window.h"
#include "id_editors/sub_clip_window.h"
#include "channel_views/channel_menu_roles.h"
#include "server_link/id_conversations.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

IdEditors::IdEditors() = default;

IdEditors::~IdEditors() {
    if (!st_) return;
    ServerLink& link = st_->link();
    link.roles().Unregister<AddIdWindows>(*this);
    link.roles().Unregister<LoadIdWindowClosing>(*this);
    link.roles().Unregister<SubClipWindowClosing>(*this);
    st_->conversations().RemoveLoadAnswers(*this);
}

void IdEditors::Attach(Station& st) {
    st_ = &st;
    st.roles().Register<AddIdWindow>(*this);
    st.roles().Register<LoadIdWindow>(*this);
    st.roles().Register<SubClipWindow>(*this);
    st.roles().Register<AddIdMemoryHolder>(*this);
    st.link().roles().Register<AddIdWindows>(*this);
    st.link().roles().Register<LoadIdWindowClosing>(*this);
    st.link().roles().Register<SubClipWindowClosing>(*this);
    st.conversations().AddLoadAnswers(*this);
}

void IdEditors::ShowAddId(int channel) {
    if (!st_) return;
    if (!add_id_) add_id_ = std::make_unique<frmAddID>(*st_, memory_);
    // Opened on another channel (or again): prepared afresh for it.
    if (add_id_->Loaded()) add_id_->Unload();
    add_id_->channel = channel;
    add_id_->Show();
    add_id_->Activate();
}

void IdEditors::ShowLoadId(int channel) {
    if (!st_) return;
    if (!load_id_) load_id_ = std::make_unique<frmLoadID>(*st_);
    if (load_id_->Loaded()) load_id_->Unload();
    load_id_->channel = channel;
    load_id_->Show();
    load_id_->Activate();
    load_id_->txtID.SetFocus();
}

void IdEditors::ShowSubClip(int) {
    if (!st_) return;
    if (!sub_clip_) sub_clip_ = std::make_unique<frmSubClip>(*st_);
    // A window already open keeps what the operator typed and takes the new channel, parent and
    // marks.
    if (sub_clip_->Loaded()) sub_clip_->TakeOpening();
    sub_clip_->Show();
    sub_clip_->Activate();
}

// The window follows its own recording only: the one its current opening set going on its channel.
bool IdEditors::AddIdAwaits(int channel) const {
    return add_id_ && add_id_->Loaded() && add_id_->channel == channel && add_id_->AwaitsItsSetUp();
}

void IdEditors::StartAddIdProgress(int channel) {
    if (AddIdAwaits(channel)) add_id_->StartFirmwareNotice();
}

void IdEditors::StartGangAddProgress() {
    if (!st_) return;
    if (GangIdDialogHooks* g = st_->roles().Find<GangIdDialogHooks>()) g->StartGangAddProgress();
}

void IdEditors::StopAddIdProgress(int channel) {
    if (AddIdAwaits(channel)) add_id_->StopFirmwareNotice();
}

void IdEditors::StopGangAddProgress() {
    if (!st_) return;
    if (GangIdDialogHooks* g = st_->roles().Find<GangIdDialogHooks>()) g->StopGangAddProgress();
}

// Each window closes on the end of its own recording only: the Add ID window's on its channel, the
// gang ID dialog's on any of its members (the first completed closes it), and only the opening
// whose OK sent that set-up: one opened afresh meanwhile keeps what the operator types.
void IdEditors::UnloadAddId(int channel) {
    if (!st_) return;
    const IdConversations& conv = st_->conversations();
    const ChannelConversation* c = conv.Channel(channel);
    if (!c) return;
    if (c->AddIDByAddIDWindow && AddIdAwaits(channel)) add_id_->Close();
    if (c->AddIDByGangAdd && conv.GangAddAwaitsItsSetUp())
        if (GangIdDialogHooks* g = st_->roles().Find<GangIdDialogHooks>()) g->UnloadGangAdd();
}

void IdEditors::UnloadLoadId(int channel, const std::string& id) {
    if (load_id_ && load_id_->AwaitsLoadOn(channel, id)) load_id_->Close();
}

void IdEditors::LoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8) {
    if (load_id_) load_id_->LoadIdLookedUp(channel, long_id, id8);
}

void IdEditors::LoadWaitEnded(int channel, const std::string& id) {
    if (load_id_) load_id_->LoadWaitEnded(channel, id);
}

void IdEditors::UnloadSubClip() {
    if (sub_clip_ && sub_clip_->OwnsCreation()) sub_clip_->Close();
}

}  // namespace qvx
