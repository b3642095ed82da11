// The event list: rows, filters, sort order and its status text, colours by status, the
// selection that follows its event across refills, deletion with its checks, and the countdowns
// that timeEBNext refreshes every 5 s (on the manual clock).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "eventbase/event_csv_window.h"
#include "platform/event_loop.h"
#include "station/dialog_windows.h"
#include "tests/eventbase/grid_watch.h"
#include "tests/eventbase/store_station.h"
#include "tests/support/window_moves.h"

using namespace qvx;
using namespace eventbase_test;
using platform::MsgAnswer;

namespace {

// The manual clock's day: Thursday 1 January 2026, 08:00.
const DateValue kToday = DateSerial(2026, 1, 1);

EventRecord Named(const std::string& description, DateValue from, DateValue to, const char* start,
                  DayFlags days = AllDays()) {
    EventRecord e = PlainEvent(from, to, days);
    e.overall.Description = description;
    e.overall.StartTime = start;
    e.overall.EndTime = start;
    e.overall.Sort = FormatDateYmd(from) + start;
    return e;
}

void ClickHeader(StoreStation& t, int column) {
    t.grid().UserPointAt(0, column);
    t.grid().Click();
}

std::vector<std::string> Descriptions(StoreStation& t) {
    std::vector<std::string> v;
    for (int r = 1; r < t.grid().Rows(); ++r) v.push_back(t.Cell(r, 4));
    return v;
}

}  // namespace

TEST(EventGrid, ShowsEveryStoredEventWithItsDevices) {
    StoreStation t;
    t.extra_ini = "[SV 5]\r\nSV_Label=Ingest 5\r\n[RTR 2]\r\nRTR_Label=Main\r\n[PROC 16]\r\nPROC_Label=TBX16\r\n"
                  "[KV2 1]\r\nKV2_Label=Conv1\r\n";
    t.BuildAndStart();
    // With nothing stored: the header and one empty row.
    t.store->FillEventGrid();
    EXPECT_EQ(t.grid().Rows(), 2);
    EXPECT_EQ(t.Cell(0, 0), "From");
    EXPECT_EQ(t.Cell(0, 8), "Devices");
    EXPECT_EQ(t.Cell(0, 9), "Array Number");
    EXPECT_EQ(t.Cell(1, 9), "");
    EXPECT_EQ(t.view().StatusBar1.PanelText(1), "0 Events");
    EXPECT_EQ(t.grid().ColWidth(9), 0);
    EXPECT_EQ(t.grid().ColWidth(4), 2500);

    EventRecord e = Named("News", kToday, kToday + 30 * kOneDay, "18:00:00;00", Weekdays());
    e.overall.Active = kActiveSkipOnce;
    e.server[0].head.Enabled = true;
    e.server[0].Server = 5;
    e.router[1].head.Enabled = true;
    e.router[1].Router = 2;
    e.alarm.head.Enabled = true;
    e.proc[0].head.Enabled = true;
    e.proc[0].Proc = 16;
    e.proc[1].head.Enabled = true;
    e.proc[1].Proc = 17;
    e.vtr[0].head.Enabled = true;
    e.vtr[0].VTR = 99;   // outside the table: nothing, not even a "/"
    t.store->table().Store(e, 0);
    t.store->FillEventGrid();
    EXPECT_EQ(t.Cell(1, 0), "01/01/2026");
    EXPECT_EQ(t.Cell(1, 1), "01/31/2026");
    EXPECT_EQ(t.Cell(1, 2), "_ M T W T F _ ");
    EXPECT_EQ(t.Cell(1, 3), "Skip Once");
    EXPECT_EQ(t.Cell(1, 4), "News");
    EXPECT_EQ(t.Cell(1, 5), "18:00:00;00");
    EXPECT_EQ(t.Cell(1, 8), "Ingest 5/Main/Alarm/TBX16/Conv1");
    EXPECT_EQ(t.Cell(1, 9), "1");
    EXPECT_EQ(t.Cell(1, 10), "2026010118:00:00;00");
    EXPECT_EQ(t.view().StatusBar1.PanelText(1), " 1 Event");
    EXPECT_EQ(t.view().StatusBar1.PanelText(2), "Sorted by: From (Descending)");
    EXPECT_EQ(t.store->EventBaseChanged, true);
}

// A list of thousands of events is built a stretch at a time on several threads and sorted in its
// own block: it is the list built a row at a time and sorted stably, in every view and order
// (free slots and unlisted events between the listed ones, ties in the sort column, keys alike
// past their first 16 bytes, empty keys, bytes above 127).
TEST(EventGrid, ALargeListIsTheListBuiltRowByRow) {
    EventTable t;
    for (int n = 0; n < 5000; ++n) {
        EventRecord e = FullEvent(n % 300);
        // Ties, texts alike for more than 16 and 24 bytes, texts that begin others (shorter than
        // 24 bytes and longer), an empty one, bytes above 127.
        const char* const kinds[] = {"event ", "an event whose text runs on past its first 16 bytes ", "",
                                     "\xC3\xA9v\xC3\xA9nement ", "tie", "a text of exactly 24 byte"};
        e.overall.Description = kinds[n % 6] + std::to_string(n % 7);
        if (n % 6 == 2) e.overall.Description.clear();
        if (n % 6 == 4 && n % 5 == 0) e.overall.Description = "tie";
        *t.Event(t.Append()) = e;
    }
    t.Free(17);
    t.Free(2500);
    const Settings settings;
    const StringTable& strings = StringTable::Station();
    for (int16_t mode : {kViewAll, kViewToday, kViewOld}) {
        for (int16_t column : {0, 1, 4, 9, 10}) {
            for (bool ascending : {true, false}) {
                SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(column) + (ascending ? " up" : " down"));
                EventGridChoice choice;
                choice.EventViewMode = mode;
                choice.EventSortColumn = column;
                choice.EventSortAscending = ascending;
                choice.today = DateSerial(2025, 3, 5);   // a Wednesday: some events run, some are over
                std::vector<EventGridRow> want;
                for (int i = 1; i <= t.UBound(); ++i) {
                    if (std::optional<EventGridRow> row = BuildEventGridRow(t, settings, strings, choice, i)) {
                        want.push_back(std::move(*row));
                    }
                }
                const auto key = static_cast<size_t>(EventGridKeyColumn(choice));
                std::stable_sort(want.begin(), want.end(), [&](const EventGridRow& a, const EventGridRow& b) {
                    if (key == kEventGridIndexColumn) return ascending ? a.index < b.index : a.index > b.index;
                    return ascending ? a.cells[key] < b.cells[key] : b.cells[key] < a.cells[key];
                });
                const EventGridRows got = BuildEventGridRows(t, settings, strings, choice);
                ASSERT_EQ(got.size(), want.size());
                EXPECT_GT(got.size(), 100u);
                for (size_t r = 0; r < got.size(); ++r) {
                    ASSERT_EQ(got[r].index, want[r].index) << "row " << r;
                    EXPECT_EQ(got[r].cells, want[r].cells) << "row " << r;
                    EXPECT_EQ(got[r].status, want[r].status) << "row " << r;
                }
            }
        }
    }
}

TEST(EventGrid, ViewsFilterByDayAndDate) {
    StoreStation t;
    t.BuildAndStart();
    EventTable& table = t.store->table();
    table.Store(Named("today, every day", kToday - 5 * kOneDay, kToday, "10:00:00;00"), 0);                 // 1
    table.Store(Named("today, not Thursdays", kToday, kToday + 5 * kOneDay, "10:00:00;00",
                      {true, true, true, true, false, true, true}), 0);                            // 2
    table.Store(Named("ended yesterday", kToday - 9 * kOneDay, kToday - 1 * kOneDay, "10:00:00;00", {}), 0);           // 3
    table.Store(Named("next week", kToday + 7 * kOneDay, kToday + 9 * kOneDay, "10:00:00;00"), 0);                     // 4
    struct Row {
        int position;
        DateValue date;
        std::vector<int> listed;
    };
    const Row rows[] = {
        {0, {}, {4, 2, 1, 3}},               // all, From descending
        {1, {}, {1}},                        // today only
        {3, {}, {3}},                        // old events
        {2, kToday + 8 * kOneDay, {4}},               // date >>
        {2, kToday + 5 * kOneDay, {2}},               // date >> on the To date, a Tuesday
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.position);
        t.view().cmbVIEW.SetListIndex(r.position);
        if (r.date != DateValue{}) t.view().dpVIEW.UserSetValue(DayOf(r.date));
        EXPECT_EQ(t.view().dpVIEW.Enabled(), r.position == 2);
        std::vector<int> got = t.ListedIndexes();
        EXPECT_EQ(got, r.listed);
    }
}

TEST(EventGrid, HeaderClicksSortAndTheStatusBarSaysHow) {
    StoreStation t;
    t.BuildAndStart();
    EventTable& table = t.store->table();
    EventRecord b = Named("b", kToday, kToday + 10 * kOneDay, "09:00:00;00");
    b.overall.EndTime = "23:00:00;00";
    EventRecord a = Named("a", kToday + 1 * kOneDay, kToday + 10 * kOneDay, "08:00:00;00");
    a.overall.EndTime = "10:00:00;00";
    EventRecord c = Named("C", kToday, kToday + 20 * kOneDay, "07:00:00;00");
    table.Store(b, 0);
    table.Store(a, 0);
    table.Store(c, 0);
    t.store->FillEventGrid();
    EXPECT_EQ(Descriptions(t), (std::vector<std::string>{"a", "b", "C"}));   // From, descending
    ClickHeader(t, 0);
    EXPECT_EQ(Descriptions(t), (std::vector<std::string>{"C", "b", "a"}));
    EXPECT_EQ(t.view().StatusBar1.PanelText(2), "Sorted by: From (Ascending)");
    ClickHeader(t, 4);   // Description: case-sensitive, ascending first
    EXPECT_EQ(Descriptions(t), (std::vector<std::string>{"C", "a", "b"}));
    EXPECT_EQ(t.view().StatusBar1.PanelText(2), "Sorted by: Description (Ascending)");
    ClickHeader(t, 4);
    EXPECT_EQ(Descriptions(t), (std::vector<std::string>{"b", "a", "C"}));
    ClickHeader(t, 1);   // To: date then end time, through the hidden key
    EXPECT_EQ(Descriptions(t), (std::vector<std::string>{"a", "b", "C"}));
    EXPECT_EQ(t.Cell(1, 10), FormatDateYmd(kToday + 10 * kOneDay) + "10:00:00;00");
    ClickHeader(t, 5);
    EXPECT_EQ(t.Cell(1, 10), FormatDateYmd(kToday) + "07:00:00;00");   // the Sort key again
    // A click on a data row does not sort.
    t.grid().UserPointAt(2, 5);
    t.grid().Click();
    EXPECT_EQ(t.view().StatusBar1.PanelText(2), "Sorted by: Start Time (Ascending)");
}

TEST(EventGrid, RowsTakeTheColourOfTheirEventsStatus) {
    StoreStation t;
    t.extra_ini = "[General_Settings]\r\nEventBase_Color_1=111\r\nEventBase_Color_2=222\r\nEventBase_Color_7=777\r\n";
    t.BuildAndStart();
    EventTable& table = t.store->table();
    table.Store(Named("waiting", kToday, kToday, "10:00:00;00"), 0);
    table.Store(Named("started", kToday, kToday, "11:00:00;00"), 0);
    table.Store(Named("not active", kToday, kToday, "12:00:00;00"), 0);
    table.Event(2)->overall.Status = kStatusStarted;
    table.Event(3)->overall.Status = kStatusNotActive;
    ClickHeader(t, 4);   // by description: not active, started, waiting
    EXPECT_EQ(t.grid().BackColor(), 111);
    auto colour = [&](int row, int col) {
        const platform::GridCell* c = t.grid().CellAt(row, col);
        return c ? c->back : -2;
    };
    EXPECT_EQ(colour(1, 0), 777);
    EXPECT_EQ(colour(1, 10), 777);
    EXPECT_EQ(colour(2, 3), 222);
    EXPECT_EQ(colour(3, 3), -1);   // the grid's background
    table.Event(1)->overall.Status = kStatusStarted;
    t.store->FillEventGrid();
    EXPECT_EQ(colour(3, 3), 222);
}

TEST(EventGrid, TheSelectionFollowsItsEventSoDeleteHitsWhatTheOperatorSees) {
    StoreStation t;
    t.BuildAndStart();
    EventTable& table = t.store->table();
    for (int n = 0; n < 10; ++n)
        table.Store(Named("event " + std::to_string(n), kToday + n * kOneDay, kToday + 40 * kOneDay, "10:00:00;00"), 0);
    ClickHeader(t, 0);   // From ascending: row r shows event r
    t.grid().UserSelectCell(7, 3);
    EXPECT_EQ(t.view().SelectedEventIndex(), 7);
    // A refill that moves event 7 elsewhere keeps it selected.
    ClickHeader(t, 0);   // descending: event 7 is now row 4
    EXPECT_EQ(t.grid().Row(), 4);
    EXPECT_EQ(t.view().SelectedEventIndex(), 7);
    EXPECT_EQ(t.grid().RowSel(), 4);
    EXPECT_EQ(t.grid().ColSel(), 10);

    // Nobody logged in may not delete; an operator (the level that stores events) is asked and
    // deletes event 7 alone.
    t.st->users().SetCurrentUserIndex(0);
    t.services.QueueAnswer(MsgAnswer::OK);
    int key = platform::kKeyDelete;
    t.view().gridEvent_KeyDown(key, 0);
    EXPECT_EQ(t.services.Boxes().back().box.text,
              "You currently do not have the privilege to perform this function.  Contact your administrator.");
    EXPECT_FALSE(table.Event(7)->IsFree());
    t.LogOn(1);
    t.services.QueueAnswer(MsgAnswer::No);
    t.grid().UserKeyDown(platform::kKeyDelete, 0);
    EXPECT_EQ(t.services.Boxes().back().box.text, "Are you sure you wish to delete the selected event?");
    EXPECT_EQ(t.services.Boxes().back().box.default_button, 2);
    EXPECT_FALSE(table.Event(7)->IsFree());
    t.services.QueueAnswer(MsgAnswer::Yes);
    t.store->SetModified(false);
    t.grid().UserKeyDown(platform::kKeyDelete, 0);
    EXPECT_TRUE(table.Event(7)->IsFree());
    EXPECT_EQ(table.StoredCount(), 9);
    EXPECT_TRUE(t.store->Modified());
    EXPECT_EQ(t.ListedIndexes(), (std::vector<int>{10, 9, 8, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(t.view().StatusBar1.PanelText(1), " 9 Events");
    EXPECT_EQ(t.grid().Row(), 4);   // its event gone, the row keeps its place

    // A station that does not run the automation refuses.
    t.st->run.MasterActive = false;
    t.services.QueueAnswer(MsgAnswer::OK);
    const int before = table.StoredCount();
    t.view().imgTB(4).Click();
    EXPECT_EQ(table.StoredCount(), before);
    EXPECT_NE(t.services.Boxes().back().box.text.find("not the master QVX"), std::string::npos);
}

// The delete question is answered after the station stopped being the master and took the
// master's table, in which the selected index holds another event: nothing is deleted, and the
// operator is told why.
TEST(EventGrid, DeleteAnsweredAfterTheTableWasReplacedDeletesNothing) {
    StoreStation t;
    t.BuildAndStart();
    EventTable& table = t.store->table();
    for (int n = 0; n < 3; ++n)
        table.Store(Named("event " + std::to_string(n), kToday + n * kOneDay, kToday + 40 * kOneDay, "10:00:00;00"), 0);
    EventTable master;
    for (int n = 0; n < 3; ++n)
        master.Store(Named("master " + std::to_string(n), kToday + n * kOneDay, kToday + 40 * kOneDay, "10:00:00;00"), 0);
    ClickHeader(t, 0);
    t.grid().UserSelectCell(2, 3);
    ASSERT_EQ(t.view().SelectedEventIndex(), 2);
    t.LogOn(1);
    bool asked = false;
    t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (asked || box.buttons != platform::MsgButtons::YesNo) return MsgAnswer::None;
        asked = true;
        t.st->run.MasterActive = false;   // the partner took over and sent its table
        t.store->ApplyMirror(EventTable(master));
        return MsgAnswer::Yes;
    });
    t.services.QueueAnswer(MsgAnswer::OK);
    t.grid().UserKeyDown(platform::kKeyDelete, 0);
    ASSERT_TRUE(asked);
    EXPECT_EQ(table.StoredCount(), 3);
    EXPECT_FALSE(table.Event(2)->IsFree());
    EXPECT_NE(t.services.Boxes().back().box.text.find("not the master QVX"), std::string::npos);
}

// The automation changes the event's status while the delete question is up (its start came due):
// it is still the event asked about, and Yes deletes it.
TEST(EventGrid, DeleteAnsweredAfterTheAutomationTouchedTheEventDeletesIt) {
    StoreStation t;
    t.BuildAndStart();
    EventTable& table = t.store->table();
    for (int n = 0; n < 3; ++n)
        table.Store(Named("event " + std::to_string(n), kToday + n * kOneDay, kToday + 40 * kOneDay, "10:00:00;00"), 0);
    ClickHeader(t, 0);
    t.grid().UserSelectCell(2, 3);
    ASSERT_EQ(t.view().SelectedEventIndex(), 2);
    t.LogOn(1);
    t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (box.buttons != platform::MsgButtons::YesNo) return MsgAnswer::None;
        EventRecord* e = table.Event(2);
        e->overall.Status = 1;   // started, as the scheduler marks it
        e->server[0].head.LastStartDate = kToday;
        return MsgAnswer::Yes;
    });
    t.grid().UserKeyDown(platform::kKeyDelete, 0);
    EXPECT_TRUE(table.Event(2)->IsFree());
    EXPECT_EQ(table.StoredCount(), 2);
}

// Failures of runs mark their rows ("Failed: " before the description) after the moment they
// came in, all of them at once, by redrawing those rows alone: the list is not built again once
// per failure, the operator's selection and scroll stay, and the partner station is not sent the
// table again for a mark it never sees. Sorted by description, the list keeps the descriptions'
// order with the mark shown, drawn once.
TEST(EventGrid, FailedRunsRedrawOnlyTheirRowsOnceAfterTheMoment) {
    StoreStation t;
    t.BuildAndStart();
    EventTable& table = t.store->table();
    for (int n = 0; n < 40; ++n)
        table.Store(Named("event " + std::to_string(100 + n), kToday + n * kOneDay, kToday + 60 * kOneDay, "10:00:00;00"), 0);
    ClickHeader(t, 0);   // From ascending: row r shows event r
    t.grid().UserSelectCell(30, 3);
    t.grid().SetTopRow(20);
    t.store->EventBaseChanged = false;
    GridWatch watch(t.grid());

    for (int index : {3, 17, 25}) t.store->MarkRunFailed(index, t.Today());
    EXPECT_EQ(t.Cell(3, 4), "event 102") << "after the moment";
    t.Advance(kEventRowsDelayMs + 1);
    EXPECT_EQ(t.Cell(3, 4), "Failed: event 102");
    EXPECT_EQ(t.Cell(17, 4), "Failed: event 116");
    EXPECT_EQ(t.Cell(25, 4), "Failed: event 124");
    EXPECT_EQ(t.Cell(4, 4), "event 103");
    EXPECT_EQ(watch.rows, (std::set<int>{3, 17, 25}));
    EXPECT_EQ(watch.layout_changes, 0);
    EXPECT_EQ(watch.held, 1);
    EXPECT_EQ(t.grid().Row(), 30);
    EXPECT_EQ(t.grid().RowSel(), 30);
    EXPECT_EQ(t.grid().TopRow(), 20);
    EXPECT_FALSE(t.store->EventBaseChanged);

    // A run of event 17 starts on a later day: its mark goes, from its row alone.
    watch.Clear();
    t.clock.SetLocal({2026, 1, 2, 8, 0, 0, 0, 5});
    t.store->RunStarting(17);
    t.Advance(kEventRowsDelayMs + 1);
    EXPECT_EQ(t.Cell(17, 4), "event 116");
    EXPECT_EQ(watch.rows, (std::set<int>{17}));
    EXPECT_EQ(watch.layout_changes, 0);

    // Sorted by description (descending), the list keeps the descriptions' order with the mark
    // shown: the redraw, once, leaves every row where the order puts it.
    ClickHeader(t, 4);
    ClickHeader(t, 4);
    watch.Clear();
    t.store->MarkRunFailed(40, t.Today());
    t.Advance(kEventRowsDelayMs + 1);
    EXPECT_EQ(watch.held, 1);
    std::vector<std::string> shown = Descriptions(t);
    EXPECT_EQ(shown.front(), "Failed: event 139");
    for (std::string& d : shown)
        if (d.rfind("Failed: ", 0) == 0) d = d.substr(8);
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
}

// A store after midnight in the views of today's and of old events lists the new day's events,
// not only the row of the event stored: the list is built again whole for the new day.
TEST(EventGrid, AStoreOnANewDayListsTheNewDaysEventsInTheDayViews) {
    StoreStation t;
    t.BuildAndStart();
    EventTable& table = t.store->table();
    table.Store(Named("only today", kToday, kToday, "10:00:00;00"), 0);
    table.Store(Named("only tomorrow", kToday + kOneDay, kToday + kOneDay, "11:00:00;00"), 0);
    table.Store(Named("every day", kToday, kToday + 9 * kOneDay, "12:00:00;00"), 0);
    t.view().cmbVIEW.UserSelect(1);   // Today Only
    ASSERT_EQ(Descriptions(t), (std::vector<std::string>{"every day", "only today"}));
    t.clock.SetLocal({2026, 1, 2, 8, 0, 0, 0, 5});
    table.Store(Named("every day, later", kToday, kToday + 9 * kOneDay, "13:00:00;00"), 3);
    t.store->EditorStoredEvent(3);
    EXPECT_EQ(Descriptions(t), (std::vector<std::string>{"only tomorrow", "every day, later"}));   // From, descending
    EXPECT_EQ(t.view().StatusBar1.PanelText(1), " 2 Events");
}

// A change the automation tells the list of that moves a row in the order moves that row alone
// after the moment, and tells the partner station the EventBase changed, as the rebuild it stands
// for did (a change that leaves every row in its place does not: FailedRunsRedraw... above).
TEST(EventGrid, AChangedRowThatMovesIsMovedAloneAndMarksTheEventBaseChanged) {
    StoreStation t;
    t.BuildAndStart();
    EventTable& table = t.store->table();
    for (int n = 0; n < 8; ++n)
        table.Store(Named("event " + std::to_string(n), kToday + n * kOneDay, kToday + 40 * kOneDay, "10:00:00;00"), 0);
    ClickHeader(t, 0);   // From ascending: row r shows event r
    t.grid().UserSelectCell(5, 3);
    t.store->EventBaseChanged = false;
    GridWatch watch(t.grid());
    EventRecord* e = table.Event(2);
    e->overall.FromDate = kToday + 20 * kOneDay;
    e->overall.Sort = FormatDateYmd(e->overall.FromDate) + e->overall.StartTime;
    t.store->EventRowsChanged({2});
    t.Advance(kEventRowsDelayMs + 1);
    EXPECT_EQ(t.ListedIndexes(), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 2}));
    EXPECT_EQ(t.view().SelectedEventIndex(), 5);
    EXPECT_EQ(watch.layout_changes, 0);
    EXPECT_TRUE(t.store->EventBaseChanged);
}

TEST(EventGrid, CountdownsRefreshEveryFiveSeconds) {
    StoreStation t;
    t.BuildAndStart();
    EventRecord e = Named("rec", kToday, kToday + 1 * kOneDay, "09:00:00;00");
    e.server[0].head.Enabled = true;
    e.server[0].head.StartSeconds = At(9, 0, 0);
    e.server[0].Server = 3;
    t.store->table().Store(e, 0);
    t.Advance(5000);
    EXPECT_EQ(t.store->ChannelNextCountdown(4), "--:--:--:--");
    const std::string first = t.store->ChannelNextCountdown(3);
    ASSERT_EQ(first.size(), 11u);
    EXPECT_EQ(first.substr(0, 2), "00");
    t.Advance(5000);
    EXPECT_NE(t.store->ChannelNextCountdown(3), first);
    // After the start: tomorrow's, 24 hours on.
    t.clock.SetLocal({2026, 1, 1, 9, 0, 0, 0, 4});
    t.Advance(5000);
    EXPECT_EQ(t.store->ChannelNextCountdown(3).substr(0, 2), "23");
}

TEST(EventGrid, ADoubleClickOpensTheEventInTheEditor) {
    StoreStation t;
    t.BuildAndStart();
    t.store->table().Store(Named("first", kToday, kToday, "10:00:00;00"), 0);
    t.store->table().Store(Named("second", kToday + 1 * kOneDay, kToday + 1 * kOneDay, "10:00:00;00"), 0);
    t.store->FillEventGrid();   // From descending: "second" on row 1
    t.grid().UserSelectCell(1, 4);
    t.grid().UserPointAt(1, 4);
    t.grid().DblClick();
    EXPECT_EQ(t.store->EditEventIndex(), 2);
    EXPECT_EQ(t.store->EditorReloadPending(), true);
    EXPECT_TRUE(t.st->dialogs().IsOpen(DialogId::AddEvent));
    // A double click on the header opens nothing.
    t.store->ShowEditorAsItStands(0);
    t.grid().UserPointAt(0, 4);
    t.grid().DblClick();
    EXPECT_EQ(t.store->EditEventIndex(), 0);
}

// The editor's hand-over is the store's: the main window, the automation and the editor find the
// store through their roles, and what is handed to the editor waits in the store until the
// editor's activation says it took it.
TEST(EditorHandOver, WaitsInTheStoreUntilTheEditorTakesIt) {
    StoreStation t;
    t.BuildAndStart();
    EventBaseStore& s = *t.store;
    EXPECT_EQ(t.st->roles().Find<EventEditorHandOver>(), static_cast<EventEditorHandOver*>(&s));
    EXPECT_EQ(t.st->roles().Find<EventBaseEditing>(), static_cast<EventBaseEditing*>(&s));
    EXPECT_EQ(t.st->roles().Find<AutomationEventBase>(), static_cast<AutomationEventBase*>(&s));
    EXPECT_EQ(s.EditEventIndex(), 0);
    EXPECT_FALSE(s.EditorReloadPending());

    // Another event chosen in the list: loaded afresh at the next activation.
    s.HandEventToEditor(3);
    EXPECT_EQ(s.EditEventIndex(), 3);
    EXPECT_TRUE(s.EditorReloadPending());
    s.EditorReloaded();
    EXPECT_FALSE(s.EditorReloadPending());
    EXPECT_EQ(s.EditEventIndex(), 3) << "the editor still shows the event it was handed";
    // The list's Add: the editor comes forward as it stands, to store what it shows as new.
    s.ShowEditorAsItStands(0);
    EXPECT_EQ(s.EditEventIndex(), 0);
    EXPECT_FALSE(s.EditorReloadPending());

    // A CSV row waits until the editor took it, and stays readable after.
    const EventCsvRow row{"1/9/2026", "Match"};
    s.HandCsvRowToEditor(row);
    EXPECT_TRUE(s.CsvRowPending());
    EXPECT_TRUE(s.EditorReloadPending());
    s.CsvRowTaken();
    EXPECT_FALSE(s.CsvRowPending());
    EXPECT_EQ(s.PendingCsvRow(), row);

    // A store over event 2: the EventBase is unsaved and changed for the partner, and the editor
    // loads afresh still naming the event it stored over.
    s.SetModified(false);
    s.EventBaseChanged = false;
    s.EditorReloaded();
    s.EditorStoredEvent(2);
    EXPECT_EQ(s.EditEventIndex(), 2);
    EXPECT_TRUE(s.EditorReloadPending());
    EXPECT_TRUE(s.Modified());
    EXPECT_TRUE(s.EventBaseChanged);
}

TEST(EventGrid, TheRedundancyLampsShowWhetherThisStationRunsTheAutomation) {
    StoreStation t;
    t.extra_ini = "[General_Settings]\r\nEventBase_Redundancy=1\r\nEventBase_Master=1\r\n";
    t.BuildAndStart();
    frmEvent& w = t.view();
    t.Advance(1000);
    EXPECT_TRUE(w.lblRedEnabled.Visible());
    EXPECT_EQ(w.lblRedActive.BackColor(), platform::Rgb(0, 160, 0));
    t.st->run.MasterActive = false;
    t.Advance(1000);
    EXPECT_EQ(w.lblRedActive.BackColor(), platform::Rgb(200, 0, 0));
    t.st->settings().general.EventBaseRedundancy = false;
    t.Advance(1000);
    EXPECT_FALSE(w.lblRedEnabled.Visible());
    EXPECT_FALSE(w.lblRedActive.Visible());
}

// The tool buttons: every one asks for an operator; Add, Load, Delete and Import also for the
// master station, Save and Export do not.
TEST(EventGrid, ToolButtonsAskTheirPrivilegeAndTheMasterStation) {
    struct Row {
        int button;
        bool needs_master;
    };
    const Row rows[] = {{1, true}, {2, true}, {3, false}, {4, true}, {5, false}, {6, true}};
    for (const Row& r : rows) {
        StoreStation t;
        t.BuildAndStart();
        t.store->table().Store(Named("first", kToday, kToday, "10:00:00;00"), 0);
        t.store->FillEventGrid();
        t.view().SelectRow(1);
        // Nobody logged in: the privilege message and nothing else.
        t.st->users().SetCurrentUserIndex(0);
        t.services.ClearBoxes();
        t.services.QueueAnswer(MsgAnswer::OK);
        t.view().imgTB(r.button).Click();
        ASSERT_EQ(t.services.Boxes().size(), 1u) << r.button;
        EXPECT_NE(t.services.Boxes().back().box.text.find("do not have the privilege"), std::string::npos) << r.button;
        // An operator on a station that is not the master.
        t.LogOn(1);
        t.st->run.MasterActive = false;
        t.services.ClearBoxes();
        if (r.needs_master) {
            t.services.QueueAnswer(MsgAnswer::OK);
        } else {
            t.services.QueueSaveFile(std::nullopt);   // the file dialog is cancelled
        }
        t.view().imgTB(r.button).Click();
        const bool refused = !t.services.Boxes().empty() &&
                             t.services.Boxes().back().box.text.find("not the master QVX") != std::string::npos;
        EXPECT_EQ(refused, r.needs_master) << r.button;
        EXPECT_FALSE(t.st->dialogs().IsOpen(DialogId::AddEvent) && r.needs_master) << r.button;
        EXPECT_FALSE(t.store->table().Event(1)->IsFree()) << r.button;
    }
}

TEST(EventGrid, AddAndImportOpenTheEditorForANewEventAndTheImportWindow) {
    StoreStation t;
    t.BuildAndStart();
    t.LogOn(1);
    t.store->ShowEditorAsItStands(5);
    t.view().imgTB(1).Click();
    EXPECT_EQ(t.store->EditEventIndex(), 0);
    EXPECT_TRUE(t.st->dialogs().IsOpen(DialogId::AddEvent));
    t.view().imgTB(6).Click();
    EXPECT_TRUE(t.st->dialogs().IsOpen(DialogId::EventCSV));
}

TEST(EventGrid, TheLampsRefreshEveryHalfSecondAndTheWindowKeepsItsSmallestSize) {
    StoreStation t;
    t.extra_ini = "[General_Settings]\r\nEventBase_Redundancy=1\r\nEventBase_Master=1\r\n";
    t.BuildAndStart();
    frmEvent& w = t.view();
    t.Advance(10);
    t.st->run.MasterActive = false;
    t.Advance(500);
    EXPECT_EQ(w.lblRedEnabled.BackColor(), platform::Rgb(0, 160, 0)) << "redundancy on: always green";
    EXPECT_EQ(w.lblRedActive.BackColor(), platform::Rgb(200, 0, 0));
    EXPECT_EQ(w.lblRedEnabled.ToolTipText(), "Redundancy Enabled (when green)");
    EXPECT_EQ(w.lblRedActive.ToolTipText(), "Active EventBase (when green).");
    w.Move(w.Left(), w.Top(), 1000, 500);
    EXPECT_EQ(w.Width(), 4000);
    EXPECT_EQ(w.Height(), 2000);
}

TEST(EventGrid, DraggingWithTheLeftButtonMovesTheCurrentRow) {
    StoreStation t;
    t.BuildAndStart();
    for (int n = 0; n < 4; ++n)
        t.store->table().Store(Named("event " + std::to_string(n), kToday + n * kOneDay, kToday + 9 * kOneDay, "10:00:00;00"), 0);
    t.store->FillEventGrid();
    t.view().SelectRow(1);
    t.grid().UserPointAt(3, 2);
    t.view().gridEvent_MouseMove(platform::kLeftButton);
    EXPECT_EQ(t.grid().Row(), 3);
    EXPECT_EQ(t.grid().ColSel(), 10);
    t.grid().UserPointAt(2, 2);
    t.view().gridEvent_MouseMove(0);
    EXPECT_EQ(t.grid().Row(), 3) << "no button, no drag";
    t.grid().UserPointAt(0, 2);
    t.view().gridEvent_MouseMove(platform::kLeftButton);
    EXPECT_EQ(t.grid().Row(), 3) << "never onto the title row";
}

// The list's columns as it sets them when it loads, the Devices column taking what the others
// leave of the grid; the grid following the window (width less 320, height less 1465 twips); the
// painted title strip: a left press on the title moves the window, the exit picture hides it, a
// press on the file's name makes the window active.
TEST(EventGrid, ColumnsResizeRuleAndThePaintedTitleStrip) {
    StoreStation t;
    t.BuildAndStart();
    qvx_test::WindowMoveRecorder moves;
    t.desktop.SetObserver(&moves);
    t.st->views().ShowView(ViewKindId::EventView, true);
    frmEvent& w = t.view();
    ASSERT_TRUE(w.Visible());
    EXPECT_EQ(w.lblFORM.Caption(), "EventBase");
    const int widths[] = {1000, 1000, 1200, 1100, 2500, 1200, 1200, 1200};
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(t.grid().ColWidth(c), widths[c]);
    }
    EXPECT_EQ(t.grid().ColWidth(9), 0);
    EXPECT_EQ(t.grid().ColWidth(10), 0);

    struct Size {
        int width, height;
    };
    const Size sizes[] = {{12000, 7000}, {16800, 9000}, {9000, 4000}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        w.Move(w.Left(), w.Top(), s.width, s.height);
        EXPECT_EQ(t.grid().Width(), s.width - 320);
        EXPECT_EQ(t.grid().Height(), s.height - 1465);
        EXPECT_EQ(w.picTOP.Width(), s.width - 315);
        EXPECT_EQ(w.lblFORM.Width(), s.width - 1935);
        EXPECT_EQ(w.imgEXIT.Left(), s.width - 560);
        int others = 0;
        for (int c = 0; c < 8; ++c) others += t.grid().ColWidth(c);
        // The Devices column takes what the others leave, down to 1000 before the grid scrolls.
        EXPECT_EQ(t.grid().ColWidth(8), std::max(1000, s.width - 320 - others - 360));
        EXPECT_LE(t.grid().Top() + t.grid().Height(), w.StatusBar1.Top()) << "the grid ends over the status bar";
    }
    w.Move(w.Left(), w.Top(), 1000, 500);
    EXPECT_EQ(w.Width(), 4000);
    EXPECT_EQ(w.Height(), 2000);

    w.lblFORM.UserMouseDown(platform::kRightButton, 0, 100, 100);
    EXPECT_TRUE(moves.moves.empty());
    w.lblFORM.UserMouseDown(platform::kLeftButton, 0, 100, 100);
    ASSERT_EQ(moves.moves.size(), 1u);
    EXPECT_EQ(moves.moves[0], &w);

    t.w().Activate();
    ASSERT_NE(t.desktop.ActiveForm(), &w);
    w.lblFILE.UserMouseDown(platform::kLeftButton, 0, 100, 100);
    EXPECT_EQ(t.desktop.ActiveForm(), &w);

    w.imgEXIT.Click();
    EXPECT_FALSE(w.Visible());
    EXPECT_TRUE(w.Loaded()) << "hidden, not unloaded";
    EXPECT_FALSE(t.st->eventbase.EventViewOpen);
    t.desktop.SetObserver(nullptr);
}

// The CSV import window's title strip and buttons, clicked as the operator clicks them: the open
// picture asks for a file, a left press on the title moves the window, Done and the exit picture
// each close it.
TEST(EventCsvWindow, TheTitleStripAndButtonsReachTheirHandlers) {
    StoreStation t;
    t.BuildAndStart();
    t.LogOn(1);
    const auto open = [&t] {
        t.view().imgTB(6).Click();
        auto* csv = dynamic_cast<frmEventCSV*>(t.st->dialogs().Window(DialogId::EventCSV));
        EXPECT_NE(csv, nullptr);
        return csv;
    };
    struct Row {
        const char* event;
        std::function<void(frmEventCSV&)> raise;
        std::function<void()> check;
    };
    qvx_test::WindowMoveRecorder moves;
    size_t dialogs_before = 0;
    const Row rows[] = {
        {"the open picture asks for the file (cancelled: nothing read)",
         [&](frmEventCSV& csv) {
             dialogs_before = t.services.FileDialogs().size();
             csv.imgTB(2).Click();
         },
         [&] {
             EXPECT_EQ(t.services.FileDialogs().size(), dialogs_before + 1);
             EXPECT_TRUE(t.st->dialogs().IsOpen(DialogId::EventCSV));
         }},
        {"a left press on the title moves the window, a right press does not",
         [&](frmEventCSV& csv) {
             t.desktop.SetObserver(&moves);
             csv.title.lblFORM.UserMouseDown(platform::kRightButton, 0, 100, 100);
             EXPECT_TRUE(moves.moves.empty());
             csv.title.lblFORM.UserMouseDown(platform::kLeftButton, 0, 100, 100);
             t.desktop.SetObserver(nullptr);
         },
         [&] {
             ASSERT_EQ(moves.moves.size(), 1u);
             EXPECT_EQ(moves.moves[0], t.st->dialogs().Window(DialogId::EventCSV));
         }},
        {"Done closes the window",
         [](frmEventCSV& csv) { csv.cmdDone.Click(); },
         [&] { EXPECT_FALSE(t.st->dialogs().IsOpen(DialogId::EventCSV)); }},
        {"the exit picture closes the window",
         [](frmEventCSV& csv) { csv.title.imgEXIT.Click(); },
         [&] { EXPECT_FALSE(t.st->dialogs().IsOpen(DialogId::EventCSV)); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        frmEventCSV* csv = open();
        ASSERT_NE(csv, nullptr);
        r.raise(*csv);
        r.check();
    }
}
