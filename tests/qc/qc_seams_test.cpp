// What the QC view asks of its neighbours and how it follows its channels, seen from outside: the
// next-event countdowns and the channel panels' knob and hand-over reached through the station's
// roles (a stand-in player is heard as the real one is).
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "channel_views/channel_menu.h"
#include "panels/channel_panel_shares.h"
#include "panels/channel_panels.h"
#include "panels/panel_knob.h"
#include "qc/qc_view.h"
#include "qc/qc_views.h"
#include "station/station.h"
#include "station/station_roles.h"
#include "tests/qc/qc_fixture.h"

namespace qvx {
namespace {

// The EventBase store's countdowns, as a test sets them.
struct Countdowns : NextEventCountdowns {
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
    f.t.st->roles().Register<NextEventCountdowns>(countdowns);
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
        v->ShowQCMenuPage(2);
        v->RunQCMenuCommand(4);
        EXPECT_TRUE(panels->menu().HandOver.SpotInfoFromChannel);
    }
    {
        Shares shares;   // a stand-in: the view turns its knob and hands over there
        QcFixture f;
        f.t.st->roles().Register<ChannelPanelShares>(shares);
        EXPECT_EQ(&f.qc->knob_shared(), &shares.knob);
        frmQC* v = f.Open();
        f.LoadOn(0, "LONG1");
        v->ShowQCMenuPage(2);
        v->RunQCMenuCommand(4);
        EXPECT_TRUE(shares.hand_over.SpotInfoFromChannel);
        shares.knob.KnobLastAngle = 0;
        v->Knob_MouseUp(platform::kLeftButton);   // the release rests the shared knob
        EXPECT_EQ(shares.knob.KnobLastAngle, 180);
    }
}

}  // namespace
}  // namespace qvx
