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

constexpr int kQc = kQcChannel;
constexpr int kTitleHeight = 345;

// Texts of the station's string table.
constexpr int kQcTextNoCommunication = 396;
constexpr int kQcTextStartingCrashRecord = 677;

constexpr const char* kPageCaptions[4] = {"", "1-32", "33-64", "65-96"};
constexpr const char* kPageTips[4] = {"", "QC Channels 1-32", "QC Channels 33-64", "QC Channels 65-96"};
constexpr platform::Color kPageChosen = Rgb(250, 170, 20);
constexpr platform::Color kPageOther = Rgb(60, 62, 68);

std::string QcText(int number) { return std::string(StringTable::Station().Text(number)); }

}  // namespace

// --- A picon -------------------------------------------------------------------------------------------

QcPicon::QcPicon(platform::Form& form, int i)
    : picPicon(form, "picPicon(" + std::to_string(i) + ")"),
      lblPiconSV(picPicon, "lblPiconSV(" + std::to_string(i) + ")", "SV " + std::to_string(i)),
      lblPiconID(picPicon, "lblPiconID(" + std::to_string(i) + ")", "ID"),
      lblPiconStat(picPicon, "lblPiconStat(" + std::to_string(i) + ")", std::string(kQcDisabled)),
      lblPiconTC(picPicon, "lblPiconTC(" + std::to_string(i) + ")", "00:00:00:00"),
      lblPiconEB(picPicon, "lblPiconEB(" + std::to_string(i) + ")", "00:00:00:00"),
      picPiconMeter(picPicon, "picPiconMeter(" + std::to_string(i) + ")"),
      chkAuto(picPicon, "chkAuto(" + std::to_string(i) + ")") {
    picPicon.SetBorderStyle(1);
    picPicon.SetBackColor(kQcPiconGrey);
    lblPiconSV.Move(0, 0, 1725, 285);
    lblPiconSV.SetBackColor(kQcPiconGrey);
    lblPiconSV.SetAlignment(platform::Alignment::Center);
    lblPiconSV.SetFont(PanelFont(8, true));
    lblPiconID.Move(30, 330, 1395, 195);
    lblPiconID.SetToolTipText("Currently Loaded ID");
    lblPiconStat.Move(30, 540, 1335, 195);
    lblPiconTC.Move(30, 780, 1335, 195);
    lblPiconTC.SetToolTipText("Current Time Code");
    lblPiconEB.Move(30, 990, 1335, 195);
    lblPiconEB.SetToolTipText("Next EventBase Recording.");
    for (platform::Label* l : {&lblPiconID, &lblPiconStat, &lblPiconTC, &lblPiconEB}) {
        l->SetTransparent(true);
        l->SetFont(PanelFont(7, false));
        l->SetWordWrap(false);
    }
    lblPiconEB.SetCaption("");
    picPiconMeter.Move(1470, 330, 225, 915);
    picPiconMeter.SetBorderStyle(0);
    picPiconMeter.SetBackColor(platform::kBlack);
    chkAuto.Move(1260, 780, 195, 195);
}

// --- The window ----------------------------------------------------------------------------------------

frmQC::frmQC(Station& station, QcViews& views)
    : ViewForm(station, ViewKindId::QcView, "frmQC"),
      QcPanel(*this, station, views),
      timePrint(station.loop(), 1, false),
      timeMain(station.loop(), 500, false),
      timeAutoRotate(station.loop(), 15000, false),
      timeCuePlay(station.loop(), kQcCuePlayMs, false),
      timeStart(station.loop(), 1, false) {
    for (int i = 1; i <= kQcPiconCount; ++i) picons_[static_cast<size_t>(i)] = std::make_unique<QcPicon>(*this, i);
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
    for (int i = 1; i <= kQcPiconCount; ++i) {
        QcPicon& p = Picon(i);
        for (platform::Control* c : {static_cast<platform::Control*>(&p.picPicon), static_cast<platform::Control*>(&p.picPiconMeter),
                                     static_cast<platform::Control*>(&p.lblPiconSV), static_cast<platform::Control*>(&p.lblPiconID),
                                     static_cast<platform::Control*>(&p.lblPiconStat), static_cast<platform::Control*>(&p.lblPiconTC),
                                     static_cast<platform::Control*>(&p.lblPiconEB)}) {
            c->OnMouseDown = [this, i](int, int, int, int) {
                picon_pressed_ = i;
                Picon_MouseDown(i);
            };
            // A click on a label of the picon reaches the tile beneath it too: the first control
            // that reports the click chooses, once per press.
            c->OnClick = [this, i] {
                if (picon_pressed_ != i) return;
                picon_pressed_ = 0;
                lblPiconSV_Click(i);
            };
        }
    }
    chkAuto0.OnClick = [this] { chkAuto_Click(0); };
    for (int k = 1; k <= kQcPages; ++k) {
        lblPage(k).OnMouseDown = [this, k](int, int, int, int) { Page_MouseDown(k); };
        imgPage(k).OnMouseDown = [this, k](int, int, int, int) { Page_MouseDown(k); };
    }
    timePrint.OnTimer = [this] { timePrint_Timer(); };
    timeMain.OnTimer = [this] { timeMain_Timer(); };
    timeAutoRotate.OnTimer = [this] { timeAutoRotate_Timer(); };
    timeCuePlay.OnTimer = [this] { timeCuePlay_Timer(); };
    timeStart.OnTimer = [this] { timeStart_Timer(); };

    for (platform::Label* l : {&lblDes, &lblID}) l->OnMouseDown = [this](int, int, int, int) { Activate(); };
    SetKeyPreview(true);
    OnKeyDown = [this](int& key_code, int) { Form_KeyDown(key_code); };
    OnKeyPress = [this](int& key_ascii) { Form_KeyPress(key_ascii); };

    // A clip dropped on the view's background or its panel's controls loads on the QC channel;
    // dropped on play it is also played. The picons, the page tabs, the title bar, the member box
    // and the lamps take no drop.
    OnDragDrop = [this](platform::Control&, int, int) { DRAGnDROP(); };
    std::vector<platform::Control*> drops = {&btEject, &btEnd, &btENIN, &btENOUT, &btFF, &btFrFw, &btFrRev, &btLoop,
                                             &btPause, &btPlRev, &btRec, &btRew, &btStart, &btStop, &Knob,
                                             &lblID, &lblDes, &lblDur, &lblDurRem, &lblSom, &lblEom, &lblMarkIn,
                                             &lblMarkOut, &lblDF, &picMeter, &picPROG};
    for (int k = 1; k <= 3; ++k) drops.push_back(&shMode(k));
    drops.push_back(&lblStartSym);
    drops.push_back(&lblPlRevSym);
    for (int k = 1; k <= 6; ++k) drops.push_back(&btMenu(k));
    for (int k = 0; k <= 6; ++k) drops.push_back(&lblMenu(k));
    for (int k = 1; k <= 4; ++k) drops.push_back(&lblTC(k));
    for (int k = 0; k <= 16; ++k) drops.push_back(&lblGeneral(k));
    for (platform::Control* c : drops) c->OnDragDrop = [this](platform::Control&, int, int) { DRAGnDROP(); };
    btPlay.OnDragDrop = [this](platform::Control&, int, int) {
        DRAGnDROP();
        btPlay_Click();
    };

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

void frmQC::StyleControls() {
    panel_look::StyleViewTitleBar(picFORM, Rgb(24, 26, 30), imgFORM, lblFORM, imgEXIT);
    // Rotation and pages.
    chkAuto0.SetToolTipText("When enabled, the selected record channels will rotate while they are in record.");
    StylePanelText(lblAutoRotate, 7, kCaptionGrey, false, platform::Alignment::Left);
    for (int k = 1; k <= kQcPages; ++k) {
        imgPage(k).SetFilled(true);
        imgPage(k).SetFillColor(k == 1 ? kPageChosen : kPageOther);
        imgPage(k).SetBorderColor(Rgb(10, 10, 10));
        imgPage(k).SetShape(platform::ShapeKind::RoundedRectangle);
        StylePanelText(lblPage(k), 7, kValueText, true, platform::Alignment::Center);
        lblPage(k).SetCaption(kPageCaptions[k]);
        lblPage(k).SetToolTipText(kPageTips[k]);
    }
    PlacePanel();
}

// The member box and the page tabs along the panel's lower edge.
void frmQC::PlacePanel() {
    chkAuto0.Move(3000, 4275, 240, 240);
    lblAutoRotate.Move(3270, 4290, 2000, 240);
    for (int k = 1; k <= kQcPages; ++k) {
        imgPage(k).Move(5280 + (k - 1) * 660, 4245, 600, 270);
        lblPage(k).Move(5280 + (k - 1) * 660, 4275, 600, 240);
    }
}

// --- Load, unload, activation, size ---------------------------------------------------------------------

void frmQC::Form_Load() {
    st_.dialogs().AddSettingsListener(this);
    const GeneralSettings& g = st_.settings().general;
    // The layout: which picon shows which channel, the window's size and the picons' places.
    const QcLayout layout = QcArrangePicons(vertical_, picon_count_);
    for (int i = 1; i <= kQcPiconCount; ++i) {
        const QcPiconPlace at = QcPlacePicon(vertical_, i);
        Picon(i).picPicon.Move(at.left, at.top, kQcPiconWidth, kQcPiconHeight);
        presenter_->ShowPicon(i, layout.picon_channel[static_cast<size_t>(i)]);
    }
    lblCRASH.SetCaption(QcText(kQcTextStartingCrashRecord));
    lblWARNING.SetCaption(QcText(kQcTextNoCommunication));
    // Reopened where it was last closed (the first opening goes where new views go).
    if (views_.QCViewLeft != 0 || views_.QCViewTop != 0) {
        SetStartPosition(platform::StartPosition::Manual);
        Move(views_.QCViewLeft, views_.QCViewTop, layout.width, layout.height);
    } else {
        Move(Left(), Top(), layout.width, layout.height);
    }
    ResetKnob();
    for (int k = 1; k <= kQcPages; ++k) {
        imgPage(k).SetFillColor(k == 1 ? kPageChosen : kPageOther);
        imgPage(k).SetVisible(QcPagesShown(picon_count_));
        lblPage(k).SetVisible(QcPagesShown(picon_count_));
    }
    for (platform::Label* l : {&lblID, &lblDes}) {
        platform::Font f = l->Font();
        f.name = g.FontNames[1].empty() ? f.name : g.FontNames[1];
        if (g.FontSizes[1] > 0) f.size = g.FontSizes[1];
        f.bold = g.FontBold[1];
        f.italic = g.FontItalic[1];
        l->SetFont(f);
    }
    ShowPiconChannels();
    for (int i = 1; i <= kQcPiconCount; ++i) {
        QcPicon& p = Picon(i);
        const bool shown = PiconChannel(i) >= 1;
        p.picPicon.SetVisible(shown);
        if (shown) p.chkAuto.SetValue(1);
        p.chkAuto.SetToolTipText(std::string(kQcMemberTip));
    }
    // The clip's time codes and the marks start at zero, as the panel's fields read before any
    // clip or mark is known.
    for (TimecodeLabel* l : {&lblMarkIn, &lblMarkOut, &lblSom, &lblEom}) l->Show(Timecode());
    presenter_->Show(kQc);
    FollowChannels();
    ShowHeldMarks();
    timeAutoRotate.SetInterval(QcRotateIntervalMs(g.QCRotate));
    Form_Resize();
    for (platform::Timer* t : {&timePrint, &timeMain, &timeAutoRotate, &timeStart, &timeWARNING}) t->SetEnabled(true);
}

void frmQC::ShowPiconChannels() {
    for (int i = 1; i <= kQcPiconCount; ++i) {
        const int c = PiconChannel(i);
        if (c >= 1) Picon(i).lblPiconSV.SetCaption(ChannelLabel(c));
    }
}

void frmQC::Form_Unload() {
    for (platform::Timer* t : {&timePrint, &timeMain, &timeAutoRotate, &timeCuePlay, &timeStart}) t->SetEnabled(false);
    StopPanelTimers();
    views_.QCViewLeft = Left();
    views_.QCViewTop = Top();
    if (presenter_) presenter_->Close();
    server_.decoders.Events().UnsubscribeAll(*this);
    st_.dialogs().RemoveSettingsListener(this);
    ReleaseSearchKnob();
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

// --- Pages and the next-event row ---------------------------------------------------------------------------

void frmQC::Page_MouseDown(int page) {
    if (page < 1 || page > kQcPages) return;
    page_ = page;
    for (int k = 1; k <= kQcPages; ++k) imgPage(k).SetFillColor(k == page ? kPageChosen : kPageOther);
    for (int i = 1; i <= kQcPiconCount; ++i) presenter_->ShowPicon(i, QcPageChannel(page, i));
    for (int k = 1; k <= kQcPages; ++k) {
        lblPage(k).SetCaption("");
        lblPage(k).SetCaption(kPageCaptions[k]);
    }
    for (int i = 1; i <= kQcPiconCount; ++i) {
        const int c = PiconChannel(i);
        if (c < 1) continue;
        QcPicon& p = Picon(i);
        p.lblPiconSV.SetCaption(ChannelLabel(c));
        p.lblPiconID.SetCaption("");
        p.lblPiconStat.SetCaption(std::string(kQcDisabled));
        p.lblPiconTC.SetCaption("00:00:00:00");
        p.lblPiconEB.SetCaption("");
        p.colour = kQcPiconGrey;
        p.picPicon.SetBackColor(kQcPiconGrey);
    }
    FollowChannels();
    ShowHeldMarks();
    timePrint.SetInterval(1);
    timePrint.Restart();
}

void frmQC::timePrint_Timer() {
    const GeneralSettings& g = st_.settings().general;
    for (int i = 1; i <= kQcPiconCount; ++i) {
        const int c = PiconChannel(i);
        if (c < 1) continue;
        QcPicon& p = Picon(i);
        const std::string countdown = views_.NextEventCountdown(c);
        p.lblPiconEB.SetCaption("Next " + countdown);
        switch (QcCountdownBackOf(countdown, g.EventBaseRedTime, g.EventBaseYellowTime)) {
            case QcCountdownBack::Red:
                p.lblPiconEB.SetTransparent(false);
                p.lblPiconEB.SetBackColor(kQcPiconRed);
                break;
            case QcCountdownBack::Yellow:
                p.lblPiconEB.SetTransparent(false);
                p.lblPiconEB.SetBackColor(kQcPiconYellow);
                break;
            case QcCountdownBack::Transparent: p.lblPiconEB.SetTransparent(true); break;
        }
    }
    timePrint.SetInterval(3000);
}

// --- Choosing a picon, cue-play, rotation -----------------------------------------------------------------




void frmQC::Picon_MouseDown(int picon) {
    (void)picon;
    chkAuto0.SetValue(0);
}

void frmQC::lblPiconSV_Click(int picon) { Pick(picon, false); }

void frmQC::Pick(int picon, bool by_rotation) {
    const int c = PiconChannel(picon);
    ServerLink& link = server_.link;
    const ChannelView view = server_.decoders.View(c);
    const ChannelLinkRecord* shown = view.record;
    // A pick changes what the QC channel holds: it asks what any other command of the QC channel
    // asks, quietly but for the privilege. A picon with nothing loaded has nothing to load.
    if (c < 1 || !view.Valid() || KeyLocked() || !Online()) return;
    // The rotation's own steps ask nobody: a station left without an operator shows no box
    // every interval.
    const OperatorPrivileges& who = st_.privileges();
    if (by_rotation ? !who.HoldsPrivilege(kOperator)
                    : st_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo)
        return;
    const LinkChannelConfig* qc = link.ChannelConfig(kQc);
    const ServerDomain* domain = qc ? link.Domain(qc->domain) : nullptr;
    ChannelConversation* conversation = server_.conversations.Channel(kQc);
    if (domain && domain->LongIDs) {   // IDs longer than 8 characters: asked for by the long ID
        const std::string id = CleanIDText(shown->ChannelLoadedID32);
        if (QcEmptyId(id)) return;
        if (conversation) conversation->LoadIDRequestedID = id;
        if (domain->Unicode) Send(server_command::kUnicodeMode, request_tag::kOrdinary);
        Send(server_command::kLongIdLookup + static_cast<char>(id.size()) + id, request_tag::kLoadId);
    } else {
        if (QcEmptyId(shown->ChannelLoadedID)) return;
        const std::string id = PadID8(shown->ChannelLoadedID);
        if (conversation) conversation->LoadIDRequestedID = id;
        Send(server_command::kIdExistence + id, request_tag::kLoadId);
    }
    watched_channel_ = c;
    cue_play_step_ = 0;
    timeCuePlay.Restart();
}

void frmQC::timeCuePlay_Timer() {
    const int c = watched_channel_;
    const VideoStandard vs = Standard();
    const ClipInfoSlot* clip = server_.decoders.View(c).clip;
    if (!clip || clip->ClipInfoDuration.FramesAt(vs) <= kQcShortRecording) {
        timeCuePlay.SetEnabled(false);
        return;
    }
    if (cue_play_step_ == 0) {
        const std::string& back = st_.settings().general.CueBackTime;
        const Timecode target = CalcTimecode(vs, clip->ClipInfoEOM, TimecodeOperand(vs, back.empty() ? kEmptyTimecode : back),
                                             TimecodeOp::Subtract);
        Send(PanelCueBlock(target));
        cue_play_step_ = 1;
        return;
    }
    Send(server_command::kEeOff);
    Send(server_command::kPlay);
    timeCuePlay.SetEnabled(false);
}


void frmQC::chkAuto_Click(int index) {
    if (index != 0) return;
    timeAutoRotate.SetInterval(1);
    timeAutoRotate.Restart();
}

void frmQC::timeAutoRotate_Timer() {
    timeAutoRotate.SetInterval(QcRotateIntervalMs(st_.settings().general.QCRotate));
    const int start = rotate_position_;
    if (chkAuto0.Value() != 1) return;
    const ChannelLinkRecord* qc = server_.decoders.View(kQc).record;
    for (int n = 0; n < kQcPiconCount; ++n) {
        rotate_position_ = rotate_position_ >= kQcPiconCount ? 1 : rotate_position_ + 1;
        const int c = PiconChannel(rotate_position_);
        const ChannelView v = server_.decoders.View(c);
        if (c < 1 || !v.Valid() || !v.state->Recording || Picon(rotate_position_).chkAuto.Value() != 1) continue;
        if (rotate_position_ != start) {
            Pick(rotate_position_, true);
            return;
        }
        // The only member recording: loaded again only once it records another clip.
        if (qc && v.record->ChannelLoadedID != qc->ChannelLoadedID) {
            Pick(rotate_position_, true);
            return;
        }
    }
    rotate_position_ = start;
}

// --- The picon watchdog ------------------------------------------------------------------------------------

// Every tick: a channel that went silent blinks "NO COMM.", one whose time code stands still while
// it plays or records blinks "KRT FAULT" from its 26th such tick on. Both are counted and blinked
// per tick; a silent channel's mark is taken back on the link's change when it falls silent.
void frmQC::timeMain_Timer() {
    for (int i = 1; i <= kQcPiconCount; ++i) {
        const int c = PiconChannel(i);
        if (c < 1) continue;   // a hidden picon
        QcPicon& p = Picon(i);
        const ChannelView v = server_.decoders.View(c);
        if (!v.Valid()) continue;
        const size_t at = static_cast<size_t>(c);
        if (v.record->ChannelOnline) {
            Timecode& last = views_.PiconLastTimecode[at];
            int16_t& frozen = views_.PiconFrozenCount[at];
            // Moved: it shows other fields than at the last tick (a blank reply is no zero).
            const bool moved = !v.record->ChannelTimecode.SameText(last);
            const QcWatch w = QcWatchTick(frozen, moved, v.state->Playing, v.state->Recording);
            frozen = w.count;
            if (w.fault) {
                p.colour = QcBlink(p.colour);
                p.picPicon.SetBackColor(p.colour);
                p.lblPiconID.SetCaption(std::string(kQcKrtFault));
            }
            last = v.record->ChannelTimecode;
            continue;
        }
        // Silent: the link has forgotten what the channel reported, its clip among it.
        views_.PiconFrozenCount[at] = 0;
        if (v.record->ChannelReplySeen) {
            p.colour = QcBlink(p.colour);
            p.picPicon.SetBackColor(p.colour);
            p.lblPiconID.SetCaption(std::string(kQcNoComm));
        } else {
            p.lblPiconID.SetCaption("");
            p.lblPiconStat.SetCaption(std::string(kQcDisabled));
        }
    }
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
        if (Names(what, kHeldClipChanges)) ShowHeldMarks();
        if (Names(what, kProgressChanges)) ShowProgress();
        return;
    }
    if (!Names(what, kHeldClipChanges)) return;
    for (int i = 1; i <= kQcPiconCount; ++i)
        if (PiconChannel(i) == channel) ShowHeldMark(i);
}

void frmQC::ShowHeldMark(int picon) {
    const int c = PiconChannel(picon);
    if (c < 1) return;
    const ChannelView qc = server_.decoders.View(kQc);
    const ChannelView shown = server_.decoders.View(c);
    const bool same = qc.Valid() && shown.Valid() && !QcEmptyId(qc.record->ChannelLoadedID) &&
                      shown.record->ChannelLoadedID == qc.record->ChannelLoadedID;
    const platform::Color want = same ? kQcPiconYellow : kQcPiconGrey;
    platform::Label& label = Picon(picon).lblPiconSV;
    if (label.BackColor() != want) label.SetBackColor(want);
}

void frmQC::ShowHeldMarks() {
    for (int i = 1; i <= kQcPiconCount; ++i) ShowHeldMark(i);
}

// --- A clip dropped on the view ------------------------------------------------------------------------------

void frmQC::DRAGnDROP() { DropClip(CurrentDraggedClip(st_)); }

void frmQC::DropClip(const DraggedClip& clip) {
    Activate();
    if (KeyLocked() || !Online()) return;
    if (st_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return;
    if (QcEmptyId(clip.id8)) return;
    const std::string id = PadID8(clip.id8);
    ServerLink& link = server_.link;
    if (ChannelConversation* conversation = server_.conversations.Channel(kQc)) conversation->LoadIDRequestedID = id;
    Send(server_command::kClipInformation + id, request_tag::kLoadId);
    // The protect partner loads the same clip in its own domain's form.
    const int p = st_.settings().channels.ChannelProtectServer[kQc];
    if (p < 1 || p > kMaxChannel || st_.settings().channels.ChannelKeyLock[static_cast<size_t>(p)]) return;
    const LinkChannelConfig* pc = link.ChannelConfig(p);
    const ServerDomain* theirs = pc ? link.Domain(pc->domain) : nullptr;
    ChannelConversation* partner = server_.conversations.Channel(p);
    if (theirs && theirs->LongIDs) {
        const std::string long_id = CleanIDText(clip.id32.empty() ? clip.id8 : clip.id32);
        if (partner) partner->LoadIDRequestedID = long_id;
        if (theirs->Unicode) link.SendChannelCommand(p, server_command::kUnicodeMode, request_tag::kOrdinary, false);
        link.SendChannelCommand(p, server_command::kLongIdLookup + static_cast<char>(long_id.size()) + long_id,
                                request_tag::kLoadId, false);
    } else {
        if (partner) partner->LoadIDRequestedID = id;
        link.SendChannelCommand(p, server_command::kIdExistence + id, request_tag::kLoadId, false);
    }
}

// --- Transport ------------------------------------------------------------------------------------------------



















void frmQC::timeStart_Timer() {
    timeStart.SetEnabled(false);
    ServerLink& link = server_.link;
    link.ForgetCachedID(kQc);
    ShowQCMenuPage(kMainMenuPage);
    RunQCMenuCommand(1);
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
    Send(server_command::kAudioCount);
    ShowProgress();
}



void frmQC::ChannelLabelsChanged() { ShowTitleAndKeyLamp(); }

void frmQC::ShowTitleAndKeyLamp() {
    lblFORM.SetCaption(QcTitle());
    shKey.SetFillColor(KeyLocked() ? Rgb(255, 0, 0) : kLightGrey);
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
    if (platform::Label* l = PanelLabelOf(*this, control, index)) return l;
    const bool picon = index >= 1 && index <= kQcPiconCount;
    switch (control) {
        case ViewControl::lblPiconTC: return picon ? &Picon(index).lblPiconTC : nullptr;
        case ViewControl::lblPiconID: return picon ? &Picon(index).lblPiconID : nullptr;
        case ViewControl::lblPiconStat: return picon ? &Picon(index).lblPiconStat : nullptr;
        default: return nullptr;
    }
}

TimecodeLabel* frmQC::TimecodeLabelOf(ViewControl control) { return PanelTimecodeLabelOf(*this, control); }

void frmQC::SetCaption(ViewControl control, int index, std::string_view text) {
    ShowPanelText(TimecodeLabelOf(control), LabelOf(control, index), text, Standard());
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
    if (PaintDirectionLamp(control, picture, imgSLL, imgSLM, imgSLR)) return;
    if (PaintTransportRing(control, QcRingColour(picture))) return;
    switch (control) {
        case ViewControl::btSH: shMode(1).SetFillColor(PanelModeColour(picture)); break;
        case ViewControl::btJog: shMode(2).SetFillColor(PanelModeColour(picture)); break;
        case ViewControl::btVar: shMode(3).SetFillColor(PanelModeColour(picture)); break;
        default: break;
    }
}

int frmQC::Picture(ViewControl control, int index) const { return pictures_.Get(control, index); }

void frmQC::SetFillColor(ViewControl control, int index, platform::Color color) {
    if (control == ViewControl::shProtect) shProtect.SetFillColor(color);
    if (control == ViewControl::picPicon && index >= 1 && index <= kQcPiconCount) {
        QcPicon& p = Picon(index);
        p.colour = color;
        p.picPicon.SetBackColor(color);
    }
}

void frmQC::SetVisible(ViewControl, int, bool) {}

void frmQC::DrawLine(ViewControl control, int index, int x1, int y1, int x2, int y2, platform::Color color) {
    if (control == ViewControl::picMeter && index == 0) {
        DrawPanelMeterLine(picMeter, 1800, x1, y1, x2, y2, color);
    } else if (control == ViewControl::picPiconMeter && index >= 1 && index <= kQcPiconCount) {
        DrawPanelMeterLine(Picon(index).picPiconMeter, 900, x1, y1, x2, y2, color);
    }
}

void frmQC::SetTimerEnabled(ViewControl control, int, bool enabled) {
    if (control == ViewControl::timePLREV) timePLREV.SetEnabled(enabled);
}

}  // namespace qvx
