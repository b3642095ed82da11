// End to end on the real clock: a headless station drives a simulated tape deck and a simulated
// router through an in-process device server, over UDP loopback and pseudo-terminals.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/device_link_protocol.h"
#include "device_server/device_server.h"
#include "device_server/device_server_settings.h"
#include "device_server/router_protocols.h"
#include "device_server/router_take_builders.h"
#include "device_server/station_service.h"
#include "devices/device_link_subsystem.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/support/brindle_rig.h"
#include "tests/support/real_clock_station.h"
#include "tests/support/temp_folder.h"
#include "tools/router_sim.h"
#include "tools/tape_deck_sim.h"

using namespace qvx;

namespace {

struct EndToEnd : qvx_test::RealClockStation {
    TapeDeckSim deck{loop};
    RouterSim router{loop};
    qvx_test::BrindleServer ds{"brindle_link_test"};
    DeviceLinkSubsystem* dl = nullptr;

    EndToEnd() : RealClockStation("qvx_link_test") {
        EXPECT_TRUE(deck.Ok());
        EXPECT_TRUE(router.Ok());
        deck.InsertTape();
        // The device server: deck ID 1 on COM 1, router ID 1 (Sony protocol) on COM 2.
        ds.Start(loop, {{1, qvx_test::kBrindleDeck, 1, deck.DevicePath()},
                        {2, qvx_test::kBrindleRouter, brindle::kProtocolSony, router.DevicePath()}});
        const int ds_port = ds.Port();

        // The station: VTR 3 is the device server's deck 1, router 2 its router 1.
        std::string q;
        q += "[VTR 3]\r\nVTR_Label=Deck 3\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Port=" +
             std::to_string(ds_port) + "\r\nVTR_Number=1\r\n";
        q += "[RTR 2]\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=127.0.0.1\r\nRTR_Port=" + std::to_string(ds_port) +
             "\r\nRTR_Number=1\r\n";
        CreateStation(q);
        dl = &st->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
        st->Start();
    }
    ~EndToEnd() {
        st.reset();
        ds.reset();
    }
};

}  // namespace

TEST(DeviceLinkEndToEnd, TheStationRollsStopsAndCuesADeckAndTakesARouter) {
    EndToEnd e;
    DeviceLink& link = e.dl->link();
    // A VTR panel shows deck 3: the link polls its status and time.
    e.st->views().SetSelection(ViewKindId::VtrView, 1, 3);
    ASSERT_TRUE(e.RunUntil([&] { return !link.Status(3).StatusText.empty() && !link.VTRTimecode(3).Text().empty(); }))
        << link.Status(3).StatusText << " / " << link.VTRTimecode(3).Text();
    EXPECT_EQ(link.Status(3).StatusText, "Stopped");

    e.dl->SendDeviceServerCommand(kDeviceKindVtr, 3, vtr_block::kPlay, 0);
    ASSERT_TRUE(e.RunUntil([&] { return link.Status(3).Play; })) << link.Status(3).StatusText;
    EXPECT_EQ(e.deck.transport(), TapeDeckSim::Transport::Playing);
    EXPECT_EQ(link.Status(3).StatusText, "Playing");
    const std::string t0 = link.VTRTimecode(3).Text();
    ASSERT_TRUE(e.RunUntil([&] { return !link.VTRTimecode(3).Text().empty() && link.VTRTimecode(3).Text() != t0; }));

    e.dl->SendDeviceServerCommand(kDeviceKindVtr, 3, vtr_block::kStop, 0);
    ASSERT_TRUE(e.RunUntil([&] { return link.Status(3).Stop; }));
    EXPECT_EQ(link.Status(3).StatusText, "Stopped");

    // Cue up to 10:00:00:00.
    e.dl->SendDeviceServerCommand(kDeviceKindVtr, 3, AddVTRChecksum(std::string("\x24\x31\x00\x00\x00\x10", 6)), 0);
    ASSERT_TRUE(e.RunUntil([&] { return link.VTRTimecode(3).Text() == "10:00:00;00"; })) << link.VTRTimecode(3).Text();

    // A router take reaches the router as the Sony protocol's bytes.
    const std::string take = "C 1111111100070012VTR1    MON     ";
    e.RunUntil([] { return false; }, 300);   // the router port's first reply interval runs out
    e.dl->SendDeviceServerCommand(kDeviceKindRouter, 2, take, 0);
    const std::string expected = brindle::BuildSonyRouterTake(take);
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(e.RunUntil([&] { return e.router.Received().size() >= expected.size(); }));
    EXPECT_EQ(e.router.Received(), expected);
}
