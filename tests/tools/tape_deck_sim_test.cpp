// The tape-deck simulator answers as a Sony 9-pin deck: status and time sense, transport
// commands with their effect on the status bits and the running time code, NAKs for bad blocks,
// every reply framed with its checksum; its status moves as a deck's does (servo lock, cue
// complete, tape out).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "tools/pty_line.h"
#include "tools/tape_deck_sim.h"
#include "tests/support/byte_text.h"

using namespace std::chrono_literals;

namespace {
using qvx_test::Bytes;
// The block followed by its checksum.
std::string WithSum(std::string block) {
    unsigned sum = 0;
    for (char c : block) sum += static_cast<uint8_t>(c);
    block += static_cast<char>(sum & 0xff);
    return block;
}
}  // namespace

TEST(TapeDeckSim, AnswersSenseRequestsAndTransportCommands) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    qvx::TapeDeckSim deck(loop);
    ASSERT_TRUE(deck.Ok());
    EXPECT_EQ(deck.Answer(Bytes({0x61, 0x0c, 0x03, 0x70})), Bytes({0x74, 0x04, 0x00, 0x00, 0x00, 0x10, 0x88}));
    // Stopped with standby on: byte 1 has bits 5 and 7.
    EXPECT_EQ(deck.Answer(Bytes({0x61, 0x20, 0x0b, 0x8c})),
              Bytes({0x7b, 0x20, 0x00, 0xa0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3b}));
    EXPECT_EQ(deck.Answer(Bytes({0x61, 0x20, 0x03, 0x84})), Bytes({0x73, 0x20, 0x00, 0xa0, 0x00, 0x33}));
    EXPECT_EQ(deck.Answer(Bytes({0x20, 0x01, 0x21})), Bytes({0x10, 0x01, 0x11}));
    EXPECT_EQ(deck.transport(), qvx::TapeDeckSim::Transport::Playing);
    clock.Advance(2000ms);
    EXPECT_EQ(deck.TimecodeText(), "10:00:02:00");
    EXPECT_EQ(deck.Answer(Bytes({0x20, 0x10, 0x30})), Bytes({0x10, 0x01, 0x11}));   // fast forward: ten times
    clock.Advance(1000ms);
    EXPECT_EQ(deck.TimecodeText(), "10:00:12:00");
    EXPECT_EQ(deck.Answer(Bytes({0x20, 0x00, 0x20})), Bytes({0x10, 0x01, 0x11}));
    clock.Advance(1000ms);
    EXPECT_EQ(deck.TimecodeText(), "10:00:12:00") << "a stopped tape does not move";
    // Cue up to 01:02:03:04 (frames first, BCD): the deck winds there, then reports cue complete.
    EXPECT_EQ(deck.Answer(Bytes({0x24, 0x31, 0x04, 0x03, 0x02, 0x01, 0x24 + 0x31 + 10})), Bytes({0x10, 0x01, 0x11}));
    EXPECT_FALSE(deck.CueComplete());
    clock.Advance(std::chrono::milliseconds(qvx::TapeDeckSim::kLongestCueMs));
    EXPECT_EQ(deck.TimecodeText(), "01:02:03:04");
    EXPECT_TRUE(deck.CueComplete());
    // Eject: no tape, and play does nothing without one.
    deck.Answer(Bytes({0x20, 0x0f, 0x2f}));
    EXPECT_FALSE(deck.TapeIn());
    EXPECT_EQ(static_cast<uint8_t>(deck.StatusBytes()[0]) & 0x20, 0x20);
    deck.Answer(Bytes({0x20, 0x01, 0x21}));
    EXPECT_EQ(deck.transport(), qvx::TapeDeckSim::Transport::Stopped);
    // Bad checksum, unknown command.
    EXPECT_EQ(deck.Answer(Bytes({0x20, 0x01, 0x22})), Bytes({0x11, 0x12, 0x04, 0x27}));
    EXPECT_EQ(deck.Answer(Bytes({0x4f, 0x7e, 0xcd})), Bytes({0x11, 0x12, 0x01, 0x24}));
    // Ten status bytes on request of eleven.
    deck.SetTenStatusBytes(true);
    EXPECT_EQ(deck.Answer(Bytes({0x61, 0x20, 0x0b, 0x8c})).size(), 13u);
}

namespace {

struct Deck {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::TapeDeckSim deck{loop};
    // Status byte b of a full status sense.
    uint8_t Status(int b) { return static_cast<uint8_t>(deck.Answer(Bytes({0x61, 0x20, 0x0b, 0x8c})).at(2 + b)); }
};

bool ChecksumRight(const std::string& reply) {
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < reply.size(); ++i) sum += static_cast<uint8_t>(reply[i]);
    return !reply.empty() && static_cast<uint8_t>(sum) == static_cast<uint8_t>(reply.back());
}

}  // namespace

TEST(TapeDeckSim, EveryReplyIsAWholeBlockWithItsChecksum) {
    // A reader that splits the line by the length CMD-1 announces (2 + data bytes + checksum)
    // finds each reply whole, the acknowledgement included: 10 01 then its checksum 11.
    struct Row { const char* name; std::string block; };
    const Row rows[] = {
        {"play", Bytes({0x20, 0x01, 0x21})},
        {"stop", Bytes({0x20, 0x00, 0x20})},
        {"shuttle", Bytes({0x21, 0x13, 0x40, 0x74})},
        {"cue up", Bytes({0x24, 0x31, 0, 0, 0, 0x10, 0x65})},
        {"status sense", Bytes({0x61, 0x20, 0x0b, 0x8c})},
        {"three status bytes", Bytes({0x61, 0x20, 0x03, 0x84})},
        {"time sense", Bytes({0x61, 0x0c, 0x03, 0x70})},
        {"bad checksum", Bytes({0x20, 0x01, 0x22})},
        {"unknown command", Bytes({0x4f, 0x7e, 0xcd})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Deck d;
        const std::string reply = d.deck.Answer(r.block);
        ASSERT_GE(reply.size(), 3u);
        EXPECT_EQ(reply.size(), 3u + (static_cast<uint8_t>(reply[0]) & 0x0f));
        EXPECT_TRUE(ChecksumRight(reply));
    }
    Deck d;
    EXPECT_EQ(d.deck.Answer(Bytes({0x20, 0x01, 0x21})), Bytes({0x10, 0x01, 0x11}));
}

TEST(TapeDeckSim, TimeRepliesFollowTheTimeSourceAndTheRequest) {
    struct Row {
        const char* name;
        qvx::TapeDeckSim::TimeSource source;
        uint8_t asked;     // data byte of 61 0C
        bool still;        // the tape stands still (else it plays)
        uint8_t kind;      // second byte of the reply
    };
    using TS = qvx::TapeDeckSim::TimeSource;
    const Row rows[] = {
        {"LTC", TS::Ltc, 0x03, false, 0x04},
        {"VITC", TS::Vitc, 0x03, false, 0x06},
        {"corrected LTC", TS::CorrectedLtc, 0x03, false, 0x14},
        {"automatic, playing", TS::Auto, 0x03, false, 0x04},
        {"automatic, still", TS::Auto, 0x03, true, 0x06},
        {"LTC asked of a VITC deck", TS::Vitc, 0x01, false, 0x04},
        {"LTC asked of a corrected-LTC deck", TS::CorrectedLtc, 0x01, false, 0x14},
        {"VITC asked of an LTC deck", TS::Ltc, 0x02, false, 0x06},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Deck d;
        d.deck.SetTimeSource(r.source);
        d.deck.SetFrames(((11 * 60 + 22) * 60 + 33) * 25 + 4);
        if (!r.still) d.deck.Answer(Bytes({0x20, 0x01, 0x21}));
        const std::string reply = d.deck.Answer(WithSum(Bytes({0x61, 0x0c, r.asked})));
        ASSERT_EQ(reply.size(), 7u);
        EXPECT_EQ(static_cast<uint8_t>(reply[0]), 0x74);
        EXPECT_EQ(static_cast<uint8_t>(reply[1]), r.kind);
        EXPECT_TRUE(ChecksumRight(reply));
        // Frames, seconds, minutes, hours in BCD; VITC may carry its field flag in the seconds byte.
        EXPECT_EQ(static_cast<uint8_t>(reply[2]), 0x04);
        EXPECT_EQ(static_cast<uint8_t>(reply[3]) & 0x7f, 0x33);
        EXPECT_EQ(static_cast<uint8_t>(reply[4]), 0x22);
        EXPECT_EQ(static_cast<uint8_t>(reply[5]), 0x11);
        if (r.kind != 0x06) EXPECT_EQ(static_cast<uint8_t>(reply[3]) & 0x80, 0);
    }
    // VITC's field flag changes with the field read (every 20 ms).
    Deck d;
    d.deck.SetTimeSource(TS::Vitc);
    const auto field = [&] { return static_cast<uint8_t>(d.deck.Answer(Bytes({0x61, 0x0c, 0x03, 0x70}))[3]) & 0x80; };
    const int first = field();
    d.clock.Advance(20ms);
    EXPECT_NE(field(), first);
    for (const char* name : {"ltc", "vitc", "corrected-ltc", "auto"}) EXPECT_TRUE(qvx::TapeDeckSim::TimeSourceNamed(name)) << name;
    EXPECT_FALSE(qvx::TapeDeckSim::TimeSourceNamed("LTC"));
}

TEST(TapeDeckSim, TheServoLocksAMomentAfterPlayOrRecordStarts) {
    Deck d;
    EXPECT_EQ(d.Status(2) & 0x80, 0) << "stopped: no servo lock";
    d.deck.Answer(Bytes({0x20, 0x01, 0x21}));
    EXPECT_EQ(d.Status(1) & 0x01, 0x01);
    EXPECT_EQ(d.Status(2) & 0x80, 0) << "just started playing";
    d.clock.Advance(std::chrono::milliseconds(qvx::TapeDeckSim::kServoLockMs - 1));
    EXPECT_EQ(d.Status(2) & 0x80, 0);
    d.clock.Advance(1ms);
    EXPECT_EQ(d.Status(2) & 0x80, 0x80);
    // From play into record the servo stays locked; a wind loses the lock, play needs it anew.
    d.deck.Answer(Bytes({0x20, 0x02, 0x22}));
    EXPECT_EQ(d.Status(2) & 0x80, 0x80);
    d.deck.Answer(Bytes({0x20, 0x10, 0x30}));
    EXPECT_EQ(d.Status(2) & 0x80, 0);
    d.deck.Answer(Bytes({0x20, 0x01, 0x21}));
    EXPECT_EQ(d.Status(2) & 0x80, 0);
    d.clock.Advance(std::chrono::milliseconds(qvx::TapeDeckSim::kServoLockMs));
    EXPECT_EQ(d.Status(2) & 0x80, 0x80);
}

TEST(TapeDeckSim, ACueWindsToItsPointAndOnlyThenReportsCueComplete) {
    struct Row { const char* name; int64_t from; int64_t to; int travel_ms; uint8_t wind_bit; };
    const int64_t ten = 10 * 3600 * 25;
    const Row rows[] = {
        {"two seconds ahead at 50 times play speed", ten, ten + 50, 40, 0x04},
        {"two seconds back", ten + 50, ten, 40, 0x08},
        {"an hour away, in the longest cue time", ten, ten + 3600 * 25, qvx::TapeDeckSim::kLongestCueMs, 0x04},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Deck d;
        d.deck.SetFrames(r.from);
        const auto bcd = [](int v) { return static_cast<int>(((v / 10) << 4) | (v % 10)); };
        const std::string cue = WithSum(Bytes({0x24, 0x31, bcd(static_cast<int>(r.to % 25)), bcd(static_cast<int>(r.to / 25 % 60)),
                                               bcd(static_cast<int>(r.to / 1500 % 60)), bcd(static_cast<int>(r.to / 90000))}));
        EXPECT_EQ(d.deck.Answer(cue), Bytes({0x10, 0x01, 0x11}));
        EXPECT_EQ(d.deck.transport(), qvx::TapeDeckSim::Transport::Cueing);
        EXPECT_EQ(d.Status(2) & 0x01, 0) << "no cue complete while winding";
        EXPECT_EQ(d.Status(1) & 0x0c, r.wind_bit);
        d.clock.Advance(std::chrono::milliseconds(r.travel_ms - 1));
        EXPECT_FALSE(d.deck.CueComplete());
        d.clock.Advance(1ms);
        EXPECT_TRUE(d.deck.CueComplete());
        EXPECT_EQ(d.deck.Frames(), r.to);
        EXPECT_EQ(d.deck.transport(), qvx::TapeDeckSim::Transport::Still);
        EXPECT_EQ(d.Status(2) & 0x03, 0x03) << "still and cue complete";
        d.clock.Advance(1000ms);
        EXPECT_EQ(d.deck.Frames(), r.to) << "the tape stays at its point";
    }
    // A stop while winding ends the cue where the tape is.
    Deck d;
    d.deck.Answer(Bytes({0x24, 0x31, 0, 0, 0, 0x11, 0x66}));
    d.clock.Advance(100ms);
    d.deck.Answer(Bytes({0x20, 0x00, 0x20}));
    d.clock.Advance(2000ms);
    EXPECT_FALSE(d.deck.CueComplete());
    EXPECT_EQ(d.deck.transport(), qvx::TapeDeckSim::Transport::Stopped);
    EXPECT_NE(d.deck.TimecodeText(), "11:00:00:00");
}

TEST(TapeDeckSim, AnEjectLeavesTheDeckWithoutATape) {
    Deck d;
    EXPECT_EQ(d.Status(0) & 0x20, 0);
    d.deck.Answer(Bytes({0x20, 0x01, 0x21}));
    EXPECT_EQ(d.deck.Answer(Bytes({0x20, 0x0f, 0x2f})), Bytes({0x10, 0x01, 0x11}));
    EXPECT_FALSE(d.deck.TapeIn());
    EXPECT_EQ(d.Status(0) & 0x20, 0x20) << "cassette out";
    EXPECT_EQ(d.Status(2) & 0x80, 0);
    // Nothing moves without a tape; a tape put in can be played again.
    d.deck.Answer(Bytes({0x20, 0x01, 0x21}));
    EXPECT_EQ(d.deck.transport(), qvx::TapeDeckSim::Transport::Stopped);
    d.deck.InsertTape();
    EXPECT_EQ(d.Status(0) & 0x20, 0);
    d.deck.Answer(Bytes({0x20, 0x01, 0x21}));
    EXPECT_EQ(d.deck.transport(), qvx::TapeDeckSim::Transport::Playing);
}

TEST(PtyLine, ALinkNamesTheLineUntilANewerLineTakesTheName) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    const std::string link = ::testing::TempDir() + "qvx_pty_link_test_" + std::to_string(::getpid());
    auto first = std::make_unique<qvx::PtyLine>(loop);
    ASSERT_TRUE(first->LinkAs(link));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), first->DevicePath());
    // A restarted simulator takes the name while the old one is still closing.
    auto second = std::make_unique<qvx::PtyLine>(loop);
    ASSERT_TRUE(second->LinkAs(link));
    first.reset();
    ASSERT_TRUE(std::filesystem::is_symlink(link)) << "the old line left the new one's link alone";
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), second->DevicePath());
    second.reset();
    EXPECT_FALSE(std::filesystem::is_symlink(link));
}
