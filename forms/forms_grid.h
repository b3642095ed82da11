// The flex grid and the tree view of the headless forms model. See forms.h for the rules.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "forms/forms_control.h"
#include "platform/large_pages.h"

namespace platform {

// The flex grid: a table of text cells with fixed (heading) rows and columns, the current cell
// (Row, Col) and a selection up to (RowSel, ColSel).
struct GridCell {
    std::string text;
    Color fore = -1;       // -1: the grid's colour
    Color back = -1;
    bool bold = false;
    int alignment = -1;    // -1: the column's
};

class Grid : public Control {
public:
    Grid(Form& form, std::string name, int rows = 2, int cols = 2);
    Grid(Control& container, std::string name, int rows = 2, int cols = 2);

    bool CanTakeFocus() const override { return true; }

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    void SetRows(int n);
    void SetCols(int n);
    int FixedRows() const { return fixed_rows_; }
    int FixedCols() const { return fixed_cols_; }
    void SetFixedRows(int n);
    void SetFixedCols(int n);

    std::string TextMatrix(int row, int col) const;    // "" out of range
    void SetTextMatrix(int row, int col, const std::string& text);
    void SetTextMatrix(int row, int col, std::string&& text);   // the text moved in
    const GridCell* CellAt(int row, int col) const;    // nullptr out of range
    // A list's texts written in bulk: the cells of a row (Cols() of them; none out of range),
    // written in place by the caller (from several threads at once, each its own rows, while
    // nothing else touches the grid), and then CellsWritten once for them all.
    std::span<GridCell> RowCells(int row);
    void CellsWritten() { Notify(Prop::Cells); }

    // The current cell. Setting Row or Col from code collapses the selection onto the cell and
    // raises LeaveCell, EnterCell, RowColChange and SelChange when the cell moves.
    int Row() const { return row_; }
    int Col() const { return col_; }
    void SetRow(int row);
    void SetCol(int col);
    int RowSel() const { return row_sel_; }
    int ColSel() const { return col_sel_; }
    void SetRowSel(int row);   // SelChange when it changes
    void SetColSel(int col);
    // The current cell's text and look. With FillStyle repeat (SetFillRepeat) the setters act on
    // every selected cell.
    std::string Text() const { return TextMatrix(row_, col_); }
    void SetText(const std::string& text);
    Color CellForeColor() const;
    Color CellBackColor() const;
    bool CellFontBold() const;
    void SetCellForeColor(Color c);
    void SetCellBackColor(Color c);
    void SetCellFontBold(bool on);
    void SetCellAlignment(int alignment);
    bool FillRepeat() const { return fill_repeat_; }
    void SetFillRepeat(bool on);

    int ColWidth(int col) const;          // twips; -1 out of range
    void SetColWidth(int col, int twips);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);
    int ColAlignment(int col) const;      // 0 left, 1 right, 2 centre (Alignment values)
    void SetColAlignment(int col, int alignment);
    int DefaultRowHeight() const { return default_row_height_; }

    // Scrolling: the first non-fixed row and column shown. Changing TopRow raises Scroll.
    int TopRow() const { return top_row_; }
    void SetTopRow(int row);
    int LeftCol() const { return left_col_; }
    void SetLeftCol(int col);
    // Rows that fit below the fixed rows in the grid's height.
    int VisibleRows() const;
    bool RowIsVisible(int row) const;
    int RowPos(int row) const;            // top of row in twips from the grid's top
    int ColPos(int col) const;
    int CellLeft() const { return ColPos(col_); }
    int CellTop() const { return RowPos(row_); }
    int CellWidth() const { return ColWidth(col_); }
    int CellHeight() const { return RowHeight(row_); }
    // The cell under the mouse at the last mouse event (-1 outside the cells).
    int MouseRow() const { return mouse_row_; }
    int MouseCol() const { return mouse_col_; }

    // Adds a row with the tab-separated texts (at the end or before row index).
    void AddItem(const std::string& tab_separated, int index = -1);
    void RemoveItem(int row);
    void Clear();                         // all texts (the layout and colours stay)

    int SelectionMode() const { return selection_mode_; }   // 0 free, 1 by row, 2 by column
    void SetSelectionMode(int mode);
    int HighLight() const { return high_light_; }            // 0 never, 1 always, 2 with focus
    void SetHighLight(int mode);
    int FocusRect() const { return focus_rect_; }            // 0 none, 1 light, 2 heavy
    void SetFocusRect(int mode);
    int ScrollBars() const { return scroll_bars_; }          // 0 none .. 3 both
    void SetScrollBars(int bars);
    int GridLines() const { return grid_lines_; }
    void SetGridLines(int lines);
    bool Redraw() const { return redraw_; }                  // false: the renderer waits
    void SetRedraw(bool on);
    bool AllowUserResizing() const { return allow_resizing_; }
    void SetAllowUserResizing(bool on);
    Color BackColorFixed() const { return back_fixed_; }
    Color ForeColorFixed() const { return fore_fixed_; }
    Color BackColorSel() const { return back_sel_; }
    Color ForeColorSel() const { return fore_sel_; }
    Color BackColorBkg() const { return back_bkg_; }
    Color GridColor() const { return grid_color_; }
    void SetBackColorFixed(Color c);
    void SetForeColorFixed(Color c);
    void SetBackColorSel(Color c);
    void SetForeColorSel(Color c);
    void SetBackColorBkg(Color c);
    void SetGridColor(Color c);
    // Whether (row, col) lies in the selection (between Row/Col and RowSel/ColSel).
    bool IsSelected(int row, int col) const;

    std::function<void()> OnRowColChange;
    std::function<void()> OnSelChange;
    std::function<void()> OnEnterCell;
    std::function<void()> OnLeaveCell;
    std::function<void()> OnScroll;

    // --- The operator ----------------------------------------------------------------------
    // Tells the grid which cell is under the pointer before a mouse event (MouseRow/MouseCol).
    void UserPointAt(int row, int col);
    // Clicks a cell: with Shift the selection extends, otherwise the cell becomes current (in
    // selection mode by row the whole row is selected). Events as for SetRow/SetCol.
    void UserSelectCell(int row, int col, int shift = 0);
    void UserScrollTo(int top_row);
    void UserResizeColumn(int col, int twips);

protected:
    void CopyFrom(const Control& other) override;

private:
    bool ValidCell(int row, int col) const;
    void MoveCurrent(int row, int col, bool collapse);
    template <class Fn> void ForTargets(Fn fn);
    GridCell& Cell(int row, int col) { return cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)]; }
    const GridCell& Cell(int row, int col) const {
        return cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)];
    }
    // Row after row, cols_ cells each: one block however many rows (a list of thousands of events
    // is one allocation, not one a row), in blocks of its own from 1 MB up.
    using Cells = std::vector<GridCell, platform::LargeBlockAllocator<GridCell>>;
    Cells cells_;
    int rows_ = 0;
    int cols_;
    int fixed_rows_ = 1, fixed_cols_ = 1;
    std::vector<int> col_width_;     // -1 default
    std::vector<int> col_align_;
    std::vector<int> row_height_;    // -1 default
    int default_col_width_ = 960;
    int default_row_height_ = 240;
    int row_ = 1, col_ = 1, row_sel_ = 1, col_sel_ = 1;
    int top_row_ = 1, left_col_ = 1;
    int mouse_row_ = -1, mouse_col_ = -1;
    bool fill_repeat_ = false;
    int selection_mode_ = 0, high_light_ = 1, focus_rect_ = 1, scroll_bars_ = 3, grid_lines_ = 1;
    bool redraw_ = true;
    bool allow_resizing_ = false;
    Color back_fixed_ = kButtonFace, fore_fixed_ = kWindowText;
    Color back_sel_ = kHighlight, fore_sel_ = kHighlightText;
    Color back_bkg_ = Rgb(128, 128, 128), grid_color_ = Rgb(192, 192, 192);
};

// ---------------------------------------------------------------------------------------------
struct TreeNode {
    int id = 0;               // stable handle, never reused within the tree's life
    std::string key;          // unique when not empty
    std::string text;
    int parent = 0;           // 0 for a root node
    std::vector<int> children;
    bool expanded = false;
    int picture = 0;
    bool bold = false;
    Color fore = -1;
    std::string tag;
};

enum class TreeRelation { First, Last, Next, Previous, Child };

class TreeView : public Control {
public:
    TreeView(Form& form, std::string name);
    TreeView(Control& container, std::string name);

    bool CanTakeFocus() const override { return true; }

    // Adds a node relative to the node with relative_key (empty: a root node, added last).
    // Returns its id, or 0 when the key is already used or the relative is unknown (the
    // platform's tree raised an error there, which callers skip).
    int Add(const std::string& relative_key, TreeRelation relation, const std::string& key,
            const std::string& text, int picture = 0);
    int AddRoot(const std::string& key, const std::string& text, int picture = 0) {
        return Add("", TreeRelation::Last, key, text, picture);
    }
    int AddChild(const std::string& parent_key, const std::string& key, const std::string& text,
                 int picture = 0) {
        return Add(parent_key, TreeRelation::Child, key, text, picture);
    }
    bool Remove(int id);      // with its children
    void Clear();
    const TreeNode* Node(int id) const;
    const TreeNode* Find(const std::string& key) const;
    int IdOf(const std::string& key) const;   // 0 when absent
    const std::vector<int>& Roots() const { return roots_; }
    int NodeCount() const { return static_cast<int>(nodes_.size()); }

    void SetNodeText(int id, const std::string& text);
    void SetNodeBold(int id, bool on);
    void SetNodeForeColor(int id, Color c);
    void SetNodeTag(int id, const std::string& tag);
    void SetExpanded(int id, bool on);
    int SelectedNode() const { return selected_; }   // 0 none
    void SetSelectedNode(int id);                     // no event
    bool LinesShown() const { return lines_; }
    void SetLinesShown(bool on);
    int Indentation() const { return indentation_; }
    void SetIndentation(int twips);

    std::function<void(const TreeNode& node)> OnNodeClick;
    std::function<void(const TreeNode& node)> OnExpand;
    std::function<void(const TreeNode& node)> OnCollapse;

    // --- The operator ----------------------------------------------------------------------
    void UserNodeClick(int id);                    // selects, NodeClick, then Click
    // A node reached with the keys (the highlight moved onto it): chosen as a click chooses it;
    // while its events run NodeReachedByKeys() is true.
    void UserReachNode(int id);
    bool NodeReachedByKeys() const { return reached_by_keys_; }
    void UserSetExpanded(int id, bool on);         // Expand or Collapse

private:
    void RemoveRecursive(int id);
    bool reached_by_keys_ = false;
    std::vector<int>* SiblingsOf(int parent);
    std::vector<std::unique_ptr<TreeNode>> storage_;   // index = id - 1; null once removed
    std::vector<int> nodes_;                            // live ids
    std::vector<int> roots_;
    int selected_ = 0;
    bool lines_ = true;
    int indentation_ = 285;
    TreeNode* Mutable(int id);
};

}  // namespace platform
