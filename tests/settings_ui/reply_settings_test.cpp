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
#include "server_link/trim_senders.h"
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

// The station started with channel 1 on the simulator and the settings dialogs attached, an
// Administrator logged on.
void StartOnTheSimulator(station_test::TestStation& t, qvx::VideoServerSim& sim) {
    ASSERT_TRUE(sim.AddChannel({1, "127.0.0.1", 0, 1, 1}).ok());
    t.extra_ini = Ini("", sim.Port(1)).substr(std::string("[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n").size());
    t.Create();
    t.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
    t.st->Start();
    t.Advance(3100);
    t.LoginAsAdmin();
    t.Advance(5000);
    t.services.ClearBoxes();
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
    StartOnTheSimulator(t, sim);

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
    t.RunUntilIniWritten();
    EXPECT_EQ(t.st->conversations().FollowUp().Settings.crash_record_duration, "01:15:00;00");
    EXPECT_EQ(t.st->conversations().FollowUp().Settings.add_id_kill_days, 5);

    // A crash recording: the new ID, then the status replies drive cue-up, out point and record.
    t.st->conversations().AskCrashRecord(1, Id8("CRASH001"), "Crash-SV-A1");
    const qvx::ChannelConversation& cv = *t.st->conversations().Channel(1);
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

// "Apply And Save" with PAL and "UDP 5": what the station sends its servers from then on carries
// the new station address, and the link's frame arithmetic counts 25 frames: a front trim to
// 00:00:10;00 keeps up to the frame before it, 00:00:09;24 (at 30 frames it was 00:00:09;29).
TEST(ReplySettings, ASavedStationAddressAndFrameRateAreWhatGoesToTheServer) {
    station_test::TestStation t;
    qvx::VideoServerSim sim{t.loop};
    StartOnTheSimulator(t, sim);
    qvx::ServerLink& link = t.st->link();
    const auto trim_sent = [&] {
        sim.Channel(1)->ClearReceived();
        qvx::SendTrimFront(link, 1, qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "00:00:01;00"),
                           qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "00:00:10;00"));
        t.Advance(200);
        for (const auto& r : sim.Channel(1)->ReceivedDatagrams())
            if (r.datagram.size() > 6 && r.datagram.compare(5, 2, Bytes({0xA8, 0x11})) == 0) return r.datagram;
        return std::string();
    };
    std::string sent = trim_sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], '1');
    EXPECT_EQ(sent.substr(5), Bytes({0xA8, 0x11, 0x00, 0x01, 0x00, 0x00, 0x29, 0x09, 0x00, 0x00}));

    auto* d = dynamic_cast<qvx::frmSetGen*>(t.st->dialogs().Open(qvx::DialogId::SetGen));
    ASSERT_NE(d, nullptr);
    d->SSTab1.UserSelectTab(3);
    d->chkPAL.Click();
    d->cmbUDP.UserSelect(4);
    d->chkRecTerm.Click();
    d->cmdOK.Click();
    t.RunUntilIniWritten();
    ASSERT_FALSE(t.st->dialogs().IsOpen(qvx::DialogId::SetGen));

    sent = trim_sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], '5');
    EXPECT_EQ(sent.substr(5), Bytes({0xA8, 0x11, 0x00, 0x01, 0x00, 0x00, 0x24, 0x09, 0x00, 0x00}));
    // Every datagram the link builds now, its own polls included, carries the new address.
    t.Advance(1000);
    for (const auto& r : sim.Channel(1)->ReceivedDatagrams()) EXPECT_EQ(r.datagram[0], '5');
    EXPECT_TRUE(link.StationConfig().video_standard_pal);
    EXPECT_FALSE(link.StationConfig().record_termination);
}

}  // namespace
