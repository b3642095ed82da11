// The Overall Server View with 24 channels on line (some playing, some recording, clips loaded,
// one server silent, next events near and far) and the two Remaining Space views, on Qt's offscreen platform against the
// video-server simulator, each saved as a screenshot for a person to look at; every caption fits
// and the grid's rows carry their channels' colours on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/panels/overview_fixture.h"
#include "tests/support/gui_test_support.h"

namespace qvx {
namespace {

using qvx_test::CountColour;
using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

TEST(OverviewViewsGui, OverallServerViewWith24ChannelsOnLine) {
    qvx_test::UseOffscreenUnlessSet();
    OverviewFixture f(24, "[General_Settings]\r\nEventBase_Red_Time=1\r\nEventBase_Yellow_Time=2\r\n", true);
    // The EventBase's next events: within the hour (red), within two (yellow), later.
    const platform::LocalDateTime now = f.t.clock.LocalNow();
    const int ahead[][2] = {{1, 40 * 60}, {3, 95 * 60}, {4, 20 * 60}, {7, 5 * 3600}, {9, 3 * 3600}, {14, 70 * 60}, {26, 50 * 60}};
    for (const auto& [channel, seconds] : ahead) f.store->table().Store(OverviewFixture::ServerEventIn(now, channel, seconds));
    f.store->timeEBNext_Timer();
    qvx_test::GuiArgs args("overview_views_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    // A working day on the servers: clips loaded, some playing, some recording, one server silent.
    for (int n : {2, 3, 5, 8, 9, 13, 17, 21}) f.sim->Channel(n)->LoadId(OverviewFixture::Id8("NEWS01"));
    for (int n : {2, 5, 9, 17}) f.Transport(n, "\x20\x01", 20);
    for (int n : {4, 11, 12}) f.Transport(n, "\x20\x02", 20);
    f.sim->Channel(20)->GoSilent();
    frmOASRV* v = f.OpenOverall();
    ASSERT_NE(v, nullptr);
    f.t.Advance(7000);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(*v);
    ASSERT_NE(w, nullptr);
    const auto overflows = gui::FindTextOverflows(r, *v);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*v, overflows);
    const QImage shot = SaveScreenshotImage(w, "overall_server_view_24_channels.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(CountColour(shot, QColor(0, 255, 0)), 500) << "playing rows";
    EXPECT_GT(CountColour(shot, QColor(255, 0, 0)), 500) << "recording rows";
    EXPECT_GT(CountColour(shot, QColor(255, 255, 0)), 500) << "channels off line";
    EXPECT_EQ(v->gridOA.TextMatrix(2, 2), "Playing");
    EXPECT_EQ(v->gridOA.TextMatrix(4, 2), "Recording");
    EXPECT_EQ(v->gridOA.TextMatrix(20, 3), "Communication");
    EXPECT_EQ(v->gridOA.TextMatrix(25, 3), "Not configured");   // no server set

    // Scrolled to the channels without servers.
    v->gridOA.UserScrollTo(60);
    Settle();
    SaveScreenshotImage(w, "overall_server_view_scrolled.png");
}

TEST(OverviewViewsGui, RemainingSpaceViews) {
    qvx_test::UseOffscreenUnlessSet();
    OverviewFixture f(3);
    f.sim->options().record_hours_left = 137;
    f.sim->options().disk_free_megabits = 1250000;
    f.sim->options().disk_capacity_megabits = 4000000;
    qvx_test::GuiArgs args("overview_views_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmHDSpace* time = f.OpenRemainingTime();
    frmHDSpace2* space = f.OpenDiskSpace();
    ASSERT_NE(time, nullptr);
    ASSERT_NE(space, nullptr);
    space->Move(time->Left() + time->Width() + 300, time->Top(), space->Width(), space->Height());
    f.t.Advance(500);
    Settle();
    gui::Renderer& r = session.renderer();
    for (ViewForm* v : {static_cast<ViewForm*>(time), static_cast<ViewForm*>(space)}) {
        const auto overflows = gui::FindTextOverflows(r, *v);
        EXPECT_TRUE(overflows.empty()) << gui::Describe(*v, overflows);
    }
    EXPECT_EQ(time->lblSPACE.Caption(), "137:00:00;00");
    EXPECT_EQ(space->lblPercent.Caption(), "69% Used");
    EXPECT_FALSE(SaveScreenshotImage(r.WindowOf(*time), "remaining_space_time.png").isNull());
    EXPECT_FALSE(SaveScreenshotImage(r.WindowOf(*space), "remaining_space_data.png").isNull());
}

}  // namespace
}  // namespace qvx
