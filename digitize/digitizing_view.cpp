#include "digitize/digitizing_view.h"

#include <algorithm>
#include <cstdlib>

#include "core/device_link_protocol.h"
#include "devices/deck/vtr_panel_blocks.h"
#include "devices/deck/vtr_panels.h"
#include "devices/device_link_subsystem.h"
#include "devices/link/device_link.h"
#include "devices/link/device_roles.h"
#include "digitize/digitizing.h"
#include "forms/forms_pictures.h"
#include "server_link/id_utilities.h"
#include "station/main_window.h"
#include "station/station.h"
#include "station/station_roles.h"

namespace qvx {

namespace {

using namespace panel_colour;
using platform::Rgb;

const PanelTitleGeometry kTitle{315, 2130, 30, 30, 645};
constexpr int kClientWidth = 6090;
constexpr int kClientHeight = 7380;

const std::vector<std::string> kHeaders = {"",     "ID",     "Description", "Start TC", "End TC", "Duration", "Kill Date",
                                           "Agency", "Type", "Status",      "Tape #",   "Store Room", "Bin"};
const std::vector<int> kWidths = {250, 2000, 2000, 1000, 1000, 1000, 1000, 1000, 1000, 0, 1000, 1000, 1000};

}  // namespace

frmVTRDIG::frmVTRDIG(Station& station, Digitizing& digitizing)
    : PanelWindow(station, ViewKindId::DigitizingView, "frmVTRDIG", kClientWidth, kClientHeight, kPanelBack),
      list(*this, station.loop(), *this, seg_col::kDigitizeColumns),
      timeStart(station.loop(), 1),
      timeWARNING(station.loop(), 500),
      dig_(digitizing) {
    run_ = std::make_unique<DigitizeRun>(station.loop(), digitizing, *this, *this);
    StylePanelTitleBar(TitleBar());
    WirePanelTitleBar(*this, TitleBar(), [this] { imgSIZE_Click(); }, [this] { imgSIZE_Click(); });
    imgSIZE.OnClick = [this] { imgSIZE_Click(); };
    OnQueryUnload = [this](int& cancel, platform::UnloadMode) { QueryUnload(cancel); };
    timeStart.OnTimer = [this] { timeStart_Timer(); };
    timeWARNING.OnTimer = [this] { timeWARNING_Timer(); };

    for (platform::Label* l : {&lblVTRCap, &lblMarkInCap, &lblMarkOutCap, &lblIDCap, &lblDesCap, &lblStatusCap, &lblDIG,
                               &lbl169, &lbl43, &lblVIRT})
        StylePanelText(*l, 8, kCaptionGrey, true);
    for (platform::Label* l : {&lblVTR, &lblMarkIn, &lblMarkOut, &lblID, &lblDes, &lblSTATUS, &lblCUETIME})
        StylePanelText(*l, 8, kValueText, true);
    StylePanelText(lblWARNING, 9, Rgb(255, 64, 64), true);
    StyleTimecodeWindow(shTCBack, lblTC);
    for (int i = 1; i <= 4; ++i) lblTC(i).SetFontSize(14);
    for (int i = 0; i <= 1; ++i) StylePanelText(lblDIGTC(i), 8, kCaptionGrey, true);
    lblDIGTC(0).SetCaption("Use VTR Time Code (DF)");
    lblDIGTC(1).SetCaption("Use VTR Time Code (NDF)");
    const char* pills[] = {"Route", "Digitize", "Done"};
    for (int i = 0; i <= 2; ++i) {
        StyleUnitPill(imgVTRPill(i), lblVTRPill(i), 120 + i * 1440, 2790, 330, 60);
        lblVTRPill(i).SetCaption(pills[i]);
        imgVTRPill(i).OnClick = [this, i] { Pill_Click(i); };
        lblVTRPill(i).OnClick = [this, i] { Pill_Click(i); };
    }
    cmbSV.SetStyle(platform::ComboStyle::DropdownList);
    cmbSV.OnClick = [this] { cmbSV_Click(); };
    cmbSV.OnKeyPress = [this](int& key) {
        HiddenKeyPress(key);
        key = 0;
    };
    chk169.OnClick = [this] { chk169_Click(); };
    chk43.OnClick = [this] { chk43_Click(); };
    lbl169.OnClick = [this] {
        chk169.SetValue(1);
        chk169_Click();
    };
    lbl43.OnClick = [this] {
        chk43.SetValue(1);
        chk43_Click();
    };
    for (int i = 0; i <= 1; ++i) chkTC(i).OnClick = [this, i] { chkTC_Click(i); };
    for (platform::CheckBox* c : {&chk169, &chk43, &chkTC(0), &chkTC(1)}) {
        c->SetCaption("");
        c->SetBackColor(kPanelBack);
    }

    // The soft menu.
    StylePanelText(list.lblMenu(0), 7, kCaptionGrey, true);
    for (int k = 1; k <= 6; ++k) {
        platform::Shape& s = list.btMenu(k);
        s.SetShape(platform::ShapeKind::RoundedRectangle);
        s.SetFilled(true);
        s.SetFillColor(Rgb(70, 74, 82));
        s.SetBorderColor(Rgb(10, 10, 10));
        StylePanelText(list.lblMenu(k), 7.5, platform::kWhite, true, platform::Alignment::Center);
        list.lblMenu(k).SetMousePointer(platform::kPointerHand);
        s.OnClick = [this, k] { btMenu_Click(k); };
        list.lblMenu(k).OnClick = [this, k] { btMenu_Click(k); };
    }
    list.Grid.OnKeyDown = [this](int& key, int shift) { Grid_KeyDown(key, shift); };
    list.Grid.OnKeyPress = [this](int& key) { Grid_KeyPress(key); };
    list.Grid.OnMouseDown = [this](int button, int, int, int) { Grid_MouseDown(button); };
    list.Grid.OnDblClick = [this] { Grid_DblClick(); };
    list.Grid.OnGotFocus = [this] { list.Grid.SetBackColorSel(platform::kHighlight); };
    list.Grid.OnLostFocus = [this] { list.Grid.SetBackColorSel(Rgb(128, 128, 128)); };
    for (platform::Label* l : {&lblID, &lblDes, &lblVTR}) l->OnClick = [this] { list.txtHIDE.SetFocus(); };
    OnClick = [this] { list.txtHIDE.SetFocus(); };
    Layout();
}

frmVTRDIG::~frmVTRDIG() {
    if (DeviceLink* l = dig_.Link()) l->Events().UnsubscribeAll(*this);
}

PanelTitleBar frmVTRDIG::TitleBar() { return {picFORM, imgFORM, lblFORM, imgSIZE, imgSIZE, imgEXIT}; }

int frmVTRDIG::Channel() const {
    const int v = Slot();
    return v >= 1 && v <= kDigitizingSlots ? dig_.DigitizeViewChannel[static_cast<size_t>(v)] : 1;
}

int frmVTRDIG::Deck() const { return st_.views().Selection(ViewKindId::DigitizingView, Slot()); }

int frmVTRDIG::MenuPage() const {
    const int v = Slot();
    return v >= 1 && v <= kDigitizingSlots ? dig_.DigitizeMenuPage[static_cast<size_t>(v)] : 1;
}

VideoStandard frmVTRDIG::Standard() const { return dig_.Standard(); }

std::string frmVTRDIG::VtrLabel(int vtr) const { return dig_.Deck(vtr).label; }

void frmVTRDIG::Layout() {
    const int w = Width();
    LayoutPanelTitleBar(TitleBar(), kTitle, w, Height());
    imgSIZE.SetPicture(w >= kListWideThreshold ? platform::kPicArrowLeft : platform::kPicArrowRight);
    lblFORM.Move(120, 30, std::max(0, w - 2130), 270);
    lblVTRCap.Move(120, 450, 500, 240);
    lblVTR.Move(650, 450, 2300, 240);
    shTCBack.Move(3150, 360, 2820, 480);
    for (int i = 1; i <= 4; ++i) lblTC(i).Move(3330 + (i - 1) * 630, 390, 630, 420);
    lblMarkInCap.Move(120, 900, 900, 240);
    lblMarkIn.Move(1050, 900, 1300, 240);
    lblMarkOutCap.Move(2700, 900, 1000, 240);
    lblMarkOut.Move(3750, 900, 1300, 240);
    lblIDCap.Move(120, 1170, 900, 240);
    lblID.Move(1050, 1170, std::max(0, w - 1170), 240);
    lblDesCap.Move(120, 1410, 1100, 240);
    lblDes.Move(1250, 1410, std::max(0, w - 1370), 240);
    lblStatusCap.Move(120, 1650, 800, 240);
    lblSTATUS.Move(900, 1650, std::max(0, w - 1020), 240);
    lblCUETIME.Move(120, 1890, 3000, 240);
    lblWARNING.Move(3300, 1890, 2600, 240);
    lblDIG.Move(120, 2190, 1600, 240);
    cmbSV.Move(1750, 2130, 2200, 315);
    chk169.Move(4150, 2175, 220, 220);
    lbl169.Move(4400, 2190, 500, 240);
    chk43.Move(5000, 2175, 220, 220);
    lbl43.Move(5250, 2190, 500, 240);
    chkTC(0).Move(120, 2505, 220, 220);
    lblDIGTC(0).Move(370, 2520, 2600, 240);
    chkTC(1).Move(3050, 2505, 220, 220);
    lblDIGTC(1).Move(3300, 2520, 2700, 240);
    lblVIRT.Move(4500, 2850, 1500, 240);
    list.Place(90, 3150, std::max(0, w - 210), 3165);
    list.lblMenu(0).Move(90, 6390, 3000, 210);
    for (int k = 1; k <= 6; ++k) {
        const int left = 90 + (k - 1) * 990;
        list.btMenu(k).Move(left, 6660, 945, 420);
        list.lblMenu(k).Move(left, 6750, 945, 240);
    }
}

// --- Loading and start-up --------------------------------------------------------------------------------

void frmVTRDIG::Form_Load() {
    lblFORM.SetCaption("VTR Digitizing");
    const Settings& s = st_.settings();
    if (!s.general.FontNames[1].empty()) {
        for (platform::Label* l : {&lblID, &lblDes}) {
            platform::Font f = l->Font();
            f.name = s.general.FontNames[1];
            if (s.general.FontSizes[1] > 0) f.size = s.general.FontSizes[1];
            f.bold = s.general.FontBold[1];
            f.italic = s.general.FontItalic[1];
            l->SetFont(f);
        }
    }
    switch (s.general.DigitizeTimecodeMode) {
        case 0: chkTC(0).SetValue(0), chkTC(1).SetValue(0); break;
        case 1: chkTC(0).SetValue(1), chkTC(1).SetValue(0); break;
        case 2: chkTC(0).SetValue(0), chkTC(1).SetValue(1); break;
        default: break;
    }
    chk43.SetValue(1);
    for (int i = 1; i <= 4; ++i) lblTC(i).SetCaption(i < 3 ? "00:" : i == 3 ? "00;" : "00");
    timeStart.SetEnabled(true);
    timeWARNING.SetEnabled(true);
}

void frmVTRDIG::timeStart_Timer() {
    timeStart.SetEnabled(false);
    const int n = Slot();
    if (n < 1 || n > kDigitizingSlots) return;
    dig_.DigitizeMenuPage[static_cast<size_t>(n)] = 1;
    RunDigitizeMenuCommand(1);
    list.SetUp(kHeaders, kWidths);
    int vtr = Deck();
    if (vtr < 1) {
        vtr = 1;
        st_.views().SetSelection(ViewKindId::DigitizingView, n, 1);
    }
    SelectVtr(vtr);
    cmbSV.Clear();
    for (int c = 1; c <= 96; ++c) cmbSV.AddItem(st_.settings().channels.ChannelLabel[static_cast<size_t>(c)]);
    cmbSV.SetListIndex(0);
    dig_.DigitizeViewChannel[static_cast<size_t>(n)] = 1;
    ViewHandOver& h = st_.views().handover();
    const VideoStandard std = Standard();
    if (TimecodeToFrames(std, DigTrim(h.DigitizeMarkOut.Text())) > TimecodeToFrames(std, DigTrim(h.DigitizeMarkIn.Text()))) {
        lblMarkIn.SetCaption(h.DigitizeMarkIn.Text());
        lblMarkOut.SetCaption(h.DigitizeMarkOut.Text());
        const DigitizeChannelFacts cf = dig_.Channel(Channel());
        std::string& next = dig_.DigitizeNextID[static_cast<size_t>(n)];
        next = IncrementID(next, cf.max_id_length);
        AddDigitizeRow(next);
        // The list holds a row nobody saved yet.
        modified_ = true;
    }
    started_ = true;
}

void frmVTRDIG::Form_Activate() {
    ShowTitleActive(true);
    if (Deck() >= 1) {
        st_.views().handover().SearchKnobPanel = 0;
        if (ActiveDeviceSelection* a = st_.roles().Find<ActiveDeviceSelection>()) a->SelectActiveDevice(2, Deck());
    }
}

void frmVTRDIG::Form_Deactivate() {
    ShowTitleActive(false);
    ReleaseSearchKnob();
}

void frmVTRDIG::SelectVtr(int vtr) {
    const int n = Slot();
    st_.views().SetSelection(ViewKindId::DigitizingView, n, static_cast<int16_t>(vtr));
    lblVTR.SetCaption(VtrLabel(vtr));
    st_.views().handover().SearchKnobPanel = 0;
    if (ActiveDeviceSelection* a = st_.roles().Find<ActiveDeviceSelection>()) a->SelectActiveDevice(2, vtr);
    if (DeviceLink* l = dig_.Link()) {
        if (watched_vtr_ > 0) l->Events().Unsubscribe(kDeviceKindVtr, watched_vtr_, *this);
        l->Events().Subscribe(kDeviceKindVtr, vtr, *this);
        watched_vtr_ = vtr;
    }
    ShowDeckTime(vtr);
}

void frmVTRDIG::DeviceChanged(int kind, int device, DeviceChange what) {
    if (kind != kDeviceKindVtr || device != Deck()) return;
    if (Names(what, DeviceChange::Timecode)) ShowDeckTime(device);
}

void frmVTRDIG::ShowDeckTime(int vtr) {
    const std::string tc = dig_.Deck(vtr).timecode;
    if (tc.size() < 11) return;
    lblTC(1).SetCaption(tc.substr(0, 2) + ":");
    lblTC(2).SetCaption(tc.substr(3, 2) + ":");
    lblTC(3).SetCaption(tc.substr(6, 2) + ";");
    lblTC(4).SetCaption(tc.substr(9, 2));
}

// --- Choices ------------------------------------------------------------------------------------------------

void frmVTRDIG::cmbSV_Click() {
    const int n = Slot();
    const int p = cmbSV.ListIndex();
    if (n < 1 || n > kDigitizingSlots || p < 0) return;
    dig_.DigitizeViewChannel[static_cast<size_t>(n)] = p + 1;
    const bool wide = dig_.Channel(p + 1).wide;
    chk169.SetValue(wide ? 1 : 0);
    chk43.SetValue(wide ? 0 : 1);
    list.txtHIDE.SetFocus();
}

void frmVTRDIG::chk169_Click() { chk43.SetValue(chk169.Value() == 1 ? 0 : 1); }
void frmVTRDIG::chk43_Click() { chk169.SetValue(chk43.Value() == 1 ? 0 : 1); }

void frmVTRDIG::chkTC_Click(int i) {
    if (chkTC(i).Value() == 1) chkTC(1 - i).SetValue(0);
}

void frmVTRDIG::imgSIZE_Click() { list.ToggleWidth(); }

void frmVTRDIG::Pill_Click(int pill) {
    imgVTRPill(pill).SetPicture(platform::kPicPillGreen);
    list.PillPressed(pill);
}

void frmVTRDIG::btMenu_Click(int button) { list.MenuPressed(button); }

void frmVTRDIG::RunningChanged(bool running) {
    lblVTRPill(1).SetCaption(running ? "Stop All" : "Digitize");
    cmbSV.SetEnabled(!running);
    chkTC(0).SetEnabled(!running);
    chkTC(1).SetEnabled(!running);
}

// --- Pills -------------------------------------------------------------------------------------------------

void frmVTRDIG::RunPill(int pill) {
    if (pill >= 0 && pill <= 2) imgVTRPill(pill).SetPicture(platform::kPicPillOff);
    switch (pill) {
        case 0: Route(); break;
        case 1: DigitizeOrStop(); break;
        case 2: Unload(); break;
        default: break;
    }
}

bool frmVTRDIG::AskRoute(int channel, bool protect) {
    platform::Services& sv = st_.services();
    const DigitizeDeckFacts deck = dig_.Deck(Deck());
    const DigitizeChannelFacts cf = dig_.Channel(channel);
    const std::string q = "Would you like to send a command to the router to route " + deck.label + " to " +
                          cf.label + (protect ? " (Protect Server)?" : "?");
    if (sv.MsgBox(q, platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, "Send Router Command?", 2) !=
        platform::MsgAnswer::Yes)
        return false;
    if (cf.destination_router != deck.source_router) {
        sv.MsgBox("A router command cannot be sent because the source and destination are not on the same router.  "
                  "Please check your configurations.",
                  platform::MsgButtons::OK, platform::MsgIcon::Exclamation, "Router Error");
        return true;
    }
    if (DeviceLinkSubsystem* d = dig_.DeviceLinkPart())
        (void)d->TakeFromLists(cf.destination_router, deck.source_input, cf.destination_output);
    return true;
}

void frmVTRDIG::Route() {
    if (!st_.privileges().MayProceed(kOperator)) return;
    const int ch = Channel();
    // The partner is asked whatever the answer for the recording channel.
    (void)AskRoute(ch, false);
    const int p = run_->ProtectTakingPart(ch);
    if (p > 0) (void)AskRoute(p, true);
}

bool frmVTRDIG::CheckDigitizeRow(int row) {
    const DigitizeChannelFacts cf = dig_.Channel(Channel());
    const RowCells cells{Cell(row, seg_col::kId), Cell(row, seg_col::kSom), Cell(row, seg_col::kEom),
                         Cell(row, seg_col::kDuration), Cell(row, seg_col::kDescription)};
    const RowCheck r = CheckDigitizeRowCells(cells, dig_.Deck(Deck()).preroll, Standard(), !cf.unicode);
    if (r == RowCheck::Good) return true;
    st_.services().MsgBox(RowCheckMessage(r, cells.id), platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                          "Warning!");
    return false;
}

void frmVTRDIG::DigitizeOrStop() {
    platform::Services& sv = st_.services();
    const int ch = Channel();
    if (run_->Running()) {
        if (!st_.privileges().MayProceed(kOperator)) return;
        if (sv.MsgBox("Are you sure you want to stop this digitizing session?", platform::MsgButtons::YesNo,
                      platform::MsgIcon::Exclamation, "Warning!", 2) != platform::MsgAnswer::Yes)
            return;
        run_->StopAll(true);
        return;
    }
    if (!st_.privileges().MayProceed(kOperator)) return;
    if (!st_.link().CheckChannelCommand(ch, false, true, true, false, false)) return;
    std::string total(kEmptyTimecode);
    bool any = false;
    for (int r = 1; r < RowCount(); ++r) {
        if (CellNumber(Cell(r, seg_col::kSelected)) != 1) continue;
        if (!CheckDigitizeRow(r)) return;
        any = true;
        total = CalcTimecode(Standard(), total, DigTrim(Cell(r, seg_col::kDuration)), TimecodeOp::Add);
    }
    if (!any) {
        sv.MsgBox("There are no valid ID's selected for digitizing.", platform::MsgButtons::OK,
                  platform::MsgIcon::Exclamation, "Warning!");
        return;
    }
    const int p = run_->ProtectTakingPart(ch);
    for (int c : {ch, p}) {
        if (c <= 0) continue;
        const std::string left = dig_.Channel(c).remaining;
        if (StorageShort(left, total, Standard())) {
            sv.MsgBox("There is not enough storage space to digitize all the selected ID's. " + left,
                      platform::MsgButtons::OK, platform::MsgIcon::Exclamation, "Warning!");
            return;
        }
    }
    if (!st_.link().ConfirmInterruptChannel(ch)) return;
    if (sv.MsgBox("Digitizing is ready to start.  Please verify the server selected is available.  Press \"Yes\" to "
                  "start digitizing.",
                  platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, "Warning!", 2) != platform::MsgAnswer::Yes)
        return;
    run_->Start();
}

void frmVTRDIG::timeWARNING_Timer() {
    const DigitizeDeckFacts d = dig_.Deck(Deck());
    bool warning = false;
    if (d.cassette_out) lblWARNING.SetCaption("NO-TAPE"), warning = true;
    if (d.local) lblWARNING.SetCaption("LOCAL"), warning = true;
    if (DigTrim(d.timecode).empty()) lblWARNING.SetCaption("NO COMMUNICATION"), warning = true;
    if (warning) lblWARNING.SetVisible(!lblWARNING.Visible());
    else if (lblWARNING.Visible()) lblWARNING.SetVisible(false);
}

// --- Soft menu ------------------------------------------------------------------------------------------------

void frmVTRDIG::RunMenuButton(int button) { RunDigitizeMenuCommand(button); }

void frmVTRDIG::PaintVtrWindow() {
    const int s = vtr_list_start_;
    auto& m = list.lblMenu;
    if (s <= 1) {
        for (int k = 2; k <= 5; ++k) m(k).SetCaption(VtrLabel(k - 1));
        m(6).SetCaption(">>");
    } else if (s >= 12) {
        m(2).SetCaption("<<");
        for (int k = 3; k <= 6; ++k) m(k).SetCaption(VtrLabel(10 + k));
    } else {
        m(2).SetCaption("<<");
        for (int k = 3; k <= 5; ++k) m(k).SetCaption(VtrLabel(s + k - 2));
        m(6).SetCaption(">>");
    }
}

void frmVTRDIG::PaintMenu() {
    static const char* const pages[7][7] = {
        {},
        {"Main Menu", "Main", "VTR", "Mark", "Split", "File", "Caption"},
        {"VTR Menu", "Main", "", "", "", "", ""},
        {"Mark Menu", "Main", "In", "Out", "Add", "Update", "Fast Cue"},
        {"Split Menu", "Main", "", "", "", "", ""},
        {"File Menu", "Main", "Open", "Save", "Clear", "Open TXT", "Open ZTA"},
        {"Caption Menu", "Main", "View", "Open", "", "", ""},
    };
    const int page = MenuPage();
    if (page < 1 || page > 6) return;
    for (int k = 0; k <= 6; ++k) list.lblMenu(k).SetCaption(pages[page][k]);
    if (page == 2) PaintVtrWindow();
}

void frmVTRDIG::RunDigitizeMenuCommand(int button) {
    const int n = Slot();
    if (n < 1 || n > kDigitizingSlots || button < 1 || button > 6) return;
    int& page = dig_.DigitizeMenuPage[static_cast<size_t>(n)];
    if (page < 1 || page > 6) return;
    if (button == 1) {
        page = 1;
        PaintMenu();
        return;
    }
    const VideoStandard std = Standard();
    const auto mark_check = [&] {
        if (TimecodeToFrames(std, DigTrim(lblMarkOut.Caption())) < TimecodeToFrames(std, DigTrim(lblMarkIn.Caption()))) {
            st_.services().MsgBox("Bad timecode.  Please check your Mark In and Out points.", platform::MsgButtons::OK,
                                  platform::MsgIcon::Exclamation, "Warning!");
            return false;
        }
        return true;
    };
    switch (page) {
        case 1:
            if (button == 2) vtr_list_start_ = 1;
            page = button;
            PaintMenu();
            return;
        case 2: {
            int& s = vtr_list_start_;
            if (button == 2) {
                if (s == 1) SelectVtr(1);
                s = std::max(1, s - 1);
            } else if (button >= 3 && button <= 5) {
                SelectVtr(s + button - 2);
            } else if (button == 6) {
                if (s == 12) SelectVtr(16);
                s = std::min(12, s + 1);
            }
            PaintVtrWindow();
            return;
        }
        case 3: {
            const std::string tc = dig_.Deck(Deck()).timecode;
            if (button == 2) lblMarkIn.SetCaption(tc);
            if (button == 3) lblMarkOut.SetCaption(tc);
            if (button == 4 && mark_check()) {
                modified_ = true;
                std::string& next = dig_.DigitizeNextID[static_cast<size_t>(n)];
                next = IncrementID(next, dig_.Channel(Channel()).max_id_length);
                AddDigitizeRow(next);
            }
            if (button == 5 && mark_check()) {
                modified_ = true;
                const int r = list.Grid.Row();
                if (!DigTrim(Cell(r, seg_col::kSom)).empty()) {
                    SetCell(r, seg_col::kSom, lblMarkIn.Caption());
                    SetCell(r, seg_col::kEom, lblMarkOut.Caption());
                    SetCell(r, seg_col::kDuration,
                            CalcTimecode(std, lblMarkOut.Caption(), lblMarkIn.Caption(), TimecodeOp::Subtract));
                }
            }
            if (button == 6)
                if (DeckFastCue* cue = st_.roles().Find<DeckFastCue>()) cue->OpenDeckFastCue(Deck());
            return;
        }
        case 5:
            if (button == 4) {
                modified_ = false;
                lblID.SetCaption("");
                lblDes.SetCaption("");
                lblMarkIn.SetCaption(std::string(kEmptyTimecode));
                lblMarkOut.SetCaption(std::string(kEmptyTimecode));
                for (int i = 1; i <= 4; ++i) lblTC(i).SetCaption(i < 3 ? "00:" : i == 3 ? "00;" : "00");
                list.SetUp(kHeaders, kWidths);
                return;
            }
            if (DigitizeListFiles* files = st_.roles().Find<DigitizeListFiles>()) {
                if (button == 2) files->OpenDigitizeList(n, false);
                if (button == 3 && files->SaveDigitizeList(n)) modified_ = false;
                if (button == 5 || button == 6) files->OpenDigitizeList(n, true);
            }
            return;
        default: return;
    }
}

// --- Rows ------------------------------------------------------------------------------------------------

std::string frmVTRDIG::KillDateForNewRow() const {
    if (!DigTrim(dig_.LastKillDate).empty()) return dig_.LastKillDate;
    return ShortDateText(KillDatePlusOneMonth(st_.loop().clock().LocalNow().ToDate()));
}

std::vector<std::string> frmVTRDIG::NewRowCells(const std::string& id) const {
    const std::string u = CalcTimecode(Standard(), lblMarkOut.Caption(), lblMarkIn.Caption(), TimecodeOp::Subtract);
    return {"1", id, lblDes.Caption(), lblMarkIn.Caption(), lblMarkOut.Caption(), u, KillDateForNewRow(), "", "",
            "0", "", "", ""};
}

void frmVTRDIG::AddDigitizeRow(const std::string& id) { list.AddRowSorted(NewRowCells(id), id); }

void frmVTRDIG::HiddenKeyPress(int& key) {
    const int n = Slot();
    const std::string tc = dig_.Deck(Deck()).timecode;
    if (key == 'm' || key == 'M') lblMarkIn.SetCaption(tc);
    if (key == '<' || key == ',') lblMarkOut.SetCaption(tc);
    if (key == ' ' && n >= 1 && n <= kDigitizingSlots) {
        const VideoStandard std = Standard();
        if (TimecodeToFrames(std, DigTrim(lblMarkOut.Caption())) < TimecodeToFrames(std, DigTrim(lblMarkIn.Caption()))) {
            st_.services().MsgBox("Bad timecode.  Please check your Mark In and Out points.", platform::MsgButtons::OK,
                                  platform::MsgIcon::Exclamation, "Warning!");
        } else {
            modified_ = true;
            std::string& next = dig_.DigitizeNextID[static_cast<size_t>(n)];
            next = IncrementID(next, dig_.Channel(Channel()).max_id_length);
            AddDigitizeRow(next);
        }
    }
    key = 0;
}

void frmVTRDIG::Grid_KeyDown(int& key, int) {
    modified_ = true;
    if (key == 46 && list.Grid.Col() <= 2) SetCell(list.Grid.Row(), list.Grid.Col(), "");
}

void frmVTRDIG::Grid_KeyPress(int& key) {
    int k = key;
    key = 0;   // the grid never edits a cell itself
    const DigitizeChannelFacts cf = dig_.Channel(Channel());
    if (!cf.unicode) k = FilterDescriptionKey(k);
    if (k == 0) return;
    const int r = list.Grid.Row();
    const int c = list.Grid.Col();
    if (r < 1) return;
    if (DigTrim(Cell(r, seg_col::kSom)).empty()) {
        // A row not in use takes a new row's cells first: the row typed into, not row 1.
        const std::vector<std::string> cells = {"1", "", "", std::string(kEmptyTimecode), std::string(kEmptyTimecode),
                                                std::string(kEmptyTimecode), dig_.LastKillDate, "", "", "0", "", "", ""};
        for (int i = 0; i < seg_col::kDigitizeColumns; ++i) SetCell(r, i, cells[static_cast<size_t>(i)]);
        list.SyncChecks();
    }
    if (c >= 3) {
        Grid_DblClick();
        return;
    }
    const int n = Slot();
    const bool upper = st_.settings().general.IDUpperCase;
    std::string text = Cell(r, c);
    if (k == 8) {
        if (!text.empty()) {
            text.pop_back();
            SetCell(r, c, text);
            cell_replace_ = false;
        }
        return;
    }
    const auto show_id = [&](const std::string& id) {
        if (n >= 1 && n <= kDigitizingSlots) dig_.DigitizeNextID[static_cast<size_t>(n)] = id;
        lblID.SetCaption(id);
        lblDes.SetCaption(Cell(r, seg_col::kDescription));
    };
    if (cell_replace_) {
        const std::string one(1, static_cast<char>(UpperCaseIDKey(k, upper)));
        SetCell(r, c, one);
        if (c == seg_col::kId) show_id(one);
        cell_replace_ = false;
        return;
    }
    if (c == seg_col::kId) {
        if (static_cast<int>(DigTrim(text).size()) >= cf.max_id_length) return;
        text += static_cast<char>(UpperCaseIDKey(k, upper));
        SetCell(r, c, text);
        show_id(text);
    } else if (c == seg_col::kDescription) {
        if (static_cast<int>(DigTrim(text).size()) >= cf.max_description_length) return;
        SetCell(r, c, text + static_cast<char>(k));
    }
}

void frmVTRDIG::Grid_MouseDown(int button) {
    // A press on the list takes the keyboard there, so that what is typed next goes to the cell.
    list.Grid.SetFocus();
    list.Grid.SetRowSel(list.Grid.Row());
    if (button == platform::kRightButton) {
        dig_.DigitizePopupView = Slot();
        PopupMenu(st_.main_window().menuVTRPop);
    }
    cell_replace_ = true;
}

void frmVTRDIG::Grid_DblClick() {
    const int r = list.Grid.Row();
    if (DigTrim(Cell(r, seg_col::kSom)).empty()) return;
    OpenSegmentInfo();
}

void frmVTRDIG::OpenSegmentInfo() {
    if (SegmentInfoDialog* d = st_.roles().Find<SegmentInfoDialog>())
        d->ShowSegmentInfo(true, Slot(), list.Grid.Row(), list.Grid.Col(), dig_.Channel(cmbSV.ListIndex() + 1).domain);
}

void frmVTRDIG::SetUpDigitizeGrid() { list.SetUp(kHeaders, kWidths); }

void frmVTRDIG::SegmentInfoAccepted(const std::string& id, const std::string& description,
                                    const std::string& kill_date) {
    const int n = Slot();
    if (n >= 1 && n <= kDigitizingSlots) dig_.DigitizeNextID[static_cast<size_t>(n)] = id;
    lblID.SetCaption(id);
    lblDes.SetCaption(description);
    dig_.LastKillDate = kill_date;
    // The row changed: a close or an open asks to save it.
    modified_ = true;
    list.SyncChecks();
}

// --- The grid's pop-up menu ------------------------------------------------------------------------------

bool frmVTRDIG::DeckGuard() {
    const DigitizeDeckFacts d = dig_.Deck(Deck());
    if (d.recording || d.key_locked) return false;
    return st_.privileges().MayProceed(kOperator);
}

void frmVTRDIG::PopupAddBlank() {
    const std::string z(kEmptyTimecode);
    const std::string line = "1\t\t\t" + z + "\t" + z + "\t" + z + "\t" + dig_.LastKillDate + "\t\t\t0\t\t\t";
    list.Grid.AddItem(line, std::max(1, list.Grid.Row()));
    list.SyncChecks();
}

void frmVTRDIG::PopupPlayPause() {
    if (!DeckGuard()) return;
    const int d = Deck();
    if (!dig_.Deck(d).playing) {
        dig_.SendDeckCommand(d, vtr_block::kPlay, 0);
        return;
    }
    // A playing deck pauses at speed 0 in the knob mode of the tape-deck view numbered like the
    // deck (shuttle when none is set, which it then becomes). The views are numbered 1..8: decks
    // 9..16 have no such entry and pause in shuttle.
    int mode = kVtrKnobShuttle;
    DeviceLinkSubsystem* link = dig_.DeviceLinkPart();
    if (link && d >= 0 && d <= kDeviceViewSlots) {
        int16_t& entry = link->vtr_panels().VTRViewKnobMode[static_cast<size_t>(d)];
        if (entry == 0) entry = kVtrKnobShuttle;
        mode = entry;
    }
    const std::string_view block = mode == kVtrKnobJog   ? vtr_block::kJogStill
                                   : mode == kVtrKnobVar ? vtr_block::kVarStill
                                                         : vtr_block::kShuttleStill;
    dig_.SendDeckCommand(d, block, 0);
}

void frmVTRDIG::PopupGoto(bool out) {
    if (!DeckGuard()) return;
    const std::string t = Cell(list.Grid.Row(), out ? seg_col::kEom : seg_col::kSom);
    if (DigTrim(t).empty()) return;
    dig_.SendDeckCommand(Deck(), DeckCueBlock(t), 0);
}

void frmVTRDIG::PopupMark(bool out) {
    const int r = list.Grid.Row();
    const VideoStandard std = Standard();
    const std::string deck_tc = dig_.Deck(Deck()).timecode;
    // A deck without a time code gives nothing to take: the row keeps its points (never an empty
    // start, which would take the row out of the list).
    if (DigTrim(deck_tc).size() != 11) return;
    const FrameCount n = TimecodeToFrames(std, DigTrim(deck_tc));
    if (!out && TimecodeToFrames(std, DigTrim(Cell(r, seg_col::kEom))) < n) {
        st_.services().MsgBox("Bad timecode.  Please check your Mark In and Out points.", platform::MsgButtons::OK,
                              platform::MsgIcon::Exclamation, "Warning!");
        return;
    }
    if (out && n < TimecodeToFrames(std, DigTrim(Cell(r, seg_col::kSom)))) {
        st_.services().MsgBox("Bad timecode.  Please check your Mark In and Out points.", platform::MsgButtons::OK,
                              platform::MsgIcon::Exclamation, "Warning!");
        return;
    }
    if (DigTrim(Cell(r, seg_col::kSom)).empty()) return;
    SetCell(r, out ? seg_col::kEom : seg_col::kSom, deck_tc);
    SetCell(r, seg_col::kDuration, CalcTimecode(std, Cell(r, seg_col::kEom), Cell(r, seg_col::kSom), TimecodeOp::Subtract));
    modified_ = true;
}

void frmVTRDIG::PopupDelete() {
    const int r = list.Grid.Row();
    if (DigTrim(Cell(r, seg_col::kSom)).empty()) return;
    if (list.Grid.Rows() > 2) {
        list.Grid.RemoveItem(r);
        modified_ = true;
    } else {
        for (int c = 0; c < seg_col::kDigitizeColumns; ++c) SetCell(1, c, "");
        modified_ = false;
    }
    list.SyncChecks();
}

// --- Closing ----------------------------------------------------------------------------------------------

void frmVTRDIG::QueryUnload(int& cancel) {
    if (!modified_) return;
    const platform::MsgAnswer a =
        st_.services().MsgBox("Would you like to save this digitize session as a virtual subclip file?  (" +
                                  lblVTR.Caption() + ")",
                              platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, "Warning!", 2);
    if (a == platform::MsgAnswer::Yes) {
        DigitizeListFiles* files = st_.roles().Find<DigitizeListFiles>();
        if (!files || !files->SaveDigitizeList(Slot())) {
            // Not saved (cancelled, failed, or no list files yet): the list stays with its view.
            if (!files)
                st_.services().MsgBox("The digitize list could not be saved.", platform::MsgButtons::OK,
                                      platform::MsgIcon::Exclamation, "Warning!");
            cancel = 1;
            return;
        }
    }
    modified_ = false;
}

void frmVTRDIG::Form_Unload() {
    // A view closed during a run stops it as Stop All does: nothing of it runs on unseen.
    if (run_->Running()) run_->StopAll(true);
    timeWARNING.SetEnabled(false);
    timeStart.SetEnabled(false);
    ReleaseSearchKnob();
    if (DeviceLink* l = dig_.Link()) l->Events().UnsubscribeAll(*this);
    watched_vtr_ = 0;
}

}  // namespace qvx
