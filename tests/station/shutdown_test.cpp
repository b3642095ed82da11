// Closing the station: the shut-down questions in their order with their default buttons, the
// "Program Closing" line, the layout kept on Yes; a cancelled close (also one during the first
// three seconds) leaves the station running with everything the start-up still had to start.
#include <gtest/gtest.h>

#include "server_link/server_link.h"
#include "station/login_window.h"
#include "station/view_windows.h"
#include "tests/station/fake_roles.h"
#include "tests/station/test_station.h"

using namespace station_test;
using platform::MsgAnswer;

namespace {
const char* const kSaveEventBase = "Would you like to save the EventBase changes before exiting?";
const char* const kExit = "Are you sure you would like to exit this program?";
const char* const kKeepLayout = "Would you like to save your screen layout for next time?";
}  // namespace

TEST(Shutdown, AsksItsQuestionsInOrderAndKeepsTheLayoutOnYes) {
    TestStation t;
    t.Start();
    t.LoginAsAdmin();
    t.Advance(60);
    t.w().menuViewRTR.Click();
    t.st->eventbase.EventBaseModified = true;
    int saved_eb = 0;
    FakeEventBaseCommands eventbase(*t.st);
    eventbase.file_save_as = [&] { ++saved_eb; };
    for (int i = 0; i < 3; ++i) t.services.QueueAnswer(MsgAnswer::Yes);
    t.w().menuFileExit.Click();

    ASSERT_EQ(t.services.Boxes().size(), 3u);
    struct Want { const char* text; int default_button; };
    const Want want[] = {{kSaveEventBase, 1}, {kExit, 2}, {kKeepLayout, 2}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& box = t.services.Boxes()[static_cast<size_t>(i)].box;
        EXPECT_EQ(box.text, want[i].text);
        EXPECT_EQ(box.title, "Warning!");
        EXPECT_EQ(box.buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
        EXPECT_EQ(box.default_button, want[i].default_button);
    }
    EXPECT_EQ(saved_eb, 1);
    EXPECT_FALSE(t.w().Loaded());
    EXPECT_FALSE(t.st->views().IsOpen(qvx::ViewKindId::RouterView));
    EXPECT_NE(t.Log().find("Program Closing"), std::string::npos);
    const std::string screen = ReadFile(t.home / "SCREEN.INI");
    EXPECT_NE(screen.find("[User_1_Router_View]\r\nOpen=1"), std::string::npos) << screen;
    t.Advance(1);
    EXPECT_TRUE(t.ended);
    EXPECT_TRUE(t.st->Ended());
}

TEST(Shutdown, WithoutEventBaseChangesTheExitQuestionComesFirstAndNoKeepsNothing) {
    TestStation t;
    t.Start();
    t.services.QueueAnswer(MsgAnswer::Yes);
    t.services.QueueAnswer(MsgAnswer::No);
    t.w().UserClose();
    ASSERT_EQ(t.services.Boxes().size(), 2u);
    EXPECT_EQ(t.services.Boxes()[0].box.text, kExit);
    EXPECT_EQ(t.services.Boxes()[1].box.text, kKeepLayout);
    EXPECT_FALSE(t.w().Loaded());
    EXPECT_FALSE(std::filesystem::exists(t.home / "SCREEN.INI"));
}

TEST(Shutdown, NobodyLoggedOnKeepsTheLayoutAsUserZero) {
    TestStation t;
    t.Start();
    t.w().menuViewOA.Click();
    t.services.QueueAnswer(MsgAnswer::Yes);
    t.services.QueueAnswer(MsgAnswer::Yes);
    t.w().UserClose();
    EXPECT_NE(ReadFile(t.home / "SCREEN.INI").find("[User_0_Overall_Server_View]\r\nOpen=1"), std::string::npos);
}

TEST(Shutdown, NoToTheExitQuestionKeepsTheStationRunning) {
    TestStation t;
    t.Start();
    t.st->eventbase.EventBaseModified = true;
    int saved_eb = 0;
    FakeEventBaseCommands eventbase(*t.st);
    eventbase.file_save_as = [&] { ++saved_eb; };
    // A recording's protocol trace is being written.
    t.st->trace().OpenTraceFile(5);
    ASSERT_TRUE(t.st->trace().IsOpen(5));
    t.services.QueueAnswer(MsgAnswer::Yes);   // save the EventBase
    t.services.QueueAnswer(MsgAnswer::No);    // but do not exit
    t.w().menuFileExit.Click();
    EXPECT_EQ(saved_eb, 1);
    EXPECT_TRUE(t.w().Loaded());
    EXPECT_EQ(t.st->run.ProgramClosing, false);
    EXPECT_EQ(t.Log().find("Program Closing"), std::string::npos);
    // The trace goes on; the confirmed exit closes it.
    EXPECT_TRUE(t.st->trace().IsOpen(5));
    t.services.QueueAnswer(MsgAnswer::Yes);   // save the EventBase
    t.services.QueueAnswer(MsgAnswer::Yes);   // exit
    t.services.QueueAnswer(MsgAnswer::No);    // no layout
    t.w().menuFileExit.Click();
    EXPECT_FALSE(t.w().Loaded());
    EXPECT_FALSE(t.st->trace().IsOpen(5));
}

TEST(Shutdown, CancellingTheExitDuringTheFirstSecondsStillStartsTheLinkWork) {
    // The close is cancelled by No to the exit question, or, after Yes, by a view inside the
    // main window that keeps itself open (its list's save was cancelled).
    struct Row { const char* name; MsgAnswer exit; bool view_refuses; };
    const Row rows[] = {
        {"No to the exit question", MsgAnswer::No, false},
        {"a view refuses the close", MsgAnswer::Yes, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TestStation t;
        std::vector<int> paging;
        t.Create();
        FakeListPaging list_paging(*t.st);
        list_paging.start = [&](int d) { paging.push_back(d); };
        t.Start();
        platform::Form view(t.desktop, "frmRefusingView");
        view.SetMdiChild(true);
        int refusals = 0;
        view.OnQueryUnload = [&](int& cancel, platform::UnloadMode) {
            if (r.view_refuses) {
                ++refusals;
                cancel = 1;
            }
        };
        view.Show();
        t.Advance(1000);
        // The exit question stays open across the moment the start-up timer falls due.
        t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (box.text == kExit) {
                t.Advance(2500);
                EXPECT_EQ(t.st->splash(), nullptr);   // nothing opens while the question is open
                EXPECT_FALSE(t.st->link().timeRequest().Enabled());
                return r.exit;
            }
            return MsgAnswer::No;
        });
        t.w().UserClose();
        EXPECT_EQ(refusals, r.view_refuses ? 1 : 0);
        EXPECT_TRUE(t.w().Loaded());
        EXPECT_TRUE(view.Loaded());
        EXPECT_EQ(t.st->run.ProgramClosing, false);
        // Cancelled: the station goes on with what the start-up timer would have done.
        ASSERT_NE(t.st->splash(), nullptr);
        EXPECT_TRUE(t.st->login().Visible());
        EXPECT_TRUE(t.st->link().timeRequest().Enabled());
        t.Advance(500);
        EXPECT_TRUE(t.st->link().timeSVONLINE(1)->Enabled());
        t.Advance(3000);
        EXPECT_EQ(paging.size(), 8u);
        t.services.SetOnBox(nullptr);
        view.OnQueryUnload = nullptr;
        view.Unload();
    }
}

TEST(Shutdown, AStopFromOutsideLogsTheCloseWithoutQuestions) {
    TestStation t;
    t.Start();
    t.st->Stop();
    EXPECT_TRUE(t.services.Boxes().empty());
    EXPECT_NE(t.Log().find("Program Closing"), std::string::npos);
    EXPECT_TRUE(t.st->Ended());
}
