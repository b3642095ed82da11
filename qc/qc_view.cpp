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

constexpr int kQc = 0;   // the QC channel
constexpr int kTitleHeight = 345;
constexpr int kPanelRight = 7335;

// Texts of the station's string table.
constexpr int kQcTextNoCommunication = 396;
constexpr int kQcTextStartingCrashRecord = 677;
constexpr int kQcTextLoadAnId = 690, kQcTextIdError = 691;
constexpr int kQcTextTrimError = 201, kQcTextInvalidIn = 202, kQcTextInvalidOut = 203, kQcTextTrimAsk = 205, kQcTextWarning = 206;
constexpr std::string_view kTrimProtected = "The clip you are trying to trim is protected.  Operation aborted.";
constexpr std::string_view kTrimProtectedTitle = "Trim Error!";

constexpr const char* kPageCaptions[4] = {"", "1-32", "33-64", "65-96"};
constexpr const char* kPageTips[4] = {"", "QC Channels 1-32", "QC Channels 33-64", "QC Channels 65-96"};
constexpr platform::Color kPageChosen = Rgb(250, 170, 20);
constexpr platform::Color kPageOther = Rgb(60, 62, 68);

// The rings of the transport buttons, in the order of their array.
enum Ring { kLoop = 1, kStart, kFrRev, kFrFw, kEnd, kEject, kRew, kPlRev, kPause, kPlay, kFF, kStop, kRec, kIn, kOut };

std::string QcText(int number) { return std::string(StringTable::Station().Text(number)); }

// The lit colour of a ring, by the picture its button shows: the IN and OUT buttons' rings show
// their press too.
platform::Color QcRingColour(int picture) {
    return picture == qc_picture::kMarkPressed ? kPressed : PanelRingColour(picture);
}

// An ID with nothing in it but NULs and blanks loads nothing.
bool QcEmptyId(std::string_view id) { return id.find_first_not_of(std::string_view("\0 ", 2)) == std::string_view::npos; }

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
      timePrint(station.loop(), 1, false),
      timeMain(station.loop(), 500, false),
      timeAutoRotate(station.loop(), 15000, false),
      timeCuePlay(station.loop(), kQcCuePlayMs, false),
      timeChase(station.loop(), 250, false),
      timeStart(station.loop(), 1, false),
      timeWARNING(station.loop(), 500, false),
      timeContBut(station.loop(), 250, false),
      timePLREV(station.loop(), 250, false),
      timeJOG(station.loop(), 100, false),
      timeSearch(station.loop(), 50, false),
      timeMenuBut(station.loop(), 250, false),
      views_(views),
      server_(views.server()),
      knob_(views.knob_shared()) {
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
    timeChase.OnTimer = [this] { timeChase_Timer(); };
    timeStart.OnTimer = [this] { timeStart_Timer(); };
    timeWARNING.OnTimer = [this] { timeWARNING_Timer(); };
    timeContBut.OnTimer = [this] { timeContBut_Timer(); };
    timePLREV.OnTimer = [this] { timePLREV_Timer(); };
    timeJOG.OnTimer = [this] { timeJOG_Timer(); };
    timeSearch.OnTimer = [this] { timeSearch_Timer(); };
    timeMenuBut.OnTimer = [this] { timeMenuBut_Timer(); };

    WirePanelTransport(*this);
    const auto click = [](platform::Control& c, std::function<void()> f) { c.OnClick = std::move(f); };
    click(btENIN, [this] { btENIN_Click(); });
    click(btENOUT, [this] { btENOUT_Click(); });
    Knob.OnMouseMove = [this](int button, int, int x, int y) { Knob_MouseMove(button, x, y); };
    Knob.OnMouseUp = [this](int button, int, int, int) { Knob_MouseUp(button); };
    // The mode buttons and their captions on them; the start and reverse-play symbols on
    // theirs. A shape takes no mouse: the caption on it does.
    for (int k = 1; k <= 3; ++k) {
        const int mode = k == 1 ? kSearchModeShuttle : k == 2 ? kSearchModeJog : kSearchModeVar;
        click(shMode(k), [this, mode] { btMode_Click(mode); });
        click(Label15(k), [this, mode] { btMode_Click(mode); });
    }
    click(lblStartSym, [this] { btStart_Click(); });
    click(lblPlRevSym, [this] { btPlRev_Click(); });
    for (int k = 1; k <= 6; ++k) {
        click(btMenu(k), [this, k] { MenuPress(k); });
        btMenu(k).OnDblClick = [this, k] { MenuPress(k); };
        click(lblMenu(k), [this, k] { MenuPress(k); });
        lblMenu(k).OnDblClick = [this, k] { MenuPress(k); };
    }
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

VideoStandard frmQC::Standard() const { return StandardOf(server_.link.StationConfig().video_standard_pal); }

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

    // Transport: an upper row (loop, start, frame back, record, frame forward, end, then IN and
    // OUT) and a lower row (eject, rewind, reverse play, pause, play, fast forward, stop), each
    // button on its ring under its own caption.
    struct Place {
        platform::Image* button;
        int picture;
        int left, top;
        platform::Label* caption;
        const char* text;
        const char* tip;
    };
    constexpr int kUpper = 2160, kLower = 2880;
    const Place places[kButtons + 1] = {
        {nullptr, 0, 0, 0, nullptr, "", ""},
        {&btLoop, platform::kPicLoop, 120, kUpper, &lbTop(1), "LOOP", "Loop"},
        {&btStart, platform::kPicNone, 690, kUpper, &lbTop(2), "START", "Cue to the start"},
        {&btFrRev, platform::kPicStepBack, 1260, kUpper, &lbTop(3), "FRAME", "Frame back"},
        {&btFrFw, platform::kPicStepForward, 2400, kUpper, &lbTop(5), "FRAME", "Frame forward"},
        {&btEnd, platform::kPicCue, 2970, kUpper, &lbTop(6), "END",
         "Cue near the end and play (double click: cue to the end)"},
        {&btEject, platform::kPicEject, 120, kLower, &lbBot(1), "EJECT", "Eject"},
        {&btRew, platform::kPicRewind, 690, kLower, &lbBot(2), "REW", "Rewind"},
        {&btPlRev, platform::kPicNone, 1260, kLower, &lbBot(3), "PLAY", "Reverse play"},
        {&btPause, platform::kPicPause, 1830, kLower, &lbBot(4), "PAUSE", "Pause"},
        {&btPlay, platform::kPicPlay, 2400, kLower, &lbBot(5), "PLAY", "Play"},
        {&btFF, platform::kPicFastForward, 2970, kLower, &lbBot(6), "F FWD", "Fast forward"},
        {&btStop, platform::kPicStop, 3540, kLower, &lbBot(7), "STOP", "Stop"},
        {&btRec, platform::kPicRecord, 1830, kUpper, &lbTop(4), "", "Record (hold the left button, press the right)"},
        {&btENIN, platform::kPicStepBack, 3540, kUpper, &lbINOUT(1), "IN", "Mark In"},
        {&btENOUT, platform::kPicStepForward, 4110, kUpper, &lbINOUT(2), "OUT", "Mark Out"},
    };
    for (int k = 1; k <= kButtons; ++k) {
        const Place& at = places[k];
        face(shBT(k), kRingDark);
        shBT(k).SetShape(platform::ShapeKind::RoundedRectangle);
        shBT(k).Move(at.left, at.top, 480, 480);
        at.button->Move(at.left + 60, at.top + 60, 360, 360);
        at.button->SetStretch(true);
        at.button->SetPicture(at.picture);
        at.button->SetMousePointer(platform::kPointerHand);
        at.button->SetToolTipText(at.tip);
        StylePanelText(*at.caption, 6, kCaptionGrey, true, platform::Alignment::Center);
        at.caption->SetCaption(at.text);
        at.caption->Move(at.left - 60, at.top - 210, 600, 195);
    }
    // Their keys: the symbol on a dark face where the other buttons have their pictures.
    StylePanelText(lblStartSym, 9, Rgb(230, 230, 230), true, platform::Alignment::Center, "DejaVu Sans");
    lblStartSym.SetCaption("|\u25C0\u25C0");
    StylePanelText(lblPlRevSym, 12, Rgb(40, 200, 60), true, platform::Alignment::Center, "DejaVu Sans");
    lblPlRevSym.SetCaption("\u25C0");
    struct Key { platform::Shape* face; platform::Label* symbol; platform::Image* button; };
    for (const Key& k : {Key{&shStartFace, &lblStartSym, &btStart}, Key{&shPlRevFace, &lblPlRevSym, &btPlRev}}) {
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

    // Rotation and pages.
    chkAuto0.SetToolTipText("When enabled, the selected record channels will rotate while they are in record.");
    StylePanelText(lblAutoRotate, 7, kCaptionGrey, false, platform::Alignment::Left);
    for (int k = 1; k <= kQcPages; ++k) {
        face(imgPage(k), k == 1 ? kPageChosen : kPageOther);
        imgPage(k).SetShape(platform::ShapeKind::RoundedRectangle);
        StylePanelText(lblPage(k), 7, kValueText, true, platform::Alignment::Center);
        lblPage(k).SetCaption(kPageCaptions[k]);
        lblPage(k).SetToolTipText(kPageTips[k]);
    }
    PlacePanel();
}

// The meter with its scale, the member box and the page tabs along the panel's right and lower
// edges. The scale reads from 0 at the meter's top to -50 at its foot, in the order of its values.
void frmQC::PlacePanel() {
    constexpr int kMeterTop = 450, kMeterHeight = 1830;
    picMeter.Move(6540, kMeterTop, 720, kMeterHeight);
    const int top_down[7] = {16, 15, 12, 11, 14, 9, 7};   // 0, -6, -10, -13, -16, -25, -50
    for (int k = 0; k < 7; ++k) lblGeneral(top_down[k]).Move(6255, kMeterTop + k * kMeterHeight / 6 - 90, 270, 180);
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
    Knob.SetPicture(KnobPictureNumber(1));
    knob_picture_ = 1;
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
    for (platform::Timer* t : {&timePrint, &timeMain, &timeAutoRotate, &timeCuePlay, &timeChase, &timeStart, &timeWARNING,
                               &timeContBut, &timePLREV, &timeJOG, &timeSearch, &timeMenuBut})
        t->SetEnabled(false);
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

bool frmQC::KeyLocked() const { return st_.settings().channels.ChannelKeyLock[kQc]; }

bool frmQC::Online() const {
    const ChannelView v = server_.decoders.View(kQc);
    return v.Valid() && v.record->ChannelOnline;
}

void frmQC::Send(std::string_view block, int tag) { server_.link.SendChannelCommand(kQc, block, tag, false); }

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
    const ChannelConversation* conversation = server_.conversations.Channel(kQc);
    if (domain && domain->LongIDs) {   // IDs longer than 8 characters: asked for by the long ID
        const std::string id = CleanIDText(shown->ChannelLoadedID32);
        if (QcEmptyId(id)) return;
        if (conversation) server_.conversations.AskLoad(kQc, id);
        if (domain->Unicode) Send(server_command::kUnicodeMode, request_tag::kOrdinary);
        Send(server_command::kLongIdLookup + static_cast<char>(id.size()) + id, request_tag::kLoadId);
    } else {
        if (QcEmptyId(shown->ChannelLoadedID)) return;
        const std::string id = PadID8(shown->ChannelLoadedID);
        if (conversation) server_.conversations.AskLoad(kQc, id);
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

void frmQC::timeChase_Timer() {
    timeChase.SetEnabled(false);
    Send(server_command::kEeOff);
    Send(server_command::kPlay);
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
    server_.conversations.AskLoad(kQc, id);
    Send(server_command::kClipInformation + id, request_tag::kLoadId);
    // The protect partner loads the same clip in its own domain's form.
    const int p = st_.settings().channels.ChannelProtectServer[kQc];
    if (p < 1 || p > kMaxChannel || st_.settings().channels.ChannelKeyLock[static_cast<size_t>(p)]) return;
    const LinkChannelConfig* pc = link.ChannelConfig(p);
    const ServerDomain* theirs = pc ? link.Domain(pc->domain) : nullptr;
    const ChannelConversation* partner = server_.conversations.Channel(p);
    if (theirs && theirs->LongIDs) {
        const std::string long_id = CleanIDText(clip.id32.empty() ? clip.id8 : clip.id32);
        if (partner) server_.conversations.AskLoad(p, long_id);
        if (theirs->Unicode) link.SendChannelCommand(p, server_command::kUnicodeMode, request_tag::kOrdinary, false);
        link.SendChannelCommand(p, server_command::kLongIdLookup + static_cast<char>(long_id.size()) + long_id,
                                request_tag::kLoadId, false);
    } else {
        if (partner) server_.conversations.AskLoad(p, id);
        link.SendChannelCommand(p, server_command::kIdExistence + id, request_tag::kLoadId, false);
    }
}

// --- Transport ------------------------------------------------------------------------------------------------

bool frmQC::Admit() {
    if (KeyLocked()) return false;
    if (st_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return false;
    return Online();
}

void frmQC::PaintRing(int ring, int picture) { shBT(ring).SetFillColor(QcRingColour(picture)); }

void frmQC::Press(int ring, int picture, bool momentary) {
    PaintRing(ring, picture);
    if (momentary) timeContBut.SetEnabled(true);
}

void frmQC::btPlay_Click() {
    if (!Admit()) return;
    Send(server_command::kEeOff);
    Send(server_command::kPlay);
    SetPicture(ViewControl::btPlay, 0, panel_picture::kPlayPressed);
}

void frmQC::btPause_Click() {
    if (!Admit()) return;
    switch (server_.link.jog_shuttle().SearchMode(kQc)) {
        case kSearchModeJog: Send(server_command::kJogStill); break;
        case kSearchModeShuttle: Send(server_command::kShuttleStill); break;
        case kSearchModeVar: Send(server_command::kVarStill); break;
        default: break;
    }
    SetPicture(ViewControl::btPause, 0, panel_picture::kPausePressed);
}

void frmQC::btStop_Click() {
    if (!Admit()) return;
    const ChannelState* s = server_.decoders.View(kQc).state;
    Send(s && (s->Recording || s->Stopped) ? server_command::kEject : server_command::kStop);
    SetPicture(ViewControl::btStop, 0, panel_picture::kStopPressed);
}

void frmQC::btFF_Click() {
    if (!Admit()) return;
    Send(server_command::kFastForward);
    SetPicture(ViewControl::btFF, 0, panel_picture::kFFPressed);
}

void frmQC::btRew_Click() {
    if (!Admit()) return;
    Send(server_command::kRewind);
    SetPicture(ViewControl::btRew, 0, panel_picture::kRewPressed);
}

void frmQC::btPlRev_Click() {
    if (!Admit()) return;
    Send(server_command::kReversePlay);
    SetPicture(ViewControl::btPlRev, 0, qc_picture::kPlRevLit);
    timePLREV.SetEnabled(true);
}

void frmQC::btStart_Click() {
    if (!Admit()) return;
    Send(server_command::kCueToStart);
    Press(kStart, panel_picture::kStartPressed, true);
}

void frmQC::btFrFw_Click() {
    if (!Admit()) return;
    Send(server_command::kFrameForward);
    Send(server_command::kFrameForward);
    Press(kFrFw, panel_picture::kFrFwPressed, true);
}

void frmQC::btFrRev_Click() {
    if (!Admit()) return;
    Send(server_command::kFrameReverse);
    Send(server_command::kFrameReverse);
    Press(kFrRev, panel_picture::kFrRevPressed, true);
}

void frmQC::btEject_Click() {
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

void frmQC::CueTo(const Timecode& target) { Send(PanelCueBlock(target)); }

void frmQC::btEnd_Click() {
    if (!Admit()) return;
    const VideoStandard vs = Standard();
    const std::string& back = st_.settings().general.CueBackTime;
    const ClipInfoSlot* clip = server_.decoders.View(kQc).clip;
    if (clip && TimecodeToFrames(vs, back) < clip->ClipInfoDuration.FramesAt(vs)) {
        CueTo(CalcTimecode(vs, clip->ClipInfoEOM, TimecodeOperand(vs, back), TimecodeOp::Subtract));
        timeChase.Restart();
    }
    Press(kEnd, panel_picture::kEndPressed, true);
}

void frmQC::btEnd_DblClick() {
    if (!Admit()) return;
    if (timeChase.Enabled()) timeChase.SetEnabled(false);
    const VideoStandard vs = Standard();
    const std::string& back = st_.settings().general.EndBackTime;
    CueTo(CalcTimecode(vs, lblEom.Value(), TimecodeOperand(vs, back.empty() ? kEmptyTimecode : back), TimecodeOp::Subtract));
    Press(kEnd, panel_picture::kEndPressed, true);
}

void frmQC::btENIN_Click() {
    if (KeyLocked() || !Online()) return;
    if (const ChannelLinkRecord* r = server_.decoders.View(kQc).record) lblMarkIn.Show(r->ChannelTimecode);
    Press(kIn, qc_picture::kMarkPressed, true);
}

void frmQC::btENOUT_Click() {
    if (KeyLocked() || !Online()) return;
    if (const ChannelLinkRecord* r = server_.decoders.View(kQc).record) lblMarkOut.Show(r->ChannelTimecode);
    Press(kOut, qc_picture::kMarkPressed, true);
}

void frmQC::ShowMessage(std::string text, std::string title, int icon) {
    st_.services().MsgBox(platform::MessageBoxRequest{std::move(text), std::move(title), platform::MsgButtons::OK,
                                                      static_cast<platform::MsgIcon>(icon), 1});
}

void frmQC::btLoop_Click() {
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

void frmQC::btRec_MouseDown(int button) {
    if (!Admit()) return;
    if (button == platform::kLeftButton) left_button_held_ = true;
    if (!(left_button_held_ && button == platform::kRightButton)) return;
    // The QC channel records as a channel panel's channel does: a play-only channel refuses,
    // and a channel that records already is asked about and not started again.
    ServerLink& link = server_.link;
    if (!link.CheckChannelCommand(kQc, CommandCheck::Record | CommandCheck::EndsRecording)) return;
    const ChannelState* s = server_.decoders.View(kQc).state;
    if (s && s->Recording) return;
    Send(server_command::kRecord);
    SetPicture(ViewControl::btRec, 0, panel_picture::kRecPressed);
}

void frmQC::btRec_MouseUp(int button) {
    if (button == platform::kLeftButton) left_button_held_ = false;
}

void frmQC::timeContBut_Timer() {
    PaintRing(kStart, panel_picture::kStartRest);
    PaintRing(kIn, qc_picture::kMarkRest);
    PaintRing(kOut, qc_picture::kMarkRest);
    PaintRing(kEject, panel_picture::kEjectRest);
    PaintRing(kEnd, panel_picture::kEndRest);
    PaintRing(kFrRev, panel_picture::kFrRevRest);
    PaintRing(kFrFw, panel_picture::kFrFwRest);
    timeContBut.SetEnabled(false);
}

void frmQC::timePLREV_Timer() { Send(server_command::kReversePlayPoll); }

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

// The blink of "NO COMMUNICATION" while the QC channel is silent. The marks and the progress bar
// follow the channel's changes, falling silent among them.
void frmQC::timeWARNING_Timer() {
    if (Online()) {
        if (lblWARNING.Visible()) lblWARNING.SetVisible(false);
        return;
    }
    lblWARNING.SetVisible(!lblWARNING.Visible());
}

void frmQC::ShowProgress() {
    const int n = ProgressSegments(ChannelProgress(server_.link, server_.decoders, kQc));
    if (n == progress_lit_) return;
    progress_lit_ = n;
    picPROG.Cls();
    for (int i = 1; i <= 90; ++i)
        picPROG.DrawLine(30 * i - 15, 15, 30 * i - 15, 205, i <= n ? Rgb(0, 255, 255) : Rgb(0, 64, 64), 1);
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

void frmQC::Knob_MouseMove(int button, int x, int y) {
    if (button != platform::kLeftButton) return;
    if (KeyLocked()) return;
    if (st_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return;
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

void frmQC::Knob_MouseUp(int button) {
    (void)button;
    knob_.KnobLastAngle = 180;
    if (KeyLocked()) return;
    const KnobReading r = server_.link.jog_shuttle().BuildQCJogCommand(kQc, 0, 0);
    Knob.SetPicture(KnobPictureNumber(knob_picture_ = r.knob_picture ? r.knob_picture : 1));
    timeSearch.Restart();
}

void frmQC::timeJOG_Timer() {
    JogShuttle& jog = server_.link.jog_shuttle();
    if (knob_.SearchKnobPosition == 0) {
        const KnobReading r = jog.BuildQCJogCommand(kQc, 0, 0);
        Knob.SetPicture(KnobPictureNumber(knob_picture_ = r.knob_picture ? r.knob_picture : 1));
        timeJOG.SetEnabled(false);
    }
    knob_.SearchKnobPosition = 0;
    Send(jog.SearchCommand());
}

void frmQC::timeSearch_Timer() {
    timeSearch.SetEnabled(false);
    Send(server_.link.jog_shuttle().SearchCommand());
}

void frmQC::btMode_Click(int mode) {
    if (KeyLocked()) return;
    if (st_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return;
    if (!Online()) return;
    server_.link.jog_shuttle().SetSearchMode(kQc, mode);
    switch (mode) {
        case kSearchModeJog: Send(server_command::kJogStill); SetPicture(ViewControl::btJog, 0, panel_picture::kModePressed); break;
        case kSearchModeShuttle: Send(server_command::kShuttleStill); SetPicture(ViewControl::btSH, 0, panel_picture::kModePressed); break;
        case kSearchModeVar: Send(server_command::kVarStill); SetPicture(ViewControl::btVar, 0, panel_picture::kModePressed); break;
        default: break;
    }
}

// --- Keys ----------------------------------------------------------------------------------------------------

namespace {
bool QcKeysAdmit(Station& st, const ChannelView& qc, bool key_locked) {
    if (!qc.Valid() || !qc.record->ChannelOnline) return false;
    if (qc.state->Recording) return false;
    if (key_locked) return false;
    return st.privileges().CheckPrivilege(kOperator) == kPrivilegeGo;
}
}  // namespace

void frmQC::Form_KeyDown(int key_code) {
    if (!QcKeysAdmit(st_, server_.decoders.View(kQc), KeyLocked())) return;
    const SubsystemRoles& roles = st_.roles();
    switch (key_code) {
        case 40: {
            const ChannelState* s = server_.decoders.View(kQc).state;
            if (s && s->Playing) btPause_Click();
            else btPlay_Click();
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

void frmQC::Form_KeyPress(int key_ascii) {
    if (!QcKeysAdmit(st_, server_.decoders.View(kQc), KeyLocked())) return;
    switch (key_ascii) {
        case ' ': btPause_Click(); break;
        case ',': case '<': btENOUT_Click(); break;
        case 'B': case 'b': btPlRev_Click(); break;
        case 'C': case 'c': btPlay_Click(); break;
        case 'M': case 'm': btENIN_Click(); break;
        case 'N': CueTo(lblMarkOut.Value()); break;
        case 'n': CueTo(lblMarkIn.Value()); break;
        case 'V': case 'v': btStop_Click(); break;
        case 'X': case 'x': btFF_Click(); break;
        case 'Z': case 'z': btRew_Click(); break;
        default: break;
    }
}

// --- Soft menu -----------------------------------------------------------------------------------------------

void frmQC::MenuPress(int button) {
    if (button < 1 || button > 6) return;
    if (KeyLocked() || !Online()) return;
    if (st_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return;
    if (const int picture = ChannelMenuPressedPicture(menu_page_)) {
        menu_picture_[static_cast<size_t>(button)] = picture;
        btMenu(button).SetFillColor(kPressed);
    }
    menu_slot_ = button;
    timeMenuBut.SetEnabled(true);
}

void frmQC::timeMenuBut_Timer() {
    timeMenuBut.SetEnabled(false);
    RunQCMenuCommand(menu_slot_);
    if (const int picture = ChannelMenuReleasedPicture(menu_page_)) {
        for (int k = 1; k <= 6; ++k) {
            menu_picture_[static_cast<size_t>(k)] = picture;
            btMenu(k).SetFillColor(Rgb(60, 62, 68));
        }
    }
}

void frmQC::ShowQCMenuPage(int page) {
    if (page < kMainMenuPage || page > kTrimMenuPage) return;
    menu_page_ = page;
    const ChannelMenuCaptions captions = QcMenuPageCaptions(page);
    lblMenu(0).SetCaption(captions.title);
    for (int k = 1; k <= 6; ++k) lblMenu(k).SetCaption(captions.buttons[static_cast<size_t>(k)]);
}

bool frmQC::HasLoadedID() const {
    const ChannelLinkRecord* r = server_.decoders.View(kQc).record;
    return r && !QcEmptyId(r->ChannelLoadedID);
}

void frmQC::RunQCMenuCommand(int button) {
    IdConversations& c = server_.conversations;
    const ChannelLinkRecord* r = server_.decoders.View(kQc).record;
    const SubsystemRoles& roles = st_.roles();
    const auto no_id = [this] {
        ShowMessage(QcText(kQcTextLoadAnId), QcText(kQcTextIdError), static_cast<int>(platform::MsgIcon::Critical));
    };
    const auto sub_clip = [&] {
        if (!HasLoadedID()) return no_id();
        IdConversations::SubClipVariables v = c.SubClip();
        v.som = lblMarkIn.Value();
        v.eom = lblMarkOut.Value();
        v.channel = kQc;
        if (const ClipInfoSlot* clip = server_.decoders.View(kQc).clip) v.parent_id = clip->ClipInfoID;
        c.SetSubClip(v);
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
                    c.SpotInfoID = r ? r->ChannelLoadedID : std::string();
                    c.SpotInfoID32 = r ? CleanIDText(r->ChannelLoadedID32) : std::string();
                    views_.NoteSpotInfoFromChannel();
                    if (!HasLoadedID()) return no_id();
                    // The ID window reads the clip through the QC channel, not through whichever
                    // channel opened it last.
                    c.SpotInfoChannel = kQc;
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

void frmQC::ToggleQCClipProtect() {
    const ChannelView v = server_.decoders.View(kQc);
    if (!v.Valid()) return;
    // Nothing loaded: there is no clip to protect, and a block without an ID would name none.
    if (!HasLoadedID()) {
        ShowMessage(QcText(kQcTextLoadAnId), QcText(kQcTextIdError), static_cast<int>(platform::MsgIcon::Critical));
        return;
    }
    // The flag turns over: a protected clip is unprotected.
    Send(server_command::ProtectFlagBlock(v.record->ChannelLoadedID, !v.readings->ClipProtected));
    server_.link.ForgetCachedID(kQc);
}

void frmQC::TrimQCClip(bool front) {
    const VideoStandard vs = Standard();
    const FrameCount som = lblSom.Value().FramesAt(vs);
    const FrameCount eom = lblEom.Value().FramesAt(vs);
    const FrameCount mark = (front ? lblMarkIn : lblMarkOut).Value().FramesAt(vs);
    if (mark < som || mark > eom) {
        ShowMessage(QcText(front ? kQcTextInvalidIn : kQcTextInvalidOut), QcText(kQcTextTrimError), static_cast<int>(platform::MsgIcon::Critical));
        return;
    }
    // Cutting the front at the clip's first frame would keep nothing before the mark: an empty
    // range, refused as a mark outside the clip.
    if (front && mark == som) {
        ShowMessage(QcText(kQcTextInvalidIn), QcText(kQcTextTrimError), static_cast<int>(platform::MsgIcon::Critical));
        return;
    }
    const ChannelReadings* readings = server_.decoders.View(kQc).readings;
    if (readings && readings->ClipProtected) {
        ShowMessage(std::string(kTrimProtected), std::string(kTrimProtectedTitle), static_cast<int>(platform::MsgIcon::Question));
        return;
    }
    const platform::MsgAnswer answer = st_.services().MsgBox(platform::MessageBoxRequest{
        QcText(kQcTextTrimAsk) + lblID.Caption(), QcText(kQcTextWarning), platform::MsgButtons::YesNo, platform::MsgIcon::Question, 2});
    if (answer != platform::MsgAnswer::Yes) return;
    ServerLink& link = server_.link;
    if (front) SendTrimFront(link, kQc, lblSom.Value(), lblMarkIn.Value());
    else SendInOut(link, kQc, lblMarkOut.Value(), lblEom.Value());
    const ChannelLinkRecord* r = server_.decoders.View(kQc).record;
    if (!r) return;
    link.ForgetCachedID(kQc);
    std::string id = r->ChannelLoadedID;
    id.resize(8, '\0');
    Send(server_command::kAttribute + id + server_command::kTrimmedClipItem, attribute_tag::kQcAttribute);
}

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
    switch (control) {
        case ViewControl::btRew: PaintRing(kRew, picture); break;
        case ViewControl::btPlRev: PaintRing(kPlRev, picture); break;
        case ViewControl::btStop: PaintRing(kStop, picture); break;
        case ViewControl::btPlay: PaintRing(kPlay, picture); break;
        case ViewControl::btPause: PaintRing(kPause, picture); break;
        case ViewControl::btFF: PaintRing(kFF, picture); break;
        case ViewControl::btRec: PaintRing(kRec, picture); break;
        case ViewControl::btLoop: PaintRing(kLoop, picture); break;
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
