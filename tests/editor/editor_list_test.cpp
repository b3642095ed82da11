// The event list and the editor together, as the operator uses them: Add while a stored event is
// open stores the shown content as a new event and keeps the stored one; a double-click on
// another event while the editor holds unsaved changes asks first; a double-click on the empty
// row of an empty list opens the editor for a new event.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "eventbase/event_view.h"
#include "eventbase/event_grid.h"
#include "station/main_window.h"
#include "tests/editor/commit_fixture.h"
#include "tests/eventbase/grid_watch.h"

namespace editor_test {
namespace {

using qvx::EventRecord;

struct ListFixture : CommitFixture {
    qvx::frmEvent& list() { return store->EventWindow(); }
    // The operator turns to the event list (the editor is no longer the active window).
    qvx::frmEvent& ToTheList() {
        qvx::frmEvent& l = list();
        l.Show();
        l.Activate();
        t.Advance(50);
        return l;
    }
    // The grid row that holds the stored event (its array number in the hidden column).
    int RowOf(int index) {
        platform::Grid& g = list().gridEvent;
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, qvx::kEventGridIndexColumn) == std::to_string(index)) return r;
        ADD_FAILURE() << "event " << index << " is not listed";
        return 1;
    }
    // A double-click on a data row of the list, as the operator's mouse gives it.
    void DoubleClickRow(int row) {
        platform::Grid& g = ToTheList().gridEvent;
        g.UserPointAt(row, 4);
        g.UserSelectCell(row, 4);
        g.UserMouseDown(platform::kLeftButton, 0, 100, 100);
        g.UserMouseClickRelease(platform::kLeftButton, 0, 100, 100);
        g.DblClick();
        t.Advance(50);
    }
    void DoubleClickEvent(int index) { DoubleClickRow(RowOf(index)); }
    // A click on the row of the stored event.
    void SelectInList(int index) { list().gridEvent.UserSelectCell(RowOf(index), 3); }
    // Two stored alarm events, "A" (1) and "B" (2).
    void StoreAAndB() {
        Commit(AlarmEvent("10", "A"), 1);
        Commit(AlarmEvent("11", "B"), 1);
        ASSERT_EQ(Descriptions(), (std::vector<std::string>{"A", "B"}));
        t.Advance(200);
    }
};

TEST(EditorAndList, AddWhileAStoredEventIsOpenStoresTheShownContentAsANewEventAndKeepsTheStoredOne) {
    struct Row {
        const char* name;
        std::function<void(ListFixture&)> add;
    };
    const Row rows[] = {
        {"the list's Add Event", [](ListFixture& f) { f.ToTheList().imgTB(1).Click(); }},
        {"EventBase > Add", [](ListFixture& f) { f.t.w().menuEBAdd.Click(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ListFixture f;
        f.StoreAAndB();
        const EventRecord a = *f.table().Event(1);
        f.DoubleClickEvent(1);
        frmAddEvent& w = f.w();
        ASSERT_TRUE(w.Visible());
        ASSERT_EQ(w.BoundIndex(), 1);
        ASSERT_EQ(w.cmdOK(1).Caption(), "Update Event");
        w.txtDESC.SetText("A for tomorrow");

        r.add(f);
        ASSERT_TRUE(w.Visible());
        EXPECT_EQ(w.txtDESC.Text(), "A for tomorrow") << "the editor keeps what it shows";
        EXPECT_EQ(w.BoundIndex(), 0);
        EXPECT_EQ(w.cmdOK(1).Caption(), "Add Event");
        EXPECT_EQ(w.title.lblFORM.Caption(), "Add Event");
        EXPECT_FALSE(w.cmdOK(0).Visible());
        f.Commit(w, 1);
        EXPECT_FALSE(w.Visible());
        EXPECT_EQ(f.Descriptions(), (std::vector<std::string>{"A", "B", "A for tomorrow"}));
        EXPECT_TRUE(*f.table().Event(1) == a) << "the stored event stays as it was";
    }
}

TEST(EditorAndList, ADoubleClickOnAnotherEventAsksBeforeDroppingTheEditorsChanges) {
    ListFixture f;
    f.StoreAAndB();
    const std::string question =
        "The event editor holds changes that have not been stored.  Open the chosen event and drop them?";

    // Nothing changed: the other event opens without a word.
    f.DoubleClickEvent(1);
    frmAddEvent& w = f.w();
    ASSERT_EQ(w.BoundIndex(), 1);
    f.t.services.ClearBoxes();
    f.DoubleClickEvent(2);
    EXPECT_TRUE(f.t.services.Boxes().empty()) << f.LastBoxText();
    EXPECT_EQ(w.BoundIndex(), 2);
    EXPECT_EQ(w.txtDESC.Text(), "B");

    // Changed, and the operator keeps the changes: the editor stays on B as edited.
    w.txtDESC.SetText("B moved");
    f.t.services.QueueAnswer(platform::MsgAnswer::No);
    f.DoubleClickEvent(1);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.LastBoxText(), question);
    EXPECT_EQ(f.LastBoxTitle(), "Warning!");
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.BoundIndex(), 2);
    EXPECT_EQ(w.txtDESC.Text(), "B moved");
    // ... and a later activation of the editor keeps them too.
    w.Activate();
    f.t.Advance(50);
    EXPECT_EQ(w.txtDESC.Text(), "B moved");
    EXPECT_EQ(w.BoundIndex(), 2);

    // A double-click on the event the editor shows brings it forward as it stands.
    f.t.services.ClearBoxes();
    f.DoubleClickEvent(2);
    EXPECT_TRUE(f.t.services.Boxes().empty()) << f.LastBoxText();
    EXPECT_EQ(w.txtDESC.Text(), "B moved");

    // Told to drop them: the chosen event opens; nothing was stored.
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    f.DoubleClickEvent(1);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(w.BoundIndex(), 1);
    EXPECT_EQ(w.txtDESC.Text(), "A");
    EXPECT_EQ(f.Descriptions(), (std::vector<std::string>{"A", "B"}));
}

// The event double-clicked may go while the "drop the editor's changes?" question is up (a One
// Time event's end deletes it, another event is stored in its place, a copy from the master
// replaces the table): the editor then keeps what it shows. A change of the event's status alone
// still opens it.
TEST(EditorAndList, AnEventThatGoesWhileTheQuestionIsUpIsNotOpened) {
    const std::string question =
        "The event editor holds changes that have not been stored.  Open the chosen event and drop them?";
    struct Row {
        const char* what;
        std::function<void(ListFixture&)> meanwhile;
        bool opens;
    };
    const Row rows[] = {
        {"the event is deleted", [](ListFixture& f) { f.store->DeleteEvent(1); }, false},
        {"another event takes its place",
         [](ListFixture& f) {
             EventRecord c = *f.table().Event(2);
             c.overall.Description = "C";
             f.store->DeleteEvent(1);
             ASSERT_EQ(f.table().Store(c), 1);
         },
         false},
        {"a copy from the master holds another event there",
         [](ListFixture& f) {
             qvx::EventTable copy;
             copy = f.table();
             copy.Event(1)->overall.Description = "C";
             f.store->ApplyMirror(std::move(copy));
         },
         false},
        {"the scheduler marks it started", [](ListFixture& f) { f.table().Event(1)->overall.Status = 2; }, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ListFixture f;
        f.StoreAAndB();
        f.DoubleClickEvent(2);
        frmAddEvent& w = f.w();
        ASSERT_EQ(w.BoundIndex(), 2);
        w.txtDESC.SetText("B moved");
        f.t.services.ClearBoxes();
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (box.text != question) return platform::MsgAnswer::None;
            r.meanwhile(f);
            return platform::MsgAnswer::Yes;
        });
        f.DoubleClickEvent(1);
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_TRUE(w.Visible());
        if (r.opens) {
            EXPECT_EQ(w.BoundIndex(), 1);
            EXPECT_EQ(w.txtDESC.Text(), "A");
        } else {
            EXPECT_EQ(w.BoundIndex(), 2);
            EXPECT_EQ(w.txtDESC.Text(), "B moved");
        }
        EXPECT_EQ(f.table().Event(2)->overall.Description, "B") << "nothing was stored";
    }
}

// An EventBase file (or the other station's copy) may hold dates further ahead than the ten years
// the editor's date pickers offer (a standing event "until 2060"): opened from the list and
// updated, the event keeps its own dates; they are shown as they stand, not as today.
TEST(EditorAndList, DatesBeyondThePickersTenYearsShowAndStoreAsTheyStand) {
    struct Row {
        const char* what;
        platform::Date from, to;
    };
    const Row rows[] = {
        {"To beyond the limit", platform::Date::FromCivil(2026, 1, 7), platform::Date::FromCivil(2060, 12, 31)},
        {"both beyond it", platform::Date::FromCivil(2040, 3, 1), platform::Date::FromCivil(2041, 3, 1)},
        {"To on the limit's last day", platform::Date::FromCivil(2026, 1, 7), platform::Date::FromCivil(2036, 1, 7)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ListFixture f;
        f.Commit(f.AlarmEvent("10", "Standing"), 1);
        // The dates as a file holds them; every day of the week, so that any range passes.
        qvx::EventRecord e = *f.table().Event(1);
        e.overall.FromDate = qvx::DateValueOf(r.from);
        e.overall.ToDate = qvx::DateValueOf(r.to);
        e.overall.Days.fill(true);
        f.table().Store(e, 1);
        f.store->FillEventGrid();
        f.t.Advance(200);

        f.DoubleClickEvent(1);
        frmAddEvent& w = f.w();
        ASSERT_EQ(w.BoundIndex(), 1);
        EXPECT_EQ(w.dateFROM.Value(), r.from);
        EXPECT_EQ(w.dateTO.Value(), r.to);
        w.txtDESC.SetText("Standing, edited");
        f.t.services.ClearBoxes();
        f.Commit(w, 1);
        EXPECT_TRUE(f.t.services.Boxes().empty()) << f.LastBoxText();
        const qvx::OverallPart& o = f.table().Event(1)->overall;
        EXPECT_EQ(o.Description, "Standing, edited");
        EXPECT_EQ(qvx::DayOf(o.FromDate), r.from);
        EXPECT_EQ(qvx::DayOf(o.ToDate), r.to);
        // The next new event is offered the ten years again.
        f.t.Advance(200);
        frmAddEvent& fresh = f.Open();
        EXPECT_EQ(fresh.dateTO.MaxDate(), platform::Date::FromCivil(2036, 1, 7));
    }
}

// What the list shows, row for row: every cell's text and colours, and the count.
struct ListedRows {
    struct Cell {
        std::string text;
        int32_t back, fore;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    std::vector<std::vector<Cell>> rows;
    std::string count;
    friend bool operator==(const ListedRows&, const ListedRows&) = default;
};
ListedRows Listed(qvx::frmEvent& l) {
    ListedRows out;
    const platform::Grid& g = l.gridEvent;
    for (int r = 0; r < g.Rows(); ++r) {
        std::vector<ListedRows::Cell>& row = out.rows.emplace_back();
        for (int c = 0; c < g.Cols(); ++c) row.push_back({g.CellAt(r, c)->text, g.CellAt(r, c)->back, g.CellAt(r, c)->fore});
    }
    out.count = l.StatusBar1.PanelText(1);
    return out;
}
std::string Describe(const ListedRows& rows) {
    std::string out;
    for (const auto& row : rows.rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c == 4 || c == 5 || c == 9) out += row[c].text + " (" + std::to_string(row[c].back) + ") ";
        }
        out += "\n";
    }
    return out + rows.count;
}

// Storing or deleting an event changes its own rows only (the grid is not laid out again), and
// leaves the list as the rebuild it stands for would have: each row where the list's order puts
// it, with its texts and colours, and the count. A row comes, goes, moves either way or changes
// in place, under two orders (start descending over all events; description ascending over
// today's, where equal descriptions keep the events' order), and the selection stays on its event
// for the Delete that follows.
TEST(EditorAndList, EachStoredOrDeletedEventChangesItsRowsAsARebuildWould) {
    struct Order {
        const char* name;
        int header_clicks;   // on the Description column; 0: From, descending
        int view;            // cmbVIEW's position: 0 All Events, 1 Today Only
    };
    const Order orders[] = {{"by From, descending, all events", 0, 0}, {"by description, ascending, today's", 1, 1}};
    struct Case {
        const char* name;
        std::function<void(ListFixture&)> change;
        int event;    // the event changed (0: a new one)
        bool moves;   // its row changes place in both orders
    };
    const Case cases[] = {
        {"a new event comes", [](ListFixture& f) { f.Commit(f.AlarmEvent("1230", "D"), 1); }, 0, false},
        {"a new event at one end of the order", [](ListFixture& f) { f.Commit(f.AlarmEvent("1630", "a"), 1); }, 0, false},
        {"a later start and a later description", [](ListFixture& f) {
             f.DoubleClickEvent(2);
             f.Type(f.w().txtALARMSTTIME, "1545");
             f.w().txtDESC.SetText("X");
             f.SelectInList(1);
             f.Commit(f.w(), 1); }, 2, true},
        {"an earlier start and an earlier description", [](ListFixture& f) {
             f.DoubleClickEvent(5);
             f.Type(f.w().txtALARMSTTIME, "0930");
             f.w().txtDESC.SetText("0");
             f.SelectInList(1);
             f.Commit(f.w(), 1); }, 5, true},
        {"the same key, another duration", [](ListFixture& f) {
             f.DoubleClickEvent(4);
             f.On(f.w().cmbALARMDUR).UserSelect(k5m);
             f.SelectInList(1);
             f.Commit(f.w(), 1); }, 4, false},
        {"moved to tomorrow: leaves today's list", [](ListFixture& f) {
             f.DoubleClickEvent(3);
             // A week on, the same weekday.
             f.w().dateFROM.SetValue(platform::Date::FromCivil(2026, 1, 14));
             f.w().dateTO.SetValue(platform::Date::FromCivil(2026, 1, 14));
             f.SelectInList(1);
             f.Commit(f.w(), 1); }, 3, false},
        {"the selected event deleted", [](ListFixture& f) {
             f.ToTheList();
             f.list().gridEvent.UserSelectCell(f.RowOf(6), 2);
             f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
             f.list().gridEvent.UserKeyDown(platform::kKeyDelete, 0); }, 6, false},
    };
    for (const Order& o : orders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(o.name) + ": " + c.name);
            ListFixture f;
            qvx::frmEvent& l = f.ToTheList();
            for (int h = 0; h < o.header_clicks; ++h) {
                l.gridEvent.UserPointAt(0, 4);
                l.gridEvent.Click();
            }
            l.cmbVIEW.UserSelect(o.view);
            // Six events, each stored as the one before it was: two of the same description, and
            // two in the colours of their states (an ended one takes white text).
            const std::pair<const char*, const char*> stored[] = {
                {"10", "C"}, {"11", "A"}, {"12", "E"}, {"13", "same"}, {"14", "same"}, {"15", "B"}};
            for (const auto& [hhmm, description] : stored) f.Commit(f.AlarmEvent(hhmm, description), 1);
            ASSERT_EQ(f.table().StoredCount(), 6);
            f.table().Event(1)->overall.Status = 2;
            f.table().Event(4)->overall.Status = 6;
            f.store->FillEventGrid();
            f.ToTheList();
            // The operator's selection, on an event no change touches (a double-click that opens
            // an event selects it: the operator clicks event 1 again before storing).
            const int selected = 1;
            f.SelectInList(selected);
            f.store->EventBaseChanged = false;
            const std::vector<int> before_rows = [&] {
                std::vector<int> v;
                for (int i = 1; i <= 6; ++i) v.push_back(f.RowOf(i));
                return v;
            }();
            const int rows_before = l.gridEvent.Rows();

            eventbase_test::GridWatch watch(l.gridEvent);
            c.change(f);
            const ListedRows shown = Listed(l);
            EXPECT_EQ(watch.layout_changes, 0) << "the grid was built again";
            EXPECT_TRUE(f.store->EventBaseChanged) << "the partner station copies the table, as after a rebuild";
            const int selected_row = l.gridEvent.Row();
            if (c.event != 6) {
                EXPECT_EQ(l.SelectedEventIndex(), selected);
                EXPECT_EQ(l.gridEvent.RowSel(), selected_row);
            }
            f.store->FillEventGrid();
            const ListedRows rebuilt = Listed(l);
            EXPECT_TRUE(shown == rebuilt) << "shown:\n" << Describe(shown) << "\nrebuilt:\n" << Describe(rebuilt);
            // The case did what it says: a row came, went or changed place.
            if (c.event == 0) EXPECT_EQ(l.gridEvent.Rows(), rows_before + 1);
            if (c.moves) EXPECT_NE(f.RowOf(c.event), before_rows[static_cast<size_t>(c.event - 1)]);
            if (c.event == 6) {
                EXPECT_TRUE(f.table().Event(6)->IsFree());
                EXPECT_EQ(selected_row, std::min(before_rows[5], l.gridEvent.Rows() - 1)) << "the row keeps its place";
            }
        }
    }
}

TEST(EditorAndList, ADoubleClickOnTheEmptyRowOfAnEmptyListOpensTheEditorForANewEvent) {
    ListFixture f;
    platform::Grid& g = f.ToTheList().gridEvent;
    ASSERT_EQ(g.Rows(), 2);
    ASSERT_EQ(g.TextMatrix(1, qvx::kEventGridIndexColumn), "");
    f.DoubleClickRow(1);
    frmAddEvent* w = f.editor->Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->cmdOK(1).Caption(), "Add Event");
    EXPECT_EQ(w->BoundIndex(), 0);
    // A double-click on the title row still opens nothing.
    w->Hide();
    f.ToTheList();
    g.UserPointAt(0, 4);
    g.DblClick();
    EXPECT_FALSE(w->Visible());
}

}  // namespace
}  // namespace editor_test
