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
#include "list_views/segment_list_window.h"
#include "segmenting/segmenting_rules.h"

namespace qvx {

class Segmenting;

class frmPgmSeg : public SegmentListWindow, public ViewControls {
public:
    frmPgmSeg(Station& station, Segmenting& segmenting);
    ~frmPgmSeg() override;

    int View() const { return Slot(); }
    int Channel() const;
    // SegmentInfoHost: the dialog's OK marks the list modified.
    void SegmentInfoAccepted(const std::string& id, const std::string& description,
                             const std::string& kill_date) override;
    bool BatchRunning() const { return timeSUBCLIP.Enabled(); }
    int BatchRow() const { return SubclipBatchRow; }

    // --- Controls (the shared ones: segment_list_window.h) --------------------------------------
    platform::Label lblSVCap{*this, "lblSVCap", "SV:"};
    platform::Label lblSV{*this, "lblSV"};
    platform::ControlArray<platform::Image> imgSVPill{*this, "imgSVPill", 1, 2};
    platform::ControlArray<platform::Label> lblSVPill{*this, "lblSVPill", 1, 2};

    platform::Timer timeSUBCLIP;

    // --- Handlers (public: tests drive them as the operator would) ------------------------------
    void timeStart_Timer() override;
    void timeSUBCLIP_Timer();
    void timeWARNING_Timer() override;
    void Pill_Click(int pill);

    // SegmentListOwner: the soft menu, the pills.
    void RunMenuButton(int button) override;
    void RunPill(int pill) override;
    void RunSegmentMenuCommand(int button);
    int MenuPage() const override;
    int ChannelListStart() const { return source_list_start_; }
    // SettingsListener: labels saved in Server Settings reach the channel's label and the Server
    // page while the view is open.
    void ChannelLabelsChanged() override;

    // The grid pop-up's commands on this view (menuSVPop acts on SegmentingPopupView).
    void PopupPlayPause();
    void PopupEdit();
    void PopupCreateSubclip();

    // AddSegmentRow(id): a row from the marks with the loaded clip's kill date, agency and type,
    // sorted in by ID.
    void AddSegmentRow(const std::string& id);
    // CheckSegmentRow(row): true for "GOOD", else the refusal has been shown.
    bool CheckSegmentRow(int row);
    // MakeSubclip(row): the row's ID query on the sub-clip road; false when another creation holds
    // the road (nothing is sent). The sub clip is cut from `parent` (empty: the clip loaded on the
    // view's channel now).
    bool MakeSubclip(int row, const std::string& parent = {});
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
    void Form_Unload() override;
    void QueryUnload(int& cancel) override;
    void LayoutOwnControls(int width) override;
    void LoadOwnControls() override;

    // The shared window's hooks: the view's source is its server channel.
    VideoStandard Standard() const override;
    int Source() const override { return Channel(); }
    Timecode SourceTimecode() const override;
    std::string SourceLabel(int channel) const override;
    // The Server page's choice; refused while the view's batch runs (the channel is held for it).
    void SelectSource(int channel) override;
    // A screen layout restored while the batch runs leaves the view on the batch's channel.
    void SelectionChanged() override;
    ListChannelFacts ChannelIdForm() const override;
    void AddRowFromMarks() override;
    void OpenFastCue() override;
    void OpenSegmentInfo() override;
    void OpenGridPopup() override;
    bool GridLeftPress() override { return CueRow(); }
    // The batch's row follows its row when the list changes under the batch.
    int HeldRow() const override { return BatchRunning() ? SubclipBatchRow : 0; }
    void MoveHeldRow(int row) override { SubclipBatchRow = row; }
    std::array<std::string, 7> MenuCaptions(int page) const override;
    std::string MenuTip(int page) const override;

    bool CueRow();
    void SetUpSegmentGrid();
    void FitIdColumn();
    // The batch over the checked rows, each cut from `parent`, the clip they were checked against.
    void StartBatch(const std::string& parent);
    // The view's last request on the sub-clip road (the batch's row or the pop-up's) ran past the
    // road's bound without an end: the log and the operator are told, as the sub-clip window
    // tells. True when told; the watch ends when the road ends or moves on.
    bool TellUnanswered();
    // This view's name on the sub-clip road ("segmenting view 3").
    std::string RoadHolder() const;
    void timeRoad_Timer();

    Segmenting& seg_;
    SegmentingViewPresenter presenter_;
    int SubclipBatchRow = 0;       // the grid row this view's batch handled last
    int batch_channel_ = 0;        // the channel the batch's rows were checked against
    std::string batch_parent_;     // and the clip loaded on it then, the parent of every row
    bool awaiting_answer_ = false; // this view's request is on the sub-clip road
    std::string watched_;          // the sub clip of the view's last request, until it ends
    platform::Timer timeRoad_;     // watches it when no batch does
};

}  // namespace qvx
