// The segment information dialog on a digitize row, on the manual clock: what it loads, where the
// focus goes by the column it was opened from, the duration as the time codes are typed, OK's
// refusal and what it writes back (found again after a sort), closing half a second after another
// window becomes active.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "server_link/server_link.h"
#include "tests/digitize/digitize_station.h"
#include "tests/support/timecode_values.h"
#include "server_link/link_records.h"

namespace digitize_test {
namespace {

using V = std::vector<std::string>;
using platform::MsgAnswer;

struct InfoFixture {
    DigitizeStation s;
    qvx::frmVTRDIG* w = nullptr;

    InfoFixture() {
        w = s.Open();
        const std::vector<V> rows = {
            {"1", "A1", "First", "10:00:00;00", "10:00:10;00", "00:00:10;00", "01/15/2027", "AP", "PR", "0", "T1", "S1", "B1"},
            {"1", " B2 ", " Second ", "10:01:00;00", "10:01:30;00", "00:00:30;00", "01/16/2027", " UPI ", "NEWS", "7",
             " T2 ", "S2", "B2"},
        };
        w->list.Grid.SetRows(3);
        for (int r = 1; r <= 2; ++r)
            for (int c = 0; c < 13; ++c) w->list.Grid.SetTextMatrix(r, c, rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c)]);
        w->list.SyncChecks();
    }
    // The operator double-clicks a cell; the dialog's focus step runs 1 ms later.
    qvx::frmVDINFO* OpenAt(int row, int col) {
        w->list.Grid.SetRow(row);
        w->list.Grid.SetCol(col);
        w->Grid_DblClick();
        s.t.Advance(1);
        return s.dig->SegmentInfoWindow();
    }
    // A time-code box zeroed (all selected, "0"), then digits typed from its first position.
    void Type(platform::TextBox& box, const std::string& digits) {
        box.UserFocus();
        box.UserSelect(0, 11);
        box.UserKeyPress('0');
        box.UserSelect(0, 0);
        for (char d : digits) box.UserKeyPress(d);
    }
    V Row(int r) { return s.Row(*w, r); }
    std::string Box() { return s.t.services.LastBox() ? s.t.services.LastBox()->text : std::string(); }
};

TEST(SegmentInfoDialog, LoadsTheRowTrimmedInTheFullLayout) {
    InfoFixture f;
    qvx::frmVDINFO* d = f.OpenAt(2, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "ID Information");
    EXPECT_FALSE(d->ShortLayout());
    EXPECT_EQ(d->txtID.Text(), "B2");
    EXPECT_EQ(d->txtDESC.Text(), "Second");
    EXPECT_EQ(d->txtSOM.Text(), "10:01:00;00");
    EXPECT_EQ(d->txtEOM.Text(), "10:01:30;00");
    EXPECT_EQ(d->lblDUR.Caption(), "00:00:30;00");
    EXPECT_EQ(d->lblED.Caption(), "01/16/2027");
    EXPECT_EQ(d->cmbAG.Text(), "UPI");
    EXPECT_EQ(d->cmbTYPE.Text(), "NEWS");
    EXPECT_EQ(d->txtTAPE.Text(), "T2");
    EXPECT_EQ(d->lblLANGTAPE.Caption(), "Tape #");
    EXPECT_EQ(d->lblLANGSR.Caption(), "Store Room");
    EXPECT_EQ(d->lblLANGBIN.Caption(), "Bin");
    EXPECT_TRUE(d->txtBIN.Visible());
    EXPECT_EQ(d->ScaleHeight(), qvx::kSegmentInfoFullHeight);
    EXPECT_EQ(d->cmdOK.Top(), 4140);
    EXPECT_EQ(d->txtID.MaxLength(), 8) << "an 8-byte domain";

    // A stored duration that is not end minus start shows as stored; a time code cell that is no
    // time code opens as zero.
    d->cmdCancel_Click();
    f.w->list.Grid.SetTextMatrix(1, 5, "00:09:00;00");
    f.w->list.Grid.SetTextMatrix(1, 4, "10:00");
    d = f.OpenAt(1, 1);
    EXPECT_EQ(d->lblDUR.Caption(), "00:09:00;00");
    EXPECT_EQ(d->txtEOM.Text(), "00:00:00;00");
}

TEST(SegmentInfoDialog, TheFocusFollowsTheColumnItWasOpenedFrom) {
    InfoFixture f;
    struct Case {
        int col;
        const char* control;   // the focused control's name; "" for the calendar
    };
    const Case cases[] = {{0, "txtID"},  {1, "txtID"},  {2, "txtDESC"}, {3, "txtSOM"}, {4, "txtEOM"},
                          {5, "txtEOM"}, {6, ""},       {7, "cmbAG"},   {8, "cmbTYPE"}, {9, "txtID"},
                          {10, "txtTAPE"}, {11, "txtSR"}, {12, "txtBIN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.col));
        qvx::frmVDINFO* d = f.OpenAt(1, c.col);
        ASSERT_NE(d, nullptr);
        if (*c.control == '\0') {
            EXPECT_TRUE(d->date.IsOpen()) << "the calendar opens on the row's kill date";
            EXPECT_EQ(d->date.dateED.Value(), platform::Date::FromCivil(2027, 1, 15));
        } else {
            EXPECT_FALSE(d->date.IsOpen());
            ASSERT_NE(d->ActiveControl(), nullptr);
            EXPECT_EQ(d->ActiveControl()->Name(), c.control);
        }
        d->cmdCancel_Click();
    }
    EXPECT_EQ(f.Row(1)[1], "A1") << "Cancel writes nothing";
}

TEST(SegmentInfoDialog, TheDurationFollowsTheTimecodesAndOkRefusesAnEndNotAfterTheStart) {
    InfoFixture f;
    qvx::frmVDINFO* d = f.OpenAt(1, 3);
    // Start moved from 00:00:10 (well, 10:00:00;00) to 09:59:55;00.
    f.Type(d->txtSOM, "09595500");
    EXPECT_EQ(d->txtSOM.Text(), "09:59:55;00");
    EXPECT_EQ(d->lblDUR.Caption(), "00:00:15;00");
    // The end typed equal to the start: zero, and OK refused with message 512.
    f.Type(d->txtEOM, "09595500");
    EXPECT_EQ(d->lblDUR.Caption(), "00:00:00;00");
    f.s.t.services.QueueAnswer(MsgAnswer::OK);
    d->cmdOK_Click();
    EXPECT_EQ(f.Box(), "The SOM cannot be greater than the EOM.");
    EXPECT_EQ(f.s.t.services.LastBox()->title, "Warning!");
    ASSERT_EQ(f.s.dig->SegmentInfoWindow(), d) << "the dialog stays open";
    EXPECT_EQ(f.Row(1)[3], "10:00:00;00") << "nothing written";
    f.s.t.Advance(1000);
    ASSERT_EQ(f.s.dig->SegmentInfoWindow(), d) << "its own message box does not close it";
    // An end on the next day: no wrap past midnight.
    f.Type(d->txtSOM, "23590000");
    f.Type(d->txtEOM, "00010000");
    EXPECT_EQ(d->lblDUR.Caption(), "00:00:00;00");
    f.s.t.services.QueueAnswer(MsgAnswer::OK);
    d->cmdOK_Click();
    EXPECT_EQ(f.Box(), "The SOM cannot be greater than the EOM.");
    // A paste-like change that did not come through the filter is undone.
    d->txtEOM.UserSetText("garbage");
    EXPECT_EQ(d->txtEOM.Text(), "00:01:00;00");
    // A proper pair: OK writes the row and the digitizing view takes what it keeps.
    f.Type(d->txtSOM, "10000500");
    f.Type(d->txtEOM, "10003000");
    EXPECT_EQ(d->lblDUR.Caption(), "00:00:25;00");
    d->txtID.SetText(" A1X ");
    d->txtTAPE.SetText("T9");
    ASSERT_FALSE(f.w->ListModified());
    d->cmdOK_Click();
    EXPECT_EQ(f.s.dig->SegmentInfoWindow(), nullptr);
    EXPECT_EQ(f.Row(1), V({"1", "A1X", "First", "10:00:05;00", "10:00:30;00", "00:00:25;00", "01/15/2027", "AP", "PR", "0",
                           "T9", "S1", "B1"}));
    EXPECT_EQ(f.s.dig->DigitizeNextID[1], "A1X");
    EXPECT_EQ(f.w->lblID.Caption(), "A1X");
    EXPECT_EQ(f.w->lblDes.Caption(), "First");
    EXPECT_EQ(f.s.dig->LastKillDate, "01/15/2027");
    EXPECT_TRUE(f.w->ListModified()) << "the list changed: closing asks to save it";
}

TEST(SegmentInfoDialog, OkWithoutAChangeRewritesTheRowTrimmedAndEnterConfirms) {
    InfoFixture f;
    qvx::frmVDINFO* d = f.OpenAt(2, 2);
    // Enter in the tape field does nothing; in the description it confirms.
    d->txtTAPE.UserFocus();
    d->txtTAPE.UserKeyPress(platform::kKeyReturn);
    ASSERT_EQ(f.s.dig->SegmentInfoWindow(), d);
    d->txtDESC.UserFocus();
    d->txtDESC.UserKeyPress(platform::kKeyReturn);
    EXPECT_EQ(f.s.dig->SegmentInfoWindow(), nullptr);
    EXPECT_EQ(f.Row(2), V({"1", "B2", "Second", "10:01:00;00", "10:01:30;00", "00:00:30;00", "01/16/2027", "UPI", "NEWS", "7",
                           "T2", "S2", "B2"}))
        << "trimmed, the stored duration kept, the status never written";
}

TEST(SegmentInfoDialog, FindsItsRowAgainAfterASortAndRefusesWhenItIsGone) {
    InfoFixture f;
    qvx::frmVDINFO* d = f.OpenAt(2, 2);
    d->txtDESC.SetText("Edited");
    // The view adds a row that sorts before it while the dialog is open.
    f.w->lblMarkIn.Show(qvx_test::TcValue("09:00:00;00"));
    f.w->lblMarkOut.Show(qvx_test::TcValue("09:00:10;00"));
    f.w->AddDigitizeRow("EARLY");
    ASSERT_EQ(f.Row(3)[1], " B2 ");
    EXPECT_EQ(d->TargetRow(), 3);
    d->cmdOK_Click();
    EXPECT_EQ(f.Row(3)[2], "Edited");
    EXPECT_EQ(f.Row(2)[1], "A1") << "the row now at the opened place is untouched";
    EXPECT_EQ(f.Row(1)[2], "");

    // The row deleted while the dialog is open: refused, nothing written anywhere.
    d = f.OpenAt(3, 2);
    d->txtDESC.SetText("Lost");
    f.w->list.Grid.SetRow(3);
    f.w->PopupDelete();
    const V before2 = f.Row(2), before1 = f.Row(1);
    f.s.t.services.QueueAnswer(MsgAnswer::OK);
    d->cmdOK_Click();
    EXPECT_EQ(f.Box(), "The row being edited is no longer in the list.  Nothing has been changed.");
    EXPECT_EQ(f.s.dig->SegmentInfoWindow(), nullptr);
    EXPECT_EQ(f.Row(1), before1);
    EXPECT_EQ(f.Row(2), before2);
}

TEST(SegmentInfoDialog, ClosesHalfASecondAfterAnotherWindowBecomesActive) {
    InfoFixture f;
    qvx::frmVDINFO* d = f.OpenAt(1, 2);
    ASSERT_TRUE(d->IsActive());
    d->txtDESC.SetText("Dropped");
    f.w->Activate();
    ASSERT_FALSE(d->IsActive());
    f.s.t.Advance(300);
    d->Activate();   // becoming active again does not stop it
    f.s.t.Advance(199);
    ASSERT_EQ(f.s.dig->SegmentInfoWindow(), d);
    f.s.t.Advance(1);
    EXPECT_EQ(f.s.dig->SegmentInfoWindow(), nullptr);
    EXPECT_EQ(f.Row(1)[2], "First") << "the edit is dropped";
    EXPECT_FALSE(f.w->ListModified());
    // Each opening reads the row afresh.
    d = f.OpenAt(1, 2);
    EXPECT_EQ(d->txtDESC.Text(), "First");
}

TEST(SegmentInfoDialog, TheKeyGestureFromColumnThreeFillsAnEmptyRowFirst) {
    InfoFixture f;
    f.w->SetUpDigitizeGrid();
    f.s.dig->LastKillDate = "02/02/2028";
    f.w->list.Grid.SetRow(1);
    f.w->list.Grid.SetCol(4);
    int key = '5';
    f.w->Grid_KeyPress(key);
    EXPECT_EQ(key, 0) << "the key is not passed on";
    f.s.t.Advance(1);
    qvx::frmVDINFO* d = f.s.dig->SegmentInfoWindow();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtEOM.Text(), "00:00:00;00");
    EXPECT_EQ(d->lblED.Caption(), "02/02/2028");
    ASSERT_NE(d->ActiveControl(), nullptr);
    EXPECT_EQ(d->ActiveControl()->Name(), "txtEOM");
    EXPECT_EQ(d->txtEOM.Text(), "00:00:00;00") << "the opening key typed nothing";
}


TEST(SegmentInfoDialog, LengthsAndFiltersFollowTheViewsDomain) {
    InfoFixture f;
    qvx::ServerDomain* dom = qvx::LinkRecords::Domain(f.s.t.st->link(), 1);
    ASSERT_NE(dom, nullptr);
    struct Case {
        bool extended, unicode;
        int max_id;
        int id_length;            // the ID box's limit
        const char* tape_after;   // "T1" with ":" typed at its end
    };
    const Case cases[] = {{false, false, 8, 8, "T1"}, {true, false, 32, 32, "T1"}, {true, true, 64, 64, "T1:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max_id) + (c.unicode ? " Unicode" : ""));
        // As the domain-size answer sets them: IDs longer than 8, and 33 or more for extended.
        dom->LongIDs = c.extended;
        dom->ExtendedIDs = c.extended && c.max_id > 32;
        dom->Unicode = c.unicode;
        dom->MaxIDLength = c.max_id;
        qvx::frmVDINFO* d = f.OpenAt(1, 10);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->txtID.MaxLength(), c.id_length);
        d->txtTAPE.UserSelect(2, 0);
        d->txtTAPE.UserKeyPress(':');
        EXPECT_EQ(d->txtTAPE.Text(), c.tape_after);
        d->cmdCancel_Click();
    }
}

}  // namespace
}  // namespace digitize_test

namespace digitize_test {
namespace {

// Every control event of the segment information dialog raised as the operator raises it: keys
// as whole strokes (key-down, key-press, key-up), clicks and double-clicks on the calendar, the
// buttons and the title, on a dialog opened by a double-click on the list.
TEST(SegmentInfoDialogEvents, EachControlEventReachesItsHandler) {
    InfoFixture f;
    platform::Grid& g = f.w->list.Grid;
    const auto open_at = [&](int row, int col) {
        g.UserSelectCell(row, col);
        g.UserPointAt(row, col);
        g.DblClick();
        f.s.t.Advance(1);
        return f.s.dig->SegmentInfoWindow();
    };
    const auto typed = [](platform::Control& c, const std::string& text) {
        for (char ch : text) c.UserKey(std::toupper(static_cast<unsigned char>(ch)), 0, ch);
    };
    struct Row {
        const char* event;
        int col;   // the column the dialog is opened from
        std::function<void(qvx::frmVDINFO&)> raise;
        std::function<void(qvx::frmVDINFO*)> check;   // the dialog, or null once it closed
    };
    const Row rows[] = {
        {"Enter in the tape field does nothing", 10,
         [](qvx::frmVDINFO& d) { d.txtTAPE.UserKey(platform::kKeyReturn, 0, 13); },
         [&](qvx::frmVDINFO* d) {
             ASSERT_NE(d, nullptr);
             d->cmdCancel.Click();
         }},
        {"Enter in the description confirms", 2,
         [&](qvx::frmVDINFO& d) {
             d.txtDESC.UserSelect(5, 0);
             typed(d.txtDESC, "X");
             d.txtDESC.UserKey(platform::kKeyReturn, 0, 13);
         },
         [&](qvx::frmVDINFO* d) {
             EXPECT_EQ(d, nullptr);
             EXPECT_EQ(f.Row(1)[2], "FirstX");
         }},
        {"Enter in the ID confirms", 1,
         [&](qvx::frmVDINFO& d) {
             d.txtID.UserSelect(2, 0);
             typed(d.txtID, "B");
             d.txtID.UserKey(platform::kKeyReturn, 0, 13);
         },
         [&](qvx::frmVDINFO* d) {
             EXPECT_EQ(d, nullptr);
             EXPECT_EQ(f.Row(1)[1], "A1B");
         }},
        {"Start TC: Delete changes nothing, a digit goes through the filter and the duration follows", 3,
         [&](qvx::frmVDINFO& d) {
             d.txtSOM.UserSelect(0, 0);
             d.txtSOM.UserKey(platform::kKeyDelete, 0, 0);
             EXPECT_EQ(d.txtSOM.Text(), "10:00:00;00");
             d.txtSOM.UserSelect(7, 0);
             typed(d.txtSOM, "5");
         },
         [&](qvx::frmVDINFO* d) {
             ASSERT_NE(d, nullptr);
             EXPECT_EQ(d->txtSOM.Text(), "10:00:05;00");
             EXPECT_EQ(d->lblDUR.Caption(), "00:00:05;00");
             d->cmdOK.Click();
             EXPECT_EQ(f.Row(1)[3], "10:00:05;00");
         }},
        {"agency and type stop at their lengths", 7,
         [&](qvx::frmVDINFO& d) {
             d.cmbAG.SetText("");
             typed(d.cmbAG, "ABCDEFGHIJKLMNOPQRS");
             d.cmbTYPE.SetFocus();
             d.cmbTYPE.SetText("");
             typed(d.cmbTYPE, "SPOTSXY");
         },
         [&](qvx::frmVDINFO* d) {
             ASSERT_NE(d, nullptr);
             EXPECT_EQ(d->cmbAG.Text().size(), 15u);
             EXPECT_EQ(d->cmbTYPE.Text(), "SPOTS");
             d->cmdCancel.Click();
         }},
        {"the kill date: a click opens the calendar with the keyboard on it, a date clicked keeps it there, OK takes it", 1,
         [&](qvx::frmVDINFO& d) {
             d.lblED.Click();
             ASSERT_TRUE(d.date.IsOpen());
             EXPECT_TRUE(d.date.dateED.HasFocus());
             d.date.dateED.UserClickDate(platform::Date::FromCivil(2027, 3, 9));
             EXPECT_TRUE(d.date.dateED.HasFocus());
             d.date.cmdDATEOK.Click();
         },
         [&](qvx::frmVDINFO* d) {
             ASSERT_NE(d, nullptr);
             EXPECT_FALSE(d->date.IsOpen());
             EXPECT_EQ(d->lblED.Caption(), "03/09/2027");
             d->cmdCancel.Click();
         }},
        {"the kill date: a double-click on a date takes it, Cancel of the calendar changes nothing", 1,
         [&](qvx::frmVDINFO& d) {
             d.lblED.Click();
             d.date.dateED.UserDblClickDate(platform::Date::FromCivil(2027, 4, 1));
             EXPECT_FALSE(d.date.IsOpen());
             EXPECT_EQ(d.lblED.Caption(), "04/01/2027");
             d.lblED.Click();
             d.date.dateED.UserClickDate(platform::Date::FromCivil(2027, 5, 1));
             d.date.cmdDATECAN.Click();
         },
         [&](qvx::frmVDINFO* d) {
             ASSERT_NE(d, nullptr);
             EXPECT_FALSE(d->date.IsOpen());
             EXPECT_EQ(d->lblED.Caption(), "04/01/2027");
             d->cmdCancel.Click();
         }},
        {"the exit image closes without writing", 2,
         [&](qvx::frmVDINFO& d) {
             d.txtDESC.UserSelect(0, 0);
             typed(d.txtDESC, "Z");
             d.title.imgEXIT.Click();
         },
         [&](qvx::frmVDINFO* d) {
             EXPECT_EQ(d, nullptr);
             EXPECT_EQ(f.Row(1)[2], "FirstX");
         }},
        {"a left press on the title brings the dialog forward", 1,
         [&](qvx::frmVDINFO& d) {
             f.s.t.w().Activate();
             d.title.lblFORM.UserMouseDown(platform::kLeftButton, 0, 100, 100);
         },
         [&](qvx::frmVDINFO* d) {
             ASSERT_NE(d, nullptr);
             EXPECT_TRUE(d->IsActive());
             d->cmdCancel.Click();
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        qvx::frmVDINFO* d = open_at(1, r.col);
        ASSERT_NE(d, nullptr);
        r.raise(*d);
        r.check(f.s.dig->SegmentInfoWindow());
        f.s.t.Advance(600);
    }
}

}  // namespace
}  // namespace digitize_test
