// The station with every subsystem: each settings window that writes a file, when the file cannot
// be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/station_subsystems.h"
#include "server_link/link_records.h"
#include "server_link/server_link.h"
#include "station/dialog_windows.h"
#include "station/station.h"
#include "tests/station/test_station.h"

using station_test::TestStation;
using qvx::DialogId;

namespace {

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
        t.Create();
        qvx::InstallStationSubsystems(*t.st);
        t.st->Start();
        t.Advance(3100);
        t.LoginAsAdmin();
        t.Advance(5000);
        t.services.ClearBoxes();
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

}  // namespace
