// The video-server simulator's timed start and its reports: a play or record command after C4 CD
// waits for the time set (into the next day when the time has gone by), the record time left in
// both forms, the storage counts and the record-cue status.
#include <gtest/gtest.h>

#include <optional>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "tests/support/byte_text.h"
#include "tests/tools/server_sim_peer.h"
#include "tools/video_server_sim.h"

namespace qvx {
namespace {

using qvx_test::Bytes;

using Peer = qvx_test::SimPeer;

TEST(SimTimedStart, APlayWaitsForTheTimeSetEvenPastMidnight) {
    struct Row { const char* name; platform::LocalDateTime now; std::string at; int start_after_ms; };
    const Row rows[] = {
        {"later today", {2026, 5, 4, 10, 0, 0, 0, 1}, Bytes({0x00, 0x03, 0x00, 0x10}), 3000},
        {"just after midnight", {2026, 5, 4, 23, 59, 59, 0, 1}, Bytes({0x00, 0x02, 0x00, 0x00}), 3000},
        {"gone by a moment ago: at once", {2026, 5, 4, 10, 0, 1, 0, 1}, Bytes({0x00, 0x00, 0x00, 0x10}), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Peer p(r.now);
        EXPECT_EQ(p.Ask(Bytes({0xC4, 0xCD}) + r.at), Bytes({0x10, 0x01}));
        EXPECT_EQ(p.Ask(Bytes({0x20, 0x01})), Bytes({0x10, 0x01}));
        if (r.start_after_ms > 0) {
            EXPECT_EQ(p.Codec().ArmedTransport(), SimCodec::Transport::Playing);
            p.clock.Advance(std::chrono::milliseconds(r.start_after_ms - 100));
            (void)p.Ask(Bytes({0x61, 0x20, 0x0B}));
            EXPECT_EQ(p.Codec().transport(), SimCodec::Transport::Stopped);
            p.clock.Advance(std::chrono::milliseconds(200));
        }
        const std::string status = p.Ask(Bytes({0x61, 0x20, 0x0B}));
        ASSERT_EQ(status.size(), 13u);
        EXPECT_EQ(static_cast<uint8_t>(status[3]) & 0x01, 0x01);   // playing
        EXPECT_EQ(p.Codec().ArmedTransport(), SimCodec::Transport::Stopped);
        // The next play, with no time set, plays at once.
        EXPECT_EQ(p.Codec().TimedStartFrames(), -1);
    }
}

TEST(SimReports, RecordTimeStorageCountsAndRecordCueStatus) {
    Peer p({2026, 5, 4, 10, 0, 0, 0, 1});
    p.sim.options().record_hours_left = 123;
    EXPECT_EQ(p.Ask(Bytes({0xC1, 0xC7, 0x05})), Bytes({0xDA, 0xC7, 0, 0, 0, 0x23, 0x01, 0, 0, 0, 0, 0}));
    p.sim.options().remaining_time_long = false;
    p.sim.options().record_hours_left = 45;
    EXPECT_EQ(p.Ask(Bytes({0xC1, 0xC7, 0x05})), Bytes({0x84, 0x1C, 0, 0, 0, 0x45}));
    p.sim.options().storage_count_first = 0x010203;
    p.sim.options().storage_count_second = 0x0A0B0C;
    EXPECT_EQ(p.Ask(Bytes({0xC1, 0xC7, 0x00})), Bytes({0xD8, 0xC7, 0, 1, 2, 3, 0, 0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(p.Ask(Bytes({0xC1, 0xA4, 0x01})), Bytes({0xD5, 0xA4, 0, 0, 0, 0, 1}));
    p.Codec().SetRecordCueStatus(0);
    EXPECT_EQ(p.Ask(Bytes({0xC1, 0xA4, 0x01})), Bytes({0xD5, 0xA4, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace qvx
