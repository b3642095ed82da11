// The gang ID dialog's wiring: Enter in an ID row or the description, the open-ended picture and
// its caption, the time-code source, the kill-date picker, typed time codes, the close box, Cancel
// and the window's deactivation, each raised as the front end raises it
// (tests/support/front_end_events.h) and reaching its action.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gang/gang_id_dialog.h"
#include "server_link/server_command.h"
#include "spotbase/id_fields.h"
#include "tests/gang/gang_fixture.h"
#include "tests/support/front_end_events.h"

namespace qvx {
namespace {

namespace sc = server_command;
using gang_test::S;
using qvx_test::FrontClick;
using qvx_test::FrontKey;

// Serves both as the key code and as the character of the Enter stroke, which FrontKey takes as
// separate arguments.
constexpr int kReturn = 13;

// Channel 2 a recorder, the dialog open on it.
struct GangDialogWiringFixture : GangFixture {
    // Borrowed from the gang, not owned. It stays null if no dialog opened, so the loop checks it
    // before a row uses it.
    frmGangAdd* d = nullptr;
    // The order counts: the gang window comes first because the click goes through it, and channel
    // 2 joins the recorders before the click so that the dialog has a row to name.
    GangDialogWiringFixture() : GangFixture(2) {
        Open();
        Member(2, kGangRecorder);
        w->AddIDs_Click();
        t.Advance(10);
        d = gang->GangIdDialog();
        // Drops the blocks sent while opening, so that SetUpSent sees just what a row's event
        // caused.
        Clear();
        t.fail_unscripted = false;
    }
    // OK ran: the recorder's ID set-up went out.
    bool SetUpSent() {
        // Asking moves the manual clock on by 50 ms, on top of the 100 ms the loop waits before
        // the check.
        t.Advance(50);
        return !BlocksStarting(2, S(sc::kClipInformation)).empty();
    }
    // Types as a user would, with the focus set first. A lower-case letter goes out with its
    // capital's key code and its own character, so 'a' is key 65 with character 97; digits and
    // capitals have the same number for both.
    void Type(platform::Control& box, const std::string& keys) {
        box.SetFocus();
        for (char k : keys) FrontKey(box, k >= 'a' && k <= 'z' ? k - 32 : k, 0, k);
    }
};

// Raising and checking are kept apart so that the loop can run the clock between them.
TEST(GangIdDialogWiring, EachControlEventReachesItsAction) {
    struct Row {
        const char* event;
        std::function<void(GangDialogWiringFixture&)> raise;
        std::function<void(GangDialogWiringFixture&)> check;
    };
    const std::vector<Row> rows = {
        {"Enter in an ID row runs OK",
         [](GangDialogWiringFixture& f) {
             f.Type(f.d->txtID(2), "GANG2");
             FrontKey(f.d->txtID(2), kReturn, 0, kReturn);
         },
         [](GangDialogWiringFixture& f) { EXPECT_TRUE(f.SetUpSent()); }},
        {"Enter in the description runs OK",
         [](GangDialogWiringFixture& f) {
             // The ID is set directly, so that Enter in the description is the one stroke that can
             // run OK.
             f.d->txtID(2).SetText("GANG2");
             f.Type(f.d->description.txtDESC, "news");
             FrontKey(f.d->description.txtDESC, kReturn, 0, kReturn);
         },
         [](GangDialogWiringFixture& f) { EXPECT_TRUE(f.SetUpSent()); }},
        {"Enter in the agency does not",
         [](GangDialogWiringFixture& f) {
             // An ID is present here too, so a missing ID cannot be why nothing goes out; what
             // differs is the control that gets Enter.
             f.d->txtID(2).SetText("GANG2");
             f.d->description.cmbAG.SetFocus();
             FrontKey(f.d->description.cmbAG, kReturn, 0, kReturn);
         },
         [](GangDialogWiringFixture& f) { EXPECT_FALSE(f.SetUpSent()); }},
        {"typing in the fast-naming row names every recorder",
         [](GangDialogWiringFixture& f) { f.Type(f.d->txtID(0), "abc"); },
         [](GangDialogWiringFixture& f) {
             // Two empty rows would also compare equal, which is why the next line wants text in
             // the fast-naming row.
             EXPECT_EQ(f.d->txtID(2).Text().substr(0, 3), f.d->txtID(0).Text().substr(0, 3));
             EXPECT_FALSE(f.d->txtID(0).Text().empty());
             EXPECT_TRUE(f.d->cmdOK.Enabled());
         }},
        {"the open-ended picture click", [](GangDialogWiringFixture& f) { FrontClick(f.d->imgOE); },
         [](GangDialogWiringFixture& f) {
             // One click takes the dialog out of open-ended and frees the duration box, which the
             // typed-duration row builds on.
             EXPECT_FALSE(f.d->OpenEnded());
             EXPECT_TRUE(f.d->cmbDur.Enabled());
         }},
        {"the open-ended caption click", [](GangDialogWiringFixture& f) { FrontClick(f.d->lblLANGOE); },
         [](GangDialogWiringFixture& f) { EXPECT_FALSE(f.d->OpenEnded()); }},
        {"a duration typed as whole key strokes",
         [](GangDialogWiringFixture& f) {
             FrontClick(f.d->imgOE);
             // The digits fill the picture from the left in pairs, hours first. Six digits end at
             // the seconds, so the frames stay 00.
             f.Type(f.d->cmbDur, "000045");
         },
         [](GangDialogWiringFixture& f) { EXPECT_EQ(f.d->cmbDur.Text(), "00:00:45;00"); }},
        {"a SOM and a pre-roll typed as whole key strokes, the actual SOM follows",
         [](GangDialogWiringFixture& f) {
             // The two digits land in the hours, giving 01:00:00;00. Less the pre-roll of
             // 00:00:10;00, that makes the actual SOM 00:59:50;00.
             f.Type(f.d->cmbSOM, "01");
             f.Type(f.d->cmbPR, "000010");
         },
         [](GangDialogWiringFixture& f) {
             EXPECT_EQ(f.d->cmbPR.Text(), "00:00:10;00");
             EXPECT_EQ(f.d->lblSOM(3).Caption(), "00:59:50;00");
         }},
        {"a time-code source picked from the list",
         [](GangDialogWiringFixture& f) {
             // An ASSERT inside a lambda leaves just the lambda, so the row's check still runs
             // after a failure here.
             ASSERT_GE(f.d->cmbTC.ListCount(), 2);
             f.d->cmbTC.UserSelect(f.d->cmbTC.ListCount() - 1);
         },
         [](GangDialogWiringFixture& f) { EXPECT_FALSE(f.d->cmbSOM.Enabled()) << "no preset SOM from outside"; }},
        {"the kill date: label click, a day double-clicked",
         [](GangDialogWiringFixture& f) {
             FrontClick(f.d->lblED);
             ASSERT_TRUE(f.d->date.IsOpen());
             // The double click both takes the day and closes the picker, with no OK needed.
             f.d->date.dateED.UserDblClickDate(platform::Date::FromCivil(2031, 5, 17));
         },
         [](GangDialogWiringFixture& f) {
             EXPECT_FALSE(f.d->date.IsOpen());
             EXPECT_EQ(f.d->lblED.Caption(), KillDateText(platform::Date::FromCivil(2031, 5, 17)));
         }},
        {"the kill date: a day clicked, then OK",
         [](GangDialogWiringFixture& f) {
             FrontClick(f.d->lblED);
             // A single click just chooses the day; the caption is looked at after the picker's
             // OK.
             f.d->date.dateED.UserClickDate(platform::Date::FromCivil(2030, 2, 3));
             FrontClick(f.d->date.cmdDATEOK);
         },
         [](GangDialogWiringFixture& f) { EXPECT_EQ(f.d->lblED.Caption(), KillDateText(platform::Date::FromCivil(2030, 2, 3))); }},
        {"the kill date: Cancel keeps it",
         [](GangDialogWiringFixture& f) {
             // No date reads as "x", so anything the picker wrote to the label would show, even
             // though a day is clicked before Cancel.
             f.d->lblED.SetCaption("x");
             FrontClick(f.d->lblED);
             f.d->date.dateED.UserClickDate(platform::Date::FromCivil(2030, 2, 3));
             FrontClick(f.d->date.cmdDATECAN);
         },
         [](GangDialogWiringFixture& f) {
             EXPECT_FALSE(f.d->date.IsOpen());
             EXPECT_EQ(f.d->lblED.Caption(), "x");
         }},
        {"cmdOK click", [](GangDialogWiringFixture& f) {
             f.d->txtID(2).SetText("GANG2");
             FrontClick(f.d->cmdOK);
         },
         [](GangDialogWiringFixture& f) { EXPECT_TRUE(f.SetUpSent()); }},
        {"cmdCancel click closes", [](GangDialogWiringFixture& f) { FrontClick(f.d->cmdCancel); },
         [](GangDialogWiringFixture& f) { EXPECT_FALSE(f.state().GangAddOpen); }},
        {"the close box closes", [](GangDialogWiringFixture& f) { FrontClick(f.d->title.imgEXIT); },
         [](GangDialogWiringFixture& f) { EXPECT_FALSE(f.state().GangAddOpen); }},
        {"another window activated closes it", [](GangDialogWiringFixture& f) { f.w->lblFORM.UserMouseDown(platform::kLeftButton, 0, 30, 30); },
         [](GangDialogWiringFixture& f) { EXPECT_FALSE(f.state().GangAddOpen); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        // A new fixture for each row, so that a closed dialog or a changed field cannot reach the
        // next one.
        GangDialogWiringFixture f;
        // Ends the whole test, since the rows use the pointer unchecked.
        ASSERT_NE(f.d, nullptr);
        r.raise(f);
        f.t.Advance(100);
        r.check(f);
    }
}

}  // namespace
}  // namespace qvx
