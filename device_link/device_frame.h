// The framed message the station speaks with its processing amplifiers and converters over UDP.
//
// A frame as built, before stuffing (one byte each):
//   0x55                     start
//   d1 d2 d3 d4              destination: the unit's DCN address
//   0x32 0x32 unit tag       source: the station, the unit number 1..16 and the requester tag
//                            that the unit hands back with its answer
//   0x00
//   L                        payload length
//   payload (L bytes)        parameter code, operation byte, data
//   sum-high sum-low         16-bit sum of every byte after the start byte
//   0xAA                     end
// Every 0xF0, 0x55 or 0xAA between the start and the end byte (checksum included) travels as
// F0 03, F0 01 or F0 02, so a unit can find the frame's edges in any byte stream. A unit answers
// with the same layout, its source and destination swapped.
//
// Building and reading are pure: no socket or settings in sight. The processing-amplifier send
// queue and the converter link both frame through here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvx {

inline constexpr uint8_t kFrameStart = 0x55;
inline constexpr uint8_t kFrameEnd = 0xAA;
inline constexpr uint8_t kFrameEscape = 0xF0;
inline constexpr uint8_t kStationAddressByte = 0x32;   // first two source bytes of every frame

using DcnAddress = std::array<uint8_t, 4>;
// The station's source address in a frame: 32 32 unit tag.
using FrameSource = std::array<uint8_t, 4>;

// The DCN address of a unit from its 8 hexadecimal digits (no blanks): nothing unless the text is
// exactly 8 characters. A pair that is not hexadecimal gives the value of its leading hexadecimal
// digits (none gives 0), as the units' address labels have always been read.
std::optional<DcnAddress> ParseDcnNumber(std::string_view digits);

// Escapes the marker bytes (F0 -> F0 03, 55 -> F0 01, AA -> F0 02).
std::string StuffFrameBytes(std::string_view bytes);
// Reverses the escapes left to right; an F0 that is not followed by 01, 02 or 03 stays as it is.
std::string UnstuffFrameBytes(std::string_view bytes);

// The finished, stuffed frame. unit and tag are written as their low bytes.
std::string BuildDeviceFrame(const DcnAddress& destination, int unit, int tag, std::string_view payload);

// Trims a stored DCN number in place (the settings keep it trimmed from then on) and frames the
// payload to it; "" when the trimmed number is not 8 characters long or the payload is empty or
// longer than 255 bytes.
std::string BuildDcnFrame(std::string& dcn_number, int unit, std::string_view payload, int tag);

// A received frame, unstuffed, by its positions (1-based as the layout above counts them).
struct DeviceFrameView {
    std::string bytes;   // the whole datagram, unstuffed
    // Byte at a 1-based position, nothing past the end.
    std::optional<uint8_t> At(size_t position) const {
        if (position < 1 || position > bytes.size()) return std::nullopt;
        return static_cast<uint8_t>(bytes[position - 1]);
    }
    // Positions 2..5 of an answer: the source address of the frame it answers.
    std::optional<FrameSource> AnsweredSource() const;
    // From position, at most count bytes (fewer when the datagram is shorter).
    std::string Slice(size_t position, size_t count) const;
};
DeviceFrameView ReadDeviceFrame(std::string_view datagram);

// --- Front-panel keys and knob: payload F5 02 10 and a 16-byte block k1..k16 -------------------
inline constexpr uint8_t kFrontPanelParameter = 0xF5;
inline constexpr size_t kFrontPanelBlockSize = 16;

// How long a key was held when its message went out (k1).
enum class KeyHold : uint8_t { Press = 0x00, Held2s = 0x01, Held5s = 0x02 };

// A key message: one bit (bit_value) of byte k<byte> (5..8) names the key.
std::string FrontPanelKeyPayload(int byte, uint8_t bit_value, KeyHold hold);
// A knob message: k8 = 0x80 and the step as a signed 32-bit little-endian number in k9..k12.
std::string FrontPanelKnobPayload(int32_t steps);

}  // namespace qvx
