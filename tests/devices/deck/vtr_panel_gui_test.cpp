// The tape-deck panel on screen (Qt's offscreen platform): playing with its time code running,
// expanded with its deck pills, and on a deck that stopped answering, each saved as a screenshot
// for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <QWidget>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/devices/deck/vtr_fixture.h"
#include "tests/support/gui_test_support.h"

namespace vtr_test {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

TEST(VtrPanelGui, PlayingExpandedAndNotResponding) {
    qvx_test::UseOffscreenUnlessSet();
    VtrStation s;
    qvx_test::GuiArgs args("vtr_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, s.t.loop, s.t.desktop);
    qvx::frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    p->btENIN_MouseUp(0);
    p->btPlay_Click();
    s.t.Advance(1000);
    const std::string first = p->TimecodeShown();
    s.t.Advance(1520);
    p->btENOUT_MouseUp(0);
    s.t.Advance(300);
    Settle();
    EXPECT_NE(p->TimecodeShown(), first) << "the time code runs";
    EXPECT_EQ(p->ButtonPicture(qvx::frmVTR::kBtPlay), qvx::vtr_picture::kPlayOn);
    EXPECT_EQ(p->ButtonPicture(qvx::frmVTR::kBtPause), qvx::vtr_picture::kPauseOff);
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(*p);
    ASSERT_NE(w, nullptr);
    const auto overflows = gui::FindTextOverflows(r, *p);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*p, overflows);
    const QImage playing = SaveScreenshotImage(w, "vtr_panel_playing.png");
    EXPECT_GT(qvx_test::CountColour(playing, QColor(40, 220, 70)), 80) << "the play button's ring is lit";

    // A shuttle turn with the knob held, expanded with the pills on page 1.
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 1500, 600);
    p->imgSIZE_Click();
    s.t.Advance(100);
    Settle();
    const auto expanded_overflows = gui::FindTextOverflows(r, *p);
    EXPECT_TRUE(expanded_overflows.empty()) << gui::Describe(*p, expanded_overflows);
    SaveScreenshotImage(w, "vtr_panel_expanded.png");
    p->Knob.UserMouseUp(platform::kLeftButton, 0, 1500, 600);

    // The deck's device server falls silent: dashes and a blinking warning.
    s.server.silent = true;
    s.t.Advance(800);
    if (!p->lblWARNING.Visible()) s.t.Advance(500);
    Settle();
    EXPECT_EQ(p->TimecodeShown(), "--:--:--;--");
    EXPECT_EQ(p->lblWARNING.Caption(), qvx::kTextNotResponding);
    EXPECT_EQ(p->ButtonPicture(qvx::frmVTR::kBtPlay), qvx::vtr_picture::kPlayOff) << "no stale transport";
    SaveScreenshotImage(w, "vtr_panel_not_responding.png");
}

// Each transport key is its tally ring with the button lying on the middle of it: a click on the
// ring above or beside the button presses the key through Qt, and the record gesture (the left
// button held there, then the right one pressed) records.
TEST(VtrPanelGui, AClickOnATransportKeysRingBesideItsButtonPressesIt) {
    using Rows = std::vector<std::string>;
    using qvx::frmVTR;
    qvx_test::UseOffscreenUnlessSet();
    VtrStation s;
    qvx_test::GuiArgs args("vtr_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, s.t.loop, s.t.desktop);
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    Settle();
    gui::Renderer& r = session.renderer();
    struct Row {
        const char* name;
        int key;
        platform::Image& button;
        const char* sent;
    };
    const Row rows[] = {
        {"PLAY", frmVTR::kBtPlay, p->btPlay, "VTR 3: 20 01 21"},
        {"F FWD", frmVTR::kBtFF, p->btFF, "VTR 3: 20 10 30"},
        {"REW", frmVTR::kBtRew, p->btRew, "VTR 3: 20 20 40"},
        {"STOP", frmVTR::kBtStop, p->btStop, "VTR 3: 20 00 20"},
        {"EJECT", frmVTR::kBtEject, p->btEject, "VTR 3: 20 0F 2F"},
    };
    // A point on the ring above its button, or (`beside`) left of it.
    const auto point_on = [&](int key, platform::Image& b, bool beside) {
        QWidget* ring = r.WidgetOf(p->shBT(key));
        QWidget* button = r.WidgetOf(b);
        EXPECT_TRUE(ring && button && ring->isVisible() && button->isVisible());
        if (!ring || !button) return std::pair<QWindow*, QPoint>{nullptr, {}};
        QWidget* top = ring->window();
        const QPoint in = beside ? QPoint(1, ring->height() / 2) : QPoint(ring->width() / 2, 1);
        const QPoint at = ring->mapTo(top, in);
        EXPECT_FALSE(button->rect().contains(button->mapFrom(top, at))) << "the point lies beside the button";
        return std::pair<QWindow*, QPoint>{top->windowHandle(), at};
    };
    for (const Row& row : rows) {
        for (const bool beside : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (beside ? " beside" : " above") + " its button");
            const auto [window, at] = point_on(row.key, row.button, beside);
            ASSERT_NE(window, nullptr);
            s.t.Advance(400);
            (void)s.server.Blocks();
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
            Settle();
            s.t.Advance(20);
            EXPECT_EQ(s.server.Blocks(), Rows{row.sent});
        }
    }
    // The record gesture on the ring.
    const auto [window, at] = point_on(frmVTR::kBtRec, p->btRec, false);
    ASSERT_NE(window, nullptr);
    s.t.Advance(400);
    (void)s.server.Blocks();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, at);
    Settle();
    QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    s.t.Advance(20);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 20 02 22"});
}

// Tab from the deck list leaves the keyboard where the panel's keys reach the deck: the page
// arrows take no keyboard, so the space bar then pauses the deck instead of turning the page.
TEST(VtrPanelGui, TheSpaceBarAfterTabPausesTheDeck) {
    qvx_test::UseOffscreenUnlessSet();
    VtrStation s;
    qvx_test::GuiArgs args("vtr_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, s.t.loop, s.t.desktop);
    qvx::frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    Settle();
    QWidget* combo = session.renderer().WidgetOf(p->cmbCH);
    ASSERT_NE(combo, nullptr);
    combo->setFocus(Qt::MouseFocusReason);
    Settle();
    ASSERT_TRUE(p->cmbCH.HasFocus());
    const int page = p->Page();
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE("Tab struck " + std::to_string(tab + 1) + " times");
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, Qt::Key_Tab);
        Settle();
        keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        s.t.Advance(400);
        (void)s.server.Blocks();
        QTest::keyClick(keys, Qt::Key_Space);
        Settle();
        s.t.Advance(20);
        EXPECT_EQ(s.server.Blocks(), std::vector<std::string>{"VTR 3: 21 13 00 34"});
        EXPECT_EQ(p->Page(), page) << "the deck pills stay on their page";
    }
}

}  // namespace
}  // namespace vtr_test
