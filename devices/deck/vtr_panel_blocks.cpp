/*
 * Turns knob gestures and time codes into the byte strings a tape deck takes. A pointer offset
 * becomes an angle, the angle one of twenty positions, and the position, or in jog mode a signed
 * step count, picks two speed bytes from a table. Cue and knob blocks get their checksum last,
 * over the finished bytes. Nothing is kept between calls, so the caller holds the previous angle,
 * the previous position and the step count.
 */
#include "devices/deck/vtr_panel_blocks.h"

#include <cmath>
#include <cstdint>

#include "core/device_link_protocol.h"
#include "core/timecode.h"

namespace qvx {

namespace {

// Appends byte by byte because blocks contain 0x00, which would end a string built from a C
// literal.
std::string Bytes(std::initializer_list<uint8_t> bytes) {
    std::string s;
    for (uint8_t b : bytes) s += static_cast<char>(b);
    return s;
}

// Speed bytes of the jog steps 1..8 and beyond.
constexpr uint8_t kJogSpeed[9][2] = {{0x00, 0x00}, {0x16, 0x5C}, {0x1C, 0xE6}, {0x20, 0x00}, {0x29, 0xA0},
                                     {0x2F, 0x43}, {0x33, 0x43}, {0x36, 0x5C}, {0x38, 0xE6}};
constexpr uint8_t kJogBeyond[2] = {0x3C, 0xE6};
// Speed bytes of knob positions 2..10 (and 20..12 backwards) in shuttle and var mode.
constexpr uint8_t kShuttleSpeed[11][2] = {{0, 0},       {0, 0},       {0x16, 0x5C}, {0x20, 0x00}, {0x2C, 0xBA}, {0x36, 0x5C},
                                          {0x40, 0x00}, {0x49, 0xA0}, {0x56, 0x5C}, {0x60, 0x00}, {0x6C, 0xBA}};
constexpr uint8_t kVarSpeed[11][2] = {{0, 0},       {0, 0},       {0x29, 0xA0}, {0x33, 0x43}, {0x38, 0xE6}, {0x3C, 0xE6},
                                      {0x40, 0x00}, {0x42, 0x86}, {0x44, 0xAB}, {0x46, 0x86}, {0x48, 0x2A}};

}  // namespace

std::string_view VtrStillBlock(int mode) {
    switch (mode) {
        case kVtrKnobJog: return vtr_block::kJogStill;
        case kVtrKnobShuttle: return vtr_block::kShuttleStill;
        case kVtrKnobVar: return vtr_block::kVarStill;
        default: return {};
    }
}

namespace {
std::string VtrCueBlockOf(const TimecodeBcd& bcd) {
    return AddVTRChecksum(std::string(vtr_block::kCueUpWithData) + Bytes({bcd[0], bcd[1], bcd[2], bcd[3]}));
}
}  // namespace

std::string VtrCueBlock(std::string_view timecode) { return VtrCueBlockOf(TimecodeToBcd(timecode, false)); }

std::string VtrCueBlock(const Timecode& timecode) { return VtrCueBlockOf(TimecodeToBcd(timecode, false)); }

// Jog ignores `position`, and the other modes ignore `jog_step`. The first byte's low digit counts
// the data bytes: 21 carries one, 22 two. Jog step -3 gives 22 21 20 00; shuttle position 18
// mirrors to n = 4 and gives 22 23 2C BA, each before its checksum.
std::optional<std::string> VtrKnobBlock(int mode, int position, int jog_step) {
    if (mode == kVtrKnobJog) {
        if (jog_step == 0) return AddVTRChecksum(Bytes({0x21, 0x11, 0x00}));
        const uint8_t cmd2 = jog_step > 0 ? 0x11 : 0x21;
        const int s = std::abs(jog_step);
        const uint8_t* speed = s > 8 ? kJogBeyond : kJogSpeed[s];
        return AddVTRChecksum(Bytes({0x22, cmd2, speed[0], speed[1]}));
    }
    if (mode != kVtrKnobShuttle && mode != kVtrKnobVar) return std::nullopt;
    if (position < 1 || position > 20 || position == 11) return std::nullopt;
    const bool shuttle = mode == kVtrKnobShuttle;
    if (position == 1) return AddVTRChecksum(Bytes({0x21, static_cast<uint8_t>(shuttle ? 0x13 : 0x12), 0x00}));
    const bool forward = position <= 10;
    const int n = forward ? position : 22 - position;   // 20..12 mirror 2..10
    // Half speed in var mode is the one-speed-byte form.
    if (!shuttle && n == 6) return AddVTRChecksum(Bytes({0x21, static_cast<uint8_t>(forward ? 0x12 : 0x22), 0x40}));
    const uint8_t cmd2 = shuttle ? (forward ? 0x13 : 0x23) : (forward ? 0x12 : 0x22);
    const uint8_t* speed = shuttle ? kShuttleSpeed[n] : kVarSpeed[n];
    return AddVTRChecksum(Bytes({0x22, cmd2, speed[0], speed[1]}));
}

int VtrKnobAngle(int x, int y, int w, int h) {
    const double dx = std::nearbyint(w / 2.0 - x);   // above 0: left of the centre
    const double dy = std::nearbyint(h / 2.0 - y);   // above 0: above the centre
    // These two returns also keep `dy` from being zero in the division below; the exact centre
    // counts as the top, 0.
    if (dx == 0) return dy < 0 ? 180 : 0;
    if (dy == 0) return dx < 0 ? 90 : 270;
    const double t = std::atan(dx / dy) * 180.0 / 3.141592;
    if (dx < 0 && dy > 0) return static_cast<int>(std::nearbyint(-t));        // upper right
    if (dx < 0) return static_cast<int>(std::nearbyint(180 - t));             // lower right
    if (dy < 0) return static_cast<int>(std::nearbyint(-t)) + 180;            // lower left
    return static_cast<int>(std::nearbyint(359 - t));                         // upper left: never 360
}

// Position 1 straddles the top, 351 to 8, so the others start at 9: angle 45 gives 36 / 18 + 2 =
// 4, and 171 to 188 give 11.
int VtrKnobPosition(int angle) {
    if (angle <= 8 || angle >= 351) return 1;
    return (angle - 9) / 18 + 2;
}

// True when a move would cross the bottom: 160 to 200 does, while 10 to 350 passes over the top
// and is let through.
bool VtrKnobEndStop(int last_angle, int angle) {
    return (last_angle <= 170 && angle >= 170 && angle <= 339) || (last_angle >= 188 && angle >= 21 && angle <= 188);
}

// Takes the shorter way round: 20 to 1 is d = -19, so +1; 1 to 20 is 19, so -1. Equal positions
// would count as -1.
int VtrJogStep(int from, int to) {
    const int d = to - from;
    return (d > 0 && d <= 10) || d < -10 ? 1 : -1;
}

}  // namespace qvx
