/*
 * Builds and reads the byte strings of the device link: datagrams with a fixed header, checksummed
 * VTR blocks and fixed-column router takes. An incoming datagram is first split by
 * ParseDeviceServerDatagram, and its payload then goes to ClassifyDeviceServerAnswer. Each builder
 * must keep the byte positions its reader uses. No state is kept between calls.
 */
#include "core/device_link_protocol.h"

#include <cmath>

#include "core/number_reading.h"

namespace qvx {

std::string BuildDeviceServerHeader(const DeviceServerHeader& h) {
    // The string starts at full header length, so any byte not assigned below goes out as zero.
    std::string s(kDeviceServerHeaderSize, '\0');
    s[0] = static_cast<char>(h.mark);
    s[1] = static_cast<char>(h.request_tag);
    s[2] = static_cast<char>(h.station_device);
    s[3] = static_cast<char>(h.sequence);
    s[4] = static_cast<char>(h.equipment);
    s[5] = static_cast<char>(h.device_id);
    return s;
}

std::optional<DeviceServerDatagram> ParseDeviceServerDatagram(std::string_view bytes) {
    // A datagram of exactly the header's length is accepted; its payload is empty and classifies
    // as Empty.
    if (bytes.size() < kDeviceServerHeaderSize) return std::nullopt;
    DeviceServerDatagram d;
    d.header_bytes = std::string(bytes.substr(0, kDeviceServerHeaderSize));
    // Plain char may be signed, so the cast keeps bytes above 127 from reading as negative
    // numbers.
    const auto b = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    d.header.mark = b(0);
    d.header.request_tag = b(1);
    d.header.station_device = b(2);
    d.header.sequence = b(3);
    d.header.equipment = b(4);
    d.header.device_id = b(5);
    d.payload = std::string(bytes.substr(kDeviceServerHeaderSize));
    return d;
}

std::optional<DeviceServerDatagram> ParseDeviceServerDatagram(std::span<const uint8_t> bytes) {
    return ParseDeviceServerDatagram(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string BuildRefusal(RefusalReason reason) {
    std::string s;
    s += static_cast<char>(kRefusalCmd1);
    s += static_cast<char>(kRefusalCmd2);
    s += static_cast<char>(reason);
    return s;
}

// The tests run in order and the first match wins. A payload that fits none keeps the kind a new
// DeviceServerAnswer starts with.
DeviceServerAnswer ClassifyDeviceServerAnswer(std::string_view payload) {
    DeviceServerAnswer a;
    const auto b = [&](size_t i) { return static_cast<uint8_t>(payload[i]); };
    if (payload.empty()) {
        a.kind = AnswerKind::Empty;
    } else if (payload == kDeviceServerAck) {
        a.kind = AnswerKind::Ack;
    } else if (payload.size() >= 2 && b(0) == kStatusReplyCmd1 && b(1) == kStatusReplyCmd2) {
        a.kind = AnswerKind::Status;
        a.data = std::string(payload.substr(2));
    } else if (payload == kNoTimeReply) {
        a.kind = AnswerKind::NoTime;
    } else if (payload.size() >= 2 && b(0) == kTimeReplyCmd1 && b(1) != kStatusReplyCmd2) {
        a.kind = AnswerKind::Time;
        // Takes at most four bytes after the command pair; a shorter reply gives fewer, down to
        // none, so the reader must check the length.
        a.data = std::string(payload.substr(2, 4));
    } else if (payload.size() == 3 && b(0) == kRefusalCmd1 && b(1) == kRefusalCmd2) {
        a.kind = AnswerKind::Refusal;
        a.reason = static_cast<RefusalReason>(b(2));
    }
    return a;
}

uint8_t VtrChecksum(std::string_view bytes) {
    unsigned sum = 0;
    for (char c : bytes) sum += static_cast<uint8_t>(c);
    // The sum is kept modulo 256: bytes 255 and 2 add up to 257 and give 1.
    return static_cast<uint8_t>(sum & 0xff);
}

std::string AddVTRChecksum(std::string_view bytes) {
    if (bytes.empty()) return {};
    std::string s(bytes);
    s += static_cast<char>(VtrChecksum(bytes));
    return s;
}

bool VtrChecksumValid(std::string_view block) {
    // A block needs a data byte and its checksum. Without this test a lone zero byte would pass as
    // the checksum of nothing, and an empty block has no last byte to read.
    if (block.size() < 2) return false;
    return VtrChecksum(block.substr(0, block.size() - 1)) == static_cast<uint8_t>(block.back());
}

namespace {

std::string Fit(std::string_view text, size_t width) {
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}

std::string FourDigits(int value) {
    // The remainder is taken before the sign is dropped, so even the smallest int can be negated.
    // 12345 gives "2345" and -7 gives "0007".
    int v = value % 10000;
    if (v < 0) v = -v;
    std::string s = std::to_string(v);
    return std::string(4 - s.size(), '0') + s;
}

int FieldNumber(std::string_view text, size_t pos, size_t len) {
    // A field beyond the end of the text reads as 0; substr would throw for a start past the end.
    if (pos >= text.size()) return 0;
    const double v = Val(text.substr(pos, len));
    // Four characters can still spell a huge number ("9E99"); no router counts that far, and no
    // crosspoint is taken for it.
    if (!std::isfinite(v) || std::fabs(v) > 1e6) return kUnreadableTakeNumber;
    return static_cast<int>(RoundHalfEven(v));
}

}  // namespace

// The columns are those ReadRouterTake expects: levels from 2, source at 10, destination at 14,
// labels at 18 and 26, 34 characters in all. Cutting and padding each field keeps the later ones
// in place.
std::string BuildRouterTake(const RouterTake& take) {
    std::string s = "C ";
    for (bool on : take.levels) s += on ? '1' : '0';
    s += FourDigits(take.source);
    s += FourDigits(take.destination);
    s += Fit(take.source_label, 8);
    s += Fit(take.destination_label, 8);
    return s;
}

RouterTake ReadRouterTake(std::string_view text) {
    RouterTake t;
    // Positions past the end read as blanks, so levels missing from a short text are off.
    const auto at = [&](size_t i) { return i < text.size() ? text[i] : ' '; };
    for (size_t l = 0; l < 8; ++l) t.levels[l] = at(2 + l) == '1';
    t.source = FieldNumber(text, 10, 4);
    t.destination = FieldNumber(text, 14, 4);
    t.source_label = Fit(text.size() > 18 ? text.substr(18, 8) : std::string_view{}, 8);
    t.destination_label = Fit(text.size() > 26 ? text.substr(26, 8) : std::string_view{}, 8);
    return t;
}

}  // namespace qvx
