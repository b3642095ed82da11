// The automation's contacts reach the EventBase, the decks and routers, the processing
// amplifiers and the converters through the roles their subsystems play: a station that has none
// of them runs its automation and sends nothing, and a player that joins after the automation
// (the device link joins the station later) is found when an action first needs it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "automation/station_contacts.h"
#include "devices/converter/converter_roles.h"
#include "device_link/device_events.h"
#include "device_link/device_roles.h"
#include "devices/procamp/procamp_roles.h"
#include "tests/automation/automation_station.h"
#include "tests/station/fake_roles.h"

namespace {

using station_test::RolePlayer;

struct FakeDeviceServers : RolePlayer<qvx::DeviceServerCommands> {
    using RolePlayer::RolePlayer;
    std::vector<std::tuple<int, int, std::string, int>> sent;   // kind, device, payload, tag
    qvx::VTRStatus status;
    uint64_t replies = 0;
    void SendDeviceServerCommand(int kind, int device, std::string_view payload, int tag) override {
        sent.emplace_back(kind, device, std::string(payload), tag);
    }
    qvx::VTRStatus DeckStatus(int) const override { return status; }
    uint64_t DeckStatusReplies(int) const override { return replies; }
};

struct FakeProcAmps : RolePlayer<qvx::ProcAmpCommands> {
    using RolePlayer::RolePlayer;
    std::vector<std::tuple<bool, int, std::string, int>> sent;   // unit?, index, payload, tag
    void SendProcCommand(bool is_unit, int index, std::string_view payload, int tag) override {
        sent.emplace_back(is_unit, index, std::string(payload), tag);
    }
};

struct FakeConverters : RolePlayer<qvx::ConverterPresetRecall> {
    using RolePlayer::RolePlayer;
    std::vector<std::tuple<int, int, int>> steps;   // unit, step, preset
    void SendKV2PresetStep(int unit, int step, int preset) override { steps.emplace_back(unit, step, preset); }
};

TEST(AutomationContacts, DevicesAreReachedThroughTheRolesTheirSubsystemsPlay) {
    automation_test::AutomationStation t;
    t.Start();
    qvx::StationContacts& c = t.automation->contacts();

    // Nobody plays the roles yet: the actions send nothing and a deck reads as never answered.
    c.SendVtrCommand(3, "cue", 0);
    c.SendRouterTake(2, "take");
    c.SendProcCommand(4, "bars", 9);
    c.SendKV2PresetStep(2, 1, 7);
    EXPECT_EQ(c.VtrStatus(3), qvx::VTRStatus{});
    EXPECT_EQ(c.VtrStatusReplies(3), 0u);

    // The players join after the automation, as the device subsystems do.
    FakeDeviceServers servers(*t.st);
    FakeProcAmps procs(*t.st);
    FakeConverters converters(*t.st);
    servers.status.Record = true;
    servers.replies = 12;
    c.SendVtrCommand(3, "cue", 0);
    c.SendRouterTake(2, "take");
    c.SendProcCommand(4, "bars", 9);
    c.SendKV2PresetStep(2, 1, 7);
    using Sent = std::tuple<int, int, std::string, int>;
    EXPECT_EQ(servers.sent, (std::vector<Sent>{{qvx::kDeviceKindVtr, 3, "cue", 0}, {qvx::kDeviceKindRouter, 2, "take", 0}}));
    EXPECT_EQ(procs.sent, (std::vector<std::tuple<bool, int, std::string, int>>{{true, 4, "bars", 9}}));
    EXPECT_EQ(converters.steps, (std::vector<std::tuple<int, int, int>>{{2, 1, 7}}));
    EXPECT_TRUE(c.VtrStatus(3).Record);
    EXPECT_EQ(c.VtrStatusReplies(3), 12u);
    // A deck outside 1..16 is never asked.
    EXPECT_EQ(c.VtrStatus(17), qvx::VTRStatus{});
}

TEST(AutomationContacts, TheEventBaseIsTheStoresThroughItsRole) {
    automation_test::AutomationStation t;
    t.Start();
    qvx::StationContacts& c = t.automation->contacts();
    EXPECT_EQ(c.Events(), &t.store->table());
    t.store->EventBaseChanged = false;
    c.MarkEventBaseChanged();
    EXPECT_TRUE(t.store->EventBaseChanged) << "the partner station copies the table again";
    const int index = t.Add(t.ServerEvent(automation_test::Seconds(9, 0, 0), 60, 1, 2, "NEWS"));
    c.DeleteEvent(index);
    EXPECT_TRUE(t.table().Event(index)->IsFree());
}

}  // namespace
