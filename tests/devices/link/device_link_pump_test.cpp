// The station's send pump in a station with the device link and the processing-amplifier sender:
// it rests while neither holds work, wakes at once for a message queued behind one in flight and
// for a deck a window shows, polls a shown deck's status and time once a frame each and rests
// between, and rests again once the work is done.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/device_link_subsystem.h"
#include "devices/procamp/procamp_subsystem.h"
#include "platform/udp_socket.h"
#include "server_link/server_link.h"
#include "station/station_sockets.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"

using namespace qvx;

namespace {

// The device link's pump form, with work held on every turn.
struct AlwaysBusy : DeviceLinkPumping {
    DeviceLinkSubsystem* device_link = nullptr;
    void PumpCard(int card) override { device_link->PumpCard(card); }
    bool NeedsPump() const override { return true; }
};

struct PumpStation {
    station_test::TestStation t;
    platform::UdpSocket server{t.loop};   // stands in for the device server
    struct Got {
        int64_t at_ms;
        std::string data;
    };
    std::vector<Got> got;
    DeviceLinkSubsystem* dl = nullptr;

    // `general`: the station's general settings (its video standard).
    explicit PumpStation(const std::string& general = "") {
        EXPECT_TRUE(server.Bind("127.0.0.1", 0).ok());
        server.OnDataArrival = [this](const platform::Datagram& d) { got.push_back({t.loop.NowMs(), d.data}); };
        const std::string port = std::to_string(server.LocalPort());
        t.extra_ini = general + "[RTR 2]\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=127.0.0.1\r\nRTR_Number=7\r\nRTR_Port=" + port +
                      "\r\n[VTR 1]\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Number=1\r\nVTR_Port=" + port +
                      "\r\n[PROC 1]\r\nPROC_Label=Proc 1\r\nPROC_IP_Address=\r\n";
        t.Create();
        t.st->AddSubsystem(std::make_unique<ProcAmps>());
        dl = &t.st->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
        t.Start();
        t.Advance(600);
    }
    bool Resting() { return t.st->link().timeBuffer().Interval() > 1; }
    void Answer(const std::string& message) {
        (void)server.SendTo("127.0.0.1", t.st->sockets().wsDS(1)->LocalPort(), message.substr(0, 6) + "\x10\x01");
    }
};

TEST(DeviceLinkPump, RestsWhileNothingIsQueuedAndSendsAQueuedMessageAsSoonAsTheCardIsClear) {
    PumpStation s;
    ASSERT_NE(s.t.st->sockets().wsDS(1), nullptr);
    EXPECT_TRUE(s.Resting());
    // The first take goes at once; the second waits behind it in the card's queue.
    s.dl->SendDeviceServerCommand(kDeviceKindRouter, 2, "C 1111111100010001A       B       ", 0);
    s.dl->SendDeviceServerCommand(kDeviceKindRouter, 2, "C 1111111100010002A       B       ", 0);
    s.t.Advance(2);
    ASSERT_EQ(s.got.size(), 1u);
    EXPECT_FALSE(s.Resting());   // a message waits: the pump turns every millisecond
    s.t.Advance(10);
    const int64_t answered = s.t.loop.NowMs();
    s.Answer(s.got[0].data);
    s.t.Advance(3);
    ASSERT_EQ(s.got.size(), 2u);
    EXPECT_LE(s.got[1].at_ms - answered, 2);
    EXPECT_NE(s.got[1].data.find("0002A"), std::string::npos);
    s.Answer(s.got[1].data);
    s.t.Advance(5);
    EXPECT_TRUE(s.Resting());
    s.t.Advance(1000);
    EXPECT_EQ(s.got.size(), 2u);   // a resting pump sends nothing of its own
}

TEST(DeviceLinkPump, ADeckShownInAWindowIsPolledAtOnceAndTheRestReturnsWhenItCloses) {
    PumpStation s;
    ASSERT_TRUE(s.Resting());
    const int slot = s.t.st->views().OpenNewView(ViewKindId::VtrView);
    ASSERT_GT(slot, 0);
    s.t.st->views().SetSelection(ViewKindId::VtrView, slot, 1);
    s.t.Advance(3);
    ASSERT_GE(s.got.size(), 1u);   // the deck's first poll, not a quarter second later
    s.t.st->views().CloseView(ViewKindId::VtrView, slot);
    s.t.Advance(300);   // the poll in flight runs out its resends
    EXPECT_TRUE(s.Resting());
}

// A deck changes its status and its time at most once a frame: a shown deck whose device server
// answers at once is asked each of them once a frame of the station's standard, not as fast as
// the answers come, and the pump rests between; a command queued meanwhile still goes at once.
TEST(DeviceLinkPump, AShownDeckIsAskedItsStatusAndTimeOnceAFrameAndTheCommandsStillGoAtOnce) {
    struct Row {
        const char* standard;
        std::string general;
        int frames;   // in a second
    };
    const Row rows[] = {
        {"NTSC", "", 30},
        {"PAL", "[General_Settings]\r\nVideo_Standard=PAL\r\n", 25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.standard);
        PumpStation s(r.general);
        // The device server answers every request at once: the status with its 11 bytes, the
        // time with its four BCD bytes, anything else with the acknowledgement.
        s.server.OnDataArrival = [&s](const platform::Datagram& d) {
            s.got.push_back({s.t.loop.NowMs(), d.data});
            const std::string block = d.data.substr(6);
            std::string payload = std::string(kDeviceServerAck);
            if (block == kStatusSenseRequest) payload = std::string("\x7B\x20", 2) + std::string(11, '\0') + '\0';
            if (block == kTimeSenseRequest) payload = std::string("\x74\x04\x01\x02\x03\x04\x00", 7);
            (void)s.server.SendTo(d.host, d.port, d.data.substr(0, 6) + payload);
        };
        const int slot = s.t.st->views().OpenNewView(ViewKindId::VtrView);
        ASSERT_GT(slot, 0);
        s.t.st->views().SetSelection(ViewKindId::VtrView, slot, 1);
        s.t.Advance(100);
        s.got.clear();
        int status = 0, time = 0, awake_ms = 0;
        int64_t take_queued = -1, take_sent = -1;
        for (int ms = 0; ms < 1000; ++ms) {
            if (ms == 500) {
                take_queued = s.t.loop.NowMs();
                s.dl->SendDeviceServerCommand(kDeviceKindRouter, 2, "C 1111111100010001A       B       ", 0);
            }
            s.t.Advance(1);
            if (!s.Resting()) ++awake_ms;
        }
        for (const auto& g : s.got) {
            const std::string block = g.data.substr(6);
            if (block == kStatusSenseRequest) ++status;
            if (block == kTimeSenseRequest) ++time;
            if (block.find("0001A") != std::string::npos && take_sent < 0) take_sent = g.at_ms;
        }
        EXPECT_NEAR(status, r.frames, 1);   // was some hundreds, as fast as the answers came
        EXPECT_NEAR(time, r.frames, 1);
        EXPECT_LT(awake_ms, 1000 / 4);      // was every millisecond
        ASSERT_GE(take_sent, 0);
        EXPECT_LE(take_sent - take_queued, 2);   // the command does not wait for a frame
        EXPECT_EQ(s.dl->link().VTRTimecode(1).Text(), "04:03:02;01");
    }
}

// A deck whose tape stands (stopped, paused, no tape) keeps its time: it is asked its status
// every frame and its time once a second; a tape that moves (play, record, wind, jog, shuttle,
// variable, whatever else the status says) is asked its time every frame, and a tape that starts
// to move is asked its time right after the status that shows it.
TEST(DeviceLinkPump, ADeckWhoseTapeStandsIsAskedItsTimeOnceASecond) {
    struct Row {
        const char* name;
        uint8_t byte0, byte1, byte2;   // of the status
        int times;                      // time polls in a second (PAL)
    };
    const Row rows[] = {
        {"stopped", 0x00, 0x20, 0x00, 1},
        {"paused", 0x00, 0x00, 0x02, 1},
        {"no tape", 0x20, 0x20, 0x00, 1},
        {"playing", 0x00, 0x01, 0x00, 25},
        {"stopped in jog", 0x00, 0x20, 0x10, 25},
        {"paused in shuttle", 0x00, 0x00, 0x22, 25},
        {"winding", 0x00, 0x04, 0x00, 25},
        {"nothing said", 0x00, 0x00, 0x00, 25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PumpStation s("[General_Settings]\r\nVideo_Standard=PAL\r\n");
        std::string status(11, '\0');
        status[0] = static_cast<char>(r.byte0);
        status[1] = static_cast<char>(r.byte1);
        status[2] = static_cast<char>(r.byte2);
        s.server.OnDataArrival = [&](const platform::Datagram& d) {
            s.got.push_back({s.t.loop.NowMs(), d.data});
            const std::string block = d.data.substr(6);
            std::string payload = std::string(kDeviceServerAck);
            if (block == kStatusSenseRequest) payload = std::string("\x7B\x20", 2) + status + '\0';
            if (block == kTimeSenseRequest) payload = std::string("\x74\x04\x01\x02\x03\x04\x00", 7);
            (void)s.server.SendTo(d.host, d.port, d.data.substr(0, 6) + payload);
        };
        const int slot = s.t.st->views().OpenNewView(ViewKindId::VtrView);
        ASSERT_GT(slot, 0);
        s.t.st->views().SetSelection(ViewKindId::VtrView, slot, 1);
        s.t.Advance(1500);
        s.got.clear();
        s.t.Advance(2000);
        int statuses = 0, times = 0;
        for (const auto& g : s.got) {
            statuses += g.data.substr(6) == kStatusSenseRequest;
            times += g.data.substr(6) == kTimeSenseRequest;
        }
        EXPECT_NEAR(statuses, 2 * 25, 2);
        EXPECT_NEAR(times, 2 * r.times, 2);
        EXPECT_EQ(s.dl->link().VTRTimecode(1).Text(), "04:03:02;01");
        if (r.times == 25) continue;
        // The tape starts to play: its time is asked right after the first status that says so.
        status = std::string(11, '\0');
        status[1] = 0x01;
        s.got.clear();
        s.t.Advance(1000);
        int64_t first_status = -1, first_time = -1;
        times = 0;
        for (const auto& g : s.got) {
            if (g.data.substr(6) == kStatusSenseRequest && first_status < 0) first_status = g.at_ms;
            if (g.data.substr(6) == kTimeSenseRequest) {
                if (first_time < 0) first_time = g.at_ms;
                ++times;
            }
        }
        ASSERT_GE(first_status, 0);
        ASSERT_GE(first_time, 0);
        EXPECT_LE(first_time - first_status, 5);   // its answer says "playing"
        EXPECT_NEAR(times, 25, 2);
    }
}

// A station on a home with no channel settings of its own has a channel a panel shows at an
// address where no server answers (the default addresses), so it is polled while idle, and no
// device configured. Each poll then waits out its resends; the pump
// turns only while an answer may still come promptly and in the millisecond the channel comes
// clear, not every millisecond, and what goes to the address, and when, is what a pump turning
// every millisecond sends.
TEST(DeviceLinkPump, RestsWhileTheOnlyWorkWaitsOnAChannelWhoseServerNeverAnswers) {
    struct Run {
        std::vector<std::pair<int64_t, std::string>> sent;
        int awake_ms = 0;
    };
    auto run = [](bool keep_awake) {
        Run r;
        AlwaysBusy busy;
        station_test::TestStation t;
        platform::UdpSocket silent{t.loop};   // an address that never answers
        EXPECT_TRUE(silent.Bind("127.0.0.1", 0).ok());
        silent.OnDataArrival = [&](const platform::Datagram& d) { r.sent.emplace_back(t.loop.NowMs(), d.data); };
        t.extra_ini = "[SV 5]\r\nSV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" +
                      std::to_string(silent.LocalPort()) + "\r\n";
        t.Create();
        t.st->AddSubsystem(std::make_unique<ProcAmps>());
        t.st->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
        // A device link that always reports work keeps the pump turning every millisecond.
        if (keep_awake) {
            busy.device_link = t.st->FindSubsystem<DeviceLinkSubsystem>();
            t.st->link().roles().Register<DeviceLinkPumping>(busy);
        }
        t.Start();
        t.st->link().WindowChannel[1] = 5;   // a channel panel shows the channel
        t.Advance(700);
        // Commands queued behind the poll in flight.
        for (uint8_t b : {0x00, 0x01, 0x02}) t.st->link().SendChannelCommand(5, std::string("\x20", 1) + static_cast<char>(b), 0, false);
        for (int ms = 0; ms < 3000; ++ms) {
            t.Advance(1);
            if (t.st->link().timeBuffer().Interval() == 1) ++r.awake_ms;
        }
        return r;
    };
    const Run awake = run(true);
    const Run resting = run(false);
    EXPECT_EQ(awake.awake_ms, 3000);
    EXPECT_LT(resting.awake_ms, 3000 / 5);   // was every millisecond
    ASSERT_GT(awake.sent.size(), 30u);       // polls and their resends, the three commands
    EXPECT_EQ(resting.sent, awake.sent);
}

}  // namespace
