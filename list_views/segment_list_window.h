// The window both list views are built on (the digitizing views frmVTRDIG and the segmenting
// views frmPgmSeg): the title bar with its width arrow and close box, the time code window, the
// marks, the ID and description labels, the warning, the list's caption and the shared list view
// (segment_list_view.h) with its soft menu, laid out alike; the soft menu's Main page, its window
// of sources (the server channels or the decks a view takes its marks from), its Mark page and the
// mark keys of the hidden key box; typing into a row, the grid's presses, the pop-up's marks and
// delete.
//
// Each view adds its source (SelectSource, SourceTimecode), its pills, its own pages of the soft
// menu and what its rows are made of, through the hooks below.
#pragma once

#include <array>
#include <string>

#include "list_views/list_channel_facts.h"
#include "list_views/segment_info_dialog.h"
#include "list_views/segment_list_view.h"
#include "panel_kit/panel_window.h"
#include "panel_kit/timecode_label.h"
#include "station/dialog_windows.h"

namespace qvx {

// What tells one list view from the other in the shared window.
struct SegmentListWindowShape {
    ViewKindId kind;
    const char* name;            // the form's name
    const char* title;           // the title bar's caption
    int height;                  // client height (twips); both are 6090 wide
    int slots;                   // views of the kind (1..slots)
    int columns;                 // the list's columns
    ListOrder order;             // the order the list keeps
    const char* list_caption;    // lblVIRT
    const char* warning;         // lblWARNING's first caption
    int sources;                 // what the soft menu's source window scrolls through
    int source_device_kind;      // the source as the station's active device (1 channel, 2 deck)
    // Geometry (twips): Mark In / Out (ID and description follow 270 and 510 lower), the list,
    // the soft menu's page caption and its buttons.
    int marks_top;
    int list_top;
    int menu_caption_top;
    int menu_button_top;
    // The width the width arrow opens the window to (twips).
    int wide_width = kListWideWidth;
};

class SegmentListWindow : public PanelWindow,
                          public SegmentListOwner,
                          public SegmentInfoHost,
                          public SettingsListener {
public:
    ~SegmentListWindow() override;
    // SettingsListener: new fonts reach the ID and description readouts of an open view.
    void FontsChanged() override;
    // SettingsListener: the soft menu's page shows its captions anew (the split durations).
    void GeneralSettingsChanged() override;

    bool Started() const { return started_; }
    // A layout restore put this open view on the slot's stored channel or deck: the view shows
    // it, follows its time code and makes it the active device, as a choice from its list does.
    // A view not started yet takes its source when it starts.
    void SelectionChanged() override;
    bool ListModified() const { return modified_; }
    void SetListModified(bool modified) { modified_ = modified; }
    // SegmentInfoHost: the segment information dialog edits a row of this list.
    SegmentListView& SegmentInfoList() override { return list; }
    // The view's pending presses, unless its kind keeps them under a name of its own.
    PressedButton& Pressed() override { return pressed_; }

    // --- Controls --------------------------------------------------------------------------------
    platform::Image imgSIZE{picFORM, "imgSIZE"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};
    platform::Shape shTCBack{*this, "shTCBack", platform::ShapeKind::RoundedRectangle};
    platform::ControlArray<platform::Label> lblTC{*this, "lblTC", 1, 4};
    platform::Label lblMarkInCap{*this, "lblMarkInCap", "Mark In:"};
    TimecodeLabel lblMarkIn{*this, "lblMarkIn", Timecode()};
    platform::Label lblMarkOutCap{*this, "lblMarkOutCap", "Mark Out:"};
    TimecodeLabel lblMarkOut{*this, "lblMarkOut", Timecode()};
    platform::Label lblIDCap{*this, "lblIDCap", "ID #:"};
    platform::Label lblID{*this, "lblID"};
    platform::Label lblDesCap{*this, "lblDesCap", "Description:"};
    platform::Label lblDes{*this, "lblDes"};
    platform::Label lblWARNING;
    platform::Label lblVIRT;
    SegmentListView list;

    platform::Timer timeStart;
    platform::Timer timeWARNING;

    // --- Handlers (public: tests drive them as the operator would) ------------------------------
    virtual void timeStart_Timer() = 0;
    virtual void timeWARNING_Timer() = 0;
    void btMenu_Click(int button);
    void imgSIZE_Click();
    void Grid_KeyDown(int& key, int shift);
    void Grid_KeyPress(int& key);
    void Grid_MouseDown(int button);
    // Dragging with the left button held: the data row under the pointer becomes the current row
    // and is pressed as by a left press, so the selection follows the pointer row by row.
    void Grid_MouseMove(int button, int mouse_row);
    void Grid_DblClick();
    // The hidden key box: M takes Mark In, < takes Mark Out from the source, the space bar adds a
    // row from the marks.
    void HiddenKeyPress(int& key) override;
    virtual int MenuPage() const = 0;

    // The grid pop-up's marks (the source's time code into the row's start or end) and delete.
    void PopupMark(bool out);
    void PopupDelete();

protected:
    SegmentListWindow(Station& station, const SegmentListWindowShape& shape);

    // --- What each view says ---------------------------------------------------------------------
    virtual VideoStandard Standard() const = 0;
    // The source the view is on (a channel or a deck) and its time code (blank when it reports
    // none).
    virtual int Source() const = 0;
    virtual Timecode SourceTimecode() const = 0;
    virtual std::string SourceLabel(int source) const = 0;
    virtual void SelectSource(int source) = 0;
    // The ID form of the channel the view's rows are typed for.
    virtual ListChannelFacts ChannelIdForm() const = 0;
    // A row from the marks with the next ID (Add of the Mark page, the space bar).
    virtual void AddRowFromMarks() = 0;
    virtual void OpenFastCue() = 0;
    virtual void OpenSegmentInfo() = 0;
    virtual void OpenGridPopup() = 0;
    virtual void QueryUnload(int& cancel) = 0;
    // The soft menu's captions of a page (0: the page's name, 1..6 the buttons) and the tip of the
    // last button.
    virtual std::array<std::string, 7> MenuCaptions(int page) const = 0;
    virtual std::string MenuTip(int) const { return {}; }
    // Typing into a row whose start is blank: true when the view makes it a row to type into.
    virtual bool TakeUnusedRow(int) { return false; }
    // A key typed into a row's ID.
    virtual void IdTyped(int, const std::string&) {}
    // A left press on a row; false when the view refuses the press, which then ends there (the
    // next key does not replace the cell).
    virtual bool GridLeftPress() { return true; }
    // Whether a row may take this time code of the source as a point (the pop-up's marks, and the
    // marks that Add, Update and the space bar make rows from).
    virtual bool MarksTake(const Timecode&) const { return true; }
    // Whether the pop-up's Delete may take this row out (false: the view has said why).
    virtual bool MayDeleteRow(int) { return true; }
    // The view's own controls: placed after the shared ones at every resize; set at loading.
    virtual void LayoutOwnControls(int width) = 0;
    virtual void LoadOwnControls() = 0;

    // --- What the views share --------------------------------------------------------------------
    PanelTitleBar TitleBar() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Layout() override;

    // The list and its soft menu in front of the view's other controls (and last in the
    // keyboard's order), then the controls placed: the last step of a view's construction.
    void FinishControls();
    // The soft menu's Main page, the source window and the Mark page. True when the press was one
    // of these (or of no page); `page` is the view's page.
    bool RunSharedMenuPage(int& page, int button);
    void PaintMenu();
    void PaintSourceWindow();
    // The source window again, when its page is the one shown: the sources' labels changed.
    void RepaintSourceLabels();
    // The source becomes the station's active device.
    void MakeSourceActive(int source);
    // Both marks points a row may take, and Mark Out not before Mark In; else the refusal shown.
    bool MarkCheck();
    // Mark Out less Mark In, as the list's Duration shows it ("00:00:00;00" when either is no
    // whole time code or the difference is negative).
    std::string MarkedDuration() const;
    void Warn(const std::string& text);
    // The header labels and the time code emptied (Clear of the File page).
    void ClearLabels();
    void ResetTimecodeLabels();

    std::string Cell(int row, int col) const { return list.Grid.TextMatrix(row, col); }
    void SetCell(int row, int col, const std::string& text) { list.Grid.SetTextMatrix(row, col, text); }
    // A row is checked when its check cell holds exactly 1, as its tick box shows it.
    bool RowChecked(int row) const { return CellSelects(Cell(row, seg_col::kSelected)); }

    bool started_ = false;
    bool modified_ = false;        // the view's list modified
    bool cell_replace_ = false;    // the next key replaces the cell
    int source_list_start_ = 1;    // the first source in the soft menu's window

private:
    void RunMarkMenuButton(int button);

    SegmentListWindowShape shape_;
    PressedButton pressed_;
};

}  // namespace qvx
