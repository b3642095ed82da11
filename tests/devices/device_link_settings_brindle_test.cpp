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
#include "devices/device_link_subsystem.h"
#include "devices/router_settings_dialog.h"
#include "devices/vtr_settings_dialog.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/dialog_windows.h"
#include "station/login_window.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/support/temp_folder.h"
#include "tools/router_sim.h"
#include "tools/tape_deck_sim.h"

using namespace qvx;

namespace {


struct SettingsEndToEnd {
    platform::RealClock clock;
    platform::EventLoop loop{clock};
    qvx_test::TempFolder ds_home{"brindle_settings_test"};
    qvx_test::TempFolder st_home{"qvx_settings_test"};
    platform::TestServices ds_services;
    platform::TestServices st_services{st_home.str(), (st_home / "logs").string()};
    platform::Desktop ds_desktop, st_desktop;
    TapeDeckSim deck{loop};
    RouterSim router{loop};
    std::unique_ptr<brindle::DeviceServer> ds;
    std::unique_ptr<Station> st;
    DeviceLinkSubsystem* dl = nullptr;
    int ds_port = 0;

    SettingsEndToEnd() {
        EXPECT_TRUE(deck.Ok());
        EXPECT_TRUE(router.Ok());
        deck.InsertTape();
        // The device server: deck ID 1 on COM 1, router ID 1 (Sony protocol) on COM 2.
        ds_services.SetFolders(ds_home.str(), ds_home.str());
        std::string ini = "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=0\r\n";
        ini += "[Com_Port_1]\r\nPort_Enable=1\r\nDevice_Type=1\r\nID_Number=1\r\nProtocol=1\r\n";
        ini += "[Com_Port_2]\r\nPort_Enable=1\r\nDevice_Type=2\r\nID_Number=1\r\nProtocol=" +
               std::to_string(brindle::kProtocolSony) + "\r\n";
        for (int n = 3; n <= brindle::kComPorts; ++n) ini += "[Com_Port_" + std::to_string(n) + "]\r\nPort_Enable=0\r\n";
        qvx_test::WriteBytes(ds_home / brindle::kSettingsFileName, ini);
        brindle::DeviceServerOptions o;
        const std::string deck_path = deck.DevicePath(), router_path = router.DevicePath();
        o.com_ports = [=](int n) {
            return n == 1 ? deck_path : n == 2 ? router_path : std::string("/dev/qvx-test-no-port");
        };
        ds = std::make_unique<brindle::DeviceServer>(loop, ds_services, ds_desktop, ds_home.str(), o);
        ds->Start();
        ds_port = ds->service().ws(1).LocalPort();

        // The station knows nothing of this device server yet: its decks and routers sit at the
        // default address.
        std::string q = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
        for (int c = 0; c <= 96; ++c) q += "[SV " + std::to_string(c) + "]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        qvx_test::WriteBytes(st_home / "QVX.INI", q);
        StationOptions options;
        options.hash_cost = PasswordHashCost::Minimum();
        options.ports = StationPorts{0, 0, 0, 0, 0};
        st = std::make_unique<Station>(loop, st_services, st_desktop, st_home.str(), options);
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
    bool RunUntil(const std::function<bool()>& done, int ms = 5000) {
        const int64_t end = clock.NowMs() + ms;
        while (!done() && clock.NowMs() < end) loop.RunOnce(2);
        return done();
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
