// The event editor's controls: where each sits, and which handler each raises.
#include "editor/event_editor_window.h"

#include "forms/forms_pictures.h"
#include "station/station.h"

namespace qvx {

namespace {

// The two columns fill the width exactly: 60 + kLeftWidth 4500 + 60 gives kDevicesLeft 4620, and
// 4620 + kDevicesWidth 10920 leaves 60 at the right edge. They are separate literals, so a change
// to one has to be carried into the others.
constexpr int kWidth = 15600;
constexpr int kHeight = 9120;
constexpr int kTitleHeight = PaintedTitleBar::kHeight;
constexpr int kRow = 315;            // a box's height
constexpr int kCaption = 255;        // a caption's height
constexpr int kLeftWidth = 4500;     // the scheduling column
constexpr int kDevicesLeft = 4620;
constexpr int kDevicesWidth = 10920;
constexpr int kPageTop = 480;        // below the tab row

// left and top count from the container's own corner, not the window's. tab is the zero-based page
// when the container is a tab strip; frames take the default.
void Place(platform::Control& c, platform::Control& container, int left, int top, int width, int height, int tab = 0) {
    c.SetContainer(container, tab);
    c.Move(left, top, width, height);
}

}  // namespace

// BuildControls must come before LayoutWindow, which reaches the numbered sliders, buttons and
// labels through pointers that are null until then.
frmAddEvent::frmAddEvent(Station& station, const EditorParts& parts)
    : platform::Form(station.desktop(), "frmAddEvent"),
      timeCLOSE(station.loop(), 100, false),
      timeFADREQ(station.loop(), 2000, true),
      st_(station),
      parts_(parts) {
    // The slot number is the index, so only elements 1 and 2 get a timer.
    for (int s = 1; s <= 2; ++s) timeFaders[static_cast<size_t>(s)] = std::make_unique<platform::Timer>(station.loop(), 100, false);
    SetCaption("Add Event");
    title.DressWindow(kWidth);
    Move(0, 0, kWidth, kHeight);
    BuildControls();
    LayoutWindow();
    WireEvents();
}

// The call runs while the form's controls and timers still exist, since members are destroyed only
// after this body.
frmAddEvent::~frmAddEvent() { EndProcDownloads(); }

// k is the audio channel, 1 to 16, and slot the server slot. A k outside the range gives channel 1
// instead of indexing past the array: 0 and 17 both return element 1. slot is passed on without a
// check here.
platform::Slider& frmAddEvent::sldAudio(int k, int slot) {
    return (*sldAudio_[static_cast<size_t>(k >= 1 && k <= 16 ? k : 1)])(slot);
}
platform::CommandButton& frmAddEvent::cmdAU(int k, int slot) {
    return (*cmdAU_[static_cast<size_t>(k >= 1 && k <= 16 ? k : 1)])(slot);
}
platform::Label& frmAddEvent::lblAUDCH(int k, int slot) {
    return (*lblAUDCH_[static_cast<size_t>(k >= 1 && k <= 16 ? k : 1)])(slot);
}
// Here k is the number of a caption on the "Video" and "Audio" pages, not an audio channel, and
// slot is a processing slot.
platform::Label& frmAddEvent::lblProc(int k, int slot) {
    return (*lblProc_[static_cast<size_t>(k >= 1 && k <= 16 ? k : 1)])(slot);
}

// Makes one array per number and kind, named with the number ("sldAudio1" to "sldAudio16") and
// indexed by slot 1 and 2. Element 0 of the four holders stays empty so that k can be the index;
// the accessors therefore never fall back to 0.
void frmAddEvent::BuildControls() {
    for (int k = 1; k <= 16; ++k) {
        const std::string n = std::to_string(k);
        sldAudio_[static_cast<size_t>(k)] = std::make_unique<EditorArray<platform::Slider>>(*this, "sldAudio" + n, 1, 2);
        cmdAU_[static_cast<size_t>(k)] = std::make_unique<EditorArray<platform::CommandButton>>(*this, "cmdAU" + n, 1, 2);
        lblAUDCH_[static_cast<size_t>(k)] = std::make_unique<EditorArray<platform::Label>>(*this, "lblAUDCH" + n, 1, 2);
        lblProc_[static_cast<size_t>(k)] = std::make_unique<EditorArray<platform::Label>>(*this, "lblProc" + n, 1, 2);
    }
}

// --- Layout -----------------------------------------------------------------------------------------

void frmAddEvent::LayoutWindow() {
    // The painted title bar (laid out by DressWindow); the title label moves the window.
    title.imgEXIT.SetToolTipText("Close without storing the event");

    // The scheduling column.
    const int left = 60;
    fr1.Move(left, kTitleHeight + 60, kLeftWidth, 7260);
    Place(fr2, fr1, 120, 240, 4260, 1020);
    lblFROM.Move(120, 330, 660, kCaption);
    dateFROM.Move(840, 285, 1800, kRow);
    lblTO.Move(120, 690, 660, kCaption);
    dateTO.Move(840, 645, 1800, kRow);

    Place(fr3, fr1, 120, 1320, 2400, 2220);
    // Sunday comes first, as in EventInput::days. The seventh box starts at 270 + 6 * 270 = 1890
    // and ends at 2145, inside the frame's 2220.
    platform::CheckBox* days[] = {&chkSUN, &chkMON, &chkTUE, &chkWED, &chkTHU, &chkFRI, &chkSAT};
    for (int i = 0; i < 7; ++i) days[i]->Move(150, 270 + i * 270, 2100, kCaption);

    Place(fr6, fr1, 2640, 1320, 1740, 1320);
    // Indices 1 to 4 are those of EventInput::active, so element 0 there has no box in this loop.
    for (int k = 1; k <= 4; ++k) Place(chkACTIVE(k), fr6, 150, 270 + (k - 1) * 255, 1500, kCaption);

    Place(fr4, fr1, 120, 3600, 4260, 1680);
    // Element 0 of these two caption arrays belongs to the overall times; elements 1 to 12 go to
    // the device pages in PlaceTimeFrame.
    lblSTTIME(0).SetContainer(fr4);
    lblDUR(0).SetContainer(fr4);
    for (platform::Label* l : {&lblSTTIME(0), &lblENDTIME, &lblDUR(0)}) l->Move(150, 330, 1500, kCaption);
    for (platform::Label* l : {&lblST, &lblEND, &lblDURATION}) {
        l->Move(1800, 330, 1500, kCaption);
        l->SetFontBold(true);
        l->SetWordWrap(false);
    }
    lblNEXTDAY.Move(150, 1350, 3960, kCaption);
    lblNEXTDAY.SetForeColor(platform::Rgb(192, 0, 0));

    Place(fr7, fr1, 120, 5340, 4260, 1800);
    // The order is that of the device pages: two servers, two VTRs, four routers, alarm, GPI, two
    // processing slots. Entry i thus stands for page i of tabDEVICE.
    std::vector<platform::Label*> enabled;
    for (int s = 1; s <= 2; ++s) enabled.push_back(&lblENSV(s));
    for (int s = 1; s <= 2; ++s) enabled.push_back(&lblENVTR(s));
    for (int s = 1; s <= 4; ++s) enabled.push_back(&lblENRTR(s));
    enabled.push_back(&lblENALARM);
    enabled.push_back(&lblENGPI);
    for (int s = 1; s <= 2; ++s) enabled.push_back(&lblENPROC(s));
    for (size_t i = 0; i < enabled.size(); ++i) {
        platform::Label& l = *enabled[i];
        // Fills three columns row by row. Entry 4, the first router, gets column 1 and row 1, so
        // left 1500 and top 630; the twelfth ends at 1650 of the frame's 1800, which leaves no
        // room for a fifth row.
        Place(l, fr7, 120 + static_cast<int>(i % 3) * 1380, 270 + static_cast<int>(i / 3) * 360, 1320, 300);
        l.SetAlignment(platform::Alignment::Center);
        l.SetBorderStyle(1);
        l.SetWordWrap(false);
    }

    // Ends level with the device frame: 7260 + 60 + 720 is the 8040 given to fr8, so the three
    // heights have to change together.
    fr5.Move(left, kTitleHeight + 60 + 7260 + 60, kLeftWidth, 720);
    txtDESC.Move(120, 270, 4260, kRow);

    // The device area.
    fr8.Move(kDevicesLeft, kTitleHeight + 60, kDevicesWidth, 8040);
    tabDEVICE.Move(120, 240, kDevicesWidth - 240, 7680);
    // kPageTop depends on this: 480 leaves 120 below a single tab row of 360.
    tabDEVICE.SetTabHeight(360);
    // Each function works out its own page from its slot: servers 0 and 1, VTRs 2 and 3, routers 4
    // to 7, alarm 8, GPI 9, processing 10 and 11. A page put in between shifts the offsets in all
    // the functions after it.
    for (int s = 1; s <= 2; ++s) LayoutServerPanel(s);
    for (int s = 1; s <= 2; ++s) LayoutVtrPanel(s);
    for (int s = 1; s <= 4; ++s) LayoutRouterPanel(s);
    LayoutAlarmPanel();
    LayoutGpiPanel();
    for (int s = 1; s <= 2; ++s) LayoutProcPanel(s);

    // Commit and cancel, under the device area.
    const int buttons_top = kHeight - 540;
    // The buttons are set from the right edge inwards, 120 apart: Cancel at 14040, cmdOK(1) at
    // 12420, cmdOK(0) at 10800.
    cmdCANCEL.Move(kWidth - 60 - 1500, buttons_top, 1500, 420);
    cmdOK(1).Move(kWidth - 60 - 1500 - 120 - 1500, buttons_top, 1500, 420);
    cmdOK(0).Move(kWidth - 60 - 3 * 1500 - 240, buttons_top, 1500, 420);
    cmdCANCEL.SetCancel(true);
}

// Lays out what the twelve device pages share. panel counts from 1 and picks both the frame with
// its captions and the page, panel - 1; the boxes and the button come from the caller because each
// device numbers its own by slot. Router slot 3, for example, passes panel 7 and lands on page 6.
// The frame ends at 480 + 600 + 1140 = 2220, above the 2340 where the callers start their lower
// controls.
void frmAddEvent::PlaceTimeFrame(int panel, platform::TextBox& start, platform::ComboBox& duration,
                                 platform::CommandButton& enable) {
    const int page = panel - 1;
    Place(enable, tabDEVICE, 240, kPageTop + 60, 1500, 375, page);
    Place(fr12(panel), tabDEVICE, 240, kPageTop + 600, 3480, 1140, page);
    // A caption starts 45 below the top of its box (330 against 285), being the lower of the two;
    // the other rows keep the same offset.
    Place(lblSTTIME(panel), fr12(panel), 150, 330, 1350, kCaption);
    Place(start, fr12(panel), 1560, 285, 1740, kRow);
    Place(lblDUR(panel), fr12(panel), 150, 750, 1350, kCaption);
    Place(duration, fr12(panel), 1560, 705, 1740, kRow);
    // Eleven characters hold the longest time form, "hh:mm:ss;ff".
    start.SetMaxLength(11);
}

// Containers are nested here: the device page holds the strip tabSV(s), and its three pages hold
// the frames. The last argument of Place always refers to the container given, so page goes with
// tabDEVICE, and 0, 1 or 2 with the strip.
void frmAddEvent::LayoutServerPanel(int s) {
    const int page = s - 1;
    PlaceTimeFrame(s, txtSVSTTIME(s), cmbSVDUR(s), cmdSVENABLE(s));
    Place(lblSV(s), tabDEVICE, 4020, kPageTop + 120, 900, kCaption, page);
    lblSV(s).SetAlignment(platform::Alignment::Right);
    Place(cmbSV(s), tabDEVICE, 5040, kPageTop + 60, 3600, kRow, page);
    // A choice from the list only, because the commit takes a list position and derives the
    // channel from it as position + 1; typed text would have no position.
    cmbSV(s).SetStyle(platform::ComboStyle::DropdownList);

    platform::TabStrip& t = tabSV(s);
    Place(t, tabDEVICE, 240, kPageTop + 1860, 10200, 5160, page);
    t.SetTabs(3);
    t.SetTabHeight(330);

    // "ID": the every-day ID and the seven days' IDs.
    Place(fr10(s), t, 120, 480, 9960, 720, 0);
    Place(txtID(s), fr10(s), 150, 270, 3600, kRow);
    Place(fr11(s), t, 120, 1320, 9960, 2820, 0);
    // The two arrays must keep the same order, since one index pairs a label with its box. Sunday
    // first is also the order of ServerSlotInput::day_ids.
    EditorArray<platform::Label>* day_labels[] = {&lblSUN, &lblMON, &lblTUE, &lblWED, &lblTHU, &lblFRI, &lblSAT};
    EditorArray<platform::TextBox>* day_ids[] = {&txtIDSUN, &txtIDMON, &txtIDTUE, &txtIDWED, &txtIDTHU, &txtIDFRI, &txtIDSAT};
    for (int i = 0; i < 7; ++i) {
        Place((*day_labels[i])(s), fr11(s), 150, 330 + i * 345, 1350, kCaption);
        Place((*day_ids[i])(s), fr11(s), 1560, 285 + i * 345, 3600, kRow);
    }

    // "Command": the command, the recording's description and options.
    Place(lblSVCMD(s), t, 240, 540, 1200, kCaption, 1);
    Place(cmbSVCMD(s), t, 1500, 495, 2400, kRow, 1);
    cmbSVCMD(s).SetStyle(platform::ComboStyle::DropdownList);
    Place(fr13(s), t, 120, 960, 9960, 720, 1);
    Place(txtIDDESC(s), fr13(s), 150, 270, 9660, kRow);
    Place(fr14(s), t, 120, 1800, 9960, 2700, 1);
    platform::Frame& o = fr14(s);
    Place(lblAGENCY(s), o, 150, 375, 1080, kCaption);
    // Agency and type get no list style here, unlike the command box: the commit holds them as
    // text, not as positions.
    Place(cmbAGENCY(s), o, 1260, 330, 2880, kRow);
    Place(lblTYPE(s), o, 4500, 375, 900, kCaption);
    Place(cmbTYPE(s), o, 5460, 330, 1560, kRow);
    Place(lblEXPIRE(s), o, 150, 825, 1080, kCaption);
    Place(txtEXDAYS(s), o, 1260, 780, 720, kRow);
    // Five characters admit the largest kill days, 32767, but also 99999, so the length limit does
    // not replace the commit's range check.
    txtEXDAYS(s).SetMaxLength(5);
    Place(lblDAYS(s), o, 2040, 825, 720, kCaption);
    Place(chkINC(s), o, 4500, 825, 1560, kCaption);
    Place(chkOVER(s), o, 6180, 825, 1560, kCaption);
    Place(chk43(s), o, 4500, 1230, 1200, kCaption);
    Place(chk169(s), o, 6180, 1230, 1200, kCaption);
    Place(lblTimeCodeType(s), o, 150, 1695, 1800, kCaption);
    Place(cmbTimeCodeType(s), o, 2040, 1650, 1800, kRow);
    cmbTimeCodeType(s).SetStyle(platform::ComboStyle::DropdownList);
    Place(lblPresetTimeCode(s), o, 150, 2145, 1800, kCaption);
    Place(txtPresetTimeCode(s), o, 2040, 2100, 1740, kRow);
    txtPresetTimeCode(s).SetMaxLength(11);
    lblTimeCodeType(s).SetCaption("Time Code Type");
    lblPresetTimeCode(s).SetCaption("Preset Time Code");
    chk43(s).SetCaption("4:3");
    chk169(s).SetCaption("16:9");

    // "Audio": the input level of each audio channel, on line or off line.
    Place(lblAudIn(s), t, 240, 540, 2700, kCaption, 2);
    Place(chkONLINE(s), t, 3300, 540, 1500, kCaption, 2);
    Place(chkOFFLINE(s), t, 4980, 540, 1500, kCaption, 2);
    for (int k = 1; k <= 16; ++k) {
        // Sixteen columns of 480, one every 600: channel 1 starts at 240 and channel 16 at 9240,
        // ending at 9720 within the strip's 10200.
        const int x = 240 + (k - 1) * 600;
        platform::Label& n = lblAUDCH(k, s);
        Place(n, t, x, 900, 480, kCaption, 2);
        n.SetAlignment(platform::Alignment::Center);
        n.SetCaption(std::to_string(k));
        platform::Slider& f = sldAudio(k, s);
        Place(f, t, x, 1185, 480, 3120, 2);
        f.SetOrientation(1);
        // The top position, 65535, does not fit an int16_t; ServerSlotInput::audio holds the
        // positions as int.
        f.SetRange(0, 65535);
        f.SetSmallChange(100);
        f.SetLargeChange(5000);
        f.SetTickStyle(3);
        platform::CommandButton& u = cmdAU(k, s);
        Place(u, t, x, 4365, 480, kRow, 2);
        u.SetCaption("U");
        u.SetToolTipText("Unity: the level set for this audio channel of the server channel");
    }
}

void frmAddEvent::LayoutVtrPanel(int s) {
    // Panels 1 and 2 are the servers', so VTR slots 1 and 2 take panels 3 and 4.
    const int panel = s + 2;
    const int page = panel - 1;
    PlaceTimeFrame(panel, txtVTRSTTIME(s), cmbVTRDUR(s), cmdVTRENABLE(s));
    // Left 4020 clears the time frame, which ends at 240 + 3480 = 3720; the other device pages use
    // the same column.
    Place(fr16(s), tabDEVICE, 4020, kPageTop, 4200, 780, page);
    Place(cmbVTR(s), fr16(s), 150, 300, 3900, kRow);
    cmbVTR(s).SetStyle(platform::ComboStyle::DropdownList);
    Place(fr17(s), tabDEVICE, 240, kPageTop + 1860, 4980, 1380, page);
    Place(lblVTRSTCMD(s), fr17(s), 150, 375, 1500, kCaption);
    Place(cmbVTRSTCMD(s), fr17(s), 1680, 330, 3120, kRow);
    Place(lblVTRSTTC(s), fr17(s), 150, 825, 1500, kCaption);
    Place(txtVTRSTTC(s), fr17(s), 1680, 780, 1740, kRow);
    // The start and end frames share the width: the first ends at 5220, and this one runs from
    // 5460 to 10440, the right edge of the full-width frames on other pages.
    Place(fr18(s), tabDEVICE, 5460, kPageTop + 1860, 4980, 1380, page);
    Place(lblVTRENDCMD(s), fr18(s), 150, 375, 1500, kCaption);
    Place(cmbVTRENDCMD(s), fr18(s), 1680, 330, 3120, kRow);
    Place(lblVTRENDTC(s), fr18(s), 150, 825, 1500, kCaption);
    Place(txtVTRENDTC(s), fr18(s), 1680, 780, 1740, kRow);
    for (platform::ComboBox* c : {&cmbVTRSTCMD(s), &cmbVTRENDCMD(s)}) c->SetStyle(platform::ComboStyle::DropdownList);
    txtVTRSTTC(s).SetMaxLength(11);
    txtVTRENDTC(s).SetMaxLength(11);
}

void frmAddEvent::LayoutRouterPanel(int s) {
    // Four slots follow the servers and VTRs, so slots 1 to 4 take panels 5 to 8.
    const int panel = s + 4;
    const int page = panel - 1;
    PlaceTimeFrame(panel, txtRTRSTTIME(s), cmbRTRDUR(s), cmdRTRENABLE(s));
    Place(fr20(s), tabDEVICE, 4020, kPageTop, 4200, 780, page);
    Place(cmbRTR(s), fr20(s), 150, 300, 3900, kRow);
    cmbRTR(s).SetStyle(platform::ComboStyle::DropdownList);
    Place(fr21(s), tabDEVICE, 240, kPageTop + 1860, 10200, 810, page);
    Place(imgcmbSRC(s), fr21(s), 150, 300, 9900, 360);
    Place(fr22(s), tabDEVICE, 240, kPageTop + 2820, 10200, 810, page);
    Place(imgcmbDES(s), fr22(s), 150, 300, 9900, 360);
}

void frmAddEvent::LayoutAlarmPanel() {
    // There is one alarm, so its page is a literal. It must stay one less than the panel number
    // given to PlaceTimeFrame, which works out its page itself; otherwise the time frame and the
    // alarm boxes would land on different pages.
    const int page = 8;
    PlaceTimeFrame(9, txtALARMSTTIME, cmbALARMDUR, cmdALARMENABLE);
    // In both frame arrays element 1 is the start row and element 2 the end row, 960 lower.
    Place(fr24(1), tabDEVICE, 240, kPageTop + 1860, 3600, 780, page);
    Place(cmbSTALARM, fr24(1), 150, 300, 3300, kRow);
    Place(fr25(1), tabDEVICE, 4020, kPageTop + 1860, 6420, 780, page);
    Place(txtSTALARM, fr25(1), 150, 300, 6120, kRow);
    Place(fr24(2), tabDEVICE, 240, kPageTop + 2820, 3600, 780, page);
    Place(cmbENDALARM, fr24(2), 150, 300, 3300, kRow);
    Place(fr25(2), tabDEVICE, 4020, kPageTop + 2820, 6420, 780, page);
    Place(txtENDALARM, fr25(2), 150, 300, 6120, kRow);
}

void frmAddEvent::LayoutGpiPanel() {
    // Tied to panel 10 below in the same way as the alarm's page to its panel.
    const int page = 9;
    PlaceTimeFrame(10, txtGPISTTIME, cmbGPIDUR, cmdGPIENABLE);
    Place(frGPI1, tabDEVICE, 4020, kPageTop, 4200, 780, page);
    Place(cmbGPI, frGPI1, 150, 300, 3900, kRow);
    Place(frGPI2, tabDEVICE, 240, kPageTop + 1860, 4980, 780, page);
    Place(cmbGPIST, frGPI2, 150, 300, 4680, kRow);
    Place(frGPI3, tabDEVICE, 5460, kPageTop + 1860, 4980, 780, page);
    Place(cmbGPIEND, frGPI3, 150, 300, 4680, kRow);
    frGPI1.SetCaption("GPI Device");
    frGPI2.SetCaption("Start GPI Output");
    frGPI3.SetCaption("End GPI Output");
}

void frmAddEvent::LayoutProcPanel(int s) {
    // Ten panels come before the processing slots, so slots 1 and 2 take panels 11 and 12, the
    // last two pages.
    const int panel = s + 10;
    const int page = panel - 1;
    PlaceTimeFrame(panel, txtPROCSTTIME(s), cmbPROCDUR(s), cmdPROCENABLE(s));
    Place(fr26(s), tabDEVICE, 4020, kPageTop, 4200, 780, page);
    Place(cmbPROC(s), fr26(s), 150, 300, 3900, kRow);
    cmbPROC(s).SetStyle(platform::ComboStyle::DropdownList);
    Place(chkProcDef(s), tabDEVICE, 240, kPageTop + 1860, 2400, kCaption, page);
    Place(chkProcSB(s), tabDEVICE, 2760, kPageTop + 1860, 2880, kCaption, page);

    platform::TabStrip& t = tabPROC(s);
    // Starts at 2760, just under the two check boxes, which sit on the device page itself and so
    // stay in view whichever page of the strip is chosen.
    Place(t, tabDEVICE, 240, kPageTop + 2280, 10200, 4740, page);
    t.SetTabs(3);
    t.SetTabHeight(330);
    Place(chkProcLock(s), t, 240, 540, 4800, kCaption, 0);
    Place(chkProcRes(s), t, 240, 900, 4800, kCaption, 0);
    Place(chkProcGimme(s), t, 240, 1260, 4800, kCaption, 0);
    Place(cmdProcGet(s), t, 240, 1740, 3000, 375, 0);
    Place(cmdProcLoad(s), t, 3360, 1740, 2400, 375, 0);
    Place(pgProc(s), t, 240, 2280, 5520, 240, 0);
    pgProc(s).SetRange(0, 16);   // the answers counted, at most 16 of the 17
    Place(frPreset(s), t, 6240, 480, 3600, 780, 0);
    Place(cmbPreset(s), frPreset(s), 150, 300, 3300, kRow);
    cmbPreset(s).SetStyle(platform::ComboStyle::DropdownList);
    frPreset(s).SetCaption("Preset List");

    // A caption and its value per row: the video settings on "Video", the audio on "Audio".
    struct Row { int caption; EditorArray<platform::Label>* value; };
    // Puts each caption beside its value, 345 apart in list order. A frame of 1680 holds four
    // rows, the last ending at 330 + 3 * 345 + 255 = 1620; a fifth would run over the edge. s is
    // captured, so one call fills the frame of this slot only.
    auto rows = [&](platform::Frame& f, std::initializer_list<Row> list) {
        int i = 0;
        for (const Row& r : list) {
            Place(lblProc(r.caption, s), f, 150, 330 + i * 345, 1800, kCaption);
            Place((*r.value)(s), f, 2040, 330 + i * 345, 2400, kCaption);
            (*r.value)(s).SetBorderStyle(1);
            ++i;
        }
    };
    Place(frProc1(s), t, 240, 480, 4680, 1680, 1);
    // The numbers index lblProc. The four lists together use 1 to 16 once each; a number given
    // twice would move the same label again and leave its first row without a caption.
    rows(frProc1(s), {{1, &lblProcVidIn}, {2, &lblProcNR}, {3, &lblProcDD}, {4, &lblProcAGC}});
    Place(frProc2(s), t, 5160, 480, 4680, 1680, 1);
    rows(frProc2(s), {{5, &lblProcLuma}, {6, &lblProcBlack}, {7, &lblProcChroma}, {8, &lblProcHue}});
    // Same position as frProc1, which is on page 1 of the strip while this frame is on page 2.
    Place(frProc3(s), t, 240, 480, 4680, 1680, 2);
    rows(frProc3(s), {{9, &lblProcA1SRC}, {10, &lblProcA2SRC}, {11, &lblProcA1DLY}, {12, &lblProcA2DLY}});
    Place(frProc4(s), t, 5160, 480, 4680, 1680, 2);
    // Channel 1 right and left, then channel 2 right and left, each caption beside its value.
    rows(frProc4(s), {{13, &lblProcAudGain1R}, {15, &lblProcAudGain1L}, {14, &lblProcAudGain2R}, {16, &lblProcAudGain2L}});
}

}  // namespace qvx
