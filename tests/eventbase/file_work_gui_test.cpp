// The list window's Open and Save as an operator meets them on screen (Qt's offscreen platform),
// clicked on their toolbar pictures: the file is read or written off the station's loop, which
// goes on running its timers meanwhile, and what the command did before it still happens, in the
// same order, once the file is done: the table swapped in whole, the failure told, the file
// remembered, the open after a save-first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/settings_store.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "platform/ini_file.h"
#include "platform/timer.h"
#include "tests/eventbase/store_station.h"
#include "tests/support/gui_test_support.h"

using namespace qvx;
using namespace eventbase_test;
using platform::MsgAnswer;

namespace {

// Enough events that a read or a write takes many milliseconds, so the click returns with the
// work still under way.
constexpr int kEvents = 3000;

class FilesOnScreen {
public:
    FilesOnScreen() {
        qvx_test::UseOffscreenUnlessSet();
        t.Build();
        session = std::make_unique<gui::GuiSession>(args.argc, args.argv, t.loop, t.desktop);
        t.st->Start();
        t.Advance(250);
        t.LogOn(3);
        t.st->views().ShowView(ViewKindId::EventView, true);
        t.view().Move(0, 0, 16800, 9000);
        ticker = std::make_unique<platform::Timer>(t.loop, 10, false);
        ticker->OnTimer = [this] { ++ticks; };
        ticker->SetEnabled(true);
        qvx_test::Settle();
    }
    void Fill(int events, int seed) {
        for (int n = 0; n < events; ++n) {
            EventRecord e = FullEvent((n + seed) % 40);
            e.overall.Description = "Event " + std::to_string(seed) + "/" + std::to_string(n);
            t.store->table().Store(e, 0);
        }
        t.store->FillEventGrid();
    }
    // A click on the list window's toolbar picture, through Qt.
    void ClickToolbar(int index) {
        QWidget* picture = session->renderer().WidgetOf(t.view().imgTB(index));
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(picture->width() / 2, picture->height() / 2));
    }
    // Runs the station (its timers on the manual clock, Qt's events) until the file work ended;
    // the timer's ticks meanwhile are counted.
    int RunWhileFileWork() {
        const int before = ticks;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (t.store->FileWorkRunning() && std::chrono::steady_clock::now() < limit) {
            t.Advance(10);
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(t.store->FileWorkRunning());
        t.Advance(10);
        qvx_test::Settle();
        return ticks - before;
    }
    std::string LastFile() {
        return platform::ReadIniValue((t.home / "QVX.INI").string(), "EventBase", "Last_File", "?");
    }

    StoreStation t;
    qvx_test::GuiArgs args{"eventbase_file_work_gui_test"};
    std::unique_ptr<gui::GuiSession> session;
    std::unique_ptr<platform::Timer> ticker;
    int ticks = 0;
};

}  // namespace

TEST(EventBaseFilesGui, SaveWritesTheTableOfItsMomentWhileTheLoopRuns) {
    FilesOnScreen f;
    f.Fill(kEvents, 1);
    f.t.store->SetModified(true);
    const EventTable at_click = f.t.store->table();
    const std::string path = (f.t.home / "day.ebf").string();
    f.t.services.QueueSaveFile(path);
    f.ClickToolbar(3);
    ASSERT_TRUE(f.t.store->FileWorkRunning()) << "the save held the loop until it was written";
    // The editor stores an event while the file is written: it is not in the file, and the
    // table stays marked unsaved.
    f.t.store->table().Store(FullEvent(7), 0);
    f.t.store->SetModified(true);
    EXPECT_GT(f.RunWhileFileWork(), 0) << "no timer ran while the file was written";
    EXPECT_EQ(station_test::ReadFile(path), WriteEventBaseBytes(at_click));
    EXPECT_TRUE(f.t.store->Modified());
    EXPECT_EQ(f.t.view().lblFILE.Caption(), path);
    EXPECT_EQ(f.LastFile(), path);
    EXPECT_TRUE(f.t.services.Boxes().empty());

    // Saved again with nothing changed meanwhile: the table is no longer unsaved.
    f.t.services.QueueSaveFile(path);
    f.ClickToolbar(3);
    f.RunWhileFileWork();
    EXPECT_FALSE(f.t.store->Modified());
    EXPECT_EQ(station_test::ReadFile(path), WriteEventBaseBytes(f.t.store->table()));
}

TEST(EventBaseFilesGui, ASaveThatFailsIsToldOnceWrittenAndTheFileStays) {
    FilesOnScreen f;
    f.Fill(kEvents, 2);
    f.t.store->SetModified(true);
    f.t.store->ShowEventBaseFile("/kept.ebf");
    f.t.services.QueueSaveFile((f.t.home / "no" / "such" / "folder.ebf").string());
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.ClickToolbar(3);
    EXPECT_TRUE(f.t.services.Boxes().empty()) << "the failure was told before the file was written";
    f.RunWhileFileWork();
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text, "Error! ( Path not found ) ( 76 )");
    EXPECT_TRUE(f.t.store->Modified());
    EXPECT_EQ(f.t.view().lblFILE.Caption(), "/kept.ebf");
    EXPECT_NE(f.t.Log().find("EventBase could not be saved: "), std::string::npos);
}

TEST(EventBaseFilesGui, OpenReadsOffTheLoopAndSwapsTheTableInWhole) {
    FilesOnScreen f;
    EventTable other;
    for (int n = 0; n < kEvents; ++n) other.Store(FullEvent(n % 40), 0);
    const std::string path = (f.t.home / "other.ebf").string();
    ASSERT_FALSE(SaveEventBase(other, path));
    f.Fill(5, 3);
    f.t.store->SetModified(false);
    f.t.services.QueueOpenFile(path);
    f.ClickToolbar(2);
    ASSERT_TRUE(f.t.store->FileWorkRunning()) << "the open held the loop until the file was read";
    // Until the whole file is read the schedule in use stays.
    EXPECT_EQ(f.t.store->table().UBound(), 5);
    EXPECT_GT(f.RunWhileFileWork(), 0) << "no timer ran while the file was read";
    EXPECT_EQ(f.t.store->table().UBound(), kEvents);
    EXPECT_EQ(WriteEventBaseBytes(f.t.store->table()), WriteEventBaseBytes(other));
    EXPECT_EQ(f.t.view().StatusBar1.PanelText(1), " " + std::to_string(kEvents) + " Events");
    EXPECT_EQ(f.t.view().lblFILE.Caption(), path);
    EXPECT_EQ(f.LastFile(), path);
    EXPECT_FALSE(f.t.store->Modified());
    EXPECT_TRUE(f.t.services.Boxes().empty());

    // A damaged file: refused once read, with its line, and the table in use kept.
    std::string bytes = WriteEventBaseBytes(other);
    bytes.replace(bytes.rfind("#FALSE#"), 7, "#NEVER#");
    station_test::WriteFile(f.t.home / "damaged.ebf", bytes);
    f.t.services.QueueOpenFile((f.t.home / "damaged.ebf").string());
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.ClickToolbar(2);
    f.RunWhileFileWork();
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text.rfind("Error! ( Type mismatch in line ", 0), 0u)
        << f.t.services.Boxes()[0].box.text;
    EXPECT_EQ(f.t.store->table().UBound(), kEvents);
    EXPECT_EQ(f.t.view().lblFILE.Caption(), path);
}

// Open with unsaved changes and Yes to saving first: the open's dialog comes only once the save
// was written, and a save that failed asks before going on.
TEST(EventBaseFilesGui, OpenAfterASaveFirstFollowsTheSaveInOrder) {
    struct Row {
        const char* name;
        bool save_fails;
        MsgAnswer go_on;   // to "lose the unsaved changes?" after a failed save
        bool opened;
    };
    const Row rows[] = {
        {"saved, then opened", false, MsgAnswer::No, true},
        {"failed, the operator stops", true, MsgAnswer::No, false},
        {"failed, the operator goes on", true, MsgAnswer::Yes, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FilesOnScreen f;
        EventTable other;
        other.Store(FullEvent(3), 0);
        const std::string open_path = (f.t.home / "small.ebf").string();
        ASSERT_FALSE(SaveEventBase(other, open_path));
        f.Fill(kEvents, 4);
        f.t.store->SetModified(true);
        const std::string save_path =
            r.save_fails ? (f.t.home / "no" / "folder.ebf").string() : (f.t.home / "first.ebf").string();
        f.t.services.QueueAnswer(MsgAnswer::Yes);   // save first
        f.t.services.QueueSaveFile(save_path);
        if (r.save_fails) {
            f.t.services.QueueAnswer(MsgAnswer::OK);   // the error box
            f.t.services.QueueAnswer(r.go_on);
        }
        f.t.services.QueueOpenFile(open_path);
        f.ClickToolbar(2);
        ASSERT_TRUE(f.t.store->FileWorkRunning());
        EXPECT_EQ(f.t.services.FileDialogs().size(), 1u) << "the open's dialog came before the save was written";
        f.RunWhileFileWork();
        EXPECT_EQ(f.t.services.FileDialogs().size(), r.opened ? 2u : 1u);
        EXPECT_EQ(f.t.store->table().UBound(), r.opened ? 1 : kEvents);
        if (!r.save_fails) EXPECT_TRUE(std::filesystem::exists(save_path));
        EXPECT_EQ(f.t.store->Modified(), !r.opened);
    }
}
