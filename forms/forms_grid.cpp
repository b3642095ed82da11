// The flex grid and the tree view of the headless forms model.
#include <algorithm>
#include <utility>

#include "forms/forms.h"

namespace platform {

// --- Grid ------------------------------------------------------------------------------------

Grid::Grid(Form& form, std::string name, int rows, int cols)
    : Control(form, ControlKind::Grid, std::move(name)), cols_(0) {
    SetBackColor(kWindowBack);
    Move(0, 0, 4800, 2400);
    // Columns go first, while the grid has no rows to lay out again; SetRows then sizes the cells
    // with the final width. Negative counts become 0.
    SetCols(std::max(0, cols));
    SetRows(std::max(0, rows));
}
Grid::Grid(Control& container, std::string name, int rows, int cols)
    : Control(container, ControlKind::Grid, std::move(name)), cols_(0) {
    SetBackColor(kWindowBack);
    Move(0, 0, 4800, 2400);
    SetCols(std::max(0, cols));
    SetRows(std::max(0, rows));
}

bool Grid::ValidCell(int row, int col) const {
    return row >= 0 && row < Rows() && col >= 0 && col < cols_;
}

// Cells are stored row after row, so a new row count only adds or drops cells at the end: 3
// columns going from 10 to 12 rows grow from 30 cells to 36, and the old ones keep their places. A
// negative or unchanged count is ignored.
void Grid::SetRows(int n) {
    if (n < 0 || n == Rows()) return;
    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(cols_);
    // Room for exactly the rows asked for (a list of thousands of rows in one block of its own).
    if (cells > cells_.capacity()) cells_.reserve(cells);
    cells_.resize(cells);
    rows_ = n;
    // A height of -1 means the row uses the default height, see RowHeight.
    row_height_.resize(static_cast<size_t>(n), -1);
    if (fixed_rows_ > n) fixed_rows_ = n;
    const int last = std::max(0, n - 1);
    row_ = std::min(row_, last);
    row_sel_ = std::min(row_sel_, last);
    // The lower bound is the smaller of fixed_rows_ and last because std::clamp needs its low
    // bound no higher than its high one. With 3 rows, all fixed, last is 2 and the bound becomes 2
    // instead of 3.
    top_row_ = std::clamp(top_row_, std::min(fixed_rows_, last), last);
    Notify(Prop::CellLayout);
}

// Unlike a change of rows, a new width shifts the place of nearly every cell, so a second block is
// filled and swapped in. Going from 4 columns to 3, the cell at row 2, column 1 moves from index 9
// to index 7, and column 3 is lost.
void Grid::SetCols(int n) {
    if (n < 0 || n == cols_) return;
    // The rows laid out again at the new width, each keeping the cells both widths have.
    Cells cells(static_cast<size_t>(rows_) * static_cast<size_t>(n));
    const int kept = std::min(cols_, n);
    // Cell still has to find cells by the old width here, which is why cols_ is set only after the
    // move.
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < kept; ++c) cells[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c)] = std::move(Cell(r, c));
    cells_ = std::move(cells);
    cols_ = n;
    col_width_.resize(static_cast<size_t>(n), -1);
    col_align_.resize(static_cast<size_t>(n), 0);
    if (fixed_cols_ > n) fixed_cols_ = n;
    const int last = std::max(0, n - 1);
    col_ = std::min(col_, last);
    col_sel_ = std::min(col_sel_, last);
    left_col_ = std::clamp(left_col_, std::min(fixed_cols_, last), last);
    Notify(Prop::CellLayout);
}

void Grid::SetFixedRows(int n) {
    // At least one row must stay below the headings: 5 rows accept 0 to 4 fixed ones. An empty
    // grid accepts only 0.
    if (n < 0 || n >= std::max(1, Rows()) || n == fixed_rows_) return;
    fixed_rows_ = n;
    // The current cell and the first row shown may not lie among the headings, so both are pushed
    // down to the first free row; moving the current row also ends a selection over several rows.
    if (row_ < n) row_ = row_sel_ = n;
    if (top_row_ < n) top_row_ = n;
    Notify(Prop::CellLayout);
}

void Grid::SetFixedCols(int n) {
    if (n < 0 || n >= std::max(1, cols_) || n == fixed_cols_) return;
    fixed_cols_ = n;
    if (col_ < n) col_ = col_sel_ = n;
    if (left_col_ < n) left_col_ = n;
    Notify(Prop::CellLayout);
}

// A cell outside the grid reads as empty text, the same as a blank cell; CellAt tells the two
// apart by returning null.
std::string Grid::TextMatrix(int row, int col) const {
    if (!ValidCell(row, col)) return {};
    return Cell(row, col).text;
}

void Grid::SetTextMatrix(int row, int col, const std::string& text) {
    if (!ValidCell(row, col)) return;
    auto& cell = Cell(row, col);
    // Writing the same text again sends no notification, so refilling a grid with unchanged data
    // costs its listeners nothing.
    if (cell.text == text) return;
    cell.text = text;
    Notify(Prop::Cells, row, col);
}

void Grid::SetTextMatrix(int row, int col, std::string&& text) {
    if (!ValidCell(row, col)) return;
    auto& cell = Cell(row, col);
    // Compared before the move, so a text that is already there is left in the caller's string.
    if (cell.text == text) return;
    cell.text = std::move(text);
    Notify(Prop::Cells, row, col);
}

// Gives direct access to one row, without the check and notification per cell of SetTextMatrix;
// whoever writes through the span gets no Prop::Cells sent. The span holds only until the cells
// are stored anew, as SetRows, SetCols or an inserted row may do. Without columns there is no
// first cell to point at, so the span is empty.
std::span<GridCell> Grid::RowCells(int row) {
    if (row < 0 || row >= Rows() || cols_ == 0) return {};
    return {&Cell(row, 0), static_cast<size_t>(cols_)};
}

const GridCell* Grid::CellAt(int row, int col) const {
    if (!ValidCell(row, col)) return nullptr;
    return &Cell(row, col);
}

// Every change of the current cell by SetRow, SetCol or a plain user selection ends here. The
// callers check the range; this method does not. With collapse the selection shrinks to the new
// cell.
void Grid::MoveCurrent(int row, int col, bool collapse) {
    EventScope scope(desktop());
    const bool moved = row != row_ || col != col_;
    // The selection can change though the current cell stays: with row 2 current and the selection
    // reaching to row 4, SetRow(2) raises only OnSelChange.
    const bool sel_changed = collapse && (row_sel_ != row || col_sel_ != col);
    // Raised before row_ and col_ change, while they still name the cell being left; OnEnterCell
    // and OnRowColChange follow once they name the new one.
    if (moved) Raise(OnLeaveCell);
    row_ = row;
    col_ = col;
    if (collapse) {
        row_sel_ = row;
        col_sel_ = col;
    }
    if (moved || sel_changed) Notify(Prop::GridSelection);
    if (moved) {
        Raise(OnEnterCell);
        Raise(OnRowColChange);
    }
    if (moved || sel_changed) Raise(OnSelChange);
}

void Grid::SetRow(int row) {
    if (row < 0 || row >= Rows()) return;
    MoveCurrent(row, col_, true);
}

void Grid::SetCol(int col) {
    if (col < 0 || col >= cols_) return;
    MoveCurrent(row_, col, true);
}

// Moves only the far end of the selection; the current cell stays as its anchor. The new end may
// lie above or below it, which is why readers of the range take the minimum and maximum.
void Grid::SetRowSel(int row) {
    EventScope scope(desktop());
    if (row < 0 || row >= Rows() || row == row_sel_) return;
    row_sel_ = row;
    Notify(Prop::GridSelection);
    Raise(OnSelChange);
}

void Grid::SetColSel(int col) {
    EventScope scope(desktop());
    if (col < 0 || col >= cols_ || col == col_sel_) return;
    col_sel_ = col;
    Notify(Prop::GridSelection);
    Raise(OnSelChange);
}

// Chooses the cells that the cell setters write to: the current cell alone, or with fill_repeat_
// the whole block between the current cell and the selection end. From row 5, column 1 to row 2,
// column 3 that is 4 rows by 3 columns, 12 cells. selection_mode_ plays no part here.
template <class Fn>
void Grid::ForTargets(Fn fn) {
    if (!fill_repeat_) {
        if (ValidCell(row_, col_)) fn(Cell(row_, col_), row_, col_);
        return;
    }
    const int r0 = std::min(row_, row_sel_), r1 = std::max(row_, row_sel_);
    const int c0 = std::min(col_, col_sel_), c1 = std::max(col_, col_sel_);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (ValidCell(r, c)) fn(Cell(r, c), r, c);
        }
    }
}

void Grid::SetText(const std::string& text) {
    // The lambda's return skips just this one cell; the others in the block are still compared and
    // written, each with a notification of its own.
    ForTargets([&](GridCell& cell, int r, int c) {
        if (cell.text == text) return;
        cell.text = text;
        Notify(Prop::Cells, r, c);
    });
}

// Reads the current cell only, even when fill_repeat_ makes the setter write a block. A stored -1
// means the cell has no colour of its own and takes the control's.
Color Grid::CellForeColor() const {
    const GridCell* c = CellAt(row_, col_);
    return c && c->fore != -1 ? c->fore : ForeColor();
}
Color Grid::CellBackColor() const {
    const GridCell* c = CellAt(row_, col_);
    return c && c->back != -1 ? c->back : BackColor();
}
bool Grid::CellFontBold() const {
    const GridCell* c = CellAt(row_, col_);
    // The cell can add bold to the grid's font but not take it away: in a bold grid this is true
    // even for a cell set to false.
    return c ? c->bold || Font().bold : Font().bold;
}
void Grid::SetCellForeColor(Color color) {
    ForTargets([&](GridCell& cell, int r, int c) {
        if (cell.fore == color) return;
        cell.fore = color;
        Notify(Prop::Cells, r, c);
    });
}
void Grid::SetCellBackColor(Color color) {
    ForTargets([&](GridCell& cell, int r, int c) {
        if (cell.back == color) return;
        cell.back = color;
        Notify(Prop::Cells, r, c);
    });
}
void Grid::SetCellFontBold(bool on) {
    ForTargets([&](GridCell& cell, int r, int c) {
        if (cell.bold == on) return;
        cell.bold = on;
        Notify(Prop::Cells, r, c);
    });
}
void Grid::SetCellAlignment(int alignment) {
    ForTargets([&](GridCell& cell, int r, int c) {
        if (cell.alignment == alignment) return;
        cell.alignment = alignment;
        Notify(Prop::Cells, r, c);
    });
}
void Grid::SetFillRepeat(bool on) { fill_repeat_ = on; }

int Grid::ColWidth(int col) const {
    // A result of -1 means there is no such column; a stored -1 never gets out, as it is replaced
    // by the default width below.
    if (col < 0 || col >= cols_) return -1;
    const int w = col_width_[static_cast<size_t>(col)];
    return w < 0 ? default_col_width_ : w;
}
void Grid::SetColWidth(int col, int twips) {
    // Here -1 is a valid width that returns the column to the default, and 0 is accepted too.
    if (col < 0 || col >= cols_ || twips < -1) return;
    if (col_width_[static_cast<size_t>(col)] == twips) return;
    col_width_[static_cast<size_t>(col)] = twips;
    // The -1 stands in the row's place, since the change concerns a whole column.
    Notify(Prop::CellLayout, -1, col);
}
int Grid::RowHeight(int row) const {
    if (row < 0 || row >= Rows()) return -1;
    const int h = row_height_[static_cast<size_t>(row)];
    return h < 0 ? default_row_height_ : h;
}
void Grid::SetRowHeight(int row, int twips) {
    if (row < 0 || row >= Rows() || twips < -1) return;
    if (row_height_[static_cast<size_t>(row)] == twips) return;
    row_height_[static_cast<size_t>(row)] = twips;
    Notify(Prop::CellLayout, row);
}
int Grid::ColAlignment(int col) const {
    if (col < 0 || col >= cols_) return 0;
    return col_align_[static_cast<size_t>(col)];
}
void Grid::SetColAlignment(int col, int alignment) {
    if (col < 0 || col >= cols_ || alignment < 0 || alignment > 2) return;
    if (col_align_[static_cast<size_t>(col)] == alignment) return;
    col_align_[static_cast<size_t>(col)] = alignment;
    Notify(Prop::CellLayout, -1, col);
}

// A heading cannot be the first scrolled row, so a row below fixed_rows_ is ignored, not clamped.
// The event is raised for a change from code as well, and UserScrollTo relies on that.
void Grid::SetTopRow(int row) {
    EventScope scope(desktop());
    if (row < fixed_rows_ || row >= Rows() || row == top_row_) return;
    top_row_ = row;
    Notify(Prop::Scroll);
    Raise(OnScroll);
}
void Grid::SetLeftCol(int col) {
    EventScope scope(desktop());
    if (col < fixed_cols_ || col >= cols_ || col == left_col_) return;
    left_col_ = col;
    Notify(Prop::Scroll);
    Raise(OnScroll);
}

// Counts the whole rows that fit from top_row_ down, after taking off 4 pixels and the headings.
// With 1000 twips left and rows of 300, the result is 3: the fourth would bring room to -200. It
// can be 0 when the first row is taller than the room.
int Grid::VisibleRows() const {
    int room = Height() - PixelsToTwips(4);
    for (int r = 0; r < fixed_rows_ && r < Rows(); ++r) room -= RowHeight(r);
    int n = 0;
    for (int r = top_row_; r < Rows(); ++r) {
        room -= RowHeight(r);
        if (room < 0) break;
        ++n;
    }
    return n;
}

// A row cut off at the bottom edge counts as not visible, because VisibleRows leaves it out.
bool Grid::RowIsVisible(int row) const {
    if (row < 0 || row >= Rows()) return false;
    if (row < fixed_rows_) return true;
    return row >= top_row_ && row < top_row_ + VisibleRows();
}

// Gives the row's top edge relative to the grid's, allowing for scrolling. With one heading, all
// rows 300 high and top_row_ 4, row 6 is at 300 + 600 = 900, and row 2, scrolled out above, at 300
// - 600 = -300. A row outside the grid gives 0, the same as row 0.
int Grid::RowPos(int row) const {
    if (row < 0 || row >= Rows()) return 0;
    int y = 0;
    if (row < fixed_rows_) {
        for (int r = 0; r < row; ++r) y += RowHeight(r);
        return y;
    }
    for (int r = 0; r < fixed_rows_; ++r) y += RowHeight(r);
    if (row >= top_row_) {
        for (int r = top_row_; r < row; ++r) y += RowHeight(r);
    } else {
        for (int r = row; r < top_row_; ++r) y -= RowHeight(r);
    }
    return y;
}

// Works as RowPos does, with left_col_ as the scroll position: columns scrolled out to the left
// count backwards from the edge of the fixed ones.
int Grid::ColPos(int col) const {
    if (col < 0 || col >= cols_) return 0;
    int x = 0;
    if (col < fixed_cols_) {
        for (int c = 0; c < col; ++c) x += ColWidth(c);
        return x;
    }
    for (int c = 0; c < fixed_cols_; ++c) x += ColWidth(c);
    if (col >= left_col_) {
        for (int c = left_col_; c < col; ++c) x += ColWidth(c);
    } else {
        for (int c = col; c < left_col_; ++c) x -= ColWidth(c);
    }
    return x;
}

// Puts a blank row before row at, or at the end when at equals Rows(), and returns its cells for
// filling. The span is empty when the place is among the headings or there are no columns. The
// current cell and the selection end stay with their rows, which AddItem does not do.
std::span<GridCell> Grid::InsertRow(int at) {
    if (at < fixed_rows_ || at > Rows() || cols_ == 0) return {};
    const auto first = static_cast<std::ptrdiff_t>(static_cast<size_t>(at) * static_cast<size_t>(cols_));
    cells_.insert(cells_.begin() + first, static_cast<size_t>(cols_), GridCell{});
    row_height_.insert(row_height_.begin() + at, -1);
    ++rows_;
    auto follow = [at](int& r) {
        if (r >= at) ++r;
    };
    follow(row_);
    follow(row_sel_);
    // The rows on show stay on show; a grid at its top shows a row put in above its first row.
    if (top_row_ > at || (top_row_ == at && at > fixed_rows_)) ++top_row_;
    // Every row from at to the new last one has changed its number, so that range is announced.
    Notify(Prop::GridRows, at, Rows() - 1);
    return {&Cell(at, 0), static_cast<size_t>(cols_)};
}

bool Grid::DeleteRow(int row) {
    // The headings cannot be deleted, nor can the last row below them.
    if (row < fixed_rows_ || row >= Rows() || Rows() - 1 <= fixed_rows_) return false;
    const auto first = static_cast<std::ptrdiff_t>(static_cast<size_t>(row) * static_cast<size_t>(cols_));
    cells_.erase(cells_.begin() + first, cells_.begin() + first + cols_);
    row_height_.erase(row_height_.begin() + row);
    --rows_;
    const int last = Rows() - 1;
    // A position below the deleted row moves up with its row. A position on that row keeps its
    // number and so passes to the next row, or to the new last one if the bottom row went.
    auto follow = [row, last](int& r) {
        if (r > row) --r;
        r = std::min(r, last);
    };
    follow(row_);
    follow(row_sel_);
    follow(top_row_);
    // After the decrement, last + 1 is the old last row: deleting row 2 of 5 announces rows 2 to
    // 4.
    Notify(Prop::GridRows, row, last + 1);
    return true;
}

// Moves a row so that it ends up with number to, while the rows between shift by one to close the
// gap. Nothing is created or lost, so the cells are rotated in place along with the heights.
bool Grid::MoveRow(int from, int to) {
    if (from < fixed_rows_ || to < fixed_rows_ || from >= Rows() || to >= Rows()) return false;
    if (from == to) return true;
    auto row_at = [this](int r) { return cells_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(r) * static_cast<size_t>(cols_)); };
    auto height_at = [this](int r) { return row_height_.begin() + r; };
    if (from < to) {
        // With from 2 and to 4, rows A B C at 2, 3 and 4 become B C A. The end of the range may be
        // the end of the storage when to is the last row.
        std::rotate(row_at(from), row_at(from + 1), row_at(to + 1));
        std::rotate(height_at(from), height_at(from + 1), height_at(to + 1));
    } else {
        std::rotate(row_at(to), row_at(from), row_at(from + 1));
        std::rotate(height_at(to), height_at(from), height_at(from + 1));
    }
    // The same shift applied to a row number: the moved row takes to, and those between step one
    // towards the gap, so the current cell and the selection end stay on their rows.
    auto follow = [from, to](int& r) {
        if (r == from) {
            r = to;
        } else if (from < to && r > from && r <= to) {
            --r;
        } else if (to < from && r >= to && r < from) {
            ++r;
        }
    };
    follow(row_);
    follow(row_sel_);
    // The first row shown is kept as a row taken out and put in again would keep it: the row
    // moved away from the top hands it to the row after.
    int top = top_row_;
    // The first step is the removal, the second the insertion. Moving row 2 to 7 with row 4 on top
    // gives 3, where the old row 4 now is. Moving row 8 to 5 with row 5 on top gives 6, so the
    // moved row lands just above the view.
    if (top > from) --top;
    if (top > to || (top == to && to > fixed_rows_)) ++top;
    top_row_ = std::clamp(top, fixed_rows_, Rows() - 1);
    // Rows outside the two ends keep their numbers, so only the span between them is announced.
    Notify(Prop::GridRows, std::min(from, to), std::max(from, to));
    return true;
}

// Adds a row from text split at tabs; index -1 appends it. Unlike InsertRow, it accepts a place
// among the headings and leaves the current row, selection end and first row shown at their
// numbers, so these may now name other rows.
void Grid::AddItem(const std::string& tab_separated, int index) {
    const int rows = Rows();
    if (index < -1 || index > rows) return;
    const int at = index == -1 ? rows : index;
    const auto first = static_cast<std::ptrdiff_t>(static_cast<size_t>(at) * static_cast<size_t>(cols_));
    cells_.insert(cells_.begin() + first, static_cast<size_t>(cols_), GridCell{});
    ++rows_;
    size_t start = 0;
    // In a grid of 3 columns, "a<TAB>b" fills two cells and leaves the third blank, while the
    // fourth and later parts of a longer text are dropped. The row must be in the cells and
    // counted before Cell(at, c) is used.
    for (int c = 0; c < cols_; ++c) {
        const size_t tab = tab_separated.find('\t', start);
        Cell(at, c).text = tab_separated.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    row_height_.insert(row_height_.begin() + at, -1);
    Notify(Prop::CellLayout);
}

void Grid::RemoveItem(int row) {
    if (row < 0 || row >= Rows()) return;
    // The last row below the headings cannot go (the platform's grid refused it).
    if (row >= fixed_rows_ && Rows() - 1 <= fixed_rows_) return;
    // The offset uses the row's number before anything is erased, and cells, count and heights
    // must shrink together.
    const auto first = static_cast<std::ptrdiff_t>(static_cast<size_t>(row) * static_cast<size_t>(cols_));
    cells_.erase(cells_.begin() + first, cells_.begin() + first + cols_);
    --rows_;
    row_height_.erase(row_height_.begin() + row);
    const int last = std::max(0, Rows() - 1);
    // The positions are only kept within the grid and do not follow their rows as in DeleteRow:
    // with row 6 current, removing row 2 leaves 6, which is now the row that was 7.
    row_ = std::min(row_, last);
    row_sel_ = std::min(row_sel_, last);
    top_row_ = std::clamp(top_row_, std::min(fixed_rows_, last), last);
    Notify(Prop::CellLayout);
}

void Grid::Clear() {
    // A fresh GridCell drops colours, bold and alignment along with the text, in the headings too.
    // The number of rows and columns, their sizes and the selection stay.
    for (GridCell& c : cells_) c = GridCell{};
    Notify(Prop::Cells);
}

void Grid::SetSelectionMode(int mode) {
    // Modes 1 and 2 are the ones IsSelected treats apart, as whole rows and whole columns; 0
    // selects a block.
    if (mode < 0 || mode > 2 || mode == selection_mode_) return;
    selection_mode_ = mode;
    Notify(Prop::Style);
}
void Grid::SetHighLight(int mode) {
    if (mode < 0 || mode > 2 || mode == high_light_) return;
    high_light_ = mode;
    Notify(Prop::Style);
}
void Grid::SetFocusRect(int mode) {
    if (mode < 0 || mode > 2 || mode == focus_rect_) return;
    focus_rect_ = mode;
    Notify(Prop::Style);
}
void Grid::SetScrollBars(int bars) {
    if (bars < 0 || bars > 3 || bars == scroll_bars_) return;
    scroll_bars_ = bars;
    Notify(Prop::Style);
}
void Grid::SetGridLines(int lines) {
    if (lines < 0 || lines == grid_lines_) return;
    grid_lines_ = lines;
    Notify(Prop::Style);
}
void Grid::SetRedraw(bool on) {
    if (redraw_ == on) return;
    // Only the state is kept and announced here; the other setters go on changing cells and
    // sending their notifications while it is off.
    redraw_ = on;
    Notify(Prop::Redraw);
}
void Grid::SetAllowUserResizing(bool on) { allow_resizing_ = on; }
void Grid::SetBackColorFixed(Color c) {
    if (back_fixed_ == c) return;
    back_fixed_ = c;
    Notify(Prop::Style);
}
void Grid::SetForeColorFixed(Color c) {
    if (fore_fixed_ == c) return;
    fore_fixed_ = c;
    Notify(Prop::Style);
}
void Grid::SetBackColorSel(Color c) {
    if (back_sel_ == c) return;
    back_sel_ = c;
    Notify(Prop::Style);
}
void Grid::SetForeColorSel(Color c) {
    if (fore_sel_ == c) return;
    fore_sel_ = c;
    Notify(Prop::Style);
}
void Grid::SetBackColorBkg(Color c) {
    if (back_bkg_ == c) return;
    back_bkg_ = c;
    Notify(Prop::Style);
}
void Grid::SetGridColor(Color c) {
    if (grid_color_ == c) return;
    grid_color_ = c;
    Notify(Prop::Style);
}

// Headings never count as selected. For a block from row 2, column 1 to row 4, column 2, the cell
// at row 3, column 5 is selected in mode 1, which looks at rows alone, but not in modes 0 and 2.
bool Grid::IsSelected(int row, int col) const {
    if (!ValidCell(row, col) || row < fixed_rows_ || col < fixed_cols_) return false;
    const bool in_rows = row >= std::min(row_, row_sel_) && row <= std::max(row_, row_sel_);
    const bool in_cols = col >= std::min(col_, col_sel_) && col <= std::max(col_, col_sel_);
    switch (selection_mode_) {
        case 1: return in_rows;
        case 2: return in_cols;
        default: return in_rows && in_cols;
    }
}

// Outside the cells both numbers become -1 together, so one is never valid without the other.
// Nothing is notified or raised.
void Grid::UserPointAt(int row, int col) {
    mouse_row_ = ValidCell(row, col) ? row : -1;
    mouse_col_ = ValidCell(row, col) ? col : -1;
}

void Grid::UserSelectCell(int row, int col, int shift) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || !ValidCell(row, col)) return;
    if (row < fixed_rows_ || col < fixed_cols_) return;   // a heading: the click tells it
    // With Shift the current cell stays as the anchor and only the selection end moves. Row and
    // column change together and raise OnSelChange once, where SetRowSel followed by SetColSel
    // could raise it twice.
    if (shift & kShiftMask) {
        const bool changed = row != row_sel_ || col != col_sel_;
        row_sel_ = row;
        col_sel_ = col;
        if (changed) {
            Notify(Prop::GridSelection);
            Raise(OnSelChange);
        }
        return;
    }
    MoveCurrent(row, col, true);
}

void Grid::UserScrollTo(int top_row) {
    if (!AcceptsUserInput()) return;
    // SetTopRow does the range check and raises OnScroll.
    SetTopRow(top_row);
}

void Grid::UserResizeColumn(int col, int twips) {
    // allow_resizing_ binds the operator only; code can call SetColWidth at any time.
    if (!AcceptsUserInput() || !allow_resizing_) return;
    SetColWidth(col, twips);
}

// Takes over the shape, sizes, positions and look of the other grid, writing the fields directly
// so that the setters' checks and notifications do not run. The cast requires other to be a Grid.
void Grid::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const Grid&>(other);
    cols_ = o.cols_;
    // As many cells as the other grid has, but blank: neither texts nor cell formats are copied.
    // The size must match rows_ times cols_.
    cells_.assign(o.cells_.size(), GridCell{});
    rows_ = o.rows_;
    fixed_rows_ = o.fixed_rows_;
    fixed_cols_ = o.fixed_cols_;
    col_width_ = o.col_width_;
    col_align_ = o.col_align_;
    row_height_ = o.row_height_;
    row_ = o.row_;
    col_ = o.col_;
    row_sel_ = o.row_sel_;
    col_sel_ = o.col_sel_;
    top_row_ = o.top_row_;
    left_col_ = o.left_col_;
    selection_mode_ = o.selection_mode_;
    high_light_ = o.high_light_;
    focus_rect_ = o.focus_rect_;
    scroll_bars_ = o.scroll_bars_;
    grid_lines_ = o.grid_lines_;
    allow_resizing_ = o.allow_resizing_;
    back_fixed_ = o.back_fixed_;
    fore_fixed_ = o.fore_fixed_;
    back_sel_ = o.back_sel_;
    fore_sel_ = o.fore_sel_;
    back_bkg_ = o.back_bkg_;
    grid_color_ = o.grid_color_;
}

// --- TreeView --------------------------------------------------------------------------------

TreeView::TreeView(Form& form, std::string name)
    : Control(form, ControlKind::TreeView, std::move(name)) {
    SetBackColor(kWindowBack);
    Move(0, 0, 2400, 3000);
}
TreeView::TreeView(Control& container, std::string name)
    : Control(container, ControlKind::TreeView, std::move(name)) {
    SetBackColor(kWindowBack);
    Move(0, 0, 2400, 3000);
}

// An id is the node's place in storage_ plus 1, so no search is needed. A removed node leaves an
// empty slot, and its id gives null just as one out of range does.
TreeNode* TreeView::Mutable(int id) {
    if (id < 1 || id > static_cast<int>(storage_.size())) return nullptr;
    return storage_[static_cast<size_t>(id - 1)].get();
}

const TreeNode* TreeView::Node(int id) const {
    if (id < 1 || id > static_cast<int>(storage_.size())) return nullptr;
    return storage_[static_cast<size_t>(id - 1)].get();
}

// Searches the live nodes one by one in the order they were added, comparing keys exactly. Nodes
// may have no key, so an empty one finds nothing.
const TreeNode* TreeView::Find(const std::string& key) const {
    if (key.empty()) return nullptr;
    for (int id : nodes_) {
        const TreeNode* n = Node(id);
        if (n && n->key == key) return n;
    }
    return nullptr;
}

int TreeView::IdOf(const std::string& key) const {
    const TreeNode* n = Find(key);
    return n ? n->id : 0;
}

// Parent 0 stands for the top level, whose nodes are listed in roots_. The result is null when the
// parent is gone.
std::vector<int>* TreeView::SiblingsOf(int parent) {
    if (parent == 0) return &roots_;
    TreeNode* p = Mutable(parent);
    return p ? &p->children : nullptr;
}

// Adds a node beside or under the one named by relative_key and returns its id, or 0 when the key
// is taken or the relative is not found. Without a relative the node goes to the top level, at the
// end unless relation is First.
int TreeView::Add(const std::string& relative_key, TreeRelation relation, const std::string& key,
                  const std::string& text, int picture) {
    if (!key.empty() && Find(key)) return 0;
    int parent = 0;
    std::vector<int>* siblings = &roots_;
    size_t at = roots_.size();
    if (!relative_key.empty()) {
        const TreeNode* rel = Find(relative_key);
        if (!rel) return 0;
        if (relation == TreeRelation::Child) {
            parent = rel->id;
            siblings = SiblingsOf(parent);
            at = siblings->size();
        } else {
            parent = rel->parent;
            siblings = SiblingsOf(parent);
            if (!siblings) return 0;
            // For siblings B, C and D and a relative C, pos is 1: Previous inserts at 1, before C,
            // and Next at 2, after it. First and Last ignore pos.
            const auto pos = static_cast<size_t>(
                std::find(siblings->begin(), siblings->end(), rel->id) - siblings->begin());
            switch (relation) {
                case TreeRelation::First: at = 0; break;
                case TreeRelation::Last: at = siblings->size(); break;
                case TreeRelation::Next: at = pos + 1; break;
                case TreeRelation::Previous: at = pos; break;
                case TreeRelation::Child: break;
            }
        }
    } else if (relation == TreeRelation::First) {
        at = 0;
    }
    auto node = std::make_unique<TreeNode>();
    // The id must match the slot that push_back fills next. Since removed slots stay, an id is not
    // given out again until Clear.
    node->id = static_cast<int>(storage_.size()) + 1;
    node->key = key;
    node->text = text;
    node->parent = parent;
    node->picture = picture;
    const int id = node->id;
    storage_.push_back(std::move(node));
    nodes_.push_back(id);
    // siblings may point into a parent node; it is still valid after storage_ has grown, because
    // the nodes are held by pointer and do not move.
    siblings->insert(siblings->begin() + static_cast<long>(std::min(at, siblings->size())), id);
    Notify(Prop::Nodes, id);
    return id;
}

// Frees the node with all below it, but does not take it out of its parent's list; Remove does
// that for the topmost one, and the other lists go with their nodes.
void TreeView::RemoveRecursive(int id) {
    TreeNode* n = Mutable(id);
    if (!n) return;
    const auto children = n->children;
    for (int c : children) RemoveRecursive(c);
    if (selected_ == id) selected_ = 0;
    nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), id), nodes_.end());
    // The slot is emptied, not erased: erasing would shift later nodes and break the link between
    // id and place.
    storage_[static_cast<size_t>(id - 1)].reset();
}

bool TreeView::Remove(int id) {
    TreeNode* n = Mutable(id);
    if (!n) return false;
    // Has to come first, as n and its parent number are gone after RemoveRecursive.
    if (std::vector<int>* sib = SiblingsOf(n->parent)) {
        sib->erase(std::remove(sib->begin(), sib->end(), id), sib->end());
    }
    RemoveRecursive(id);
    Notify(Prop::Nodes);
    return true;
}

void TreeView::Clear() {
    // Dropping the slots restarts the numbering, so the next node gets id 1 and an id kept from
    // before may name another node.
    storage_.clear();
    nodes_.clear();
    roots_.clear();
    selected_ = 0;
    Notify(Prop::Nodes);
}

void TreeView::SetNodeText(int id, const std::string& text) {
    TreeNode* n = Mutable(id);
    if (!n || n->text == text) return;
    n->text = text;
    Notify(Prop::Nodes, id);
}
void TreeView::SetNodeBold(int id, bool on) {
    TreeNode* n = Mutable(id);
    if (!n || n->bold == on) return;
    n->bold = on;
    Notify(Prop::Nodes, id);
}
void TreeView::SetNodeForeColor(int id, Color c) {
    TreeNode* n = Mutable(id);
    if (!n || n->fore == c) return;
    n->fore = c;
    Notify(Prop::Nodes, id);
}
void TreeView::SetNodeTag(int id, const std::string& tag) {
    // A tag change is the one node change here that sends no notification.
    if (TreeNode* n = Mutable(id)) n->tag = tag;
}
void TreeView::SetExpanded(int id, bool on) {
    TreeNode* n = Mutable(id);
    if (!n || n->expanded == on) return;
    n->expanded = on;
    Notify(Prop::Nodes, id);
}
void TreeView::SetSelectedNode(int id) {
    // Id 0 is let through to clear the selection. Code that selects a node raises no OnNodeClick,
    // unlike UserNodeClick.
    if (id != 0 && !Node(id)) return;
    if (selected_ == id) return;
    selected_ = id;
    Notify(Prop::ListIndex, id);
}
void TreeView::SetLinesShown(bool on) {
    if (lines_ == on) return;
    lines_ = on;
    Notify(Prop::Style);
}
void TreeView::SetIndentation(int twips) {
    if (twips < 0 || twips == indentation_) return;
    indentation_ = twips;
    Notify(Prop::Style);
}

void TreeView::UserNodeClick(int id) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || !Node(id)) return;
    // Only a change of selection is announced, but a click on the selected node still raises both
    // events.
    if (selected_ != id) {
        selected_ = id;
        Notify(Prop::ListIndex, id);
    }
    const TreeNode copy = *Node(id);   // the handler may rebuild the tree
    Raise(OnNodeClick, copy);
    Raise(OnClick);
}

void TreeView::UserReachNode(int id) {
    // The flag is on just while UserNodeClick runs, marking a node reached with the keys. It goes
    // back to its former value and not simply to false, so a nested call does not switch it off
    // for the outer one.
    const bool was = std::exchange(reached_by_keys_, true);
    UserNodeClick(id);
    reached_by_keys_ = was;
}

void TreeView::UserSetExpanded(int id, bool on) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    TreeNode* n = Mutable(id);
    // An unknown node or one already in the wanted state raises nothing. SetExpanded makes the
    // same change from code without OnExpand or OnCollapse.
    if (!n || n->expanded == on) return;
    n->expanded = on;
    Notify(Prop::Nodes, id);
    // As in UserNodeClick, the handler gets a copy, which outlives the node if the handler removes
    // it.
    const TreeNode copy = *n;
    Raise(on ? OnExpand : OnCollapse, copy);
}

}  // namespace platform
