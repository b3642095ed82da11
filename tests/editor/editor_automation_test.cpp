// End to end on the manual clock: an event made in the editor and stored with Add Event runs
// through the scheduler. Its server slot records on the video-server simulator, its tape-deck slot
// records and stops the tape-deck simulator through the device server (brindle, in this process,
// on a pseudo-terminal), its router slot takes the router simulator on a second pseudo-terminal,
// and its processing-amplifier slot sends the settings the editor holds to the
// processing-amplifier simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "automation/automation.h"
#include "automation/executors.h"
#include "automation/problem_window.h"
#include "core/device_link_protocol.h"
#include "device_server/router_protocols.h"
#include "device_server/router_take_builders.h"
#include "devices/device_link_subsystem.h"
#include "devices/procamp/procamp_protocol.h"
#include "devices/procamp/procamp_subsystem.h"
#include "editor/event_editor.h"
#include "editor/event_editor_window.h"
#include "eventbase/eventbase_store.h"
#include "router_labels/router_label_lists.h"
#include "server_link/server_link.h"
#include "station/router_lists.h"
#include "tests/station/test_station.h"
#include "tests/support/brindle_rig.h"
#include "tests/support/byte_text.h"
#include "tests/support/unit_address.h"
#include "tools/procamp_sim.h"
#include "tools/router_sim.h"
#include "tools/tape_deck_sim.h"
#include "tools/video_server_sim.h"

namespace {

using qvx::frmAddEvent;
using qvx_test::Bytes;
using qvx_test::Hex;

double Seconds(int h, int m, int s) { return h * 3600.0 + m * 60.0 + s; }

// A station (PAL) on Wednesday 7 January 2026 with the store, the automation, the processing
// amplifiers, the device link and the editor, added in the running program's order: channel 1 on
// the video-server simulator, deck 3 and router 2 on the device server, processing amplifier 1
// on its simulator at an address of its own.
struct EndToEnd : station_test::TestStation {
    qvx::VideoServerSim sim{loop};
    qvx::ProcAmpSim proc_sim{loop};
    std::string proc_address;
    qvx::RouterSim router{loop};
    qvx::TapeDeckSim deck{loop};
    qvx_test::BrindleServer ds{"editor_end_to_end"};
    qvx::EventBaseStore* store = nullptr;
    qvx::Automation* automation = nullptr;
    qvx::EventEditor* editor = nullptr;

    EndToEnd() {
        clock.SetLocal({2026, 1, 7, 7, 59, 30, 0, 3});
        sim.AddChannel({1, "127.0.0.1", 0, 1, 1});
        proc_address = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return proc_sim.Listen(a, 4750).ok(); });
        EXPECT_NE(proc_address, "");
        EXPECT_TRUE(router.Ok());
        EXPECT_TRUE(deck.Ok());
        deck.InsertTape();
        ds.Start(loop, {{1, qvx_test::kBrindleRouter, brindle::kProtocolSony, router.DevicePath()},
                        {2, qvx_test::kBrindleDeck, 1, deck.DevicePath()}});
        Quiesce();
        const std::string port = std::to_string(ds.Port());
        extra_ini = "[General_Settings]\r\nVideo_Standard=PAL\r\nEject_Start=0\r\n"
                    "[SV 1]\r\nSV_Label=SV-1\r\nSV_Domain=1\r\nSV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" +
                    std::to_string(sim.Port(1)) + "\r\nSV_Channel=1\r\n" +
                    "[VTR 3]\r\nVTR_Label=Deck 3\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Port=" + port +
                    "\r\nVTR_Number=1\r\n" +
                    "[RTR 2]\r\nRTR_Label=Master\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=127.0.0.1\r\nRTR_Port=" + port +
                    "\r\nRTR_Number=1\r\n" +
                    "[PROC 1]\r\nPROC_Label=Ingest 1\r\nPROC_IP_Address=" + proc_address + "\r\nPROC_Port=4750\r\n";
        Create();
        st->AddSubsystem(std::make_unique<qvx::ProcAmps>());
        store = &st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        automation = &st->AddSubsystem(std::make_unique<qvx::Automation>());
        st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        editor = &st->AddSubsystem(std::make_unique<qvx::EventEditor>());
        st->Start();
        st->link().SendChannelCommand(1, Bytes({0xC0, 0xC3}), 0, false);
        Step(3000);
        for (int waited = 0; st->splash() != nullptr && waited < 60000; waited += 100) Step(100);
        LoginAsAdmin();
        Step(200);
        // Router 2's lists (the start-up read the station's own, none): source 3 is camera 1 on input 5, every level; destination 4 the
        // ingest deck on output 12.
        qvx::RouterLabelTables& lists = st->router_lists().tables();
        qvx::RouterInputRecord* in = lists.Input(2, 3);
        in->Show = true;
        in->Label = "CAM 1";
        in->Description = "Studio camera";
        in->Number = 5;
        in->Level.fill(true);
        qvx::RouterOutputRecord* out = lists.Output(2, 4);
        out->Show = true;
        out->Label = "VTR 1";
        out->Description = "Ingest deck";
        out->Number = 12;
    }
    ~EndToEnd() {
        st.reset();
        ds.reset();
    }

    // Time moves a millisecond at a time and both serial lines settle after each, as real lines do.
    void Step(int ms) {
        for (int i = 0; i < ms; ++i) {
            Advance(1);
            Quiesce();
        }
    }
    double Now() const { return store->NowSeconds(); }
    void StepTo(double seconds) {
        if (seconds > Now()) Step(static_cast<int>(std::llround((seconds - Now()) * 1000.0)));
    }
    void Quiesce() {
        if (!ds.Quiesce(loop, {{1, &router.line()}, {2, &deck.line()}})) ADD_FAILURE() << "a serial line did not settle";
    }
    template <class C>
    C& On(C& control) {
        std::vector<std::pair<platform::TabStrip*, int>> pages;
        for (platform::Control* c = &control; c->Container(); c = c->Container())
            if (c->Container()->Kind() == platform::ControlKind::TabStrip)
                pages.emplace_back(static_cast<platform::TabStrip*>(c->Container()), c->ContainerTab());
        for (auto it = pages.rbegin(); it != pages.rend(); ++it) it->first->UserSelectTab(it->second);
        return control;
    }
    template <class Box>
    void Type(Box& box, const std::string& digits) {
        On(box).SetFocus();
        box.SetSelStart(0);
        box.UserTyped(digits);
    }
    std::vector<std::string> DeckBlocks() {
        std::vector<std::string> rows;
        for (const std::string& b : deck.ReceivedBlocks()) {
            if (b == std::string(qvx::kStatusSensePoll) || b == std::string(qvx::kTimeSenseRequest)) continue;
            rows.push_back(Hex(b));
        }
        deck.ClearRecords();
        return rows;
    }
};

TEST(EditorEndToEnd, AnEventMadeInTheEditorRecordsRollsTheDeckTakesTheRouterAndSetsTheProcAmp) {
    EndToEnd t;
    ASSERT_LT(t.Now(), Seconds(7, 59, 58)) << "the station must be up before the event";
    constexpr int k20s = 1;   // the duration presets at 25 frames: "00:00:20;00" first

    t.w().menuEBAdd.Click();
    frmAddEvent& w = *t.editor->Window();
    w.txtDESC.SetText("Morning feed");

    t.On(w.cmdSVENABLE(1)).Click();
    t.Type(w.txtSVSTTIME(1), "08");
    t.On(w.cmbSVDUR(1)).UserSelect(k20s);
    w.txtID(1).SetText("FEED");

    t.On(w.cmdVTRENABLE(1)).Click();
    t.On(w.cmbVTR(1)).UserSelect(2);         // deck 3
    t.On(w.cmbVTRENDCMD(1)).UserSelect(2);   // Stop
    t.Type(w.txtVTRSTTIME(1), "08");
    t.On(w.cmbVTRDUR(1)).UserSelect(k20s);

    t.On(w.cmdRTRENABLE(1)).Click();
    t.On(w.cmbRTR(1)).UserSelect(1);         // router 2
    t.Type(w.txtRTRSTTIME(1), "08");
    t.On(w.cmbRTRDUR(1)).UserSelect(k20s);

    t.On(w.cmdPROCENABLE(1)).Click();
    t.Type(w.txtPROCSTTIME(1), "08");
    t.On(w.cmbPROCDUR(1)).UserSelect(k20s);
    w.chkProcDef(1).SetValue(0);              // the settings below, not the unit's defaults
    w.EventProcSettings[1] = {1, 100, 128, 140, 128, 0, 0, 0, 1, 2, 128, 128, 128, 128, 0, 0, 0, 0, 0};

    t.On(w.cmdOK(1)).Click();
    ASSERT_TRUE(t.services.Boxes().empty()) << t.services.LastBox()->text;
    ASSERT_EQ(t.store->table().UBound(), 1);
    const qvx::EventRecord& e = *t.store->table().Event(1);
    EXPECT_EQ(e.router[0].Source, 5);
    EXPECT_EQ(e.router[0].Destination, 12);

    t.StepTo(Seconds(7, 59, 59) + 0.9);
    EXPECT_TRUE(t.router.Received().empty());
    EXPECT_EQ(t.DeckBlocks(), std::vector<std::string>{});

    t.StepTo(Seconds(8, 0, 11));
    EXPECT_EQ(t.store->table().Event(1)->overall.Status, qvx::kStatusStarted);
    EXPECT_EQ(t.sim.Channel(1)->transport(), qvx::SimCodec::Transport::Recording);
    EXPECT_EQ(t.deck.transport(), qvx::TapeDeckSim::Transport::Recording);
    const std::string on_line = brindle::BuildSonyRouterTake("C 1111111100050012CAM 1   VTR 1   ");
    ASSERT_FALSE(on_line.empty());
    EXPECT_EQ(t.router.Received(), on_line + on_line);   // the take, and again a second later
    EXPECT_EQ(t.proc_sim.Setting(qvx::proc::kLuma), 100);
    EXPECT_EQ(t.proc_sim.Setting(qvx::proc::kChroma), 140);

    t.StepTo(Seconds(8, 0, 26));
    EXPECT_EQ(t.deck.transport(), qvx::TapeDeckSim::Transport::Stopped);
    EXPECT_NE(t.sim.Channel(1)->transport(), qvx::SimCodec::Transport::Recording);
    EXPECT_EQ(t.store->table().Event(1)->overall.Status, qvx::kStatusEnded);
    EXPECT_TRUE(t.automation->ProblemWindows().empty());
    for (auto k : {qvx::ExecutorKind::Server, qvx::ExecutorKind::Router, qvx::ExecutorKind::Vtr, qvx::ExecutorKind::Proc})
        EXPECT_EQ(t.automation->executors().Running(k), 0);
}

// A scheduled processing-amplifier action writes the unit while the editor holds settings it
// downloaded from that unit: the unit's answers to the action's writes stay out of the editor's
// slot, which keeps what its own reads brought.
TEST(EditorEndToEnd, AScheduledProcActionsAnswersStayOutOfTheEditorsDownloadedSlot) {
    EndToEnd t;
    constexpr int k20s = 1;
    t.w().menuEBAdd.Click();
    frmAddEvent& w = *t.editor->Window();
    w.txtDESC.SetText("Luma up");
    t.On(w.cmdPROCENABLE(1)).Click();
    t.Type(w.txtPROCSTTIME(1), "08");
    t.On(w.cmbPROCDUR(1)).UserSelect(k20s);
    w.chkProcDef(1).SetValue(0);
    w.EventProcSettings[1] = {1, 200, 128, 140, 128, 0, 0, 0, 1, 2, 128, 128, 128, 128, 0, 0, 0, 0, 0};
    t.On(w.cmdOK(1)).Click();
    ASSERT_TRUE(t.services.Boxes().empty()) << t.services.LastBox()->text;
    ASSERT_EQ(t.store->table().UBound(), 1);

    // A new event in the editor, its proc slot filled from the unit as it stands.
    t.Step(200);
    t.w().menuEBAdd.Click();
    frmAddEvent& e = *t.editor->Window();
    t.proc_sim.SetSetting(qvx::proc::kLuma, 128);
    t.On(e.cmdPROCENABLE(1)).Click();
    // Settings, not the unit's defaults: the slot reads the unit.
    t.On(e.chkProcSB(1)).UserMouseClickRelease(platform::kLeftButton, 0, 10, 10);
    t.Step(3000);
    ASSERT_EQ(e.EventProcSettings[1][1], 128);
    ASSERT_LT(t.Now(), Seconds(8, 0, 0));
    const qvx::EventProcRow downloaded = e.EventProcSettings[1];

    t.StepTo(Seconds(8, 0, 5));
    EXPECT_EQ(t.proc_sim.Setting(qvx::proc::kLuma), 200) << "the action wrote the unit";
    EXPECT_EQ(e.EventProcSettings[1][1], 128) << "the editor's slot holds what its own download read";
    EXPECT_EQ(e.EventProcSettings[1], downloaded);
    bool action_tags = false;
    for (const qvx::ProcAmpReceived& r : t.proc_sim.Received()) {
        EXPECT_NE(r.tag, 2) << "no other conversation's tag";
        action_tags = action_tags || r.tag == qvx::ActionProcTag(1);
    }
    EXPECT_TRUE(action_tags);
}

}  // namespace
