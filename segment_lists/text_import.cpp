/*
 * Turns the bytes of an imported text file into segment rows. One route cuts cells at positions
 * given by the settings; the ZTA routes take the description and the front part of the ID from a
 * head line. Positions count the file's own bytes from 1, so cells are cut first and converted to
 * UTF-8 afterwards. The file gives either end or duration, and the other is calculated. Sorting
 * comes last, after the row limit.
 */
#include "segment_lists/text_import.h"

#include <algorithm>
#include <cmath>

#include "core/number_reading.h"
#include "core/text_utils.h"

namespace qvx {
namespace {

// The characters from position `start` (counted from 1), at most `length`; empty for a start
// before the line or past its end.
std::string_view CharsAt(std::string_view line, long start, long length) {
    // substr shortens a length that runs past the end: 11 bytes asked for at position 5 of a
    // 10-byte line give 6.
    if (start < 1 || length <= 0 || static_cast<size_t>(start) > line.size()) return {};
    const size_t from = static_cast<size_t>(start - 1);
    return line.substr(from, static_cast<size_t>(length));
}

std::string_view TrimBlanks(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

std::string Field(std::string_view line, int start, int length) {
    return Windows1252ToUtf8(TrimBlanks(CharsAt(line, start, length)));
}

// A two-character part of a time code: the number it reads; not whole or out of range reads as
// an impossible part.
int Part(std::string_view line, long pos) {
    const double v = Val(CharsAt(line, pos, 2));
    const auto whole = CInt16(v);
    // The -1 fails the range check in ParseImportTimecode, so one bad part empties the whole time
    // code.
    return whole ? *whole : -1;
}

bool StartsWithUpper(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Tests whether p is the first colon of a time code by its three separators alone: in
// "01:02:03.04", p is 3 and the others stand at 6 and 9. The digits are not checked. p must be at
// least 1, since line[p - 1] is read.
bool IsMark(std::string_view line, size_t p) {   // p counted from 1
    if (p + 6 > line.size()) return false;
    const char sep = line[p + 5];
    return line[p - 1] == ':' && line[p + 2] == ':' && (sep == '.' || sep == ':' || sep == ';');
}

std::string TimecodeAt(std::string_view line, long s) {
    std::string t(CharsAt(line, s, 11));
    if (t.size() >= 9) t[8] = ';';
    return t;
}

}  // namespace

// The lines are views into the caller's bytes, which must outlive them. Blank lines are kept,
// because the ZTA readers find their lines by number.
std::vector<std::string_view> SplitTextLines(std::string_view b) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        if (b[i] != '\r' && b[i] != '\n') continue;
        lines.push_back(b.substr(start, i - start));
        // CR LF is one break; without this step it would add an empty line and shift the
        // numbering.
        if (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < b.size()) lines.push_back(b.substr(start));
    return lines;
}

TimecodeText ParseImportTimecode(std::string_view line, int start, int format, VideoStandard standard) {
    // Offsets of hours, minutes, seconds and frames from the start byte; -1 where the format has
    // no such part.
    static constexpr int kOffsets[8][4] = {
        {0, 3, 6, 9}, {9, 6, 3, 0}, {0, 2, 4, 6}, {6, 4, 2, 0},
        {0, 3, 6, -1}, {6, 3, 0, -1}, {0, 2, 4, -1}, {4, 2, 0, -1},
    };
    // Parts start at zero, so a layout without frames gives frame 0, and a start of 0 or a format
    // outside 0..15 gives an all-zero time code rather than the empty one.
    int parts[4] = {0, 0, 0, 0};
    if (format >= 0 && format <= 15 && start != 0) {
        for (int k = 0; k < 4; ++k) {
            // Formats 8..15 reuse the layouts of 0..7: format 10 at start 5 reads hours at 5,
            // minutes at 7, seconds at 9 and frames at 11.
            const int off = kOffsets[format % 8][k];
            if (off >= 0) parts[k] = Part(line, static_cast<long>(start) + off);
        }
    }
    const int fps = FramesPerSecond(standard);
    if (parts[0] < 0 || parts[0] > 23 || parts[1] < 0 || parts[1] > 59 || parts[2] < 0 || parts[2] > 59 ||
        parts[3] < 0 || parts[3] >= fps)
        return TimecodeText(kEmptyTimecode);
    return FormatTimecode(parts[0], parts[1], parts[2], parts[3]);
}

std::pair<std::string, std::string> FindTimecodePair(std::string_view line) {
    long s1 = 0;
    size_t p = 1;
    for (; p <= line.size(); ++p)
        if (IsMark(line, p)) break;
    const bool first = p <= line.size();
    // The mark is the third character of a code, so the code starts two before it. In "00:00:30:00
    // 01:00:00:00" the marks at 3 and 15 give starts 1 and 13.
    if (first) s1 = static_cast<long>(p) - 2;
    long s2 = 0;
    // Goes on at the byte after the first code's 11, so that its own colons are not found again.
    for (long q = first ? s1 + 11 : 11; q >= 1 && static_cast<size_t>(q) <= line.size(); ++q) {
        if (IsMark(line, static_cast<size_t>(q))) {
            s2 = q - 2;
            break;
        }
    }
    // A mark at position 1 or 2 would put the start before the line. The result is both codes or
    // two empty texts, which ImportSegmentZta drops by their length.
    if (!first || s1 < 1 || s2 < 1) return {};
    return {TimecodeAt(line, s1), TimecodeAt(line, s2)};
}

bool IsZtaMultiSegmentFile(std::string_view bytes) {
    const auto lines = SplitTextLines(bytes);
    return lines.size() >= 2 && StartsWithUpper(lines[1], "CLIP TRACKER DATABASE");
}

SegmentImport ImportSegmentText(std::string_view bytes, const TextImportSettings& s, VideoStandard standard,
                                const std::string& kill_date, int max_rows, bool with_tape_fields) {
    using namespace segment_col;
    SegmentImport out;
    int counted = 0;
    for (std::string_view line : SplitTextLines(bytes)) {
        SegmentFields row;
        row[ID] = Field(line, s.ImportIDStart, s.ImportIDLength);
        if (row[ID].empty()) continue;
        // Lines without an ID do not use up the limit.
        if (++counted > max_rows) continue;
        row[Selected] = "1";
        row[Status] = "0";
        row[Description] = Field(line, s.ImportDescriptionStart, s.ImportDescriptionLength);
        row[Agency] = Field(line, s.ImportAgencyStart, s.ImportAgencyLength);
        row[Type] = Field(line, s.ImportTypeStart, s.ImportTypeLength);
        if (with_tape_fields) {
            row[Tape] = Field(line, s.ImportTapeStart, s.ImportTapeLength);
            row[StoreRoom] = Field(line, s.ImportStoreRoomStart, s.ImportStoreRoomLength);
            row[Bin] = Field(line, s.ImportBinStart, s.ImportBinLength);
        }
        row[StartTC] = ParseImportTimecode(line, s.ImportSOMStart, s.ImportSOMFormat, standard);
        const TimecodeText second = ParseImportTimecode(line, s.ImportEOMStart, s.ImportEOMFormat, standard);
        // Above 7 the second time is a duration: a start at one hour with 30 seconds ends at one
        // hour and 30 seconds. Otherwise it is the end, and the duration is end minus start.
        if (s.ImportEOMFormat > 7) {
            row[Duration] = second;
            row[EndTC] = CalcTimecode(standard, TimecodeOperand(standard, row[StartTC]),
                                      TimecodeOperand(standard, second), TimecodeOp::Add).Text();
        } else {
            row[EndTC] = second;
            row[Duration] = CalcTimecode(standard, TimecodeOperand(standard, second),
                                         TimecodeOperand(standard, row[StartTC]), TimecodeOp::Subtract).Text();
        }
        row[KillDate] = kill_date;
        // Must come before the row is moved away. This is the last ID taken in file order, which
        // sorting may place elsewhere.
        out.last_id = row[ID];
        out.rows.push_back(std::move(row));
    }
    SortRowsGeneric(out.rows, ID);
    return out;
}

SegmentImport ReadDigitizeTextRows(std::string_view bytes, const TextImportSettings& settings,
                                   VideoStandard standard, const std::string& kill_date) {
    // The limit is applied here, before the sort by time, so the rows kept are the first in the
    // file, not the earliest in time.
    SegmentImport out = ImportSegmentText(bytes, settings, standard, kill_date, kDigitizeTextImportRows, true);
    // Time codes as text sort in time order; the sort is stable over the order by ID.
    std::stable_sort(out.rows.begin(), out.rows.end(), [](const SegmentFields& a, const SegmentFields& b) {
        return a[segment_col::StartTC] < b[segment_col::StartTC];
    });
    return out;
}

namespace {

// The ZTA file's line 11, which must open with "MULTI SEG" (any case): empty for a file too short
// to hold it (nothing imported) and for a refused one (`refused` set).
std::string_view ZtaHeadLine(const std::vector<std::string_view>& lines, SegmentImport& out) {
    if (lines.size() < 11) return {};
    if (!StartsWithUpper(lines[10], "MULTI SEG")) {
        out.refused = true;
        return {};
    }
    // Cannot be empty here, so callers can stop on an empty head alone.
    return lines[10];
}

}  // namespace

SegmentImport ReadDigitizeZtaRows(std::string_view bytes, VideoStandard standard, const std::string& kill_date) {
    using namespace segment_col;
    SegmentImport out;
    const auto lines = SplitTextLines(bytes);
    const std::string_view head = ZtaHeadLine(lines, out);
    if (head.empty()) return out;
    const std::string_view parent = TrimBlanks(CharsAt(head, 13, 32));
    const std::string_view description = TrimBlanks(CharsAt(head, 48, 32));
    const std::string parent_text = Windows1252ToUtf8(parent);
    const std::string description_text = Windows1252ToUtf8(description);
    int taken = 0;
    // Index 12 is the file's 13th line; the one between it and the head line is passed over.
    for (size_t n = 12; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        const std::string id = parent_text + Windows1252ToUtf8(TrimBlanks(CharsAt(line, 8, 2)));
        // The place of the times moves with the description's length: 10 bytes give a first look
        // at position 23, and blanks are skipped from there. The length must be that of the file's
        // bytes, or an accented letter would shift it.
        long p = static_cast<long>(description.size()) + 13;
        while (p >= 1 && static_cast<size_t>(p) <= line.size() && line[static_cast<size_t>(p - 1)] == ' ') ++p;
        // The file's characters, one byte each: measured before they become the station's text,
        // in which an accented letter takes two bytes.
        const auto time_at = [&line](long from) {
            std::string t(TrimBlanks(CharsAt(line, from, 11)));
            if (t.size() >= 9) t[8] = ';';
            return t;
        };
        const std::string duration_chars = time_at(p);
        const std::string start_chars = time_at(p + 14);
        // Trimming leaves a cell that was cut short with fewer than 11 characters, so its line is
        // dropped here and does not count towards the limit.
        if (id.empty() || duration_chars.size() != 11 || start_chars.size() != 11) continue;
        const std::string duration = Windows1252ToUtf8(duration_chars);
        const std::string start = Windows1252ToUtf8(start_chars);
        if (++taken > kDigitizeZtaImportRows) continue;
        SegmentFields row;
        row[Selected] = "1";
        row[ID] = id;
        row[Description] = description_text;
        row[StartTC] = start;
        row[EndTC] = CalcTimecode(standard, TimecodeOperand(standard, start),
                                  TimecodeOperand(standard, duration), TimecodeOp::Add).Text();
        row[Duration] = duration;
        row[KillDate] = kill_date;
        row[Agency] = "ZTA";
        row[Status] = "0";
        out.rows.push_back(std::move(row));
    }
    // Compares IDs by bytes, unlike ImportSegmentZta: "10" comes before "9" here.
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const SegmentFields& a, const SegmentFields& b) { return a[ID] < b[ID]; });
    return out;
}

SegmentImport ImportSegmentZta(std::string_view bytes, VideoStandard standard, const std::string& kill_date,
                               int max_rows) {
    using namespace segment_col;
    SegmentImport out;
    const auto lines = SplitTextLines(bytes);
    const std::string_view head = ZtaHeadLine(lines, out);
    if (head.empty()) return out;
    const std::string parent = Windows1252ToUtf8(TrimBlanks(CharsAt(head, 13, 32)));
    const std::string description = Windows1252ToUtf8(TrimBlanks(CharsAt(head, 48, 32)));
    int taken = 0;
    for (size_t n = 12; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        SegmentFields row;
        row[ID] = parent + Windows1252ToUtf8(TrimBlanks(CharsAt(line, 8, 2)));
        // The times are found by their colons, not by position, so the description's length does
        // not matter. The duration stands first on the line, the start second.
        auto [duration, start] = FindTimecodePair(line);
        if (row[ID].empty() || duration.size() != 11 || start.size() != 11) continue;
        if (++taken > max_rows) continue;
        row[Selected] = "1";
        row[Description] = description;
        row[StartTC] = Windows1252ToUtf8(start);
        row[Duration] = Windows1252ToUtf8(duration);
        row[EndTC] = CalcTimecode(standard, TimecodeOperand(standard, row[StartTC]),
                                  TimecodeOperand(standard, row[Duration]), TimecodeOp::Add).Text();
        row[KillDate] = kill_date;
        row[Agency] = "ZTA";
        row[Status] = "0";
        out.rows.push_back(std::move(row));
    }
    // IDs that are whole numbers sort by value here, so "9" comes before "10".
    SortRowsGeneric(out.rows, ID);
    return out;
}

}  // namespace qvx
