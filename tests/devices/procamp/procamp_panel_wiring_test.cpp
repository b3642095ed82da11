// The processing-amplifier panel's wiring: its keys, knob, faders, link boxes, pills, size
// buttons, close box and title raised as the front end raises them (tests/support/
// front_end_events.h), each reaching the unit on the simulator or the window.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/devices/procamp/procamp_fixture.h"
#include "tests/support/front_end_events.h"

using namespace qvx;
using namespace procamp_test;
using qvx_test::FrontClick;
using qvx_test::FrontDblClick;

namespace {

// A point on the knob at an angle (degrees clockwise from up).
void KnobAt(frmPROC& p, double degrees) {
    const double a = degrees * 3.141592653589793 / 180;
    p.KNOB.UserMouseMove(platform::kLeftButton, 0, static_cast<int>(p.KNOB.Width() / 2.0 + 500 * std::sin(a)),
                         static_cast<int>(p.KNOB.Height() / 2.0 - 500 * std::cos(a)));
}

// The gain writes the unit received (three-byte payloads 0x72..0x75, 0x01, value).
std::vector<std::string> GainWrites(const ProcStation& s) {
    std::vector<std::string> v;
    for (const auto& r : s.sim.Received())
        if (r.payload.size() == 3 && static_cast<uint8_t>(r.payload[1]) == 0x01) v.push_back(r.payload);
    return v;
}

// Two quick presses are two presses: the front end raises the second as a double click, and the
// key still sends its message once per release; a second quick press on the knob starts its turn
// afresh, so its first position sends nothing.
TEST(ProcPanelWiring, AQuickSecondPressOnAKeyOrTheKnobIsAPressToo) {
    {
        ProcStation s;
        frmPROC& p = s.OpenPanel();
        s.Advance(100);
        s.sim.ClearReceived();
        FrontDblClick(p.imgBUT(17));
        s.Advance(100);
        EXPECT_EQ(s.FrontPanelMessages().size(), 2u);
    }
    ProcStation s;
    frmPROC& p = s.OpenPanel();
    s.Advance(100);
    FrontClick(p.imgBUT(17));   // chroma
    p.KNOB.UserMouseDown(platform::kLeftButton, 0, 30, 30);
    KnobAt(p, 0);
    KnobAt(p, 90);
    p.KNOB.UserMouseClickRelease(platform::kLeftButton, 0, 30, 30);
    s.Advance(100);
    const int turned = s.sim.Setting(0x23);
    p.KNOB.DblClick();
    KnobAt(p, 0);
    s.Advance(100);
    EXPECT_EQ(s.sim.Setting(0x23), turned) << "the new turn starts where it is pressed";
    KnobAt(p, 18);
    s.Advance(100);
    EXPECT_EQ(s.sim.Setting(0x23), turned + 1);
    p.KNOB.UserMouseUp(platform::kLeftButton, 0, 30, 30);
}

TEST(ProcPanelWiring, EachControlEventReachesItsAction) {
    struct Row {
        const char* event;
        std::function<void(ProcStation&, frmPROC&)> raise;
        std::function<void(ProcStation&, frmPROC&)> check;
    };
    const std::vector<Row> rows = {
        {"a key clicked: its message at the release",
         [](ProcStation&, frmPROC& p) { FrontClick(p.imgBUT(17)); },
         [](ProcStation& s, frmPROC&) {
             ASSERT_EQ(s.FrontPanelMessages().size(), 1u);
             EXPECT_EQ(s.sim.Selected(), 0x23) << "the unit adjusts chroma";
         }},
        {"a key held 2 s: the held message, none at the release",
         [](ProcStation& s, frmPROC& p) {
             p.imgBUT(8).UserMouseDown(platform::kLeftButton, 0, 30, 30);
             s.Advance(2100);
             p.imgBUT(8).UserMouseClickRelease(platform::kLeftButton, 0, 30, 30);
         },
         [](ProcStation& s, frmPROC&) {
             const std::vector<std::string> m = s.FrontPanelMessages();
             ASSERT_EQ(m.size(), 1u);
             EXPECT_EQ(static_cast<uint8_t>(m[0][3]), 0x01) << "held 2 s";
         }},
        {"the knob turned one step clockwise",
         [](ProcStation&, frmPROC& p) {
             FrontClick(p.imgBUT(17));   // chroma
             p.KNOB.UserMouseDown(platform::kLeftButton, 0, 30, 30);
             KnobAt(p, 0);
             KnobAt(p, 18);
         },
         [](ProcStation& s, frmPROC& p) {
             EXPECT_EQ(s.sim.Setting(0x23), 129);
             EXPECT_EQ(p.KnobPicture(), 2);
         }},
        {"the knob let go with the left button stands upright",
         [](ProcStation&, frmPROC& p) {
             p.KNOB.UserMouseDown(platform::kLeftButton, 0, 30, 30);
             KnobAt(p, 90);
             p.KNOB.UserMouseUp(platform::kLeftButton, 0, 30, 30);
         },
         [](ProcStation&, frmPROC& p) { EXPECT_EQ(p.KnobPicture(), 1); }},
        {"the knob let go with the right button presses Enter",
         [](ProcStation&, frmPROC& p) {
             p.KNOB.UserMouseDown(platform::kRightButton, 0, 30, 30);
             p.KNOB.UserMouseUp(platform::kRightButton, 0, 30, 30);
         },
         [](ProcStation& s, frmPROC&) {
             const std::vector<std::string> m = s.FrontPanelMessages();
             ASSERT_EQ(m.size(), 1u);
             EXPECT_EQ(static_cast<uint8_t>(m[0][9]), 0x01) << "k7: Enter";
         }},
        {"a fader dragged",
         [](ProcStation& s, frmPROC& p) {
             s.Advance(3000);   // the read-back put the fader at 0 dB
             s.sim.ClearReceived();
             p.imgFADER(2).UserMouseDown(platform::kLeftButton, 0, 60, 30);
             p.imgFADER(2).UserMouseMove(platform::kLeftButton, 0, 60 - 600, 30);
         },
         [](ProcStation& s, frmPROC& p) {
             EXPECT_EQ(p.imgFADER(2).Left(), 1800);
             EXPECT_EQ(GainWrites(s), std::vector<std::string>{Bytes({0x73, 0x01, 108})});
         }},
        {"two link boxes ticked: a fader takes the other along",
         [](ProcStation& s, frmPROC& p) {
             s.Advance(3000);
             FrontClick(p.chkFADER(1));
             FrontClick(p.chkFADER(3));
             s.sim.ClearReceived();
             p.imgFADER(3).UserMouseDown(platform::kLeftButton, 0, 60, 30);
             p.imgFADER(3).UserMouseMove(platform::kLeftButton, 0, 60 - 600, 30);
         },
         [](ProcStation& s, frmPROC& p) {
             EXPECT_EQ(p.imgFADER(1).Left(), 1800);
             EXPECT_EQ(GainWrites(s), (std::vector<std::string>{Bytes({0x72, 0x01, 108}), Bytes({0x74, 0x01, 108})}));
         }},
        {"a pill's caption clicked", [](ProcStation&, frmPROC& p) {
             FrontClick(p.imgSIZE);   // the pills show on the tall panel
             FrontClick(p.lblPROCPill(4));
         },
         [](ProcStation&, frmPROC& p) { EXPECT_EQ(p.Unit(), 4); }},
        {"a pill's picture double-clicked: the unit on the short panel",
         [](ProcStation&, frmPROC& p) {
             FrontClick(p.imgSIZE);
             FrontDblClick(p.imgPROCPill(5));
         },
         [](ProcStation&, frmPROC& p) {
             EXPECT_EQ(p.Unit(), 5);
             EXPECT_EQ(p.Height(), 1860);
         }},
        {"the height button", [](ProcStation&, frmPROC& p) { FrontClick(p.imgSIZE); },
         [](ProcStation&, frmPROC& p) { EXPECT_EQ(p.Height(), 3195); }},
        {"the width button", [](ProcStation&, frmPROC& p) { FrontClick(p.imgSize2); },
         [](ProcStation&, frmPROC& p) { EXPECT_EQ(p.Width(), 4900); }},
        {"the close box", [](ProcStation&, frmPROC& p) { FrontClick(p.imgEXIT); },
         [](ProcStation& s, frmPROC&) { EXPECT_EQ(s.procs->ProcPanelUnit(), 0); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        ProcStation s;
        frmPROC& p = s.OpenPanel();
        s.Advance(200);
        s.sim.ClearReceived();
        r.raise(s, p);
        s.Advance(300);
        r.check(s, p);
    }
}


// A key held, a knob step waiting for its tick and a fader set waiting for its tick were made on
// the unit shown then: when a pill moves the panel to another unit before they go, that unit is
// sent none of them (unit 2 has no address; unit 1, moved to, is the simulator).
TEST(ProcPanelWiring, WhatWasWorkedOnOneUnitDoesNotReachTheUnitThePanelMovesTo) {
    struct Row {
        const char* gesture;
        std::function<void(ProcStation&, frmPROC&)> begin;   // on unit 2
        std::function<void(ProcStation&, frmPROC&)> end;     // on unit 1
    };
    const std::vector<Row> rows = {
        {"a key pressed, released after the move",
         [](ProcStation&, frmPROC& p) { p.imgBUT(17).UserMouseDown(platform::kLeftButton, 0, 30, 30); },
         [](ProcStation&, frmPROC& p) { p.imgBUT(17).UserMouseClickRelease(platform::kLeftButton, 0, 30, 30); }},
        {"a key held past both holds after the move",
         [](ProcStation&, frmPROC& p) { p.imgBUT(8).UserMouseDown(platform::kLeftButton, 0, 30, 30); },
         [](ProcStation& s, frmPROC& p) {
             s.Advance(5100);
             p.imgBUT(8).UserMouseClickRelease(platform::kLeftButton, 0, 30, 30);
         }},
        {"a knob step",
         [](ProcStation&, frmPROC& p) {
             p.KNOB.UserMouseDown(platform::kLeftButton, 0, 30, 30);
             KnobAt(p, 0);
             KnobAt(p, 18);
         },
         [](ProcStation&, frmPROC&) {}},
        {"a fader dragged",
         [](ProcStation&, frmPROC& p) {
             p.imgFADER(2).UserMouseDown(platform::kLeftButton, 0, 60, 30);
             p.imgFADER(2).UserMouseMove(platform::kLeftButton, 0, 60 + 600, 30);
         },
         [](ProcStation&, frmPROC&) {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.gesture);
        ProcStation s;
        frmPROC& p = s.OpenPanel();
        FrontClick(p.imgSIZE);   // the pills show on the tall panel
        FrontClick(p.lblPROCPill(2));
        ASSERT_EQ(p.Unit(), 2);
        s.Advance(3000);
        s.sim.ClearReceived();
        r.begin(s, p);
        FrontClick(p.lblPROCPill(1));
        ASSERT_EQ(p.Unit(), 1);
        r.end(s, p);
        s.Advance(300);
        EXPECT_TRUE(s.FrontPanelMessages().empty()) << "unit 1 was sent a key or knob message worked on unit 2";
        EXPECT_TRUE(GainWrites(s).empty()) << "unit 1 was sent the gains dragged on unit 2";
    }
}

}  // namespace

namespace {

// Steps the clock until the unit has been asked for a fader's gain (72..75 10); false if never.
bool UntilGainRead(ProcStation& s, int fader) {
    const std::string read = ProcReadPayload(ProcFaderParameter(fader));
    for (int ms = 0; ms < 4000; ++ms) {
        const auto& got = s.sim.Received();
        if (!got.empty() && got.back().payload == read) return true;
        s.Advance(1);
    }
    return false;
}

}  // namespace

// The read-back's answer to a read asked before a drag tells where the fader stood before it: the
// knob stays where the operator put it, and the unit, set from the drag, keeps it there.
TEST(ProcPanelWiring, AGainReadAskedBeforeADragDoesNotPutTheFaderBack) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "fader 1 linked with fader 2, read while 2 is dragged" : "fader 1 alone");
        ProcStation s;
        frmPROC& p = s.OpenPanel();
        FrontClick(p.imgSIZE);   // the faders show on the tall panel
        s.Advance(3500);
        ASSERT_EQ(p.imgFADER(1).Left(), 2400);
        if (linked) {
            FrontClick(p.chkFADER(1));
            FrontClick(p.chkFADER(2));
        }
        s.sim.AnswerAfter(40);   // slower than a drag step, quicker than the resends
        s.sim.ClearReceived();
        ASSERT_TRUE(UntilGainRead(s, 1));
        const int dragged = linked ? 2 : 1;
        p.imgFADER(dragged).UserMouseDown(platform::kLeftButton, 0, 60, 30);
        p.imgFADER(dragged).UserMouseMove(platform::kLeftButton, 0, 60 + 300, 30);
        ASSERT_EQ(p.imgFADER(1).Left(), 2700);
        s.Advance(60);   // the read's answer is in; the dragged gain goes at 100 ms
        EXPECT_EQ(p.imgFADER(1).Left(), 2700) << "the answer to a read asked before the drag put the fader back";
        s.Advance(200);
        EXPECT_EQ(p.imgFADER(1).Left(), 2700);
        EXPECT_EQ(s.sim.Setting(0x72), 138);
        s.Advance(3500);
        EXPECT_EQ(p.imgFADER(1).Left(), 2700);
        // A gain changed at the unit afterwards still reaches the fader.
        s.sim.SetSetting(0x72, 108);
        s.Advance(3500);
        EXPECT_EQ(p.imgFADER(1).Left(), 1800);
    }
}
