// The network alarm box against its simulator, on the manual clock: the keep-alive, the alarm
// windows' marks, a mark kept until it went out, and the alarms switched off at shut-down.
#include "status_outputs/alarm_box.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/status_outputs/status_rig.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unit_address.h"
#include "tools/alarm_box_sim.h"

namespace {

class AlarmRig : public ::testing::Test, public status_test::Clocked {
protected:
    AlarmRig() {
        qvx_test::ServeOnOwnAddress([&](const std::string& a) {
            sim = std::make_unique<qvx::AlarmBoxSim>(loop, a);
            return sim->Ok();
        });
        features.AlarmBoxEnabled = true;
        features.AlarmBoxAddress = sim ? sim->Address() : "";
        features.AlarmBoxPort = sim ? std::to_string(sim->Port()) : "";
        features.AlarmBoxChannel = 1;
    }
    qvx_test::TempFolder logs;
    qvx::ActivityLog log{clock, logs.str()};
    std::unique_ptr<qvx::AlarmBoxSim> sim;
    qvx::FeatureSettings features;
    std::array<std::string, 5> cards{};
    std::array<int16_t, 5> requests{};
    qvx::AlarmBox box{loop, features, cards, requests, log};
};

}  // namespace

TEST_F(AlarmRig, StatusTwiceASecondAndEachMarkOnceLowestFirst) {
    ASSERT_TRUE(sim);
    box.Start();
    Pass(1000, 500);
    ASSERT_TRUE(Until([&] { return sim->Datagrams().size() == 2; }));
    EXPECT_EQ(sim->Texts(), (std::vector<std::string>{"STATUS", "STATUS"}));
    EXPECT_EQ(sim->Datagrams()[1].at_ms - sim->Datagrams()[0].at_ms, 500);

    requests[3] = 2;   // a window opens on alarm 3, another on 1 and is closed in the same tick
    requests[1] = 2;
    requests[1] = 1;
    Pass(1500, 500);
    ASSERT_TRUE(Until([&] { return sim->Datagrams().size() == 5; }));
    EXPECT_EQ(sim->Texts(), (std::vector<std::string>{"STATUS", "STATUS", "OFF1", "ON3", "STATUS"}));
    EXPECT_TRUE(sim->AlarmOn(3));
    EXPECT_EQ(requests, (std::array<int16_t, 5>{}));
}

TEST_F(AlarmRig, OffOnShutDownForAnAlarmStillOnAndNothingWhenOff) {
    ASSERT_TRUE(sim);
    box.Start();
    requests[1] = 2;
    Pass(500, 500);
    ASSERT_TRUE(Until([&] { return sim->AlarmOn(1); }));
    box.Shutdown();
    ASSERT_TRUE(Until([&] { return !sim->AlarmOn(1); }));
    EXPECT_EQ(sim->Texts(), (std::vector<std::string>{"ON1", "OFF1"}));
    Pass(2000, 500);
    EXPECT_EQ(sim->Datagrams().size(), 2u) << "the timer stopped";
}

TEST_F(AlarmRig, AMarkThatCouldNotGoOutWaits) {
    ASSERT_TRUE(sim);
    const std::string port = features.AlarmBoxPort;
    features.AlarmBoxPort = "";   // nothing can be sent
    box.Start();
    requests[2] = 2;
    Pass(1500, 500);
    EXPECT_EQ(requests[2], 2);
    features.AlarmBoxPort = port;
    Pass(500, 500);
    ASSERT_TRUE(Until([&] { return sim->Datagrams().size() == 1; }));
    EXPECT_EQ(sim->Texts(), (std::vector<std::string>{"ON2"}));
    EXPECT_EQ(requests[2], 0);
}

TEST_F(AlarmRig, SwitchedOffNothingGoesAndTheMarksStay) {
    ASSERT_TRUE(sim);
    features.AlarmBoxEnabled = false;
    box.Start();
    requests[1] = 2;
    Pass(2000, 500);
    Settle();
    EXPECT_TRUE(sim->Datagrams().empty());
    EXPECT_EQ(requests[1], 2);
    EXPECT_EQ(qvx::AlarmBoxText(-1, false), "STATUS");
    EXPECT_EQ(qvx::AlarmBoxText(4, true), "ON4");
    EXPECT_EQ(qvx::AlarmBoxText(2, false), "OFF2");
}

// The box hears the station from the station's network card, not from an address the station was
// never set on, and the alarm box's socket never listens on every card: with cards set, the first
// whose address is on this computer (one of the test's own loopback addresses here; a card that is
// not on this computer is passed over); without a card, the address the route to the box leaves by.
TEST_F(AlarmRig, TheKeepAliveLeavesFromTheStationsCard) {
    ASSERT_TRUE(sim);
    platform::UdpSocket probe(loop);
    const std::string card = qvx_test::ServeOnOwnAddress([&](const std::string& a) {
        const bool ok = probe.Bind(a, 0).ok();
        probe.Close();
        return ok && a != sim->Address();
    });
    ASSERT_NE(card, "");
    struct Row { std::array<std::string, 5> cards; std::string from; };
    const Row rows[] = {
        {{"", "192.0.2.44", card, "", ""}, card},   // card 1 is not on this computer: card 2
        {{"", " " + card + " ", "", "", ""}, card},
        {{}, "127.0.0.1"},                           // no card: the route's own address
    };
    box.Start();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.from);
        cards = r.cards;
        box.wsArdunioAlarm().Close();   // bound again for the cards as they are now
        const size_t before = sim->Datagrams().size();
        Pass(500, 500);
        ASSERT_TRUE(Until([&] { return sim->Datagrams().size() > before; }));
        EXPECT_EQ(sim->Datagrams().back().text, "STATUS");
        EXPECT_EQ(sim->Datagrams().back().from, r.from);
        EXPECT_EQ(box.wsArdunioAlarm().LocalAddress(), r.from);
    }
}
