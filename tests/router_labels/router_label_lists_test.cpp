/*
 * Exercises the reading and writing of router label lists: text files in which each record is a
 * run of comma-separated items, 13 for a source and 5 for a destination. Whole tables go out
 * through WriteRouterLabelLists and come back through LoadRouterLabelLists, while the Parse and
 * Format functions are checked on strings in memory. Tests that touch the disk work in a
 * TestFolder of their own, so they share no files and can run in any order. Two tests lower a
 * limit of the whole process and must put it back before they check anything. The last tests cover
 * the icon names a record can hold and how such a name leads to a file.
 */
#include "router_labels/router_label_lists.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/label_editor/test_folder.h"

using namespace qvx;
using tessary_test::ReadBytes;
using tessary_test::TestFolder;
using tessary_test::WriteBytes;

namespace {

// The build has to define QVX_GOLDEN_DIR as the folder with the expected lists; without it this
// file doesn't compile.
const std::filesystem::path kGolden = QVX_GOLDEN_DIR;

// What a record with its initial values looks like in a source list: shown flag, icon,
// description, number, label, then eight level flags, 13 items in all. A destination has the first
// five items and no levels.
const std::string kHiddenSource =
    "#FALSE#,\"\",\"\",0,\"\",#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n";
const std::string kHiddenDestination = "#FALSE#,\"\",\"\",0,\"\"\r\n";

std::string Repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

// The label goes in as it is, so it must hold no quote or line break. The damage tests cut this
// line at fixed positions: with a one-digit number and the label T it is 92 bytes long, with the
// number at index 22 and the last flag at 83 to 89. A change to the fixed texts here moves those
// positions.
std::string SourceLine(int number, const std::string& label) {
    return "#TRUE#,\"A.ICO\",\"Desc\"," + std::to_string(number) + ",\"" + label +
           "\",#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n";
}

// The tables the golden files hold: shown and hidden records, levels, icons present and missing,
// Windows-1252 letters, a record at each end of the list.
RouterLabelTables GoldenTables() {
    // The innermost braces fill the levels from the first on and leave the rest false: {true,
    // false, true} sets levels 1 and 3 of 8. Sources all belong to router 1 and destinations to
    // router 2, which is why just RT-IN1.LST and RT-OUT2.LST are expected.
    RouterLabelTables t;
    *t.Input(1, 1) = {true, "VTR.ICO", "Tape deck one", 7, "VTR1", {true, true}};
    *t.Input(1, 2) = {false, "CAM.ICO", "Camera two (spare)", 12, "CAM2", {false, true}};
    *t.Input(1, 3) = {true, "", "Caméra trois €", 1280, "CAM3", {true, true, true, true, true, true, true, true}};
    *t.Input(1, 5) = {true, "gone.ico", "Icon no longer in the folder", 12, "OLD", {true, false, true}};
    *t.Input(1, 1280) = {true, "Sat Feed.ICO", "Satellite feed A", 1, "SAT A",
                         {false, false, false, false, false, false, false, true}};
    *t.Output(2, 1) = {true, "MON.ICO", "Monitor wall", 1, "MON1"};
    *t.Output(2, 7) = {false, "TX.ICO", "Hidden transmission", 2, "TX"};
    *t.Output(2, 10) = {true, "", "Record input # 5", 1279, "REC5"};
    return t;
}

}  // namespace

TEST(RouterLabelLists, FileNamesCarryThePlainRouterNumber) {
    EXPECT_EQ(RouterInputListName(1), "RT-IN1.LST");
    EXPECT_EQ(RouterInputListName(8), "RT-IN8.LST");
    EXPECT_EQ(RouterOutputListName(3), "RT-OUT3.LST");
}

TEST(RouterLabelLists, TablesStartHiddenAndRefuseNumbersOutOfRange) {
    RouterLabelTables t;
    // Router 8 with record 1280 is the highest valid pair. The check is fatal because the next
    // line dereferences the pointer.
    ASSERT_NE(t.Input(8, 1280), nullptr);
    EXPECT_EQ(*t.Input(8, 1280), RouterInputRecord{});
    EXPECT_EQ(*t.Output(1, 1), RouterOutputRecord{});
    // Valid numbers are 1 to 8 for the router and 1 to 1280 for the record; the pairs step just
    // outside each end. The first pair names its type because the compiler can't deduce one from
    // bare braces.
    for (auto [router, record] : {std::pair{0, 1}, {9, 1}, {1, 0}, {1, 1281}, {-1, -1}}) {
        SCOPED_TRACE(std::to_string(router) + "/" + std::to_string(record));
        EXPECT_EQ(t.Input(router, record), nullptr);
        EXPECT_EQ(t.Output(router, record), nullptr);
    }
    // Asking for a whole side of a router out of range gives an empty range, where asking for one
    // record gives null.
    EXPECT_TRUE(t.Inputs(0).empty());
    EXPECT_EQ(t.Outputs(8).size(), 1280u);
}

TEST(RouterLabelLists, NeverTouchedRecordsAreWrittenAsTheEmptyLine) {
    EXPECT_EQ(FormatRouterInputRecord({}), kHiddenSource);
    EXPECT_EQ(FormatRouterOutputRecord({}), kHiddenDestination);
    RouterInputRecord r{true, "X.ICO", "Studio 1", 12, "ST1", {true, true}};
    EXPECT_EQ(FormatRouterInputRecord(r),
              "#TRUE#,\"X.ICO\",\"Studio 1\",12,\"ST1\",#TRUE#,#TRUE#,#FALSE#,#FALSE#,#FALSE#,"
              "#FALSE#,#FALSE#,#FALSE#\r\n");
}

TEST(RouterLabelLists, WritesTheGoldenFilesByteForByte) {
    TestFolder home;
    const WriteReport report = WriteRouterLabelLists(home.path(), GoldenTables());
    EXPECT_TRUE(report.ok());
    // Only the sides with a shown record are written.
    EXPECT_EQ(report.written, (std::vector<std::string>{"RT-IN1.LST", "RT-OUT2.LST"}));
    EXPECT_EQ(ReadBytes(home / "RT-IN1.LST"), ReadBytes(kGolden / "RT-IN1.LST"));
    EXPECT_EQ(ReadBytes(home / "RT-OUT2.LST"), ReadBytes(kGolden / "RT-OUT2.LST"));
    // A leftover working file of the writer would show up here as a third name.
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        EXPECT_TRUE(e.path().filename() == "RT-IN1.LST" || e.path().filename() == "RT-OUT2.LST")
            << "left behind: " << e.path();
}

TEST(RouterLabelLists, ReadingTheGoldenFilesGivesTheSameTables) {
    TestFolder home;
    std::filesystem::copy_file(kGolden / "RT-IN1.LST", home / "RT-IN1.LST");
    std::filesystem::copy_file(kGolden / "RT-OUT2.LST", home / "RT-OUT2.LST");
    RouterLabelTables t;
    const LoadReport report = LoadRouterLabelLists(home.path(), t);
    // The comparison covers hidden records too: CAM2 and TX must come back with their texts and
    // numbers, not as initial values.
    EXPECT_TRUE(t == GoldenTables());
    // The report has an entry for each possible file, found or not: sources of routers 1 to 8 at
    // index 0 to 7, destinations at 8 to 15. Router 2's destinations are therefore at 8 + 2 - 1 =
    // 9.
    ASSERT_EQ(report.files.size(), 16u);
    EXPECT_EQ(report.files[0].file, "RT-IN1.LST");
    EXPECT_EQ(report.files[0].result, (ListReadResult{1280, ListReadEnd::EndOfFile}));
    EXPECT_EQ(report.files[1].result.end, ListReadEnd::Missing);
    EXPECT_EQ(report.files[9].file, "RT-OUT2.LST");
    EXPECT_EQ(report.files[9].result, (ListReadResult{1280, ListReadEnd::EndOfFile}));

    // And written back they are the same bytes (a record naming a missing icon included).
    TestFolder again;
    EXPECT_TRUE(WriteRouterLabelLists(again.path(), t).ok());
    EXPECT_EQ(ReadBytes(again / "RT-IN1.LST"), ReadBytes(kGolden / "RT-IN1.LST"));
    EXPECT_EQ(ReadBytes(again / "RT-OUT2.LST"), ReadBytes(kGolden / "RT-OUT2.LST"));
}

TEST(RouterLabelLists, DamagedSourceListsStopWhereTheyFailAndKeepTheRecordsBefore) {
    struct Row {
        const char* what;
        std::string bytes;
        ListReadResult want;
    };
    // Each record in these runs is shown, which lets the loop below tell a record that was read
    // from one still at its initial values. Six good records before the damage make the seventh
    // the one that fails.
    const std::string ten = Repeat(SourceLine(3, "T"), 10);
    const std::string six = Repeat(SourceLine(3, "T"), 6);
    // The edits rely on SourceLine(3, "T"): replace(22, 1, ...) hits the number, size() - 9 is the
    // start of the last flag, and substr(0, 35) ends after the first level's comma. For the
    // unclosed quote, 6 records means that a text can't run past its line: otherwise it would
    // close at the next line's first quote, and the items after that would complete a seventh
    // record. The short record takes the next line's #TRUE# as level 1 and then fails on "A.ICO"
    // as level 2.
    const Row rows[] = {
        {"ten records", ten, {10, ListReadEnd::EndOfFile}},
        {"exactly 1280", Repeat(SourceLine(3, "T"), 1280), {1280, ListReadEnd::EndOfFile}},
        {"1300 records", Repeat(SourceLine(3, "T"), 1300), {1280, ListReadEnd::TooManyRecords}},
        {"1280 and a blank line", Repeat(SourceLine(3, "T"), 1280) + "\r\n", {1280, ListReadEnd::TooManyRecords}},
        {"a text where the number belongs on line 7",
         six + "#TRUE#,\"A.ICO\",\"Desc\",\"twelve\",\"L\",#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,"
               "#FALSE#,#FALSE#,#FALSE#\r\n" + ten,
         {6, ListReadEnd::BadItem}},
        {"a word where the number belongs", six + SourceLine(3, "T").replace(22, 1, "x"), {6, ListReadEnd::BadItem}},
        {"number 32768", six + SourceLine(32768, "T"), {6, ListReadEnd::BadItem}},
        {"number -32768 is still a number", six + SourceLine(-32768, "T"), {7, ListReadEnd::EndOfFile}},
        {"a quoted Boolean", six + "\"#TRUE#\"" + SourceLine(3, "T").substr(6), {6, ListReadEnd::BadItem}},
        {"a level that is a number", six + SourceLine(3, "T").replace(SourceLine(3, "T").size() - 9, 7, "1"),
         {6, ListReadEnd::BadItem}},
        {"file ends inside a record", six + SourceLine(3, "T").substr(0, 35), {6, ListReadEnd::EndInsideRecord}},
        {"a quoted text without its closing quote", six + "#TRUE#,\"A.ICO\r\n" + ten,
         {6, ListReadEnd::BadItem}},
        {"a blank line between records", six + "\r\n" + ten, {6, ListReadEnd::BadItem}},
        {"a short record swallows the next line", six + "#TRUE#,\"\",\"\",3,\"\"\r\n" + ten,
         {6, ListReadEnd::BadItem}},
        {"no line end after the last record", ten.substr(0, ten.size() - 2), {10, ListReadEnd::EndOfFile}},
        {"LF line ends", "#TRUE#,\"\",\"\",1,\"\",#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\n"
                         "#TRUE#,\"\",\"\",2,\"\",#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\n",
         {2, ListReadEnd::EndOfFile}},
        {"empty file", "", {0, ListReadEnd::EndOfFile}},
    };
    // Fresh tables for each row keep records of an earlier, longer list from passing as read by
    // this one.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        RouterLabelTables t;
        EXPECT_EQ(ParseRouterInputList(r.bytes, t.Inputs(1)), r.want);
        // The checks in both loops are fatal so that a wrong count gives one message instead of up
        // to 1280. That also ends the test, leaving the later rows unchecked.
        for (int i = 1; i <= r.want.records; ++i) ASSERT_TRUE(t.Input(1, i)->Show) << "record " << i;
        // The record that failed and every later one keep their initial values.
        for (int i = r.want.records + 1; i <= kRouterRecords; ++i)
            ASSERT_EQ(*t.Input(1, i), RouterInputRecord{}) << "record " << i;
    }
}

TEST(RouterLabelLists, ItemsAreTakenAsTheSequentialReaderTakesThem) {
    RouterLabelTables t;
    // Blanks around items, a comma inside quotes, lower-case Booleans, an unquoted text, and
    // characters after a closing quote up to the comma.
    const std::string line =
        " #true# , \"A,B.ICO\" ,Unquoted text ,  -5,\"LBL\"junk,#FALSE#,#TRUE#,#FALSE#,#FALSE#,"
        "#FALSE#,#FALSE#,#FALSE#,#False#\r\n";
    // The unquoted text loses its outer blanks but keeps the inner one, and "junk" after the
    // closing quote is dropped.
    EXPECT_EQ(ParseRouterInputList(line, t.Inputs(1)), (ListReadResult{1, ListReadEnd::EndOfFile}));
    EXPECT_EQ(*t.Input(1, 1),
              (RouterInputRecord{true, "A,B.ICO", "Unquoted text", -5, "LBL", {false, true}}));

    // A record may run over several lines: a record is the next 13 items.
    const std::string split = "#TRUE#,\"\",\"\",4,\"L\"\r\n#TRUE#,#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,"
                              "#FALSE#,#FALSE#\r\n";
    // The line break after "L" separates items just as a comma does. Reading into router 2 keeps
    // this result apart from the one above.
    EXPECT_EQ(ParseRouterInputList(split, t.Inputs(2)), (ListReadResult{1, ListReadEnd::EndOfFile}));
    EXPECT_EQ(t.Input(2, 1)->Number, 4);
}

TEST(RouterLabelLists, DamagedDestinationListsStopToo) {
    struct Row {
        const char* what;
        std::string bytes;
        ListReadResult want;
    };
    const Row rows[] = {
        {"three records", Repeat("#TRUE#,\"\",\"D\",9,\"L\"\r\n", 3), {3, ListReadEnd::EndOfFile}},
        {"1281 records", Repeat("#TRUE#,\"\",\"D\",9,\"L\"\r\n", 1281), {1280, ListReadEnd::TooManyRecords}},
        {"a Boolean where the number belongs", "#TRUE#,\"\",\"D\",9,\"L\"\r\n#TRUE#,\"\",\"D\",#TRUE#,\"L\"\r\n",
         {1, ListReadEnd::BadItem}},
        {"cut short", "#TRUE#,\"\",\"D\",9,\"L\"\r\n#TRUE#,\"\"", {1, ListReadEnd::EndInsideRecord}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        RouterLabelTables t;
        EXPECT_EQ(ParseRouterOutputList(r.bytes, t.Outputs(4)), r.want);
        // The last good record is looked up by the expected count, so each row needs at least one
        // good record; with 0 the pointer would be null.
        EXPECT_EQ(*t.Output(4, r.want.records), (RouterOutputRecord{true, "", "D", 9, "L"}));
        // A full list has no record 1281, and Output would return null for it.
        if (r.want.records < kRouterRecords) {
            EXPECT_EQ(*t.Output(4, r.want.records + 1), RouterOutputRecord{});
        }
    }
}

TEST(RouterLabelLists, LoadingGoesOnWithTheNextFileAfterAMissingOrDamagedOne) {
    TestFolder home;
    // An unquoted word is a valid text, so oops is taken as the icon. The file then ends with 11
    // of the 13 items still to come, which is why the result below is EndInsideRecord and not
    // BadItem.
    WriteBytes(home / "RT-IN1.LST", Repeat(SourceLine(1, "ONE"), 3) + "#TRUE#,oops\r\n");
    // Router 2's source list is missing.
    WriteBytes(home / "RT-IN3.LST", Repeat(SourceLine(3, "THREE"), 1300));
    WriteBytes(home / "RT-OUT1.LST", Repeat("#TRUE#,\"\",\"D\",9,\"OUT\"\r\n", 2));
    std::filesystem::create_directory(home / "RT-OUT2.LST");   // not a file: skipped

    RouterLabelTables t;
    *t.Input(2, 1) = {true, "stale", "", 1, "", {}};            // loading starts from scratch
    // Index 0 to 2 are the sources of routers 1 to 3; 8 and 9 are the destinations of routers 1
    // and 2. A folder in a list's place counts as Unreadable, which is kept apart from Missing.
    const LoadReport report = LoadRouterLabelLists(home.path(), t);
    EXPECT_EQ(report.files[0].result, (ListReadResult{3, ListReadEnd::EndInsideRecord}));
    EXPECT_EQ(report.files[1].result.end, ListReadEnd::Missing);
    EXPECT_EQ(report.files[2].result, (ListReadResult{1280, ListReadEnd::TooManyRecords}));
    EXPECT_EQ(report.files[8].result, (ListReadResult{2, ListReadEnd::EndOfFile}));
    EXPECT_EQ(report.files[9].result.end, ListReadEnd::Unreadable);

    EXPECT_EQ(t.Input(1, 3)->Label, "ONE");
    EXPECT_EQ(*t.Input(1, 4), RouterInputRecord{});
    // The stale record must go even though router 2 has no file to replace it with.
    EXPECT_EQ(*t.Input(2, 1), RouterInputRecord{});
    // Too many records is reported, yet the first 1280 are kept.
    EXPECT_EQ(t.Input(3, 1280)->Label, "THREE");
    EXPECT_EQ(t.Output(1, 2)->Label, "OUT");
    EXPECT_EQ(*t.Output(2, 1), RouterOutputRecord{});
}

TEST(RouterLabelLists, AListCopiedWithOtherLetterCaseIsFoundAndRewritten) {
    TestFolder home;
    WriteBytes(home / "rt-in4.lst", SourceLine(4, "LOWER"));
    RouterLabelTables t;
    LoadRouterLabelLists(home.path(), t);
    EXPECT_EQ(t.Input(4, 1)->Label, "LOWER");
    t.Input(4, 1)->Label = "UPPER";
    EXPECT_TRUE(WriteRouterLabelLists(home.path(), t).ok());
    // This holds on a file system that tells upper from lower case; on one that doesn't, the
    // lower-case file would answer to this name as well. The writer must reuse the name it finds,
    // or the folder would end up with two lists for one router.
    EXPECT_FALSE(std::filesystem::exists(home / "RT-IN4.LST"));
    EXPECT_NE(ReadBytes(home / "rt-in4.lst").find("\"UPPER\""), std::string::npos);
}

TEST(RouterLabelLists, ASideWithNoShownRecordLeavesItsOldFileAlone) {
    TestFolder home;
    const std::string old = Repeat(SourceLine(2, "OLD"), 5);
    WriteBytes(home / "RT-IN1.LST", old);
    RouterLabelTables t;
    *t.Input(1, 1) = {false, "X.ICO", "edited but hidden", 2, "NEW", {}};
    *t.Output(1, 1280) = {true, "", "", 0, "", };   // one shown destination: the whole side
    // Whether a side is written depends on its shown records alone, so the edit to the hidden
    // source doesn't reach the disk.
    const WriteReport report = WriteRouterLabelLists(home.path(), t);
    EXPECT_EQ(report.written, std::vector<std::string>{"RT-OUT1.LST"});
    EXPECT_EQ(ReadBytes(home / "RT-IN1.LST"), old);
    // One shown record is enough to write all 1280 lines: 1279 hidden ones keep record 1280 at its
    // place, since a record's number is its position in the file.
    EXPECT_EQ(ReadBytes(home / "RT-OUT1.LST"), Repeat(kHiddenDestination, 1279) + "#TRUE#,\"\",\"\",0,\"\"\r\n");
}

TEST(RouterLabelLists, TextsNeverBreakTheLineTheyStandIn) {
    RouterOutputRecord r{true, "", "two\r\nlines", 1, "a\"b"};
    const std::string line = FormatRouterOutputRecord(r);
    // The carriage return and the line feed become one blank each, hence two blanks, and the quote
    // is dropped rather than doubled. Such a text is changed for good by saving it.
    EXPECT_EQ(line, "#TRUE#,\"\",\"two  lines\",1,\"ab\"\r\n");
    RouterLabelTables t;
    // Two copies read as exactly two records, which shows that neither text added an item or a
    // line.
    EXPECT_EQ(ParseRouterOutputList(line + line, t.Outputs(1)), (ListReadResult{2, ListReadEnd::EndOfFile}));
}

TEST(RouterLabelLists, AFailedWriteLeavesTheOldListAndIsReported) {
    TestFolder home;
    const std::string old = Repeat(SourceLine(2, "OLD"), 5);
    WriteBytes(home / "RT-IN1.LST", old);
    std::filesystem::create_directory(home / "RT-IN2.LST");   // cannot be replaced by a file
    RouterLabelTables t;
    // One shown record on each of three sides makes the writer attempt three files. Even with
    // nearly all records empty, each is well over the limit set below: a hidden destination line
    // is 20 bytes, so 1280 of them come to about 25 KB.
    t.Input(1, 1)->Show = true;
    t.Input(2, 1)->Show = true;
    t.Output(3, 1)->Show = true;

    // A full disk: the file size limit makes every write beyond 4 KiB fail (EFBIG).
    struct sigaction ignore {}, previous {};
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored
    // the write returns an error instead, which is the case to test.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Lowering just the soft limit lets a process without privileges raise it again; a lowered
    // hard limit could not be undone.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const WriteReport full = WriteRouterLabelLists(home.path(), t);
    // The limit and the signal belong to the whole process, so both are restored before the first
    // check. A fatal check returns at once and would otherwise leave the tests after it under the
    // 4 KiB limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(full.ok());
    // All three sides are tried and reported, in the order of the load report: sources by router,
    // then destinations.
    ASSERT_EQ(full.failed.size(), 3u);
    EXPECT_EQ(full.failed[0].file, "RT-IN1.LST");
    EXPECT_FALSE(full.failed[0].reason.empty());
    EXPECT_EQ(ReadBytes(home / "RT-IN1.LST"), old);
    // No list stood here before, so a failed write must not leave a partial one behind.
    EXPECT_FALSE(std::filesystem::exists(home / "RT-OUT3.LST"));

    // With room again, every file but the one blocked by a folder is written; no temporary file is
    // left behind either time.
    const WriteReport second = WriteRouterLabelLists(home.path(), t);
    ASSERT_EQ(second.failed.size(), 1u);
    EXPECT_EQ(second.failed[0].file, "RT-IN2.LST");
    EXPECT_EQ(second.written, (std::vector<std::string>{"RT-IN1.LST", "RT-OUT3.LST"}));
    EXPECT_EQ(ReadBytes(home / "RT-IN1.LST").size(), FormatRouterInputList(t.Inputs(1)).size());
    // The folder named RT-IN2.LST passes this check too, as it has the same extension.
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        EXPECT_EQ(e.path().extension(), ".LST") << "left behind: " << e.path();
}

// The copy kept of a list the editor could read only in part replaces an older copy the same safe
// way as the lists: a disk that fills during the copy leaves the older copy whole, not cut short,
// and the list itself as it was.
TEST(RouterLabelLists, ACopyCutShortByAFullDiskLeavesTheOlderCopyWhole) {
    TestFolder home;
    // Each line is 98 bytes, so the copy needs 39200 bytes and fails partway, while the older copy
    // has just 288.
    const std::string damaged = Repeat(SourceLine(2, "DAMAGED"), 400);   // well beyond 4 KiB
    const std::string older = Repeat(SourceLine(2, "OLDER"), 3);
    WriteBytes(home / "RT-IN1.LST", damaged);
    WriteBytes(home / "RT-IN1.LST.BAK", older);
    RouterLabelTables t;
    t.Input(1, 1)->Show = true;

    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // The third argument names the lists whose present contents are to be kept as a .BAK file
    // before they are replaced.
    const WriteReport full = WriteRouterLabelLists(home.path(), t, {"RT-IN1.LST"});
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    ASSERT_EQ(full.failed.size(), 1u);
    // The reason must name the copy, which shows that the copying failed and not the writing of
    // the list itself.
    EXPECT_NE(full.failed[0].reason.find("RT-IN1.LST.BAK"), std::string::npos) << full.failed[0].reason;
    EXPECT_EQ(ReadBytes(home / "RT-IN1.LST.BAK"), older);
    // The list may be replaced only once its copy is complete; otherwise the records that could
    // not be read would be lost from both files.
    EXPECT_EQ(ReadBytes(home / "RT-IN1.LST"), damaged);

    // With room again the copy is made whole and the list replaced.
    ASSERT_TRUE(WriteRouterLabelLists(home.path(), t, {"RT-IN1.LST"}).ok());
    EXPECT_EQ(ReadBytes(home / "RT-IN1.LST.BAK"), damaged);
    EXPECT_EQ(ReadBytes(home / "RT-IN1.LST"), FormatRouterInputList(t.Inputs(1)));
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        EXPECT_TRUE(e.path().extension() == ".LST" || e.path().extension() == ".BAK") << "left behind: " << e.path();
}

TEST(RouterLabelLists, AReadOnlyListIsNotReplaced) {
    // Permission bits don't hold root back, so the write would succeed and the test would fail for
    // no fault of the writer.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    TestFolder home;
    WriteBytes(home / "RT-OUT1.LST", "old");
    // On POSIX systems renaming a file over another needs write permission on the folder, not on
    // the file replaced. The writer therefore has to respect the list's own read-only state, even
    // though the folder would allow the exchange.
    std::filesystem::permissions(home / "RT-OUT1.LST", std::filesystem::perms::owner_read);
    RouterLabelTables t;
    t.Output(1, 1)->Show = true;
    const WriteReport report = WriteRouterLabelLists(home.path(), t);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(ReadBytes(home / "RT-OUT1.LST"), "old");
}

TEST(RouterLabelLists, AReplacedListKeepsItsPermissions) {
    TestFolder home;
    WriteBytes(home / "RT-OUT1.LST", "old");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so the mode has to be
    // carried over from the old list.
    std::filesystem::permissions(home / "RT-OUT1.LST", std::filesystem::perms(0640));
    RouterLabelTables t;
    t.Output(1, 1)->Show = true;
    ASSERT_TRUE(WriteRouterLabelLists(home.path(), t).ok());
    EXPECT_EQ(std::filesystem::status(home / "RT-OUT1.LST").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
}

TEST(RouterIcons, ListsTheIcoFilesOfTheIconsFolderInNameOrder) {
    TestFolder home;
    EXPECT_TRUE(ListRouterIcons(home.path()).empty());            // no folder
    std::filesystem::create_directory(home / "ICONS");
    EXPECT_TRUE(ListRouterIcons(home.path()).empty());            // empty folder
    // Three of these qualify, in mixed case and created out of order. "ICO" has no extension at
    // all, and the extension of "b.ICO.bak" is .bak.
    for (const char* name : {"vtr.ICO", "Cam 2.ico", "readme.txt", "ICO", "b.ICO.bak", "Aux.Ico"})
        WriteBytes(home / "ICONS" / name, "x");
    std::filesystem::create_directory(home / "ICONS" / "folder.ICO");
    WriteBytes(home / "ICONS" / "bad\xff.ICO", "x");              // cannot go into a list
    EXPECT_EQ(ListRouterIcons(home.path()), (std::vector<std::string>{"Aux.Ico", "Cam 2.ico", "vtr.ICO"}));

    EXPECT_EQ(RouterIconPath(home.path(), "Cam 2.ico"), home / "ICONS" / "Cam 2.ico");
    // The path returned has the name as it stands in the folder, not as the record spells it;
    // otherwise it would open nothing where case matters.
    EXPECT_EQ(RouterIconPath(home.path(), "CAM 2.ICO"), home / "ICONS" / "Cam 2.ico");
    // Accented capitals fold as the plain ones do: "ÉCOLE.ICO" and "école.ico" find "École.ico".
    WriteBytes(home / "ICONS" / "École.ico", "x");
    for (const char* name : {"ÉCOLE.ICO", "école.ico", "éCOLE.ico"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RouterIconPath(home.path(), name), home / "ICONS" / "École.ico");
    }
    // A name must stay within the ICONS folder. Simply joining the paths would not ensure that:
    // with std::filesystem an absolute right-hand side replaces the left, so "ICONS" /
    // "/etc/passwd" gives "/etc/passwd".
    for (const char* bad : {"", "..", "../RT-IN1.LST", "/etc/passwd"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(RouterIconPath(home.path(), bad).empty());
    }
}

// Every icon the folder listing offers is one a record can name: written into a list line and
// read back it is the same name and finds its file. A name the line cannot hold as it is (a quote
// ends the text, a line break ends the record, the editor strips blanks around the name) is not
// offered, so that no record is saved naming a file that neither program finds.
TEST(RouterIcons, EveryOfferedIconRoundTripsThroughAListLine) {
    TestFolder home;
    std::filesystem::create_directory(home / "ICONS");
    const std::vector<std::string> offered = {"Cam, Studio 2.ico", "It's 100% & (c).ICO", "café.ico"};
    const std::vector<std::string> refused = {"Cam \"A\".ICO", "two\nlines.ico", "cr\r.ico", " lead.ico"};
    // Iterating over the addresses of the two vectors puts both sets in the folder without copying
    // them.
    for (const auto* names : {&offered, &refused})
        for (const std::string& name : *names) WriteBytes(home / "ICONS" / name, "x");
    const std::vector<std::string> listed = ListRouterIcons(home.path());
    // The loop below goes over what was listed, so an empty listing would pass it unnoticed; this
    // count rules that out. Together with the absence of each refused name it leaves just the
    // offered ones.
    EXPECT_EQ(listed.size(), offered.size());
    for (const std::string& name : refused) EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 0) << name;
    for (const std::string& name : listed) {
        SCOPED_TRACE(name);
        RouterInputRecord r;
        r.Show = true;
        r.Number = 1;
        r.Icon = name;
        RouterLabelTables t;
        // The names are UTF-8 here, so "café.ico" also checks that an accented letter survives
        // both directions.
        ASSERT_EQ(ParseRouterInputList(FormatRouterInputRecord(r), t.Inputs(1)),
                  (ListReadResult{1, ListReadEnd::EndOfFile}));
        EXPECT_EQ(t.Input(1, 1)->Icon, name);
        EXPECT_EQ(RouterIconPath(home.path(), t.Input(1, 1)->Icon), home / "ICONS" / name);
    }
}

TEST(RouterIcons, AnIconsFolderCopiedWithOtherLetterCaseIsFound) {
    TestFolder home;
    // The folder's own name is matched without regard to case, like the names of the lists and
    // icons.
    std::filesystem::create_directory(home / "Icons");
    WriteBytes(home / "Icons" / "MON.ICO", "x");
    EXPECT_EQ(ListRouterIcons(home.path()), std::vector<std::string>{"MON.ICO"});
}
