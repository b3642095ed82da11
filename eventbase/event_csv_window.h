// frmEventCSV, the EventBase's CSV import: a file of planned recordings (EventCsvRow) read into
// a grid, one row a recording; a double-click hands a row to the event editor, which shows it as a
// new One Time event for the operator to check and store. The import itself stores nothing. It
// opens from the event list's Import CSV File button (master station only) and closes with Done
// or its exit image; the next opening starts with an empty grid.
#pragma once

#include <string>

#include "eventbase/event_csv.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "forms/title_bar.h"

namespace qvx {

class Station;
class EventBaseStore;

class frmEventCSV : public platform::Form {
public:
    // The store keeps the editor's hand-over the row goes to.
    frmEventCSV(Station& station, EventBaseStore& store);

    PaintedTitleBar title{*this, TitlePress::MoveOnly};
    platform::ControlArray<platform::Image> imgTB{*this, "imgTB", 2, 2};
    platform::CommandButton cmdDone{*this, "cmdDone"};
    platform::Grid gridCSV{*this, "gridCSV", 2, kEventCsvFields};

    // The grid with its titles and one empty row.
    void CSV_GRID_PREP();
    // Reads the file at path into the grid; a path that names no readable file shows why and
    // leaves the grid as CSV_GRID_PREP made it.
    void LOAD_CSV_FILE(const std::string& path);
    // The rows shown (the empty row of an empty grid included).
    int RowCount() const { return gridCSV.Rows() - 1; }

    void imgTB_Click();
    void gridCSV_DblClick();
    void cmdDone_Click();

private:
    void Form_Load();
    Station& st_;
    EventBaseStore& store_;
};

}  // namespace qvx
