// Text helpers shared by the whole station: the conversions between the UTF-8 held in memory and
// the forms texts take in files and messages (UTF-16LE, byte codes, Windows-1252), number padding
// and network addresses as bytes.
//
// ByteCodes: a text kept in a file that holds only plain single-byte characters (settings, the
// EventBase and segment-list files) as the decimal values of its UTF-16LE bytes joined by "-":
// "A" is "65-0", "Ab" is "65-0-98-0", "é" is "233-0", "€" is "172-32". The empty text is the
// empty form. No marker is added or expected; a file that flags such fields does so itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace qvx {

// UTF-8 <-> UTF-16. Malformed UTF-8 and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-16LE as bytes (two a character, low byte first), each byte one char of the string.
std::string Utf8ToUtf16LeBytes(std::string_view text);
// The reverse; an odd last byte forms no character.
std::string Utf16LeBytesToUtf8(std::string_view bytes);

// Windows-1252 (the code page of the station's INI and text files) <-> UTF-8. A character the
// code page lacks becomes "?". The one implementation is the INI layer's.
using platform::Utf8ToWindows1252;
using platform::Windows1252ToUtf8;
// The Windows-1252 bytes of a text when the code page holds every character of it; std::nullopt
// when it does not (a Greek or Cyrillic letter, say) or the text is not valid UTF-8. Where a
// character must not silently become "?" (a text sent to a server), the caller refuses instead.
std::optional<std::string> Utf8ToWindows1252Exact(std::string_view text);

// Characters (code points) of a UTF-8 text, for the fixed character positions that timecode and
// date texts are read at; malformed bytes count as one U+FFFD character each.
std::u32string ToChars(std::string_view text);
std::string FromChars(std::u32string_view chars);
std::size_t CharCount(std::string_view text);
// Characters start..start+length-1 (1-based, as the station counts positions); past the end
// gives what there is.
std::string Mid(std::string_view text, std::size_t start, std::size_t length);

// Blanks (spaces) removed at both ends, as settings texts are trimmed.
std::string_view Trim(std::string_view text);

// ByteCodes of a text. The whole text is encoded, however long.
std::string EncodeByteCodes(std::string_view text);

// The text of a ByteCodes form: split at every "-", each part read by the number-reading rule
// (blanks around a number are allowed, a part without a number reads 0) as one byte, the bytes
// read as UTF-16LE. A part whose value is outside 0..255 is not ByteCodes: the result is then
// empty (std::nullopt), and the caller keeps what it had.
std::optional<std::string> DecodeByteCodes(std::string_view codes);

// The value in decimal, left-filled with "0" to the width; never cut ("12345" at width 3). A
// negative value keeps its sign in front of the zeros.
std::string PadNumber(long long value, int width);

// A dotted IPv4 address as the four bytes a message carries, in written order; four zero bytes
// for anything that is not four parts each reading 0..255 ("1..2.3" gives 1 0 2 3: an empty part
// reads 0).
std::array<uint8_t, 4> IpToBytes(std::string_view address);

}  // namespace qvx
