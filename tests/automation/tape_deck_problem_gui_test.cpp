// The problem window of a tape deck that did not record, on screen (Qt's offscreen platform): the
// station's automation rolls deck 3 through a scripted device server that reports the deck not
// recording. Its text fits, it blinks red and blue (the text with it), and a gang alert shows its
// own title. The screenshots are saved for a person to look at.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/automation/deck_station.h"
#include "tests/support/gui_test_support.h"

namespace deck_test {
namespace {

TEST(TapeDeckProblemGui, TheDeckThatDidNotRecordBlinksRedAndBlue) {
    qvx_test::UseOffscreenUnlessSet();
    DeckStation t;
    qvx_test::GuiArgs args("automation_tape_deck_problem_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.StartWithFakeServer();
    qvx::EventRecord e = t.VtrEvent(Seconds(8, 0, 0), 60, qvx::vtr_command::kRecord, qvx::vtr_command::kStop);
    e.overall.Description = "Weekly magazine, tape 2";
    t.Add(e);
    t.AdvanceTo(Seconds(8, 0, 6));
    ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
    qvx::frmPROBLEM& w = *t.automation->ProblemWindows()[0];
    qvx_test::Settle();
    QWidget* window = session.renderer().WindowOf(w);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const std::vector<gui::TextOverflow> overflows = gui::FindTextOverflows(session.renderer(), w);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(w, overflows);

    // The window and its text share the colour of the moment.
    const platform::Color first = w.BackColor();
    const QImage a = qvx_test::SaveScreenshotImage(
        window, first == platform::kRed ? "automation_tape_deck_problem_red.png" : "automation_tape_deck_problem_blue.png");
    t.Advance(500);
    qvx_test::Settle();
    const QImage b = qvx_test::SaveScreenshotImage(
        window, first == platform::kRed ? "automation_tape_deck_problem_blue.png" : "automation_tape_deck_problem_red.png");
    const QImage& red = first == platform::kRed ? a : b;
    const QImage& blue = first == platform::kRed ? b : a;
    EXPECT_GT(qvx_test::CountColour(red, QColor(255, 0, 0)), red.width() * red.height() / 2);
    EXPECT_EQ(qvx_test::CountColour(red, QColor(0, 0, 255)), 0);
    EXPECT_GT(qvx_test::CountColour(blue, QColor(0, 0, 255)), blue.width() * blue.height() / 2);
    EXPECT_EQ(qvx_test::CountColour(blue, QColor(255, 0, 0)), 0);

    w.cmdOK.Click();
    t.Advance(10);
    qvx_test::Settle();
    EXPECT_TRUE(t.automation->ProblemWindows().empty());
}

TEST(TapeDeckProblemGui, AGangAlertShowsItsTitle) {
    qvx_test::UseOffscreenUnlessSet();
    DeckStation t;
    qvx_test::GuiArgs args("automation_tape_deck_problem_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.StartWithFakeServer();
    qvx::frmPROBLEM& w =
        t.automation->ShowEventProblem("The following servers are no longer in record: SV-1 News, SV-2 Sport");
    w.SetTag("GANG");
    t.Advance(2);
    qvx_test::Settle();
    EXPECT_EQ(w.lblPROBLEM.Caption(), "Gang Problem");
    const std::vector<gui::TextOverflow> overflows = gui::FindTextOverflows(session.renderer(), w);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(w, overflows);
    qvx_test::SaveScreenshot(session.renderer().WindowOf(w), "automation_gang_problem.png");
    w.cmdOK.Click();
}

}  // namespace
}  // namespace deck_test
