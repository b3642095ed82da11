// The station's own text forms in files and messages: byte codes, padded numbers and network
// addresses as bytes. The conversions they build on (UTF-8, UTF-16LE, Windows-1252, characters and
// positions) are the text module's (text/utf8.h, text/code_page.h), included here for the many
// files that use both.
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

#include "text/code_page.h"
#include "text/utf8.h"

namespace qvx {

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
