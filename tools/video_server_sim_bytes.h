// The byte helpers of the simulated video server's answers, shared by its command and catalogue
// files: BCD time codes, 8-byte clip IDs and the count byte of a variable answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/sim_bytes.h"

namespace qvx {

inline uint8_t ToBcd(int v) { return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10)); }

// Frames, seconds, minutes, hours, as the station's time codes travel.
inline std::string FramesToBcd(int64_t frames, int fps) {
    const int64_t day = int64_t{24} * 3600 * fps;
    frames %= day;
    if (frames < 0) frames += day;
    const int f = static_cast<int>(frames % fps);
    const int64_t secs = frames / fps;
    std::string out(4, '\0');
    out[0] = static_cast<char>(ToBcd(f));
    out[1] = static_cast<char>(ToBcd(static_cast<int>(secs % 60)));
    out[2] = static_cast<char>(ToBcd(static_cast<int>((secs / 60) % 60)));
    out[3] = static_cast<char>(ToBcd(static_cast<int>(secs / 3600)));
    return out;
}

inline int64_t BcdToFrames(const std::string& b, size_t at, int fps) {
    if (b.size() < at + 4) return 0;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(b[at + i]); };
    const int f = SimFromBcd(byte(0) & 0x3F);
    const int s = SimFromBcd(byte(1) & 0x7F);
    const int m = SimFromBcd(byte(2) & 0x7F);
    const int h = SimFromBcd(byte(3) & 0x3F);
    return ((int64_t{h} * 60 + m) * 60 + s) * fps + f;
}

inline std::string Id8(const std::string& block, size_t at) {
    std::string id = at < block.size() ? block.substr(at, 8) : std::string();
    id.resize(8, '\0');
    return id;
}

inline char CountByte(size_t n) { return static_cast<char>(n > 255 ? 255 : n); }

}  // namespace qvx
