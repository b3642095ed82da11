// frmPgmSeg: the segmenting view. Up to twelve are open, each in a slot 1..12 of the station's
// view windows (its Tag); a view is bound to a server channel (SegmentingViewChannel, the slot's
// selection), shows the channel's time code and loaded clip through SegmentingViewPresenter, and
// holds a list of virtual sub-clips of that clip in the shared list view (10 columns, kept by ID).
// A left click on a row cues the channel to the row's start or end; the pop-up plays, pauses,
// marks, deletes and creates; the "Subclip" pill creates every selected row as a real sub-clip,
// one request at a time; the soft menu picks the channel, takes marks, adds rows, splits the
// loaded clip and handles the list files.
#pragma once

#include <string>
#include <vector>

#include "channel_views/segmenting_view_presenter.h"
#include "channel_views/view_controls.h"
#include "devices/link/panel_window.h"
#include "digitize/segment_info_dialog.h"
#include "digitize/segment_list_view.h"
#include "segmenting/segmenting_rules.h"

namespace qvx {

class Segmenting;

class frmPgmSeg : public PanelWindow, public SegmentListOwner, public ViewControls, public SegmentInfoHost {
public:
    frmPgmSeg(Station& station, Segmenting& segmenting);
    ~frmPgmSeg() override;

    int View() const { return Slot(); }
    int Channel() const;
    bool Started() const { return started_; }
    bool ListModified() const { return modified_; }
    void SetListModified(bool modified) { modified_ = modified; }
    // SegmentInfoHost: the segment information dialog edits a row of this list; its OK marks the
    // list modified.
    SegmentListView& SegmentInfoList() override { return list; }
    void SegmentInfoAccepted(const std::string& id, const std::string& description,
                             const std::string& kill_date) override;
    bool BatchRunning() const { return timeSUBCLIP.Enabled(); }
    int BatchRow() const { return batch_row_; }

    // --- Controls --------------------------------------------------------------------------------
    platform::Image imgSIZE{picFORM, "imgSIZE"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};
    platform::Label lblSVCap{*this, "lblSVCap", "SV:"};
    platform::Label lblSV{*this, "lblSV"};
    platform::Shape shTCBack{*this, "shTCBack", platform::ShapeKind::RoundedRectangle};
    platform::ControlArray<platform::Label> lblTC{*this, "lblTC", 1, 4};
    platform::Label lblMarkInCap{*this, "lblMarkInCap", "Mark In:"};
    platform::Label lblMarkIn{*this, "lblMarkIn", "00:00:00;00"};
    platform::Label lblMarkOutCap{*this, "lblMarkOutCap", "Mark Out:"};
    platform::Label lblMarkOut{*this, "lblMarkOut", "00:00:00;00"};
    platform::Label lblIDCap{*this, "lblIDCap", "ID #:"};
    platform::Label lblID{*this, "lblID"};
    platform::Label lblDesCap{*this, "lblDesCap", "Description:"};
    platform::Label lblDes{*this, "lblDes"};
    platform::Label lblWARNING{*this, "lblWARNING", "NO COMMUNICATION"};
    platform::ControlArray<platform::Image> imgSVPill{*this, "imgSVPill", 1, 2};
    platform::ControlArray<platform::Label> lblSVPill{*this, "lblSVPill", 1, 2};
    platform::Label lblVIRT{*this, "lblVIRT", "Virtual Subclips"};
    SegmentListView list;

    platform::Timer timeStart;
    platform::Timer timeSUBCLIP;
    platform::Timer timeWARNING;

    // --- Handlers (public: tests drive them as the operator would) ------------------------------
    void timeStart_Timer();
    void timeSUBCLIP_Timer();
    void timeWARNING_Timer();
    void Pill_Click(int pill);
    void btMenu_Click(int button);
    void imgSIZE_Click();
    void Grid_KeyDown(int& key, int shift);
    void Grid_KeyPress(int& key);
    void Grid_MouseDown(int button);
    void Grid_MouseMove(int button, int mouse_row);
    void Grid_DblClick();

    // SegmentListOwner: the soft menu, the pills, the hidden key box.
    void RunMenuButton(int button) override;
    void RunPill(int pill) override;
    void HiddenKeyPress(int& key) override;
    void RunSegmentMenuCommand(int button);
    int MenuPage() const;
    int ChannelListStart() const { return channel_list_start_; }

    // The grid pop-up's commands on this view (menuSVPop acts on SegmentingPopupView).
    void PopupPlayPause();
    void PopupEdit();
    void PopupMark(bool out);
    void PopupDelete();
    void PopupCreateSubclip();

    // AddSegmentRow(id): a row from the marks with the loaded clip's kill date, agency and type,
    // sorted in by ID.
    void AddSegmentRow(const std::string& id);
    // CheckSegmentRow(row): true for "GOOD", else the refusal has been shown.
    bool CheckSegmentRow(int row);
    // MakeSubclip(row): the row's ID query on the sub-clip road; false when another creation holds
    // the road (nothing is sent).
    bool MakeSubclip(int row);
    // SplitSegmentClip(duration): the loaded clip in pieces of `duration` from SegmentParentSOM.
    void SplitSegmentClip(const std::string& duration);
    void SelectChannel(int channel);
    // Clear of the File page.
    void ClearList();
    // A list read or imported replaces the list: set up empty, then the rows sorted by ID.
    void FillFromFile(const std::vector<SegmentFields>& rows);

    // The list's rows and the view's labels as the list files use them.
    std::vector<std::string> Row(int row) const;

    // ViewControls: what the presenter writes.
    using platform::Form::SetVisible;   // the window's own, beside the controls' below
    void SetCaption(ViewControl control, int index, std::string_view text) override;
    std::string Text(ViewControl control, int index) const override;
    void SetPicture(ViewControl, int, int) override {}
    int Picture(ViewControl, int) const override { return 0; }
    void SetFillColor(ViewControl, int, platform::Color) override {}
    void SetVisible(ViewControl, int, bool) override {}
    void SetTop(ViewControl, int, int) override {}
    void SetValue(ViewControl, int, int) override {}
    void DrawLine(ViewControl, int, int, int, int, int, platform::Color) override {}

private:
    PanelTitleBar TitleBar() override;
    void Form_Load() override;
    void Form_Unload() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Layout() override;
    void QueryUnload(int& cancel);

    std::string Cell(int row, int col) const { return list.Grid.TextMatrix(row, col); }
    void SetCell(int row, int col, const std::string& text) { list.Grid.SetTextMatrix(row, col, text); }
    void CueRow();
    void SetUpSegmentGrid();
    void PaintMenu();
    void PaintChannelWindow();
    bool MarkCheck();
    void StartBatch();
    void Warn(const std::string& text);
    std::string ChannelLabel(int channel) const;
    VideoStandard Standard() const;

    Segmenting& seg_;
    SegmentingViewPresenter presenter_;
    bool started_ = false;
    bool modified_ = false;        // SegmentListModified
    bool cell_replace_ = false;    // SegmentCellReplace
    int channel_list_start_ = 1;   // SegmentChannelListStart
    int batch_row_ = 0;            // SubclipBatchRow of this view's batch
    bool awaiting_answer_ = false; // this view's request is on the sub-clip road
};

}  // namespace qvx
