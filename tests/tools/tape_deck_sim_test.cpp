// The tape-deck simulator answers as a Sony 9-pin deck: status and time sense, transport
// commands with their effect on the status bits and the running time code, NAKs for bad blocks.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "tools/tape_deck_sim.h"

using namespace std::chrono_literals;

namespace {
std::string B(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}
}  // namespace

TEST(TapeDeckSim, AnswersSenseRequestsAndTransportCommands) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    qvx::TapeDeckSim deck(loop);
    ASSERT_TRUE(deck.Ok());
    EXPECT_EQ(deck.Answer(B({0x61, 0x0c, 0x03, 0x70})), B({0x74, 0x04, 0x00, 0x00, 0x00, 0x10, 0x88}));
    // Stopped with standby on: byte 1 has bits 5 and 7.
    EXPECT_EQ(deck.Answer(B({0x61, 0x20, 0x0b, 0x8c})),
              B({0x7b, 0x20, 0x00, 0xa0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3b}));
    EXPECT_EQ(deck.Answer(B({0x61, 0x20, 0x03, 0x84})), B({0x73, 0x20, 0x00, 0xa0, 0x00, 0x33}));
    EXPECT_EQ(deck.Answer(B({0x20, 0x01, 0x21})), B({0x10, 0x01}));
    EXPECT_EQ(deck.transport(), qvx::TapeDeckSim::Transport::Playing);
    clock.Advance(2000ms);
    EXPECT_EQ(deck.TimecodeText(), "10:00:02:00");
    EXPECT_EQ(deck.Answer(B({0x20, 0x10, 0x30})), B({0x10, 0x01}));   // fast forward: ten times
    clock.Advance(1000ms);
    EXPECT_EQ(deck.TimecodeText(), "10:00:12:00");
    EXPECT_EQ(deck.Answer(B({0x20, 0x00, 0x20})), B({0x10, 0x01}));
    clock.Advance(1000ms);
    EXPECT_EQ(deck.TimecodeText(), "10:00:12:00") << "a stopped tape does not move";
    // Cue up to 01:02:03:04 (frames first, BCD).
    EXPECT_EQ(deck.Answer(B({0x24, 0x31, 0x04, 0x03, 0x02, 0x01, 0x24 + 0x31 + 10})), B({0x10, 0x01}));
    EXPECT_EQ(deck.TimecodeText(), "01:02:03:04");
    EXPECT_TRUE(deck.CueComplete());
    // Eject: no tape, and play does nothing without one.
    deck.Answer(B({0x20, 0x0f, 0x2f}));
    EXPECT_FALSE(deck.TapeIn());
    EXPECT_EQ(static_cast<uint8_t>(deck.StatusBytes()[0]) & 0x20, 0x20);
    deck.Answer(B({0x20, 0x01, 0x21}));
    EXPECT_EQ(deck.transport(), qvx::TapeDeckSim::Transport::Stopped);
    // Bad checksum, unknown command.
    EXPECT_EQ(deck.Answer(B({0x20, 0x01, 0x22})), B({0x11, 0x12, 0x04, 0x27}));
    EXPECT_EQ(deck.Answer(B({0x4f, 0x7e, 0xcd})), B({0x11, 0x12, 0x01, 0x24}));
    // Ten status bytes on request of eleven.
    deck.SetTenStatusBytes(true);
    EXPECT_EQ(deck.Answer(B({0x61, 0x20, 0x0b, 0x8c})).size(), 13u);
}
