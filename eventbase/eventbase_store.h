// The EventBase store as a part of the running station: it owns the EventTable, the change flag
// the peer station watches, the list window's view choices and the per-channel next-event
// countdowns, and carries out the whole-EventBase commands (New, Open, Save As, Export As) with
// their questions, the deletion of an event and the refill of the event list. It joins the
// station as a StationSubsystem: the event list window's factory and the roles it plays for the
// main window (EventBaseStartup: the start-up load; EventBaseCommands: the file menu and the list
// refill) are registered in Attach.
//
// It keeps the event editor's hand-over: what the list, the CSV import and the main window ask the
// editor to show, which the editor takes at its activation (EventBaseEditing, the editor's role;
// EventEditorHandOver, the main window's). The automation reaches the table through
// AutomationEventBase.
//
// EventBaseModified (unsaved changes) stays in the station's EventBaseFlags, which the main
// window asks at exit; the store sets and clears it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/number_reading.h"
#include "core/station_limits.h"
#include "eventbase/countdown.h"
#include "eventbase/event_grid.h"
#include "eventbase/event_record.h"
#include "eventbase/event_csv.h"
#include "eventbase/eventbase_file.h"
#include "eventbase/eventbase_roles.h"
#include "eventbase/table_snapshot.h"
#include "platform/ini_file.h"
#include "platform/large_pages.h"
#include "platform/off_loop.h"
#include "platform/timer.h"
#include "station/dialog_windows.h"
#include "station/station_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

// Rows of the event list whose events changed are redrawn this long after the change: after the
// first ticks of the actions a scheduler pass loaded (1 ms), and once for every change of the
// moment (the failures of many actions checked together, the statuses of one pass).
inline constexpr int kEventRowsDelayMs = 2;
// Before the description of an event whose run failed today, in the list alone.
inline constexpr const char* kRunFailedMark = "Failed: ";

class Station;
class frmEvent;
class RedundancyLink;

class EventBaseStore : public StationSubsystem,
                       public SettingsListener,
                       public EventBaseStartup,
                       public EventBaseCommands,
                       public ChannelNextCountdowns,
                       public EventEditorHandOver,
                       public AutomationEventBase,
                       public EventBaseEditing {
public:
    EventBaseStore();
    ~EventBaseStore() override;
    // The station's sockets, settings and server link: kept for the redundancy link.
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;
    Station& station() const { return *st_; }

    // --- The table and its flags ----------------------------------------------------------------
    EventTable& table() override { return table_; }
    const EventTable& table() const override { return table_; }
    bool Modified() const;
    void SetModified(bool on);
    // EventBaseChanged: the table changed since the peer station last asked.
    bool EventBaseChanged = false;
    void MarkEventBaseChanged() override { EventBaseChanged = true; }

    // DeleteEvent: frees the stored event at index (1..last) and refills the list; nothing for any
    // other index or a slot that is free already.
    void DeleteEvent(int index) override;
    // The start-up's and the scheduler's reset: element 0 alone.
    void ResetWorkingTables() override;

    // --- Files ------------------------------------------------------------------------------
    enum class SaveOutcome { Saved, Cancelled, Failed };
    // Save As on the loop, for a caller that cannot go on without the file written (the main
    // window's Save As, asked at exit too): a save of the list window under way ends first.
    SaveOutcome SaveEventBaseAs();
    // The list window's Save As: the table of the moment the file was chosen is written off the
    // loop, through the same safe replace; the failure is told, and `then` goes on with the
    // outcome, on the loop, once the file is written (at once on a cancel).
    void SaveEventBaseAsOffLoop(std::function<void(SaveOutcome)> then = {});
    // Open: the file read off the loop as the start-up reads it, the table in use replaced only
    // once the whole file was read.
    void OpenEventBase();
    void NewEventBase();
    // Whether an Open's read or a Save's write runs off the loop now; the list window's file
    // commands wait for it to end (a second click does nothing meanwhile).
    bool FileWorkRunning() const;
    // Waits for that read or write and hands its result over now (a caller that needs the file
    // done: the main window's Save As, a mirror copy, a test).
    void FinishFileWork();
    void ExportEventBaseAs();
    // The start-up load of Last_File: the table is replaced only when the whole file was read;
    // otherwise the reason, and the table stays as it was.
    std::optional<std::string> LoadForStartup(const std::string& path);
    // The current EventBase file (the list window's lblFILE).
    const std::string& CurrentFile() const { return current_file_; }
    void ShowEventBaseFile(const std::string& path) override;

    // --- The main window's roles ----------------------------------------------------------------
    std::optional<std::string> LoadEventBaseFile(const std::string& path) override { return LoadForStartup(path); }
    void FileNew() override;
    // The File menu's Open replaces the schedule like the list window's Open: only the station
    // that runs the automation may do it.
    void FileOpen() override;
    void FileSaveAs() override { SaveEventBaseAs(); }

    // --- The event list -----------------------------------------------------------------------
    EventGridChoice view;   // EventViewMode, EventViewDate, EventSortColumn, EventSortAscending
    void ResetEventGrid();
    void FillEventGrid() override;
    void EventRowsChanged(const std::vector<int>& indices) override;
    // Redraws the rows whose events changed since the last redraw (kEventRowsDelayMs after the
    // first change), as ShowStoredChanges does.
    void ShowChangedRows();
    // The list shows the events changed since it was last written (those told by RowChanged and
    // every event the table changed since): a row's texts and colours in place, a row put in
    // where the list's order places an event it now lists, taken out for one it no longer lists,
    // moved for one whose key moved; the selection stays on its event and the scroll on its rows.
    // The table changed whole (loaded, replaced, emptied), a new day for the views of today's or
    // old events, a list emptied or filled from empty, or more rows to move than a rebuild costs:
    // the list is built again whole instead. A row put in, taken out or moved marks the EventBase
    // changed for the partner station, as the rebuild it stands for does.
    void ShowStoredChanges();
    // The list window (created, not shown, when it does not exist yet).
    frmEvent& EventWindow();
    frmEvent* EventWindowIfAny() const;
    // The open list filled again, so its rows name the devices as the settings now do; a list not
    // made yet names them when it is.
    void RelistForLabels();
    // SettingsListener: new fonts reach the event grid (the general settings then refill it);
    // channel, deck, router, unit and GPI labels saved in their settings reach an open list's
    // Devices column.
    void FontsChanged() override;
    void ChannelLabelsChanged() override { RelistForLabels(); }
    void DeviceSettingsChanged() override { RelistForLabels(); }
    // The automation's word that an action of the event's run raised a problem (a problem
    // window): its row's description reads "Failed: ..." until a run of it that starts on a later
    // day than run_date (the day the failed run started) starts. Kept in memory only, by the
    // event's identity: files and the partner station never see it.
    void MarkRunFailed(int index, DateValue run_date) override;
    // An action of the event's run starts: a failure of an earlier day's run is forgotten.
    void RunStarting(int index) override;
    bool RunFailed(int index) const;

    // --- The redundancy link ---------------------------------------------------------------
    RedundancyLink& redundancy() { return *redundancy_; }
    // A complete copy of the partner's table takes the place of this station's: the list is
    // refilled and the copy is saved into the EventBase file that is open here, if any. A copy
    // that cannot be saved is told once, until a copy is saved into that file again.
    void ApplyMirror(EventTable&& table);

    // --- Countdowns -------------------------------------------------------------------------
    // ChannelNextCountdown(channel), channels 1..96; empty until the first tick of timeEBNext.
    const std::string& ChannelNextCountdown(int channel) const override;
    void timeEBNext_Timer();

    // --- The editor's conflict check: "OK", or empty after the warning was shown ---------------
    std::string CheckConflicts(int skip_index) override;
    void EditorStoredEvent(int bound) override;

    // --- The event editor's hand-over -------------------------------------------------------------
    // Who opens the editor says here what it is to show, then opens it; the editor takes it at its
    // activation.
    // The editor loads event `index` (0: a new event) afresh at its next activation, whatever it
    // showed: a double click on another event in the list, EventBase > Add.
    void HandEventToEditor(int index) override;
    // The editor comes forward as it stands: on the event it shows already, or (index 0) keeping
    // what it shows, to be stored as a new event (the list's Add, a double click on no event).
    void ShowEditorAsItStands(int index);
    // The editor shows the CSV row as a new One Time event at its next activation.
    void HandCsvRowToEditor(const EventCsvRow& row);
    int EditEventIndex() const override { return edit_event_index_; }
    bool EditorReloadPending() const override { return EditorReload; }
    bool CsvRowPending() const override { return csv_row_pending_; }
    const EventCsvRow& PendingCsvRow() const override { return pending_csv_row_; }
    void EditorMustReload() override { EditorReload = true; }
    void EditorReloaded() override { EditorReload = false; }
    void CsvRowTaken() override { csv_row_pending_ = false; }

    // The local date and the seconds since midnight of the station's clock.
    DateValue Today() const;
    double NowSeconds() const;

private:
    bool PrivilegeGo(int16_t level) const;
    void ShowFileError(const EventBaseFileError& error);
    // The table in use replaced; the records it held are let go of off the loop.
    void ReplaceTable(EventTable&& table);
    void OpenChosenFile();
    // An Open's file as read off the loop, with the list's rows of it when the list was open.
    struct OpenedFile {
        EventBaseParse loaded;
        std::optional<EventGridListing> listing;
        EventGridChoice listed_for;   // the view (and its day) the rows were listed for
    };
    void OpenRead(const std::string& path, OpenedFile opened);
    // The list window's grid filled with rows listed for `today`.
    void FillListedRows(EventGridListing listing, DateValue today);
    // The save's snapshot is complete: its file is written off the loop.
    void WriteSnapshot();
    SaveOutcome SaveEnded(const std::string& path, const std::optional<EventBaseFileError>& error, uint64_t edits);
    // After a save-first that failed: whether the operator wants to go on and lose the changes.
    bool GoOnAfterFailedSave();
    void RememberFile(const std::string& path);
    void TellFileNotRemembered(const platform::IniStatus& status);
    void RowChanged(int index);
    // The list row of an event (0: not listed), as the last fill wrote it.
    int RowOfEvent(const frmEvent& w, int index) const;
    void PaintRow(frmEvent& w, int row, int16_t status);
    // A data row's event (its index column; 0 when blank) and its key text as the list's order
    // compares it (without the failed-run mark the list shows before a description).
    int EventOfRow(const platform::Grid& g, int row) const;
    std::string_view ListedKey(const platform::Grid& g, int row, int key_column) const;
    // The row an event listed with key `key` ends on by the list's order, among the grid's data
    // rows but `skip` (0: none).
    int PlaceInList(const platform::Grid& g, const EventGridOrder& order, std::string_view key, int index,
                    int skip) const;
    // The row map kept right for rows that shift.
    void RowTakenOut(int index, int row);
    void RowPutIn(int index, int row);
    // Makes ready the memory the list of about `events` rows will take (its rows as built and the
    // grid's cells), while the start-up waits for the file read ahead.
    void PrepareListRoom(size_t events);

    Station* st_ = nullptr;
    std::optional<StationParts> parts_;
    EventTable table_;
    std::string current_file_;
    std::string dialog_file_name_;   // the name last chosen in a file dialog
    std::map<uint64_t, DateValue> run_failed_;   // event identity: the day its run failed
    // The rows to redraw, and the list as the last fill wrote it: each event's row, and the day
    // the view's date filters were applied for.
    std::vector<int> rows_due_;
    std::unique_ptr<platform::Timer> rows_timer_;
    std::vector<int> row_of_event_;
    DateValue listed_today_;
    uint64_t listed_revision_ = 0;   // the table's revision the list shows (0: none)
    std::unique_ptr<platform::PreparedBlocks> list_room_;   // until the next fill of the list
    ChannelCountdowns countdowns_;
    std::unique_ptr<platform::Timer> timeEBNext_;
    // The editor's hand-over.
    int16_t edit_event_index_ = 0;
    bool EditorReload = false;
    bool csv_row_pending_ = false;
    EventCsvRow pending_csv_row_;
    std::unique_ptr<RedundancyLink> redundancy_;
    // The Open's read or the Save's write running off the loop (kept after it ended, until the
    // next), and the old records being let go of.
    std::unique_ptr<platform::OffLoopWork> file_work_;
    // A save whose snapshot of the table is still being copied, a stretch every turn of
    // snapshot_timer_, before its file is written off the loop.
    struct PendingSave {
        PendingSave(EventTable& table, std::string p, uint64_t e, std::function<void(SaveOutcome)> t)
            : snapshot(table), path(std::move(p)), edits(e), then(std::move(t)) {}
        TableSnapshot snapshot;
        std::string path;
        uint64_t edits;   // edits_ at the moment of the snapshot
        std::function<void(SaveOutcome)> then;
    };
    std::unique_ptr<PendingSave> pending_save_;
    // Moves on with every change of the labels the list shows (RelistForLabels): rows an Open
    // listed off the loop before it are listed again.
    uint64_t labels_generation_ = 0;
    std::unique_ptr<platform::Timer> snapshot_timer_;
    std::unique_ptr<platform::OffLoopWork> letting_go_;
    // Counts the changes that make the table differ from its file (SetModified(true)): a save
    // clears the flag only when none came while it was written.
    uint64_t edits_ = 0;
    // The file whose failed mirror save the operator was last told of; empty once a copy was saved.
    std::string mirror_failure_told_;

    friend class frmEvent;
};

}  // namespace qvx
