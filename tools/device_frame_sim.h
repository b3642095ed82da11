// The framing the station's UDP device units (converters, processing amplifiers) speak, as their
// simulators check and build it: start byte, 4 destination bytes, 4 source bytes, 00, length,
// payload, 2-byte checksum, end byte, the inside byte-stuffed so that no start, end or escape byte
// shows in it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qvx {

// The byte at index i of a frame's bytes, as a number.
inline uint8_t FrameByte(const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]); }

// Escapes every start, end and escape byte (55 -> F0 01, AA -> F0 02, F0 -> F0 03).
std::string StuffDeviceBytes(const std::string& bytes);
// Stuffs a frame's inside and wraps it in its start and end bytes.
std::string WrapDeviceFrame(const std::string& inside);

// A frame that passed the unit's checks.
struct CheckedDeviceFrame {
    std::array<uint8_t, 4> from{};
    std::string payload;   // unstuffed
};

// Checks a datagram as the unit does (start and end bytes, length, checksum, addressed to the
// unit's own DCN); nullopt for anything the unit drops.
std::optional<CheckedDeviceFrame> CheckDeviceFrame(const std::string& datagram, const std::array<uint8_t, 4>& dcn);

}  // namespace qvx
