// The tape-deck panel end to end on the manual clock: the station's panel drives deck 3 through
// the device server (brindle, in this process, on the same loop) to the tape-deck simulator on a
// pseudo-terminal, one millisecond at a time with the serial line let settle after each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/device_link_protocol.h"
#include "device_server/device_server.h"
#include "device_server/serial_pump.h"
#include "device_server/station_service.h"
#include "devices/deck/vtr_panel.h"
#include "devices/deck/vtr_panels.h"
#include "devices/device_link_subsystem.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/brindle_rig.h"
#include "tests/support/byte_text.h"
#include "tests/support/temp_folder.h"
#include "tools/tape_deck_sim.h"

namespace {

using Rows = std::vector<std::string>;
using qvx_test::Hex;

class BrindleDeck : public station_test::TestStation {
public:
    BrindleDeck() {
        EXPECT_TRUE(deck.Ok());
        deck.InsertTape();
        ds.Start(loop, {{1, qvx_test::kBrindleDeck, 1, deck.DevicePath()}});
        Quiesce();
        extra_ini = "[General_Settings]\r\nVideo_Standard=PAL\r\n[VTR 3]\r\nVTR_Label=Deck 3\r\nVTR_Nic_Card=1\r\n"
                    "VTR_IP_Address=127.0.0.1\r\nVTR_Number=1\r\nVTR_Port=" +
                    std::to_string(ds.Port()) + "\r\n";
        Create();
        dl = &st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        st->Start();
        LoginAsAdmin();
        Step(50);
    }
    ~BrindleDeck() {
        st.reset();
        ds.reset();
    }

    void Step(int ms) {
        for (int i = 0; i < ms; ++i) {
            Advance(1);
            Quiesce();
        }
    }
    void Quiesce() {
        if (!ds.Quiesce(loop, {{1, &deck.line()}})) ADD_FAILURE() << "the deck's serial line did not settle";
    }
    // The blocks the deck received since the last call, the device server's own polls left out.
    Rows DeckBlocks() {
        Rows rows;
        for (const std::string& b : deck.ReceivedBlocks()) {
            if (b == std::string(qvx::kStatusSensePoll) || b == std::string(qvx::kTimeSenseRequest)) continue;
            rows.push_back(Hex(b));
        }
        deck.ClearRecords();
        return rows;
    }

    qvx::TapeDeckSim deck{loop};
    qvx_test::BrindleServer ds{"vtr_panel_brindle"};
    qvx::DeviceLinkSubsystem* dl = nullptr;
};

TEST(VtrPanelWithDeviceServer, ThePanelPlaysRecordsCuesAndShuttlesTheDeck) {
    BrindleDeck t;
    const int view = t.st->views().OpenNewView(qvx::ViewKindId::VtrView);
    ASSERT_EQ(view, 1);
    t.Step(5);
    qvx::frmVTR* p = t.dl->vtr_panels().Panel(view);
    ASSERT_NE(p, nullptr);
    p->cmbCH.UserSelect(2);
    t.Step(400);
    EXPECT_EQ(p->TimecodeShown(), "10:00:00;00");
    EXPECT_EQ(p->ButtonPicture(qvx::frmVTR::kBtStop), qvx::vtr_picture::kStopOn);
    (void)t.DeckBlocks();

    // Mark in, play: the deck plays and the panel's time code runs.
    p->btENIN_MouseUp(0);
    p->btPlay_Click();
    t.Step(1200);
    EXPECT_EQ(t.DeckBlocks(), Rows{"20 01 21"});
    EXPECT_EQ(t.deck.transport(), qvx::TapeDeckSim::Transport::Playing);
    EXPECT_EQ(p->ButtonPicture(qvx::frmVTR::kBtPlay), qvx::vtr_picture::kPlayOn);
    EXPECT_NE(p->TimecodeShown(), "10:00:00;00");
    EXPECT_FALSE(p->lblWARNING.Visible());

    // Record: left held on Rec, right pressed.
    p->btRec.UserMouseDown(platform::kLeftButton, 0, 100, 100);
    p->btRec.UserMouseDown(platform::kRightButton, 0, 100, 100);
    p->btRec.UserMouseUp(platform::kRightButton, 0, 100, 100);
    p->btRec.UserMouseUp(platform::kLeftButton, 0, 100, 100);
    t.Step(300);
    EXPECT_EQ(t.DeckBlocks(), Rows{"20 02 22"});
    EXPECT_EQ(t.deck.transport(), qvx::TapeDeckSim::Transport::Recording);
    EXPECT_EQ(p->ButtonPicture(qvx::frmVTR::kBtRec), qvx::vtr_picture::kRecOn);

    // Stop, then Goto In through the soft menu: the tape returns to the mark.
    p->btStop_Click();
    t.Step(300);
    p->btMenu_Click(1);
    t.Step(600);
    EXPECT_EQ(t.DeckBlocks(), (Rows{"20 00 20", "24 31 00 00 00 10 65"}));
    EXPECT_EQ(t.deck.TimecodeText(), "10:00:00:00");
    EXPECT_EQ(p->TimecodeShown(), "10:00:00;00");

    // A shuttle turn: the block goes out once the knob pauses; the release stills the deck.
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 1500, 818);
    t.Step(200);
    EXPECT_EQ(t.DeckBlocks(), Rows{"22 13 40 00 75"});
    EXPECT_EQ(t.deck.transport(), qvx::TapeDeckSim::Transport::Shuttle);
    p->Knob.UserMouseUp(platform::kLeftButton, 0, 1500, 818);
    t.Step(200);
    EXPECT_EQ(t.DeckBlocks(), Rows{"21 13 00 34"});
}

// A command the device server cannot carry out (the deck's port closed) is refused: the panel
// says so in its warning, with the lost command's record as the warning's tip, for five seconds,
// and the activity log keeps the record; the station has no message of its own for it.
TEST(VtrPanelWithDeviceServer, APlayTheDeviceServerRefusesShowsOnThePanelForFiveSeconds) {
    BrindleDeck t;
    const int view = t.st->views().OpenNewView(qvx::ViewKindId::VtrView);
    ASSERT_EQ(view, 1);
    t.Step(5);
    qvx::frmVTR* p = t.dl->vtr_panels().Panel(view);
    ASSERT_NE(p, nullptr);
    p->cmbCH.UserSelect(2);
    t.Step(400);
    ASSERT_EQ(p->TimecodeShown(), "10:00:00;00");
    (void)t.DeckBlocks();

    t.ds->pump().comPORT(1).SetPortOpen(false);
    p->btPlay_Click();
    t.Step(20);
    const std::string record =
        "the device server refused the command for VTR 3 on card 1 (no open port or network link serves it); the "
        "command was not carried out";
    EXPECT_NE(t.Log().find("Device link: " + record), std::string::npos) << t.Log();
    std::vector<std::string> warnings;
    for (int ms = 0; ms < 1000; ms += 10) {
        t.Step(10);
        if (p->lblWARNING.Visible()) warnings.push_back(p->lblWARNING.Caption());
    }
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back(), qvx::kTextCommandRefused);
    EXPECT_EQ(p->lblWARNING.ToolTipText(), record);
    t.Step(4000);
    for (int ms = 0; ms < 1000; ms += 10) {
        t.Step(10);
        if (p->lblWARNING.Visible()) EXPECT_NE(p->lblWARNING.Caption(), qvx::kTextCommandRefused);
    }
    EXPECT_EQ(p->lblWARNING.ToolTipText(), "");
    EXPECT_EQ(t.DeckBlocks(), Rows{});
}

}  // namespace
