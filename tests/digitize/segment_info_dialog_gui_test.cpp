// The segment information dialog on screen (Qt's offscreen platform unless a display is set) on a
// digitize row: the full layout with tape #, store room and bin, and with the calendar open, each
// saved as a screenshot for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/digitize/digitize_station.h"
#include "tests/support/gui_test_support.h"

namespace digitize_test {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

// The digitizing view with one filled row, and the segment information dialog opened on it (a
// double click on the row's description); nullptr when either did not open.
qvx::frmVDINFO* OpenForAFilledRow(DigitizeStation& s) {
    qvx::frmVTRDIG* w = s.Open();
    if (!w) return nullptr;
    const std::vector<std::string> row = {"1", "SPOT101", "Evening news promo", "10:00:10;00", "10:00:40;00",
                                          "00:00:30;00", "01/15/2027", "AP", "PROMO", "0", "T-0042", "Vault B", "7"};
    for (int c = 0; c < 13; ++c) w->list.Grid.SetTextMatrix(1, c, row[static_cast<size_t>(c)]);
    w->list.SyncChecks();
    w->list.Grid.SetRow(1);
    w->list.Grid.SetCol(2);
    w->Grid_DblClick();
    s.t.Advance(5);
    Settle();
    return s.dig->SegmentInfoWindow();
}

TEST(SegmentInfoDialogGui, TheFullLayoutAndTheCalendar) {
    qvx_test::UseOffscreenUnlessSet();
    DigitizeStation s;
    qvx_test::GuiArgs args("segment_info_dialog_gui_test");
    gui::GuiSession session(args.argc, args.argv, s.t.loop, s.t.desktop);
    qvx::frmVDINFO* d = OpenForAFilledRow(s);
    ASSERT_NE(d, nullptr);
    gui::Renderer& r = session.renderer();
    QWidget* win = r.WindowOf(*d);
    ASSERT_NE(win, nullptr);
    const auto overflows = gui::FindTextOverflows(r, *d);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*d, overflows);
    SaveScreenshotImage(win, "segment_info_dialog_digitize.png");

    d->lblED.Click();
    s.t.Advance(5);
    Settle();
    ASSERT_TRUE(d->date.IsOpen());
    SaveScreenshotImage(win, "segment_info_dialog_calendar.png");
    d->cmdCancel_Click();
}

// Tab goes through the dialog's fields in the order the dialog gives, not the order its controls
// were made: ID, description, agency, type, start, end, tape, store room, bin, OK, Cancel; Shift+Tab
// goes back the same way.
TEST(SegmentInfoDialogGui, TabGoesThroughTheFieldsInTheDialogsOrder) {
    qvx_test::UseOffscreenUnlessSet();
    DigitizeStation s;
    qvx_test::GuiArgs args("segment_info_dialog_gui_test");
    gui::GuiSession session(args.argc, args.argv, s.t.loop, s.t.desktop);
    qvx::frmVDINFO* d = OpenForAFilledRow(s);
    ASSERT_NE(d, nullptr);
    const std::vector<platform::Control*> order = {&d->txtID, &d->txtDESC, &d->cmbAG, &d->cmbTYPE, &d->txtSOM, &d->txtEOM,
                                                   &d->txtTAPE, &d->txtSR, &d->txtBIN, &d->cmdOK, &d->cmdCancel};
    auto holder = [&]() -> std::string {
        for (platform::Control* c : order) {
            if (c->HasFocus()) return c->Name();
        }
        return "(none)";
    };
    std::vector<std::string> want;
    for (platform::Control* c : order) want.push_back(c->Name());
    d->txtID.SetFocus();
    s.t.Advance(5);
    Settle();
    ASSERT_TRUE(d->txtID.HasFocus());
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        std::vector<std::string> seen = {holder()};
        for (size_t i = 1; i < order.size(); ++i) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            QTest::keyClick(at, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            s.t.Advance(5);
            Settle();
            seen.push_back(holder());
        }
        EXPECT_EQ(seen, want);
        std::reverse(want.begin(), want.end());
    }
    d->cmdCancel_Click();
}

}  // namespace
}  // namespace digitize_test
