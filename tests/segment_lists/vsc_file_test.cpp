/*
 * Checks the bytes of .vsc segment lists in both directions, the shift of time codes between
 * stations with different zone biases, and the ordering of list rows. Rows built with Row go
 * through WriteVirtualSubclipFile, and the resulting bytes go to ReadVirtualSubclipFile, whose
 * VscContents carries the header, the rows and an optional error. Golden files pin the exact
 * bytes, while handwritten strings cover plain and damaged input. The zone tests change TZ for the
 * whole process through ZoneScope, so they must not run beside threads that use local time.
 */
#include "segment_lists/vsc_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace qvx {
namespace {

// Binary mode keeps the CRLF line ends as stored. A file that cannot be opened gives an empty
// string rather than an error, so callers have to check for that.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(QVX_SEGMENT_GOLDEN_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fills columns from 0 upwards and leaves the rest as SegmentFields creates them. The count is not
// checked, so a caller must not pass more cells than a row has columns.
SegmentFields Row(std::initializer_list<const char*> cells) {
    SegmentFields r;
    int i = 0;
    for (const char* c : cells) r[i++] = c;
    return r;
}

// Runs a body with TZ set, and puts the process's zone back afterwards.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        // Makes the C library's local time functions take up the new TZ.
        tzset();
    }
    ~ZoneScope() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from TZ set to an empty text; the destructor
    // then unsets it.
    std::optional<std::string> old_;
};

TEST(VirtualSubclipFile, WritesTheGoldenFilesByteForByte) {
    struct Case {
        const char* file;
        VscHeader header;
        std::vector<SegmentFields> rows;
    };
    const Case cases[] = {
        {"eight_byte.vsc",
         {"AB12", "Test", 300},
         {Row({"1", "AB1201", "Goal one", "10:00:00;00", "10:00:30;00", "00:00:30;00", "01/15/27", "NEWS", "PKG", "0"}),
          Row({"0", "AB1202", "", "10:00:30;00", "10:01:00;00", "00:00:30;00", "01/15/27", "", "", "0"}),
          // a row whose ID is only blanks is not written
          Row({"1", "   ", "skipped", "10:01:00;00", "10:02:00;00", "00:01:00;00", "", "", "", "0"})}},
        {"unicode.vsc",
         {"ПРОМО-ДЛИННЫЙ-ИДЕНТИФИКАТОР", "ニュース 夕方", -60},
         {Row({"1", "ПРОМО-ДЛИННЫЙ-ИДЕНТИФИКАТОР1", "Сюжет «один»", "23:59:50;00", "00:00:10;00", "00:00:20;00",
               "2027-01-15", "АГЕНТСТВО", "タイプ", "0"})}},
        {"digitize_tape.vsc",
         {"TAPE7", "Deck run", 0},
         {Row({"1", "T701", "Interview", "01:00:00;00", "01:05:00;00", "00:05:00;00", "01/15/27", "AP", "RAW", "25",
               "Tape №7", "Room B", "Bin 12"})}},
        {"header_only.vsc", {"", "", 300}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string golden = Golden(c.file);
        // A golden file that is missing stops the test here, before the comparisons can give
        // misleading failures.
        ASSERT_FALSE(golden.empty());
        EXPECT_EQ(WriteVirtualSubclipFile(c.header, c.rows), golden);

        // And each reads back as it was written (the blank-ID row excepted).
        const VscContents back = ReadVirtualSubclipFile(golden, VscReader::Digitizing, c.header.bias_minutes,
                                                        VideoStandard::Ntsc);
        // The reader was given the file's own bias, so the difference is zero and the time codes
        // must come back unchanged.
        EXPECT_FALSE(back.error.has_value());
        EXPECT_TRUE(back.byte_coded);
        EXPECT_EQ(back.header.parent_id, c.header.parent_id);
        EXPECT_EQ(back.header.parent_description, c.header.parent_description);
        // Applies the writer's rule to the expected rows: an ID without a single non-blank
        // character drops its row. Whole rows are compared, so tape, room and bin count too.
        std::vector<SegmentFields> written;
        for (const auto& r : c.rows)
            if (r[segment_col::ID].find_first_not_of(' ') != std::string::npos) written.push_back(r);
        EXPECT_EQ(back.rows, written);
    }
}

TEST(VirtualSubclipFile, TheHeaderLineIsTheOneOlderStationsWrite) {
    const std::string bytes = WriteVirtualSubclipFile({"AB12", "Test", 300}, {});
    // Each character becomes two decimal byte values, low byte first, joined by dashes: "A" is
    // 65-0 and "1" is 49-0. The marker before the description tells a reader that texts are coded
    // this way; the bias stays a bare number.
    EXPECT_EQ(bytes, "\"65-0-66-0-49-0-50-0\",\"UnIcOdE 84-0-101-0-115-0-116-0\",300\r\n");
}

TEST(VirtualSubclipFile, ASegmentingReaderDecodesOnlyItsTenColumns) {
    const VscContents seg = ReadVirtualSubclipFile(Golden("digitize_tape.vsc"), VscReader::Segmenting, 0,
                                                   VideoStandard::Ntsc);
    ASSERT_EQ(seg.rows.size(), 1u);
    EXPECT_EQ(seg.rows[0][segment_col::ID], "T701");
    EXPECT_EQ(seg.rows[0][segment_col::Agency], "AP");
    // Status is the tenth column and the last one this reader decodes. The file does hold a tape
    // and a bin, yet both come back empty below.
    EXPECT_EQ(seg.rows[0][segment_col::Status], "25");
    EXPECT_EQ(seg.rows[0][segment_col::Tape], "");
    EXPECT_EQ(seg.rows[0][segment_col::Bin], "");
}

TEST(VirtualSubclipFile, APlainFileIsTakenLiterally) {
    // No marker: fields that look like byte codes stay as they stand; texts are the 8-bit page.
    const std::string plain =
        "\"AB12\",\"Old list\",300\r\n"
        "\"1\",\"65-0\",\"Caf\xE9, \"\"x\",\"10:00:00;00\",\"10:00:10;00\",\"00:00:10;00\",\"\",\"AP\",\"\",\"0\",\"\",\"\",\"\"\r\n";
    const VscContents c = ReadVirtualSubclipFile(plain, VscReader::Segmenting, 300, VideoStandard::Ntsc);
    EXPECT_FALSE(c.byte_coded);
    EXPECT_EQ(c.header.parent_description, "Old list");
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0][segment_col::ID], "65-0");
    // The quote closes the field; what follows it up to the comma is passed over.
    EXPECT_EQ(c.rows[0][segment_col::Description], "Café, ");
    // Shows that reading resumed at the right comma: had the text after the closing quote been
    // taken as a field, the start would sit one column off.
    EXPECT_EQ(c.rows[0][segment_col::StartTC], "10:00:00;00");
}

// Damage sets the error but does not discard rows already read, so both the row count and the
// error are checked in each case.
TEST(VirtualSubclipFile, DamagedFilesKeepTheRowsBeforeTheDamage) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t rows;
        bool error;
    };
    // A valid coded header with parent ID "A" and nothing after the marker; the cases append whole
    // or broken records to it.
    const std::string header = "\"65-0\",\"UnIcOdE \",300\r\n";
    // A complete record of 13 fields with the ID "A1". Dropping its last two characters, as one
    // case does, removes just the CRLF.
    const std::string row = "\"1\",\"65-0-49-0\",\"\",\"10:00:00;00\",\"10:00:10;00\",\"00:00:10;00\",\"\",\"\",\"\",\"0\",\"\",\"\",\"\"\r\n";
    const Case cases[] = {
        {"empty file", "", 0, true},
        {"header cut short", "\"65-0\",\"UnIcOdE \"", 0, true},
        {"bias not a number", "\"65-0\",\"UnIcOdE \",\"west\"\r\n", 0, true},
        {"header only", header, 0, false},
        {"blank lines between records", header + "\r\n\r\n" + row + "\r\n", 1, false},
        {"second row cut", header + row + "\"1\",\"65-0-50-0\",\"\"\r\n", 1, true},
        {"no final line end", header + row.substr(0, row.size() - 2), 1, false},
        {"unclosed quote", header + "\"1\",\"65-0", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VscContents got = ReadVirtualSubclipFile(c.bytes, VscReader::Segmenting, 300, VideoStandard::Pal);
        EXPECT_EQ(got.rows.size(), c.rows);
        EXPECT_EQ(got.error.has_value(), c.error);
    }
}

TEST(VirtualSubclipFile, StartAndEndMoveByTheBiasDifferenceAndTheDurationDoesNot) {
    struct Case {
        long file_bias, station_bias;
        const char* start;
        const char* end;
        const char* want_start;
        const char* want_end;
    };
    // Times move by file bias minus station bias, wrapped within a day: 300 - 360 is -60, so 00:30
    // becomes 23:30. In the last case the difference is 4294967295 minutes, which leaves 255 after
    // whole days of 1440, so 10:00 becomes 14:15. That difference does not fit a 32-bit long.
    const Case cases[] = {
        {300, 360, "00:30:00;00", "00:31:00;00", "23:30:00;00", "23:31:00;00"},
        {300, 240, "23:30:00;00", "23:31:00;00", "00:30:00;00", "00:31:00;00"},
        {240, 300, "00:30:00;00", "00:31:00;00", "23:30:00;00", "23:31:00;00"},
        {300, 300, "12:00:00;10", "12:00:01;00", "12:00:00;10", "12:00:01;00"},
        // A difference of more than a day moves a time of day as its remainder does.
        {300 + 1440 + 60, 300, "10:00:00;00", "10:00:05;00", "11:00:00;00", "11:00:05;00"},
        {2147483647L, -2147483647L - 1, "10:00:00;00", "10:00:05;00", "14:15:00;00", "14:15:05;00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.file_bias) + " read at " + std::to_string(c.station_bias));
        const std::string file = WriteVirtualSubclipFile(
            {"P", "D", c.file_bias},
            {Row({"1", "P1", "", c.start, c.end, "00:01:00;00", "01/01/27", "", "", "0"})});
        const VscContents got = ReadVirtualSubclipFile(file, VscReader::Segmenting, c.station_bias, VideoStandard::Pal);
        ASSERT_EQ(got.rows.size(), 1u);
        EXPECT_EQ(got.rows[0][segment_col::StartTC], c.want_start);
        EXPECT_EQ(got.rows[0][segment_col::EndTC], c.want_end);
        // Some cases have start and end only five seconds apart, so a stored minute coming back
        // proves the duration is carried over, not recalculated.
        EXPECT_EQ(got.rows[0][segment_col::Duration], "00:01:00;00");
        // The kill date stays put even when the start moves back across midnight.
        EXPECT_EQ(got.rows[0][segment_col::KillDate], "01/01/27");
    }
}

TEST(VirtualSubclipFile, RoundTripsBetweenStationsInDifferentZones) {
    // Written at a station on New York's base bias (300), read at one on Chicago's (360).
    std::string file;
    {
        // In a POSIX zone string the hours count west of UTC, so EST5 means 300 minutes. The inner
        // block ends this scope before the next one begins, so the second saves the process's own
        // zone and not this one.
        ZoneScope zone("EST5EDT,M3.2.0,M11.1.0");
        EXPECT_EQ(SystemTimeZoneBiasMinutes(), 300);
        file = WriteVirtualSubclipFile({"AB12", "Test", SystemTimeZoneBiasMinutes()},
                                       {Row({"1", "AB1201", "", "00:30:00;00", "00:30:10;00", "00:00:10;00", "", "", "", "0"})});
    }
    ZoneScope zone("CST6CDT,M3.2.0,M11.1.0");
    const VscContents got = ReadVirtualSubclipFile(file, VscReader::Segmenting, SystemTimeZoneBiasMinutes(),
                                                   VideoStandard::Ntsc);
    ASSERT_EQ(got.rows.size(), 1u);
    // The header keeps the writer's bias; only the rows are moved, here by 300 - 360 = -60
    // minutes.
    EXPECT_EQ(got.header.bias_minutes, 300);
    EXPECT_EQ(got.rows[0][segment_col::StartTC], "23:30:00;00");
    EXPECT_EQ(got.rows[0][segment_col::EndTC], "23:30:10;00");
}

TEST(VirtualSubclipFile, SummerAndWinterInOneZoneShareTheBaseBias) {
    // Central Europe: an hour ahead in winter, two in summer. The bias a list carries is the base
    // one whatever the season, so a list saved in July reads unmoved in January.
    ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    std::tm summer{};
    // Years count from 1900 and months from 0, so this is 15 July 2026. The -1 in tm_isdst lets
    // mktime work out from the zone's rules whether summer time applies.
    summer.tm_year = 126;
    summer.tm_mon = 6;
    summer.tm_mday = 15;
    summer.tm_hour = 12;
    summer.tm_isdst = -1;
    const std::time_t t = std::mktime(&summer);
    std::tm local{};
    localtime_r(&t, &local);
    ASSERT_EQ(local.tm_gmtoff, 7200);   // the zone really is on summer time then
    // Bias counts minutes west of UTC, so an hour east is -60. Including the summer hour would
    // give -120.
    EXPECT_EQ(SystemTimeZoneBiasMinutes(), -60);

    const std::string file = WriteVirtualSubclipFile(
        {"AB12", "Test", SystemTimeZoneBiasMinutes()},
        {Row({"1", "AB1201", "", "06:00:00;00", "06:00:10;00", "00:00:10;00", "", "", "", "0"})});
    const VscContents got = ReadVirtualSubclipFile(file, VscReader::Segmenting, SystemTimeZoneBiasMinutes(),
                                                   VideoStandard::Pal);
    ASSERT_EQ(got.rows.size(), 1u);
    EXPECT_EQ(got.rows[0][segment_col::StartTC], "06:00:00;00");
}

TEST(SegmentListOrder, NumbersCompareAsNumbersAndComeBeforeTexts) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Plain text order would put "10" before "9"; as numbers they go the other way, and a leading
    // blank does not matter. "ABC10" is not a number, so it is compared as text, where "1" comes
    // before "9".
    const Case cases[] = {
        {"9", "10", true},   {"10", "9", false}, {" 9", "10", true},   {"10", "ABC", true},
        {"ABC", "10", false}, {"ABC10", "ABC9", true}, {"AB1201", "AB1202", true}, {"1.5", "2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(GenericCellLess(c.a, c.b), c.less);
    }
    // The first cell only tells the two "B" rows apart, so the checks below can see whether the
    // sort is stable.
    std::vector<SegmentFields> rows{Row({"1", "10"}), Row({"1", "B"}), Row({"1", "9"}), Row({"2", "B"})};
    SortRowsGeneric(rows, segment_col::ID);
    EXPECT_EQ(rows[0][1], "9");
    EXPECT_EQ(rows[1][1], "10");
    EXPECT_EQ(rows[2][0], "1");   // equal IDs keep their order
    EXPECT_EQ(rows[3][0], "2");
}

}  // namespace
}  // namespace qvx
