// The segmenting view on screen (Qt's offscreen platform): a one-minute clip split into four
// virtual sub-clips, then the channel gone silent and the view's warning blinking, saved as
// screenshots for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "gui/application.h"
#include "gui/gui_services.h"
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

// A view just opened from the View menu takes its keys at once through Qt's key path, before the
// operator has clicked anything in it: "m" and "<" take the marks from the channel and the space
// bar adds a row from them.
TEST(SegmentingViewGui, AViewJustOpenedTakesItsKeys) {
    qvx_test::UseOffscreenUnlessSet();
    SegFixture f;
    qvx_test::GuiArgs args("segmenting_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    QWidget* win = session.renderer().WindowOf(*w);
    ASSERT_NE(win, nullptr);
    win->activateWindow();
    Settle();
    const std::string mark_in = f.t.st->link().Channel(1)->ChannelTimecode.Text();
    TypeToFocus(win, "m");
    EXPECT_EQ(w->lblMarkIn.Caption(), mark_in) << "m took the mark in";
    f.sim->Channel(1)->SetFrames(kTenHours + 300, f.t.clock.NowMs());
    for (int i = 0; i < 50 && f.t.st->link().Channel(1)->ChannelTimecode.Text() == mark_in; ++i) f.t.Advance(100);
    TypeToFocus(win, "<");
    EXPECT_EQ(w->lblMarkOut.Caption(), f.t.st->link().Channel(1)->ChannelTimecode.Text()) << "< took the mark out";
    ASSERT_GT(w->lblMarkOut.Value().Frames(), w->lblMarkIn.Value().Frames());
    TypeToFocus(win, " ");
    EXPECT_EQ(w->list.Cell(1, seg_col::kId), "NEWS02") << "the space bar added a row from the marks";
    EXPECT_EQ(w->list.Cell(1, seg_col::kSom), w->lblMarkIn.Caption());
}

// The view moved by its title, or widened by its width arrow, through Qt's mouse path: its keys go
// on working after the press ("m" and "<" take the marks, the space bar adds a row).
TEST(SegmentingViewGui, ThePressOnTheTitleBarLeavesTheKeysWithTheView) {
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
    Settle();
    const auto press = [&](platform::Control& c) {
        QWidget* q = r.WidgetOf(c);
        ASSERT_NE(q, nullptr);
        QTest::mousePress(q, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QTest::mouseRelease(q, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        Settle();
    };
    press(w->lblFORM);
    w->lblMarkIn.Show(qvx_test::TcValue("00:00:00;00"));
    TypeToFocus(win, "m");
    EXPECT_EQ(w->lblMarkIn.Caption(), "10:00:00;00") << "m took the mark in after the title was pressed";
    const int narrow = w->Width();
    press(w->imgSIZE);
    EXPECT_GT(w->Width(), narrow) << "the width arrow widened the view";
    w->lblMarkOut.Show(qvx_test::TcValue("10:00:05;00"));
    TypeToFocus(win, " ");
    EXPECT_EQ(w->list.Cell(1, seg_col::kId), "NEWS02") << "the space bar added a row after the width arrow";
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

// On a domain of long IDs the grid's ID column holds a typical long ID whole, and an ID wider
// still (32 wide letters) is read whole in the tip over its cell; the cells keep the whole IDs.
TEST(SegmentingViewGui, LongIdsReadWholeInTheGrid) {
    qvx_test::UseOffscreenUnlessSet();
    SegFixture f(true);
    qvx_test::GuiArgs args("segmenting_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    const std::string typical = "EVENING_NEWS_2026_12_16_1900_HD", wide(32, 'W');
    f.Rows(*w, {{"1", typical.c_str(), "10:00:10;00", "10:00:20;00"}, {"1", wide.c_str(), "10:00:20;00", "10:00:30;00"}});
    Settle();
    gui::Renderer& r = session.renderer();
    SaveScreenshotImage(r.WindowOf(*w), "segmenting_view_long_ids.png");
    QWidget* grid = r.WidgetOf(w->list.Grid);
    ASSERT_NE(grid, nullptr);
    const platform::Grid& g = w->list.Grid;
    const QFont font = gui::ToQFont(g.Font());
    const int room = gui::Px(g.ColWidth(seg_col::kId)) - 6;
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(gui::Q(typical)), room) << "the ID column holds a typical long ID";
    for (int row = 1; row <= 2; ++row) {
        const std::string& id = row == 1 ? typical : wide;
        SCOPED_TRACE(id);
        EXPECT_EQ(w->list.Cell(row, seg_col::kId), id);
        const QPoint at(2 + gui::Px(g.ColWidth(0)) + gui::Px(g.ColWidth(seg_col::kId)) / 2,
                        2 + gui::Px(g.RowHeight(0)) + gui::Px(g.RowHeight(1)) * (row - 1) + gui::Px(g.RowHeight(1)) / 2);
        EXPECT_TRUE(qvx_test::ReadsWhole(grid, at, font, gui::Q(id), room));
    }
}

// The sub-clip batch over three rows whose IDs the server holds already, with the station's real
// message boxes: an operator who reads each "already exists ... replace?" box for 15 s (the
// station running under it) and clicks Yes. One box is open at a time, they come in row order,
// each Yes replaces the clip it names, and the log tells of no unanswered sub clip.
TEST(SegmentingViewGui, TheBatchWaitsForEachReplaceAnswerInRowOrder) {
    qvx_test::UseOffscreenUnlessSet();
    SegFixture f;
    qvx_test::GuiArgs args("segmenting_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    gui::GuiServices boxes(f.t.home.path().string(), (f.t.home / "logs").string(), "QVX");
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    for (const char* id : {"gq-4", "gq-5", "gq-6"}) {
        SimClip old;
        old.som_frames = kTenHours + 1000;
        old.duration_frames = 30;
        f.sim->options().AddClip(Id8(id), old);
    }
    f.Rows(*w, {{{"1", "gq-4", "10:00:01;00", "10:00:02;00"}}, {{"1", "gq-5", "10:00:02;00", "10:00:04;00"}},
                {{"1", "gq-6", "10:00:04;00", "10:00:05;00"}}});
    f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) { return boxes.MsgBox(box); });
    Settle();

    // The operator: looks at the box on top every few milliseconds; a replace question is read
    // for 15 s of the station's time, then answered Yes with the mouse.
    std::vector<std::string> answered;
    int most_open = 0;
    bool done = false;
    QMessageBox* reading = nullptr;
    int read_ms = 0;
    std::function<void()> look;
    look = [&] {
        if (done) return;
        QTimer::singleShot(5, look);   // first, so that a box opened below is looked at too
        int open = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(top) && top->isVisible()) ++open;
        most_open = std::max(most_open, open);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        const std::string text = box->text().toStdString();
        if (text.find("already exists") == std::string::npos) {
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);   // create them all
            return;
        }
        if (box != reading) {
            reading = box;
            read_ms = 0;
        }
        if (read_ms < 15000) {
            read_ms += 100;
            f.t.Advance(100);
            return;
        }
        answered.push_back(text.substr(0, text.find(' ')));
        reading = nullptr;
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    };
    QTimer::singleShot(0, look);
    gui::Renderer& r = session.renderer();
    QWidget* pill = r.WidgetOf(w->lblSVPill(1));
    ASSERT_NE(pill, nullptr);
    QTest::mouseClick(pill, Qt::LeftButton);   // "Subclip"
    Settle();
    for (int ms = 0; ms < 300 || (w->BatchRunning() && ms < 120000); ms += 100) {
        f.t.Advance(100);
        Settle();
    }
    done = true;
    EXPECT_FALSE(w->BatchRunning());
    EXPECT_EQ(answered, (std::vector<std::string>{"gq-4", "gq-5", "gq-6"}));
    EXPECT_EQ(most_open, 1) << "one box at a time";
    EXPECT_EQ(f.t.Log().find("was not answered"), std::string::npos) << f.t.Log();
    const struct { const char* id; int64_t som_s; } made[] = {{"gq-4", 1}, {"gq-5", 2}, {"gq-6", 4}};
    for (const auto& m : made) {
        SCOPED_TRACE(m.id);
        ASSERT_EQ(f.sim->options().clips.count(Id8(m.id)), 1u);
        EXPECT_EQ(f.sim->options().clips.at(Id8(m.id)).som_frames, kTenHours + m.som_s * 30);
    }
}

}  // namespace
}  // namespace qvx
