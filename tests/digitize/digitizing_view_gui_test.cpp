// The digitizing view on screen (Qt's offscreen platform): idle with a list of rows, and running
// (the ID prepared, the deck cueing), each saved as a screenshot for a person to look at; every
// caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/digitize/digitize_station.h"
#include "tests/support/gui_test_support.h"

namespace digitize_test {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

TEST(DigitizingViewGui, IdleWithRowsAndRunning) {
    qvx_test::UseOffscreenUnlessSet();
    DigitizeStation s;
    qvx_test::GuiArgs args("digitizing_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, s.t.loop, s.t.desktop);
    qvx::frmVTRDIG* w = s.OpenOn(3);
    ASSERT_NE(w, nullptr);
    s.dig->DigitizeNextID[1] = "SPOT100";
    const char* marks[][2] = {{"10:00:10;00", "10:00:40;00"}, {"10:01:00;00", "10:01:30;00"},
                              {"10:02:00;00", "10:02:15;00"}};
    for (const auto& m : marks) {
        w->lblMarkIn.SetCaption(m[0]);
        w->lblMarkOut.SetCaption(m[1]);
        int key = ' ';
        w->HiddenKeyPress(key);
    }
    w->lblDes.SetCaption("Evening news promo");
    w->lblID.SetCaption("SPOT103");
    w->list.Grid.SetTopRow(1);
    w->list.SyncChecks();
    s.Menu(*w, 1);
    s.Menu(*w, 3);   // the Mark page
    s.t.Advance(600);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* win = r.WindowOf(*w);
    ASSERT_NE(win, nullptr);
    const auto overflows = gui::FindTextOverflows(r, *w);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*w, overflows);
    SaveScreenshotImage(win, "digitizing_view_idle.png");

    s.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    s.Pill(*w, 1);
    s.t.Advance(2000);
    Settle();
    EXPECT_EQ(w->lblVTRPill(1).Caption(), "Stop All");
    const auto running_overflows = gui::FindTextOverflows(r, *w);
    EXPECT_TRUE(running_overflows.empty()) << gui::Describe(*w, running_overflows);
    SaveScreenshotImage(win, "digitizing_view_running.png");
    s.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    s.Pill(*w, 1);
}

// The grid's pop-up on screen: the item chosen in the real menu runs (Add Blank adds a row).
TEST(DigitizingViewGui, ThePopUpsChoiceRuns) {
    qvx_test::UseOffscreenUnlessSet();
    DigitizeStation s;
    qvx_test::GuiArgs args("digitizing_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, s.t.loop, s.t.desktop);
    qvx::frmVTRDIG* w = s.OpenOn(3);
    ASSERT_NE(w, nullptr);
    Settle();
    ASSERT_EQ(w->list.Grid.Rows(), 2);
    bool chose = false;
    QTimer::singleShot(50, [&chose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty()) return;
        menu->setActiveAction(menu->actions()[0]);   // "Add Blank"
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
        chose = true;
    });
    w->list.Grid.UserMouseDown(platform::kRightButton, 0, 100, 300);
    ASSERT_TRUE(chose) << "the pop-up was shown";
    EXPECT_EQ(w->list.Grid.Rows(), 3) << "Add Blank ran";
}

}  // namespace
}  // namespace digitize_test
