// The EventBase list on screen (Qt's offscreen platform) with a few hundred events of every run
// state, saved as a screenshot for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>

#include "eventbase/event_csv_window.h"
#include "gui/application.h"
#include "station/dialog_windows.h"
#include "gui/qt_convert.h"
#include "gui/renderer.h"
#include "tests/support/gui_test_support.h"
#include "tests/eventbase/store_station.h"

using namespace qvx;
using namespace eventbase_test;

namespace {

using qvx_test::Settle;
using qvx_test::OutputFolder;

}  // namespace

TEST(EventGridGui, ShowsAFewHundredEventsInTheirColours) {
    qvx_test::UseOffscreenUnlessSet();
    StoreStation t;
    std::string labels;
    for (int c = 1; c <= 12; ++c) labels += "[SV " + std::to_string(c) + "]\r\nSV_Label=Ingest " + std::to_string(c) + "\r\n";
    t.extra_ini = labels + "[General_Settings]\r\nEventBase_Redundancy=1\r\nEventBase_Master=1\r\n";
    t.Build();
    qvx_test::GuiArgs args("eventbase_grid_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.Advance(250);

    const DateValue today = t.store->Today();
    static const char* kNames[] = {"Morning news", "Weather", "Sport highlights", "Commercial block",
                                   "Late show", "Documentary", "Feed from Paris", "Kids"};
    for (int n = 0; n < 300; ++n) {
        EventRecord e = FullEvent(n % 40);
        e.overall.FromDate = today - 20 * kOneDay + n % 45 * kOneDay;
        e.overall.ToDate = e.overall.FromDate + n % 30 * kOneDay;
        e.overall.Description = std::string(kNames[n % 8]) + " " + std::to_string(n + 1);
        const int start = (n * 7) % 1440;
        e.overall.StartTime = SecondsToTimecode(start * 60 + 1);
        e.overall.Sort = FormatDateYmd(e.overall.FromDate) + e.overall.StartTime;
        e.overall.Status = static_cast<int16_t>(n % 7);
        e.server[0].Server = static_cast<int16_t>(1 + n % 12);
        e.server[1].head.Enabled = n % 3 == 0;
        e.vtr[0].head.Enabled = n % 4 == 0;
        e.vtr[1].head.Enabled = false;
        for (int r = 1; r < 4; ++r) e.router[static_cast<size_t>(r)].head.Enabled = false;
        e.alarm.head.Enabled = n % 5 == 0;
        e.gpi.head.Enabled = false;
        e.proc[1].head.Enabled = false;
        e.proc[0].head.Enabled = n % 6 == 0;
        t.store->table().Store(e, 0);
    }
    t.st->views().ShowView(ViewKindId::EventView, true);
    frmEvent& w = t.view();
    w.Move(0, 0, 16800, 9000);
    t.store->ShowEventBaseFile((t.home / "Daily schedule.ebf").string());
    // Two events whose last run failed (a problem window was raised for them).
    t.store->MarkRunFailed(1, t.store->Today());
    t.store->MarkRunFailed(2, t.store->Today());
    t.store->FillEventGrid();
    t.Advance(1000);
    Settle();
    EXPECT_EQ(w.StatusBar1.PanelText(1), " 300 Events");
    int failed = 0;
    for (int r = 1; r < w.gridEvent.Rows(); ++r) failed += w.gridEvent.TextMatrix(r, 4).rfind("Failed: ", 0) == 0;
    EXPECT_EQ(failed, 2);
    EXPECT_TRUE(w.lblRedEnabled.Visible());

    QWidget* window = session.renderer().WindowOf(w);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->grab().save(QString::fromStdString((OutputFolder() / "eventbase_grid.png").string())));
    // Every cell's text shows whole in its column (the cells keep three pixels each side).
    const QFontMetrics fm(gui::ToQFont(w.gridEvent.Font()));
    for (int c = 0; c <= 8; ++c) {
        for (int r = 0; r < w.gridEvent.Rows(); ++r) {
            const std::string text = w.gridEvent.TextMatrix(r, c);
            EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(text)) + 6, gui::Px(w.gridEvent.ColWidth(c)))
                << "row " << r << " column " << c << ": " << text;
            if (fm.horizontalAdvance(QString::fromStdString(text)) + 6 > gui::Px(w.gridEvent.ColWidth(c))) break;
        }
    }
    QWidget* main = session.renderer().WindowOf(t.w());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->grab().save(QString::fromStdString((OutputFolder() / "eventbase_in_main_window.png").string())));
}

// The CSV import on screen: a file read into the grid shows from its first column (Start Date)
// on; a double-click on the title row, through Qt's own event path, hands nothing to the editor,
// and one on a data row hands that row.
TEST(EventCsvGui, TheGridStartsAtStartDateAndTheTitleRowIsNeverHandedOver) {
    qvx_test::UseOffscreenUnlessSet();
    StoreStation t;
    t.Build();
    qvx_test::GuiArgs args("eventbase_csv_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.Advance(250);
    const std::filesystem::path file = t.home / "plan.csv";
    {
        std::ofstream out(file, std::ios::binary);
        out << "Start Date,Overall Description,Server Start Time,Server Duration,Server ID,Server Channel,"
               "Server Description,Server Agency,Router Start Time,Router Number,Router Source,Router Destination\r\n";
        for (int n = 1; n <= 12; ++n)
            out << "1/" << n + 8 << "/2026,Evening news " << n << ",18:00:00;00,00:30:00;00,NEWS" << n
                << ",1,Evening news,AP,17:59:00;00,2,CAM1,TX\r\n";
    }
    auto* csv = dynamic_cast<frmEventCSV*>(t.st->dialogs().Open(DialogId::EventCSV));
    ASSERT_NE(csv, nullptr);
    t.services.QueueOpenFile(file.string());
    csv->imgTB(2).Click();
    t.Advance(50);
    Settle();
    ASSERT_EQ(csv->gridCSV.Rows(), 13);
    EXPECT_EQ(csv->gridCSV.LeftCol(), 0);
    QWidget* window = session.renderer().WindowOf(*csv);
    ASSERT_NE(window, nullptr);
    qvx_test::SaveScreenshot(window, "eventbase_csv_import.png");

    QWidget* grid = session.renderer().WidgetOf(csv->gridCSV);
    ASSERT_NE(grid, nullptr);
    // The title row: nothing waits for the editor, and the editor does not open.
    const int title_y = 2 + gui::Px(csv->gridCSV.RowHeight(0)) / 2;
    QTest::mouseDClick(grid, Qt::LeftButton, {}, QPoint(40, title_y));
    t.Advance(50);
    EXPECT_FALSE(t.store->CsvRowPending());
    EXPECT_FALSE(t.st->dialogs().IsOpen(DialogId::AddEvent));
    // The third data row: handed over whole.
    const QPoint third(40, 2 + gui::Px(csv->gridCSV.RowPos(3)) + gui::Px(csv->gridCSV.RowHeight(3)) / 2);
    QTest::mouseDClick(grid, Qt::LeftButton, {}, third);
    t.Advance(50);
    EXPECT_TRUE(t.store->CsvRowPending() || t.st->dialogs().IsOpen(DialogId::AddEvent));
    EXPECT_EQ(t.store->PendingCsvRow()[1], "Evening news 3");
}

// At its default size the event list holds every column: no scroll bar sideways, which would
// only scroll the columns away into the grid's grey (the hidden columns hold nothing to show).
// The Devices column takes what the others leave.
TEST(EventGridGui, AtItsDefaultSizeEveryColumnShowsWithoutScrollingSideways) {
    qvx_test::UseOffscreenUnlessSet();
    StoreStation t;
    t.Build();
    qvx_test::GuiArgs args("eventbase_grid_default_size_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.Advance(250);
    const DateValue today = t.store->Today();
    for (int n = 0; n < 40; ++n) {
        EventRecord e = FullEvent(n);
        e.overall.FromDate = today + n * kOneDay;
        e.overall.ToDate = e.overall.FromDate;
        e.overall.Sort = FormatDateYmd(e.overall.FromDate) + e.overall.StartTime;
        t.store->table().Store(e, 0);
    }
    t.st->views().ShowView(ViewKindId::EventView, true);
    frmEvent& w = t.view();
    const ViewSize size = DefaultViewSize(ViewKindId::EventView);
    w.Move(0, 0, size.width, size.height);
    t.store->FillEventGrid();
    t.Advance(100);
    Settle();
    QWidget* grid = session.renderer().WidgetOf(w.gridEvent);
    ASSERT_NE(grid, nullptr);
    bool sideways = false, upwards = false;
    for (const QScrollBar* bar : grid->findChildren<QScrollBar*>()) {
        if (bar->orientation() == Qt::Horizontal) sideways = sideways || bar->isVisible();
        if (bar->orientation() == Qt::Vertical) upwards = upwards || bar->isVisible();
    }
    EXPECT_TRUE(upwards) << "40 events need the scroll bar up and down";
    EXPECT_FALSE(sideways);
    int columns = 0;
    for (int c = 0; c < kEventGridColumns; ++c) columns += gui::Px(w.gridEvent.ColWidth(c));
    EXPECT_LE(columns, grid->width() - 4 - 16);
    EXPECT_GE(w.gridEvent.ColWidth(8), 1000) << "the Devices column still shows a few labels";
    QWidget* window = session.renderer().WindowOf(w);
    ASSERT_NE(window, nullptr);
    qvx_test::SaveScreenshot(window, "eventbase_grid_default_size.png");
}

// The event list's grid and view choice worked with Qt's own mouse and keys, each event to its
// effect: a title click sorts, a press selects the whole row, a drag with the left button moves
// the current row, Delete asks and deletes the current row's event, a double-click opens that
// event in the editor (on the title row nothing), and the view chosen in the drop-down filters.
TEST(EventGridGui, TheGridsMouseAndKeysThroughQtReachTheirHandlers) {
    qvx_test::UseOffscreenUnlessSet();
    StoreStation t;
    t.Build();
    qvx_test::GuiArgs args("eventbase_grid_events_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.Advance(250);
    t.LogOn(1);
    const DateValue today = t.store->Today();
    for (int n = 0; n < 5; ++n) {
        EventRecord e = FullEvent(n);
        e.overall.FromDate = today + n * kOneDay;
        e.overall.ToDate = e.overall.FromDate;
        e.overall.Description = "event " + std::to_string(n + 1);
        e.overall.Days = AllDays();
        e.overall.Sort = FormatDateYmd(e.overall.FromDate) + e.overall.StartTime;
        t.store->table().Store(e, 0);
    }
    t.st->views().ShowView(ViewKindId::EventView, true);
    frmEvent& w = t.view();
    w.Move(0, 0, 16800, 9000);
    t.store->FillEventGrid();   // From descending: row r shows event 6 - r
    t.Advance(100);
    Settle();
    platform::Grid& g = w.gridEvent;
    QWidget* grid = session.renderer().WidgetOf(g);
    ASSERT_NE(grid, nullptr);
    const auto at = [&g](int row, int col) {
        int x = 2 + gui::Px(g.ColWidth(col)) / 2;
        for (int c = 0; c < col; ++c) x += gui::Px(g.ColWidth(c));
        return QPoint(x, 2 + gui::Px(g.RowPos(row)) + gui::Px(g.RowHeight(row)) / 2);
    };
    const auto index_of_row = [&](int row) { return std::stoi(g.TextMatrix(row, 9)); };
    // A double-click as the system delivers it: a press and a release, then the second press as
    // the double-click, and its release.
    const auto double_click = [grid](QPoint p) {
        QTest::mouseClick(grid, Qt::LeftButton, {}, p);
        QTest::mouseDClick(grid, Qt::LeftButton, {}, p);
        QTest::mouseRelease(grid, Qt::LeftButton, {}, p);
    };

    struct Row {
        const char* event;
        std::function<void()> raise;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"click on the Description title sorts by it, ascending",
         [&] { QTest::mouseClick(grid, Qt::LeftButton, {}, at(0, 4)); },
         [&] {
             EXPECT_EQ(w.StatusBar1.PanelText(2), "Sorted by: Description (Ascending)");
             EXPECT_EQ(g.TextMatrix(1, 4), "event 1");
         }},
        {"press on a data row's Duration cell selects the whole row",
         [&] { QTest::mousePress(grid, Qt::LeftButton, {}, at(2, 7)); },
         [&] {
             QTest::mouseRelease(grid, Qt::LeftButton, {}, at(2, 7));
             EXPECT_EQ(g.Row(), 2);
             EXPECT_EQ(g.Col(), 0);
             EXPECT_EQ(g.RowSel(), 2);
             EXPECT_EQ(g.ColSel(), kEventGridColumns - 1);
         }},
        {"a drag with the left button from row 1 to row 4 moves the current row along",
         [&] {
             QTest::mousePress(grid, Qt::LeftButton, {}, at(1, 4));
             for (int r = 2; r <= 4; ++r) {
                 QMouseEvent move(QEvent::MouseMove, at(r, 4), grid->mapToGlobal(at(r, 4)), Qt::NoButton,
                                  Qt::LeftButton, Qt::NoModifier);
                 QApplication::sendEvent(grid, &move);
             }
             QTest::mouseRelease(grid, Qt::LeftButton, {}, at(4, 4));
         },
         [&] {
             EXPECT_EQ(g.Row(), 4);
             EXPECT_EQ(g.RowSel(), 4);
             EXPECT_EQ(w.SelectedEventIndex(), index_of_row(4));
         }},
        {"Delete asks, and Yes deletes the current row's event alone",
         [&] {
             t.services.QueueAnswer(platform::MsgAnswer::Yes);
             grid->setFocus();
             QTest::keyClick(grid, Qt::Key_Delete);
             t.Advance(10);
         },
         [&] {
             EXPECT_EQ(t.services.Boxes().back().box.text, "Are you sure you wish to delete the selected event?");
             EXPECT_TRUE(t.store->table().Event(4)->IsFree());
             EXPECT_EQ(t.store->table().StoredCount(), 4);
         }},
        {"double-click on the title row opens nothing",
         [&] {
             double_click(at(0, 4));
             t.Advance(10);
         },
         [&] { EXPECT_FALSE(t.st->dialogs().IsOpen(DialogId::AddEvent)); }},
        {"double-click on a row opens its event in the editor",
         [&] {
             double_click(at(2, 4));
             t.Advance(10);
         },
         [&] {
             EXPECT_EQ(t.store->EditEventIndex(), index_of_row(2));
             EXPECT_TRUE(t.st->dialogs().IsOpen(DialogId::AddEvent));
         }},
        {"\"Date >>\" chosen in the view list opens the date picker; a date chosen lists that day's events",
         [&] {
             w.cmbVIEW.UserSelect(2);
             EXPECT_TRUE(w.dpVIEW.Enabled());
             w.dpVIEW.UserSetValue(DayOf(today + 2 * kOneDay));
         },
         [&] {
             ASSERT_EQ(t.ListedIndexes(), std::vector<int>{3});
             EXPECT_EQ(t.store->view.EventViewMode, 3);
         }},
        {"\"All Events\" chosen closes the date picker and lists every event again",
         [&] { w.cmbVIEW.UserSelect(0); },
         [&] {
             EXPECT_FALSE(w.dpVIEW.Enabled());
             EXPECT_EQ(t.ListedIndexes().size(), 4u);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        r.raise();
        Settle();
        r.check();
    }
}
