// The virtual sub-clip list file (".vsc", "Virtual Subclips"): the list file of the digitizing and
// the segmenting views, interchangeable between the two.
//
// Records as a sequential write makes them: fields separated by commas, texts in double quotes
// with nothing escaped, numbers bare, one record a line ending CR LF, the station's 8-bit code
// page. The header record is the parent ID (ByteCodes), "UnIcOdE " followed by the ByteCodes of the
// parent's description, and the writer's base time-zone bias in minutes. Each row record holds the
// 13 columns of a digitize list; ID, Description, Agency, Type, Tape #, Store Room and Bin travel
// as ByteCodes. A file whose header description lacks the marker is an older plain file: every
// field is the text itself.
//
// Start and End TC are times of day: a reader whose bias differs from the file's moves them by
// the difference (forward when the file's bias is larger), wrapping around midnight.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/timecode.h"
#include "segment_lists/segment_rows.h"

namespace qvx {

inline constexpr std::string_view kVscUnicodeMarker = "UnIcOdE ";

struct VscHeader {
    std::string parent_id;
    std::string parent_description;
    long bias_minutes = 0;
};

// The file's bytes: the header, then one record for each row whose ID is not blank, in the order
// given. Cells are written as they stand (untrimmed). A segmenting list passes empty Tape #,
// Store Room and Bin, which are written as empty texts.
std::string WriteVirtualSubclipFile(const VscHeader& header, const std::vector<SegmentFields>& rows);

// Which fields a reader decodes in a byte-coded file: a segmenting view reads the first ten
// columns and decodes ID, Description, Agency and Type; a digitizing view decodes Tape #, Store
// Room and Bin as well.
enum class VscReader { Segmenting, Digitizing };

struct VscContents {
    VscHeader header;            // as the file holds it (decoded when byte-coded)
    bool byte_coded = false;
    std::vector<SegmentFields> rows;   // in file order, times moved to the reader's bias
    // A file that ends inside a record or whose header is not a header: what went wrong. The rows
    // before the damage are kept, as a reader that stopped there would have shown them.
    std::optional<std::string> error;
};

// Reads a list written at `file bias` for a station at `station_bias`. A segmenting reader leaves
// Tape #, Store Room and Bin of its rows empty.
VscContents ReadVirtualSubclipFile(std::string_view bytes, VscReader reader, long station_bias,
                                   VideoStandard standard);

// The shift a reader at `station_bias` applies to a file written at `file_bias`: minutes (0..1439)
// and direction. Equal biases give no shift.
struct BiasShift {
    int32_t minutes = 0;
    TimecodeOp op = TimecodeOp::Add;
};
BiasShift ShiftForBias(long file_bias, long station_bias);

// Sequential-record reading, as a reader of such files takes fields one after another: a quoted
// field runs to its closing quote, an unquoted one to the next comma or line end and is trimmed of
// blanks; a line end also ends a field. Blank lines between records are passed over.
std::vector<std::string> ReadSequentialFields(std::string_view bytes);

}  // namespace qvx
