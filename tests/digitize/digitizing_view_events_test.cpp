// Every control event of the digitizing view raised as the operator raises it (the forms model's
// own click, key-down/key-press/key-up, double-click, focus and mouse paths, never the handler):
// each reaches the handler the window means for it and does what the view is for.
#include <gtest/gtest.h>

#include <functional>

#include "forms/forms_pictures.h"
#include "station/main_window.h"
#include "tests/digitize/digitize_station.h"
#include "tests/support/timecode_values.h"

namespace digitize_test {
namespace {

using platform::MsgAnswer;

// Runs one digitizing view on deck 3 through a table of operator actions, each row raising an
// event and then checking what the view, its list, the pop-up or the deck server shows. The rows
// share one station and run from top to bottom, so each starts from what the earlier ones left:
// list rows, menu page, aspect ticks, focus. The three list rows that the pop-up rows work on are
// added by the setup and the first keyboard rows. Moving, adding or removing a row therefore
// changes what later rows find. The manual clock moves only where a row advances it.
TEST(DigitizingViewEvents, EachControlEventReachesItsHandler) {
    DigitizeStation s;
    // The first view opened takes slot 1, which is why the per-view arrays below are read at index
    // 1 and the pop-up's view is expected to be 1.
    qvx::frmVTRDIG* pw = s.OpenOn(3);
    ASSERT_NE(pw, nullptr);
    qvx::frmVTRDIG& w = *pw;
    platform::Grid& g = w.list.Grid;
    // Two rows from the marks, so that the list has rows in use.
    const auto add_row = [&](const char* in, const char* out) {
        w.lblMarkIn.Show(qvx_test::TcValue(in));
        w.lblMarkOut.Show(qvx_test::TcValue(out));
        w.list.txtHIDE.SetFocus();
        w.list.txtHIDE.UserKey(' ', 0, ' ');
    };
    add_row("10:00:10;00", "10:00:40;00");
    ASSERT_EQ(w.list.DataRows(), 1) << "Space in the key box adds a row from the marks";
    // Activates the main window, so that a view found active afterwards was brought forward by the
    // event under test.
    const auto other_window_active = [&] { s.t.w().Activate(); };

    // The lambdas hold references to the test's locals, so nothing is read until the loop calls
    // them. Where an event has an intermediate state to verify, raise makes its own expectations,
    // as check sees only the final state.
    struct Row {
        const char* event;
        std::function<void()> raise;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"key typed in the key box: m takes the mark in",
         [&] {
             // A zero mark makes the change visible: the check only asks that the caption is no
             // longer this value.
             w.lblMarkIn.Show(qvx_test::TcValue("00:00:00;00"));
             w.list.txtHIDE.UserKey('M', 0, 'm');
         },
         [&] { EXPECT_NE(w.lblMarkIn.Caption(), "00:00:00;00"); }},
        {"key typed in cmbSV goes to the key box (Space adds a row), the channel stays",
         [&] {
             // Marks later than row 1's put the new row second, and the pop-up rows below count on
             // 10:01:00;00 standing in row 2.
             w.lblMarkIn.Show(qvx_test::TcValue("10:01:00;00"));
             w.lblMarkOut.Show(qvx_test::TcValue("10:01:30;00"));
             w.cmbSV.SetFocus();
             w.cmbSV.UserKey(' ', 0, ' ');
         },
         [&] {
             EXPECT_EQ(w.list.DataRows(), 2);
             // The index is one less than the channel, so 0 is channel 1 and Space has not moved
             // the selection.
             EXPECT_EQ(w.cmbSV.ListIndex(), 0);
         }},
        {"key typed in a row's check box goes to the key box, the box keeps its tick",
         [&] {
             w.lblMarkIn.Show(qvx_test::TcValue("10:02:00;00"));
             w.lblMarkOut.Show(qvx_test::TcValue("10:02:30;00"));
             w.list.chkGRID(1).SetFocus();
             w.list.chkGRID(1).UserKey(' ', 0, ' ');
         },
         [&] {
             EXPECT_EQ(w.list.DataRows(), 3);
             // Had the box also taken Space as a click, the tick would have gone to 0.
             EXPECT_EQ(g.TextMatrix(1, 0), "1");
         }},
        {"Delete in the grid's ID column empties the cell and marks the list changed",
         [&] {
             w.SetListModified(false);
             g.UserSelectCell(1, 1);
             g.SetFocus();
             g.UserKey(platform::kKeyDelete, 0, 0);
         },
         [&] {
             EXPECT_EQ(g.TextMatrix(1, 1), "");
             EXPECT_TRUE(w.ListModified());
         }},
        {"Delete in the grid's Start TC column leaves the cell, an arrow key marks the list changed",
         [&] {
             w.SetListModified(false);
             g.UserSelectCell(1, 3);
             g.UserKey(platform::kKeyDelete, 0, 0);
             EXPECT_EQ(g.TextMatrix(1, 3), "10:00:10;00");
             // Cleared a second time so that the flag seen by the check comes from the arrow key
             // alone, whatever Delete did to it.
             w.SetListModified(false);
             g.UserKey(platform::kKeyRight, 0, 0);
         },
         [&] { EXPECT_TRUE(w.ListModified()); }},
        {"grid gains the focus: highlight selection; loses it: grey",
         [&] { g.UserFocus(); },
         [&] {
             EXPECT_EQ(g.BackColorSel(), platform::kHighlight);
             // Giving the focus to the key box takes it from the grid, which is what turns the
             // selection grey.
             w.list.txtHIDE.UserFocus();
             EXPECT_EQ(g.BackColorSel(), platform::Rgb(128, 128, 128));
         }},
        {"right press on the grid opens the pop-up of this view",
         [&] {
             // Reset so that the 1 in the check must have been written by this press.
             s.dig->DigitizePopupView = 0;
             g.UserPointAt(2, 1);
             g.UserMouseDown(platform::kRightButton, 0, 100, 500);
         },
         [&] {
             EXPECT_EQ(s.t.desktop.LastPopupMenu(), &s.t.w().menuVTRPop);
             EXPECT_EQ(s.dig->DigitizePopupView, 1);
         }},
        {"double-click on a row in use opens the segment information dialog",
         [&] {
             g.UserSelectCell(2, 2);
             // Column 2 is the description, so the dialog is expected to open with the focus on
             // txtDESC.
             g.UserPointAt(2, 2);
             g.DblClick();
             s.t.Advance(1);
         },
         [&] {
             qvx::frmVDINFO* d = s.dig->SegmentInfoWindow();
             ASSERT_NE(d, nullptr);
             EXPECT_TRUE(d->Visible());
             ASSERT_NE(d->ActiveControl(), nullptr);
             EXPECT_EQ(d->ActiveControl()->Name(), "txtDESC") << "the focus on the clicked column's field";
             // The dialog is closed and given its time here, so the next rows start with the view
             // alone.
             d->cmdCancel.Click();
             s.t.Advance(600);
         }},
        {"pop-up Goto In clicked: the view's deck cues to the row's Start TC",
         [&] {
             g.UserSelectCell(2, 1);
             g.UserMouseDown(platform::kRightButton, 0, 100, 500);
             (void)s.server.Blocks();
             // The deck's earlier blocks were dropped just above, so only the cue remains. Its
             // time goes out frames first: 10:01:00;00 becomes 00 00 01 10, and the last byte is
             // the sum of those before it, 24+31+00+00+01+10 = 66 in hex.
             s.t.w().menuVTRPopGotoIn.Click();
             s.t.Advance(100);
         },
         [&] { EXPECT_EQ(s.server.Blocks(), std::vector<std::string>({"VTR 3: 24 31 00 00 01 10 66"})); }},
        {"pop-up Play / Pause clicked: the deck plays, clicked again it pauses",
         [&] {
             s.t.w().menuVTRPopPlay.Click();
             s.t.Advance(1000);
             // Reading the blocks also empties them, so the second click is judged by its own
             // block only.
             EXPECT_EQ(s.server.Blocks(), std::vector<std::string>({"VTR 3: 20 01 21"}));
             s.t.w().menuVTRPopPlay.Click();
             s.t.Advance(100);
         },
         [&] { EXPECT_EQ(s.server.Blocks(), std::vector<std::string>({"VTR 3: 21 13 00 34"})); }},
        {"pop-up Goto Out clicked: the view's deck cues to the row's End TC",
         [&] {
             g.UserSelectCell(2, 1);
             g.UserMouseDown(platform::kRightButton, 0, 100, 500);
             (void)s.server.Blocks();
             // Same layout as Goto In with the End TC: 10:01:30;00 goes out as 00 30 01 10, and
             // the sum becomes 96.
             s.t.w().menuVTRPopGotoOut.Click();
             s.t.Advance(100);
         },
         [&] { EXPECT_EQ(s.server.Blocks(), std::vector<std::string>({"VTR 3: 24 31 00 30 01 10 96"})); }},
        {"pop-up Mark In clicked: the row's Start TC takes the deck's time",
         [&] { s.t.w().menuVTRPopMarkIn.Click(); },
         [&] { EXPECT_EQ(g.TextMatrix(2, 3), s.dig->Deck(3).timecode.Text()); }},
        {"pop-up Mark Out clicked: before the Start TC it is refused with the marks message",
         [&] {
             // The row before wrote the deck's time into this cell. 23:00:00;00 puts the Start TC
             // after the deck's position, so the mark out has to be refused.
             g.SetTextMatrix(2, 3, "23:00:00;00");
             // The answer is queued before the click because the message box comes up during it.
             s.t.services.QueueAnswer(MsgAnswer::OK);
             s.t.w().menuVTRPopMarkOut.Click();
         },
         [&] {
             EXPECT_EQ(s.t.services.LastBox()->text, "Bad timecode.  Please check your Mark In and Out points.");
             EXPECT_EQ(g.TextMatrix(2, 4), "10:01:30;00");
             // Puts back the start time that the Add Blank and Delete rows look for.
             g.SetTextMatrix(2, 3, "10:01:00;00");
         }},
        {"pop-up Add Blank clicked: a blank row above the current one",
         [&] { s.t.w().menuVTRPopBlank.Click(); },
         [&] {
             EXPECT_EQ(w.list.DataRows(), 4);
             EXPECT_EQ(g.TextMatrix(2, 1), "");
             // The blank takes row 2 and pushes the 10:01:00;00 row down to 3.
             EXPECT_EQ(g.TextMatrix(3, 3), "10:01:00;00");
         }},
        {"pop-up Delete clicked: the current row goes",
         [&] {
             // Row 2 is now the blank one; once it is gone, the 10:01:00;00 row moves back up to
             // 2.
             g.UserSelectCell(2, 1);
             g.UserMouseDown(platform::kRightButton, 0, 100, 500);
             s.t.services.QueueAnswer(MsgAnswer::Yes);
             s.t.w().menuVTRPopDelete.Click();
         },
         [&] {
             EXPECT_EQ(w.list.DataRows(), 3);
             EXPECT_EQ(g.TextMatrix(2, 3), "10:01:00;00");
         }},
        {"pop-up Edit clicked: the segment information dialog opens on the row",
         [&] {
             g.UserSelectCell(2, 1);
             g.UserMouseDown(platform::kRightButton, 0, 100, 500);
             s.t.w().menuVTRPopEdit.Click();
             s.t.Advance(1);
         },
         [&] {
             qvx::frmVDINFO* d = s.dig->SegmentInfoWindow();
             ASSERT_NE(d, nullptr);
             EXPECT_TRUE(d->Visible());
             d->cmdCancel.Click();
             s.t.Advance(600);
         }},
        {"a click on a row's check box writes its tick into column 0",
         [&] {
             // Brings the boxes in line with column 0 first, so the click starts from a known
             // tick.
             w.list.SyncChecks();
             ASSERT_EQ(w.list.chkGRID(2).Value(), 1);
             w.list.chkGRID(2).Click();
         },
         [&] { EXPECT_EQ(g.TextMatrix(2, 0), w.list.chkGRID(2).Value() == 1 ? "1" : "0"); }},
        {"channel chosen in cmbSV: the view's channel, and the keyboard to the key box",
         [&] {
             w.cmbSV.SetFocus();
             w.cmbSV.UserSelect(4);
         },
         [&] {
             // Entry 4 counted from zero is channel 5.
             EXPECT_EQ(s.dig->DigitizeViewChannel[1], 5);
             EXPECT_TRUE(w.list.txtHIDE.HasFocus());
         }},
        {"click on chk169, then on the label 4:3: one aspect ticked",
         [&] {
             // Starts with 4:3 ticked, so the click has to clear one box as well as tick the
             // other.
             w.chk43.SetValue(1);
             w.chk169.SetValue(0);
             w.chk169.Click();
             EXPECT_EQ(w.chk169.Value(), 1);
             EXPECT_EQ(w.chk43.Value(), 0);
             w.lbl43.Click();
         },
         [&] {
             EXPECT_EQ(w.chk43.Value(), 1);
             EXPECT_EQ(w.chk169.Value(), 0);
         }},
        {"click on the label 16:9 ticks 16:9 alone",
         [&] { w.lbl169.Click(); },
         [&] {
             EXPECT_EQ(w.chk169.Value(), 1);
             EXPECT_EQ(w.chk43.Value(), 0);
         }},
        {"click on the time-code boxes: at most one ticked",
         [&] {
             w.chkTC(0).Click();
             // The first click clears the box if it was already ticked; a second one then ticks
             // it. Either way box 0 is ticked before box 1 is clicked, so box 1 has something to
             // clear.
             if (w.chkTC(0).Value() != 1) w.chkTC(0).Click();
             w.chkTC(1).Click();
         },
         [&] {
             EXPECT_EQ(w.chkTC(1).Value(), 1);
             EXPECT_EQ(w.chkTC(0).Value(), 0);
         }},
        {"click on lblID, lblDes, lblVTR, the window: the key box takes the keyboard, the view comes forward",
         [&] {
             for (platform::Control* c : std::initializer_list<platform::Control*>{&w.lblID, &w.lblDes, &w.lblVTR, &w}) {
                 SCOPED_TRACE(c->Name());
                 other_window_active();
                 g.SetFocus();
                 // Activated again after the grid takes the focus, so that whatever the focus
                 // change did to the active window, only the click can account for the view being
                 // active.
                 other_window_active();
                 c->Click();
                 EXPECT_TRUE(w.list.txtHIDE.HasFocus());
                 EXPECT_TRUE(w.IsActive());
             }
         },
         [] {}},
        {"click on the soft menu's page title lblMenu(0): the key box takes the keyboard",
         [&] {
             g.SetFocus();
             w.list.lblMenu(0).Click();
         },
         [&] { EXPECT_TRUE(w.list.txtHIDE.HasFocus()); }},
        {"click on soft-menu button 2 (VTR page) and on the caption of button 1 (Main page) runs them",
         [&] {
             // Button numbers mean different things on each page: on the VTR page button 1 leads
             // back to Main, on Main button 2 leads to VTR.
             ASSERT_EQ(s.dig->DigitizeMenuPage[1], 2) << "the view was put on its deck from the VTR page";
             w.list.btMenu(1).Click();   // back to the Main page
             // A soft-menu press runs only after its 150 ms, so the page is read after the clock
             // has moved.
             s.t.Advance(150);
             ASSERT_EQ(s.dig->DigitizeMenuPage[1], 1);
             w.list.btMenu(2).Click();
             s.t.Advance(150);
             EXPECT_EQ(s.dig->DigitizeMenuPage[1], 2);
             w.list.lblMenu(1).Click();
             s.t.Advance(150);
         },
         [&] {
             EXPECT_EQ(s.dig->DigitizeMenuPage[1], 1);
             EXPECT_TRUE(w.list.txtHIDE.HasFocus());
         }},
        {"click on the width arrow widens, again narrows",
         [&] {
             // Both widths are compared inside raise, since the second click undoes the first and
             // check would see only the narrow window.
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
        {"click on the Route pill's picture presses the pill (its run is the pill's own test)",
         [&] { w.imgVTRPill(0).Click(); },
         [&] {
             // The clock has not moved since the click, so the pill is still held down and its
             // action has not run.
             EXPECT_EQ(w.imgVTRPill(0).Picture(), platform::kPicPillGreen);
             EXPECT_EQ(w.Pressed().pill, 0);
         }},
    };
    // An ASSERT that fails inside a lambda leaves only that lambda: the row's check and the later
    // rows still run, so one failure can bring others after it. The trace names the row at fault.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        r.raise();
        r.check();
    }
}

}  // namespace
}  // namespace digitize_test
