// The segment information dialog on screen (Qt's offscreen platform unless a display is set) on a
// segmenting view's row: the short layout without tape #, store room and bin, saved as a
// screenshot for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <QWidget>

#include "digitize/digitizing.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/segmenting/segmenting_station.h"
#include "tests/support/gui_test_support.h"

namespace qvx {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

TEST(SegmentInfoDialogGui, TheShortLayout) {
    qvx_test::UseOffscreenUnlessSet();
    SegFixture f;
    Digitizing& dig = f.t.st->AddSubsystem(std::make_unique<Digitizing>());
    qvx_test::GuiArgs args("segment_info_dialog_short_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"1", "NEWS02", "10:00:00;00", "10:00:15;00"}}, {{"1", "NEWS03", "10:00:15;00", "10:00:30;00"}}});
    w->list.Grid.SetRow(2);
    w->list.Grid.SetCol(1);
    w->Grid_DblClick();
    f.t.Advance(5);
    Settle();
    frmVDINFO* d = dig.SegmentInfoWindow();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->ShortLayout());
    gui::Renderer& r = session.renderer();
    QWidget* win = r.WindowOf(*d);
    ASSERT_NE(win, nullptr);
    const auto overflows = gui::FindTextOverflows(r, *d);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*d, overflows);
    SaveScreenshotImage(win, "segment_info_dialog_segmenting.png");
    d->cmdCancel_Click();
}

}  // namespace
}  // namespace qvx
