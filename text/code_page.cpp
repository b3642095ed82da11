/*
 * Converts between Windows-1252 bytes and UTF-8, and changes letter case byte by byte. Both
 * directions share one table for bytes 0x80..0x9F; other bytes equal their code points. The fold
 * table is built at compile time by taking each byte through its character and FoldCase, and the
 * capital table is that fold inverted. The UTF-8 readers run the same loop and differ in how they
 * treat malformed bytes and characters without a byte.
 */
#include "text/code_page.h"

#include <array>
#include <cstddef>

#include "text/text_order.h"
#include "text/utf8.h"

namespace qvx {

namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined bytes map to the C1 control of the same value.
constexpr std::array<char32_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t CharOf(uint8_t b) {
    if (b >= 0x80 && b <= 0x9F) return kHigh1252[b - 0x80];
    return b;
}

// -1 when the code page lacks the character.
constexpr int ByteOf(char32_t c) {
    // The remaining characters need the search: U+20AC is entry 0 and gives 0x80, while U+0080 is
    // in no entry and gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (std::size_t i = 0; i < kHigh1252.size(); ++i)
        if (kHigh1252[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

// The one case folding of the character, taken back into the code page (a small letter is in the
// code page whenever its capital is).
constexpr std::array<uint8_t, 256> kFold = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const int folded = ByteOf(FoldCase(CharOf(static_cast<uint8_t>(b))));
        // Ÿ (0x9F) folds to U+00FF and so lands on 0xFF. A byte whose folded character had no
        // place in the code page would stand for itself.
        t[static_cast<std::size_t>(b)] = static_cast<uint8_t>(folded < 0 ? b : folded);
    }
    return t;
}();

}  // namespace

char32_t Windows1252Char(uint8_t byte) { return CharOf(byte); }

std::optional<uint8_t> Windows1252Byte(char32_t c) {
    const int b = ByteOf(c);
    if (b < 0) return std::nullopt;
    return static_cast<uint8_t>(b);
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) AppendUtf8(out, CharOf(static_cast<unsigned char>(ch)));
    return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = NextUtf8(text, i);
        // NextUtf8 moves i on even when it refuses a byte, so the loop ends and each refused byte
        // yields one question mark.
        const int b = c ? ByteOf(*c) : -1;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string Utf8ToWindows1252KeepingStrayBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Kept because i is already past the byte by the time NextUtf8 reports failure.
        const std::size_t at = i;
        const auto c = NextUtf8(text, i);
        if (!c) {
            out += text[at];
            continue;
        }
        const int b = ByteOf(*c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::optional<std::string> Utf8ToWindows1252Exact(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = NextUtf8(text, i);
        const int b = c ? ByteOf(*c) : -1;
        if (b < 0) return std::nullopt;
        out += static_cast<char>(b);
    }
    return out;
}

uint8_t FoldWindows1252Byte(uint8_t byte) { return kFold[byte]; }

uint8_t UpperWindows1252Byte(uint8_t byte) {
    static const std::array<uint8_t, 256> upper = [] {
        std::array<uint8_t, 256> u{};
        for (int b = 0; b < 256; ++b) u[static_cast<size_t>(b)] = static_cast<uint8_t>(b);
        // Runs over the identity, so bytes that no capital folds to, such as ß (0xDF), keep their
        // value. 0xC9 folds to 0xE9, so entry 0xE9 becomes 0xC9.
        for (int b = 0; b < 256; ++b)
            if (kFold[static_cast<size_t>(b)] != b) u[kFold[static_cast<size_t>(b)]] = static_cast<uint8_t>(b);
        return u;
    }();
    return upper[byte];
}

std::string FoldWindows1252(std::string_view bytes) {
    std::string out(bytes);
    for (auto& ch : out) ch = static_cast<char>(kFold[static_cast<uint8_t>(ch)]);
    return out;
}

}  // namespace qvx
