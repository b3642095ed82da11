// The audio levels a server reports for a channel: the level replies carry 2, 4, 8 or 16 levels,
// which the channel's meters and fader knobs show.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qvx {

// Elements 1..16: 65535 less the level the server reported, so 65535 is silence and 0 full level.
using AudioMeterLevelTable = std::array<int32_t, 17>;

// The level data (the reply payload from its third byte): 4 bytes two levels (each reported at
// half scale and doubled), 8 bytes four, 16 bytes eight, 17 and 33 bytes a leading count byte and
// eight or sixteen levels; 16-bit big-endian values. Any other length gives silence on all 16.
// A doubled two-channel level beyond full scale reads as full level.
void DecodeMeterLevels(std::string_view data, AudioMeterLevelTable& levels);

// A table of silence on all 16 audio channels.
AudioMeterLevelTable SilentLevels();

}  // namespace qvx
