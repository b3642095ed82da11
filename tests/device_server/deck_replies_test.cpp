// What a tape deck sends back reaches the station as the deck sent it: replies read together are
// told apart by the length each announces, the deck's acknowledgement (10 01 and its checksum)
// included, and every kind of time reply a deck gives is cached and answered byte for byte.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/timecode.h"
#include "tests/device_server/test_device_server.h"

using namespace brindle_test;
using qvx::kEquipmentVtr;

namespace {

std::string TimeText(std::string_view reply) {
    if (reply.size() < 6) return {};
    return qvx::BcdToTimecode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(reply.data()) + 2, 4));
}

}  // namespace

TEST(DeckReplies, AnAcknowledgementReadTogetherWithTheNextStatusLeavesThatStatusWhole) {
    TestDeviceServer t;
    qvx::TapeDeckSim& deck = t.AddDeck(3, 1);
    t.Start();
    t.Step(200ms);
    ASSERT_FALSE(t.ds->VTRCaches(1).StatusReply.empty());

    // The deck's own acknowledgement of a command, and a status reply of a playing deck.
    qvx::TapeDeckSim other(t.loop);
    const std::string ack = other.Answer(std::string(qvx::vtr_block::kPlay));
    ASSERT_EQ(Hex(ack), "10 01 11 ");
    const std::string playing = other.Answer(std::string(qvx::kStatusSensePoll));
    ASSERT_EQ(playing.size(), 14u);

    // Both arrive within one reply interval and are read at once.
    deck.GoSilent();
    const size_t polls = deck.ReceivedBlocks().size();
    for (int i = 0; i < 100 && deck.ReceivedBlocks().size() == polls; ++i) t.Step(1ms);
    ASSERT_GT(deck.ReceivedBlocks().size(), polls);
    deck.SendRaw(ack + playing);
    t.Step(31ms);
    EXPECT_EQ(Hex(t.ds->VTRCaches(1).StatusReply), Hex(playing));
    const std::string req = t.station.Datagram(kEquipmentVtr, 1, kStatusSense);
    EXPECT_EQ(Hex(t.Ask(req)), Hex(req.substr(0, 6) + playing));
}

TEST(DeckReplies, EveryKindOfTimeReplyReachesTheStationAsTheDeckSentIt) {
    struct Row { const char* name; qvx::TapeDeckSim::TimeSource source; uint8_t kind; };
    const Row rows[] = {
        {"LTC", qvx::TapeDeckSim::TimeSource::Ltc, 0x04},
        {"VITC", qvx::TapeDeckSim::TimeSource::Vitc, 0x06},
        {"corrected LTC", qvx::TapeDeckSim::TimeSource::CorrectedLtc, 0x14},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestDeviceServer t;
        qvx::TapeDeckSim& deck = t.AddDeck(3, 1);
        deck.SetTimeSource(r.source);
        deck.SetFrames(((12 * 60 + 34) * 60 + 56) * 25 + 7);
        t.Start();
        t.Step(100ms);
        const std::string req = t.station.Datagram(kEquipmentVtr, 1, kTimeSense);
        const std::string answer = t.Ask(req);
        ASSERT_EQ(answer.size(), 6u + 7u) << Hex(answer);
        EXPECT_EQ(answer.substr(0, 6), req.substr(0, 6));
        const std::string reply = answer.substr(6);
        EXPECT_EQ(static_cast<uint8_t>(reply[0]), 0x74);
        EXPECT_EQ(static_cast<uint8_t>(reply[1]), r.kind);
        const auto& sent = deck.SentReplies();
        EXPECT_NE(std::find(sent.begin(), sent.end(), reply), sent.end()) << Hex(reply);
        // What a station makes of it: the deck's time, whatever flags the deck set.
        EXPECT_EQ(TimeText(reply), "12:34:56;07");
        EXPECT_EQ(Hex(t.ds->VTRCaches(1).TimeReply), Hex(reply));
    }
}
