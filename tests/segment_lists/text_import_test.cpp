#include "segment_lists/text_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace qvx {
namespace {

using namespace segment_col;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(QVX_SEGMENT_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The layout a new station starts with: ID at 20 (8), description at 34 (25), the duration at 62
// and the start at 90, both hh:mm:ss:ff.
TextImportSettings DefaultLayout() {
    TextImportSettings s;
    s.ImportIDStart = 20;
    s.ImportIDLength = 8;
    s.ImportDescriptionStart = 34;
    s.ImportDescriptionLength = 25;
    s.ImportSOMStart = 90;
    s.ImportSOMFormat = 0;
    s.ImportEOMStart = 62;
    s.ImportEOMFormat = 8;
    s.ImportAgencyLength = 15;
    s.ImportTypeLength = 5;
    return s;
}

TEST(ParseImportTimecode, ReadsEachFormatAndRefusesImpossibleTimes) {
    struct Case {
        const char* line;
        int start, format;
        VideoStandard standard;
        const char* want;
    };
    const Case cases[] = {
        {"10:00:05:12", 1, 0, VideoStandard::Pal, "10:00:05;12"},
        {"xx12:05:00:10", 3, 1, VideoStandard::Pal, "10:00:05;12"},   // frames, seconds, minutes, hours
        {"10000512", 1, 2, VideoStandard::Pal, "10:00:05;12"},
        {"12050010", 1, 3, VideoStandard::Pal, "10:00:05;12"},
        {"10:00:05", 1, 4, VideoStandard::Pal, "10:00:05;00"},
        {"05:00:10", 1, 5, VideoStandard::Pal, "10:00:05;00"},
        {"100005", 1, 6, VideoStandard::Pal, "10:00:05;00"},
        {"050010", 1, 7, VideoStandard::Pal, "10:00:05;00"},
        {"10:00:05:12", 1, 8, VideoStandard::Pal, "10:00:05;12"},    // a duration reads as format 0
        {"050010", 1, 15, VideoStandard::Pal, "10:00:05;00"},
        {"10:00:05:12", 1, 16, VideoStandard::Pal, "00:00:00;00"},   // no such format: all parts 0
        {"10:00:05:12", 0, 0, VideoStandard::Pal, "00:00:00;00"},    // field not imported
        {"10:00:05:25", 1, 0, VideoStandard::Pal, "00:00:00;00"},    // frame 25 at 25 a second
        {"10:00:05:25", 1, 0, VideoStandard::Ntsc, "10:00:05;25"},
        {"10:00:05:30", 1, 0, VideoStandard::Ntsc, "00:00:00;00"},
        {"24:00:00:00", 1, 0, VideoStandard::Ntsc, "00:00:00;00"},
        {"10:60:00:00", 1, 0, VideoStandard::Ntsc, "00:00:00;00"},
        {"-1:00:00:00", 1, 0, VideoStandard::Ntsc, "00:00:00;00"},
        {"10:00", 1, 0, VideoStandard::Ntsc, "10:00:00;00"},          // parts past the line read 0
        {"short", 40, 0, VideoStandard::Ntsc, "00:00:00;00"},
        {"10:00:05:12", -3, 0, VideoStandard::Ntsc, "00:00:00;00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " at " + std::to_string(c.start) + " format " + std::to_string(c.format));
        EXPECT_EQ(ParseImportTimecode(c.line, c.start, c.format, c.standard), c.want);
    }
}

TEST(FindTimecodePair, FindsTheFirstTwoTimecodeShapedTexts) {
    struct Case {
        const char* line;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"SEG    01  00:00:30:00   10:00:00.00", "00:00:30;00", "10:00:00;00"},
        {"x00:00:30:00 10:00:00;00 11:00:00:00", "00:00:30;00", "10:00:00;00"},
        {"SEG    01  00:00:30:00", "", ""},                        // one only
        {"0:00:30:00 10:00:00.00 11:00:00.00", "", ""},            // first mark at position 2
        {":00:30:00 10:00:00.00 11:00:00.00", "", ""},             // first mark at position 1
        {"", "", ""},
        {"no times at all", "", ""},
        {"a 00:00:30:00 10:00:00.0", "00:00:30;00", "10:00:00;0"},   // the second cut by the line's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto [first, second] = FindTimecodePair(c.line);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(SegmentTextImport, TakesTheFixedColumnsOfEachLineWithAnID) {
    ASSERT_FALSE(IsZtaMultiSegmentFile(Fixture("evening.txt")));
    const SegmentImport got = ImportSegmentText(Fixture("evening.txt"), DefaultLayout(), VideoStandard::Pal,
                                                "02/15/27", kSegmentingImportRows, false);
    EXPECT_FALSE(got.refused);
    ASSERT_EQ(got.rows.size(), 3u);   // the heading, the empty line and the line without an ID give none
    // Sorted by ID: EVE10, EVE11, EVE9 as texts.
    EXPECT_EQ(got.rows[0][ID], "EVE10");
    EXPECT_EQ(got.rows[0][Description], "Weather");
    EXPECT_EQ(got.rows[0][StartTC], "18:10:00;00");
    EXPECT_EQ(got.rows[0][Duration], "00:00:45;00");
    EXPECT_EQ(got.rows[0][EndTC], "18:10:45;00");
    EXPECT_EQ(got.rows[0][KillDate], "02/15/27");
    EXPECT_EQ(got.rows[0][Selected], "1");
    EXPECT_EQ(got.rows[0][Status], "0");
    EXPECT_EQ(got.rows[1][ID], "EVE11");
    EXPECT_EQ(got.rows[1][StartTC], "00:00:00;00");   // hour 25: the row still comes
    EXPECT_EQ(got.rows[2][ID], "EVE9");
}

TEST(SegmentTextImport, LimitsCountAndTheSecondTimecodeAsEnd) {
    TextImportSettings s = DefaultLayout();
    std::string many;
    for (int i = 0; i < 150; ++i) {
        std::string line(100, ' ');
        const std::string id = "ID" + std::to_string(i);
        line.replace(19, id.size(), id);
        many += line + "\r\n";
        many += "\r\n";   // blank lines do not count
    }
    EXPECT_EQ(ImportSegmentText(many, s, VideoStandard::Pal, "k", kSegmentingImportRows, false).rows.size(), 99u);
    EXPECT_EQ(ImportSegmentText(many, s, VideoStandard::Pal, "k", 255, false).rows.size(), 150u);
    s.ImportIDStart = 0;
    EXPECT_TRUE(ImportSegmentText(many, s, VideoStandard::Pal, "k", kSegmentingImportRows, false).rows.empty());

    // The second time code as the end: an end before the start gives no duration.
    TextImportSettings e = DefaultLayout();
    e.ImportEOMFormat = 0;
    std::string line(100, ' ');
    line.replace(19, 4, "ABC1");
    line.replace(61, 11, "09:00:00:00");
    line.replace(89, 11, "10:00:00:00");
    const SegmentImport got = ImportSegmentText(line, e, VideoStandard::Pal, "k", kSegmentingImportRows, false);
    ASSERT_EQ(got.rows.size(), 1u);
    EXPECT_EQ(got.rows[0][EndTC], "09:00:00;00");
    EXPECT_EQ(got.rows[0][Duration], "00:00:00;00");
}

TEST(SegmentTextImport, TapeFieldsOnlyForTheDigitizingView) {
    TextImportSettings s = DefaultLayout();
    s.ImportTapeStart = 1;
    s.ImportTapeLength = 4;
    std::string line(100, ' ');
    line.replace(0, 4, "T007");
    line.replace(19, 4, "ABC1");
    EXPECT_EQ(ImportSegmentText(line, s, VideoStandard::Pal, "k", 99, false).rows.at(0)[Tape], "");
    EXPECT_EQ(ImportSegmentText(line, s, VideoStandard::Pal, "k", 255, true).rows.at(0)[Tape], "T007");
}

TEST(SegmentZtaImport, ReadsTheMultiSegmentExport) {
    const std::string file = Fixture("zta_export.txt");
    ASSERT_TRUE(IsZtaMultiSegmentFile(file));   // "Clip Tracker Database" in any letter case
    const SegmentImport got = ImportSegmentZta(file, VideoStandard::Pal, "03/01/27", kSegmentingImportRows);
    EXPECT_FALSE(got.refused);
    ASSERT_EQ(got.rows.size(), 2u);   // the line without two time codes is passed over
    EXPECT_EQ(got.rows[0][ID], "AB1201");
    EXPECT_EQ(got.rows[0][Duration], "00:00:30;00");
    EXPECT_EQ(got.rows[0][StartTC], "10:00:00;00");
    EXPECT_EQ(got.rows[0][EndTC], "10:00:30;00");
    EXPECT_EQ(got.rows[0][Description], "Evening news");
    EXPECT_EQ(got.rows[0][Agency], "ZTA");
    EXPECT_EQ(got.rows[0][Type], "");
    EXPECT_EQ(got.rows[0][KillDate], "03/01/27");
    EXPECT_EQ(got.rows[1][ID], "AB1202");
    EXPECT_EQ(got.rows[1][EndTC], "10:01:30;00");
}

TEST(SegmentZtaImport, RefusesLineElevenAndStopsAtNinetyNine) {
    const SegmentImport single = ImportSegmentZta(Fixture("zta_single.txt"), VideoStandard::Pal, "k", 99);
    EXPECT_TRUE(single.refused);
    EXPECT_TRUE(single.rows.empty());

    // Fewer than 11 lines: an empty list and no refusal.
    const SegmentImport shortfile = ImportSegmentZta("a\r\nCLIP TRACKER DATABASE\r\n", VideoStandard::Pal, "k", 99);
    EXPECT_FALSE(shortfile.refused);
    EXPECT_TRUE(shortfile.rows.empty());

    std::string big = "x\r\nCLIP TRACKER DATABASE\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nMULTI SEG   P\r\n--\r\n";
    for (int i = 0; i < 120; ++i) {
        char num[3];
        std::snprintf(num, sizeof num, "%02d", i % 100);
        big += std::string("SEG    ") + num + "  00:00:01:00   10:00:00:00\r\n";
    }
    EXPECT_EQ(ImportSegmentZta(big, VideoStandard::Pal, "k", kSegmentingImportRows).rows.size(), 99u);
}

}  // namespace
}  // namespace qvx
