/*
 * Builds and checks the byte-stuffed frames of the device units. Going out, the inside is stuffed
 * and then given its end markers; coming in, CheckDeviceFrame strips the markers and unstuffs
 * before it looks at length, checksum or address, so those all refer to unstuffed bytes.
 */
#include "tools/device_frame_sim.h"

namespace qvx {

namespace {

constexpr uint8_t kStart = 0x55, kEnd = 0xAA, kEscape = 0xF0;

}  // namespace

// Reads the input once and never its own output, so an inserted F0 is not escaped again: 10 55 F0
// becomes 10 F0 01 F0 03.
std::string StuffDeviceBytes(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b == kEscape) out += "\xF0\x03";
        else if (b == kStart) out += "\xF0\x01";
        else if (b == kEnd) out += "\xF0\x02";
        else out.push_back(c);
    }
    return out;
}

namespace {

std::string Unstuff(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b == kEscape && i + 1 < bytes.size()) {
            const auto n = static_cast<uint8_t>(bytes[i + 1]);
            // An F0 followed by another value, or standing last, is kept as it is; the length and
            // checksum tests then judge the result.
            if (n >= 1 && n <= 3) {
                out.push_back(static_cast<char>(n == 1 ? kStart : n == 2 ? kEnd : kEscape));
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

}  // namespace

// The caller supplies the checksum as part of inside; none is added here.
std::string WrapDeviceFrame(const std::string& inside) {
    return std::string(1, static_cast<char>(kStart)) + StuffDeviceBytes(inside) + std::string(1, static_cast<char>(kEnd));
}

std::optional<CheckedDeviceFrame> CheckDeviceFrame(const std::string& datagram, const std::array<uint8_t, 4>& dcn) {
    // start, 4 destination, 4 source, 00, length, payload, checksum 2, end
    if (datagram.size() < 2 || FrameByte(datagram, 0) != kStart || FrameByte(datagram, datagram.size() - 1) != kEnd) return std::nullopt;
    const std::string f = Unstuff(datagram.substr(1, datagram.size() - 2));
    if (f.size() < 12) return std::nullopt;
    const size_t len = FrameByte(f, 9);
    // 10 header bytes, the payload and 2 checksum bytes. This must hold before the sum below,
    // which reads up to f[11 + len].
    if (f.size() != 10 + len + 2) return std::nullopt;
    unsigned sum = 0;
    for (size_t i = 0; i < 10 + len; ++i) sum += FrameByte(f, i);
    // High byte first, and only the low 16 bits count: a sum of 0x0312 must arrive as 03 12.
    if (FrameByte(f, 10 + len) != ((sum >> 8) & 0xFF) || FrameByte(f, 11 + len) != (sum & 0xFF)) return std::nullopt;
    for (size_t i = 0; i < 4; ++i)
        if (FrameByte(f, i) != dcn[i]) return std::nullopt;
    return CheckedDeviceFrame{{FrameByte(f, 4), FrameByte(f, 5), FrameByte(f, 6), FrameByte(f, 7)}, f.substr(10, len)};
}

}  // namespace qvx
