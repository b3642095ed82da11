// What a settings dialog's Save reaches in the running device server: nothing until the next start,
// as the dialog says. The ports, the cards' sockets and the pumps keep running by the settings they
// were started with, whole, so a saved change never runs half on new values.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/device_link_protocol.h"
#include "device_server/device_server.h"
#include "device_server/settings_dialogs.h"
#include "tests/device_server/test_device_server.h"

using namespace std::chrono_literals;
using qvx::kEquipmentVtr;

namespace {

constexpr const char* kSavedTakesEffectAtRestart = "You are required to restart the Device Server before changes will take effect.";

}  // namespace

TEST(DeviceServerSettingsReach, ASavedChangeWaitsForTheNextStartWhole) {
    struct Row {
        const char* change;
        void (*save)(TestDeviceServer& t);
    };
    const Row rows[] = {
        // Card 1 moved to another address: the socket stays on the card it was bound to, and
        // the station on that card is still obeyed.
        {"card 1 address", [](TestDeviceServer& t) {
             brindle::frmSETNIC& d = t.ds->card_settings();
             d.Show();
             d.txtIP(1).SetText("127.0.0.9");
             d.txtPT(1).SetText("890");   // the test's card listens on a port of its own
             d.cmdOK.Click();
         }},
        // COM 3 given to deck 2: the port still speaks to the deck it was opened for, deck 1.
        {"COM 3 device ID", [](TestDeviceServer& t) {
             brindle::frmSETCOM& d = t.ds->com_settings();
             d.Show();
             d.UserSelectPort(3);
             d.cmbID(3).UserSelect(1);
             d.cmdOK.Click();
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.change);
        TestDeviceServer t;
        t.AddDeck(3, 1);
        t.Start();
        t.Step(500ms);
        const std::string status = t.station.Datagram(kEquipmentVtr, 1, kStatusSense);
        const std::string before = t.Ask(status);
        ASSERT_GT(before.size(), 6u) << "deck 1 answers through COM 3";
        ASSERT_TRUE(t.ds->VtrServed(1));

        t.services.ClearBoxes();
        t.services.QueueAnswer(platform::MsgAnswer::OK);
        r.save(t);
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        EXPECT_EQ(t.services.Boxes()[0].box.text, kSavedTakesEffectAtRestart);

        t.Step(500ms);

        EXPECT_EQ(Hex(t.Ask(status)), Hex(before));
        EXPECT_TRUE(t.ds->VtrServed(1));
        EXPECT_FALSE(t.ds->VtrServed(2));
        // The dialogs and the file hold the saved change for the next start.
        EXPECT_TRUE(t.ds->settings().NetworkCards[1].IpAddress == "127.0.0.9" || t.ds->settings().ComPorts[3].DeviceId == 2);
        EXPECT_EQ(t.ds->service().RefusedDatagrams(), 0u);
    }
}
