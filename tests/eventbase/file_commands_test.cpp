// The whole-EventBase commands as an operator meets them: Save As, Open, New and Export As with
// their dialogs and questions, the remembered file and the start-up load of the last file.
#include <gtest/gtest.h>
#include <limits.h>

#include <chrono>
#include <future>
#include <thread>

#include "core/settings_store.h"
#include "eventbase/eventbase_read_ahead.h"
#include "platform/ini_file.h"
#include "tests/eventbase/store_station.h"
#include "tests/support/temp_folder.h"
#include "tests/support/waiting_fifo.h"

using namespace qvx;
using namespace eventbase_test;
using platform::MsgAnswer;

namespace {

std::string LastFile(StoreStation& t) {
    return platform::ReadIniValue((t.home / "QVX.INI").string(), "EventBase", "Last_File", "?");
}

void StoreTwo(StoreStation& t) {
    t.store->table().Store(FullEvent(0), 0);
    t.store->table().Store(FullEvent(1), 0);
    t.store->SetModified(true);
}

}  // namespace

TEST(FileCommands, SaveAsThenOpenBringsTheSameEventsBack) {
    StoreStation t;
    t.BuildAndStart();
    StoreTwo(t);
    // Typed without its extension: saved as an EventBase file all the same.
    const std::string typed = (t.home / "evening").string();
    const std::string path = typed + ".ebf";
    t.services.QueueSaveFile(typed);
    EXPECT_EQ(t.store->SaveEventBaseAs(), EventBaseStore::SaveOutcome::Saved);
    ASSERT_FALSE(t.services.FileDialogs().empty());
    const platform::FileDialogRequest first = t.services.FileDialogs().back();
    EXPECT_EQ(first.title, "Save EventBase File");
    EXPECT_EQ(first.filter, "EventBase (*.ebf)|*.ebf");
    EXPECT_EQ(first.default_extension, "ebf");
    // No EventBase file yet: the dialog opens in the home's EventBase folder.
    EXPECT_EQ(first.initial_folder, (t.home / "EventBase").string());
    EXPECT_TRUE(std::filesystem::is_directory(t.home / "EventBase"));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(typed));
    EXPECT_FALSE(t.store->Modified());
    EXPECT_EQ(t.view().lblFILE.Caption(), path);
    EXPECT_EQ(LastFile(t), path);

    t.store->table().Reset();
    t.services.QueueOpenFile(path);
    t.store->OpenEventBase();
    t.store->FinishFileWork();   // the read or write off the loop ends
    ASSERT_EQ(t.store->table().UBound(), 2);
    EXPECT_EQ(t.store->table().Event(2)->overall.Description, FullEvent(1).overall.Description);
    EXPECT_EQ(t.services.FileDialogs().back().title, "Open EventBase File");
    // Then where the last file was, with its name.
    EXPECT_EQ(t.services.FileDialogs().back().initial_folder, t.home.path().string());
    EXPECT_EQ(t.services.FileDialogs().back().file_name, "evening.ebf");
    EXPECT_EQ(t.ListedIndexes().size(), 2u);
    EXPECT_EQ(t.store->EventBaseChanged, true);
    EXPECT_TRUE(t.services.Boxes().empty());

    // An export typed without its extension is a text file.
    t.services.QueueSaveFile((t.home / "report").string());
    t.store->ExportEventBaseAs();
    EXPECT_EQ(t.services.FileDialogs().back().default_extension, "txt");
    EXPECT_TRUE(std::filesystem::exists(t.home / "report.txt"));
}

TEST(FileCommands, CancelledDialogsChangeNothing) {
    StoreStation t;
    t.BuildAndStart();
    StoreTwo(t);
    t.store->ShowEventBaseFile("/somewhere/old.ebf");
    t.services.QueueAnswer(MsgAnswer::No);   // 517: do not save first
    t.store->OpenEventBase();                 // the open dialog is cancelled
    EXPECT_EQ(t.store->table().UBound(), 2);
    EXPECT_TRUE(t.store->Modified());
    EXPECT_EQ(t.view().lblFILE.Caption(), "/somewhere/old.ebf");
    EXPECT_EQ(EventBaseStore::SaveOutcome::Cancelled, t.store->SaveEventBaseAs());
    EXPECT_TRUE(t.store->Modified());
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_EQ(t.services.Boxes()[0].box.text, "Would you like to save the EventBase before opening a new file?");
}

TEST(FileCommands, ADamagedFileIsRefusedAndTheScheduleInUseStays) {
    StoreStation t;
    t.BuildAndStart();
    StoreTwo(t);
    t.store->SetModified(false);
    t.store->ShowEventBaseFile("/kept.ebf");
    std::string bytes = WriteEventBaseBytes(t.store->table());
    bytes.replace(bytes.rfind("#FALSE#"), 7, "#NEVER#");
    station_test::WriteFile(t.home / "damaged.ebf", bytes);
    t.services.QueueOpenFile((t.home / "damaged.ebf").string());
    t.services.QueueAnswer(MsgAnswer::OK);
    t.store->OpenEventBase();
    t.store->FinishFileWork();   // the read or write off the loop ends
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    const std::string& text = t.services.Boxes()[0].box.text;
    EXPECT_EQ(text.rfind("Error! ( Type mismatch in line 27 after 1 events; the EventBase in use is kept ) ( 13 )", 0), 0u)
        << text;
    EXPECT_EQ(t.services.Boxes()[0].box.title, "Error");
    EXPECT_EQ(t.store->table().UBound(), 2);
    EXPECT_EQ(t.store->table().Event(1)->overall.Description, FullEvent(0).overall.Description);
    EXPECT_EQ(t.view().lblFILE.Caption(), "/kept.ebf");
    EXPECT_NE(t.Log().find("EventBase could not be opened: "), std::string::npos);

    // A missing file: the standard error box.
    t.services.QueueOpenFile((t.home / "gone.ebf").string());
    t.services.QueueAnswer(MsgAnswer::OK);
    t.store->OpenEventBase();
    t.store->FinishFileWork();   // the read or write off the loop ends
    EXPECT_EQ(t.services.Boxes().back().box.text, "Error! ( File not found ) ( 53 )");
}

// File > Open on a FIFO named as an EventBase file: refused at once with the error box, the
// EventBase in use kept; opening it would hold the station until something wrote to it, and its
// schedule would then be what came through the pipe.
TEST(FileCommands, OpenRefusesAFifoAtOnce) {
    StoreStation t;
    t.BuildAndStart();
    t.LoginAsAdmin();
    StoreTwo(t);
    t.store->SetModified(false);
    t.store->ShowEventBaseFile("/kept.ebf");
    const std::filesystem::path fifo = t.home / "piped.ebf";
    qvx_test::WaitingFifo waiting(fifo, WriteEventBaseBytes(EventTable{}));
    ASSERT_TRUE(waiting.Ok());
    t.services.ClearBoxes();
    t.services.QueueOpenFile(fifo.string());
    t.services.QueueAnswer(MsgAnswer::OK);
    t.w().menuFileOpenEB.Click();
    t.store->FinishFileWork();   // the read or write off the loop ends
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_EQ(t.services.Boxes()[0].box.text, "Error! ( Path/File access error ) ( 75 )");
    EXPECT_EQ(t.store->table().UBound(), 2);
    EXPECT_EQ(t.view().lblFILE.Caption(), "/kept.ebf");
}

TEST(FileCommands, AFailedSaveAsksBeforeGoingOn) {
    StoreStation t;
    t.BuildAndStart();
    StoreTwo(t);
    const std::string nowhere = (t.home / "no" / "folder.ebf").string();
    // Open with unsaved changes: Yes to saving first, the save fails, No to going on.
    t.services.QueueAnswer(MsgAnswer::Yes);
    t.services.QueueSaveFile(nowhere);
    t.services.QueueAnswer(MsgAnswer::OK);   // the error box
    t.services.QueueAnswer(MsgAnswer::No);   // lose the changes? no
    t.services.QueueOpenFile((t.home / "other.ebf").string());
    t.store->OpenEventBase();
    t.store->FinishFileWork();   // the read or write off the loop ends
    ASSERT_EQ(t.services.Boxes().size(), 3u);
    EXPECT_EQ(t.services.Boxes()[1].box.text, "Error! ( Path not found ) ( 76 )");
    EXPECT_EQ(t.services.Boxes()[2].box.default_button, 2);
    EXPECT_EQ(t.services.FileDialogs().size(), 1u);   // no open dialog followed
    EXPECT_TRUE(t.store->Modified());
    EXPECT_EQ(t.store->table().UBound(), 2);

    // New: Yes to clearing, Yes to saving first, the save fails, Yes to going on: cleared.
    t.services.ClearBoxes();
    t.services.QueueAnswer(MsgAnswer::Yes);
    t.services.QueueAnswer(MsgAnswer::Yes);
    t.services.QueueSaveFile(nowhere);
    t.services.QueueAnswer(MsgAnswer::OK);
    t.services.QueueAnswer(MsgAnswer::Yes);
    t.store->NewEventBase();
    t.store->FinishFileWork();   // the read or write off the loop ends
    EXPECT_EQ(t.services.Boxes().size(), 4u);
    EXPECT_EQ(t.store->table().UBound(), 0);
    EXPECT_FALSE(t.store->Modified());
}

// The list window's Save copies the table over the loop's turns: the editor's and the list's
// changes made meanwhile, on events copied already and on events not yet copied, are not in the
// file, which holds the table of the click; what follows the save runs once it is written, and
// the table stays unsaved.
TEST(FileCommands, ASaveHoldsTheTableOfItsClickWhateverChangesWhileItIsCopied) {
    StoreStation t;
    t.BuildAndStart();
    for (int n = 0; n < 1500; ++n) t.store->table().Store(FullEvent(n % 40), 0);
    t.store->SetModified(true);
    const EventTable at_click = t.store->table();
    const std::string path = (t.home / "moment.ebf").string();
    t.services.QueueSaveFile(path);
    std::vector<EventBaseStore::SaveOutcome> outcomes;
    t.store->SaveEventBaseAsOffLoop([&](EventBaseStore::SaveOutcome o) { outcomes.push_back(o); });
    ASSERT_TRUE(t.store->FileWorkRunning());
    t.Advance(1);   // a stretch copied
    ASSERT_TRUE(t.store->FileWorkRunning());
    t.store->table().Store(FullEvent(33), 3);        // copied already
    t.store->table().Store(FullEvent(34), 1400);     // not copied yet
    t.store->table().Event(1450)->overall.Status = kStatusEnded;
    t.store->DeleteEvent(1200);
    t.store->table().Store(FullEvent(35), 0);        // into the slot just freed
    t.store->table().Store(FullEvent(36), 0);        // appended
    t.store->SetModified(true);
    EXPECT_TRUE(outcomes.empty());
    t.store->FinishFileWork();
    EXPECT_EQ(outcomes, std::vector<EventBaseStore::SaveOutcome>{EventBaseStore::SaveOutcome::Saved});
    EXPECT_EQ(station_test::ReadFile(path), WriteEventBaseBytes(at_click));
    EXPECT_TRUE(t.store->Modified());
    EXPECT_EQ(t.store->table().UBound(), 1501);
    EXPECT_EQ(t.store->table().Event(1400)->overall.Description, FullEvent(34).overall.Description);
    EXPECT_EQ(LastFile(t), path);
    EXPECT_TRUE(t.services.Boxes().empty());
}

// An Open lists the open list's rows beside the loop with the file it reads; at the hand-over the
// list is the one a refill would show then: a label or the view changed while the file was read
// lists it again.
TEST(FileCommands, AnOpensListShowsTheLabelsAndViewOfItsHandOver) {
    struct Row {
        const char* what;
        void (*meanwhile)(StoreStation&);
    };
    const Row rows[] = {
        {"nothing changed", [](StoreStation&) {}},
        {"a channel label changed", [](StoreStation& t) {
             for (std::string& label : t.st->settings().channels.ChannelLabel) label += " new";
             t.store->ChannelLabelsChanged();
         }},
        {"another sort chosen", [](StoreStation& t) {
             t.store->view.EventSortColumn = 3;
             t.store->view.EventSortAscending = !t.store->view.EventSortAscending;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        StoreStation t;
        t.BuildAndStart();
        EventTable other;
        for (int n = 0; n < 300; ++n) other.Store(FullEvent(n % 40), 0);
        const std::string path = (t.home / "other.ebf").string();
        ASSERT_FALSE(SaveEventBase(other, path));
        t.view();   // the list window open
        t.services.QueueOpenFile(path);
        t.store->OpenEventBase();
        ASSERT_TRUE(t.store->FileWorkRunning());
        r.meanwhile(t);
        t.store->FinishFileWork();
        ASSERT_EQ(t.store->table().UBound(), 300);
        std::vector<std::string> shown;
        for (int row = 0; row < t.grid().Rows(); ++row)
            for (int col = 0; col < t.grid().Cols(); ++col) shown.push_back(t.Cell(row, col));
        t.store->FillEventGrid();
        std::vector<std::string> refilled;
        for (int row = 0; row < t.grid().Rows(); ++row)
            for (int col = 0; col < t.grid().Cols(); ++col) refilled.push_back(t.Cell(row, col));
        EXPECT_EQ(shown, refilled);
    }
}

// A settings save its dialog waits for comes after every QVX.INI rewrite asked before it beside
// the loop: a slow earlier rewrite (the file read, then written a while later) neither overtakes
// it nor loses it.
TEST(FileCommands, ASettingsSaveComesAfterTheRewritesAskedBeforeIt) {
    StoreStation t;
    t.BuildAndStart();
    const std::string ini = (t.home / "QVX.INI").string();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    t.st->ini_writes().Add<platform::IniStatus>(
        [ini, released] {
            platform::IniFile file;
            if (platform::IniStatus s = file.Load(ini); !s) return s;
            released.wait();
            file.Set("EventBase", "Last_File", "/earlier.ebf");
            return file.Save();
        },
        [](platform::IniStatus) {});
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release.set_value();
    });
    t.st->settings().general.PreCue = "00:00:07:00";
    const platform::IniStatus saved = t.st->SaveSettingsInOrder(t.st->settings());
    releaser.join();
    EXPECT_TRUE(saved.ok()) << saved.message;
    t.st->ini_writes().Finish();
    EXPECT_EQ(ReadIni(ini, "EventBase", "Last_File", ""), "/earlier.ebf");
    Settings back;
    back.paths = t.st->settings().paths;
    LoadSettings(back);
    EXPECT_EQ(back.general.PreCue, "00:00:07:00");
}

TEST(FileCommands, NewAsksAndClearsEverything) {
    StoreStation t;
    t.BuildAndStart();
    StoreTwo(t);
    t.store->FillEventGrid();
    t.store->ShowEventBaseFile("/old.ebf");
    t.services.QueueAnswer(MsgAnswer::No);   // 518
    t.store->NewEventBase();
    t.store->FinishFileWork();   // the read or write off the loop ends
    EXPECT_EQ(t.store->table().UBound(), 2);
    t.services.QueueAnswer(MsgAnswer::Yes);   // 518
    t.services.QueueAnswer(MsgAnswer::No);    // 519: do not save
    t.store->NewEventBase();
    t.store->FinishFileWork();   // the read or write off the loop ends
    ASSERT_EQ(t.services.Boxes().size(), 3u);
    EXPECT_EQ(t.services.Boxes()[1].box.text, "Are you sure you would like to clear all the events in the EventBase?");
    EXPECT_EQ(t.services.Boxes()[2].box.text, "Would you like to save the EventBase before clearing everything?");
    EXPECT_EQ(t.store->table().UBound(), 0);
    EXPECT_FALSE(t.store->Modified());
    EXPECT_EQ(t.view().lblFILE.Caption(), "");
    EXPECT_EQ(LastFile(t), "");
    EXPECT_EQ(t.grid().Rows(), 2);
    EXPECT_EQ(t.Cell(1, 9), "");
    EXPECT_EQ(t.view().StatusBar1.PanelText(1), "0 Events");
}

TEST(FileCommands, ExportWritesTheReportAndChangesNothingElse) {
    StoreStation t;
    t.BuildAndStart();
    StoreTwo(t);
    t.store->ShowEventBaseFile("/old.ebf");
    const std::string path = (t.home / "report.txt").string();
    t.services.QueueSaveFile(path);
    t.store->ExportEventBaseAs();
    EXPECT_EQ(t.services.FileDialogs().back().title, "Export EventBase To Text File");
    EXPECT_EQ(t.services.FileDialogs().back().filter, "EventBase (*.txt)|*.txt");
    EXPECT_EQ(station_test::ReadFile(path).rfind("Overall Details: \t", 0), 0u);
    EXPECT_TRUE(t.store->Modified());
    EXPECT_EQ(t.view().lblFILE.Caption(), "/old.ebf");
    EXPECT_EQ(LastFile(t), "?");
}

// An export that cannot be written (a folder in the file's place, which root cannot write either)
// tells the operator which file was not written, and leaves what was there.
TEST(FileCommands, AnExportThatCannotBeWrittenIsTold) {
    StoreStation t;
    t.BuildAndStart();
    StoreTwo(t);
    std::filesystem::create_directories(t.home / "report.txt" / "inside");
    const std::string path = (t.home / "report.txt").string();
    t.services.QueueSaveFile(path);
    t.services.QueueAnswer(MsgAnswer::OK);
    t.store->ExportEventBaseAs();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_EQ(t.services.Boxes()[0].box.text,
              "The EventBase export could not be written to " + path + " (Path/File access error).");
    EXPECT_TRUE(std::filesystem::is_directory(t.home / "report.txt" / "inside"));
    EXPECT_TRUE(t.store->Modified());
}

// A mirrored table that cannot be saved into the open file (a folder in its place) is logged and
// leaves the EventBase unsaved, so that closing the station asks to save it; the file is left as
// it was.
TEST(FileCommands, AMirrorThatCannotBeSavedLeavesTheEventBaseUnsaved) {
    StoreStation t;
    t.BuildAndStart();
    const std::string path = (t.home / "day.ebf").string();
    std::filesystem::create_directories(t.home / "day.ebf" / "inside");
    t.store->ShowEventBaseFile(path);
    t.store->SetModified(false);
    EventTable master;
    master.Store(FullEvent(0), 0);
    t.services.QueueAnswer(MsgAnswer::OK);   // the box telling it
    t.store->ApplyMirror(std::move(master));
    EXPECT_TRUE(t.store->Modified());
    EXPECT_NE(t.Log().find("EventBase copy could not be saved: " + path), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(t.home / "day.ebf" / "inside"));
}

// The file that cannot take the copies keeps an older schedule, which the next start would load:
// the operator is told so at the first copy, not again at each copy while the file stays
// unwritable, and told again when the file fails after copies were saved into it.
TEST(FileCommands, AMirrorThatCannotBeSavedIsToldOnce) {
    StoreStation t;
    t.BuildAndStart();
    const std::string path = (t.home / "day.ebf").string();
    std::filesystem::create_directories(t.home / "day.ebf" / "inside");
    t.store->ShowEventBaseFile(path);
    auto mirror = [&] {
        EventTable master;
        master.Store(FullEvent(0), 0);
        t.store->ApplyMirror(std::move(master));
    };
    for (int copy = 0; copy < 3; ++copy) {
        t.services.QueueAnswer(MsgAnswer::OK);
        mirror();
    }
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_EQ(t.services.Boxes()[0].box.text,
              "The EventBase copied from the master station could not be saved to " + path +
                  " (Path/File access error).  The file keeps the events it held before, which the next "
                  "start would load.");
    EXPECT_TRUE(t.store->Modified());

    std::filesystem::remove_all(t.home / "day.ebf");
    mirror();
    EXPECT_FALSE(t.store->Modified());
    EXPECT_TRUE(std::filesystem::is_regular_file(t.home / "day.ebf"));
    std::filesystem::remove(t.home / "day.ebf");
    std::filesystem::create_directories(t.home / "day.ebf" / "inside");
    t.services.QueueAnswer(MsgAnswer::OK);
    mirror();
    EXPECT_EQ(t.services.Boxes().size(), 2u);
}

// Saving over a file the operator may write, where no new file can be made beside it (its name at
// the file system's length limit here; a folder installed read-only is the other case): the
// EventBase is saved into it, not refused.
TEST(FileCommands, SaveAsWritesAFileWithNoRoomBesideIt) {
    StoreStation t;
    t.BuildAndStart();
    t.LogOn(1);
    StoreTwo(t);
    const std::string path = (t.home / (std::string(NAME_MAX - 4, 'e') + ".ebf")).string();
    qvx_test::WriteBytes(path, "an older schedule");
    t.services.QueueSaveFile(path);
    t.services.QueueAnswer(MsgAnswer::OK);
    t.view().imgTB(3).Click();
    t.store->FinishFileWork();   // the read or write off the loop ends
    // Saved; its path runs past the 254 characters QVX.INI gives back, so the operator is told
    // that the next start will not load it.
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_NE(t.services.Boxes()[0].box.text.find("could not be remembered"), std::string::npos);
    EXPECT_FALSE(t.store->Modified());
    EXPECT_EQ(t.view().lblFILE.Caption(), path);
    t.store->table().Reset();
    t.services.QueueOpenFile(path);
    t.services.QueueAnswer(MsgAnswer::OK);   // not remembered either
    t.view().imgTB(2).Click();
    t.store->FinishFileWork();   // the read or write off the loop ends
    EXPECT_EQ(t.store->table().UBound(), 2);
}

// A saved EventBase whose name cannot be remembered in QVX.INI (a folder in its place) is saved,
// and the operator told that the next start will not load it.
TEST(FileCommands, AFileThatCannotBeRememberedIsTold) {
    StoreStation t;
    t.BuildAndStart();
    StoreTwo(t);
    std::filesystem::remove(t.home / "QVX.INI");
    std::filesystem::create_directories(t.home / "QVX.INI" / "inside");
    const std::string path = (t.home / "evening.ebf").string();
    t.services.QueueSaveFile(path);
    t.services.QueueAnswer(MsgAnswer::OK);
    EXPECT_EQ(t.store->SaveEventBaseAs(), EventBaseStore::SaveOutcome::Saved);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_EQ(t.services.Boxes()[0].box.text.rfind(
                  "The EventBase file to load at the next start could not be remembered in QVX.INI (", 0),
              0u)
        << t.services.Boxes()[0].box.text;
}

// QVX.INI keeps its texts in the Windows code page and gives back 254 characters of one: a file
// whose path has letters outside it, or is longer, would be remembered as question marks or cut,
// neither naming a file at the next start. It is saved, the name is not remembered, and the
// operator is told so; the name remembered before stays.
TEST(FileCommands, AFileWhosePathQvxIniCannotGiveBackIsToldNotRememberedChanged) {
    struct Row {
        const char* what;
        std::string folder;   // below the station's home
        const char* reason;
    };
    const Row rows[] = {
        {"letters outside the code page", "Вечер", "letters QVX.INI cannot keep"},
        {"a path past 254 characters", std::string(120, 'f') + "/" + std::string(120, 'g'),
         "longer than the 254 characters QVX.INI gives back"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        StoreStation t;
        t.BuildAndStart();
        t.LogOn(1);
        StoreTwo(t);
        const std::string first = (t.home / "morning.ebf").string();
        t.services.QueueSaveFile(first);
        t.view().imgTB(3).Click();
        t.store->FinishFileWork();   // the read or write off the loop ends
        ASSERT_TRUE(t.services.Boxes().empty());
        EXPECT_EQ(ReadIni((t.home / "QVX.INI").string(), "EventBase", "Last_File", ""), first);

        std::filesystem::create_directories(t.home / r.folder);
        const std::string path = (t.home / r.folder / "evening.ebf").string();
        t.services.QueueSaveFile(path);
        t.services.QueueAnswer(MsgAnswer::OK);
        t.view().imgTB(3).Click();
        t.store->FinishFileWork();   // the read or write off the loop ends
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
        EXPECT_FALSE(t.store->Modified());
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        const std::string& text = t.services.Boxes()[0].box.text;
        EXPECT_EQ(text.rfind("The EventBase file to load at the next start could not be remembered in QVX.INI (", 0), 0u)
            << text;
        EXPECT_NE(text.find(r.reason), std::string::npos) << text;
        EXPECT_EQ(ReadIni((t.home / "QVX.INI").string(), "EventBase", "Last_File", ""), first);
    }
}

// New and Open follow one rule: a station that is not the master changes no schedule.
TEST(FileCommands, TheMenusNewAndOpenNeedTheMasterStation) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "Open" : "New");
        StoreStation t;
        t.BuildAndStart();
        t.LoginAsAdmin();
        StoreTwo(t);
        t.services.ClearBoxes();
        t.st->run.MasterActive = false;
        t.services.QueueAnswer(MsgAnswer::OK);
        (open ? t.w().menuFileOpenEB : t.w().menuFileNewEB).Click();
        t.store->FinishFileWork();   // the read or write off the loop ends
        ASSERT_GE(t.services.Boxes().size(), 1u);
        EXPECT_EQ(t.services.Boxes()[0].box.text,
                  "This QVX is currently not the master QVX.  This function can't be performed at this time.");
        EXPECT_EQ(t.services.Boxes().size(), 1u) << "no question about clearing or saving";
        EXPECT_TRUE(t.services.FileDialogs().empty());
        EXPECT_EQ(t.store->table().UBound(), 2);
    }
}

// The automation goes on while New's and Open's questions and dialogs are open: a backup that
// held the automation may hand it back meanwhile (its master answers again) and take the master's
// copy. Such a station keeps its schedule: the "not the master" box, nothing cleared or opened.
TEST(FileCommands, NewAndOpenStopWhenTheStationStopsBeingTheMasterMeanwhile) {
    const std::string question_517 = "Would you like to save the EventBase before opening a new file?";
    const std::string question_518 = "Are you sure you would like to clear all the events in the EventBase?";
    const std::string question_519 = "Would you like to save the EventBase before clearing everything?";
    const std::string not_master =
        "This QVX is currently not the master QVX.  This function can't be performed at this time.";
    struct Row {
        const char* what;
        int command;   // 0 File > New, 1 File > Open, 2 the list's Open button
        std::string handed_back_in;   // the question during which the master role is lost
        MsgAnswer answer;             // the operator's answer to that question
    };
    const Row rows[] = {
        {"File > New, while asked to clear", 0, question_518, MsgAnswer::Yes},
        {"File > New, while asked to save first", 0, question_519, MsgAnswer::No},
        {"File > Open, while asked to save first", 1, question_517, MsgAnswer::No},
        {"the list's Open, while asked to save first", 2, question_517, MsgAnswer::No},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        StoreStation t;
        t.extra_ini = "[General_Settings]\r\nEventBase_Redundancy=1\r\nEventBase_Master=0\r\n";
        t.BuildAndStart();
        t.LoginAsAdmin();
        t.st->run.MasterActive = true;   // the master fell silent: this backup runs the automation
        EventTable other;
        other.Store(FullEvent(5), 0);
        const std::string other_file = (t.home / "other.ebf").string();
        station_test::WriteFile(other_file, WriteEventBaseBytes(other));
        StoreTwo(t);
        t.store->ShowEventBaseFile("/kept.ebf");
        t.services.ClearBoxes();
        t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (box.text == r.handed_back_in) {
                t.st->run.MasterActive = false;   // the master answers again
                return r.answer;
            }
            if (box.text == question_518) return MsgAnswer::Yes;
            if (box.text == question_519 || box.text == question_517) return MsgAnswer::No;
            return box.text == not_master ? MsgAnswer::OK : MsgAnswer::None;
        });
        t.services.QueueOpenFile(other_file);
        if (r.command == 0) t.w().menuFileNewEB.Click();
        if (r.command == 1) t.w().menuFileOpenEB.Click();
        if (r.command == 2) t.view().imgTB(2).Click();
        t.store->FinishFileWork();   // the read or write off the loop ends
        ASSERT_FALSE(t.services.Boxes().empty());
        EXPECT_EQ(t.services.Boxes().back().box.text, not_master);
        EXPECT_EQ(t.store->table().UBound(), 2);
        const EventRecord* first = std::as_const(*t.store).table().Event(1);
        EXPECT_TRUE(first && first->overall.Description == FullEvent(0).overall.Description);
        EXPECT_EQ(t.view().lblFILE.Caption(), "/kept.ebf");
        EXPECT_EQ(LastFile(t), "?");
    }
}

TEST(FileCommands, StartUpLoadsTheLastFile) {
    struct Row {
        const char* what;
        bool write_file;
        const char* auto_load;
        bool loads;
    };
    const Row rows[] = {
        {"auto-load on", true, "1", true},
        {"auto-load off", true, "0", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        StoreStation t;
        const std::string path = (t.home / "last.ebf").string();
        EventTable table;
        table.Store(FullEvent(0), 0);
        if (r.write_file) station_test::WriteFile(path, WriteEventBaseBytes(table));
        t.extra_ini = std::string("[General_Settings]\r\nEventBase_Auto_Load=") + r.auto_load +
                      "\r\n[EventBase]\r\nLast_File=" + path + "\r\n";
        t.BuildAndStart();
        EXPECT_EQ(t.store->table().UBound(), r.loads ? 1 : 0);
        if (r.loads) {
            EXPECT_EQ(t.view().lblFILE.Caption(), path);
            EXPECT_EQ(t.ListedIndexes(), std::vector<int>{1});
            EXPECT_EQ(t.st->eventbase.EventViewOpen, true);
            EXPECT_FALSE(t.store->Modified());
        }
    }
}

// The program reads the auto-load's file while it builds the station: the start-up takes that read
// for the file it loads, as it is when the program began, and reads another file itself.
TEST(FileCommands, TheStartUpTakesTheFileReadAhead) {
    struct Row {
        const char* what;
        bool damaged;        // the file read ahead ends early
        bool other_file;     // QVX.INI names another file by the start-up
        int events;          // in the table after the start-up
        const char* box;     // the start-up's box, if any
    };
    const Row rows[] = {
        {"the file as it was read ahead", false, false, 2, nullptr},
        {"a damaged file read ahead is refused as ever", true, false, 0, "Input past end of file (62)"},
        {"another file named by then is read afresh", false, true, 1, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        StoreStation t;
        const std::string path = (t.home / "last.ebf").string();
        const std::string other = (t.home / "other.ebf").string();
        EventTable two, one;
        two.Store(FullEvent(0), 0);
        two.Store(FullEvent(1), 0);
        one.Store(FullEvent(2), 0);
        const std::string bytes = WriteEventBaseBytes(two);
        station_test::WriteFile(path, r.damaged ? bytes.substr(0, 3000) : bytes);
        station_test::WriteFile(other, WriteEventBaseBytes(one));
        t.extra_ini = "[General_Settings]\r\nEventBase_Auto_Load=1\r\n[EventBase]\r\nLast_File=" + path + "\r\n";
        t.Build();
        EventBaseReadAhead ahead(t.home.path().string(), t.clock);
        EXPECT_EQ(ahead.File(), path);
        t.st->roles().Register<EventBaseReadAheadRole>(ahead);
        ahead.Wait();
        // Changed after the read: the start-up keeps what was read.
        station_test::WriteFile(path, WriteEventBaseBytes(one));
        if (r.other_file) platform::WriteIniValue((t.home / "QVX.INI").string(), "EventBase", "Last_File", other);
        if (r.box) t.services.QueueAnswer(MsgAnswer::OK);
        t.st->Start();
        EXPECT_EQ(t.store->table().UBound(), r.events);
        EXPECT_EQ(t.ListedIndexes().size(), static_cast<size_t>(r.events));
        if (r.box) {
            ASSERT_FALSE(t.services.Boxes().empty());
            EXPECT_NE(t.services.Boxes()[0].box.text.find(r.box), std::string::npos);
        } else {
            EXPECT_TRUE(t.services.Boxes().empty());
            EXPECT_EQ(t.view().lblFILE.Caption(), r.other_file ? other : path);
        }
        // Taken once: nothing is left to take.
        EXPECT_FALSE(ahead.TakeRead(path));
        t.st->roles().Unregister<EventBaseReadAheadRole>(ahead);
    }
}

// A read ahead of thousands of events: the start-up's list (built side by side into memory made
// ready while the read went on) is the list built row by row, each row where its event sorts, and
// the memory made ready and not taken goes back.
TEST(FileCommands, TheStartUpsListOfALargeReadAheadIsTheListBuiltRowByRow) {
    StoreStation t;
    const std::string path = (t.home / "large.ebf").string();
    EventTable table;
    constexpr int kEvents = 2600;
    for (int n = 0; n < kEvents; ++n) {
        EventRecord e = FullEvent(n % 300);
        e.overall.Description = "event " + std::to_string(n % 11);
        table.Store(e, 0);
    }
    station_test::WriteFile(path, WriteEventBaseBytes(table));
    t.extra_ini = "[General_Settings]\r\nEventBase_Auto_Load=1\r\n[EventBase]\r\nLast_File=" + path + "\r\n";
    t.Build();
    EventBaseReadAhead ahead(t.home.path().string(), t.clock);
    // Reckoned from the file's first part: near enough to make room by.
    EXPECT_NEAR(static_cast<double>(ahead.ExpectedEvents()), kEvents, kEvents / 10.0);
    t.st->roles().Register<EventBaseReadAheadRole>(ahead);
    t.st->Start();
    ASSERT_EQ(t.store->table().UBound(), kEvents);
    const EventGridRows want = BuildEventGridRows(t.store->table(), t.st->settings(), t.st->strings(), t.store->view);
    ASSERT_EQ(want.size(), static_cast<size_t>(kEvents));
    ASSERT_EQ(t.grid().Rows(), kEvents + 1);
    for (size_t r = 0; r < want.size(); ++r) {
        for (int c = 0; c < kEventGridColumns; ++c) {
            ASSERT_EQ(t.Cell(static_cast<int>(r) + 1, c), want[r].cells[static_cast<size_t>(c)]) << "row " << r + 1;
        }
    }
    EXPECT_EQ(platform::PreparedBlocks::Waiting(), 0u);
    t.st->roles().Unregister<EventBaseReadAheadRole>(ahead);
}

// A start or end whose time has passed when the start-up loads the table counts as run today, by
// the moment of that load: a read begun earlier (while the program connected to the screen and
// built the station) is stamped again when the start-up takes it.
TEST(FileCommands, TheReadAheadsSlotsCountAsRunByTheMomentOfTheStartUpsLoad) {
    struct Row {
        const char* what;
        int read_at;      // seconds since midnight when the read ahead began
        int loaded_at;    // and when the start-up took it
        bool start_run;   // the first server slot (18:00:00) counts as run today
        bool end_run;     // its end (01:30:00.5) counts as run today
    };
    const Row rows[] = {
        {"a start passed while the station was built", 64799, 64801, true, true},
        {"nothing passed in between", 64790, 64795, false, true},
        {"read before midnight, loaded after", 86399, 10, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        StoreStation t;
        const auto at = [](int seconds) {
            return platform::LocalDateTime{2026, 1, 1, seconds / 3600, seconds / 60 % 60, seconds % 60, 0, 4};
        };
        t.clock.SetLocal(at(r.read_at));
        const std::string path = (t.home / "last.ebf").string();
        EventTable table;
        table.Store(FullEvent(0), 0);
        station_test::WriteFile(path, WriteEventBaseBytes(table));
        t.extra_ini = "[General_Settings]\r\nEventBase_Auto_Load=1\r\n[EventBase]\r\nLast_File=" + path + "\r\n";
        t.Build();
        EventBaseReadAhead ahead(t.home.path().string(), t.clock);
        ASSERT_EQ(ahead.File(), path);
        t.st->roles().Register<EventBaseReadAheadRole>(ahead);
        ahead.Wait();
        platform::LocalDateTime loaded = at(r.loaded_at);
        if (r.loaded_at < r.read_at) loaded = loaded.Plus(24 * 3600 * 1000);
        t.clock.SetLocal(loaded);
        t.st->Start();
        ASSERT_EQ(t.store->table().UBound(), 1);
        const SubEventHead& h = t.store->table().Event(1)->server[0].head;
        const DateValue today = t.Today();
        EXPECT_EQ(h.LastStartDate, r.start_run ? today : NeverDate());
        EXPECT_EQ(h.LastEndDate, r.end_run ? today : NeverDate());
        EXPECT_FALSE(ahead.TakeRead(path));
        t.st->roles().Unregister<EventBaseReadAheadRole>(ahead);
    }
}

TEST(FileCommands, TheFileReadAheadIsTheAutoLoadsFile) {
    struct Row {
        const char* ini;
        const char* file;   // nullptr: none
    };
    const Row rows[] = {
        {"[General_Settings]\r\nEventBase_Auto_Load=1\r\n[EventBase]\r\nLast_File=  /data/day.ebf  \r\n", "/data/day.ebf"},
        {"[EventBase]\r\nLast_File=/data/day.ebf\r\n", "/data/day.ebf"},   // auto-load is on by default
        {"[General_Settings]\r\nEventBase_Auto_Load=0\r\n[EventBase]\r\nLast_File=/data/day.ebf\r\n", nullptr},
        {"[General_Settings]\r\nEventBase_Auto_Load=1\r\n[EventBase]\r\nLast_File=   \r\n", nullptr},
        {"[General_Settings]\r\nEventBase_Auto_Load=1\r\n", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ini);
        StoreStation t;
        const std::string ini = (t.home / "QVX.INI").string();
        station_test::WriteFile(ini, r.ini);
        const std::optional<std::string> file = AutoLoadFile(ini);
        EXPECT_EQ(file.has_value(), r.file != nullptr);
        if (r.file && file) EXPECT_EQ(*file, r.file);
    }
}

TEST(FileCommands, AStartUpLoadThatFailsSaysSoAndLeavesTheTableEmpty) {
    StoreStation t;
    const std::string path = (t.home / "last.ebf").string();
    EventTable table;
    table.Store(FullEvent(0), 0);
    table.Store(FullEvent(1), 0);
    station_test::WriteFile(path, WriteEventBaseBytes(table).substr(0, 3000));
    t.extra_ini = "[General_Settings]\r\nEventBase_Auto_Load=1\r\n[EventBase]\r\nLast_File=" + path + "\r\n";
    t.services.QueueAnswer(MsgAnswer::OK);
    t.BuildAndStart();
    EXPECT_EQ(t.store->table().UBound(), 0);
    ASSERT_FALSE(t.services.Boxes().empty());
    EXPECT_NE(t.services.Boxes()[0].box.text.find("Input past end of file (62)"), std::string::npos);
    EXPECT_NE(t.Log().find("EventBase auto-load failed"), std::string::npos);
}

TEST(FileCommands, AnExitWhoseSaveFailsIsAskedAgainAndCanBeCalledOff) {
    StoreStation t;
    t.BuildAndStart();
    t.LoginAsAdmin();
    t.Advance(60);
    StoreTwo(t);
    t.services.ClearBoxes();
    t.services.QueueAnswer(MsgAnswer::Yes);   // save the changes before exiting
    t.services.QueueSaveFile((t.home / "no" / "folder.ebf").string());
    t.services.QueueAnswer(MsgAnswer::OK);    // the error box
    t.services.QueueAnswer(MsgAnswer::No);    // exit anyway? no
    t.w().menuFileExit.Click();
    ASSERT_EQ(t.services.Boxes().size(), 3u);
    EXPECT_EQ(t.services.Boxes()[0].box.text, "Would you like to save the EventBase changes before exiting?");
    EXPECT_EQ(t.services.Boxes()[1].box.text, "Error! ( Path not found ) ( 76 )");
    EXPECT_EQ(t.services.Boxes()[2].box.text, "Are you sure you would like to exit this program?");
    EXPECT_TRUE(t.w().Loaded());
    EXPECT_TRUE(t.store->Modified());
    EXPECT_EQ(t.store->table().UBound(), 2);
}
