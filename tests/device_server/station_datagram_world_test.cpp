// The device server the station datagram fuzz target drives: a datagram can reach every answer
// there is (a deck's command taken or refused for each reason, a router take queued through a
// protocol's builder or refused for each reason), and the target's seed inputs reach them all, so
// that fuzzing starts from every branch rather than from the refusal of an unserved device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/device_link_protocol.h"
#include "device_server/serial_pump.h"
#include "tests/device_server/station_datagram_world.h"

namespace datagram_world_test {

using qvx::AnswerKind;
using qvx::RefusalReason;

// An input of the fuzz target: the deck cache `cache_id` meets the datagram (with its cache bytes
// blank), the flags choose the site and what happens to the deck, then the datagram.
std::string WorldInput(uint8_t flags, int cache_id, uint8_t equipment, int id, const std::string& payload) {
    qvx::DeviceServerHeader h;
    h.station_device = static_cast<uint8_t>(id);
    h.sequence = '1';
    h.equipment = equipment;
    h.device_id = static_cast<uint8_t>(id);
    return std::string(1, static_cast<char>(cache_id - 1)) + static_cast<char>(flags) +
           std::string(static_cast<size_t>(cache_id - 1), '\0') + qvx::BuildDeviceServerHeader(h) + payload;
}

// What an answer says: "ack", "status", "time", "no time", "header only" (a status not cached),
// "no port", "no builder", "not responding", "none".
std::string WorldSays(const std::string& answer) {
    if (answer.empty()) return "none";
    const qvx::DeviceServerAnswer a = qvx::ClassifyDeviceServerAnswer(std::string_view(answer).substr(6));
    switch (a.kind) {
        case AnswerKind::Ack: return "ack";
        case AnswerKind::Status: return "status";
        case AnswerKind::Time: return "time";
        case AnswerKind::NoTime: return "no time";
        case AnswerKind::Empty: return "header only";
        case AnswerKind::Refusal:
            return a.reason == RefusalReason::NoPort        ? "no port"
                   : a.reason == RefusalReason::NoBuilder   ? "no builder"
                   : a.reason == RefusalReason::NotResponding ? "not responding"
                                                              : "refusal";
        default: return "other";
    }
}

const std::string kDeckPlay{"\x20\x01", 2};
const std::string kDeckTimeSense{"\x61\x0c", 2};
const std::string kRouterTakeText = qvx::BuildRouterTake({{true, true}, 5, 12, "CAM 1", "MON 3"});

}  // namespace datagram_world_test

using namespace datagram_world_test;

TEST(StationDatagramFuzzWorld, ADatagramReachesEveryAnswer) {
    using namespace fuzz_input;
    constexpr uint8_t kVtr = qvx::kEquipmentVtr;
    constexpr uint8_t kRouter = qvx::kEquipmentRouter;
    struct Row {
        const char* what;
        uint8_t flags;
        int cache_id;
        uint8_t equipment;
        int id;
        std::string payload;
        const char* says;
    };
    const Row rows[] = {
        {"a command for a deck on an open port", kQueuesEmptied, 1, kVtr, 1, kDeckPlay, "ack"},
        {"a command for a deck on no port", 0, 1, kVtr, 9, kDeckPlay, "no port"},
        {"a command for a deck that stopped answering", kDeckNotResponding, 2, kVtr, 2, kDeckPlay, "not responding"},
        {"a command for a deck whose line hangs up", kDeckHangsUp, 3, kVtr, 3, kDeckPlay, "no port"},
        {"the same deck, its line back", kQueuesEmptied, 3, kVtr, 3, kDeckPlay, "ack"},
        {"the time of a deck that sent none", 0, 1, kVtr, 1, kDeckTimeSense, "no time"},
        {"a take through a builder (site 0, protocol 1)", kQueuesEmptied, 1, kRouter, 1, kRouterTakeText, "ack"},
        {"a take through a builder (site 1, protocol 12)", 1, 1, kRouter, 4, kRouterTakeText, "ack"},
        {"a take through a builder (site 2, protocol 17)", 2, 1, kRouter, 1, kRouterTakeText, "ack"},
        {"a take for a router with no protocol", 2, 1, kRouter, 6, kRouterTakeText, "no port"},
        {"a take for a protocol that sends nothing", 2, 1, kRouter, 5, kRouterTakeText, "no builder"},
        {"a take for a position past the protocols", 2, 1, kRouter, 7, kRouterTakeText, "no builder"},
        {"a take for a protocol not built in", 3, 1, kRouter, 8, kRouterTakeText, "no builder"},
        {"a take for a router on no port", 0, 1, kRouter, 9, kRouterTakeText, "no port"},
    };
    World w;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string in = WorldInput(r.flags, r.cache_id, r.equipment, r.id, r.payload);
        const std::string answer = w.Answer(in);
        EXPECT_EQ(WorldSays(answer), r.says);
        if (answer.size() >= 6) EXPECT_EQ(answer.substr(0, 6), std::string(DatagramOf(in).substr(0, 6)));
    }
    // The takes that were acknowledged went on to their routers.
    EXPECT_EQ(w.TakesArrived(0), 1);
    EXPECT_EQ(w.TakesArrived(1), 1);
    EXPECT_EQ(w.TakesArrived(2), 1);
    EXPECT_TRUE(w.Server(0).pump().comPORT(3).PortOpen()) << "the hung-up deck's port is open on its new line";
}

// Every answer is reached from the seeds the fuzz target starts with.
TEST(StationDatagramFuzzWorld, TheSeedInputsReachEveryAnswer) {
    fuzz_input::World w;
    std::set<std::string> reached;
    int seeds = 0;
    for (const auto& e : std::filesystem::directory_iterator(QVX_STATION_DATAGRAM_CORPUS)) {
        std::ifstream f(e.path(), std::ios::binary);
        const std::string in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const std::string answer = w.Answer(in);
        const std::string_view datagram = fuzz_input::DatagramOf(in);
        const bool router = datagram.size() > 4 && static_cast<uint8_t>(datagram[4]) == qvx::kEquipmentRouter;
        reached.insert(std::string(router ? "router " : "deck ") + WorldSays(answer));
        ++seeds;
    }
    ASSERT_GT(seeds, 0);
    for (const char* want : {"deck ack", "deck no port", "deck not responding", "deck status", "deck time",
                             "deck no time", "router ack", "router no port", "router no builder"})
        EXPECT_EQ(reached.count(want), 1u) << want;
}
