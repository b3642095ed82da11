// A serial device that goes away and comes back, on pseudo-terminals whose far end closes and
// opens again under the same name: the device server notices the loss (the line hangs up, a
// write fails, a deck stops answering), tells stations the deck is not responding instead of
// what it last said, opens the port again on a back-off, and serves the device again once it is
// back; both edges are logged.
#include <gtest/gtest.h>

#include "device_server/router_take_builders.h"
#include "tests/device_server/test_device_server.h"

using namespace brindle_test;
using qvx::kEquipmentRouter;
using qvx::kEquipmentVtr;

namespace {

const std::string kAck = Bytes({0x10, 0x01});
const std::string kRefusedNoPort = Bytes({0x11, 0x12, 0x01});

bool Logged(TestDeviceServer& t, const std::string& line) { return t.Log().find(line) != std::string::npos; }

// Steps a millisecond at a time until `done` (at most `limit_ms`); the milliseconds it took.
int StepUntil(TestDeviceServer& t, const std::function<bool()>& done, int limit_ms) {
    int ms = 0;
    while (!done() && ms < limit_ms) {
        t.Step(1ms);
        ++ms;
    }
    return ms;
}

}  // namespace

TEST(PortLoss, ADeckWhoseLineHangsUpIsNotRespondingUntilItsRestartedSimulatorAnswers) {
    TestDeviceServer t;
    t.AddLinkedDeck(3, 1);
    t.Start();
    t.Step(200ms);
    ASSERT_FALSE(t.ds->VTRCaches(1).StatusReply.empty());
    ASSERT_FALSE(t.ds->VTRCaches(1).TimeReply.empty());

    // The simulator ends: the line hangs up and the port is closed at once.
    t.EndDeck(3);
    ASSERT_LT(StepUntil(t, [&] { return t.ds->pump().DeviceLost(3); }, 20), 20);
    EXPECT_FALSE(t.ds->pump().comPORT(3).PortOpen());
    EXPECT_TRUE(Logged(t, "VTR 1 on Com port 3 is not responding (Device disconnected); its port is opened again "
                          "until the deck answers."))
        << t.Log();
    // Stations learn that the deck is not there: no status, no time, commands refused.
    const std::string status_req = t.station.Datagram(kEquipmentVtr, 1, kStatusSense);
    EXPECT_EQ(Hex(t.Ask(status_req)), Hex(status_req.substr(0, 6)));
    const std::string time_req = t.station.Datagram(kEquipmentVtr, 1, kTimeSense);
    EXPECT_EQ(Hex(t.Ask(time_req)), Hex(time_req.substr(0, 6) + Bytes({0x74, 0xff})));
    const std::string play_req = t.station.Datagram(kEquipmentVtr, 1, kPlay);
    EXPECT_EQ(Hex(t.Ask(play_req)), Hex(play_req.substr(0, 6) + kRefusedNoPort));
    // The test window's Play while the deck is away waits in the queue...
    t.ds->QueueVTRCommand(1, kPlay);
    EXPECT_EQ(t.ds->VTRQueue(1).Waiting(), 1);

    // ...and the simulator comes back under the same name.
    t.Step(500ms);
    qvx::TapeDeckSim& back = t.RestartDeck(3);
    ASSERT_LT(StepUntil(t, [&] { return !t.ds->VTRCaches(1).NotResponding; }, 700), 700);
    EXPECT_TRUE(t.ds->pump().comPORT(3).PortOpen());
    EXPECT_FALSE(t.ds->pump().DeviceLost(3));
    EXPECT_TRUE(Logged(t, "Com port 3 opened again; waiting for VTR 1 to answer.")) << t.Log();
    EXPECT_TRUE(Logged(t, "VTR 1 on Com port 3 is answering again.")) << t.Log();
    // A command from before the deck came back never reaches it.
    EXPECT_TRUE(Logged(t, "VTR 1 on Com port 3: 1 waiting command dropped (queued while its port was closed).")) << t.Log();
    ASSERT_FALSE(back.ReceivedBlocks().empty());
    EXPECT_EQ(back.ReceivedBlocks()[0], std::string(qvx::kStatusSensePoll));
    EXPECT_EQ(back.transport(), qvx::TapeDeckSim::Transport::Stopped);

    t.Step(100ms);
    const std::string status = t.Ask(t.station.Datagram(kEquipmentVtr, 1, kStatusSense));
    ASSERT_EQ(status.size(), 6u + 14u);
    EXPECT_EQ(static_cast<uint8_t>(status[6]), 0x7b);
    EXPECT_EQ(static_cast<uint8_t>(t.Ask(time_req).at(7)), 0x04);
    EXPECT_EQ(Hex(t.Ask(play_req)), Hex(play_req.substr(0, 6) + kAck));
    t.Step(40ms);   // written when the port is next free
    EXPECT_EQ(back.transport(), qvx::TapeDeckSim::Transport::Playing);
}

TEST(PortLoss, ASilentDecksPortIsOpenedAfreshAndFindsTheDeckThatTookItsName) {
    TestDeviceServer t;
    qvx::TapeDeckSim& first = t.AddLinkedDeck(3, 1);
    t.Start();
    t.Step(200ms);
    first.GoSilent();
    ASSERT_LT(StepUntil(t, [&] { return t.ds->VTRCaches(1).NotResponding; }, 3200), 3200);
    EXPECT_TRUE(t.ds->pump().comPORT(3).PortOpen()) << "a silent deck's port stays open: polls go on";

    // Another deck takes the name while the silent one's line stays up, so no hang-up tells.
    qvx::TapeDeckSim& second = t.RestartDeck(3);
    const int ms = StepUntil(t, [&] { return !t.ds->VTRCaches(1).NotResponding; }, 1500);
    ASSERT_LT(ms, 1500);
    EXPECT_GE(ms, 900) << "opened afresh only after the back-off";
    EXPECT_TRUE(Logged(t, "VTR 1 on Com port 3 is answering again.")) << t.Log();
    const size_t to_first = first.ReceivedBlocks().size();
    t.Step(100ms);
    EXPECT_EQ(first.ReceivedBlocks().size(), to_first) << "the old line is no longer written";
    EXPECT_FALSE(second.ReceivedBlocks().empty());
    const std::string req = t.station.Datagram(kEquipmentVtr, 1, kStatusSense);
    EXPECT_EQ(Hex(t.Ask(req).substr(6)), Hex(t.ds->VTRCaches(1).StatusReply));
    EXPECT_EQ(t.ds->VTRCaches(1).StatusReply.size(), 14u);
}

TEST(PortLoss, ALostRoutersPortIsTriedOnABackOffAndServesTakesOnceItOpens) {
    TestDeviceServer t;
    t.AddLinkedRouter(4, 1, brindle::kProtocolSony);
    t.Start();
    t.Step(300ms);
    const std::string take = qvx::BuildRouterTake({{true}, 12, 7, "CAM 1", "MON 7"});
    const std::string req = t.station.Datagram(kEquipmentRouter, 1, take);
    EXPECT_EQ(Hex(t.Ask(req)), Hex(req.substr(0, 6) + kAck));

    t.EndRouter(4);
    ASSERT_LT(StepUntil(t, [&] { return t.ds->pump().DeviceLost(4); }, 20), 20);
    const int64_t lost_by = t.clock.NowMs();   // the loss came in the last millisecond stepped
    EXPECT_TRUE(Logged(t, "Router 1 on Com port 4 went away (Device disconnected); its port is opened again until "
                          "the device is back."))
        << t.Log();
    EXPECT_EQ(Hex(t.Ask(req)), Hex(req.substr(0, 6) + kRefusedNoPort));

    // The first try, a second later, finds nothing; the router is back before the second try,
    // which comes two seconds after the first.
    t.Step(1500ms);
    EXPECT_FALSE(t.ds->pump().comPORT(4).PortOpen());
    qvx::RouterSim& back = t.RestartRouter(4);
    StepUntil(t, [&] { return t.ds->pump().comPORT(4).PortOpen(); }, 3000);
    EXPECT_GE(t.clock.NowMs() - lost_by, brindle::SerialPump::kFirstReopenMs * 3 - 1);
    EXPECT_LE(t.clock.NowMs() - lost_by, brindle::SerialPump::kFirstReopenMs * 3);
    EXPECT_FALSE(t.ds->pump().DeviceLost(4));
    EXPECT_TRUE(Logged(t, "Router 1 on Com port 4 is back: its port opened again.")) << t.Log();
    const std::string again = t.station.Datagram(kEquipmentRouter, 1, take);
    EXPECT_EQ(Hex(t.Ask(again)), Hex(again.substr(0, 6) + kAck));
    t.Step(20ms);
    EXPECT_EQ(back.Received(), brindle::BuildSonyRouterTake(take));
}

TEST(PortLoss, AFailedWriteEndsThePassAndTakesThePortOutOfService) {
    TestDeviceServer t;
    t.AddDeck(3, 1);
    t.AddDeck(4, 2);
    t.Start();
    t.Step(100ms);
    // Both decks' ports free at once, so one pass writes to both.
    brindle::SerialPump& pump = t.ds->pump();
    pump.timeCOM(3).SetEnabled(false);
    pump.timeCOM(4).SetEnabled(false);
    // COM 3's deck goes before the loop can notice: the pass finds out by writing to it.
    t.EndDeck(3);
    const uint64_t to_4 = pump.BytesWritten(4);
    pump.RunSerialPump();
    EXPECT_FALSE(pump.comPORT(3).PortOpen());
    EXPECT_TRUE(pump.DeviceLost(3));
    EXPECT_EQ(pump.BytesWritten(4), to_4) << "the failed write ended the pass before COM 4";
    EXPECT_TRUE(Logged(t, "VTR 1 on Com port 3 is not responding (Write failed")) << t.Log();
    // The next pass starts again at port 1, passes the closed port by and serves COM 4.
    pump.RunSerialPump();
    EXPECT_GT(pump.BytesWritten(4), to_4);
    t.Step(100ms);
    EXPECT_FALSE(t.ds->VTRCaches(2).StatusReply.empty());
    EXPECT_FALSE(t.ds->VTRCaches(2).NotResponding);
}

TEST(PortLoss, AStationCommandWhoseWriteFindsTheDeckGoneIsRefusedNotAcknowledged) {
    TestDeviceServer t;
    t.AddDeck(3, 1);
    t.Start();
    t.Step(100ms);
    // A hold-off request keeps the polls away, so the deck's port falls idle.
    t.Ask(t.station.Datagram(kEquipmentVtr, 1, kStatusSense, qvx::kRequestTagHoldOff));
    t.Step(40ms);
    ASSERT_FALSE(t.ds->pump().Busy(3));
    // The deck goes before the loop can notice: the play command is what finds it gone.
    t.EndDeck(3);
    const std::string play_req = t.station.Datagram(kEquipmentVtr, 1, kPlay);
    EXPECT_EQ(Hex(t.Ask(play_req)), Hex(play_req.substr(0, 6) + kRefusedNoPort))
        << "the command never reached the deck";
    EXPECT_FALSE(t.ds->pump().comPORT(3).PortOpen());
    EXPECT_TRUE(t.ds->pump().DeviceLost(3));
    EXPECT_TRUE(Logged(t, "VTR 1 on Com port 3 is not responding (Write failed")) << t.Log();
}
