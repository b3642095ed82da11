// End to end on the real clock: an Administrator points a tape deck and a router of a headless
// station at an in-process device server through the VTR and router settings dialogs, and the
// station then drives the simulated deck and router behind it, and takes the deck's source to the
// test-centre monitor when the deck becomes the active device.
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
#include "devices/deck/vtr_settings_dialog.h"
#include "devices/device_link_subsystem.h"
#include "devices/router/router_settings_dialog.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/dialog_windows.h"
#include "station/login_window.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/support/brindle_rig.h"
#include "tests/support/real_clock_station.h"
#include "tests/support/temp_folder.h"
#include "tools/router_sim.h"
#include "tools/tape_deck_sim.h"

using namespace qvx;

namespace {


struct SettingsEndToEnd : qvx_test::RealClockStation {
    TapeDeckSim deck{loop};
    RouterSim router{loop};
    qvx_test::BrindleServer ds{"brindle_settings_test"};
    DeviceLinkSubsystem* dl = nullptr;
    int ds_port = 0;

    SettingsEndToEnd() : RealClockStation("qvx_settings_test") {
        EXPECT_TRUE(deck.Ok());
        EXPECT_TRUE(router.Ok());
        deck.InsertTape();
        // The device server: deck ID 1 on COM 1, router ID 1 (Sony protocol) on COM 2.
        ds.Start(loop, {{1, qvx_test::kBrindleDeck, 1, deck.DevicePath()},
                        {2, qvx_test::kBrindleRouter, brindle::kProtocolSony, router.DevicePath()}});
        ds_port = ds.Port();

        // The station knows nothing of this device server yet: its decks and routers sit at the
        // default address.
        CreateStation("");
        dl = &st->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
        st->Start();
        frmLogin& login = st->login();
        login.Open();
        login.txtName.UserTyped("admin");
        login.txtPass.UserTyped("admin");
        login.cmdOK.Click();
    }
    ~SettingsEndToEnd() {
        st.reset();
        ds.reset();
    }
};

}  // namespace

TEST(DeviceSettingsEndToEnd, DecksAndRoutersSetInTheDialogsAreDrivenThroughTheDeviceServer) {
    SettingsEndToEnd e;
    const std::string port = std::to_string(e.ds_port);

    // Router 4 is the device server's router 1; its label names the monitor router.
    auto* rtr = dynamic_cast<frmSetRTR*>(e.st->dialogs().Open(DialogId::SetRTR));
    ASSERT_NE(rtr, nullptr);
    rtr->txtLB(4).SetText("Monitors");
    rtr->cmbNIC(4).SetListIndex(0);
    rtr->txtIP(4).SetText("127.0.0.1");
    rtr->txtPT(4).SetText(port);
    rtr->cmbNUM(4).SetListIndex(0);
    rtr->chkMONEN.SetValue(1);
    rtr->cmbDES.SetListIndex(3);
    rtr->txtOUT.SetText("12");
    rtr->txtDESLB.SetText("TC MON");
    rtr->cmdOK.Click();
    ASSERT_FALSE(e.st->dialogs().IsOpen(DialogId::SetRTR));

    // Deck 5 is the device server's deck 1; its output reaches router 4's input 7.
    auto* vtr = dynamic_cast<frmSetVTR*>(e.st->dialogs().Open(DialogId::SetVTR));
    ASSERT_NE(vtr, nullptr);
    EXPECT_EQ(vtr->cmbSRC(5).List(3), "Monitors");
    vtr->txtLB(5).SetText("Ingest 5");
    vtr->cmbNIC(5).SetListIndex(0);
    vtr->txtIP(5).SetText("127.0.0.1");
    vtr->txtPT(5).SetText(port);
    vtr->cmbNUM(5).SetListIndex(0);
    vtr->cmbSRC(5).SetListIndex(3);
    vtr->txtIN(5).SetText("7");
    vtr->txtSRCLB(5).SetText("VTR5");
    vtr->cmdOK.Click();
    ASSERT_FALSE(e.st->dialogs().IsOpen(DialogId::SetVTR));

    // A view shows deck 5: the link polls it at its new address, and plays it.
    DeviceLink& link = e.dl->link();
    e.st->views().SetSelection(ViewKindId::VtrView, 1, 5);
    ASSERT_TRUE(e.RunUntil([&] { return !link.Status(5).StatusText.empty(); })) << "no status of deck 5";
    e.dl->SendDeviceServerCommand(kDeviceKindVtr, 5, kPlayBlock, 0);
    ASSERT_TRUE(e.RunUntil([&] { return link.Status(5).Play; })) << link.Status(5).StatusText;
    EXPECT_EQ(e.deck.transport(), TapeDeckSim::Transport::Playing);
    e.st->views().SetSelection(ViewKindId::VtrView, 1, 0);

    // Deck 5 becomes the active device: its source goes to the test-centre monitor.
    e.RunUntil([] { return false; }, 300);   // the router port's first reply interval runs out
    e.dl->SelectActiveDevice(kActiveDeviceVtr, 5);
    const std::string expected = brindle::BuildSonyRouterTake("C 1111111100070012VTR5    TC MON  ");
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(e.RunUntil([&] { return e.router.Received().size() >= expected.size(); }));
    EXPECT_EQ(e.router.Received(), expected);
}
