// The converters in a running station against the unit simulator on loopback: the panel works
// the unit and mirrors its display stream, the stream survives being cut anywhere and comes back
// after a loss, the automation's preset recall reaches the unit.
#include <cmath>

#include "devices/converter/converter_protocol.h"
#include "tests/devices/converter/converter_fixture.h"

using namespace qvx;
using namespace converter_test;

namespace {

std::pair<int, int> KvKnobPoint(const frmKV2& p, double degrees) {
    const double a = degrees * 3.141592653589793 / 180;
    return {static_cast<int>(p.KNOB.Width() / 2.0 + 350 * std::sin(a)),
            static_cast<int>(p.KNOB.Height() / 2.0 - 350 * std::cos(a))};
}

bool ShowsUnit(const frmKV2& p, const ConverterSim& sim) {
    for (int n = 1; n <= 4; ++n)
        if (!LineShows(p, n, sim.DisplayLine(n))) return false;
    return true;
}

}  // namespace

TEST(ConverterPanelWithUnit, DisplayFollowsTheStreamAndOnlyChangedLinesAreRedrawn) {
    ConverterStation s;
    frmKV2& p = s.OpenPanel();
    EXPECT_EQ(p.Unit(), 1);
    EXPECT_EQ(p.lblFORM.Caption(), "Conv 1");
    EXPECT_EQ(p.lblMainLabel.Caption(), "KV 2 RCP");
    ASSERT_TRUE(s.AdvanceUntil([&] { return ShowsUnit(p, s.sim); }));
    EXPECT_EQ(p.stream().Connections(), 1);
    // Genlock, TBC, BrevoSync, SDI 1 video and AES audio, as the unit shows them.
    for (int lamp : {1, 3, 4, 10, 14}) EXPECT_EQ(p.LampPicture(lamp), kKv2LampGreen) << lamp;
    EXPECT_EQ(p.LampPicture(2), kKv2LampGreyR);
    const int blocks = p.LampBlocksShown();
    std::array<int, 5> drawn{};
    for (int n = 1; n <= 4; ++n) drawn[static_cast<size_t>(n)] = p.LinesDrawn(n);

    // A steady unit keeps sending the same picture: nothing is redrawn.
    const int sent = s.sim.MessagesSent();
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.sim.MessagesSent() >= sent + 3; }));
    s.Advance(20);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(p.LinesDrawn(n), drawn[static_cast<size_t>(n)]) << n;
    EXPECT_EQ(p.LampBlocksShown(), blocks);

    // Video In: only line 2 (the inputs) and the lamps change.
    p.imgBUT_MouseDown(5);
    p.imgBUT_MouseUp(5);
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.sim.VideoInput() == 4 && ShowsUnit(p, s.sim); }));
    EXPECT_EQ(p.LinesDrawn(1), drawn[1]);
    EXPECT_EQ(p.LinesDrawn(2), drawn[2] + 1);
    EXPECT_EQ(p.LinesDrawn(3), drawn[3]);
    EXPECT_EQ(p.LinesDrawn(4), drawn[4] + 1);   // the last key pressed
    EXPECT_EQ(p.LampPicture(11), kKv2LampGreen);   // SDI 2
    EXPECT_EQ(p.LampPicture(10), kKv2LampGrey);
    EXPECT_EQ(p.LampBlocksShown(), blocks + 1);
}

TEST(ConverterPanelWithUnit, KeysHoldsAndKnobReachTheUnit) {
    ConverterStation s;
    frmKV2& p = s.OpenPanel();
    ASSERT_TRUE(s.AdvanceUntil([&] { return ShowsUnit(p, s.sim); }));
    s.sim.ClearReceived();

    // A 1 s click on Exit: one message at the release.
    p.imgBUT_MouseDown(2);
    s.Advance(1000);
    EXPECT_TRUE(s.sim.Received().empty());
    p.imgBUT_MouseUp(2);
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.sim.Received().size() == 1; }));
    EXPECT_EQ(s.sim.Received()[0].payload, Kv2KeyPayload(2, KeyHold::Press));
    EXPECT_EQ(s.sim.Received()[0].unit, 1);
    EXPECT_EQ(s.sim.Received()[0].tag, 0);

    // Take held 6 s: the 2 s and 5 s messages, nothing at the release.
    s.sim.ClearReceived();
    p.imgBUT_MouseDown(8);
    s.Advance(6000);
    p.imgBUT_MouseUp(8);
    s.Advance(50);
    ASSERT_EQ(s.sim.Received().size(), 2u);
    EXPECT_EQ(s.sim.Received()[0].payload, Kv2KeyPayload(8, KeyHold::Held2s));
    EXPECT_EQ(s.sim.Received()[1].payload, Kv2KeyPayload(8, KeyHold::Held5s));

    // Held 3 s: only the 2 s message.
    s.sim.ClearReceived();
    p.imgBUT_MouseDown(9);
    s.Advance(3000);
    p.imgBUT_MouseUp(9);
    s.Advance(3000);
    ASSERT_EQ(s.sim.Received().size(), 1u);
    EXPECT_EQ(s.sim.Received()[0].payload, Kv2KeyPayload(9, KeyHold::Held2s));

    // The number strip is no key.
    s.sim.ClearReceived();
    p.imgBUT_MouseDown(0);
    p.imgBUT_MouseUp(0);
    s.Advance(50);
    EXPECT_TRUE(s.sim.Received().empty());

    // Dragging from the top to the right in one motion: one clockwise step, 25 ms after the last
    // sector change.
    const int level = s.sim.Level();
    p.KNOB_MouseDown();
    for (int deg = 0; deg <= 90; deg += 10) {
        auto [x, y] = KvKnobPoint(p, deg);
        p.KNOB_MouseMove(platform::kLeftButton, x, y);
    }
    EXPECT_EQ(p.KnobPicture(), 6);
    s.Advance(100);
    EXPECT_EQ(s.sim.Level(), level + 1);
    ASSERT_EQ(s.sim.Received().size(), 1u);
    EXPECT_EQ(s.sim.Received()[0].payload, FrontPanelKnobPayload(1));
    p.KNOB_MouseUp(platform::kLeftButton);
    EXPECT_EQ(p.KnobPicture(), 1);
    // Anticlockwise: 20 -> 19.
    p.KNOB_MouseDown();
    for (int deg : {0, 345, 330}) {
        auto [x, y] = KvKnobPoint(p, deg);
        p.KNOB_MouseMove(platform::kLeftButton, x, y);
    }
    s.Advance(100);
    EXPECT_EQ(s.sim.Level(), level);
    // A right-button release pushes the knob: Enter.
    s.sim.ClearReceived();
    p.KNOB_MouseUp(platform::kRightButton);
    s.Advance(20);
    ASSERT_EQ(s.sim.Received().size(), 1u);
    EXPECT_EQ(s.sim.Received()[0].payload, Kv2KeyPayload(1, KeyHold::Press));
}

TEST(ConverterPanelWithUnit, ExternalControllerTurnsTheKnob) {
    ConverterStation s;
    frmKV2& p = s.OpenPanel();
    s.Advance(50);
    s.sim.ClearReceived();
    p.KV2KnobSector = 20;
    p.ControllerKnobStep(true);
    EXPECT_EQ(p.KV2KnobSector, 1);
    p.ControllerKnobStep(true);
    EXPECT_EQ(p.KnobPicture(), 2);
    s.Advance(100);   // turns within 25 ms of each other: one step
    ASSERT_EQ(s.sim.Received().size(), 1u);
    EXPECT_EQ(s.sim.Received()[0].payload, FrontPanelKnobPayload(1));
    p.ControllerKnobStep(false);
    p.ControllerKnobStep(false);
    EXPECT_EQ(p.KV2KnobSector, 20);
    s.Advance(100);
    ASSERT_EQ(s.sim.Received().size(), 2u);
    EXPECT_EQ(s.sim.Received()[1].payload, FrontPanelKnobPayload(-1));
}

TEST(ConverterPanelWithUnit, KeyLockedUnitIgnoresThePanel) {
    ConverterStation s("");
    s.units().KV2KeyLock[1] = true;
    frmKV2& p = s.OpenPanel();
    EXPECT_EQ(p.shKey.FillColor(), platform::Rgb(255, 0, 0));
    s.Advance(50);
    s.sim.ClearReceived();
    p.imgBUT_MouseDown(2);
    s.Advance(6000);
    p.imgBUT_MouseUp(2);
    p.KNOB_MouseDown();
    for (int deg : {0, 30, 60}) {
        auto [x, y] = KvKnobPoint(p, deg);
        p.KNOB_MouseMove(platform::kLeftButton, x, y);
    }
    p.KNOB_MouseUp(platform::kRightButton);
    s.Advance(100);
    EXPECT_TRUE(s.sim.Received().empty());
}

TEST(ConverterPanelWithUnit, StreamCutIntoPiecesShowsTheSame) {
    for (size_t piece : {1u, 7u, 100u, 536u}) {
        ConverterStation s;
        s.sim.SetPieceSize(piece);
        frmKV2& p = s.OpenPanel();
        ASSERT_TRUE(s.AdvanceUntil([&] { return ShowsUnit(p, s.sim) && p.LampBlocksShown() > 0; })) << piece;
        EXPECT_EQ(p.display().lamps, s.sim.LampBlock()) << piece;
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(p.LinesDrawn(n), 1) << piece << " line " << n;
    }
}

TEST(ConverterPanelWithUnit, AUnitWritingPlainFramesIsShownAndAFrameTheNetworkCutIsShownWhole) {
    // The unit writes each frame as it is laid out: a header, the four lines and the lamp block,
    // escaped, with nothing around it. Cut into pieces that arrive apart, each piece is a read of
    // its own; once a frame's last piece is in, the panel shows that frame whole.
    for (size_t piece : {0u, 100u, 300u}) {
        SCOPED_TRACE(piece);
        ConverterStation s;
        s.sim.SetPieceSize(piece, 2);
        frmKV2& p = s.OpenPanel();
        ASSERT_TRUE(s.AdvanceUntil([&] { return s.sim.MessagesSent() >= 1; }));
        ASSERT_TRUE(s.AdvanceUntil([&] { return ShowsUnit(p, s.sim) && p.display().lamps == s.sim.LampBlock(); }, 100));
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(p.display().lines[static_cast<size_t>(n)], s.sim.DisplayLine(n)) << n;
        EXPECT_EQ(p.LampPicture(1), kKv2LampGreen);
        // A change on the unit comes through the same way.
        p.imgBUT_MouseDown(6);   // Audio In
        p.imgBUT_MouseUp(6);
        ASSERT_TRUE(s.AdvanceUntil([&] { return s.sim.AudioInput() == 2; }, 100));
        ASSERT_TRUE(s.AdvanceUntil([&] { return ShowsUnit(p, s.sim) && p.display().lamps == s.sim.LampBlock(); }, 500));
        EXPECT_EQ(p.LampPicture(15), kKv2LampGreen);   // SDI audio
    }
}

TEST(ConverterPanelWithUnit, DroppedConnectionComesBack) {
    ConverterStation s;
    frmKV2& p = s.OpenPanel();
    ASSERT_TRUE(s.AdvanceUntil([&] { return ShowsUnit(p, s.sim); }));
    s.sim.StopServing();
    ASSERT_TRUE(s.AdvanceUntil([&] { return !p.stream().Connected(); }));
    // The last picture stays while the unit is away.
    EXPECT_TRUE(ShowsUnit(p, s.sim));
    s.Advance(kKv2ReconnectMs * 2);   // refused meanwhile: tried again and again
    EXPECT_FALSE(p.stream().Connected());
    ASSERT_TRUE(s.sim.ServeAgain().ok());
    // The unit changes while away; the panel catches up once connected again.
    s.units();
    s.sim.SetTitle("BACK AGAIN");
    ASSERT_TRUE(s.AdvanceUntil([&] { return p.stream().Connected() && ShowsUnit(p, s.sim); }, kKv2ReconnectMs + 2000));
    EXPECT_EQ(p.stream().Connections(), 2);
}

// A unit switched off and on again without closing its connection (a power cut) never knows of
// that connection again, and the station, which sends nothing after its first byte, never hears
// that it is gone: the stream that falls silent is taken for lost and connected afresh.
TEST(ConverterPanelWithUnit, AStreamThatFallsSilentIsConnectedAgain) {
    ConverterStation s;
    frmKV2& p = s.OpenPanel();
    ASSERT_TRUE(s.AdvanceUntil([&] { return ShowsUnit(p, s.sim); }));
    s.sim.HangConnections();
    s.sim.SetTitle("BACK AGAIN");
    s.Advance(kKv2SilenceMs - 500);
    EXPECT_EQ(p.stream().Connections(), 1) << "a unit that writes goes on being heard";
    EXPECT_FALSE(ShowsUnit(p, s.sim));
    ASSERT_TRUE(s.AdvanceUntil([&] { return p.stream().Connected() && ShowsUnit(p, s.sim); },
                               kKv2ReconnectMs + 2000));
    EXPECT_EQ(p.stream().Connections(), 2);
}

TEST(ConverterPanelWithUnit, UnitSwitchClearsAndReconnects) {
    ConverterStation s("[KV2 2]\r\nKV2_Label=Conv 2\r\nKV2_IP_Address=\r\nKV2_Type=2\r\n");
    frmKV2& p = s.OpenPanel();
    ASSERT_TRUE(s.AdvanceUntil([&] { return ShowsUnit(p, s.sim); }));
    // Unit 2 has no address: the panel still switches, blank, with the KV 3 captions.
    p.Pill_Click(2);
    EXPECT_EQ(p.Unit(), 2);
    EXPECT_EQ(p.lblFORM.Caption(), "Conv 2");
    EXPECT_EQ(p.lblMainLabel.Caption(), "KV 3 RCP");
    EXPECT_EQ(p.lblLED(16).Caption(), "");
    EXPECT_TRUE(p.lblLED(33).Visible());
    EXPECT_FALSE(p.Line1(6).Visible());
    EXPECT_EQ(p.Dot(1, 1, 0), Kv2Dot::Blank);
    EXPECT_EQ(p.LampPicture(1), kKv2LampGrey);
    s.Advance(500);
    EXPECT_EQ(p.Dot(1, 1, 0), Kv2Dot::Blank);
    // Back to unit 1: KV 2 captions again, and the picture comes back.
    p.Pill_Click(1);
    EXPECT_EQ(p.lblMainLabel.Caption(), "KV 2 RCP");
    EXPECT_EQ(p.lblLED(16).Caption(), "DV");
    EXPECT_FALSE(p.lblLED(33).Visible());
    EXPECT_TRUE(p.Line1(6).Visible());
    ASSERT_TRUE(s.AdvanceUntil([&] { return ShowsUnit(p, s.sim); }));
    // Clicking the pill of the unit shown still clears and reconnects.
    const int connections = p.stream().Connections();
    p.Pill_Click(1);
    EXPECT_EQ(p.Dot(1, 1, 0), Kv2Dot::Blank);
    ASSERT_TRUE(s.AdvanceUntil([&] { return ShowsUnit(p, s.sim); }));
    EXPECT_EQ(p.stream().Connections(), connections + 1);
    // A double-click leaves the window collapsed.
    p.imgSIZE_Click();
    EXPECT_EQ(p.Height(), kKv2TallHeight);
    p.Pill_DblClick(1);
    EXPECT_EQ(p.Height(), kKv2ShortHeight);
}

TEST(ConverterPanelWithUnit, ModelOneKeepsTheCaptionsShownAndUnknownModelsChangeNothing) {
    ConverterStation s("[KV2 2]\r\nKV2_Type=2\r\n[KV2 3]\r\nKV2_Type=0\r\n[KV2 4]\r\nKV2_Type=7\r\n");
    frmKV2& p = s.OpenPanel();
    p.Pill_Click(2);
    p.Pill_Click(3);
    EXPECT_EQ(p.lblMainLabel.Caption(), "KV 1 RCP");
    EXPECT_EQ(p.lblLED(0).Caption(), "SD 2");
    EXPECT_TRUE(p.lblLED(33).Visible());
    p.Pill_Click(4);
    EXPECT_EQ(p.lblMainLabel.Caption(), "KV 1 RCP");
    EXPECT_EQ(p.lblLED(0).Caption(), "SD 2");
}

TEST(ConverterPanelWithUnit, LampsFlashAndTheHeldKeyKeepsItsPicture) {
    ConverterStation s;
    frmKV2& p = s.OpenPanel();
    p.ShowKV2Lamps(std::string("\0\0\x10\0\0\0\0\0\0\0\x10\0\0\0\x04\0", 16));
    EXPECT_EQ(p.LampPicture(1), kKv2LampGreen);   // lit at once, then flashing
    EXPECT_EQ(p.KV2LampState[1], 2);
    EXPECT_EQ(p.KV2KeyFlashState[3], 2);
    EXPECT_EQ(p.KeyPicture(3), kKv2KeyFlashGrey);
    p.KV2FlashPhase = false;
    p.timeFlash_Timer();
    EXPECT_EQ(p.LampPicture(1), kKv2LampGreen);
    EXPECT_EQ(p.KeyPicture(3), kKv2KeyFlashGreen);
    p.timeFlash_Timer();
    EXPECT_EQ(p.LampPicture(1), kKv2LampGrey);
    EXPECT_EQ(p.KeyPicture(3), kKv2KeyFlashGrey);

    // A key held down keeps its picture through a new block, unless the block lights it.
    p.ShowKV2Lamps(std::string("\0\0\0\0\0\0\x02\0", 8));   // key 2 lit
    EXPECT_EQ(p.KeyPicture(2), kKv2KeyGreen);
    p.imgBUT_MouseDown(2);
    p.ShowKV2Lamps(std::string(16, '\0'));
    EXPECT_EQ(p.KeyPicture(2), kKv2KeyGreen);
    EXPECT_EQ(p.KeyPicture(1), kKv2KeyGrey);
    p.imgBUT_MouseUp(2);
}

TEST(ConverterPresetRecall, AutomationRecallsThePresetOnTheUnit) {
    ConverterStation s("[KV2 2]\r\nKV2_DCN_Number=4B562002\r\n");
    s.units().KV2IPAddress[2] = s.address;   // the same unit, key-locked under number 2
    s.units().KV2KeyLock[2] = true;
    for (int step = 1; step <= 20; ++step) {
        s.kv2s->SendKV2PresetStep(1, step, 4);
        s.Advance(100);
    }
    EXPECT_EQ(s.sim.Received().size(), 20u);
    EXPECT_EQ(s.sim.RecalledPreset(), 4);
    EXPECT_EQ(s.sim.Menu(), 0);   // left by Exit
    for (const auto& r : s.sim.Received()) {
        EXPECT_EQ(r.unit, 1);
        EXPECT_EQ(r.tag, 0);
    }
    // A preset below 1 is not touched.
    s.sim.ClearReceived();
    for (int step = 1; step <= 19; ++step) s.kv2s->SendKV2PresetStep(1, step, 0);
    s.Advance(100);
    EXPECT_TRUE(s.sim.Received().empty());
    // The key lock is the operators': the schedule recalls the preset on a locked unit all the same.
    for (int step = 1; step <= 19; ++step) {
        s.kv2s->SendKV2PresetStep(2, step, 4);
        s.Advance(100);
    }
    EXPECT_EQ(s.sim.Received().size(), 20u);
    for (const auto& r : s.sim.Received()) EXPECT_EQ(r.unit, 2);
}

TEST(ConverterLink, UnitsAreReachedOnTheirOwnPortsWhateverThePortSettingHolds) {
    // KV2_Port is kept in the settings file but the units listen where they always do.
    for (const char* stored : {"4750", "5000", " 40351 "}) {
        SCOPED_TRACE(stored);
        ConverterStation s;
        s.units().KV2Port[1] = stored;
        frmKV2& p = s.OpenPanel();
        ASSERT_TRUE(s.AdvanceUntil([&] { return ShowsUnit(p, s.sim) && p.LampBlocksShown() > 0; }));
        s.sim.ClearReceived();
        p.imgBUT_MouseDown(2);
        p.imgBUT_MouseUp(2);
        s.kv2s->SendKV2PresetStep(1, 8, 3);   // the automation's socket too
        ASSERT_TRUE(s.AdvanceUntil([&] { return s.sim.Received().size() == 2; }, 100));
        EXPECT_EQ(s.sim.Received()[0].payload, Kv2KeyPayload(kKv2KeyExit, KeyHold::Press));
        EXPECT_EQ(s.sim.Received()[1].payload, Kv2KeyPayload(kKv2KeyMem, KeyHold::Press));
    }
}

TEST(ConverterLink, SendsOnlyWhatCanBeFramedToTheStoredAddress) {
    ConverterStation s("[KV2 3]\r\nKV2_DCN_Number= 4B562002 \r\n[KV2 4]\r\nKV2_DCN_Number=4B5620\r\n");
    s.units().KV2IPAddress[3] = s.units().KV2IPAddress[4] = s.address;
    s.kv2s->SendKV2Command(1, "");
    s.kv2s->SendKV2Command(4, Kv2KeyPayload(1, KeyHold::Press));
    s.kv2s->SendKV2Command(3, Kv2KeyPayload(1, KeyHold::Press));
    s.Advance(50);
    ASSERT_EQ(s.sim.Received().size(), 1u);
    EXPECT_EQ(s.sim.Received()[0].unit, 3);
    EXPECT_EQ(s.units().KV2DcnNumber[3], "4B562002");
    EXPECT_EQ(s.kv2s->link().Sent(), 1);
}

TEST(ConverterPanelWithUnit, WithoutThePrivilegeEveryActionIsRefusedAndNothingSent) {
    ConverterStation s;
    frmKV2& p = s.OpenPanel();
    s.Advance(50);
    s.sim.ClearReceived();
    s.t.st->users().SetCurrentUserIndex(0);   // nobody logged on
    for (int i = 0; i < 3; ++i) s.t.services.QueueAnswer(platform::MsgAnswer::OK);
    p.imgBUT_MouseDown(1);
    p.imgBUT_MouseUp(1);
    p.KNOB_MouseUp(platform::kRightButton);
    p.KNOB_MouseDown();
    auto [x, y] = KvKnobPoint(p, 90);
    p.KNOB_MouseMove(platform::kLeftButton, x, y);
    s.Advance(300);
    EXPECT_TRUE(s.sim.Received().empty());
    EXPECT_EQ(s.t.services.Boxes().size(), 3u);
    for (const auto& text : s.t.BoxTexts()) EXPECT_EQ(text, s.t.st->Text(559));
}

TEST(ConverterPanelWithUnit, ClosingForgetsTheUnitAndEndsTheStream) {
    ConverterStation s("[KV2 3]\r\nKV2_Label=Conv 3\r\n");
    frmKV2& p = s.OpenPanel();
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.sim.Clients() == 1; }));
    p.Pill_Click(3);
    EXPECT_EQ(p.Unit(), 3);
    p.imgEXIT.Click();
    EXPECT_EQ(s.kv2s->panel(), nullptr);
    EXPECT_EQ(s.kv2s->KV2PanelUnit(), 0);
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.sim.Clients() == 0; }));
    EXPECT_EQ(s.t.st->views().Selection(ViewKindId::Kv2Panel, 0), 0);
    frmKV2& again = s.OpenPanel();
    EXPECT_EQ(again.Unit(), 1);
}
