// The whole station with its status outputs: a UMD display set up on the server settings' UMD
// page lands in UMD.INI, and the UMD display simulator then shows the line and the tally of a
// channel recording on the video server simulator; the alarm box hears of an alarm window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ini_file.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "settings_ui/server_settings.h"
#include "settings_ui/settings_dialogs.h"
#include "station/dialog_windows.h"
#include "station/alarm_window.h"
#include "status_outputs/status_outputs.h"
#include "tests/station/test_station.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unit_address.h"
#include "tools/alarm_box_sim.h"
#include "tools/umd_display_sim.h"
#include "tools/video_server_sim.h"

namespace {

struct StatusStation {
    // max_id_length: the longest ID the server takes (8: an 8-byte domain); extra_ini: more of QVX.INI;
    // umd_blocked: a folder takes UMD.INI's place while the station starts.
    explicit StatusStation(int max_id_length = 8, const std::string& extra_ini = "", bool umd_blocked = false) {
        server.options().max_id_length = max_id_length;
        qvx_test::ServeOnOwnAddress([&](const std::string& a) {
            umd = std::make_unique<qvx::UmdDisplaySim>(base.loop, a);
            return umd->Ok();
        });
        qvx_test::ServeOnOwnAddress([&](const std::string& a) {
            alarm = std::make_unique<qvx::AlarmBoxSim>(base.loop, a);
            return alarm->Ok();
        });
        EXPECT_TRUE(server.AddChannel({3, "127.0.0.1", 0, 1, 1}).ok());
        std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
        ini += "[Arduino_Alarm]\r\nIP=" + alarm->Address() + "\r\nPort=" + std::to_string(alarm->Port()) + "\r\n";
        for (int n = 0; n <= 96; ++n) {
            ini += "[SV " + std::to_string(n) + "]\r\n";
            if (n == 3)
                ini += "SV_Label=Ingest 3\r\nSV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" +
                       std::to_string(server.Port(3)) + "\r\nSV_Channel=1\r\nSV_Domain=1\r\n";
            else
                ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        }
        ini += extra_ini;
        base.Create();
        station_test::WriteFile(base.home / "QVX.INI", ini);
        if (umd_blocked) std::filesystem::create_directories(base.home / "UMD.INI" / "x");
        base.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
        auto outputs_owned = std::make_unique<qvx::StatusOutputs>();
        outputs = outputs_owned.get();
        base.st->AddSubsystem(std::move(outputs_owned));
        base.st->Start();
        base.LoginAsAdmin();
        Step(5000);
        base.services.ClearBoxes();
    }
    void Step(int ms) {
        for (int t = 0; t < ms; t += 100) {
            base.Advance(100);
            for (int i = 0; i < 3; ++i) base.loop.RunOnce(1);
        }
    }
    station_test::TestStation base;
    qvx::VideoServerSim server{base.loop};
    std::unique_ptr<qvx::UmdDisplaySim> umd;
    std::unique_ptr<qvx::AlarmBoxSim> alarm;
    qvx::StatusOutputs* outputs = nullptr;
};

// Channel 3's first UMD display set up on the server settings' UMD page for the display
// simulator (line 1 the status, line 2 the server label, tally 9 on recording), then Apply And
// Save with its restart advice answered.
void SetUpDisplay(StatusStation& s) {
    auto* d = dynamic_cast<qvx::frmSetServers*>(s.base.st->dialogs().Open(qvx::DialogId::SetServers));
    ASSERT_NE(d, nullptr);
    d->ClickNode(qvx::SettingsTreeNodeKey(3, 3));
    qvx::UmdPage& p = d->umd;
    p.txtUMDIP(1).UserTyped(s.umd->Address());
    p.txtUMDPort(1).SetText(std::to_string(s.umd->Port()));
    p.cmbUMDLine[0](1).UserSelect(3);   // Status
    p.cmbUMDLine[1](1).UserSelect(5);   // Server Label
    p.cmbUMDColor[1](1).UserSelect(1);
    p.cmbUMDGpiNum(1).UserSelect(9);
    p.cmbUMDGpiType(1).UserSelect(1);   // Recording
    s.base.services.QueueAnswer(platform::MsgAnswer::OK);
    d->cmdOK.Click();
    ASSERT_FALSE(s.base.st->dialogs().IsOpen(qvx::DialogId::SetServers));
}

}  // namespace

TEST(StatusStation, ADisplaySetUpOnTheUmdPageShowsARecordingChannel) {
    StatusStation s;
    ASSERT_TRUE(s.umd && s.alarm);
    SetUpDisplay(s);
    if (HasFatalFailure()) return;

    const std::string umd_ini = (s.base.home / "UMD.INI").string();
    EXPECT_EQ(platform::ReadIniValue(umd_ini, "SV_3_UMD_Settings", "IP_Address_1", "?"), s.umd->Address());
    EXPECT_EQ(platform::ReadIniValue(umd_ini, "SV_3_UMD_Settings", "Line_2_1", "?"), "5");
    EXPECT_EQ(platform::ReadIniValue(umd_ini, "SV_3_UMD_Settings", "Virtual_GPI_1", "?"), "9");
    EXPECT_EQ(platform::ReadIniValue(umd_ini, "SV_96_UMD_Settings", "Line_Alignment_3_4", "?"), "1");

    // The channel records, as a panel would make it, and its status is asked.
    qvx::ServerLink& link = s.base.st->link();
    link.SendChannelCommand(3, qvx::server_command::kRecord, 0, false);
    s.Step(500);
    link.SendChannelCommand(3, qvx::server_command::kStatusSense, 0, false);
    s.Step(4000);
    EXPECT_EQ(s.umd->Tally(9), 1);
    EXPECT_EQ(s.umd->Line("1", 1).text, "Recording");
    EXPECT_EQ(s.umd->Line("1", 2).text, "Ingest 3");
    EXPECT_EQ(s.umd->Line("1", 2).colour, "170");
    EXPECT_EQ(s.umd->Connections(), 1);
}

// Apply And Save with a UMD.INI that cannot be written: the operator is told, and neither the
// displays nor QVX.INI take anything of the commit; after Cancel the display still shows the
// lines of the stored table, and the next opening of the dialog starts from it.
TEST(StatusStation, AUmdTableThatCannotBeSavedIsNotPutIntoUse) {
    StatusStation s;
    ASSERT_TRUE(s.umd);
    SetUpDisplay(s);
    if (HasFatalFailure()) return;
    s.Step(3000);
    ASSERT_EQ(s.umd->Line("1", 2).text, "Ingest 3");
    const qvx::UmdSettings stored = s.outputs->CurrentUmdSettings();
    const std::string qvx_ini = (s.base.home / "QVX.INI").string();
    const std::string stored_label = platform::ReadIniValue(qvx_ini, "SV 3", "SV_Label", "?");
    // UMD.INI's place is taken by a folder: the file can be neither read nor written.
    qvx_test::BlockFile(s.base.home / "UMD.INI");

    auto* d = dynamic_cast<qvx::frmSetServers*>(s.base.st->dialogs().Open(qvx::DialogId::SetServers));
    ASSERT_NE(d, nullptr);
    d->ClickNode(qvx::SettingsTreeNodeKey(3, 1));
    d->txtLB.SetText("Ingest Three");
    d->ClickNode(qvx::SettingsTreeNodeKey(3, 3));
    d->umd.cmbUMDLine[1](1).UserSelect(3);   // line 2: the status instead of the label
    s.base.services.QueueAnswer(platform::MsgAnswer::OK);
    d->cmdOK.Click();
    ASSERT_NE(s.base.services.LastBox(), nullptr);
    EXPECT_NE(s.base.services.LastBox()->text.find("could not be saved to UMD.INI"), std::string::npos);
    EXPECT_TRUE(s.base.st->dialogs().IsOpen(qvx::DialogId::SetServers));
    d->cmdCancel.Click();
    EXPECT_FALSE(s.base.st->dialogs().IsOpen(qvx::DialogId::SetServers));

    s.Step(3000);
    EXPECT_TRUE(s.outputs->CurrentUmdSettings() == stored);
    EXPECT_EQ(s.umd->Line("1", 2).text, "Ingest 3");
    EXPECT_EQ(s.base.st->settings().channels.ChannelLabel[3], "Ingest 3");
    EXPECT_EQ(platform::ReadIniValue(qvx_ini, "SV 3", "SV_Label", "?"), stored_label);
}

// UMD.INI could not be read at the start, so the displays run on the defaults. Once the file can
// be read again, Apply And Save must not write those defaults over every display it sets up: the
// save is refused as one that cannot write the file, and UMD.INI keeps its displays.
TEST(StatusStation, AUmdFileThatCouldNotBeReadAtTheStartIsNotWrittenOver) {
    StatusStation s(8, "", true);
    const std::filesystem::path umd_ini = s.base.home / "UMD.INI";
    std::filesystem::remove_all(umd_ini);
    const std::string file = "[SV_5_UMD_Settings]\r\nIP_Address_1=10.20.30.40\r\nTCP_Port_1=4001\r\n";
    qvx_test::WriteBytes(umd_ini, file);

    auto* d = dynamic_cast<qvx::frmSetServers*>(s.base.st->dialogs().Open(qvx::DialogId::SetServers));
    ASSERT_NE(d, nullptr);
    d->ClickNode(qvx::SettingsTreeNodeKey(3, 1));
    d->txtLB.SetText("Ingest Three");
    s.base.services.QueueAnswer(platform::MsgAnswer::OK);
    d->cmdOK.Click();
    ASSERT_NE(s.base.services.LastBox(), nullptr);
    EXPECT_NE(s.base.services.LastBox()->text.find("could not be saved to UMD.INI"), std::string::npos)
        << s.base.services.LastBox()->text;
    EXPECT_TRUE(s.base.st->dialogs().IsOpen(qvx::DialogId::SetServers));
    EXPECT_EQ(qvx_test::ReadBytes(umd_ini), file) << "the file keeps its displays";
    d->cmdCancel.Click();
}

TEST(StatusStation, TheAlarmBoxHearsTheStationAndAnAlarmWindow) {
    StatusStation s;
    ASSERT_TRUE(s.alarm);
    s.Step(1000);
    ASSERT_GE(s.alarm->Datagrams().size(), 2u);
    EXPECT_EQ(s.alarm->Texts().back(), "STATUS");
    EXPECT_NE(s.base.Log().find("Alarm box: " + s.alarm->Address()), std::string::npos);

    s.base.st->ShowAlarm("Tape deck 2 did not cue", false);
    s.Step(500);
    EXPECT_TRUE(s.alarm->AlarmOn(1));
    // The station closes with the alarm window open: the box's alarm goes off.
    s.base.st->Stop();
    s.Step(200);
    EXPECT_FALSE(s.alarm->AlarmOn(1));
    EXPECT_EQ(s.alarm->Texts().back(), "OFF1");
}

// Two alarm windows share the box's alarm: the operator's OK on one leaves the box sounding for
// the other, which nobody has seen yet; the box hears OFF only when the last one closes.
TEST(StatusStation, TheAlarmBoxStaysOnWhileAnotherAlarmWindowIsStillOpen) {
    StatusStation s;
    ASSERT_TRUE(s.alarm);
    auto& first = s.base.st->ShowAlarm("Tape deck 2 did not cue", false);
    auto& second = s.base.st->ShowAlarm("Router 1 did not take", false);
    s.Step(1000);
    ASSERT_TRUE(s.alarm->AlarmOn(1));
    const size_t heard = s.alarm->Texts().size();
    first.Unload();
    s.Step(1500);
    EXPECT_TRUE(s.alarm->AlarmOn(1));
    for (size_t i = heard; i < s.alarm->Texts().size(); ++i) EXPECT_NE(s.alarm->Texts()[i], "OFF1") << i;
    second.UserClose();
    s.Step(1000);
    EXPECT_FALSE(s.alarm->AlarmOn(1));
}

// A clip with a short ID and a short description, both padded with NULs by the server, loaded on
// a channel: the Harkel status file shows them in their columns with blanks after them (the file
// is text), on an 8-byte domain and on a long-ID one.
TEST(StatusStation, TheHarkelFileShowsAShortIdAndDescriptionFollowedByBlanks) {
    struct Row { const char* kind; int max_id_length; const char* long_id; };
    const Row rows[] = {{"8-byte IDs", 8, ""}, {"long IDs of 9-32", 20, "B1REC1 evening"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // (Without Unicode: a settings file of the older form makes domain 1 a Unicode domain.)
        StatusStation s(r.max_id_length, "[Harkel]\r\nEnabled=1\r\n[General_Settings]\r\nUnicode_Enabled=0\r\n");
        qvx::SimClip clip;
        clip.description = "Evening news";   // the simulator pads the fixed fields with NULs
        clip.long_id = r.long_id;
        clip.duration_frames = 900;
        s.server.options().AddClip(std::string("B1REC1\0\0", 8), clip);
        s.server.Channel(3)->LoadId(std::string("B1REC1\0\0", 8));
        s.Step(8000);
        const std::string file = qvx_test::ReadBytes(s.base.home / "Harkel1.txt");
        ASSERT_GE(file.size(), 3u * 182u);
        EXPECT_EQ(file.find('\0'), std::string::npos);
        const std::string line = file.substr(2 * 182, 180);   // channel 3
        EXPECT_EQ(line.substr(0, 10), "Ingest 3  ");
        EXPECT_EQ(line.substr(30, 8), "B1REC1  ");
        EXPECT_EQ(line.substr(39, 32), (std::string(r.long_id) + std::string(32, ' ')).substr(0, 32));
        EXPECT_EQ(line.substr(87, 64), "Evening news" + std::string(52, ' '));
    }
}
