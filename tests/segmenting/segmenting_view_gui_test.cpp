// The segmenting view on screen (Qt's offscreen platform): a one-minute clip split into four
// virtual sub-clips, then the channel gone silent and the view's warning blinking, saved as
// screenshots for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <QWidget>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/segmenting/segmenting_station.h"
#include "tests/support/gui_test_support.h"

namespace qvx {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

TEST(SegmentingViewGui, ASplitListAndTheWarning) {
    qvx_test::UseOffscreenUnlessSet();
    SegFixture f;
    qvx_test::GuiArgs args("segmenting_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Menu(*w, 4);   // Split
    f.Menu(*w, 3);   // 15 s
    ASSERT_EQ(w->list.Grid.Rows(), 5);
    w->lblMarkIn.SetCaption("10:00:15;00");
    w->lblMarkOut.SetCaption("10:00:30;00");
    f.t.Advance(600);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* win = r.WindowOf(*w);
    ASSERT_NE(win, nullptr);
    const auto overflows = gui::FindTextOverflows(r, *w);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*w, overflows);
    SaveScreenshotImage(win, "segmenting_view_split.png");

    // The server stops answering: the view blinks "NO COMMUNICATION".
    f.sim->Channel(1)->GoSilent();
    for (int ms = 0; ms < 20000 && !(w->lblWARNING.Visible() && w->lblWARNING.Caption() == "NO COMMUNICATION"); ms += 100)
        f.t.Advance(100);
    ASSERT_TRUE(w->lblWARNING.Visible());
    EXPECT_EQ(w->lblWARNING.Caption(), "NO COMMUNICATION");
    Settle();
    const auto warning_overflows = gui::FindTextOverflows(r, *w);
    EXPECT_TRUE(warning_overflows.empty()) << gui::Describe(*w, warning_overflows);
    SaveScreenshotImage(win, "segmenting_view_warning.png");
    // Half a second later it is off, then on again.
    f.t.Advance(500);
    EXPECT_FALSE(w->lblWARNING.Visible());
    f.t.Advance(500);
    EXPECT_TRUE(w->lblWARNING.Visible());
}

}  // namespace
}  // namespace qvx
