// The video-server simulator answers as the station expects a server to answer.
#include "tools/video_server_sim.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "tests/support/byte_text.h"
#include "tests/tools/server_sim_peer.h"

namespace qvx {
namespace {

using qvx_test::Bytes;

// Blocks go to codec 2.
struct Codec2Peer : qvx_test::SimPeer {
    // The tests below reach this same codec as sim.Channel(1) when they set faults or audio
    // levels.
    Codec2Peer() : SimPeer(2) {}
};

// The commands run in order on one peer, so each row starts from the state the row before it left.
// The record cue-up sets the cued bit, for example, and the record command after it clears it.
TEST(VideoServerSim, TransportCommandsShowInTheStatusBytes) {
    Codec2Peer p;
    // byte1 is compared whole with status[3]; byte2_cued is bit 0 of status[4], and ee is bit 0x40
    // of status[6].
    struct Row { std::string command; int byte1; int byte2_cued; int ee; };
    const Row rows[] = {
        {Bytes({0x20, 0x00}), 0x20, 0, 0x40},                        // stop, nothing loaded
        {Bytes({0xA8, 0x02, 'N', 'E', 'W', 'S', 0, 0, 0, 0}), 0x20, 1, 0},   // record cue-up
        {Bytes({0x20, 0x02}), 0x02, 0, 0x40},                        // record
        {Bytes({0x20, 0x01}), 0x01, 0, 0},                           // play
        {Bytes({0x24, 0x31, 0x00, 0x00, 0x00, 0x10}), 0x00, 1, 0},   // cue to 10:00:00;00
        {Bytes({0x20, 0x0F}), 0x20, 0, 0x40},                        // eject
    };
    for (const auto& r : rows) {
        // The cast makes the trace print the command's second byte as a number, not as a
        // character.
        SCOPED_TRACE(static_cast<int>(static_cast<uint8_t>(r.command[1])));
        EXPECT_EQ(p.Ask(r.command), Bytes({0x10, 0x01}));
        const std::string status = p.Ask(Bytes({0x61, 0x20, 0x0B}));
        // Two command bytes and the 11 (0x0B) status bytes asked for.
        ASSERT_EQ(status.size(), 13u);
        EXPECT_EQ(status.substr(0, 2), Bytes({0x7B, 0x20}));
        EXPECT_EQ(static_cast<uint8_t>(status[3]), r.byte1);
        EXPECT_EQ(static_cast<uint8_t>(status[4]) & 1, r.byte2_cued);
        EXPECT_EQ(static_cast<uint8_t>(status[6]) & 0x40, r.ee);
    }
}

TEST(VideoServerSim, TimecodeAdvancesInFramesWhilePlaying) {
    Codec2Peer p;
    // Time code bytes go frames, seconds, minutes, hours, two decimal digits to a byte, so the
    // hour 10 is the last byte, 0x10.
    p.Ask(Bytes({0x24, 0x31, 0x00, 0x00, 0x00, 0x10}));   // 10:00:00;00
    EXPECT_EQ(p.Ask(Bytes({0x61, 0x0C, 0x03})), Bytes({0x74, 0x04, 0x00, 0x00, 0x00, 0x10}));
    p.Ask(Bytes({0x20, 0x01}));
    // 1999 ms alone is 59.97 frames, which would still read 01 second 29 frames; the time spent
    // asking carries it to frame 60.
    p.clock.Advance(std::chrono::milliseconds(1999));
    // 2 s at 30 frames per second (plus the milliseconds of the asking).
    const std::string tc = p.Ask(Bytes({0x61, 0x0C, 0x03}));
    EXPECT_EQ(tc, Bytes({0x74, 0x04, 0x00, 0x02, 0x00, 0x10}));
    p.Ask(Bytes({0x20, 0x00}));
    p.clock.Advance(std::chrono::milliseconds(1000));
    // A second after the stop the reading is unchanged, so a stopped channel no longer follows the
    // clock.
    EXPECT_EQ(p.Ask(Bytes({0x61, 0x0C, 0x03})), tc);
}

TEST(VideoServerSim, LoadedIdAndExistence) {
    Codec2Peer p;
    // With nothing loaded the reply is the bare two bytes, without an ID.
    EXPECT_EQ(p.Ask(Bytes({0xC0, 0x03})), Bytes({0xD0, 0x03}));
    p.Ask(Bytes({0xA8, 0x02, 'N', 'E', 'W', 'S', 0, 0, 0, 0}));
    EXPECT_EQ(p.Ask(Bytes({0xC0, 0x03})), Bytes({0xD8, 0x03, 'N', 'E', 'W', 'S', 0, 0, 0, 0}));
    // The cue-up alone makes the ID exist; nothing has been recorded under it yet.
    EXPECT_EQ(p.Ask(Bytes({0xA8, 0x18, 'N', 'E', 'W', 'S', 0, 0, 0, 0})), Bytes({0x81, 0x18, 1}));
    EXPECT_EQ(p.Ask(Bytes({0xA8, 0x18, 'O', 'T', 'H', 'E', 'R', 0, 0, 0})), Bytes({0x81, 0x18, 0}));
}

TEST(VideoServerSim, FaultsAreDeterministic) {
    // Each call builds a new peer, so the seed is all that decides which of the 50 requests go
    // unanswered.
    const auto dropped = [](uint32_t seed) {
        Codec2Peer p;
        p.sim.Channel(1)->SetDropShare(0.3, seed);
        std::string pattern;
        for (int i = 0; i < 50; ++i) pattern += p.Ask(Bytes({0x61, 0x20, 0x0B})).empty() ? 'x' : '.';
        return pattern;
    };
    const std::string a = dropped(7);
    // The whole pattern is compared, not just the number lost: the same seed must drop the same
    // requests.
    EXPECT_EQ(a, dropped(7));
    const auto lost = std::count(a.begin(), a.end(), 'x');
    // A share of 0.3 of 50 requests is about 15; the wide bounds only show that some are lost and
    // some answered.
    EXPECT_GT(lost, 5);
    EXPECT_LT(lost, 30);

    Codec2Peer p;
    p.sim.Channel(1)->GoSilent();
    EXPECT_EQ(p.Ask(Bytes({0x61, 0x20, 0x0B})), "");
    // A silent channel still receives and counts the request; only the answer is held back.
    EXPECT_EQ(p.sim.Channel(1)->ReceivedCount(), 1u);
    p.sim.Channel(1)->GoSilent(false);
    p.sim.Channel(1)->SetAnswerDelay(40);
    // The answer is due 40 ms later, so Ask returns empty; once the clock has moved on, the answer
    // is found in p.answer.
    EXPECT_EQ(p.Ask(Bytes({0x61, 0x20, 0x0B})), "");
    p.clock.Advance(std::chrono::milliseconds(40));
    EXPECT_TRUE(p.answer.has_value());
}

TEST(VideoServerSim, ARecordingBecomesAClipWithItsInformationBlock) {
    Codec2Peer p;
    const std::string news = Bytes({'N', 'E', 'W', 'S', 0, 0, 0, 0});
    EXPECT_EQ(p.Ask(Bytes({0xC8, 0x4A}) + news), Bytes({0xD0, 0x00}));   // no such clip yet
    // This cue sets the time code at which the recording begins, and so the SOM expected in the
    // block below.
    p.Ask(Bytes({0x24, 0x31, 0x00, 0x00, 0x00, 0x10}));                  // 10:00:00;00
    p.Ask(Bytes({0xA8, 0x02}) + news);
    p.Ask(Bytes({0x20, 0x02}));
    // 9999 ms is 299.97 frames; the time spent asking completes the 10 s, or 300 frames.
    p.clock.Advance(std::chrono::milliseconds(9999));
    p.Ask(Bytes({0x20, 0x00}));
    const std::string info = p.Ask(Bytes({0xC8, 0x4A}) + news);
    // Two command bytes and a block of 94.
    ASSERT_EQ(info.size(), 96u);
    EXPECT_EQ(info.substr(0, 2), Bytes({0xDF, 0x5F}));
    const std::string b = info.substr(2);
    EXPECT_EQ(b.substr(0, 8), news);
    EXPECT_EQ(b[8], 3);                                                  // 4:3 MPEG2 4:2:2
    EXPECT_EQ(b.substr(12, 4), Bytes({0x00, 0x00, 0x00, 0x10}));         // SOM
    EXPECT_EQ(b.substr(16, 4), Bytes({300 & 0xFF, 300 >> 8, 0, 0}));     // 10 s at 30, low byte first
    // The day is multiplied by 2048, the month by 128, and the year counts from 1900. The sum is
    // 2302, or 0x08FE, sent as FE 08.
    const int today = 1 * 2048 + 1 * 128 + 126;                          // 1 January 2026
    EXPECT_EQ(b.substr(40, 2), Bytes({today & 0xFF, today >> 8}));
    EXPECT_EQ(b[44], 0);                                                 // 30 frames per second
}

TEST(VideoServerSim, AttributeWritesChangeTheClip) {
    Codec2Peer p;
    const std::string id = Bytes({'P', 'R', 'O', 'M', 'O', 0, 0, 0});
    p.sim.options().clips[id] = SimClip{};
    // All fields travel at fixed places in the 59 bytes, whether or not the mask selects them.
    std::string fields(59, '\0');
    fields.replace(0, 4, Bytes({0x00, 0x30, 0x00, 0x10}));   // 10:00:30;00
    // Low byte first: 7E 0B is read back as 0x0B7E.
    fields.replace(12, 2, Bytes({0x7E, 0x0B}));
    fields.replace(14, 5, "Promo");
    fields.replace(54, 4, "SPOT");
    // The mask is 1 + 8 + 16 + 64 = 89 and selects the four fields filled in above. The agency is
    // not selected, so its bytes in the block are not taken.
    EXPECT_EQ(p.Ask(Bytes({0xCF, 0x44}) + id + Bytes({1 + 8 + 16 + 64}) + fields), Bytes({0x10, 0x01}));
    // The count covers the 8-byte ID, the attribute number and the six letters of the value: 15 in
    // all.
    EXPECT_EQ(p.Ask(Bytes({0xCF, 0xCC, 9 + 6}) + id + Bytes({8}) + "Sports"), Bytes({0x10, 0x01}));
    const SimClip& clip = p.sim.options().clips[id];
    EXPECT_EQ(clip.som_frames, (10 * 3600 + 30) * 30);
    EXPECT_EQ(clip.kill_date, 0x0B7E);
    // The sixth byte compared is the zero after the text, since fields keep their padding.
    EXPECT_EQ(clip.description.substr(0, 6), std::string("Promo\0", 6));
    EXPECT_EQ(clip.type, std::string("SPOT\0", 5));
    EXPECT_EQ(clip.agency, std::string(15, '\0'));                   // not in the mask
    EXPECT_EQ(clip.attributes.at(8), "Sports");
    // One for each block accepted so far, not one for each field changed.
    EXPECT_EQ(clip.attribute_writes, 2);
    const std::string other = Bytes({'X', 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(p.Ask(Bytes({0xCF, 0xCC, 10}) + other + Bytes({8, 'a'})), Bytes({0xD0, 0x00}));
    // Truncated blocks are answered without harm.
    EXPECT_EQ(p.Ask(Bytes({0xCF, 0xCC, 200}) + id + Bytes({8}) + "x"), Bytes({0x10, 0x01}));
    // This block ends after the ID, without even a mask byte.
    EXPECT_EQ(p.Ask(Bytes({0xCF, 0x44}) + id), Bytes({0x10, 0x01}));
}

TEST(VideoServerSim, DiskSpaceClockLevelsAndAudioCount) {
    Codec2Peer p;
    // Every byte differs, so the reply shows the order: free space before capacity, each with its
    // high byte first.
    p.sim.options().disk_free_megabits = 0x01020304;
    p.sim.options().disk_capacity_megabits = 0x0A0B0C0D;
    EXPECT_EQ(p.Ask(Bytes({0xC1, 0xC7, 0x02})), Bytes({0xD8, 0xC7, 1, 2, 3, 4, 10, 11, 12, 13}));
    EXPECT_EQ(p.Ask(Bytes({0xC0, 0xA4})), Bytes({0xD4, 0xA4, 0x00, 0x00, 0x00, 0x08}));   // 08:00:00;00

    SimCodec& codec = *p.sim.Channel(1);
    // Channel k gets k * 0x100 + 1, from 0x0101 to 0x1001, so no two channels have the same level.
    for (int k = 1; k <= 16; ++k) codec.SetAudioLevel(k, static_cast<uint16_t>(k * 0x100 + 1));
    // Each level takes two bytes. Two or four channels need 4 or 8 bytes, told by D4 or D8; for 8
    // or 16 channels the head is DF with a count byte of 16 or 32.
    struct Row { int count; std::string head; size_t levels; };
    const Row rows[] = {{2, Bytes({0xD4, 0x51}), 2}, {4, Bytes({0xD8, 0x51}), 4},
                        {8, Bytes({0xDF, 0x51, 16}), 8}, {16, Bytes({0xDF, 0x51, 32}), 16}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.count);
        codec.SetAudioCount(r.count);
        const std::string reply = p.Ask(Bytes({0xC1, 0x51, 0x01}));
        ASSERT_EQ(reply.size(), r.head.size() + 2 * r.levels);
        EXPECT_EQ(reply.substr(0, r.head.size()), r.head);
        // Two-channel servers report half scale.
        const int first = static_cast<uint8_t>(reply[r.head.size()]) << 8 | static_cast<uint8_t>(reply[r.head.size() + 1]);
        // Half of 0x101 (257) in whole numbers is 128.
        EXPECT_EQ(first, r.count == 2 ? 0x101 / 2 : 0x101);
        EXPECT_EQ(p.Ask(Bytes({0xC0, 0x50})), Bytes({0xD4, 0x50, r.count, 0, 0, 0}));
    }
}

}  // namespace
}  // namespace qvx
