// UTF-8, the form every display text takes in memory, and the forms it is turned into: UTF-16
// (the texts of a Unicode domain's servers, the byte codes of the station's files) and characters
// (the fixed character positions that timecode and date texts are read at). One decoder and one
// encoder for the whole code base: the INI layer, the text boxes of the forms model, the reply
// folding and the clip catalogue's orders all read UTF-8 here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qvx {

// Decodes the character at text[i] and moves i past it. Malformed input (a stray continuation
// byte, a cut sequence, an overlong form, a surrogate, a value above U+10FFFF) gives nothing and
// moves i on by one byte, so the caller decides what a bad byte stands for.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& i);
// As NextUtf8, with a malformed byte read as U+FFFD: the rule of every text operation below.
inline char32_t NextChar(std::string_view text, std::size_t& i) {
    return NextUtf8(text, i).value_or(U'\uFFFD');
}

// Appends c as UTF-8 (c must be a valid code point).
void AppendUtf8(std::string& out, char32_t c);

// UTF-8 <-> UTF-16. Malformed UTF-8 and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-16LE as bytes (two a character, low byte first), each byte one char of the string.
std::string Utf8ToUtf16LeBytes(std::string_view text);
// The reverse; an odd last byte forms no character.
std::string Utf16LeBytesToUtf8(std::string_view bytes);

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

}  // namespace qvx
