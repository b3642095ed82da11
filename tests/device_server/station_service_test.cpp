// The device server between a station on loopback and tape decks and routers on
// pseudo-terminals, on the manual clock: idle polls, the cache that answers the stations,
// commands written to the deck before the acknowledgement, hold-off, staleness, and the requests
// it refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/device_server/test_device_server.h"

using namespace brindle_test;
using qvx::kEquipmentRouter;
using qvx::kEquipmentVtr;

namespace {

// Steps until the deck has received `count` blocks (at most `limit`).
void StepUntilBlocks(TestDeviceServer& t, qvx::TapeDeckSim& d, size_t count, int limit_ms = 500) {
    for (int i = 0; i < limit_ms && d.ReceivedBlocks().size() < count; ++i) t.Step(1ms);
    ASSERT_GE(d.ReceivedBlocks().size(), count);
}

// Stand-in builders: the take the Sony builder was given; twelve bytes for any take; takes
// numbered T1;, T2;, ... in the order they are built.
std::string service_seen_take;
std::string SeenSonyTake(std::string_view take, brindle::RouterTakeForm, int, std::string*) {
    service_seen_take = std::string(take);
    return "SONY-TAKE";
}
std::string TwelveByteTake(std::string_view, brindle::RouterTakeForm, int, std::string*) { return "ABCDEFGHIJKL"; }
int numbered_takes = 0;
std::string NumberedTake(std::string_view, brindle::RouterTakeForm, int, std::string*) {
    return "T" + std::to_string(++numbered_takes) + ";";
}

}  // namespace

TEST(StationService, IdlePollsAlternateAndTheCacheAnswersByteForByte) {
    TestDeviceServer t;
    qvx::TapeDeckSim& deck = t.AddDeck(3, 1);
    t.Start();
    StepUntilBlocks(t, deck, 6);
    const auto& got = deck.ReceivedBlocks();
    EXPECT_EQ(got[0], std::string(qvx::kStatusSensePoll)) << "the first poll asks for the status";
    EXPECT_EQ(got[1], std::string(qvx::kTimeSenseRequest));
    EXPECT_EQ(got[2], std::string(qvx::kStatusSensePoll));
    EXPECT_EQ(got[3], std::string(qvx::kTimeSenseRequest));
    EXPECT_EQ(got[4], std::string(qvx::kStatusSensePoll));
    // One poll per reply interval (30 ms) and pump tick: 10 polls in 310 ms.
    deck.ClearRecords();
    t.Step(310ms);
    EXPECT_EQ(deck.ReceivedBlocks().size(), 10u);

    // Polls are answered; the station's requests are answered from the cache, whatever data byte
    // the request carries, with the header echoed unchanged.
    deck.SetFrames(11 * 3600 * 25 + 22 * 60 * 25 + 33 * 25 + 4);
    t.Step(150ms);
    const std::string status_req = t.station.Datagram(kEquipmentVtr, 1, kStatusSense);
    const std::string status = t.Ask(status_req);
    ASSERT_GE(status.size(), 6u);
    EXPECT_EQ(status.substr(0, 6), status_req.substr(0, 6));
    EXPECT_EQ(Hex(status.substr(6)), Hex(t.ds->VTRCaches(1).StatusReply));
    EXPECT_EQ(status.size(), 6u + 14u);
    EXPECT_EQ(static_cast<uint8_t>(status[6]), 0x7b);

    const std::string time_req = t.station.Datagram(kEquipmentVtr, 1, kTimeSense);
    const std::string time = t.Ask(time_req);
    EXPECT_EQ(time.substr(0, 6), time_req.substr(0, 6));
    ASSERT_EQ(time.size(), 6u + 7u);
    EXPECT_EQ(Hex(time.substr(6, 2)), "74 04 ");
    EXPECT_EQ(static_cast<uint8_t>(time[11]), 0x11);   // hours, minutes, seconds, frames in BCD
    EXPECT_EQ(static_cast<uint8_t>(time[10]), 0x22);
    EXPECT_EQ(static_cast<uint8_t>(time[9]), 0x33);
    EXPECT_EQ(static_cast<uint8_t>(time[8]), 0x04);
    // The answers are replies the deck itself sent, byte for byte.
    const auto& sent = deck.SentReplies();
    EXPECT_NE(std::find(sent.begin(), sent.end(), time.substr(6)), sent.end()) << Hex(time);
    EXPECT_NE(std::find(sent.begin(), sent.end(), status.substr(6)), sent.end()) << Hex(status);
}

// Between an idle deck's polls the pump timer rests: the deck gets its polls on the same
// milliseconds as from a pump ticking every millisecond (each the reply interval after the last,
// in the millisecond its port comes free), and the pump passes once a poll instead of once a
// millisecond.
TEST(StationService, ThePumpRestsBetweenAnIdleDecksPollsWhichKeepTheirCadence) {
    TestDeviceServer t;
    qvx::TapeDeckSim& deck = t.AddDeck(3, 1);
    t.Start();
    StepUntilBlocks(t, deck, 2);
    const uint64_t passes_before = t.ds->pump().Passes();
    std::vector<int64_t> polled_at;
    int resting_ms = 0;
    for (int ms = 0; ms < 600; ++ms) {
        const size_t before = deck.ReceivedBlocks().size();
        t.Step(1ms);
        if (deck.ReceivedBlocks().size() != before) polled_at.push_back(t.clock.NowMs());
        resting_ms += t.ds->main_window().PumpResting() ? 1 : 0;
    }
    ASSERT_GE(polled_at.size(), 19u);
    for (size_t i = 1; i < polled_at.size(); ++i) EXPECT_EQ(polled_at[i] - polled_at[i - 1], 30) << "poll " << i;
    EXPECT_LE(t.ds->pump().Passes() - passes_before, polled_at.size() + 1);
    EXPECT_GE(resting_ms, 550);
    // The polls are answered and the answers cached as before.
    EXPECT_FALSE(t.ds->VTRCaches(1).StatusReply.empty());
    EXPECT_FALSE(t.ds->VTRCaches(1).TimeReply.empty());
}

// What wakes a resting pump takes its tick: a take queued by a station goes out in the millisecond
// it was asked, a hold-off's idle passes are counted a millisecond each, and a take waiting for a
// network router's connection is given up when its wait is over, the pump resting meanwhile.
TEST(StationService, WhatWakesTheRestingPumpIsServedInItsMillisecond) {
    const brindle::RouterTakeTable takes = RouterTakesWith({brindle::kProtocolSony}, TwelveByteTake);
    TestDeviceServer t;
    qvx::RouterSim& router = t.AddRouter(2, 1, brindle::kProtocolSony);
    t.Create();
    t.ds->UseRouterTakes(takes);
    t.ds->Start();
    t.Step(300ms);   // the router port's first reply interval runs out
    ASSERT_TRUE(t.ds->main_window().PumpResting());
    const uint64_t passes_before = t.ds->pump().Passes();
    t.Step(500ms);
    EXPECT_EQ(t.ds->pump().Passes(), passes_before) << "nothing to do: no pass";
    const int64_t asked_at = t.clock.NowMs();
    const std::string take = t.station.Datagram(kEquipmentRouter, 1, qvx::BuildRouterTake({}));
    EXPECT_EQ(Hex(t.Ask(take).substr(6)), "10 01 ");
    ASSERT_TRUE(qvx_test::RunLoopUntil(t.loop, [&] { return router.Received() == "ABCDEFGHIJKL"; }));
    EXPECT_EQ(t.clock.NowMs(), asked_at);
    t.Step(300ms);
    EXPECT_TRUE(t.ds->main_window().PumpResting());
}

TEST(StationService, BeforeTheDeckAnswersStatusIsTheHeaderAloneAndTimeIs74FF) {
    TestDeviceServer t;
    qvx::TapeDeckSim& deck = t.AddDeck(3, 2);
    deck.GoSilent();
    t.Start();
    t.Step(100ms);
    const std::string req = t.station.Datagram(kEquipmentVtr, 2, kStatusSense);
    EXPECT_EQ(Hex(t.Ask(req)), Hex(req.substr(0, 6)));
    const std::string treq = t.station.Datagram(kEquipmentVtr, 2, kTimeSense);
    EXPECT_EQ(Hex(t.Ask(treq)), Hex(treq.substr(0, 6) + Bytes({0x74, 0xff})));
}

TEST(StationService, ACommandReachesAnIdleDeckBeforeItsAcknowledgement) {
    TestDeviceServer t;
    qvx::TapeDeckSim& deck = t.AddDeck(5, 3);
    t.Start();
    StepUntilBlocks(t, deck, 2);
    // A hold-off request (tag 5) keeps the polls away, so the deck's port falls idle.
    t.Ask(t.station.Datagram(kEquipmentVtr, 3, kStatusSense, qvx::kRequestTagHoldOff));
    EXPECT_EQ(t.ds->VTRCaches(3).PollHoldOff, brindle::kPollHoldOffPasses);
    t.Step(40ms);
    ASSERT_FALSE(t.ds->pump().Busy(5));
    deck.ClearRecords();

    const int64_t sent_at = t.clock.NowMs();
    const std::string req = t.station.Datagram(kEquipmentVtr, 3, kPlay);
    const size_t written_before = t.ds->pump().BytesWritten(5);
    bool written_when_answered = false;
    t.station.socket.OnDataArrival = [&](const platform::Datagram& d) {
        written_when_answered = t.ds->pump().BytesWritten(5) == written_before + 3;
        t.station.answers.push_back(d.data);
    };
    const std::string ack = t.Ask(req);
    EXPECT_EQ(Hex(ack), Hex(req.substr(0, 6) + Bytes({0x10, 0x01})));
    EXPECT_TRUE(written_when_answered) << "the play block left before the acknowledgement";
    EXPECT_EQ(t.clock.NowMs(), sent_at);
    ASSERT_EQ(deck.ReceivedBlocks().size(), 1u);
    EXPECT_EQ(deck.ReceivedBlocks()[0], kPlay);
    EXPECT_EQ(deck.transport(), qvx::TapeDeckSim::Transport::Playing);
    // An ordinary command ends the hold-off: polling resumes after the reply interval.
    EXPECT_EQ(t.ds->VTRCaches(3).PollHoldOff, 0);
    t.Step(32ms);
    EXPECT_EQ(deck.ReceivedBlocks().size(), 2u);

    // While playing, the time code runs: two time answers a second apart differ by 25 frames.
    t.Step(100ms);
    const std::string a = t.Ask(t.station.Datagram(kEquipmentVtr, 3, kTimeSense));
    t.Step(1000ms);
    const std::string b = t.Ask(t.station.Datagram(kEquipmentVtr, 3, kTimeSense));
    ASSERT_EQ(a.size(), 13u);
    ASSERT_EQ(b.size(), 13u);
    EXPECT_NE(a.substr(8, 4), b.substr(8, 4));
    EXPECT_EQ(static_cast<uint8_t>(b[9]) - static_cast<uint8_t>(a[9]), 1) << Hex(a) << "/" << Hex(b);
}

TEST(StationService, HoldOffLeavesTheDeckAloneFor150IdlePasses) {
    TestDeviceServer t;
    qvx::TapeDeckSim& deck = t.AddDeck(3, 1);
    t.Start();
    StepUntilBlocks(t, deck, 1);
    t.Ask(t.station.Datagram(kEquipmentVtr, 1, kTimeSense, qvx::kRequestTagHoldOff));
    // The poll in flight is read within 30 ms; then 150 passes go by without a poll.
    t.Step(30ms);
    ASSERT_FALSE(t.ds->pump().Busy(3));
    const size_t before = deck.ReceivedBlocks().size();
    t.Step(149ms);
    EXPECT_EQ(deck.ReceivedBlocks().size(), before);
    t.Step(3ms);
    EXPECT_EQ(deck.ReceivedBlocks().size(), before + 1) << "polling resumes with the poll that was due";
}

TEST(StationService, ASilentDeckIsNotRespondingAfterThreeSecondsUntilItAnswersAgain) {
    TestDeviceServer t;
    qvx::TapeDeckSim& deck = t.AddDeck(3, 1);
    t.Start();
    t.Step(500ms);
    const std::string status_before = t.ds->VTRCaches(1).StatusReply;
    ASSERT_FALSE(status_before.empty());
    deck.GoSilent();
    t.Step(2800ms);
    const std::string still = t.Ask(t.station.Datagram(kEquipmentVtr, 1, kTimeSense));
    EXPECT_EQ(static_cast<uint8_t>(still.at(7)), 0x04) << "under 3 s the last time is still given";
    EXPECT_EQ(Hex(t.Ask(t.station.Datagram(kEquipmentVtr, 1, kStatusSense)).substr(6)), Hex(status_before));
    t.Step(400ms);
    // Not responding: no time, no status (the header alone, as before the deck ever answered),
    // and a command is refused rather than acknowledged for a deck that is not there.
    const std::string req = t.station.Datagram(kEquipmentVtr, 1, kTimeSense);
    EXPECT_EQ(Hex(t.Ask(req)), Hex(req.substr(0, 6) + Bytes({0x74, 0xff})));
    const std::string sreq = t.station.Datagram(kEquipmentVtr, 1, kStatusSense);
    EXPECT_EQ(Hex(t.Ask(sreq)), Hex(sreq.substr(0, 6)));
    const std::string play = t.station.Datagram(kEquipmentVtr, 1, kPlay);
    EXPECT_EQ(Hex(t.Ask(play)), Hex(play.substr(0, 6) + Bytes({0x11, 0x12, 0x03})));
    EXPECT_EQ(deck.transport(), qvx::TapeDeckSim::Transport::Stopped);
    EXPECT_TRUE(t.ds->VTRCaches(1).NotResponding);
    EXPECT_NE(t.Log().find("VTR 1 on Com port 3 is not responding (no answer for 3 s)"), std::string::npos) << t.Log();
    // Polls go on meanwhile: the deck answers again, and its status and time come back.
    deck.GoSilent(false);
    t.Step(100ms);
    EXPECT_EQ(static_cast<uint8_t>(t.Ask(t.station.Datagram(kEquipmentVtr, 1, kTimeSense)).at(7)), 0x04);
    EXPECT_EQ(Hex(t.Ask(sreq).substr(6)), Hex(status_before));
    EXPECT_EQ(Hex(t.Ask(play)), Hex(play.substr(0, 6) + Bytes({0x10, 0x01})));
    EXPECT_FALSE(t.ds->VTRCaches(1).NotResponding);
    EXPECT_NE(t.Log().find("VTR 1 on Com port 3 is answering again."), std::string::npos) << t.Log();
}

TEST(StationService, AnAnsweringDecksTimeOutlastsMidnightAndStepsOfTheClock) {
    // Only a deck that stops answering loses its time: midnight passing, or the computer's clock
    // set on or back (as brindle's own timecode reader sets it), is no silence of the deck.
    struct Case {
        const char* what;
        platform::LocalDateTime set;   // the wall clock just before
        int64_t step_ms;               // then stepped by this, 50 ms on (0: none)
    };
    const Case cases[] = {
        {"midnight passes", {2026, 3, 14, 23, 59, 59, 900, 6}, 0},
        {"set on an hour", {2026, 3, 14, 10, 0, 1, 0, 6}, 3'600'000},
        {"set back an hour", {2026, 3, 14, 10, 0, 1, 0, 6}, -3'600'000},
        {"set back over midnight", {2026, 3, 15, 0, 0, 0, 20, 0}, -60'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDeviceServer t;
        t.AddDeck(3, 1);
        t.Start();
        t.Step(500ms);
        ASSERT_FALSE(t.ds->VTRCaches(1).TimeReply.empty());
        t.clock.SetLocal(c.set);
        if (c.step_ms != 0) t.clock.StepLocalAt(t.loop.NowMs() + 50, c.step_ms);
        for (int ms = 0; ms < 300; ++ms) {
            t.Step(1ms);
            ASSERT_FALSE(t.ds->VTRCaches(1).TimeReply.empty()) << "the time was dropped " << ms << " ms on";
        }
        const std::string req = t.station.Datagram(kEquipmentVtr, 1, kTimeSense);
        EXPECT_EQ(static_cast<uint8_t>(t.Ask(req).at(7)), 0x04) << "the deck's time is given";
    }
}

TEST(StationService, ADeckWithTenStatusBytesIsCachedWithAnEleventhZero) {
    TestDeviceServer t;
    qvx::TapeDeckSim& deck = t.AddDeck(3, 1);
    deck.SetTenStatusBytes(true);
    t.Start();
    t.Step(200ms);
    std::string ten;
    for (const auto& r : deck.SentReplies())
        if (static_cast<uint8_t>(r[0]) == 0x7a) ten = r;
    ASSERT_EQ(ten.size(), 13u);
    std::string want = ten;
    want[0] = '\x7b';
    want.insert(12, 1, '\0');
    EXPECT_EQ(Hex(t.ds->VTRCaches(1).StatusReply), Hex(want));
}

TEST(StationService, LateRepliesAreNeverMergedIntoTheNextAnswer) {
    TestDeviceServer t;
    qvx::TapeDeckSim& deck = t.AddDeck(3, 1);
    t.Start();
    // The deck answers after its reply interval: each answer is read together with the next
    // poll's, or thrown away before the next write; never glued to another answer.
    deck.SetReplyDelayMs(40);
    for (int i = 0; i < 100; ++i) {
        t.Step(10ms);
        const brindle::VTRCache& c = t.ds->VTRCaches(1);
        if (!c.StatusReply.empty()) {
            ASSERT_EQ(c.StatusReply.size(), 14u) << Hex(c.StatusReply);
            ASSERT_TRUE(qvx::VtrChecksumValid(c.StatusReply)) << Hex(c.StatusReply);
        }
        if (!c.TimeReply.empty()) {
            ASSERT_EQ(c.TimeReply.size(), 7u) << Hex(c.TimeReply);
            ASSERT_TRUE(qvx::VtrChecksumValid(c.TimeReply)) << Hex(c.TimeReply);
        }
    }
    EXPECT_FALSE(t.ds->VTRCaches(1).StatusReply.empty());

    // Stray bytes on the line spoil no cached answer.
    deck.SetReplyDelayMs(0);
    t.Step(100ms);
    for (int i = 0; i < 10; ++i) {
        deck.SendRaw(Bytes({0x74}));
        t.Step(17ms);
    }
    t.Step(100ms);
    EXPECT_EQ(t.ds->VTRCaches(1).StatusReply.size(), 14u) << Hex(t.ds->VTRCaches(1).StatusReply);
    EXPECT_EQ(t.ds->VTRCaches(1).TimeReply.size(), 7u) << Hex(t.ds->VTRCaches(1).TimeReply);
}

TEST(StationService, RouterTakesAreQueuedAcknowledgedAndSentOnThePumpsNextTurn) {
    const brindle::RouterTakeTable takes = RouterTakesWith({brindle::kProtocolSony}, SeenSonyTake);
    TestDeviceServer t;
    qvx::RouterSim& router = t.AddRouter(1, 2, brindle::kProtocolSony);
    t.Create();
    std::string& seen_take = service_seen_take;
    seen_take.clear();
    t.ds->UseRouterTakes(takes);
    t.ds->Start();
    t.Step(260ms);   // the router port's first reply interval (250 ms) runs out
    qvx::RouterTake take;
    take.levels[0] = true;
    take.source = 12;
    take.destination = 7;
    take.source_label = "CAM 1";
    take.destination_label = "MON 7";
    const std::string text = qvx::BuildRouterTake(take);
    ASSERT_EQ(text.size(), qvx::kRouterTakeSize);
    const std::string req = t.station.Datagram(kEquipmentRouter, 2, text);
    EXPECT_EQ(Hex(t.Ask(req)), Hex(req.substr(0, 6) + Bytes({0x10, 0x01})));
    EXPECT_EQ(seen_take, text);
    // The resting pump wakes for the take and sends it in the millisecond it was asked (a pump
    // ticking every millisecond sent it on its next tick), once.
    const int64_t asked_at = t.clock.NowMs();
    ASSERT_TRUE(qvx_test::RunLoopUntil(t.loop, [&] { return !router.Received().empty(); }));
    EXPECT_EQ(t.clock.NowMs(), asked_at);
    t.Step(1ms);
    EXPECT_EQ(router.Received(), "SONY-TAKE");
    // A payload beginning "S" and an unknown equipment type get no answer at all.
    EXPECT_EQ(t.Ask(t.station.Datagram(kEquipmentRouter, 2, "S status")), "");
    EXPECT_EQ(t.Ask(t.station.Datagram(3, 2, text)), "");
}

TEST(StationService, AUtahAvsTakeGoesOutOneBytePerSevenMillisecondsWithoutBlocking) {
    const brindle::RouterTakeTable takes = RouterTakesWith({brindle::kProtocolUtahAvs1}, TwelveByteTake);
    TestDeviceServer t;
    qvx::RouterSim& router = t.AddRouter(2, 1, brindle::kProtocolUtahAvs1);
    qvx::TapeDeckSim& deck = t.AddDeck(3, 1);
    t.Create();
    t.ds->UseRouterTakes(takes);
    t.ds->Start();
    t.Step(510ms);
    t.Ask(t.station.Datagram(kEquipmentRouter, 1, qvx::BuildRouterTake({})));
    t.Step(1ms);
    const int64_t start = t.clock.NowMs();
    // Meanwhile the station is answered and the deck polled.
    t.Step(40ms);
    EXPECT_NE(t.Ask(t.station.Datagram(kEquipmentVtr, 1, kTimeSense)), "");
    const size_t polls = deck.ReceivedBlocks().size();
    t.Step(60ms);
    EXPECT_GT(deck.ReceivedBlocks().size(), polls);
    EXPECT_EQ(router.Received(), "ABCDEFGHIJKL");
    const auto& a = router.Arrivals();
    ASSERT_EQ(a.size(), 12u);
    EXPECT_GE(a[0].at_ms - start, 7);
    for (size_t i = 1; i < a.size(); ++i) EXPECT_GE(a[i].at_ms - a[i - 1].at_ms, 7) << i;
    EXPECT_GE(a.back().at_ms - start, 84);
    EXPECT_TRUE(t.ds->pump().Busy(2)) << "the reply interval follows the last byte";
}

TEST(StationService, RequestsNothingCanCarryOutAreRefusedNotAcknowledged) {
    const brindle::RouterTakeTable takes =
        RouterTakesWith({brindle::kProtocolProBelMatrix1, brindle::kProtocolProBelMatrix0}, nullptr);
    TestDeviceServer t;
    t.AddRouter(1, 1, brindle::kProtocolProBelMatrix1);   // its builder is not in this test
    t.AddRouter(2, 4, brindle::kProtocolZvk);             // sends nothing
    t.Section(4, "Port_Enable=1\r\nDevice_Type=2\r\nID_Number=3\r\nProtocol=5\r\n");   // no such port
    t.Start();
    t.ds->UseRouterTakes(takes);
    const std::string take = qvx::BuildRouterTake({{true, false, true}, 1, 2, "A", "B"});
    const auto refusal = [](uint8_t why) { return Bytes({0x11, 0x12, why}); };
    struct Row { const char* what; uint8_t equipment; uint8_t id; std::string payload; std::string want; };
    const Row rows[] = {
        {"router that no port serves", kEquipmentRouter, 9, take, refusal(1)},
        {"router whose port failed to open", kEquipmentRouter, 3, take, refusal(1)},
        {"protocol without its builder", kEquipmentRouter, 1, take, refusal(2)},
        {"protocol that sends nothing", kEquipmentRouter, 4, take, refusal(2)},
        {"VTR command that no port serves", kEquipmentVtr, 7, kPlay, refusal(1)},
        {"VTR status of an unserved deck", kEquipmentVtr, 7, kStatusSense, ""},
        {"VTR time of an unserved deck", kEquipmentVtr, 7, kTimeSense, Bytes({0x74, 0xff})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string req = t.station.Datagram(r.equipment, r.id, r.payload);
        EXPECT_EQ(Hex(t.Ask(req)), Hex(req.substr(0, 6) + r.want));
    }
    EXPECT_TRUE(t.ds->VTRQueue(7).Empty());
    EXPECT_TRUE(t.ds->RouterQueue(1).Empty());
    EXPECT_NE(qvx_test::ReadBytes(t.home / "Brindle_20260314.TXT")
                  .find("Router take not sent: protocol 4 \"ProBel (Matrix 1)\" is not built into this device server."),
              std::string::npos);
    // Short datagrams and IDs outside 1..16 carry no meaning: no answer.
    EXPECT_EQ(t.Ask(std::string("1\x00\x01", 3)), "");
    EXPECT_EQ(t.Ask(t.station.Datagram(kEquipmentVtr, 0, kStatusSense)), "");
    EXPECT_EQ(t.Ask(t.station.Datagram(kEquipmentVtr, 17, kStatusSense)), "");
}

TEST(StationService, OnlyStationsTheSettingsNameAreObeyedAndAnswersGoToTheSender) {
    TestDeviceServer t;
    t.AddDeck(3, 1);
    t.ini += "[Stations]\r\nStation_2=127.0.0.3\r\n";
    t.Start();
    // A stranger on 127.0.0.2 is dropped and counted; a named station on 127.0.0.3 is answered
    // on its own port.
    platform::UdpSocket stranger(t.loop), named(t.loop);
    ASSERT_TRUE(stranger.Bind("127.0.0.2", 0));
    ASSERT_TRUE(named.Bind("127.0.0.3", 0));
    std::vector<std::string> to_stranger, to_named;
    stranger.OnDataArrival = [&](const platform::Datagram& d) { to_stranger.push_back(d.data); };
    named.OnDataArrival = [&](const platform::Datagram& d) { to_named.push_back(d.data); };
    const std::string req = t.station.Datagram(kEquipmentVtr, 1, kTimeSense);
    stranger.SendTo("127.0.0.1", t.StationPort(), req);
    stranger.SendTo("127.0.0.1", t.StationPort(), req);
    named.SendTo("127.0.0.1", t.StationPort(), req);
    for (int i = 0; i < 100 && to_named.empty(); ++i) t.loop.RunOnce(i < 5 ? 0 : 1);
    t.loop.RunOnce(5);
    EXPECT_TRUE(to_stranger.empty());
    ASSERT_EQ(to_named.size(), 1u);
    EXPECT_EQ(to_named[0].substr(0, 6), req.substr(0, 6));
    EXPECT_EQ(t.ds->service().RefusedDatagrams(), 2u);
    EXPECT_EQ(t.ds->LastNotice(), "Datagrams from 127.0.0.2 refused: not a station of this device server.");
    EXPECT_NE(t.ds->main_window().lblPorts.Caption().find("2 refused"), std::string::npos)
        << t.ds->main_window().lblPorts.Caption();
}

TEST(StationService, AFullQueueIsLoggedAndShownAndKeepsItsOldestTakes) {
    const brindle::RouterTakeTable takes =
        RouterTakesWith({brindle::kProtocolUtah, brindle::kProtocolUtahZeroBased}, NumberedTake);
    TestDeviceServer t;
    qvx::RouterSim& router = t.AddRouter(1, 1, brindle::kProtocolUtah);   // 1500 ms between messages
    t.Create();
    numbered_takes = 0;
    t.ds->UseRouterTakes(takes);
    t.ds->Start();
    t.Step(1510ms);
    t.Ask(t.station.Datagram(kEquipmentRouter, 1, qvx::BuildRouterTake({})));
    t.Step(1ms);
    ASSERT_EQ(router.Received(), "T1;");
    // The port is busy for 1.5 s: ten takes wait, an eleventh and twelfth replace the tenth.
    for (int i = 0; i < 12; ++i) t.Ask(t.station.Datagram(kEquipmentRouter, 1, qvx::BuildRouterTake({})));
    EXPECT_EQ(t.ds->LastNotice(), "Router 1 queue full: its newest waiting take was replaced.");
    EXPECT_NE(t.ds->main_window().lblStatus.Caption().find("queue full"), std::string::npos);
    EXPECT_NE(qvx_test::ReadBytes(t.home / "Brindle_20260314.TXT").find("Router 1 queue full"), std::string::npos);
    t.Step(1500ms * 11);
    EXPECT_EQ(router.Received(), "T1;T2;T3;T4;T5;T6;T7;T8;T9;T10;T13;");
}
