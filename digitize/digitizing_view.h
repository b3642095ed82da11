// frmVTRDIG: the digitizing view. Up to eight are open, each in a slot 1..8 of the station's view
// windows (its Tag); a view is bound to a tape deck (DigitizeViewVTR, the slot's selection) and a
// recording channel (DigitizeViewChannel) and holds a digitize list in the shared list view
// (segment_list_view.h). The run of the list is the view's DigitizeRun; the pills start and stop
// it, the soft menu picks the deck, takes marks and adds rows, the grid's pop-up drives the deck.
//
// The view draws its deck's time code and warnings from the device link's published state, and
// its run reaches the station through the digitizing subsystem (digitizing.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device_link/device_events.h"
#include "digitize/digitize_run.h"
#include "list_views/segment_list_window.h"

namespace qvx {

class Digitizing;

class frmVTRDIG : public SegmentListWindow, public DeviceObserver, public DigitizeRows, public DigitizeRunView {
public:
    frmVTRDIG(Station& station, Digitizing& digitizing);
    ~frmVTRDIG() override;

    // --- What the run and the subsystem use -----------------------------------------------------
    int View() const override { return Slot(); }
    int Channel() const override;
    int Deck() const override;
    DigitizeRun& run() { return *run_; }
    // Runs one tick of the state machine at once (the server answered the record cue).
    void timeDIG_Timer() { run_->timeDIG_Timer(); }
    // SetUpDigitizeGrid: the list emptied to its header row and one empty row.
    void SetUpDigitizeGrid();

    // SegmentInfoHost: what the dialog's OK hands back.
    void SegmentInfoAccepted(const std::string& id, const std::string& description,
                             const std::string& kill_date) override;
    // The dialog on the current row (double-click, a key from column 3 on, the pop-up's Edit).
    void OpenSegmentInfo() override;
    // SettingsListener: the server settings were committed: the server list names the channels
    // anew, the chosen one staying chosen.
    void ChannelLabelsChanged() override;
    // SettingsListener: the device settings were saved: the deck's name anew.
    void DeviceSettingsChanged() override;

    // --- Controls (the shared ones: segment_list_window.h) --------------------------------------
    platform::Label lblVTRCap{*this, "lblVTRCap", "VTR:"};
    platform::Label lblVTR{*this, "lblVTR"};
    platform::Label lblStatusCap{*this, "lblStatusCap", "Status:"};
    platform::Label lblSTATUS{*this, "lblSTATUS"};
    platform::Label lblCUETIME{*this, "lblCUETIME"};
    platform::Label lblDIG{*this, "lblDIG", "Digitizing Server"};
    platform::ComboBox cmbSV{*this, "cmbSV"};
    platform::CheckBox chk169{*this, "chk169"};
    platform::Label lbl169{*this, "lbl169", "16:9"};
    platform::CheckBox chk43{*this, "chk43"};
    platform::Label lbl43{*this, "lbl43", "4:3"};
    platform::ControlArray<platform::CheckBox> chkTC{*this, "chkTC", 0, 1};
    platform::ControlArray<platform::Label> lblDIGTC{*this, "lblDIGTC", 0, 1};
    platform::ControlArray<platform::Image> imgVTRPill{*this, "imgVTRPill", 0, 2};
    platform::ControlArray<platform::Label> lblVTRPill{*this, "lblVTRPill", 0, 2};

    // --- Handlers (public: tests drive them as the operator would) ------------------------------
    void timeStart_Timer() override;
    void timeWARNING_Timer() override;
    void cmbSV_Click();
    void chk169_Click();
    void chk43_Click();
    void chkTC_Click(int i);
    void Pill_Click(int pill);

    // The soft menu and the pills (SegmentListOwner). The pending presses are this view's own: a
    // press in another view, or of the other kind, never runs here.
    void RunMenuButton(int button) override;
    void RunPill(int pill) override;
    PressedButton& Pressed() override { return DigitizePressedButton; }
    PressedButton DigitizePressedButton;
    void RunDigitizeMenuCommand(int button);
    int MenuPage() const override;
    int VTRListStart() const { return source_list_start_; }

    // The grid pop-up's commands on this view (the main window's menuVTRPop acts on
    // DigitizePopupView).
    void PopupAddBlank();
    void PopupPlayPause();
    void PopupGoto(bool out);

    // AddDigitizeRow(id): a row from the marks, sorted in.
    void AddDigitizeRow(const std::string& id);
    // CheckDigitizeRow(row): "GOOD" or the refusal shown.
    bool CheckDigitizeRow(int row);

    // DeviceObserver: the deck's time code into lblTC.
    void DeviceChanged(int kind, int device, DeviceChange what) override;

    // The rows and the run's view (public for tests).
    DigitizeRows& rows() { return *this; }

private:
    void Form_Unload() override;
    void QueryUnload(int& cancel) override;
    void LayoutOwnControls(int width) override;
    void LoadOwnControls() override;

    // The shared window's hooks: the view's source is its deck, its rows are typed for the
    // recording channel.
    VideoStandard Standard() const override;
    int Source() const override { return Deck(); }
    Timecode SourceTimecode() const override;
    std::string SourceLabel(int vtr) const override;
    // The VTR page's choice; refused while the view's run goes (the deck is held for the run).
    void SelectSource(int vtr) override;
    // A screen layout restored while the run goes leaves the view on the run's deck.
    void SelectionChanged() override;
    ListChannelFacts ChannelIdForm() const override;
    void AddRowFromMarks() override;
    void OpenFastCue() override;
    void OpenGridPopup() override;
    bool TakeUnusedRow(int row) override;
    void IdTyped(int row, const std::string& id) override;
    bool MarksTake(const Timecode& deck_tc) const override;
    // The run's row follows its row when the list changes under the run; the row it is on is not
    // deleted.
    int HeldRow() const override;
    void MoveHeldRow(int row) override;
    bool MayDeleteRow(int row) override;
    std::array<std::string, 7> MenuCaptions(int page) const override;

    // DigitizeRows: the grid's cells read as a row's values, a row the run changed drawn.
    int RowCount() const override { return list.Grid.Rows(); }
    DigitizeRow RowValues(int row) const override;
    void DrawRow(int row, const DigitizeRow& values) override;
    // DigitizeRunView.
    bool TimecodeDF() const override { return const_cast<frmVTRDIG*>(this)->chkTC(0).Value() == 1; }
    bool TimecodeNDF() const override { return const_cast<frmVTRDIG*>(this)->chkTC(1).Value() == 1; }
    bool Wide() const override { return chk169.Value() == 1; }
    void ShowStatus(const std::string& text) override { lblSTATUS.SetCaption(text); }
    void ShowCueTime(const std::string& text) override { lblCUETIME.SetCaption(text); }
    void ShowWorkedRow(const std::string& id, const std::string& description) override {
        lblID.SetCaption(id);
        lblDes.SetCaption(description);
    }
    void RunningChanged(bool running) override;

    void SelectVtr(int vtr);
    // The deck's time into lblTC; a blank time empties them only with `blank_too`.
    void ShowDeckTime(int vtr, bool blank_too);
    void Route();
    void DigitizeOrStop();
    bool AskRoute(int channel, bool protect);
    std::vector<std::string> NewRowCells(const std::string& id) const;
    bool DeckGuard();

    Digitizing& dig_;
    std::unique_ptr<DigitizeRun> run_;
    int watched_vtr_ = 0;
    // The deck the view was last put on (its start-up, the VTR page, a restore).
    int shown_vtr_ = 0;
};

}  // namespace qvx
