// The controller in the station, on the manual clock: start-up opens the port and shows the idle
// text, a device window's selection shows its label and then its refresh, keys reach the routines
// of the driven kind, and a port that will not open leaves the controller off for the run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <memory>
#include <string>

#include "devices/controller/controller_subsystem.h"
#include "devices/controller/search_knob_messages.h"
#include "devices/device_link_subsystem.h"
#include "device_link/controller_roles.h"
#include "tests/station/test_station.h"
#include "tools/search_knob_sim.h"

namespace qvx {
namespace {

const std::string kControllerOn = "[General_Settings]\r\nSearch_Knob_Enabled=1\r\nSearch_Knob_Com_Port=1\r\nSearch_Knob_Type=1\r\n";

struct RecordingRoutines : ServerKnobRoutines {
    std::vector<std::pair<int, int>> keys;
    void RunKey(int device, int key_index) override { keys.emplace_back(device, key_index); }
    void RunWheel(int, bool, int) override {}
};

struct KnobStation {
    KnobStation() : sim(t.loop, 1) {
        t.com_ports = [this](int port) { return port == 1 ? sim.DevicePath() : std::string(); };
        t.extra_ini = kControllerOn + "[VTR 3]\r\nVTR_Label=Deck 3\r\nVTR_IP_Address=\r\n" + "[SV 7]\r\nSV_Label=SV7\r\n";
        t.Create();
        dl = &t.st->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
        knob = &t.st->AddSubsystem(std::make_unique<ExternalController>());
        t.st->roles().Register<ServerKnobRoutines>(routines);
        t.Start();
        Settle(20);
    }
    // Runs the station in 5 ms steps until `done` holds (at most a second of real time): the
    // pseudo-terminal hands bytes over in the kernel's own time, later on a loaded machine.
    template <class F>
    void SettleUntil(F done) {
        for (int i = 0; i < 1000 && !done(); ++i) Settle(5);
    }
    void Settle(int ms) {
        for (int i = 0; i < ms; i += 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            t.Advance(5);
        }
    }
    station_test::TestStation t;
    SearchKnobSim sim;
    DeviceLinkSubsystem* dl = nullptr;
    ExternalController* knob = nullptr;
    RecordingRoutines routines;
};

TEST(SearchKnobStation, StartUpShowsTheIdleTextAndSelectionShowsTheDevice) {
    KnobStation s;
    EXPECT_TRUE(s.t.st->comSearch().PortOpen());
    EXPECT_EQ(s.t.st->comSearch().Settings(), "38400,n,8,1");
    EXPECT_TRUE(s.knob->controller().PollRunning());
    s.SettleUntil([&] { return !s.sim.DisplayWrites().empty(); });
    EXPECT_EQ(s.sim.DisplayWrites(), std::vector<std::string>{"   TARSEL QVX   "});
    // A deck window becomes active: its label, then (in label mode) the refresh, which is the
    // same text but goes out because the selection emptied the last refresh.
    s.sim.ClearDisplayWrites();
    s.dl->SelectActiveDevice(kActiveDeviceVtr, 3);
    s.Settle(200);
    s.SettleUntil([&] { return s.sim.DisplayWrites().size() >= 2; });
    EXPECT_EQ(s.knob->Controller().DeviceKind, kActiveDeviceVtr);
    EXPECT_EQ(s.knob->Controller().Device, 3);
    EXPECT_EQ(s.sim.DisplayWrites(), (std::vector<std::string>{"Deck 3          ", "Deck 3          "}));
    // A channel drives the server routines; release drives nothing.
    s.dl->SelectActiveDevice(kActiveDeviceChannel, 7);
    s.sim.PressKey(12);
    s.Settle(100);
    s.SettleUntil([&] { return !s.routines.keys.empty(); });
    EXPECT_EQ(s.routines.keys, (std::vector<std::pair<int, int>>{{7, 11}}));
    s.knob->ReleaseSearchKnob();
    s.Settle(20);
    s.SettleUntil([&] { return s.sim.Display() == "   TARSEL QVX   "; });
    EXPECT_EQ(s.sim.Display(), "   TARSEL QVX   ");
    s.sim.PressKey(12);
    s.Settle(100);
    EXPECT_EQ(s.routines.keys.size(), 1u);
}

// A channel whose server has not reported a time code yet (channel 7 has no server): the label
// form shows the label alone, and the time-code form is not sent, so the selection's label stays.
TEST(SearchKnobStation, AChannelWithoutATimeCodeYetShowsItsLabelOnly) {
    struct Row {
        const char* name;
        bool timecode_mode;
        std::vector<std::string> writes;
    };
    const Row rows[] = {
        {"label mode", false, {"SV7             ", "SV7             "}},
        {"time-code mode", true, {"SV7             "}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        KnobStation s;
        s.SettleUntil([&] { return !s.sim.DisplayWrites().empty(); });
        s.sim.ClearDisplayWrites();
        s.knob->Controller().ServerTimecodeMode = r.timecode_mode;
        s.dl->SelectActiveDevice(kActiveDeviceChannel, 7);
        s.SettleUntil([&] { return s.sim.DisplayWrites().size() >= r.writes.size(); });
        s.Settle(300);
        EXPECT_EQ(s.sim.DisplayWrites(), r.writes);
        EXPECT_EQ(s.sim.Display(), "SV7             ");
    }
}

TEST(SearchKnobStation, LocalIniNamesTheDeviceOfTheControllersComPort) {
    // No test paths: the station takes COM2's device from LOCAL.INI, as on an operator's computer.
    station_test::TestStation t;
    SearchKnobSim sim(t.loop, 1);
    station_test::WriteFile(t.home / "LOCAL.INI", "[Com_Port_2]\r\nDevice_Path=" + sim.DevicePath() + "\r\n");
    t.extra_ini = "[General_Settings]\r\nSearch_Knob_Enabled=1\r\nSearch_Knob_Com_Port=2\r\nSearch_Knob_Type=1\r\n";
    t.Create();
    t.st->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
    t.st->AddSubsystem(std::make_unique<ExternalController>());
    t.Start();
    for (int i = 0; i < 1000 && sim.DisplayWrites().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        t.Advance(5);
    }
    EXPECT_TRUE(t.st->comSearch().PortOpen());
    EXPECT_EQ(sim.DisplayWrites(), std::vector<std::string>{"   TARSEL QVX   "});
}

TEST(SearchKnobStation, APortThatWillNotOpenSwitchesTheControllerOffForTheRun) {
    station_test::TestStation t;
    t.com_ports = [](int) { return std::string("/nonexistent/tty"); };
    t.extra_ini = kControllerOn;
    t.Create();
    ExternalController* knob = &t.st->AddSubsystem(std::make_unique<ExternalController>());
    t.services.QueueAnswer(platform::MsgAnswer::OK);
    t.fail_unscripted = false;
    t.Start();
    t.Advance(100);
    EXPECT_FALSE(knob->controller().PollRunning());
    EXPECT_FALSE(SearchKnobInUse(t.st->settings().general));
}

}  // namespace
}  // namespace qvx
