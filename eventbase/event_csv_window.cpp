/*
 * Shows a chosen CSV file in a grid and hands one double-clicked row to the event editor. The
 * constructor lays out the controls and ties their events to the handlers. A file goes from
 * imgTB_Click through the file dialog to LOAD_CSV_FILE, which empties the grid, reads and parses
 * the bytes and fills the cells. The grid is the only place the rows are kept: gridCSV_DblClick
 * reads a row back from its cells, passes it to the store and opens the editor's dialog.
 */
#include "eventbase/event_csv_window.h"

#include <cerrno>
#include <cstring>

#include "eventbase/editor_state.h"
#include "eventbase/eventbase_store.h"
#include "forms/forms_pictures.h"
#include "platform/file_replace.h"
#include "platform/services.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

namespace {

constexpr const char* kDropEditorChangesForRow =
    "The event editor holds changes that have not been stored.  Load the chosen row as a new event and drop them?";
constexpr int kWidth = 12000;
constexpr int kHeight = 6600;
constexpr int kTitleHeight = PaintedTitleBar::kHeight;

struct CsvColumn {
    const char* title;
    int width;
    int alignment;   // 0 left, 2 centre
};
// The index is both the grid column and the field's position in EventCsvRow, so the entries must
// keep the order of csv_field; otherwise a title would stand over another field's text.
constexpr CsvColumn kColumns[kEventCsvFields] = {
    {"Start Date", 1100, 2},        {"Overall Description", 2100, 0}, {"Server Start Time", 1500, 2},
    {"Server Duration", 1500, 2},   {"Server ID", 1900, 0},           {"Server Channel", 1400, 2},
    {"Server Description", 2100, 0}, {"Server Agency", 2100, 0},      {"Router Start Time", 1500, 2},
    {"Router Number", 1300, 2},     {"Router Source", 1550, 2},       {"Router Destination", 1550, 0},
};

// The station's file error box: the reason, its number and where it came from.
void ShowFileError(Station& st, const std::string& description, int number) {
    st.services().MsgBox("Error! (" + description + ").  Error number = " + std::to_string(number) +
                             ".  Error Source = QVX",
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, "Error.");
}

}  // namespace

frmEventCSV::frmEventCSV(Station& station, EventBaseStore& store)
    : platform::Form(station.desktop(), "frmEventCSV"), st_(station), store_(store) {
    SetCaption("Import CSV File");
    title.DressWindow(kWidth);
    Move(0, 0, kWidth, kHeight);
    title.imgEXIT.SetToolTipText("Close the import");

    imgTB(2).Move(120, kTitleHeight + 90, 375, 375);
    imgTB(2).SetPicture(platform::kPicFolder);
    imgTB(2).SetToolTipText("Import CSV File");
    cmdDone.SetCaption("Done");
    cmdDone.Move(kWidth - 1320, kHeight - 525, 1200, 405);
    // The grid ends 645 above the form's bottom edge, at 5955, and the Done button starts at 6075,
    // which leaves a gap of 120 between them.
    gridCSV.Move(120, kTitleHeight + 555, kWidth - 240, kHeight - kTitleHeight - 555 - 645);
    gridCSV.SetFixedCols(0);
    gridCSV.SetLeftCol(0);
    gridCSV.SetSelectionMode(1);
    gridCSV.SetAllowUserResizing(true);

    OnLoad = [this] { Form_Load(); };
    OnActivate = [this] { title.ShowActive(true); };
    OnDeactivate = [this] { title.ShowActive(false); };
    title.imgEXIT.OnClick = [this] { cmdDone_Click(); };
    cmdDone.OnClick = [this] { cmdDone_Click(); };
    imgTB(2).OnClick = [this] { imgTB_Click(); };
    gridCSV.OnDblClick = [this] { gridCSV_DblClick(); };
}

void frmEventCSV::Form_Load() {
    title.lblFORM.SetCaption("Import CSV File");
    CSV_GRID_PREP();
}

void frmEventCSV::CSV_GRID_PREP() {
    gridCSV.SetFontBold(true);
    gridCSV.Clear();
    gridCSV.SetCols(kEventCsvFields);
    // One title row and one empty row; this also cuts off the rows of a longer file shown before.
    gridCSV.SetRows(2);
    gridCSV.SetFixedRows(1);
    for (int c = 0; c < kEventCsvFields; ++c) {
        gridCSV.SetColWidth(c, kColumns[c].width);
        gridCSV.SetTextMatrix(0, c, kColumns[c].title);
        gridCSV.SetColAlignment(c, kColumns[c].alignment);
    }
    // Every file starts at its first row and its first column, Start Date.
    gridCSV.SetLeftCol(0);
    gridCSV.SetTopRow(1);
}

void frmEventCSV::imgTB_Click() {
    platform::FileDialogRequest r;
    r.title = "Import CSV File";
    r.filter = "EventBase CSV (*.csv)|*.csv";
    r.filter_index = 2;
    // A typed name is taken as it stands; the read tells when it names no file.
    r.file_must_exist = false;
    r.overwrite_prompt = false;
    const std::optional<std::string> path = st_.services().OpenFileDialog(r);
    // A cancelled dialog leaves the rows already shown in place, since the grid is emptied only in
    // LOAD_CSV_FILE.
    if (!path) return;
    LOAD_CSV_FILE(*path);
}

void frmEventCSV::LOAD_CSV_FILE(const std::string& path) {
    if (path.empty()) return;
    // Emptied before the read, so a file that fails to load does not leave the previous file's
    // rows on show as if they were its own.
    CSV_GRID_PREP();
    std::string bytes;
    // The result is 0 for success and otherwise an errno value. Errors without a branch of their
    // own reach the last one, which adds the system's text for them.
    if (const int err = platform::ReadWholeFile(path, bytes); err != 0) {
        // A name typed in the dialog that names no file ends the import here; so does a folder of
        // that name, or a read that breaks off.
        if (err == ENOENT || err == ENOTDIR) ShowFileError(st_, "File not found: " + path, 53);
        else if (err == EISDIR) ShowFileError(st_, "Path/File access error: " + path, 75);
        else ShowFileError(st_, "Input past end of file: " + path + " (" + std::strerror(err) + ")", 62);
        return;
    }
    const std::vector<EventCsvRow> rows = ParseEventCsv(bytes);
    // A file with nothing beyond its title line ends here without a message, with the grid empty.
    if (rows.empty()) return;
    // Redrawing is off while the cells are filled. It must be turned on again below, so a return
    // added in between would have to do the same.
    gridCSV.SetRedraw(false);
    // One more than the recordings, for the title row: three recordings make four grid rows, and
    // rows[0] goes to grid row 1.
    gridCSV.SetRows(static_cast<int>(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kEventCsvFields; ++c)
            gridCSV.SetTextMatrix(static_cast<int>(r) + 1, c, rows[r][static_cast<size_t>(c)]);
    gridCSV.SetRedraw(true);
}

void frmEventCSV::gridCSV_DblClick() {
    const int r = gridCSV.MouseRow();
    // Row 0 holds the titles and is no recording.
    if (r < 1 || r >= gridCSV.Rows()) return;
    EventCsvRow row;
    for (int c = 0; c < kEventCsvFields; ++c) row[static_cast<size_t>(c)] = gridCSV.TextMatrix(r, c);
    // The row replaces whatever the editor shows: changes not stored are dropped only when told so.
    if (!EditorMayLoadOver(st_, kDropEditorChangesForRow)) return;
    // The row is handed to the store before the dialog is opened, so that it is already waiting
    // there when the editor comes up.
    store_.HandCsvRowToEditor(row);
    st_.dialogs().Open(DialogId::AddEvent);
}

void frmEventCSV::cmdDone_Click() { Unload(); }

}  // namespace qvx
