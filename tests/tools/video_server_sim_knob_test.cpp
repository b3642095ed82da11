// The simulated server moves a channel by the knob blocks the station sends (jog, shuttle and
// variable speed, 21 cc / 22 cc): the time code runs at the speed the block carries, forwards or
// backwards, a slow jog's parts of a frame add up over the station's 150 ms resends, the channel
// stops at the ends of the clip it holds, and the status shows the mode, the direction and still.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "server_link/jog_shuttle.h"
#include "tests/support/byte_text.h"
#include "tests/tools/server_sim_peer.h"
#include "tools/video_server_sim.h"

namespace qvx {
namespace knob_test {

using qvx_test::Bytes;
using std::chrono::milliseconds;

const std::string kStatus = Bytes({0x61, 0x20, 0x0B});
const std::string kAck = Bytes({0x10, 0x01});
constexpr int64_t kTenOClock = int64_t{10} * 3600 * 30;   // 10:00:00;00 at 30 frames

// Status byte 2 of the status reply.
int Byte2(qvx_test::SimPeer& p) {
    const std::string status = p.Ask(kStatus);
    EXPECT_EQ(status.size(), 13u);
    return status.size() == 13 ? static_cast<uint8_t>(status[4]) : -1;
}

int64_t Now(qvx_test::SimPeer& p) { return p.loop.NowMs(); }

// The channel cued still at 10:00:00;00.
void CueAtTen(qvx_test::SimPeer& p) { ASSERT_EQ(p.Ask(Bytes({0x24, 0x31, 0x00, 0x00, 0x00, 0x10})), kAck); }

TEST(VideoServerSimKnob, TheTimeCodeRunsAtTheSpeedTheBlockCarries) {
    // Blocks as the station's knob builders make them; the time code after the given time.
    struct Row {
        const char* name;
        std::string block;
        int ms;
        int64_t moved;     // frames
        int mode_bit;      // status byte 2: 0x10 jog, 0x20 shuttle, 0x08 var
        bool reverse;
        bool still;
    };
    const Row rows[] = {
        {"shuttle forward at play speed", *ShuttleBlock(6, ShuttleScale::Narrow), 2000, 60, 0x20, false, false},
        {"shuttle reverse at twice play speed", *ShuttleBlock(15, ShuttleScale::Narrow), 1000, -60, 0x20, true, false},
        {"shuttle forward at ten times", *ShuttleBlock(9, ShuttleScale::Narrow), 1000, 300, 0x20, false, false},
        {"shuttle still", *ShuttleBlock(1, ShuttleScale::Narrow), 5000, 0, 0x20, false, true},
        {"jog forward, nine steps (0.79997)", *JogBlock(9, false), 1000, 23, 0x10, false, false},
        {"jog reverse, four steps (0.2)", *JogBlock(-4, false), 1000, -6, 0x10, true, false},
        {"jog still", *JogBlock(0, false), 5000, 0, 0x10, false, true},
        {"var forward at play speed (one speed byte)", *VarBlock(6, false), 1000, 30, 0x08, false, false},
        {"var reverse at 1.8", *VarBlock(12, false), 1000, -54, 0x08, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        qvx_test::SimPeer p;
        CueAtTen(p);
        // The block is taken as it arrives, a millisecond before the answer is back; the time
        // code request below is taken `ms` after it.
        ASSERT_EQ(p.Ask(r.block), kAck);
        p.clock.Advance(milliseconds(r.ms - 1));
        // The time code reply carries where the knob has brought the channel.
        const int64_t frames = kTenOClock + r.moved;
        const auto bcd = [](int64_t v) { return static_cast<int>((v / 10) % 10 << 4 | v % 10); };
        const int64_t secs = frames / 30;
        EXPECT_EQ(p.Ask(Bytes({0x61, 0x0C, 0x03})),
                  Bytes({0x74, 0x04, bcd(frames % 30), bcd(secs % 60), bcd(secs / 60 % 60), bcd(secs / 3600)}));
        const int b2 = Byte2(p);
        EXPECT_EQ(b2 & 0x38, r.mode_bit);
        EXPECT_EQ((b2 & 0x04) != 0, r.reverse);
        EXPECT_EQ((b2 & 0x02) != 0, r.still);
        EXPECT_EQ(b2 & 0x01, 0);   // the cue-up is spent
    }
}

TEST(VideoServerSimKnob, TheSpeedIsTheTapeDecksSpeedData) {
    // The rounded speeds the station's tables give their blocks.
    struct Row { std::string block; double speed; };
    const Row rows[] = {
        {*JogBlock(1, false), 0.05},   {*JogBlock(9, true), 0.99},    {*JogBlock(-3, false), -0.1},
        {*ShuttleBlock(10, ShuttleScale::Narrow), 25},                {*ShuttleBlock(10, ShuttleScale::Wide), 93},
        {*ShuttleBlock(8, ShuttleScale::QCView), 7.5},                {*ShuttleBlock(9, ShuttleScale::QCView), 12.4},
        {*ShuttleBlock(20, ShuttleScale::Wide), -0.1},                {*VarBlock(16, false), -1.0},
        {*VarBlock(6, true), 0.99},
    };
    qvx_test::SimPeer p;
    for (const Row& r : rows) {
        SCOPED_TRACE(qvx_test::Hex(r.block));
        ASSERT_EQ(p.Ask(r.block), kAck);
        EXPECT_NEAR(p.Codec().SearchSpeed(), r.speed, std::abs(r.speed) * 0.01);
    }
}

TEST(VideoServerSimKnob, ASlowJogsPartsOfAFrameAddUpOverTheResends) {
    // The panel's jog timer sends the block every 150 ms: one step (0.05 of play speed) moves a
    // quarter of a frame each time, a frame in every four or five.
    qvx_test::SimPeer p;
    CueAtTen(p);
    const std::string step = *JogBlock(1, false);
    const int64_t from = Now(p);
    for (int k = 0; k < 40; ++k) {
        ASSERT_EQ(p.Ask(step), kAck);
        p.clock.Advance(milliseconds(from + 150 * (k + 1) - Now(p)));
    }
    // 6 s at 0.04997 of 30 frames a second: 8.99 frames (each resend alone would move none).
    EXPECT_EQ(p.Codec().Frames(Now(p)), kTenOClock + 8);
    // The still block holds it there.
    ASSERT_EQ(p.Ask(*JogBlock(0, false)), kAck);
    p.clock.Advance(milliseconds(3000));
    EXPECT_EQ(p.Codec().Frames(Now(p)), kTenOClock + 8);
}

TEST(VideoServerSimKnob, TheKnobStopsAtTheEndsOfTheLoadedClip) {
    qvx_test::SimPeer p;
    SimClip clip;
    clip.som_frames = kTenOClock;
    clip.duration_frames = 300;
    const std::string id = Bytes({'N', 'E', 'W', 'S', 0, 0, 0, 0});
    p.sim.options().clips[id] = clip;
    ASSERT_EQ(p.Ask(Bytes({0x28, 0x31}) + id), kAck);   // loaded: it stands at its start
    ASSERT_EQ(p.Ask(*ShuttleBlock(10, ShuttleScale::Wide)), kAck);
    p.clock.Advance(milliseconds(60000));
    EXPECT_EQ(p.Codec().Frames(Now(p)), kTenOClock + 299);   // its last frame
    EXPECT_EQ(Byte2(p) & 0x24, 0x20);
    ASSERT_EQ(p.Ask(*ShuttleBlock(12, ShuttleScale::Wide)), kAck);
    p.clock.Advance(milliseconds(60000));
    EXPECT_EQ(p.Codec().Frames(Now(p)), kTenOClock);          // its first
    EXPECT_EQ(Byte2(p) & 0x24, 0x24);
}

TEST(VideoServerSimKnob, OtherTransportCommandsEndTheKnobModeWhereItStands) {
    qvx_test::SimPeer p;
    CueAtTen(p);
    ASSERT_EQ(p.Ask(*ShuttleBlock(6, ShuttleScale::Narrow)), kAck);
    p.clock.Advance(milliseconds(999));
    ASSERT_EQ(p.Ask(Bytes({0x20, 0x01})), kAck);   // play on from there
    EXPECT_EQ(p.Codec().transport(), SimCodec::Transport::Playing);
    EXPECT_EQ(p.Codec().SearchSpeed(), 0);
    EXPECT_EQ(Byte2(p) & 0x3E, 0);
    p.clock.Advance(milliseconds(998));
    // A second of shuttle and a second of play.
    EXPECT_EQ(p.Codec().Frames(Now(p)), kTenOClock + 60);
    ASSERT_EQ(p.Ask(Bytes({0x20, 0x00})), kAck);
    EXPECT_EQ(Byte2(p) & 0x3E, 0);
}

TEST(VideoServerSimKnob, ARecordingKeepsRunningAndBadBlocksAreRefused) {
    qvx_test::SimPeer p;
    ASSERT_EQ(p.Ask(Bytes({0xA8, 0x02, 'N', 'E', 'W', 'S', 0, 0, 0, 0})), kAck);
    ASSERT_EQ(p.Ask(Bytes({0x20, 0x02})), kAck);
    ASSERT_EQ(p.Ask(*ShuttleBlock(12, ShuttleScale::Narrow)), kAck);
    EXPECT_EQ(p.Codec().transport(), SimCodec::Transport::Recording);
    ASSERT_EQ(p.Ask(Bytes({0x20, 0x00})), kAck);

    CueAtTen(p);
    for (const std::string& bad : {Bytes({0x22, 0x13, 0x40}), Bytes({0x21, 0x13}), Bytes({0x21, 0x11, 0x40, 0x00})}) {
        SCOPED_TRACE(qvx_test::Hex(bad));
        EXPECT_EQ(p.Ask(bad), Bytes({0x11, 0x12}));
        EXPECT_EQ(p.Codec().transport(), SimCodec::Transport::Still);
    }
}

}  // namespace knob_test
}  // namespace qvx
