// The Route pill end to end on the manual clock: the take from the view's deck's source to the
// recording channel's destination reaches the serial router simulator through the device server
// (brindle, in this process), built from the label editor's lists; a partner on another router is
// refused with "Router Error"; No sends nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device_server/router_protocols.h"
#include "device_server/router_take_builders.h"
#include "digitize/digitizing.h"
#include "digitize/digitizing_view.h"
#include "tests/devices/router_lists_fixture.h"
#include "tests/station/test_station.h"
#include "tests/support/brindle_rig.h"
#include "tools/router_sim.h"

namespace {

using platform::MsgAnswer;

struct RouteRig {
    RouteRig() {
        EXPECT_TRUE(router.Ok());
        ds.Start(t.loop, {{1, qvx_test::kBrindleRouter, brindle::kProtocolSony, router.DevicePath()}});
        Quiesce();
        EXPECT_TRUE(router_test::WriteListsAndIcons(t.home.path(), router_test::StandardLists()));
        t.extra_ini = "[RTR 2]\r\nRTR_Label=Master\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=127.0.0.1\r\nRTR_Port=" +
                      std::to_string(ds.Port()) + "\r\nRTR_Number=1\r\n"
                      "[VTR 1]\r\nVTR_Label=Deck 1\r\nVTR_Source_Router=2\r\nVTR_Source_Input=3\r\n"
                      "[SV 1]\r\nSV_Label=SV-1\r\nSV_Destination_Router=2\r\nSV_Destination_Output=4\r\n"
                      "SV_Protect_Server=2\r\nSV_Protect_Record=1\r\n"
                      "[SV 2]\r\nSV_Label=SV-2\r\nSV_Destination_Router=1\r\nSV_Destination_Output=1\r\n";
        t.Create();
        t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        dig = &t.st->AddSubsystem(std::make_unique<qvx::Digitizing>());
        t.st->Start();
        t.LoginAsAdmin();
        Step(100);
    }
    ~RouteRig() {
        t.st.reset();
        ds.reset();
    }
    void Step(int ms) {
        for (int i = 0; i < ms; ++i) {
            t.Advance(1);
            Quiesce();
        }
    }
    void Quiesce() {
        if (!ds.Quiesce(t.loop, {{1, &router.line()}})) ADD_FAILURE() << "the router's serial line did not settle";
    }

    station_test::TestStation t;
    qvx::RouterSim router{t.loop};
    qvx_test::BrindleServer ds{"digitize_route"};
    qvx::Digitizing* dig = nullptr;
};

TEST(DigitizeRoute, TheTakeReachesTheRouterAndAPartnerOnAnotherRouterIsRefused) {
    RouteRig r;
    const int slot = r.t.st->views().OpenNewView(qvx::ViewKindId::DigitizingView);
    ASSERT_EQ(slot, 1);
    r.Step(5);
    qvx::frmVTRDIG* w = r.dig->View(1);
    ASSERT_NE(w, nullptr);
    r.t.services.QueueAnswer(MsgAnswer::Yes);   // route Deck 1 to SV-1
    r.t.services.QueueAnswer(MsgAnswer::Yes);   // and to the partner SV-2
    r.t.services.QueueAnswer(MsgAnswer::OK);    // which is on router 1: refused
    w->Pill_Click(0);
    r.Step(260);
    const auto boxes = r.t.BoxTexts();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Would you like to send a command to the router to route Deck 1 to SV-1?");
    EXPECT_EQ(boxes[1], "Would you like to send a command to the router to route Deck 1 to SV-2 (Protect Server)?");
    EXPECT_EQ(boxes[2],
              "A router command cannot be sent because the source and destination are not on the same router.  Please "
              "check your configurations.");
    EXPECT_EQ(r.t.services.Boxes()[2].box.title, "Router Error");
    // Levels 1 and 3 of VTR1 (input 7) to REC 2 (output 200).
    const std::string wire = brindle::BuildSonyRouterTake("C 1010000000070200VTR1    REC 2   ");
    ASSERT_FALSE(wire.empty());
    for (int i = 0; i < 300 && r.router.Received().size() < wire.size(); ++i) r.Step(1);
    EXPECT_EQ(r.router.Received(), wire);

    // No to both questions: nothing more goes.
    r.t.services.ClearBoxes();
    r.t.services.QueueAnswer(MsgAnswer::No);
    r.t.services.QueueAnswer(MsgAnswer::No);
    w->Pill_Click(0);
    r.Step(300);
    EXPECT_EQ(r.t.BoxTexts().size(), 2u);
    EXPECT_EQ(r.router.Received(), wire);
}

// With no label-list entry for the deck's source or the channel's output, Yes sends nothing and
// the operator is told so: the run would record whatever the router carried.
TEST(DigitizeRoute, NoListEntryForTheSourceOrTheOutputIsToldAndSendsNothing) {
    struct Row {
        const char* name;
        int input, output;
        const char* told;
    };
    const Row rows[] = {
        {"no such output record", 3, 99,
         "A router command cannot be sent because the label lists of router 2 have no entry for the source of Deck 1 "
         "(input 3) or the output to SV-1 (output 99).  Please check your configurations."},
        {"no such source record", 1200, 4,
         "A router command cannot be sent because the label lists of router 2 have no entry for the source of Deck 1 "
         "(input 1200) or the output to SV-1 (output 4).  Please check your configurations."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RouteRig r;
        r.t.st->settings().channels.ChannelDestinationOutput[1] = static_cast<int16_t>(row.output);
        r.t.st->settings().vtrs.VTRSourceInput[1] = static_cast<int16_t>(row.input);
        r.t.st->views().OpenNewView(qvx::ViewKindId::DigitizingView);
        r.Step(5);
        qvx::frmVTRDIG* w = r.dig->View(1);
        ASSERT_NE(w, nullptr);
        r.t.services.QueueAnswer(MsgAnswer::Yes);   // route Deck 1 to SV-1
        r.t.services.QueueAnswer(MsgAnswer::OK);    // told it cannot be
        r.t.services.QueueAnswer(MsgAnswer::No);    // not to the partner
        w->lblVTRPill(0).Click();
        r.Step(300);
        const auto boxes = r.t.BoxTexts();
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[1], row.told);
        EXPECT_EQ(r.t.services.Boxes()[1].box.title, "Router Error");
        EXPECT_EQ(boxes[2], "Would you like to send a command to the router to route Deck 1 to SV-2 (Protect Server)?");
        EXPECT_EQ(r.router.Received(), "");
    }
}

}  // namespace
