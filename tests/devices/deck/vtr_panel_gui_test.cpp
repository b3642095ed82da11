// The tape-deck panel on screen (Qt's offscreen platform): playing with its time code running,
// expanded with its deck pills, and on a deck that stopped answering, each saved as a screenshot
// for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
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

}  // namespace
}  // namespace vtr_test
