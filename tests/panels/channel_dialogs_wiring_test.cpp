// The channel dialogs' wiring where the other dialog tests do not already raise the event on the
// wired path: the time-code fields' paste guard and double click, the Re-Stripe check-box pairs,
// and the close boxes, each raised as the front end raises it (tests/support/front_end_events.h).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/panels/dialog_fixture.h"
#include "tests/support/front_end_events.h"

namespace qvx {
namespace {

using qvx_test::FrontClick;
using qvx_test::FrontDblClick;
using qvx_test::FrontKey;

// Table-driven: each row names a menu page and entry, and the loop at the end opens that dialog on
// a new fixture before handing the fixture to the row's lambda. An ASSERT that fails inside a
// lambda returns from that lambda only, so the remaining rows still run.
TEST(ChannelDialogsWiring, EachControlEventReachesItsAction) {
    struct Row {
        const char* event;
        bool recording;   // the Preset Out dialog opens only on a recording channel
        int page, entry;
        std::function<void(DialogFixture&)> raise_check;
    };
    const std::vector<Row> rows = {
        {"Fast Cue: a paste into the field is undone, a typed key is taken", false, kMarkPage, kMarkFastCue,
         [](DialogFixture& f) {
             frmCUE* d = f.panels->FastCue();
             ASSERT_NE(d, nullptr);
             const std::string before = d->txtCUE.Text();
             // The text is set as a whole here, while FrontKey below goes in by the key path, so
             // the two together show that the guard tells a paste from typing.
             d->txtCUE.UserSetText("12:34");
             EXPECT_EQ(d->txtCUE.Text(), before);
             // The caret goes to the start so that the typed 1 lands on the first character, the
             // one the check reads.
             d->txtCUE.SetSelStart(0);
             FrontKey(d->txtCUE, '1', 0, '1');
             EXPECT_EQ(d->txtCUE.Text().substr(0, 1), "1");
         }},
        {"Fast Cue: the close box", false, kMarkPage, kMarkFastCue,
         [](DialogFixture& f) {
             ASSERT_NE(f.panels->FastCue(), nullptr);
             FrontClick(f.panels->FastCue()->imgEXIT);
             // The panel is asked for the dialog again instead of keeping a pointer from before
             // the click, because closing is seen as the accessor returning null.
             EXPECT_EQ(f.panels->FastCue(), nullptr);
         }},
        {"Re-Stripe: each box of a pair turns the other", false, kMarkPage, kMarkReStripe,
         [](DialogFixture& f) {
             frmReStripe* d = f.panels->ReStripe();
             ASSERT_NE(d, nullptr);
             FrontClick(d->chkCur);
             EXPECT_EQ(d->chkCur.Value(), 1);
             EXPECT_EQ(d->chkSom.Value(), 0);
             FrontClick(d->chkSom);
             EXPECT_EQ(d->chkCur.Value(), 0);
             FrontClick(d->chkNDF);
             // Neither box's starting value is assumed, only that the two differ: if the click
             // leaves NDF at 1, DF must read 0, and the reverse.
             EXPECT_EQ(d->chkDF.Value(), 1 - d->chkNDF.Value());
             FrontClick(d->chkDF);
             EXPECT_EQ(d->chkNDF.Value(), 1 - d->chkDF.Value());
         }},
        {"Re-Stripe: a double click zeroes the field, a paste is undone", false, kMarkPage, kMarkReStripe,
         [](DialogFixture& f) {
             frmReStripe* d = f.panels->ReStripe();
             ASSERT_NE(d, nullptr);
             d->txtSOM.SetFocus();
             d->txtSOM.SetSelStart(0);
             FrontKey(d->txtSOM, '1', 0, '1');
             // The field must have left zero first, or the double click's check would pass without
             // the double click doing anything.
             ASSERT_NE(d->txtSOM.Text(), "00:00:00;00");
             FrontDblClick(d->txtSOM);
             EXPECT_EQ(d->txtSOM.Text(), "00:00:00;00");
             // This relies on the double click above: an undone paste must bring back the zeros it
             // left.
             d->txtSOM.UserSetText("5");
             EXPECT_EQ(d->txtSOM.Text(), "00:00:00;00");
         }},
        {"Re-Stripe: the close box", false, kMarkPage, kMarkReStripe,
         [](DialogFixture& f) {
             ASSERT_NE(f.panels->ReStripe(), nullptr);
             FrontClick(f.panels->ReStripe()->imgEXIT);
             EXPECT_EQ(f.panels->ReStripe(), nullptr);
         }},
        {"Preset Out: a double click zeroes the field, a paste is undone", true, kGotoPage, kGotoPreset,
         [](DialogFixture& f) {
             frmPresetOut* d = f.panels->PresetOut();
             ASSERT_NE(d, nullptr);
             d->txtEOM.SetFocus();
             d->txtEOM.SetSelStart(0);
             FrontKey(d->txtEOM, '1', 0, '1');
             // As in the Re-Stripe row, the typed digit must have changed the field before the
             // double click can prove that it zeroes it.
             ASSERT_NE(d->txtEOM.Text(), "00:00:00;00");
             FrontDblClick(d->txtEOM);
             EXPECT_EQ(d->txtEOM.Text(), "00:00:00;00");
             d->txtEOM.UserSetText("5");
             EXPECT_EQ(d->txtEOM.Text(), "00:00:00;00");
         }},
        {"Preset Out: the close box", true, kGotoPage, kGotoPreset,
         [](DialogFixture& f) {
             ASSERT_NE(f.panels->PresetOut(), nullptr);
             FrontClick(f.panels->PresetOut()->imgEXIT);
             EXPECT_EQ(f.panels->PresetOut(), nullptr);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        // Built anew for each row, since the rows that do not click a close box end with their
        // dialog still open.
        DialogFixture f;
        f.LoadClip("WIRE", SimClip{});
        // Recording has to start before the menu call below, because the Preset Out rows would
        // otherwise find no dialog and stop at their null check.
        if (r.recording) f.Transport(1, "\x20\x02");
        f.Clear();
        f.Menu(r.page, r.entry);
        r.raise_check(f);
    }
}

}  // namespace
}  // namespace qvx
