// The station with every subsystem and the settings windows: each one that writes a file, when the
// file cannot be written; the general settings' fonts in every open view that shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/station_subsystems.h"
#include "editor/event_editor_window.h"
#include "server_link/link_records.h"
#include "server_link/server_link.h"
#include "settings_ui/general_settings.h"
#include "station/dialog_windows.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/front_end_events.h"

using station_test::TestStation;
using qvx::DialogId;
using qvx::ViewKindId;

namespace {

void StartWholeStation(TestStation& t) {
    t.Create();
    qvx::InstallStationSubsystems(*t.st);
    t.st->Start();
    t.Advance(3100);
    t.LoginAsAdmin();
    t.Advance(5000);
    t.services.ClearBoxes();
}

// Every settings window that writes a file tells the operator when the file cannot be written,
// naming it, and stays open: none closes as if saved. The file is broken by a folder in its place,
// which no user (root included) can write as a file.
TEST(SettingsFiles, EveryDialogTellsAFileItCouldNotWriteAndStaysOpen) {
    struct Row { DialogId id; const char* file; };
    const Row rows[] = {
        {DialogId::SetProc, "QVX.INI"},     {DialogId::SetKV2, "QVX.INI"},     {DialogId::SetJLC, "QVX.INI"},
        {DialogId::SetSBFilter, "QVX.INI"}, {DialogId::SetServers, "UMD.INI"}, {DialogId::SetServers, "QVX.INI"},
        {DialogId::SetGen, "QVX.INI"},      {DialogId::SetGPI, "QVX.INI"},     {DialogId::SetVTR, "QVX.INI"},
        {DialogId::SetRTR, "QVX.INI"},      {DialogId::SetOrvik, "QVX.INI"},   {DialogId::SetNic, "QVX.INI"},
        {DialogId::SetVSC, "QVX.INI"},      {DialogId::SetFastSubClip, "QVX.INI"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(qvx::DialogWindowName(r.id) + " " + r.file);
        TestStation t;
        StartWholeStation(t);
        for (int n = 0; n <= 96; ++n) qvx::LinkRecords::Channel(t.st->link(), n)->ChannelReplySeen = true;
        platform::Form* f = t.st->dialogs().Open(r.id);
        ASSERT_NE(f, nullptr);
        auto* ok = dynamic_cast<platform::CommandButton*>(f->FindControl("cmdOK"));
        ASSERT_NE(ok, nullptr);
        const std::filesystem::path file = t.home / r.file;
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
        for (int i = 0; i < 4; ++i) t.services.QueueAnswer(platform::MsgAnswer::OK);
        ok->Click();
        t.RunUntilIniWritten();
        t.Advance(10);
        const std::vector<std::string> boxes = t.BoxTexts();
        EXPECT_TRUE(t.st->dialogs().IsOpen(r.id));
        EXPECT_NE(t.Log().find("Settings not saved"), std::string::npos);
        if (boxes.empty()) {
            ADD_FAILURE() << "nothing told";
            continue;
        }
        EXPECT_EQ(boxes.front().rfind(std::string("The settings could not be saved to ") + r.file + " (", 0), 0u)
            << boxes.front();
    }
}

// Server Settings whose UMD.INI cannot be written writes QVX.INI back to the settings in force;
// when that cannot be written either (the folder broke while the first box was up), the operator
// is told that QVX.INI holds the tables the station did not take, not only the log.
TEST(SettingsFiles, ServerSettingsTellAQvxIniThatCouldNotBePutBack) {
    TestStation t;
    StartWholeStation(t);
    for (int n = 0; n <= 96; ++n) qvx::LinkRecords::Channel(t.st->link(), n)->ChannelReplySeen = true;
    platform::Form* f = t.st->dialogs().Open(DialogId::SetServers);
    ASSERT_NE(f, nullptr);
    auto* ok = dynamic_cast<platform::CommandButton*>(f->FindControl("cmdOK"));
    ASSERT_NE(ok, nullptr);
    const std::filesystem::path umd = t.home / "UMD.INI", qvx_ini = t.home / "QVX.INI";
    std::filesystem::remove(umd);
    std::filesystem::create_directory(umd);
    t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (box.text.find("UMD.INI") != std::string::npos && std::filesystem::is_regular_file(qvx_ini)) {
            std::filesystem::remove(qvx_ini);
            std::filesystem::create_directory(qvx_ini);
        }
        return platform::MsgAnswer::OK;
    });
    ok->Click();
    t.Advance(10);
    const std::vector<std::string> boxes = t.BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("The settings could not be saved to UMD.INI (", 0), 0u) << boxes[0];
    EXPECT_EQ(boxes[1].rfind("QVX.INI could not be put back to the server settings in use (", 0), 0u) << boxes[1];
    EXPECT_NE(boxes[1].find("which the next start would load"), std::string::npos) << boxes[1];
    EXPECT_TRUE(t.st->dialogs().IsOpen(DialogId::SetServers));
}

// General Settings whose QVX.INI cannot be written puts none of its values into use: the frame
// rate, the crash-record prefix and the redundancy role stay as they were for every reader, while
// the dialog keeps the edits; once the file can be written the same press applies them all.
TEST(SettingsFiles, GeneralSettingsThatCannotBeSavedLeaveTheStationAsItWas) {
    TestStation t;
    StartWholeStation(t);
    const qvx::GeneralSettings before = t.st->settings().general;
    auto& d = dynamic_cast<qvx::frmSetGen&>(*t.st->dialogs().Open(DialogId::SetGen));
    d.chkNTSC.SetValue(d.chkNTSC.Value() == 1 ? 0 : 1);
    d.txtCrashPrefix.SetText("CRASHX");
    const std::filesystem::path file = t.home / "QVX.INI";
    const std::filesystem::path kept = t.home / "QVX.INI.kept";
    std::filesystem::rename(file, kept);
    std::filesystem::create_directory(file);
    t.services.QueueAnswer(platform::MsgAnswer::OK);
    qvx_test::FrontClick(d.cmdOK);
    t.RunUntilIniWritten();
    t.Advance(10);
    ASSERT_TRUE(t.st->dialogs().IsOpen(DialogId::SetGen));
    ASSERT_FALSE(t.BoxTexts().empty());
    const qvx::GeneralSettings& g = t.st->settings().general;
    EXPECT_EQ(g.VideoStandardPal, before.VideoStandardPal) << "the frame rate in use is the saved one";
    EXPECT_EQ(g.SVCrashRecordPrefix, before.SVCrashRecordPrefix);
    EXPECT_EQ(d.txtCrashPrefix.Text(), "CRASHX") << "the edit is kept for another try";

    std::filesystem::remove(file);
    std::filesystem::rename(kept, file);
    t.services.ClearBoxes();
    qvx_test::FrontClick(d.cmdOK);
    t.RunUntilIniWritten();
    t.Advance(10);
    EXPECT_FALSE(t.st->dialogs().IsOpen(DialogId::SetGen));
    EXPECT_NE(t.st->settings().general.VideoStandardPal, before.VideoStandardPal);
    EXPECT_EQ(t.st->settings().general.SVCrashRecordPrefix, "CRASHX");
}

// "Apply And Save" of the general settings puts the readouts' font (slot 1) on every open panel
// and list view and the lists' font (slot 2) on the SpotBase and event grids, at once.
TEST(SettingsFiles, NewFontsReachEveryOpenViewThatShowsThem) {
    TestStation t;
    StartWholeStation(t);
    qvx::ViewWindows& views = t.st->views();
    ASSERT_NE(views.OpenNewView(ViewKindId::ServerView), 0);
    ASSERT_NE(views.OpenNewView(ViewKindId::VtrView), 0);
    const int seg = views.OpenNewView(ViewKindId::SegmentingView);
    const int dig = views.OpenNewView(ViewKindId::DigitizingView);
    ASSERT_NE(seg, 0);
    ASSERT_NE(dig, 0);
    views.ShowView(ViewKindId::SpotBaseView, false);
    views.ShowView(ViewKindId::EventView, false);
    t.Advance(500);

    auto& d = dynamic_cast<qvx::frmSetGen&>(*t.st->dialogs().Open(DialogId::SetGen));
    d.SSTab1.UserSelectTab(4);
    platform::Font readouts;
    readouts.name = "DejaVu Sans Mono";
    readouts.size = 11;
    readouts.bold = true;
    platform::Font lists;
    lists.name = "DejaVu Serif";
    lists.size = 9;
    lists.italic = true;
    t.services.QueueFont(readouts);
    d.cmdFONT(1).Click();
    t.services.QueueFont(lists);
    d.cmdFONT(2).Click();
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    t.Advance(100);
    ASSERT_FALSE(t.st->dialogs().IsOpen(DialogId::SetGen));

    struct Row { ViewKindId kind; int slot; const char* control; const platform::Font& want; };
    const Row rows[] = {
        {ViewKindId::ServerView, 1, "lblID", readouts},      {ViewKindId::VtrView, 1, "lblDes", readouts},
        {ViewKindId::SegmentingView, seg, "lblID", readouts}, {ViewKindId::SegmentingView, seg, "lblDes", readouts},
        {ViewKindId::DigitizingView, dig, "lblID", readouts}, {ViewKindId::DigitizingView, dig, "lblDes", readouts},
        {ViewKindId::SpotBaseView, 0, "gridSB", lists},       {ViewKindId::EventView, 0, "gridEvent", lists},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.control) + " of view kind " + std::to_string(static_cast<int>(r.kind)));
        qvx::ViewForm* w = views.Window(r.kind, r.slot);
        ASSERT_NE(w, nullptr);
        const platform::Control* c = w->FindControl(r.control);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Font().name, r.want.name);
        EXPECT_EQ(c->Font().size, r.want.size);
        EXPECT_EQ(c->Font().bold, r.want.bold);
        EXPECT_EQ(c->Font().italic, r.want.italic);
    }
}

// The data-entry font of the general settings reaches the event editor's ID, description, agency,
// type and alarm fields when the editor opens again (the type box keeps its size), as it reaches
// the ID editors when they open: the editor is made once and only hidden between openings.
TEST(SettingsFiles, ANewDataEntryFontReachesTheEventEditorWhenItOpensAgain) {
    TestStation t;
    StartWholeStation(t);
    t.w().menuEBAdd.Click();
    t.Advance(200);
    auto* editor = dynamic_cast<qvx::frmAddEvent*>(t.st->dialogs().Window(DialogId::AddEvent));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Visible());
    const double type_size = editor->cmbTYPE(1).Font().size;
    editor->cmdCANCEL.Click();
    t.Advance(300);
    ASSERT_FALSE(editor->Visible());

    auto& d = dynamic_cast<qvx::frmSetGen&>(*t.st->dialogs().Open(DialogId::SetGen));
    d.SSTab1.UserSelectTab(4);
    platform::Font entry;
    entry.name = "DejaVu Serif";
    entry.size = 13;
    entry.bold = false;
    entry.italic = true;
    t.services.QueueFont(entry);
    d.cmdFONT(3).Click();
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    t.Advance(100);
    ASSERT_FALSE(t.st->dialogs().IsOpen(DialogId::SetGen));

    t.w().menuEBAdd.Click();
    t.Advance(200);
    ASSERT_TRUE(editor->Visible());
    struct Row { const char* name; const platform::Control& c; bool sized; };
    const Row rows[] = {
        {"txtDESC", editor->txtDESC, true},         {"txtID(1)", editor->txtID(1), true},
        {"txtIDSAT(2)", editor->txtIDSAT(2), true}, {"txtIDDESC(1)", editor->txtIDDESC(1), true},
        {"cmbAGENCY(2)", editor->cmbAGENCY(2), true}, {"cmbTYPE(1)", editor->cmbTYPE(1), false},
        {"txtSTALARM", editor->txtSTALARM, true},   {"txtENDALARM", editor->txtENDALARM, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.c.Font().name, entry.name);
        EXPECT_EQ(r.c.Font().size, r.sized ? entry.size : type_size);
        EXPECT_EQ(r.c.Font().bold, entry.bold);
        EXPECT_EQ(r.c.Font().italic, entry.italic);
    }
}

}  // namespace
