// The video-server simulator answers the clip information requests (C8 C3 long ID, C9 C3 one
// attribute) as a server does: the attributes the station wrote, the record date and codec every
// clip has, nothing for an attribute its version lacks, and a count byte that counts the data.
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

using Peer = qvx_test::SimPeer;

const std::string kId = Bytes({'E', 'N', '1', 0, 0, 0, 0, 0});

TEST(VideoServerSimClipInfo, AttributesAreAnsweredWithTheirCount) {
    Peer p;
    SimClip& clip = p.sim.options().AddClip(kId);
    clip.long_id = "Evening News";
    clip.format_byte = 16 + 3;   // MPEG2 4:2:2 at 16:9
    clip.record_date = SimServerDate(2026, 3, 15);
    clip.attributes[8] = "News";
    clip.attributes[12] = std::string(300, 'd');
    const std::string attribute = Bytes({0xC9, 0xC3}) + kId;
    struct Row { int number; std::string want; };
    // 15 March 2026, 12:00 UTC: 134774 + 20527 days since 1601, in 100 ns ticks.
    const uint64_t ticks = (uint64_t{134774 + 20527} * 86400 + 12 * 3600) * 10000000ULL;
    std::string file_time;
    for (int i = 0; i < 8; ++i) file_time.push_back(static_cast<char>((ticks >> (8 * i)) & 0xFF));
    const Row rows[] = {
        {8, Bytes({0xDF, 0xC3, 4}) + "News"},                        // as the station wrote it
        {0, Bytes({0xDF, 0xC3, 8}) + file_time},                     // the record date, as a file time
        {1, Bytes({0xDF, 0xC3, 11}) + "MPEG2 4:2:2"},                // the codec the clip was recorded with
        {19, Bytes({0xDF, 0xC3, 0})},                                // no AFD value written: empty
        {12, Bytes({0xDF, 0xC3, 255}) + std::string(255, 'd')},      // cut to what one count byte counts
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        EXPECT_EQ(p.Ask(attribute + Bytes({r.number})), r.want);
    }
    EXPECT_EQ(p.Ask(Bytes({0xC8, 0xC3}) + kId), Bytes({0xDF, 0xC3, 12}) + "Evening News");
    // An unknown clip, a request without its attribute number, an attribute the version lacks.
    EXPECT_EQ(p.Ask(Bytes({0xC9, 0xC3, 'X', 0, 0, 0, 0, 0, 0, 0, 8})), Bytes({0xD0, 0xC3}));
    EXPECT_EQ(p.Ask(attribute), Bytes({0xD0, 0xC3}));
    p.sim.options().missing_attributes = {19};
    EXPECT_EQ(p.Ask(attribute + Bytes({19})), Bytes({0xD0, 0xC3}));
    EXPECT_EQ(p.Ask(attribute + Bytes({8})), Bytes({0xDF, 0xC3, 4}) + "News");
}

TEST(VideoServerSimClipInfo, IgnoredRequestsGetNoAnswerUntilTheCountIsUsedUp) {
    Peer p;
    p.sim.options().AddClip(kId).attributes[8] = "News";
    const std::string request = Bytes({0xC9, 0xC3}) + kId + Bytes({8});
    p.sim.Channel(1)->IgnoreRequests(request, 2);
    EXPECT_EQ(p.Ask(request), "");
    EXPECT_EQ(p.Ask(Bytes({0xC8, 0xC3}) + kId), Bytes({0xDF, 0xC3, 0}));   // other requests are answered
    EXPECT_EQ(p.Ask(request), "");
    EXPECT_EQ(p.Ask(request), Bytes({0xDF, 0xC3, 4}) + "News");
    EXPECT_EQ(p.sim.Channel(1)->ReceivedCount(), 4u);
}

}  // namespace
}  // namespace qvx
