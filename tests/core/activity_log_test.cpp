#include "core/activity_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <chrono>
#include <filesystem>

#include "platform/clock.h"
#include "tests/core/temp_home.h"

namespace qvx {
namespace {

using namespace std::chrono_literals;
using platform::LocalDateTime;
using qvx_test::ReadBytes;
using qvx_test::TempHome;
using qvx_test::WriteBytes;

class ActivityLogTest : public ::testing::Test {
protected:
    TempHome home;
    std::string folder = home / "TARSEL QVX LOGS";
    platform::ManualClock clock{LocalDateTime{2026, 3, 14, 9, 5, 7, 250, 6}};
    ActivityLog log{clock, folder};
};

TEST_F(ActivityLogTest, FirstLineCreatesTheFolderAndTheDaysFile) {
    ASSERT_FALSE(std::filesystem::exists(folder));
    log.WriteLog("Program Started");
    clock.Advance(2s);
    log.WriteLog("Router Take.  Router#: 1");
    EXPECT_EQ(ReadBytes(home / "TARSEL QVX LOGS/20260314.TXT"),
              "09:05:07 Program Started\r\n"
              "09:05:09 Router Take.  Router#: 1\r\n");
}

TEST_F(ActivityLogTest, ANewFileBeginsAfterMidnight) {
    clock.SetLocal(LocalDateTime{2026, 12, 31, 23, 59, 59, 999, 4});
    log.WriteLog("before");
    clock.Advance(1ms);
    log.WriteLog("after");
    EXPECT_EQ(ReadBytes(home / "TARSEL QVX LOGS/20261231.TXT"), "23:59:59 before\r\n");
    EXPECT_EQ(ReadBytes(home / "TARSEL QVX LOGS/20270101.TXT"), "00:00:00 after\r\n");
}

TEST_F(ActivityLogTest, LinesAreAppendedToWhatOthersLeft) {
    std::filesystem::create_directories(folder);
    WriteBytes(home / "TARSEL QVX LOGS/20260314.TXT", "08:00:00 earlier run\r\n");
    log.WriteLog("Program Closing");
    EXPECT_EQ(ReadBytes(home / "TARSEL QVX LOGS/20260314.TXT"),
              "08:00:00 earlier run\r\n09:05:07 Program Closing\r\n");
}

TEST_F(ActivityLogTest, TextIsWrittenInTheStationsCodePage) {
    log.WriteLog("VozavIvav Add Café €5 Ж");
    EXPECT_EQ(ReadBytes(home / "TARSEL QVX LOGS/20260314.TXT"),
              "09:05:07 VozavIvav Add Caf\xE9 \x80" "5 ?\r\n");
}

// A ClipID8 quoted as it stands in a record keeps the NULs that pad it on the wire; the log is text
// and shows the ID without them, whoever writes the line.
TEST_F(ActivityLogTest, TheNulsThatPadAnIdAreLeftOut) {
    struct Row { std::string text; const char* want; };
    const Row rows[] = {
        {"Automation Event.  SV: 3 ID:" + std::string("B1REC1\0\0", 8) + " 32 Byte ID:",
         "Automation Event.  SV: 3 ID:B1REC1 32 Byte ID:"},
        {"DELETE ID: ID " + std::string("K\xC3\xB6ln\0\0\0\0", 9) + " / K\xC3\xB6ln news",
         "DELETE ID: ID K\xF6ln / K\xF6ln news"},
        {"VozavIvav Add 1  " + std::string(8, '\0') + " ", "VozavIvav Add 1   "},
        // The server's own single-byte letter in a quoted ClipID8 stays that letter.
        {"DELETE ID: ID " + std::string("CAF\xC9\0\0\0\0", 8) + " / CAF\xC3\x89 news",
         "DELETE ID: ID CAF\xC9 / CAF\xC9 news"},
        {"No ID at all", "No ID at all"},
    };
    std::string want;
    for (const Row& r : rows) {
        log.WriteLog(r.text);
        want += std::string("09:05:07 ") + r.want + "\r\n";
    }
    EXPECT_EQ(ReadBytes(home / "TARSEL QVX LOGS/20260314.TXT"), want);
}

TEST_F(ActivityLogTest, FailuresLoseTheLineAndNothingElse) {
    // A file where the folder should be: the folder cannot be made.
    WriteBytes(folder, "not a folder");
    log.WriteLog("lost");
    EXPECT_EQ(ReadBytes(folder), "not a folder");

    // A FIFO in place of the day's file: refused at once, never waited on.
    TempHome other;
    ActivityLog log2{clock, other.str()};
    ASSERT_EQ(::mkfifo((other / "20260314.TXT").c_str(), 0644), 0);
    log2.WriteLog("lost too");
    EXPECT_FALSE(std::filesystem::is_regular_file(other / "20260314.TXT"));

    // The next day works again.
    clock.SetLocal(LocalDateTime{2026, 3, 15, 0, 0, 1, 0, 0});
    log2.WriteLog("back");
    EXPECT_EQ(ReadBytes(other / "20260315.TXT"), "00:00:01 back\r\n");
}

TEST_F(ActivityLogTest, ALineTheDiskHadNoRoomForIsTakenBackWhole) {
    log.WriteLog("Program Started");
    const std::string path = home / "TARSEL QVX LOGS/20260314.TXT";
    const std::string before = ReadBytes(path);
    // The disk full a few bytes into the next line (a file-size limit stands in for it).
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = before.size() + 5;
    void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    log.WriteLog("EVENT ERROR (Not Recording).");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(ReadBytes(path), before);

    // With room again, the next line begins a line of its own.
    log.WriteLog("Router Take.");
    EXPECT_EQ(ReadBytes(path), before + "09:05:07 Router Take.\r\n");
}

}  // namespace
}  // namespace qvx
