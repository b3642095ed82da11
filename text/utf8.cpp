/*
 * Decodes and encodes UTF-8 and builds the other conversions on that: UTF-16 as code units or
 * little-endian bytes, arrays of code points, and counting and slicing by character. NextUtf8 is
 * the strict decoder and AppendUtf8 the encoder. Converting from UTF-16 or code points puts U+FFFD
 * in place of values that UTF-8 may not carry.
 */
#include "text/utf8.h"

namespace qvx {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Needs i < text.size(), since the first byte is read unchecked. Every failure moves i by exactly
// one byte, so a caller's loop always advances and the next call tries the following byte.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) { len = 2; c = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; c = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; c = b0 & 0x07; }
    else { ++i; return std::nullopt; }
    // A sequence cut off by the end of the text: for E2 82 the lead byte fails here, then 82 fails
    // by itself as a stray continuation byte.
    if (i + len > text.size()) { ++i; return std::nullopt; }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; return std::nullopt; }
        c = (c << 6) | (b & 0x3F);
    }
    // Smallest code point for each length, which rejects overlong forms: C0 80 decodes to 0 in two
    // bytes, below 0x80.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return std::nullopt;
    }
    i += len;
    return c;
}

// Does not check c, so callers keep surrogates and values above 0x10FFFF out. U+20AC becomes E2 82
// AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextChar(text, i);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600, giving the pair D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low surrogate was used up with the high one.
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate without its partner.
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string Utf8ToUtf16LeBytes(std::string_view text) {
    const std::u16string u = Utf8ToUtf16(text);
    std::string out;
    out.reserve(u.size() * 2);
    for (char16_t c : u) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::string Utf16LeBytesToUtf8(std::string_view bytes) {
    std::u16string u;
    u.reserve(bytes.size() / 2);
    // An odd last byte is dropped. Going through unsigned char stops a byte of 0x80 or more from
    // sign-extending over the other half.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        u += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return Utf16ToUtf8(u);
}

std::u32string ToChars(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out += NextChar(text, i);
    return out;
}

std::string FromChars(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) AppendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c);
    return out;
}

std::size_t CharCount(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) NextChar(text, i);
    return n;
}

// Positions count characters from 1, and a start of 0 is taken as 1: Mid("héllo", 2, 3) is "éll".
// A start past the end gives an empty string.
std::string Mid(std::string_view text, std::size_t start, std::size_t length) {
    if (start < 1) start = 1;
    std::size_t i = 0, pos = 1;
    while (i < text.size() && pos < start) { NextChar(text, i); ++pos; }
    const std::size_t from = i;
    for (std::size_t n = 0; i < text.size() && n < length; ++n) NextChar(text, i);
    return std::string(text.substr(from, i - from));
}

// Strips spaces only, not tabs or line ends. The result is a view into the caller's text and must
// not outlive it.
std::string_view Trim(std::string_view text) {
    const auto b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const auto e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

}  // namespace qvx
