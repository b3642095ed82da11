#include "core/text_utils.h"

#include "core/number_reading.h"
#include "text/utf8.h"

namespace qvx {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One character of UTF-8 at text[i]; malformed input gives U+FFFD and moves one byte on.
char32_t NextChar(std::string_view text, std::size_t& i) {
    return platform::NextUtf8(text, i).value_or(kReplacement);
}

using platform::AppendUtf8;

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextChar(text, i);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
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
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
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

std::string Mid(std::string_view text, std::size_t start, std::size_t length) {
    if (start < 1) start = 1;
    std::size_t i = 0, pos = 1;
    while (i < text.size() && pos < start) { NextChar(text, i); ++pos; }
    const std::size_t from = i;
    for (std::size_t n = 0; i < text.size() && n < length; ++n) NextChar(text, i);
    return std::string(text.substr(from, i - from));
}

std::string_view Trim(std::string_view text) {
    const auto b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const auto e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

std::string EncodeByteCodes(std::string_view text) {
    const std::string bytes = Utf8ToUtf16LeBytes(text);
    std::string out;
    out.reserve(bytes.size() * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += '-';
        out += std::to_string(static_cast<unsigned char>(bytes[i]));
    }
    return out;
}

std::optional<std::string> DecodeByteCodes(std::string_view codes) {
    if (codes.empty()) return std::string();
    std::string bytes;
    bytes.reserve(codes.size() / 3 + 1);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t dash = codes.find('-', pos);
        const std::string_view part =
            codes.substr(pos, dash == std::string_view::npos ? std::string_view::npos : dash - pos);
        const auto b = ValByte(part);
        if (!b) return std::nullopt;
        bytes += static_cast<char>(*b);
        if (dash == std::string_view::npos) break;
        pos = dash + 1;
    }
    return Utf16LeBytesToUtf8(bytes);
}

std::string PadNumber(long long value, int width) {
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -(value + 1) + 1ULL : static_cast<unsigned long long>(value));
    if (negative) {
        if (static_cast<int>(digits.size()) + 1 < width)
            digits.insert(0, static_cast<std::size_t>(width - 1) - digits.size(), '0');
        return "-" + digits;
    }
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

std::array<uint8_t, 4> IpToBytes(std::string_view address) {
    std::array<uint8_t, 4> out{};
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = address.find('.', pos);
        if ((part < 3) != (dot != std::string_view::npos)) return {};
        const std::string_view text =
            address.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        const auto b = ValByte(text);
        if (!b) return {};
        out[part] = *b;
        pos = dot + 1;
    }
    return out;
}

std::optional<std::string> Utf8ToWindows1252Exact(std::string_view text) {
    std::string bytes = Utf8ToWindows1252(text);
    // Every character the code page holds comes back as it was; one it lacks came back as "?".
    if (Windows1252ToUtf8(bytes) != text) return std::nullopt;
    return bytes;
}

}  // namespace qvx
