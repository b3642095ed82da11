// The external controller's keys and wheel on a converter, against the converter simulator: the
// processing-amplifier key page's messages reach the unit, the unit steps and choices switch the
// converter panel, the wheel turns the panel's knob every other jog message (one alternation with
// the processing amplifiers), the key lock, and no operator's level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/converter/converter_knob_routines.h"
#include "device_link/device_frame.h"
#include "tests/devices/converter/converter_fixture.h"
#include "tests/devices/knob_control_fixture.h"

namespace converter_test {
namespace {

using qvx::frmKV2;
namespace ck = qvx::kv2_knob;

// Sends key functions and jog messages straight to the converter's controller routines and checks
// both ends they act on: the front-panel messages the simulator records, and the unit and knob
// picture of the panel window. The struct joins a whole station, a test knob control and the
// player that runs the functions. A message reaches the simulator only as the manual clock moves,
// so the tests act first and then advance the clock until something arrives. The wheel's skip flag
// lives in the knob state, so earlier wheel messages decide whether a later one turns the knob.
struct KnobKv2 {
    explicit KnobKv2(const std::string& ini = "") : s(ini), knob(*s.t.st) {
        player = dynamic_cast<qvx::Kv2KnobPlayer*>(knob_test::Routines<qvx::ConverterKnobRoutines>(*s.t.st));
        EXPECT_NE(player, nullptr);
    }
    // The player takes the unit first and the function second, the reverse of this helper. Unit 1
    // is the one the simulator serves.
    void Run(int function, int unit = 1) { player->RunFunction(unit, function); }
    // Keeps only payloads that begin with 0xF5, so other traffic to the unit cannot upset the
    // exact comparisons. Without the cast the byte would be negative where char is signed and
    // would never match.
    std::vector<std::string> FrontPanel() const {
        std::vector<std::string> v;
        for (const std::string& p : s.Payloads())
            if (!p.empty() && static_cast<uint8_t>(p[0]) == 0xF5) v.push_back(p);
        return v;
    }

    // Must stay declared before knob: members are built in this order, and knob is built from the
    // station inside s.
    ConverterStation s;
    knob_test::TestKnobControl knob;
    qvx::Kv2KnobPlayer* player = nullptr;
};

TEST(Kv2Controller, EveryKeyFunctionOfTheSharedPagePressesTheUnitsFrontPanelKey) {
    KnobKv2 k;
    k.s.OpenPanel();
    k.s.Advance(50);
    for (int f = ck::kFirstKey; f <= ck::kLastKey; ++f) {
        SCOPED_TRACE(f);
        // Without this the previous key's message would end the wait below at once.
        k.s.sim.ClearReceived();
        k.Run(f);
        ASSERT_TRUE(k.s.AdvanceUntil([&] { return !k.FrontPanel().empty(); }, 200));
        EXPECT_EQ(k.FrontPanel(), std::vector<std::string>{knob_test::ControllerKeyMessage(f)});
        EXPECT_EQ(k.s.sim.Received().back().unit, 1);
    }
    EXPECT_EQ(qvx::Kv2KeyPayload(qvx::Kv2PanelKeyOfFunction(17), qvx::KeyHold::Press),
              knob_test::ControllerKeyMessage(17));   // "Memory": the panel's "Mem"
    k.s.sim.ClearReceived();
    for (int f : {0, 39, -1}) k.Run(f);
    k.s.Advance(50);
    EXPECT_TRUE(k.FrontPanel().empty());
}

TEST(Kv2Controller, KeysUseTheProcessingAmplifierKeyTable) {
    KnobKv2 k;
    auto& keys = k.s.t.st->settings().searchKnob.SearchKnobProcKeys;
    keys.fill(0);
    keys[19] = 1;   // key 20: Enter
    // Were the VTR table read by mistake, function 2's message would arrive instead of function
    // 1's.
    k.s.t.st->settings().searchKnob.SearchKnobVTRKeys.fill(2);
    k.player->RunKey(1, 19);
    k.player->RunKey(1, 0);
    ASSERT_TRUE(k.s.AdvanceUntil([&] { return !k.FrontPanel().empty(); }, 200));
    // Gives a wrongly sent second message, from the key holding function 0, time to arrive before
    // the comparison.
    k.s.Advance(50);
    EXPECT_EQ(k.FrontPanel(), std::vector<std::string>{knob_test::ControllerKeyMessage(1)});
}

TEST(Kv2Controller, UnitStepsAndChoicesSwitchTheConverterPanel) {
    KnobKv2 k;
    frmKV2& p = k.s.OpenPanel();
    ASSERT_EQ(p.Unit(), 1);
    struct Row { int function, want; };
    // The rows run in order, each from the unit the last one left: 1 back to 16, on to 1, on to 2,
    // then straight to 1 and 11.
    for (const Row r : {Row{ck::kPreviousUnit, 16}, Row{ck::kNextUnit, 1}, Row{ck::kNextUnit, 2},
                        Row{ck::kFirstUnitChoice, 1}, Row{ck::kFirstUnitChoice + 10, 11}}) {
        k.Run(r.function, p.Unit());
        EXPECT_EQ(p.Unit(), r.want) << r.function;
        EXPECT_EQ(k.s.t.st->views().Selection(qvx::ViewKindId::Kv2Panel), r.want);
    }
}

TEST(Kv2Controller, TheWheelTurnsThePanelsKnobEveryOtherMessageSharingTheAlternation) {
    KnobKv2 k;
    frmKV2& p = k.s.OpenPanel();
    k.s.Advance(50);
    k.s.sim.ClearReceived();
    // A processing amplifier took the last message: this one is dropped, the next turns.
    k.knob.state.ProcWheelSkip = true;
    k.player->RunWheel(1, true, 2);
    k.s.Advance(30);
    EXPECT_TRUE(k.FrontPanel().empty());
    k.player->RunWheel(1, true, 2);
    EXPECT_EQ(p.KnobPicture(), 1);
    ASSERT_TRUE(k.s.AdvanceUntil([&] { return !k.FrontPanel().empty(); }, 200));
    EXPECT_EQ(k.FrontPanel(), std::vector<std::string>{qvx::FrontPanelKnobPayload(1)});
    k.s.sim.ClearReceived();
    // The size of the jog does not count, only its sign: -5 moves the picture one place and sends
    // a single -1.
    k.player->RunWheel(1, true, -5);   // dropped
    k.player->RunWheel(1, true, -5);   // 1 back to 20
    EXPECT_EQ(p.KnobPicture(), 20);
    ASSERT_TRUE(k.s.AdvanceUntil([&] { return !k.FrontPanel().empty(); }, 200));
    EXPECT_EQ(k.FrontPanel(), std::vector<std::string>{qvx::FrontPanelKnobPayload(-1)});
    // Shuttle: nothing.
    k.player->RunWheel(1, false, 3);
    // The last turn left the flag set. Had the shuttle message taken part in the alternation, it
    // would have cleared it.
    EXPECT_TRUE(k.knob.state.ProcWheelSkip);
}

TEST(Kv2Controller, AKeyLockedUnitIgnoresEverythingAndNobodyNeedsToBeLoggedOn) {
    {
        // The fixture appends this text right after unit 1's own keys, so the lock lands in that
        // unit's section.
        KnobKv2 k("KV2_Key_Lock=1\r\n");
        frmKV2& p = k.s.OpenPanel();
        k.s.Advance(50);
        k.s.sim.ClearReceived();
        for (int f = 1; f <= ck::kLastUnitChoice; ++f) k.Run(f);
        // Three messages, because the alternation alone drops every other one; a single message
        // could be lost without the lock doing anything.
        for (int i = 0; i < 3; ++i) k.player->RunWheel(1, true, 1);
        k.s.Advance(200);
        EXPECT_TRUE(k.FrontPanel().empty());
        EXPECT_EQ(p.Unit(), 1);
        EXPECT_EQ(p.KnobPicture(), 1);
    }
    KnobKv2 k;
    frmKV2& p = k.s.OpenPanel();
    k.s.Advance(50);
    k.s.sim.ClearReceived();
    k.s.t.st->users().SetCurrentUserIndex(0);
    // Nobody logged on: the key and the wheel work the unit as the unit's own panel would.
    k.Run(2);
    ASSERT_TRUE(k.s.AdvanceUntil([&] { return !k.FrontPanel().empty(); }, 200));
    EXPECT_EQ(k.FrontPanel(), std::vector<std::string>{knob_test::ControllerKeyMessage(2)});
    k.s.sim.ClearReceived();
    k.player->RunWheel(1, true, 1);
    ASSERT_TRUE(k.s.AdvanceUntil([&] { return !k.FrontPanel().empty(); }, 200));
    EXPECT_EQ(k.FrontPanel(), std::vector<std::string>{qvx::FrontPanelKnobPayload(1)});
    EXPECT_TRUE(k.s.t.BoxTexts().empty());
    k.Run(ck::kNextUnit);
    EXPECT_EQ(p.Unit(), 2);
}

}  // namespace
}  // namespace converter_test
