#include "devices/deck/vtr_panel.h"

#include <algorithm>

#include "core/settings.h"
#include "core/string_table.h"
#include "devices/deck/vtr_panel_blocks.h"
#include "devices/deck/vtr_panels.h"
#include "device_link/active_device.h"
#include "device_link/device_link.h"
#include "device_link/device_window_site.h"
#include "forms/forms_pictures.h"
#include "station/station.h"
#include "station/station_roles.h"

namespace qvx {

namespace {

using platform::Rgb;
namespace vp = vtr_picture;
using namespace panel_colour;

constexpr int kPanelTitleHeight = 315;
constexpr int kSplitTop = 3990;
constexpr int kSplitShown = 5000;   // heights from here on show the pills

constexpr platform::Color kLampIdle = Rgb(50, 52, 56);
constexpr platform::Color kLightGreyLamp = Rgb(192, 192, 192);
constexpr platform::Color kMenuRestColour = Rgb(70, 84, 104);

// The ring of each transport button (1..13) by the panel's button number.
int RingOf(int button) { return button >= frmVTR::kBtSTBY && button <= frmVTR::kBtStop ? button : 0; }

// How a button's ring shows the picture it was given: lit in the button's colour, pressed, or
// at rest.
platform::Color RingColour(int button, int picture) {
    switch (button) {
        case frmVTR::kBtPlay:
            return picture == vp::kPlayOn ? Rgb(40, 220, 70) : picture == vp::kPlayPressed ? kPressed : kRingDark;
        case frmVTR::kBtRec:
            return picture == vp::kRecOn ? Rgb(235, 30, 30) : picture == vp::kRecPressed ? kPressed : kRingDark;
        case frmVTR::kBtStop:
            return picture == vp::kStopOn ? Rgb(210, 214, 222) : picture == vp::kStopPressed ? kPressed : kRingDark;
        case frmVTR::kBtPause:
            return picture == vp::kPauseOn ? Rgb(250, 170, 20) : picture == vp::kPausePressed ? kPressed : kRingDark;
        case frmVTR::kBtRew:
            return picture == vp::kRewOn ? Rgb(250, 170, 20) : picture == vp::kRewPressed ? kPressed : kRingDark;
        case frmVTR::kBtFF:
            return picture == vp::kFFOn ? Rgb(250, 170, 20) : picture == vp::kFFPressed ? kPressed : kRingDark;
        case frmVTR::kBtEject:
            return picture == vp::kEjectOn ? Rgb(60, 130, 240) : picture == vp::kEjectPressed ? kPressed : kRingDark;
        case frmVTR::kBtSTBY:
            if (picture == vp::kStbyOn) return Rgb(60, 130, 240);
            return picture == vp::kStbyPressedOff || picture == vp::kStbyPressedOn ? kPressed : kRingDark;
        case frmVTR::kBtFrFw: return picture == vp::kFrFwPressed ? kPressed : kRingDark;
        case frmVTR::kBtFrRev: return picture == vp::kFrRevPressed ? kPressed : kRingDark;
        case frmVTR::kBtPRE:
        case frmVTR::kBtENIN:
        case frmVTR::kBtENOUT: return picture == vp::kMarkPressed ? kPressed : kRingDark;
        default: return kRingDark;
    }
}

}  // namespace

int VtrPillOf(int page, int vtr) {
    if (page < 1 || page > kVtrPillPages) return 0;
    const int first = 4 * (page - 1) + 1;
    return vtr >= first && vtr <= first + kVtrPills - 1 ? vtr - first + 1 : 0;
}

// --- The window ---------------------------------------------------------------------------------------

frmVTR::frmVTR(Station& station, VtrPanels& panels)
    : PanelWindow(station, ViewKindId::VtrView, "frmVTR", kVtrPanelWidth, kVtrPanelCompact, kPanelBack),
      timeStart(station.loop(), 1, false),
      timeWARNING(station.loop(), 500, false),
      timeContBut(station.loop(), 250, false),
      timeJOG(station.loop(), 150, false),
      timeSearch(station.loop(), 50, false),
      timeMenuBut(station.loop(), 250, false),
      panels_(panels) {
    SetKeyPreview(true);
    StyleControls();

    OnKeyPress = [this](int& key) { Form_KeyPress(key); };
    OnKeyDown = [this](int& key, int shift) { Form_KeyDown(key, shift); };

    // The title: dragging it moves the window; the size button (the one arrow) and the close box.
    WirePanelTitleBar(*this, TitleBar(), [this] { imgSIZE_Click(); }, [this] { imgSIZE_Click(); });
    for (platform::Label* l : {&lblID, &lblDes}) l->OnMouseDown = [this](int, int, int, int) { Activate(); };
    for (int k = 1; k <= kVtrPills; ++k)
        WireUnitPill(*this, imgVTRPill(k), lblVTRPill(k), [this, k] { Pill_Click(k); }, [this, k] { Pill_DblClick(k); }, false);
    udPAGE.OnChange = [this] { udPAGE_Change(); };
    cmbCH.OnClick = [this] { cmbCH_Click(); };
    // The combo cannot be typed into, nor moved by the arrows and page keys: the deck is picked
    // from its list (Down on the panel is the key map's Play or Pause, also when it refuses).
    cmbCH.OnKeyDown = [](int& key, int) {
        if (key >= platform::kKeyPageUp && key <= platform::kKeyDown) key = 0;
    };
    cmbCH.OnKeyPress = [](int& key) { key = 0; };

    const auto click = [](platform::Control& c, std::function<void()> f) { c.OnClick = std::move(f); };
    click(btPlay, [this] { btPlay_Click(); });
    click(btStop, [this] { btStop_Click(); });
    click(btFF, [this] { btFF_Click(); });
    click(btRew, [this] { btRew_Click(); });
    click(btEject, [this] { btEject_Click(); });
    click(btSTBY, [this] { btSTBY_Click(); });
    click(lblSym(1), [this] { btSTBY_Click(); });
    click(btPause, [this] { btPause_Click(); });
    click(btFrFw, [this] { btFrFw_Click(); });
    click(btFrRev, [this] { btFrRev_Click(); });
    click(btPRE, [this] { btPRE_Click(); });
    click(lblSym(2), [this] { btPRE_Click(); });
    btRec.OnMouseDown = [this](int button, int, int, int) { btRec_MouseDown(button); };
    btRec.OnMouseUp = [this](int button, int, int, int) { btRec_MouseUp(button); };
    btENIN.OnMouseUp = [this](int, int shift, int, int) { btENIN_MouseUp(shift); };
    lblSym(3).OnMouseUp = [this](int, int shift, int, int) { btENIN_MouseUp(shift); };
    btENOUT.OnMouseUp = [this](int, int shift, int, int) { btENOUT_MouseUp(shift); };
    lblSym(4).OnMouseUp = [this](int, int shift, int, int) { btENOUT_MouseUp(shift); };
    // A second click soon after the first comes as a double click instead of a click: on these
    // keys it is a click all the same, so that frame steps and pre-rolls clicked in quick
    // succession all reach the deck. Standby (a second click turns it back) and the record
    // gesture take the first click only.
    for (platform::Control* key : std::initializer_list<platform::Control*>{
             &btPlay, &btStop, &btFF, &btRew, &btEject, &btPause, &btFrFw, &btFrRev, &btPRE, &lblSym(2)})
        key->OnDblClick = key->OnClick;
    // Each transport key is its ring with the button lying on the middle of it: a press on the
    // ring beside the button presses the key as well (the record gesture included).
    platform::Image* const buttons[kTransportButtons + 1] = {nullptr, &btSTBY, &btFrRev, &btRec, &btFrFw, &btPRE,
                                                            &btENIN, &btENOUT, &btEject, &btRew, &btPause, &btPlay,
                                                            &btFF, &btStop};
    for (int i = 1; i <= kTransportButtons; ++i) {
        shBT(i).OnClick = buttons[i]->OnClick;
        shBT(i).OnDblClick = buttons[i]->OnDblClick;
        shBT(i).OnMouseDown = buttons[i]->OnMouseDown;
        shBT(i).OnMouseUp = buttons[i]->OnMouseUp;
    }
    const int modes[4] = {0, kVtrKnobShuttle, kVtrKnobJog, kVtrKnobVar};
    for (int i = 1; i <= 3; ++i) {
        click(shMode(i), [this, m = modes[i]] { btMode_Click(m); });
        click(lblMode(i), [this, m = modes[i]] { btMode_Click(m); });
    }
    Knob.OnMouseMove = [this](int button, int, int x, int y) { Knob_MouseMove(button, x, y); };
    Knob.OnMouseUp = [this](int button, int, int, int) { Knob_MouseUp(button); };
    for (int k = 1; k <= 6; ++k) {
        click(btMenu(k), [this, k] { btMenu_Click(k); });
        click(lblMenu(k), [this, k] { btMenu_Click(k); });
    }

    timeStart.OnTimer = [this] { timeStart_Timer(); };
    timeWARNING.OnTimer = [this] { timeWARNING_Timer(); };
    timeContBut.OnTimer = [this] { timeContBut_Timer(); };
    timeJOG.OnTimer = [this] { timeJOG_Timer(); };
    timeSearch.OnTimer = [this] { timeSearch_Timer(); };
    timeMenuBut.OnTimer = [this] { timeMenuBut_Timer(); };
}

// The station takes its dialogs down before its windows: the listener was removed at unload.
frmVTR::~frmVTR() = default;

int frmVTR::Deck() const { return panels_.Selection(Slot()); }

int16_t& frmVTR::KnobMode() {
    const int v = Slot();
    return panels_.VTRViewKnobMode[static_cast<size_t>(v >= 1 && v <= kDeviceViewSlots ? v : 0)];
}

void frmVTR::StyleControls() {
    StylePanelTitleBar(TitleBar());
    imgSIZE.SetToolTipText("Deck pills");

    // Time code: amber digits on a black window, the operator's main reading.
    StyleTimecodeWindow(shTCBack, lblTC);
    const char* start[5] = {"", "00:", "00:", "00;", "00"};
    for (int i = 1; i <= 4; ++i) lblTC(i).SetCaption(start[i]);

    // Marks beside the time code, the lamps at the right.
    StylePanelText(lblMarkInCap, 7, kCaptionGrey);
    lblMarkInCap.Move(3765, 450, 900, 210);
    StylePanelText(lblMarkOutCap, 7, kCaptionGrey);
    lblMarkOutCap.Move(3765, 765, 900, 210);
    for (TimecodeLabel* l : {&lblMarkIn, &lblMarkOut}) {
        StylePanelText(*l, 10, kValueText, true, platform::Alignment::Left, "Courier New");
        l->Show(Timecode());
    }
    lblMarkIn.Move(4650, 390, 1560, 315);
    lblMarkOut.Move(4650, 705, 1560, 315);
    const auto lamp = [](platform::Shape& s, platform::Label& l, int left, int top) {
        s.SetFilled(true);
        s.SetBorderColor(Rgb(12, 12, 12));
        s.SetFillColor(kLightGreyLamp);
        s.Move(left, top + 30, 165, 165);
        StylePanelText(l, 7, kValueText, true);
        l.Move(left + 225, top, 1000, 225);
    };
    lamp(shKey, lblKEY, 6390, 435);
    lamp(shServo, lblSERVO, 6390, 750);

    // The clip fields and the warning.
    StylePanelText(lblIDCap, 7, kCaptionGrey);
    lblIDCap.Move(90, 1185, 480, 210);
    StylePanelText(lblDesCap, 7, kCaptionGrey);
    lblDesCap.Move(2340, 1185, 930, 210);
    lblID.Move(570, 1155, 1710, 285);
    lblDes.Move(3270, 1155, 1800, 285);
    for (platform::Label* l : {&lblID, &lblDes}) StylePanelText(*l, 9, kValueText, true);
    StylePanelText(lblWARNING, 9, Rgb(255, 60, 50), true, platform::Alignment::Center);
    lblWARNING.Move(5100, 1155, 2595, 285);
    lblWARNING.SetVisible(false);

    // Transport buttons, each on its tally ring under its caption.
    struct ButtonLook { platform::Image* image; int symbol; const char* caption; const char* tip; };
    const ButtonLook looks[kTransportButtons + 1] = {
        {nullptr, 0, "", ""},
        {&btSTBY, platform::kPicNone, "STANDBY", "Standby on / off"},
        {&btFrRev, platform::kPicStepBack, "FRAME", "Frame back"},
        {&btRec, platform::kPicRecord, "RECORD", "Record (hold the left button, press the right)"},
        {&btFrFw, platform::kPicStepForward, "FRAME", "Frame forward"},
        {&btPRE, platform::kPicNone, "PRE-ROLL", "Back off by the deck's pre-roll"},
        {&btENIN, platform::kPicNone, "IN", "Mark in (Shift: go to the mark in)"},
        {&btENOUT, platform::kPicNone, "OUT", "Mark out (Shift: go to the mark out)"},
        {&btEject, platform::kPicEject, "EJECT", "Eject"},
        {&btRew, platform::kPicRewind, "REW", "Rewind"},
        {&btPause, platform::kPicPause, "PAUSE", "Pause"},
        {&btPlay, platform::kPicPlay, "PLAY", "Play"},
        {&btFF, platform::kPicFastForward, "F FWD", "Fast forward"},
        {&btStop, platform::kPicStop, "STOP", "Stop"},
    };
    for (int i = 1; i <= kTransportButtons; ++i) {
        const bool upper = i <= 7;
        const int left = 90 + (upper ? i - 1 : i - 8) * 690;
        const int top = upper ? 1710 : 2310;
        StyleTransportButton(shBT(i), lblBT(i), *looks[i].image, left, top,
                             {looks[i].caption, looks[i].symbol, looks[i].tip});
    }
    // Standby, pre-roll and the two marks: symbols drawn as text on their keys.
    const char* symbols[5] = {"", "STBY", "PRE", "[\u25C0", "\u25B6]"};
    platform::Image* keys[5] = {nullptr, &btSTBY, &btPRE, &btENIN, &btENOUT};
    for (int i = 1; i <= 4; ++i) {
        StylePanelText(lblSym(i), i <= 2 ? 7 : 9, Rgb(230, 230, 230), true, platform::Alignment::Center, "DejaVu Sans");
        lblSym(i).SetCaption(symbols[i]);
        lblSym(i).Move(keys[i]->Left(), keys[i]->Top() + (i <= 2 ? 75 : 45), keys[i]->Width(), 255);
        lblSym(i).SetMousePointer(platform::kPointerHand);
        lblSym(i).SetToolTipText(keys[i]->ToolTipText());
    }

    // Direction lamps, mode buttons and the knob at the right.
    int lamp_left = 6180;
    for (platform::Shape* s : {&imgSLL, &imgSLM, &imgSLR}) {
        s->SetFilled(true);
        s->SetBorderColor(Rgb(10, 10, 10));
        s->SetFillColor(kLampIdle);
        s->Move(lamp_left, 1530, 150, 150);
        lamp_left += 210;
    }
    const char* mode_captions[4] = {"", "SHUTTLE", "JOG", "VAR"};
    for (int i = 1; i <= 3; ++i) {
        platform::Shape& s = shMode(i);
        s.SetShape(platform::ShapeKind::RoundedRectangle);
        s.SetFilled(true);
        s.SetFillColor(Rgb(60, 62, 68));
        s.SetBorderColor(Rgb(10, 10, 10));
        s.Move(5340 + (i - 1) * 780, 1770, 735, 270);
        StylePanelText(lblMode(i), 6.5, kValueText, true, platform::Alignment::Center);
        lblMode(i).SetCaption(mode_captions[i]);
        lblMode(i).Move(5340 + (i - 1) * 780, 1800, 735, 225);
        lblMode(i).SetMousePointer(platform::kPointerHand);
    }
    Knob.SetBorderStyle(0);
    Knob.SetBackColor(kPanelBack);
    Knob.Move(5580, 2130, 1635, 1635);
    Knob.SetMousePointer(platform::kPointerHand);
    Knob.SetToolTipText("Jog / shuttle / variable speed");

    // Soft menu.
    StylePanelText(lblMenu(0), 7, kCaptionGrey, true);
    lblMenu(0).Move(90, 2790, 3000, 210);
    for (int k = 1; k <= 6; ++k) {
        const int left = 90 + (k - 1) * 850;
        platform::Shape& s = btMenu(k);
        s.SetShape(platform::ShapeKind::RoundedRectangle);
        s.SetFilled(true);
        s.SetFillColor(kMenuRestColour);
        s.SetBorderColor(Rgb(10, 10, 10));
        s.Move(left, 2985, 805, 360);
        StylePanelText(lblMenu(k), 7.5, platform::kWhite, true, platform::Alignment::Center);
        lblMenu(k).Move(left, 3045, 805, 240);
        lblMenu(k).SetMousePointer(platform::kPointerHand);
    }

    // Deck choice.
    StylePanelText(lblCHCap, 7, kCaptionGrey);
    lblCHCap.Move(90, 3540, 450, 210);
    cmbCH.SetStyle(platform::ComboStyle::DropdownList);
    cmbCH.Move(570, 3480, 2700, 315);

    // Below the split: the deck pills in two rows of four and the page control.
    StylePanelSplit(lineSplit, imgBottomBack);
    for (int k = 1; k <= kVtrPills; ++k) {
        const int left = 90 + ((k - 1) % 4) * 1755;
        const int top = kSplitTop + (k <= 4 ? 165 : 645);
        StyleUnitPill(imgVTRPill(k), lblVTRPill(k), left, top, 420, 105);
        imgVTRPill(k).Move(left, top, 1695, 420);
        lblVTRPill(k).Move(left, top + 105, 1695, 210);
    }
    udPAGE.SetOrientation(1);
    udPAGE.SetValue(kVtrPillPages);
    udPAGE.Move(7200, kSplitTop + 165, 300, 900);
    udPAGE.SetToolTipText("Deck page");
    DrawKnob();
}

// --- Load, unload, activation, size -----------------------------------------------------------------

void frmVTR::Form_Load() {
    st_.dialogs().AddSettingsListener(this);
    Move(Left(), Top(), Width(), kVtrPanelCompact);
    knob_picture_ = 1;
    DrawKnob();
    FontsChanged();
    Layout();
    timeStart.SetEnabled(true);
    timeWARNING.SetEnabled(true);
}

void frmVTR::timeStart_Timer() {
    timeStart.SetEnabled(false);
    const int view = Slot();
    if (view < 1 || view > kDeviceViewSlots) return;
    if (Deck() == 0) panels_.SetSelection(view, 1);
    const int vtr = Deck();
    RunVTRMenuCommand(0);
    lblFORM.SetCaption(panels_.Label(vtr));
    SetPage(1);
    FillDeckCombo();
    ShowKeyLock();
    // The knob's mode follows what the deck does now: shuttle unless it jogs or runs at a
    // variable speed.
    const VTRStatus& s = panels_.Status(vtr);
    int mode = kVtrKnobShuttle;
    if (s.Jog) mode = kVtrKnobJog;
    if (s.Var) mode = kVtrKnobVar;
    KnobMode() = static_cast<int16_t>(mode);
    started_ = true;
    PaintVTRPanel(vtr);
    ShowTimecode(panels_.Timecode(vtr).Text());
    // The controller drives, and the test centre's monitor shows, what the active window shows.
    // A panel opened from the menu is active by now and takes both for the deck it chose; one of
    // a restored layout that another window has come in front of takes neither until the
    // operator comes back to it (its activation does).
    if (IsActive() && vtr >= 1) {
        st_.views().handover().SearchKnobPanel = static_cast<int16_t>(view);
        SelectActiveDevice();
    }
}

void frmVTR::Form_Unload() {
    for (platform::Timer* t : {&timeStart, &timeWARNING, &timeContBut, &timeJOG, &timeSearch, &timeMenuBut})
        t->SetEnabled(false);
    if (panels_.VTRRecordLeftHeld == Slot()) panels_.VTRRecordLeftHeld = 0;
    VTRMenuSlot = 0;
    st_.dialogs().RemoveSettingsListener(this);
    ReleaseSearchKnob();
}

PanelTitleBar frmVTR::TitleBar() { return {picFORM, imgFORM, lblFORM, imgSIZE, imgSIZE, imgEXIT}; }

void frmVTR::Form_Activate() {
    ShowTitleActive(true);
    const int vtr = Deck();
    RedrawTitleCaption(panels_.Label(vtr));
    if (vtr >= 1) {
        st_.views().handover().SearchKnobPanel = static_cast<int16_t>(Slot());
        SelectActiveDevice();
    }
}

void frmVTR::Form_Deactivate() {
    ShowTitleActive(false);
    RedrawTitleCaption(panels_.Label(Deck()));
    ReleaseSearchKnob();
}

void frmVTR::Layout() {
    const int w = Width();
    const int h = Height();
    picFORM.Move(0, 0, w + 15, kPanelTitleHeight);
    imgFORM.Move(0, 0, std::max(0, w - 840), kPanelTitleHeight);
    lblFORM.Move(120, 22, std::max(0, w - 1440), 270);
    imgSIZE.Move(w - 720, 30, 255, 255);
    imgEXIT.Move(w - 360, 30, 255, 255);
    const bool expanded = h >= kSplitShown;
    lineSplit.SetPoints(0, kSplitTop, w, kSplitTop);
    lineSplit.SetVisible(expanded);
    imgBottomBack.Move(0, kSplitTop + 15, w, std::max(0, kVtrPanelExpanded - kSplitTop - 15));
    imgBottomBack.SetVisible(expanded);
    size_picture_ = expanded ? vp::kSizeLarger : vp::kSizeSmaller;
    // The size button shows which way it would take the panel.
    imgSIZE.SetPicture(expanded ? platform::kPicArrowUp : platform::kPicArrowDown);
}

void frmVTR::imgSIZE_Click() { Move(Left(), Top(), Width(), Height() > kSplitShown ? kVtrPanelCompact : kVtrPanelExpanded); }

// --- Decks, pills and the combo ---------------------------------------------------------------------------

int frmVTR::Page() const {
    return std::clamp(kVtrPillPages + 1 - udPAGE.Value(), 1, kVtrPillPages);
}

void frmVTR::SetPage(int page) {
    page = std::clamp(page, 1, kVtrPillPages);
    if (udPAGE.Value() != kVtrPillPages + 1 - page) udPAGE.SetValue(kVtrPillPages + 1 - page);   // Change follows
    else udPAGE_Change();
}

void frmVTR::udPAGE_Change() {
    ShowPillCaptions();
    UPPILL();
}

void frmVTR::ShowPillCaptions() {
    const int first = 4 * (Page() - 1) + 1;
    for (int k = 1; k <= kVtrPills; ++k) lblVTRPill(k).SetCaption(panels_.Label(first + k - 1));
}

int frmVTR::PillPicture(int pill) const {
    return pill >= 1 && pill <= kVtrPills ? pill_picture_[static_cast<size_t>(pill)] : 0;
}

void frmVTR::UPPILL() {
    const int vtr = Deck();
    const int lit = VtrPillOf(Page(), vtr);
    for (int k = 1; k <= kVtrPills; ++k) {
        pill_picture_[static_cast<size_t>(k)] = k == lit ? vp::kPillOn : vp::kPillOff;
        imgVTRPill(k).SetPicture(k == lit ? platform::kPicPillGreen : platform::kPicPillOff);
    }
    lblFORM.SetCaption(panels_.Label(vtr));
    for (int k = 1; k <= kVtrPills; ++k) {
        const std::string caption = lblVTRPill(k).Caption();
        lblVTRPill(k).SetCaption("");
        lblVTRPill(k).SetCaption(caption);
    }
}

void frmVTR::VTR_CHANGE() {
    if (!Loaded() || !started_) return;
    UPPILL();
    ShowKeyLock();
    const int vtr = Deck();
    filling_combo_ = true;
    cmbCH.SetListIndex(vtr >= 1 && vtr <= kVtrCount ? vtr - 1 : -1);
    filling_combo_ = false;
    StopKnob();
    // The panel shows the new deck as the link last heard it, until its next replies.
    PaintVTRPanel(vtr);
    ShowTimecode(panels_.Timecode(vtr).Text());
    st_.views().handover().SearchKnobPanel = static_cast<int16_t>(Slot());
    SelectActiveDevice();
}

void frmVTR::cmbCH_Click() {
    if (filling_combo_ || !started_) return;
    const int index = cmbCH.ListIndex();
    if (index < 0 || index >= kVtrCount) return;
    panels_.SetSelection(Slot(), index + 1);
    StopKnob();
    ShowKeyLock();
    st_.views().handover().SearchKnobPanel = static_cast<int16_t>(Slot());
    SelectActiveDevice();
    UPPILL();
    PaintVTRPanel(Deck());
    ShowTimecode(panels_.Timecode(Deck()).Text());
}

// The knob's pending block and its counted jog steps belong to the deck the knob was turned for,
// and so does the record gesture armed by the left button held on Rec: a right press (or Q) after
// the panel was turned must not record the deck shown now.
void frmVTR::StopKnob() {
    timeJOG.SetEnabled(false);
    timeSearch.SetEnabled(false);
    panels_.VTRJogSpeed = 0;
    if (panels_.VTRRecordLeftHeld == Slot()) panels_.VTRRecordLeftHeld = 0;
}

void frmVTR::Pill_Click(int pill) {
    if (pill < 1 || pill > kVtrPills || !started_) return;
    panels_.SetSelection(Slot(), pill + 4 * (Page() - 1));
    VTR_CHANGE();
}

void frmVTR::Pill_DblClick(int pill) {
    Pill_Click(pill);
    Move(Left(), Top(), Width(), kVtrPanelCompact);
}

void frmVTR::FillDeckCombo() {
    filling_combo_ = true;
    cmbCH.Clear();
    for (int v = 1; v <= kVtrCount; ++v) cmbCH.AddItem(panels_.Label(v));
    const int vtr = Deck();
    cmbCH.SetListIndex(vtr >= 1 && vtr <= kVtrCount ? vtr - 1 : -1);
    filling_combo_ = false;
}

void frmVTR::ShowKeyLock() { shKey.SetFillColor(KeyLockColour(panels_.KeyLocked(Deck()))); }

void frmVTR::Relabel() {
    lblFORM.SetCaption(panels_.Label(Deck()));
    ShowPillCaptions();
    FillDeckCombo();
    ShowKeyLock();
}

void frmVTR::FontsChanged() {
    const platform::Font f = IdReadoutFont(panels_.settings().general);
    lblID.SetFont(f);
    lblDes.SetFont(f);
}

void frmVTR::SelectActiveDevice() {
    const int vtr = Deck();
    if (vtr >= 1) panels_.device_link().SelectActiveDevice(kActiveDeviceVtr, vtr);
}

// --- What the link paints ---------------------------------------------------------------------------------

int frmVTR::ButtonPicture(int button) const {
    return button >= 1 && button <= kButtonCount ? button_picture_[static_cast<size_t>(button)] : 0;
}

int frmVTR::LampPicture(int lamp) const { return lamp >= 1 && lamp <= 3 ? lamp_picture_[static_cast<size_t>(lamp)] : 0; }

void frmVTR::SetButtonPicture(int button, int picture) {
    if (button < 1 || button > kButtonCount) return;
    button_picture_[static_cast<size_t>(button)] = picture;
    if (const int ring = RingOf(button)) {
        shBT(ring).SetFillColor(RingColour(button, picture));
        return;
    }
    const int i = button == kBtSH ? 1 : button == kBtJog ? 2 : 3;
    const bool lit = picture == vp::kModeOn;
    shMode(i).SetFillColor(lit ? Rgb(250, 170, 20) : picture == vp::kModePressed ? kPressed : Rgb(60, 62, 68));
    lblMode(i).SetForeColor(lit ? platform::kBlack : kValueText);
}

void frmVTR::SetLampPicture(int lamp, int picture) {
    if (lamp < 1 || lamp > 3) return;
    lamp_picture_[static_cast<size_t>(lamp)] = picture;
    switch (lamp) {
        case kLampLeft: imgSLL.SetFillColor(picture == vp::kLampLeftOn ? Rgb(40, 230, 70) : kLampIdle); break;
        case kLampMiddle: imgSLM.SetFillColor(picture == vp::kLampHalted ? Rgb(250, 170, 20) : kLampIdle); break;
        case kLampRight: imgSLR.SetFillColor(picture == vp::kLampRightOn ? Rgb(40, 230, 70) : kLampIdle); break;
        default: break;
    }
}

void frmVTR::DeckChanged(int vtr, DeviceChange what) {
    if (Names(what, DeviceChange::Timecode) && Names(what, DeviceChange::Shown)) ShowTimecode(panels_.Timecode(vtr).Text());
    if (Names(what, DeviceChange::Responding) || (Names(what, DeviceChange::Status) && Names(what, DeviceChange::Shown)))
        PaintVTRPanel(vtr);
}

void frmVTR::PaintVTRPanel(int vtr) {
    // A deck that stopped answering shows no transport state rather than its last one.
    static const VTRStatus kIdle;
    const VTRStatus& s = panels_.NotResponding(vtr) ? kIdle : panels_.Status(vtr);
    SetButtonPicture(kBtStop, s.Stop ? vp::kStopOn : vp::kStopOff);
    SetButtonPicture(kBtRew, s.Rewind ? vp::kRewOn : vp::kRewOff);
    SetButtonPicture(kBtFF, s.FastForward ? vp::kFFOn : vp::kFFOff);
    SetButtonPicture(kBtRec, s.Record ? vp::kRecOn : vp::kRecOff);
    SetButtonPicture(kBtEject, s.Eject ? vp::kEjectOn : vp::kEjectOff);
    SetButtonPicture(kBtSTBY, s.Standby ? vp::kStbyOn : vp::kStbyOff);
    SetButtonPicture(kBtPlay, s.Play ? vp::kPlayOn : vp::kPlayOff);
    shServo.SetFillColor(s.ServoLock ? Rgb(0, 255, 0) : kLightGreyLamp);
    SetButtonPicture(kBtSH, s.Shuttle ? vp::kModeOn : vp::kModeOff);
    SetButtonPicture(kBtJog, s.Jog ? vp::kModeOn : vp::kModeOff);
    SetButtonPicture(kBtVar, s.Var ? vp::kModeOn : vp::kModeOff);
    SetButtonPicture(kBtPause, s.Still ? vp::kPauseOn : vp::kPauseOff);
    if (&s == &kIdle) {   // all three lamps dark: nothing is known of the tape's motion
        SetLampPicture(kLampLeft, vp::kLampLeftOff);
        SetLampPicture(kLampRight, vp::kLampRightOff);
        SetLampPicture(kLampMiddle, vp::kLampMoving);
    } else if (!s.Still && !s.Stop) {
        SetLampPicture(kLampLeft, s.Reverse ? vp::kLampLeftOn : vp::kLampLeftOff);
        SetLampPicture(kLampRight, s.Reverse ? vp::kLampRightOff : vp::kLampRightOn);
        SetLampPicture(kLampMiddle, vp::kLampMoving);
    } else {
        SetLampPicture(kLampLeft, vp::kLampLeftOff);
        SetLampPicture(kLampRight, vp::kLampRightOff);
        SetLampPicture(kLampMiddle, vp::kLampHalted);
    }
}

void frmVTR::ShowTimecode(const std::string& timecode) {
    shown_timecode_ = timecode;
    if (timecode.empty()) {
        // A deck that stopped answering shows no time rather than a frozen one.
        const char* dashes[5] = {"", "--:", "--:", "--;", "--"};
        for (int i = 1; i <= 4; ++i) lblTC(i).SetCaption(dashes[i]);
        return;
    }
    const auto part = [&](size_t at, size_t n) { return at < timecode.size() ? timecode.substr(at, n) : std::string(); };
    lblTC(1).SetCaption(part(0, 3));
    lblTC(2).SetCaption(part(3, 3));
    lblTC(3).SetCaption(part(6, 3));
    lblTC(4).SetCaption(part(9, 2));
}

std::string frmVTR::TimecodeShown() const {
    auto& tc = const_cast<frmVTR*>(this)->lblTC;
    return tc(1).Caption() + tc(2).Caption() + tc(3).Caption() + tc(4).Caption();
}

// --- The warning and the settings refresh --------------------------------------------------------------------

void frmVTR::timeWARNING_Timer() {
    const int vtr = Deck();
    const StringTable& texts = StringTable::Station();
    std::string warning;
    const VTRStatus& s = panels_.Status(vtr);
    if (s.CassetteOut) warning = std::string(texts.Text(kTextNoTape));
    if (s.Local) warning = std::string(texts.Text(kTextLocal));
    if (panels_.Timecode(vtr).IsBlank()) warning = std::string(texts.Text(kTextNoCommunicationVtr));
    // A deck whose device server gave up on it is not merely without time code.
    if (panels_.NotResponding(vtr)) warning = kTextNotResponding;
    // A command just pressed that was not carried out says so: a refusal above all (the device
    // server answered, and said no), a command never answered unless the silence of the deck's
    // device server, which explains it, is shown. The station has no message of its own for it,
    // so the tip carries the lost command's record, as the log has it.
    std::string tip;
    const LostCommand& lost = panels_.LastLost(vtr);
    if (!lost.message.Message.empty() && panels_.NowMs() - lost.at_ms < kLostCommandShownMs) {
        if (lost.why == LostReason::Refused) warning = kTextCommandRefused;
        else if (!panels_.NotResponding(vtr)) warning = kTextCommandLost;
        if (warning == kTextCommandRefused || warning == kTextCommandLost) tip = LostCommandText(lost);
    }
    if (lblWARNING.ToolTipText() != tip) lblWARNING.SetToolTipText(tip);
    if (!warning.empty()) {
        lblWARNING.SetCaption(warning);
        lblWARNING.SetVisible(!lblWARNING.Visible());
    } else if (lblWARNING.Visible()) {
        lblWARNING.SetVisible(false);
    }
    const int view = Slot();
    if (view >= 1 && view <= kDeviceViewSlots && panels_.VTRViewSettingsChanged[static_cast<size_t>(view)]) {
        panels_.VTRViewSettingsChanged[static_cast<size_t>(view)] = false;
        Relabel();
    }
}

// --- The knob's drawing ------------------------------------------------------------------------------------------

void frmVTR::DrawKnob() { DrawPanelKnob(Knob, {780, 690, 770, 630, 540, 180, 560}, knob_picture_); }

}  // namespace qvx
