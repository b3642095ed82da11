#include "qc/qc_view.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "channel_views/channel_labels.h"
#include "channel_views/channel_menu.h"
#include "channel_views/channel_menu_roles.h"
#include "channel_views/transport_painting.h"
#include "core/string_table.h"
#include "core/users.h"
#include "forms/forms_pictures.h"
#include "panel_kit/panel_parts.h"
#include "panels/clip_drop.h"
#include "panels/panel_face.h"
#include "panels/panel_knob.h"
#include "panels/panel_look.h"
#include "qc/qc_views.h"
#include "server_link/channel_progress.h"
#include "server_link/clip_info_follow_up.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/jog_shuttle.h"
#include "server_link/loop_playback.h"
#include "server_link/reply_decoders.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/server_link.h"
#include "server_link/trim_senders.h"
#include "station/station.h"
#include "station/station_roles.h"

namespace qvx {

namespace {

using platform::Rgb;
using namespace panel_colour;

constexpr int kTitleHeight = 345;

// Texts of the station's string table.
constexpr int kQcTextNoCommunication = 396;
constexpr int kQcTextStartingCrashRecord = 677;

std::string QcText(int number) { return std::string(StringTable::Station().Text(number)); }

}  // namespace

// --- The window ----------------------------------------------------------------------------------------

frmQC::frmQC(Station& station, QcViews& views)
    : ViewForm(station, ViewKindId::QcView, "frmQC"),
      views_(views),
      server_(views.server()),
      panel(*this, *this, station, views),
      rotation_(*this, station, views.server(), rotation_port_),
      picons_(*this, station, views, picon_port_),
      timeStart(station.loop(), 1, false),
      timeDropPlay(station.loop(), kPlayAfterLoadLimitMs, false) {
    const GeneralSettings& g = st_.settings().general;
    vertical_ = g.QCVertical;
    picon_count_ = QcPiconCount(g.QCChannels);
    const QcLayout layout = QcArrangePicons(vertical_, picon_count_);
    ViewForm::SetCaption("QC");
    SetBorderStyle(platform::BorderStyle::None);
    SetBackColor(kPanelBack);
    Move(0, 0, layout.width, layout.height);
    StyleControls();

    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
    OnResize = [this] { Form_Resize(); };
    panel_look::WireViewTitleBar(*this, imgFORM, lblFORM, imgEXIT);
    OnActivate = [this] { Form_Activate(); };
    OnDeactivate = [this] { Form_Deactivate(); };
    imgEXIT.OnClick = [this] {
        ReleaseSearchKnob();
        Unload();
    };
    timeStart.OnTimer = [this] { timeStart_Timer(); };
    timeDropPlay.OnTimer = [this] { timeDropPlay_Timer(); };

    for (platform::Label* l : {&panel.lblDes, &panel.lblID}) l->OnMouseDown = [this](int, int, int, int) { Activate(); };
    SetKeyPreview(true);
    OnKeyDown = [this](int& key_code, int) { panel.Form_KeyDown(key_code); };
    OnKeyPress = [this](int& key_ascii) { panel.Form_KeyPress(key_ascii); };

    // A clip dropped on the view's background or its panel's controls loads on the QC channel;
    // dropped on play it is also played. The picons, the page tabs, the title bar, the member box
    // and the lamps take no drop.
    OnDragDrop = [this](platform::Control&, int, int) { DRAGnDROP(); };
    QcPanel& p = panel;
    TransportStrip& t = panel.transport;
    std::vector<platform::Control*> drops = {&t.btEject, &t.btEnd, &p.btENIN, &p.btENOUT, &t.btFF, &t.btFrFw, &t.btFrRev,
                                             &t.btLoop, &t.btPause, &t.btPlRev, &t.btRec, &t.btRew, &t.btStart, &t.btStop,
                                             &p.Knob, &p.lblID, &p.lblDes, &p.lblDur, &p.lblDurRem, &p.lblSom, &p.lblEom,
                                             &p.lblMarkIn, &p.lblMarkOut, &p.lblDF, &p.picMeter, &p.picPROG};
    // The time left's caption is a field caption like those of lblGeneral: it takes the drop too.
    drops.push_back(&panel.lblRemCap);
    // The knob's mode buttons: a shape takes no mouse, so the caption lying on each button takes
    // its drop, as it takes its click.
    for (int k = 1; k <= 3; ++k) {
        drops.push_back(&panel.shMode(k));
        drops.push_back(&panel.Label15(k));
    }
    drops.push_back(&t.lblStartSym);
    drops.push_back(&t.lblPlRevSym);
    for (int k = 1; k <= 6; ++k) drops.push_back(&panel.btMenu(k));
    for (int k = 0; k <= 6; ++k) drops.push_back(&panel.lblMenu(k));
    for (int k = 1; k <= 4; ++k) drops.push_back(&panel.lblTC(k));
    for (int k = 0; k <= 16; ++k) drops.push_back(&panel.lblGeneral(k));
    for (platform::Control* c : drops) c->OnDragDrop = [this](platform::Control&, int, int) { DRAGnDROP(); };
    t.btPlay.OnDragDrop = [this](platform::Control&, int, int) { DropOnPlay(); };
    // A key's ring around its button is the key's face: a drop there is a drop on the key (on play,
    // it loads and plays).
    for (int k = 1; k <= kTransportKeys; ++k) {
        const auto key = static_cast<TransportKey>(k);
        t.KeyRing(key).OnDragDrop = t.KeyButton(key).OnDragDrop;
    }
    t.shBT(QcPanel::kQcRingIn).OnDragDrop = p.btENIN.OnDragDrop;
    t.shBT(QcPanel::kQcRingOut).OnDragDrop = p.btENOUT.OnDragDrop;

    presenter_ = std::make_unique<QCViewPresenter>(server_.decoders, *this);
}

frmQC::~frmQC() { server_.decoders.Events().UnsubscribeAll(*this); }

const std::string& frmQC::ChannelLabel(int channel) const {
    static const std::string none;
    if (channel < 0 || channel >= kServerChannelCount) return none;
    return st_.settings().channels.ChannelLabel[static_cast<size_t>(channel)];
}

std::string frmQC::QcTitle() const { return "QC " + ChannelLabel(kQc); }

void frmQC::ReleaseSearchKnob() {
    if (SearchKnob* knob = st_.roles().Find<SearchKnob>()) knob->ReleaseSearchKnob();
}

int frmQC::PiconChannel(int picon) const { return presenter_ ? presenter_->PiconChannel(picon) : 0; }

void frmQC::ShowPiconChannel(int picon, int channel) {
    presenter_->ShowPicon(picon, channel);
    // The link polls the channels the picons show for what they show.
    std::array<bool, kChannelCount>& polled = server_.link.QCPiconShown;
    polled.fill(false);
    for (int i = 1; i <= kQcPiconCount; ++i)
        if (const int c = PiconChannel(i); c >= 1 && c <= kMaxChannel) polled[static_cast<size_t>(c)] = true;
    // A channel just put on a picon wants its polls now, not at the resting pump's next look.
    server_.link.Wake();
}

void frmQC::StyleControls() {
    panel_look::StyleViewTitleBar(picFORM, Rgb(24, 26, 30), imgFORM, lblFORM, imgEXIT);
    // Rotation and pages.
    rotation_.Style();
    picons_.StylePages();
}

// --- Load, unload, activation, size ---------------------------------------------------------------------

void frmQC::Form_Load() {
    st_.dialogs().AddSettingsListener(this);
    const GeneralSettings& g = st_.settings().general;
    // The layout: which picon shows which channel, the picons' places and the window's size.
    const QcLayout layout = QcArrangePicons(vertical_, picon_count_);
    picons_.Load(vertical_, picon_count_);
    panel.lblCRASH.SetCaption(QcText(kQcTextStartingCrashRecord));
    panel.lblWARNING.SetCaption(QcText(kQcTextNoCommunication));
    // Reopened where it was last closed (the first opening goes where new views go).
    if (views_.QCViewLeft != 0 || views_.QCViewTop != 0) {
        SetStartPosition(platform::StartPosition::Manual);
        Move(views_.QCViewLeft, views_.QCViewTop, layout.width, layout.height);
    } else {
        Move(Left(), Top(), layout.width, layout.height);
    }
    panel.ResetKnob();
    for (platform::Label* l : {&panel.lblID, &panel.lblDes}) {
        platform::Font f = l->Font();
        f.name = g.FontNames[1].empty() ? f.name : g.FontNames[1];
        if (g.FontSizes[1] > 0) f.size = g.FontSizes[1];
        f.bold = g.FontBold[1];
        f.italic = g.FontItalic[1];
        l->SetFont(f);
    }
    // The clip's time codes and the marks start at zero, as the panel's fields read before any
    // clip or mark is known.
    for (TimecodeLabel* l : {&panel.lblMarkIn, &panel.lblMarkOut, &panel.lblSom, &panel.lblEom}) l->Show(Timecode());
    presenter_->Show(kQc);
    FollowChannels();
    picons_.ShowHeldMarks();
    rotation_.Load();
    Form_Resize();
    for (platform::Timer* t : {&picons_.timePrint, &timeAutoRotate, &timeStart}) t->SetEnabled(true);
    // On the grid of the clock, as the panels' refresh timers: one wake-up for all of them.
    picons_.timeMain.EnableOnGrid();
    panel.timeWARNING.EnableOnGrid();
}

void frmQC::Form_Unload() {
    for (platform::Timer* t : {&picons_.timePrint, &picons_.timeMain, &timeAutoRotate, &timeCuePlay, &timeStart}) t->SetEnabled(false);
    EndPlayAfterLoad();
    panel.StopPanelTimers();
    views_.QCViewLeft = Left();
    views_.QCViewTop = Top();
    if (presenter_) presenter_->Close();
    server_.decoders.Events().UnsubscribeAll(*this);
    st_.dialogs().RemoveSettingsListener(this);
}

void frmQC::Form_Activate() {
    imgFORM.SetPicture(platform::kPicTitleActive);
    lblFORM.SetCaption("");
    lblFORM.SetCaption(QcTitle());
    st_.views().handover().SearchKnobPanel = 0;
    views_.SelectActiveChannel(kQc);
}

void frmQC::Form_Deactivate() {
    imgFORM.SetPicture(platform::kPicTitleInactive);
    lblFORM.SetCaption("");
    lblFORM.SetCaption(QcTitle());
    ReleaseSearchKnob();
}

void frmQC::Form_Resize() {
    const int w = Width();
    picFORM.Move(0, 0, std::max(0, w - 30), kTitleHeight);
    imgFORM.Move(0, 0, std::max(0, w - 1835), kTitleHeight);
    lblFORM.Move(120, 38, std::max(0, w - 1835), 270);
    imgEXIT.Move(w - 410, 45, 255, 255);
}

// --- What the view draws of its channels together ------------------------------------------------------------

namespace {
// The changes after which a channel may hold another clip (the loaded ID, or on long-ID domains the
// long ID that follows it), and falling silent, when the link forgets the clip it held.
constexpr ChannelChange kHeldClipChanges = ChannelChange::LoadedId | ChannelChange::NothingLoaded |
                                           ChannelChange::LoadedLongId | ChannelChange::LongIdUnknown |
                                           ChannelChange::Online;
// The changes that move the QC channel's progress: its time code, its clip, recording or not, and
// falling silent, when the link forgets its time code and clip.
constexpr ChannelChange kProgressChanges = ChannelChange::Timecode | ChannelChange::ClipInfo |
                                           ChannelChange::NothingLoaded | ChannelChange::Transport |
                                           ChannelChange::Online;
}  // namespace

void frmQC::FollowChannels() {
    ChannelEvents& events = server_.decoders.Events();
    events.UnsubscribeAll(*this);
    events.Subscribe(kQc, *this);
    for (int i = 1; i <= kQcPiconCount; ++i)
        if (const int c = PiconChannel(i); c >= 1) events.Subscribe(c, *this);
}

void frmQC::ChannelChanged(int channel, ChannelChange what) {
    if (channel == kQc) {
        // Every status reply of the QC channel, changed or not, paints its lamps.
        if (Names(what, ChannelChange::Transport)) UpdateQCLamps();
        if (Names(what, kHeldClipChanges)) picons_.ShowHeldMarks();
        if (Names(what, kProgressChanges)) panel.ShowProgress();
        return;
    }
    if (!Names(what, kHeldClipChanges)) return;
    for (int i = 1; i <= kQcPiconCount; ++i)
        if (PiconChannel(i) == channel) picons_.ShowHeldMark(i);
}

// --- A clip dropped on the view ------------------------------------------------------------------------------

void frmQC::DRAGnDROP() {
    // A later drop is the operator's new choice: a play still waiting for an earlier drop's load
    // is not pressed for it (a drop anywhere but on play only loads).
    EndPlayAfterLoad();
    DropClip(CurrentDraggedClip(st_));
}

void frmQC::DropClip(const DraggedClip& clip) { QueueClipLoads(clip); }

std::vector<QueuedClipLoad> frmQC::QueueClipLoads(const DraggedClip& clip) {
    std::vector<QueuedClipLoad> queued;
    // The answers to loads of the same clip on the channel asked earlier and not yet answered are
    // not this drop's.
    const auto load_of = [this](int channel, const std::string& id) {
        return QueuedClipLoad{channel, id, std::max(0, server_.conversations.LoadsUnanswered(channel, id) - 1)};
    };
    Activate();
    if (panel.KeyLocked() || !panel.Online()) return queued;
    if (st_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return queued;
    if (QcEmptyId(clip.id8)) return queued;
    const std::string id = PadID8(clip.id8);
    ServerLink& link = server_.link;
    server_.conversations.AskLoad(kQc, id);
    panel.Send(server_command::kClipInformation + id, request_tag::kLoadId);
    queued.push_back(load_of(kQc, id));
    // The protect partner loads the same clip in its own domain's form.
    const int p = st_.settings().channels.ChannelProtectServer[kQc];
    if (p < 1 || p > kMaxChannel || st_.settings().channels.ChannelKeyLock[static_cast<size_t>(p)]) return queued;
    const LinkChannelConfig* pc = link.ChannelConfig(p);
    const ServerDomain* theirs = pc ? link.Domain(pc->domain) : nullptr;
    const ChannelConversation* partner = server_.conversations.Channel(p);
    if (theirs && theirs->LongIDs) {
        const std::string long_id = CleanIDText(clip.id32.empty() ? clip.id8 : clip.id32);
        if (partner) server_.conversations.AskLoad(p, long_id);
        if (theirs->Unicode) link.SendChannelCommand(p, server_command::kUnicodeMode, request_tag::kOrdinary, false);
        link.SendChannelCommand(p, server_command::kLongIdLookup + static_cast<char>(long_id.size()) + long_id,
                                request_tag::kLoadId, false);
        if (partner) queued.push_back(load_of(p, long_id));
    } else {
        if (partner) server_.conversations.AskLoad(p, id);
        link.SendChannelCommand(p, server_command::kIdExistence + id, request_tag::kLoadId, false);
        if (partner) queued.push_back(load_of(p, id));
    }
    return queued;
}

void frmQC::DropOnPlay() {
    EndPlayAfterLoad();
    std::vector<QueuedClipLoad> queued = QueueClipLoads(CurrentDraggedClip(st_));
    if (queued.empty()) {
        // Play is pressed whatever became of the drop; its own checks decide.
        panel.transport.btPlay_Click();
        return;
    }
    // An answer that never comes ends the wait at its limit, and play is pressed all the same.
    play_after_load_.Begin(kQc, std::move(queued));
    timeDropPlay.Restart();
}

void frmQC::EndPlayAfterLoad() {
    play_after_load_.End();
    timeDropPlay.SetEnabled(false);
}

void frmQC::LoadAnswered(int channel, const std::string& id) {
    if (!play_after_load_.Answered(channel, id)) return;
    // Play is pressed whatever the server answered, as after a refused drop.
    EndPlayAfterLoad();
    panel.transport.btPlay_Click();
}

void frmQC::LoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8) {
    play_after_load_.LookedUp(channel, long_id, id8);
}

void frmQC::SendToQc(std::string_view block, int tag) {
    // A picon's load, chosen by hand or by the rotation, is the QC channel's new clip: a play still
    // waiting for a drop's load is not pressed on it.
    if (tag == request_tag::kLoadId) EndPlayAfterLoad();
    panel.Send(block, tag);
}

void frmQC::timeDropPlay_Timer() {
    const bool waiting = play_after_load_.Active();
    EndPlayAfterLoad();
    if (waiting) panel.transport.btPlay_Click();
}

// --- Transport ------------------------------------------------------------------------------------------------

void frmQC::timeStart_Timer() {
    timeStart.SetEnabled(false);
    ServerLink& link = server_.link;
    link.ForgetCachedID(kQc);
    panel.ShowQCMenuPage(kMainMenuPage);
    panel.RunQCMenuCommand(1);
    // The key-lock lamp shows the QC channel's lock from the start, not only after the server
    // settings were saved.
    ShowTitleAndKeyLamp();
    int mode = kSearchModeShuttle;
    if (const ChannelState* s = server_.decoders.View(kQc).state) {
        if (s->Jog) mode = kSearchModeJog;
        if (s->VarSpeed) mode = kSearchModeVar;
    }
    link.jog_shuttle().SetSearchMode(kQc, mode);
    presenter_->ShowTimecode();
    UpdateQCLamps();
    panel.Send(server_command::kAudioCount);
    panel.ShowProgress();
}

void frmQC::ChannelLabelsChanged() {
    ShowTitleAndKeyLamp();
    picons_.ShowPiconLabels();
}

void frmQC::ShowTitleAndKeyLamp() {
    lblFORM.SetCaption(QcTitle());
    panel.shKey.SetFillColor(panel.KeyLocked() ? Rgb(255, 0, 0) : kLightGrey);
}

void frmQC::UpdateQCLamps() {
    const ChannelView v = server_.decoders.View(kQc);
    if (!v.Valid()) return;
    PaintChannelButtons(*this, *v.state, v.record->ChannelLoopMode);
}

// --- Knob ----------------------------------------------------------------------------------------------------

// --- Keys ----------------------------------------------------------------------------------------------------

// --- Soft menu -----------------------------------------------------------------------------------------------

// --- ViewControls ---------------------------------------------------------------------------------------------

platform::Label* frmQC::LabelOf(ViewControl control, int index) {
    if (platform::Label* l = PanelLabelOf(panel, control, index)) return l;
    const bool picon = index >= 1 && index <= kQcPiconCount;
    switch (control) {
        case ViewControl::lblPiconTC: return picon ? &Picon(index).lblPiconTC : nullptr;
        case ViewControl::lblPiconID: return picon ? &Picon(index).lblPiconID : nullptr;
        case ViewControl::lblPiconStat: return picon ? &Picon(index).lblPiconStat : nullptr;
        default: return nullptr;
    }
}

TimecodeLabel* frmQC::TimecodeLabelOf(ViewControl control) { return PanelTimecodeLabelOf(panel, control); }

void frmQC::SetCaption(ViewControl control, int index, std::string_view text) {
    ShowPanelText(TimecodeLabelOf(control), LabelOf(control, index), text, panel.Standard());
}

void frmQC::SetTimecode(ViewControl control, int index, const Timecode& timecode) {
    if (TimecodeLabel* t = TimecodeLabelOf(control)) t->Show(timecode);
    else SetCaption(control, index, timecode.Text());
}

std::string frmQC::Text(ViewControl control, int index) const {
    if (platform::Label* l = const_cast<frmQC*>(this)->LabelOf(control, index)) return l->Caption();
    return "";
}

void frmQC::SetPicture(ViewControl control, int index, int picture) {
    if (index != 0) return;
    pictures_.Set(control, index, picture);
    if (PaintDirectionLamp(control, picture, panel.imgSLL, panel.imgSLM, panel.imgSLR)) return;
    if (panel.transport.PaintTransportRing(control, QcRingColour(picture))) return;
    switch (control) {
        case ViewControl::btSH: panel.shMode(1).SetFillColor(PanelModeColour(picture)); break;
        case ViewControl::btJog: panel.shMode(2).SetFillColor(PanelModeColour(picture)); break;
        case ViewControl::btVar: panel.shMode(3).SetFillColor(PanelModeColour(picture)); break;
        default: break;
    }
}

int frmQC::Picture(ViewControl control, int index) const { return pictures_.Get(control, index); }

void frmQC::SetFillColor(ViewControl control, int index, platform::Color color) {
    if (control == ViewControl::shProtect) panel.shProtect.SetFillColor(color);
    if (control == ViewControl::picPicon && index >= 1 && index <= kQcPiconCount) {
        QcPicon& p = Picon(index);
        p.colour = color;
        p.picPicon.SetBackColor(color);
    }
}

void frmQC::SetVisible(ViewControl, int, bool) {}

void frmQC::DrawLine(ViewControl control, int index, int x1, int y1, int x2, int y2, platform::Color color) {
    if (control == ViewControl::picMeter && index == 0) {
        DrawPanelMeterLine(panel.picMeter, 1800, x1, y1, x2, y2, color);
    } else if (control == ViewControl::picPiconMeter && index >= 1 && index <= kQcPiconCount) {
        DrawPanelMeterLine(Picon(index).picPiconMeter, 900, x1, y1, x2, y2, color);
    }
}

std::optional<uint64_t> frmQC::DrawingRevision(ViewControl control, int index) const {
    if (control == ViewControl::picMeter && index == 0) return panel.picMeter.DrawingRevision();
    if (control == ViewControl::picPiconMeter && index >= 1 && index <= kQcPiconCount)
        return Picon(index).picPiconMeter.DrawingRevision();
    return std::nullopt;
}

void frmQC::SetTimerEnabled(ViewControl control, int, bool enabled) {
    if (control == ViewControl::timePLREV) panel.timePLREV.SetEnabled(enabled);
}

}  // namespace qvx
