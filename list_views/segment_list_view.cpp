/*
 * Keeps a list's rows as text in the grid's cells, with column 0 shown through check boxes that
 * sit still over the grid while it scrolls. Sorting copies rows out and writes them back in order,
 * so a row number means nothing afterwards and rows are found again by ID. The boxes do not follow
 * a sort, insert or removal by themselves: SyncChecks has to run after it. Button presses are
 * parked with the owner and run from a timer's tick. When the owner holds a row for a run,
 * inserts, removals and added rows report its new number back.
 */
#include "list_views/segment_list_view.h"

#include <algorithm>
#include <cctype>

namespace qvx {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes of 128
// and up become where char is signed.
std::string Fold(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

SegmentListView::SegmentListView(platform::Form& form, platform::EventLoop& loop, SegmentListOwner& owner,
                                 int columns, ListOrder order)
    : Grid(form, "Grid", 2, columns),
      chkGRID(form, "chkGRID", 1, kListCheckBoxes),
      txtHIDE(form, "txtHIDE"),
      btMenu(form, "btMenu", 1, 6),
      lblMenu(form, "lblMenu", 0, 6),
      timeMenuBut(loop, 150),
      timeBUT(loop, 250),
      form_(form),
      owner_(owner),
      columns_(columns),
      order_(order) {
    Grid.SetFixedRows(1);
    Grid.SetFixedCols(1);
    Grid.SetSelectionMode(1);
    Grid.SetBackColorSel(platform::Rgb(128, 128, 128));
    // The boxes are separate controls and do not move with the rows, so each scroll has to reload
    // them from the rows now under them.
    Grid.OnScroll = [this] { SyncChecks(); };
    txtHIDE.Move(-2000, -2000, 100, 100);   // holds the keys, never seen
    txtHIDE.OnKeyPress = [this](int& key) { owner_.HiddenKeyPress(key); };
    for (int i = 1; i <= kListCheckBoxes; ++i) {
        chkGRID(i).SetCaption("");
        chkGRID(i).OnClick = [this, i] { CheckClicked(i); };
        // A box that has the focus passes its keys to the same handler as the key box, then zeroes
        // the key so that the box does not act on it too.
        chkGRID(i).OnKeyPress = [this](int& key) {
            owner_.HiddenKeyPress(key);
            key = 0;
        };
    }
    // One tick per press: the timer turns itself off first. The press is copied and cleared before
    // the command runs, so a press made during the command is kept for its own tick and not wiped
    // afterwards.
    timeMenuBut.OnTimer = [this] {
        timeMenuBut.SetEnabled(false);
        txtHIDE.SetFocus();
        for (int k = 1; k <= 6; ++k) btMenu(k).SetFillColor(platform::Rgb(70, 74, 82));
        const int b = owner_.Pressed().menu;
        owner_.Pressed().menu = 0;
        if (b >= 1) owner_.RunMenuButton(b);
    };
    timeBUT.OnTimer = [this] {
        timeBUT.SetEnabled(false);
        const int p = owner_.Pressed().pill;
        owner_.Pressed().pill = -1;
        if (p >= 0) owner_.RunPill(p);
    };
}

// Box i sits 240 twips below box i - 1, so box 3 lies at top + 750. The boxes line up only while
// the grid's rows are kListRowHeight tall.
void SegmentListView::Place(int left, int top, int width, int height) {
    Grid.Move(left, top, width, height);
    for (int i = 1; i <= kListCheckBoxes; ++i)
        chkGRID(i).Move(left + 60, top + 270 + kListRowHeight * (i - 1), 195, 195);
}

void SegmentListView::SetUp(const std::vector<std::string>& headers, const std::vector<int>& widths) {
    Grid.Clear();
    Grid.SetRows(2);
    Grid.SetCols(columns_);
    for (int c = 0; c < columns_; ++c) {
        // A list of widths or headers shorter than the columns is allowed: the columns left over
        // get 1000 twips and a blank header.
        Grid.SetColWidth(c, c < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(c)] : 1000);
        Grid.SetTextMatrix(0, c, c < static_cast<int>(headers.size()) ? headers[static_cast<size_t>(c)] : "");
        Grid.SetTextMatrix(1, c, "");
    }
    Grid.SetCol(0);
    Grid.SetColSel(0);
    Grid.SetRow(1);
    Grid.SetRowSel(1);
    SyncChecks();
}

// Box i stands for row top - 1 + i: with row 5 at the top, box 3 shows row 7. CheckClicked uses
// the same sum, and the two must stay in step or a click would mark another row. Boxes past the
// last row are hidden.
void SegmentListView::SyncChecks() {
    const int t = std::max(1, Grid.TopRow());
    for (int i = 1; i <= kListCheckBoxes; ++i) {
        const int row = t - 1 + i;
        if (row < Grid.Rows()) {
            chkGRID(i).SetVisible(true);
            chkGRID(i).SetValue(CellSelects(Grid.TextMatrix(row, seg_col::kSelected)) ? 1 : 0);
        } else {
            chkGRID(i).SetVisible(false);
        }
    }
}

void SegmentListView::CheckClicked(int i) {
    const int row = std::max(1, Grid.TopRow()) + i - 1;
    if (row >= Grid.Rows()) return;
    Grid.SetTextMatrix(row, seg_col::kSelected, chkGRID(i).Value() == 1 ? "1" : "0");
}

// Looks at row 1 alone, so a blank row 1 counts as empty even with rows in use below it;
// AnyRowInUse reads them all.
bool SegmentListView::ListEmpty() const { return DigTrim(Grid.TextMatrix(1, seg_col::kSom)).empty(); }

bool SegmentListView::AnyRowInUse() const {
    for (int r = 1; r < Grid.Rows(); ++r)
        if (!DigTrim(Grid.TextMatrix(r, seg_col::kSom)).empty()) return true;
    return false;
}

void SegmentListView::AddRowSorted(const std::vector<std::string>& fields, const std::string& id) {
    const int c0 = Grid.Col();
    // Row 1 is free only while its start is blank: a row with its marks set is in use even with its
    // ID cleared, and is kept.
    if (ListEmpty()) {
        for (int c = 0; c < columns_ && c < static_cast<int>(fields.size()); ++c)
            Grid.SetTextMatrix(1, c, fields[static_cast<size_t>(c)]);
    } else {
        // Short input is padded with empty cells, so the appended row has a cell for each column.
        std::string line;
        for (int c = 0; c < columns_; ++c) {
            if (c) line += '\t';
            if (c < static_cast<int>(fields.size())) line += fields[static_cast<size_t>(c)];
        }
        Grid.AddItem(line);
    }
    // While a run or a batch holds a row, no row is sorted across it: the rows it has passed keep
    // their places and so do the rows still before it, each side ordered on its own. A new row
    // that sorts before the held one goes among the rows passed (where the run does not take it),
    // else among the rows to come, as a sort of the whole list would have placed it.
    const int held = owner_.HeldRow();
    const int last = Grid.Rows() - 1;
    if (held >= 1 && held < last) {
        // The new row was appended last, so it is compared with the held row from there. With row
        // 3 held and the new row at 6, a new row that sorts earlier moves into 1 to 3, the held
        // row becomes 4, and only rows 5 and on are sorted. Otherwise rows 4 and on are sorted.
        const std::vector<std::string> added = RowCells(last);
        if (RowLess(added, RowCells(held))) {
            int at = 1;
            while (at <= held && !RowLess(added, RowCells(at))) ++at;
            // The grid is called directly here, not through InsertRow, so the held row's number is
            // moved on below, exactly once.
            Grid.RemoveItem(last);
            std::string line;
            for (int c = 0; c < columns_; ++c) {
                if (c) line += '\t';
                line += added[static_cast<size_t>(c)];
            }
            Grid.AddItem(line, at);
            owner_.MoveHeldRow(held + 1);
            SortRows(held + 2);
        } else {
            SortRows(held + 1);
        }
    } else {
        SortRows();
    }
    Grid.SetCol(c0);
    Grid.SetColSel(c0);
    // The scan does not stop at the first match, so among duplicate IDs the lowest row in the list
    // is selected.
    int found = 0;
    for (int i = 1; i < Grid.Rows(); ++i)
        if (Grid.TextMatrix(i, seg_col::kId) == id) found = i;
    if (found > 0) {
        Grid.SetRow(found);
        Grid.SetRowSel(found);
    }
    // The list stays in view: the new row at the bottom with the rows above it shown (not scrolled
    // up to be the only row left), and the keyboard stays with the view's key box, so that the
    // mark and add keys go on working row after row.
    ShowRowAtBottom(std::max(1, Grid.RowSel()));
    txtHIDE.SetFocus();
    SyncChecks();
}

std::vector<std::string> SegmentListView::RowCells(int row) const {
    std::vector<std::string> cells;
    for (int c = 0; c < columns_; ++c) cells.push_back(Grid.TextMatrix(row, c));
    return cells;
}

// The held number is read before the grid changes. Inserting at or above it shifts it: held 4 with
// an insert at 4 becomes 5, while an insert at 5 leaves it.
void SegmentListView::InsertRow(const std::string& tab_separated, int index) {
    const int held = owner_.HeldRow();
    Grid.AddItem(tab_separated, index);
    if (held >= 1 && held >= index) owner_.MoveHeldRow(held + 1);
}

void SegmentListView::RemoveRow(int row) {
    const int held = owner_.HeldRow();
    Grid.RemoveItem(row);
    if (held >= 1 && held >= row) owner_.MoveHeldRow(held - 1);
}

// Starts from the height left under the header and climbs while another whole row fits. In a grid
// 3165 high with 240-twip rows and a 60-twip border allowance, 2625 remain after row 20 itself,
// which takes ten more rows, so row 10 goes to the top.
void SegmentListView::ShowRowAtBottom(int row) {
    if (row < 1 || row >= Grid.Rows()) return;
    int room = Grid.Height() - platform::PixelsToTwips(4);
    for (int r = 0; r < Grid.FixedRows() && r < Grid.Rows(); ++r) room -= Grid.RowHeight(r);
    room -= Grid.RowHeight(row);
    int top = row;
    while (top > 1 && room - Grid.RowHeight(top - 1) >= 0) room -= Grid.RowHeight(--top);
    // A list that fits from its first row is shown from there.
    Grid.SetTopRow(top);
}

// Must agree with the order SortRows produces, since AddRowSorted uses it to place a row among
// rows that are not sorted again.
bool SegmentListView::RowLess(const std::vector<std::string>& a, const std::vector<std::string>& b) const {
    if (order_ == ListOrder::ByStart) return Fold(a[seg_col::kSom]) < Fold(b[seg_col::kSom]);
    return GenericCellLess(a[seg_col::kId], b[seg_col::kId]);
}

// Starts are compared as text, which follows time as long as the codes have the same width:
// "09:59:59;00" comes before "10:00:00;00". An empty start comes first, and equal starts keep
// their order.
void SegmentListView::SortByStart(int first) {
    first = std::max(1, first);
    std::vector<std::vector<std::string>> rows;
    for (int r = first; r < Grid.Rows(); ++r) rows.push_back(RowCells(r));
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return Fold(a[seg_col::kSom]) < Fold(b[seg_col::kSom]);
    });
    for (int r = first; r < Grid.Rows(); ++r)
        for (int c = 0; c < columns_; ++c)
            Grid.SetTextMatrix(r, c, rows[static_cast<size_t>(r - first)][static_cast<size_t>(c)]);
}

// Only cell texts move; the grid's current row number stays, so it may point at a different row
// afterwards.
void SegmentListView::SortRows(int first) {
    first = std::max(1, first);
    if (order_ == ListOrder::ByStart) {
        SortByStart(first);
        return;
    }
    std::vector<SegmentFields> rows;
    for (int r = first; r < Grid.Rows(); ++r) {
        SegmentFields row;
        for (int c = 0; c < columns_ && c < kSegmentFieldCount; ++c) row[static_cast<size_t>(c)] = Grid.TextMatrix(r, c);
        rows.push_back(std::move(row));
    }
    SortRowsGeneric(rows, seg_col::kId);
    for (int r = first; r < Grid.Rows(); ++r)
        for (int c = 0; c < columns_; ++c)
            Grid.SetTextMatrix(r, c, rows[static_cast<size_t>(r - first)][static_cast<size_t>(c)]);
}

// An empty list still has its blank row 1, so the result then holds one blank record rather than
// none.
std::vector<SegmentFields> SegmentListView::Rows() const {
    std::vector<SegmentFields> rows;
    rows.reserve(static_cast<size_t>(std::max(0, Grid.Rows() - 1)));
    for (int r = 1; r < Grid.Rows(); ++r) {
        SegmentFields row;
        for (int c = 0; c < columns_ && c < kSegmentFieldCount; ++c) row[static_cast<size_t>(c)] = Grid.TextMatrix(r, c);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Empty input leaves the cells as they are and only resets the selection and scroll, which is why
// the grid must have been set up blank beforehand.
void SegmentListView::FillRows(const std::vector<SegmentFields>& rows, bool sort) {
    if (!rows.empty()) {
        Grid.SetRows(static_cast<int>(rows.size()) + 1);
        for (size_t i = 0; i < rows.size(); ++i)
            for (int c = 0; c < columns_ && c < kSegmentFieldCount; ++c)
                Grid.SetTextMatrix(static_cast<int>(i) + 1, c, rows[i][static_cast<size_t>(c)]);
        if (sort) SortRows();
    }
    Grid.SetRow(1);
    Grid.SetRowSel(1);
    Grid.SetCol(seg_col::kId);
    Grid.SetColSel(seg_col::kId);
    Grid.SetTopRow(1);
    SyncChecks();
}

// A second press before the tick overwrites the first, so only the later command runs.
void SegmentListView::MenuPressed(int button) {
    if (button < 1 || button > 6) return;
    btMenu(button).SetFillColor(platform::Rgb(170, 172, 182));
    owner_.Pressed().menu = button;
    timeMenuBut.SetEnabled(false);
    timeMenuBut.SetEnabled(true);
}

void SegmentListView::PillPressed(int pill) {
    owner_.Pressed().pill = pill;
    timeBUT.SetEnabled(false);
    timeBUT.SetEnabled(true);
}

// A window 6105 wide goes to wide_width, and one of 13000 goes back to 6105. A wide_width of 6500
// or less would never be narrowed again.
void SegmentListView::ToggleWidth(int wide_width) {
    form_.Move(form_.Left(), form_.Top(), form_.Width() > kListWideThreshold ? kListNarrowWidth : wide_width,
               form_.Height());
}

// Each call puts its control on top of those before it, so the grid has to go first or it would
// cover its check boxes, and the menu captions go after their buttons.
void SegmentListView::BringToFront() {
    Grid.ZOrder(0);
    for (int i = 1; i <= kListCheckBoxes; ++i) chkGRID(i).ZOrder(0);
    txtHIDE.ZOrder(0);
    for (int k = 1; k <= 6; ++k) btMenu(k).ZOrder(0);
    for (int k = 0; k <= 6; ++k) lblMenu(k).ZOrder(0);
}

}  // namespace qvx
