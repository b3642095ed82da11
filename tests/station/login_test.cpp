// Logging on and off and the user editor: the login's match, its failure message, the Settings
// menu and level label, the logoff with and without the layout question, and User Management
// with hashed passwords it cannot show.
#include <gtest/gtest.h>

#include <functional>

#include "core/users.h"
#include "platform/ini_file.h"
#include "server_link/id_conversations.h"
#include "station/login_window.h"
#include "station/user_editor.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/front_end_events.h"
#include "tests/support/window_moves.h"

using namespace station_test;
using qvx_test::FrontClick;
using platform::MsgAnswer;

namespace {

const char* const kPrivilegeRefusal =
    "You currently do not have the privilege to perform this function.  Contact your administrator.";

// USER.INI with the given users (slots from 1), hashed at the tests' cost.
void WriteUsers(TestStation& t, const std::vector<qvx::UserRecord>& users) {
    qvx::UserTable table({}, qvx::PasswordHashCost::Minimum());
    for (size_t i = 0; i < users.size(); ++i) table.SetUser(static_cast<int>(i + 1), users[i]);
    ASSERT_TRUE(table.Save((t.home / "USER.INI").string()).ok());
}

qvx::UserRecord User(std::string name, std::string password, qvx::PrivilegeLevel level) {
    qvx::UserRecord u;
    u.Name = std::move(name);
    u.SetPassword(password);
    u.Privilege = level;
    return u;
}

}  // namespace

TEST(Login, TheDefaultUserLogsOnAsAdministratorAndGetsTheSettingsMenu) {
    TestStation t;
    t.Start();
    t.LoginAsAdmin();
    EXPECT_EQ(t.st->users().CurrentUserIndex(), 1);
    EXPECT_EQ(t.w().lblUSER(1).Caption(), "admin");
    EXPECT_EQ(t.w().lblPRIV(1).Caption(), "Administrator");
    EXPECT_TRUE(t.w().menuSettings.Visible());
    EXPECT_FALSE(t.st->login().Loaded());
    EXPECT_TRUE(t.w().timeLogin.Enabled());   // the user's layout is being restored
    EXPECT_EQ(t.st->layouts().SpecialLayoutNumber(), 0);

    t.w().menuUserOut.Click();
    EXPECT_EQ(t.st->users().CurrentUserIndex(), 0);
    EXPECT_FALSE(t.w().menuSettings.Visible());
    EXPECT_EQ(t.w().lblUSER(1).Caption(), "");
    EXPECT_EQ(t.w().lblPRIV(1).Caption(), "");
    EXPECT_TRUE(t.services.Boxes().empty());   // the menu's logoff asks nothing
}

TEST(Login, MatchesNamesWithoutCaseAndPasswordsExactly) {
    struct Row { const char* name; const char* password; int16_t slot; };
    const Row rows[] = {
        {"ANNA", "Secret-1", 2},        // the name in any letter case
        {"  anna  ", " Secret-1 ", 2},  // blanks around both are ignored
        {"anna", "secret-1", 0},        // the password's case counts
        {"bo-ris", "x-y", 3},           // "-" is a character like any other
        {"Anna", "other", 0},           // the first Anna is the only candidate
        {"", "", 0},
        {"nobody", "Secret-1", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.name) + "/" + r.password);
        TestStation t;
        WriteUsers(t, {User("admin", "admin", qvx::kAdministrator), User("Anna", "Secret-1", qvx::kOperator),
                       User("bo-ris", "x-y", qvx::kMasterOperator), User("anna", "other", qvx::kOperator)});
        t.Start();
        t.Login(r.name, r.password);
        EXPECT_EQ(t.st->users().CurrentUserIndex(), r.slot);
        EXPECT_EQ(t.st->login().Loaded(), r.slot == 0);
        if (r.slot == 0) EXPECT_EQ(t.st->login().txtName.Text(), r.name);   // kept as typed
        if (r.slot != 0) EXPECT_FALSE(t.w().menuSettings.Visible());
    }
}

TEST(Login, AFailureShowsItsMessageForThreeSecondsWithABeep) {
    TestStation t;
    t.Start();
    t.Login("admin", "wrong");
    qvx::frmLogin& l = t.st->login();
    EXPECT_TRUE(l.Loaded());
    EXPECT_TRUE(l.lblERROR.Visible());
    EXPECT_EQ(l.lblERROR.Caption(), qvx::kLoginFailedText);
    EXPECT_EQ(t.services.Beeps(), 1);
    t.Advance(2999);
    EXPECT_TRUE(l.lblERROR.Visible());
    t.Advance(1);
    EXPECT_FALSE(l.lblERROR.Visible());
    EXPECT_FALSE(l.timeError.Enabled());
    // Enter in the password box logs on.
    l.txtPass.SetText("admin");
    l.txtPass.UserKey(platform::kKeyReturn, 0, 13);
    EXPECT_EQ(t.st->users().CurrentUserIndex(), 1);
}

TEST(Login, AFailedLoginKeepsTheUserLoggedOnAndAnotherLoginReplacesTheUser) {
    TestStation t;
    WriteUsers(t, {User("admin", "admin", qvx::kAdministrator), User("op", "op", qvx::kOperator)});
    t.Start();
    t.LoginAsAdmin();
    t.Login("admin", "nope");
    EXPECT_EQ(t.st->users().CurrentUserIndex(), 1);
    EXPECT_TRUE(t.st->login().cmdLOGOUT.Visible());
    t.st->login().Unload();
    t.Login("op", "op");
    EXPECT_EQ(t.st->users().CurrentUserIndex(), 2);
    EXPECT_EQ(t.w().lblPRIV(1).Caption(), "Operator");
    EXPECT_FALSE(t.w().menuSettings.Visible());
}

TEST(Login, LoggingOffFromTheLoginWindowAsksWhetherToKeepTheLayout) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        TestStation t;
        t.Start();
        t.LoginAsAdmin();
        t.Advance(60);   // the (empty) layout restore runs out
        t.w().menuViewRTR.Click();
        t.st->login().Open();
        t.services.QueueAnswer(keep ? MsgAnswer::Yes : MsgAnswer::No);
        t.st->login().cmdLOGOUT.Click();
        const auto& box = t.services.Boxes().back().box;
        EXPECT_EQ(box.text, "Would you like to save your screen layout for next time?");
        EXPECT_EQ(box.title, "Warning!");
        EXPECT_EQ(box.default_button, 2);
        EXPECT_EQ(t.st->users().CurrentUserIndex(), 0);
        EXPECT_FALSE(t.st->login().Loaded());
        EXPECT_TRUE(t.st->views().IsOpen(qvx::ViewKindId::RouterView));   // views stay open
        const std::string screen = ReadFile(t.home / "SCREEN.INI");
        EXPECT_EQ(screen.find("[User_1_Router_View]\r\nOpen=1") != std::string::npos, keep) << screen;
    }
}

TEST(UserEditor, OpensOnlyForAnAdministrator) {
    TestStation t;
    WriteUsers(t, {User("admin", "admin", qvx::kAdministrator), User("op", "op", qvx::kOperator)});
    t.Start();
    t.services.QueueAnswer(MsgAnswer::OK);
    EXPECT_FALSE(t.st->user_editor().Open());
    EXPECT_FALSE(t.st->user_editor().Loaded());
    t.Login("op", "op");
    t.services.QueueAnswer(MsgAnswer::OK);
    EXPECT_FALSE(t.st->user_editor().Open());
    t.st->login().Open();
    t.Login("admin", "admin");
    t.w().menuSetUsers.Click();
    EXPECT_TRUE(t.st->user_editor().Loaded());
}

TEST(UserEditor, ShowsNoPasswordKeepsStoredOnesAndSavesNewOnesHashed) {
    TestStation t;
    WriteUsers(t, {User("admin", "admin", qvx::kAdministrator), User("op", "op-pass", qvx::kOperator)});
    t.Start();
    t.LoginAsAdmin();
    qvx::frmSetUsers& e = t.st->user_editor();
    ASSERT_TRUE(e.Open());
    EXPECT_EQ(e.Caption(), "User Management");
    EXPECT_EQ(e.cmdOK.Caption(), "Apply And Save");
    EXPECT_EQ(e.cmbNum.ListCount(), 12);
    EXPECT_EQ(e.cmbPriv.ListCount(), 3);
    EXPECT_EQ(e.txtName.Text(), "admin");
    EXPECT_EQ(e.txtPW.Text(), "");   // a stored password is never shown
    EXPECT_EQ(e.cmbPriv.ListIndex(), 2);

    e.cmbNum.SetListIndex(1);
    EXPECT_EQ(e.txtName.Text(), "op");
    EXPECT_EQ(e.txtPW.Text(), "");
    e.txtName.SetText("  oper  ");
    EXPECT_EQ(e.Working(2).Name, "oper");

    e.cmbNum.SetListIndex(2);   // user 3 was empty: shown, it becomes an Operator
    e.txtName.UserTyped("new-user");
    e.txtPW.UserTyped("n-pw");
    e.cmbPriv.SetListIndex(1);
    e.cmdOK.Click();
    EXPECT_FALSE(e.Loaded());

    const std::string file = ReadFile(t.home / "USER.INI");
    EXPECT_NE(file.find("Unicode=1"), std::string::npos);
    EXPECT_EQ(file.find("n-pw"), std::string::npos);
    // A fresh read of the file: the untouched password still logs on, the new one too.
    qvx::UserTable again({}, qvx::PasswordHashCost::Minimum());
    again.Load((t.home / "USER.INI").string());
    EXPECT_EQ(again.FindLogin("oper", "op-pass"), 2);
    EXPECT_EQ(again.FindLogin("new-user", "n-pw"), 3);
    EXPECT_EQ(again.User(3).Privilege, qvx::kMasterOperator);
    EXPECT_EQ(again.FindLogin("admin", "admin"), 1);
    EXPECT_EQ(again.User(4).Privilege, qvx::kNoRights);   // never shown: kept as it was

    // What the editor accepted, the login window takes, "-" and all.
    t.w().menuUserOut.Click();
    t.Login("new-user", "n-pw");
    EXPECT_EQ(t.st->users().CurrentUserIndex(), 3);
}

TEST(UserEditor, CancelDropsTheWorkingCopy) {
    TestStation t;
    t.Start();
    t.LoginAsAdmin();
    qvx::frmSetUsers& e = t.st->user_editor();
    ASSERT_TRUE(e.Open());
    e.txtName.SetText("renamed");
    e.cmdCancel.Click();
    EXPECT_EQ(t.st->users().User(1).Name, "admin");
    EXPECT_FALSE(std::filesystem::exists(t.home / "USER.INI"));
}

// USER.INI that cannot be written (a folder in its place, which root cannot write either) is told,
// naming the file; the editor stays open with its edits and the users in force stay as they were,
// so Apply And Save can be pressed again once the file can be written.
TEST(UserEditor, AFileThatCannotBeWrittenIsToldAndTheEditorStaysOpenWithItsEdits) {
    TestStation t;
    t.Start();
    t.LoginAsAdmin();
    std::filesystem::create_directories(t.home / "USER.INI" / "inside");
    qvx::frmSetUsers& e = t.st->user_editor();
    ASSERT_TRUE(e.Open());
    e.txtName.SetText("renamed");
    e.cmbPriv.SetListIndex(0);
    t.services.ClearBoxes();
    t.services.QueueAnswer(MsgAnswer::OK);
    e.cmdOK.Click();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_EQ(t.services.Boxes()[0].box.text.rfind("The users could not be saved to USER.INI (", 0), 0u)
        << t.services.Boxes()[0].box.text;
    EXPECT_TRUE(e.Loaded());
    EXPECT_EQ(e.txtName.Text(), "renamed");
    EXPECT_EQ(e.Working(1).Name, "renamed");
    EXPECT_EQ(t.st->users().User(1).Name, "admin");
    EXPECT_EQ(t.st->users().CurrentPrivilege(), qvx::kAdministrator);

    std::filesystem::remove_all(t.home / "USER.INI");
    e.cmdOK.Click();
    EXPECT_FALSE(e.Loaded());
    EXPECT_EQ(t.st->users().User(1).Name, "renamed");
    qvx::UserTable again({}, qvx::PasswordHashCost::Minimum());
    again.Load((t.home / "USER.INI").string());
    EXPECT_EQ(again.User(1).Name, "renamed");
}

TEST(UserEditor, AnAdministratorWhoLowersTheirOwnLevelLosesTheSettingsMenuAtOnce) {
    TestStation t;
    t.Start();
    t.LoginAsAdmin();
    qvx::frmSetUsers& e = t.st->user_editor();
    ASSERT_TRUE(e.Open());
    e.cmbPriv.SetListIndex(0);
    e.cmdOK.Click();
    EXPECT_EQ(t.st->users().CurrentUserIndex(), 1);
    EXPECT_EQ(t.st->users().CurrentPrivilege(), qvx::kOperator);
    EXPECT_FALSE(t.w().menuSettings.Visible());
    EXPECT_EQ(t.w().lblPRIV(1).Caption(), "Operator");
}

TEST(UserEditor, ALogoffWhileTheEditorIsOpenTakesTheSaveWithIt) {
    TestStation t;
    t.Start();
    t.LoginAsAdmin();
    qvx::frmSetUsers& e = t.st->user_editor();
    ASSERT_TRUE(e.Open());
    e.txtName.SetText("intruder");
    t.w().menuUserOut.Click();
    t.services.QueueAnswer(MsgAnswer::OK);
    e.cmdOK.Click();
    EXPECT_EQ(t.st->users().User(1).Name, "admin");
    EXPECT_FALSE(std::filesystem::exists(t.home / "USER.INI"));
}

// A user whose stored level is no level (0, or a hand-edited 9 or -1) is shown in User Management
// as an Operator, the list having no item for it, and saved so; a user never shown keeps the
// stored number.
TEST(UserEditor, AUserWithALevelOutside1To3IsShownAndSavedAsAnOperator) {
    for (const qvx::PrivilegeLevel stored : {qvx::PrivilegeLevel{0}, qvx::PrivilegeLevel{9}, qvx::PrivilegeLevel{-1}}) {
        SCOPED_TRACE(stored);
        TestStation t;
        WriteUsers(t, {User("admin", "admin", qvx::kAdministrator), User("odd", "o-pw", stored),
                       User("kept", "k-pw", stored)});
        t.Start();
        t.LoginAsAdmin();
        qvx::frmSetUsers& e = t.st->user_editor();
        ASSERT_TRUE(e.Open());
        e.cmbNum.UserSelect(1);
        EXPECT_EQ(e.txtName.Text(), "odd");
        EXPECT_EQ(e.cmbPriv.ListIndex(), 0);
        EXPECT_EQ(e.cmbPriv.Text(), "Operator");
        FrontClick(e.cmdOK);
        ASSERT_FALSE(e.Loaded());
        qvx::UserTable again({}, qvx::PasswordHashCost::Minimum());
        again.Load((t.home / "USER.INI").string());
        EXPECT_EQ(again.User(2).Privilege, qvx::kOperator);
        EXPECT_EQ(again.User(3).Privilege, stored);
    }
}

TEST(Login, AUserWithALevelOutside1To3HasNoRightsAnywhere) {
    // A level the editor never gives (USER.INI edited by hand, say 9): the user logs on, but
    // neither the Settings menu nor any check lets them change anything.
    TestStation t;
    t.Create();
    WriteUsers(t, {User("admin", "admin", qvx::kAdministrator), User("rogue", "x-9", 9)});
    t.st->Start();
    t.Login("rogue", "x-9");
    ASSERT_EQ(t.st->users().CurrentUserIndex(), 2);
    EXPECT_FALSE(t.w().menuSettings.Visible());
    EXPECT_EQ(t.w().lblPRIV(1).Caption(), "");

    // An administrator's dialog reached another way is refused.
    t.services.QueueAnswer(MsgAnswer::OK);
    EXPECT_EQ(t.st->dialogs().Open(qvx::DialogId::SetGen), nullptr);
    EXPECT_EQ(t.services.LastBox()->text, kPrivilegeRefusal);
    t.services.QueueAnswer(MsgAnswer::OK);
    EXPECT_EQ(t.st->dialogs().Open(qvx::DialogId::SetServers), nullptr);
    EXPECT_FALSE(t.st->link().ServerSettingsOpen);
    // Replacing or deleting an ID asks for level 2 through the station's check, as the SpotBase
    // view's delete key and the replace question do: refused.
    t.services.QueueAnswer(MsgAnswer::OK);
    ASSERT_NE(t.st->link().roles().Find<qvx::ClipPrivilegeCheck>(), nullptr);
    EXPECT_FALSE(t.st->link().roles().Find<qvx::ClipPrivilegeCheck>()->CheckPrivilege(2));
    t.services.QueueAnswer(MsgAnswer::OK);
    EXPECT_FALSE(t.st->link().roles().Find<qvx::ClipPrivilegeCheck>()->CheckPrivilege(1));

    // The replace question answered Yes: the check refuses, nothing goes to the server and the
    // creation is reported as refused.
    qvx::IdConversations::AddIdVariables add = t.st->conversations().AddId(0);
    add.new_id = std::string("PROMO\0\0\0", 8);
    t.st->conversations().SetAddId(0, add);
    const auto& conv = *t.st->conversations().Channel(0);
    std::string block(94, '\0');
    block.replace(0, 8, conv.AddIDNewID);
    block[44] = 2;
    qvx::ServerReplyContext r;
    r.channel = 0;
    r.tag = 3;
    r.domain = 1;
    const std::string payload = std::string("\xDF\x5F", 2) + block;
    r.payload = payload;
    t.services.QueueAnswer(MsgAnswer::Yes);   // replace the existing ID?
    t.services.QueueAnswer(MsgAnswer::OK);    // the refusal
    t.st->conversations().DecodeClipInformationReply(r);
    EXPECT_EQ(t.services.LastBox()->text, kPrivilegeRefusal);
    EXPECT_TRUE(conv.ChannelIdReplyReceived);
    EXPECT_FALSE(conv.ChannelIdAccepted);
    EXPECT_EQ(t.st->link().Channel(0)->queued, 0);
    EXPECT_EQ(t.services.Boxes().size(), 6u);
}

// --- The operator's events through the forms model, in the front end's order -----------------
namespace {


// The focus moved to the control, then each character as a whole key stroke.
void TypeKeys(platform::Control& c, const std::string& text) {
    c.UserFocus();
    for (char ch : text) {
        const int code = ch == '-' ? platform::kKeySubtract : (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
        c.UserKey(code, 0, static_cast<unsigned char>(ch));
    }
}

void Enter(platform::Control& c) {
    c.UserFocus();
    c.UserKey(platform::kKeyReturn, 0, 13);
}

}  // namespace

TEST(Login, EveryControlEventReachesItsAction) {
    using W = qvx::frmLogin;
    struct Row {
        const char* event;
        bool logged_on_first;
        std::function<void(TestStation&, W&)> raise;
        std::function<bool(TestStation&, W&)> effect;
    };
    const Row rows[] = {
        {"Enter in the name box logs on", false,
         [](TestStation&, W& l) { TypeKeys(l.txtPass, "op-pw"); TypeKeys(l.txtName, "op"); Enter(l.txtName); },
         [](TestStation& t, W& l) { return t.st->users().CurrentUserIndex() == 2 && !l.Loaded(); }},
        {"Enter in the password box logs on", false,
         [](TestStation&, W& l) { TypeKeys(l.txtName, "op"); TypeKeys(l.txtPass, "op-pw"); Enter(l.txtPass); },
         [](TestStation& t, W& l) { return t.st->users().CurrentUserIndex() == 2 && !l.Loaded(); }},
        {"Enter with a wrong password shows the error", false,
         [](TestStation&, W& l) { TypeKeys(l.txtName, "op"); TypeKeys(l.txtPass, "oppw"); Enter(l.txtPass); },
         [](TestStation& t, W& l) {
             return t.st->users().CurrentUserIndex() == 0 && l.Loaded() && l.lblERROR.Visible() && l.txtPass.Text() == "oppw";
         }},
        {"keys typed reach both boxes, \"-\" too", false,
         [](TestStation&, W& l) { TypeKeys(l.txtName, "a-b"); TypeKeys(l.txtPass, "c-d"); },
         [](TestStation&, W& l) { return l.txtName.Text() == "a-b" && l.txtPass.Text() == "c-d"; }},
        {"OK logs on", false,
         [](TestStation&, W& l) { TypeKeys(l.txtName, "op"); TypeKeys(l.txtPass, "op-pw"); FrontClick(l.cmdOK); },
         [](TestStation& t, W&) { return t.st->users().CurrentUserIndex() == 2; }},
        {"Cancel closes and changes nothing", true,
         [](TestStation&, W& l) { TypeKeys(l.txtName, "op"); TypeKeys(l.txtPass, "op-pw"); FrontClick(l.cmdCancel); },
         [](TestStation& t, W& l) { return t.st->users().CurrentUserIndex() == 1 && !l.Loaded(); }},
        {"Log Off asks and logs off", true,
         [](TestStation& t, W& l) { t.services.QueueAnswer(MsgAnswer::No); FrontClick(l.cmdLOGOUT); },
         [](TestStation& t, W&) {
             return t.st->users().CurrentUserIndex() == 0 && t.services.LastBox() != nullptr &&
                    t.services.LastBox()->text == "Would you like to save your screen layout for next time?";
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        TestStation t;
        WriteUsers(t, {User("admin", "admin", qvx::kAdministrator), User("op", "op-pw", qvx::kOperator)});
        t.Start();
        if (r.logged_on_first) t.LoginAsAdmin();
        W& l = t.st->login();
        l.Open();
        ASSERT_TRUE(l.Loaded());
        ASSERT_EQ(l.cmdLOGOUT.Visible(), r.logged_on_first);
        r.raise(t, l);
        EXPECT_TRUE(r.effect(t, l));
    }
    // A left press on the picture area or either logo moves the window; another button does not.
    TestStation t;
    t.Start();
    qvx_test::WindowMoveRecorder rec;
    t.desktop.SetObserver(&rec);
    W& l = t.st->login();
    l.Open();
    for (platform::Control* c : std::initializer_list<platform::Control*>{&l.Picture1, &l.imgZVK, &l.imgMOVRIN}) {
        SCOPED_TRACE(c->Name());
        rec.moves.clear();
        c->UserMouseDown(platform::kRightButton, 0, 30, 30);
        EXPECT_TRUE(rec.moves.empty());
        c->UserMouseDown(platform::kLeftButton, 0, 30, 30);
        ASSERT_EQ(rec.moves.size(), 1u);
        EXPECT_EQ(rec.moves[0], &l);
    }
    t.desktop.SetObserver(nullptr);
}

TEST(UserEditor, EveryControlEventReachesItsAction) {
    using W = qvx::frmSetUsers;
    struct Row {
        const char* event;
        std::function<void(W&)> raise;
        std::function<bool(W&)> effect;
    };
    const Row rows[] = {
        {"a user chosen in the number list is shown", [](W& e) { e.cmbNum.UserSelect(1); },
         [](W& e) { return e.txtName.Text() == "op" && e.cmbPriv.ListIndex() == 0; }},
        {"a typed name is the shown user's, trimmed",
         [](W& e) { e.cmbNum.UserSelect(1); e.txtName.SetText(""); TypeKeys(e.txtName, " op-2 "); },
         [](W& e) { return e.Working(2).Name == "op-2" && e.Working(1).Name == "admin"; }},
        {"a typed password is the shown user's", [](W& e) { e.cmbNum.UserSelect(1); TypeKeys(e.txtPW, "new-pw"); },
         [](W& e) { return e.Working(2).PasswordMatches("new-pw") && !e.Working(1).PasswordMatches("new-pw"); }},
        {"a level chosen is the shown user's", [](W& e) { e.cmbNum.UserSelect(1); e.cmbPriv.UserSelect(1); },
         [](W& e) { return e.Working(2).Privilege == qvx::kMasterOperator && e.Working(1).Privilege == qvx::kAdministrator; }},
        {"Cancel closes", [](W& e) { FrontClick(e.cmdCancel); }, [](W& e) { return !e.Loaded(); }},
        {"Apply And Save closes", [](W& e) { FrontClick(e.cmdOK); }, [](W& e) { return !e.Loaded(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        TestStation t;
        WriteUsers(t, {User("admin", "admin", qvx::kAdministrator), User("op", "op-pw", qvx::kOperator)});
        t.Start();
        t.LoginAsAdmin();
        W& e = t.st->user_editor();
        ASSERT_TRUE(e.Open());
        r.raise(e);
        EXPECT_TRUE(r.effect(e));
    }
    // A press in the name or password box activates the editor.
    TestStation t;
    t.Start();
    t.LoginAsAdmin();
    W& e = t.st->user_editor();
    ASSERT_TRUE(e.Open());
    for (platform::TextBox* box : {&e.txtName, &e.txtPW}) {
        SCOPED_TRACE(box->Name());
        t.w().Activate();
        ASSERT_NE(t.desktop.ActiveForm(), &e);
        box->UserMouseDown(platform::kLeftButton, 0, 30, 30);
        EXPECT_EQ(t.desktop.ActiveForm(), &e);
    }
}
