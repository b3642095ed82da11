// A channel panel opens a segmenting view on its own channel with its marks: the view starts there
// whatever the view windows held before, with one row counted on from the channel's clip.
#include <gtest/gtest.h>

#include "channel_views/channel_menu_roles.h"
#include "segmenting/segmenting.h"
#include "segmenting/segmenting_view.h"
#include "station/view_windows.h"
#include "tests/segmenting/segmenting_station.h"

namespace qvx {
namespace {

TEST(SegmentingHandOver, ThePanelsChannelAndMarksReachTheViewItOpens) {
    SegFixture f;
    // The clip on channel 13, known to the station.
    ASSERT_NE(f.Open(13), nullptr);
    f.t.st->views().handover().SegmentingStartChannel = 0;
    const SegmentingStart start{13, Timecode::FromText(VideoStandard::Ntsc, "10:00:10;00"),
                                Timecode::FromText(VideoStandard::Ntsc, "10:00:20;00")};
    f.t.st->roles().Find<SegmentingViewWindows>()->OpenSegmentingView(2, start);
    f.t.Advance(20);
    frmPgmSeg* v = f.seg->View(2);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Channel(), 13);
    EXPECT_EQ(v->lblSV.Caption(), "SV-13");
    EXPECT_EQ(v->lblMarkIn.Caption(), "10:00:10;00");
    EXPECT_EQ(v->lblMarkOut.Caption(), "10:00:20;00");
    EXPECT_EQ(v->Row(1)[1], "NEWS02");
    EXPECT_EQ(v->Row(1)[3], "10:00:10;00");
    EXPECT_EQ(v->Row(1)[4], "10:00:20;00");
    EXPECT_EQ(f.t.st->views().handover().SegmentingStartChannel, 0) << "the start is used once";
}

// Every view open: the opening is refused, and the channel it was for is not left behind for
// the next view the operator opens from the tool bar or the View menu.
TEST(SegmentingHandOver, ARefusedOpeningLeavesNoChannelForTheNextView) {
    SegFixture f;
    ViewWindows& views = f.t.st->views();
    for (int n = 1; n <= 12; ++n) ASSERT_EQ(views.OpenNewView(ViewKindId::SegmentingView), n);
    f.t.Advance(20);
    f.t.st->roles().Find<SegmentingViewWindows>()->OpenSegmentingView(0, SegmentingStart{13, {}, {}});
    EXPECT_EQ(views.handover().SegmentingStartChannel, 0);
    views.CloseView(ViewKindId::SegmentingView, 7);
    f.t.Advance(20);
    ASSERT_EQ(views.OpenNewView(ViewKindId::SegmentingView), 7);
    f.t.Advance(20);
    EXPECT_EQ(views.Selection(ViewKindId::SegmentingView, 7), 1);
}

// The view a panel opened with its marks has made NEWS02 from the loaded NEWS01; the clip's ID
// then reaches the view's ID label from the server. The next row the operator adds (the Space
// key) counts on from NEWS02: no second NEWS02, which the batch would offer to replace with the
// first.
TEST(SegmentingHandOver, TheRowAfterThePanelsRowCountsOnFromIt) {
    SegFixture f;
    frmPgmSeg* first = f.Open(1);   // NEWS01 on channel 1, known to the station
    ASSERT_NE(first, nullptr);
    first->lblSVPill(2).Click();
    f.t.Advance(300);
    ASSERT_EQ(f.seg->View(1), nullptr);
    frmPgmSeg* v = f.OpenFromPanelMarks(1);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->Row(1)[1], "NEWS02");
    for (int i = 0; i < 50 && v->lblDes.Caption().empty(); ++i) f.t.Advance(100);
    EXPECT_EQ(v->lblID.Caption(), "NEWS01");
    EXPECT_EQ(v->lblDes.Caption(), "Evening news");
    v->lblMarkIn.Show(Timecode::FromText(VideoStandard::Ntsc, "10:00:30;00"));
    v->lblMarkOut.Show(Timecode::FromText(VideoStandard::Ntsc, "10:00:40;00"));
    v->list.txtHIDE.SetFocus();
    v->list.txtHIDE.UserKey(' ', 0, ' ');
    ASSERT_EQ(v->list.DataRows(), 2);
    EXPECT_EQ(v->Row(1)[1], "NEWS02");
    EXPECT_EQ(v->Row(2)[1], "NEWS03");
}

}  // namespace
}  // namespace qvx
