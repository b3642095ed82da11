#include "segmenting/segmenting_view.h"

#include <algorithm>

#include "devices/link/device_roles.h"
#include "forms/forms_pictures.h"
#include "segmenting/segmenting.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/jog_shuttle.h"
#include "server_link/server_datagram.h"
#include "server_link/server_link.h"
#include "station/main_window.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

namespace {

using namespace panel_colour;
using platform::Rgb;

const PanelTitleGeometry kTitle{315, 2130, 30, 30, 645};
constexpr int kClientWidth = 6090;
constexpr int kClientHeight = 7065;

const std::vector<std::string> kHeaders = {"", "ID", "Description", "Start TC", "End TC", "Duration", "Kill Date",
                                           "Agency", "Type", "Status"};
const std::vector<int> kWidths = {250, 2000, 2000, 1000, 1000, 1000, 1000, 1000, 1000, 0};

}  // namespace

frmPgmSeg::frmPgmSeg(Station& station, Segmenting& segmenting)
    : PanelWindow(station, ViewKindId::SegmentingView, "frmPgmSeg", kClientWidth, kClientHeight, kPanelBack),
      list(*this, station.loop(), *this, seg_col::kSegmentColumns, ListOrder::ById),
      timeStart(station.loop(), 1),
      timeSUBCLIP(station.loop(), 500),
      timeWARNING(station.loop(), 500),
      seg_(segmenting),
      presenter_(station.decoders(), *this) {
    StylePanelTitleBar(TitleBar());
    WirePanelTitleBar(*this, TitleBar(), [this] { imgSIZE_Click(); }, [this] { imgSIZE_Click(); });
    imgSIZE.OnClick = [this] { imgSIZE_Click(); };
    OnQueryUnload = [this](int& cancel, platform::UnloadMode) { QueryUnload(cancel); };
    timeStart.OnTimer = [this] { timeStart_Timer(); };
    timeSUBCLIP.OnTimer = [this] { timeSUBCLIP_Timer(); };
    timeWARNING.OnTimer = [this] { timeWARNING_Timer(); };

    for (platform::Label* l : {&lblSVCap, &lblMarkInCap, &lblMarkOutCap, &lblIDCap, &lblDesCap, &lblVIRT})
        StylePanelText(*l, 8, kCaptionGrey, true);
    for (platform::Label* l : {&lblSV, &lblMarkIn, &lblMarkOut, &lblID, &lblDes}) StylePanelText(*l, 8, kValueText, true);
    StylePanelText(lblWARNING, 9, Rgb(255, 64, 64), true);
    lblWARNING.SetVisible(false);
    StyleTimecodeWindow(shTCBack, lblTC);
    for (int i = 1; i <= 4; ++i) lblTC(i).SetFontSize(14);
    for (int i = 1; i <= 2; ++i) {
        StyleUnitPill(imgSVPill(i), lblSVPill(i), 120 + (i - 1) * 1440, 1950, 330, 60);
        imgSVPill(i).OnClick = [this, i] { Pill_Click(i); };
        lblSVPill(i).OnClick = [this, i] { Pill_Click(i); };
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
    list.Grid.OnMouseMove = [this](int button, int, int, int) { Grid_MouseMove(button, list.Grid.MouseRow()); };
    list.Grid.OnDblClick = [this] { Grid_DblClick(); };
    list.Grid.OnGotFocus = [this] { list.Grid.SetBackColorSel(platform::kHighlight); };
    list.Grid.OnLostFocus = [this] { list.Grid.SetBackColorSel(Rgb(128, 128, 128)); };
    for (platform::Label* l : {&lblID, &lblDes, &lblSV}) l->OnClick = [this] { list.txtHIDE.SetFocus(); };
    OnClick = [this] { list.txtHIDE.SetFocus(); };
    Layout();
}

frmPgmSeg::~frmPgmSeg() = default;

PanelTitleBar frmPgmSeg::TitleBar() { return {picFORM, imgFORM, lblFORM, imgSIZE, imgSIZE, imgEXIT}; }

int frmPgmSeg::Channel() const { return st_.views().Selection(ViewKindId::SegmentingView, Slot()); }

int frmPgmSeg::MenuPage() const {
    const int v = Slot();
    return v >= 1 && v <= kSegmentingSlots ? seg_.SegmentMenuPage[static_cast<size_t>(v)] : 1;
}

VideoStandard frmPgmSeg::Standard() const { return seg_.Standard(); }

std::string frmPgmSeg::ChannelLabel(int channel) const { return seg_.Channel(channel).label; }

void frmPgmSeg::Warn(const std::string& text) {
    st_.services().MsgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, "Warning!");
}

void frmPgmSeg::Layout() {
    const int w = Width();
    LayoutPanelTitleBar(TitleBar(), kTitle, w, Height());
    imgSIZE.SetPicture(w >= kListWideThreshold ? platform::kPicArrowLeft : platform::kPicArrowRight);
    lblFORM.Move(120, 30, std::max(0, w - 2130), 270);
    lblSVCap.Move(120, 450, 400, 240);
    lblSV.Move(520, 450, 2500, 240);
    shTCBack.Move(3150, 360, 2820, 480);
    for (int i = 1; i <= 4; ++i) lblTC(i).Move(3330 + (i - 1) * 630, 390, 630, 420);
    lblMarkInCap.Move(120, 930, 900, 240);
    lblMarkIn.Move(1050, 930, 1300, 240);
    lblMarkOutCap.Move(2700, 930, 1000, 240);
    lblMarkOut.Move(3750, 930, 1300, 240);
    lblIDCap.Move(120, 1200, 900, 240);
    lblID.Move(1050, 1200, std::max(0, w - 1170), 240);
    lblDesCap.Move(120, 1440, 1100, 240);
    lblDes.Move(1250, 1440, std::max(0, w - 1370), 240);
    lblWARNING.Move(3300, 2010, 2600, 285);
    lblVIRT.Move(90, 2790, std::max(0, w - 210), 240);
    list.Place(90, 3030, std::max(0, w - 210), 3165);
    list.lblMenu(0).Move(90, 6240, 3000, 210);
    for (int k = 1; k <= 6; ++k) {
        const int left = 90 + (k - 1) * 990;
        list.btMenu(k).Move(left, 6480, 945, 420);
        list.lblMenu(k).Move(left, 6570, 945, 240);
    }
}

// --- What the presenter writes ------------------------------------------------------------------------

void frmPgmSeg::SetCaption(ViewControl control, int index, std::string_view text) {
    switch (control) {
        case ViewControl::lblTC:
            if (index >= 1 && index <= 4) lblTC(index).SetCaption(std::string(text));
            return;
        case ViewControl::lblID: {
            const bool changed = lblID.Caption() != text;
            lblID.SetCaption(std::string(text));
            // The next sub-clip ID counts on from the clip now loaded.
            const int n = Slot();
            if (changed && n >= 1 && n <= kSegmentingSlots) seg_.SegmentNextID[static_cast<size_t>(n)] = std::string(text);
            return;
        }
        // The server pads the clip's description with NULs: the label (and the rows made from it)
        // take the text.
        case ViewControl::lblDes: lblDes.SetCaption(CleanIDText(text)); return;
        default: return;
    }
}

std::string frmPgmSeg::Text(ViewControl control, int) const {
    if (control == ViewControl::lblID) return lblID.Caption();
    if (control == ViewControl::lblDes) return lblDes.Caption();
    return {};
}

// --- Loading and start-up --------------------------------------------------------------------------------

void frmPgmSeg::Form_Load() {
    lblFORM.SetCaption("Server Segmenting");
    lblSVPill(1).SetCaption("Subclip");
    lblSVPill(2).SetCaption("Done");
    for (int i = 1; i <= 2; ++i) imgSVPill(i).SetPicture(platform::kPicPillOff);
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
    list.Grid.SetBackColorSel(Rgb(128, 128, 128));
    for (int i = 1; i <= 4; ++i) lblTC(i).SetCaption(i < 3 ? "00:" : i == 3 ? "00;" : "00");
    timeStart.SetEnabled(true);
    timeWARNING.SetEnabled(true);
}

void frmPgmSeg::SetUpSegmentGrid() { list.SetUp(kHeaders, kWidths); }

void frmPgmSeg::FillFromFile(const std::vector<SegmentFields>& rows) {
    SetUpSegmentGrid();
    list.FillRows(rows);
}

void frmPgmSeg::timeStart_Timer() {
    timeStart.SetEnabled(false);
    const int n = Slot();
    if (n < 1 || n > kSegmentingSlots) return;
    seg_.SegmentMenuPage[static_cast<size_t>(n)] = 1;
    RunSegmentMenuCommand(1);
    SetUpSegmentGrid();
    // The views' tables took the hand-over's channel when the window was made (1 when none).
    int c = Channel();
    if (c < 1) c = 1;
    SelectChannel(c);
    if (ChannelLinkRecord* r = st_.link().Channel(c)) r->ChannelCachedID.clear();
    const ViewHandOver& h = st_.views().handover();
    const VideoStandard std = Standard();
    if (TimecodeToFrames(std, DigTrim(h.SubClipEOM.Text())) > TimecodeToFrames(std, DigTrim(h.SubClipSOM.Text()))) {
        lblMarkIn.SetCaption(h.SubClipSOM.Text());
        lblMarkOut.SetCaption(h.SubClipEOM.Text());
        const SegmentChannelFacts cf = seg_.Channel(c);
        const std::string parent = cf.long_ids ? cf.loaded_id32 : cf.loaded_id;
        if (!CleanIDText(parent).empty()) {
            modified_ = true;
            std::string& next = seg_.SegmentNextID[static_cast<size_t>(n)];
            next = IncrementID(parent, cf.max_id_length);
            AddSegmentRow(next);
        }
    }
    started_ = true;
}

void frmPgmSeg::SelectChannel(int channel) {
    const int n = Slot();
    st_.views().SetSelection(ViewKindId::SegmentingView, n, static_cast<int16_t>(channel));
    lblSV.SetCaption(ChannelLabel(channel));
    st_.views().handover().SearchKnobPanel = 0;
    if (ActiveDeviceSelection* a = st_.roles().Find<ActiveDeviceSelection>()) a->SelectActiveDevice(1, channel);
    presenter_.Show(channel);
    presenter_.ShowTimecode();
}

void frmPgmSeg::Form_Activate() {
    ShowTitleActive(true);
    if (Channel() >= 1) {
        st_.views().handover().SearchKnobPanel = 0;
        if (ActiveDeviceSelection* a = st_.roles().Find<ActiveDeviceSelection>()) a->SelectActiveDevice(1, Channel());
    }
}

void frmPgmSeg::Form_Deactivate() {
    ShowTitleActive(false);
    ReleaseSearchKnob();
}

void frmPgmSeg::imgSIZE_Click() { list.ToggleWidth(); }

void frmPgmSeg::Pill_Click(int pill) {
    if (pill < 1 || pill > 2) return;
    imgSVPill(pill).SetPicture(platform::kPicPillGreen);
    list.PillPressed(pill);
}

void frmPgmSeg::btMenu_Click(int button) { list.MenuPressed(button); }

// --- Rows ---------------------------------------------------------------------------------------------------

std::vector<std::string> frmPgmSeg::Row(int row) const {
    std::vector<std::string> v;
    for (int c = 0; c < seg_col::kSegmentColumns; ++c) v.push_back(Cell(row, c));
    return v;
}

void frmPgmSeg::AddSegmentRow(const std::string& id) {
    const SegmentChannelFacts cf = seg_.Channel(Channel());
    const std::string u = CalcTimecode(Standard(), lblMarkOut.Caption(), lblMarkIn.Caption(), TimecodeOp::Subtract);
    list.AddRowSorted({"1", id, lblDes.Caption(), lblMarkIn.Caption(), lblMarkOut.Caption(), u, cf.clip_kill_date,
                       cf.clip_agency, cf.clip_type, "0"},
                      id);
}

void frmPgmSeg::HiddenKeyPress(int& key) {
    const int n = Slot();
    const std::string tc = seg_.Channel(Channel()).timecode;
    if (key == 'm' || key == 'M') lblMarkIn.SetCaption(tc);
    if (key == '<' || key == ',') lblMarkOut.SetCaption(tc);
    if (key == ' ' && n >= 1 && n <= kSegmentingSlots && MarkCheck()) {
        std::string& next = seg_.SegmentNextID[static_cast<size_t>(n)];
        if (!DigTrim(next).empty()) {
            modified_ = true;
            next = IncrementID(next, seg_.Channel(Channel()).max_id_length);
            AddSegmentRow(next);
        }
    }
    key = 0;
}

bool frmPgmSeg::MarkCheck() {
    const VideoStandard std = Standard();
    if (TimecodeToFrames(std, DigTrim(lblMarkOut.Caption())) < TimecodeToFrames(std, DigTrim(lblMarkIn.Caption()))) {
        Warn(seg_text::kBadTimecode);
        return false;
    }
    return true;
}

void frmPgmSeg::Grid_KeyDown(int& key, int) {
    modified_ = true;
    if (key == 46 && list.Grid.Col() <= 2) SetCell(list.Grid.Row(), list.Grid.Col(), "");
}

void frmPgmSeg::Grid_KeyPress(int& key) {
    int k = key;
    key = 0;   // the grid never edits a cell itself
    const SegmentChannelFacts cf = seg_.Channel(Channel());
    if (!cf.unicode) k = FilterDescriptionKey(k);
    if (k == 0) return;
    const int r = list.Grid.Row();
    const int c = list.Grid.Col();
    // Typing never starts a row in this view.
    if (r < 1 || DigTrim(Cell(r, seg_col::kSom)).empty()) return;
    if (c >= 3) {
        Grid_DblClick();
        return;
    }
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
    if (cell_replace_) {
        SetCell(r, c, std::string(1, static_cast<char>(UpperCaseIDKey(k, upper))));
        cell_replace_ = false;
        return;
    }
    if (c == seg_col::kId) {
        if (static_cast<int>(DigTrim(text).size()) >= cf.max_id_length) return;
        SetCell(r, c, text + static_cast<char>(UpperCaseIDKey(k, upper)));
    } else if (c == seg_col::kDescription) {
        if (static_cast<int>(DigTrim(text).size()) >= cf.max_description_length) return;
        SetCell(r, c, text + static_cast<char>(k));
    }
}

// A left press cues the channel to the row's start (columns 0..3) or end (4 on): only on a
// channel that answers, is not locked and not recording, and only for an operator whom the
// station lets drive the channel; anyone else's click just selects the row.
void frmPgmSeg::CueRow() {
    const int c = Channel();
    const SegmentChannelFacts cf = seg_.Channel(c);
    if (cf.recording) return;
    if (!st_.link().CheckChannelCommand(c, true, false, false, true, true)) return;
    if (st_.privileges().CurrentPrivilege() < kOperator) return;
    const std::string t = Cell(list.Grid.Row(), CueColumnFor(list.Grid.Col()));
    if (DigTrim(t).empty()) return;
    st_.link().SendChannelCommand(c, SegmentCueBlock(t), request_tag::kOrdinary, false);
}

void frmPgmSeg::Grid_MouseDown(int button) {
    list.Grid.SetFocus();
    list.Grid.SetRowSel(list.Grid.Row());
    if (button == platform::kLeftButton) CueRow();
    if (button == platform::kRightButton) {
        seg_.SegmentingPopupView = Slot();
        PopupMenu(st_.main_window().menuSVPop);
    }
    cell_replace_ = true;
}

void frmPgmSeg::Grid_MouseMove(int button, int mouse_row) {
    if (button != platform::kLeftButton || mouse_row < 1 || mouse_row >= list.Grid.Rows()) return;
    if (mouse_row == list.Grid.Row()) return;
    list.Grid.SetRow(mouse_row);
    Grid_MouseDown(platform::kLeftButton);
}

void frmPgmSeg::Grid_DblClick() {
    const int r = list.Grid.Row();
    if (DigTrim(Cell(r, seg_col::kSom)).empty()) return;
    if (SegmentInfoDialog* d = st_.roles().Find<SegmentInfoDialog>())
        d->ShowSegmentInfo(false, Slot(), r, list.Grid.Col(), seg_.Channel(Channel()).domain);
}

void frmPgmSeg::SegmentInfoAccepted(const std::string&, const std::string&, const std::string&) {
    // The row changed: closing or opening another list asks to save it.
    modified_ = true;
    list.SyncChecks();
}

// --- The grid's pop-up menu ---------------------------------------------------------------------------

void frmPgmSeg::PopupPlayPause() {
    const int ch = Channel();
    const SegmentChannelFacts cf = seg_.Channel(ch);
    if (cf.recording) return;
    if (!st_.link().CheckChannelCommand(ch, true, false, false, false, false)) return;
    if (!st_.privileges().MayProceed(kOperator)) return;
    if (!cf.playing) {
        for (const std::string& b : SegmentPlayBlocks()) st_.link().SendChannelCommand(ch, b, request_tag::kOrdinary, false);
        return;
    }
    // The knob mode of the channel panel numbered like the channel (shuttle when none is chosen,
    // which it then becomes). Panels are numbered 1..12: channels 13..96 pause in shuttle.
    int mode = kSearchModeShuttle;
    JogShuttle& knob = st_.link().jog_shuttle();
    if (ch >= 0 && ch <= kSegmentingSlots) {
        if (knob.SearchMode(ch) == kSearchModeNone) knob.SetSearchMode(ch, kSearchModeShuttle);
        mode = knob.SearchMode(ch);
    }
    st_.link().SendChannelCommand(ch, SegmentPauseBlock(mode), request_tag::kOrdinary, false);
}

void frmPgmSeg::PopupEdit() { Grid_DblClick(); }

void frmPgmSeg::PopupMark(bool out) {
    const int r = list.Grid.Row();
    const VideoStandard std = Standard();
    const std::string tc = seg_.Channel(Channel()).timecode;
    const FrameCount n = TimecodeToFrames(std, DigTrim(tc));
    if (!out && TimecodeToFrames(std, DigTrim(Cell(r, seg_col::kEom))) < n) {
        Warn(seg_text::kBadTimecode);
        return;
    }
    if (out && n < TimecodeToFrames(std, DigTrim(Cell(r, seg_col::kSom)))) {
        Warn(seg_text::kBadTimecode);
        return;
    }
    if (DigTrim(Cell(r, seg_col::kSom)).empty()) return;
    SetCell(r, out ? seg_col::kEom : seg_col::kSom, tc);
    SetCell(r, seg_col::kDuration, CalcTimecode(std, Cell(r, seg_col::kEom), Cell(r, seg_col::kSom), TimecodeOp::Subtract));
    modified_ = true;
}

void frmPgmSeg::PopupDelete() {
    const int r = list.Grid.Row();
    if (DigTrim(Cell(r, seg_col::kSom)).empty()) return;
    if (list.Grid.Rows() > 2) {
        list.Grid.RemoveItem(r);
        modified_ = true;
    } else {
        for (int c = 0; c < seg_col::kSegmentColumns; ++c) SetCell(1, c, "");
        modified_ = false;
    }
    list.SyncChecks();
}

void frmPgmSeg::PopupCreateSubclip() {
    if (!st_.privileges().MayProceed(kOperator)) return;
    const int r = list.Grid.Row();
    if (CheckSegmentRow(r)) (void)MakeSubclip(r);
}

// --- Sub-clip creation ----------------------------------------------------------------------------------

bool frmPgmSeg::CheckSegmentRow(int row) {
    const SegmentChannelFacts cf = seg_.Channel(Channel());
    const SegmentRowCells cells{Cell(row, seg_col::kId), Cell(row, seg_col::kSom), Cell(row, seg_col::kEom),
                                Cell(row, seg_col::kDuration)};
    const SegmentParent parent{lblID.Caption(), cf.clip_som, cf.clip_eom, cf.long_ids, cf.unicode};
    const SegmentCheck check = CheckSegmentRowCells(cells, parent, Standard());
    if (check == SegmentCheck::Good) return true;
    Warn(SegmentCheckMessage(check, cells.id));
    return false;
}

bool frmPgmSeg::MakeSubclip(int row) {
    const int ch = Channel();
    const SegmentChannelFacts cf = seg_.Channel(ch);
    IdConversations& conv = st_.conversations();
    const SubclipQuery q = MakeSubclipQuery(Cell(row, seg_col::kId), cf.long_ids, cf.unicode);
    const std::string name = cf.long_ids ? q.id32 : CleanIDText(q.id8);
    // The station's sub-clip variables belong to one creation at a time.
    SubClipRoad& road = conv.SubClipBusy();
    const std::string holder = "segmenting view " + std::to_string(Slot());
    if (!road.Take(holder, name)) return false;
    if (!road.AbandonedText().empty()) st_.WriteLog(road.AbandonedText());
    conv.SubClipChannel = ch;
    if (cf.long_ids) {
        conv.SubClipID32 = q.id32;
    } else {
        conv.SubClipID = q.id8;
        if (ClipInfoSlot* slot = st_.decoders().ClipInfo(kClipInfoSubClip)) slot->ClipInfoRequestedID = q.id8;
    }
    conv.SubClipParentID = cf.clip_id;
    const auto cell = [&](int c) { return DigTrim(Cell(row, c)); };
    conv.SubClipDescription = cell(seg_col::kDescription);
    conv.SubClipAgency = cell(seg_col::kAgency);
    conv.SubClipType = cell(seg_col::kType);
    conv.SubClipKillDate = cell(seg_col::kKillDate);
    const VideoStandard std = Standard();
    conv.SubClipSOM = Timecode::FromText(std, cell(seg_col::kSom));
    conv.SubClipEOM = Timecode::FromText(std, cell(seg_col::kEom));
    conv.SubClipUserFields = {};
    conv.SubClipDepartment.clear();
    conv.SubClipTitle.clear();
    conv.SubClipReStripe = false;
    for (const TaggedBlock& b : q.blocks) st_.link().SendChannelCommand(ch, b.block, b.tag, false);
    return true;
}

void frmPgmSeg::RunPill(int pill) {
    if (pill >= 1 && pill <= 2) imgSVPill(pill).SetPicture(platform::kPicPillOff);
    if (pill == 2) {
        Unload();
        return;
    }
    if (pill != 1) return;
    if (!st_.privileges().MayProceed(kOperator)) return;
    const int last = list.Grid.Rows() - 1;
    bool any = false;
    for (int r = 1; r <= last; ++r) {
        if (CellNumber(Cell(r, seg_col::kSelected)) != 1) continue;
        if (!CheckSegmentRow(r)) return;
        any = true;
    }
    if (!any) {
        Warn(seg_text::kNoValidSelected);
        return;
    }
    if (st_.services().MsgBox(seg_text::kAllValid, platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, "Warning!",
                              2) != platform::MsgAnswer::Yes)
        return;
    StartBatch();
}

void frmPgmSeg::StartBatch() {
    if (timeSUBCLIP.Enabled()) return;   // this view's batch already runs
    if (!seg_.ClaimBatch(Slot())) {
        Warn("Another segmenting view is creating its subclips.  Please try again when it is done.");
        return;
    }
    batch_row_ = 0;
    awaiting_answer_ = false;
    timeSUBCLIP.SetInterval(1);
    timeSUBCLIP.SetEnabled(false);
    timeSUBCLIP.SetEnabled(true);
}

void frmPgmSeg::timeSUBCLIP_Timer() {
    timeSUBCLIP.SetInterval(500);
    SubClipRoad& road = st_.conversations().SubClipBusy();
    const std::string holder = "segmenting view " + std::to_string(Slot());
    // Only this batch's own request is waited for; another requester's creation on the road is
    // waited out before the next row's values are written.
    if (awaiting_answer_ && road.Busy() && road.Holder() == holder) return;
    awaiting_answer_ = false;
    if (road.Busy()) return;
    // The list may have changed under the batch: it never looks past the last row there is now.
    const int rows = list.Grid.Rows();
    while (true) {
        ++batch_row_;
        if (batch_row_ >= rows) {
            timeSUBCLIP.SetEnabled(false);
            seg_.ReleaseBatch(Slot());
            return;
        }
        if (CellNumber(Cell(batch_row_, seg_col::kSelected)) != 0) break;
    }
    if (MakeSubclip(batch_row_)) awaiting_answer_ = true;
    else --batch_row_;   // the road was taken in between: the same row on the next tick
}

void frmPgmSeg::timeWARNING_Timer() {
    const SegmentChannelFacts cf = seg_.Channel(Channel());
    if (!cf.online || cf.locked) {
        lblWARNING.SetCaption(!cf.online ? seg_text::kNoCommunication : seg_text::kServerLocked);
        lblWARNING.SetVisible(!lblWARNING.Visible());
    } else if (lblWARNING.Visible()) {
        lblWARNING.SetVisible(false);
    }
}

// --- Closing ----------------------------------------------------------------------------------------------

void frmPgmSeg::QueryUnload(int& cancel) {
    if (!modified_) return;
    const platform::MsgAnswer a =
        st_.services().MsgBox(std::string(seg_text::kSaveOnExit) + "  (" + lblSV.Caption() + ")",
                              platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, "Warning!", 2);
    if (a == platform::MsgAnswer::Yes && !seg_.SaveSegmentList(Slot())) {
        // Not saved (cancelled or failed): the list stays with its view.
        cancel = 1;
        return;
    }
    modified_ = false;
}

void frmPgmSeg::Form_Unload() {
    timeSUBCLIP.SetEnabled(false);
    seg_.ReleaseBatch(Slot());
    timeWARNING.SetEnabled(false);
    timeStart.SetEnabled(false);
    presenter_.Show(0);
    ReleaseSearchKnob();
}

}  // namespace qvx
