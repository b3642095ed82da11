#include "qc/qc_panel.h"

#include <utility>

#include "channel_views/channel_labels.h"
#include "channel_views/channel_menu.h"
#include "channel_views/channel_menu_roles.h"
#include "core/string_table.h"
#include "core/timecode_settings.h"
#include "core/users.h"
#include "forms/forms_pictures.h"
#include "panel_kit/panel_parts.h"
#include "panels/panel_face.h"
#include "panels/panel_knob.h"
#include "qc/qc_layout.h"
#include "qc/qc_views.h"
#include "server_link/channel_progress.h"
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


// Texts of the station's string table.
constexpr int kQcTextLoadAnId = 690, kQcTextIdError = 691;
constexpr int kQcTextTrimError = 201, kQcTextInvalidIn = 202, kQcTextInvalidOut = 203, kQcTextTrimAsk = 205, kQcTextWarning = 206;
constexpr std::string_view kTrimProtected = "The clip you are trying to trim is protected.  Operation aborted.";
constexpr std::string_view kTrimProtectedTitle = "Trim Error!";

// The rings of the transport buttons, in the order of their array.
enum Ring { kLoop = 1, kStart, kFrRev, kFrFw, kEnd, kEject, kRew, kPlRev, kPause, kPlay, kFF, kStop, kRec, kIn, kOut };

// The transport strip: the upper row (loop, start, frame back, record, frame forward, end) with
// the two mark buttons after it, over the lower row (eject, rewind, reverse play, pause, play,
// fast forward, stop).
constexpr int kUpperRow = 2160, kLowerRow = 2880;
TransportStripLayout QcTransportLayout() {
    TransportStripLayout at;
    at.rings = QcPanel::kButtons;
    at.ring = {0, kLoop, kStart, kFrRev, kRec, kFrFw, kEnd, kEject, kRew, kPlRev, kPause, kPlay, kFF, kStop};
    for (int k = 1; k <= kTransportKeys; ++k) {
        const bool upper = k <= 6;
        at.left[static_cast<size_t>(k)] = 120 + (upper ? k - 1 : k - 7) * 570;
        at.top[static_cast<size_t>(k)] = upper ? kUpperRow : kLowerRow;
    }
    at.ring_width = 480, at.ring_height = 480;
    at.button_left = 60, at.button_top = 60, at.button_width = 360, at.button_height = 360;
    at.caption_left = -60, at.caption_top = -210, at.caption_width = 600, at.caption_height = 195;
    return at;
}

std::string QcPanelText(int number) { return std::string(StringTable::Station().Text(number)); }

// The lit colour of a ring, by the picture its button shows: the IN and OUT buttons' rings show
// their press too.
platform::Color QcRingColour(int picture) {
    return picture == qc_picture::kMarkPressed ? kPressed : PanelRingColour(picture);
}

}  // namespace

QcPanel::QcPanel(platform::Form& form, ViewControls& view, Station& station, QcViews& views)
    : form_(form),
      transport(form, QcTransportLayout(), true, *this),
      timeChase(station.loop(), 250, false),
      timeWARNING(station.loop(), 500, false),
      timeContBut(station.loop(), 250, false),
      timePLREV(station.loop(), 250, false),
      timeJOG(station.loop(), 100, false),
      timeSearch(station.loop(), 50, false),
      timeMenuBut(station.loop(), 250, false),
      station_(station),
      views_(views),
      server_(views.server()),
      knob_(views.knob_shared()),
      view_(view) {
    StylePanel();
    timeChase.OnTimer = [this] { timeChase_Timer(); };
    timeWARNING.OnTimer = [this] { timeWARNING_Timer(); };
    timeContBut.OnTimer = [this] { timeContBut_Timer(); };
    timePLREV.OnTimer = [this] { timePLREV_Timer(); };
    timeJOG.OnTimer = [this] { timeJOG_Timer(); };
    timeSearch.OnTimer = [this] { timeSearch_Timer(); };
    timeMenuBut.OnTimer = [this] { timeMenuBut_Timer(); };
    const auto click = [](platform::Control& c, std::function<void()> f) { c.OnClick = std::move(f); };
    click(btENIN, [this] { btENIN_Click(); });
    click(btENOUT, [this] { btENOUT_Click(); });
    // The mark keys are their rings with the buttons lying on the middle: a press on the ring
    // beside the button marks as well.
    for (auto [ring, button] : {std::pair<int, platform::Image*>{kIn, &btENIN}, {kOut, &btENOUT}}) {
        transport.shBT(ring).OnClick = button->OnClick;
        transport.shBT(ring).OnDblClick = button->OnDblClick;
        transport.shBT(ring).OnMouseDown = button->OnMouseDown;
        transport.shBT(ring).OnMouseUp = button->OnMouseUp;
    }
    transport.RepeatTransportClicks();
    Knob.OnMouseMove = [this](int button, int, int x, int y) { Knob_MouseMove(button, x, y); };
    Knob.OnMouseUp = [this](int button, int, int, int) { Knob_MouseUp(button); };
    // The mode buttons and their captions on them. A shape takes no mouse: the caption on it does.
    for (int k = 1; k <= 3; ++k) {
        const int mode = k == 1 ? kSearchModeShuttle : k == 2 ? kSearchModeJog : kSearchModeVar;
        click(shMode(k), [this, mode] { btMode_Click(mode); });
        click(Label15(k), [this, mode] { btMode_Click(mode); });
    }
    for (int k = 1; k <= 6; ++k) {
        click(btMenu(k), [this, k] { MenuPress(k); });
        btMenu(k).OnDblClick = [this, k] { MenuPress(k); };
        click(lblMenu(k), [this, k] { MenuPress(k); });
        lblMenu(k).OnDblClick = [this, k] { MenuPress(k); };
    }
}

QcPanel::~QcPanel() = default;

void QcPanel::StopPanelTimers() {
    for (platform::Timer* t : {&timeChase, &timeWARNING, &timeContBut, &timePLREV, &timeJOG, &timeSearch, &timeMenuBut})
        t->SetEnabled(false);
}

void QcPanel::ResetKnob() {
    Knob.SetPicture(KnobPictureNumber(1));
    knob_picture_ = 1;
}

void QcPanel::StylePanel() {
    // A shape shows its colour only filled: every lamp, ring and button face of the panel is.
    const auto face = [](platform::Shape& s, platform::Color fill) {
        s.SetFilled(true);
        s.SetFillColor(fill);
        s.SetBorderColor(Rgb(10, 10, 10));
    };

    // Time code.
    face(shTCBack, Rgb(12, 12, 14));
    shTCBack.SetBorderColor(Rgb(70, 72, 78));
    shTCBack.Move(120, 420, 3600, 705);
    const char* tc[5] = {"", "00:", "00:", "00;", "00"};
    for (int k = 1; k <= 4; ++k) {
        StylePanelText(lblTC(k), 24, Rgb(255, 60, 40), true, platform::Alignment::Left, "Courier New");
        lblTC(k).SetCaption(tc[k]);
        lblTC(k).Move(240 + (k - 1) * 870, 428, 900, 690);
    }
    // The clip: ID, duration and time left beside the time code; the description on a line of
    // its own under it, as wide as the panel, so that a server's whole description shows; then
    // the clip's start and end and the two marks, each caption clear of its value.
    const char* captions[7] = {"Mark In:", "Mark Out:", "S.O.M.", "E.O.M.", "ID #:", "Description:", "Duration:"};
    for (int k = 0; k <= 6; ++k) {
        StylePanelText(lblGeneral(k), 8, kCaptionGrey, false, platform::Alignment::Left);
        lblGeneral(k).SetCaption(captions[k]);
    }
    // The ID's caption is short: the ID takes the room a long ID needs.
    lblGeneral(4).Move(3840, 480, 420, 240);
    lblID.Move(4260, 450, 1980, 285);
    lblGeneral(6).Move(3840, 780, 900, 240);
    lblDur.Move(4800, 765, 1350, 255);
    StylePanelText(lblRemCap, 8, kCaptionGrey, false, platform::Alignment::Left);
    lblRemCap.Move(3810, 1035, 960, 240);
    lblDurRem.Move(4800, 1020, 1350, 255);
    lblDurRem.SetToolTipText("Remaining");
    lblGeneral(5).Move(120, 1170, 1020, 240);
    lblDes.Move(1140, 1140, 5010, 285);
    lblGeneral(2).Move(120, 1470, 780, 240);
    lblSom.Move(900, 1450, 1260, 260);
    lblGeneral(3).Move(2280, 1470, 780, 240);
    lblEom.Move(3060, 1450, 1260, 260);
    lblGeneral(0).Move(120, 1710, 780, 240);
    lblMarkIn.Move(900, 1690, 1260, 260);
    lblGeneral(1).Move(2280, 1710, 780, 240);
    lblMarkOut.Move(3060, 1690, 1260, 260);
    lblDF.Move(4440, 1455, 600, 240);
    lblEE.Move(4440, 1695, 600, 240);
    for (platform::Label* l : {&lblID, &lblDes, &lblDur, &lblDurRem, &lblDF, &lblEE})
        StylePanelText(*l, 8, kValueText, true, platform::Alignment::Left);
    for (TimecodeLabel* l : {&lblSom, &lblEom, &lblMarkIn, &lblMarkOut})
        StylePanelText(*l, 8, kValueText, true, platform::Alignment::Left, "Courier New");
    // Lamps.
    face(shKey, kLightGrey);
    shKey.Move(5100, 1485, 180, 180);
    StylePanelText(lblKEY, 7, kCaptionGrey, false, platform::Alignment::Left);
    lblKEY.Move(5340, 1470, 800, 210);
    face(shProtect, kLightGrey);
    shProtect.Move(5100, 1725, 180, 180);
    StylePanelText(lblPROTECT, 7, kCaptionGrey, false, platform::Alignment::Left);
    lblPROTECT.Move(5340, 1710, 800, 210);
    StylePanelText(lblWARNING, 10, Rgb(255, 60, 40), true, platform::Alignment::Center);
    lblWARNING.Move(120, 3990, 4300, 285);
    lblWARNING.SetVisible(false);
    StylePanelText(lblCRASH, 9, Rgb(255, 60, 40), true, platform::Alignment::Center);
    lblCRASH.Move(120, 3990, 4300, 285);
    lblCRASH.SetVisible(false);

    // Transport: the strip, and the two mark buttons after its upper row, each on its ring under
    // its caption.
    transport.StyleTransportStrip({{TransportKey::Start, nullptr, "Cue to the start"},
                         {TransportKey::End, nullptr, "Cue near the end and play (double click: cue to the end)"},
                         {TransportKey::Rec, "", nullptr}});
    struct Mark {
        platform::Image* button;
        int ring, picture, left;
        const char* text;
        const char* tip;
    };
    for (const Mark& m : {Mark{&btENIN, kIn, platform::kPicStepBack, 3540, "IN", "Mark In"},
                          Mark{&btENOUT, kOut, platform::kPicStepForward, 4110, "OUT", "Mark Out"}}) {
        face(transport.shBT(m.ring), kRingDark);
        transport.shBT(m.ring).SetShape(platform::ShapeKind::RoundedRectangle);
        transport.shBT(m.ring).Move(m.left, kUpperRow, 480, 480);
        m.button->Move(m.left + 60, kUpperRow + 60, 360, 360);
        m.button->SetStretch(true);
        m.button->SetPicture(m.picture);
        m.button->SetMousePointer(platform::kPointerHand);
        m.button->SetToolTipText(m.tip);
        platform::Label& caption = lbINOUT(m.ring - kIn + 1);
        StylePanelText(caption, 6, kCaptionGrey, true, platform::Alignment::Center);
        caption.SetCaption(m.text);
        caption.Move(m.left - 60, kUpperRow - 210, 600, 195);
    }
    // Their keys: the symbol on a dark face where the other buttons have their pictures.
    StylePanelText(transport.lblStartSym, 9, Rgb(230, 230, 230), true, platform::Alignment::Center, "DejaVu Sans");
    transport.lblStartSym.SetCaption("|\u25C0\u25C0");
    StylePanelText(transport.lblPlRevSym, 12, Rgb(40, 200, 60), true, platform::Alignment::Center, "DejaVu Sans");
    transport.lblPlRevSym.SetCaption("\u25C0");
    struct Key { platform::Shape* face; platform::Label* symbol; platform::Image* button; };
    TransportStrip& t = transport;
    for (const Key& k : {Key{t.StartFace(), &t.lblStartSym, &t.btStart}, Key{t.PlRevFace(), &t.lblPlRevSym, &t.btPlRev}}) {
        face(*k.face, Rgb(52, 52, 58));
        k.face->Move(k.button->Left(), k.button->Top(), k.button->Width(), k.button->Height());
        k.symbol->Move(k.button->Left(), k.button->Top() + (k.button->Height() - 300) / 2, k.button->Width(), 300);
        k.symbol->SetMousePointer(platform::kPointerHand);
        k.symbol->SetToolTipText(k.button->ToolTipText());
    }
    for (int k = 0; k < 3; ++k) {
        platform::Shape& lamp = k == 0 ? imgSLL : k == 1 ? imgSLM : imgSLR;
        face(lamp, Rgb(50, 52, 56));
        lamp.Move(4800 + k * 210, 3045, 150, 150);
    }

    // Knob and its mode buttons (shuttle, jog, variable speed), each captioned on its face.
    Knob.Move(5580, 2340, 1200, 1200);
    Knob.SetStretch(true);
    Knob.SetPicture(KnobPictureNumber(1));
    const char* modes[4] = {"", "SHUTTLE", "JOG", "VAR"};
    for (int k = 1; k <= 3; ++k) {
        face(shMode(k), Rgb(60, 62, 68));
        shMode(k).SetShape(platform::ShapeKind::RoundedRectangle);
        shMode(k).Move(4560 + (k - 1) * 900, 3660, 780, 300);
        StylePanelText(Label15(k), 6, kValueText, true, platform::Alignment::Center);
        Label15(k).SetCaption(modes[k]);
        Label15(k).Move(4560 + (k - 1) * 900, 3705, 780, 210);
        Label15(k).SetMousePointer(platform::kPointerHand);
    }
    // Soft menu.
    StylePanelText(lblMenu(0), 8, kValueText, true, platform::Alignment::Left);
    lblMenu(0).Move(120, 3405, 1800, 240);
    for (int k = 1; k <= 6; ++k) {
        face(btMenu(k), Rgb(60, 62, 68));
        btMenu(k).SetShape(platform::ShapeKind::RoundedRectangle);
        btMenu(k).Move(120 + (k - 1) * 720, 3660, 660, 300);
        StylePanelText(lblMenu(k), 7, kValueText, false, platform::Alignment::Center);
        lblMenu(k).Move(120 + (k - 1) * 720, 3705, 660, 210);
        lblMenu(k).SetMousePointer(platform::kPointerHand);
    }
    // Meter with its scale, and the progress bar.
    picMeter.SetBorderStyle(0);
    picMeter.SetBackColor(platform::kBlack);
    const int scale[7] = {7, 9, 11, 12, 14, 15, 16};
    const char* scale_text[7] = {"-50", "-25", "-13", "-10", "-16", "-6", "0"};
    for (int k = 0; k < 7; ++k) {
        StylePanelText(lblGeneral(scale[k]), 6, kCaptionGrey, false, platform::Alignment::Right);
        lblGeneral(scale[k]).SetCaption(scale_text[k]);
    }
    // Unused elements of the caption array stay empty and hidden.
    for (int k : {8, 10, 13}) lblGeneral(k).SetVisible(false);
    picPROG.Move(120, 4290, 2745, 225);
    picPROG.SetBorderStyle(0);
    picPROG.SetBackColor(platform::kBlack);

    // The meter with its scale along the panel's right edge. The scale reads from 0 at the
    // meter's top to -50 at its foot, in the order of its values.
    constexpr int kMeterTop = 450, kMeterHeight = 1830;
    picMeter.Move(6540, kMeterTop, 720, kMeterHeight);
    const int top_down[7] = {16, 15, 12, 11, 14, 9, 7};   // 0, -6, -10, -13, -16, -25, -50
    for (int k = 0; k < 7; ++k) lblGeneral(top_down[k]).Move(6255, kMeterTop + k * kMeterHeight / 6 - 90, 270, 180);
}

VideoStandard QcPanel::Standard() const { return StandardOf(server_.link.StationConfig().video_standard_pal); }

bool QcPanel::KeyLocked() const { return station_.settings().channels.ChannelKeyLock[kQc]; }

bool QcPanel::Online() const {
    const ChannelView v = server_.decoders.View(kQc);
    return v.Valid() && v.record->ChannelOnline;
}

void QcPanel::Send(std::string_view block, int tag) { server_.link.SendChannelCommand(kQc, block, tag, false); }

void QcPanel::timeChase_Timer() {
    timeChase.SetEnabled(false);
    Send(server_command::kEeOff);
    Send(server_command::kPlay);
}

bool QcPanel::Admit() {
    if (KeyLocked()) return false;
    if (station_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return false;
    return Online();
}

void QcPanel::PaintRing(int ring, int picture) { transport.shBT(ring).SetFillColor(QcRingColour(picture)); }

void QcPanel::Press(int ring, int picture, bool momentary) {
    PaintRing(ring, picture);
    if (momentary) timeContBut.SetEnabled(true);
}

void QcPanel::PressMomentary(TransportKey key, int picture) {
    transport.KeyRing(key).SetFillColor(QcRingColour(picture));
    timeContBut.SetEnabled(true);
}

const ChannelState* QcPanel::TransportState(int) const { return server_.decoders.View(kQc).state; }

int QcPanel::TransportSearchMode() const { return server_.link.jog_shuttle().SearchMode(kQc); }

void QcPanel::btEject_Click() {
    if (!Admit()) return;
    Send(server_command::kInPointReset);
    Send(server_command::kAutoModeOff);
    Send(server_command::kInPointReset);
    Send(server_command::kAutoModeOff);
    Send(server_command::kUnload);
    // The next idle loaded-ID request waits its full interval again.
    server_.link.MakeLoadedIdPollDue(kQc);
    Press(kEject, panel_picture::kEjectPressed, true);
}

void QcPanel::CueTo(const Timecode& target) { Send(PanelCueBlock(target)); }

void QcPanel::btEnd_Click() {
    if (!Admit()) return;
    const VideoStandard vs = Standard();
    const Timecode back = CueBackTimeOf(station_.settings().general, vs);
    const ClipInfoSlot* clip = server_.decoders.View(kQc).clip;
    // The cue and play are of the clip loaded: an ejected QC channel (its clip information still
    // holds the clip it had) is not played.
    if (clip && back.FramesAt(vs) < server_.decoders.View(kQc).LoadedClipFrames(vs)) {
        CueTo(CalcTimecode(vs, clip->ClipInfoEOM, back, TimecodeOp::Subtract));
        timeChase.Restart();
    }
    Press(kEnd, panel_picture::kEndPressed, true);
}

void QcPanel::btEnd_DblClick() {
    if (!Admit()) return;
    if (timeChase.Enabled()) timeChase.SetEnabled(false);
    const VideoStandard vs = Standard();
    CueTo(CalcTimecode(vs, lblEom.Value(), EndBackTimeOf(station_.settings().general, vs), TimecodeOp::Subtract));
    Press(kEnd, panel_picture::kEndPressed, true);
}

void QcPanel::btENIN_Click() {
    if (KeyLocked() || !Online()) return;
    if (const ChannelLinkRecord* r = server_.decoders.View(kQc).record) lblMarkIn.Show(r->ChannelTimecode);
    Press(kIn, qc_picture::kMarkPressed, true);
}

void QcPanel::btENOUT_Click() {
    if (KeyLocked() || !Online()) return;
    if (const ChannelLinkRecord* r = server_.decoders.View(kQc).record) lblMarkOut.Show(r->ChannelTimecode);
    Press(kOut, qc_picture::kMarkPressed, true);
}

void QcPanel::ShowMessage(std::string text, std::string title, int icon) {
    station_.services().MsgBox(platform::MessageBoxRequest{std::move(text), std::move(title), platform::MsgButtons::OK,
                                                      static_cast<platform::MsgIcon>(icon), 1});
}

void QcPanel::btLoop_Click() {
    if (!Admit()) return;
    switch (server_.conversations.FollowUp().Loop().LoopButton(kQc)) {
        case LoopButtonResult::RefusedRecording:
            ShowMessage(std::string(kLoopRecordingText), std::string(kLoopRecordingTitle), static_cast<int>(platform::MsgIcon::Information));
            break;
        case LoopButtonResult::RefusedTooShort:
            ShowMessage(std::string(kLoopTooShortText), std::string(kLoopTooShortTitle), static_cast<int>(platform::MsgIcon::Information));
            break;
        default: break;
    }
}

void QcPanel::btRec_MouseDown(int button) {
    const bool right = button == platform::kRightButton;
    // A right press that records nothing ends the gesture: the box of a refusal takes the left
    // button's release, which this button then never sees, and a later right click alone must
    // not record.
    if (!Admit()) {
        if (right) left_button_held_ = false;
        return;
    }
    if (button == platform::kLeftButton) left_button_held_ = true;
    if (!(left_button_held_ && right)) return;
    // A play-only QC channel refuses, as a channel panel's does. A channel that records already is
    // left alone without a question: nothing would be started whatever the answer.
    ServerLink& link = server_.link;
    const ChannelState* s = server_.decoders.View(kQc).state;
    if (!link.CheckChannelCommand(kQc, CommandCheck::Record) || (s && s->Recording)) {
        left_button_held_ = false;
        return;
    }
    Send(server_command::kRecord);
    ShowTransportPicture(ViewControl::btRec, panel_picture::kRecPressed);
}

void QcPanel::btRec_MouseUp(int button) {
    if (button == platform::kLeftButton) left_button_held_ = false;
}

void QcPanel::timeContBut_Timer() {
    PaintRing(kStart, panel_picture::kStartRest);
    PaintRing(kIn, qc_picture::kMarkRest);
    PaintRing(kOut, qc_picture::kMarkRest);
    PaintRing(kEject, panel_picture::kEjectRest);
    PaintRing(kEnd, panel_picture::kEndRest);
    PaintRing(kFrRev, panel_picture::kFrRevRest);
    PaintRing(kFrFw, panel_picture::kFrFwRest);
    timeContBut.SetEnabled(false);
}

void QcPanel::timePLREV_Timer() { Send(server_command::kReversePlayPoll); }

// The blink of "NO COMMUNICATION" while the QC channel is silent. The marks and the progress bar
// follow the channel's changes, falling silent among them.
void QcPanel::timeWARNING_Timer() {
    if (Online()) {
        if (lblWARNING.Visible()) lblWARNING.SetVisible(false);
        return;
    }
    lblWARNING.SetVisible(!lblWARNING.Visible());
}

void QcPanel::ShowProgress() {
    const int n = ProgressSegments(ChannelProgress(server_.link, server_.decoders, kQc));
    if (n == progress_lit_) return;
    progress_lit_ = n;
    picPROG.Cls();
    for (int i = 1; i <= 90; ++i)
        picPROG.DrawLine(30 * i - 15, 15, 30 * i - 15, 205, i <= n ? Rgb(0, 255, 255) : Rgb(0, 64, 64), 1);
}

void QcPanel::Knob_MouseMove(int button, int x, int y) {
    if (button != platform::kLeftButton) return;
    if (KeyLocked()) return;
    if (station_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return;
    if (!Online()) return;
    JogShuttle& jog = server_.link.jog_shuttle();
    const int angle = KnobAngle(x, y, Knob.Width(), Knob.Height());
    const int step = KnobStep(angle);
    const bool jog_mode = jog.SearchMode(kQc) == kSearchModeJog;
    if (!jog_mode && KnobEndStop(knob_.KnobLastAngle, angle)) return;
    knob_.KnobLastAngle = angle;
    if (jog_mode) {
        const int last = knob_.SearchKnobLastStep;
        if (step == last) return;
        int d = 0;
        if (step > last) d = step - last > 10 ? -1 : 1;
        else d = last - step > 10 ? 1 : -1;
        knob_.SearchKnobPosition += d;
        knob_.SearchKnobLastStep = step;
        const KnobReading r = jog.BuildQCJogCommand(kQc, step, knob_.SearchKnobPosition);
        if (r.knob_picture) Knob.SetPicture(KnobPictureNumber(knob_picture_ = r.knob_picture));
        if (!timeJOG.Enabled()) timeJOG.SetEnabled(true);
        return;
    }
    const KnobReading r = jog.BuildQCJogCommand(kQc, step, 0);
    if (r.knob_picture) Knob.SetPicture(KnobPictureNumber(knob_picture_ = r.knob_picture));
    timeSearch.Restart();
}

void QcPanel::Knob_MouseUp(int button) {
    (void)button;
    knob_.KnobLastAngle = 180;
    if (KeyLocked()) return;
    const KnobReading r = server_.link.jog_shuttle().BuildQCJogCommand(kQc, 0, 0);
    Knob.SetPicture(KnobPictureNumber(knob_picture_ = r.knob_picture ? r.knob_picture : 1));
    timeSearch.Restart();
}

void QcPanel::timeJOG_Timer() {
    JogShuttle& jog = server_.link.jog_shuttle();
    if (knob_.SearchKnobPosition == 0) {
        const KnobReading r = jog.BuildQCJogCommand(kQc, 0, 0);
        Knob.SetPicture(KnobPictureNumber(knob_picture_ = r.knob_picture ? r.knob_picture : 1));
        timeJOG.SetEnabled(false);
    }
    knob_.SearchKnobPosition = 0;
    Send(jog.SearchCommand());
}

void QcPanel::timeSearch_Timer() {
    timeSearch.SetEnabled(false);
    Send(server_.link.jog_shuttle().SearchCommand());
}

void QcPanel::btMode_Click(int mode) {
    if (KeyLocked()) return;
    if (station_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return;
    if (!Online()) return;
    server_.link.jog_shuttle().SetSearchMode(kQc, mode);
    switch (mode) {
        case kSearchModeJog: Send(server_command::kJogStill); ShowTransportPicture(ViewControl::btJog, panel_picture::kModePressed); break;
        case kSearchModeShuttle: Send(server_command::kShuttleStill); ShowTransportPicture(ViewControl::btSH, panel_picture::kModePressed); break;
        case kSearchModeVar: Send(server_command::kVarStill); ShowTransportPicture(ViewControl::btVar, panel_picture::kModePressed); break;
        default: break;
    }
}

namespace {
bool QcKeysAdmit(Station& st, const ChannelView& qc, bool key_locked) {
    if (!qc.Valid() || !qc.record->ChannelOnline) return false;
    if (qc.state->Recording) return false;
    if (key_locked) return false;
    return st.privileges().CheckPrivilege(kOperator) == kPrivilegeGo;
}
}  // namespace

void QcPanel::Form_KeyDown(int key_code) {
    if (!QcKeysAdmit(station_, server_.decoders.View(kQc), KeyLocked())) return;
    const SubsystemRoles& roles = station_.roles();
    switch (key_code) {
        case 40: {
            const ChannelState* s = server_.decoders.View(kQc).state;
            if (s && s->Playing) transport.btPause_Click();
            else transport.btPlay_Click();
            break;
        }
        case 112:
            if (AddIdWindow* w = roles.Find<AddIdWindow>()) w->ShowAddId(kQc);
            break;
        case 113:
            if (LoadIdWindow* w = roles.Find<LoadIdWindow>()) w->ShowLoadId(kQc);
            break;
        case 115: RunQCMenuCommand(-4); break;   // the sub-clip window, as the menu's Subclip
        default: break;
    }
}

void QcPanel::Form_KeyPress(int key_ascii) {
    if (!QcKeysAdmit(station_, server_.decoders.View(kQc), KeyLocked())) return;
    switch (key_ascii) {
        case ' ': transport.btPause_Click(); break;
        case ',': case '<': btENOUT_Click(); break;
        case 'B': case 'b': transport.btPlRev_Click(); break;
        case 'C': case 'c': transport.btPlay_Click(); break;
        case 'M': case 'm': btENIN_Click(); break;
        case 'N': CueTo(lblMarkOut.Value()); break;
        case 'n': CueTo(lblMarkIn.Value()); break;
        case 'V': case 'v': transport.btStop_Click(); break;
        case 'X': case 'x': transport.btFF_Click(); break;
        case 'Z': case 'z': transport.btRew_Click(); break;
        default: break;
    }
}

void QcPanel::MenuPress(int button) {
    if (button < 1 || button > 6) return;
    if (KeyLocked() || !Online()) return;
    if (station_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return;
    if (const int picture = ChannelMenuPressedPicture(menu_page_)) {
        menu_picture_[static_cast<size_t>(button)] = picture;
        btMenu(button).SetFillColor(kPressed);
    }
    menu_slot_ = button;
    timeMenuBut.SetEnabled(true);
}

void QcPanel::timeMenuBut_Timer() {
    timeMenuBut.SetEnabled(false);
    RunQCMenuCommand(menu_slot_);
    if (const int picture = ChannelMenuReleasedPicture(menu_page_)) {
        for (int k = 1; k <= 6; ++k) {
            menu_picture_[static_cast<size_t>(k)] = picture;
            btMenu(k).SetFillColor(Rgb(60, 62, 68));
        }
    }
}

void QcPanel::ShowQCMenuPage(int page) {
    if (page < kMainMenuPage || page > kTrimMenuPage) return;
    menu_page_ = page;
    const ChannelMenuCaptions captions = QcMenuPageCaptions(page);
    lblMenu(0).SetCaption(captions.title);
    for (int k = 1; k <= 6; ++k) lblMenu(k).SetCaption(captions.buttons[static_cast<size_t>(k)]);
}

bool QcPanel::HasLoadedID() const {
    const ChannelLinkRecord* r = server_.decoders.View(kQc).record;
    return r && !QcEmptyId(r->ChannelLoadedID);
}

void QcPanel::RunQCMenuCommand(int button) {
    IdConversations& c = server_.conversations;
    const ChannelLinkRecord* r = server_.decoders.View(kQc).record;
    const SubsystemRoles& roles = station_.roles();
    const auto no_id = [this] {
        ShowMessage(QcPanelText(kQcTextLoadAnId), QcPanelText(kQcTextIdError), static_cast<int>(platform::MsgIcon::Critical));
    };
    const auto sub_clip = [&] {
        if (!HasLoadedID()) return no_id();
        const ClipInfoSlot* clip = server_.decoders.View(kQc).clip;
        if (!c.OfferSubClipOpening(kQc, clip ? clip->ClipInfoID : c.SubClip().parent_id, lblMarkIn.Value(), lblMarkOut.Value()))
            return ShowMessage(c.SubClipBusy().BusyText(), "Warning!", static_cast<int>(platform::MsgIcon::Exclamation));
        if (SubClipWindow* w = roles.Find<SubClipWindow>()) w->ShowSubClip(kQc);
    };
    const auto mark = [&](bool in) {
        if (!r) return;
        (in ? lblMarkIn : lblMarkOut).Show(r->ChannelTimecode);
    };
    const auto fast_cue = [&] {
        if (FastCueWindow* w = roles.Find<FastCueWindow>()) w->ShowFastCue(kQc);
    };
    if (button == -4) return sub_clip();   // F4
    if (button == 1) return ShowQCMenuPage(kMainMenuPage);
    switch (menu_page_) {
        case kMainMenuPage:
            if (button >= 2 && button <= 6) ShowQCMenuPage(button);
            return;
        case kIdMenuPage:
            switch (button) {
                case 4:
                    // With no clip loaded nothing is handed over: an open window keeps its clip.
                    if (!r || !HasLoadedID()) return no_id();
                    // The ID window reads the clip through the QC channel, not through whichever
                    // channel opened it last.
                    c.AskSpotInfo(IdConversations::SpotInfoRequest::LoadedOn(kQc, *r));
                    views_.NoteSpotInfoFromChannel();
                    if (SpotInfoWindow* w = roles.Find<SpotInfoWindow>()) w->ShowSpotInfoOf(kQc);
                    return;
                case 5:
                    if (LoadIdWindow* w = roles.Find<LoadIdWindow>()) w->ShowLoadId(kQc);
                    return;
                case 6: return ToggleQCClipProtect();
                default: return;
            }
        case kMarkMenuPage:
            switch (button) {
                case 2: return sub_clip();
                case 3: return mark(true);
                case 4: return mark(false);
                case 5:
                    if (ReStripeWindow* w = roles.Find<ReStripeWindow>()) w->ShowReStripe(kQc);
                    return;
                case 6: return fast_cue();
                default: return;
            }
        case kSubclipMenuPage:
            switch (button) {
                case 3: return mark(true);
                case 4: return mark(false);
                case 5: return sub_clip();
                default: return;
            }
        case kGotoMenuPage:
            switch (button) {
                case 3: return CueTo(lblMarkIn.Value());
                case 4: return CueTo(lblMarkOut.Value());
                case 6: return fast_cue();
                default: return;
            }
        case kTrimMenuPage:
            switch (button) {
                case 3: return mark(true);
                case 4: return mark(false);
                case 5: return TrimQCClip(true);
                case 6: return TrimQCClip(false);
                default: return;
            }
        default: return;
    }
}

void QcPanel::ToggleQCClipProtect() {
    const ChannelView v = server_.decoders.View(kQc);
    if (!v.Valid()) return;
    // Nothing loaded: there is no clip to protect, and a block without an ID would name none.
    if (!HasLoadedID()) {
        ShowMessage(QcPanelText(kQcTextLoadAnId), QcPanelText(kQcTextIdError), static_cast<int>(platform::MsgIcon::Critical));
        return;
    }
    // The flag turns over: a protected clip is unprotected.
    Send(server_command::ProtectFlagBlock(v.record->ChannelLoadedID, !v.readings->ClipProtected));
    server_.link.ForgetCachedID(kQc);
}

void QcPanel::TrimQCClip(bool front) {
    const VideoStandard vs = Standard();
    const FrameCount som = lblSom.Value().FramesAt(vs);
    const FrameCount eom = lblEom.Value().FramesAt(vs);
    const Timecode side = (front ? lblMarkIn : lblMarkOut).Value();
    const FrameCount mark = side.FramesAt(vs);
    // A mark taken while the channel reported no time code is empty: it names no frame, and would
    // count as 00:00:00;00, the first frame of many clips (a back trim from there cuts it all).
    if (side.IsBlank() || mark < som || mark > eom) {
        ShowMessage(QcPanelText(front ? kQcTextInvalidIn : kQcTextInvalidOut), QcPanelText(kQcTextTrimError), static_cast<int>(platform::MsgIcon::Critical));
        return;
    }
    // Cutting the front at the clip's first frame would keep nothing before the mark: an empty
    // range, refused as a mark outside the clip.
    if (front && mark == som) {
        ShowMessage(QcPanelText(kQcTextInvalidIn), QcPanelText(kQcTextTrimError), static_cast<int>(platform::MsgIcon::Critical));
        return;
    }
    const ChannelReadings* readings = server_.decoders.View(kQc).readings;
    if (readings && readings->ClipProtected) {
        ShowMessage(std::string(kTrimProtected), std::string(kTrimProtectedTitle), static_cast<int>(platform::MsgIcon::Question));
        return;
    }
    // The trim is of the clip and the points asked about: a clip loaded on the QC channel while the
    // question is up is left alone, and so is one whose load was only asked meanwhile (the
    // rotation's pick): the range has no ID, and would follow that load to the server.
    const ChannelLinkRecord* asked = server_.decoders.View(kQc).record;
    if (!asked) return;
    const std::string loaded = asked->ChannelLoadedID;
    const auto loads_asked = [this] {
        const ChannelConversation* c = server_.conversations.Channel(kQc);
        return c ? c->LoadAskCount : 0u;
    };
    const uint32_t loads_before = loads_asked();
    const Timecode first = front ? lblSom.Value() : lblMarkOut.Value();
    const Timecode second = front ? lblMarkIn.Value() : lblEom.Value();
    const platform::MsgAnswer answer = station_.services().MsgBox(platform::MessageBoxRequest{
        QcPanelText(kQcTextTrimAsk) + lblID.Caption(), QcPanelText(kQcTextWarning), platform::MsgButtons::YesNo, platform::MsgIcon::Question, 2});
    if (answer != platform::MsgAnswer::Yes) return;
    const ChannelLinkRecord* r = server_.decoders.View(kQc).record;
    if (!r || r->ChannelLoadedID != loaded || loads_asked() != loads_before) return;
    ServerLink& link = server_.link;
    if (front) SendTrimFront(link, kQc, first, second);
    else SendInOut(link, kQc, first, second);
    link.ForgetCachedID(kQc);
    std::string id = loaded;
    id.resize(8, '\0');
    Send(server_command::kAttribute + id + server_command::kTrimmedClipItem, attribute_tag::kQcAttribute);
}

}  // namespace qvx
