/*
 * Turns a segment list into the comma-separated bytes of a list file and back. Reading goes in two
 * passes: ReadSequentialFields cuts the bytes into one flat run of fields, forgetting where lines
 * ended, and ReadVirtualSubclipFile takes the first three as the header and counts off the rest in
 * groups of kSegmentFieldCount. The header's second field decides whether coded columns are
 * decoded; its third, set against the station's bias, decides how far the rows' times move. Writer
 * and reader share ByteCodedColumn, so a change there alters both what is written and what is
 * understood.
 */
#include "segment_lists/vsc_file.h"

#include <cstdint>

#include "core/dates.h"
#include "core/number_reading.h"
#include "core/text_utils.h"

namespace qvx {
namespace {

constexpr long kMinutesPerDay = 24 * 60;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The fields a list file carries as ByteCodes, by column.
bool ByteCodedColumn(int col, VscReader reader) {
    // The writer asks as Digitizing, so the three tape columns are coded in the file whichever
    // view saved it.
    switch (col) {
        case segment_col::ID:
        case segment_col::Description:
        case segment_col::Agency:
        case segment_col::Type: return true;
        case segment_col::Tape:
        case segment_col::StoreRoom:
        case segment_col::Bin: return reader == VscReader::Digitizing;
        default: return false;
    }
}

// A bare whole number as a sequential write leaves it: an optional sign, then digits.
bool WholeNumberText(std::string_view t) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    // An empty text and a lone sign both end here, with i already at the end. The length bound
    // counts the sign; the value's range is left to the caller.
    if (i == t.size() || t.size() > 12) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

bool BlankText(std::string_view t) { return t.find_first_not_of(' ') == std::string_view::npos; }

std::string Quoted(std::string_view utf8) { return "\"" + Utf8ToWindows1252(utf8) + "\""; }

// The bytes of a ByteCodes field whose parts are all plain decimal numbers 0..255, as the station
// writes them; nothing for any other form (the general reader then decides).
std::optional<std::string> PlainByteCodes(std::string_view codes) {
    std::string bytes;
    bytes.reserve(codes.size() / 3 + 1);
    int value = 0, digits = 0;
    for (size_t i = 0; i <= codes.size(); ++i) {
        // A '-' is supplied past the last character, so the last number is closed by the same
        // branch as the others: "72-0-105-0" gives the bytes 72, 0, 105, 0, which are "Hi" in
        // UTF-16LE. A text that is empty or already ends in '-' meets the supplied one with no
        // digits pending and gives nothing.
        const char c = i < codes.size() ? codes[i] : '-';
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            // Three digits at most keep value below 1000, so it cannot overflow; 256..999 are
            // turned away at the separator.
            if (++digits > 3) return std::nullopt;
        } else if (c == '-' && digits > 0 && value <= 255) {
            bytes += static_cast<char>(value);
            value = digits = 0;
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

// A field of a byte-coded file: its text, or the field as it stands when it is not ByteCodes.
std::string DecodeField(const std::string& raw) {
    if (raw.empty()) return {};
    if (auto bytes = PlainByteCodes(raw)) return Utf16LeBytesToUtf8(*bytes);
    if (auto text = DecodeByteCodes(raw)) return *text;
    return Windows1252ToUtf8(raw);
}

}  // namespace

std::string WriteVirtualSubclipFile(const VscHeader& header, const std::vector<SegmentFields>& rows) {
    std::string out;
    out += Quoted(EncodeByteCodes(header.parent_id));
    out += ',';
    // The marker stands inside the quotes, ahead of the codes, because the reader looks for it at
    // the very start of the second field.
    out += Quoted(std::string(kVscUnicodeMarker) + EncodeByteCodes(header.parent_description));
    out += ',';
    out += NumberText(static_cast<long long>(header.bias_minutes));
    out += "\r\n";
    for (const SegmentFields& row : rows) {
        if (BlankText(row[segment_col::ID])) continue;
        for (int col = 0; col < kSegmentFieldCount; ++col) {
            if (col > 0) out += ',';
            out += Quoted(ByteCodedColumn(col, VscReader::Digitizing) ? EncodeByteCodes(row[col]) : row[col]);
        }
        out += "\r\n";
    }
    return out;
}

// Each turn takes one field and then its separator. After a comma the next field is kept even when
// empty; after a line end, further blanks and line ends are passed over. The line "A",,5 therefore
// gives three fields: A, an empty one and 5.
std::vector<std::string> ReadSequentialFields(std::string_view b) {
    std::vector<std::string> fields;
    size_t i = 0;
    bool record_start = true;   // at the file's start or just after a line end
    while (true) {
        if (record_start) {
            while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || IsLineEnd(b[i]) || b[i] == '\x1a')) ++i;
            if (i >= b.size()) break;
        } else {
            while (i < b.size() && (b[i] == ' ' || b[i] == '\t')) ++i;
        }
        std::string field;
        if (i < b.size() && b[i] == '"') {
            // Commas and line ends inside the quotes belong to the text. A quote that is never
            // closed takes everything to the end of the bytes.
            const size_t close = b.find('"', i + 1);
            const size_t end = close == std::string_view::npos ? b.size() : close;
            field.assign(b.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? b.size() : close + 1;
            while (i < b.size() && b[i] != ',' && !IsLineEnd(b[i])) ++i;   // anything after the quote
        } else {
            const size_t start = i;
            while (i < b.size() && b[i] != ',' && !IsLineEnd(b[i])) ++i;
            std::string_view f = b.substr(start, i - start);
            while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.remove_suffix(1);
            field.assign(f);
        }
        fields.push_back(std::move(field));
        if (i >= b.size()) break;
        if (b[i] == ',') {
            ++i;
            record_start = false;
        } else {
            if (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
            ++i;
            record_start = true;
        }
    }
    return fields;
}

BiasShift ShiftForBias(long file_bias, long station_bias) {
    // Worked in 64 bits: the file's bias comes from outside. A difference of a day or more moves a
    // time of day as its remainder does.
    const int64_t diff = static_cast<int64_t>(file_bias) - static_cast<int64_t>(station_bias);
    BiasShift s;
    // The remainder is taken of the absolute difference, so minutes stay in 0..1439 and op alone
    // carries the direction. A file at 300 read at 360 gives 60 and Subtract; a difference of 1500
    // gives 60 and Add.
    const int64_t magnitude = (diff < 0 ? -diff : diff) % kMinutesPerDay;
    s.minutes = static_cast<int32_t>(magnitude);
    s.op = diff < 0 ? TimecodeOp::Subtract : TimecodeOp::Add;
    return s;
}

VscContents ReadVirtualSubclipFile(std::string_view bytes, VscReader reader, long station_bias,
                                   VideoStandard standard) {
    VscContents c;
    const std::vector<std::string> f = ReadSequentialFields(bytes);
    if (f.size() < 3) {
        c.error = "The file ends before its header record.";
        return c;
    }
    const double bias = Val(f[2]);
    // The bounds are tested on the double, before the cast to long further down, so a number too
    // large for 32 bits is refused and not converted.
    if (!WholeNumberText(f[2]) || !(bias >= -2147483648.0 && bias <= 2147483647.0)) {
        c.error = "The header's time-zone bias is not a whole number.";
        return c;
    }
    const std::string& desc = f[1];
    c.byte_coded = desc.compare(0, kVscUnicodeMarker.size(), kVscUnicodeMarker) == 0;
    if (c.byte_coded) {
        c.header.parent_id = DecodeField(f[0]);
        c.header.parent_description = DecodeField(desc.substr(kVscUnicodeMarker.size()));
    } else {
        c.header.parent_id = Windows1252ToUtf8(f[0]);
        c.header.parent_description = Windows1252ToUtf8(desc);
    }
    c.header.bias_minutes = static_cast<long>(bias);
    const BiasShift shift = ShiftForBias(c.header.bias_minutes, station_bias);

    // Only whole records become rows. With 13 columns, 33 fields are the header, two rows and four
    // fields over: the two rows are kept and the leftover sets the error at the end.
    const size_t records = (f.size() - 3) / kSegmentFieldCount;
    c.rows.reserve(records);
    for (size_t r = 0; r < records; ++r) {
        SegmentFields row;
        for (int col = 0; col < kSegmentFieldCount; ++col) {
            const std::string& raw = f[3 + r * kSegmentFieldCount + col];
            // The skipped columns still count in the index above, so the next row starts at its
            // own first field.
            if (reader == VscReader::Segmenting && col >= segment_col::Tape) continue;
            row[col] = c.byte_coded && ByteCodedColumn(col, reader) ? DecodeField(raw) : Windows1252ToUtf8(raw);
        }
        // With no shift the time texts stay exactly as the file has them.
        if (shift.minutes != 0) {
            row[segment_col::StartTC] = ShiftTimecodeMinutes(standard, row[segment_col::StartTC], shift.minutes, shift.op);
            row[segment_col::EndTC] = ShiftTimecodeMinutes(standard, row[segment_col::EndTC], shift.minutes, shift.op);
        }
        c.rows.push_back(std::move(row));
    }
    if ((f.size() - 3) % kSegmentFieldCount != 0) c.error = "The file ends inside a row record.";
    return c;
}

}  // namespace qvx
