// The digitizing view on screen (Qt's offscreen platform): idle with a list of rows, and running
// (the ID prepared, the deck cueing), each saved as a screenshot for a person to look at; every
// caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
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
#include "server_link/server_link.h"
#include "tests/digitize/digitize_station.h"
#include "tests/support/gui_test_support.h"
#include "tests/support/timecode_values.h"
#include "server_link/link_records.h"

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
        w->lblMarkIn.Show(qvx_test::TcValue(mark_in));
        w->lblMarkOut.Show(qvx_test::TcValue(mark_out));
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

// The deck's time code reads as one: its four pieces ("10:", "00:", "00;", "00") are drawn edge to
// edge, each whole, never "10: 00: 00; 00", and inside the black box behind them.
TEST(DigitizingViewGui, TheDecksTimecodeIsDrawnAsOne) {
    ViewOnScreen v;
    qvx::frmVTRDIG* w = v.w;
    ASSERT_NE(w, nullptr);
    v.s.t.Advance(600);
    Settle();
    ASSERT_EQ(w->lblTC(1).Caption().size(), 3u) << "the deck's time code is shown";
    gui::Renderer& r = v.session.renderer();
    QWidget* box = r.WidgetOf(w->shTCBack);
    ASSERT_NE(box, nullptr);
    std::string shown;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        QWidget* piece = r.WidgetOf(w->lblTC(i));
        ASSERT_NE(piece, nullptr);
        const QFontMetrics fm(gui::ToQFont(w->lblTC(i).Font()));
        const int text = fm.horizontalAdvance(QString::fromStdString(w->lblTC(i).Caption()));
        EXPECT_LE(text, piece->width()) << "the piece is whole";
        EXPECT_GE(piece->x(), box->x());
        EXPECT_LE(piece->x() + text, box->x() + box->width());
        if (i < 4) {
            QWidget* next = r.WidgetOf(w->lblTC(i + 1));
            ASSERT_NE(next, nullptr);
            EXPECT_LE(next->x() - (piece->x() + text), 2) << "no gap before the next piece";
        }
        shown += w->lblTC(i).Caption();
    }
    EXPECT_EQ(shown, v.s.dig->Deck(3).timecode.Text());
    SaveScreenshotImage(r.WindowOf(*w), "digitizing_view_timecode.png");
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

// A digit or a sign struck with Ctrl types nothing, as on the platform: Ctrl+1 and Ctrl+comma in
// a list cell go down in the list but put no character in the cell.
TEST(DigitizingViewGui, ADigitOrSignStruckWithCtrlTypesNothingInACell) {
    ViewOnScreen v;
    qvx::frmVTRDIG* w = v.w;
    ASSERT_NE(w, nullptr);
    v.AddRow("10:00:10;00", "10:00:40;00");   // row 1: SPOT101
    Settle();
    gui::Renderer& r = v.session.renderer();
    QWidget* win = r.WindowOf(*w);
    QWidget* grid = r.WidgetOf(w->list.Grid);
    ASSERT_NE(win, nullptr);
    ASSERT_NE(grid, nullptr);
    const platform::Grid& g = w->list.Grid;
    int x = 2;
    const int y = 2 + gui::Px(g.RowHeight(0)) + gui::Px(g.RowHeight(1)) / 2;
    for (int c = 0; c < qvx::seg_col::kDescription; ++c) x += gui::Px(g.ColWidth(c));
    x += gui::Px(g.ColWidth(qvx::seg_col::kDescription)) / 2;
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    Settle();
    ASSERT_EQ(g.Col(), qvx::seg_col::kDescription);
    ASSERT_EQ(win->focusWidget(), grid);
    QTest::keyClicks(grid, "news");
    for (Qt::Key k : {Qt::Key_1, Qt::Key_8, Qt::Key_Comma, Qt::Key_Period, Qt::Key_Slash}) QTest::keyClick(grid, k, Qt::ControlModifier);
    QTest::keyClicks(grid, "7");
    Settle();
    EXPECT_EQ(w->list.Cell(1, qvx::seg_col::kDescription), "news7");
}

// A key that Qt names by the character it types goes down in the list as every other key does:
// the keys of a French keyboard's digit row, struck without Shift, type "!", "(", "_" and "é";
// after each the list counts as changed, so closing the view asks to save what was typed.
TEST(DigitizingViewGui, EveryKeyTypedInTheListMarksItChanged) {
    ViewOnScreen v;
    qvx::frmVTRDIG* w = v.w;
    ASSERT_NE(w, nullptr);
    v.AddRow("10:00:10;00", "10:00:40;00");
    Settle();
    gui::Renderer& r = v.session.renderer();
    QWidget* win = r.WindowOf(*w);
    QWidget* grid = r.WidgetOf(w->list.Grid);
    ASSERT_NE(win, nullptr);
    ASSERT_NE(grid, nullptr);
    const platform::Grid& g = w->list.Grid;
    int x = 2;
    for (int c = 0; c < qvx::seg_col::kDescription; ++c) x += gui::Px(g.ColWidth(c));
    x += gui::Px(g.ColWidth(qvx::seg_col::kDescription)) / 2;
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(x, 2 + gui::Px(g.RowHeight(0)) + gui::Px(g.RowHeight(1)) / 2));
    Settle();
    ASSERT_EQ(g.Col(), qvx::seg_col::kDescription);
    struct Key { Qt::Key key; const char* text; };
    const Key keys[] = {
        {Qt::Key_Exclam, "!"},
        {Qt::Key_ParenLeft, "("},
        {Qt::Key_Underscore, "_"},
        {Qt::Key_Eacute, "\u00e9"},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.text);
        w->SetListModified(false);
        ASSERT_EQ(win->focusWidget(), grid);
        QTest::sendKeyEvent(QTest::Click, grid, k.key, QString::fromUtf8(k.text), Qt::NoModifier);
        Settle();
        EXPECT_TRUE(w->ListModified());
    }
    EXPECT_EQ(w->list.Cell(1, qvx::seg_col::kDescription), "!(_\u00e9");
}

// Text typed key by key as a keyboard sends it, whatever its script: each character a key press
// and release carrying that character (the key code a keyboard gives it: the capital letter).
void TypeText(QWidget* to, const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        QString ch = text.mid(i, 1);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) ch = text.mid(i++, 2);
        const int key = ch.size() == 1 ? ch.toUpper().at(0).unicode() : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, to, static_cast<Qt::Key>(key), ch, Qt::NoModifier);
    }
}

// A key typed as the operator types it: to whatever holds the window's keyboard.
void TypeKey(QWidget* win, char key) {
    QWidget* to = win->focusWidget() ? win->focusWidget() : win;
    QTest::keyClick(to, key);
    Settle();
}

// The deck's time code as the view reads it, after the deck was moved to `frames`.
std::string MoveDeck(ViewOnScreen& v, int64_t frames) {
    v.s.server.frames = frames;
    for (int i = 0; i < 40; ++i) {
        v.s.t.Advance(100);
        const std::string tc = v.s.dig->Deck(3).timecode.Text();
        if (qvx::TimecodeToFrames(qvx::VideoStandard::Pal, tc) == frames) break;
    }
    Settle();
    return v.s.dig->Deck(3).timecode.Text();
}

// Rows added one after another with the view's own keys (m, <, Space) through Qt's key path:
// the keys keep working after every add (the keyboard stays with the view, never left on a row's
// check box), and the list stays in view: the new row is the lowest row shown, with the rows
// above it, and a list that fits is shown whole.
TEST(DigitizingViewGui, TheMarkAndAddKeysKeepWorkingAndTheListStaysInView) {
    ViewOnScreen v;
    qvx::frmVTRDIG* w = v.w;
    ASSERT_NE(w, nullptr);
    gui::Renderer& r = v.session.renderer();
    QWidget* win = r.WindowOf(*w);
    ASSERT_NE(win, nullptr);
    win->activateWindow();
    w->list.txtHIDE.SetFocus();   // the view as it opens: the keyboard with its key box
    Settle();
    const platform::Grid& g = w->list.Grid;
    const int64_t ten = 10LL * 3600 * 25;
    const int rows = 14;   // more than the 11 the grid shows
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const std::string in = MoveDeck(v, ten + i * 1000);
        TypeKey(win, 'm');
        ASSERT_EQ(w->lblMarkIn.Caption(), in) << "m took the mark in";
        const std::string out = MoveDeck(v, ten + i * 1000 + 500);
        TypeKey(win, '<');
        ASSERT_EQ(w->lblMarkOut.Caption(), out) << "< took the mark out";
        TypeKey(win, ' ');
        ASSERT_EQ(w->list.DataRows(), i + 1) << "space added the row";
        const int newest = g.Rows() - 1;   // sorted by start: the newest is last
        EXPECT_EQ(g.TextMatrix(newest, qvx::seg_col::kSom), in);
        EXPECT_EQ(g.Row(), newest) << "the new row is selected";
        EXPECT_TRUE(g.RowIsVisible(newest)) << "the new row is shown";
        const int shown = std::min(i + 1, qvx::kListCheckBoxes);
        EXPECT_EQ(g.TopRow(), newest - shown + 1) << "the rows above the new one are shown with it";
        // What the window shows: the newest row's ID is drawn, and so is the one above it.
        if (i >= 1) {
            bool above = false;
            for (int k = 1; k <= qvx::kListCheckBoxes; ++k) above |= w->list.chkGRID(k).Visible() && g.TopRow() + k - 1 == newest - 1;
            EXPECT_TRUE(above) << "the row above carries its check box";
        }
    }
    EXPECT_EQ(g.TopRow(), rows - qvx::kListCheckBoxes + 1);
    SaveScreenshotImage(win, "digitizing_view_rows_added_by_keys.png");
}

// Typing into the grid on a Unicode domain through Qt's key path: whole characters go into the
// cell (Cyrillic and Japanese as typed, never one byte of them), Backspace takes one character
// back, and the domain's lengths count characters. A single-byte domain refuses what it cannot
// carry and keeps its lengths.
TEST(DigitizingViewGui, TypingOnAUnicodeDomainKeepsWholeCharacters) {
    struct Case {
        const char* name;
        bool unicode;
        int max_id;
        QString typed;
        std::string want;             // the ID cell after the typing
        std::string after_backspace;  // and after one Backspace
    };
    const auto repeat = [](const char* unit, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += unit;
        return s;
    };
    const Case cases[] = {
        {"Unicode ASCII", true, 32, "SPOT7", "SPOT7", "SPOT"},
        {"Unicode Cyrillic", true, 32, QString::fromUtf8("ЖУРНАЛ"), "ЖУРНАЛ", "ЖУРНА"},
        {"Unicode Japanese", true, 32, QString::fromUtf8("日本語"), "日本語", "日本"},
        {"Unicode Cyrillic at the limit", true, 32, QString::fromUtf8(repeat("Ж", 34).c_str()), repeat("Ж", 32),
         repeat("Ж", 31)},
        {"single-byte Cyrillic refused", false, 8, QString::fromUtf8("AЖB"), "AB", "A"},
        {"single-byte at the limit", false, 8, "ABCDEFGHIJ", "ABCDEFGH", "ABCDEFG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewOnScreen v;
        qvx::frmVTRDIG* w = v.w;
        ASSERT_NE(w, nullptr);
        qvx::ServerDomain* d = qvx::LinkRecords::Domain(v.s.t.st->link(), 1);
        ASSERT_NE(d, nullptr);
        d->LongIDs = c.max_id > 8;
        d->Unicode = c.unicode;
        d->MaxIDLength = static_cast<uint8_t>(c.max_id);
        d->MaxDescriptionLength = c.unicode ? 120 : 25;
        v.AddRow("10:00:10;00", "10:00:40;00");   // row 1
        Settle();
        gui::Renderer& r = v.session.renderer();
        QWidget* win = r.WindowOf(*w);
        QWidget* grid = r.WidgetOf(w->list.Grid);
        ASSERT_NE(grid, nullptr);
        const platform::Grid& g = w->list.Grid;
        int x = 2 + gui::Px(g.ColWidth(0)) + gui::Px(g.ColWidth(1)) / 2;
        int y = 2 + gui::Px(g.RowHeight(0)) + gui::Px(g.RowHeight(1)) / 2;
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        Settle();
        ASSERT_EQ(g.Col(), qvx::seg_col::kId);
        ASSERT_EQ(win->focusWidget(), grid);
        TypeText(grid, c.typed);
        Settle();
        EXPECT_EQ(w->list.Cell(1, qvx::seg_col::kId), c.want);
        EXPECT_EQ(w->lblID.Caption(), c.want) << "the ID label shows what was typed";
        w->list.Grid.SetTextMatrix(1, qvx::seg_col::kDescription, "Row one");
        QTest::keyClick(grid, Qt::Key_Backspace);
        Settle();
        EXPECT_EQ(w->list.Cell(1, qvx::seg_col::kId), c.after_backspace);
        EXPECT_EQ(w->lblID.Caption(), c.after_backspace) << "the ID label follows Backspace";
        EXPECT_EQ(w->lblDes.Caption(), "Row one") << "with the row's description";
        EXPECT_EQ(v.s.dig->DigitizeNextID[1], c.after_backspace) << "and so does the next ID";
        // The description takes the same characters, Return adds nothing.
        QTest::keyClick(grid, Qt::Key_Right);
        Settle();
        ASSERT_EQ(g.Col(), qvx::seg_col::kDescription);
        const std::string before = w->list.Cell(1, qvx::seg_col::kDescription);
        TypeText(grid, c.typed.left(3));
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        const std::string desc = w->list.Cell(1, qvx::seg_col::kDescription);
        EXPECT_EQ(desc.find('\r'), std::string::npos);
        if (c.unicode) EXPECT_EQ(desc, before + c.typed.left(3).toStdString());
        if (std::string(c.name) == "Unicode Cyrillic") SaveScreenshotImage(win, "digitizing_view_typed_cyrillic.png");
    }
}

// The list's columns at both widths: narrow, the columns the narrow window has room for, each
// caption inside its column; wide, every column of the list shown whole (Bin included) with
// every caption inside its column, none running into the next.
TEST(DigitizingViewGui, NarrowAndWideColumnsFitTheirCaptions) {
    ViewOnScreen v;
    qvx::frmVTRDIG* w = v.w;
    ASSERT_NE(w, nullptr);
    const char* marks[][2] = {{"10:00:10;00", "10:00:40;00"}, {"10:01:00;00", "10:01:30;00"}};
    for (const auto& m : marks) v.AddRow(m[0], m[1]);
    Settle();
    gui::Renderer& r = v.session.renderer();
    QWidget* win = r.WindowOf(*w);
    QWidget* grid = r.WidgetOf(w->list.Grid);
    ASSERT_NE(grid, nullptr);
    const platform::Grid& g = w->list.Grid;
    const QFontMetrics fm(gui::ToQFont(g.Font()));
    const auto check = [&](const char* name, bool every_column) {
        SCOPED_TRACE(name);
        const int room = grid->width() - 4 - 20;   // the frame and the vertical scroll bar
        int x = 0, last_whole = 0;
        for (int c = 0; c < g.Cols(); ++c) {
            const int px = gui::Px(g.ColWidth(c));
            if (px == 0) continue;   // the hidden Status
            const std::string caption = g.TextMatrix(0, c);
            EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(caption)) + 6, px) << "\"" << caption << "\" fits its column";
            x += px;
            if (x <= room) last_whole = c;
        }
        if (every_column) EXPECT_EQ(last_whole, qvx::seg_col::kBin) << "every column shown whole";
        else EXPECT_GE(last_whole, qvx::seg_col::kSom) << "the narrow window shows ID, Description and Start TC";
    };
    ASSERT_LT(w->Width(), qvx::kListWideThreshold);
    check("narrow", false);
    SaveScreenshotImage(win, "digitizing_view_narrow.png");
    w->imgSIZE_Click();
    v.s.t.Advance(50);
    Settle();
    ASSERT_GT(w->Width(), qvx::kListWideThreshold);
    check("wide", true);
    SaveScreenshotImage(win, "digitizing_view_wide.png");
}

}  // namespace
}  // namespace digitize_test

namespace digitize_test {
namespace {

// Keys typed on a row's check box, through Qt's key path, go to the view's key box and no
// further: Space (with Shift or without) adds a row from the marks and leaves the box's tick as the
// mouse left it (the box does not take the key as a click of its own), "m" takes the mark in.
TEST(DigitizingViewGui, KeysOnARowsCheckBoxGoToTheKeyBoxAlone) {
    ViewOnScreen v;
    qvx::frmVTRDIG* w = v.w;
    ASSERT_NE(w, nullptr);
    v.AddRow("10:00:10;00", "10:00:40;00");
    Settle();
    gui::Renderer& r = v.session.renderer();
    QWidget* win = r.WindowOf(*w);
    QWidget* box = r.WidgetOf(w->list.chkGRID(1));
    ASSERT_NE(win, nullptr);
    ASSERT_NE(box, nullptr);
    win->activateWindow();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    Settle();
    const int tick = w->list.chkGRID(1).Value();
    EXPECT_EQ(w->list.Grid.TextMatrix(1, 0), tick == 1 ? "1" : "0") << "the click wrote the tick";
    // The keyboard where the click left it: on the box, or on the key box.
    QWidget* keys = win->focusWidget() ? win->focusWidget() : box;
    w->lblMarkIn.Show(qvx_test::TcValue("10:01:00;00"));
    w->lblMarkOut.Show(qvx_test::TcValue("10:01:30;00"));
    box->setFocus();
    Settle();
    keys = box->hasFocus() ? box : keys;
    QTest::keyClick(keys, Qt::Key_Space);
    Settle();
    EXPECT_EQ(w->list.DataRows(), 2) << "Space added a row from the marks";
    EXPECT_EQ(w->list.Grid.TextMatrix(1, 0), tick == 1 ? "1" : "0") << "the row's tick stays as the click left it";
    EXPECT_EQ(w->list.chkGRID(1).Value(), tick);
    // With Shift held, Space is the same key of the key box, and no click of the box either.
    QTest::keyClick(keys, Qt::Key_Space, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(w->list.DataRows(), 3) << "Shift+Space added a row from the marks";
    EXPECT_EQ(w->list.Grid.TextMatrix(1, 0), tick == 1 ? "1" : "0") << "the row's tick stays after Shift+Space";
    EXPECT_EQ(w->list.chkGRID(1).Value(), tick);
    // A box whose keys are its own still takes Space as a click, once: 16:9 ticked, 4:3 cleared.
    w->chk43.SetValue(1);
    Settle();
    QWidget* wide = r.WidgetOf(w->chk169);
    ASSERT_NE(wide, nullptr);
    wide->setFocus();
    QTest::keyClick(wide, Qt::Key_Space);
    Settle();
    EXPECT_EQ(w->chk169.Value(), 1);
    EXPECT_EQ(w->chk43.Value(), 0);
    EXPECT_EQ(w->list.DataRows(), 3) << "the aspect box's Space is no key of the key box";
}

// A click with the mouse on the view's labels or its background gives the keyboard back to the
// view's key box, through Qt's own mouse and key paths: "m" typed next takes the mark in, where
// before the click it went into the list's cell.
TEST(DigitizingViewGui, AClickOnALabelOrTheBackgroundGivesTheKeysToTheKeyBox) {
    ViewOnScreen v;
    qvx::frmVTRDIG* w = v.w;
    ASSERT_NE(w, nullptr);
    v.AddRow("10:00:10;00", "10:00:40;00");
    Settle();
    gui::Renderer& r = v.session.renderer();
    QWidget* win = r.WindowOf(*w);
    QWidget* grid = r.WidgetOf(w->list.Grid);
    ASSERT_NE(win, nullptr);
    ASSERT_NE(grid, nullptr);
    win->activateWindow();
    struct Row {
        const char* name;
        QWidget* target;
        QPoint at;
    };
    const Row rows[] = {
        {"lblID", r.WidgetOf(w->lblID), {}},
        {"lblDes", r.WidgetOf(w->lblDes), {}},
        {"lblVTR", r.WidgetOf(w->lblVTR), {}},
        {"lblMenu(0)", r.WidgetOf(w->list.lblMenu(0)), {}},
        {"the background", win, QPoint(win->width() - 30, win->height() - 8)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.target, nullptr);
        w->list.Grid.SetFocus();
        Settle();
        ASSERT_EQ(win->focusWidget(), grid);
        const QPoint at = row.at.isNull() ? QPoint(row.target->width() / 2, row.target->height() / 2) : row.at;
        // The press goes to the widget under the pointer, as the window system sends it.
        QWidget* under = row.target->childAt(at) ? row.target->childAt(at) : row.target;
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(row.target, at));
        Settle();
        w->lblMarkIn.Show(qvx_test::TcValue("00:00:00;00"));
        QWidget* keys = win->focusWidget() ? win->focusWidget() : win;
        QTest::keyClick(keys, 'm');
        Settle();
        EXPECT_NE(w->lblMarkIn.Caption(), "00:00:00;00") << "m went to the key box";
        EXPECT_EQ(w->list.DataRows(), 1);
    }
}



// A soft-menu key is its coloured face with the caption lying on the middle of it: a click on the
// face above or below the caption, as Qt routes it from the window, presses the key.
TEST(DigitizingViewGui, AClickOnASoftMenuKeysFaceBesideItsCaptionPressesIt) {
    ViewOnScreen v;
    qvx::frmVTRDIG* w = v.w;
    ASSERT_NE(w, nullptr);
    Settle();
    gui::Renderer& r = v.session.renderer();
    for (const int k : {1, 6}) {
        SCOPED_TRACE(k);
        QWidget* face = r.WidgetOf(w->list.btMenu(k));
        QWidget* caption = r.WidgetOf(w->list.lblMenu(k));
        ASSERT_TRUE(face && caption && face->isVisible() && caption->isVisible());
        QWidget* top = face->window();
        const QPoint at = face->mapTo(top, QPoint(face->width() / 2, 2));
        ASSERT_FALSE(caption->rect().contains(caption->mapFrom(top, at))) << "the point lies beside the caption";
        const platform::Color rest = w->list.btMenu(k).FillColor();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
        EXPECT_NE(w->list.btMenu(k).FillColor(), rest) << "the key shows itself pressed";
        EXPECT_EQ(w->Pressed().menu, k);
        v.s.t.Advance(1000);
        Settle();
    }
}

}  // namespace
}  // namespace digitize_test
