// The digitizing view in a station with the device link: its slots and start-up, the soft menu's
// pages, rows from marks sorted by start, typing into the grid, the pop-up's deck commands and
// marks, the pills' checks, and closing (during a run, and with a save that does not happen).
#include <gtest/gtest.h>

#include "channel_views/channel_menu_roles.h"
#include "devices/deck/vtr_panel_blocks.h"
#include "station/main_window.h"
#include "tests/digitize/digitize_station.h"
#include "tests/support/timecode_values.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/link_records.h"

namespace digitize_test {
namespace {

using V = std::vector<std::string>;
using platform::MsgAnswer;

TEST(DigitizingView, EightSlotsAndANinthOpensNothing) {
    DigitizeStation s;
    for (int n = 1; n <= 8; ++n) ASSERT_NE(s.Open(), nullptr) << n;
    EXPECT_EQ(s.t.st->views().OpenNewView(qvx::ViewKindId::DigitizingView), 0);
    qvx::frmVTRDIG* w = s.dig->View(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lblFORM.Caption(), "VTR Digitizing");
    EXPECT_EQ(w->Deck(), 1);
    EXPECT_EQ(w->Channel(), 1);
    EXPECT_EQ(w->cmbSV.ListCount(), 96);
    EXPECT_EQ(w->cmbSV.List(95), "SV-96");
    EXPECT_EQ(w->list.Grid.Rows(), 2) << "one blank data row";
    EXPECT_EQ(w->list.lblMenu(0).Caption(), "Main Menu");
    EXPECT_EQ(w->lblVTRPill(1).Caption(), "Digitize");
    EXPECT_FALSE(w->ListModified());
    EXPECT_EQ(w->chkTC(0).Value(), 1) << "the default time-code mode is drop-frame";
}

// Every view open: the opening is refused, and the deck it was for is not left behind for the
// next view the operator opens from the tool bar or the View menu.
TEST(DigitizingView, ARefusedOpeningLeavesNoDeckForTheNextView) {
    DigitizeStation s;
    auto* role = s.t.st->roles().Find<qvx::DigitizingViewWindow>();
    ASSERT_NE(role, nullptr);
    qvx::ViewWindows& views = s.t.st->views();
    for (int n = 1; n <= 8; ++n) ASSERT_EQ(views.OpenNewView(qvx::ViewKindId::DigitizingView), n);
    s.t.Advance(5);
    EXPECT_FALSE(role->OpenDigitizingView(3, {}, {}));
    EXPECT_EQ(views.handover().DigitizeStartVTR, 0);
    views.CloseView(qvx::ViewKindId::DigitizingView, 6);
    s.t.Advance(5);
    ASSERT_EQ(views.OpenNewView(qvx::ViewKindId::DigitizingView), 6);
    s.t.Advance(5);
    EXPECT_EQ(views.Selection(qvx::ViewKindId::DigitizingView, 6), 1);
    ASSERT_NE(s.dig->View(6), nullptr);
    EXPECT_EQ(s.dig->View(6)->Deck(), 1);
}

TEST(DigitizingView, TheVtrPanelsDigitizeEntryStartsWithARowFromItsMarks) {
    DigitizeStation s;
    auto* role = s.t.st->roles().Find<qvx::DigitizingViewWindow>();
    ASSERT_NE(role, nullptr);
    const auto tc = [](const char* t) { return qvx::Timecode::FromText(qvx::VideoStandard::Pal, t); };
    ASSERT_TRUE(role->OpenDigitizingView(3, tc("10:00:10;00"), tc("10:00:40;00")));
    s.t.Advance(5);
    qvx::frmVTRDIG* w = s.dig->View(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Deck(), 3);
    EXPECT_EQ(w->lblVTR.Caption(), "Deck 3");
    const V row = s.Row(*w, 1);
    EXPECT_EQ(row[0], "1");
    EXPECT_EQ(row[1], "") << "IncrementID of an empty ID is empty";
    EXPECT_EQ(row[3], "10:00:10;00");
    EXPECT_EQ(row[4], "10:00:40;00");
    EXPECT_EQ(row[5], "00:00:30;00");
    EXPECT_EQ(row[9], "0");
    EXPECT_TRUE(w->ListModified());
    // Marks whose out is not after their in make no row.
    ASSERT_TRUE(role->OpenDigitizingView(3, tc("10:00:10;00"), tc("10:00:10;00")));
    s.t.Advance(5);
    EXPECT_EQ(s.Row(*s.dig->View(2), 1)[3], "");
    // A mark in the deck could not give (it reported no time code) makes no row either: a row
    // without a start would be out of the list.
    ASSERT_TRUE(role->OpenDigitizingView(3, qvx::Timecode::Blank(qvx::VideoStandard::Pal), tc("10:00:40;00")));
    s.t.Advance(5);
    qvx::frmVTRDIG* third = s.dig->View(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(s.Row(*third, 1)[1], "");
    EXPECT_EQ(s.Row(*third, 1)[4], "");
    EXPECT_FALSE(third->ListModified());
    EXPECT_EQ(third->lblMarkIn.Caption(), "00:00:00;00");
}

// A layout restore that puts an open digitizing view on another deck switches the view: its label
// names the deck its commands now go to.
TEST(DigitizingView, ALayoutRestoreSwitchesAnOpenViewToTheStoredDeck) {
    DigitizeStation s;
    qvx::frmVTRDIG* w = s.Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lblVTR.Caption(), "Deck 1");
    station_test::WriteFile(s.t.home / "SCREEN.INI",
                            "[Special_2_Digitizing_View_1]\r\nOpen=1\r\nLeft=0\r\nTop=0\r\nHeight=6000\r\n"
                            "Width=9000\r\nChannel=3\r\n");
    s.t.w().menuUserLoadSpecial(2).Click();
    s.t.Advance(52);
    ASSERT_EQ(s.dig->View(1), w);   // moved and switched, not made anew
    EXPECT_EQ(w->Deck(), 3);
    EXPECT_EQ(w->lblVTR.Caption(), "Deck 3");
}

TEST(DigitizingSoftMenu, PagesAndTheVtrWindow) {
    DigitizeStation s;
    qvx::frmVTRDIG* w = s.Open();
    const auto captions = [&] {
        V v;
        for (int k = 0; k <= 6; ++k) v.push_back(w->list.lblMenu(k).Caption());
        return v;
    };
    s.Menu(*w, 3);
    EXPECT_EQ(captions(), V({"Mark Menu", "Main", "In", "Out", "Add", "Update", "Fast Cue"}));
    s.Menu(*w, 1);
    s.Menu(*w, 5);
    EXPECT_EQ(captions(), V({"File Menu", "Main", "Open", "Save", "Clear", "Open TXT", "Open ZTA"}));
    s.Menu(*w, 1);
    s.Menu(*w, 4);
    EXPECT_EQ(captions(), V({"Split Menu", "Main", "", "", "", "", ""}));
    s.Menu(*w, 1);
    s.Menu(*w, 2);
    EXPECT_EQ(captions(), V({"VTR Menu", "Main", "Deck 1", "Deck 2", "Deck 3", "Deck 4", ">>"}));
    s.Menu(*w, 6);
    EXPECT_EQ(captions(), V({"VTR Menu", "Main", "<<", "Deck 3", "Deck 4", "Deck 5", ">>"}));
    for (int i = 0; i < 10; ++i) s.Menu(*w, 6);
    EXPECT_EQ(captions(), V({"VTR Menu", "Main", "<<", "Deck 13", "Deck 14", "Deck 15", "Deck 16"}));
    s.Menu(*w, 6);
    EXPECT_EQ(w->Deck(), 16);
    EXPECT_EQ(w->lblVTR.Caption(), "Deck 16");
    // "<<" from 2 shows 1..4 again without choosing a deck; button 2 then chooses deck 1.
    for (int i = 0; i < 10; ++i) s.Menu(*w, 2);
    EXPECT_EQ(w->VTRListStart(), 2);
    s.Menu(*w, 2);
    EXPECT_EQ(captions(), V({"VTR Menu", "Main", "Deck 1", "Deck 2", "Deck 3", "Deck 4", ">>"}));
    EXPECT_EQ(w->Deck(), 16);
    s.Menu(*w, 2);
    EXPECT_EQ(w->Deck(), 1);
    // Main's VTR always starts at 1.
    s.Menu(*w, 6);
    s.Menu(*w, 1);
    s.Menu(*w, 2);
    EXPECT_EQ(w->VTRListStart(), 1);
}

TEST(DigitizingSoftMenu, PendingPressesArePerViewAndKind) {
    DigitizeStation s;
    qvx::frmVTRDIG* a = s.Open();
    qvx::frmVTRDIG* b = s.Open();
    a->btMenu_Click(3);           // Mark, in view 1
    b->btMenu_Click(5);           // File, in view 2, before view 1's timer ran
    a->Pill_Click(2);             // Done of view 1, before both
    s.t.Advance(150);
    EXPECT_EQ(a->list.lblMenu(0).Caption(), "Mark Menu");
    EXPECT_EQ(b->list.lblMenu(0).Caption(), "File Menu");
    s.t.Advance(100);
    EXPECT_FALSE(s.t.st->views().IsOpen(qvx::ViewKindId::DigitizingView, 1)) << "Done closed view 1";
}

TEST(DigitizingRows, SpaceAddsRowsFromTheMarksSortedByStart) {
    DigitizeStation s;
    qvx::frmVTRDIG* w = s.OpenOn(3);
    s.dig->DigitizeNextID[1] = "A1";
    const auto mark = [&](const char* in, const char* out) {
        w->lblMarkIn.Show(qvx_test::TcValue(in));
        w->lblMarkOut.Show(qvx_test::TcValue(out));
        int key = ' ';
        w->HiddenKeyPress(key);
        EXPECT_EQ(key, 0);
    };
    mark("10:00:30;00", "10:00:40;00");
    EXPECT_EQ(w->list.Grid.Rows(), 2) << "the empty list's row is filled";
    mark("10:00:10;00", "10:00:20;00");
    mark("10:00:50;00", "10:01:00;00");
    ASSERT_EQ(w->list.Grid.Rows(), 4);
    EXPECT_EQ(s.Row(*w, 1)[1], "A3");
    EXPECT_EQ(s.Row(*w, 2)[1], "A2");
    EXPECT_EQ(s.Row(*w, 3)[1], "A4");
    EXPECT_EQ(w->list.Grid.Row(), 3) << "the new row is selected";
    // A mark out before the mark in adds nothing.
    s.t.services.QueueAnswer(MsgAnswer::OK);
    mark("10:00:10;00", "10:00:05;00");
    EXPECT_EQ(s.t.services.LastBox()->text, "Bad timecode.  Please check your Mark In and Out points.");
    EXPECT_EQ(w->list.Grid.Rows(), 4);
    // The kill date of a new row: a month on.
    EXPECT_EQ(s.Row(*w, 1)[6], "02/01/2026");
    // "m" and "<" take the deck's time.
    int m = 'm';
    w->HiddenKeyPress(m);
    EXPECT_EQ(w->lblMarkIn.Caption().substr(0, 3), "10:");
}

TEST(DigitizingRows, TypingOnARowNotInUseFillsThatRow) {
    DigitizeStation s;
    qvx::frmVTRDIG* w = s.Open();
    qvx::frmVTRDIG& v = *w;
    // A list read from a file may hold a row with a blank start below row 1.
    v.list.Grid.AddItem("1\tAA\t\t10:00:00;00\t10:00:10;00\t00:00:10;00\t\t\t\t0\t\t\t");
    v.list.Grid.AddItem("1\tBB\t\t10:00:20;00\t10:00:30;00\t00:00:10;00\t\t\t\t0\t\t\t");
    v.list.Grid.SetTextMatrix(1, 3, "09:00:00;00");   // row 1 in use
    v.list.Grid.SetTextMatrix(3, 3, "");              // row 3 not in use
    v.list.Grid.UserSelectCell(3, 1);
    int k = 'q';
    v.Grid_KeyPress(k);
    EXPECT_EQ(k, 0);
    // The click made the first key replace the cell.
    EXPECT_EQ(s.Row(v, 3), V({"1", "q", "", "00:00:00;00", "00:00:00;00", "00:00:00;00", "", "", "", "0", "", "", ""}))
        << "the row typed into takes the new row's cells";
    EXPECT_EQ(s.Row(v, 1)[3], "09:00:00;00") << "row 1 is left alone";
    // The ID stops at the domain's length; Backspace takes the last character.
    for (int i = 0; i < 10; ++i) {
        int c = 'x';
        v.Grid_KeyPress(c);
    }
    EXPECT_EQ(s.Row(v, 3)[1], "qxxxxxxx");
    int bs = 8;
    v.Grid_KeyPress(bs);
    EXPECT_EQ(s.Row(v, 3)[1], "qxxxxxx");
    EXPECT_EQ(v.lblID.Caption(), "qxxxxxx") << "the ID label follows";
}

TEST(DigitizingRows, DraggingWithTheLeftButtonMovesTheCurrentRow) {
    DigitizeStation s;
    qvx::frmVTRDIG& v = *s.Open();
    v.lblMarkIn.Show(qvx_test::TcValue("10:00:00;00"));
    v.lblMarkOut.Show(qvx_test::TcValue("10:00:10;00"));
    for (int i = 0; i < 3; ++i) {
        int key = ' ';
        v.HiddenKeyPress(key);
    }
    ASSERT_EQ(v.list.Grid.Rows(), 4);
    v.list.Grid.UserSelectCell(1, 1);
    int a = 'x';
    v.Grid_KeyPress(a);
    ASSERT_EQ(s.Row(v, 1)[1], "x") << "the click made the first key replace the ID";
    int b = 'y';
    v.Grid_KeyPress(b);
    ASSERT_EQ(s.Row(v, 1)[1], "xy");
    // The pointer, button held, goes over row 3: it becomes the current row, pressed as by a
    // left press, so the next key replaces its ID.
    v.list.Grid.UserPointAt(3, 1);
    v.list.Grid.UserMouseMove(platform::kLeftButton, 0, 100, 800);
    EXPECT_EQ(v.list.Grid.Row(), 3);
    EXPECT_EQ(v.list.Grid.RowSel(), 3);
    int c = 'z';
    v.Grid_KeyPress(c);
    EXPECT_EQ(s.Row(v, 3)[1], "z");
    EXPECT_EQ(v.lblID.Caption(), "z");
    // Without the left button, or over the header row, the pointer selects nothing.
    struct Case { int button, row; };
    for (const Case m : {Case{0, 2}, Case{platform::kRightButton, 2}, Case{platform::kLeftButton, 0}}) {
        v.list.Grid.UserPointAt(m.row, 1);
        v.list.Grid.UserMouseMove(m.button, 0, 100, 300);
        EXPECT_EQ(v.list.Grid.Row(), 3) << "button " << m.button << " row " << m.row;
    }
    // The grid's pop-up is the main window's hidden menu of that name.
    EXPECT_EQ(s.t.w().menuVTRPop.Caption(), "PopUpVTR");
    EXPECT_FALSE(s.t.w().menuVTRPop.Visible());
}

// The deck's time in the view follows the device link: a deck that stops answering, or a time
// reply without its time field, empties it (no frozen time); the device server's "no time"
// leaves it as it was.
TEST(DigitizingView, TheDecksTimeEmptiesWhenTheLinkHasNoneToShow) {
    struct Row {
        const char* what;
        bool vtr_test::FakeDeckServer::*flag;
        const char* want[4];
    };
    const Row rows[] = {
        {"the deck stops answering", &vtr_test::FakeDeckServer::silent, {"", "", "", ""}},
        {"a time reply without its time field", &vtr_test::FakeDeckServer::short_time, {"", "", "", ""}},
        {"the device server has no time for the deck", &vtr_test::FakeDeckServer::no_time, {"10:", "00:", "00;", "00"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DigitizeStation s;
        qvx::frmVTRDIG* w = s.OpenOn(3);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->lblTC(1).Caption(), "10:") << "the deck's time is shown";
        s.server.*row.flag = true;
        s.t.Advance(2000);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(w->lblTC(i).Caption(), row.want[i - 1]) << "label " << i;
    }
}

// Another deck picked on the VTR page shows that deck's time as the link last heard it, or none
// when the link has none for it: the time of the deck the view showed before is not kept under
// the new deck's name (a deck known to be silent sends no further notice to empty it).
TEST(DigitizingView, AnotherDeckShowsItsOwnTimeOrNone) {
    DigitizeStation s;
    qvx::frmVTRDIG* pw = s.OpenOn(3);
    ASSERT_NE(pw, nullptr);
    qvx::frmVTRDIG& w = *pw;
    const auto shown = [&] {
        std::string t;
        for (int i = 1; i <= 4; ++i) t += w.lblTC(i).Caption();
        return t;
    };
    const auto pick = [&](int button) {
        w.list.btMenu(button).Click();
        s.t.Advance(150);
    };
    ASSERT_EQ(shown(), "10:00:00;00") << "deck 3's time";
    ASSERT_EQ(w.list.lblMenu(0).Caption(), "VTR Menu");
    pick(6);   // ">>": VTRs 3, 4 and 5 on buttons 3 to 5
    pick(5);   // deck 5, which nothing answers
    ASSERT_EQ(w.Deck(), 5);
    s.t.Advance(3000);
    EXPECT_EQ(shown(), "") << "deck 5 has no time";
    pick(3);   // deck 3 again
    ASSERT_EQ(w.Deck(), 3);
    s.t.Advance(600);
    EXPECT_EQ(shown(), "10:00:00;00");
    pick(5);   // deck 5 again, known silent by now
    ASSERT_EQ(w.Deck(), 5);
    EXPECT_EQ(shown(), "") << "deck 3's time is not shown as deck 5's";
    s.t.Advance(3000);
    EXPECT_EQ(shown(), "") << "deck 3's time is not shown as deck 5's";
}

TEST(DigitizingPopup, MarksWithoutADeckTimeChangeNothing) {
    DigitizeStation s;
    qvx::frmVTRDIG* w = s.OpenOn(3);
    w->lblMarkIn.Show(qvx_test::TcValue("10:00:10;00"));
    w->lblMarkOut.Show(qvx_test::TcValue("10:00:20;00"));
    int key = ' ';
    w->HiddenKeyPress(key);
    w->list.Grid.UserSelectCell(1, 1);
    s.server.no_time = true;   // the deck stops reporting its time
    s.t.Advance(2000);
    w->PopupMark(false);
    w->PopupMark(true);
    EXPECT_EQ(s.Row(*w, 1)[3], "10:00:10;00");
    EXPECT_EQ(s.Row(*w, 1)[4], "10:00:20;00");
    EXPECT_TRUE(s.t.services.Boxes().empty());
    s.server.no_time = false;
    s.t.Advance(2000);
    s.t.services.QueueAnswer(MsgAnswer::OK);
    w->PopupMark(true);   // the deck at 10:00:0x is before the row's SOM
    EXPECT_EQ(s.t.services.LastBox()->text, "Bad timecode.  Please check your Mark In and Out points.");
}

TEST(DigitizingPopup, PlayPauseAndGotoSendTheirBlocksToTheViewsDeck) {
    for (int deck : {3, 11}) {
        SCOPED_TRACE(deck);
        DigitizeStation s;
        qvx::frmVTRDIG* w = s.OpenOn(deck);
        ASSERT_EQ(w->Deck(), deck);
        w->lblMarkIn.Show(qvx_test::TcValue("01:02:03;04"));
        w->lblMarkOut.Show(qvx_test::TcValue("01:02:13;04"));
        int key = ' ';
        w->HiddenKeyPress(key);
        w->list.Grid.UserSelectCell(1, 1);
        // The right button on the grid opens the main window's pop-up for this view; the front
        // end clicks the item chosen.
        w->list.Grid.UserMouseDown(platform::kRightButton, 0, 100, 300);
        EXPECT_TRUE(w->list.Grid.HasFocus()) << "a press takes the keyboard to the list";
        EXPECT_EQ(s.dig->DigitizePopupView, w->View());
        EXPECT_EQ(s.t.desktop.LastPopupMenu(), &s.t.w().menuVTRPop);
        s.t.w().menuVTRPopGotoIn.Click();
        s.t.Advance(100);
        EXPECT_EQ(s.server.Blocks(), V({"VTR " + std::to_string(deck) + ": 24 31 04 03 02 01 5F"}));
        s.t.w().menuVTRPopPlay.Click();
        s.t.Advance(1000);
        EXPECT_EQ(s.server.Blocks(), V({"VTR " + std::to_string(deck) + ": 20 01 21"}));
        s.t.w().menuVTRPopPlay.Click();   // playing: pause, in shuttle when no knob mode is set
        s.t.Advance(100);
        EXPECT_EQ(s.server.Blocks(), V({"VTR " + std::to_string(deck) + ": 21 13 00 34"}));
        if (deck == 3) {
            EXPECT_EQ(s.dl->vtr_panels().VTRViewKnobMode[3], qvx::kVtrKnobShuttle);
            s.dl->vtr_panels().VTRViewKnobMode[3] = qvx::kVtrKnobJog;
            s.t.w().menuVTRPopPlay.Click();
            s.t.Advance(100);
            EXPECT_EQ(s.server.Blocks(), V({"VTR 3: 21 11 00 32"})) << "the jog mode of tape-deck view 3";
        }
    }
}

TEST(DigitizingPills, AnIdTypedIntoTheListPassesTheRowCheck) {
    // A station whose settings file is the byte-coded kind: domain 1 is not Unicode, so the row
    // check holds the ID to what typing can enter.
    DigitizeStation s("[QVX_HD]\r\nQVX_HD=1\r\n");
    qvx::frmVTRDIG* w = s.OpenOn(3);
    qvx::frmVTRDIG& v = *w;
    DigitizeStation::FillRowOne(v, "NEWS");
    v.list.Grid.SetRow(1);
    v.list.Grid.SetCol(1);
    for (int k : {'.', '1'}) {
        int key = k;
        v.Grid_KeyPress(key);
    }
    ASSERT_EQ(s.Row(v, 1)[1], "NEWS.1");
    s.t.services.QueueAnswer(MsgAnswer::No);
    s.Pill(v, 1);
    EXPECT_EQ(s.t.services.LastBox()->text,
              "Digitizing is ready to start.  Please verify the server selected is available.  Press \"Yes\" to start "
              "digitizing.")
        << "the ID typed is not refused as one typing could not enter";
}

// A description is the clip's text, not its name: on a domain that is not Unicode a list file's
// description with a comma, a quote, a bracket or an accented letter of the server's code page goes
// to the server as it stands, so Digitize does not hold the list back for it. Only a description
// the server cannot keep (letters outside its code page) is refused before the run.
TEST(DigitizingPills, OnlyADescriptionTheServerCannotKeepHoldsTheRunBack) {
    struct Case { const char* description; bool refused; };
    for (const Case& c : {Case{"Smith, John", false}, Case{"\"Live\" [HD]", false}, Case{"Caf\u00e9 ^ `Late`", false},
                          Case{"\u0422\u0435\u0441\u0442", true}}) {
        SCOPED_TRACE(c.description);
        DigitizeStation s("[QVX_HD]\r\nQVX_HD=1\r\n");   // domain 1 is not Unicode
        qvx::frmVTRDIG& v = *s.OpenOn(3);
        DigitizeStation::FillRowOne(v, "NEWS");
        v.list.Grid.SetTextMatrix(1, 2, c.description);
        s.t.services.QueueAnswer(c.refused ? MsgAnswer::OK : MsgAnswer::Yes);
        s.Pill(v, 1);
        EXPECT_EQ(s.t.services.LastBox()->text,
                  c.refused ? "The description holds characters that the server cannot keep. (NEWS)"
                            : "Digitizing is ready to start.  Please verify the server selected is available.  Press "
                              "\"Yes\" to start digitizing.");
        EXPECT_EQ(v.run().Running(), !c.refused);
    }
}

// A creation under way on the view's channel (an Add ID, a gang member's) still reads the channel's
// tables the run's rows write: Digitize waits for it, whether it was under way at the press or began
// while the operator read the question.
TEST(DigitizingPills, DigitizeWaitsForACreationUnderWayOnItsChannel) {
    for (const bool during_question : {false, true}) {
        SCOPED_TRACE(during_question ? "begun during the question" : "under way at the press");
        DigitizeStation s;
        qvx::frmVTRDIG* w = s.OpenOn(3);
        qvx::frmVTRDIG& v = *w;
        DigitizeStation::FillRowOne(v, "NEWS");
        qvx::IdConversations& conv = s.t.st->conversations();
        const int ch = v.Channel();
        const auto begin_creation = [&] {
            qvx::IdConversations::AddIdVariables running = conv.AddId(ch);
            running.new_id = qvx::PadID8("FIRST");
            running.new_id32 = "FIRST";
            running.await_answer = true;
            conv.SetAddId(ch, running);   // as the Add ID window hands over its creation
        };
        if (!during_question) begin_creation();
        s.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (box.text.rfind("Digitizing is ready", 0) != 0) return MsgAnswer::OK;
            begin_creation();
            return MsgAnswer::Yes;
        });
        v.lblVTRPill(1).Click();
        s.t.Advance(250);
        s.t.services.SetOnBox({});
        ASSERT_NE(s.t.services.LastBox(), nullptr);
        EXPECT_EQ(s.t.services.LastBox()->text,
                  "The ID creation on " + s.t.st->settings().channels.ChannelLabel[static_cast<size_t>(ch)] +
                      " (FIRST) has not ended yet.  Please wait for it before starting another.");
        EXPECT_FALSE(v.run().Running());
        EXPECT_EQ(conv.AddId(ch).new_id, qvx::PadID8("FIRST"));
    }
}

// Digitize's last question holds the press while the operator may choose another server in the
// view: the rows, the storage and the guard were checked for the first one and the answer given for
// it, so no run starts, on either server.
TEST(DigitizingPills, DigitizeStartsNothingWhenTheServerWasChangedDuringItsQuestion) {
    DigitizeStation s;
    qvx::frmVTRDIG* w = s.OpenOn(3);
    qvx::frmVTRDIG& v = *w;
    DigitizeStation::FillRowOne(v, "NEWS");
    const int ch = v.Channel();
    bool asked = false;
    s.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (box.text.rfind("Digitizing is ready", 0) != 0) return MsgAnswer::OK;
        asked = true;
        v.cmbSV.SetFocus();
        v.cmbSV.UserSelect(ch);   // the next server in the list
        return MsgAnswer::Yes;
    });
    (void)s.server.Blocks();
    v.lblVTRPill(1).Click();
    s.t.Advance(250);
    s.t.services.SetOnBox({});
    ASSERT_TRUE(asked);
    ASSERT_NE(v.Channel(), ch);
    EXPECT_FALSE(v.run().Running()) << "a run started on a server nobody checked or answered for";
    s.t.Advance(2000);
    EXPECT_TRUE(s.server.Blocks().empty());
}

TEST(DigitizingPills, SelectedDurationsOfADayAndMoreStillMeetTheStorageCheck) {
    DigitizeStation s;
    qvx::frmVTRDIG* w = s.OpenOn(3);
    qvx::frmVTRDIG& v = *w;
    // A server with 30 hours left, and three rows of 12 hours each: 36 hours in all.
    qvx::LinkRecords::Channel(s.t.st->link(), 1)->ChannelRecordTimeLeft = qvx::TimecodeOperand(qvx::VideoStandard::Pal, "30:00:00;00");
    v.list.Grid.SetRows(4);
    for (int r = 1; r <= 3; ++r) {
        v.list.Grid.SetTextMatrix(r, 0, "1");
        v.list.Grid.SetTextMatrix(r, 1, "LONG" + std::to_string(r));
        v.list.Grid.SetTextMatrix(r, 3, "01:00:00;00");
        v.list.Grid.SetTextMatrix(r, 4, "13:00:00;00");
        v.list.Grid.SetTextMatrix(r, 5, "12:00:00;00");
    }
    s.t.services.QueueAnswer(MsgAnswer::OK);
    s.Pill(v, 1);
    EXPECT_EQ(s.t.services.LastBox()->text,
              "There is not enough storage space to digitize all the selected ID's. 30:00:00;00");
    EXPECT_FALSE(v.run().Running());
    // Two of them, 24 hours, fit.
    v.list.Grid.SetTextMatrix(3, 0, "0");
    s.t.services.QueueAnswer(MsgAnswer::No);
    s.Pill(v, 1);
    EXPECT_EQ(s.t.services.LastBox()->text,
              "Digitizing is ready to start.  Please verify the server selected is available.  Press \"Yes\" to start "
              "digitizing.");
}

TEST(DigitizingPills, DigitizeChecksTheRowsAndTheStorage) {
    DigitizeStation s;
    qvx::frmVTRDIG* w = s.OpenOn(3);
    qvx::frmVTRDIG& v = *w;
    v.list.Grid.SetTextMatrix(1, 0, "1");
    v.list.Grid.SetTextMatrix(1, 1, "AB");
    v.list.Grid.SetTextMatrix(1, 3, "00:00:02;00");   // below the deck's pre-roll
    v.list.Grid.SetTextMatrix(1, 4, "00:00:20;00");
    v.list.Grid.SetTextMatrix(1, 5, "00:00:18;00");
    s.t.services.QueueAnswer(MsgAnswer::OK);
    s.Pill(v, 1);
    EXPECT_EQ(s.t.services.LastBox()->text, "The SOM must be greater than the VTR pre-roll time.");
    EXPECT_FALSE(v.run().Running());
    v.list.Grid.SetTextMatrix(1, 0, "0");
    s.t.services.QueueAnswer(MsgAnswer::OK);
    s.Pill(v, 1);
    EXPECT_EQ(s.t.services.LastBox()->text, "There are no valid ID's selected for digitizing.");
    v.list.Grid.SetTextMatrix(1, 0, "1");
    v.list.Grid.SetTextMatrix(1, 3, "00:00:10;00");
    v.list.Grid.SetTextMatrix(1, 5, "00:00:10;00");
    s.t.services.QueueAnswer(MsgAnswer::No);
    s.Pill(v, 1);
    EXPECT_EQ(s.t.services.LastBox()->text,
              "Digitizing is ready to start.  Please verify the server selected is available.  Press \"Yes\" to start "
              "digitizing.");
    EXPECT_FALSE(v.run().Running());
    s.t.services.QueueAnswer(MsgAnswer::Yes);
    s.Pill(v, 1);
    EXPECT_TRUE(v.run().Running());
    EXPECT_EQ(v.lblVTRPill(1).Caption(), "Stop All");
    EXPECT_FALSE(v.cmbSV.Enabled());
}

TEST(DigitizingClose, ClosingDuringARunStopsItAndTheSlotStartsIdle) {
    DigitizeStation s;
    qvx::frmVTRDIG* w = s.OpenOn(3);
    DigitizeStation::FillRowOne(*w, "AB");
    s.t.services.QueueAnswer(MsgAnswer::Yes);
    s.Pill(*w, 1);
    ASSERT_TRUE(w->run().Running());
    (void)s.server.Blocks();
    s.Pill(*w, 2);   // Done
    s.t.Advance(100);
    EXPECT_FALSE(s.t.st->views().IsOpen(qvx::ViewKindId::DigitizingView, 1));
    EXPECT_EQ(s.server.Blocks(), V({"VTR 3: 20 00 20"})) << "the deck was stopped as Stop All stops it";
    qvx::frmVTRDIG* again = s.Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->View(), 1);
    EXPECT_FALSE(again->run().Running());
    EXPECT_EQ(again->lblVTRPill(1).Caption(), "Digitize");
}

TEST(DigitizingClose, ASaveThatDoesNotHappenKeepsTheViewOpen) {
    struct Files : qvx::DigitizeListFiles {
        bool SaveDigitizeList(int) override {
            ++saves;
            return ok;
        }
        void OpenDigitizeList(int, bool) override {}
        bool ok = false;
        int saves = 0;
    } files;
    DigitizeStation s;
    s.t.st->roles().Register<qvx::DigitizeListFiles>(files);
    qvx::frmVTRDIG* w = s.OpenOn(3);
    w->lblMarkIn.Show(qvx_test::TcValue("10:00:10;00"));
    w->lblMarkOut.Show(qvx_test::TcValue("10:00:20;00"));
    int key = ' ';
    w->HiddenKeyPress(key);
    ASSERT_TRUE(w->ListModified());
    s.t.services.QueueAnswer(MsgAnswer::Yes);
    w->imgEXIT.Click();
    s.t.Advance(10);
    EXPECT_TRUE(s.t.st->views().IsOpen(qvx::ViewKindId::DigitizingView, 1)) << "a cancelled save keeps the list";
    EXPECT_EQ(files.saves, 1);
    // Enter at the question saves: Yes is its default button, as for every save-before-closing question.
    files.ok = true;
    s.t.services.SetOnBox([](const platform::MessageBoxRequest& box) { return box.DefaultAnswer(); });
    w->imgEXIT.Click();
    s.t.Advance(10);
    EXPECT_EQ(files.saves, 2);
    EXPECT_FALSE(s.t.st->views().IsOpen(qvx::ViewKindId::DigitizingView, 1));
    s.t.services.SetOnBox(nullptr);
    s.t.st->roles().Unregister<qvx::DigitizeListFiles>(files);
}

// Stop All asks first; a run that ends by itself while the question is up is not stopped again
// after Yes: no stop reaches the deck (or the channel) that the ended run no longer holds, and
// the view keeps saying how the run ended.
TEST(DigitizingPills, StopAllAnsweredAfterTheRunEndedSendsNothing) {
    DigitizeStation s;
    qvx::frmVTRDIG* w = s.OpenOn(3);
    DigitizeStation::FillRowOne(*w, "AB");
    s.t.services.QueueAnswer(MsgAnswer::Yes);
    w->lblVTRPill(1).Click();
    s.t.Advance(250);
    ASSERT_TRUE(w->run().Running());
    (void)s.server.Blocks();
    bool asked = false;
    s.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (asked || box.text != "Are you sure you want to stop this digitizing session?") return MsgAnswer::None;
        asked = true;
        w->run().StopAll(false, qvx::DigitizeRun::End::Complete);   // the last row ends meanwhile
        return MsgAnswer::Yes;
    });
    w->lblVTRPill(1).Click();
    s.t.Advance(250);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(s.server.Blocks().empty());
    EXPECT_EQ(w->lblSTATUS.Caption(), "Digitizing Complete");
    EXPECT_FALSE(w->run().Running());
}

}  // namespace
}  // namespace digitize_test

namespace digitize_test {
namespace {

// The deck stops reporting its time code and the operator takes the marks from it (the key box's
// m and <): both marks are empty. Update, Add and the Space key refuse them as bad marks: the
// row in use keeps its start (a row without one is out of the list, and a view whose rows have
// none closes without asking to save), and no row without a start is added.
TEST(DigitizingRows, MarksTakenFromADeckWithoutTimeMakeNoRowAndChangeNone) {
    struct Case { const char* name; int menu_button; };   // Mark page button, 0 for the Space key
    const Case cases[] = {{"Update", 5}, {"Add", 4}, {"Space", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DigitizeStation s;
        qvx::frmVTRDIG* w = s.OpenOn(3);
        ASSERT_NE(w, nullptr);
        w->lblMarkIn.Show(qvx_test::TcValue("10:00:10;00"));
        w->lblMarkOut.Show(qvx_test::TcValue("10:00:20;00"));
        w->list.txtHIDE.SetFocus();
        w->list.txtHIDE.UserKey(' ', 0, ' ');
        ASSERT_EQ(s.Row(*w, 1)[3], "10:00:10;00");
        s.server.no_time = true;   // the deck stops reporting its time
        s.t.Advance(2000);
        w->list.txtHIDE.SetFocus();
        w->list.txtHIDE.UserKey('M', 0, 'm');
        w->list.txtHIDE.UserKey('<', 0, '<');
        ASSERT_EQ(w->lblMarkIn.Caption(), "");
        ASSERT_EQ(w->lblMarkOut.Caption(), "");
        w->list.Grid.UserSelectCell(1, 1);
        s.t.services.ClearBoxes();
        s.t.services.QueueAnswer(MsgAnswer::OK);
        if (c.menu_button > 0) {
            w->list.btMenu(1).Click();   // the Main page
            s.t.Advance(150);
            w->list.btMenu(3).Click();   // Mark
            s.t.Advance(150);
            w->list.btMenu(c.menu_button).Click();
            s.t.Advance(150);
        } else {
            w->list.txtHIDE.SetFocus();
            w->list.txtHIDE.UserKey(' ', 0, ' ');
        }
        ASSERT_NE(s.t.services.LastBox(), nullptr);
        EXPECT_EQ(s.t.services.LastBox()->text, "Bad timecode.  Please check your Mark In and Out points.");
        EXPECT_EQ(w->list.DataRows(), 1);
        EXPECT_EQ(s.Row(*w, 1)[3], "10:00:10;00");
        EXPECT_EQ(s.Row(*w, 1)[4], "10:00:20;00");
        EXPECT_TRUE(w->list.AnyRowInUse());
    }
}

}  // namespace
}  // namespace digitize_test
