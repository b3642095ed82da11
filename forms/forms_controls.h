// The control kinds of the headless forms model. Each keeps its properties, raises its events
// and tells its observers what changed; none knows how it is drawn. See forms.h for the rules.
// This header holds the labels, buttons, pictures, check and option buttons, frames, shapes, range
// controls, the grid and the tree view, and brings in the other kinds: the text boxes and item
// lists, the window parts (tabs, status bar, menus, image list) and the date controls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "forms/forms_control.h"
#include "forms/forms_dates.h"
#include "forms/forms_text_controls.h"
#include "forms/forms_window_parts.h"
#include "platform/large_pages.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
class Label : public Control {
public:
    Label(Form& form, std::string name, std::string caption = "");
    Label(Control& container, std::string name, std::string caption = "");

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    platform::Alignment Alignment() const { return alignment_; }
    void SetAlignment(platform::Alignment a);
    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool on);
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool on);
    bool Transparent() const { return transparent_; }   // BackStyle 0
    void SetTransparent(bool on);
    int BorderStyle() const { return border_style_; }     // 0 none, 1 fixed single
    void SetBorderStyle(int style);
    // A caption wider than the label is drawn in a smaller size of its font, down to this size in points, so
    // that a long text is seen whole where the room is fixed (one line still too wide ends in an ellipsis and
    // shows whole as the label's tip); 0 (the default) draws it in its font and cuts what does not fit.
    double FitFloor() const { return fit_floor_; }
    void SetFitFloor(double points);

protected:
    void CopyFrom(const Control& other) override;

private:
    std::string caption_;
    platform::Alignment alignment_ = platform::Alignment::Left;
    bool word_wrap_ = true;
    bool auto_size_ = false;
    bool transparent_ = false;
    int border_style_ = 0;
    double fit_floor_ = 0;
};

// ---------------------------------------------------------------------------------------------
class CommandButton : public Control {
public:
    CommandButton(Form& form, std::string name, std::string caption = "");
    CommandButton(Control& container, std::string name, std::string caption = "");

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // A picture button (graphical style) shows picture number Picture() above its caption.
    int Picture() const { return picture_; }
    void SetPicture(int picture);
    bool Graphical() const { return graphical_; }
    void SetGraphical(bool on);
    // Enter on the form presses the default button (a button with the focus presses itself),
    // Escape the cancel button (wherever the focus is).
    bool Default() const { return default_; }
    void SetDefault(bool on);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on);
    // Pressing the button from code (Value = True): raises Click whatever the enabled state.
    void Press();

    bool CanTakeFocus() const override { return true; }

protected:
    void CopyFrom(const Control& other) override;

private:
    std::string caption_;
    int picture_ = 0;
    bool graphical_ = false;
    bool default_ = false;
    bool cancel_ = false;
};

// ---------------------------------------------------------------------------------------------
class Image : public Control {
public:
    Image(Form& form, std::string name, int picture = 0);
    Image(Control& container, std::string name, int picture = 0);

    int Picture() const { return picture_; }
    void SetPicture(int picture);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    int BorderStyle() const { return border_style_; }
    void SetBorderStyle(int style);

protected:
    void CopyFrom(const Control& other) override;

private:
    int picture_ = 0;
    bool stretch_ = false;
    int border_style_ = 0;
};

// ---------------------------------------------------------------------------------------------
// One drawing operation of a picture box (its persistent drawing, as with AutoRedraw).
struct DrawOp {
    enum class Kind { Text, Line, Box, FilledBox, Ellipse, FilledEllipse };
    Kind kind = Kind::Line;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // twips in the picture box
    Color color = kBlack;
    int width = 1;                       // pen width in pixels
    std::string text;
    platform::Font font;
    friend bool operator==(const DrawOp&, const DrawOp&) = default;
};

enum class Align { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

class PictureBox : public Control {
public:
    PictureBox(Form& form, std::string name);
    PictureBox(Control& container, std::string name);

    bool IsContainer() const override { return true; }
    bool CanTakeFocus() const override { return true; }

    int Picture() const { return picture_; }
    void SetPicture(int picture);
    int BorderStyle() const { return border_style_; }   // 0 none, 1 fixed single
    void SetBorderStyle(int style);
    platform::Align Align() const { return align_; }    // docking on a main window
    void SetAlign(platform::Align a);
    int ScaleWidth() const;
    int ScaleHeight() const;

    // Drawing, in twips of the picture box, in ForeColor and Font unless told otherwise.
    void Cls();
    void PrintText(const std::string& text);             // at CurrentX/CurrentY, then moves down
    void PrintAt(int x, int y, const std::string& text);
    void DrawLine(int x1, int y1, int x2, int y2, Color color, int width = 1);
    void DrawBox(int x1, int y1, int x2, int y2, Color color, bool filled);
    void DrawEllipse(int x1, int y1, int x2, int y2, Color color, bool filled);
    int CurrentX() const { return current_x_; }
    int CurrentY() const { return current_y_; }
    void SetCurrentX(int x) { current_x_ = x; }
    void SetCurrentY(int y) { current_y_ = y; }
    const std::vector<DrawOp>& Drawing() const {
        Settle();
        return drawing_;
    }
    // Moves whenever the drawing differs from the one it was when last read.
    uint64_t DrawingRevision() const {
        Settle();
        return revision_;
    }

protected:
    void CopyFrom(const Control& other) override;

private:
    static constexpr size_t kNotRetracing = static_cast<size_t>(-1);
    void AddOp(DrawOp op);
    void Settle() const;
    int picture_ = 0;
    int border_style_ = 1;
    platform::Align align_ = platform::Align::None;
    int current_x_ = 0, current_y_ = 0;
    // A box cleared and drawn again as it was (a meter, many times a second, mostly unchanged)
    // keeps its drawing while the new ops match it: retrace_ counts the ops matched since the
    // clear, and the first op that differs, or the next read, drops the rest.
    mutable std::vector<DrawOp> drawing_;
    mutable size_t retrace_ = kNotRetracing;
    mutable uint64_t revision_ = 0;
};

// ---------------------------------------------------------------------------------------------
class CheckBox : public Control {
public:
    CheckBox(Form& form, std::string name, std::string caption = "");
    CheckBox(Control& container, std::string name, std::string caption = "");

    bool CanTakeFocus() const override { return true; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int Value() const { return value_; }   // 0 cleared, 1 ticked, 2 greyed
    // From code: a change raises Click; values outside 0..2 are ignored.
    void SetValue(int value);
    bool Graphical() const { return graphical_; }
    void SetGraphical(bool on);
    int Picture() const { return picture_; }
    void SetPicture(int picture);
    platform::Alignment Alignment() const { return alignment_; }   // Right: box on the right
    void SetAlignment(platform::Alignment a);

    // The operator's click ticks a cleared or greyed box and clears a ticked one (Click).
    void Click() override;
    // The mouse's click: the box turns, MouseUp reads the new value, then Click.
    void UserMouseClickRelease(int button, int shift, int x, int y) override;
    // A Space typed on the box clicks it, unless a KeyPress handler took the key.
    void UserKeyPress(int key_ascii) override;

protected:
    void CopyFrom(const Control& other) override;

private:
    std::string caption_;
    int value_ = 0;
    bool graphical_ = false;
    int picture_ = 0;
    platform::Alignment alignment_ = platform::Alignment::Left;
};

// ---------------------------------------------------------------------------------------------
// Option buttons with the same container form one group: setting one clears the others.
class OptionButton : public Control {
public:
    OptionButton(Form& form, std::string name, std::string caption = "");
    OptionButton(Control& container, std::string name, std::string caption = "");

    bool CanTakeFocus() const override { return true; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Value() const { return value_; }
    // From code: true on a cleared button clears its group and raises Click; false clears it.
    void SetValue(bool on);
    bool Graphical() const { return graphical_; }
    void SetGraphical(bool on);
    int Picture() const { return picture_; }
    void SetPicture(int picture);

    // The operator's click selects the button (Click, also when it was selected already).
    void Click() override;
    // The mouse's click: the button is selected, MouseUp reads it, then Click.
    void UserMouseClickRelease(int button, int shift, int x, int y) override;
    // A Space typed on the button clicks it, unless a KeyPress handler took the key.
    void UserKeyPress(int key_ascii) override;

protected:
    void CopyFrom(const Control& other) override;

private:
    void ClearGroup();
    std::string caption_;
    bool value_ = false;
    bool graphical_ = false;
    int picture_ = 0;
};

// ---------------------------------------------------------------------------------------------
class Frame : public Control {
public:
    Frame(Form& form, std::string name, std::string caption = "");
    Frame(Control& container, std::string name, std::string caption = "");

    bool IsContainer() const override { return true; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int BorderStyle() const { return border_style_; }   // 0 none, 1 single
    void SetBorderStyle(int style);

protected:
    void CopyFrom(const Control& other) override;

private:
    std::string caption_;
    int border_style_ = 1;
};

// ---------------------------------------------------------------------------------------------
enum class ShapeKind { Rectangle = 0, Square = 1, Oval = 2, Circle = 3, RoundedRectangle = 4,
                       RoundedSquare = 5 };

class Shape : public Control {
public:
    Shape(Form& form, std::string name, ShapeKind kind = ShapeKind::Rectangle);
    Shape(Control& container, std::string name, ShapeKind kind = ShapeKind::Rectangle);

    ShapeKind ShapeType() const { return shape_; }
    void SetShape(ShapeKind kind);
    Color FillColor() const { return fill_color_; }
    void SetFillColor(Color c);
    bool Filled() const { return filled_; }        // FillStyle solid (true) or transparent
    void SetFilled(bool on);
    Color BorderColor() const { return border_color_; }
    void SetBorderColor(Color c);
    int BorderWidth() const { return border_width_; }   // pixels; 0 = no border
    void SetBorderWidth(int w);
    bool Opaque() const { return opaque_; }        // BackStyle: the back colour shows
    void SetOpaque(bool on);

protected:
    void CopyFrom(const Control& other) override;

private:
    ShapeKind shape_;
    Color fill_color_ = kBlack;
    bool filled_ = false;
    Color border_color_ = kBlack;
    int border_width_ = 1;
    bool opaque_ = false;
};

// ---------------------------------------------------------------------------------------------
// A line from (X1, Y1) to (X2, Y2) in twips of its container; its geometry is the bounding box.
class Line : public Control {
public:
    Line(Form& form, std::string name);
    Line(Control& container, std::string name);

    int X1() const { return x1_; }
    int Y1() const { return y1_; }
    int X2() const { return x2_; }
    int Y2() const { return y2_; }
    void SetPoints(int x1, int y1, int x2, int y2);
    Color BorderColor() const { return border_color_; }
    void SetBorderColor(Color c);
    int BorderWidth() const { return border_width_; }
    void SetBorderWidth(int w);

    void Move(int left, int top, int width, int height) override;

protected:
    void CopyFrom(const Control& other) override;

private:
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    Color border_color_ = kBlack;
    int border_width_ = 1;
};

// ---------------------------------------------------------------------------------------------
// Controls with a value in a range. From code, a value outside the range is ignored (the value
// stays as it was), as the station's procedures ignored the error such a value raised.
class RangeControl : public Control {
public:
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Value() const { return value_; }
    void SetMin(int v);
    void SetMax(int v);
    void SetRange(int min, int max);
    // A change raises Change (not for progress bars, which raise no events of their own).
    void SetValue(int v);
    bool InRange(int v) const;
    int Orientation() const { return orientation_; }   // 0 horizontal, 1 vertical
    void SetOrientation(int o);

    std::function<void()> OnChange;

protected:
    RangeControl(Form& form, ControlKind kind, std::string name, int min, int max);
    RangeControl(Control& container, ControlKind kind, std::string name, int min, int max);
    void CopyFrom(const Control& other) override;
    bool raises_change_ = true;
    int min_, max_;
    int value_ = 0;
    int orientation_ = 0;
};

class UpDown : public RangeControl {
public:
    UpDown(Form& form, std::string name, int min = 0, int max = 10);
    UpDown(Control& container, std::string name, int min = 0, int max = 10);

    int Increment() const { return increment_; }
    void SetIncrement(int n);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool on);

    std::function<void()> OnUpClick;
    std::function<void()> OnDownClick;

    // The operator's arrows: Value moves by Increment (wrapping when Wrap), Change when it
    // moved, then UpClick or DownClick.
    void UserUp();
    void UserDown();

protected:
    void CopyFrom(const Control& other) override;

private:
    void Step(int direction);
    int increment_ = 1;
    bool wrap_ = false;
};

// Sliders and scroll bars: Scroll while the operator drags the thumb, Change when the value is
// set (by code, by a click on the track or an arrow, or when the thumb is let go).
class ScrollingRange : public RangeControl {
public:
    int SmallChange() const { return small_change_; }
    void SetSmallChange(int n);
    int LargeChange() const { return large_change_; }
    void SetLargeChange(int n);

    std::function<void()> OnScroll;

    void UserScroll(int value);    // thumb dragged: Value follows, Scroll
    void UserChange(int value);    // value chosen: Change when it differs

protected:
    using RangeControl::RangeControl;
    void CopyFrom(const Control& other) override;
    int small_change_ = 1;
    int large_change_ = 1;
    bool scrolled_ = false;   // the thumb moved since the last Change
};

class Slider : public ScrollingRange {
public:
    Slider(Form& form, std::string name, int min = 0, int max = 10);
    Slider(Control& container, std::string name, int min = 0, int max = 10);
    bool CanTakeFocus() const override { return true; }
    int TickFrequency() const { return tick_frequency_; }
    void SetTickFrequency(int n);
    int TickStyle() const { return tick_style_; }   // 0 bottom/right, 1 top/left, 2 both, 3 none
    void SetTickStyle(int s);

protected:
    void CopyFrom(const Control& other) override;

private:
    int tick_frequency_ = 1;
    int tick_style_ = 0;
};

class ScrollBar : public ScrollingRange {
public:
    // orientation 0 horizontal, 1 vertical
    ScrollBar(Form& form, std::string name, int orientation = 1);
    ScrollBar(Control& container, std::string name, int orientation = 1);
    bool CanTakeFocus() const override { return true; }
};

class ProgressBar : public RangeControl {
public:
    ProgressBar(Form& form, std::string name, int min = 0, int max = 100);
    ProgressBar(Control& container, std::string name, int min = 0, int max = 100);
};

// ---------------------------------------------------------------------------------------------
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

    // Data rows put in, taken out or moved one at a time, for a list that changes a row rather
    // than building itself again. The current cell, the selection and the first row shown stay on
    // the rows they were on, and a row's height goes with it: a row taken out hands the current
    // cell to the row after it (the one before it at the end), a row put in at the very top of a
    // grid scrolled to its top shows there. No event is raised (the rows under the selection are
    // the ones they were); the viewer is told the rows that changed place (Prop::GridRows).
    // A blank data row before row `at` (Rows() appends); its cells, to be written in place and
    // told with CellsWritten. Empty when `at` is not a data row's place.
    std::span<GridCell> InsertRow(int at);
    // The data row goes with its texts and colours; false for a fixed row, a row out of range or
    // the grid's last data row (the grid keeps one, as RemoveItem does).
    bool DeleteRow(int row);
    // The data row at `from` ends at `to`, the rows between closing up; false out of range.
    bool MoveRow(int from, int to);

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
