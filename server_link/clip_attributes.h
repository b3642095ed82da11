// The clip attribute writer: after the station has created or recorded a clip it writes the
// clip's metadata onto the server. Fixed fields travel in one clip information block:
//
//   CF 44, ClipID8, field mask (1 start, 8 kill date, 16 description, 32 agency, 64 type),
//   59 bytes NUL-filled: 1-4 start time code BCD, 13-14 kill date word, 15-39 description,
//   40-54 agency, 55-59 type
//
// and, on domains with extended IDs, the numbered text attributes, one block each:
//
//   CF CC, count (text bytes + 9), ClipID8, attribute number, text
//
// preceded on Unicode domains by the text-encoding block C8 B1 00 00 00 02 00 00 00 02; the
// sender then carries the texts as UTF-16 (ConvertBlockForUnicode). The fixed fields are
// Windows-1252 bytes on every domain; the attribute texts stay display text in the blocks and
// become Windows-1252 or UTF-16 on the way out (BlockForWire).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvx {

// The marker that leaves an attribute as the server has it.
inline constexpr std::string_view kKeepAttribute = "<QVX>";

struct ClipAttributes {
    std::string id;              // ClipID8
    std::string start_timecode;  // TimecodeText, or blank
    std::string kill_date;       // short date text, or blank
    std::string description;
    std::string agency;
    std::string type;
    std::string source;          // attribute 1: channel label + "-QVX_MAN" / "-QVX_CRASH" / "-QVX_AUTO"
    std::string user;            // attribute 7
    std::string department;      // attribute 8
    std::string title;           // attribute 9
    std::string user_fields[4];  // attributes 14..17
};

struct ClipAttributeBlocks {
    std::vector<std::string> blocks;   // in the order they are to be queued
    // The kill date text was not blank but is no date the server can keep (not a date, or a
    // year outside 1900..2027): the other attributes are written without it.
    bool kill_date_refused = false;
    // Texts the server cannot store as they are: a text that travels single-byte (every text of
    // a domain without Unicode, and the fixed fields and the source attribute of any domain) with
    // a character Windows-1252 lacks. Each is left out (the server keeps what it had) and named
    // here as the field and the text, so that the operator can be told.
    struct Refused {
        std::string field;
        std::string text;
    };
    std::vector<Refused> refused;
};

// The blocks that write the attributes. extended_ids and unicode are the channel's domain flags;
// user_name is the logged-in user's name (written first as attribute 7 on extended domains).
ClipAttributeBlocks BuildClipAttributeBlocks(const ClipAttributes& attributes, bool extended_ids,
                                             bool unicode, std::string_view user_name);

// The server's time-code mode byte for a recording's time-code mode (0 Disabled, 1 Preset,
// 2 Time Of Day, 3 VITC 1, 4 VITC 2, 5 LTC); it follows C1 B7.
std::string MapTimecodeMode(int mode);

}  // namespace qvx
