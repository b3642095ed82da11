// The main window's menus and toolbar: views opened by kind (placeholders until their
// subsystems exist) with the multi-instance slot rules, single views brought forward, the
// privilege-checked EventBase items, the Settings menu for Administrators only, the SpotBase sort
// and search items.
#include <gtest/gtest.h>

#include "server_link/server_link.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"
#include "tests/station/fake_roles.h"
#include "tests/station/test_station.h"

using namespace station_test;
using platform::MsgAnswer;
using qvx::ViewKindId;

namespace {

// Compared as a whole string, so the two blanks after "function." count. The refusal arrives as a
// message box, which is why the tests queue an OK answer before a step they expect to be refused.
const char* const kRefusal =
    "You currently do not have the privilege to perform this function.  Contact your administrator.";

}  // namespace

// Each row runs in two separate stations, one for the menu item and one for the toolbar button. In
// a shared station the view opened by the item would already satisfy the button's check, and a
// dead button would pass.
TEST(Menus, EveryViewItemAndItsToolbarButtonOpenTheSameKind) {
    // The item is a pointer to member because each row meets two main windows, one per station,
    // and neither exists yet when the table is built. Slot 1 marks the kinds that can be open
    // several times, whose slots count from 1; slot 0 marks the single views.
    struct Row { platform::Menu qvx::MDIMain::*item; int button; ViewKindId kind; int slot; };
    const Row rows[] = {
        {&qvx::MDIMain::menuViewSV, 1, ViewKindId::ServerView, 1},
        {&qvx::MDIMain::menuViewSeg, 2, ViewKindId::SegmentingView, 1},
        {&qvx::MDIMain::menuViewVTR, 3, ViewKindId::VtrView, 1},
        {&qvx::MDIMain::menuViewDig, 4, ViewKindId::DigitizingView, 1},
        {&qvx::MDIMain::menuViewRTR, 5, ViewKindId::RouterView, 0},
        {&qvx::MDIMain::menuViewPROC, 6, ViewKindId::ProcPanel, 0},
        {&qvx::MDIMain::menuSBVIEW, 7, ViewKindId::SpotBaseView, 0},
        {&qvx::MDIMain::menuEBVIEW, 8, ViewKindId::EventView, 0},
        {&qvx::MDIMain::menuViewKV2, 10, ViewKindId::Kv2Panel, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(qvx::ViewTitle(r.kind));
        {
            TestStation t;
            t.Start();
            (t.w().*r.item).Click();
            EXPECT_TRUE(t.st->views().IsOpen(r.kind, r.slot));
            qvx::ViewForm* v = t.st->views().Window(r.kind, r.slot);
            ASSERT_NE(v, nullptr);
            EXPECT_TRUE(v->Visible());
            EXPECT_TRUE(v->MdiChild());
            EXPECT_EQ(v->Name(), qvx::ViewWindowName(r.kind));
        }
        {
            TestStation t;
            t.Start();
            t.w().cmdTB(r.button).Click();
            EXPECT_TRUE(t.st->views().IsOpen(r.kind, r.slot));
        }
    }
}

// A single view is identified by its window pointer: Overall takes the activation from the gang
// view, and the second click on the gang item must still yield the same window, not a new one.
TEST(Menus, SingleViewsOpenOnceAndComeForward) {
    TestStation t;
    t.Start();
    t.w().menuViewGang.Click();
    qvx::ViewForm* gang = t.st->views().Window(ViewKindId::GangView);
    ASSERT_NE(gang, nullptr);
    t.w().menuViewOA.Click();
    EXPECT_FALSE(gang->IsActive());
    t.w().menuViewGang.Click();
    EXPECT_EQ(t.st->views().Window(ViewKindId::GangView), gang);
    for (auto* item : {&t.w().menuViewRS, &t.w().menuViewRS2, &t.w().menuViewOAVTR}) item->Click();
    EXPECT_TRUE(t.st->views().IsOpen(ViewKindId::RemSpaceView));
    EXPECT_TRUE(t.st->views().IsOpen(ViewKindId::RemSpaceTwoView));
    EXPECT_TRUE(t.st->views().IsOpen(ViewKindId::OverallVtrView));
    // The QC view tells the link's idle poll that it is open.
    EXPECT_EQ(t.st->link().QCViewChannel, -1);
    // QCViewChannel is -1 while no QC view is open and becomes 0 when button 0 opens it. Closing
    // the view must put -1 back, or the link would go on treating it as open.
    t.w().cmdTB(0).Click();
    EXPECT_EQ(t.st->link().QCViewChannel, 0);
    t.st->views().Window(ViewKindId::QcView)->UserClose();
    EXPECT_EQ(t.st->link().QCViewChannel, -1);
    EXPECT_FALSE(t.st->views().IsOpen(ViewKindId::QcView));
}

// Slots run from 1 to 12 and a new panel takes the lowest free one. The window's Tag carries its
// slot number as text, and the link keeps a channel per slot in WindowChannel, so closing a panel
// has to clear that entry for the next one to use the slot.
TEST(Menus, ChannelPanelsTakeTheFirstFreeSlotAndTwelveAtMost) {
    TestStation t;
    t.Start();
    for (int n = 1; n <= 12; ++n) t.w().menuViewSV.Click();
    for (int n = 1; n <= 12; ++n) {
        ASSERT_TRUE(t.st->views().IsOpen(ViewKindId::ServerView, n));
        EXPECT_EQ(t.st->views().Window(ViewKindId::ServerView, n)->Tag(), std::to_string(n));
    }
    // Counted once all twelve slots are taken, so a thirteenth window from either the menu or the
    // button would show up as a larger number.
    const size_t forms = t.desktop.Forms().size();
    t.w().menuViewSV.Click();
    t.w().cmdTB(1).Click();
    EXPECT_EQ(t.desktop.Forms().size(), forms);   // nothing opened, nothing said
    EXPECT_TRUE(t.services.Boxes().empty());

    // A selection made through the views must also reach the link: channel 17 for slot 5 is read
    // back from WindowChannel[5].
    t.st->views().SetSelection(ViewKindId::ServerView, 5, 17);
    EXPECT_EQ(t.st->link().WindowChannel[5], 17);
    t.st->views().Window(ViewKindId::ServerView, 5)->UserClose();
    EXPECT_FALSE(t.st->views().IsOpen(ViewKindId::ServerView, 5));
    EXPECT_EQ(t.st->link().WindowChannel[5], 0);   // the slot's channel went with it
    t.Advance(1);
    // Slots 1 to 4 and 6 to 12 are still taken, so the new panel must land in 5. It starts with
    // selection 0, not the 17 that the closed panel had.
    t.w().cmdTB(1).Click();
    ASSERT_TRUE(t.st->views().IsOpen(ViewKindId::ServerView, 5));
    EXPECT_EQ(t.st->views().Window(ViewKindId::ServerView, 5)->Tag(), "5");
    EXPECT_EQ(t.st->views().Selection(ViewKindId::ServerView, 5), 0);
}

// Minimized still counts as open. With slot 1 minimized, the second click opens slot 2 and neither
// restores nor reuses the first window.
TEST(Menus, AMinimizedViewKeepsItsSlot) {
    TestStation t;
    t.Start();
    t.w().menuViewDig.Click();
    t.st->views().Window(ViewKindId::DigitizingView, 1)->UserSetWindowState(platform::WindowState::Minimized);
    t.w().menuViewDig.Click();
    EXPECT_TRUE(t.st->views().IsOpen(ViewKindId::DigitizingView, 2));
    EXPECT_EQ(t.st->views().Window(ViewKindId::DigitizingView, 1)->WindowState(),
              platform::WindowState::Minimized);
}

// Opening the view from the menu clears any subclip marks left in the hand-over.
TEST(Menus, ANewSegmentingViewStartsWithoutMarksOnTheHandedChannel) {
    TestStation t;
    t.Start();
    qvx::ViewHandOver& h = t.st->views().handover();
    // Both marks are set to something other than zero first, so that the zeros read after the
    // click prove a reset and not just the starting state.
    h.SubClipSOM = qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "00:01:00;00");
    h.SubClipEOM = qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "00:02:00;00");
    t.w().menuViewSeg.Click();
    EXPECT_EQ(h.SubClipSOM.Text(), "00:00:00;00");
    EXPECT_EQ(h.SubClipEOM.Text(), "00:00:00;00");
    // The test sets no channel itself, so 1 is what a freshly started station hands over. The
    // view's selection and the link's entry for slot 1 must agree on it.
    EXPECT_EQ(t.st->views().Selection(ViewKindId::SegmentingView, 1), 1);
    EXPECT_EQ(t.st->link().SegmentingViewChannel[1], 1);
}

TEST(Menus, EventBaseChangesNeedALoginViewingDoesNot) {
    TestStation t;
    t.Start();
    // Declared before the fake whose callback refers to it, so that it outlives that callback.
    int new_eb = 0;
    FakeEventBaseCommands eventbase(*t.st);
    FakeEventEditorHandOver editor(*t.st);
    eventbase.file_new = [&] { ++new_eb; };
    t.services.QueueAnswer(MsgAnswer::OK);
    t.w().menuEBAdd.Click();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_EQ(t.services.Boxes()[0].box.text, kRefusal);
    // A refused Add Event must stop before any window appears: neither the event list nor the
    // editor may be left open.
    EXPECT_FALSE(t.st->views().IsOpen(ViewKindId::EventView));
    EXPECT_FALSE(t.st->dialogs().IsOpen(qvx::DialogId::AddEvent));
    t.services.QueueAnswer(MsgAnswer::OK);
    t.w().menuFileNewEB.Click();
    EXPECT_EQ(new_eb, 0);

    t.w().menuEBVIEW.Click();
    EXPECT_TRUE(t.st->views().IsOpen(ViewKindId::EventView));
    EXPECT_EQ(t.st->eventbase.EventViewOpen, true);

    t.LoginAsAdmin();
    t.w().menuFileNewEB.Click();
    EXPECT_EQ(new_eb, 1);
    t.w().menuEBAdd.Click();
    EXPECT_TRUE(t.st->dialogs().IsOpen(qvx::DialogId::AddEvent));
    // The editor loads a new event afresh at its activation.
    EXPECT_EQ(editor.handed, std::vector<int>{0});
    // Still the two refusals from before the login. Viewing the list while logged off and both
    // commands as administrator raised no box of their own.
    EXPECT_EQ(t.services.Boxes().size(), 2u);
}

TEST(Menus, OpenEventBaseShowsTheListAlsoAfterACancelledDialog) {
    TestStation t;
    t.Start();
    t.LoginAsAdmin();
    int opened = 0;
    FakeEventBaseCommands eventbase(*t.st);
    // The callback only counts and opens no file, which is how a cancelled dialog looks from here.
    // The event list must open all the same.
    eventbase.file_open = [&] { ++opened; };
    t.w().menuFileOpenEB.Click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(t.st->views().IsOpen(ViewKindId::EventView));
}

// Hiding the menu is not the only barrier: opening a dialog checks the privilege itself and
// returns null when refused, whichever way it was reached.
TEST(Menus, TheSettingsMenuIsForAdministratorsAndItsDialogsCheckAgain) {
    TestStation t;
    t.Start();
    EXPECT_FALSE(t.w().menuSettings.Visible());
    // Reached some other way with nobody logged in: refused.
    t.services.QueueAnswer(MsgAnswer::OK);
    EXPECT_EQ(t.st->dialogs().Open(qvx::DialogId::SetGen), nullptr);
    EXPECT_EQ(t.services.LastBox()->text, kRefusal);

    t.LoginAsAdmin();
    EXPECT_TRUE(t.w().menuSettings.Visible());
    EXPECT_TRUE(t.w().menuSetGPI.Visible());
    EXPECT_TRUE(t.w().menuSetGPI.Enabled());
    EXPECT_TRUE(t.w().menuSetOrvik.Enabled());
    struct Row { platform::Menu qvx::MDIMain::*item; qvx::DialogId id; };
    const Row rows[] = {
        {&qvx::MDIMain::menuSetProc, qvx::DialogId::SetProc},
        {&qvx::MDIMain::menuSetKnob, qvx::DialogId::SetJLC},
        {&qvx::MDIMain::menuSetFastSubClip, qvx::DialogId::SetFastSubClip},
        {&qvx::MDIMain::menuSetGen, qvx::DialogId::SetGen},
        {&qvx::MDIMain::menuSetFil, qvx::DialogId::SetSBFilter},
        {&qvx::MDIMain::menuSetNic, qvx::DialogId::SetNic},
        {&qvx::MDIMain::menuSetRTR, qvx::DialogId::SetRTR},
        {&qvx::MDIMain::menuSetSV, qvx::DialogId::SetServers},
        {&qvx::MDIMain::menuSetVSC, qvx::DialogId::SetVSC},
        {&qvx::MDIMain::menuSetVTR, qvx::DialogId::SetVTR},
        {&qvx::MDIMain::menuSetKV2, qvx::DialogId::SetKV2},
        {&qvx::MDIMain::menuSetGPI, qvx::DialogId::SetGPI},
        {&qvx::MDIMain::menuSetOrvik, qvx::DialogId::SetOrvik},
    };
    // All rows share one station and nothing is closed between them, so the dialogs pile up and
    // each must open while the earlier ones are still there.
    for (const auto& r : rows) {
        SCOPED_TRACE(qvx::DialogTitle(r.id));
        (t.w().*r.item).Click();
        ASSERT_TRUE(t.st->dialogs().IsOpen(r.id));
        EXPECT_EQ(t.st->dialogs().Window(r.id)->Caption(), qvx::DialogTitle(r.id));
    }
    // Set by the SetServers row of the loop, whose window is still open. Unloading that window has
    // to clear the flag.
    EXPECT_TRUE(t.st->link().ServerSettingsOpen);
    t.st->dialogs().Window(qvx::DialogId::SetServers)->Unload();
    EXPECT_FALSE(t.st->link().ServerSettingsOpen);

    // Logged off, the menu goes and the dialogs refuse again.
    t.w().menuUserOut.Click();
    EXPECT_FALSE(t.w().menuSettings.Visible());
    t.services.QueueAnswer(MsgAnswer::OK);
    // SetVTR was opened in the loop while the administrator was logged on; that earlier opening
    // gives no right to it after the logoff.
    EXPECT_EQ(t.st->dialogs().Open(qvx::DialogId::SetVTR), nullptr);
}

// The sort entries exclude each other, as do ascending and descending, so each choice is checked
// on both sides: the new item gains its mark and the old one loses it.
TEST(Menus, SortItemsFollowTheChoiceAndRefreshTheGrid) {
    TestStation t;
    t.Start();
    std::vector<int> refreshed;
    FakeSpotBaseCommands spotbase(*t.st);
    spotbase.refresh_grid = [&](bool focus, int domain) {
        EXPECT_TRUE(focus);
        refreshed.push_back(domain);
    };
    EXPECT_TRUE(t.w().menuSORTSB(0).Checked());
    EXPECT_TRUE(t.w().menuSBASC.Checked());
    // Each entry sorts by the column it names and is the one checked.
    t.w().menuSORTSB(2).Click();
    EXPECT_EQ(t.st->spotbase.SpotBaseSortKey, 2);
    EXPECT_TRUE(t.w().menuSORTSB(2).Checked());
    EXPECT_FALSE(t.w().menuSORTSB(0).Checked());
    t.w().menuSORTSB(11).Click();
    EXPECT_EQ(t.st->spotbase.SpotBaseSortKey, 11);
    EXPECT_TRUE(t.w().menuSORTSB(11).Checked());
    EXPECT_FALSE(t.w().menuSORTSB(2).Checked());
    t.w().menuSBDESC.Click();
    EXPECT_EQ(t.st->spotbase.SpotBaseSortAscending, false);
    EXPECT_TRUE(t.w().menuSBDESC.Checked());
    EXPECT_FALSE(t.w().menuSBASC.Checked());
    t.w().menuSBASC.Click();
    t.w().menuSBASC.Click();
    // The five are sort keys 2 and 11, descending, and ascending twice; the second ascending
    // changes nothing but still refreshes.
    EXPECT_EQ(refreshed.size(), 5u);   // every choice refreshes, also an unchanged one

    std::vector<std::string> searches;
    spotbase.apply_search = [&](const std::string& s) { searches.push_back(s); };
    t.st->spotbase.SpotBaseSearchText = "NEWS";
    // The item applies the search text already held in the SpotBase state, here "NEWS", exactly
    // once, and keeps no check mark for it.
    t.w().menuSBSearchItem(4).Click();
    EXPECT_FALSE(t.w().menuSBSearchItem(4).Checked());
    EXPECT_EQ(searches, std::vector<std::string>{"NEWS"});
}

// The popups' parent menus stay out of the menu bar, while their items must still carry captions.
TEST(Menus, PopupMenusAreHiddenAndCaptioned) {
    TestStation t;
    t.Start();
    EXPECT_FALSE(t.w().menuSVPop.Visible());
    EXPECT_FALSE(t.w().menuVTRPop.Visible());
    EXPECT_EQ(t.w().menuSVPopSC.Caption(), "Create Subclip");
    EXPECT_EQ(t.w().menuVTRPopBlank.Caption(), "Add Blank");
    EXPECT_EQ(t.w().menuVTRPopDelete.Caption(), "Delete");
}

// The User menu's Log On and toolbar button 9 open the login window; File > Save EventBase asks
// the operator's privilege first, so that nobody logged on is refused.
TEST(Menus, LogOnAndSaveEventBaseReachTheirActions) {
    // The effect is a function, not a value, because it has to be evaluated after the event, on
    // that row's own station.
    struct Row {
        const char* item;
        std::function<void(TestStation&)> raise;
        std::function<bool(TestStation&)> effect;
    };
    const Row rows[] = {
        {"User > Log On", [](TestStation& t) { t.w().menuUserIn.Click(); },
         [](TestStation& t) { return t.st->login().Loaded(); }},
        {"toolbar button 9", [](TestStation& t) { t.w().cmdTB(9).Click(); },
         [](TestStation& t) { return t.st->login().Loaded(); }},
        {"File > Save EventBase", [](TestStation& t) { t.services.QueueAnswer(MsgAnswer::OK); t.w().menuFileSaveEB.Click(); },
         [](TestStation& t) { return t.services.LastBox() != nullptr && t.services.LastBox()->text == kRefusal; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        TestStation t;
        t.Start();
        t.Advance(3000);
        // A login window already open after the start would make the first two rows pass without
        // their click, so the clock runs 3000 ms and the window is unloaded if it is there.
        if (t.st->login().Loaded()) t.st->login().Unload();
        // With the boxes cleared, a refusal found by LastBox can only come from the row's own
        // event.
        t.services.ClearBoxes();
        r.raise(t);
        EXPECT_TRUE(r.effect(t));
    }
}
