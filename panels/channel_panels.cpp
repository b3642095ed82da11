/*
 * Ties the channel panels into the station. Wire stores the server link and Attach builds the
 * shared soft menu and sub-clip requests on it, then registers this object under the roles through
 * which other subsystems reach it. Server notices come in through those registrations and are
 * passed on to the open panels, found by slot through the station's views. Dialog requests go the
 * other way: the target is written into the menu's hand-over first, then the window is shown. A
 * closed dialog is parked and destroyed later from the event loop.
 */
#include "panels/channel_panels.h"

#include "channel_views/channel_menu.h"
#include "core/users.h"
#include "device_link/active_device.h"
#include "panels/channel_panel.h"
#include "panels/fast_cue_dialog.h"
#include "panels/fast_subclip_settings.h"
#include "panels/preset_out_dialog.h"
#include "panels/re_stripe_dialog.h"
#include "panels/panel_marks.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_follow_up.h"
#include "station/dialog_windows.h"
#include "station/station.h"
#include "station/station_roles.h"
#include "station/view_windows.h"

namespace qvx {

ChannelPanels::ChannelPanels() = default;
ChannelPanels::~ChannelPanels() {
    // The callbacks call Release, which moves the form into closed_dialogs_. That vector is
    // declared after the three slots and so is destroyed before them; a form unloading during
    // destruction must not reach it.
    for (auto* slot : {&fast_cue_, &re_stripe_, &preset_out_})
        if (*slot) (*slot)->AfterUnload = nullptr;
    // The station keeps its conversations until its subsystems are gone.
    if (server_) {
        server_->conversations.RemoveLoadAnswers(*this);
        server_->link.roles().Unregister<CrashRecordNotices>(*this);
    }
}

// Answers false until Attach has set the station.
bool ChannelPanels::MayProceed(PrivilegeLevel level) {
    return st_ && st_->privileges().CheckPrivilege(level) == kPrivilegeGo;
}

// Must run before Attach, which dereferences server_ without a test.
void ChannelPanels::Wire(const StationParts& parts) {
    server_.emplace(PanelLink{parts.link, parts.decoders, parts.conversations});
}

void ChannelPanels::Attach(Station& st) {
    st_ = &st;
    // The menu and the sub-clip requests exist before any role is registered, because a caller
    // coming in through a role may need them at once: MenuHandOver, for one, dereferences menu_.
    menu_ = std::make_unique<ChannelMenu>(server_->link, server_->decoders, server_->conversations, st.loop(), st.roles());
    sub_clips_ = std::make_unique<SubClipRequests>(server_->link, server_->decoders, server_->conversations, st.loop());
    server_->conversations.AddLoadAnswers(*this);
    server_->link.roles().Register<CrashRecordNotices>(*this);
    st.roles().Register<OperatorPrivilegeCheck>(*this);
    // The three channel dialogs are the panels' own.
    st.roles().Register<FastCueWindow>(*this);
    st.roles().Register<ReStripeWindow>(*this);
    st.roles().Register<PresetOutWindow>(*this);
    // The tape-deck panels share the knob's last angle with the channel panels (one knob design,
    // one pointer) and open this Fast Cue dialog on their deck.
    if (DeckKnobSharing* decks = st.roles().Find<DeckKnobSharing>()) decks->ShareKnobLastAngle(&knob_shared_.KnobLastAngle);
    st.roles().Register<DeckFastCue>(*this);
    st.roles().Register<ChannelPanelShares>(*this);
    // The other windows of the menu (Add ID, Load ID, sub clip, segmenting) join the station with
    // their own subsystems; until then their entries open nothing.
    st.views().SetFactory(ViewKindId::ServerView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmSRV>(station, *this);
    });
    // The settings of the panels' fast sub-clip tool.
    st.dialogs().SetFactory(DialogId::SetFastSubClip, [this](Station& station) -> std::unique_ptr<platform::Form> {
        return std::make_unique<frmSetFastSubClip>(station, *server_);
    });
}

// Several slots may show the same channel, so the search doesn't stop at the first match: with
// channel 5 in slots 2 and 7, both panels are told.
void ChannelPanels::HideCrashNotice(int channel) {
    for (int slot = 1; slot <= 12; ++slot)
        if (frmSRV* p = Panel(slot); p && p->Channel() == channel) p->HideCrashNotice();
}

void ChannelPanels::CrashRecordSent(int channel) {
    for (int slot = 1; slot <= 12; ++slot)
        if (frmSRV* p = Panel(slot); p && p->Channel() == channel) p->KeepCrashNoticeUntilRecording();
}

// Unlike the crash notices, an answer goes to every open panel with its channel number, whichever
// channel the panel is on.
void ChannelPanels::LoadAnswered(int channel, const std::string& id) {
    for (int slot = 1; slot <= 12; ++slot)
        if (frmSRV* p = Panel(slot)) p->LoadAnswered(channel, id);
}

void ChannelPanels::LoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8) {
    for (int slot = 1; slot <= 12; ++slot)
        if (frmSRV* p = Panel(slot)) p->LoadIdLookedUp(channel, long_id, id8);
}

// Null for a slot outside 1..12, for a slot without a window and before Attach, so callers test
// the result.
frmSRV* ChannelPanels::Panel(int slot) const {
    if (!st_ || slot < 1 || slot > 12) return nullptr;
    return dynamic_cast<frmSRV*>(st_->views().Window(ViewKindId::ServerView, slot));
}

ChannelMenuHandOver& ChannelPanels::MenuHandOver() { return menu_->HandOver; }

std::string ChannelPanels::NextEventCountdown(int channel) const {
    if (st_ && channel >= 1 && channel < kServerChannelCount) {
        if (const ChannelNextCountdowns* store = st_->roles().Find<ChannelNextCountdowns>()) {
            const std::string& text = store->ChannelNextCountdown(channel);
            if (!text.empty()) return text;
        }
    }
    // Reached for a channel out of range, a station without the countdown store, and an empty text
    // in the store.
    return "--:--:--:--";
}

std::string ChannelPanels::ChannelNextEvent(int channel) const {
    if (st_ && channel >= 1 && channel < kServerChannelCount)
        if (const ChannelNextEvents* events = st_->roles().Find<ChannelNextEvents>()) return events->ChannelNextEventText(channel);
    return "";
}

void ChannelPanels::SelectActiveChannel(int channel) {
    if (!st_) return;
    if (ActiveDeviceSelection* d = st_->roles().Find<ActiveDeviceSelection>()) d->SelectActiveDevice(kActiveDeviceChannel, channel);
}

// --- The channel dialogs -------------------------------------------------------------------------------

void ChannelPanels::Release(std::unique_ptr<platform::Form>& slot, platform::Form* window) {
    // A slot that is already empty or holds a newer dialog is left alone.
    if (slot.get() != window) return;
    // Moved, not destroyed: this can run inside the form's own AfterUnload, and destroying the
    // form here would also destroy the callback being executed.
    closed_dialogs_.push_back(std::move(slot));
    // The task empties the whole list, so when two dialogs close before the loop gets to it, the
    // first task frees both and the second finds nothing.
    st_->loop().Post([this] { closed_dialogs_.clear(); });
}

template <class Dialog>
Dialog& ChannelPanels::Fresh(std::unique_ptr<platform::Form>& slot) {
    // Every opening starts from a freshly loaded dialog: one still open is closed first.
    if (slot) slot->Unload();
    // Normally the AfterUnload callback has emptied the slot by now; this covers a form that is
    // still in it after Unload.
    if (slot) Release(slot, slot.get());
    slot = std::make_unique<Dialog>(*st_, *this);
    platform::Form* raw = slot.get();
    // The slot is captured by reference, which works because the callers pass member slots that
    // live as long as this object.
    raw->AfterUnload = [this, &slot, raw] { Release(slot, raw); };
    return static_cast<Dialog&>(*raw);
}

void ChannelPanels::OpenFastCue(bool server, int unit) {
    if (!st_) return;
    menu_->HandOver.CueTargetServer = server;
    menu_->HandOver.CueTargetUnit = unit;
    frmCUE* open = FastCue();
    // Read before Show and Activate, which would otherwise make the answer true every time.
    const bool was_active = open && open->IsActive();
    frmCUE& w = open ? *open : Fresh<frmCUE>(fast_cue_);
    w.Show();
    w.Activate();
    // A window that was active already has no change of activation to react to, so it is told to
    // read the new target.
    if (was_active) w.Reload();
    w.txtCUE.SetFocus();
}

void ChannelPanels::OpenReStripe(int channel) {
    if (!st_) return;
    menu_->HandOver.ReStripeChannel = channel;
    // Always a new dialog, unlike Fast Cue, so nothing typed for the previous channel carries
    // over.
    frmReStripe& w = Fresh<frmReStripe>(re_stripe_);
    w.Show();
    w.Activate();
    w.txtSOM.SetFocus();
}

void ChannelPanels::OpenPresetOut(int channel) {
    if (!st_) return;
    menu_->HandOver.PresetOutChannel = channel;
    frmPresetOut& w = Fresh<frmPresetOut>(preset_out_);
    w.Show();
    w.Activate();
    w.txtEOM.SetFocus();
}

// A form that exists but isn't loaded counts as closed, and OpenFastCue then builds a new one. The
// static_cast relies on this slot being filled only by Fresh with frmCUE.
frmCUE* ChannelPanels::FastCue() const {
    auto* w = static_cast<frmCUE*>(fast_cue_.get());
    return w && w->Loaded() ? w : nullptr;
}

frmReStripe* ChannelPanels::ReStripe() const {
    auto* w = static_cast<frmReStripe*>(re_stripe_.get());
    return w && w->Loaded() ? w : nullptr;
}

frmPresetOut* ChannelPanels::PresetOut() const {
    auto* w = static_cast<frmPresetOut*>(preset_out_.get());
    return w && w->Loaded() ? w : nullptr;
}

}  // namespace qvx
