// The channel panel in a station on the manual clock against the video-server simulator: it opens
// bound to a channel, follows the channel's status, time code and loaded clip live, keeps the
// twelve-slot rules, pages its pills, switches channels by pill and combo, sizes itself, blinks
// its warning for a silent channel and draws its progress bar.
#include <gtest/gtest.h>

#include "channel_views/transport_painting.h"
#include "panels/panel_marks.h"
#include "tests/panels/panel_fixture.h"

namespace qvx {
namespace {

namespace bp = button_picture;

std::string PanelTimecode(frmSRV& p) {
    return p.lblTC(1).Caption() + p.lblTC(2).Caption() + p.lblTC(3).Caption() + p.lblTC(4).Caption();
}

TEST(ChannelPanel, OpensFromTheMenuBoundToChannelOneAndAsksForItsClip) {
    PanelFixture f;
    f.sim->Channel(1)->ClearReceived();
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Started());
    EXPECT_EQ(p->Slot(), 1);
    EXPECT_EQ(p->Channel(), 1);
    EXPECT_EQ(f.link().WindowChannel[1], 1);
    EXPECT_EQ(p->lblFORM.Caption(), "SV-1");
    EXPECT_EQ(p->cmbCH.ListCount(), 96);
    EXPECT_EQ(p->cmbCH.ListIndex(), 0);
    EXPECT_EQ(p->cmbCH.List(95), "SV-96");
    EXPECT_EQ(p->Page(), 1);
    EXPECT_EQ(p->PillPicture(1), kPicturePillLit);
    for (int k = 2; k <= 8; ++k) EXPECT_EQ(p->PillPicture(k), kPicturePillUnlit) << k;
    EXPECT_EQ(p->lblSVPill(8).Caption(), "SV-8");
    EXPECT_EQ(p->lblMenu(0).Caption(), "Main Menu");
    EXPECT_EQ(p->lblMenu(6).Caption(), "Trim");
    EXPECT_EQ(p->Height(), kPanelCompact);
    EXPECT_EQ(p->SizeMode(), PanelSizeMode::Compact);
    f.t.Advance(1000);
    bool asked = false;
    for (const std::string& block : f.sim->Channel(1)->ReceivedBlocks())
        if (block.rfind(std::string("\xC0\x50", 2), 0) == 0) asked = true;
    EXPECT_TRUE(asked) << "the panel asks the channel for its loaded clip";
}

TEST(ChannelPanel, ShowsTheChannelsTransportAndRunningTimecodeLive) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.t.Advance(1000);
    EXPECT_FALSE(p->lblWARNING.Visible());
    EXPECT_EQ(p->Picture(ViewControl::btStop, 0), bp::kStopOn);

    f.Transport(1, "\x20\x01");
    EXPECT_EQ(p->Picture(ViewControl::btPlay, 0), bp::kPlayOn);
    EXPECT_EQ(p->Picture(ViewControl::btStop, 0), bp::kStopOff);
    EXPECT_EQ(p->transport.shBT(11).FillColor(), platform::Rgb(40, 220, 70)) << "the play button's ring is lit";
    const std::string before = PanelTimecode(*p);
    f.t.Advance(1000);
    const std::string after = PanelTimecode(*p);
    EXPECT_EQ(after.size(), 11u);
    EXPECT_NE(before, after) << "the time code runs while the channel plays";

    f.Transport(1, "\x20\x02");
    EXPECT_EQ(p->Picture(ViewControl::btRec, 0), bp::kRecordOn);
    EXPECT_EQ(p->transport.shBT(4).FillColor(), platform::Rgb(235, 30, 30));
    // A recording without a planned duration fills the bar.
    f.t.Advance(400);
    EXPECT_EQ(p->LitProgressSegments(), 90);

    f.Transport(1, "\x20\x00");
    EXPECT_EQ(p->Picture(ViewControl::btStop, 0), bp::kStopOn);
    EXPECT_EQ(p->Picture(ViewControl::btRec, 0), bp::kRecordOff);
}

TEST(ChannelPanel, ShowsTheLoadedClip) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.sim->Channel(1)->LoadId(Id8("NEWS01"));
    for (int i = 0; i < 100 && p->lblID.Caption() != "NEWS01"; ++i) f.t.Advance(100);
    EXPECT_EQ(p->lblID.Caption(), "NEWS01");
    for (int i = 0; i < 50 && p->lblDes.Caption().empty(); ++i) f.t.Advance(100);
    EXPECT_NE(p->lblDes.Caption().find("Evening news"), std::string::npos);
    EXPECT_EQ(p->lblSom.Caption().size(), 11u);
}

TEST(ChannelPanel, TwelvePanelsAtMostAndAClosedSlotIsReusedOnChannelOne) {
    PanelFixture f;
    std::vector<frmSRV*> open;
    for (int n = 1; n <= 12; ++n) {
        frmSRV* p = f.Open();
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(p->Slot(), n);
        open.push_back(p);
    }
    EXPECT_EQ(f.views().OpenNewView(ViewKindId::ServerView), 0) << "a thirteenth panel does not open";
    // Panel 5 goes to channel 2, then closes: the next panel takes slot 5 and starts on channel 1.
    open[4]->Pill_Click(2);
    EXPECT_EQ(f.link().WindowChannel[5], 2);
    open[4]->Unload();
    f.t.Advance(10);
    EXPECT_FALSE(f.views().IsOpen(ViewKindId::ServerView, 5));
    EXPECT_EQ(f.link().WindowChannel[5], 0);
    frmSRV* again = f.Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Slot(), 5);
    EXPECT_EQ(again->Channel(), 1);
}

TEST(ChannelPanel, TwoPanelsOnOneChannelSwitchAndCloseApart) {
    PanelFixture f;
    frmSRV* a = f.Open();
    frmSRV* b = f.Open();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Channel(), 1);
    EXPECT_EQ(b->Channel(), 1);
    b->Pill_Click(2);
    EXPECT_EQ(a->Channel(), 1);
    EXPECT_EQ(b->Channel(), 2);
    EXPECT_EQ(b->lblFORM.Caption(), "SV-2");
    b->Pill_Click(1);
    b->Unload();
    f.t.Advance(10);
    EXPECT_EQ(a->Channel(), 1);
    f.Transport(1, "\x20\x01");
    EXPECT_EQ(a->Picture(ViewControl::btPlay, 0), bp::kPlayOn);
}

TEST(ChannelPanel, PillPagesOverlapByFourChannels) {
    struct Case { int page, channel, lit; };
    for (const Case& c : {Case{1, 8, 8}, Case{1, 9, 0}, Case{2, 9, 5}, Case{23, 89, 1}, Case{23, 96, 8}, Case{23, 88, 0}})
        EXPECT_EQ(LitPill(c.page, c.channel), c.lit) << "page " << c.page << " channel " << c.channel;

    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    p->SetPage(23);
    EXPECT_EQ(p->lblSVPill(1).Caption(), "SV-89");
    EXPECT_EQ(p->lblSVPill(8).Caption(), "SV-96");
    p->SetPage(2);
    p->Pill_Click(5);
    EXPECT_EQ(p->Channel(), 9);
    EXPECT_EQ(p->PillPicture(5), kPicturePillLit);
    EXPECT_EQ(p->cmbCH.ListIndex(), 8);
    // The page control's up arrow moves toward page 1 (the control shows at the pills size).
    p->imgSIZE_Click(2);
    p->udPAGE.UserUp();
    EXPECT_EQ(p->Page(), 1);
    EXPECT_EQ(p->PillPicture(5), kPicturePillUnlit);
    p->udPAGE.UserDown();
    EXPECT_EQ(p->Page(), 2);
}

TEST(ChannelPanel, TheComboSwitchesChannelKeepingThePageAndASilentChannelBlinksItsWarning) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.t.Advance(1000);
    p->cmbCH.UserSelect(49);
    EXPECT_EQ(p->Channel(), 50);
    EXPECT_EQ(f.link().WindowChannel[1], 50);
    EXPECT_EQ(p->Page(), 1);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(p->PillPicture(k), kPicturePillUnlit) << k;
    EXPECT_EQ(p->lblFORM.Caption(), "SV-50");
    // Channel 50 has no server: the warning blinks half a second on, half a second off.
    bool seen_on = false, seen_off_after_on = false;
    for (int i = 0; i < 6; ++i) {
        f.t.Advance(500);
        if (p->lblWARNING.Visible()) seen_on = true;
        else if (seen_on) seen_off_after_on = true;
    }
    EXPECT_TRUE(seen_on);
    EXPECT_TRUE(seen_off_after_on);
    EXPECT_EQ(p->lblWARNING.Caption(), "NO COMMUNICATION");
    // Back on the answering channel the warning goes at the next tick and stays away.
    p->cmbCH.UserSelect(0);
    f.t.Advance(1100);
    EXPECT_FALSE(p->lblWARNING.Visible());
}

TEST(ChannelPanel, AChannelThatGoesSilentShowsItsButtonsIdleOnce) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.Transport(1, "\x20\x01");
    EXPECT_EQ(p->Picture(ViewControl::btPlay, 0), bp::kPlayOn);
    f.sim->Channel(1)->GoSilent();
    for (int i = 0; i < 200 && f.link().Channel(1)->ChannelOnline; ++i) f.t.Advance(100);
    ASSERT_FALSE(f.link().Channel(1)->ChannelOnline);
    f.t.Advance(600);
    EXPECT_EQ(p->Picture(ViewControl::btPlay, 0), bp::kPlayOff);
    EXPECT_EQ(p->Picture(ViewControl::btStop, 0), bp::kStopOff);
    f.sim->Channel(1)->GoSilent(false);
    for (int i = 0; i < 200 && !f.link().Channel(1)->ChannelOnline; ++i) f.t.Advance(100);
    f.t.Advance(1000);
    EXPECT_EQ(p->Picture(ViewControl::btPlay, 0), bp::kPlayOn) << "the next status reply fills the state again";
    EXPECT_FALSE(p->lblWARNING.Visible());
}

TEST(ChannelPanel, SizesAndSizeButtons) {
    struct Mode { int height; PanelSizeMode mode; };
    for (const Mode& m : {Mode{4300, PanelSizeMode::Compact}, Mode{5299, PanelSizeMode::Compact}, Mode{5300, PanelSizeMode::Pills},
                          Mode{5700, PanelSizeMode::Pills}, Mode{5701, PanelSizeMode::Full}, Mode{10080, PanelSizeMode::Full}})
        EXPECT_EQ(PanelSizeModeOf(m.height), m.mode) << m.height;

    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    struct Press { int from, button, to; };
    for (const Press& c : {Press{5600, 2, 4300}, Press{10080, 2, 5600}, Press{5600, 1, 10080}, Press{10080, 1, 4300}, Press{4300, 2, 5600},
                           Press{4300, 1, 10080}}) {
        p->Move(p->Left(), p->Top(), p->Width(), c.from);
        p->imgSIZE_Click(c.button);
        EXPECT_EQ(p->Height(), c.to) << "button " << c.button << " from " << c.from;
    }
    p->Move(p->Left(), p->Top(), p->Width(), kPanelPills);
    EXPECT_TRUE(p->imgSVPill(1).Visible());
    EXPECT_TRUE(p->lineSplit.Visible());
    EXPECT_FALSE(p->txtCUE.Visible());
    EXPECT_EQ(p->SizePicture(1), kPictureSizeSmaller);
    EXPECT_EQ(p->SizePicture(2), kPictureSizeLarger);
    p->Move(p->Left(), p->Top(), p->Width(), kPanelFull);
    EXPECT_FALSE(p->imgSVPill(1).Visible());
    EXPECT_TRUE(p->txtCUE.Visible());
    EXPECT_EQ(p->SizePicture(1), kPictureSizeLarger);
    EXPECT_EQ(p->SizePicture(2), kPictureSizeSmaller);
    // A pill's double click picks the channel and shortens the panel.
    p->Move(p->Left(), p->Top(), p->Width(), kPanelPills);
    p->Pill_DblClick(2);
    EXPECT_EQ(p->Channel(), 2);
    EXPECT_EQ(p->Height(), kPanelCompact);
    EXPECT_FALSE(p->lineSplit.Visible());
    EXPECT_EQ(p->Width(), kPanelWidth) << "the panel never changes its width";
}

TEST(ChannelPanel, CueSpinnersStepWithoutWrappingMidnight) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    struct Step { const char* from; int spinner; bool up; const char* to; };
    for (const Step& s : {Step{"23:30:00;00", 0, true, "00:00:00;00"}, Step{"00:00:00;10", 2, false, "00:00:00;00"},
                          Step{"00:00:00;00", 1, true, "00:01:00;00"}, Step{"00:00:59;29", 3, true, "00:01:00;00"}}) {
        p->txtCUE.SetText(s.from);
        p->UpDownSV_Step(s.spinner, s.up);
        EXPECT_EQ(p->txtCUE.Text(), s.to) << s.from;
    }
}

TEST(ChannelPanel, CountdownWithoutScheduledEventsStaysCyanAndTheTitleTellsTheNextEvent) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4; ++i) {
        f.t.Advance(500);
        EXPECT_EQ(p->lblNext.Caption(), "--:--:--:--");
        EXPECT_EQ(p->lblNext.ForeColor(), kCountdownCyan);
    }
    EXPECT_EQ(p->lblFORM.ToolTipText().rfind("Next Event Today =", 0), 0u);
}

TEST(ChannelPanel, NewChannelLabelsShowAtTheNextProgressTick) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.t.st->settings().channels.ChannelLabel[1] = "Main Out";
    p->ChannelLabelsChanged();   // as the server settings tell the open views after a save
    f.t.Advance(450);
    EXPECT_EQ(p->lblFORM.Caption(), "Main Out");
    EXPECT_EQ(p->cmbCH.List(0), "Main Out");
    EXPECT_EQ(p->cmbCH.ListIndex(), 0);
    EXPECT_EQ(p->Channel(), 1) << "relabelling keeps the channel";
}

// Counts the drawing the progress bar is told of.
struct DrawingCount : platform::ControlObserver {
    int changes = 0;
    void ControlChanged(platform::Control&, const platform::Change& change) override {
        changes += change.prop == platform::Prop::Drawing ? 1 : 0;
    }
    void ControlDestroyed(platform::Control&) override {}
};

// The progress tick draws the bar again only when a segment more or less is lit: a channel that
// stands still costs no drawing, a recording lights the bar once.
TEST(ChannelPanel, TheProgressBarIsDrawnOnlyWhenItChanges) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.t.Advance(1000);
    ASSERT_EQ(p->picPROG.Drawing().size(), 90u);
    DrawingCount count;
    p->picPROG.AddObserver(&count);
    f.t.Advance(4000);
    EXPECT_EQ(count.changes, 0) << "nothing new to draw";
    f.Transport(1, "\x20\x02");
    f.t.Advance(400);
    EXPECT_EQ(p->LitProgressSegments(), 90);
    const int lit = count.changes;
    EXPECT_GT(lit, 0);
    f.t.Advance(2000);
    EXPECT_EQ(count.changes, lit) << "the bar stays full";
    p->picPROG.RemoveObserver(&count);
}

// The meter is drawn again only when what it shows changes: a channel whose levels stand still
// costs no drawing at its level replies, a level that moves is drawn at its next reply.
TEST(ChannelPanel, TheMeterIsDrawnOnlyWhenItChanges) {
    PanelFixture f;
    f.sim->Channel(1)->SetAudioLevel(1, 20000);
    f.sim->Channel(1)->SetAudioLevel(2, 9000);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.t.Advance(2000);
    ASSERT_FALSE(p->picMeter.Drawing().empty());
    DrawingCount count;
    p->picMeter.AddObserver(&count);
    f.t.Advance(4000);
    EXPECT_EQ(count.changes, 0) << "the same levels, nothing new to draw";
    const std::vector<platform::DrawOp> still = p->picMeter.Drawing();
    f.sim->Channel(1)->SetAudioLevel(1, 40000);
    f.t.Advance(500);
    EXPECT_GT(count.changes, 0);
    EXPECT_NE(p->picMeter.Drawing(), still);
    p->picMeter.RemoveObserver(&count);
}

// Panels opened at different moments refresh in one wake-up: their progress and warning timers
// tick on the same milliseconds, every 400 and 500 ms as before.
TEST(ChannelPanel, PanelsOpenedApartRefreshInTheSameWakeUp) {
    PanelFixture f;
    frmSRV* a = f.Open();
    f.t.Advance(130);
    frmSRV* b = f.Open();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(a->timeProg.NextTickMs(), b->timeProg.NextTickMs());
        EXPECT_EQ(a->timeWARNING.NextTickMs(), b->timeWARNING.NextTickMs());
        EXPECT_EQ(a->marks().timeSubDuration.NextTickMs(), b->marks().timeSubDuration.NextTickMs());
        const int64_t prog = a->timeProg.NextTickMs();
        f.t.Advance(400);
        EXPECT_EQ(a->timeProg.NextTickMs(), prog + 400) << "still every 400 ms";
        f.t.Advance(137);
    }
}

}  // namespace
}  // namespace qvx

// A screen layout that opens a channel panel gives it the size it saved (an older saved size as
// today's), not the compact height the panel's own opening picks.
namespace qvx {

TEST(ChannelPanelLayout, ARestoreOpensThePanelAtTheSavedSize) {
    struct Row { int saved_height, saved_width, height, width; };
    const Row rows[] = {{kPanelPills, kPanelWidth, kPanelPills, kPanelWidth},
                        {5340, 7410, kPanelPills, kPanelWidth},
                        {kPanelFull, kPanelWidth, kPanelFull, kPanelWidth}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.saved_height);
        PanelFixture f;
        station_test::WriteFile(f.t.home / "SCREEN.INI",
                                "[User_1_SV_View_2]\r\nOpen=1\r\nLeft=300\r\nTop=450\r\nHeight=" +
                                    std::to_string(r.saved_height) + "\r\nWidth=" + std::to_string(r.saved_width) +
                                    "\r\nChannel=2\r\n");
        f.t.w().menuUserLoad.Click();
        f.t.Advance(60);
        ASSERT_TRUE(f.views().IsOpen(ViewKindId::ServerView, 2));
        const frmSRV* p = f.panels->Panel(2);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(f.views().Selection(ViewKindId::ServerView, 2), 2);
        EXPECT_EQ(p->Left(), 300);
        EXPECT_EQ(p->Height(), r.height);
        EXPECT_EQ(p->Width(), r.width);
    }
}

}  // namespace qvx
