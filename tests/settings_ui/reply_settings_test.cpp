// The crash recording and add-ID settings reach what the server replies set going: the values
// QVX.INI holds at start-up, and the values "Apply And Save" stores, without a restart. A crash
// recording on a simulated channel then cues with the saved duration and writes the saved kill
// date.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "server_link/id_conversations.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_datagram.h"
#include "server_link/server_link.h"
#include "settings_ui/general_settings.h"
#include "tests/settings_ui/settings_station.h"
#include "tests/support/byte_text.h"
#include "tools/video_server_sim.h"

using namespace settings_test;
using qvx_test::Bytes;

namespace {

std::string Id8(const std::string& id) {
    std::string s = id;
    s.resize(8, '\0');
    return s;
}

// QVX.INI: the given general settings, channel 1 on the simulator, no other channel addressed.
std::string Ini(const std::string& general, int sim_port) {
    std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
    ini += "[General_Settings]\r\n" + general;
    for (int n = 0; n <= 96; ++n) {
        ini += "[SV " + std::to_string(n) + "]\r\n";
        if (n == 1 && sim_port > 0) {
            ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim_port) +
                   "\r\nSV_Channel=1\r\nSV_Domain=1\r\n";
        } else {
            ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        }
    }
    return ini;
}

TEST(ReplySettings, StartUpHandsTheStoredCrashAndKillDaySettingsToTheFollowUp) {
    const std::string ini = Ini(
        "SV_Crash_Record_Duration=00:30:00;00\r\nAdd_ID_Kill_Days=3\r\nSV_Crash_Record_Prefix=Late-\r\n"
        "SV_Crash_Record_Append=-X\r\nCrash_Record_Prefix=1\r\nCrash_Day_Prefix=1\r\nPreset_Drop_Frame=0\r\n",
        0);
    SettingsStation t(&ini);
    const qvx::ReplyFollowUpSettings& f = t.st->conversations().FollowUp().Settings;
    EXPECT_EQ(f.crash_record_duration, "00:30:00;00");
    EXPECT_EQ(f.add_id_kill_days, 3);
    const qvx::IdConversationSettings& c = t.st->conversations().Settings;
    EXPECT_EQ(c.sv_crash_record_prefix, "Late-");
    EXPECT_EQ(c.sv_crash_record_append, "-X");
    EXPECT_TRUE(c.crash_record_prefix);
    EXPECT_TRUE(c.crash_day_prefix);
    EXPECT_FALSE(c.preset_drop_frame);
}

// The operator saves a new crash duration and kill days in the general settings; the crash
// recording that follows cues the simulator's channel for that duration and writes that kill date.
TEST(ReplySettings, ASavedDurationAndKillDaysAreWhatTheNextCrashRecordingUses) {
    station_test::TestStation t;
    qvx::VideoServerSim sim{t.loop};
    ASSERT_TRUE(sim.AddChannel({1, "127.0.0.1", 0, 1, 1}).ok());
    t.extra_ini = Ini("", sim.Port(1)).substr(std::string("[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n").size());
    t.Create();
    t.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
    t.st->Start();
    t.Advance(3100);
    t.LoginAsAdmin();
    t.Advance(5000);
    t.services.ClearBoxes();

    auto* d = dynamic_cast<qvx::frmSetGen*>(t.st->dialogs().Open(qvx::DialogId::SetGen));
    ASSERT_NE(d, nullptr);
    d->SSTab1.UserSelectTab(3);
    // The operator types over the duration's first digits.
    d->txtCrashDur.UserFocus();
    d->txtCrashDur.UserSelect(0, 0);
    d->txtCrashDur.UserTyped("0115");
    ASSERT_EQ(d->txtCrashDur.Text(), "01:15:00;00");
    d->txtAddKillDays.SetText("5");
    d->cmdOK.Click();
    EXPECT_EQ(t.st->conversations().FollowUp().Settings.crash_record_duration, "01:15:00;00");
    EXPECT_EQ(t.st->conversations().FollowUp().Settings.add_id_kill_days, 5);

    // A crash recording: the new ID, then the status replies drive cue-up, out point and record.
    qvx::ChannelConversation& cv = *t.st->conversations().Channel(1);
    cv.ChannelNextRecordID = Id8("CRASH001");
    cv.CrashRecordName = "Crash-SV-A1";
    qvx::ServerLink& link = t.st->link();
    link.SendChannelCommand(1, Bytes({0xA8, 0x02}) + cv.ChannelNextRecordID, 9, false);
    link.SendChannelCommand(1, Bytes({0x61, 0x20, 0x0B}), 9, false);
    t.Advance(3000);
    ASSERT_NE(link.Channel(1), nullptr);
    EXPECT_EQ(link.Channel(1)->ChannelRecordDuration, "01:15:00;00");
    const auto& clips = sim.options().Catalogue(1).clips;
    const auto clip = clips.find(cv.ChannelNextRecordID);
    ASSERT_NE(clip, clips.end());
    const platform::LocalDateTime now = t.loop.clock().LocalNow();
    using namespace std::chrono;
    const year_month_day kill{sys_days{year{now.year} / month{static_cast<unsigned>(now.month)} /
                                       day{static_cast<unsigned>(now.day)}} + days{5}};
    EXPECT_EQ(clip->second.kill_date, qvx::SimServerDate(static_cast<int>(kill.year()),
                                                         static_cast<int>(static_cast<unsigned>(kill.month())),
                                                         static_cast<int>(static_cast<unsigned>(kill.day()))));
}

}  // namespace
