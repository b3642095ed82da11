// The clip record: everything the station learns about one clip (an ID) of a server domain, as it
// passes from the server's replies or from a bulk clip file into the domain's clip table.
//
// A record is filled from the server's fixed-position clip information block, completed from
// single clip attributes (record date, codec recorded, user name, department, title, description,
// agency, user fields, AFD value) and then stored as a row of the domain's table. This header
// also holds the names the station shows for codecs, aspects and AFD choices, the 14-byte AFD
// attribute values, and the text form of the Windows file times that clip attributes carry.
//
// Text conventions: `ID` and `FamilyID` hold the 8 wire bytes of a ClipID8 (NUL-padded), exactly
// as the server sends them, because they go back to the server in requests and are compared
// exactly. Every other text is display text (UTF-8): block texts are read one character per byte
// in the station's code page, UTF-16LE attributes are decoded. Dates are calendar values (0: no
// date), the day of a block's date and the second of a record-date attribute.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dates.h"
#include "core/timecode.h"

namespace qvx {

struct VozavIvavId {
    std::string ID;             // ClipID8, wire bytes
    std::string ExtID;          // extended (long) ID, up to 32 characters
    int ExtIDLength = 0;        // reply path only
    std::string FamilyID;       // ClipID8 of the family (parent) clip, wire bytes
    bool OwnParent = false;     // the clip is its own family (a parent clip)
    std::string ExtFamilyID;
    TimecodeText SOM;
    TimecodeText EOM;
    uint16_t StatusWord = 0;    // kept, not interpreted
    DateValue RecordDate;
    DateValue KillDate;
    std::string Description;
    std::string Agency;
    std::string ClipType;
    int RateCode = 0;
    TimecodeText Duration;
    int BlockByte35 = 0;        // kept, not interpreted
    std::string VideoFormat;    // "4:3 " or "16:9 " and the codec name
    double IDTypeFlags = 0;
    std::string CodecRecorded;
    std::string UserName;
    std::string UF1, UF2, UF3, UF4;
    std::string Department;
    std::string Title;
    int Aspect = 0;             // 1 = 4:3, 2 = 16:9, 0 not set
    std::string AFDName;
    std::string Link;           // never filled; carried into the row
    bool Usable = false;        // bulk records only: the record may be stored
};

// Clip attribute numbers the record uses.
namespace clip_attribute {
inline constexpr int kRecordDate = 0;
inline constexpr int kCodecRecorded = 1;
inline constexpr int kUserName = 7;
inline constexpr int kDepartment = 8;
inline constexpr int kTitle = 9;
inline constexpr int kDescription = 12;
inline constexpr int kAgency = 13;
inline constexpr int kUserField1 = 14;   // .. 17 for user field 4
inline constexpr int kAfdValue = 19;
}  // namespace clip_attribute

// AFD choices 0..10: the 14-byte attribute value and the name; "" for any other number.
std::string BuildAfdCode(int choice);
std::string GetAfdName(int choice);
// The choice an AFD attribute value stands for: 0 for an empty value; else its first byte, 10
// ("Custom") when that byte is 1 and the value is not the whole value of choice 1.
int AfdChoiceOfValue(std::string_view value);

// A Windows FILETIME (100 ns ticks since 1 January 1601 UTC) as a date and time of day, first
// moved to local time when to_local is set; 1 January 1601 00:00 for a time the system cannot
// convert.
platform::LocalDateTime FileTimeToLocalSystemTime(uint64_t file_time, bool to_local);
// The 8-byte attribute value (little-endian FILETIME) as "mm/dd/yyyy hh:mm:ss" in local time;
// nullopt for a value of any other length, so that the caller keeps the date it had.
std::optional<std::string> FormatFileTimeText(std::string_view value);
// The same local time as a date value, to the second; 0 (no date) for a year past 9999, which no
// date text of the station holds.
std::optional<DateValue> FileTimeDate(std::string_view value);

// The record's date texts: the station's short date ("mm/dd/yyyy", ShortDateText), with
// " hh:mm:ss" when the time of day is kept.
std::string FormatClipDate(DateValue date, bool with_time);
// A date text read back: a short date (ParseShortDate) with an optional " h:mm[:ss]". nullopt
// when the text is not a date.
std::optional<DateValue> ParseClipDate(std::string_view text);

// What ParseClipInfo reached: the agency and type are offered to the domain's lists only when the
// parse got to its end.
struct ClipInfoParse {
    bool complete = false;
};
// Fills the block fields of a record in place from a clip information block (the reply from its
// third byte on), decoded by DecodeClipInfoBlock. A block that ends before one of its byte or
// date fields stops the parse at that field: fields before keep their new values, later ones
// their old values. Texts are read one character per byte in the station's code page, without
// the padding of their fixed fields, as the bulk file's records are (DecodeClipInfoBlock).
ClipInfoParse ParseClipInfoBlock(VozavIvavId& record, std::string_view block,
                                 VideoStandard standard);

}  // namespace qvx
