#include "eventbase/eventbase_store.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/settings_store.h"
#include "core/text_utils.h"
#include "core/users.h"
#include "eventbase/conflict_check.h"
#include "eventbase/countdown.h"
#include "eventbase/event_csv_window.h"
#include "eventbase/event_view.h"
#include "eventbase/eventbase_read_ahead.h"
#include "eventbase/redundancy_link.h"
#include "eventbase/table_snapshot.h"
#include "eventbase/text_export.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/dialog_windows.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "vozavivav/side_by_side.h"

namespace qvx {

namespace {

constexpr int kCountdownIntervalMs = 5000;
constexpr const char* kEventBaseFolder = "EventBase";

// The EventBase dialogs open where the last EventBase file was, or else in the station home's
// EventBase folder (made when missing); a name typed without its extension gets it.
platform::FileDialogRequest EventBaseDialog(const Station& st, int title, const std::string& extension,
                                            const std::string& last_path, bool save) {
    platform::FileDialogRequest r = platform::FileKindDialog(st.ProgramFolder(), kEventBaseFolder, extension, last_path, save);
    r.title = st.Text(title);
    r.filter = st.Text(386) + " (*." + extension + ")|*." + extension;
    r.filter_index = 1;
    return r;
}

// Elements of the table a save's snapshot copies a turn of the loop: about a millisecond's copy,
// so a 10,000-event table is copied over some twenty turns with the loop's work between them.
constexpr size_t kSnapshotStretch = 400;

}  // namespace

EventBaseStore::EventBaseStore() = default;
EventBaseStore::~EventBaseStore() {
    // The file remembered in QVX.INI is told while the store can still tell it.
    if (st_) st_->ini_writes().Finish();
    // A read or write under way ends first; its result is not handed over.
    snapshot_timer_.reset();
    pending_save_.reset();
    file_work_.reset();
    letting_go_.reset();
    if (!st_) return;
    st_->roles().Unregister<EventEditorHandOver>(*this);
    st_->roles().Unregister<AutomationEventBase>(*this);
    st_->roles().Unregister<EventBaseEditing>(*this);
}

void EventBaseStore::Wire(const StationParts& parts) { parts_.emplace(parts); }

void EventBaseStore::Attach(Station& st) {
    st_ = &st;
    table_.Reset();
    st.views().SetFactory(ViewKindId::EventView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmEvent>(station, *this);
    });
    st.dialogs().SetFactory(DialogId::EventCSV, [this](Station& station) -> std::unique_ptr<platform::Form> {
        return std::make_unique<frmEventCSV>(station, *this);
    });
    st.roles().Register<EventBaseStartup>(*this);
    st.roles().Register<EventBaseCommands>(*this);
    st.roles().Register<ChannelNextCountdowns>(*this);
    st.roles().Register<EventEditorHandOver>(*this);
    st.roles().Register<AutomationEventBase>(*this);
    st.roles().Register<EventBaseEditing>(*this);
    // The station destroys its dialogs (and their listener list) before its subsystems.
    st.dialogs().AddSettingsListener(this);

    rows_timer_ = std::make_unique<platform::Timer>(st.loop(), kEventRowsDelayMs, false);
    rows_timer_->OnTimer = [this] { ShowChangedRows(); };
    timeEBNext_ = std::make_unique<platform::Timer>(st.loop(), kCountdownIntervalMs, false);
    timeEBNext_->OnTimer = [this] { timeEBNext_Timer(); };
    timeEBNext_->SetEnabled(true);

    redundancy_ = std::make_unique<RedundancyLink>(st, *parts_, *this);
    redundancy_->Attach();
}

// Only the master changes the schedule the stations share: a station that mirrors it would run a
// schedule of its own on taking the automation over, one the master never had (an opened file,
// or none at all after New), and the next copy from the master would overwrite it unasked.
void EventBaseStore::FileNew() {
    if (st_->CheckMasterStation(true)) NewEventBase();
}

void EventBaseStore::FileOpen() {
    if (st_->CheckMasterStation(true)) OpenEventBase();
}

bool EventBaseStore::Modified() const { return st_ && st_->eventbase.EventBaseModified; }

void EventBaseStore::SetModified(bool on) {
    if (on) ++edits_;
    if (st_) st_->eventbase.EventBaseModified = on;
}

bool EventBaseStore::FileWorkRunning() const {
    return pending_save_ || (file_work_ && file_work_->Running()) || (st_ && st_->ini_writes().Running());
}

void EventBaseStore::FinishFileWork() {
    // What follows a save may start the next read (Open after its save-first).
    while (FileWorkRunning()) {
        if (pending_save_) {
            pending_save_->snapshot.CopyRest();
            WriteSnapshot();
        } else if (file_work_ && file_work_->Running()) {
            file_work_->Finish();
        } else {
            st_->ini_writes().Finish();
        }
    }
}

DateValue EventBaseStore::Today() const { return DateOf(st_->loop().clock().LocalNow()); }

double EventBaseStore::NowSeconds() const { return LoadMomentAt(st_->loop().clock().LocalNow()).now_seconds; }

bool EventBaseStore::PrivilegeGo(int16_t level) const {
    return st_->privileges().CheckPrivilege(level) == kPrivilegeGo;
}

void EventBaseStore::ResetWorkingTables() { table_.Reset(); }

void EventBaseStore::DeleteEvent(int index) {
    const EventRecord* e = table_.Event(index);
    if (index < 1 || !e || e->IsFree()) return;
    EventBaseChanged = true;
    table_.Free(index);
    SetModified(true);
    ShowStoredChanges();
}

void EventBaseStore::ReplaceTable(EventTable&& table) {
    auto old = std::make_shared<EventTable>(std::move(table_));
    table_ = std::move(table);
    EventBaseChanged = true;
    // Tens of thousands of records take tens of milliseconds to destroy: a thread lets go of them
    // while the loop goes on (the one before it has ended by then, or is waited for).
    if (old->Size() < 2 || !st_) return;
    letting_go_.reset();
    letting_go_ = std::make_unique<platform::OffLoopWork>(
        st_->loop(), [old = std::move(old)]() mutable { old.reset(); }, [] {});
}

void EventBaseStore::ApplyMirror(EventTable&& table) {
    // A save of the list window writes into the same file: it ends first.
    FinishFileWork();
    ReplaceTable(std::move(table));
    FillEventGrid();
    const std::string path(Trim(current_file_));
    if (path.empty()) return;
    if (std::optional<EventBaseFileError> error = SaveEventBase(table_, path)) {
        st_->WriteLog("EventBase copy could not be saved: " + path + " (" + error->description + ")");
        // The events in use are not in the file: closing the station asks to save them.
        SetModified(true);
        // The file keeps an older schedule, which the next start would load: the operator hears
        // of it once, not at every copy the master sends while the file stays unwritable.
        if (mirror_failure_told_ == path) return;
        mirror_failure_told_ = path;
        st_->services().MsgBox("The EventBase copied from the master station could not be saved to " + path + " (" +
                                   error->description +
                                   ").  The file keeps the events it held before, which the next start would load.",
                               platform::MsgButtons::OK, platform::MsgIcon::Critical, st_->Text(240));
        return;
    }
    mirror_failure_told_.clear();
    SetModified(false);
}

// --- Files --------------------------------------------------------------------------------------

void EventBaseStore::ShowFileError(const EventBaseFileError& error) {
    st_->services().MsgBox(ErrorBoxText(st_->Text(240), error), platform::MsgButtons::OK,
                           platform::MsgIcon::Critical, st_->Text(240));
}

void EventBaseStore::ShowEventBaseFile(const std::string& path) {
    current_file_ = path;
    EventWindow().lblFILE.SetCaption(path);
}

void EventBaseStore::RememberFile(const std::string& path) {
    ShowEventBaseFile(path);
    // QVX.INI keeps its texts in the Windows code page and gives back 254 characters of one: a
    // letter outside it would be remembered as "?", and a longer path cut, a name of no file
    // either way, so the name remembered before stays and the operator is told.
    switch (platform::IniValueFit(path)) {
        case platform::IniFit::Whole:
            // QVX.INI rewritten beside the loop, after (never before) the settings writes asked
            // earlier; a failure is told once it is known.
            st_->ini_writes().Add<platform::IniStatus>(
                [file = st_->settings().paths.MainIniPath, path] {
                    return WriteIni(file, "EventBase", "Last_File", path);
                },
                [this](platform::IniStatus status) {
                    if (!status.ok()) TellFileNotRemembered(status);
                });
            return;
        case platform::IniFit::LetterNotKept:
            TellFileNotRemembered(platform::IniStatus::Fail(std::make_error_code(std::errc::illegal_byte_sequence),
                                                            "the file's path has letters QVX.INI cannot keep"));
            return;
        case platform::IniFit::TooLong:
            TellFileNotRemembered(platform::IniStatus::Fail(std::make_error_code(std::errc::value_too_large),
                                                            "the file's path is longer than the " +
                                                                std::to_string(platform::kIniReadLimit) +
                                                                " characters QVX.INI gives back"));
            return;
    }
}

void EventBaseStore::TellFileNotRemembered(const platform::IniStatus& status) {
    // The next start would load the file remembered before: the operator learns it now.
    st_->WriteLog("EventBase file not remembered: " + status.message);
    st_->services().MsgBox("The EventBase file to load at the next start could not be remembered in QVX.INI (" +
                               status.message + ").",
                           platform::MsgButtons::OK, platform::MsgIcon::Exclamation, st_->Text(206));
}

EventBaseStore::SaveOutcome EventBaseStore::SaveEventBaseAs() {
    FinishFileWork();
    std::optional<std::string> path =
        st_->services().SaveFileDialog(EventBaseDialog(*st_, 471, "ebf", dialog_file_name_, true));
    if (!path) return SaveOutcome::Cancelled;
    path = platform::WithExtension(*path, "ebf");
    dialog_file_name_ = *path;
    const SaveOutcome outcome = SaveEnded(*path, SaveEventBase(table_, *path), edits_);
    // Its caller goes on with the file remembered, or its failure told (the station may close).
    st_->ini_writes().Finish();
    return outcome;
}

void EventBaseStore::SaveEventBaseAsOffLoop(std::function<void(SaveOutcome)> then) {
    if (FileWorkRunning()) return;
    std::optional<std::string> path =
        st_->services().SaveFileDialog(EventBaseDialog(*st_, 471, "ebf", dialog_file_name_, true));
    if (!path) {
        if (then) then(SaveOutcome::Cancelled);
        return;
    }
    path = platform::WithExtension(*path, "ebf");
    dialog_file_name_ = *path;
    // The file holds the table of this moment: the scheduler and the editor go on changing the
    // one in use while it is copied and written.
    pending_save_ = std::make_unique<PendingSave>(table_, *path, edits_, std::move(then));
    if (!snapshot_timer_) {
        snapshot_timer_ = std::make_unique<platform::Timer>(st_->loop(), 1, false);
        snapshot_timer_->OnTimer = [this] {
            if (!pending_save_) {
                snapshot_timer_->SetEnabled(false);
                return;
            }
            if (pending_save_->snapshot.CopySome(kSnapshotStretch)) WriteSnapshot();
        };
    }
    if (pending_save_->snapshot.Complete()) {
        WriteSnapshot();
    } else {
        snapshot_timer_->SetEnabled(true);
    }
}

void EventBaseStore::WriteSnapshot() {
    if (snapshot_timer_) snapshot_timer_->SetEnabled(false);
    const std::unique_ptr<PendingSave> save = std::move(pending_save_);
    // Nothing when memory ran out while the table was copied: nothing is written over the file.
    std::shared_ptr<const EventTable> snapshot = save->snapshot.Take();
    file_work_ = platform::StartOffLoop<std::optional<EventBaseFileError>>(
        st_->loop(), [snapshot = std::move(snapshot), p = save->path]() mutable -> std::optional<EventBaseFileError> {
            if (!snapshot) return FileErrorOf(ENOMEM);
            std::optional<EventBaseFileError> error = SaveEventBase(*snapshot, p);
            snapshot.reset();   // its records are let go of here, not on the loop
            return error;
        },
        [this, p = save->path, edits = save->edits, then = std::move(save->then)](std::optional<EventBaseFileError> error) {
            const SaveOutcome outcome = SaveEnded(p, error, edits);
            if (then) then(outcome);
        });
}

EventBaseStore::SaveOutcome EventBaseStore::SaveEnded(const std::string& path,
                                                      const std::optional<EventBaseFileError>& error, uint64_t edits) {
    if (error) {
        st_->WriteLog("EventBase could not be saved: " + path + " (" + error->description + ")");
        ShowFileError(*error);
        return SaveOutcome::Failed;
    }
    // A change made while the file was written is not in it.
    if (edits == edits_) SetModified(false);
    RememberFile(path);
    return SaveOutcome::Saved;
}

bool EventBaseStore::GoOnAfterFailedSave() {
    return st_->services().MsgBox(
               "The EventBase was not saved.  Go on anyway and lose the unsaved changes?",
               platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, st_->Text(206), 2) ==
           platform::MsgAnswer::Yes;
}

void EventBaseStore::OpenEventBase() {
    if (FileWorkRunning()) return;
    if (Modified() && st_->services().MsgBox(st_->Text(517), platform::MsgButtons::YesNo,
                                             platform::MsgIcon::Exclamation, st_->Text(206)) == platform::MsgAnswer::Yes) {
        SaveEventBaseAsOffLoop([this](SaveOutcome outcome) {
            if (outcome == SaveOutcome::Failed && !GoOnAfterFailedSave()) return;
            OpenChosenFile();
        });
        return;
    }
    OpenChosenFile();
}

void EventBaseStore::OpenChosenFile() {
    const std::optional<std::string> path =
        st_->services().OpenFileDialog(EventBaseDialog(*st_, 472, "ebf", dialog_file_name_, false));
    if (!path) return;
    dialog_file_name_ = *path;
    // The automation goes on while the questions and the dialog are open: a station that stopped
    // being the master meanwhile holds (or is about to hold) the master's copy, and keeps it.
    if (!st_->CheckMasterStation(true)) return;
    // Read as the start-up reads, off the loop; the scheduler's starts go on while it reads. The
    // open list's rows are listed there too, from the table read, with the labels and the view
    // of this moment: at the hand-over only the grid is filled.
    EventGridChoice choice = view;
    choice.today = Today();
    std::shared_ptr<const Settings> labels;
    if (frmEvent* w = EventWindowIfAny(); w && w->Loaded()) labels = std::make_shared<const Settings>(st_->settings());
    file_work_ = platform::StartOffLoop<OpenedFile>(
        st_->loop(),
        [p = *path, moment = LoadMoment{Today(), NowSeconds()}, choice, labels, &strings = st_->strings()] {
            OpenedFile opened{LoadEventBase(p, moment), std::nullopt, choice};
            if (labels && opened.loaded.table)
                opened.listing = ListEventGridRows(*opened.loaded.table, *labels, strings, choice);
            return opened;
        },
        [this, p = *path, generation = labels_generation_](OpenedFile opened) {
            // Listed for labels or a view the list no longer shows: listed again at the hand-over.
            if (generation != labels_generation_) opened.listing.reset();
            OpenRead(p, std::move(opened));
        });
}

void EventBaseStore::OpenRead(const std::string& path, OpenedFile opened) {
    EventBaseParse& loaded = opened.loaded;
    if (!loaded.table) {
        EventBaseFileError shown = loaded.error;
        if (loaded.line > 1 || loaded.events > 0) {
            shown.description += " in line " + std::to_string(loaded.line) + " after " +
                                 std::to_string(loaded.events) + " events; the EventBase in use is kept";
        }
        st_->WriteLog("EventBase could not be opened: " + path + " (" + shown.description + ")");
        ShowFileError(shown);
        return;
    }
    // As at the dialog: a station that is no longer the master while the file was read keeps the
    // master's copy.
    if (!st_->CheckMasterStation(true)) return;
    ReplaceTable(std::move(*loaded.table));
    EventGridChoice now = view;
    now.today = Today();
    frmEvent* w = EventWindowIfAny();
    if (opened.listing && now == opened.listed_for && w && w->Loaded()) {
        FillListedRows(std::move(*opened.listing), opened.listed_for.today);
    } else {
        FillEventGrid();
    }
    SetModified(false);
    RememberFile(path);
}

void EventBaseStore::NewEventBase() {
    if (FileWorkRunning()) return;
    platform::Services& s = st_->services();
    if (s.MsgBox(st_->Text(518), platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, st_->Text(206)) !=
        platform::MsgAnswer::Yes) {
        return;
    }
    const auto clear = [this] {
        // As for Open: only a station still the master after the questions clears its schedule.
        if (!st_->CheckMasterStation(true)) return;
        ReplaceTable(EventTable{});
        SetModified(false);
        EventBaseChanged = true;
        ResetEventGrid();
        frmEvent& w = EventWindow();
        w.StatusBar1.SetPanelText(1, EventCountText(st_->strings(), 0));
        RememberFile("");
    };
    if (Modified() && s.MsgBox(st_->Text(519), platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation,
                               st_->Text(206)) == platform::MsgAnswer::Yes) {
        SaveEventBaseAsOffLoop([this, clear](SaveOutcome outcome) {
            if (outcome == SaveOutcome::Failed && !GoOnAfterFailedSave()) return;
            clear();
        });
        return;
    }
    clear();
}

void EventBaseStore::ExportEventBaseAs() {
    std::optional<std::string> path =
        st_->services().SaveFileDialog(EventBaseDialog(*st_, 798, "txt", dialog_file_name_, true));
    if (!path) return;
    path = platform::WithExtension(*path, "txt");
    dialog_file_name_ = *path;
    if (std::optional<EventBaseFileError> error = ExportEventBase(table_, st_->settings(), *path)) {
        st_->WriteLog("EventBase export could not be written: " + *path + " (" + error->description + ")");
        st_->services().MsgBox("The EventBase export could not be written to " + *path + " (" + error->description +
                                   ").",
                               platform::MsgButtons::OK, platform::MsgIcon::Critical, st_->Text(240));
    }
}

std::optional<std::string> EventBaseStore::LoadForStartup(const std::string& path) {
    // The program may have begun reading the file before the station was built.
    std::optional<EventBaseParse> ahead;
    if (auto* read = st_->roles().Find<EventBaseReadAheadRole>()) {
        // While the read goes on, the memory its list will fill is made ready.
        PrepareListRoom(read->ExpectedEvents());
        ahead = read->TakeRead(path);
    }
    const LoadMoment now{Today(), NowSeconds()};
    EventBaseParse loaded = ahead ? std::move(*ahead) : LoadEventBase(path, now);
    // A read begun before the station was built counts the slots run by its own earlier moment:
    // they count by this load's, as a read made now would.
    if (ahead && loaded.table) StampLoadMoment(*loaded.table, now);
    if (!loaded.table) {
        list_room_.reset();
        std::string why = loaded.error.description + " (" + std::to_string(loaded.error.number) + ")";
        if (loaded.line > 1 || loaded.events > 0) why += " in line " + std::to_string(loaded.line);
        return why;
    }
    ReplaceTable(std::move(*loaded.table));
    current_file_ = path;
    return std::nullopt;
}

// --- The event list ------------------------------------------------------------------------------

void EventBaseStore::PrepareListRoom(size_t events) {
    // A list below a few thousand rows comes from the heap or a block or two: not worth it.
    constexpr size_t kLeastEvents = 2000;
    if (events < kLeastEvents) return;
    events = std::min<size_t>(events, EventTable::kMaxStoredEvents);
    list_room_ = std::make_unique<platform::PreparedBlocks>();
    list_room_->Prepare(events * sizeof(EventGridRow));
    list_room_->Prepare((events + 1) * kEventGridColumns * sizeof(platform::GridCell));
}

void EventBaseStore::FontsChanged() {
    if (frmEvent* w = EventWindowIfAny()) w->ApplyListFont();
}

void EventBaseStore::RelistForLabels() {
    ++labels_generation_;
    if (frmEvent* w = EventWindowIfAny(); w && w->Loaded()) FillEventGrid();
}

frmEvent* EventBaseStore::EventWindowIfAny() const {
    if (!st_) return nullptr;
    return dynamic_cast<frmEvent*>(st_->views().Window(ViewKindId::EventView));
}

frmEvent& EventBaseStore::EventWindow() {
    if (frmEvent* w = EventWindowIfAny()) {
        if (!w->Loaded()) w->Load();
        return *w;
    }
    // The list window is made on its first use; making it fills the list once on its own.
    st_->views().LoadHidden(ViewKindId::EventView);
    return *EventWindowIfAny();
}

void EventBaseStore::ResetEventGrid() {
    EventBaseChanged = true;
    frmEvent& w = EventWindow();
    platform::Grid& g = w.gridEvent;
    std::array<int, kEventGridColumns> widths{};
    for (int c = 0; c < kEventGridColumns; ++c) widths[static_cast<size_t>(c)] = g.ColWidth(c);
    // Dropping the data rows drops their texts and colours; the header row is written afresh.
    g.SetRows(1);
    row_of_event_.clear();
    listed_revision_ = 0;
    const auto headers = EventGridHeaders(st_->strings());
    for (int c = 0; c < kEventGridColumns; ++c) g.SetTextMatrix(0, c, headers[static_cast<size_t>(c)]);
    for (int c = 0; c < kEventGridColumns; ++c) g.SetColWidth(c, widths[static_cast<size_t>(c)]);
    g.SetRows(2);
}

void EventBaseStore::FillEventGrid() {
    // Making the list window lists the table (its load fills it): a fill that has to make the
    // window first leaves the listing to that (start-up's fill after the auto-load, say), rather
    // than building every row twice.
    if (frmEvent* made = EventWindowIfAny(); !made || !made->Loaded()) {
        EventWindow();
        return;
    }
    view.today = Today();
    // The rows come in the events' order with the order the list shows them in: each is moved
    // once, into its place in the grid.
    FillListedRows(ListEventGridRows(table_, st_->settings(), st_->strings(), view), view.today);
}

void EventBaseStore::FillListedRows(EventGridListing listing, DateValue today) {
    frmEvent& w = EventWindow();
    platform::Grid& g = w.gridEvent;
    // The selection follows its event, not its row number: a Delete after a refill must never
    // reach another event than the one the operator sees selected.
    const int selected_event = w.SelectedEventIndex();
    const int selected_row = g.Row();
    const int top_row = g.TopRow();

    g.SetRedraw(false);
    ResetEventGrid();
    view.today = today;
    EventGridRows& rows = listing.rows;
    const std::vector<uint32_t>& order = listing.order;
    listed_today_ = view.today;
    // Pending row changes are part of this listing.
    rows_due_.clear();
    rows_timer_->SetEnabled(false);
    row_of_event_.assign(static_cast<size_t>(std::max(0, table_.UBound())) + 1, 0);
    listed_revision_ = table_.Revision();
    g.SetRows(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    g.SetBackColor(GridBackground(st_->settings()));
    // The rows' texts are moved into the grid's cells, a stretch of rows a thread (the rows are not
    // looked at again but for their event and status).
    const size_t listed = rows.size();
    const unsigned threads = SideBySideThreads(8);
    constexpr size_t kRowsPerPiece = 1024;
    const size_t pieces = threads > 1 ? std::clamp<size_t>(listed / kRowsPerPiece, 1, size_t{threads} * 2) : 1;
    const size_t columns = std::min<size_t>(kEventGridColumns, static_cast<size_t>(g.Cols()));
    RunSideBySide(pieces, threads, [&](size_t p) {
        for (size_t r = listed * p / pieces, next = listed * (p + 1) / pieces; r < next; ++r) {
            const int row = static_cast<int>(r) + 1;
            EventGridRow& shown = rows[order[r]];
            if (RunFailed(shown.index)) shown.cells[4] = kRunFailedMark + shown.cells[4];
            const std::span<platform::GridCell> cells = g.RowCells(row);
            for (size_t c = 0; c < columns && c < cells.size(); ++c) cells[c].text = std::move(shown.cells[c]);
            row_of_event_[static_cast<size_t>(shown.index)] = row;
        }
    });
    g.CellsWritten();
    int row_of_selected = 0;
    if (selected_event >= 1 && static_cast<size_t>(selected_event) < row_of_event_.size()) {
        row_of_selected = row_of_event_[static_cast<size_t>(selected_event)];
    }
    w.StatusBar1.SetPanelText(2, SortStatusText(st_->strings(), view.EventSortColumn, view.EventSortAscending));

    // Colours go on after the sort, found through each row's event.
    g.SetFillRepeat(true);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int16_t status = rows[order[r]].status;
        if (StatusColour(st_->settings(), status)) PaintRow(w, static_cast<int>(r) + 1, status);
    }
    g.SetFillRepeat(false);

    int row = 1;
    if (row_of_selected > 0) {
        row = row_of_selected;
    } else if (selected_row < g.Rows()) {   // its event is gone: the same row, as before
        row = std::max(1, selected_row);
    }
    w.SelectRow(row);
    g.SetLeftCol(0);
    if (top_row < g.Rows()) g.SetTopRow(top_row);
    if (!g.RowIsVisible(row)) g.SetTopRow(std::max(1, row - g.VisibleRows() / 2));
    g.SetRedraw(true);
    w.StatusBar1.SetPanelText(1, EventCountText(st_->strings(), rows.size()));
    // Whatever of the prepared room the list did not take goes back.
    list_room_.reset();
}

int EventBaseStore::RowOfEvent(const frmEvent& w, int index) const {
    const platform::Grid& g = w.gridEvent;
    if (index < 1 || static_cast<size_t>(index) >= row_of_event_.size()) return 0;
    const int row = row_of_event_[static_cast<size_t>(index)];
    // The map holds for the grid the last fill wrote; a grid emptied since (New) lists nothing.
    if (row < 1 || row >= g.Rows()) return 0;
    char digits[12];
    const auto written = std::to_chars(digits, digits + sizeof digits, index);
    const platform::GridCell* cell = g.CellAt(row, kEventGridIndexColumn);
    if (!cell || cell->text != std::string_view(digits, static_cast<size_t>(written.ptr - digits))) return 0;
    return row;
}

void EventBaseStore::RowChanged(int index) {
    rows_due_.push_back(index);
    if (!rows_timer_->Enabled()) rows_timer_->SetEnabled(true);
}

void EventBaseStore::EventRowsChanged(const std::vector<int>& indices) {
    if (indices.empty()) return;
    rows_due_.insert(rows_due_.end(), indices.begin(), indices.end());
    if (!rows_timer_->Enabled()) rows_timer_->SetEnabled(true);
}

// --- Countdowns -----------------------------------------------------------------------------------

const std::string& EventBaseStore::ChannelNextCountdown(int channel) const {
    static const std::string kNone;
    if (channel < 0 || channel >= kServerChannelCount) return kNone;
    return countdowns_[static_cast<size_t>(channel)];
}

void EventBaseStore::timeEBNext_Timer() {
    const DateValue today = Today();
    const double now = std::floor(NowSeconds());
    GetNextEventCountdowns(table_, today, now, countdowns_);
}

// --- The event editor's hand-over -----------------------------------------------------------------

void EventBaseStore::HandEventToEditor(int index) {
    edit_event_index_ = static_cast<int16_t>(index);
    EditorReload = true;
}

void EventBaseStore::ShowEditorAsItStands(int index) { edit_event_index_ = static_cast<int16_t>(index); }

void EventBaseStore::HandCsvRowToEditor(const EventCsvRow& row) {
    pending_csv_row_ = row;
    csv_row_pending_ = true;
    // The editor takes the row at its next activation, whatever it was showing: the row is always
    // stored as a new event.
    EditorReload = true;
}

void EventBaseStore::EditorStoredEvent(int bound) {
    edit_event_index_ = static_cast<int16_t>(bound);
    ShowStoredChanges();
    SetModified(true);
    EventBaseChanged = true;
    EditorReload = true;
}

void EventBaseStore::MarkRunFailed(int index, DateValue run_date) {
    const EventRecord* e = std::as_const(table_).Event(index);
    if (index < 1 || !e || e->IsFree()) return;
    run_failed_[table_.Identity(index)] = run_date;
    RowChanged(index);
}

void EventBaseStore::RunStarting(int index) {
    if (index < 1 || index > table_.UBound()) return;
    const auto it = run_failed_.find(table_.Identity(index));
    if (it == run_failed_.end() || !(it->second < Today())) return;
    run_failed_.erase(it);
    RowChanged(index);
}

bool EventBaseStore::RunFailed(int index) const {
    if (index < 1 || index > table_.UBound()) return false;
    return run_failed_.count(table_.Identity(index)) > 0;
}

std::string EventBaseStore::CheckConflicts(int skip_index) {
    if (table_.UBound() < 1) return "OK";
    return qvx::CheckConflicts(table_, skip_index, st_->strings(), st_->services());
}

}  // namespace qvx
