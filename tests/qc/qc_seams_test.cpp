// What the QC view asks of its neighbours and how it follows its channels, seen from outside: the
// next-event countdowns and the channel panels' knob and hand-over reached through the station's
// roles (a stand-in player is heard as the real one is); the picon marks, the title and the
// progress bar drawn on the channels' changes, not on a later tick; the watchdog's count kept in
// the view's own state, never in the link's.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "channel_views/channel_menu.h"
#include "panels/channel_panel_shares.h"
#include "panels/channel_panels.h"
#include "panels/panel_knob.h"
#include "qc/qc_view.h"
#include "qc/qc_views.h"
#include "server_link/channel_state.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "station/station_roles.h"
#include "tests/qc/qc_fixture.h"

namespace qvx {
namespace {

// The EventBase store's countdowns, as a test sets them.
struct Countdowns : ChannelNextCountdowns {
    std::array<std::string, 97> text{};
    const std::string& ChannelNextCountdown(int channel) const override { return text[static_cast<size_t>(channel)]; }
};

// The channel panels' shares, as a test holds them.
struct Shares : ChannelPanelShares {
    KnobShared knob;
    ChannelMenuHandOver hand_over;
    KnobShared& SharedKnob() override { return knob; }
    ChannelMenuHandOver& MenuHandOver() override { return hand_over; }
};

TEST(QcRoles, PiconsShowTheCountdownsOfWhoeverKeepsThem) {
    Countdowns countdowns;   // outlives the station that holds it
    countdowns.text[1] = "01:30:00;00";
    countdowns.text[2] = "00:59:00;00";
    QcFixture f;
    f.t.st->roles().Register<ChannelNextCountdowns>(countdowns);
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.t.Advance(5);
    struct Row { int picon; const char* caption; bool transparent; };
    const Row rows[] = {
        {1, "Next 01:30:00;00", false},   // under the yellow hours (2)
        {2, "Next 00:59:00;00", false},   // under the red hours (1)
        {3, "Next --:--:--:--", true},    // nothing kept for the channel
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.picon);
        EXPECT_EQ(v->Picon(r.picon).lblPiconEB.Caption(), r.caption);
        EXPECT_EQ(v->Picon(r.picon).lblPiconEB.Transparent(), r.transparent);
    }
    EXPECT_EQ(v->Picon(1).lblPiconEB.BackColor(), kQcPiconYellow);
    EXPECT_EQ(v->Picon(2).lblPiconEB.BackColor(), kQcPiconRed);
    // Three seconds on, the row reads the countdowns again.
    countdowns.text[1] = "00:10:00;00";
    f.t.Advance(3000);
    EXPECT_EQ(v->Picon(1).lblPiconEB.Caption(), "Next 00:10:00;00");
    EXPECT_EQ(v->Picon(1).lblPiconEB.BackColor(), kQcPiconRed);
}

TEST(QcRoles, TheKnobTurnsWithTheChannelPanelsAndInfoHandsOverThroughTheirMenu) {
    {
        QcFixture f;   // the station's own channel panels play the role
        ChannelPanels* panels = f.t.st->FindSubsystem<ChannelPanels>();
        ASSERT_NE(panels, nullptr);
        EXPECT_EQ(&f.qc->knob_shared(), &panels->knob_shared());
        frmQC* v = f.Open();
        f.LoadOn(0, "LONG1");
        v->panel.ShowQCMenuPage(2);
        v->panel.RunQCMenuCommand(4);
        EXPECT_TRUE(panels->menu().HandOver.SpotInfoFromChannel);
    }
    {
        Shares shares;   // a stand-in: the view turns its knob and hands over there
        QcFixture f;
        f.t.st->roles().Register<ChannelPanelShares>(shares);
        EXPECT_EQ(&f.qc->knob_shared(), &shares.knob);
        frmQC* v = f.Open();
        f.LoadOn(0, "LONG1");
        v->panel.ShowQCMenuPage(2);
        v->panel.RunQCMenuCommand(4);
        EXPECT_TRUE(shares.hand_over.SpotInfoFromChannel);
        shares.knob.KnobLastAngle = 0;
        v->panel.Knob_MouseUp(platform::kLeftButton);   // the release rests the shared knob
        EXPECT_EQ(shares.knob.KnobLastAngle, 180);
    }
}

// --- Drawn on the channels' changes ----------------------------------------------------------------

TEST(QcFollows, ThePiconMarkFollowsTheLoadsWithoutWaitingForTheWatchdog) {
    QcFixture f;
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    v->timeMain.SetEnabled(false);   // no watchdog tick: what changes, changes on the notices
    f.LoadOn(1, "LONG1", 100);
    f.LoadOn(2, "TEN1", 100);
    f.LoadOn(0, "LONG1");
    EXPECT_EQ(v->Picon(1).lblPiconSV.BackColor(), kQcPiconYellow);
    EXPECT_EQ(v->Picon(2).lblPiconSV.BackColor(), kQcPiconGrey);
    // The picon's channel takes the QC channel's other clip: the mark moves with it.
    f.LoadOn(0, "TEN1");
    EXPECT_EQ(v->Picon(1).lblPiconSV.BackColor(), kQcPiconGrey);
    EXPECT_EQ(v->Picon(2).lblPiconSV.BackColor(), kQcPiconYellow);
}

// A channel falls silent (the picon's, or the QC channel) while its clip is marked and the QC
// channel records: the mark and, for the QC channel, the progress bar are taken back. With the
// view's own timers stopped, only the link's change on falling silent can do it.
void ExpectSilenceTakesBack(bool view_timers) {
    struct Row { int silent; bool qc; };
    const Row rows[] = {{1, false}, {0, true}};   // the picon's channel; the QC channel
    for (const Row& r : rows) {
        SCOPED_TRACE(r.silent);
        QcFixture f;
        frmQC* v = f.Open();
        ASSERT_NE(v, nullptr);
        f.LoadOn(1, "LONG1", 100);
        f.LoadOn(0, "LONG1");
        f.link().SendChannelCommand(0, B({0x20, 0x02}), 0, false);   // records, no duration: a full bar
        f.t.Advance(1500);
        ASSERT_EQ(v->Picon(1).lblPiconSV.BackColor(), kQcPiconYellow);
        ASSERT_EQ(v->panel.LitProgressSegments(), 90);
        if (!view_timers) {
            v->timeMain.SetEnabled(false);
            v->panel.timeWARNING.SetEnabled(false);
        }
        f.sim->Channel(r.silent)->GoSilent(true);
        f.t.Advance(8000);
        ASSERT_FALSE(f.link().Channel(r.silent)->ChannelOnline);
        if (view_timers) f.t.Advance(500);
        EXPECT_EQ(v->Picon(1).lblPiconSV.BackColor(), kQcPiconGrey);
        EXPECT_EQ(v->panel.LitProgressSegments(), r.qc ? 0 : 90);
    }
}

TEST(QcFollows, SilenceTakesTheMarksAndTheProgressBack) { ExpectSilenceTakesBack(true); }

// No tick of the view's own takes anything back: the link's change on falling silent does.
TEST(QcFollows, SilenceIsDrawnOnTheLinksChangeNotOnATick) { ExpectSilenceTakesBack(false); }

TEST(QcFollows, SavedSettingsRetitleAtOnce) {
    QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "SV_Key_Lock=1\r\n");
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.t.Advance(1000);
    f.t.st->settings().channels.ChannelLabel[0] = "QC-A";
    f.t.st->settings().channels.ChannelKeyLock[0] = false;
    v->ChannelLabelsChanged();
    EXPECT_EQ(v->lblFORM.Caption(), "QC QC-A");
    EXPECT_EQ(v->panel.shKey.FillColor(), platform::Rgb(192, 192, 192));
}

TEST(QcFollows, TheWatchdogCountsInTheViewAndLeavesTheLinksStateAlone) {
    QcFixture f;
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.sim->Channel(5)->LoadId(Id8("LONG1"));
    f.link().SendChannelCommand(5, B({0x20, 0x02}), 0, false);
    f.t.Advance(2000);
    ASSERT_TRUE(f.link().ChannelStates(5)->Recording);
    f.sim->Channel(5)->FreezeTimecode(true);
    f.t.Advance(1000);
    v->timeMain.SetEnabled(false);
    const ChannelState before = *f.link().ChannelStates(5);
    const int16_t count = f.qc->PiconFrozenCount[5];
    v->timeMain_Timer();
    v->timeMain_Timer();
    EXPECT_EQ(*f.link().ChannelStates(5), before);
    EXPECT_EQ(f.qc->PiconFrozenCount[5], count + 2);
}

}  // namespace
}  // namespace qvx
