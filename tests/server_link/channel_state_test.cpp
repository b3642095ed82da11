#include "server_link/channel_state.h"

#include <gtest/gtest.h>

#include <string>

namespace qvx {
namespace {

std::string Status(std::initializer_list<int> eleven) {
    std::string s;
    for (int b : eleven) s.push_back(static_cast<char>(b));
    return s;
}

std::string OneByte(int k, int value) {
    std::string s(11, '\0');
    s[k] = static_cast<char>(value);
    return s;
}

// Every status bit that feeds a flag sets exactly that flag, and no other bit of any byte sets
// anything: a table over all 11 bytes and 8 bits.
TEST(DecodeChannelStatus, EachBitFeedsItsOwnFlag) {
    for (int k = 0; k < 11; ++k) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE("byte " + std::to_string(k) + " bit " + std::to_string(bit));
            ChannelState state;
            ChannelStatusBytes stored{};
            ASSERT_TRUE(DecodeChannelStatus(state, stored, OneByte(k, 1 << bit), 0));
            const StatusBitField* want = nullptr;
            for (const auto& f : StatusBitFields())
                if (f.byte == k && f.bit == bit) want = &f;
            for (const auto& f : StatusBitFields()) {
                SCOPED_TRACE(f.name);
                EXPECT_EQ(state.*(f.field), &f == want);
            }
            EXPECT_EQ(stored[k], 1 << bit);
        }
    }
}

TEST(DecodeChannelStatus, StatusTextIsTheHighestRankingState) {
    struct Row { std::string bytes; const char* want; };
    const Row rows[] = {
        {OneByte(0, 0), "Forward"},
        {OneByte(2, 0x04), "Reverse"},
        {OneByte(1, 0x04), "Fast Forward"},
        {OneByte(1, 0x08), "Rewind"},
        {OneByte(2, 0x02), "Still"},
        {OneByte(0, 0x01), "Local"},
        {OneByte(1, 0x20), "Stopped"},
        {OneByte(1, 0x01), "Playing"},
        {OneByte(1, 0x02), "Recording"},
        {OneByte(1, 0x03), "Recording"},
        {Status({1, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "Stopped"},   // Local and Stopped
        {Status({0, 0x0C, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}), "Still"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.want);
        ChannelState state;
        ChannelStatusBytes stored{};
        DecodeChannelStatus(state, stored, r.bytes, 0);
        EXPECT_EQ(state.StatusText, r.want);
    }
}

TEST(DecodeChannelStatus, StatusWordsComeFromTheStringTable) {
    ChannelState state;
    ChannelStatusBytes stored{};
    const StringTable table("603\ttext 603\n");
    DecodeChannelStatus(state, stored, OneByte(1, 1), 0, table);
    EXPECT_EQ(state.StatusText, "text 603");
}

TEST(DecodeChannelStatus, OnlyChangedBytesAreDecoded) {
    ChannelState state;
    ChannelStatusBytes stored{};
    DecodeChannelStatus(state, stored, OneByte(1, 0x01), 0);
    // Somebody else clears a flag without clearing the stored byte: an identical reply does not
    // bring it back, but the text follows the flags as they stand.
    state.Playing = false;
    DecodeChannelStatus(state, stored, OneByte(1, 0x01), 0);
    EXPECT_FALSE(state.Playing);
    EXPECT_EQ(state.StatusText, "Forward");
    // Once the stored bytes are cleared too, the next reply decodes every non-zero byte again.
    stored = {};
    DecodeChannelStatus(state, stored, OneByte(1, 0x01), 0);
    EXPECT_TRUE(state.Playing);
}

TEST(DecodeChannelStatus, PlayingClearsEeUntilByteFourChanges) {
    ChannelState state;
    ChannelStatusBytes stored{};
    DecodeChannelStatus(state, stored, Status({0, 0x01, 0, 0, 0x40, 0, 0, 0, 0, 0, 0}), 0);
    EXPECT_TRUE(state.Playing);
    EXPECT_FALSE(state.EE);
    // Stop, byte 4 unchanged: EE stays clear.
    DecodeChannelStatus(state, stored, Status({0, 0x20, 0, 0, 0x40, 0, 0, 0, 0, 0, 0}), 0);
    EXPECT_FALSE(state.EE);
    // Byte 4 changes: decoded again.
    DecodeChannelStatus(state, stored, Status({0, 0x20, 0, 0, 0x41, 0, 0, 0, 0, 0, 0}), 0);
    EXPECT_TRUE(state.EE);
    // Playing and recording together: EE is left as decoded.
    DecodeChannelStatus(state, stored, Status({0, 0x03, 0, 0, 0x41, 0, 0, 0, 0, 0, 0}), 0);
    EXPECT_TRUE(state.EE);
}

TEST(DecodeChannelStatus, RecordingReArmsTheRecordDelay) {
    ChannelState state;
    ChannelStatusBytes stored{};
    state.RecordDelaySeconds = 3;
    DecodeChannelStatus(state, stored, OneByte(1, 0x20), 30);
    EXPECT_EQ(state.RecordDelaySeconds, 3);
    DecodeChannelStatus(state, stored, OneByte(1, 0x02), 30);
    EXPECT_EQ(state.RecordDelaySeconds, 30);
    state.RecordDelaySeconds = 10;
    DecodeChannelStatus(state, stored, OneByte(1, 0x02), 30);   // unchanged bytes
    EXPECT_EQ(state.RecordDelaySeconds, 30);
}

TEST(DecodeChannelStatus, ShortDataChangesNothingAndExtraBytesAreIgnored) {
    ChannelState state;
    ChannelStatusBytes stored{};
    EXPECT_FALSE(DecodeChannelStatus(state, stored, std::string(10, '\x01'), 30));
    EXPECT_EQ(state, ChannelState{});
    EXPECT_EQ(stored, ChannelStatusBytes{});
    std::string twelve = OneByte(1, 0x01) + std::string(5, '\xFF');
    EXPECT_TRUE(DecodeChannelStatus(state, stored, twelve, 30));
    EXPECT_TRUE(state.Playing);
    EXPECT_EQ(stored[11], 0);
}

TEST(DecodeChannelStatus, ByteSevenIsOnlyStored) {
    ChannelState state;
    ChannelStatusBytes stored{};
    DecodeChannelStatus(state, stored, OneByte(7, 0xFF), 0);
    ChannelState blank;
    blank.StatusText = "Forward";
    EXPECT_EQ(state, blank);
    EXPECT_EQ(stored[7], 0xFF);
}

}  // namespace
}  // namespace qvx
