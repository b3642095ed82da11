// The converter panel's wiring: its keys (the key pictures and the captions lying on them), the
// knob, the pills, the size buttons and the close box raised as the front end raises them
// (tests/support/front_end_events.h), each reaching the unit on the simulator or the window.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "devices/converter/converter_protocol.h"
#include "tests/devices/converter/converter_fixture.h"
#include "tests/support/front_end_events.h"

using namespace qvx;
using namespace converter_test;
using qvx_test::FrontClick;
using qvx_test::FrontDblClick;

namespace {

void KnobAt(frmKV2& p, double degrees) {
    const double a = degrees * 3.141592653589793 / 180;
    p.KNOB.UserMouseMove(platform::kLeftButton, 0, static_cast<int>(p.KNOB.Width() / 2.0 + 500 * std::sin(a)),
                         static_cast<int>(p.KNOB.Height() / 2.0 - 500 * std::cos(a)));
}

TEST(ConverterPanelWiring, EachControlEventReachesItsAction) {
    struct Row {
        const char* event;
        std::function<void(ConverterStation&, frmKV2&)> raise;
        std::function<void(ConverterStation&, frmKV2&)> check;
    };
    const auto sends = [](std::vector<std::string> want) {
        return [want](ConverterStation& s, frmKV2&) { EXPECT_EQ(s.Payloads(), want); };
    };
    const std::vector<Row> rows = {
        {"a key's picture clicked", [](ConverterStation&, frmKV2& p) { FrontClick(p.imgBUT(2)); },
         sends({Kv2KeyPayload(2, KeyHold::Press)})},
        {"a key's caption clicked", [](ConverterStation&, frmKV2& p) { FrontClick(p.lblBUT(2)); },
         sends({Kv2KeyPayload(2, KeyHold::Press)})},
        {"a key's upper caption clicked", [](ConverterStation&, frmKV2& p) { FrontClick(p.lblRedBUT(10)); },
         sends({Kv2KeyPayload(10, KeyHold::Press)})},
        {"a key held 3 s", [](ConverterStation& s, frmKV2& p) {
             p.imgBUT(9).UserMouseDown(platform::kLeftButton, 0, 30, 30);
             s.Advance(3000);
             p.imgBUT(9).UserMouseClickRelease(platform::kLeftButton, 0, 30, 30);
         },
         sends({Kv2KeyPayload(9, KeyHold::Held2s)})},
        {"the knob turned to the right", [](ConverterStation&, frmKV2& p) {
             p.KNOB.UserMouseDown(platform::kLeftButton, 0, 30, 30);
             for (int deg = 0; deg <= 90; deg += 10) KnobAt(p, deg);
         },
         [](ConverterStation& s, frmKV2& p) {
             EXPECT_EQ(p.KnobPicture(), 6);
             EXPECT_EQ(s.Payloads(), std::vector<std::string>{FrontPanelKnobPayload(1)});
         }},
        {"the knob let go with the right button presses Enter", [](ConverterStation&, frmKV2& p) {
             p.KNOB.UserMouseDown(platform::kRightButton, 0, 30, 30);
             p.KNOB.UserMouseUp(platform::kRightButton, 0, 30, 30);
         },
         sends({Kv2KeyPayload(1, KeyHold::Press)})},
        {"the knob let go with the left button stands upright", [](ConverterStation&, frmKV2& p) {
             p.KNOB.UserMouseDown(platform::kLeftButton, 0, 30, 30);
             KnobAt(p, 90);
             p.KNOB.UserMouseUp(platform::kLeftButton, 0, 30, 30);
         },
         [](ConverterStation&, frmKV2& p) { EXPECT_EQ(p.KnobPicture(), 1); }},
        {"a pill's caption clicked", [](ConverterStation&, frmKV2& p) {
             FrontClick(p.imgSIZE);   // the pills show on the tall panel
             FrontClick(p.lblKV2Pill(3));
         },
         [](ConverterStation& s, frmKV2&) { EXPECT_EQ(s.kv2s->KV2PanelUnit(), 3); }},
        {"a pill's picture double-clicked: the unit on the short panel", [](ConverterStation&, frmKV2& p) {
             FrontClick(p.imgSIZE);
             FrontDblClick(p.imgKV2Pill(4));
         },
         [](ConverterStation& s, frmKV2& p) {
             EXPECT_EQ(s.kv2s->KV2PanelUnit(), 4);
             EXPECT_EQ(p.Height(), 2040);
         }},
        {"the height button", [](ConverterStation&, frmKV2& p) { FrontClick(p.imgSIZE); },
         [](ConverterStation&, frmKV2& p) { EXPECT_EQ(p.Height(), 3720); }},
        {"the width button", [](ConverterStation&, frmKV2& p) { FrontClick(p.imgSize2); },
         [](ConverterStation&, frmKV2& p) { EXPECT_EQ(p.Width(), 4125); }},
        {"the close box", [](ConverterStation&, frmKV2& p) { FrontClick(p.imgEXIT); },
         [](ConverterStation& s, frmKV2&) { EXPECT_EQ(s.kv2s->KV2PanelUnit(), 0); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        ConverterStation s;
        frmKV2& p = s.OpenPanel();
        s.Advance(100);
        s.sim.ClearReceived();
        r.raise(s, p);
        s.Advance(100);
        r.check(s, p);
    }
}


// A key held and a knob step waiting for its tick were made on the unit shown then: when a pill
// moves the panel to another unit before they go, that unit is sent neither (unit 2 has no
// address; unit 1, moved to, is the simulator).
TEST(ConverterPanelWiring, WhatWasWorkedOnOneUnitDoesNotReachTheUnitThePanelMovesTo) {
    struct Row {
        const char* gesture;
        std::function<void(ConverterStation&, frmKV2&)> begin;   // on unit 2
        std::function<void(ConverterStation&, frmKV2&)> end;     // on unit 1
    };
    const std::vector<Row> rows = {
        {"a key pressed, released after the move",
         [](ConverterStation&, frmKV2& p) { p.imgBUT(2).UserMouseDown(platform::kLeftButton, 0, 30, 30); },
         [](ConverterStation&, frmKV2& p) { p.imgBUT(2).UserMouseClickRelease(platform::kLeftButton, 0, 30, 30); }},
        {"a key held past both holds after the move",
         [](ConverterStation&, frmKV2& p) { p.imgBUT(9).UserMouseDown(platform::kLeftButton, 0, 30, 30); },
         [](ConverterStation& s, frmKV2& p) {
             s.Advance(5100);
             p.imgBUT(9).UserMouseClickRelease(platform::kLeftButton, 0, 30, 30);
         }},
        {"a knob step",
         [](ConverterStation&, frmKV2& p) {
             p.KNOB.UserMouseDown(platform::kLeftButton, 0, 30, 30);
             KnobAt(p, 0);
             KnobAt(p, 18);
         },
         [](ConverterStation&, frmKV2&) {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.gesture);
        ConverterStation s;
        frmKV2& p = s.OpenPanel();
        FrontClick(p.imgSIZE);   // the pills show on the tall panel
        FrontClick(p.lblKV2Pill(2));
        ASSERT_EQ(s.kv2s->KV2PanelUnit(), 2);
        s.Advance(100);
        s.sim.ClearReceived();
        r.begin(s, p);
        FrontClick(p.lblKV2Pill(1));
        ASSERT_EQ(s.kv2s->KV2PanelUnit(), 1);
        r.end(s, p);
        s.Advance(300);
        EXPECT_TRUE(s.Payloads().empty()) << "unit 1 was sent a key or knob frame worked on unit 2";
    }
}

// The knob through the front end's mouse events: a drag with another button than the left turns
// nothing and its release pushes the knob; a turn across the top from position 20 to 1 is one
// step clockwise, and a jump of exactly ten positions one step anticlockwise.
TEST(ConverterPanelWiring, TheKnobTurnsOnlyWithTheLeftButtonAndTakesTheShorterWayRound) {
    ConverterStation s;
    frmKV2& p = s.OpenPanel();
    s.Advance(100);
    s.sim.ClearReceived();
    const auto at = [&p](double degrees, int button) {
        const double a = degrees * 3.141592653589793 / 180;
        p.KNOB.UserMouseMove(button, 0, static_cast<int>(p.KNOB.Width() / 2.0 + 300 * std::sin(a)),
                             static_cast<int>(p.KNOB.Height() / 2.0 - 300 * std::cos(a)));
    };

    p.KNOB.UserMouseDown(platform::kRightButton, 0, 30, 30);
    at(90, platform::kRightButton);
    at(180, platform::kRightButton);
    s.Advance(100);
    EXPECT_EQ(p.KnobPicture(), 1);
    EXPECT_TRUE(s.Payloads().empty());
    p.KNOB.UserMouseUp(platform::kRightButton, 0, 30, 30);
    s.Advance(100);
    EXPECT_EQ(s.Payloads(), std::vector<std::string>{Kv2KeyPayload(1, KeyHold::Press)});
    EXPECT_EQ(p.KnobPicture(), 1);

    s.sim.ClearReceived();
    p.KNOB.UserMouseDown(platform::kLeftButton, 0, 30, 30);
    at(342, platform::kLeftButton);   // position 20
    at(0, platform::kLeftButton);     // position 1
    s.Advance(100);
    EXPECT_EQ(s.Payloads(), std::vector<std::string>{FrontPanelKnobPayload(1)});
    s.sim.ClearReceived();
    at(180, platform::kLeftButton);   // position 11
    s.Advance(100);
    EXPECT_EQ(s.Payloads(), std::vector<std::string>{FrontPanelKnobPayload(-1)});
    p.KNOB.UserMouseUp(platform::kLeftButton, 0, 30, 30);
    EXPECT_EQ(p.KnobPicture(), 1);
}

// The width button on the tall wide panel narrows and shortens it and hides the height button;
// widened again the panel stays short.
TEST(ConverterPanelWiring, TheWidthButtonNarrowsTheTallPanelShort) {
    ConverterStation s;
    frmKV2& p = s.OpenPanel();
    FrontClick(p.imgSIZE);
    ASSERT_EQ(p.Height(), kKv2TallHeight);
    FrontClick(p.imgSize2);
    EXPECT_EQ(p.Width(), kKv2NarrowWidth);
    EXPECT_EQ(p.Height(), kKv2ShortHeight);
    EXPECT_FALSE(p.imgSIZE.Visible());
    FrontClick(p.imgSize2);
    EXPECT_EQ(p.Width(), kKv2WideWidth);
    EXPECT_EQ(p.Height(), kKv2ShortHeight);
    EXPECT_TRUE(p.imgSIZE.Visible());
}

// Two quick presses are two presses: the front end raises the second as a double click, and the
// key still goes to the unit once per release (the picture, its captions, with either button); the
// second press on the knob starts its turn afresh as the first did.
TEST(ConverterPanelWiring, AQuickSecondPressOnAKeyOrTheKnobIsAPressToo) {
    const std::vector<std::pair<const char*, std::function<platform::Control&(frmKV2&)>>> keys = {
        {"key picture", [](frmKV2& p) -> platform::Control& { return p.imgBUT(2); }},
        {"key caption", [](frmKV2& p) -> platform::Control& { return p.lblBUT(2); }},
        {"upper caption", [](frmKV2& p) -> platform::Control& { return p.lblRedBUT(10); }},
    };
    for (const auto& [what, control] : keys) {
        SCOPED_TRACE(what);
        ConverterStation s;
        frmKV2& p = s.OpenPanel();
        s.Advance(100);
        s.sim.ClearReceived();
        const int key = std::string(what) == "upper caption" ? 10 : 2;
        qvx_test::FrontDblClick(control(p));
        s.Advance(100);
        EXPECT_EQ(s.Payloads(), std::vector<std::string>(2, Kv2KeyPayload(key, KeyHold::Press)));
        // With the right button: the second press raises the double click as well.
        s.sim.ClearReceived();
        control(p).UserMouseDown(platform::kRightButton, 0, 30, 30);
        control(p).UserMouseUp(platform::kRightButton, 0, 30, 30);
        control(p).DblClick();
        control(p).UserMouseUp(platform::kRightButton, 0, 30, 30);
        s.Advance(100);
        EXPECT_EQ(s.Payloads(), std::vector<std::string>(2, Kv2KeyPayload(key, KeyHold::Press)));
    }

    // The knob: a turn to the right and let go, then pressed again at once and turned on from the
    // top: the new turn starts where it is pressed, so its first position sends nothing.
    ConverterStation s;
    frmKV2& p = s.OpenPanel();
    s.Advance(100);
    p.KNOB.UserMouseDown(platform::kLeftButton, 0, 30, 30);
    KnobAt(p, 0);
    KnobAt(p, 90);
    p.KNOB.UserMouseClickRelease(platform::kLeftButton, 0, 30, 30);
    s.Advance(100);
    s.sim.ClearReceived();
    p.KNOB.DblClick();
    KnobAt(p, 0);
    s.Advance(100);
    EXPECT_TRUE(s.Payloads().empty());
    KnobAt(p, 18);
    s.Advance(100);
    EXPECT_EQ(s.Payloads(), std::vector<std::string>{FrontPanelKnobPayload(1)});
    p.KNOB.UserMouseUp(platform::kLeftButton, 0, 30, 30);
}

}  // namespace
