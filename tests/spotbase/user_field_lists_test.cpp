// The fast sub-clip tool's user-field lists: what a file's lines give (the last 25 characters,
// 1025 lines with the empty ones counted, line ends, code pages), and the lists a station reads
// at start-up from Windows paths and from files it cannot read.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "spotbase/spotbase_window.h"
#include "spotbase/user_field_lists.h"
#include "station/station.h"
#include "tests/station/test_station.h"
#include "tests/support/waiting_fifo.h"

namespace qvx {
namespace {

using Entries = std::vector<std::string>;

TEST(UserFieldFile, LinesGiveTheirLastTwentyFiveCharacters) {
    struct Case {
        const char* name;
        std::string bytes;
        Entries entries;
    };
    const Case cases[] = {
        {"CR LF lines, the last without an end", "ACME\r\nGLOBEX\r\nINITECH", {"ACME", "GLOBEX", "INITECH"}},
        {"LF and CR alone end lines too", "one\ntwo\rthree\r\n", {"one", "two", "three"}},
        {"empty lines give nothing, blanks stay", "\r\n  \r\n\r\n x \r\n", {"  ", " x "}},
        {"35 characters: the first 10 dropped", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXY\r\n", {"ABCDEFGHIJKLMNOPQRSTUVWXY"}},
        {"25 characters taken whole", "ABCDEFGHIJKLMNOPQRSTUVWXY\r\n", {"ABCDEFGHIJKLMNOPQRSTUVWXY"}},
        {"duplicates stay", "A\r\nA\r\n", {"A", "A"}},
        {"Windows-1252 bytes", "Caf\xe9 \x80\r\n", {"Caf\xc3\xa9 \xe2\x82\xac"}},
        {"UTF-8 with its mark, cut by characters",
         "\xef\xbb\xbf\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(24, 'x') + "\n", {"\xc3\xa9" + std::string(24, 'x')}},
        {"an empty file", "", {}},
        {"a mark alone makes an empty line", "\xef\xbb\xbf\n\xf3\n", {"\xc3\xb3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UdfEntriesFromBytes(c.bytes), c.entries);
    }
}

TEST(UserFieldFile, ReadsAtMost1025LinesEmptyOnesCounted) {
    std::string full;
    for (int n = 1; n <= 2000; ++n) full += "Entry " + std::to_string(n) + "\r\n";
    const Entries all = UdfEntriesFromBytes(full);
    ASSERT_EQ(all.size(), 1025u);
    EXPECT_EQ(all.back(), "Entry 1025");

    std::string gaps;
    for (int n = 1; n <= 1100; ++n) gaps += n % 41 == 0 ? "\r\n" : "E" + std::to_string(n) + "\r\n";
    // 25 of the first 1025 lines are empty (41, 82, .. 1025).
    EXPECT_EQ(UdfEntriesFromBytes(gaps).size(), 1000u);

    // A very long line keeps its tail.
    const std::string tail = "THE END OF A LONG LINE..";
    EXPECT_EQ(UdfEntriesFromBytes(std::string(100000, '-') + tail + "\n"), Entries{"-" + tail});
}

TEST(UserFieldLists, StartUpReadsWindowsPathsAndLeavesUnreadableFilesEmpty) {
    station_test::TestStation t;
    // Drive C is the program folder (no LOCAL.INI): C:\UDF\agencies.txt is <home>/UDF/agencies.txt.
    std::filesystem::create_directories(t.home / "UDF");
    station_test::WriteFile(t.home / "UDF" / "agencies.txt", "North Region\r\nSouth Region\r\n\r\n");
    std::filesystem::create_directories(t.home / "folder.txt");
    const std::string plain = (t.home / "plain.txt").string();
    station_test::WriteFile(t.home / "plain.txt", "Plain\n");
    t.extra_ini = "[Fast_SubClip]\r\nUDF_File_1=C:\\UDF\\agencies.txt\r\nUDF_File_2=C:\\UDF\\missing.txt\r\n"
                  "UDF_File_3=" + (t.home / "folder.txt").string() + "\r\nUDF_File_4=" + plain + "\r\n";
    t.Create();
    t.st->AddSubsystem(std::make_unique<SpotBase>());
    t.Start();
    auto* lists = t.st->roles().Find<UserFieldLists>();
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->UdfList(1), (Entries{"North Region", "South Region"}));
    EXPECT_TRUE(lists->UdfList(2).empty());
    EXPECT_TRUE(lists->UdfList(3).empty());
    EXPECT_EQ(lists->UdfList(4), Entries{"Plain"});
    EXPECT_TRUE(lists->UdfList(5).empty());
    const std::string log = t.Log();
    EXPECT_NE(log.find("User field list 2 not read: " + (t.home / "UDF" / "missing.txt").string()), std::string::npos)
        << log;
    EXPECT_NE(log.find("User field list 3 not read"), std::string::npos);
    EXPECT_EQ(log.find("User field list 1 not read"), std::string::npos);
    EXPECT_LT(log.find("Program Started"), log.find("User field list 2 not read"));

    // A file changed since, read again; an emptied path empties the list without a log line.
    station_test::WriteFile(t.home / "UDF" / "agencies.txt", "West\r\n");
    t.st->settings().features.UdfFileNames[4] = "";
    lists->LoadUdfLists();
    EXPECT_EQ(lists->UdfList(1), Entries{"West"});
    EXPECT_TRUE(lists->UdfList(4).empty());
}

// A FIFO named as a user-field file is refused at once, as a folder is: opening it would hold the
// station's start-up until something wrote to it, and what came through it is no list file.
TEST(UserFieldLists, AFifoNamedAsTheFileIsNotWaitedOn) {
    station_test::TestStation t;
    const std::filesystem::path fifo = t.home / "agencies.txt";
    qvx_test::WaitingFifo waiting(fifo, "Piped Agency\r\n");
    ASSERT_TRUE(waiting.Ok());
    t.extra_ini = "[Fast_SubClip]\r\nUDF_File_1=" + fifo.string() + "\r\n";
    t.Create();
    t.st->AddSubsystem(std::make_unique<SpotBase>());
    t.Start();
    auto* lists = t.st->roles().Find<UserFieldLists>();
    ASSERT_NE(lists, nullptr);
    EXPECT_TRUE(lists->UdfList(1).empty());
    EXPECT_NE(t.Log().find("User field list 1 not read: " + fifo.string() + " (not a regular file)"), std::string::npos)
        << t.Log();
}

}  // namespace
}  // namespace qvx
