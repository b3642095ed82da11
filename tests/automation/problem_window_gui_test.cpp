// The problem alert window on screen (Qt's offscreen platform): a record action whose channel does
// not record opens it; its text fits, it flashes red and blue, and OK closes it. The screenshot
// is saved for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/automation/automation_station.h"
#include "tests/support/gui_test_support.h"

namespace automation_test {
namespace {

TEST(ProblemWindowGui, ShowsTheProblemFlashesAndCloses) {
    qvx_test::UseOffscreenUnlessSet();
    AutomationStation t;
    t.general["Eject_Start"] = "0";
    qvx_test::GuiArgs args("automation_problem_window_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.Start();
    t.Sim(3).GoSilent();
    qvx::EventRecord e = t.ServerEvent(Seconds(8, 0, 0), 60, 3, 2, "PROMO");
    e.overall.Description = "Evening promo block";
    t.Add(e);
    t.AdvanceTo(Seconds(8, 0, 11));
    ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
    qvx::frmPROBLEM& w = *t.automation->ProblemWindows()[0];
    qvx_test::Settle();
    const std::vector<gui::TextOverflow> overflows = gui::FindTextOverflows(session.renderer(), w);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(w, overflows);
    QWidget* window = session.renderer().WindowOf(w);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    qvx_test::SaveScreenshot(window, "automation_problem_window.png");
    const platform::Color first = w.BackColor();
    t.Advance(500);
    EXPECT_NE(w.BackColor(), first);
    const int16_t out = t.st->settings().features.AlarmBoxChannel;
    EXPECT_EQ(t.st->run.AlarmBoxRequests[static_cast<size_t>(out)], 2);
    w.cmdOK.Click();
    t.Advance(10);
    qvx_test::Settle();
    EXPECT_TRUE(t.automation->ProblemWindows().empty());
    EXPECT_EQ(t.st->run.AlarmBoxRequests[static_cast<size_t>(out)], 1);
}

// The operator's mouse on the screen: a press on a problem window's text brings that window to
// the front of the others, and a click on its OK closes it.
TEST(ProblemWindowGui, APressOnTheTextActivatesTheWindowAndOkClosesIt) {
    qvx_test::UseOffscreenUnlessSet();
    AutomationStation t;
    qvx_test::GuiArgs args("automation_problem_window_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.Start();
    qvx::frmPROBLEM& first = t.automation->ShowEventProblem("First problem\rSV-1 News");
    qvx::frmPROBLEM& second = t.automation->ShowEventProblem("Second problem\rSV-2 News");
    qvx_test::Settle();
    t.Advance(10);
    ASSERT_EQ(t.desktop.ActiveForm(), &second);
    QWidget* text = session.renderer().WidgetOf(first.lblHEAD);
    ASSERT_NE(text, nullptr);
    QTest::mousePress(text, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(5, 5));
    qvx_test::Settle();
    t.Advance(10);
    EXPECT_EQ(t.desktop.ActiveForm(), &first);
    QWidget* ok = session.renderer().WidgetOf(second.cmdOK);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    qvx_test::Settle();
    t.Advance(10);
    qvx_test::Settle();
    ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
    EXPECT_EQ(t.automation->ProblemWindows()[0], &first);
}

}  // namespace
}  // namespace automation_test
