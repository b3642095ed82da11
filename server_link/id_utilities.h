// Small pure routines that shape clip IDs, server dates and typed keys for the server protocol:
// the 8-byte NUL-padded clip ID, the next ID of a numbered series, the server's 16-bit date word,
// and the key filters of ID and description fields.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// A ClipID8: exactly 8 bytes, NUL-padded. Longer text is right-trimmed of blanks first and, when
// still too long, trimmed on both sides and cut to the whole characters that fit in 8 bytes
// (CutToBytes). Only blanks count as blanks. The bytes go as they stand: text the operator reads
// (typed, from an event, a grid's shown ID) goes through PadShownID8 below.
std::string PadID8(std::string_view id);

// The text of an ID: NULs become blanks, then surrounding blanks are removed.
std::string CleanIDText(std::string_view text);
// A ClipID8 as the operator reads it: the server keeps its 8-byte IDs in Windows-1252 on every
// domain kind, so its cleaned text (CleanIDText) shows the letters those bytes stand for.
std::string ShownID8(std::string_view id8);
// The reverse: the ClipID8 of an ID as the operator reads it (a grid's shown ID, an extended ID
// standing in for the 8-byte one): its letters as the server's Windows-1252 bytes, one a
// character, then padded as PadID8 pads ("CAFÉ" is C A F C9 and four NULs; a letter the code page
// lacks is "?"). Never the UTF-8 bytes, which would name another clip. A byte that begins no UTF-8
// character is a code-page byte already and stays, so an ID made this way can pass again.
std::string PadShownID8(std::string_view shown);

struct ChannelLinkRecord;
// The loaded clip of a channel whose domain keeps 8-byte IDs as the operator knows it: by the
// long ID a pick named it by (the record's ChannelLoadAskedName) while that clip is the one loaded,
// else by its 8-byte ID (ShownID8). The server's 8-byte ID of another domain's clip is a name the
// operator sees nowhere else.
std::string ShownLoadedID8(const ChannelLinkRecord& record);

// The next ID of a series, kept within max_length characters: the whole run of digits at its end
// is counted up in its width (A12 -> A13, A109 -> A110, NEWS09 -> NEWS10, A99 -> A100); without
// one "1" is appended. Too long a result first loses the character before its number, then is cut.
// Empty when the cleaned ID is empty.
std::string IncrementID(std::string_view id, int max_length);

// The server date word, day x 2048 + month x 128 + (year - 1900), as two bytes low byte first;
// "" for a day outside 1..31, a month outside 1..12 or a year outside 1900..2027.
std::string PackServerDate(int year, int month, int day);

// The day of the month as two digits ("05", "23").
std::string FormatDayTwoDigits(int day_of_month);

// Key codes of typed characters (the key-press handlers' codes, 0..255; 8 is backspace).
// a..z become capitals when IDs are typed in capitals (setting ID_Upper_Case).
int UpperCaseIDKey(int key, bool id_upper_case);
// The key when an ID field takes it, else 0: backspace, blank, hyphen, digits, letters, underscore.
int FilterIDKey(int key);
// The key when a description field takes it, else 0: refuses control keys other than backspace,
// the double quote, the comma, [ \ ] ^, the backquote and everything above z.
int FilterDescriptionKey(int key);

}  // namespace qvx

namespace qvx {

// The ID of number `count` (1 and up) of a numbered series, from the series' previous ID: the
// cleaned ID cut to the domain's ID length (32 characters on long-ID domains, else 8 bytes, whole
// characters either way: text/text_cut.h); from the second number on the previous number's digits
// are taken off; then it is cut to make room for the new number. On an 8-byte domain the result
// is the padded ClipID8. PROMO, 1 -> PROMO1; PROMO9, 10 -> PROMO10; PROMO10, 11 -> PROMO11.
std::string BuildNumberedID(bool long_ids, std::string_view id, double count);

}  // namespace qvx
