// Every control event of the segmenting view raised as the operator raises it (the forms model's
// own click, key-down/key-press/key-up, double-click, focus and mouse paths in the front end's
// order, never the handler): each reaches the handler the window means for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "digitize/digitizing.h"
#include "forms/forms_pictures.h"
#include "segmenting/segmenting.h"
#include "segmenting/segmenting_view.h"
#include "station/main_window.h"
#include "tests/segmenting/segmenting_station.h"
#include "tests/support/byte_text.h"
#include "tests/support/front_end_events.h"
#include "tests/support/timecode_values.h"

namespace qvx {
namespace {

// The cue block the channel is sent for a row's point.
std::string EventsCue(const char* tc) {
    // The text has to match what SegFixture::Blocks builds: the block's bytes in hex, then " /"
    // and the tag. A cue is expected under tag 0.
    const TimecodeBcd b = TimecodeToBcd(tc, false);
    return "24 31 " + qvx_test::Hex(std::string(b.begin(), b.end())) + " /0";
}

// One station and one view serve the whole table, and the rows run in order on the state the
// earlier ones left: the last cue fixes where the channel stands for the "m" key, and the emptied
// ID stays empty. A row moved, added or taken out can change what later rows must expect.
TEST(SegmentingViewEvents, EachControlEventReachesItsHandler) {
    SegFixture f;
    Digitizing& dig = f.t.st->AddSubsystem(std::make_unique<Digitizing>());   // owns the information dialog
    frmPgmSeg* pw = f.Open();
    ASSERT_NE(pw, nullptr);
    frmPgmSeg& w = *pw;
    platform::Grid& g = w.list.Grid;
    // Columns as Rows fills them, used as plain numbers below: 0 the tick, 1 the ID, 2 the
    // description, 3 the Start TC, 4 the End TC, 5 the duration worked out from the two points.
    f.Rows(w, {{{"1", "A1", "10:00:01;02", "10:00:03;04"}}, {{"1", "A2", "10:00:05;00", "10:00:06;00"}},
               {{"1", "A3", "10:00:07;00", "10:00:08;00"}}});
    // Puts the main window in front first, so that a later IsActive() on the view can come only
    // from the event under test.
    const auto other_window_active = [&] { f.t.w().Activate(); };
    // A left press as the front end makes it: the pressed cell current, then MouseDown.
    const auto left_press = [&](int row, int col) {
        // The pointed cell and the current cell are separate settings in the grid model, so a
        // press has to set both before the button goes down.
        g.UserPointAt(row, col);
        g.UserSelectCell(row, col);
        g.UserMouseDown(platform::kLeftButton, 0, 100, 300);
        // The clock is manual: the cue is looked for only after this time has been run.
        f.t.Advance(300);
    };

    // raise makes the event and check looks at the result straight after. Where a row has to
    // compare before and after within one event, or repeat it over several controls, the
    // expectations sit in raise and check is empty.
    struct Row {
        const char* event;
        std::function<void()> raise;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"left press on a row's ID cues the channel to its Start TC",
         [&] {
             // Emptied first because the check compares the whole list: one cue block and nothing
             // else, so a second cue for the same press fails too.
             f.sim->Channel(1)->ClearReceived();
             left_press(1, 1);
         },
         [&] { EXPECT_EQ(f.Blocks(), V{EventsCue("10:00:01;02")}); }},
        {"left press on a row's End TC cues to its end",
         [&] {
             f.sim->Channel(1)->ClearReceived();
             left_press(2, 4);
         },
         [&] { EXPECT_EQ(f.Blocks(), V{EventsCue("10:00:06;00")}); }},
        {"the pointer moved with the left button held over row 3 cues to row 3",
         [&] {
             f.sim->Channel(1)->ClearReceived();
             // The pointer moves but UserSelectCell is left out on purpose: the current row is
             // still 2 from the press before, so Row() == 3 shows that the move itself took the
             // selection along. Column 4 makes the cue go to row 3's end, 10:00:08;00.
             g.UserPointAt(3, 4);
             g.UserMouseMove(platform::kLeftButton, 0, 100, 800);
             f.t.Advance(300);
         },
         [&] {
             EXPECT_EQ(g.Row(), 3);
             EXPECT_EQ(f.Blocks(), V{EventsCue("10:00:08;00")});
         }},
        {"right press opens this view's pop-up and cues nothing",
         [&] {
             f.sim->Channel(1)->ClearReceived();
             // Zeroed so that the 1 in the check, this view's slot, can only have been written by
             // this press.
             f.seg->SegmentingPopupView = 0;
             g.UserPointAt(2, 1);
             g.UserMouseDown(platform::kRightButton, 0, 100, 300);
             f.t.Advance(300);
         },
         [&] {
             EXPECT_EQ(f.t.desktop.LastPopupMenu(), &f.t.w().menuSVPop);
             EXPECT_EQ(f.seg->SegmentingPopupView, 1);
             EXPECT_TRUE(f.Blocks().empty());
         }},
        {"double-click on a row opens the segment information dialog on the clicked column",
         [&] {
             g.UserSelectCell(2, 2);
             g.UserPointAt(2, 2);
             g.DblClick();
             f.t.Advance(1);
         },
         [&] {
             frmVDINFO* d = dig.SegmentInfoWindow();
             // The assertion ends this lambda when there is no dialog, which keeps the lines below
             // from using a null pointer.
             ASSERT_NE(d, nullptr);
             EXPECT_TRUE(d->Visible());
             ASSERT_NE(d->ActiveControl(), nullptr);
             EXPECT_EQ(d->ActiveControl()->Name(), "txtDESC");
             // Dismissed here because the pop-up Edit row further down looks up the same dialog
             // and must find it opened by its own click.
             d->cmdCancel.Click();
             f.t.Advance(600);
         }},
        {"Delete in the grid's ID column empties the cell and marks the list changed",
         [&] {
             // Cleared first, so the true in the check comes from the Delete key and not from an
             // earlier change.
             w.SetListModified(false);
             g.UserSelectCell(2, 1);
             g.SetFocus();
             g.UserKey(platform::kKeyDelete, 0, 0);
         },
         [&] {
             EXPECT_EQ(g.TextMatrix(2, 1), "");
             EXPECT_TRUE(w.ListModified());
         }},
        {"Delete in the grid's Start TC column leaves the cell",
         [&] {
             // The grid still has the keyboard from the row before. The Start TC must survive, and
             // the Edit row later reads this same 10:00:05;00 in the dialog.
             g.UserSelectCell(2, 3);
             g.UserKey(platform::kKeyDelete, 0, 0);
         },
         [&] { EXPECT_EQ(g.TextMatrix(2, 3), "10:00:05;00"); }},
        {"grid gains the focus: highlight selection; loses it: grey",
         [&] { g.UserFocus(); },
         [&] {
             EXPECT_EQ(g.BackColorSel(), platform::kHighlight);
             // Giving the hidden key box the focus is what takes it from the grid.
             w.list.txtHIDE.UserFocus();
             EXPECT_EQ(g.BackColorSel(), platform::Rgb(128, 128, 128));
         }},
        {"key typed in a row's check box goes to the key box (m takes the mark in)",
         [&] {
             // A value the channel does not stand at, so that the mark is seen to change.
             w.lblMarkIn.Show(qvx_test::TcValue("00:00:00;00"));
             w.list.chkGRID(1).SetFocus();
             w.list.chkGRID(1).UserKey('M', 0, 'm');
         },
         [&] {
             EXPECT_EQ(w.lblMarkIn.Caption(), "10:00:08;00") << "the channel stands where the last cue put it";
             // The letter must not toggle the box it was typed in: the tick stays as Rows set it.
             EXPECT_EQ(w.list.chkGRID(1).Value(), 1);
         }},
        {"a click on a row's check box writes its tick into column 0",
         [&] { w.list.chkGRID(1).Click(); },
         [&] { EXPECT_EQ(g.TextMatrix(1, 0), w.list.chkGRID(1).Value() == 1 ? "1" : "0"); }},
        {"click on lblID, lblDes, lblSV, the page title, the window: the key box takes the keyboard, the view comes forward",
         [&] {
             for (platform::Control* c : std::initializer_list<platform::Control*>{&w.lblID, &w.lblDes, &w.lblSV,
                                                                                   &w.list.lblMenu(0), &w}) {
                 SCOPED_TRACE(c->Name());
                 // Both the keyboard and the front window are moved away before every click,
                 // otherwise the second control would pass on what the first one's click had done.
                 g.SetFocus();
                 other_window_active();
                 c->Click();
                 EXPECT_TRUE(w.list.txtHIDE.HasFocus());
                 EXPECT_TRUE(w.IsActive());
             }
         },
         [] {}},
        {"click on soft-menu button 6 (the channel page) and on the caption of button 1 runs them",
         [&] {
             ASSERT_EQ(f.seg->SegmentMenuPage[1], 1);
             w.list.btMenu(2).Click();
             // A soft-menu press runs 150 ms after the click, so the page is read only once that
             // time is up.
             f.t.Advance(150);
             EXPECT_NE(f.seg->SegmentMenuPage[1], 1);
             w.list.lblMenu(1).Click();
             f.t.Advance(150);
         },
         [&] {
             EXPECT_EQ(f.seg->SegmentMenuPage[1], 1);
             EXPECT_TRUE(w.list.txtHIDE.HasFocus());
         }},
        {"click on the width arrow widens, again narrows",
         [&] {
             const int narrow = w.Width();
             w.imgSIZE.Click();
             EXPECT_GT(w.Width(), narrow);
             const int wide = w.Width();
             w.imgSIZE.Click();
             EXPECT_LT(w.Width(), wide);
         },
         [] {}},
        {"left press on the title brings the view forward",
         [&] {
             other_window_active();
             w.lblFORM.UserMouseDown(platform::kLeftButton, 0, 100, 100);
         },
         [&] { EXPECT_TRUE(w.IsActive()); }},
        {"pop-up Mark In clicked: the row's Start TC takes the channel's time code",
         [&] {
             // Row 3 is made current before the press, and the pop-up's command is expected to
             // work on that row.
             g.UserSelectCell(3, 1);
             g.UserMouseDown(platform::kRightButton, 0, 100, 300);
             f.t.w().menuSVPopMarkIn.Click();
         },
         [&] { EXPECT_EQ(g.TextMatrix(3, 3), f.t.st->link().Channel(1)->ChannelTimecode.Text()); }},
        {"pop-up Mark Out clicked: the row's End TC takes the channel's time code",
         [&] {
             // A different End TC goes in first so that the change shows. The pop-up is not opened
             // again: the command still works on row 3 from the Mark In row, whose Start TC
             // already holds the channel's time code. With both points equal, the duration must
             // come out as 00:00:00;00.
             g.SetTextMatrix(3, 4, "10:00:59;00");
             f.t.w().menuSVPopMarkOut.Click();
         },
         [&] {
             EXPECT_EQ(g.TextMatrix(3, 4), f.t.st->link().Channel(1)->ChannelTimecode.Text());
             EXPECT_EQ(g.TextMatrix(3, 5), "00:00:00;00");
         }},
        {"pop-up Edit clicked: the segment information dialog opens on the row",
         [&] {
             g.UserSelectCell(2, 1);
             g.UserMouseDown(platform::kRightButton, 0, 100, 300);
             f.t.w().menuSVPopEdit.Click();
             f.t.Advance(1);
         },
         [&] {
             frmVDINFO* d = dig.SegmentInfoWindow();
             ASSERT_NE(d, nullptr);
             EXPECT_TRUE(d->Visible());
             EXPECT_EQ(d->txtSOM.Text(), "10:00:05;00") << "the dialog on the row the pop-up was opened on";
             d->cmdCancel.Click();
             f.t.Advance(600);
         }},
        {"pop-up Delete Virtual Sub Clip clicked: the current row goes",
         [&] {
             g.UserSelectCell(2, 1);
             g.UserMouseDown(platform::kRightButton, 0, 100, 300);
             f.t.w().menuSVPopDelete.Click();
         },
         [&] {
             // Three rows less one. Row 2 was the one whose ID the Delete key had emptied, and A3
             // moves up into its place.
             EXPECT_EQ(w.list.DataRows(), 2);
             EXPECT_EQ(g.TextMatrix(2, 1), "A3");
         }},
        {"pop-up Play / Pause clicked: the channel plays",
         [&] {
             f.sim->Channel(1)->ClearReceived();
             f.t.w().menuSVPopPlay.Click();
             f.t.Advance(1000);
         },
         [&] {
             const V sent = f.Blocks();
             // Searched for rather than compared as a whole list, so other blocks sent in the same
             // second do not matter.
             EXPECT_NE(std::find(sent.begin(), sent.end(), "20 01 /0"), sent.end()) << testing::PrintToString(sent);
         }},
        {"pop-up Create Sub Clip clicked: the server is asked for the row's sub-clip",
         [&] {
             g.UserSelectCell(1, 1);
             g.UserMouseDown(platform::kRightButton, 0, 100, 300);
             // Cleared after the right press, so that the first block in the check belongs to the
             // command.
             f.sim->Channel(1)->ClearReceived();
             f.t.w().menuSVPopSC.Click();
             f.t.Advance(1000);
         },
         [&] {
             const V sent = f.Blocks();
             ASSERT_FALSE(sent.empty());
             // rfind with position 0 tests for a prefix. Blocks drops "C8 4A" under tag 0 as the
             // link's own question, so one found here carries another tag.
             EXPECT_EQ(sent.front().rfind("C8 4A", 0), 0u) << sent.front();
         }},
        {"click on the Done pill's picture presses the pill (its run is the pill's own test)",
         [&] { w.imgSVPill(2).Click(); },
         [&] { EXPECT_EQ(w.Pressed().pill, 2); }},
    };
    // The Done row has to stay last, with no time run after it: the pill is only pressed here, and
    // once its 250 ms were up the view behind w would close.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        // A failed ASSERT inside a lambda leaves just that lambda, so check still runs after a
        // raise that was cut short.
        r.raise();
        r.check();
    }
}

// Two views pressed at once: each view runs the soft-menu button and the pill pressed on it, not
// the one pressed last on another view, nor a press of the other kind.
TEST(SegmentingViewEvents, EachViewRunsItsOwnPresses) {
    SegFixture f;
    frmPgmSeg* a = f.Open();
    frmPgmSeg* b = f.Open();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // SegmentMenuPage is indexed by slot, so the pages read below depend on a being view 1 and b
    // view 2.
    ASSERT_EQ(f.seg->View(1), a);
    ASSERT_EQ(f.seg->View(2), b);

    // Mark on view 1, then File on view 2 before view 1's 150 ms are up.
    a->list.btMenu(3).Click();
    f.t.Advance(50);
    b->list.btMenu(5).Click();
    // Now 250 ms after view 1's click and 200 ms after view 2's, both past the 150 ms a press
    // takes.
    f.t.Advance(200);
    EXPECT_EQ(f.seg->SegmentMenuPage[1], 3);
    EXPECT_EQ(f.seg->SegmentMenuPage[2], 5);

    // Done on view 2, then Main on view 1 before the pill's 250 ms are up: view 2 closes, view 1
    // goes back to its main page and stays open.
    b->imgSVPill(2).Click();
    f.t.Advance(50);
    a->list.btMenu(1).Click();
    // Brings the pill to 350 ms and the menu button to 300 ms, so both have run. From here b must
    // not be used, as its view has closed.
    f.t.Advance(300);
    EXPECT_EQ(f.seg->View(2), nullptr);
    ASSERT_EQ(f.seg->View(1), a);
    EXPECT_EQ(f.seg->SegmentMenuPage[1], 1);
}

// The channel arrows of the soft menu clicked twice in quick succession move the row on twice:
// the front end raises the second press as a double click, which is one more press, through the
// button and through its caption.
TEST(SegmentingViewEvents, AQuickSecondClickOnAMenuArrowIsAPressToo) {
    struct Row {
        const char* control;
        // Takes the view as a parameter because every row of the table opens its own; a lambda
        // without captures converts to this plain function pointer.
        platform::Control& (*arrow)(frmPgmSeg&);
    };
    const Row rows[] = {
        {"the arrow's caption", [](frmPgmSeg& w) -> platform::Control& { return w.list.lblMenu(6); }},
        {"the arrow's button", [](frmPgmSeg& w) -> platform::Control& { return w.list.btMenu(6); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        // A new station for each row, so the channel list starts at 1 again and the second row
        // does not begin at 3.
        SegFixture f;
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        qvx_test::FrontClick(w->list.lblMenu(2));   // the Server page
        f.t.Advance(300);
        ASSERT_EQ(w->list.lblMenu(6).Caption(), ">>");
        ASSERT_EQ(w->ChannelListStart(), 1);
        platform::Control& arrow = row.arrow(*w);
        qvx_test::FrontClick(arrow);
        f.t.Advance(200);   // the first press has run
        arrow.DblClick();   // the second press, within the double-click time
        // The release that follows a double click, to complete the front end's order of events.
        arrow.UserMouseUp(platform::kLeftButton, 0, 30, 30);
        f.t.Advance(200);
        // From 1 to 2 with the first press and to 3 with the second; a lost double click would
        // leave it at 2. The caption below follows the start: button 3 shows the channel after it,
        // labelled SV-4 by the fixture.
        EXPECT_EQ(w->ChannelListStart(), 3);
        EXPECT_EQ(w->list.lblMenu(3).Caption(), "SV-4");
    }
}

}  // namespace
}  // namespace qvx
