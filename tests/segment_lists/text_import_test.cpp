/*
 * Checks how lines of text become segment rows, from the functions that cut time codes out of one
 * line up to the importers that build whole lists. Fixed-column texts are read through a
 * TextImportSettings, while ZTA exports are recognised by IsZtaMultiSegmentFile and read by their
 * own layout. The segmenting importers are given a row limit; the digitizing ones are called
 * without one, and their last_id is checked too. Rows come back sorted, so an expectation's index
 * is a place in the sorted list, not in the file. Columns count from 1 in the settings but from 0
 * in the string edits that build lines.
 */
#include "segment_lists/text_import.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace qvx {
namespace {

using namespace segment_col;

std::string Fixture(const std::string& name) {
    // Binary mode keeps the file's own line ends, so the importers see the same bytes on every
    // platform.
    std::ifstream in(std::string(QVX_SEGMENT_FIXTURE_DIR) + "/" + name, std::ios::binary);
    // Stream buffer iterators copy blanks and line ends too, which the column positions depend on.
    // A file that does not open gives an empty text here, and the calling test's assertions have
    // to catch it.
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
    // Formats 8 to 15 repeat the layouts of 0 to 7 but mark the second time code as a duration. So
    // 8 reads column 62 as hh:mm:ss:ff and the end is computed from it; with 0 the same column
    // would be the end itself.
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
    // One impossible part clears the whole time: 10:60:00:00 gives 00:00:00;00, not hour 10 with
    // the minutes dropped. A missing part only reads as 0. The start counts from 1, so start 3
    // skips the "xx", and format 3 takes 12050010 as 12 frames, 05 seconds, 00 minutes and hour
    // 10.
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
    // The trace names the line, start and format, since a failure in the loop would otherwise not
    // tell which case broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " at " + std::to_string(c.start) + " format " + std::to_string(c.format));
        EXPECT_EQ(ParseImportTimecode(c.line, c.start, c.format, c.standard), c.want);
    }
}

// Both texts are returned or neither: a single time code gives two empty strings. The separator
// before the frames comes back as a semicolon whether the line had a colon, a point or a
// semicolon.
TEST(FindTimecodePair, FindsTheFirstTwoTimecodeShapedTexts) {
    struct Case {
        const char* line;
        const char* first;
        const char* second;
    };
    // The first colon needs two characters before it. Where it has fewer, the search gives up on
    // the line even though two whole time codes follow. Any time code after the second is ignored.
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
    // The caller picks the importer by this test, so the plain text fixture must not be taken for
    // a ZTA export.
    ASSERT_FALSE(IsZtaMultiSegmentFile(Fixture("evening.txt")));
    const SegmentImport got = ImportSegmentText(Fixture("evening.txt"), DefaultLayout(), VideoStandard::Pal,
                                                "02/15/27", kSegmentingImportRows, false);
    EXPECT_FALSE(got.refused);
    // The order is that of texts, not numbers: EVE10 comes before EVE9 because the character 1
    // sorts before 9.
    ASSERT_EQ(got.rows.size(), 3u);   // the heading, the empty line and the line without an ID give none
    // Sorted by ID: EVE10, EVE11, EVE9 as texts.
    EXPECT_EQ(got.rows[0][ID], "EVE10");
    EXPECT_EQ(got.rows[0][Description], "Weather");
    EXPECT_EQ(got.rows[0][StartTC], "18:10:00;00");
    EXPECT_EQ(got.rows[0][Duration], "00:00:45;00");
    // The end is not in the file; it is the start plus the duration, 18:10:00 and 45 seconds.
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
        // Index 19 is column 20, where DefaultLayout looks for the ID.
        line.replace(19, id.size(), id);
        many += line + "\r\n";
        many += "\r\n";   // blank lines do not count
    }
    // The limit is the caller's: the same 150 IDs give 99 rows under the segmenting limit and all
    // 150 under 255.
    EXPECT_EQ(ImportSegmentText(many, s, VideoStandard::Pal, "k", kSegmentingImportRows, false).rows.size(), 99u);
    EXPECT_EQ(ImportSegmentText(many, s, VideoStandard::Pal, "k", 255, false).rows.size(), 150u);
    // A start of 0 means the field is not imported. Without an ID no line makes a row, so the list
    // is empty.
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
    // The end is kept as read, 09:00, although it lies before the 10:00 start. The duration
    // becomes zero instead of wrapping past midnight to 23 hours.
    EXPECT_EQ(got.rows[0][EndTC], "09:00:00;00");
    EXPECT_EQ(got.rows[0][Duration], "00:00:00;00");
}

// The last argument decides, not the settings: both calls name the tape's columns 1 to 4, but only
// the one passing true fills the field.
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

// An ID is the export's parent ID joined with the segment number. The end is computed as in the
// text import: 10:00:00 plus 30 seconds gives 10:00:30.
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
    // A refusal is reported by its flag and leaves no rows, so a caller can tell it from a file
    // that merely holds no segments.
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
        // The remainder keeps the number at two digits, which with the terminator fill num
        // exactly; 100 would be cut to "10". Numbers would repeat from the 101st line on, but the
        // limit of 99 is reached first.
        std::snprintf(num, sizeof num, "%02d", i % 100);
        big += std::string("SEG    ") + num + "  00:00:01:00   10:00:00:00\r\n";
    }
    EXPECT_EQ(ImportSegmentZta(big, VideoStandard::Pal, "k", kSegmentingImportRows).rows.size(), 99u);
}

// A segment number of one digit, with its blank before or after, joins the parent ID without the
// blank, in the segmenting view's import as in the digitizing view's.
TEST(SegmentZtaImport, TrimsTheSegmentNumberBeforeJoiningIt) {
    std::string file = "x\r\nCLIP TRACKER DATABASE\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nMULTI SEG   zta\r\n--\r\n";
    // Each number takes two columns, so the blank in " 1" or "2 " keeps the time codes in place.
    // All starts are equal, and the expected order is by ID as text: zta03, zta1, zta2, though 03
    // comes last in the file.
    for (const char* num : {" 1", "2 ", "03"}) file += std::string("SEG    ") + num + "   00:00:01:00   10:00:00:00\r\n";
    const SegmentImport segmenting = ImportSegmentZta(file, VideoStandard::Pal, "k", kSegmentingImportRows);
    const SegmentImport digitizing = ReadDigitizeZtaRows(file, VideoStandard::Pal, "k");
    for (const SegmentImport* got : {&segmenting, &digitizing}) {
        ASSERT_EQ(got->rows.size(), 3u);
        EXPECT_EQ(got->rows[0][ID], "zta03");
        EXPECT_EQ(got->rows[1][ID], "zta1");
        EXPECT_EQ(got->rows[2][ID], "zta2");
    }
}


// Every layout of the import's time-code fields, as the settings dialog names them, at both
// frame rates: the parts' offsets from the start column, hours, minutes, seconds, frames (-1: the
// layout has no frames).
TEST(ParseImportTimecode, SixteenLayoutsAtBothFrameRates) {
    struct Layout {
        int hours, minutes, seconds, frames;
    };
    // Indexed by format % 8, as formats 8 to 15 place their parts like 0 to 7. The even entries
    // run from hours to frames, the odd ones backwards; those with steps of 3 leave room for
    // separators, those with steps of 2 have none.
    const Layout layouts[8] = {
        {0, 3, 6, 9}, {9, 6, 3, 0}, {0, 2, 4, 6}, {6, 4, 2, 0}, {0, 3, 6, -1}, {6, 3, 0, -1}, {0, 2, 4, -1}, {4, 2, 0, -1},
    };
    const auto line_for = [&](int format, int frames) {
        const Layout& l = layouts[format % 8];
        // Positions no part fills stay colons. Format 0 with frame 24 gives 13:24:57:24, format 1
        // gives 24:57:24:13, and format 2 gives 13245724 followed by three colons.
        std::string field(11, ':');
        const auto put = [&](int offset, int value) {
            if (offset < 0) return;
            // Two digits are written by hand, so a value must lie between 0 and 99.
            field[static_cast<size_t>(offset)] = static_cast<char>('0' + value / 10);
            field[static_cast<size_t>(offset) + 1] = static_cast<char>('0' + value % 10);
        };
        put(l.hours, 13);
        put(l.minutes, 24);
        put(l.seconds, 57);
        put(l.frames, frames);
        return "ID...." + field + "....";   // the field starts at column 7
    };
    for (int format = 0; format <= 15; ++format) {
        const bool has_frames = layouts[format % 8].frames >= 0;
        for (VideoStandard standard : {VideoStandard::Pal, VideoStandard::Ntsc}) {
            SCOPED_TRACE("format " + std::to_string(format) + (standard == VideoStandard::Pal ? " at 25" : " at 30"));
            EXPECT_EQ(ParseImportTimecode(line_for(format, 24), 7, format, standard),
                      has_frames ? "13:24:57;24" : "13:24:57;00");
            // Frame 29 exists only at 30 frames a second.
            const std::string at29 = ParseImportTimecode(line_for(format, 29), 7, format, standard);
            // A layout without frames never reads the 29, so it gives the same time at both rates.
            // With frames, 29 is past the last frame at 25 a second and clears the whole time.
            if (!has_frames) EXPECT_EQ(at29, "13:24:57;00");
            else EXPECT_EQ(at29, standard == VideoStandard::Pal ? "00:00:00;00" : "13:24:57;29");
            // The start column one to the right reads other characters: never the same time.
            EXPECT_NE(ParseImportTimecode(line_for(format, 24), 8, format, standard), has_frames ? "13:24:57;24" : "13:24:57;00");
        }
    }
}

// The default layout's lines: the ID at 20, the description at 34, the duration at 62, the start at
// 90, as hh:mm:ss:ff.
std::string DefaultLine(const std::string& id, const std::string& description, const std::string& duration,
                        const std::string& start) {
    // Each replace swaps as many characters as it writes, so the line stays 100 long and later
    // columns do not move. An eleven-character start fills indexes 89 to 99, right to the end. A
    // description over 28 characters would be overwritten by the duration.
    std::string line(100, ' ');
    line.replace(19, id.size(), id);
    line.replace(33, description.size(), description);
    line.replace(61, duration.size(), duration);
    line.replace(89, start.size(), start);
    return line;
}

TEST(DigitizeTextImport, TakesTwoHundredFiftyFiveRowsInStartOrder) {
    std::string file;
    // 300 lines with IDs, the starts running backwards, and lines without an ID between them.
    for (int i = 0; i < 300; ++i) {
        char id[8], start[12];
        std::snprintf(id, sizeof id, "T%03d", i);
        std::snprintf(start, sizeof start, "%02d:%02d:00:00", 20 - i / 60, 59 - i % 60);
        file += DefaultLine(id, "Part", "00:00:30:00", start) + "\r\n";
        if (i % 50 == 0) file += "\r\n" + DefaultLine("", "no ID", "00:00:30:00", "01:00:00:00") + "\r\n";
    }
    const SegmentImport got = ReadDigitizeTextRows(file, DefaultLayout(), VideoStandard::Pal, "02/28/27");
    ASSERT_EQ(got.rows.size(), 255u) << "lines without an ID are not counted";
    EXPECT_EQ(got.last_id, "T254") << "the last row taken, in file order";
    // Shows that the limit is applied before the sort. Were all 300 lines sorted first, T299 with
    // its start of 16:00 would lead the list.
    EXPECT_EQ(got.rows.front()[ID], "T254") << "the earliest start first";
    EXPECT_EQ(got.rows.front()[StartTC], "16:45:00;00");
    EXPECT_EQ(got.rows.back()[ID], "T000");
    EXPECT_EQ(got.rows.back()[EndTC], "20:59:30;00");
    // Comparing as text gives the order in time, because every part is padded to two digits.
    for (size_t i = 1; i < got.rows.size(); ++i) EXPECT_LT(got.rows[i - 1][StartTC], got.rows[i][StartTC]);
    const SegmentFields& r = got.rows.back();
    EXPECT_EQ(r[Selected], "1");
    EXPECT_EQ(r[Duration], "00:00:30;00");
    EXPECT_EQ(r[KillDate], "02/28/27");
    EXPECT_EQ(r[Status], "0");
}

TEST(DigitizeTextImport, TheSecondTimecodeAsEndAndTheTapeFields) {
    TextImportSettings s = DefaultLayout();
    s.ImportEOMFormat = 0;   // the second time code is the end
    s.ImportTapeStart = 1;
    s.ImportTapeLength = 6;
    s.ImportStoreRoomStart = 8;
    s.ImportStoreRoomLength = 4;
    s.ImportBinStart = 12;
    s.ImportBinLength = 3;
    std::string a = DefaultLine("LATE", "Ends first", "09:00:00:00", "10:00:00:00");
    // Fourteen characters replace fourteen, so the ID stays at column 20. The store room field
    // covers columns 8 to 11, "R12 " with its blank, and is expected without it.
    a.replace(0, 14, "T-0007 R12 B07");
    const std::string b = DefaultLine("EARLY", "Fine", "08:00:10:00", "08:00:00:00");
    // The second line has no line end after it and must still be read.
    const SegmentImport got = ReadDigitizeTextRows(a + "\r\n" + b, s, VideoStandard::Pal, "k");
    ASSERT_EQ(got.rows.size(), 2u);
    EXPECT_EQ(got.rows[0][ID], "EARLY");
    EXPECT_EQ(got.rows[0][Duration], "00:00:10;00");
    EXPECT_EQ(got.rows[1][ID], "LATE");
    EXPECT_EQ(got.rows[1][Duration], "00:00:00;00") << "an end before the start";
    EXPECT_EQ(got.rows[1][Tape], "T-0007");
    EXPECT_EQ(got.rows[1][StoreRoom], "R12");
    EXPECT_EQ(got.rows[1][Bin], "B07");
    // EARLY is first in the sorted rows but last in the file, so last_id cannot be taken from the
    // end of the list.
    EXPECT_EQ(got.last_id, "EARLY");
}

// The digitizing reader has to agree with the segmenting one on joined IDs and computed ends, but
// a segment whose number is blank still makes a row, under the parent ID alone.
TEST(DigitizeZtaImport, ReadsTheExportByItsColumns) {
    const std::string file = Fixture("digitize_zta.txt");
    ASSERT_TRUE(IsZtaMultiSegmentFile(file)) << "the identifying line in lower case";
    const SegmentImport got = ReadDigitizeZtaRows(file, VideoStandard::Pal, "03/01/27");
    EXPECT_FALSE(got.refused);
    ASSERT_EQ(got.rows.size(), 3u) << "the line without time codes makes no segment";
    EXPECT_EQ(got.rows[0][ID], "AB12") << "a blank segment number leaves the parent ID";
    EXPECT_EQ(got.rows[1][ID], "AB1201");
    EXPECT_EQ(got.rows[2][ID], "AB1202");
    const SegmentFields& r = got.rows[1];
    EXPECT_EQ(r[Selected], "1");
    EXPECT_EQ(r[Description], "Evening news");
    EXPECT_EQ(r[StartTC], "10:00:00;00");
    EXPECT_EQ(r[Duration], "00:00:30;00");
    EXPECT_EQ(r[EndTC], "10:00:30;00");
    EXPECT_EQ(r[KillDate], "03/01/27");
    EXPECT_EQ(r[Agency], "ZTA");
    EXPECT_EQ(r[Type], "");
    EXPECT_EQ(r[Status], "0");
    EXPECT_EQ(r[Tape], "");
    EXPECT_EQ(got.rows[2][EndTC], "10:01:30;00");
    EXPECT_EQ(got.last_id, "") << "a ZTA import proposes no next ID";
}

TEST(DigitizeZtaImport, NinetyNineOfOneHundredTwentyAndTheRefusals) {
    std::string big = "x\r\nCLIP TRACKER DATABASE\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nMULTI SEG   P\r\n--\r\n";
    // No description: the duration is looked for from column 13.
    for (int i = 0; i < 120; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "SEG    %02d   00:00:01:00   10:%02d:%02d:00\r\n", i % 100, i / 60, i % 60);
        big += line;
    }
    const SegmentImport got = ReadDigitizeZtaRows(big, VideoStandard::Ntsc, "k");
    // The ZTA limit stays at 99 in the digitizing view, although its text import takes 255 rows.
    ASSERT_EQ(got.rows.size(), 99u);
    EXPECT_EQ(got.rows.front()[ID], "P00");
    EXPECT_EQ(got.rows.back()[ID], "P98");
    EXPECT_EQ(got.rows.back()[StartTC], "10:01:38;00");

    const SegmentImport refused = ReadDigitizeZtaRows(Fixture("zta_single.txt"), VideoStandard::Pal, "k");
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.rows.empty());
    const SegmentImport shortfile = ReadDigitizeZtaRows("a\r\nCLIP TRACKER DATABASE\r\n", VideoStandard::Pal, "k");
    EXPECT_FALSE(shortfile.refused);
    EXPECT_TRUE(shortfile.rows.empty());
}

}  // namespace
}  // namespace qvx
