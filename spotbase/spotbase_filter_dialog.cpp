#include "spotbase/spotbase_filter_dialog.h"

#include "core/settings_store.h"
#include "core/text_utils.h"
#include "spotbase/spotbase_window.h"
#include "station/station.h"
#include "vozavivav/spotbase_search.h"

namespace qvx {

namespace {

constexpr int kTextCaption = 245;
constexpr int kTextName = 275;
constexpr int kTextColumn = 276;
constexpr int kTextFilterText = 277;
constexpr int kTextApply = 116;
constexpr int kFilterTextCancel = 117;
constexpr int kFilterTextWarning = 206;
constexpr int kTextNoStatusFilter = 608;
// The store compares kill dates and start time codes with nothing, and whole values only for
// Agency and Type: such a row would make its filter show no clip at all.
const char* const kTextRowNotReadable =
    "Filtering by Kill Date or Start TC is currently not supported, and a filter text without \"*\" "
    "is only supported for Agency and Type.";

constexpr int kRowTop = 780;
constexpr int kRowStep = 420;

}  // namespace

frmSetSBFilter::frmSetSBFilter(Station& station, SpotBase& spotbase)
    : platform::Form(station.desktop(), "frmSetSBFilter"), st_(station), sb_(spotbase) {
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMaxButton(false);
    SetMinButton(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    SetClientSize(8400, 5460);

    SSTab2.Move(120, 120, 8160, 4620);
    for (int f = 1; f <= 8; ++f) {
        platform::Frame& fr = fraFilter(f);
        fr.SetContainer(SSTab2, f - 1);
        fr.Move(90, 390, 7980, 4110);
        platform::TextBox& name = txtName(f);
        name.SetContainer(fr);
        name.Move(1500, 240, 3600, 315);
        platform::Label& nl = lblNAME(f - 1);
        nl.SetContainer(fr);
        nl.Move(150, 285, 1300, 255);
        const std::string n = std::to_string(f);
        cmb_.push_back(std::make_unique<platform::ControlArray<platform::ComboBox>>(fr, "cmbCOL" + n, 1, 8));
        fil_.push_back(std::make_unique<platform::ControlArray<platform::TextBox>>(fr, "txtFIL" + n, 1, 8));
        lbl_col_.push_back(std::make_unique<platform::ControlArray<platform::Label>>(fr, "lblCOL", 1, 8));
        lbl_fil_.push_back(std::make_unique<platform::ControlArray<platform::Label>>(fr, "lblFIL", 1, 8));
        for (int r = 1; r <= 8; ++r) {
            const int top = kRowTop + (r - 1) * kRowStep;
            (*lbl_col_.back())(r).Move(150, top + 45, 700, 255);
            platform::ComboBox& c = cmbCOL(f, r);
            c.SetStyle(platform::ComboStyle::DropdownList);
            c.Move(900, top, 2200, 315);
            (*lbl_fil_.back())(r).Move(3300, top + 45, 1100, 255);
            txtFIL(f, r).Move(4450, top, 3360, 315);
            c.OnClick = [this, f, r] { cmbCOL_Click(f, r); };
        }
    }
    cmdOK.Move(4860, 4890, 1650, 420);
    cmdCancel.Move(6630, 4890, 1650, 420);
    cmdOK.SetDefault(true);
    cmdCancel.SetCancel(true);
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
    OnLoad = [this] { Form_Load(); };
    OnDeactivate = [this] {
        if (!asking_) Close();
    };
}

frmSetSBFilter::~frmSetSBFilter() = default;

platform::ComboBox& frmSetSBFilter::cmbCOL(int filter, int row) {
    const size_t f = static_cast<size_t>(filter >= 1 && filter <= 8 ? filter - 1 : 0);
    return (*cmb_[f])(row);
}

platform::TextBox& frmSetSBFilter::txtFIL(int filter, int row) {
    const size_t f = static_cast<size_t>(filter >= 1 && filter <= 8 ? filter - 1 : 0);
    return (*fil_[f])(row);
}

void frmSetSBFilter::Form_Load() {
    SetCaption(st_.Text(kTextCaption));
    cmdOK.SetCaption(st_.Text(kTextApply));
    cmdCancel.SetCaption(st_.Text(kFilterTextCancel));
    const SpotBaseFilterSettings& s = st_.settings().spotBaseFilters;
    for (int f = 1; f <= 8; ++f) {
        SSTab2.SetTabCaption(f - 1, std::to_string(f));
        lblNAME(f - 1).SetCaption(st_.Text(kTextName));
        for (int r = 1; r <= 8; ++r) {
            (*lbl_col_[static_cast<size_t>(f - 1)])(r).SetCaption(st_.Text(kTextColumn));
            (*lbl_fil_[static_cast<size_t>(f - 1)])(r).SetCaption(st_.Text(kTextFilterText));
        }
    }
    for (int f = 1; f <= 8; ++f) txtName(f).SetText(s.SpotBaseFilterNames[static_cast<size_t>(f)]);
    for (int f = 1; f <= 8; ++f) {
        for (int r = 1; r <= 8; ++r) {
            platform::ComboBox& c = cmbCOL(f, r);
            for (int code = 0; code <= 10; ++code) c.AddItem(st_.Text(SavedFilterColumnCaption(code)));
        }
    }
    // The column first: choosing a column empties the row's pattern, which comes next. A stored
    // code the list cannot show leaves the row without a column.
    for (int r = 1; r <= 8; ++r) {
        for (int f = 1; f <= 8; ++f) {
            const int code = s.SpotBaseFilterColumns[static_cast<size_t>(f)][static_cast<size_t>(r)];
            cmbCOL(f, r).SetListIndex(code >= 0 && code <= 10 ? code : -1);
        }
    }
    for (int r = 1; r <= 8; ++r) {
        for (int f = 1; f <= 8; ++f) txtFIL(f, r).SetText(s.SpotBaseFilterTexts[static_cast<size_t>(f)][static_cast<size_t>(r)]);
    }
    SSTab2.SetTab(0);
}

void frmSetSBFilter::cmbCOL_Click(int filter, int row) { txtFIL(filter, row).SetText(""); }

void frmSetSBFilter::cmdOK_Click() {
    // 1. Rows the store cannot filter by are refused, and nothing is stored.
    SavedFilterRefusal refusal = SavedFilterRefusal::None;
    for (int f = 1; f <= 8 && refusal != SavedFilterRefusal::StatusOrIdType; ++f) {
        for (int r = 1; r <= 8; ++r) {
            const SavedFilterRefusal row = CheckSavedFilterRow(cmbCOL(f, r).ListIndex(), txtFIL(f, r).Text());
            if (row == SavedFilterRefusal::StatusOrIdType) {
                refusal = row;
                break;
            }
            if (row != SavedFilterRefusal::None) refusal = row;
        }
    }
    if (refusal != SavedFilterRefusal::None) {
        asking_ = true;
        st_.services().MsgBox(refusal == SavedFilterRefusal::StatusOrIdType ? st_.Text(kTextNoStatusFilter)
                                                                            : std::string(kTextRowNotReadable),
                              platform::MsgButtons::OK, platform::MsgIcon::Exclamation, st_.Text(kFilterTextWarning));
        asking_ = false;
        return;
    }
    // 2..4. The tables, then the tree's entries.
    SpotBaseFilterSettings& s = st_.settings().spotBaseFilters;
    const SpotBaseFilterSettings before = s;
    for (int f = 1; f <= 8; ++f) s.SpotBaseFilterNames[static_cast<size_t>(f)] = std::string(Trim(txtName(f).Text()));
    sb_.RelabelSavedFilters();
    for (int f = 1; f <= 8; ++f) {
        for (int r = 1; r <= 8; ++r) {
            s.SpotBaseFilterColumns[static_cast<size_t>(f)][static_cast<size_t>(r)] = static_cast<int16_t>(cmbCOL(f, r).ListIndex());
            s.SpotBaseFilterTexts[static_cast<size_t>(f)][static_cast<size_t>(r)] = std::string(Trim(txtFIL(f, r).Text()));
        }
    }
    // 5. QVX.INI; a file that cannot be written is told and the dialog stays open with the edits,
    // the filters in use staying those of QVX.INI (a later save of another dialog would write
    // them, and Cancel would not take them back).
    // Put back before the operator is told (the station's timers run while the box is up).
    const platform::IniStatus status = st_.SaveSettingsInOrder(st_.settings());
    if (!status.ok()) {
        s = before;
        sb_.RelabelSavedFilters();
    }
    asking_ = true;
    const bool saved = SettingsFileSaved(st_, status, "QVX.INI");
    asking_ = false;
    // 6. The grid, keeping the filter in force.
    sb_.RefreshSpotBaseGrid(false, st_.spotbase.SpotBaseDomain);
    // 7.
    if (saved) Close();
}

void frmSetSBFilter::cmdCancel_Click() { Close(); }

void frmSetSBFilter::Close() {
    if (closing_) return;
    closing_ = true;
    Unload(platform::UnloadMode::Code);
}

}  // namespace qvx
