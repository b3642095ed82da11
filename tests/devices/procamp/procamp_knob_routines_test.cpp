// The external controller's keys and wheel on a processing amplifier, against the processing-
// amplifier simulator: the front-panel message of every key function, the unit steps and choices
// on the panel, the wheel through the panel's knob (every other jog message), the key lock, and no
// operator's level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_link/device_frame.h"
#include "devices/procamp/procamp_knob_routines.h"
#include "tests/devices/knob_control_fixture.h"
#include "tests/devices/procamp/procamp_fixture.h"

namespace procamp_test {
namespace {

using qvx::frmPROC;
namespace pk = qvx::proc_knob;

struct KnobProc {
    explicit KnobProc(const std::string& ini = "") : s(ini), knob(*s.t.st) {
        player = dynamic_cast<qvx::ProcKnobPlayer*>(knob_test::Routines<qvx::ProcKnobRoutines>(*s.t.st));
        EXPECT_NE(player, nullptr);
    }
    void Run(int function, int unit = 1) { player->RunFunction(unit, function); }

    ProcStation s;
    knob_test::TestKnobControl knob;
    qvx::ProcKnobPlayer* player = nullptr;
};

TEST(ProcController, EveryKeyFunctionPressesTheUnitsFrontPanelKey) {
    KnobProc k;
    k.s.OpenPanel();
    k.s.Advance(50);
    for (int f = pk::kFirstKey; f <= pk::kLastKey; ++f) {
        SCOPED_TRACE(f);
        k.s.sim.ClearReceived();
        k.Run(f);
        k.s.Advance(20);
        ASSERT_EQ(k.s.FrontPanelMessages().size(), 1u);
        EXPECT_EQ(k.s.FrontPanelMessages()[0], knob_test::ControllerKeyMessage(f));
    }
    // The same bitmap as the panel's key it stands for (the panel numbers some keys otherwise).
    EXPECT_EQ(qvx::ProcPanelKeyOfFunction(14), 15);   // Black
    EXPECT_EQ(qvx::ProcKeyPayload(qvx::ProcPanelKeyOfFunction(19), qvx::KeyHold::Press),
              knob_test::ControllerKeyMessage(19));
    // Disabled, unknown and negative numbers send nothing.
    k.s.sim.ClearReceived();
    for (int f : {0, 39, -2}) k.Run(f);
    k.s.Advance(20);
    EXPECT_TRUE(k.s.FrontPanelMessages().empty());
    EXPECT_TRUE(k.s.t.BoxTexts().empty());
}

TEST(ProcController, KeysFindTheirFunctionsInTheProcessingAmplifierKeyTable) {
    KnobProc k;
    auto& keys = k.s.t.st->settings().searchKnob.SearchKnobProcKeys;
    keys.fill(0);
    keys[3] = 8;   // key 4: Take
    k.player->RunKey(1, 3);
    k.player->RunKey(1, 4);
    k.player->RunKey(1, 20);
    k.s.Advance(20);
    ASSERT_EQ(k.s.FrontPanelMessages().size(), 1u);
    EXPECT_EQ(k.s.FrontPanelMessages()[0], knob_test::ControllerKeyMessage(8));
}

TEST(ProcController, UnitStepsAndChoicesSwitchThePanelWithWraps) {
    KnobProc k;
    frmPROC& p = k.s.OpenPanel();
    ASSERT_EQ(p.Unit(), 1);
    struct Row { int function, want; };
    for (const Row r : {Row{pk::kNextUnit, 2}, Row{pk::kPreviousUnit, 1}, Row{pk::kPreviousUnit, 16},
                        Row{pk::kNextUnit, 1}, Row{pk::kFirstUnitChoice + 4, 5}, Row{pk::kLastUnitChoice, 16}}) {
        k.Run(r.function, p.Unit());
        EXPECT_EQ(p.Unit(), r.want) << r.function;
        EXPECT_EQ(k.s.t.st->views().Selection(qvx::ViewKindId::ProcPanel), r.want);
    }
    // With the panel closed there is no unit to switch.
    k.s.t.st->views().CloseView(qvx::ViewKindId::ProcPanel);
    k.s.Advance(10);
    k.Run(pk::kNextUnit, 16);
    k.Run(pk::kFirstUnitChoice, 16);
    EXPECT_EQ(k.s.procs->panel(), nullptr);
    EXPECT_FALSE(k.s.t.st->views().IsOpen(qvx::ViewKindId::ProcPanel));
}

TEST(ProcController, EveryOtherJogMessageTurnsThePanelsKnobWhoseTimerSendsOneStep) {
    KnobProc k;
    frmPROC& p = k.s.OpenPanel();
    k.s.Advance(50);
    k.s.sim.ClearReceived();
    // From 0 (after a press on the knob) clockwise shows picture 1.
    ASSERT_EQ(p.ProcKnobLastStep, 0);
    for (int i = 0; i < 6; ++i) {
        k.player->RunWheel(1, true, i % 2 == 0 ? 3 : 1);
        k.s.Advance(30);
    }
    EXPECT_EQ(p.KnobPicture(), 3);
    EXPECT_EQ(p.ProcKnobLastStep, 3);
    std::vector<std::string> want(3, qvx::FrontPanelKnobPayload(1));
    EXPECT_EQ(k.s.FrontPanelMessages(), want);
    // Anticlockwise: 3 2 1 20.
    k.s.sim.ClearReceived();
    for (int i = 0; i < 6; ++i) {
        k.player->RunWheel(1, true, -1);
        k.s.Advance(30);
    }
    EXPECT_EQ(p.KnobPicture(), 20);
    EXPECT_EQ(k.s.FrontPanelMessages(), std::vector<std::string>(3, qvx::FrontPanelKnobPayload(-1)));
    // Turns within one 25 ms period give one step.
    k.s.sim.ClearReceived();
    for (int i = 0; i < 4; ++i) k.player->RunWheel(1, true, 1);
    EXPECT_EQ(p.KnobPicture(), 2);
    k.s.Advance(30);
    EXPECT_EQ(k.s.FrontPanelMessages().size(), 1u);
    // The shuttle ring does nothing; nor does the wheel on a hidden panel, which does not count
    // towards the alternation.
    k.s.sim.ClearReceived();
    k.player->RunWheel(1, false, 5);
    p.Hide();
    k.player->RunWheel(1, true, 1);
    p.Show();
    EXPECT_FALSE(k.knob.state.ProcWheelSkip);
    k.player->RunWheel(1, true, 1);
    EXPECT_EQ(p.KnobPicture(), 3);
    EXPECT_TRUE(k.knob.state.ProcWheelSkip);
}

TEST(ProcController, AKeyLockedUnitIgnoresKeysUnitChoicesAndTheWheel) {
    KnobProc k("PROC_Key_Lock=1\r\n");
    frmPROC& p = k.s.OpenPanel();
    k.s.Advance(50);
    k.s.sim.ClearReceived();
    for (int f = 1; f <= pk::kLastUnitChoice; ++f) k.Run(f);
    for (int i = 0; i < 4; ++i) k.player->RunWheel(1, true, 1);
    k.s.Advance(100);
    EXPECT_TRUE(k.s.FrontPanelMessages().empty());
    EXPECT_EQ(p.Unit(), 1);
    EXPECT_EQ(p.KnobPicture(), 1);
    EXPECT_FALSE(k.knob.state.ProcWheelSkip);
}

// The controller stands in for the unit's front panel: nobody needs to be logged on.
TEST(ProcController, KeysAndTheWheelWorkTheUnitWithNobodyLoggedOn) {
    KnobProc k;
    frmPROC& p = k.s.OpenPanel();
    k.s.Advance(50);
    k.s.sim.ClearReceived();
    k.s.t.st->users().SetCurrentUserIndex(0);
    k.Run(8);
    k.s.Advance(20);
    EXPECT_EQ(k.s.FrontPanelMessages(), std::vector<std::string>{knob_test::ControllerKeyMessage(8)});
    k.s.sim.ClearReceived();
    k.player->RunWheel(1, true, 1);
    k.s.Advance(50);
    EXPECT_EQ(k.s.FrontPanelMessages(), std::vector<std::string>{qvx::FrontPanelKnobPayload(1)});
    EXPECT_TRUE(k.s.t.BoxTexts().empty());
    k.Run(pk::kNextUnit);
    EXPECT_EQ(p.Unit(), 2);
}

// From the controller itself (its simulator on a pseudo-terminal), with nobody logged on: a key
// presses the unit's front-panel key and the wheel turns its knob.
TEST(ProcController, TheControllersKeyAndWheelWorkTheUnitWithNobodyLoggedOn) {
    ProcStation s("", true);
    ASSERT_TRUE(s.pad && s.pad->Ok());
    frmPROC& p = s.OpenPanel();
    p.UserActivated();
    qvx::SearchKnobControl* control = s.t.st->roles().Find<qvx::SearchKnobControl>();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(s.SettleUntil([&] { return control->Controller().DeviceKind == qvx::kActiveDeviceProcAmp; }));
    s.t.st->users().SetCurrentUserIndex(0);
    s.t.st->settings().searchKnob.SearchKnobProcKeys[2] = 8;
    s.sim.ClearReceived();
    s.pad->PressKey(3);
    EXPECT_TRUE(s.SettleUntil([&] { return !s.FrontPanelMessages().empty(); }));
    EXPECT_EQ(s.FrontPanelMessages(), std::vector<std::string>{knob_test::ControllerKeyMessage(8)});
    s.sim.ClearReceived();
    s.pad->Jog(3);
    EXPECT_TRUE(s.SettleUntil([&] { return !s.FrontPanelMessages().empty(); }));
    EXPECT_EQ(s.FrontPanelMessages(), std::vector<std::string>{qvx::FrontPanelKnobPayload(1)});
    EXPECT_TRUE(s.t.BoxTexts().empty());
}

}  // namespace
}  // namespace procamp_test
