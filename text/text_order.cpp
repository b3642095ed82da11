#include "text/text_order.h"

#include <array>
#include <cstdint>

#include "text/utf8.h"

namespace qvx {

namespace {

// The rank of a character in UTF-16 code-unit order: characters above the surrogate range
// (U+E000..U+FFFF) come after the supplementary ones, whose first code unit is a surrogate.
uint32_t CodeUnitRank(char32_t c) {
    if (c >= 0xE000 && c <= 0xFFFF) return c + 0x110000;
    return c;
}

// UTF-8 bytes EE and EF lead the characters U+E000..U+FFFF; moving them above F4 gives the byte
// form the UTF-16 code-unit order (continuation bytes are 80..BF and never change).
char CodeUnitByte(char b) {
    if (static_cast<uint8_t>(b) == 0xEE) return static_cast<char>(0xF5);
    if (static_cast<uint8_t>(b) == 0xEF) return static_cast<char>(0xF6);
    return b;
}

// Both texts folded; every fold keeps the UTF-8 length of its character, so positions in the
// folded form are positions in the text.
template <typename Rank>
int CompareChars(std::string_view a, std::string_view b, Rank rank) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<uint8_t>(a[i]);
        const auto cb = static_cast<uint8_t>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            const uint32_t ra = rank(static_cast<char32_t>(ca));
            const uint32_t rb = rank(static_cast<char32_t>(cb));
            if (ra != rb) return ra < rb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const uint32_t ra = rank(NextChar(a, i));
        const uint32_t rb = rank(NextChar(b, j));
        if (ra != rb) return ra < rb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

std::string FoldForOrder(std::string_view text, size_t max_bytes) {
    std::string out;
    FoldInto(out, text, max_bytes);
    return out;
}

void FoldInto(std::string& out, std::string_view text, size_t max_bytes) {
    out.clear();
    out.reserve(max_bytes ? max_bytes : text.size());
    size_t pos = 0;
    while (pos < text.size() && (max_bytes == 0 || out.size() < max_bytes)) {
        const auto b = static_cast<uint8_t>(text[pos]);
        if (b < 0x80) {
            out += static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
            ++pos;
        } else {
            AppendUtf8(out, FoldCase(NextChar(text, pos)));
        }
    }
    if (max_bytes && out.size() > max_bytes) out.resize(max_bytes);
}

std::string CodeUnitForm(std::string_view text, size_t max_bytes) {
    std::string out;
    out.reserve(max_bytes ? max_bytes : text.size());
    size_t pos = 0;
    while (pos < text.size() && (max_bytes == 0 || out.size() < max_bytes)) {
        const auto b = static_cast<uint8_t>(text[pos]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++pos;
        } else {
            const size_t from = out.size();
            AppendUtf8(out, NextChar(text, pos));
            for (size_t i = from; i < out.size(); ++i) out[i] = CodeUnitByte(out[i]);
        }
    }
    if (max_bytes && out.size() > max_bytes) out.resize(max_bytes);
    return out;
}

int CompareIgnoringCase(std::string_view a, std::string_view b) {
    return CompareChars(a, b, [](char32_t c) { return static_cast<uint32_t>(FoldCase(c)); });
}

int CompareCodeUnits(std::string_view a, std::string_view b) {
    return CompareChars(a, b, [](char32_t c) { return CodeUnitRank(c); });
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return CompareIgnoringCase(a, b) == 0;
}

size_t FindIgnoringCase(std::string_view text, std::string_view part) {
    return FoldForOrder(text).find(FoldForOrder(part));
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    const std::string t = FoldForOrder(text), p = FoldForOrder(prefix);
    return t.compare(0, p.size(), p) == 0;
}

namespace {

// Small letters for capitals A..Z, every other byte as it is.
constexpr std::array<uint8_t, 256> kAsciiLower = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return t;
}();

bool Plain(std::string_view s) {
    uint8_t any = 0;
    for (char c : s) any |= static_cast<uint8_t>(c);
    return any < 0x80;
}

bool SameAt(const char* text, std::string_view folded) {
    for (size_t k = 0; k < folded.size(); ++k) {
        if (kAsciiLower[static_cast<uint8_t>(text[k])] != static_cast<uint8_t>(folded[k])) return false;
    }
    return true;
}

}  // namespace

// A plain (ASCII) pattern is matched against the text itself: no other character folds to a
// plain one, and every plain character stays one byte, so a run of plain bytes in the folded text
// is the same run of the text, folded.
bool StartsWithFolded(std::string_view text, std::string_view folded_prefix, std::string& scratch) {
    if (Plain(folded_prefix)) {
        return text.size() >= folded_prefix.size() && SameAt(text.data(), folded_prefix);
    }
    FoldInto(scratch, text, folded_prefix.size());
    return scratch.size() >= folded_prefix.size() &&
           std::string_view(scratch).substr(0, folded_prefix.size()) == folded_prefix;
}

bool ContainsFolded(std::string_view text, std::string_view folded_part, std::string& scratch) {
    if (folded_part.empty()) return true;
    if (Plain(folded_part)) {
        if (text.size() < folded_part.size()) return false;
        const uint8_t first = static_cast<uint8_t>(folded_part[0]);
        const std::string_view rest = folded_part.substr(1);
        const size_t last = text.size() - folded_part.size();
        for (size_t i = 0; i <= last; ++i) {
            if (kAsciiLower[static_cast<uint8_t>(text[i])] == first && SameAt(text.data() + i + 1, rest)) {
                return true;
            }
        }
        return false;
    }
    FoldInto(scratch, text);
    return scratch.find(folded_part) != std::string::npos;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    return FindIgnoringCase(text, part) != std::string_view::npos;
}

}  // namespace qvx
