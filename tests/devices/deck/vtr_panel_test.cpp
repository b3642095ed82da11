// The tape-deck panel in a station on the manual clock, against a device server on loopback that
// plays deck 3: the blocks each button, key, knob gesture and menu entry sends, the record
// gesture, the guards, the warnings and the deck choice.
#include <gtest/gtest.h>

#include "channel_views/channel_menu_roles.h"
#include "devices/deck/vtr_knob_routines.h"
#include "devices/deck/vtr_panel_blocks.h"
#include "tests/devices/deck/vtr_fixture.h"
#include "tests/support/front_end_events.h"

namespace vtr_test {
namespace {

using qvx::frmVTR;
using qvx_test::FrontClick;
using qvx_test::FrontKey;
using Rows = std::vector<std::string>;
namespace vp = qvx::vtr_picture;

// Deck 3's panel, opened past the start-up's splash and login windows (which take the activation
// from a panel, and the controller with it), with the controller's third key doing `third_key`
// and its fourth Stop; nullptr where the controller or the panel is missing.
frmVTR* OpenForTheController(VtrStation& s, int16_t third_key) {
    if (!s.pad || !s.pad->Ok()) return nullptr;
    s.t.Advance(3500);
    frmVTR* p = s.Open();
    if (p == nullptr) return nullptr;
    auto& keys = s.t.st->settings().searchKnob.SearchKnobVTRKeys;
    keys[2] = third_key;
    keys[3] = qvx::vtr_knob::kStop;
    return p;
}

// --- The blocks and the knob's geometry -----------------------------------------------------------

TEST(VtrKnob, BlocksOfEveryModeAndPositionEndWithTheirChecksum) {
    struct Row { int mode, position, step; const char* want; };
    const Row rows[] = {
        {qvx::kVtrKnobJog, 1, 0, "21 11 00 32"},
        {qvx::kVtrKnobJog, 5, 1, "22 11 16 5C A5"},
        {qvx::kVtrKnobJog, 5, 8, "22 11 38 E6 51"},
        {qvx::kVtrKnobJog, 5, 12, "22 11 3C E6 55"},    // beyond 8: the fastest jog
        {qvx::kVtrKnobJog, 5, -3, "22 21 20 00 63"},
        {qvx::kVtrKnobJog, 5, -12, "22 21 3C E6 65"},
        {qvx::kVtrKnobShuttle, 1, 0, "21 13 00 34"},
        {qvx::kVtrKnobShuttle, 2, 0, "22 13 16 5C A7"},
        {qvx::kVtrKnobShuttle, 10, 0, "22 13 6C BA 5B"},
        {qvx::kVtrKnobShuttle, 12, 0, "22 23 6C BA 6B"},
        {qvx::kVtrKnobShuttle, 20, 0, "22 23 16 5C B7"},
        {qvx::kVtrKnobVar, 1, 0, "21 12 00 33"},
        {qvx::kVtrKnobVar, 6, 0, "21 12 40 73"},         // half speed: one speed byte
        {qvx::kVtrKnobVar, 16, 0, "21 22 40 83"},
        {qvx::kVtrKnobVar, 10, 0, "22 12 48 2A A6"},
        {qvx::kVtrKnobVar, 13, 0, "22 22 46 86 10"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.mode) + "/" + std::to_string(r.position) + "/" + std::to_string(r.step));
        const auto b = qvx::VtrKnobBlock(r.mode, r.position, r.step);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(Hex(*b), r.want);
    }
    // The bottom builds nothing in shuttle and var mode; no mode builds nothing.
    EXPECT_FALSE(qvx::VtrKnobBlock(qvx::kVtrKnobShuttle, 11, 0).has_value());
    EXPECT_FALSE(qvx::VtrKnobBlock(qvx::kVtrKnobVar, 11, 0).has_value());
    EXPECT_FALSE(qvx::VtrKnobBlock(qvx::kVtrKnobNone, 3, 0).has_value());
    for (int mode : {qvx::kVtrKnobShuttle, qvx::kVtrKnobVar})
        for (int p = 1; p <= 20; ++p)
            if (auto b = qvx::VtrKnobBlock(mode, p, 0)) EXPECT_TRUE(qvx::VtrChecksumValid(*b)) << mode << "/" << p;
    for (int s = -12; s <= 12; ++s) EXPECT_TRUE(qvx::VtrChecksumValid(*qvx::VtrKnobBlock(qvx::kVtrKnobJog, 1, s))) << s;
}

TEST(VtrKnob, AnglesPositionsEndStopsAndJogSteps) {
    // The knob is 1635 twips square: its centre is (817.5, 817.5).
    struct Angle { int x, y, angle, position; };
    const Angle angles[] = {
        {818, 100, 0, 1},      // straight up
        {1500, 818, 90, 6},    // level, right of the centre
        {100, 818, 270, 16},   // level, left of it
        {818, 1500, 180, 11},  // the bottom
        {1300, 335, 45, 4},
        {335, 335, 314, 18},
    };
    for (const Angle& a : angles) {
        SCOPED_TRACE(std::to_string(a.x) + "," + std::to_string(a.y));
        EXPECT_EQ(qvx::VtrKnobAngle(a.x, a.y, 1635, 1635), a.angle);
        EXPECT_EQ(qvx::VtrKnobPosition(a.angle), a.position);
    }
    struct Pos { int angle, position; };
    for (const Pos& p : {Pos{8, 1}, Pos{9, 2}, Pos{26, 2}, Pos{27, 3}, Pos{171, 11}, Pos{188, 11}, Pos{189, 12},
                         Pos{350, 20}, Pos{351, 1}})
        EXPECT_EQ(qvx::VtrKnobPosition(p.angle), p.position) << p.angle;
    // The bottom stops the knob from either side; after a release (180) any move is taken.
    EXPECT_TRUE(qvx::VtrKnobEndStop(90, 200));
    EXPECT_TRUE(qvx::VtrKnobEndStop(300, 150));
    EXPECT_FALSE(qvx::VtrKnobEndStop(30, 350));    // across the top
    EXPECT_FALSE(qvx::VtrKnobEndStop(180, 200));
    EXPECT_FALSE(qvx::VtrKnobEndStop(180, 100));
    // Jog: clockwise counts up, also across the top.
    EXPECT_EQ(qvx::VtrJogStep(20, 1), 1);
    EXPECT_EQ(qvx::VtrJogStep(1, 20), -1);
    EXPECT_EQ(qvx::VtrJogStep(3, 7), 1);
    EXPECT_EQ(qvx::VtrJogStep(7, 3), -1);
    EXPECT_EQ(qvx::VtrCueBlock("00:01:00;00"), Bytes({0x24, 0x31, 0x00, 0x00, 0x01, 0x00, 0x56}));
    EXPECT_EQ(qvx::VtrCueBlock(""), Bytes({0x24, 0x31, 0x00, 0x00, 0x00, 0x00, 0x55}));
}

TEST(VtrPanelBlocks, ACueBlockOfAValueCarriesTheFieldsItShows) {
    using qvx::Timecode;
    using qvx::VideoStandard;
    struct Row {
        const char* name;
        Timecode value;
        std::string want;
    };
    const Row rows[] = {
        // As a deck sent it: frame 27 at 25 frames per second, kept as it came.
        {"frame 27 at 25", qvx::TimecodeFromBcd(VideoStandard::Pal, std::array<uint8_t, 4>{0x27, 0x59, 0x59, 0x23}),
         Bytes({0x24, 0x31, 0x27, 0x59, 0x59, 0x23, 0x51})},
        // A field past its range (seconds 75) goes back as it came, not carried into the minutes.
        {"seconds 75", qvx::TimecodeFromBcd(VideoStandard::Ntsc, std::array<uint8_t, 4>{0x00, 0x75, 0x01, 0x10}),
         Bytes({0x24, 0x31, 0x00, 0x75, 0x01, 0x10, 0xDB})},
        // A value arithmetic made: its count.
        {"count", Timecode(VideoStandard::Pal, 25 * 3600 + 1), Bytes({0x24, 0x31, 0x01, 0x00, 0x00, 0x01, 0x57})},
        // Nothing received: 00:00:00;00.
        {"blank", Timecode::Blank(VideoStandard::Ntsc), Bytes({0x24, 0x31, 0x00, 0x00, 0x00, 0x00, 0x55})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(qvx::VtrCueBlock(r.value), r.want);
        EXPECT_EQ(qvx::VtrCueBlock(r.value), qvx::VtrCueBlock(r.value.Text())) << "the bytes its text gives";
    }
}

// --- The panel ---------------------------------------------------------------------------------------

TEST(VtrPanel, OpensOnDeckOneWithThePillAndTheMenuAndShowsTheDeckItIsTurnedTo) {
    VtrStation s;
    const int view = s.t.st->views().OpenNewView(qvx::ViewKindId::VtrView);
    ASSERT_EQ(view, 1);
    s.t.Advance(5);
    frmVTR* p = s.panels().Panel(view);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Deck(), 1);
    EXPECT_EQ(p->Page(), 1);
    EXPECT_EQ(p->PillPicture(1), vp::kPillOn);
    EXPECT_EQ(p->PillPicture(2), vp::kPillOff);
    EXPECT_EQ(p->lblFORM.Caption(), "Deck 1");
    EXPECT_EQ(p->lblMenu(0).Caption(), "Main Menu");
    const Rows captions = {p->lblMenu(1).Caption(), p->lblMenu(2).Caption(), p->lblMenu(3).Caption(),
                           p->lblMenu(4).Caption(), p->lblMenu(5).Caption(), p->lblMenu(6).Caption()};
    EXPECT_EQ(captions, (Rows{"Goto In", "Goto Out", "Mark In", "Mark Out", "Fast Cue", "Digitize"}));
    EXPECT_EQ(p->cmbCH.ListCount(), 16);
    EXPECT_EQ(p->Height(), qvx::kVtrPanelExpanded - (qvx::kVtrPanelExpanded - qvx::kVtrPanelCompact));

    // Turned to deck 3 through the combo: polled, its time code and status shown.
    p->cmbCH.UserSelect(2);
    s.t.Advance(300);
    EXPECT_EQ(p->Deck(), 3);
    EXPECT_EQ(p->TimecodeShown(), "10:00:00;00");
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtStop), vp::kStopOn);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtSTBY), vp::kStbyOn);
    EXPECT_EQ(p->LampPicture(frmVTR::kLampMiddle), vp::kLampHalted);
    EXPECT_EQ(s.knob->Controller().DeviceKind, 2);
    EXPECT_EQ(s.knob->Controller().Device, 3);
}

TEST(VtrPanel, PagesOfPillsChooseDecksAndADoubleClickCollapsesThePanel) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    p->imgSIZE_Click();
    EXPECT_EQ(p->Height(), qvx::kVtrPanelExpanded);
    EXPECT_TRUE(p->lineSplit.Visible());
    EXPECT_EQ(p->SizePicture(), vp::kSizeLarger);
    p->udPAGE.SetValue(2);   // page 2: decks 5..12
    EXPECT_EQ(p->Page(), 2);
    EXPECT_EQ(p->lblVTRPill(1).Caption(), "Deck 5");
    EXPECT_EQ(p->lblVTRPill(8).Caption(), "Deck 12");
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(p->PillPicture(k), vp::kPillOff) << k;   // deck 3 is not here
    p->Pill_DblClick(1);
    EXPECT_EQ(p->Deck(), 5);
    EXPECT_EQ(p->PillPicture(1), vp::kPillOn);
    EXPECT_EQ(p->Height(), qvx::kVtrPanelCompact);
    EXPECT_FALSE(p->lineSplit.Visible());
    EXPECT_EQ(p->SizePicture(), vp::kSizeSmaller);
    // Exactly 5000 twips: the split shows, and the size button expands.
    p->Move(p->Left(), p->Top(), p->Width(), 5000);
    EXPECT_TRUE(p->lineSplit.Visible());
    p->imgSIZE_Click();
    EXPECT_EQ(p->Height(), qvx::kVtrPanelExpanded);
}

TEST(VtrPanel, EveryButtonSendsItsBlockToThePanelsDeckAndShowsItsPressedPicture) {
    struct Row { const char* name; void (frmVTR::*press)(); bool standby; const char* block; int button, picture; };
    const Row rows[] = {
        {"play", &frmVTR::btPlay_Click, true, "VTR 3: 20 01 21", frmVTR::kBtPlay, vp::kPlayPressed},
        {"stop", &frmVTR::btStop_Click, true, "VTR 3: 20 00 20", frmVTR::kBtStop, vp::kStopPressed},
        {"fast forward", &frmVTR::btFF_Click, true, "VTR 3: 20 10 30", frmVTR::kBtFF, vp::kFFPressed},
        {"rewind", &frmVTR::btRew_Click, true, "VTR 3: 20 20 40", frmVTR::kBtRew, vp::kRewPressed},
        {"eject", &frmVTR::btEject_Click, true, "VTR 3: 20 0F 2F", frmVTR::kBtEject, vp::kEjectPressed},
        {"standby off", &frmVTR::btSTBY_Click, true, "VTR 3: 20 04 24", frmVTR::kBtSTBY, vp::kStbyPressedOff},
        {"standby on", &frmVTR::btSTBY_Click, false, "VTR 3: 20 05 25", frmVTR::kBtSTBY, vp::kStbyPressedOn},
        {"pause (shuttle)", &frmVTR::btPause_Click, true, "VTR 3: 21 13 00 34", frmVTR::kBtPause, vp::kPausePressed},
        {"frame forward", &frmVTR::btFrFw_Click, true, "VTR 3: 24 31 01 00 00 10 66", frmVTR::kBtFrFw, vp::kFrFwPressed},
        {"frame back", &frmVTR::btFrRev_Click, true, "VTR 3: 24 31 24 59 59 09 34", frmVTR::kBtFrRev, vp::kFrRevPressed},
        {"pre-roll", &frmVTR::btPRE_Click, true, "VTR 3: 24 31 00 55 59 09 0C", frmVTR::kBtPRE, vp::kPrePressed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        VtrStation s;
        s.server.standby = r.standby;
        frmVTR* p = s.Open();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->TimecodeShown(), "10:00:00;00");
        (p->*r.press)();
        EXPECT_EQ(p->ButtonPicture(r.button), r.picture);
        s.t.Advance(20);
        EXPECT_EQ(s.server.Blocks(), Rows{r.block});
        // The momentary buttons come back 250 ms later.
        s.t.Advance(250);
        if (r.button == frmVTR::kBtFrFw) EXPECT_EQ(p->ButtonPicture(r.button), vp::kFrFwRest);
        if (r.button == frmVTR::kBtPRE) EXPECT_EQ(p->ButtonPicture(r.button), vp::kPreRest);
    }
}

TEST(VtrPanel, ModeButtonsSetTheKnobModeAndPauseSendsItsStillBlock) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    struct Row { int mode; const char* block; int button; };
    const Row rows[] = {
        {qvx::kVtrKnobJog, "VTR 3: 21 11 00 32", frmVTR::kBtJog},
        {qvx::kVtrKnobVar, "VTR 3: 21 12 00 33", frmVTR::kBtVar},
        {qvx::kVtrKnobShuttle, "VTR 3: 21 13 00 34", frmVTR::kBtSH},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.block);
        p->btMode_Click(r.mode);
        EXPECT_EQ(p->ButtonPicture(r.button), vp::kModePressed);
        p->btPause_Click();
        s.t.Advance(20);
        EXPECT_EQ(s.server.Blocks(), (Rows{r.block, r.block}));
    }
    // No mode chosen: pause sends nothing but still shows its picture.
    s.panels().VTRViewKnobMode[1] = qvx::kVtrKnobNone;
    p->btPause_Click();
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtPause), vp::kPausePressed);
    s.t.Advance(20);
    EXPECT_EQ(s.server.Blocks(), Rows{});
}

TEST(VtrPanel, RecordingNeedsTheLeftButtonHeldOnThisPanelsRecButton) {
    VtrStation s;
    frmVTR* p = s.Open();
    frmVTR* q = s.Open(4);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    // A right press alone, and the Q key alone, record nothing.
    p->btRec.UserMouseDown(platform::kRightButton, 0, 100, 100);
    p->cmbCH.UserKeyPress('q');
    s.t.Advance(20);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    // The left held on one panel's Rec does not arm another panel's.
    q->btRec.UserMouseDown(platform::kLeftButton, 0, 100, 100);
    p->btRec.UserMouseDown(platform::kRightButton, 0, 100, 100);
    p->cmbCH.UserKeyPress('Q');
    s.t.Advance(20);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    q->btRec.UserMouseUp(platform::kLeftButton, 0, 100, 100);
    // Left held, right pressed twice: two records; the Q key stands in for the right button.
    p->btRec.UserMouseDown(platform::kLeftButton, 0, 100, 100);
    p->btRec.UserMouseDown(platform::kRightButton, 0, 100, 100);
    s.t.Advance(20);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtRec), vp::kRecPressed);
    p->btRec.UserMouseDown(platform::kRightButton, 0, 100, 100);
    s.t.Advance(600);   // deck 4's device server is silent: its polls share the card
    EXPECT_EQ(s.server.Blocks(), (Rows{"VTR 3: 20 02 22", "VTR 3: 20 02 22"}));
    // Released: disarmed.
    p->btRec.UserMouseUp(platform::kLeftButton, 0, 100, 100);
    p->btRec.UserMouseDown(platform::kRightButton, 0, 100, 100);
    s.t.Advance(600);
    EXPECT_EQ(s.server.Blocks(), Rows{});
}

// The left button held on Rec arms the gesture for the deck shown at that press: a panel turned to
// another deck meanwhile (the list, the controller's deck keys, a layout restore) records nothing
// at the right press or Q until the left button arms it again there.
TEST(VtrPanel, TurningThePanelToAnotherDeckDisarmsTheRecordGesture) {
    struct Case {
        const char* name;
        bool controller;
        void (*turn)(VtrStation&, frmVTR*);   // the panel turned from deck 4 to deck 3
    };
    const Case cases[] = {
        {"the list", false, [](VtrStation&, frmVTR* p) { p->cmbCH.UserSelect(2); }},
        {"the controller's deck key", true,
         [](VtrStation& s, frmVTR* p) {
             s.t.st->settings().searchKnob.SearchKnobVTRKeys[3] = qvx::vtr_knob::kFirstDeckChoice + 2;
             s.pad->PressKey(4);
             EXPECT_TRUE(s.SettleUntil([&] { return p->Deck() == 3; })) << p->Deck();
         }},
        {"a layout restore", false,
         [](VtrStation& s, frmVTR* p) {
             qvx::ScreenLayoutEntry e;
             e.Open = true;
             e.Left = p->Left();
             e.Top = p->Top();
             e.Width = p->Width();
             e.Height = p->Height();
             e.Channel = 3;
             s.t.st->views().RestoreView(
                 {&s.t.st->view_registry().Kind(qvx::ViewKindId::VtrView), p->Slot(), "VTR_View_" + std::to_string(p->Slot())}, e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VtrStation s("", c.controller);
        frmVTR* p = s.Open(4);
        ASSERT_NE(p, nullptr);
        p->btRec.UserMouseDown(platform::kLeftButton, 0, 100, 100);
        c.turn(s, p);
        s.t.Advance(300);
        ASSERT_EQ(p->Deck(), 3);
        (void)s.server.Blocks();
        p->btRec.UserMouseDown(platform::kRightButton, 0, 100, 100);
        p->cmbCH.UserKeyPress('q');
        s.t.Advance(600);
        EXPECT_EQ(s.server.Blocks(), Rows{}) << "a deck nobody armed Rec for recorded";
        // Armed again on the deck shown, the gesture records it.
        p->btRec.UserMouseUp(platform::kLeftButton, 0, 100, 100);
        p->btRec.UserMouseDown(platform::kLeftButton, 0, 100, 100);
        p->btRec.UserMouseDown(platform::kRightButton, 0, 100, 100);
        s.t.Advance(600);
        EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 20 02 22"});
    }
}

TEST(VtrPanel, TheQKeyRecordsOnlyThroughTheGestureAndThePrivilegeCheck) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    p->btRec.UserMouseDown(platform::kLeftButton, 0, 100, 100);
    p->cmbCH.UserKeyPress('q');
    s.t.Advance(20);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 20 02 22"});
    // The deck records now: every key is ignored, V for stop too.
    s.t.Advance(300);
    ASSERT_TRUE(s.panels().Status(3).Record);
    for (int key : {'v', 'c', ' ', 'q'}) p->cmbCH.UserKeyPress(key);
    s.t.Advance(20);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    p->btStop_Click();   // the button still stops it
    s.t.Advance(300);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 20 00 20"});
    // Logged off: the held left button no longer records; the refusal is shown once per key.
    s.t.st->users().SetCurrentUserIndex(0);
    s.t.services.QueueAnswer(platform::MsgAnswer::OK);
    p->cmbCH.UserKeyPress('q');
    s.t.Advance(20);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    EXPECT_EQ(s.t.BoxTexts().size(), 1u);
}

TEST(VtrPanel, KeyboardOfThePanel) {
    struct Row { int key; bool down; bool playing; const char* want; };
    const Row rows[] = {
        {' ', false, false, "VTR 3: 21 13 00 34"},
        {'c', false, false, "VTR 3: 20 01 21"},
        {'C', false, false, "VTR 3: 20 01 21"},
        {'v', false, false, "VTR 3: 20 00 20"},
        {'x', false, false, "VTR 3: 20 10 30"},
        {'Z', false, false, "VTR 3: 20 20 40"},
        {40, true, false, "VTR 3: 20 01 21"},        // down arrow: play ...
        {40, true, true, "VTR 3: 21 13 00 34"},      // ... or pause while playing
        {'n', false, false, "VTR 3: 24 31 00 00 00 10 65"},   // to the mark in (taken before)
        {'N', false, false, "VTR 3: 24 31 00 00 00 10 65"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(1, static_cast<char>(r.key)) + (r.down ? " down" : ""));
        VtrStation s;
        s.server.play = r.playing;
        s.server.stop = !r.playing;
        frmVTR* p = s.Open();
        ASSERT_NE(p, nullptr);
        p->cmbCH.UserKeyPress('m');   // marks at the deck's time code, no block
        p->cmbCH.UserKeyPress(',');
        s.t.Advance(20);
        EXPECT_EQ(p->lblMarkIn.Caption(), "10:00:00;00");
        EXPECT_EQ(p->lblMarkOut.Caption(), "10:00:00;00");
        EXPECT_EQ(p->ButtonPicture(frmVTR::kBtENIN), vp::kMarkPressed);
        if (r.down) p->cmbCH.UserKeyDown(r.key, 0);
        else p->cmbCH.UserKeyPress(r.key);
        s.t.Advance(20);
        EXPECT_EQ(s.server.Blocks(), Rows{r.want});
        EXPECT_EQ(p->cmbCH.ListIndex(), 2) << "the deck combo keeps its deck";
    }
}

TEST(VtrPanel, AKeyLockedDeckIgnoresEveryGestureSilently) {
    VtrStation s("VTR_Key_Lock=1\r\n");
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->shKey.FillColor(), platform::Rgb(255, 0, 0));
    p->btPlay_Click();
    p->btStop_Click();
    p->btFrFw_Click();
    p->btSTBY_Click();
    p->btMode_Click(qvx::kVtrKnobJog);
    p->btRec.UserMouseDown(platform::kLeftButton, 0, 100, 100);
    p->btRec.UserMouseDown(platform::kRightButton, 0, 100, 100);
    for (int key : {'c', 'q', ' ', 'm', 'n'}) p->cmbCH.UserKeyPress(key);
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 1500, 818);
    p->Knob.UserMouseUp(platform::kLeftButton, 0, 1500, 818);
    p->btMenu_Click(1);
    s.t.Advance(400);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    EXPECT_TRUE(s.t.BoxTexts().empty());
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtPlay), vp::kPlayOff);
}

TEST(VtrPanel, WithoutThePrivilegeTheRefusalIsShownAndNothingIsSent) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    s.t.st->users().SetCurrentUserIndex(0);
    for (int i = 0; i < 4; ++i) s.t.services.QueueAnswer(platform::MsgAnswer::OK);
    p->btPlay_Click();
    p->btRec.UserMouseDown(platform::kLeftButton, 0, 100, 100);   // a refused left press does not arm
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 1500, 818);
    p->btMenu_Click(3);
    s.t.Advance(400);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    EXPECT_EQ(s.t.BoxTexts().size(), 4u);
    EXPECT_EQ(s.panels().VTRRecordLeftHeld, 0);
    EXPECT_EQ(p->lblMarkIn.Caption(), "00:00:00;00");
}

// A block built from the knob belongs to the deck it was turned for: a panel turned to another
// deck before the block goes sends it to neither.
TEST(VtrPanel, TheKnobsPendingBlockEndsWhenThePanelChangesDeck) {
    for (const int mode : {qvx::kVtrKnobShuttle, qvx::kVtrKnobJog}) {
        SCOPED_TRACE(mode);
        VtrStation s;
        frmVTR* p = s.Open(1);
        ASSERT_NE(p, nullptr);
        s.panels().VTRViewKnobMode[1] = mode;
        s.t.Advance(300);
        s.server.Blocks();
        p->Knob.UserMouseMove(platform::kLeftButton, 0, 1500, 818);
        s.t.Advance(20);
        p->cmbCH.UserSelect(2);   // deck 3
        ASSERT_EQ(p->Deck(), 3);
        s.t.Advance(600);
        for (const std::string& b : s.server.Blocks()) {
            EXPECT_NE(b.rfind("VTR 3: 21 1", 0), 0u) << b;
            EXPECT_NE(b.rfind("VTR 3: 22 1", 0), 0u) << b;
            EXPECT_NE(b.rfind("VTR 3: 22 2", 0), 0u) << b;
        }
    }
}

TEST(VtrPanel, ShuttleKnobSendsAfterEachPauseStopsAtTheBottomAndStillsOnRelease) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(s.panels().VTRViewKnobMode[1], qvx::kVtrKnobShuttle);
    // Right of the centre, level: position 6, block after 50 ms quiet.
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 1500, 818);
    EXPECT_EQ(p->KnobPicture(), 6);
    s.t.Advance(30);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    s.t.Advance(40);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 22 13 40 00 75"});
    // Towards the bottom from the right half (200 degrees): refused until released.
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 550, 1550);
    s.t.Advance(100);
    EXPECT_EQ(p->KnobPicture(), 6);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    // The bottom itself, reached from position 10: the position-10 block stands.
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 1100, 1580);   // about 160 degrees: position 10
    s.t.Advance(60);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 22 13 6C BA 5B"});
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 818, 1600);    // 180: the end stop
    s.t.Advance(60);
    EXPECT_EQ(p->KnobPicture(), 10);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    // Position 11 builds nothing: the position-10 block stands.
    p->BuildVTRKnobCommand(11, 0);
    EXPECT_EQ(p->KnobPicture(), 11);
    EXPECT_EQ(Hex(s.panels().VTRKnobCommand), "22 13 6C BA 5B");
    // Release: at rest, the still block 50 ms later; the next move lands anywhere.
    p->Knob.UserMouseUp(platform::kLeftButton, 0, 818, 1600);
    EXPECT_EQ(p->KnobPicture(), 1);
    EXPECT_EQ(s.panels().KnobLastAngle(), 180);
    s.t.Advance(60);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 21 13 00 34"});
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 550, 1550);
    s.t.Advance(60);
    EXPECT_EQ(p->KnobPicture(), 12);
    EXPECT_EQ(s.server.Blocks().size(), 1u);
    // A move with another button does nothing.
    p->Knob.UserMouseMove(platform::kRightButton, 0, 1500, 818);
    s.t.Advance(60);
    EXPECT_EQ(s.server.Blocks(), Rows{});
}

TEST(VtrPanel, JogKnobSumsItsStepsEvery150MsAndStillsOnTheFirstQuietTick) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    p->btMode_Click(qvx::kVtrKnobJog);
    s.t.Advance(20);
    (void)s.server.Blocks();
    // Three clockwise moves (positions 2, 3, 4) within one tick: speed 3.
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 1000, 120);
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 1300, 300);
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 1500, 560);
    EXPECT_EQ(s.panels().VTRJogSpeed, 3);
    s.t.Advance(160);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 22 11 20 00 53"});
    // One anticlockwise move: the next tick sends speed -1.
    p->Knob.UserMouseMove(platform::kLeftButton, 0, 1300, 300);
    s.t.Advance(150);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 22 21 16 5C B5"});
    // The first quiet tick: the still block, and the timer stops.
    s.t.Advance(150);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 21 11 00 32"});
    EXPECT_EQ(p->KnobPicture(), 1);
    s.t.Advance(600);
    EXPECT_EQ(s.server.Blocks(), Rows{});
}

TEST(VtrPanel, MarksAndGotoReturnTheTapeAndAnEmptyMarkIsNotGoneTo) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    // Mark In, play, Goto In: back where it was marked.
    p->btENIN_MouseUp(0);
    EXPECT_EQ(p->lblMarkIn.Caption(), "10:00:00;00");
    p->btPlay_Click();
    s.t.Advance(2000);
    EXPECT_NE(p->TimecodeShown(), "10:00:00;00");
    p->btMenu_Click(1);
    EXPECT_EQ(p->MenuPicture(1), vp::kMenuPressed);
    s.t.Advance(240);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 20 01 21"});
    s.t.Advance(20);
    EXPECT_EQ(p->MenuPicture(1), vp::kMenuRest);
    s.t.Advance(300);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 24 31 00 00 00 10 65"});
    EXPECT_EQ(p->TimecodeShown(), "10:00:00;00");
    // Shift-click on the mark-out button goes to the mark out; Ctrl-click only flashes.
    p->btENOUT_MouseUp(platform::kCtrlMask);
    s.t.Advance(20);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtENOUT), vp::kMarkPressed);

    // The deck loses its time code; a mark taken now is empty.
    s.server.no_time = true;
    s.t.Advance(50);
    ASSERT_TRUE(s.panels().Timecode(3).Text().empty());
    p->RunVTRMenuCommand(4);
    EXPECT_EQ(p->lblMarkOut.Caption(), "");
    // The empty mark names no place on the tape: going to it (a shift-click on the mark-out
    // button, then the menu's Goto Out) sends nothing (AMarkTakenWithoutTimeCodeIsNeverCuedTo).
    p->btENOUT.UserMouseDown(platform::kLeftButton, platform::kShiftMask, 0, 0);
    p->btENOUT.UserMouseUp(platform::kLeftButton, platform::kShiftMask, 0, 0);
    s.t.Advance(20);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    p->RunVTRMenuCommand(2);
    s.t.Advance(20);
    EXPECT_EQ(s.server.Blocks(), Rows{});
    // Nor are frame steps and the pre-roll of a deck without time code
    // (ADeckWithoutTimeCodeIsNeitherSteppedNorPreRolled).
    for (platform::Control* button : {static_cast<platform::Control*>(&p->btFrFw), static_cast<platform::Control*>(&p->btFrRev),
                                      static_cast<platform::Control*>(&p->btPRE)}) {
        button->Click();
        s.t.Advance(20);
        EXPECT_EQ(s.server.Blocks(), Rows{});
    }
    EXPECT_TRUE(s.t.BoxTexts().empty());
}

// A mark taken while the deck reports no time code (74 FF, a time field cut short, a deck that
// stopped answering) is empty: every way of going to it (Shift on the mark button, the key "N",
// the menu's Goto Out, the controller's Goto Out) sends nothing, where the cue would wind the tape
// back to 00:00:00;00. The mark in, taken while the time code came, is still gone to.
TEST(VtrPanel, AMarkTakenWithoutTimeCodeIsNeverCuedTo) {
    struct Row {
        const char* deck;
        void (*lose)(FakeDeckServer&);
    };
    const Row decks[] = {
        {"no time code (74 FF)", [](FakeDeckServer& d) { d.no_time = true; }},
        {"a time reply cut short", [](FakeDeckServer& d) { d.short_time = true; }},
        {"a deck that stopped answering", [](FakeDeckServer& d) { d.silent = true; }},
    };
    struct Gesture {
        const char* name;
        void (*go)(VtrStation&, frmVTR&);
    };
    const Gesture gestures[] = {
        {"Shift on the mark-out button", [](VtrStation&, frmVTR& p) { FrontClick(p.btENOUT, platform::kShiftMask); }},
        {"the key N", [](VtrStation&, frmVTR& p) {
             p.cmbCH.SetFocus();
             FrontKey(p.cmbCH, 'N', platform::kShiftMask, 'N');
         }},
        {"the menu's Goto Out", [](VtrStation&, frmVTR& p) { FrontClick(p.lblMenu(2)); }},
        {"the controller's Goto Out", [](VtrStation& s, frmVTR&) { s.pad->PressKey(3); }},
    };
    for (const Row& d : decks) {
        for (const Gesture& g : gestures) {
            SCOPED_TRACE(std::string(d.deck) + ", " + g.name);
            VtrStation s("", true);
            frmVTR* p = OpenForTheController(s, qvx::vtr_knob::kGotoOut);
            ASSERT_NE(p, nullptr);
            FrontClick(p->btENIN);
            ASSERT_EQ(p->lblMarkIn.Caption(), "10:00:00;00");
            d.lose(s.server);
            s.t.Advance(2000);
            ASSERT_TRUE(s.panels().Timecode(3).Text().empty());
            FrontClick(p->btENOUT);
            EXPECT_EQ(p->lblMarkOut.Caption(), "");
            (void)s.server.Blocks();
            g.go(s, *p);
            s.t.Advance(300);
            // Stop from the controller, after the gesture: the gesture has run when it arrives.
            s.pad->PressKey(4);
            Rows sent;
            EXPECT_TRUE(s.SettleUntil([&] {
                for (const std::string& b : s.server.Blocks()) sent.push_back(b);
                return !sent.empty() && sent.back() == "VTR 3: 20 00 20";
            })) << ::testing::PrintToString(sent);
            EXPECT_EQ(sent, Rows{"VTR 3: 20 00 20"});
            // The mark in still takes the tape back to where it was marked.
            FrontClick(p->btENIN, platform::kShiftMask);
            s.t.Advance(300);
            EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 24 31 00 00 00 10 65"});
            EXPECT_TRUE(s.t.BoxTexts().empty());
        }
    }
}

TEST(VtrPanel, TwoMenuPressesWithin250MsRunOnTheirOwnPanels) {
    VtrStation s;
    frmVTR* p = s.Open();
    frmVTR* q = s.Open(4);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    p->btMenu_Click(3);   // mark in on deck 3
    s.t.Advance(100);
    q->btMenu_Click(1);   // goto in on deck 4
    s.t.Advance(300);
    EXPECT_EQ(p->lblMarkIn.Caption(), "10:00:00;00");
    EXPECT_EQ(s.server.Blocks(), Rows{});   // deck 4 is another device server's: not this one's
    EXPECT_EQ(s.dl->link().LastSent(1).substr(2, 1), std::string(1, '\x04'));
    EXPECT_EQ(q->lblMarkIn.Caption(), "00:00:00;00");
}

// A menu press runs 250 ms later only on the deck it was checked for: a panel turned to another
// deck meanwhile runs nothing (no cue with the old deck's marks, no mark taken from the new one)
// and shows its buttons released.
TEST(VtrPanel, AMenuPressRunsNothingOnADeckThePanelWasTurnedToMeanwhile) {
    struct Row {
        const char* entry;
        int button;
    };
    const Row rows[] = {{"Goto In", 1}, {"Goto Out", 2}, {"Mark In", 3}, {"Mark Out", 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.entry);
        VtrStation s;
        frmVTR* p = s.Open(4);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->Deck(), 4);
        FrontClick(p->lblMenu(r.button));
        EXPECT_EQ(p->MenuPicture(r.button), vp::kMenuPressed);
        s.t.Advance(100);
        p->cmbCH.UserSelect(2);   // deck 3, the device server's deck that answers
        ASSERT_EQ(p->Deck(), 3);
        s.t.Advance(300);
        EXPECT_EQ(s.server.Blocks(), Rows{});
        EXPECT_EQ(p->lblMarkIn.Caption(), "00:00:00;00");
        EXPECT_EQ(p->lblMarkOut.Caption(), "00:00:00;00");
        EXPECT_EQ(p->MenuPicture(r.button), vp::kMenuRest);
        // A press on the deck now shown runs on it.
        FrontClick(p->lblMenu(r.button));
        s.t.Advance(300);
        if (r.button <= 2) EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 24 31 00 00 00 00 55"});
        else EXPECT_EQ((r.button == 3 ? p->lblMarkIn : p->lblMarkOut).Caption(), "10:00:00;00");
        EXPECT_TRUE(s.t.BoxTexts().empty());
    }
}

TEST(VtrPanel, FastCueAndDigitizeHandTheDeckOver) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    struct FastCue : qvx::DeckFastCue {
        std::vector<int> cued;
        void OpenDeckFastCue(int vtr) override { cued.push_back(vtr); }
    } fast_cue;
    s.t.st->roles().Register<qvx::DeckFastCue>(fast_cue);
    std::vector<int>& cued = fast_cue.cued;
    p->btMenu_Click(5);
    s.t.Advance(300);
    EXPECT_EQ(cued, std::vector<int>{3});

    // Digitize: the first free digitizing view opens on the deck, with the marks handed over.
    p->lblMarkIn.Show(qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "00:01:00;00"));
    p->lblMarkOut.Show(qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "00:02:00;00"));
    p->btMenu_Click(6);
    s.t.Advance(300);
    qvx::ViewWindows& views = s.t.st->views();
    ASSERT_TRUE(views.IsOpen(qvx::ViewKindId::DigitizingView, 1));
    EXPECT_EQ(views.Selection(qvx::ViewKindId::DigitizingView, 1), 3);
    EXPECT_EQ(views.handover().DigitizeMarkIn.Text(), "00:01:00;00");
    EXPECT_EQ(views.handover().DigitizeMarkOut.Text(), "00:02:00;00");
    // All eight open: nothing opens, and the deck is not left for the next view: one opened
    // later from the tool bar or the View menu starts on deck 1, not on a deck nobody asked it for.
    for (int n = 2; n <= 8; ++n) views.OpenNewView(qvx::ViewKindId::DigitizingView);
    s.t.Advance(10);
    FrontClick(p->btMenu(6));
    s.t.Advance(300);
    EXPECT_EQ(views.handover().DigitizeStartVTR, 0);
    views.CloseView(qvx::ViewKindId::DigitizingView, 5);
    s.t.Advance(10);
    views.OpenNewView(qvx::ViewKindId::DigitizingView);
    EXPECT_EQ(views.Selection(qvx::ViewKindId::DigitizingView, 5), 1);
}

TEST(VtrPanel, DigitizeGoesToTheDigitizingViewsWhenTheyPlayTheirRole) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    struct Digitizing : qvx::DigitizingViewWindow {
        std::vector<std::string> asked;
        bool OpenDigitizingView(int vtr, const qvx::Timecode& in, const qvx::Timecode& out) override {
            asked.push_back(std::to_string(vtr) + " " + in.Text() + " " + out.Text());
            return true;
        }
    } digitizing;
    // The one role every window that opens a digitizing view asks, the channel menu's included.
    s.t.st->roles().Register<qvx::DigitizingViewWindow>(digitizing);
    p->lblMarkIn.Show(qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "00:01:00;00"));
    p->lblMarkOut.Show(qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "00:02:00;00"));
    p->btMenu_Click(6);
    s.t.Advance(300);
    EXPECT_EQ(digitizing.asked, std::vector<std::string>{"3 00:01:00;00 00:02:00;00"});
    // The player opens the view: the station's view windows and their hand-over are left alone.
    qvx::ViewWindows& views = s.t.st->views();
    EXPECT_FALSE(views.IsOpen(qvx::ViewKindId::DigitizingView, 1));
    EXPECT_EQ(views.handover().DigitizeStartVTR, 0);
    EXPECT_NE(views.handover().DigitizeMarkIn.Text(), "00:01:00;00");
}

TEST(VtrPanel, DigitizeHandsTheMarksOverExactlyAsThePanelShowsThem) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    struct Digitizing : qvx::DigitizingViewWindow {
        qvx::Timecode in, out;
        bool OpenDigitizingView(int, const qvx::Timecode& i, const qvx::Timecode& o) override {
            in = i;
            out = o;
            return true;
        }
    } digitizing;
    s.t.st->roles().Register<qvx::DigitizingViewWindow>(digitizing);
    // As the deck sent them: frame 27 at 25 frames per second, and a seconds field of 75.
    const qvx::Timecode in = qvx::TimecodeFromBcd(qvx::VideoStandard::Pal, std::array<uint8_t, 4>{0x27, 0x00, 0x01, 0x10});
    const qvx::Timecode out = qvx::TimecodeFromBcd(qvx::VideoStandard::Pal, std::array<uint8_t, 4>{0x00, 0x75, 0x01, 0x10});
    p->lblMarkIn.Show(in);
    p->lblMarkOut.Show(out);
    EXPECT_EQ(p->lblMarkIn.Caption(), "10:01:00;27");
    p->btMenu_Click(6);
    s.t.Advance(300);
    EXPECT_EQ(digitizing.in.Text(), "10:01:00;27");
    EXPECT_EQ(digitizing.out.Text(), "10:01:75;00");
    EXPECT_EQ(digitizing.in.Frames(), in.Frames());
    EXPECT_EQ(digitizing.out.Frames(), out.Frames());
}

TEST(VtrPanel, WarningsBlinkForNoTapeLocalNoTimeCodeAndADeckThatStoppedAnswering) {
    struct Row { const char* name; bool tape_out, local, no_time, silent; const char* want; };
    const Row rows[] = {
        {"no tape", true, false, false, false, "NO-TAPE"},
        {"local", false, true, false, false, "LOCAL"},
        {"local without time code", false, true, true, false, "NO COMMUNICATION"},
        {"silent", false, false, false, true, "NOT RESPONDING"},
        {"all well", false, false, false, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        VtrStation s;
        frmVTR* p = s.Open();
        ASSERT_NE(p, nullptr);
        s.server.tape_out = r.tape_out;
        s.server.local = r.local;
        s.server.no_time = r.no_time;
        s.server.silent = r.silent;
        s.t.Advance(1000);
        bool seen = false, hidden = false;
        for (int i = 0; i < 4; ++i) {
            s.t.Advance(500);
            (p->lblWARNING.Visible() ? seen : hidden) = true;
        }
        if (*r.want) {
            EXPECT_TRUE(seen && hidden) << "it blinks";
            EXPECT_EQ(p->lblWARNING.Caption(), r.want);
        } else {
            EXPECT_FALSE(seen);
        }
        if (r.silent) {
            EXPECT_EQ(p->TimecodeShown(), "--:--:--;--") << "no frozen time code";
            // It answers again: the time code and the panel come back.
            s.server.silent = false;
            s.t.Advance(1000);
            EXPECT_EQ(p->TimecodeShown(), "10:00:00;00");
            s.t.Advance(1000);
            EXPECT_FALSE(p->lblWARNING.Visible());
        }
    }
}

// A deck without a time code (its device server silent, a deck its device server has no time for,
// a time reply cut short) is neither stepped nor pre-rolled, from its panel or the controller: where
// it stands is not known, and a cue to 00:00:00;00 would wind the tape back. Once its time code
// comes back, the step goes from where it stands.
TEST(VtrPanel, ADeckWithoutTimeCodeIsNeitherSteppedNorPreRolled) {
    struct Loss {
        const char* name;
        void (*lose)(FakeDeckServer&);
        void (*back)(FakeDeckServer&);
    };
    const Loss losses[] = {
        {"a device server gone quiet", [](FakeDeckServer& d) { d.silent = true; }, [](FakeDeckServer& d) { d.silent = false; }},
        {"no time code (74 FF)", [](FakeDeckServer& d) { d.no_time = true; }, [](FakeDeckServer& d) { d.no_time = false; }},
        {"a time reply cut short", [](FakeDeckServer& d) { d.short_time = true; },
         [](FakeDeckServer& d) { d.short_time = false; }},
    };
    struct Row { const char* name; platform::Image frmVTR::*button; int button_number, picture; int16_t key_function; const char* block; };
    const Row rows[] = {
        {"frame forward", &frmVTR::btFrFw, frmVTR::kBtFrFw, vp::kFrFwPressed, 0, "VTR 3: 24 31 01 00 00 10 66"},
        {"frame back", &frmVTR::btFrRev, frmVTR::kBtFrRev, vp::kFrRevPressed, 0, "VTR 3: 24 31 24 59 59 09 34"},
        {"pre-roll", &frmVTR::btPRE, frmVTR::kBtPRE, vp::kPrePressed, 0, "VTR 3: 24 31 00 55 59 09 0C"},
        {"the controller's Frame +1", nullptr, frmVTR::kBtFrFw, vp::kFrFwPressed, qvx::vtr_knob::kFrameForward,
         "VTR 3: 24 31 01 00 00 10 66"},
    };
    for (const Loss& l : losses) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(l.name) + ", " + r.name);
            VtrStation s("", true);
            frmVTR* p = OpenForTheController(s, r.key_function);
            ASSERT_NE(p, nullptr);
            const auto press = [&] {
                if (r.button) {
                    (p->*r.button).Click();
                    s.t.Advance(20);
                    return;
                }
                s.pad->PressKey(3);
                EXPECT_TRUE(s.SettleUntil([&] { return p->ButtonPicture(r.button_number) == r.picture; }));
            };
            // What the deck was sent up to Stop, pressed on the controller after the gesture.
            const auto sent_before_stop = [&] {
                s.pad->PressKey(4);
                Rows sent;
                EXPECT_TRUE(s.SettleUntil([&] {
                    for (const std::string& b : s.server.Blocks()) sent.push_back(b);
                    return !sent.empty() && sent.back() == "VTR 3: 20 00 20";
                })) << ::testing::PrintToString(sent);
                if (!sent.empty()) sent.pop_back();
                return sent;
            };
            l.lose(s.server);
            s.t.Advance(1000);
            ASSERT_TRUE(s.panels().Timecode(3).Text().empty());
            press();
            EXPECT_EQ(p->ButtonPicture(r.button_number), r.picture) << "the press still shows";
            EXPECT_EQ(sent_before_stop(), Rows{}) << "no cue to 00:00:00;00, which would wind the tape back";
            // The time code comes back: the step goes from where it stands.
            l.back(s.server);
            s.t.Advance(1000);
            EXPECT_EQ(p->TimecodeShown(), "10:00:00;00");
            (void)s.server.Blocks();
            press();
            EXPECT_EQ(sent_before_stop(), Rows{r.block});
        }
    }
}

// A playing deck's time code moves on the panel every frame: its time is asked once a frame, on
// the frame's grid, and each answer is shown as it comes.
TEST(VtrPanel, APlayingDecksTimeCodeMovesEveryFrame) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    s.server.play = true;   // a playing deck says so in its status
    s.server.stop = false;
    s.server.SetMoving(true);
    s.t.Advance(200);
    std::vector<std::string> shown{p->TimecodeShown()};
    for (int ms = 0; ms < 1000; ++ms) {
        s.t.Advance(1);
        if (p->TimecodeShown() != shown.back()) shown.push_back(p->TimecodeShown());
    }
    // 25 frames in a second of PAL, each shown once, in turn.
    EXPECT_GE(shown.size(), 25u) << ::testing::PrintToString(shown);
    EXPECT_LE(shown.size(), 26u) << ::testing::PrintToString(shown);
}

TEST(VtrPanel, StatusRepliesPaintTheButtonsAndLamps) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    p->btPlay_Click();
    s.t.Advance(300);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtPlay), vp::kPlayOn);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtStop), vp::kStopOff);
    EXPECT_EQ(p->LampPicture(frmVTR::kLampRight), vp::kLampRightOn);
    EXPECT_EQ(p->LampPicture(frmVTR::kLampMiddle), vp::kLampMoving);
    EXPECT_EQ(p->shServo.FillColor(), platform::Rgb(0, 255, 0));
    s.server.jog = true;
    s.t.Advance(300);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtJog), vp::kModeOn);
    EXPECT_EQ(p->ButtonPicture(frmVTR::kBtSH), vp::kModeOff);
}

// A deck's replies reach the panels whose slot shows the deck when they come, also a slot turned
// to another deck under its panel (as a layout restore or the digitizing hand-over turns it).
TEST(VtrPanel, ADecksRepliesReachThePanelsWhoseSlotShowsItThen) {
    VtrStation s;
    frmVTR* a = s.Open(3);
    frmVTR* b = s.Open(5);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->btPlay_Click();
    s.t.Advance(600);   // deck 5's unanswered polls share the card: deck 3's status waits for them
    EXPECT_EQ(a->ButtonPicture(frmVTR::kBtPlay), vp::kPlayOn);
    EXPECT_NE(b->ButtonPicture(frmVTR::kBtPlay), vp::kPlayOn);   // deck 5 never answers

    s.t.st->views().SetSelection(qvx::ViewKindId::VtrView, b->Slot(), 3);
    s.t.st->views().SetSelection(qvx::ViewKindId::VtrView, a->Slot(), 5);
    s.t.Advance(1500);
    EXPECT_EQ(b->ButtonPicture(frmVTR::kBtPlay), vp::kPlayOn);
    EXPECT_NE(b->TimecodeShown().find(':'), std::string::npos);
    // The deck stops (at its own front panel).
    s.server.play = false;
    s.server.stop = true;
    s.server.SetMoving(false);
    s.t.Advance(1500);   // deck 5's unanswered polls share the card
    EXPECT_EQ(b->ButtonPicture(frmVTR::kBtStop), vp::kStopOn);
    // Panel a shows deck 5 now: deck 3's stop is not its to show.
    EXPECT_EQ(a->ButtonPicture(frmVTR::kBtPlay), vp::kPlayOn);
    EXPECT_EQ(a->ButtonPicture(frmVTR::kBtStop), vp::kStopOff);
}

TEST(VtrPanel, SavedVtrSettingsReachTheOpenPanelsWithinHalfASecond) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    qvx::VTRSettings& v = s.t.st->settings().vtrs;
    v.VTRLabel[3] = "Edit A";
    v.VTRLabel[5] = "Edit B";
    v.VTRKeyLock[3] = true;
    s.panels().VtrSettingsSaved();
    s.t.Advance(500);
    EXPECT_EQ(p->lblFORM.Caption(), "Edit A");
    EXPECT_EQ(p->lblVTRPill(5).Caption(), "Edit B");
    EXPECT_EQ(p->cmbCH.List(2), "Edit A");
    EXPECT_EQ(p->cmbCH.ListIndex(), 2);
    EXPECT_EQ(p->shKey.FillColor(), platform::Rgb(255, 0, 0));
}

TEST(VtrPanel, ClosingFreesTheSlotAndTheDeckIsNoLongerPolled) {
    VtrStation s;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    p->imgEXIT.Click();
    s.t.Advance(10);
    EXPECT_FALSE(s.t.st->views().IsOpen(qvx::ViewKindId::VtrView, 1));
    EXPECT_EQ(s.panels().Selection(1), 0);
    const int polls = s.server.status_polls;
    s.t.Advance(1000);
    EXPECT_EQ(s.server.status_polls, polls);
    EXPECT_EQ(s.t.st->views().OpenNewView(qvx::ViewKindId::VtrView), 1);
}

}  // namespace
}  // namespace vtr_test

namespace vtr_test {
namespace {

TEST(VtrPanel, ALayoutRestoreOpensThePanelOnItsSavedDeckAndSwitchesAnOpenOne) {
    VtrStation s;
    qvx::ViewWindows& views = s.t.st->views();
    const qvx::LayoutView slot2{&s.t.st->view_registry().Kind(qvx::ViewKindId::VtrView), 2, "VTR_View_2"};
    qvx::ScreenLayoutEntry e;
    e.Open = true;
    e.Left = 300;
    e.Top = 200;
    e.Width = qvx::kVtrPanelWidth;
    e.Height = qvx::kVtrPanelCompact;
    e.Channel = 3;
    views.RestoreView(slot2, e);
    s.t.Advance(300);
    frmVTR* p = s.panels().Panel(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Deck(), 3);
    EXPECT_EQ(p->lblFORM.Caption(), "Deck 3");
    EXPECT_EQ(p->TimecodeShown(), "10:00:00;00");
    EXPECT_EQ(p->Left(), 300);
    // Restored again with deck 6: the open panel switches.
    e.Channel = 6;
    views.RestoreView(slot2, e);
    s.t.Advance(10);
    EXPECT_EQ(p->Deck(), 6);
    EXPECT_EQ(p->cmbCH.ListIndex(), 5);
    EXPECT_EQ(p->PillPicture(6), qvx::vtr_picture::kPillOn);
    EXPECT_EQ(s.knob->Controller().Device, 6);
}

// With the test centre following the active device on router 1 (here the loopback deck server),
// each deck's source routed there is one take: the takes sent since the last call, by the source
// input they name (a take reads "C 11111111" then the input and the output, four digits each).
std::vector<int> TakesSent(VtrStation& s) {
    std::vector<int> inputs;
    for (const std::string& b : s.server.Blocks()) {
        const size_t at = b.find("43 20 31 31 31 31 31 31 31 31 ");
        if (at == std::string::npos || b.size() < at + 42) continue;
        int input = 0;
        for (int k = 0; k < 4; ++k) input = input * 10 + (b[at + 30 + 3 * k + 1] - '0');
        inputs.push_back(input);
    }
    return inputs;
}

// The controller drives, and the test centre's monitor shows, the deck of the active window. A
// layout restored with two deck panels and then another window in front: the panels' first ticks
// take neither, and coming back to one panel takes both for its deck. A panel opened from the
// menu is the active window at its first tick and takes both at once.
TEST(VtrPanel, OnlyTheActivePanelsFirstTickTakesTheControllerAndTheTestCentre) {
    VtrStation s("", true);   // the controller connected: a panel that loses the front lets it go
    qvx::Settings& st = s.t.st->settings();
    st.routers.RTRIPAddress[1] = "127.0.0.1";
    st.routers.RTRPort[1] = std::to_string(s.server.socket.LocalPort());
    st.testCenter.TestCenterAutoEnabled = true;
    st.testCenter.TestCenterRouter = 1;
    for (int v = 1; v <= 16; ++v) {
        st.vtrs.VTRSourceRouter[v] = 1;
        st.vtrs.VTRSourceInput[v] = static_cast<int16_t>(100 + v);
    }
    qvx::ViewWindows& views = s.t.st->views();
    const qvx::ViewKind& kind = s.t.st->view_registry().Kind(qvx::ViewKindId::VtrView);
    const auto restore = [&](int slot, int deck) {
        qvx::ScreenLayoutEntry e;
        e.Open = true;
        e.Left = 300 * slot;
        e.Top = 200;
        e.Width = qvx::kVtrPanelWidth;
        e.Height = qvx::kVtrPanelCompact;
        e.Channel = static_cast<int16_t>(deck);
        views.RestoreView(qvx::LayoutView{&kind, slot, "VTR_View_" + std::to_string(slot)}, e);
    };
    restore(1, 3);
    restore(2, 6);
    views.ShowView(qvx::ViewKindId::OverallVtrView, true);   // the layout's last window, in front of both panels
    qvx::ViewForm* front = views.Window(qvx::ViewKindId::OverallVtrView);
    ASSERT_NE(front, nullptr);
    const int16_t bound_before = views.handover().SearchKnobPanel;
    ASSERT_EQ(s.knob->Controller().DeviceKind, 0) << "the panel behind let the controller go";

    s.t.Advance(1000);   // the panels' first ticks, and the link's sends
    frmVTR* first = s.panels().Panel(1);
    frmVTR* second = s.panels().Panel(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->Deck(), 3);
    ASSERT_EQ(second->Deck(), 6);
    ASSERT_TRUE(front->IsActive());
    EXPECT_EQ(views.handover().SearchKnobPanel, bound_before) << "no panel behind the active window drives the controller";
    EXPECT_EQ(s.knob->Controller().DeviceKind, 0) << "the controller drives no deck behind the active window";
    EXPECT_EQ(s.knob->Controller().Device, 0);
    // Each panel's activation as the layout showed it switched the monitor once; the first ticks,
    // behind the active window, not again.
    EXPECT_EQ(TakesSent(s), (std::vector<int>{103, 106})) << "the monitor keeps what the active window shows";

    // Back to the first panel: it drives deck 3, and the monitor shows deck 3.
    first->Activate();
    s.t.Advance(1000);
    EXPECT_EQ(views.handover().SearchKnobPanel, 1);
    EXPECT_EQ(s.knob->Controller().Device, 3);
    EXPECT_EQ(TakesSent(s), std::vector<int>{103});

    // A panel opened from the menu is the active window when its first tick chooses deck 1.
    const int view = views.OpenNewView(qvx::ViewKindId::VtrView);
    ASSERT_EQ(view, 3);
    s.t.Advance(5);   // its first tick
    ASSERT_TRUE(s.panels().Panel(view)->IsActive());
    EXPECT_EQ(views.handover().SearchKnobPanel, view);
    EXPECT_EQ(s.knob->Controller().DeviceKind, qvx::kActiveDeviceVtr);
    EXPECT_EQ(s.knob->Controller().Device, 1);
    s.t.Advance(1000);
    EXPECT_EQ(TakesSent(s), std::vector<int>{101});
}

}  // namespace
}  // namespace vtr_test
