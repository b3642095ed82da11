// The list view the digitizing and segmenting windows share: a grid of SegmentRows (13 columns
// for a digitize list, 10 for a virtual sub-clip list) with its fixed header and check column, the
// overlay of 11 check boxes that shows column 0 of the visible rows, the hidden key box that holds
// the keyboard, the paged soft menu's six buttons and seven captions, the pressed-button timers
// (150 ms for a soft-menu button, 250 ms for a pill; each view keeps its own pending press of
// each kind, so a press in one view or of one kind never runs in another) and the width toggle.
//
// It knows nothing of decks or server channels: the window that holds it says what a press, a key
// or a row does through SegmentListOwner.
#pragma once

#include <string>
#include <vector>

#include "core/timecode.h"
#include "list_views/list_rules.h"
#include "segment_lists/segment_rows.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"

namespace qvx {

// A view's pending presses, each read by its own timer's tick: the soft-menu button (1..6; 0
// none) and the pill (-1 none) pressed last.
struct PressedButton {
    int menu = 0;
    int pill = -1;
};

// What the window that holds the list does with its presses and keys.
class SegmentListOwner {
public:
    virtual void RunMenuButton(int button) = 0;   // 1..6, after the soft-menu press's 150 ms
    virtual void RunPill(int pill) = 0;           // after the pill press's 250 ms
    virtual void HiddenKeyPress(int& key_ascii) = 0;
    // Where the view keeps its pending presses (a view kind keeps them under its own name).
    virtual PressedButton& Pressed() = 0;
    // The row a run or a batch of the view is on while it goes (0 none). The list's own inserts,
    // removals and sorts hand back the number that row has afterwards; a row removed hands back
    // the number of the row before it, so that the run goes on with the row that followed it.
    virtual int HeldRow() const { return 0; }
    virtual void MoveHeldRow(int) {}

protected:
    ~SegmentListOwner() = default;
};

inline constexpr int kListCheckBoxes = 11;

// The order a list keeps: a digitize list by Start TC (as text), a virtual sub-clip list by ID
// (the grid's generic order: numbers as numbers).
enum class ListOrder { ByStart, ById };
inline constexpr int kListRowHeight = 240;
// The width toggle: narrow and wide window widths, and the threshold between them (twips).
inline constexpr int kListNarrowWidth = 6105;
inline constexpr int kListWideWidth = 13000;
inline constexpr int kListWideThreshold = 6500;

class SegmentListView {
public:
    // `columns`: 13 or 10. The grid at (left, top) with its check boxes over column 0.
    SegmentListView(platform::Form& form, platform::EventLoop& loop, SegmentListOwner& owner, int columns,
                    ListOrder order = ListOrder::ByStart);

    platform::Grid Grid;
    platform::ControlArray<platform::CheckBox> chkGRID;
    platform::TextBox txtHIDE;
    platform::ControlArray<platform::Shape> btMenu;
    platform::ControlArray<platform::Label> lblMenu;
    platform::Timer timeMenuBut;
    platform::Timer timeBUT;

    int Columns() const { return columns_; }
    // Places the grid and its overlay.
    void Place(int left, int top, int width, int height);

    // SetUpDigitizeGrid / the segmenting view's set-up: one blank data row, headers, widths.
    void SetUp(const std::vector<std::string>& headers, const std::vector<int>& widths);
    // SyncDigitizeChecks: the overlay over the rows now visible.
    void SyncChecks();
    // A click on chkGRID(i): its state into column 0 of its row.
    void CheckClicked(int i);

    // Row helpers.
    int DataRows() const { return Grid.Rows() - 1; }
    bool ListEmpty() const;   // the Start TC of row 1 is blank
    // Some row holds a start: the list has something worth saving.
    bool AnyRowInUse() const;
    std::string Cell(int row, int col) const { return Grid.TextMatrix(row, col); }
    void SetCell(int row, int col, const std::string& text) { Grid.SetTextMatrix(row, col, text); }
    // Fills row 1 in place when the list is empty (by Start TC blank, or by ID blank for a list
    // kept by ID), else appends; then sorts in the list's order (stable) and selects the last row
    // whose ID is `id`, shown at the bottom of the list with the rows above it; the keyboard goes
    // to the key box.
    void AddRowSorted(const std::vector<std::string>& fields, const std::string& id);
    // Add Blank and Delete of the pop-up: a row inserted at `index` (the rows from there move down),
    // a row removed; the held row keeps its row.
    void InsertRow(const std::string& tab_separated, int index);
    void RemoveRow(int row);
    // Scrolls so that `row` is the lowest row shown, with as many rows above it as fit.
    void ShowRowAtBottom(int row);
    // Sorts the data rows from `first` on by Start TC.
    void SortByStart(int first = 1);
    // Sorts the data rows from `first` on in the list's order (the rows above keep their places).
    void SortRows(int first = 1);
    // A list read or imported: the rows fill the list (row 1 first), sorted in the list's order,
    // row 1 column 1 current, the overlay laid again. The list is set up empty before.
    // `sort` false keeps the rows in the order given (the pieces of a split).
    void FillRows(const std::vector<SegmentFields>& rows, bool sort = true);
    // The data rows as a list file carries them (13 fields; the columns a list lacks are empty).
    std::vector<SegmentFields> Rows() const;

    // The presses (pictures: pressed look until the timer runs the command).
    void MenuPressed(int button);
    void PillPressed(int pill);
    int PendingMenu() const { return owner_.Pressed().menu; }
    int PendingPill() const { return owner_.Pressed().pill; }

    // The width toggle: narrow when wider than the threshold, else `wide_width`.
    void ToggleWidth(int wide_width = kListWideWidth);

    // The grid, its overlay, the key box and the soft menu in front of the window's other
    // controls, in that order (and so last in the keyboard's order).
    void BringToFront();

private:
    platform::Form& form_;
    SegmentListOwner& owner_;
    std::vector<std::string> RowCells(int row) const;
    // Whether row `a` comes before row `b` in the list's order.
    bool RowLess(const std::vector<std::string>& a, const std::vector<std::string>& b) const;
    int columns_;
    ListOrder order_;
};

}  // namespace qvx
