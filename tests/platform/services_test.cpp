// Injected services: message-box styles and scripting, the single-instance lock, the clock
// setting's checks and the screenless services.
#include "platform/services.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {
namespace {

// These tests check the injected services through two implementations: one that is scripted by the
// test and records what it was asked, and the real one, used here only where it needs no screen
// and must leave the system clock alone. Message-box tests follow a style number into a request,
// then into the answer given by a callback, the queue or the default button. The lock tests hold a
// returned object and try to take the same name again, from this process and from a forked child.
// This helper gives the lock test a folder of its own, which that test removes at its end.
std::string MakeTempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvx_services_XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    EXPECT_NE(made, nullptr);
    // mkdtemp writes the final name over the X's in this string's own buffer, so the string now
    // holds the real path.
    return tmpl;
}

TEST(MessageBoxRequest, StyleNumbersGiveButtonsIconAndDefault) {
    struct Row {
        int style;
        MsgButtons buttons;
        MsgIcon icon;
        MsgAnswer default_answer;
        MsgAnswer escape_answer;
    };
    // A style is a sum of a button set, an icon and a default position: 4 + 48 + 256 is Yes/No,
    // the exclamation icon and the second button, so the default is No. 0x130 is 256 + 48 with a
    // lone OK, so the position falls back to OK. Escape answers Cancel where that button exists
    // and OK when OK is alone; otherwise it gives None.
    const Row rows[] = {
        {0, MsgButtons::OK, MsgIcon::None, MsgAnswer::OK, MsgAnswer::OK},
        {0x130, MsgButtons::OK, MsgIcon::Exclamation, MsgAnswer::OK, MsgAnswer::OK},  // 2nd of 1
        {0x110, MsgButtons::OK, MsgIcon::Critical, MsgAnswer::OK, MsgAnswer::OK},
        {4 + 48 + 256, MsgButtons::YesNo, MsgIcon::Exclamation, MsgAnswer::No, MsgAnswer::None},
        {4 + 32, MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes, MsgAnswer::None},
        {3 + 64 + 512, MsgButtons::YesNoCancel, MsgIcon::Information, MsgAnswer::Cancel,
         MsgAnswer::Cancel},
        {1, MsgButtons::OKCancel, MsgIcon::None, MsgAnswer::OK, MsgAnswer::Cancel},
        {2 + 256, MsgButtons::AbortRetryIgnore, MsgIcon::None, MsgAnswer::Retry, MsgAnswer::None},
        {5, MsgButtons::RetryCancel, MsgIcon::None, MsgAnswer::Retry, MsgAnswer::Cancel},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.style);
        const auto box = MessageBoxRequest::FromStyle("text", r.style, "Warning!");
        EXPECT_EQ(box.buttons, r.buttons);
        EXPECT_EQ(box.icon, r.icon);
        EXPECT_EQ(box.DefaultAnswer(), r.default_answer);
        EXPECT_EQ(box.EscapeAnswer(), r.escape_answer);
    }
}

TEST(TestServices, AnswersBoxesInOrderAndRecordsEachOne) {
    TestServices s;
    s.QueueAnswer(MsgAnswer::Yes);
    s.QueueAnswer(MsgAnswer::No);
    EXPECT_EQ(s.MsgBox("Would you like to save any changes made?", 4 + 48, "Warning"),
              MsgAnswer::Yes);
    EXPECT_EQ(s.MsgBox("Are you sure you would like to exit this program?", 4 + 48 + 256,
                       "Warning"),
              MsgAnswer::No);
    // Stops the test here on a wrong count, since the next lines index the second box.
    ASSERT_EQ(s.Boxes().size(), 2u);
    EXPECT_EQ(s.Boxes()[1].box.text, "Are you sure you would like to exit this program?");
    // The position counts from 1, so the 256 in the style gives 2.
    EXPECT_EQ(s.Boxes()[1].box.default_button, 2);
    EXPECT_TRUE(s.UnscriptedBoxes().empty());
    EXPECT_EQ(s.PendingAnswers(), 0u);
}

TEST(TestServices, ABoxWithoutAFittingAnswerTakesItsDefaultAndIsFlagged) {
    TestServices s;
    int flagged = 0;
    s.SetOnUnscripted([&](const MessageBoxRequest&) { ++flagged; });
    // No answer queued: the default button (No, the second).
    EXPECT_EQ(s.MsgBox("Exit?", 4 + 48 + 256, "Warning"), MsgAnswer::No);
    // An answer that is none of the box's buttons is not taken either.
    s.QueueAnswer(MsgAnswer::Retry);
    EXPECT_EQ(s.MsgBox("Error", 0x130, "Error"), MsgAnswer::OK);
    EXPECT_EQ(flagged, 2);
    EXPECT_EQ(s.UnscriptedBoxes().size(), 2u);
}

TEST(TestServices, OnBoxRunsWhileTheBoxIsOpenAndMayAnswer) {
    TestServices s;
    std::string seen;
    // Returning None declines to answer and leaves the box to the queue. The first box gets Cancel
    // from here, so the queued OK is still there for the second.
    s.SetOnBox([&](const MessageBoxRequest& b) {
        seen = b.title;
        return b.text == "keep" ? MsgAnswer::Cancel : MsgAnswer::None;
    });
    s.QueueAnswer(MsgAnswer::OK);
    EXPECT_EQ(s.MsgBox("keep", 1, "T1"), MsgAnswer::Cancel);
    EXPECT_EQ(s.MsgBox("other", 1, "T2"), MsgAnswer::OK);   // falls through to the queue
    EXPECT_EQ(seen, "T2");
}

TEST(TestServices, DialogsTakeQueuedResultsAndCancelWhenNoneIsLeft) {
    TestServices s;
    s.QueueOpenFile(std::string("/station/events/day.ebf"));
    FileDialogRequest r;
    r.title = "Open EventBase";
    r.filter = "EventBase Files (*.ebf)|*.ebf";
    EXPECT_EQ(s.OpenFileDialog(r), std::optional<std::string>("/station/events/day.ebf"));
    EXPECT_EQ(s.OpenFileDialog(r), std::nullopt);
    // The cancelled request is recorded as well.
    EXPECT_EQ(s.FileDialogs().size(), 2u);
    s.QueueColor(kRed);
    EXPECT_EQ(s.ChooseColor(kBlack), std::optional<Color>(kRed));
    EXPECT_EQ(s.ChooseColor(kBlack), std::nullopt);
}

TEST(Clock, ImpossibleTimesAreRefusedBeforeTheClockIsTouched) {
    struct Row { LocalDateTime t; bool valid; };
    // The rows sit on the edges of each range: 29 February passes only in the leap year, hour 24
    // fails where 23 passes, and 1000 in the seventh field fails where 999 passes.
    const Row rows[] = {
        {{2026, 2, 29, 10, 0, 0, 0, 0}, false},
        {{2024, 2, 29, 10, 0, 0, 0, 0}, true},
        {{2026, 13, 1, 0, 0, 0, 0, 0}, false},
        {{2026, 4, 31, 0, 0, 0, 0, 0}, false},
        {{2026, 4, 30, 24, 0, 0, 0, 0}, false},
        {{2026, 4, 30, 23, 59, 59, 999, 0}, true},
        {{2026, 4, 30, 23, 59, 59, 1000, 0}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.t.year) + "-" + std::to_string(r.t.month) + "-" +
                     std::to_string(r.t.day) + " " + std::to_string(r.t.hour));
        EXPECT_EQ(LocalToEpochSeconds(r.t).has_value(), r.valid);
    }
    // The real services refuse an impossible time with a log line, without calling the system.
    std::string logged;
    SystemServices sys(".", ".", [&](const std::string& l) { logged = l; });
    // Keep this date impossible, because this object is the real implementation and not the
    // scripted one.
    EXPECT_EQ(sys.SetSystemClock({2026, 2, 30, 0, 0, 0, 0, 0}), ClockSetResult::Invalid);
    EXPECT_NE(logged.find("refused"), std::string::npos);
    TestServices t;
    EXPECT_EQ(t.SetSystemClock({2026, 2, 30, 0, 0, 0, 0, 0}), ClockSetResult::Invalid);
    t.SetClockResult(ClockSetResult::NotPermitted);
    EXPECT_EQ(t.SetSystemClock({2026, 2, 28, 0, 0, 0, 0, 0}), ClockSetResult::NotPermitted);
    // Only the 28 February call is recorded; the impossible date was turned down before it counted
    // as a set.
    EXPECT_EQ(t.ClockSets().size(), 1u);
}

TEST(SystemServices, WithoutAScreenABoxIsLoggedAndTakesItsDefault) {
    std::string logged;
    SystemServices sys("/opt/qvx", "/var/log/qvx", [&](const std::string& l) { logged = l; });
    EXPECT_EQ(sys.MsgBox("Are you sure?", 4 + 48 + 256, "Warning"), MsgAnswer::No);
    EXPECT_NE(logged.find("Are you sure?"), std::string::npos);
    EXPECT_EQ(sys.OpenFileDialog({}), std::nullopt);
    EXPECT_EQ(sys.ProgramFolder(), "/opt/qvx");
    EXPECT_EQ(sys.LogFolder(), "/var/log/qvx");
}

TEST(SingleInstanceLock, ASecondHolderInTheSameFolderIsRefusedUntilTheFirstGoes) {
    const std::string folder = MakeTempFolder();
    TestServices s(folder, folder);
    std::string error;
    // The lock lasts as long as this object, so it must stay alive through the refusals below.
    auto first = s.AcquireSingleInstance("QVX", &error);
    ASSERT_NE(first, nullptr) << error;
    auto second = s.AcquireSingleInstance("QVX", &error);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(error.find(folder), std::string::npos);
    // Another program in the same folder has its own lock.
    EXPECT_NE(s.AcquireSingleInstance("Brindle"), nullptr);

    // Another process is refused too.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports through its exit code, 0 meaning refused. It leaves by _exit so that it
    // neither runs the destructor of its inherited copy of the first lock nor carries on with the
    // remaining tests.
    if (pid == 0) {
        auto lock = SingleInstanceLock::Acquire(folder, "QVX.lock");
        ::_exit(lock ? 1 : 0);
    }
    int status = 0;
    // Waiting here keeps the first lock held until the child has made its attempt.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal does not pass for a refusal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.reset();
    // The new lock is a temporary, released at the end of this statement and so before the folder
    // is removed.
    EXPECT_NE(s.AcquireSingleInstance("QVX"), nullptr);
    std::filesystem::remove_all(folder);
}

TEST(SingleInstanceLock, AMissingFolderIsReportedNotCrashed) {
    std::string error;
    EXPECT_EQ(SingleInstanceLock::Acquire("/nonexistent/qvx/folder", "QVX.lock", &error),
              nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace platform
