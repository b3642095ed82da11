// What a settings dialog's Apply reaches: every open window that shows a setting the dialog
// changed follows it at once, through the dialog's own Apply and Save, and a setting that only a
// restart can put into use is named as such by its dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "panels/channel_overviews.h"
#include "panels/channel_panels.h"
#include "panels/overall_server_view.h"
#include "panels/remaining_space_views.h"
#include "settings_ui/server_settings.h"
#include "settings_ui/settings_dialogs.h"
#include "station/main_window.h"
#include "tests/panels/panel_fixture.h"
#include "tests/station/test_station.h"
#include "tools/video_server_sim.h"

namespace {

using platform::MsgAnswer;
using qvx::DialogId;

// A station with the channel overviews and the settings dialogs, its channels labelled "SV-n" and
// channels 1..2 served by the simulator, an Administrator logged on.
struct ReachStation {
    station_test::TestStation t;
    std::unique_ptr<qvx::VideoServerSim> sim;
    qvx::ChannelOverviews* overviews = nullptr;

    ReachStation() {
        sim = std::make_unique<qvx::VideoServerSim>(t.loop);
        for (int n = 1; n <= 2; ++n) sim->AddChannel({n, "127.0.0.1", 0, 1, 1});
        t.extra_ini = qvx::ChannelSections(*sim, 2);
        t.Create();
        t.st->AddSubsystem(std::make_unique<qvx::ChannelPanels>());
        overviews = &t.st->AddSubsystem(std::make_unique<qvx::ChannelOverviews>());
        t.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
        qvx::StartAndLogIn(t);
        t.services.ClearBoxes();
    }

    // Server Settings: channel n's label typed over, then Apply And Save (its restart advice
    // answered).
    void RelabelChannel(int n, const std::string& label) {
        auto* d = dynamic_cast<qvx::frmSetServers*>(t.st->dialogs().Open(DialogId::SetServers));
        ASSERT_NE(d, nullptr);
        d->ClickNode(qvx::SettingsTreeNodeKey(n, 1));
        d->txtLB.SetText(label);
        t.services.QueueAnswer(MsgAnswer::OK);
        d->cmdOK.Click();
        ASSERT_FALSE(t.st->dialogs().IsOpen(DialogId::SetServers));
        ASSERT_EQ(t.st->settings().channels.ChannelLabel[static_cast<size_t>(n)], label);
    }
};

}  // namespace

// The overall server view writes its labels when it loads and the remaining-space views when they
// show a channel; a label committed in Server Settings reaches them while they are open.
TEST(SettingsReach, ChannelLabelsReachTheOpenOverviews) {
    ReachStation s;
    s.t.w().menuViewOA.Click();
    s.t.w().menuViewRS.Click();
    s.t.w().menuViewRS2.Click();
    qvx::frmOASRV* overall = s.overviews->OverallView();
    qvx::frmHDSpace* time_left = s.overviews->RemainingTimeView();
    qvx::frmHDSpace2* disk = s.overviews->DiskSpaceView();
    ASSERT_TRUE(overall && time_left && disk);
    ASSERT_EQ(s.overviews->RemainingSpaceChannel(), 1);
    EXPECT_EQ(overall->gridOA.TextMatrix(1, 0), "SV-1");
    EXPECT_EQ(time_left->lblSV.Caption(), "SV-1");

    s.RelabelChannel(1, "Nachrichten Ü1");
    s.RelabelChannel(2, "Sport");
    EXPECT_EQ(overall->gridOA.TextMatrix(1, 0), "Nachrichten Ü1");
    EXPECT_EQ(overall->gridOA.TextMatrix(2, 0), "Sport");
    EXPECT_EQ(overall->gridOA.TextMatrix(3, 0), "SV-3");
    EXPECT_EQ(time_left->lblSV.Caption(), "Nachrichten Ü1");
    EXPECT_EQ(disk->lblSV.Caption(), "Nachrichten Ü1");
    EXPECT_EQ(time_left->UpDownSV.Value(), 1);
}
