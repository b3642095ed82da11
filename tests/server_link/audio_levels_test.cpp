// The audio levels of the level replies, by the length of their data.
#include "server_link/audio_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/server_link/link_test_station.h"

namespace qvx {
namespace {

// Feeds DecodeMeterLevels data of several lengths and checks channels 1 to 16 of the table, where
// 65535 is silence and 0 full level. Each big-endian word is subtracted from 65535. When there are
// only two, the word is doubled first and the result stops at 0: 0x4000 gives 65535 - 32768 =
// 32767, 0x8000 gives 0.
TEST(DecodeMeterLevels, LevelsByTheLengthOfTheData) {
    struct Row { const char* name; std::string data; std::vector<int32_t> want; };
    // The lead byte equals the number of bytes after it: 0x10 for eight words, 0x20 for sixteen.
    std::string seventeen = Bytes({0x10});
    for (int k = 1; k <= 8; ++k) seventeen += Bytes({0, k});
    std::string thirty_three = Bytes({0x20});
    for (int k = 1; k <= 16; ++k) thirty_three += Bytes({k, 0});
    const Row rows[] = {
        {"two, at half scale", Bytes({0x40, 0x00, 0x00, 0x10}), {32767, 65535 - 32}},
        {"two, loud: full level, not silence", Bytes({0x80, 0x00, 0xFF, 0xFF}), {0, 0}},
        {"two, just below full", Bytes({0x7F, 0xFF, 0x00, 0x00}), {1, 65535}},
        {"four", Bytes({0, 1, 0, 2, 0xFF, 0xFF, 0x80, 0}), {65534, 65533, 0, 32767}},
        {"eight", std::string(16, '\0'), std::vector<int32_t>(8, 65535)},
        {"eight after a count", seventeen, {65534, 65533, 65532, 65531, 65530, 65529, 65528, 65527}},
        {"sixteen after a count", thirty_three, {}},
        {"six bytes: silence", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), {}},
        {"nothing", "", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        AudioMeterLevelTable levels{};
        DecodeMeterLevels(r.data, levels);
        std::vector<int32_t> want = r.want;
        // Matched by name: renaming the row alone would leave want empty, so silence would be
        // expected.
        if (std::string(r.name) == "sixteen after a count")
            for (int k = 1; k <= 16; ++k) want.push_back(65535 - k * 256);
        // Channels past the row's values must hold 65535; a leftover zero would mean full level.
        for (int k = 1; k <= 16; ++k)
            EXPECT_EQ(levels[k], k <= static_cast<int>(want.size()) ? want[k - 1] : 65535) << "audio channel " << k;
    }
}

}  // namespace
}  // namespace qvx
