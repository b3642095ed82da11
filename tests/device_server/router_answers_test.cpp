// What routers send back: the device server reads it, drops it and logs it, and nothing of it
// reaches a station, holds up or changes a take, or disturbs another port. End to end against
// the router simulator speaking the ProBel protocols (acknowledgements, refusals, crosspoint
// reports, late answers) and against a router that sends garbage, on pseudo-terminals and over
// the network.
#include <gtest/gtest.h>

#include <algorithm>

#include "device_server/network_link.h"
#include "device_server/router_answers.h"
#include "device_server/router_take_builders.h"
#include "tests/device_server/test_device_server.h"
#include "tools/network_router_sim.h"

using namespace brindle_test;
using brindle::ReadRouterAnswer;
using brindle::RouterAnswerLog;
using qvx::kEquipmentRouter;
using qvx::RouterWire;

namespace {

// In the ProBel answers here a two-byte acknowledgement or refusal stands alone, with no checksum
// or end mark, so it can directly precede a framed report.
const std::string kDleAck = Bytes({0x10, 0x06});
const std::string kDleNak = Bytes({0x10, 0x15});

// A ProBel builder whose takes lose a checksum bit on their way while probel_take_corrupt is set.
bool probel_take_corrupt = false;
// Matches the builder signature the take table expects; the error string goes unused. The flag is
// read at each build, so a test can switch corruption on and off without replacing the table.
std::string CorruptibleProBelTake(std::string_view take, brindle::RouterTakeForm form, int level, std::string*) {
    std::string m = brindle::BuildProBelTake(take, form == brindle::RouterTakeForm::Matrix1 ? 1 : 0,
                                             static_cast<int16_t>(level));
    // The message ends in checksum, DLE, ETX, so the third byte from the end is the checksum.
    // Flipping its lowest bit leaves the framing and the data intact, and the router can object
    // only to the sum.
    if (probel_take_corrupt) m[m.size() - 3] = static_cast<char>(m[m.size() - 3] ^ 0x01);
    return m;
}

// Reads the whole file afresh on each call, so a caller that polls sees lines written since its
// last look.
std::string Log(TestDeviceServer& t) { return qvx_test::ReadBytes(t.home / "Brindle_20260314.TXT"); }

// The log lines holding `text`, without their time.
std::vector<std::string> LogLines(TestDeviceServer& t, const std::string& text) {
    std::vector<std::string> out;
    const std::string log = Log(t);
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find("\r\n", at);
        // A last line without its CR LF still counts; `at` then passes the end of the text and the
        // loop stops.
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        // The first nine characters of a line are its time. The search covers the whole line, and
        // a line too short to hold a time and text is kept as it is.
        if (line.find(text) != std::string::npos) out.push_back(line.size() > 9 ? line.substr(9) : line);
        at = end + 2;
    }
    return out;
}

// Levels are counted from 1 in the log texts but from 0 here: {true, true} takes levels 1 and 2.
// An empty list selects no level, which suits ProBel 02, whose takes name only source and
// destination.
std::string LevelsTake(std::array<bool, 8> levels, int source, int destination) {
    qvx::RouterTake take;
    take.levels = levels;
    take.source = source;
    take.destination = destination;
    return qvx::BuildRouterTake(take);
}

}  // namespace

TEST(RouterAnswers, EveryAnswerIsReadIntoOneBoundedLogText) {
    // Matrix and level share the byte 0x10, sent doubled because it equals DLE; its low half 0
    // reads as level 1. Destination and source are one less on the wire, 0x0B for 12 and 0x04 for
    // 5. The sum 04+10+00+0B+04+05 is 0x28, so the checksum is 0x100 - 0x28 = 0xD8, with the
    // doubled byte added once.
    const std::string connected = Bytes({0x10, 0x02, 0x04, 0x10, 0x10, 0x00, 0x0B, 0x04, 0x05, 0xD8, 0x10, 0x03});
    // Tally, matrix 0 level 4, destination 300 source 200 (299 and 199 on the wire).
    const std::string tally = Bytes({0x10, 0x02, 0x03, 0x03, 0x21, 0x2B, 0x47, 0x05, 0x62, 0x10, 0x03});
    // Nine rounds of acknowledgement and report make 18 items, two more than one log text lists.
    std::string eight_levels;
    for (int i = 0; i < 9; ++i) eight_levels += kDleAck + connected;
    // An empty `want` leaves the text uncompared; the counts and the length limit are still
    // checked.
    struct Row {
        const char* what;
        int protocol;
        std::string bytes;
        std::string want;
        int acks, naks, reports;
    };
    // In the tally row 0x21 carries the high parts of both numbers: destination 2 * 128 + 0x2B =
    // 299, source 1 * 128 + 0x47 = 199, each shown one higher. ProBel 02 sums to 0x80 instead:
    // 04+00+0B+04 is 0x13, which gives 0x6D, so the same ending after command 03 is damaged.
    // Damaged or cut messages appear as hex and count as no report.
    const Row rows[] = {
        {"acknowledged and reported", brindle::kProtocolProBelMatrix1, kDleAck + connected,
         "ACK; connected matrix 1 level 1 destination 12 source 5", 1, 0, 1},
        {"refused", brindle::kProtocolProBelMatrix1, kDleNak, "NAK", 0, 1, 0},
        {"a tally beyond 128", brindle::kProtocolProBelMatrix0, tally, "tally matrix 0 level 4 destination 300 source 200", 0, 0, 1},
        {"a damaged report", brindle::kProtocolProBelMatrix1, connected.substr(0, 9) + "\xD9" + connected.substr(10),
         "damaged message 10 02 04 10 10 00 0B 04 05 D9 10 03", 0, 0, 0},
        {"a report cut short", brindle::kProtocolProBelMatrix1, kDleAck + connected.substr(0, 6),
         "ACK; 10 02 04 10 10 00", 1, 0, 0},
        {"stray text before an answer", brindle::kProtocolProBelMatrix1, "OK" + kDleAck, "\"OK\"; ACK", 1, 0, 0},
        {"a lone DLE", brindle::kProtocolProBelMatrix1, Bytes({0x10}), "10", 0, 0, 0},
        {"more than a line holds", brindle::kProtocolProBelMatrix1, eight_levels, "", 9, 0, 9},
        {"connected report of the older protocol", brindle::kProtocolProBel02, Bytes({0xFF, 0x04, 0x00, 0x0B, 0x04, 0x6D}),
         "connected destination 12 source 5", 0, 0, 1},
        {"its tally, damaged", brindle::kProtocolProBel02, Bytes({0xFF, 0x03, 0x00, 0x0B, 0x04, 0x6D}),
         "damaged message FF 03 00 0B 04 6D", 0, 0, 0},
        {"text of another protocol", brindle::kProtocolTarsel, "OK\r\n", "\"OK\\r\\n\"", 0, 0, 0},
        {"bytes of another protocol", brindle::kProtocolSony, Bytes({0x04, 0x80}), "04 80", 0, 0, 0},
        {"a flood", brindle::kProtocolSony, std::string(5000, '\xAA'),
         "AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA ... (5000 bytes)", 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const brindle::RouterAnswer a = ReadRouterAnswer(r.protocol, r.bytes);
        if (!r.want.empty()) EXPECT_EQ(a.text, r.want);
        EXPECT_EQ(a.acknowledgements, r.acks);
        EXPECT_EQ(a.refusals, r.naks);
        EXPECT_EQ(a.reports, r.reports);
        // The limit holds for the 5000-byte flood too, which is cut to its first bytes and its
        // total size.
        EXPECT_LT(a.text.size(), 2000u);
    }
    // Only the text is shortened: the row above still expects all nine acknowledgements and nine
    // reports to be counted.
    const std::string many = ReadRouterAnswer(brindle::kProtocolProBelMatrix1, eight_levels).text;
    EXPECT_EQ(many.substr(many.size() - 12), "; and 2 more") << many;
}

// Times are passed in by hand, so the minute's edges can be hit exactly. The minute runs from the
// first answer, at 1000, and not from a round minute of the clock.
TEST(RouterAnswers, AChatteringRouterLogsTwentyLinesAMinuteAndTheRestIsCounted) {
    RouterAnswerLog log;
    std::vector<RouterAnswerLog::Line> lines;
    const auto read = [&](const std::string& bytes, bool late, int64_t at) {
        // One read can give no line, one line, or two when a new minute opens with the count of
        // what was left out, so the results are gathered in one list.
        for (auto& l : log.Read("Router 3 (Com port 7)", brindle::kProtocolProBelMatrix1, bytes, late, at)) lines.push_back(l);
    };
    read(kDleAck, false, 1000);
    read(kDleNak, true, 1100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Router 3 (Com port 7) answered: ACK");
    EXPECT_FALSE(lines[0].notice);
    EXPECT_EQ(lines[1].text, "Router 3 (Com port 7) answered late: NAK");
    EXPECT_TRUE(lines[1].notice) << "a refusal is shown too";
    // Two lines are already used, so 18 of these 30 are logged and the last of them carries the
    // remark; the other 12 are only counted.
    for (int i = 0; i < 30; ++i) read("xy", false, 2000 + i);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.back().text, "Router 3 (Com port 7) answered: \"xy\" (more answers this minute are counted, not logged)");
    // One millisecond before the minute ends, this is the thirteenth answer left out: 12 * 2 + 2 =
    // 26 bytes.
    read(kDleAck, false, 60999);
    EXPECT_EQ(lines.size(), 20u);
    // The next minute: the count, then the answer.
    read(kDleAck, false, 61000);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[20].text, "Router 3 (Com port 7): 13 more answers (26 bytes) not logged.");
    EXPECT_EQ(lines[21].text, "Router 3 (Com port 7) answered: ACK");
    // Totals include what was not logged: 2 + 30 + 1 + 1 = 34 answers.
    EXPECT_EQ(log.Answers(), 34u);
    EXPECT_EQ(log.Refusals(), 1u);

    // Waiting bytes are read once they have stopped coming.
    EXPECT_FALSE(log.Settled(0));
    // Each call compares the waiting count with that of the call before. 3 and the first 5 both
    // show growth; only the second 5 shows that nothing more has come.
    EXPECT_FALSE(log.Settled(3));
    EXPECT_FALSE(log.Settled(5));
    EXPECT_TRUE(log.Settled(5));
}

TEST(RouterAnswers, AProBelTakeIsAcknowledgedAndReportedAndTheAnswerIsLoggedNotPassedOn) {
    TestDeviceServer t;
    // The port comes first, then the router number. The protocol given here is what the server
    // speaks; the simulator's own is set apart from it on the next line, and the two must agree
    // for takes to be understood.
    qvx::RouterSim& router = t.AddRouter(1, 1, brindle::kProtocolProBelMatrix1);
    router.SetProtocol(RouterWire::ProBelMatrix1);
    t.Start();
    t.Step(260ms);   // the port's first reply interval runs out
    const std::string req = t.station.Datagram(kEquipmentRouter, 1, LevelsTake({true, true}, 5, 12));
    // The station's acknowledgement repeats the request's first six bytes and does not wait for
    // the router, whose answer is still unread at this point.
    EXPECT_EQ(Hex(t.Ask(req)), Hex(req.substr(0, 6) + Bytes({0x10, 0x01})));
    t.Step(1ms);
    const int64_t sent_at = t.clock.NowMs();
    // Levels 1 and 2 in one write; the router acknowledges and reports each.
    ASSERT_EQ(router.Messages().size(), 2u);
    EXPECT_EQ(router.Messages()[0].Describe(), "ProBel (Matrix 1) take: matrix 1, level 1, source 5, destination 12");
    EXPECT_EQ(router.Messages()[1].Describe(), "ProBel (Matrix 1) take: matrix 1, level 2, source 5, destination 12");
    EXPECT_EQ(router.Source(12, 2, 1), 5);
    ASSERT_FALSE(router.SentAnswers().empty());
    EXPECT_EQ(router.SentAnswers()[0].substr(0, 2), kDleAck);
    EXPECT_GT(t.ds->pump().comPORT(1).InBufferCount(), 0) << "the answer waits for the reply timer";

    // One read at the end of the reply interval collects the answers to both levels, which is why
    // they share a single log line.
    t.Step(250ms);
    EXPECT_EQ(t.ds->pump().comPORT(1).InBufferCount(), 0);
    EXPECT_EQ(LogLines(t, "Router 1 (Com port 1)"),
              std::vector<std::string>{"Router 1 (Com port 1) answered: ACK; connected matrix 1 level 1 destination 12 source 5; "
                                       "ACK; connected matrix 1 level 2 destination 12 source 5"});
    EXPECT_EQ(t.station.answers.size(), 1u) << "nothing of the router's answer goes to a station";

    // The next take goes out as built, once the reply interval of the first is over.
    const size_t before = router.Received().size();
    t.Ask(t.station.Datagram(kEquipmentRouter, 1, LevelsTake({false, false, true}, 7, 12)));
    t.Step(1ms);
    // The third level is index 2 for the builder. Asking for it alone must leave level 1 of the
    // same destination on source 5, as checked below.
    EXPECT_EQ(Hex(router.Received().substr(before)), Hex(brindle::BuildProBelTake(LevelsTake({false, false, true}, 7, 12), 1, 2)));
    EXPECT_GE(router.Arrivals().back().at_ms - sent_at, 250);
    EXPECT_EQ(router.Source(12, 3, 1), 7);
    EXPECT_EQ(router.Source(12, 1, 1), 5);
}

TEST(RouterAnswers, ARefusedTakeIsShownAndTheNextTakeGoesThrough) {
    // Declared before the server, the table is destroyed after it, so it is still there while the
    // server shuts down.
    const brindle::RouterTakeTable takes =
        RouterTakesWith({brindle::kProtocolProBelMatrix1, brindle::kProtocolProBelMatrix0}, CorruptibleProBelTake);
    TestDeviceServer t;
    qvx::RouterSim& router = t.AddRouter(2, 4, brindle::kProtocolProBelMatrix0);
    router.SetProtocol(RouterWire::ProBelMatrix0);
    t.Create();
    // A take whose checksum went wrong on its way.
    bool& corrupt = probel_take_corrupt;
    corrupt = true;
    // The table is exchanged between creating and starting the server, so the very first take
    // already goes through the corrupting builder.
    t.ds->UseRouterTakes(takes);
    t.ds->Start();
    t.Step(260ms);
    t.Ask(t.station.Datagram(kEquipmentRouter, 4, LevelsTake({true}, 3, 9)));
    // One millisecond to send the take and 250 for the reply interval, at whose end the answer is
    // read and logged.
    t.Step(251ms);
    ASSERT_EQ(router.Messages().size(), 1u);
    EXPECT_EQ(router.Messages()[0].kind, qvx::RouterSimMessage::Kind::BadChecksum);
    EXPECT_EQ(router.SentAnswers(), std::vector<std::string>{kDleNak});
    // A refused take must leave the crosspoint unset, so the source of destination 9 is still
    // empty.
    EXPECT_FALSE(router.Source(9, 1, 0));
    EXPECT_EQ(t.ds->LastNotice(), "Router 4 (Com port 2) answered: NAK");
    EXPECT_EQ(LogLines(t, "answered: NAK").size(), 1u);

    corrupt = false;
    // The same take again, now built with a good checksum: a refusal must not block the port or
    // the same crosspoint.
    t.Ask(t.station.Datagram(kEquipmentRouter, 4, LevelsTake({true}, 3, 9)));
    t.Step(251ms);
    EXPECT_EQ(router.Source(9, 1, 0), 3);
    EXPECT_EQ(LogLines(t, "Router 4 (Com port 2) answered: ACK; connected matrix 0 level 1 destination 9 source 3").size(), 1u);
}

TEST(RouterAnswers, AProBel02TakeIsReadAndReportedByTheRouter) {
    TestDeviceServer t;
    qvx::RouterSim& router = t.AddRouter(3, 2, brindle::kProtocolProBel02);
    router.SetProtocol(RouterWire::ProBel02);
    t.Start();
    t.Step(260ms);
    t.Ask(t.station.Datagram(kEquipmentRouter, 2, LevelsTake({}, 5, 12)));
    t.Step(1ms);
    ASSERT_EQ(router.Messages().size(), 1u);
    EXPECT_EQ(router.Messages()[0].Describe(), "ProBel 02 Protocol take: source 5, destination 12");
    // The router reports the crosspoint without a separate acknowledgement, and again numbers from
    // 0: 0x0B is destination 12, 0x04 source 5.
    EXPECT_EQ(router.SentAnswers(), std::vector<std::string>{Bytes({0xFF, 0x04, 0x00, 0x0B, 0x04, 0x6D})});
    t.Step(250ms);
    EXPECT_EQ(LogLines(t, "Router 2"), std::vector<std::string>{"Router 2 (Com port 3) answered: connected destination 12 source 5"});
    // No level or matrix is given, as the take named none.
    EXPECT_EQ(router.Source(12), 5);
}

TEST(RouterAnswers, ALateAnswerIsLoggedAsLateAndNeitherPacesNorSpoilsTheNextTake) {
    TestDeviceServer t;
    qvx::RouterSim& router = t.AddRouter(1, 1, brindle::kProtocolProBelMatrix1);
    router.SetProtocol(RouterWire::ProBelMatrix1);
    router.SetAnswerDelayMs(400);   // after the 250 ms the port waits
    t.Start();
    t.Step(260ms);
    t.Ask(t.station.Datagram(kEquipmentRouter, 1, LevelsTake({true}, 5, 12)));
    // A second take waits for the port: it goes out when the first one's reply interval ends,
    // answer or no answer.
    t.Ask(t.station.Datagram(kEquipmentRouter, 1, LevelsTake({true}, 6, 13)));
    t.Step(1ms);
    const int64_t first = router.Arrivals().back().at_ms;
    t.Step(250ms);
    ASSERT_EQ(router.Arrivals().size(), 2u);
    EXPECT_GE(router.Arrivals()[1].at_ms - first, 250);
    // The upper limit matters as much as the lower one: with the answer still outstanding, the
    // second take must leave as soon as the interval ends.
    EXPECT_LE(router.Arrivals()[1].at_ms - first, 251);
    EXPECT_EQ(Hex(router.Arrivals()[1].bytes), Hex(brindle::BuildProBelTake(LevelsTake({true}, 6, 13), 1, 0)));
    // The first answer comes while the second take is in flight, and is read with the second's
    // reply; the second answer comes after its reply read and is read as late, as it stops.
    t.Step(600ms);
    // With the first take at 0, the second leaves at 250 and its interval ends at 500. The first
    // answer, at 400, falls inside it and is logged as on time; the second, at 650, falls outside
    // and is late. "Late" thus depends on the port's interval, not on which take is answered.
    EXPECT_EQ(LogLines(t, "Router 1 (Com port 1) answered"),
              (std::vector<std::string>{"Router 1 (Com port 1) answered: ACK; connected matrix 1 level 1 destination 12 source 5",
                                        "Router 1 (Com port 1) answered late: ACK; connected matrix 1 level 1 destination 13 source 6"}));
    EXPECT_EQ(t.ds->pump().comPORT(1).InBufferCount(), 0);
    EXPECT_FALSE(t.ds->pump().Busy(1));

    // On time again: a third take's answer is its own, read by its reply timer.
    router.SetAnswerDelayMs(0);
    t.Ask(t.station.Datagram(kEquipmentRouter, 1, LevelsTake({true}, 7, 14)));
    t.Step(251ms);
    EXPECT_EQ(LogLines(t, "Router 1 (Com port 1) answered: ACK; connected matrix 1 level 1 destination 14 source 7").size(), 1u);
    // Three takes asked, three received: a missing or late answer makes the server repeat nothing.
    EXPECT_EQ(router.Messages().size(), 3u);
    for (const auto& m : router.Messages()) EXPECT_EQ(m.kind, qvx::RouterSimMessage::Kind::Take) << m.Describe();
}

TEST(RouterAnswers, GarbageFromARouterIsDrainedAndDisturbsNeitherItsTakesNorADeckBeside) {
    TestDeviceServer t;
    qvx::RouterSim& router = t.AddRouter(1, 1, brindle::kProtocolProBelMatrix1);
    router.SetProtocol(RouterWire::ProBelMatrix1);
    qvx::TapeDeckSim& deck = t.AddDeck(2, 1);
    t.Start();
    t.Step(260ms);
    // Garbage while idle, in the reply window and a flood, around three takes.
    router.SendRaw("\x10\x02\x02garbage");
    t.Step(5ms);
    // A round lasts 301 ms, longer than the 250 ms reply interval, so each take finds the port
    // free. Both the 2000-byte burst and the unfinished message 100 ms later arrive inside that
    // interval.
    for (int i = 0; i < 3; ++i) {
        t.Ask(t.station.Datagram(kEquipmentRouter, 1, LevelsTake({true}, 5 + i, 12)));
        t.Step(1ms);
        router.SendRaw(std::string(2000, static_cast<char>(0x10 + i)));
        t.Step(100ms);
        router.SendRaw(Bytes({0x10, 0x02, 0xFF, 0x10}));
        t.Step(200ms);
    }
    // Each take reached the router whole: the garbage spoiled none of them.
    std::vector<std::string> takes;
    for (const auto& m : router.Messages())
        if (m.kind == qvx::RouterSimMessage::Kind::Take) takes.push_back(m.Describe());
    EXPECT_EQ(takes, (std::vector<std::string>{"ProBel (Matrix 1) take: matrix 1, level 1, source 5, destination 12",
                                               "ProBel (Matrix 1) take: matrix 1, level 1, source 6, destination 12",
                                               "ProBel (Matrix 1) take: matrix 1, level 1, source 7, destination 12"}));
    EXPECT_EQ(router.Source(12, 1, 1), 7);
    EXPECT_EQ(t.ds->pump().comPORT(1).InBufferCount(), 0);
    // Logged, every line of bounded length.
    const auto lines = LogLines(t, "Router 1 (Com port 1) answered");
    // At least one line for the garbage sent while idle and one for each round; bursts may be
    // split over more reads, so only the minimum is fixed.
    EXPECT_GE(lines.size(), 4u);
    for (const auto& l : lines) EXPECT_LT(l.size(), 2000u) << l;
    // The deck on the next port was polled all along and its cache holds whole replies.
    EXPECT_GT(deck.ReceivedBlocks().size(), 20u);
    // Whole replies are 14 bytes for status and 7 for time; bytes strayed from the router's port
    // would change these lengths.
    EXPECT_EQ(t.ds->VTRCaches(1).StatusReply.size(), 14u) << Hex(t.ds->VTRCaches(1).StatusReply);
    EXPECT_EQ(t.ds->VTRCaches(1).TimeReply.size(), 7u) << Hex(t.ds->VTRCaches(1).TimeReply);
    const std::string status = t.Ask(t.station.Datagram(qvx::kEquipmentVtr, 1, Bytes({0x61, 0x20, 0x0B, 0x8C})));
    EXPECT_EQ(status.substr(6, 2), Bytes({0x7B, 0x20}));
}

TEST(RouterAnswers, AChatteringRouterCannotFillTheLog) {
    TestDeviceServer t;
    qvx::RouterSim& router = t.AddRouter(1, 1, brindle::kProtocolSony);
    t.Start();
    t.Step(260ms);   // the reply interval every port starts with
    // Forty texts in two seconds stay within one minute, so exactly the line limit is logged and
    // no count line follows yet. They must all be drained even so, or the port's buffer would
    // fill.
    for (int i = 0; i < 40; ++i) {
        router.SendRaw("TALLY " + std::to_string(i) + "\r\n");
        t.Step(50ms);
    }
    EXPECT_EQ(t.ds->pump().comPORT(1).InBufferCount(), 0);
    const auto lines = LogLines(t, "Router 1 (Com port 1)");
    ASSERT_EQ(lines.size(), static_cast<size_t>(RouterAnswerLog::kLinesPerMinute));
    // No take is awaiting a reply, so text the router sends unasked is logged as late.
    EXPECT_EQ(lines[0], "Router 1 (Com port 1) answered late: \"TALLY 0\\r\\n\"");
    // A take still goes out whole.
    t.Ask(t.station.Datagram(kEquipmentRouter, 1, LevelsTake({true}, 5, 12)));
    t.Step(1ms);
    // The second byte, 06, counts the bytes between itself and the checksum. Those and the count
    // add up to 0x6C, and 0x100 - 0x6C = 0x94 ends the message.
    EXPECT_EQ(Hex(router.Received()), Hex(Bytes({0x02, 0x06, 0x31, 0x01, 0x01, 0x22, 0x05, 0x0C, 0x94})));
}

TEST(RouterAnswers, NetworkRoutersAnswersAreLoggedWithThePasswordHidden) {
    TestDeviceServer t;
    // Port 0 lets the system choose a free port; the real number is read back with Port() for the
    // settings, so tests do not collide.
    qvx::TcpRouterSim tcp(t.loop, "127.0.0.1", 0, RouterWire::ProBelMatrix1);
    tcp.SetLogin("admin", "s3cret");
    qvx::UdpRouterSim udp(t.loop, "127.0.0.1", 0, RouterWire::ProBel02);
    ASSERT_TRUE(tcp.Ok());
    ASSERT_TRUE(udp.Ok());
    // Builds one port's settings. Port_Type is 0 for the TCP router and 1 for the UDP one, and the
    // section number becomes the "Network device" number in the log.
    const auto section = [](int n, int port, int type, int id, int protocol) {
        return "[Network_Port_" + std::to_string(n) + "]\r\nPort_Enable=1\r\nIP_Address=127.0.0.1\r\nIP_Port=" +
               std::to_string(port) + "\r\nPort_Type=" + std::to_string(type) + "\r\nDevice_Type=2\r\nID_Number=" +
               std::to_string(id) + "\r\nProtocol=" + std::to_string(protocol) + "\r\nUser_Name=admin\r\nUser_Password=s3cret\r\n";
    };
    // Added before Start, since the server must find both ports in its settings when it comes up.
    t.ini += section(1, tcp.Port(), 0, 5, brindle::kProtocolProBelMatrix1) + section(2, udp.Port(), 1, 6, brindle::kProtocolProBel02);
    t.Start();
    brindle::NetworkLink& net = t.ds->network();
    // Connecting and logging in can take several seconds of test time, so up to four rounds are
    // allowed. The loop gives up quietly; the check of the simulator's own login state after it is
    // what fails the test.
    for (int i = 0; i < 4 && !(net.SocketState(1) == 7 && net.LoginStep(1) == 3); ++i) {
        t.Step(1000ms);
        Until(t, [&] { return net.SocketState(1) == 7; });
    }
    ASSERT_TRUE(Until(t, [&] { return tcp.LoggedIn(); }));
    // A router that echoes: its echo of the password is not written out.
    tcp.SetAnswer("echo s3cret\r\n");

    t.Ask(t.station.Datagram(kEquipmentRouter, 5, LevelsTake({true}, 5, 12)));
    t.Ask(t.station.Datagram(kEquipmentRouter, 6, LevelsTake({}, 5, 12)));
    t.Step(1ms);
    ASSERT_TRUE(Until(t, [&] { return !LogLines(t, "Router 5 (Network device 1) answered: ACK").empty() &&
                                      !LogLines(t, "Router 6 (Network device 2) answered").empty(); }))
        << Log(t);
    EXPECT_EQ(tcp.core().Source(12, 1, 1), 5);
    EXPECT_EQ(LogLines(t, "Router 6 (Network device 2) answered"),
              std::vector<std::string>{"Router 6 (Network device 2) answered: connected destination 12 source 5"});
    // What the router sends during login passes through the same log as answers to takes, so the
    // password must be hidden there too.
    EXPECT_FALSE(LogLines(t, "answered: \"login: \"").empty()) << Log(t);
    ASSERT_TRUE(Until(t, [&] { return !LogLines(t, "echo ******").empty(); })) << Log(t);
    // Searches the whole log, login included, not just the echoed line.
    EXPECT_EQ(Log(t).find("s3cret"), std::string::npos);

    // A datagram from anyone but the router is no answer of it.
    platform::UdpSocket stranger(t.loop);
    // Bound to another loopback address, so the datagram differs from a real answer in its sender
    // while reaching the very port on which the server hears router 6.
    ASSERT_TRUE(stranger.Bind("127.0.0.2", 0));
    ASSERT_TRUE(stranger.SendTo("127.0.0.1", net.udp(2).LocalPort(), "NOT THE ROUTER"));
    // Gives the datagram time to be delivered and handled; without these turns the check that it
    // is missing from the log would prove nothing.
    for (int i = 0; i < 20; ++i) t.loop.RunOnce(1);
    EXPECT_EQ(Log(t).find("NOT THE ROUTER"), std::string::npos);
}
