#include "server_link/audio_levels.h"

namespace qvx {

namespace {

int Word(std::string_view d, size_t at) {
    return static_cast<uint8_t>(d[at]) << 8 | static_cast<uint8_t>(d[at + 1]);
}

}  // namespace

AudioMeterLevelTable SilentLevels() {
    AudioMeterLevelTable levels;
    levels.fill(65535);
    levels[0] = 0;
    return levels;
}

void DecodeMeterLevels(std::string_view d, AudioMeterLevelTable& levels) {
    levels = SilentLevels();
    size_t first = 0, count = 0;
    switch (d.size()) {
        case 4:
            // Two-channel servers report half scale. A doubled level past full scale is a loud
            // signal, and reads as full level (it must never read as silence).
            for (size_t k = 0; k < 2; ++k) {
                const int32_t doubled = 2 * Word(d, 2 * k);
                levels[k + 1] = doubled >= 65535 ? 0 : 65535 - doubled;
            }
            return;
        case 8: first = 0; count = 4; break;
        case 16: first = 0; count = 8; break;
        case 17: first = 1; count = 8; break;
        case 33: first = 1; count = 16; break;
        default: return;
    }
    for (size_t k = 0; k < count; ++k) levels[k + 1] = 65535 - Word(d, first + 2 * k);
}

}  // namespace qvx
