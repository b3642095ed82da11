// Screen layouts: the restore after a login and from the User menu, one view window a tick, and
// the menu commands that save the user's and the special layouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "station/login_window.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"

using namespace station_test;
using platform::MsgAnswer;
using qvx::ViewKindId;

namespace {

// The keys must bring their own line ends, since the next section's header is joined directly
// behind them.
std::string Section(const std::string& name, const std::string& keys) { return "[" + name + "]\r\n" + keys; }

}  // namespace

// The login starts a timer that handles one window a tick, and the test stops it at chosen steps:
// 2 + 1 + 17 + 1 + 3 + 6 + 21 + 1 = 52 ticks. An added or moved step in the restore order shifts
// the counts below.
TEST(LayoutRestore, ALoginRestoresTheUsersLayoutOneWindowATick) {
    TestStation t;
    // The sections carry the logged-on user's number, here 1. The router section has no size, and
    // channel 97 is out of range on purpose.
    WriteFile(t.home / "SCREEN.INI",
              Section("User_1_SV_View_3", "Open=1\r\nLeft=120\r\nTop=240\r\nHeight=4110\r\nWidth=7410\r\nChannel=5\r\n") +
                  Section("User_1_Router_View", "Open=1\r\nLeft=600\r\nTop=660\r\n") +
                  Section("User_1_VozavIvav_View", "Open=1\r\nLeft=0\r\nTop=0\r\nHeight=5000\r\nWidth=9000\r\n") +
                  Section("User_1_Segmenting_View_2", "Open=1\r\nLeft=10\r\nTop=20\r\nHeight=3000\r\nWidth=4000\r\nChannel=97\r\n"));
    t.Start();
    t.LoginAsAdmin();
    qvx::ViewWindows& v = t.st->views();

    t.Advance(2);   // steps 1 and 2: panels 1 and 2 stay closed
    EXPECT_FALSE(v.IsOpen(ViewKindId::ServerView, 3));
    EXPECT_EQ(t.w().LayoutRestoreStep, 2);
    t.Advance(1);   // step 3
    ASSERT_TRUE(v.IsOpen(ViewKindId::ServerView, 3));
    EXPECT_FALSE(v.IsOpen(ViewKindId::ServerView, 1));   // the layout's slot, not the first free
    qvx::ViewForm* panel = v.Window(ViewKindId::ServerView, 3);
    EXPECT_EQ(panel->Tag(), "3");
    EXPECT_EQ(panel->Left(), 120);
    EXPECT_EQ(panel->Top(), 240);
    // The saved 4110 by 7410 is replaced by 4300 by 7785, while the position is taken as saved.
    EXPECT_EQ(panel->Height(), 4300);   // an older panel size opens at today's
    EXPECT_EQ(panel->Width(), 7785);
    EXPECT_EQ(v.Selection(ViewKindId::ServerView, 3), 5);

    t.Advance(17);   // step 20
    EXPECT_FALSE(v.IsOpen(ViewKindId::RouterView));
    t.Advance(1);    // step 21
    ASSERT_TRUE(v.IsOpen(ViewKindId::RouterView));
    const qvx::ViewSize own = qvx::DefaultViewSize(ViewKindId::RouterView);
    EXPECT_EQ(v.Window(ViewKindId::RouterView)->Left(), 600);
    EXPECT_EQ(v.Window(ViewKindId::RouterView)->Width(), own.width);   // keeps its own size
    t.Advance(3);    // step 24
    EXPECT_TRUE(v.Window(ViewKindId::SpotBaseView)->Visible());
    EXPECT_EQ(v.Window(ViewKindId::SpotBaseView)->Width(), 9000);
    t.Advance(6);    // step 30: Segmenting_View_2
    ASSERT_TRUE(v.IsOpen(ViewKindId::SegmentingView, 2));
    EXPECT_EQ(v.Selection(ViewKindId::SegmentingView, 2), 1);   // channel 97 is no channel: 1
    EXPECT_TRUE(t.w().timeLogin.Enabled());
    t.Advance(21);   // step 51
    // The counter stays at the last step until one more tick stops the timer and sets it back to
    // 0.
    EXPECT_EQ(t.w().LayoutRestoreStep, 51);
    t.Advance(1);    // the 52nd tick ends it
    EXPECT_FALSE(t.w().timeLogin.Enabled());
    EXPECT_EQ(t.w().LayoutRestoreStep, 0);
    EXPECT_TRUE(t.services.Boxes().empty());
}

// Five panels are open before the load, so each slot shows a different outcome: 5 is reused, 4 and
// 2 are closed, 1 stays open with its own selection.
TEST(LayoutRestore, AnOpenWindowIsMovedAndSwitchedAClosedOneClosed) {
    TestStation t;
    t.Start();
    qvx::ViewWindows& v = t.st->views();
    for (int n = 0; n < 5; ++n) t.w().menuViewSV.Click();
    // Kept to prove by its address that the restore reuses the open window.
    qvx::ViewForm* five = v.Window(ViewKindId::ServerView, 5);
    WriteFile(t.home / "SCREEN.INI",
              Section("Special_2_SV_View_5", "Open=1.0\r\nLeft=15\r\nTop=30\r\nHeight=5340\r\nWidth=4111\r\nChannel=12\r\n") +
                  Section("Special_2_SV_View_4", "Open=-1\r\nChannel=3\r\n") +
                  Section("Special_2_SV_View_1", "Open=1\r\nChannel=0\r\n"));
    // Set before the load, so that a 9 afterwards can only mean the restore left it alone.
    v.SetSelection(ViewKindId::ServerView, 1, 9);
    t.w().menuUserLoadSpecial(2).Click();
    t.Advance(52);
    EXPECT_EQ(v.Window(ViewKindId::ServerView, 5), five);   // not created again
    // Height and width are judged separately: 5340 is an older height and becomes 5600, while 4111
    // matches no older size and stays.
    EXPECT_EQ(five->Height(), 5600);
    EXPECT_EQ(five->Width(), 4111);
    EXPECT_EQ(v.Selection(ViewKindId::ServerView, 5), 12);
    EXPECT_FALSE(v.IsOpen(ViewKindId::ServerView, 4));   // "-1" is not open
    EXPECT_FALSE(v.IsOpen(ViewKindId::ServerView, 2));   // no section: closed
    EXPECT_TRUE(v.IsOpen(ViewKindId::ServerView, 1));
    EXPECT_EQ(v.Selection(ViewKindId::ServerView, 1), 9);   // Channel 0 keeps the selection
    EXPECT_EQ(t.st->layouts().SpecialLayoutNumber(), 2);
}

// No section is written for special layout 17, so each step finds its window not marked open and
// closes it.
TEST(LayoutRestore, TheBlankLayoutClosesEveryViewAndHidesTheStayingOnes) {
    TestStation t;
    t.Start();
    t.w().menuViewSV.Click();
    t.w().menuViewVTR.Click();
    t.w().menuViewRTR.Click();
    t.w().menuSBVIEW.Click();
    t.w().menuEBVIEW.Click();
    t.w().cmdTB(0).Click();
    t.w().menuUserLoadSpecial(17).Click();
    t.Advance(52);
    qvx::ViewWindows& v = t.st->views();
    for (const qvx::ViewKind& k : t.st->view_registry().Kinds()) {
        SCOPED_TRACE(qvx::ViewTitle(k.id));
        // A kind without slots is asked once, as slot 0; a kind with 5 slots is asked for 1 to 5.
        for (int slot = k.slot_count > 0 ? 1 : 0; slot <= k.slot_count; ++slot) EXPECT_FALSE(v.IsOpen(k.id, slot));
    }
    ASSERT_NE(v.Window(ViewKindId::SpotBaseView), nullptr);
    // IsOpen is false for a hidden window too, so only Loaded tells hiding from unloading.
    EXPECT_TRUE(v.Window(ViewKindId::SpotBaseView)->Loaded());   // hidden, still loaded
    EXPECT_FALSE(v.Window(ViewKindId::SpotBaseView)->Visible());
    EXPECT_EQ(t.st->eventbase.EventViewOpen, false);
}

// Saves two different layouts, then loads the fuller one before the sparse one, so that the second
// load has windows to close.
TEST(LayoutRestore, SavedLayoutsComeBackAsTheyWere) {
    TestStation t;
    t.Start();
    t.LoginAsAdmin();
    // Lets the login's own 52-tick restore finish; its later steps would otherwise close windows
    // opened here.
    t.Advance(60);
    qvx::ViewWindows& v = t.st->views();
    t.w().menuViewSV.Click();
    t.w().menuViewSV.Click();
    // The arguments are left, top, width, height. The size is today's panel size, so the restore
    // has no older size to replace.
    v.Window(ViewKindId::ServerView, 2)->Move(300, 450, 7785, 4300);
    v.SetSelection(ViewKindId::ServerView, 2, 33);
    t.w().menuViewPROC.Click();
    v.SetSelection(ViewKindId::ProcPanel, 0, 4);
    t.w().menuViewDig.Click();
    // The answer has to be waiting before the click, because the message box opens within it.
    t.services.QueueAnswer(MsgAnswer::OK);
    t.w().menuUserSave.Click();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_EQ(t.services.Boxes()[0].box.text, "Your screen layout has been saved.");
    EXPECT_EQ(t.services.Boxes()[0].box.title, "Screen Saved");
    EXPECT_EQ(t.services.Boxes()[0].box.icon, platform::MsgIcon::Information);

    // Special layout 3 holds only the processing-amplifier panel.
    v.CloseView(ViewKindId::ServerView, 1);
    v.CloseView(ViewKindId::ServerView, 2);
    v.CloseView(ViewKindId::DigitizingView, 1);
    t.Advance(1);
    t.services.QueueAnswer(MsgAnswer::OK);
    t.w().menuSetSpecial(3).Click();
    EXPECT_EQ(t.services.LastBox()->text, "Special screen layout 3 has been saved.");

    t.w().menuUserLoad.Click();
    t.Advance(52);
    ASSERT_TRUE(v.IsOpen(ViewKindId::ServerView, 2));
    EXPECT_EQ(v.Window(ViewKindId::ServerView, 2)->Left(), 300);
    EXPECT_EQ(v.Selection(ViewKindId::ServerView, 2), 33);
    EXPECT_TRUE(v.IsOpen(ViewKindId::ServerView, 1));
    EXPECT_TRUE(v.IsOpen(ViewKindId::DigitizingView, 1));
    EXPECT_EQ(v.Selection(ViewKindId::ProcPanel), 4);

    t.w().menuUserLoadSpecial(3).Click();
    t.Advance(52);
    EXPECT_FALSE(v.IsOpen(ViewKindId::ServerView, 2));
    EXPECT_FALSE(v.IsOpen(ViewKindId::DigitizingView, 1));
    EXPECT_TRUE(v.IsOpen(ViewKindId::ProcPanel));
}

// Without a login the current user index is 0, and that number goes into the section name like any
// other.
TEST(LayoutRestore, LoadUserLayoutWithNobodyLoggedOnReadsUserZero) {
    TestStation t;
    WriteFile(t.home / "SCREEN.INI", Section("User_0_Gang_View", "Open=1\r\nLeft=45\r\nTop=90\r\n"));
    t.Start();
    t.w().menuUserLoad.Click();
    t.Advance(52);
    ASSERT_TRUE(t.st->views().IsOpen(ViewKindId::GangView));
    EXPECT_EQ(t.st->views().Window(ViewKindId::GangView)->Top(), 90);
}

// The Settings menu is what keeps special layouts to the administrator: whoever still sees it
// saves one, also an administrator whose level was lowered in the user table since the login.
TEST(LayoutRestore, TheSettingsMenuSavesASpecialLayoutWithoutAskingTheLevelAgain) {
    TestStation t;
    t.Start();
    t.LoginAsAdmin();
    t.Advance(60);
    ASSERT_TRUE(t.w().menuSettings.Visible());
    // The record is changed and put back under the same index without a new login, so the menu
    // keeps the visibility the login gave it.
    qvx::UserRecord lowered = t.st->users().User(t.st->users().CurrentUserIndex());
    lowered.Privilege = qvx::kOperator;
    t.st->users().SetUser(t.st->users().CurrentUserIndex(), lowered);
    // Gives the layout an open view to save.
    t.w().menuViewGang.Click();
    t.Advance(1);
    t.services.ClearBoxes();
    t.services.QueueAnswer(MsgAnswer::OK);
    t.w().menuSetSpecial(5).Click();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_EQ(t.services.Boxes()[0].box.text, "Special screen layout 5 has been saved.");
    // The prefix alone is looked for, so any view's section under special layout 5 will do.
    EXPECT_NE(ReadFile(t.home / "SCREEN.INI").find("[Special_5_"), std::string::npos);
}

// A layout that cannot be written (a folder in SCREEN.INI's place, which root cannot write either)
// is told, naming the file, from every place that saves one: never said saved.
TEST(LayoutRestore, ALayoutThatCannotBeWrittenIsToldAndNeverSaidSaved) {
    struct Row { const char* name; std::function<void(TestStation&)> save; };
    const Row rows[] = {
        {"Save User Screen Layout", [](TestStation& t) { t.w().menuUserSave.Click(); }},
        {"Save Special Screen Layout 3", [](TestStation& t) { t.w().menuSetSpecial(3).Click(); }},
        {"Log Out, Yes to the layout", [](TestStation& t) {
             // Logging out opens two boxes, the question about the layout and then the failure
             // message, so the answers are queued in that order.
             t.st->login().Open();
             t.services.ClearBoxes();
             t.services.QueueAnswer(MsgAnswer::Yes);
             t.services.QueueAnswer(MsgAnswer::OK);
             t.st->login().cmdLOGOUT.Click();
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestStation t;
        t.Start();
        t.LoginAsAdmin();
        t.Advance(60);
        // The file has to go first, as a folder cannot be created under its name. The inner folder
        // keeps the outer one from being empty, so a plain remove or a rename over it fails as
        // well.
        std::filesystem::remove(t.home / "SCREEN.INI");
        std::filesystem::create_directories(t.home / "SCREEN.INI" / "inside");
        t.services.ClearBoxes();
        // The row's name decides this: the two "Save" rows need one OK, while the log-out row
        // queues its own answers, and an OK ahead of them would answer its question. A renamed row
        // must keep its first word.
        if (std::string(r.name).rfind("Save", 0) == 0) t.services.QueueAnswer(MsgAnswer::OK);
        r.save(t);
        std::vector<std::string> texts;
        for (const auto& b : t.services.Boxes()) texts.push_back(b.box.text);
        ASSERT_FALSE(texts.empty());
        // The failure must be the last box, since the log-out row shows its question before it.
        EXPECT_EQ(texts.back().rfind("The screen layout could not be saved to SCREEN.INI (", 0), 0u) << texts.back();
        for (const std::string& text : texts) EXPECT_EQ(text.find("has been saved"), std::string::npos) << text;
        // The failed save must also leave what stood in the file's place untouched.
        EXPECT_TRUE(std::filesystem::is_directory(t.home / "SCREEN.INI" / "inside"));
    }
}
