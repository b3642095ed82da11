// General Settings' Apply And Save writes QVX.INI beside the loop: nothing of the new settings is
// in force (the frame rate, the layout names, the link's station values) until the file holds
// them, a failed write is told with the dialog's edits kept, and the write keeps its place among
// the station's other rewrites of QVX.INI (an EventBase file remembered, another dialog's save).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "core/settings_store.h"
#include "core/view_registry.h"
#include "eventbase/event_view.h"
#include "eventbase/eventbase_store.h"
#include "platform/ini_file.h"
#include "server_link/server_link.h"
#include "settings_ui/general_settings.h"
#include "settings_ui/gpi_settings.h"
#include "settings_ui/settings_dialogs.h"
#include "station/dialog_windows.h"
#include "station/main_window.h"
#include "tests/panels/panel_fixture.h"
#include "tests/station/test_station.h"
#include "tests/support/front_end_events.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::MsgAnswer;
using qvx::DialogId;

// A station with the EventBase and the settings dialogs, started, an Administrator logged on.
struct ApplyStation {
    station_test::TestStation t;
    qvx::EventBaseStore* eb = nullptr;

    ApplyStation() {
        t.Create();
        eb = &t.st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        t.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
        qvx::StartAndLogIn(t);
        t.services.ClearBoxes();
    }
    // General Settings opened from its menu entry, "Evening" as the first layout name and the
    // other video standard ticked.
    qvx::frmSetGen& OpenGeneralWithEdits() {
        t.w().menuSetGen.Click();
        auto* d = dynamic_cast<qvx::frmSetGen*>(t.st->dialogs().Window(DialogId::SetGen));
        if (!d) throw std::runtime_error("General Settings not opened");
        d->SSTab1.UserSelectTab(3);
        d->txtSLN(1).SetText("Evening");
        qvx_test::FrontClick(d->chkNTSC.Value() == 1 ? d->chkPAL : d->chkNTSC);
        return *d;
    }
    // What QVX.INI on disk holds, read as the next start reads it.
    qvx::Settings FileNow() {
        qvx::Settings back;
        back.paths = t.st->settings().paths;
        qvx::LoadSettings(back);
        return back;
    }
    std::string LastFile() {
        return platform::ReadIniValue((t.home / "QVX.INI").string(), "EventBase", "Last_File", "");
    }
};

}  // namespace

// The click hands the write to the queue and returns: the station runs by the settings in force
// until the write's outcome is back on the loop; then a written file puts the new values in force
// (the link's frame rate, the layout menu) and closes the dialog, and a file that could not be
// written leaves every value as it was, tells it with the save's box, and keeps the dialog open
// with the operator's edits.
TEST(GeneralApplyBesideLoop, NothingIsInForceUntilTheFileHoldsItAndAFailureIsToldWithTheEditsKept) {
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "QVX.INI written" : "QVX.INI cannot be written");
        ApplyStation s;
        station_test::TestStation& t = s.t;
        const std::string name_before = t.st->settings().general.SpecialLayoutNames[1];
        const bool pal = t.st->settings().general.VideoStandardPal;
        qvx::frmSetGen& d = s.OpenGeneralWithEdits();
        if (!writable) {
            qvx_test::BlockFile(t.home / "QVX.INI");
            t.services.QueueAnswer(MsgAnswer::OK);
        }
        qvx_test::FrontClick(d.cmdOK);

        // Beside the loop: the click is over, the file's outcome not yet back.
        ASSERT_TRUE(t.st->ini_writes().Running());
        EXPECT_TRUE(t.services.Boxes().empty());
        EXPECT_TRUE(t.st->dialogs().IsOpen(DialogId::SetGen));
        EXPECT_EQ(t.st->settings().general.VideoStandardPal, pal);
        EXPECT_EQ(t.st->link().StationConfig().video_standard_pal, pal);
        EXPECT_EQ(t.st->settings().general.SpecialLayoutNames[1], name_before);
        // A second press meanwhile asks for no second write.
        qvx_test::FrontClick(d.cmdOK);

        t.RunUntilIniWritten();
        ASSERT_FALSE(t.st->ini_writes().Running());
        if (writable) {
            EXPECT_TRUE(t.services.Boxes().empty());
            EXPECT_FALSE(t.st->dialogs().IsOpen(DialogId::SetGen));
            EXPECT_EQ(t.st->settings().general.VideoStandardPal, !pal);
            EXPECT_EQ(t.st->link().StationConfig().video_standard_pal, !pal);
            EXPECT_EQ(t.st->settings().general.SpecialLayoutNames[1], "Evening");
            EXPECT_EQ(t.w().menuUserLoadSpecial(1).Caption(), "Evening");
            const qvx::Settings file = s.FileNow();
            EXPECT_EQ(file.general.SpecialLayoutNames[1], "Evening");
            EXPECT_EQ(file.general.VideoStandardPal, !pal);
        } else {
            ASSERT_EQ(t.services.Boxes().size(), 1u);
            const platform::MessageBoxRequest& box = t.services.Boxes()[0].box;
            EXPECT_EQ(box.text.rfind("The settings could not be saved to QVX.INI (", 0), 0u) << box.text;
            EXPECT_NE(box.text.find("Please check the program folder and try again."), std::string::npos);
            EXPECT_EQ(box.icon, platform::MsgIcon::Critical);
            EXPECT_EQ(box.title, "Warning!");
            ASSERT_TRUE(t.st->dialogs().IsOpen(DialogId::SetGen));
            EXPECT_EQ(d.txtSLN(1).Text(), "Evening");
            EXPECT_EQ(d.chkNTSC.Value(), pal ? 1 : 0);
            EXPECT_EQ(t.st->settings().general.VideoStandardPal, pal);
            EXPECT_EQ(t.st->link().StationConfig().video_standard_pal, pal);
            EXPECT_EQ(t.st->settings().general.SpecialLayoutNames[1], name_before);
            EXPECT_NE(t.Log().find("Settings not saved: "), std::string::npos);
            // The file mended, the same edits are saved by the next press.
            std::filesystem::remove_all(t.home / "QVX.INI");
            qvx_test::FrontClick(d.cmdOK);
            t.RunUntilIniWritten();
            EXPECT_FALSE(t.st->dialogs().IsOpen(DialogId::SetGen));
            EXPECT_EQ(t.st->settings().general.SpecialLayoutNames[1], "Evening");
            EXPECT_EQ(s.FileNow().general.SpecialLayoutNames[1], "Evening");
        }
    }
}

// The Apply's write waits for a slower rewrite of QVX.INI asked before it, and another dialog's
// save asked after it comes after it and carries its values: each write keeps what the one before
// it wrote, and the settings in force are the file's.
TEST(GeneralApplyBesideLoop, WritesBeforeAndAfterItKeepTheirOrder) {
    ApplyStation s;
    station_test::TestStation& t = s.t;
    const std::string ini = (t.home / "QVX.INI").string();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    t.st->ini_writes().Add<platform::IniStatus>(
        [ini, released] {
            platform::IniFile file;
            if (platform::IniStatus st = file.Load(ini); !st) return st;
            released.wait();
            file.Set("EventBase", "Last_File", "/earlier.ebf");
            return file.Save();
        },
        [](platform::IniStatus) {});
    // The earlier rewrite ends a second from now (a click that waited for it would hold the loop
    // that long).
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        release.set_value();
    });
    qvx::frmSetGen& d = s.OpenGeneralWithEdits();
    qvx_test::FrontClick(d.cmdOK);
    // The earlier rewrite holds: the Apply's write waits behind it, nothing in force yet.
    for (int n = 0; n < 20; ++n) {
        t.Advance(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(s.FileNow().general.SpecialLayoutNames[1], "Evening");
    EXPECT_TRUE(t.st->dialogs().IsOpen(DialogId::SetGen));
    EXPECT_NE(t.st->settings().general.SpecialLayoutNames[1], "Evening");
    releaser.join();

    // Another dialog saved before the Apply's outcome came back: its save comes after.
    auto* gpi = dynamic_cast<qvx::frmSetGPI*>(t.st->dialogs().Open(DialogId::SetGPI));
    ASSERT_NE(gpi, nullptr);
    gpi->txtLB(1).SetText("Studio");
    qvx_test::FrontClick(gpi->cmdOK);
    t.RunUntilIniWritten();

    EXPECT_TRUE(t.services.Boxes().empty());
    EXPECT_EQ(t.st->settings().general.SpecialLayoutNames[1], "Evening");
    EXPECT_EQ(t.st->settings().gpis.GpiLabel[1], "Studio");
    const qvx::Settings file = s.FileNow();
    EXPECT_EQ(file.general.SpecialLayoutNames[1], "Evening");
    EXPECT_EQ(file.gpis.GpiLabel[1], "Studio");
    EXPECT_EQ(s.LastFile(), "/earlier.ebf");
}

// An Apply pressed while the list window's Save runs beside the loop: its write goes in the queue
// of QVX.INI rewrites, and the file the Save remembers comes after it, so QVX.INI ends with both
// and the EventBase file is written whole.
TEST(GeneralApplyBesideLoop, AnApplyDuringAnEventBaseSaveKeepsBoth) {
    ApplyStation s;
    station_test::TestStation& t = s.t;
    t.st->views().ShowView(qvx::ViewKindId::EventView, false);
    qvx::frmEvent& view = s.eb->EventWindow();
    const std::string path = (t.home / "during.ebf").string();
    t.services.QueueSaveFile(path);
    qvx_test::FrontClick(view.imgTB(3));
    qvx::frmSetGen& d = s.OpenGeneralWithEdits();
    ASSERT_TRUE(s.eb->FileWorkRunning()) << "the save held the loop until it was written";
    qvx_test::FrontClick(d.cmdOK);
    for (int n = 0; n < 20000 && s.eb->FileWorkRunning(); ++n) {
        t.Advance(1);
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    t.RunUntilIniWritten();
    EXPECT_TRUE(t.services.Boxes().empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(t.st->dialogs().IsOpen(DialogId::SetGen));
    EXPECT_EQ(s.LastFile(), path);
    EXPECT_EQ(s.FileNow().general.SpecialLayoutNames[1], "Evening");
    EXPECT_EQ(t.st->settings().general.SpecialLayoutNames[1], "Evening");
}

// QVX closed while the Apply's write runs: the write is kept, and its outcome is handed over
// while the windows it reaches are still there.
TEST(GeneralApplyBesideLoop, AStationClosedWhileTheWriteRunsKeepsIt) {
    ApplyStation s;
    station_test::TestStation& t = s.t;
    qvx::frmSetGen& d = s.OpenGeneralWithEdits();
    qvx_test::FrontClick(d.cmdOK);
    ASSERT_TRUE(t.st->ini_writes().Running());
    const qvx::IniPaths paths = t.st->settings().paths;
    t.st.reset();
    qvx::Settings back;
    back.paths = paths;
    qvx::LoadSettings(back);
    EXPECT_EQ(back.general.SpecialLayoutNames[1], "Evening");
}

// The small settings dialogs write QVX.INI beside the loop as General Settings does: the click
// returns with the write under way and the settings in force unchanged; the new value is in force,
// in the file, and the dialog closed once the write's outcome is back.
TEST(SettingsApplyBesideLoop, EachSmallDialogPutsItsValueInForceOnceTheFileHoldsIt) {
    struct Row {
        DialogId id;
        const char* box;
        const char* typed;
        std::string (*in)(const qvx::Settings&);
        bool restart_told;
    };
    const Row rows[] = {
        {DialogId::SetOrvik, "txtUF", "Client", [](const qvx::Settings& s) { return s.general.UserFieldTitles[1]; }, false},
        {DialogId::SetNic, "txtIP", "127.0.0.9", [](const qvx::Settings& s) { return s.general.NetworkCardIp[1]; }, true},
        {DialogId::SetGPI, "txtLB", "Studio", [](const qvx::Settings& s) { return s.gpis.GpiLabel[1]; }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.box);
        ApplyStation s;
        station_test::TestStation& t = s.t;
        const std::string before = r.in(t.st->settings());
        ASSERT_NE(before, r.typed);
        platform::Form* f = t.st->dialogs().Open(r.id);
        ASSERT_NE(f, nullptr);
        auto* box = dynamic_cast<platform::TextBox*>(f->FindControl(r.box, 1));
        auto* ok = dynamic_cast<platform::CommandButton*>(f->FindControl("cmdOK"));
        ASSERT_TRUE(box && ok);
        box->SetText(r.typed);
        if (r.restart_told) t.services.QueueAnswer(MsgAnswer::OK);
        qvx_test::FrontClick(*ok);
        ASSERT_TRUE(t.st->ini_writes().Running());
        EXPECT_EQ(r.in(t.st->settings()), before);
        EXPECT_TRUE(t.st->dialogs().IsOpen(r.id));
        qvx_test::FrontClick(*ok);   // a second press meanwhile asks for nothing more
        t.RunUntilIniWritten();
        EXPECT_EQ(r.in(t.st->settings()), r.typed);
        EXPECT_EQ(r.in(s.FileNow()), r.typed);
        EXPECT_FALSE(t.st->dialogs().IsOpen(r.id));
        EXPECT_EQ(t.services.Boxes().size(), r.restart_told ? 1u : 0u);
    }
}
