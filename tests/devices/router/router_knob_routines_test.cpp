// The external controller's keys and wheel on a router, and on a tape deck, against the device
// server (brindle, in this process) with the serial router and tape-deck simulators: the keys
// work the router take panel as the operator does (showing it first when it is hidden or closed),
// the wheel steps the list a key chose last, Take is the panel's with its level-1 check; a deck
// key's block reaches the deck on its serial line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/deck/vtr_knob_routines.h"
#include "devices/deck/vtr_panel.h"
#include "devices/deck/vtr_panels.h"
#include "devices/router/router_knob_routines.h"
#include "devices/router/router_take_panel.h"
#include "station/view_windows.h"
#include "tests/devices/knob_control_fixture.h"
#include "tests/devices/router_deck_rig.h"

using namespace router_test;
using qvx::frmRTR;
namespace rk = qvx::router_knob;

namespace {

constexpr const char* kNotConfigured = "This router has not been configured.  Please contact your administrator.";

struct KnobRouter {
    explicit KnobRouter(bool log_on = true, bool with_deck = false) {
        r.Start(StandardLists(), with_deck);
        if (log_on) r.LogOn();
        knob = std::make_unique<knob_test::TestKnobControl>(*r.t.st);
        player = dynamic_cast<qvx::RouterKnobPlayer*>(knob_test::Routines<qvx::RouterKnobRoutines>(*r.t.st));
        EXPECT_NE(player, nullptr);
    }
    frmRTR* Panel() const { return dynamic_cast<frmRTR*>(r.t.st->views().Window(qvx::ViewKindId::RouterView)); }
    bool Shown() const {
        frmRTR* p = Panel();
        return r.t.st->views().IsOpen(qvx::ViewKindId::RouterView) && p && p->Visible();
    }
    void Run(int function) { player->RunFunction(function); }

    RouterDeckRig r;
    std::unique_ptr<knob_test::TestKnobControl> knob;
    qvx::RouterKnobPlayer* player = nullptr;
};

}  // namespace

TEST(RouterController, AKeyShowsAClosedOrHiddenPanelBeforeItWorksOnIt) {
    KnobRouter k;
    ASSERT_FALSE(k.Shown());
    k.Run(rk::kFirstRouterChoice + 1);   // router 2
    ASSERT_TRUE(k.Shown());
    frmRTR* p = k.Panel();
    EXPECT_EQ(p->Router(), 2);
    EXPECT_EQ(p->imgcmbSRC.ListCount(), 4);
    // Hidden behind the operator's back: shown again by the next key.
    p->Hide();
    ASSERT_FALSE(k.Shown());
    k.Run(rk::kNextSource);
    EXPECT_TRUE(k.Shown());
    EXPECT_EQ(p->imgcmbSRC.ListIndex(), 1);
    // Disabled and unknown functions do nothing, not even show the panel.
    p->Hide();
    for (int f : {0, -1, 16}) k.Run(f);
    EXPECT_FALSE(k.Shown());
    EXPECT_TRUE(k.r.t.BoxTexts().empty());
}

TEST(RouterController, KeysStepAndChooseTheRoutersSourcesAndDestinationsWithWraps) {
    KnobRouter k;
    k.Run(rk::kFirstRouterChoice + 1);
    frmRTR* p = k.Panel();
    ASSERT_NE(p, nullptr);
    struct Row { int function, source, destination, target; };
    const Row rows[] = {
        {rk::kNextSource, 1, 0, rk::kTargetSource},
        {rk::kNextSource, 2, 0, rk::kTargetSource},
        {rk::kNextSource, 3, 0, rk::kTargetSource},
        {rk::kNextSource, 0, 0, rk::kTargetSource},         // the last wraps to the first
        {rk::kPreviousSource, 3, 0, rk::kTargetSource},     // and back
        {rk::kPreviousDestination, 3, 2, rk::kTargetDestination},
        {rk::kNextDestination, 3, 0, rk::kTargetDestination},
        {rk::kNextDestination, 3, 1, rk::kTargetDestination},
    };
    for (const Row& r : rows) {
        k.Run(r.function);
        EXPECT_EQ(p->imgcmbSRC.ListIndex(), r.source) << r.function;
        EXPECT_EQ(p->imgcmbDES.ListIndex(), r.destination) << r.function;
        EXPECT_EQ(k.player->Target(), r.target);
    }
    // The source's levels follow the step (VTR1: levels 1 and 3).
    k.Run(rk::kPreviousSource);
    k.Run(rk::kPreviousSource);
    ASSERT_EQ(p->imgcmbSRC.ListIndex(), 1);
    EXPECT_EQ(p->shLEVEL(1).FillColor(), platform::Rgb(40, 220, 70));
    EXPECT_NE(p->shLEVEL(2).FillColor(), platform::Rgb(40, 220, 70));
    // Routers: 2 to 1 back, 1 to 2 on; a router without destinations is refused by the panel,
    // which chooses router 1; 1 back wraps to the 8th, unconfigured too.
    k.Run(rk::kPreviousRouter);
    EXPECT_EQ(p->Router(), 1);
    EXPECT_EQ(k.player->Target(), rk::kTargetRouter);
    k.Run(rk::kNextRouter);
    EXPECT_EQ(p->Router(), 2);
    k.r.t.services.QueueAnswer(platform::MsgAnswer::OK);
    k.Run(rk::kNextRouter);
    EXPECT_EQ(p->Router(), 1);
    k.r.t.services.QueueAnswer(platform::MsgAnswer::OK);
    k.Run(rk::kPreviousRouter);
    EXPECT_EQ(p->Router(), 1);
    EXPECT_EQ(k.r.t.BoxTexts(), (std::vector<std::string>{kNotConfigured, kNotConfigured}));
    // Router 1 has one source: it stays on it.
    k.Run(rk::kNextSource);
    k.Run(rk::kPreviousSource);
    EXPECT_EQ(p->imgcmbSRC.ListIndex(), 0);
    // Nothing went to the router.
    k.r.Step(50);
    EXPECT_EQ(k.r.router.Received(), "");
}

TEST(RouterController, TheWheelStepsTheListAKeyChoseOnlyWhileThePanelIsShown) {
    KnobRouter k;
    k.Run(rk::kFirstRouterChoice + 1);
    frmRTR* p = k.Panel();
    ASSERT_NE(p, nullptr);
    k.Run(rk::kNextDestination);   // destination 2, the wheel's list from now on
    k.player->RunWheel(2, true, 40);
    EXPECT_EQ(p->imgcmbDES.ListIndex(), 2);   // any size of clockwise count: one place
    k.player->RunWheel(2, true, 0);
    EXPECT_EQ(p->imgcmbDES.ListIndex(), 0);
    k.player->RunWheel(2, true, -7);
    EXPECT_EQ(p->imgcmbDES.ListIndex(), 2);
    k.player->RunWheel(2, false, 5);   // the shuttle ring does nothing here
    EXPECT_EQ(p->imgcmbDES.ListIndex(), 2);
    EXPECT_EQ(p->imgcmbSRC.ListIndex(), 0);
    // The router list by the wheel.
    k.Run(rk::kFirstRouterChoice);   // router 1
    k.player->RunWheel(1, true, 1);
    EXPECT_EQ(p->Router(), 2);
    // Hidden: the wheel does nothing and shows nothing.
    p->Hide();
    k.player->RunWheel(2, true, 1);
    EXPECT_FALSE(k.Shown());
    EXPECT_EQ(p->Router(), 2);
}

TEST(RouterController, TakeIsThePanelsTakeAndDoneItReachesTheRouterAndClosesThePanel) {
    KnobRouter k;
    k.Run(rk::kFirstRouterChoice + 1);
    k.Run(rk::kNextSource);        // VTR1
    k.Run(rk::kNextDestination);   // TX
    k.Run(rk::kTake);
    k.r.t.Advance(5);
    const std::string wire = brindle::BuildSonyRouterTake("C 1010000000070003VTR1    TX      ");
    ASSERT_FALSE(wire.empty());
    ASSERT_TRUE(k.r.RouterReceives(wire.size()));
    EXPECT_EQ(k.r.router.Received(), wire);
    EXPECT_FALSE(k.r.t.st->views().IsOpen(qvx::ViewKindId::RouterView));
    EXPECT_EQ(k.r.LogLines("Router Take.").size(), 1u);
    EXPECT_EQ(k.r.dl->last_take().router, 2);
    EXPECT_EQ(k.player->Target(), rk::kTargetDestination);   // outlives the panel

    // The next Take with the panel closed only shows the panel with the last take: nothing goes
    // out blind. The press after it takes.
    k.Run(rk::kTake);
    EXPECT_TRUE(k.Shown());
    k.r.t.Advance(50);
    EXPECT_EQ(k.r.LogLines("Router Take.").size(), 1u);
    EXPECT_EQ(k.r.router.Received(), wire);
    // Hidden behind the operator's back: the same.
    k.Panel()->Hide();
    k.Run(rk::kTake);
    EXPECT_TRUE(k.Shown());
    EXPECT_EQ(k.r.LogLines("Router Take.").size(), 1u);
    k.Run(rk::kTake);
    k.r.t.Advance(5);   // logged once its device server has taken it
    EXPECT_EQ(k.r.LogLines("Router Take.").size(), 2u);
    ASSERT_TRUE(k.r.RouterReceives(2 * wire.size()));
    EXPECT_EQ(k.r.router.Received(), wire + wire);
    EXPECT_FALSE(k.r.t.st->views().IsOpen(qvx::ViewKindId::RouterView));
    // Reopened by a key: the wheel steps the destination again.
    k.Run(rk::kNextDestination);
    EXPECT_EQ(k.Panel()->imgcmbDES.ListIndex(), 2);
}

TEST(RouterController, TakeWithoutTheOperatorsLevelShowsTheRefusalAndSendsNothing) {
    KnobRouter k(/*log_on=*/false);
    k.Run(rk::kFirstRouterChoice + 1);
    k.r.t.services.QueueAnswer(platform::MsgAnswer::OK);
    k.Run(rk::kTake);
    k.r.Step(50);
    EXPECT_EQ(k.r.t.services.Boxes().size(), 1u);
    EXPECT_EQ(k.r.router.Received(), "");
    EXPECT_EQ(k.r.dl->link().LastSent(1), "");
    EXPECT_TRUE(k.Shown());   // the panel stays open
}

TEST(RouterController, ARouterKeyLockRefusesTheTakeWithThePanelsWarning) {
    KnobRouter k;
    k.r.t.st->settings().routers.RTRKeyLock[2] = true;
    k.Run(rk::kFirstRouterChoice + 1);
    k.r.t.services.QueueAnswer(platform::MsgAnswer::OK);
    k.Run(rk::kTake);
    k.r.Step(50);
    EXPECT_EQ(k.r.t.BoxTexts(), std::vector<std::string>{qvx::kRouterKeyLockText});
    EXPECT_EQ(k.r.router.Received(), "");
}

TEST(RouterController, AControllerKeyPlaysTheDeckOnItsSerialLineThroughTheDeviceServer) {
    KnobRouter k(/*log_on=*/true, /*with_deck=*/true);
    const int view = k.r.t.st->views().OpenNewView(qvx::ViewKindId::VtrView);
    ASSERT_EQ(view, 1);
    k.r.Step(5);
    qvx::frmVTR* p = k.r.dl->vtr_panels().Panel(view);
    ASSERT_NE(p, nullptr);
    p->cmbCH.UserSelect(RouterDeckRig::kDeck - 1);
    k.r.Step(400);
    auto* deck = dynamic_cast<qvx::VtrKnobPlayer*>(knob_test::Routines<qvx::VtrKnobRoutines>(*k.r.t.st));
    ASSERT_NE(deck, nullptr);
    deck->RunFunction(RouterDeckRig::kDeck, qvx::vtr_knob::kPlay);
    k.r.Step(600);
    EXPECT_EQ(k.r.deck->transport(), qvx::TapeDeckSim::Transport::Playing);
    // Jog on the wheel: the panel's timer sends the jog block, then stills the deck.
    k.knob->state.JogPosition = 12;
    deck->RunWheel(RouterDeckRig::kDeck, true, 2);
    k.r.Step(200);
    EXPECT_EQ(k.r.deck->transport(), qvx::TapeDeckSim::Transport::Jog);
    EXPECT_EQ(p->KnobPicture(), 3);
    k.r.Step(200);   // no further jog count: the timer stills the deck and stops
    EXPECT_EQ(p->KnobPicture(), 1);
    deck->RunFunction(RouterDeckRig::kDeck, qvx::vtr_knob::kStop);
    k.r.Step(600);
    EXPECT_EQ(k.r.deck->transport(), qvx::TapeDeckSim::Transport::Stopped);
}
