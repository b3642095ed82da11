/*
 * Converts between texts and their byte-code form, pads numbers and splits network addresses into
 * bytes. Both readers cut their input at a separator and pass each part to ValByte, and one part
 * out of range discards the whole result.
 */
#include "core/text_utils.h"

#include "core/number_reading.h"

namespace qvx {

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
    // A trailing "-" leaves one more empty part, which reads 0, so "65-" decodes as "65-0" does.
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
    // Adding 1 before negating keeps the lowest long long from overflowing; the 1 comes back in
    // unsigned arithmetic. At width 4, -5 gives the digits "5", then "005", then "-005".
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
        // Parts one to three must end at a dot and the fourth must not, so "1.2.3" and "1.2.3.4.5"
        // both give zeros.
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

}  // namespace qvx
