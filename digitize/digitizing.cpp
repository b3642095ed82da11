/*
 * Joins the digitizing views to the station. Attach has to come first, since the station pointer
 * it stores is what the other methods work through, and it registers the object under the roles by
 * which other subsystems call in. Such calls carry a slot number, which View turns into an open
 * window or null, so a call for a closed view does nothing. In the other direction the views call
 * the site methods, which collect channel and deck facts into fresh copies or pass commands on to
 * the server link, the ID conversations and the decks.
 */
#include "digitize/digitizing.h"

#include <cstdio>

#include "core/protocol_trace.h"
#include "device_link/device_roles.h"
#include "device_link/device_link.h"
#include "digitize/digitizing_view.h"
#include "server_link/channel_view.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_decoders.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_link.h"
#include "server_link/server_reports.h"
#include "station/main_window.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

Digitizing::Digitizing() {
    // The bound is inclusive because the arrays have kDigitizingSlots + 1 entries and are indexed
    // by the slot number itself, 1 to 8; entry 0 is filled but belongs to no view. Channels and
    // menu pages count from 1, so the zeros the header gives them would name neither.
    for (int v = 0; v <= kDigitizingSlots; ++v) {
        DigitizeViewChannel[static_cast<size_t>(v)] = 1;
        DigitizeMenuPage[static_cast<size_t>(v)] = 1;
    }
}

Digitizing::~Digitizing() = default;

void Digitizing::Attach(Station& st) {
    st_ = &st;
    // The factory runs later, whenever a view is opened, and captures this object by pointer, as
    // does each view it makes: the object has to outlive both.
    st.views().SetFactory(ViewKindId::DigitizingView, [this](Station& s, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmVTRDIG>(s, *this);
    });
    st.roles().Register<DigitizingViewWindow>(*this);
    st.roles().Register<DigitizeListFiles>(*this);
    st.roles().Register<SegmentInfoDialog>(*this);
    st.roles().Register<ConfirmedKillDate>(*this);
    // This role goes to the server link's own register, not the station's, because the server
    // link's side looks for it when a record cue is answered.
    st.link().roles().Register<DigitizingPrerollStep>(*this);
    // Reads the main window through st_, so it has to follow the assignment at the top.
    WirePopup();
}

DigitizingDecks* Digitizing::Decks() const {
    // The device link may join the station after this subsystem: its role is found at each use.
    return st_ ? st_->roles().Find<DigitizingDecks>() : nullptr;
}

DeviceLink* Digitizing::Link() const {
    DigitizingDecks* d = Decks();
    return d ? &d->link() : nullptr;
}

// Slot 0 is a normal input here: DigitizePopupView holds it until a grid pop-up has been opened,
// and the range check then gives null before the window list is asked.
frmVTRDIG* Digitizing::View(int slot) const {
    if (!st_ || slot < 1 || slot > kDigitizingSlots) return nullptr;
    if (!st_->views().IsOpen(ViewKindId::DigitizingView, slot)) return nullptr;
    return dynamic_cast<frmVTRDIG*>(st_->views().Window(ViewKindId::DigitizingView, slot));
}

bool Digitizing::OpenDigitizingView(int vtr, const Timecode& mark_in, const Timecode& mark_out) {
    ViewWindows& views = st_->views();
    // Written before the slot is known, so a failed opening (slot 0) still leaves the new deck
    // number in the hand-over, while this method has not touched the marks.
    views.handover().DigitizeStartVTR = static_cast<int16_t>(vtr);
    const int slot = views.OpenNewView(ViewKindId::DigitizingView);
    if (slot == 0) return false;
    // The view's start-up, a millisecond later, makes its first row from these.
    views.handover().DigitizeMarkIn = mark_in;
    views.handover().DigitizeMarkOut = mark_out;
    return true;
}

void Digitizing::ShowSegmentInfo(bool digitizing, int view, int row, int column, int domain) {
    SegmentInfo.SegmentInfoDigitizing = digitizing;
    SegmentInfo.SegmentInfoView = view;
    // The field named for a channel takes the domain: the digitizing view passes its channel's
    // domain here, not the channel number.
    SegmentInfo.SegmentInfoChannel = domain;
    SegmentInfo.SegmentInfoColumn = column;
    SegmentInfo.SegmentInfoRow = row;
    // Made at the first request and kept, so later requests only refill SegmentInfo and show the
    // same object again.
    if (!segment_info_) segment_info_ = std::make_unique<frmVDINFO>(*st_, SegmentInfo);
    // One dialog: a second opening reads the new row afresh.
    if (segment_info_->Loaded()) segment_info_->Unload();
    segment_info_->Show();
}

frmVDINFO* Digitizing::SegmentInfoWindow() const {
    // An unloaded dialog still exists as an object, so the pointer alone does not tell whether it
    // is open.
    return segment_info_ && segment_info_->Loaded() ? segment_info_.get() : nullptr;
}

void Digitizing::RunDigitizingStep(int view) {
    // An answer for a slot with no view (closed during the run) finds nothing to run: a closed
    // view's run was stopped with it.
    if (frmVTRDIG* w = View(view)) w->timeDIG_Timer();
}

bool Digitizing::AwaitsRecordCue(int view, int channel) const {
    frmVTRDIG* w = View(view);
    return w && w->run().AwaitsRecordCue(channel);
}

void Digitizing::WirePopup() {
    MDIMain& m = st_->main_window();
    // The eight views share one menu, so the view is looked up at the click, not here: a menu
    // opened from slot 3 acts on the view in slot 3, and on nothing if that has closed. The method
    // pointer is captured by value because the parameter is gone by then.
    const auto on = [this](platform::Menu& item, void (frmVTRDIG::*fn)()) {
        item.OnClick = [this, fn] {
            if (frmVTRDIG* w = View(DigitizePopupView)) (w->*fn)();
        };
    };
    on(m.menuVTRPopBlank, &frmVTRDIG::PopupAddBlank);
    on(m.menuVTRPopPlay, &frmVTRDIG::PopupPlayPause);
    on(m.menuVTRPopEdit, &frmVTRDIG::Grid_DblClick);
    on(m.menuVTRPopDelete, &frmVTRDIG::PopupDelete);
    // The go-to and mark items pass a flag, false for the in point and true for the out point, so
    // they cannot use the helper above, which takes methods without arguments.
    m.menuVTRPopGotoIn.OnClick = [this] {
        if (frmVTRDIG* w = View(DigitizePopupView)) w->PopupGoto(false);
    };
    m.menuVTRPopGotoOut.OnClick = [this] {
        if (frmVTRDIG* w = View(DigitizePopupView)) w->PopupGoto(true);
    };
    m.menuVTRPopMarkIn.OnClick = [this] {
        if (frmVTRDIG* w = View(DigitizePopupView)) w->PopupMark(false);
    };
    m.menuVTRPopMarkOut.OnClick = [this] {
        if (frmVTRDIG* w = View(DigitizePopupView)) w->PopupMark(true);
    };
}

// --- DigitizeSite -----------------------------------------------------------------------------------------

VideoStandard Digitizing::Standard() const { return StandardOf(st_->settings().general.VideoStandardPal); }

DigitizeChannelFacts Digitizing::Channel(int channel) const {
    DigitizeChannelFacts f;
    ServerLink& link = st_->link();
    // On failure the caller gets the facts as they stand, the rest at their defaults; the return
    // has to stay ahead of the configuration read below, which uses its pointer directly.
    if (!ReadListChannelFacts(link, channel, f)) return f;
    const LinkChannelConfig* cc = link.ChannelConfig(channel);
    f.key_locked = cc->key_lock;
    f.play_only = cc->function == 1;
    f.protect_server = cc->protect_server;
    f.protect_record = cc->protect_record;
    // Each part of the view may be missing on its own, and its facts then keep their defaults.
    const ChannelView v = st_->decoders().View(channel);
    if (v.state) {
        f.recording = v.state->Recording;
        f.cued = v.state->Cued;
    }
    if (v.record) {
        f.loaded_id = v.record->ChannelLoadedID;
        f.remaining = v.record->ChannelRecordTimeLeft;
    }
    if (v.readings) f.wide = v.readings->RecordWide;
    if (v.clip) f.rate_code = v.clip->ClipInfoRateCode;
    const auto& ch = st_->settings().channels;
    // Tested as a signed number before the cast, since a negative channel would turn into a huge
    // index.
    if (channel >= 0 && channel < static_cast<int>(ch.ChannelDestinationRouter.size())) {
        f.destination_router = ch.ChannelDestinationRouter[static_cast<size_t>(channel)];
        f.destination_output = ch.ChannelDestinationOutput[static_cast<size_t>(channel)];
    }
    return f;
}

DigitizeDeckFacts Digitizing::Deck(int vtr) const {
    DigitizeDeckFacts f;
    // Decks count from 1 and index the settings arrays directly; a number outside the range gives
    // default facts, with an empty label.
    if (vtr < 1 || vtr > kVtrCount) return f;
    const VTRSettings& s = st_->settings().vtrs;
    const size_t i = static_cast<size_t>(vtr);
    f.label = s.VTRLabel[i];
    f.key_locked = s.VTRKeyLock[i];
    f.preroll = CellTimecode(Standard(), s.VTRPreRoll[i]);
    f.servo_check = s.VTRServoCheck[i];
    f.source_router = s.VTRSourceRouter[i];
    f.source_input = s.VTRSourceInput[i];
    // The settings above are filled even without a device link, so a view can show its deck's
    // label before the link has joined; only the live state and time code then stay at their
    // defaults.
    if (DeviceLink* link = Link()) {
        const VTRStatus& st = link->Status(vtr);
        f.cue_complete = st.CueUpComplete;
        f.servo_lock = st.ServoLock;
        f.recording = st.Record;
        f.playing = st.Play;
        f.cassette_out = st.CassetteOut;
        f.local = st.Local;
        f.timecode = link->VTRTimecode(vtr);
    }
    return f;
}

const ChannelConversation* Digitizing::Conversation(int channel) const { return st_->conversations().Channel(channel); }
IdConversations::AddIdVariables Digitizing::AddId(int channel) const { return st_->conversations().AddId(channel); }
void Digitizing::SetAddId(int channel, const IdConversations::AddIdVariables& v) { st_->conversations().SetAddId(channel, v); }
void Digitizing::SetNewIdWide(int channel, bool wide) { st_->conversations().FollowUp().SetNewIdWide(channel, wide); }
void Digitizing::AwaitCreationLookup(int channel, int tag, std::string_view block) {
    st_->conversations().AwaitCreationLookup(channel, tag, block);
}
void Digitizing::EndIdWait(int channel) { st_->conversations().EndIdWait(channel); }
bool Digitizing::CreationUnderWay(int channel) const { return st_->conversations().CreationUnderWay(channel); }
AnswerTicket Digitizing::AskPrepare(int channel, const std::string& id, std::string_view request, int64_t limit_ms) {
    return st_->conversations().AskPrepareLoad(channel, id, request, limit_ms);
}

void Digitizing::SendChannelCommand(int channel, std::string_view block, int tag, bool immediate) {
    st_->link().SendChannelCommand(channel, block, tag, immediate);
}

void Digitizing::SendDeckCommand(int vtr, std::string_view block, int tag) {
    // Without the decks' role the command is dropped, and the caller is not told.
    if (DigitizingDecks* d = Decks()) d->SendDeviceServerCommand(kDeviceKindVtr, vtr, block, tag);
}

std::string Digitizing::ProtectChannelID(int main_domain, int protect_domain, std::string_view id) const {
    return st_->link().ProtectChannelID(main_domain, protect_domain, id);
}

void Digitizing::SetRecordDuration(int channel, const std::string& duration) {
    st_->link().SetRecordDuration(channel, duration);
}

void Digitizing::ClearCachedID(int channel) { st_->link().ForgetCachedID(channel); }

int64_t Digitizing::RollStart(int view) const {
    DeviceLink* l = Link();
    // Zero also stands for no device link. The value is kept in the link, so a time set while
    // there is none is lost and reads back as 0.
    return l ? l->DigitizeRollStart(view) : 0;
}

void Digitizing::SetRollStart(int view, int64_t ms) {
    if (DeviceLink* l = Link()) l->SetDigitizeRollStart(view, ms);
}

int Digitizing::PrerollStep(int view) const {
    // Unlike the roll start, the step is kept with the server reports, so it can be read and set
    // without a device link.
    return st_->conversations().FollowUp().Reports().DigitizePrerollStep(view);
}

void Digitizing::SetPrerollStep(int view, int step) {
    st_->conversations().FollowUp().Reports().SetDigitizePrerollStep(view, step);
}

void Digitizing::WatchChannel(int channel, ChannelObserver& observer) {
    st_->decoders().Events().Subscribe(channel, observer);
}

void Digitizing::WatchDeck(int vtr, DeviceObserver& observer) {
    // A subscription asked for without a device link is not remembered: a link that joins later
    // knows nothing of it.
    if (DeviceLink* l = Link()) l->Events().Subscribe(kDeviceKindVtr, vtr, observer);
}

// Channel and deck notices come from separate sources, so both have to be cleared; the channel
// side is cleared even when there is no device link.
void Digitizing::StopWatching(ChannelObserver& channels, DeviceObserver& decks) {
    st_->decoders().Events().UnsubscribeAll(channels);
    if (DeviceLink* l = Link()) l->Events().UnsubscribeAll(decks);
}

void Digitizing::RecordStartLateness(int channel, int view, int64_t late_ms) {
    // Kept before the trace is tested, so LastLatenessMs gives the latest value even when no note
    // is written.
    last_lateness_ = late_ms;
    ProtocolTrace& trace = st_->trace();
    // Only into a trace an automation action has opened on the channel: a digitize start opens
    // none, and makes no trace file of its own.
    if (!trace.ChannelTrace(0) || !trace.IsOpen(channel)) return;
    const platform::LocalDateTime now = st_->loop().clock().LocalNow();
    char buf[120];
    // At 09:05:07, channel 3 in view 2 starting 40 ms late gives a note that begins 09:05:07_,
    // goes on with the seconds text and ends in _DIGITIZE_RECORD_START_= SV3 view 2 late 40 ms. A
    // longer text would be cut to fit the buffer.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d_%s_DIGITIZE_RECORD_START_= SV%d view %d late %lld ms", now.hour,
                  now.minute, now.second, TraceSecondsText(now).c_str(), channel, view, static_cast<long long>(late_ms));
    trace.WriteTraceNote(channel, buf);
}

}  // namespace qvx
