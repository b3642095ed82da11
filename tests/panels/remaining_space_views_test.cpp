// The two Remaining Space views against the video-server simulator: their requests (at load, every
// 3 s, at each channel or rate choice), the record time left and the disk figures from the
// simulator's answers, the shared channel, and opening and closing from the View menu.
#include <gtest/gtest.h>

#include <string>

#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "tests/panels/overview_fixture.h"

namespace qvx {
namespace {

const std::string kTimeRequest(server_command::kRemainingTime);
const std::string kSpaceRequest(server_command::kDiskSpace);

TEST(RemainingTimeView, ShowsTheRecordTimeLeftOfTheChannelsServer) {
    OverviewFixture f(3);
    f.sim->options().record_hours_left = 123;
    EXPECT_EQ(f.overviews->RemainingSpaceChannel(), 0);
    for (int n = 1; n <= 3; ++n) f.sim->Channel(n)->ClearReceived();
    const int64_t opened = f.t.loop.NowMs();
    frmHDSpace* v = f.OpenRemainingTime();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(f.overviews->RemainingSpaceViewOpen(0));
    EXPECT_EQ(v->lblFORM.Caption(), "Remaining Space");
    // A view opened for the first time shows channel 1.
    EXPECT_EQ(f.overviews->RemainingSpaceChannel(), 1);
    EXPECT_EQ(v->lblSV.Caption(), "SV-1");
    EXPECT_EQ(v->UpDownSV.Value(), 1);
    f.t.Advance(50);
    // The long form: hours with more digits from 100 on.
    EXPECT_EQ(v->lblSPACE.Caption(), "123:00:00;00");
    f.t.Advance(9000);
    const auto asked = f.Arrivals(1, kTimeRequest);
    ASSERT_GE(asked.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_LT(asked[static_cast<size_t>(k)].at_ms - opened - 3000 * k, 5) << "request " << k;
        EXPECT_EQ(asked[static_cast<size_t>(k)].tag, request_tag::kOrdinary);
    }

    // The short form 84 1C.
    f.sim->options().remaining_time_long = false;
    f.sim->options().record_hours_left = 7;
    f.t.Advance(3000);
    EXPECT_EQ(v->lblSPACE.Caption(), "07:00:00;00");

    // An answer for another channel changes that channel's time only.
    f.sim->options().record_hours_left = 2;
    f.link().SendChannelCommand(3, kTimeRequest, 0, false);
    f.t.Advance(50);
    EXPECT_EQ(f.link().Channel(3)->ChannelRecordTimeLeft.Text(), "02:00:00;00");
    EXPECT_EQ(v->lblSPACE.Caption(), "07:00:00;00");
}

TEST(RemainingTimeView, TheUpDownChoosesTheChannelAndAsksAtOnce) {
    OverviewFixture f(3);
    frmHDSpace* v = f.OpenRemainingTime();
    ASSERT_NE(v, nullptr);
    f.t.Advance(1000);
    ASSERT_FALSE(v->lblSPACE.Caption().empty());
    f.sim->Channel(2)->ClearReceived();
    // The down arrow moves to the next higher channel number, the up arrow back.
    v->UpDownSV.UserDown();
    EXPECT_EQ(f.overviews->RemainingSpaceChannel(), 2);
    EXPECT_EQ(v->lblSV.Caption(), "SV-2");
    EXPECT_EQ(v->lblSPACE.Caption(), "") << "blank until channel 2's server answers";
    const int64_t chosen = f.t.loop.NowMs();
    f.t.Advance(50);
    EXPECT_EQ(v->lblSPACE.Caption(), "10:00:00;00");
    // The next tick comes a full 3 s after the choice.
    f.t.Advance(2960);
    const auto asked = f.Arrivals(2, kTimeRequest);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_LT(asked[0].at_ms - chosen, 5);
    EXPECT_GE(asked[1].at_ms - chosen, 3000);
    v->UpDownSV.UserUp();
    EXPECT_EQ(f.overviews->RemainingSpaceChannel(), 1);
    v->UpDownSV.UserUp();   // channel 1 is the top
    EXPECT_EQ(f.overviews->RemainingSpaceChannel(), 1);
}

TEST(DiskSpaceView, ShowsTheServersFiguresAtTheChosenRates) {
    OverviewFixture f(2, "[General_Settings]\r\nRemaining_Space_Offset_2=10\r\n");
    f.sim->options().disk_free_megabits = 10000;      // 00 00 27 10
    f.sim->options().disk_capacity_megabits = 40000;  // 00 00 9C 40
    f.sim->Channel(1)->ClearReceived();
    frmHDSpace2* v = f.OpenDiskSpace();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(f.overviews->RemainingSpaceViewOpen(1));
    // Its title tells it from the time view, as the menu entry does.
    EXPECT_EQ(v->lblFORM.Caption(), "Remaining Space (Data)");
    EXPECT_EQ(v->Caption(), "Remaining Space (Data)");
    ASSERT_EQ(v->cmbA.ListCount(), 26);
    EXPECT_EQ(v->cmbA.List(0), "10 Mbs");
    EXPECT_EQ(v->cmbA.List(2), "25 Mbs");
    EXPECT_EQ(v->cmbA.List(25), "250 Mbs");
    EXPECT_EQ(v->cmbA.Text(), "50 Mbs");
    EXPECT_EQ(v->cmbB.Text(), "100 Mbs");
    f.t.Advance(50);
    const auto asked = f.Arrivals(1, kSpaceRequest);
    ASSERT_EQ(asked.size(), 1u) << "one request at the load";
    EXPECT_EQ(asked[0].tag, kDiskSpaceRequestTag);
    EXPECT_EQ(v->lblPercent.Caption(), "75% Used");
    EXPECT_EQ(v->progBar.Value(), 75);
    EXPECT_EQ(v->lblUsed.Caption(), " 30000 Megabits");
    EXPECT_EQ(v->lblFree.Caption(), " 10000 Megabits");
    EXPECT_EQ(v->lblCapacity.Caption(), " 40000 Megabits");
    // 10000 / 50 = 200 s: the station's clock text shows the whole seconds strictly below.
    EXPECT_EQ(v->lblA.Caption(), "00:03:19:00");
    EXPECT_EQ(v->lblB.Caption(), "00:01:30:00");   // 10000 / (100 + 10) s

    // Choosing a rate asks at once; the figures follow the answer.
    v->cmbA.UserSelect(3);   // 30 Mbs
    f.t.Advance(50);
    EXPECT_EQ(f.Arrivals(1, kSpaceRequest).size(), 2u);
    EXPECT_EQ(v->lblA.Caption(), "00:05:33:00");   // 333.3 s
    v->cmbB.UserSelect(25);  // 250 Mbs
    f.t.Advance(50);
    EXPECT_EQ(v->lblB.Caption(), "00:00:38:00");   // 10000 / 260 s

    // A server that reports no capacity leaves every figure as it was.
    f.sim->options().disk_capacity_megabits = 0;
    f.t.Advance(3000);
    EXPECT_GE(f.Arrivals(1, kSpaceRequest).size(), 4u);
    EXPECT_EQ(v->lblPercent.Caption(), "75% Used");
    EXPECT_EQ(v->lblA.Caption(), "00:05:33:00");
}

TEST(DiskSpaceView, RateBStartsAt220OnAPellamStation) {
    OverviewFixture f(1, "[General_Settings]\r\nPellam=1\r\n");
    frmHDSpace2* v = f.OpenDiskSpace();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->cmbA.Text(), "50 Mbs");
    EXPECT_EQ(v->cmbB.Text(), "220 Mbs");
}

TEST(DiskSpaceView, AChannelChangeBlanksTheFiguresAndALateAnswerOfTheOldChannelIsNotShown) {
    OverviewFixture f(3);
    frmHDSpace2* v = f.OpenDiskSpace();
    ASSERT_NE(v, nullptr);
    f.t.Advance(500);
    ASSERT_EQ(v->lblPercent.Caption(), "75% Used");
    // Channel 1's server is slow to answer the next request; meanwhile the operator goes to 3,
    // whose server does not answer at all.
    f.sim->Channel(1)->SetAnswerDelay(300);
    f.sim->options().disk_free_megabits = 20000;
    f.sim->Channel(3)->GoSilent();
    f.t.Advance(2600);   // the 3 s tick has asked channel 1
    v->UpDownSV.UserDown();
    v->UpDownSV.UserDown();
    EXPECT_EQ(f.overviews->RemainingSpaceChannel(), 3);
    EXPECT_EQ(v->lblSV.Caption(), "SV-3");
    for (auto* l : {&v->lblA, &v->lblB, &v->lblUsed, &v->lblFree, &v->lblCapacity, &v->lblPercent})
        EXPECT_EQ(l->Caption(), "") << l->Name();
    EXPECT_EQ(v->progBar.Value(), 0);
    f.t.Advance(1000);
    const ChannelReadings* one = f.t.st->decoders().Readings(1);
    ASSERT_TRUE(one && one->Space);
    EXPECT_EQ(one->Space->free_megabits, 20000u) << "channel 1's late answer came";
    EXPECT_EQ(v->lblPercent.Caption(), "") << "channel 1's late answer stays off channel 3's view";
    EXPECT_FALSE(f.Arrivals(3, kSpaceRequest).empty());
}

// A rate chosen asks at once and leaves the 3 s round as it runs: the next tick still comes 3 s
// after the last one, not 3 s after the choice.
TEST(DiskSpaceView, ARateChoiceAsksAtOnceAndKeepsTheRoundsTime) {
    OverviewFixture f(1);
    frmHDSpace2* v = f.OpenDiskSpace();
    ASSERT_NE(v, nullptr);
    f.t.Advance(2000);
    f.sim->Channel(1)->ClearReceived();
    v->cmbA.UserSelect(3);   // 30 Mbs, 2 s after the load
    f.t.Advance(1500);       // the round's tick is due 3 s after the load
    ASSERT_EQ(f.Arrivals(1, kSpaceRequest).size(), 2u) << "the choice's request and the round's";
    f.t.Advance(3000);
    EXPECT_EQ(f.Arrivals(1, kSpaceRequest).size(), 3u);
    v->cmbB.UserSelect(0);
    f.t.Advance(1000);
    EXPECT_EQ(f.Arrivals(1, kSpaceRequest).size(), 4u);
}

TEST(RemainingSpaceViews, BothViewsFollowTheChannelEitherChooses) {
    OverviewFixture f(6);
    frmHDSpace* time = f.OpenRemainingTime();
    frmHDSpace2* space = f.OpenDiskSpace();
    ASSERT_NE(time, nullptr);
    ASSERT_NE(space, nullptr);
    f.t.Advance(500);
    for (int n = 1; n <= 6; ++n) f.sim->Channel(n)->ClearReceived();
    f.sim->options().record_hours_left = 55;
    space->UpDownSV.SetValue(5);
    EXPECT_EQ(f.overviews->RemainingSpaceChannel(), 5);
    // The time view polls channel 5 now and names it.
    EXPECT_EQ(time->lblSV.Caption(), "SV-5");
    EXPECT_EQ(time->UpDownSV.Value(), 5);
    f.t.Advance(50);
    EXPECT_EQ(time->lblSPACE.Caption(), "55:00:00;00");
    f.t.Advance(3000);
    EXPECT_FALSE(f.Arrivals(5, kTimeRequest).empty());
    EXPECT_FALSE(f.Arrivals(5, kSpaceRequest).empty());
    EXPECT_TRUE(f.Arrivals(1, kSpaceRequest).empty());
    EXPECT_TRUE(f.Arrivals(1, kTimeRequest).empty());
}

TEST(RemainingSpaceViews, CloseFromTheExitBoxAndReopenOnTheLastChannel) {
    OverviewFixture f(3);
    frmHDSpace* v = f.OpenRemainingTime();
    ASSERT_NE(v, nullptr);
    v->UpDownSV.UserDown();
    v->UpDownSV.UserDown();
    ASSERT_EQ(f.overviews->RemainingSpaceChannel(), 3);
    v->imgEXIT.Click();
    f.t.Advance(1);
    EXPECT_FALSE(f.overviews->RemainingSpaceViewOpen(0));
    for (int n = 1; n <= 3; ++n) f.sim->Channel(n)->ClearReceived();
    f.t.Advance(6500);
    EXPECT_TRUE(f.Arrivals(3, kTimeRequest).empty()) << "no requests from a closed view";

    frmHDSpace2* space = f.OpenDiskSpace();
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->lblSV.Caption(), "SV-3");
    EXPECT_EQ(space->UpDownSV.Value(), 3);
    space->imgEXIT.Click();
    f.t.Advance(1);
    EXPECT_FALSE(f.overviews->RemainingSpaceViewOpen(1));
    frmHDSpace* again = f.OpenRemainingTime();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->lblSV.Caption(), "SV-3");
    EXPECT_EQ(again->lblSPACE.Caption(), "");
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// A screen layout opens each overview window at its saved place with its own size, reports it
// for the next save while it is open, and closes it when the layout says so.
TEST(OverviewLayouts, RestoreOpensAtTheSavedPlaceAndReportsTheOpenFlag) {
    OverviewFixture f(2);
    const ViewKindId kinds[] = {ViewKindId::OverallServerView, ViewKindId::RemSpaceView, ViewKindId::RemSpaceTwoView};
    for (ViewKindId kind : kinds) {
        SCOPED_TRACE(ViewTitle(kind));
        const LayoutView where{&f.t.st->view_registry().Kind(kind), 0, ""};
        ScreenLayoutEntry e;
        e.Open = true;
        e.Left = 6000;
        e.Top = 1200;
        e.Width = 100;    // the views keep their own size
        e.Height = 100;
        f.views().RestoreView(where, e);
        f.t.Advance(50);
        ASSERT_TRUE(f.views().IsOpen(kind));
        ViewForm* w = f.views().Window(kind);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Left(), 6000);
        EXPECT_EQ(w->Top(), 1200);
        EXPECT_GT(w->Width(), 3000);
        const ViewPlacement p = f.views().ReportView(kind, 0);
        EXPECT_TRUE(p.open);
        EXPECT_EQ(p.left, 6000);
        e.Open = false;
        f.views().RestoreView(where, e);
        f.t.Advance(1);
        EXPECT_FALSE(f.views().IsOpen(kind));
        EXPECT_FALSE(f.views().ReportView(kind, 0).open);
    }
    EXPECT_FALSE(f.overviews->OverallServerViewOpen());
    EXPECT_FALSE(f.overviews->RemainingSpaceViewOpen(0));
    EXPECT_FALSE(f.overviews->RemainingSpaceViewOpen(1));
}

}  // namespace
}  // namespace qvx
