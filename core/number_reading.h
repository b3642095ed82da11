// Reading numbers out of text, the one way the whole station does it: settings values, timecode
// fields, byte codes, network addresses and operator entries all go through Val(), so that a
// value means the same number wherever it is read.
//
// The rule: blanks, tabs and line feeds are ignored wherever they stand; an optional sign and the
// digits that follow, with an optional decimal point and exponent ("E" or "e"), form the number,
// or a hexadecimal number after "&H" or an octal number after "&O"; reading stops at the first
// other character; a text that does not begin with a number reads 0. "05" reads 5, "5:" reads 5,
// "1 2" reads 12, "ab" and "" read 0.
//
// Where a whole number is needed the value is rounded to the nearest whole number, halves to the
// even neighbour (2.5 gives 2, 3.5 gives 4). A whole number that does not fit its field is
// reported (an empty optional), never wrapped: the caller decides (the settings load takes the
// key's default).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvx {

// The -1/0 form of a flag, as the files and peers that store flags that way hold it (a 16-bit
// value, -1 for true and 0 for false). Flags in memory are bool: a value of this form is turned
// into bool where it is read (any value but 0 is true) and back (ToBoolean) where it is written.
using Boolean = int16_t;
inline constexpr Boolean kTrue = -1;
inline constexpr Boolean kFalse = 0;
constexpr Boolean ToBoolean(bool b) { return b ? kTrue : kFalse; }

// The number the text begins with (see above). Hexadecimal and octal values are read as plain
// non-negative numbers ("&HFFFF" is 65535). A value beyond the range of a double reads as
// plus or minus infinity.
double Val(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// Whole-number conversions with overflow reported: empty when the rounded value does not fit.
std::optional<int16_t> CInt16(double value);
std::optional<int32_t> CInt32(double value);
std::optional<uint8_t> CByte(double value);

// Val followed by the conversion: the usual way a setting or a field is read.
inline std::optional<int16_t> ValInt16(std::string_view text) { return CInt16(Val(text)); }
inline std::optional<int32_t> ValInt32(std::string_view text) { return CInt32(Val(text)); }
inline std::optional<uint8_t> ValByte(std::string_view text) { return CByte(Val(text)); }

// A number as decimal text without blanks ("5", "-3"), as numbers are written to files.
std::string NumberText(long long value);
// A decimal number with up to 15 significant digits and no trailing zeros ("12632256", "0.5",
// "1E+20"), as real values such as colours are written.
std::string NumberText(double value);
// The signed-number text form that puts a blank before a number that is not negative (" 7",
// "-3"): device section names are the device kind followed by this form ("SV 7").
std::string SignedNumberText(long long value);

}  // namespace qvx
