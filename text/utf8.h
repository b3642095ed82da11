// UTF-8, the form every display text takes in memory: one decoder and one encoder for the whole
// code base (the INI layer, the text boxes of the forms model, the station's text conversions).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Decodes the character at text[i] and moves i past it. Malformed input (a stray continuation
// byte, a cut sequence, an overlong form, a surrogate, a value above U+10FFFF) gives nothing and
// moves i on by one byte, so the caller decides what a bad byte stands for.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& i);

// Appends c as UTF-8 (c must be a valid code point).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform
