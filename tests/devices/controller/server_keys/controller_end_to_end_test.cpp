// The external controller end to end on the real clock: the controller simulator on a
// pseudo-terminal drives a channel panel of a headless station, so Play reaches the video-server
// simulator as 20 01, the jog wheel sends jog blocks, and the display follows the channel's time
// code.
// The server channel's routines are the station's own (the controller's server keys on the channel
// panels play them).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/controller/controller_subsystem.h"
#include "devices/controller/server_keys/controller_server_keys.h"
#include "devices/controller/search_knob_messages.h"
#include "devices/device_link_subsystem.h"
#include "device_link/controller_roles.h"
#include "panels/channel_panel.h"
#include "panels/channel_panels.h"
#include "server_link/jog_shuttle.h"
#include "server_link/server_link.h"
#include "station/view_windows.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/real_clock_station.h"
#include "tools/search_knob_sim.h"

namespace qvx {
namespace {

const std::string kE2eControllerOn = "[General_Settings]\r\nSearch_Knob_Enabled=1\r\nSearch_Knob_Com_Port=1\r\nSearch_Knob_Type=1\r\n";

struct KnobEndToEnd : qvx_test::RealClockStation {
    VideoServerSim server{loop};
    SearchKnobSim controller{loop, 1};
    ChannelPanels* panels = nullptr;

    explicit KnobEndToEnd(const std::string& sv1 = "", const std::string& keys = "") : RealClockStation("qvx_knob_test") {
        server.AddChannel({1, "127.0.0.1", 0, 1, 1});
        SimClip news;
        news.duration_frames = 1800;
        server.options().AddClip(qvx_test::Id8("NEWS01"), news);
        com_ports = [this](int port) { return port == 1 ? controller.DevicePath() : std::string(); };
        std::string q = kE2eControllerOn + keys;
        for (int n = 0; n <= 96; ++n) {
            q += "[SV " + std::to_string(n) + "]\r\nSV_Label=" + (n == 1 ? std::string("SV1") : "SV-" + std::to_string(n)) + "\r\n";
            if (n == 1) q += sv1 + "SV_IP_Address=127.0.0.1\r\nSV_Port=" + std::to_string(server.Port(1)) + "\r\nSV_Channel=1\r\nSV_Domain=1\r\n";
        }
        CreateStation(q);
        st->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
        st->AddSubsystem(std::make_unique<ExternalController>());
        panels = &st->AddSubsystem(std::make_unique<ChannelPanels>());
        st->AddSubsystem(std::make_unique<ServerKnobFunctions>(*panels));
        st->Start();
    }
    ~KnobEndToEnd() { st.reset(); }

    // A panel on channel 1, picked by the operator, from which the controller drives it.
    frmSRV* PanelOnChannelOne() {
        const int slot = st->views().OpenNewView(ViewKindId::ServerView);
        if (slot == 0 || !RunUntil([&] { return panels->Panel(slot) != nullptr; })) return nullptr;
        frmSRV* p = panels->Panel(slot);
        (void)RunUntil([] { return false; }, 300);   // the panel's first tick starts it
        p->UserActivated();
        p->Pill_Click(1);
        return p;
    }
    // Six turns of the jog wheel, 60 ms apart; true once a jog block (21 11 ..) reached channel 1
    // within wait_ms after the last.
    bool JogReachesTheServer(int wait_ms = 3000) {
        for (int i = 0; i < 6; ++i) {
            controller.Jog(3);
            (void)RunUntil([] { return false; }, 60);
        }
        return RunUntil([&] {
            for (const std::string& b : Blocks(0x21))
                if (b.size() >= 2 && b[1] == 0x11) return true;
            return false;
        }, wait_ms);
    }
    bool Received(const std::string& block) {
        for (const std::string& b : server.Channel(1)->ReceivedBlocks())
            if (b == block) return true;
        return false;
    }

    std::vector<std::string> Blocks(uint8_t first) {
        std::vector<std::string> out;
        for (const std::string& b : server.Channel(1)->ReceivedBlocks())
            if (!b.empty() && static_cast<uint8_t>(b[0]) == first) out.push_back(b);
        return out;
    }
};

TEST(SearchKnobEndToEnd, TheControllerDrivesAChannelPanel) {
    KnobEndToEnd e;
    ASSERT_TRUE(e.controller.Ok());
    ASSERT_TRUE(e.RunUntil([&] { return e.controller.Display() == "   TARSEL QVX   "; })) << e.controller.Display();
    e.st->users().SetCurrentUserIndex(1);
    ASSERT_TRUE(e.RunUntil([&] { return e.st->link().Channel(1)->ChannelOnline; }));

    const int slot = e.st->views().OpenNewView(ViewKindId::ServerView);
    ASSERT_NE(slot, 0);
    ASSERT_TRUE(e.RunUntil([&] { return e.panels->Panel(slot) != nullptr; }));
    frmSRV* p = e.panels->Panel(slot);
    (void)e.RunUntil([] { return false; }, 300);   // the panel's first tick starts it
    p->UserActivated();
    p->Pill_Click(1);   // the operator picks channel 1 on the panel
    ASSERT_EQ(p->Channel(), 1);
    // The panel selects its channel: its label, then the label form with the time code.
    ASSERT_TRUE(e.RunUntil([&] { return e.controller.Display().rfind("SV1  ", 0) == 0; })) << [&] {
        std::string all;
        for (const std::string& w : e.controller.DisplayWrites()) all += "[" + w + "]";
        return all;
    }();

    e.server.Channel(1)->LoadId(qvx_test::Id8("NEWS01"));
    ASSERT_TRUE(e.RunUntil([&] { return !e.st->link().Channel(1)->ChannelTimecode.Text().empty(); }));
    e.server.Channel(1)->ClearReceived();
    e.controller.PressKey(12);   // key 12: Play by default
    ASSERT_TRUE(e.RunUntil([&] {
        for (const std::string& b : e.Blocks(0x20))
            if (b == std::string("\x20\x01", 2)) return true;
        return false;
    })) << "Play reaches the server as 20 01";

    // The display follows the time code (label form: the label and the time code).
    ASSERT_TRUE(e.RunUntil([&] {
        const std::string tc = e.st->link().Channel(1)->ChannelTimecode.Text();
        return tc.size() == 11 && e.controller.Display() == SearchKnobServerLabelForm("SV1", tc);
    })) << e.controller.Display();
    const std::string first = e.controller.Display();
    ASSERT_TRUE(e.RunUntil([&] { return e.controller.Display() != first; }, 3000)) << "it moves with the channel";

    // Key 2: the time code form.
    e.controller.PressKey(2);
    ASSERT_TRUE(e.RunUntil([&] { return e.controller.Display().rfind("  ", 0) == 0 && e.controller.Display()[4] == ':'; }))
        << e.controller.Display();

    // The jog wheel: jog blocks (21 11 ..) go out through the panel's knob.
    e.server.Channel(1)->ClearReceived();
    ASSERT_TRUE(e.JogReachesTheServer()) << "jog blocks reach the server";
    EXPECT_TRUE(e.st_services.Boxes().empty());
}

// The controller's keys ask no level: with nobody logged on, Eject reaches the server.
TEST(SearchKnobEndToEnd, EjectFromTheControllerNeedsNobodyLoggedOn) {
    KnobEndToEnd e("", "[Search_Knob]\r\nSV_Button3=8\r\n");   // key 3: Eject
    ASSERT_TRUE(e.controller.Ok());
    ASSERT_TRUE(e.RunUntil([&] { return e.st->link().Channel(1)->ChannelOnline; }));
    ASSERT_EQ(e.st->users().CurrentUserIndex(), 0);
    frmSRV* p = e.PanelOnChannelOne();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(e.RunUntil([&] { return e.controller.Display().rfind("SV1", 0) == 0; })) << e.controller.Display();
    e.controller.PressKey(3);
    EXPECT_TRUE(e.RunUntil([&] { return e.Received(std::string("\xA4\x02\x00\x00\x00\x00", 6)); }));
    EXPECT_TRUE(e.st_services.Boxes().empty());
}

// The wheel asks no level either: with nobody logged on, its jog blocks reach the server through
// the panel's knob timer.
TEST(SearchKnobEndToEnd, TheWheelJogsAChannelWithNobodyLoggedOn) {
    KnobEndToEnd e;
    ASSERT_TRUE(e.controller.Ok());
    ASSERT_TRUE(e.RunUntil([&] { return e.st->link().Channel(1)->ChannelOnline; }));
    ASSERT_EQ(e.st->users().CurrentUserIndex(), 0);
    frmSRV* p = e.PanelOnChannelOne();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(e.RunUntil([&] { return e.controller.Display().rfind("SV1", 0) == 0; })) << e.controller.Display();
    e.server.Channel(1)->ClearReceived();
    EXPECT_TRUE(e.JogReachesTheServer()) << "jog blocks reach the server";
    EXPECT_TRUE(e.st_services.Boxes().empty());
}

// A key-locked channel keeps still under the wheel, but the controller's channel keys move its
// panel off it.
TEST(SearchKnobEndToEnd, AKeyLockedChannelTakesNoWheelButTheChannelKeysMoveOffIt) {
    KnobEndToEnd e("SV_Key_Lock=1\r\n", "[Search_Knob]\r\nSV_Button4=34\r\n");   // key 4: channel 5
    ASSERT_TRUE(e.controller.Ok());
    e.st->users().SetCurrentUserIndex(1);
    ASSERT_TRUE(e.RunUntil([&] { return e.st->link().Channel(1)->ChannelOnline; }));
    frmSRV* p = e.PanelOnChannelOne();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Channel(), 1);
    ASSERT_TRUE(e.RunUntil([&] { return e.controller.Display().rfind("SV1", 0) == 0; })) << e.controller.Display();
    e.server.Channel(1)->ClearReceived();
    EXPECT_FALSE(e.JogReachesTheServer(500)) << "no jog on a key-locked channel";
    EXPECT_TRUE(e.Blocks(0x21).empty());
    e.controller.PressKey(4);
    EXPECT_TRUE(e.RunUntil([&] { return p->Channel() == 5; })) << p->Channel();
    EXPECT_TRUE(e.st_services.Boxes().empty());
}

}  // namespace
}  // namespace qvx
