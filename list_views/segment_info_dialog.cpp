/*
 * Lets an operator edit one row of a digitize or sub-clip list in a window of its own. The
 * steering data names the view, row, column and channel; loading copies the row's cells into the
 * boxes and remembers its ID, start and end, and a timer tick then sets the focus. OK uses the
 * remembered values to find the row again, writes the boxes back through the view's host and tells
 * the host. OK, Cancel and the exit countdown all finish in Close, which also stops that
 * countdown.
 */
#include "list_views/segment_info_dialog.h"

#include <initializer_list>

#include "core/settings.h"
#include "list_views/list_rules.h"
#include "forms/forms_pictures.h"
#include "server_link/id_utilities.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "text/utf8.h"

namespace qvx {

namespace {

constexpr int kInfoTextTitle = 217;
constexpr int kInfoTextWarning = 206;
constexpr int kInfoTextOk = 182;
constexpr int kInfoTextCancel = 117;
constexpr int kInfoTextSomAfterEom = 512;
constexpr int kInfoFieldHeight = 315;
constexpr int kInfoCaptionHeight = 255;
constexpr int kInfoExitDelayMs = 500;

std::string InfoTrimmed(std::string_view text) { return std::string(Trim(text)); }

// A time-code cell as the dialog shows it: the cell when it is a whole time code's length, eleven
// characters (a list file's accented letter takes two bytes of the cell's text).
std::string InfoTimecodeOf(const std::string& cell) {
    // For example "01:00:00:00" counts eleven and is kept, while "1:00:00:00" counts ten and shows
    // as the empty time code.
    const std::string t = InfoTrimmed(cell);
    return CharCount(t) == 11 ? t : std::string(kEmptyTimecode);
}

// A time-code box's text as an operand of the duration (blank unless a whole time code).
Timecode BoxOperand(VideoStandard standard, const platform::TextBox& box) {
    return TimecodeOperand(standard, InfoTrimmed(box.Text()));
}

}  // namespace

// Wires the controls once. Whatever depends on the row, the domain or the settings is set again by
// Form_Load each time the dialog loads.
frmVDINFO::frmVDINFO(Station& station, const SegmentInfoSteering& steering)
    : platform::Form(station.desktop(), "frmVDINFO"),
      date(*this, lblED, station.Text(kInfoTextOk), station.Text(kInfoTextCancel)),
      timeSTART(station.loop(), 1, false),
      timeEXIT(station.loop(), kInfoExitDelayMs, false),
      st_(station),
      steer_(steering),
      timecodes_(StandardOf(station.settings().general.VideoStandardPal)) {
    title.DressWindow(kSegmentInfoWidth);
    Image9.SetBorderStyle(1);
    for (platform::Label* l : {&lblED, &lblDUR}) l->SetBorderStyle(1);
    Line1.SetBorderColor(platform::Rgb(128, 128, 128));
    // The full layout stands until Form_Load knows which kind of list the row belongs to.
    Layout(false);

    // The keyboard order: ID, description, agency, type, start, end, tape, store room, bin, OK,
    // Cancel.
    int tab = 0;
    // The running counter gives the ID box index 0 and Cancel 10, so a control inserted here
    // shifts those after it.
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &txtID, &txtDESC, &cmbAG, &cmbTYPE, &txtSOM, &txtEOM, &txtTAPE, &txtSR, &txtBIN, &cmdOK, &cmdCancel})
        c->SetTabIndex(tab++);

    WireIdField(*this, txtID, nullptr);
    WireDescriptionField(*this, txtDESC);
    WireAgencyField(*this, cmbAG);
    WireTypeField(*this, cmbTYPE);
    WireTimecodeBox(txtSOM);
    WireTimecodeBox(txtEOM);
    for (platform::TextBox* t : {&txtTAPE, &txtSR, &txtBIN}) WireTapeField(*t);
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
    title.imgEXIT.OnClick = [this] { cmdCancel_Click(); };
    timeSTART.OnTimer = [this] { timeSTART_Timer(); };
    timeEXIT.OnTimer = [this] { timeEXIT_Timer(); };
    OnLoad = [this] { Form_Load(); };
    OnActivate = [this] { ShowTitle(true); };
    // Another station window became active: the dialog closes half a second later, unless one of
    // its own boxes took the activation. Becoming active again does not stop the countdown.
    OnDeactivate = [this] {
        ShowTitle(false);
        // Warn raises box_depth_ while its message box is up, so that box does not start the
        // countdown. A countdown already running is left alone, so a second deactivation does not
        // put off the closing.
        if (box_depth_ == 0 && !timeEXIT.Enabled()) timeEXIT.SetEnabled(true);
    };
    OnUnload = [this](int&) {
        timeSTART.SetEnabled(false);
        timeEXIT.SetEnabled(false);
        date.Close();
    };
}

frmVDINFO::~frmVDINFO() = default;

// Can be null; Form_Load then falls back to 8 characters for the ID and 25 for the description.
const ServerDomain* frmVDINFO::Domain() const { return st_.link().Domain(steer_.SegmentInfoChannel); }

VideoStandard frmVDINFO::Standard() const { return StandardOf(st_.settings().general.VideoStandardPal); }

IdFieldRules frmVDINFO::FieldRules() const { return IdFieldRulesOf(Domain(), st_.settings().general.IDUpperCase); }

// Looks the view up afresh on each call, because it can close while the dialog is open. Null when
// the slot is not open or its window is not a SegmentInfoHost, so callers test the result before
// use.
SegmentInfoHost* frmVDINFO::Host() const {
    const ViewKindId kind = steer_.SegmentInfoDigitizing ? ViewKindId::DigitizingView : ViewKindId::SegmentingView;
    if (!st_.views().IsOpen(kind, steer_.SegmentInfoView)) return nullptr;
    return dynamic_cast<SegmentInfoHost*>(st_.views().Window(kind, steer_.SegmentInfoView));
}

void frmVDINFO::ShowTitle(bool active) {
    title.ShowActive(active);
    title.lblFORM.SetCaption(st_.Text(kInfoTextTitle));
    SetCaption(st_.Text(kInfoTextTitle));
}

// The short form, for sub-clip rows, hides the tape, store room and bin fields with their line and
// moves the buttons up from 4140 to 3480. It also sets short_, which timeSTART_Timer reads to
// avoid focusing a hidden box.
void frmVDINFO::Layout(bool short_layout) {
    short_ = short_layout;
    // `top` is the field's own top; the caption goes 255 above it, so the ID box at 750 has its
    // caption at 495.
    const auto captioned = [](platform::Label& caption, platform::Control& field, int left, int top, int width) {
        caption.Move(left, top - kInfoCaptionHeight, width, kInfoCaptionHeight);
        field.Move(left, top, width, kInfoFieldHeight);
    };
    captioned(lblLANGID, txtID, 210, 750, 3855);
    captioned(lblLANGDESC, txtDESC, 210, 1410, 3855);
    captioned(lblLANGED, lblED, 4350, 1410, 1755);
    captioned(lblLANGAG, cmbAG, 210, 2100, 2805);
    captioned(lblLANGTYPE, cmbTYPE, 3330, 2100, 2805);
    captioned(lblLANGSOM, txtSOM, 210, 2760, 1755);
    captioned(lblLANGEOM, txtEOM, 2310, 2760, 1755);
    // Placed by hand: the duration's caption and box stand at 2490 and 2730, not at the 2505 and
    // 2760 that `captioned` gives the time-code boxes beside them.
    lblLANGDUR.Move(4350, 2490, 1755, kInfoCaptionHeight);
    lblDUR.Move(4350, 2730, 1755, kInfoFieldHeight);
    Line1.SetPoints(120, 3210, 6210, 3210);
    captioned(lblLANGTAPE, txtTAPE, 210, 3510, 1755);
    captioned(lblLANGSR, txtSR, 2310, 3510, 1755);
    captioned(lblLANGBIN, txtBIN, 4350, 3510, 1755);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&lblLANGTAPE, &txtTAPE, &lblLANGSR, &txtSR,
                                                                           &lblLANGBIN, &txtBIN, &Line1})
        c->SetVisible(!short_layout);
    const int buttons = short_layout ? 3480 : 4140;
    cmdOK.Move(2130, buttons, 1035, 435);
    cmdCancel.Move(3240, buttons, 1035, 435);
    const int height = short_layout ? kSegmentInfoShortHeight : kSegmentInfoFullHeight;
    // The frame starts at 420 and ends above the buttons: at 4020 in the full form (3600 high,
    // buttons at 4140) and at 3375 in the short one (buttons at 3480).
    Image9.Move(90, 420, kSegmentInfoWidth - 180, short_layout ? 2955 : buttons - 540);
    SetClientSize(kSegmentInfoWidth, height);
    date.Place(1320, 450, height);
}

void frmVDINFO::WireTimecodeBox(platform::TextBox& box) {
    // This comes before OnChange is read below, so that a handler installed by the filter is kept
    // and chained, not overwritten.
    timecodes_.Wire(box);
    // Only the time-code filter changes the box; the duration follows every change.
    std::function<void()> keep = box.OnChange;
    // The kept handler runs first, so the duration is worked out from the text it leaves in the
    // box. The test matters because calling an empty std::function throws.
    box.OnChange = [this, keep] {
        if (keep) keep();
        UpdateDuration();
    };
}

// Return is swallowed. Other keys pass the ID filter unless the domain is Unicode; the rules are
// asked for at each key press, so they follow the channel being edited.
void frmVDINFO::WireTapeField(platform::TextBox& box) {
    box.OnKeyPress = [this](int& key) {
        if (key == platform::kKeyReturn) {
            key = 0;
            return;
        }
        if (!FieldRules().unicode) key = FilterIDKey(key);
    };
}

void frmVDINFO::UpdateDuration() {
    const VideoStandard vs = Standard();
    // End minus start: 01:00:10:00 and 01:00:00:00 give 00:00:10:00.
    lblDUR.SetCaption(CalcTimecode(vs, BoxOperand(vs, txtEOM), BoxOperand(vs, txtSOM), TimecodeOp::Subtract).Text());
}

void frmVDINFO::Form_Load() {
    const Settings& settings = st_.settings();
    // Set again here because the video standard in the settings can differ from the one read at
    // construction.
    timecodes_.SetStandard(StandardOf(settings.general.VideoStandardPal));
    const std::pair<platform::Label*, int> captions[] = {
        {&lblLANGID, 207},  {&lblLANGDESC, 208}, {&lblLANGAG, 209},   {&lblLANGTYPE, 210},
        {&lblLANGED, 212},  {&lblLANGSOM, 213},  {&lblLANGEOM, 214},  {&lblLANGDUR, 215},
        {&lblLANGTAPE, 563}, {&lblLANGSR, 564},  {&lblLANGBIN, 565},
    };
    for (const auto& [label, number] : captions) label->SetCaption(st_.Text(number));
    cmdOK.SetCaption(st_.Text(kInfoTextOk));
    cmdCancel.SetCaption(st_.Text(kInfoTextCancel));
    date.cmdDATEOK.SetCaption(st_.Text(kInfoTextOk));
    date.cmdDATECAN.SetCaption(st_.Text(kInfoTextCancel));
    ShowTitle(true);
    const bool digitizing = steer_.SegmentInfoDigitizing;
    Layout(!digitizing);

    const ServerDomain* d = Domain();
    // The domain's own ID length counts only when it has long IDs; otherwise the limit is 8,
    // whatever MaxIDLength says.
    txtID.SetMaxLength(d && d->LongIDs ? d->MaxIDLength : 8);
    txtDESC.SetMaxLength(d ? d->MaxDescriptionLength : 25);
    FillDomainLists(st_, steer_.SegmentInfoChannel, cmbAG, cmbTYPE);

    // Kept for TargetRow together with the ID, start and end below, since the row can move while
    // the dialog is open.
    opened_row_ = steer_.SegmentInfoRow;
    SegmentInfoHost* host = Host();
    // With no host, each field comes up empty instead of the load failing.
    const auto cell = [&](int col) {
        return host ? InfoTrimmed(host->SegmentInfoList().Cell(opened_row_, col)) : std::string();
    };
    txtID.SetText(cell(seg_col::kId));
    txtDESC.SetText(cell(seg_col::kDescription));
    timecodes_.Set(txtSOM, InfoTimecodeOf(cell(seg_col::kSom)));
    timecodes_.Set(txtEOM, InfoTimecodeOf(cell(seg_col::kEom)));
    // The stored duration shows, whatever the boxes' change step computed.
    lblDUR.SetCaption(cell(seg_col::kDuration));
    lblED.SetCaption(cell(seg_col::kKillDate));
    cmbAG.SetText(cell(seg_col::kAgency));
    cmbTYPE.SetText(cell(seg_col::kType));
    // A sub-clip list has ten columns, 0 to 9, so columns 10 to 12 are read for a digitize row
    // only.
    txtTAPE.SetText(digitizing ? cell(seg_col::kTape) : std::string());
    txtSR.SetText(digitizing ? cell(seg_col::kStoreRoom) : std::string());
    txtBIN.SetText(digitizing ? cell(seg_col::kBin) : std::string());
    opened_id_ = cell(seg_col::kId);
    // Taken from the cell and not from the box: a start of some other length shows as the empty
    // time code, and comparing that text would not find the row again.
    opened_som_ = cell(seg_col::kSom);
    opened_eom_ = cell(seg_col::kEom);

    for (platform::Control* f : std::initializer_list<platform::Control*>{&txtID, &txtDESC, &txtTAPE, &txtSR, &txtBIN})
        ApplyEntryFont(settings, *f, false);
    ApplyEntryFont(settings, cmbAG, true);
    ApplyEntryFont(settings, cmbTYPE, true);
    timeEXIT.SetEnabled(false);
    // The focus waits for a tick of the loop, which comes after this load step has returned.
    timeSTART.SetEnabled(true);
}

void frmVDINFO::timeSTART_Timer() {
    timeSTART.SetEnabled(false);
    // The dialog may have been unloaded before the tick arrived.
    if (!Loaded()) return;
    // The duration is computed and cannot be typed, so its column leads to the end time, and the
    // kill date opens the date picker. Columns without a field here, such as the check box and the
    // status, fall to the ID.
    switch (steer_.SegmentInfoColumn) {
        case seg_col::kDescription: txtDESC.SetFocus(); break;
        case seg_col::kSom: txtSOM.SetFocus(); break;
        case seg_col::kEom:
        case seg_col::kDuration: txtEOM.SetFocus(); break;
        case seg_col::kKillDate: date.Open(); break;
        case seg_col::kAgency: cmbAG.SetFocus(); break;
        case seg_col::kType: cmbTYPE.SetFocus(); break;
        case seg_col::kTape:
            if (!short_) txtTAPE.SetFocus();
            break;
        case seg_col::kStoreRoom:
            if (!short_) txtSR.SetFocus();
            break;
        case seg_col::kBin:
            if (!short_) txtBIN.SetFocus();
            break;
        default: txtID.SetFocus(); break;
    }
}

void frmVDINFO::timeEXIT_Timer() {
    timeEXIT.SetEnabled(false);
    Close();
}

// Finds the row to write to, or 0 for none; data rows start at 1. If row 5 was opened and a row
// above it has since been removed, row 5 no longer matches and the scan finds the clip at 4. Among
// identical rows the opened position wins, then the first match.
int frmVDINFO::TargetRow() {
    SegmentInfoHost* host = Host();
    if (!host) return 0;
    SegmentListView& list = host->SegmentInfoList();
    // The range test comes first, so a remembered row beyond the end of a shortened list is not
    // read.
    const auto same = [&](int r) {
        return r >= 1 && r < list.Grid.Rows() && InfoTrimmed(list.Cell(r, seg_col::kId)) == opened_id_ &&
               InfoTrimmed(list.Cell(r, seg_col::kSom)) == opened_som_ &&
               InfoTrimmed(list.Cell(r, seg_col::kEom)) == opened_eom_;
    };
    if (same(opened_row_)) return opened_row_;
    for (int r = 1; r < list.Grid.Rows(); ++r)
        if (same(r)) return r;
    return 0;
}

void frmVDINFO::Warn(const std::string& text) {
    // Keeps box_depth_ above zero while the box is open, which OnDeactivate checks before starting
    // the exit countdown.
    platform::OwnBoxScope scope(*this, box_depth_);
    st_.services().MsgBox(platform::MessageBoxRequest{text, st_.Text(kInfoTextWarning), platform::MsgButtons::OK,
                                                      platform::MsgIcon::Exclamation, 1});
}

void frmVDINFO::cmdOK_Click() {
    if (!Loaded()) return;
    const VideoStandard vs = Standard();
    const std::string som = InfoTrimmed(txtSOM.Text());
    const std::string eom = InfoTrimmed(txtEOM.Text());
    // The end must be later than the start: two equal time codes are refused too. The dialog stays
    // open with its entries for correction.
    if (Timecode::FromTextFields(vs, eom) <= Timecode::FromTextFields(vs, som)) {
        Warn(st_.Text(kInfoTextSomAfterEom));
        return;
    }
    // Looked up only now, just before writing, because the list may have changed since the dialog
    // opened.
    const int row = TargetRow();
    SegmentInfoHost* host = Host();
    if (row == 0 || !host) {
        // The list moved on while the dialog was open: the row is gone, and nothing is written
        // into another one.
        Warn("The row being edited is no longer in the list.  Nothing has been changed.");
        Close();
        return;
    }
    SegmentListView& list = host->SegmentInfoList();
    const std::string id = InfoTrimmed(txtID.Text());
    const std::string description = InfoTrimmed(txtDESC.Text());
    const std::string kill_date = InfoTrimmed(lblED.Caption());
    list.SetCell(row, seg_col::kId, id);
    list.SetCell(row, seg_col::kDescription, description);
    list.SetCell(row, seg_col::kSom, som);
    list.SetCell(row, seg_col::kEom, eom);
    list.SetCell(row, seg_col::kDuration, InfoTrimmed(lblDUR.Caption()));
    list.SetCell(row, seg_col::kKillDate, kill_date);
    list.SetCell(row, seg_col::kAgency, InfoTrimmed(cmbAG.Text()));
    list.SetCell(row, seg_col::kType, InfoTrimmed(cmbTYPE.Text()));
    // The bin is column 12, so all three cells are written only into a list of at least thirteen
    // columns.
    if (steer_.SegmentInfoDigitizing && list.Columns() > seg_col::kBin) {
        list.SetCell(row, seg_col::kTape, InfoTrimmed(txtTAPE.Text()));
        list.SetCell(row, seg_col::kStoreRoom, InfoTrimmed(txtSR.Text()));
        list.SetCell(row, seg_col::kBin, InfoTrimmed(txtBIN.Text()));
    }
    // Called after the last cell is written, so the host finds the finished row, and before the
    // dialog closes.
    host->SegmentInfoAccepted(id, description, kill_date);
    Close();
}

void frmVDINFO::cmdCancel_Click() { Close(); }

// Can be called again after the dialog has gone: the countdown is stopped either way, and Unload
// runs only while the dialog is loaded.
void frmVDINFO::Close() {
    timeEXIT.SetEnabled(false);
    if (Loaded()) Unload();
}

}  // namespace qvx
