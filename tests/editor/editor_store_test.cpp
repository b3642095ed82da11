// The commit buttons in a station on the manual clock: the checks' texts as the operator sees
// them, the store (free elements reused, the table grown, Update in place, Insert as new, a
// conflict changing nothing, the event shown gone from a replaced table, a full EventBase), and
// an event using all twelve slots entered through the editor and saved, byte for byte against a
// file built by hand from the EventBase file's layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "eventbase/event_view.h"
#include "router_labels/router_label_lists.h"
#include "station/router_lists.h"
#include "tests/editor/commit_fixture.h"
#include "tests/support/temp_folder.h"

namespace editor_test {
namespace {

using qvx::EventBaseStore;
using qvx::EventRecord;
namespace text = qvx::commit_text;

// --- What the operator is told ----------------------------------------------------------------------

TEST(EditorCommitTexts, GuardsAndChecksWarnWithTheirTextsAndStoreNothing) {
    // One refusal. change spoils the editor just before the press, and want is compared with the
    // whole box text, so a reworded message in the store fails here too.
    struct Row {
        const char* name;
        std::function<void(CommitFixture&, frmAddEvent&)> change;
        std::string want;
    };
    // Each row starts from an alarm event at 10:00 and breaks one thing. The loop demands exactly
    // one box, so a row must not trip a second check or it fails on the count instead of the text.
    const Row rows[] = {
        {"nobody logged in", [](CommitFixture& f, frmAddEvent&) { f.LogOff(); },
         "You currently do not have the privilege to perform this function.  Contact your administrator."},
        {"not the master", [](CommitFixture& f, frmAddEvent&) { f.t.st->run.MasterActive = false; },
         "This QVX is currently not the master QVX.  This function can't be performed at this time."},
        {"to before today", [](CommitFixture&, frmAddEvent& w) { w.dateTO.SetValue(platform::Date::FromCivil(2026, 1, 6)); },
         text::kToBeforeToday},
        {"no device", [](CommitFixture& f, frmAddEvent& w) { f.On(w.cmdALARMENABLE).Click(); }, text::kNoDevice},
        {"alarm of no length", [](CommitFixture& f, frmAddEvent& w) {
             f.On(w.cmbALARMDUR).UserSelect(0);
             w.cmbENDALARM.SetListIndex(1); }, text::kAlarmDuration},
        {"a router with nothing chosen", [](CommitFixture& f, frmAddEvent& w) {
             // The source is cleared last, after the slot is on and a router is picked. A list
             // index of -1 means nothing is chosen, which leaves the slot with a router but no
             // source.
             f.On(w.cmdRTRENABLE(1)).Click();
             f.On(w.cmbRTR(1)).UserSelect(1);
             w.imgcmbSRC(1).SetListIndex(-1); }, text::kRouterItems},
        {"kill days beyond 16 bits", [](CommitFixture& f, frmAddEvent& w) {
             // The limit is that of a signed 16-bit number, 32767. 40000 would still fit an
             // unsigned one, so this row fails if the check is widened to 65535.
             f.On(w.cmdSVENABLE(1)).Click();
             f.Type(w.txtSVSTTIME(1), "10");
             f.On(w.cmbSVDUR(1)).UserSelect(k1m);
             w.txtID(1).SetText("NEWS");
             w.txtEXDAYS(1).SetText("40000"); }, text::kKillDays},
        // Nine characters on a channel whose server keeps 8-byte IDs (an event opened with them,
        // or typed while another channel was chosen): sent, they would be cut to eight.
        {"an ID longer than the channel's server takes", [](CommitFixture& f, frmAddEvent& w) {
             f.On(w.cmdSVENABLE(1)).Click();
             f.Type(w.txtSVSTTIME(1), "10");
             f.On(w.cmbSVDUR(1)).UserSelect(k1m);
             w.txtID(1).SetText("STALL2310"); },
         "The ID STALL2310 has 9 characters; the server of this channel takes IDs of 8 characters at most.  Please "
         "enter a shorter ID."},
        {"record of 449 frames", [](CommitFixture& f, frmAddEvent& w) {
             // Typed digits fill the time from the left as hours, minutes, seconds and frames.
             // 00001429 is 00:00:14;29, so 14 x 30 + 29 = 449 frames, one short of fifteen
             // seconds.
             f.On(w.cmdSVENABLE(1)).Click();
             f.Type(w.txtSVSTTIME(1), "10");
             f.Type(w.cmbSVDUR(1), "00001429");
             w.txtID(1).SetText("NEWS"); }, text::kShortRecord},
        {"record above the maximum", [](CommitFixture& f, frmAddEvent& w) {
             // 05000001 reads as 05:00:00;01, one frame past five hours. The row depends on the
             // maximum record length the fixture's station is set up with.
             f.On(w.cmdSVENABLE(1)).Click();
             f.Type(w.txtSVSTTIME(1), "10");
             f.Type(w.cmbSVDUR(1), "05000001");
             w.txtID(1).SetText("NEWS"); },
         "The server record duration exceeds the maximum your administrator has allowed.  Please either break the "
         "recording into more than one event or contact your administrator."},
    };
    // A fresh fixture for each row keeps a logged-off user or a lost master state from leaking
    // into the next one. The boxes are cleared after the change, so one raised while filling in
    // the panels isn't taken for the answer to the commit.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommitFixture f;
        frmAddEvent& w = f.AlarmEvent("10");
        r.change(f, w);
        f.t.services.ClearBoxes();
        f.ExpectBox();
        f.Commit(w, 1);
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_EQ(f.LastBoxText(), r.want);
        EXPECT_EQ(f.LastBoxTitle(), "Warning!");
        EXPECT_EQ(f.t.services.LastBox()->icon, platform::MsgIcon::Exclamation);
        EXPECT_EQ(f.table().UBound(), 0) << "nothing stored";
        EXPECT_TRUE(w.Visible()) << "the editor stays open";
        EXPECT_FALSE(f.store->EventBaseChanged && f.store->Modified());
    }
}

// The refused press itself moves the From date up to the station's day, 7 January 2026. The second
// press therefore passes with no further input, and the event lands in element 1.
TEST(EditorCommitTexts, FromDateBeforeTodayIsSetToTodayAndTheNextPressPasses) {
    CommitFixture f;
    frmAddEvent& w = f.AlarmEvent("10");
    w.dateFROM.SetValue(platform::Date::FromCivil(2026, 1, 6));
    f.ExpectBox();
    f.Commit(w, 1);
    EXPECT_EQ(f.LastBoxText(), text::kFromBeforeToday);
    EXPECT_EQ(w.dateFROM.Value(), platform::Date::FromCivil(2026, 1, 7));
    f.t.services.ClearBoxes();
    f.Commit(w, 1);
    EXPECT_TRUE(f.t.services.Boxes().empty());
    EXPECT_EQ(f.table().UBound(), 1);
}

// The time code type is changed on the way through the checks, before the start time is refused,
// and it isn't put back. List entry 5 is chosen and entry 2 remains after the refusal, though
// nothing is stored.
TEST(EditorCommitTexts, ExactRecordTurnsItsTimeCodeTypeToTimeOfDayEvenWhenRefusedLater) {
    CommitFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdSVENABLE(1)).Click();
    w.txtID(1).SetText("NEWS");
    f.On(w.cmbSVCMD(1)).UserSelect(3);
    f.On(w.cmbTimeCodeType(1)).UserSelect(5);
    // Five seconds and 14 frames is 164 frames after midnight. The duration is a valid one, so the
    // start time is what the box complains about.
    f.Type(w.txtSVSTTIME(1), "00000514");   // 00:00:05;14: too early for an exact command
    f.On(w.cmbSVDUR(1)).UserSelect(k1m);
    f.ExpectBox();
    f.Commit(w, 1);
    EXPECT_EQ(f.LastBoxText(), text::kExactInFirstSeconds);
    EXPECT_EQ(w.cmbTimeCodeType(1).ListIndex(), 2);
    EXPECT_EQ(f.table().UBound(), 0);
}

// --- The store --------------------------------------------------------------------------------------

TEST(EditorStore, FirstEventGrowsTheTableFreeElementsAreReusedThenItGrowsByOne) {
    // Elements count from 1 and a deletion leaves an empty element in place, so the numbers of the
    // other events don't shift. A store looks for a hole first and lengthens the table only when
    // there is none.
    CommitFixture f;
    for (const char* d : {"A", "B", "C"}) f.Commit(f.AlarmEvent("10", d), 1);
    EXPECT_EQ(f.Descriptions(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(f.t.services.Boxes().empty());
    // Element 2 is freed before element 1, yet D goes into 1: the order of the deletions doesn't
    // decide which is taken. E then fills 2, and F finds no hole and becomes element 4.
    f.store->DeleteEvent(2);
    f.store->DeleteEvent(1);
    f.Commit(f.AlarmEvent("11", "D"), 1);
    EXPECT_EQ(f.Descriptions(), (std::vector<std::string>{"D", "", "C"})) << "the lowest free element";
    f.Commit(f.AlarmEvent("11", "E"), 1);
    f.Commit(f.AlarmEvent("11", "F"), 1);
    EXPECT_EQ(f.Descriptions(), (std::vector<std::string>{"D", "E", "C", "F"})) << "full: one more element";
    // Index 0 means the editor is bound to no stored event, which is the state after an event has
    // been stored as new.
    EXPECT_EQ(f.store->EditEventIndex(), 0);
}

TEST(EditorStore, AStoreMarksTheEventBaseRefillsTheListHidesAndResetsTheEditor) {
    CommitFixture f;
    // Both marks are cleared first, so that finding them set afterwards can only be the work of
    // this commit.
    f.store->SetModified(false);
    f.store->EventBaseChanged = false;
    frmAddEvent& w = f.AlarmEvent("10", "Evening");
    f.Commit(w, 1);
    EXPECT_FALSE(w.Visible());
    EXPECT_TRUE(f.store->Modified());
    EXPECT_TRUE(f.store->EventBaseChanged);
    EXPECT_TRUE(f.store->EditorReloadPending());
    EXPECT_EQ(f.store->EventWindow().gridEvent.TextMatrix(1, 4), "Evening");
    const EventRecord& stored = *f.table().Event(1);
    EXPECT_EQ(stored.overall.LastDevice, qvx::kAlarmSlotCode);
    // The sort key is the date as year, month and day followed directly by the start time:
    // 20260107 and 10:00:00;00. Fixed widths let plain text order follow time order.
    EXPECT_EQ(stored.overall.Sort, "2026010710:00:00;00");
    EXPECT_TRUE(f.table().Working() == stored) << "the working copy keeps what was stored";
    // The closing timer puts the new-event defaults back a tenth of a second later.
    EXPECT_EQ(w.lblST.Caption(), "10:00:00;00");
    // The clock is manual, so the closing timer fires only when the test advances it, here by 100
    // milliseconds. Until then the hidden editor still shows the old times, as the line before
    // checks.
    f.t.Advance(100);
    EXPECT_EQ(w.lblST.Caption(), "00:00:00;00");
    EXPECT_FALSE(w.AlarmSlotEnabled);
    EXPECT_FALSE(w.timeCLOSE.Enabled());
}

// A panel switched on by mistake, its times still 00:00:00;00, holds the overall start at
// midnight; switching it off again counts it out at once, so the overall time and the stored event
// start with the slot that is left.
TEST(EditorStore, APanelSwitchedOffAgainLeavesTheOverallTimeAndTheStoredStart) {
    CommitFixture f;
    struct Row {
        const char* panel;
        std::function<platform::CommandButton&(frmAddEvent&)> button;
    };
    // The lambdas spell out a reference as their return type. Left to deduction they would return
    // by value, and the click has to reach the editor's own button.
    const Row rows[] = {
        {"server 2", [](frmAddEvent& w) -> platform::CommandButton& { return w.cmdSVENABLE(2); }},
        {"deck 2", [](frmAddEvent& w) -> platform::CommandButton& { return w.cmdVTRENABLE(2); }},
        {"router 3", [](frmAddEvent& w) -> platform::CommandButton& { return w.cmdRTRENABLE(3); }},
        {"alarm", [](frmAddEvent& w) -> platform::CommandButton& { return w.cmdALARMENABLE; }},
        {"proc 1", [](frmAddEvent& w) -> platform::CommandButton& { return w.cmdPROCENABLE(1); }},
    };
    // All rows share one fixture, so their events pile up in the table. Each row records ten
    // minutes on deck 1 at its own hour, 10:00 to 10:10, then 11:00 to 11:10 and so on, which
    // keeps the deck conflict check quiet.
    int hour = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.panel);
        const std::string hh = std::to_string(hour++);
        frmAddEvent& w = f.Open();
        f.On(row.button(w)).Click();
        f.On(w.cmdVTRENABLE(1)).Click();
        f.Type(w.txtVTRSTTIME(1), hh);
        f.On(w.cmbVTRDUR(1)).UserSelect(k10m);
        ASSERT_EQ(w.lblST.Caption(), "00:00:00;00") << "the panel's midnight start counts while it is on";
        // The same button switches the panel off again. With midnight gone, the deck slot alone
        // sets the overall time: in the first row a start of 10:00 plus ten minutes gives an end
        // of 10:10.
        f.On(row.button(w)).Click();
        EXPECT_EQ(w.lblST.Caption(), hh + ":00:00;00");
        EXPECT_EQ(w.lblEND.Caption(), hh + ":10:00;00");
        EXPECT_EQ(w.lblDURATION.Caption(), "00:10:00;00");
        f.t.services.ClearBoxes();
        f.Commit(w, 1);
        ASSERT_FALSE(w.Visible()) << f.LastBoxText();
        // Nothing is deleted in this test, so the last element is the event just stored.
        const EventRecord& stored = *f.table().Event(f.table().UBound());
        EXPECT_EQ(stored.overall.StartTime, hh + ":00:00;00");
        EXPECT_EQ(stored.overall.Duration, "00:10:00;00");
        EXPECT_EQ(stored.overall.Sort, "20260107" + hh + ":00:00;00");
    }
}

// A loaded event's GPI part at midnight, taken off: the same.
TEST(EditorStore, AGpiPartTakenOffLeavesTheOverallTimeAndTheStoredStart) {
    // The GPI part is written straight into the stored record, together with the overall times
    // that go with it: from midnight to the deck's end at 15:10 is a duration of 15:10:00;00.
    CommitFixture f;
    f.Commit(f.DeckEvent("15"), 1);
    ASSERT_EQ(f.table().UBound(), 1);
    EventRecord& e = *f.table().Event(1);
    e.gpi.head.Enabled = true;
    e.gpi.head.StartTime = "00:00:00;00";
    e.gpi.head.Duration = "00:00:00;00";
    e.overall.StartTime = "00:00:00;00";
    e.overall.Duration = "15:10:00;00";
    // Longer than the closing timer's 100 milliseconds, so the reset of the first commit is over
    // before the event is loaded. Run later, it would put the new-event defaults over the loaded
    // values.
    f.t.Advance(200);
    f.store->EventWindow().Show();
    f.store->EventWindow().Activate();
    f.t.Advance(200);
    // The event is handed over before the dialog is opened, and the two checks below confirm that
    // the editor came up with the GPI slot and the midnight start.
    f.store->HandEventToEditor(1);
    f.t.st->dialogs().Open(qvx::DialogId::AddEvent);
    frmAddEvent& w = f.w();
    ASSERT_TRUE(w.GpiSlotEnabled);
    ASSERT_EQ(w.lblST.Caption(), "00:00:00;00");
    f.On(w.cmdGPIENABLE).Click();
    EXPECT_FALSE(w.GpiSlotEnabled);
    EXPECT_EQ(w.lblST.Caption(), "15:00:00;00");
    EXPECT_EQ(w.lblDURATION.Caption(), "00:10:00;00");
    f.t.services.ClearBoxes();
    f.Commit(w, 1);
    ASSERT_FALSE(w.Visible()) << f.LastBoxText();
    EXPECT_EQ(f.table().Event(1)->overall.StartTime, "15:00:00;00");
    EXPECT_EQ(f.table().Event(1)->overall.Sort, "2026010715:00:00;00");
    EXPECT_FALSE(f.table().Event(1)->gpi.head.Enabled);
}

TEST(EditorStore, UpdateWritesOverTheShownEventOnlyAndInsertStoresACopyAsNew) {
    CommitFixture f;
    f.Commit(f.AlarmEvent("10", "A"), 1);
    f.Commit(f.AlarmEvent("11", "B"), 1);
    // A copy by value, not a reference into the table. The comparisons below would otherwise set
    // the record against itself and could never fail.
    const EventRecord b = *f.table().Event(2);

    frmAddEvent& w = f.AlarmEvent("12", "A changed");
    // The binding decides what button 1 does: unbound it stores a new event, bound to element 1 it
    // writes over that element. The panels keep the new values that AlarmEvent entered.
    w.BindEvent(1);
    EXPECT_EQ(w.cmdOK(1).Caption(), "Update Event");
    EXPECT_TRUE(w.cmdOK(0).Visible());
    f.Commit(w, 1);
    EXPECT_EQ(f.Descriptions(), (std::vector<std::string>{"A changed", "B"}));
    EXPECT_EQ(f.store->EditEventIndex(), 1);
    EXPECT_TRUE(*f.table().Event(2) == b);

    frmAddEvent& w2 = f.AlarmEvent("13", "B copy");
    w2.BindEvent(2);
    // Button 0 stores as new even though the editor is bound to element 2. The editor then counts
    // as bound to nothing, whereas after the update above it stayed bound to 1.
    f.Commit(w2, 0);
    EXPECT_EQ(f.Descriptions(), (std::vector<std::string>{"A changed", "B", "B copy"}));
    EXPECT_TRUE(*f.table().Event(2) == b) << "Insert leaves the shown event as it was";
    EXPECT_EQ(f.store->EditEventIndex(), 0);
}

// A router slot stores its source's and destination's labels as eight characters, whole ones:
// accented labels keep every letter and are padded to eight characters, not eight bytes.
TEST(EditorStore, RouterLabelsAreStoredAsEightWholeCharacters) {
    CommitFixture f;
    qvx::RouterLabelTables& lists = f.t.st->router_lists().tables();
    struct Row { const char* source; const char* destination; const char* source_name; const char* destination_name; };
    // In UTF-8 an accented letter here takes two bytes. MONÉ is four characters but five bytes, so
    // padding by bytes would add three blanks, not four. ABCDEFGé is eight characters in nine
    // bytes, and a cut at eight bytes would split its last letter.
    const Row rows[] = {
        {"CAM1", "TX", "CAM1    ", "TX      "},
        {"ÉCRAN 12", "MONÉ", "ÉCRAN 12", "MONÉ    "},
        {"ABCDEFGé", "é", "ABCDEFGé", "é       "},
    };
    const char* starts[] = {"13", "14", "15"};   // one take at a time on the router
    for (size_t i = 0; i < 3; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.source);
        // The labels are changed in the station's own tables before the editor opens, on the input
        // and output that the lists offer first for router 2.
        lists.Input(2, 3)->Label = r.source;
        lists.Output(2, 1)->Label = r.destination;
        frmAddEvent& w = f.Open();
        f.On(w.cmdRTRENABLE(1)).Click();
        f.On(w.cmbRTR(1)).UserSelect(1);   // router 2
        f.Type(w.txtRTRSTTIME(1), starts[i]);
        f.On(w.cmbRTRDUR(1)).UserSelect(k15s);
        f.On(w.imgcmbSRC(1)).UserSelect(0);   // record 3
        f.On(w.imgcmbDES(1)).UserSelect(0);   // record 1
        w.txtDESC.SetText(r.source);
        f.Commit(w, 1);
        const int stored = f.table().UBound();
        ASSERT_GE(stored, 1);
        // Stored parts count from 0 and the editor's slots from 1, so router slot 1 is router[0].
        // The stored source, 12, is neither the list position 0 nor the record number 3.
        const qvx::RouterPart& part = f.table().Event(stored)->router[0];
        EXPECT_EQ(part.Source, 12);
        EXPECT_EQ(part.SourceName, r.source_name);
        EXPECT_EQ(part.DestinationName, r.destination_name);
    }
}

TEST(EditorStore, AConflictChangesNothingAndLeavesTheEditorOpen) {
    CommitFixture f;
    f.Commit(f.DeckEvent("10", "First"), 1);
    f.store->SetModified(false);
    f.store->EventBaseChanged = false;
    const EventRecord first = *f.table().Event(1);
    // 1005 is 10:05, inside the first event's ten minutes on the same deck, 10:00 to 10:10.
    frmAddEvent& w = f.DeckEvent("1005", "Clash");
    f.ExpectBox();
    f.Commit(w, 1);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.LastBoxTitle(), "VTR Scheduling Conflict");
    EXPECT_EQ(f.table().UBound(), 1);
    EXPECT_TRUE(*f.table().Event(1) == first);
    EXPECT_FALSE(f.store->Modified());
    EXPECT_FALSE(f.store->EventBaseChanged);
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(f.table().Working().overall.Description, "Clash") << "the working copy keeps the assembled event";
    // Updating the stored event itself leaves it out of the comparison.
    w.BindEvent(1);
    // The same press with the same values now passes, because the only event it clashed with is
    // the one being replaced. The table still has one element.
    f.Commit(w, 1);
    EXPECT_EQ(f.Descriptions(), (std::vector<std::string>{"Clash"}));
}

TEST(EditorStore, TheShownEventGoneFromTheTableIsRefusedAndInsertStillStores) {
    struct Row {
        const char* name;
        std::function<void(CommitFixture&)> replace;
    };
    const Row rows[] = {
        {"the event deleted", [](CommitFixture& f) { f.store->DeleteEvent(2); }},
        {"a copy from the other station", [](CommitFixture& f) {
             // The copy has the same events, element 2 included, and Update is refused all the
             // same. What counts is that the table was replaced, not whether the content at that
             // number still matches.
             qvx::EventTable copy = f.table();
             f.store->ApplyMirror(std::move(copy)); }},
        {"a new EventBase", [](CommitFixture& f) {
             // The answers are used up in the order they were queued, so they must follow the
             // order of the questions and be in place before the call.
             f.t.services.QueueAnswer(platform::MsgAnswer::Yes);   // empty the EventBase?
             f.t.services.QueueAnswer(platform::MsgAnswer::No);    // save it first?
             f.store->NewEventBase(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommitFixture f;
        f.Commit(f.AlarmEvent("10", "A"), 1);
        f.Commit(f.AlarmEvent("11", "B"), 1);
        frmAddEvent& w = f.AlarmEvent("12", "B changed");
        w.BindEvent(2);
        r.replace(f);
        // Taken after the table was changed, so the comparison shows what the refused press did
        // and not what the replacement did.
        const std::vector<std::string> before = f.Descriptions();
        f.t.services.ClearBoxes();
        f.ExpectBox();
        f.Commit(w, 1);
        EXPECT_EQ(f.LastBoxText(), text::kEventGone);
        EXPECT_EQ(f.Descriptions(), before);
        EXPECT_TRUE(w.Visible());
        f.Commit(w, 0);
        EXPECT_FALSE(w.Visible());
        const std::vector<std::string> after = f.Descriptions();
        // The position differs by row, so only the count is checked: the deleted event's free
        // element 2, a new element 3 after the mirrored copy, or element 1 of the emptied table.
        EXPECT_EQ(std::count(after.begin(), after.end(), "B changed"), 1);
    }
}

TEST(EditorStore, AFullEventBaseIsRefused) {
    CommitFixture f;
    qvx::EventTable& t = f.table();
    EventRecord e;
    e.overall.Sort = "2020010100:00:00;00";
    e.overall.Active = qvx::kActiveNotActive;
    // Append returns 0 once the table has reached its maximum, which ends the filling loop. Until
    // then the element just added is the last one, and it gets the inactive filler event dated
    // 2020, so no element is left free for reuse.
    t.Reserve(qvx::EventTable::kMaxStoredEvents + 1);
    while (t.Append() != 0) t.Records().back() = e;
    frmAddEvent& w = f.AlarmEvent("10");
    f.ExpectBox();
    f.Commit(w, 1);
    EXPECT_EQ(f.LastBoxText(), text::kEventBaseFull);
    EXPECT_EQ(t.UBound(), qvx::EventTable::kMaxStoredEvents);
    EXPECT_TRUE(w.Visible());
}

// --- Every slot, saved -------------------------------------------------------------------------------

TEST(EditorGolden, AnEventOfAllTwelveSlotsIsSavedAsTheHandBuiltFile) {
    CommitFixture f;
    frmAddEvent& w = f.Add();
    // The range runs from Wednesday 7 January to Wednesday 14 January 2026, so the 8th is its only
    // Thursday.
    w.dateTO.UserSetValue(platform::Date::FromCivil(2026, 1, 14));
    f.On(w.chkTHU).Click();
    w.txtDESC.SetText("Night feed");

    f.On(w.cmdSVENABLE(1)).Click();
    f.Type(w.txtSVSTTIME(1), "10");
    f.On(w.cmbSVDUR(1)).UserSelect(k30m);
    w.txtID(1).SetText("NEWS");
    w.txtIDDESC(1).SetText("Evening news");
    w.cmbAGENCY(1).SetText("AP");
    w.cmbTYPE(1).SetText("HD");

    f.On(w.cmdSVENABLE(2)).Click();
    f.On(w.cmbSV(2)).UserSelect(1);
    f.On(w.cmbSVCMD(2)).UserSelect(5);   // Exact Play
    f.Type(w.txtSVSTTIME(2), "11");
    f.On(w.cmbSVDUR(2)).UserSelect(k1m);
    w.txtID(2).SetText("PROMO");

    f.On(w.cmdVTRENABLE(1)).Click();
    f.Type(w.txtVTRSTTIME(1), "12");
    f.On(w.cmbVTRDUR(1)).UserSelect(k10m);
    f.On(w.cmbVTRENDCMD(1)).UserSelect(2);   // Stop

    f.On(w.cmdVTRENABLE(2)).Click();
    f.On(w.cmbVTR(2)).UserSelect(1);
    f.Type(w.txtVTRSTTIME(2), "1230");
    // Entry 0 is the duration that the alarm check refuses as no length. A deck slot accepts it
    // here, with a cue command and a time code of 01:00:00;00 to cue to.
    f.On(w.cmbVTRDUR(2)).UserSelect(0);
    f.On(w.cmbVTRSTCMD(2)).UserSelect(6);   // Cue To Timecode
    f.Type(w.txtVTRSTTC(2), "01");

    struct RouterRow { const char* start; int duration, source, destination; };
    // All four takes are on the same router, so their times must not overlap. The last one starts
    // at 23:50 and runs twenty minutes, which carries the event past midnight.
    const RouterRow routers[] = {{"13", k15s, 0, 0}, {"1305", k20s, 1, 1}, {"1310", k25s, 0, 1}, {"2350", k20m, 1, 0}};
    for (int s = 1; s <= 4; ++s) {
        const RouterRow& r = routers[s - 1];
        f.On(w.cmdRTRENABLE(s)).Click();
        f.On(w.cmbRTR(s)).UserSelect(1);
        f.Type(w.txtRTRSTTIME(s), r.start);
        f.On(w.cmbRTRDUR(s)).UserSelect(r.duration);
        f.On(w.imgcmbSRC(s)).UserSelect(r.source);
        f.On(w.imgcmbDES(s)).UserSelect(r.destination);
    }

    f.On(w.cmdALARMENABLE).Click();
    f.Type(w.txtALARMSTTIME, "14");
    f.On(w.cmbALARMDUR).UserSelect(k5m);
    f.On(w.cmbSTALARM).UserSelect(1);
    // The text goes in with two blanks before it and one after, so the byte comparison also covers
    // what the store does with them.
    w.txtSTALARM.SetText("  Check feed ");
    f.On(w.cmbENDALARM).UserSelect(0);
    w.txtENDALARM.SetText("Feed over");

    // The GPI slot can only be kept on, as a loaded event has it.
    w.GpiSlotEnabled = true;
    w.GPI_ENABLE();
    f.Type(w.txtGPISTTIME, "15");
    f.On(w.cmbGPIDUR).UserSelect(k30s);
    f.On(w.cmbGPI).UserSelect(2);
    f.On(w.cmbGPIST).UserSelect(4);
    f.On(w.cmbGPIEND).UserSelect(5);

    f.On(w.cmdPROCENABLE(1)).Click();
    f.On(w.cmbPROC(1)).UserSelect(1);
    f.Type(w.txtPROCSTTIME(1), "16");
    f.On(w.cmbPROCDUR(1)).UserSelect(k1m);
    // Set directly and indexed by slot number, so entry 1 belongs to the slot switched on above.
    // The runs 128 to 131, 90 to 93 and 10 to 13 make two swapped settings show up as a difference
    // in the file.
    w.EventProcSettings[1] = {1, 128, 129, 130, 131, -1, 0, -1, 2, 3, 90, 91, 92, 93, 0, 10, 11, 12, 13};

    f.On(w.cmdPROCENABLE(2)).Click();
    f.On(w.cmbPROC(2)).UserSelect(18);   // converter 3
    w.cmbPreset(2).SetListIndex(4);
    f.Type(w.txtPROCSTTIME(2), "23");
    f.On(w.cmbPROCDUR(2)).UserSelect(k1h);

    // The earliest start is server 1 at 10:00. The latest end is router slot 4, 23:50 plus 00:20,
    // which is 00:10 the next day. The duration counts across midnight: 24:10 less 10:00 is 14:10.
    EXPECT_EQ(w.lblST.Caption(), "10:00:00;00");
    EXPECT_EQ(w.lblEND.Caption(), "00:10:00;00");
    EXPECT_EQ(w.lblDURATION.Caption(), "14:10:00;00");
    f.Commit(w, 1);
    EXPECT_TRUE(f.t.services.Boxes().empty()) << f.LastBoxText();
    ASSERT_EQ(f.table().UBound(), 1);

    const std::filesystem::path saved = f.t.home / "night.ebf";
    // The file name is queued before the save, which takes it as the answer to its file dialog.
    f.t.services.QueueSaveFile(saved.string());
    ASSERT_EQ(f.store->SaveEventBaseAs(), EventBaseStore::SaveOutcome::Saved);
    const char* data = std::getenv("QVX_EDITOR_TEST_DATA");
    // Stops the test when the variable isn't set, since building a path from a null pointer is
    // undefined.
    ASSERT_NE(data, nullptr);
    const std::string want = qvx_test::ReadBytes(std::filesystem::path(data) / "all_slots.ebf");
    const std::string got = qvx_test::ReadBytes(saved);
    ASSERT_FALSE(want.empty());
    // Line by line first, so that a difference names its line.
    auto lines = [](const std::string& s) {
        std::vector<std::string> v;
        size_t p = 0;
        // Each line is cut at its CR LF and the search resumes two bytes further on. Text after
        // the last line end isn't collected, so the comparison of the whole contents at the end is
        // still needed.
        for (size_t q; (q = s.find("\r\n", p)) != std::string::npos; p = q + 2) v.push_back(s.substr(p, q - p));
        return v;
    };
    const std::vector<std::string> wl = lines(want), gl = lines(got);
    // An assertion, not an expectation: the loop below indexes both lists by the length of the
    // wanted one.
    ASSERT_EQ(gl.size(), wl.size());
    for (size_t i = 0; i < wl.size(); ++i) EXPECT_EQ(gl[i], wl[i]) << "line " << i + 1;
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace editor_test
