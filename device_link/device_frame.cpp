/*
 * Turns a DCN number and a payload into a framed, checksummed and escaped message, and turns a
 * received datagram back into plain bytes. BuildDcnFrame parses the address and passes it to
 * BuildDeviceFrame, which lays out the body, sums it, escapes it and only then adds the edge
 * markers. ReadDeviceFrame undoes the escapes first, so the positions used by DeviceFrameView
 * count unescaped bytes. The front-panel functions produce payloads only, which still have to be
 * framed. No state is kept between calls.
 */
#include "device_link/device_frame.h"

#include "core/text_utils.h"

namespace qvx {

namespace {

int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of the leading hexadecimal digits of a pair.
uint8_t PairValue(char32_t a, char32_t b) {
    // "1F" gives 31 and "1G" gives 1, but "G1" gives 0, because reading stops at the first
    // character that is not a digit.
    const int hi = HexDigit(a);
    if (hi < 0) return 0;
    const int lo = HexDigit(b);
    if (lo < 0) return static_cast<uint8_t>(hi);
    return static_cast<uint8_t>(hi * 16 + lo);
}

}  // namespace

std::optional<DcnAddress> ParseDcnNumber(std::string_view digits) {
    // Eight characters, not eight bytes: a letter typed by mistake ("5057201É") is one
    // character of a pair that is not hexadecimal, and seven characters are no address at all.
    const std::u32string chars = ToChars(digits);
    if (chars.size() != 8) return std::nullopt;
    DcnAddress a{};
    for (size_t i = 0; i < 4; ++i) a[i] = PairValue(chars[2 * i], chars[2 * i + 1]);
    return a;
}

std::string StuffFrameBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    for (char ch : bytes) {
        switch (static_cast<uint8_t>(ch)) {
            case kFrameEscape: out += "\xF0\x03"; break;
            case kFrameStart: out += "\xF0\x01"; break;
            case kFrameEnd: out += "\xF0\x02"; break;
            default: out.push_back(ch); break;
        }
    }
    return out;
}

std::string UnstuffFrameBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        // An escape as the last byte has no partner to look at and is copied unchanged.
        if (b == kFrameEscape && i + 1 < bytes.size()) {
            const auto next = static_cast<uint8_t>(bytes[i + 1]);
            if (next >= 1 && next <= 3) {
                out.push_back(static_cast<char>(next == 1 ? kFrameStart : next == 2 ? kFrameEnd : kFrameEscape));
                // Skips the code byte so that it is not read again: F0 03 01 becomes F0 01, and
                // the restored F0 does not pair with the 01 after it.
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

std::string BuildDeviceFrame(const DcnAddress& destination, int unit, int tag, std::string_view payload) {
    std::string body;
    body.reserve(10 + payload.size() + 2);
    for (uint8_t b : destination) body.push_back(static_cast<char>(b));
    body.push_back(static_cast<char>(kStationAddressByte));
    body.push_back(static_cast<char>(kStationAddressByte));
    body.push_back(static_cast<char>(unit & 0xFF));
    body.push_back(static_cast<char>(tag & 0xFF));
    body.push_back('\0');
    // The length is a single byte, so a caller coming here directly must keep the payload within
    // 255 bytes; BuildDcnFrame checks this itself.
    body.push_back(static_cast<char>(payload.size() & 0xFF));
    body.append(payload);
    // The sum is taken before escaping, so a receiver must unescape before comparing it. A sum of
    // 0x01AA is appended as 01 AA, and its AA then travels as F0 02.
    unsigned sum = 0;
    for (char ch : body) sum += static_cast<uint8_t>(ch);
    body.push_back(static_cast<char>((sum >> 8) & 0xFF));
    body.push_back(static_cast<char>(sum & 0xFF));
    std::string frame(1, static_cast<char>(kFrameStart));
    // The start and end bytes are added outside the escaped body, which leaves them as the only
    // bare markers in the frame.
    frame += StuffFrameBytes(body);
    frame.push_back(static_cast<char>(kFrameEnd));
    return frame;
}

std::string BuildDcnFrame(std::string& dcn_number, int unit, std::string_view payload, int tag) {
    // Trimming comes before the checks, so the caller's string is changed even when no frame
    // results.
    dcn_number = std::string(Trim(dcn_number));
    if (payload.empty() || payload.size() > 255) return {};
    const std::optional<DcnAddress> address = ParseDcnNumber(dcn_number);
    if (!address) return {};
    return BuildDeviceFrame(*address, unit, tag, payload);
}

std::optional<FrameSource> DeviceFrameView::AnsweredSource() const {
    // The start byte sits at index 0, so the four source bytes need at least five in all.
    if (bytes.size() < 5) return std::nullopt;
    FrameSource s{};
    for (size_t i = 0; i < 4; ++i) s[i] = static_cast<uint8_t>(bytes[1 + i]);
    return s;
}

std::string DeviceFrameView::Slice(size_t position, size_t count) const {
    if (position < 1 || position > bytes.size()) return {};
    return bytes.substr(position - 1, count);
}

DeviceFrameView ReadDeviceFrame(std::string_view datagram) { return DeviceFrameView{UnstuffFrameBytes(datagram)}; }

std::string FrontPanelKeyPayload(int byte, uint8_t bit_value, KeyHold hold) {
    std::string p = {static_cast<char>(kFrontPanelParameter), 0x02, 0x10};
    std::string block(kFrontPanelBlockSize, '\0');
    block[0] = static_cast<char>(hold);
    // A byte number outside the block leaves the message without a key bit. Byte 1 would overwrite
    // the hold time stored just above.
    if (byte >= 1 && byte <= static_cast<int>(kFrontPanelBlockSize)) block[static_cast<size_t>(byte - 1)] = static_cast<char>(bit_value);
    return p + block;
}

std::string FrontPanelKnobPayload(int32_t steps) {
    std::string p = {static_cast<char>(kFrontPanelParameter), 0x02, 0x10};
    std::string block(kFrontPanelBlockSize, '\0');
    block[7] = static_cast<char>(0x80);
    // The unsigned copy keeps the two's complement bits for the shifts below: -2 becomes
    // 0xFFFFFFFE and is written as FE FF FF FF.
    const auto u = static_cast<uint32_t>(steps);
    for (size_t i = 0; i < 4; ++i) block[8 + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return p + block;
}

}  // namespace qvx
