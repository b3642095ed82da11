// The external controller's keys and wheel on a tape deck, in a station on the manual clock whose
// deck 3 is played by the small device server of the VTR fixture: per function and state the
// blocks that reach the deck and what the VTR panels showing it change; the key lock, record and
// eject with nobody logged on, panels that do not show the deck, and the wheel through the panels'
// knobs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_views/channel_menu_roles.h"
#include "devices/deck/vtr_knob_routines.h"
#include "devices/deck/vtr_panel_blocks.h"
#include "tests/devices/deck/vtr_fixture.h"
#include "tests/devices/knob_control_fixture.h"

namespace vtr_test {
namespace {

using qvx::frmVTR;
using Rows = std::vector<std::string>;
namespace vp = qvx::vtr_picture;
namespace vk = qvx::vtr_knob;

struct KnobDeck {
    explicit KnobDeck(const std::string& deck3_keys = "") : s(deck3_keys), knob(*s.t.st) {
        player = dynamic_cast<qvx::VtrKnobPlayer*>(knob_test::Routines<qvx::VtrKnobRoutines>(*s.t.st));
        EXPECT_NE(player, nullptr);
    }
    void Run(int function, int vtr = 3) { player->RunFunction(vtr, function); }

    VtrStation s;
    knob_test::TestKnobControl knob;
    qvx::VtrKnobPlayer* player = nullptr;
};

TEST(VtrController, EachFunctionSendsItsBlockToTheDrivenDeck) {
    struct Row { const char* name; int function; Rows want; };
    const Row rows[] = {
        {"play", vk::kPlay, {"VTR 3: 20 01 21"}},
        {"stop", vk::kStop, {"VTR 3: 20 00 20"}},
        {"rewind", vk::kRewind, {"VTR 3: 20 20 40"}},
        {"fast forward", vk::kFastForward, {"VTR 3: 20 10 30"}},
        {"record", vk::kRecord, {"VTR 3: 20 02 22"}},
        {"eject", vk::kEject, {"VTR 3: 20 0F 2F"}},
        {"standby set: off", vk::kStandby, {"VTR 3: 20 04 24"}},
        {"frame +1 from 10:00:00;00", vk::kFrameForward, {"VTR 3: 24 31 01 00 00 10 66"}},
        {"frame -1", vk::kFrameBack, {"VTR 3: 24 31 24 59 59 09 34"}},
        {"pre-roll 5 s", vk::kPreRoll, {"VTR 3: 24 31 00 55 59 09 0C"}},
        {"pause in shuttle mode", vk::kPause, {"VTR 3: 21 13 00 34"}},
        {"mark in sends nothing", vk::kMarkIn, {}},
        {"display mode sends nothing", vk::kDisplayMode, {}},
        {"button disabled", 0, {}},
        {"above the last function", 37, {}},
        {"negative", -1, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        KnobDeck k;
        frmVTR* p = k.s.Open();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(k.s.panels().VTRViewKnobMode[1], qvx::kVtrKnobShuttle);
        k.Run(r.function);
        k.s.t.Advance(100);
        EXPECT_EQ(k.s.server.Blocks(), r.want);
        EXPECT_TRUE(k.s.t.BoxTexts().empty());
    }
}

TEST(VtrController, KeysFindTheirFunctionsInTheVtrKeyTable) {
    KnobDeck k;
    ASSERT_NE(k.s.Open(), nullptr);
    auto& keys = k.s.t.st->settings().searchKnob.SearchKnobVTRKeys;
    keys.fill(0);
    keys[0] = vk::kPlay;
    keys[19] = vk::kStop;
    k.player->RunKey(3, 0);
    k.player->RunKey(3, 19);
    k.player->RunKey(3, 5);    // disabled
    k.player->RunKey(3, 20);   // no such key
    k.player->RunKey(3, -1);
    k.s.t.Advance(100);
    EXPECT_EQ(k.s.server.Blocks(), (Rows{"VTR 3: 20 01 21", "VTR 3: 20 00 20"}));
}

TEST(VtrController, FrameStepsPreRollAndEjectPressThePanelsButtonsAndMarksTakeTheTimeCode) {
    KnobDeck k;
    frmVTR* p = k.s.Open();
    ASSERT_NE(p, nullptr);
    k.Run(vk::kFrameBack);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtFrRev), vp::kFrRevPressed);
    k.Run(vk::kFrameForward);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtFrFw), vp::kFrFwPressed);
    k.Run(vk::kPreRoll);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtPRE), vp::kPrePressed);
    // The panel's 250 ms timer brings them back.
    k.s.t.Advance(300);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtFrRev), vp::kFrRevRest);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtFrFw), vp::kFrFwRest);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtPRE), vp::kPreRest);
    (void)k.s.server.Blocks();

    // The cues stopped the deck at 09:59:55;00; mark in there, out at the same place.
    k.s.t.Advance(300);
    const std::string here = k.s.panels().Timecode(3).Text();
    EXPECT_EQ(here, "09:59:55;00");
    k.Run(vk::kMarkIn);
    EXPECT_EQ(p->lblMarkIn.Caption(), here);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtENIN), vp::kMarkPressed);
    k.Run(vk::kMarkOut);
    EXPECT_EQ(p->lblMarkOut.Caption(), here);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtENOUT), vp::kMarkPressed);
    k.s.t.Advance(300);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtENIN), vp::kMarkRest);
    EXPECT_EQ(k.s.server.Blocks(), Rows{});

    // Play on, then Goto In cues back to the mark.
    k.Run(vk::kPlay);
    k.s.t.Advance(2000);
    k.Run(vk::kGotoIn);
    k.s.t.Advance(100);
    EXPECT_EQ(k.s.server.Blocks(), (Rows{"VTR 3: 20 01 21", "VTR 3: 24 31 00 55 59 09 0C"}));
    k.Run(vk::kGotoOut);
    k.s.t.Advance(100);
    EXPECT_EQ(k.s.server.Blocks(), (Rows{"VTR 3: 24 31 00 55 59 09 0C"}));

    // Eject: its picture stays until the deck's status paints the button.
    k.Run(vk::kEject);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtEject), vp::kEjectPressed);
}

TEST(VtrController, SearchVarTogglesTheFirstPanelsKnobModeAndSendsItsStill) {
    KnobDeck k;
    ASSERT_NE(k.s.Open(), nullptr);
    auto& mode = k.s.panels().VTRViewKnobMode;
    k.Run(vk::kSearchVar);
    EXPECT_EQ(mode[1], qvx::kVtrKnobVar);
    k.Run(vk::kPause);
    k.Run(vk::kSearchVar);
    EXPECT_EQ(mode[1], qvx::kVtrKnobShuttle);
    mode[1] = qvx::kVtrKnobJog;
    k.Run(vk::kPause);
    k.Run(vk::kSearchVar);
    EXPECT_EQ(mode[1], qvx::kVtrKnobShuttle);
    // A panel without a knob mode is passed over: nothing to toggle, nothing to pause.
    mode[1] = qvx::kVtrKnobNone;
    k.Run(vk::kSearchVar);
    k.Run(vk::kPause);
    EXPECT_EQ(mode[1], qvx::kVtrKnobNone);
    k.s.t.Advance(100);
    EXPECT_EQ(k.s.server.Blocks(), (Rows{"VTR 3: 21 12 00 33", "VTR 3: 21 12 00 33", "VTR 3: 21 13 00 34",
                                         "VTR 3: 21 11 00 32", "VTR 3: 21 13 00 34"}));
}

TEST(VtrController, TwoPanelsOnTheDeckBothTakeTheMarksTheFirstOneDecides) {
    KnobDeck k;
    frmVTR* a = k.s.Open();
    frmVTR* b = k.s.Open();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    k.s.panels().VTRViewKnobMode[1] = qvx::kVtrKnobVar;
    k.s.panels().VTRViewKnobMode[2] = qvx::kVtrKnobShuttle;
    k.Run(vk::kMarkIn);
    EXPECT_EQ(a->lblMarkIn.Caption(), "10:00:00;00");
    EXPECT_EQ(b->lblMarkIn.Caption(), "10:00:00;00");
    k.Run(vk::kFrameBack);
    EXPECT_EQ(a->ButtonPicture(frmVTR::kBtFrRev), vp::kFrRevPressed);
    EXPECT_EQ(b->ButtonPicture(frmVTR::kBtFrRev), vp::kFrRevPressed);
    k.s.t.Advance(100);
    EXPECT_EQ(k.s.server.Blocks(), Rows{"VTR 3: 24 31 24 59 59 09 34"});   // one cue for the deck
    k.Run(vk::kPause);     // the first panel's var still
    k.Run(vk::kSearchVar);  // the first panel: var becomes shuttle; the second is left alone
    EXPECT_EQ(k.s.panels().VTRViewKnobMode[1], qvx::kVtrKnobShuttle);
    EXPECT_EQ(k.s.panels().VTRViewKnobMode[2], qvx::kVtrKnobShuttle);
    k.s.t.Advance(100);
    EXPECT_EQ(k.s.server.Blocks(), (Rows{"VTR 3: 21 12 00 33", "VTR 3: 21 13 00 34"}));
}

TEST(VtrController, WithoutAPanelOnTheDeckMarksPauseAndGotosDoNothingNorStepsWithoutATimeCode) {
    KnobDeck k;
    frmVTR* p = k.s.Open(1);   // the panel shows deck 1; deck 3 has no panel and no time code
    ASSERT_NE(p, nullptr);
    for (int f : {vk::kMarkIn, vk::kMarkOut, vk::kPause, vk::kSearchVar, vk::kGotoIn, vk::kGotoOut}) k.Run(f);
    k.s.t.Advance(100);
    EXPECT_EQ(k.s.server.Blocks(), Rows{});
    EXPECT_EQ(p->lblMarkIn.Caption(), "00:00:00;00");
    // Without a time code a frame step or the pre-roll sends nothing: a cue to 00:00:00;00 would
    // wind the tape back to its start.
    k.Run(vk::kFrameBack);
    k.Run(vk::kPreRoll);
    // (The card waits out the unanswered polls of deck 1 before it sends.)
    k.s.t.Advance(600);
    EXPECT_EQ(k.s.server.Blocks(), Rows{});
    EXPECT_TRUE(k.s.t.BoxTexts().empty());
    // Play goes out all the same.
    k.Run(vk::kPlay);
    k.s.t.Advance(600);
    EXPECT_EQ(k.s.server.Blocks(), Rows{"VTR 3: 20 01 21"});
}

// A key-locked deck takes nothing that works the tape or its marks, nor the wheel; the display,
// a digitizing view and the deck keys still work, so the controller can be moved off it.
TEST(VtrController, AKeyLockedDeckIgnoresTheTransportMarksAndWheelButNotTheWayOff) {
    KnobDeck k("VTR_Key_Lock=1\r\n");
    frmVTR* p = k.s.Open();
    ASSERT_NE(p, nullptr);
    k.s.t.st->views().handover().SearchKnobPanel = 1;
    for (int f = 1; f <= vk::kStandby; ++f) {
        if (f == vk::kNextVtr || f == vk::kPreviousVtr || f == vk::kDigitize || f == vk::kDisplayMode) continue;
        k.Run(f);
    }
    k.player->RunWheel(3, true, 5);
    k.player->RunWheel(3, false, 6);
    k.s.t.Advance(400);
    EXPECT_EQ(k.s.server.Blocks(), Rows{});
    EXPECT_EQ(p->lblMarkIn.Caption(), "00:00:00;00");
    EXPECT_EQ(k.s.panels().VTRViewKnobMode[1], qvx::kVtrKnobShuttle);

    k.Run(vk::kDisplayMode);
    EXPECT_TRUE(k.knob.state.VtrTimecodeMode);
    k.Run(vk::kDigitize);
    k.s.t.Advance(10);
    EXPECT_TRUE(k.s.t.st->views().IsOpen(qvx::ViewKindId::DigitizingView, 1));
    k.Run(vk::kNextVtr);
    EXPECT_EQ(p->Deck(), 4);
    k.Run(vk::kPreviousVtr, 4);
    EXPECT_EQ(p->Deck(), 3);
    k.Run(vk::kFirstDeckChoice + 5);
    EXPECT_EQ(p->Deck(), 6);
    EXPECT_TRUE(k.s.t.BoxTexts().empty());
}

// The controller asks no level: record and eject go out with nobody logged on, as play does.
TEST(VtrController, RecordAndEjectWorkWithNobodyLoggedOn) {
    KnobDeck k;
    frmVTR* p = k.s.Open();
    ASSERT_NE(p, nullptr);
    k.s.t.st->users().SetCurrentUserIndex(0);
    k.Run(vk::kRecord);
    k.Run(vk::kEject);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtEject), vp::kEjectPressed);
    k.s.t.Advance(100);
    EXPECT_EQ(k.s.server.Blocks(), (Rows{"VTR 3: 20 02 22", "VTR 3: 20 0F 2F"}));
    EXPECT_TRUE(k.s.t.BoxTexts().empty());
}

// From the controller itself (its simulator on a pseudo-terminal), with nobody logged on: the
// Record key records, and the wheel jogs the deck through the panel's knob timer.
TEST(VtrController, TheControllersRecordKeyAndWheelNeedNobodyLoggedOn) {
    VtrStation s("", true);
    ASSERT_TRUE(s.pad && s.pad->Ok());
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(s.knob->Controller().Device, 3);
    s.t.st->users().SetCurrentUserIndex(0);
    s.t.st->settings().searchKnob.SearchKnobVTRKeys[2] = vk::kRecord;
    (void)s.server.Blocks();
    s.pad->PressKey(3);
    Rows sent;
    EXPECT_TRUE(s.SettleUntil([&] {
        for (const std::string& b : s.server.Blocks()) sent.push_back(b);
        return !sent.empty();
    }));
    EXPECT_EQ(sent, Rows{"VTR 3: 20 02 22"});
    sent.clear();
    s.pad->Jog(3);
    EXPECT_TRUE(s.SettleUntil([&] {
        for (const std::string& b : s.server.Blocks()) sent.push_back(b);
        for (const std::string& b : sent)
            if (b.rfind("VTR 3: 22 11", 0) == 0) return true;
        return false;
    })) << ::testing::PrintToString(sent);
    EXPECT_TRUE(s.t.BoxTexts().empty());
}

// From the controller itself: a key-locked deck takes no Play, but the deck keys move the
// controller's panel off it.
TEST(VtrController, TheControllersDeckKeysMoveOffAKeyLockedDeck) {
    VtrStation s("VTR_Key_Lock=1\r\n", true);
    ASSERT_TRUE(s.pad && s.pad->Ok());
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(s.knob->Controller().Device, 3);
    auto& keys = s.t.st->settings().searchKnob.SearchKnobVTRKeys;
    keys[2] = vk::kPlay;
    keys[3] = vk::kFirstDeckChoice + 6;   // deck 7
    (void)s.server.Blocks();
    s.pad->PressKey(3);
    s.pad->PressKey(4);
    EXPECT_TRUE(s.SettleUntil([&] { return p->Deck() == 7; })) << p->Deck();
    EXPECT_EQ(s.server.Blocks(), Rows{});
    EXPECT_TRUE(s.t.BoxTexts().empty());
}

TEST(VtrController, DeckChoicesTurnTheDrivingPanelAndTheControllerFollows) {
    KnobDeck k;
    frmVTR* p = k.s.Open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(k.s.t.st->views().handover().SearchKnobPanel, 1);
    struct Row { int function, want; };
    const Row rows[] = {
        {vk::kNextVtr, 4}, {vk::kPreviousVtr, 3}, {vk::kLastDeckChoice, 16}, {vk::kNextVtr, 1},
        {vk::kPreviousVtr, 16}, {vk::kFirstDeckChoice + 6, 7},
    };
    for (const Row& r : rows) {
        const int from = p->Deck();
        k.Run(r.function, from);
        EXPECT_EQ(p->Deck(), r.want) << r.function << " from " << from;
        EXPECT_EQ(p->cmbCH.ListIndex(), r.want - 1);
        EXPECT_EQ(k.knob.state.DeviceKind, qvx::kActiveDeviceVtr);
        EXPECT_EQ(k.knob.state.Device, r.want);
    }
    // Chosen by a digitizing view (no driving panel): the panels stay as they are.
    k.s.t.st->views().handover().SearchKnobPanel = 0;
    k.Run(vk::kNextVtr, 7);
    k.Run(vk::kFirstDeckChoice, 7);
    EXPECT_EQ(p->Deck(), 7);
    k.s.t.Advance(50);
    EXPECT_EQ(k.s.server.Blocks(), Rows{});
}

TEST(VtrController, DisplayModeTogglesTheControllersTimeCodeDisplay) {
    KnobDeck k;
    k.Run(vk::kDisplayMode);
    EXPECT_TRUE(k.knob.state.VtrTimecodeMode);
    k.Run(vk::kDisplayMode);
    EXPECT_FALSE(k.knob.state.VtrTimecodeMode);
    EXPECT_FALSE(k.knob.state.ServerTimecodeMode);
}

TEST(VtrController, DigitizeOpensADigitizingViewWithTheDrivingPanelsMarks) {
    KnobDeck k;
    frmVTR* a = k.s.Open(1);
    frmVTR* b = k.s.Open(3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    struct Digitizing : qvx::DigitizingViewWindow {
        Rows asked;
        bool OpenDigitizingView(int vtr, const qvx::Timecode& in, const qvx::Timecode& out) override {
            asked.push_back(std::to_string(vtr) + " " + in.Text() + " " + out.Text());
            return true;
        }
    } digitizing;
    k.s.t.st->roles().Register<qvx::DigitizingViewWindow>(digitizing);
    b->lblMarkIn.Show(qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "00:01:00;00"));
    b->lblMarkOut.Show(qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "00:02:00;00"));
    k.s.t.st->views().handover().SearchKnobPanel = 2;
    k.Run(vk::kDigitize);
    // Chosen by a digitizing view: the first panel showing the deck gives the marks.
    k.s.t.st->views().handover().SearchKnobPanel = 0;
    k.Run(vk::kDigitize);
    // A deck no panel shows: no marks.
    k.Run(vk::kDigitize, 5);
    EXPECT_EQ(digitizing.asked,
              (Rows{"3 00:01:00;00 00:02:00;00", "3 00:01:00;00 00:02:00;00", "5 00:00:00;00 00:00:00;00"}));
    k.s.t.st->roles().Unregister<qvx::DigitizingViewWindow>(digitizing);
}

TEST(VtrController, DigitizeWithEveryDigitizingViewOpenOpensNothingAndLeavesNoDeckForTheNextView) {
    KnobDeck k;
    ASSERT_NE(k.s.Open(), nullptr);
    qvx::ViewWindows& views = k.s.t.st->views();
    for (int n = 1; n <= 8; ++n) views.OpenNewView(qvx::ViewKindId::DigitizingView);
    k.s.t.Advance(10);
    k.Run(vk::kDigitize);
    EXPECT_EQ(views.handover().DigitizeStartVTR, 0);
    views.CloseView(qvx::ViewKindId::DigitizingView, 4);
    k.s.t.Advance(10);
    EXPECT_FALSE(views.IsOpen(qvx::ViewKindId::DigitizingView, 4));
    views.OpenNewView(qvx::ViewKindId::DigitizingView);
    EXPECT_EQ(views.Selection(qvx::ViewKindId::DigitizingView, 4), 1);
}

TEST(VtrController, JogTurnsTheKnobOfEveryPanelOnTheDeckAndTheirTimersSendAndStill) {
    KnobDeck k;
    frmVTR* p = k.s.Open();
    ASSERT_NE(p, nullptr);
    // The poll moved the jog position to 41 before the call: knob picture 10.
    k.knob.state.JogPosition = 41;
    k.player->RunWheel(3, true, 1);
    EXPECT_EQ(k.s.panels().VTRViewKnobMode[1], qvx::kVtrKnobJog);
    EXPECT_EQ(p->KnobPicture(), 10);
    EXPECT_EQ(k.s.panels().VTRKnobPosition, 10);
    k.s.t.Advance(160);
    // No new jog count since its last tick: jog still, knob back at the top, the timer stops.
    k.s.t.Advance(150);
    EXPECT_EQ(p->KnobPicture(), 1);
    k.s.t.Advance(500);
    EXPECT_EQ(k.s.server.Blocks(), (Rows{"VTR 3: 22 11 16 5C A5", "VTR 3: 21 11 00 32"}));
    // Positions 0..3 show picture 1, 80 picture 20; a reverse step jogs backwards.
    k.knob.state.JogPosition = 2;
    k.player->RunWheel(3, true, -3);
    EXPECT_EQ(p->KnobPicture(), 1);
    k.knob.state.JogPosition = 80;
    k.player->RunWheel(3, true, -3);
    EXPECT_EQ(p->KnobPicture(), 20);
    k.s.t.Advance(160);
    EXPECT_EQ(k.s.server.Blocks(), Rows{"VTR 3: 22 21 20 00 63"});
}

TEST(VtrController, TheShuttleRingTurnsJogIntoShuttleAndSendsAfterTheRingsLastMessage) {
    KnobDeck k;
    frmVTR* p = k.s.Open();
    ASSERT_NE(p, nullptr);
    auto& mode = k.s.panels().VTRViewKnobMode;
    mode[1] = qvx::kVtrKnobJog;
    k.player->RunWheel(3, false, 2);
    k.s.t.Advance(20);
    k.player->RunWheel(3, false, 6);
    EXPECT_EQ(mode[1], qvx::kVtrKnobShuttle);
    EXPECT_EQ(p->KnobPicture(), 6);
    k.s.t.Advance(40);
    EXPECT_EQ(k.s.server.Blocks(), Rows{});
    k.s.t.Advance(20);
    EXPECT_EQ(k.s.server.Blocks(), Rows{"VTR 3: 22 13 40 00 75"});
    // Var stays var; position 1 stills it.
    mode[1] = qvx::kVtrKnobVar;
    k.player->RunWheel(3, false, 1);
    k.s.t.Advance(60);
    EXPECT_EQ(mode[1], qvx::kVtrKnobVar);
    // A panel without a mode: the first ring message jogs still and leaves it in jog.
    mode[1] = qvx::kVtrKnobNone;
    k.player->RunWheel(3, false, 4);
    k.s.t.Advance(60);
    EXPECT_EQ(mode[1], qvx::kVtrKnobJog);
    EXPECT_EQ(k.s.server.Blocks(), (Rows{"VTR 3: 21 12 00 33", "VTR 3: 21 11 00 32"}));
    // No panel on the deck: nothing.
    k.player->RunWheel(5, false, 4);
    k.player->RunWheel(5, true, 4);
    k.s.t.Advance(300);
    EXPECT_EQ(k.s.server.Blocks(), Rows{});
    // A panel on another deck is not touched.
    frmVTR* other = k.s.Open(1);
    ASSERT_NE(other, nullptr);
    const int16_t other_mode = mode[2];
    k.player->RunWheel(3, false, 9);
    k.player->RunWheel(3, true, 2);
    EXPECT_EQ(other->KnobPicture(), 1);
    EXPECT_EQ(mode[2], other_mode);
    EXPECT_EQ(p->KnobPicture(), 1);
}

}  // namespace
}  // namespace vtr_test
