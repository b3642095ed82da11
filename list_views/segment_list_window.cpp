#include "list_views/segment_list_window.h"

#include <algorithm>
#include <initializer_list>

#include "device_link/device_roles.h"
#include "forms/forms_pictures.h"
#include "server_link/id_utilities.h"
#include "station/station.h"
#include "text/utf8.h"

namespace qvx {

namespace {

using namespace panel_colour;
using platform::Rgb;

const PanelTitleGeometry kListWindowTitle{315, 2130, 30, 30, 645};
constexpr int kListWindowWidth = 6090;
// The source's time code, four labels in a monospaced face: each as wide as its characters (a
// character advances about 0.6 of the point size; 0.625 leaves no character cut), so that the
// pieces read as one "10:00:00;00" and never "10: 00: 00; 00", centred in their black box.
constexpr int kTimecodePoints = 14;
constexpr int kTimecodeCharTwips = kTimecodePoints * 20 * 5 / 8;
constexpr int kTimecodeBoxLeft = 3150, kTimecodeBoxWidth = 2820;
constexpr int kTimecodeTextTwips = 3 * 3 * kTimecodeCharTwips + 2 * kTimecodeCharTwips;
constexpr const char* kListBadMarks = "Bad timecode.  Please check your Mark In and Out points.";

}  // namespace

SegmentListWindow::SegmentListWindow(Station& station, const SegmentListWindowShape& shape)
    : PanelWindow(station, shape.kind, shape.name, kListWindowWidth, shape.height, kPanelBack),
      lblWARNING(*this, "lblWARNING", shape.warning),
      lblVIRT(*this, "lblVIRT", shape.list_caption),
      list(*this, station.loop(), *this, shape.columns, shape.order),
      timeStart(station.loop(), 1),
      timeWARNING(station.loop(), 500),
      shape_(shape) {
    StylePanelTitleBar(TitleBar());
    WirePanelTitleBar(*this, TitleBar(), [this] { imgSIZE_Click(); }, [this] { imgSIZE_Click(); });
    imgSIZE.OnClick = [this] { imgSIZE_Click(); };
    OnQueryUnload = [this](int& cancel, platform::UnloadMode) { QueryUnload(cancel); };
    // An open view follows the general settings' fonts (FontsChanged); a closed one does not.
    OnUnload = [this, unload = OnUnload](int& cancel) {
        st_.dialogs().RemoveSettingsListener(this);
        if (unload) unload(cancel);
    };
    timeStart.OnTimer = [this] { timeStart_Timer(); };
    timeWARNING.OnTimer = [this] { timeWARNING_Timer(); };

    for (platform::Label* l : {&lblMarkInCap, &lblMarkOutCap, &lblIDCap, &lblDesCap, &lblVIRT})
        StylePanelText(*l, 8, kCaptionGrey, true);
    for (platform::Label* l : std::initializer_list<platform::Label*>{&lblMarkIn, &lblMarkOut, &lblID, &lblDes})
        StylePanelText(*l, 8, kValueText, true);
    StylePanelText(lblWARNING, 9, Rgb(255, 64, 64), true);
    StyleTimecodeWindow(shTCBack, lblTC);
    for (int i = 1; i <= 4; ++i) lblTC(i).SetFontSize(kTimecodePoints);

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
        // A second click soon after the first comes as a double click instead of a click: it is
        // one more press, so that the channel or deck arrows clicked in quick succession move the
        // row on once per click.
        s.OnDblClick = s.OnClick;
        list.lblMenu(k).OnDblClick = list.lblMenu(k).OnClick;
    }
    list.Grid.OnKeyDown = [this](int& key, int shift) { Grid_KeyDown(key, shift); };
    list.Grid.OnKeyPress = [this](int& key) { Grid_KeyPress(key); };
    list.Grid.OnMouseDown = [this](int button, int, int, int) { Grid_MouseDown(button); };
    list.Grid.OnMouseMove = [this](int button, int, int, int) { Grid_MouseMove(button, list.Grid.MouseRow()); };
    list.Grid.OnDblClick = [this] { Grid_DblClick(); };
    list.Grid.OnGotFocus = [this] { list.Grid.SetBackColorSel(platform::kHighlight); };
    list.Grid.OnLostFocus = [this] { list.Grid.SetBackColorSel(Rgb(128, 128, 128)); };
    // The soft menu's page title is no button: a click there gives the keyboard back to the key
    // box, as a click on the labels does.
    for (platform::Label* l : {&lblID, &lblDes, &list.lblMenu(0)}) l->OnClick = [this] { list.txtHIDE.SetFocus(); };
    OnClick = [this] { list.txtHIDE.SetFocus(); };
    // The title bar is no input: a press on it (to drag the window, or on its width arrow) leaves
    // the keyboard with the key box, so that the view's keys go on working after the move.
    picFORM.OnGotFocus = [this] { list.txtHIDE.SetFocus(); };
}

SegmentListWindow::~SegmentListWindow() = default;

void SegmentListWindow::FinishControls() {
    list.BringToFront();
    Layout();
}

PanelTitleBar SegmentListWindow::TitleBar() { return {picFORM, imgFORM, lblFORM, imgSIZE, imgSIZE, imgEXIT}; }

void SegmentListWindow::Warn(const std::string& text) {
    st_.services().MsgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, "Warning!");
}

void SegmentListWindow::Layout() {
    const int w = Width();
    LayoutPanelTitleBar(TitleBar(), kListWindowTitle, w, Height());
    imgSIZE.SetPicture(w >= kListWideThreshold ? platform::kPicArrowLeft : platform::kPicArrowRight);
    lblFORM.Move(120, 30, std::max(0, w - 2130), 270);
    shTCBack.Move(kTimecodeBoxLeft, 360, kTimecodeBoxWidth, 480);
    const int tc_left = kTimecodeBoxLeft + (kTimecodeBoxWidth - kTimecodeTextTwips) / 2;
    for (int i = 1; i <= 4; ++i)
        lblTC(i).Move(tc_left + (i - 1) * 3 * kTimecodeCharTwips, 390, (i < 4 ? 3 : 2) * kTimecodeCharTwips, 420);
    const int marks = shape_.marks_top;
    lblMarkInCap.Move(120, marks, 900, 240);
    lblMarkIn.Move(1050, marks, 1300, 240);
    lblMarkOutCap.Move(2700, marks, 1000, 240);
    lblMarkOut.Move(3750, marks, 1300, 240);
    lblIDCap.Move(120, marks + 270, 900, 240);
    lblID.Move(1050, marks + 270, std::max(0, w - 1170), 240);
    lblDesCap.Move(120, marks + 510, 1100, 240);
    lblDes.Move(1250, marks + 510, std::max(0, w - 1370), 240);
    list.Place(90, shape_.list_top, std::max(0, w - 210), 3165);
    list.lblMenu(0).Move(90, shape_.menu_caption_top, 3000, 210);
    for (int k = 1; k <= 6; ++k) {
        const int left = 90 + (k - 1) * 990;
        list.btMenu(k).Move(left, shape_.menu_button_top, 945, 420);
        list.lblMenu(k).Move(left, shape_.menu_button_top + 90, 945, 240);
    }
    LayoutOwnControls(w);
}

// --- Loading and activation ----------------------------------------------------------------------------------

void SegmentListWindow::Form_Load() {
    lblFORM.SetCaption(shape_.title);
    LoadOwnControls();
    st_.dialogs().AddSettingsListener(this);
    FontsChanged();
    ResetTimecodeLabels();
    timeStart.SetEnabled(true);
    timeWARNING.SetEnabled(true);
}

void SegmentListWindow::FontsChanged() {
    for (platform::Label* l : {&lblID, &lblDes}) l->SetFont(SettingsFont(st_.settings().general, 1, l->Font()));
}

void SegmentListWindow::GeneralSettingsChanged() {
    // A press splits by the durations the settings hold now: the buttons read them too.
    if (Loaded()) PaintMenu();
}

void SegmentListWindow::ResetTimecodeLabels() {
    for (int i = 1; i <= 4; ++i) lblTC(i).SetCaption(i < 3 ? "00:" : i == 3 ? "00;" : "00");
}

void SegmentListWindow::ClearLabels() {
    lblID.SetCaption("");
    lblDes.SetCaption("");
    lblMarkIn.Show(Timecode());
    lblMarkOut.Show(Timecode());
    ResetTimecodeLabels();
}

void SegmentListWindow::MakeSourceActive(int source) {
    st_.views().handover().SearchKnobPanel = 0;
    if (ActiveDeviceSelection* a = st_.roles().Find<ActiveDeviceSelection>())
        a->SelectActiveDevice(shape_.source_device_kind, source);
}

void SegmentListWindow::SelectionChanged() {
    if (started_ && Source() >= 1) SelectSource(Source());
}

void SegmentListWindow::Form_Activate() {
    ShowTitleActive(true);
    if (Source() >= 1) MakeSourceActive(Source());
}

void SegmentListWindow::Form_Deactivate() {
    ShowTitleActive(false);
    ReleaseSearchKnob();
}

void SegmentListWindow::imgSIZE_Click() { list.ToggleWidth(shape_.wide_width); }

void SegmentListWindow::btMenu_Click(int button) { list.MenuPressed(button); }

// --- The soft menu ---------------------------------------------------------------------------------------------

void SegmentListWindow::PaintSourceWindow() {
    const int s = source_list_start_;
    const int last_start = shape_.sources - 4;
    auto& m = list.lblMenu;
    if (s <= 1) {
        for (int k = 2; k <= 5; ++k) m(k).SetCaption(SourceLabel(k - 1));
        m(6).SetCaption(">>");
    } else if (s >= last_start) {
        m(2).SetCaption("<<");
        for (int k = 3; k <= 6; ++k) m(k).SetCaption(SourceLabel(last_start - 2 + k));
    } else {
        m(2).SetCaption("<<");
        for (int k = 3; k <= 5; ++k) m(k).SetCaption(SourceLabel(s + k - 2));
        m(6).SetCaption(">>");
    }
}

void SegmentListWindow::RepaintSourceLabels() {
    if (MenuPage() == 2) PaintSourceWindow();
}

void SegmentListWindow::PaintMenu() {
    const int page = MenuPage();
    if (page < 1 || page > 6) return;
    const std::array<std::string, 7> captions = MenuCaptions(page);
    for (int k = 0; k <= 6; ++k) list.lblMenu(k).SetCaption(captions[static_cast<size_t>(k)]);
    const std::string tip = MenuTip(page);
    list.lblMenu(6).SetToolTipText(tip);
    list.btMenu(6).SetToolTipText(tip);
    if (page == 2) PaintSourceWindow();
}

bool SegmentListWindow::RunSharedMenuPage(int& page, int button) {
    if (page < 1 || page > 6) return true;
    if (button == 1) {
        page = 1;
        PaintMenu();
        return true;
    }
    switch (page) {
        case 1:
            if (button == 2) source_list_start_ = 1;
            page = button;
            PaintMenu();
            return true;
        case 2: {
            int& s = source_list_start_;
            const int last_start = shape_.sources - 4;
            if (button == 2) {
                if (s == 1) SelectSource(1);
                s = std::max(1, s - 1);
            } else if (button >= 3 && button <= 5) {
                SelectSource(s + button - 2);
            } else if (button == 6) {
                if (s == last_start) SelectSource(shape_.sources);
                s = std::min(last_start, s + 1);
            }
            PaintSourceWindow();
            return true;
        }
        case 3: RunMarkMenuButton(button); return true;
        default: return false;
    }
}

void SegmentListWindow::RunMarkMenuButton(int button) {
    const Timecode tc = SourceTimecode();
    if (button == 2) lblMarkIn.Show(tc);
    if (button == 3) lblMarkOut.Show(tc);
    if (button == 4 && MarkCheck()) AddRowFromMarks();
    if (button == 5 && MarkCheck()) {
        modified_ = true;
        const int r = list.Grid.Row();
        if (!DigTrim(Cell(r, seg_col::kSom)).empty()) {
            SetCell(r, seg_col::kSom, lblMarkIn.Caption());
            SetCell(r, seg_col::kEom, lblMarkOut.Caption());
            SetCell(r, seg_col::kDuration, MarkedDuration());
        }
    }
    if (button == 6) OpenFastCue();
}

bool SegmentListWindow::MarkCheck() {
    const VideoStandard std = Standard();
    // A mark the source could not give (a deck that reported no time code leaves it empty) is no
    // start or end of a row: a row without a start is out of the list.
    if (!MarksTake(lblMarkIn.Value()) || !MarksTake(lblMarkOut.Value()) ||
        lblMarkOut.Value().FramesAt(std) < lblMarkIn.Value().FramesAt(std)) {
        Warn(kListBadMarks);
        return false;
    }
    return true;
}

std::string SegmentListWindow::MarkedDuration() const {
    return CalcTimecode(Standard(), lblMarkOut.Value(), lblMarkIn.Value(), TimecodeOp::Subtract).Text();
}

void SegmentListWindow::HiddenKeyPress(int& key) {
    const int n = Slot();
    const Timecode tc = SourceTimecode();
    if (key == 'm' || key == 'M') lblMarkIn.Show(tc);
    if (key == '<' || key == ',') lblMarkOut.Show(tc);
    if (key == ' ' && n >= 1 && n <= shape_.slots && MarkCheck()) AddRowFromMarks();
    key = 0;
}

// --- The grid ------------------------------------------------------------------------------------------------

void SegmentListWindow::Grid_KeyDown(int& key, int) {
    modified_ = true;
    if (key == 46 && list.Grid.Col() <= 2) SetCell(list.Grid.Row(), list.Grid.Col(), "");
}

namespace {

// What a key gives a cell on a Unicode domain: any character but the control characters (the
// grid's Return and Escape are no part of an ID or a description) and what is no character.
bool TypeableOnUnicode(int k) {
    if (k == 8) return true;
    if (k < 32 || k == 127 || (k >= 0x80 && k < 0xA0)) return false;
    if (k >= 0xD800 && k <= 0xDFFF) return false;
    return k <= 0x10FFFF;
}

std::string CharText(int k) {
    std::string s;
    AppendUtf8(s, static_cast<char32_t>(k));
    return s;
}

// The text without its last character (a whole one, however many bytes it takes).
std::string WithoutLastChar(const std::string& text) {
    std::u32string chars = ToChars(text);
    if (!chars.empty()) chars.pop_back();
    return FromChars(chars);
}

int CharsOf(std::string_view text) { return static_cast<int>(CharCount(text)); }

}  // namespace

void SegmentListWindow::Grid_KeyPress(int& key) {
    int k = key;
    key = 0;   // the grid never edits a cell itself
    const ListChannelFacts cf = ChannelIdForm();
    // A single-byte domain takes what the description filter lets through; a Unicode domain takes
    // whole characters, counted as characters against its lengths.
    if (!cf.unicode) k = FilterDescriptionKey(k);
    else if (!TypeableOnUnicode(k)) k = 0;
    if (k == 0) return;
    const int r = list.Grid.Row();
    const int c = list.Grid.Col();
    if (r < 1) return;
    if (DigTrim(Cell(r, seg_col::kSom)).empty() && !TakeUnusedRow(r)) return;
    if (c >= 3) {
        Grid_DblClick();
        return;
    }
    const bool upper = st_.settings().general.IDUpperCase;
    std::string text = Cell(r, c);
    if (k == 8) {
        if (!text.empty()) {
            text = WithoutLastChar(text);
            SetCell(r, c, text);
            cell_replace_ = false;
            // The ID shown above the list (and the next ID counted from it) follows a character
            // taken back as it follows one typed.
            if (c == seg_col::kId) IdTyped(r, text);
        }
        return;
    }
    if (cell_replace_) {
        const std::string one = CharText(UpperCaseIDKey(k, upper));
        SetCell(r, c, one);
        if (c == seg_col::kId) IdTyped(r, one);
        cell_replace_ = false;
        return;
    }
    if (c == seg_col::kId) {
        if (CharsOf(DigTrim(text)) >= cf.max_id_length) return;
        text += CharText(UpperCaseIDKey(k, upper));
        SetCell(r, c, text);
        IdTyped(r, text);
    } else if (c == seg_col::kDescription) {
        if (CharsOf(DigTrim(text)) >= cf.max_description_length) return;
        SetCell(r, c, text + CharText(k));
    }
}

void SegmentListWindow::Grid_MouseDown(int button) {
    // A press on the list takes the keyboard there, so that what is typed next goes to the cell.
    list.Grid.SetFocus();
    list.Grid.SetRowSel(list.Grid.Row());
    if (button == platform::kLeftButton && !GridLeftPress()) return;
    if (button == platform::kRightButton) OpenGridPopup();
    cell_replace_ = true;
}

void SegmentListWindow::Grid_MouseMove(int button, int mouse_row) {
    if (button != platform::kLeftButton || mouse_row < 1 || mouse_row >= list.Grid.Rows()) return;
    if (mouse_row == list.Grid.Row()) return;
    list.Grid.SetRow(mouse_row);
    Grid_MouseDown(platform::kLeftButton);
}

void SegmentListWindow::Grid_DblClick() {
    if (DigTrim(Cell(list.Grid.Row(), seg_col::kSom)).empty()) return;
    OpenSegmentInfo();
}

// --- The grid's pop-up menu ----------------------------------------------------------------------------------

void SegmentListWindow::PopupMark(bool out) {
    const int r = list.Grid.Row();
    const VideoStandard std = Standard();
    const Timecode tc = SourceTimecode();
    if (!MarksTake(tc)) return;
    const FrameCount n = tc.FramesAt(std);
    if (!out && CellTimecode(std, Cell(r, seg_col::kEom)).Frames() < n) {
        Warn(kListBadMarks);
        return;
    }
    if (out && n < CellTimecode(std, Cell(r, seg_col::kSom)).Frames()) {
        Warn(kListBadMarks);
        return;
    }
    if (DigTrim(Cell(r, seg_col::kSom)).empty()) return;
    SetCell(r, out ? seg_col::kEom : seg_col::kSom, tc.Text());
    // The row's points: the one just taken, and the other as its cell shows it.
    const Timecode eom = out ? tc : TimecodeOperand(std, Cell(r, seg_col::kEom));
    const Timecode som = out ? TimecodeOperand(std, Cell(r, seg_col::kSom)) : tc;
    SetCell(r, seg_col::kDuration, CalcTimecode(std, eom, som, TimecodeOp::Subtract).Text());
    modified_ = true;
}

void SegmentListWindow::PopupDelete() {
    const int r = list.Grid.Row();
    if (DigTrim(Cell(r, seg_col::kSom)).empty()) return;
    if (!MayDeleteRow(r)) return;
    if (list.Grid.Rows() > 2) {
        list.RemoveRow(r);
        modified_ = true;
    } else {
        for (int c = 0; c < list.Columns(); ++c) SetCell(1, c, "");
        modified_ = false;
    }
    list.SyncChecks();
}

}  // namespace qvx
