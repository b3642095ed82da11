// Segment lists from outside the station: the fixed-column text file laid out by the text-import
// settings, and the ZTA Clip Tracker's multi-segment export, recognised among text files by its
// second line. Both work on the file's bytes (the station's 8-bit code page; positions count
// characters from 1) and give rows of a segment list, texts in UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/timecode.h"
#include "segment_lists/segment_rows.h"

namespace qvx {

// Rows a segmenting view takes from one text or ZTA file; a digitizing view takes up to 255 from
// a text file and 99 segments from a ZTA export.
inline constexpr int kSegmentingImportRows = 99;
inline constexpr int kDigitizeTextImportRows = 255;
inline constexpr int kDigitizeZtaImportRows = 99;

inline constexpr std::string_view kZtaNotMultiSegment =
    "The file selected is not an ZTA Multi Segment file.  Please check the file and try again.           ";
inline constexpr std::string_view kZtaFileErrorTitle = "ZTA File Error!";

// The lines of a text file: split at CR LF, CR or LF; a last line without its end counts.
std::vector<std::string_view> SplitTextLines(std::string_view bytes);

// One time code field of a text line: the parts are the numbers in two characters each at the
// format's offsets from `start` (counted from 1; formats 8..15 read as 0..7, others read nothing).
// A time code outside the day or the standard's frames gives "00:00:00;00".
TimecodeText ParseImportTimecode(std::string_view line, int start, int format, VideoStandard standard);

// The two time codes of a ZTA segment line: the first and the second text shaped hh:mm:ss, then
// ".", ":" or ";" and the frames, each with ";" before its frames. Both empty unless there are two
// and the first begins on the line.
std::pair<std::string, std::string> FindTimecodePair(std::string_view line);

// Line 2 marks a ZTA export: it begins with "CLIP TRACKER DATABASE" in any letter case.
bool IsZtaMultiSegmentFile(std::string_view bytes);

struct SegmentImport {
    std::vector<SegmentFields> rows;   // sorted by ID (a digitize text import: by Start TC)
    bool refused = false;              // a ZTA export whose line 11 is not a multi-segment line
    std::string last_id;               // the ID of the last row taken, in file order
};

// The fixed-column import: one row for each line with a non-blank ID, up to `max_rows`, each
// selected, status "0", with `kill_date`; sorted by ID. Tape #, Store Room and Bin are taken only
// when `with_tape_fields` (the digitizing view).
SegmentImport ImportSegmentText(std::string_view bytes, const TextImportSettings& settings,
                                VideoStandard standard, const std::string& kill_date, int max_rows,
                                bool with_tape_fields);

// The ZTA export, as the segmenting view reads it: the parent ID and description of line 11
// (refused when that line does not begin "MULTI SEG"), then one segment per line from line 13:
// the parent ID and the segment number, its duration and start from FindTimecodePair, agency
// "ZTA"; at most `max_rows` segments; sorted by ID.
SegmentImport ImportSegmentZta(std::string_view bytes, VideoStandard standard, const std::string& kill_date,
                               int max_rows);

// The digitizing view's text import: the fixed-column rows with Tape #, Store Room and Bin, at
// most 255, sorted by Start TC as text (equal starts keep the order by ID).
SegmentImport ReadDigitizeTextRows(std::string_view bytes, const TextImportSettings& settings,
                                   VideoStandard standard, const std::string& kill_date);

// The digitizing view's ZTA import, read by columns: the parent ID (columns 13..44) and
// description (48..79) of line 11, refused when that line does not begin "MULTI SEG"; from line 13
// one segment a line: the ID is the parent ID and the segment number of columns 8..9; from column
// (length of the description + 13), past blanks, the duration (11 characters) and, 14 columns on,
// the start (11 characters), each with ";" before its frames. A line makes a segment only with an
// ID and both times 11 characters long; at most 99; sorted by ID. A file of fewer than 11 lines
// gives no rows and no refusal.
SegmentImport ReadDigitizeZtaRows(std::string_view bytes, VideoStandard standard, const std::string& kill_date);

}  // namespace qvx
