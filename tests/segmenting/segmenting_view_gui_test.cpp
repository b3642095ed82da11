// The segmenting view on screen (Qt's offscreen platform): a one-minute clip split into four
// virtual sub-clips, then the channel gone silent and the view's warning blinking, saved as
// screenshots for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "gui/application.h"
#include "gui/qt_convert.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/segmenting/segmenting_station.h"
#include "tests/support/gui_test_support.h"
#include "tests/support/timecode_values.h"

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
    w->lblMarkIn.Show(qvx_test::TcValue("10:00:15;00"));
    w->lblMarkOut.Show(qvx_test::TcValue("10:00:30;00"));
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

// A key as a keyboard sends it, whatever its script: a press and a release carrying the
// character, to whatever holds the window's keyboard.
void TypeText(QWidget* to, const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        const QString ch = text.mid(i, 1);
        QTest::sendKeyEvent(QTest::Click, to, static_cast<Qt::Key>(ch.toUpper().at(0).unicode()), ch, Qt::NoModifier);
        Settle();
    }
}
void TypeToFocus(QWidget* win, const QString& text) { TypeText(win->focusWidget() ? win->focusWidget() : win, text); }

// Rows added with the view's own keys through Qt's key path: the space bar keeps adding after
// every row and "m" keeps taking the mark (the keyboard stays with the view), and the list stays
// in view: the new row is the lowest row shown with the rows above it.
TEST(SegmentingViewGui, TheAddKeyKeepsWorkingAndTheListStaysInView) {
    qvx_test::UseOffscreenUnlessSet();
    SegFixture f;
    qvx_test::GuiArgs args("segmenting_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    gui::Renderer& r = session.renderer();
    QWidget* win = r.WindowOf(*w);
    ASSERT_NE(win, nullptr);
    win->activateWindow();
    w->list.txtHIDE.SetFocus();
    Settle();
    const platform::Grid& g = w->list.Grid;
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        w->lblMarkIn.Show(qvx_test::TcValue("10:00:0" + std::to_string(i % 10) + ";00"));
        w->lblMarkOut.Show(qvx_test::TcValue("10:00:30;00"));
        TypeToFocus(win, " ");
        ASSERT_EQ(w->list.DataRows(), i + 1) << "the space bar added the row";
        const int sel = g.Row();
        ASSERT_EQ(g.TextMatrix(sel, seg_col::kId), f.seg->SegmentNextID[1]) << "the new row is selected";
        EXPECT_EQ(g.TopRow(), std::max(1, sel - kListCheckBoxes + 1)) << "shown at the bottom with the rows above";
        EXPECT_TRUE(g.RowIsVisible(sel));
    }
    w->lblMarkIn.Show(qvx::Timecode::Blank(qvx::VideoStandard::Ntsc));
    TypeToFocus(win, "m");
    EXPECT_NE(w->lblMarkIn.Caption(), "x") << "m still takes the mark";
    EXPECT_FALSE(w->lblMarkIn.Value().IsBlank()) << "m took the channel's time code";
    SaveScreenshotImage(win, "segmenting_view_rows_added_by_keys.png");
}

// Typing a virtual sub-clip's ID on a Unicode domain through Qt's key path: whole characters,
// Backspace takes one character back, the length counts characters.
TEST(SegmentingViewGui, TypingOnAUnicodeDomainKeepsWholeCharacters) {
    qvx_test::UseOffscreenUnlessSet();
    SegFixture f(true);
    qvx_test::GuiArgs args("segmenting_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(f.t.st->link().Domain(1)->Unicode);
    f.Rows(*w, {{"1", "NEWS01A", "10:00:10;00", "10:00:20;00"}});
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* win = r.WindowOf(*w);
    QWidget* grid = r.WidgetOf(w->list.Grid);
    ASSERT_NE(grid, nullptr);
    const platform::Grid& g = w->list.Grid;
    const int x = 2 + gui::Px(g.ColWidth(0)) + gui::Px(g.ColWidth(1)) / 2;
    const int y = 2 + gui::Px(g.RowHeight(0)) + gui::Px(g.RowHeight(1)) / 2;
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    Settle();
    ASSERT_EQ(g.Col(), seg_col::kId);
    std::string many;
    for (int i = 0; i < 34; ++i) many += "Ж";
    struct Case {
        const char* name;
        QString typed;
        std::string want, after_backspace;
    };
    std::string cut32, cut31;
    for (int i = 0; i < 32; ++i) cut32 += "Ж";
    for (int i = 0; i < 31; ++i) cut31 += "Ж";
    const Case cases[] = {
        {"Cyrillic", QString::fromUtf8("ВЕСТИ"), "ВЕСТИ", "ВЕСТ"},
        {"Japanese", QString::fromUtf8("日本語"), "日本語", "日本"},
        {"past the limit", QString::fromUtf8(many.c_str()), cut32, cut31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));   // the next key replaces the ID
        Settle();
        TypeText(grid, c.typed);
        EXPECT_EQ(w->list.Cell(1, seg_col::kId), c.want);
        QTest::keyClick(grid, Qt::Key_Backspace);
        Settle();
        EXPECT_EQ(w->list.Cell(1, seg_col::kId), c.after_backspace);
    }
    (void)win;
}

}  // namespace
}  // namespace qvx
