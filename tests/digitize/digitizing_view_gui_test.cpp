// The digitizing view on screen (Qt's offscreen platform): idle with a list of rows, and running
// (the ID prepared, the deck cueing), each saved as a screenshot for a person to look at; every
// caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "gui/application.h"
#include "gui/qt_convert.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/digitize/digitize_station.h"
#include "tests/support/gui_test_support.h"

namespace digitize_test {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

// A digitizing view on deck 3 on screen (Qt's offscreen platform unless one is set), its next
// ID SPOT100.
struct ViewOnScreen {
    bool offscreen = [] {
        qvx_test::UseOffscreenUnlessSet();
        return true;
    }();
    DigitizeStation s;
    qvx_test::GuiArgs args{"digitizing_view_gui_test"};
    gui::GuiSession session{args.argc, args.argv, s.t.loop, s.t.desktop};
    qvx::frmVTRDIG* w = s.OpenOn(3);
    ViewOnScreen() { s.dig->DigitizeNextID[1] = "SPOT100"; }
    // A row between the marks, as the hidden key box's space adds it.
    void AddRow(const char* mark_in, const char* mark_out) {
        w->lblMarkIn.SetCaption(mark_in);
        w->lblMarkOut.SetCaption(mark_out);
        int key = ' ';
        w->HiddenKeyPress(key);
    }
};

TEST(DigitizingViewGui, IdleWithRowsAndRunning) {
    ViewOnScreen v;
    DigitizeStation& s = v.s;
    gui::GuiSession& session = v.session;
    qvx::frmVTRDIG* w = v.w;
    ASSERT_NE(w, nullptr);
    const char* marks[][2] = {{"10:00:10;00", "10:00:40;00"}, {"10:01:00;00", "10:01:30;00"},
                              {"10:02:00;00", "10:02:15;00"}};
    for (const auto& m : marks) v.AddRow(m[0], m[1]);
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
    ViewOnScreen v;
    qvx::frmVTRDIG* w = v.w;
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

// Typing after a click on a cell goes into that cell, as it does in the real window: the click
// leaves the keyboard with the grid (the window beneath never hears of it and never hands the
// keys to the hidden key box), and the keys land where the window's focus is.
TEST(DigitizingViewGui, AClickedCellTakesWhatIsTyped) {
    ViewOnScreen v;
    qvx::frmVTRDIG* w = v.w;
    ASSERT_NE(w, nullptr);
    v.AddRow("10:00:10;00", "10:00:40;00");   // row 1: SPOT101
    Settle();
    const std::string mark_in = w->lblMarkIn.Caption();
    gui::Renderer& r = v.session.renderer();
    QWidget* win = r.WindowOf(*w);
    QWidget* grid = r.WidgetOf(w->list.Grid);
    ASSERT_NE(win, nullptr);
    ASSERT_NE(grid, nullptr);
    const platform::Grid& g = w->list.Grid;
    struct Row { int col; const char* typed; const char* want; };
    const Row rows[] = {
        {qvx::seg_col::kId, "zm9", "ZM9"},                       // a press replaces the ID, the next keys append
        {qvx::seg_col::kDescription, "midday", "midday"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        int x = 2, y = 2 + gui::Px(g.RowHeight(0)) + gui::Px(g.RowHeight(1)) / 2;
        for (int c = 0; c < row.col; ++c) x += gui::Px(g.ColWidth(c));
        x += gui::Px(g.ColWidth(row.col)) / 2;
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        Settle();
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.Col(), row.col);
        ASSERT_EQ(win->focusWidget(), grid) << "the clicked grid keeps the keyboard";
        QTest::keyClicks(win->focusWidget(), row.typed);
        Settle();
        std::string cell = w->list.Cell(1, row.col);
        if (row.col == qvx::seg_col::kId)   // upper-casing IDs is a setting
            for (char& c : cell) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(cell, row.want);
    }
    EXPECT_EQ(w->lblMarkIn.Caption(), mark_in) << "the hidden key box's mark shortcut never ran";
    EXPECT_EQ(w->list.DataRows(), 1) << "the hidden key box's add-row shortcut never ran";
    w->list.Grid.SetFocus();
    Settle();
    SaveScreenshotImage(win, "digitizing_view_typed_row.png");
}

}  // namespace
}  // namespace digitize_test
