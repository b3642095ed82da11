// The channel panel's search knob and cue box against the video-server simulator: the pointer's
// angle gives the step and the block, jog movements are counted and sent every 150 ms, shuttle and
// variable speed 50 ms after the last movement, the bottom of the knob stops shuttle, the release
// sends the stop block of the mode, and every send (the timers' included) passes the guard and the
// privilege check. The cue box takes only filtered keys and cues the channel at each key release.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "server_link/jog_shuttle.h"
#include "tests/panels/panel_fixture.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// The knob and cue blocks a channel received, in order.
std::vector<std::string> KnobBlocks(VideoServerSim& sim, int channel) {
    std::vector<std::string> out;
    for (const std::string& b : sim.Channel(channel)->ReceivedBlocks()) {
        if (b.empty()) continue;
        const auto first = static_cast<uint8_t>(b[0]);
        if (first == 0x21 || first == 0x22 || (first == 0x24 && b.size() > 1 && static_cast<uint8_t>(b[1]) == 0x31))
            out.push_back(b);
    }
    return out;
}

struct KnobFixture : OpenPanelFixture {
    explicit KnobFixture(std::string sv1 = ProtectKeys()) : OpenPanelFixture(std::move(sv1)) {}
    // The left button held at `angle` degrees clockwise from the top of the knob.
    void Turn(int angle) {
        const double w = p->imgKNOB.Width(), h = p->imgKNOB.Height();
        const double r = w * 0.4, a = angle * 3.14159265358979 / 180;
        p->imgKNOB.UserMouseMove(platform::kLeftButton, 0, static_cast<int>(std::lround(w / 2 + r * std::sin(a))),
                            static_cast<int>(std::lround(h / 2 - r * std::cos(a))));
    }
    int Mode() { return link().jog_shuttle().SearchMode(p->Slot()); }
    std::vector<std::string> Sent(int channel = 1) { return KnobBlocks(*sim, channel); }
};

// An angle inside step s (2..20).
int AngleOfStep(int s) { return 18 * (s - 1); }

TEST(PanelKnob, PointerAngleAndStep) {
    struct Case {
        double x, y;
        int angle;
    };
    // A 1635-twip knob, its centre at 817.5, 817.5; the offsets round halves to even (482.5 to
    // 482, 517.5 to 518) before the angle is taken.
    const std::vector<Case> cases = {
        {817.5, 100, 0},   {817.5, 1500, 180}, {817.5, 817.5, 0}, {1500, 817.5, 90},  {100, 817.5, 270},
        {1300, 300, 43},   {1300, 1300, 135},  {300, 1300, 227},  {300, 300, 314},    {810, 100, 358},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(KnobAngle(c.x, c.y, 1635, 1635), c.angle);
    }
    const std::vector<std::pair<int, int>> steps = {{0, 1},    {8, 1},    {9, 2},    {26, 2},   {27, 3},  {90, 6},
                                                    {170, 10}, {171, 11}, {188, 11}, {189, 12}, {270, 16}, {350, 20},
                                                    {351, 1},  {359, 1}};
    for (auto [angle, step] : steps) EXPECT_EQ(KnobStep(angle), step) << angle;
    // The bottom is the end stop of both directions; the top may be crossed.
    EXPECT_TRUE(KnobEndStop(160, 200));
    EXPECT_TRUE(KnobEndStop(170, 339));
    EXPECT_FALSE(KnobEndStop(160, 340));
    EXPECT_TRUE(KnobEndStop(200, 150));
    EXPECT_TRUE(KnobEndStop(188, 21));
    EXPECT_FALSE(KnobEndStop(200, 20));
    EXPECT_FALSE(KnobEndStop(180, 200));
}

TEST(PanelKnob, ShuttleAndVariableSpeedSendTheLastPosition50msAfterTheMovement) {
    struct Case {
        int mode, step;
        std::string block;
    };
    const std::vector<Case> cases = {
        {kSearchModeShuttle, 7, B({0x22, 0x13, 0x49, 0xA0})}, {kSearchModeShuttle, 16, B({0x22, 0x23, 0x40, 0x00})},
        {kSearchModeVar, 2, B({0x22, 0x12, 0x29, 0xA0})},     {kSearchModeVar, 6, B({0x21, 0x12, 0x40})},
        {kSearchModeVar, 16, B({0x21, 0x22, 0x40})},          {kSearchModeVar, 20, B({0x22, 0x22, 0x29, 0xA0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " step " + std::to_string(c.step));
        KnobFixture f;
        f.p->btMode_Click(c.mode);
        f.t.Advance(300);
        f.Clear();
        f.Turn(AngleOfStep(c.step));
        EXPECT_EQ(f.p->knob().Picture(), c.step);
        EXPECT_EQ(f.p->imgKNOB.Picture(), KnobPictureNumber(c.step)) << "the knob image shows the turned knob";
        f.t.Advance(40);
        EXPECT_TRUE(f.Sent().empty()) << "not before 50 ms";
        f.t.Advance(300);
        EXPECT_EQ(f.Sent(), std::vector<std::string>{c.block});
        EXPECT_EQ(f.Sent(2), std::vector<std::string>{c.block}) << "the protect partner follows";
    }
}

// A block built from the knob belongs to the channel it was turned for: a panel that shows another
// channel before the block goes sends it to neither.
TEST(PanelKnob, TheKnobsPendingBlockEndsWhenThePanelChangesChannel) {
    struct Case {
        const char* name;
        int mode, step;
    };
    for (const Case& c : {Case{"shuttle", kSearchModeShuttle, 7}, Case{"jog", kSearchModeJog, 3}}) {
        SCOPED_TRACE(c.name);
        KnobFixture f("");   // channel 2 no protect partner of channel 1
        f.p->btMode_Click(c.mode);
        f.t.Advance(300);
        f.Clear();
        f.Turn(AngleOfStep(c.step));
        f.t.Advance(20);
        f.p->cmbCH.UserSelect(1);   // channel 2
        ASSERT_EQ(f.p->Channel(), 2);
        f.t.Advance(600);
        EXPECT_TRUE(f.Sent(2).empty());
        EXPECT_FALSE(f.p->knob().timeSearch.Enabled());
        EXPECT_FALSE(f.p->knob().timeJOG.Enabled());
    }
}

// The record question of a knob movement or release holds the event while the controller or the
// operator may move the panel: the answer was given for the recording channel, so the block is
// neither built nor sent, to that channel or to the one the panel shows now.
TEST(PanelKnob, AKnobEventWhosePanelMovedDuringTheRecordQuestionSendsNothing) {
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "release" : "movement");
        KnobFixture f("");   // channel 2 no protect partner of channel 1
        ASSERT_TRUE(f.link().StationConfig().record_termination);
        f.p->btMode_Click(kSearchModeShuttle);
        f.t.Advance(300);
        f.Transport(1, "\x20\x02");   // channel 1 records
        f.Clear();
        bool asked = false;
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (asked || box.buttons != platform::MsgButtons::YesNo) return platform::MsgAnswer::None;
            asked = true;
            f.p->cmbCH.UserSelect(1);   // the panel moves on to channel 2 meanwhile
            return platform::MsgAnswer::Yes;
        });
        if (release) f.p->imgKNOB.UserMouseUp(platform::kLeftButton, 0, 0, 0);
        else f.Turn(AngleOfStep(7));
        f.t.services.SetOnBox({});
        ASSERT_TRUE(asked);
        ASSERT_EQ(f.p->Channel(), 2);
        f.t.Advance(300);
        EXPECT_TRUE(f.Sent(2).empty()) << "a channel never turned or asked about was sent the knob's block";
        EXPECT_TRUE(f.Sent(1).empty());
    }
}

TEST(PanelKnob, AFastShuttleTurnSendsOneBlockAndTheBottomStopsIt) {
    KnobFixture f;
    f.p->btMode_Click(kSearchModeShuttle);
    f.t.Advance(300);
    f.Clear();
    for (int s = 2; s <= 10; ++s) {
        f.Turn(AngleOfStep(s));
        f.t.Advance(10);
    }
    f.t.Advance(300);
    EXPECT_EQ(f.Sent(), std::vector<std::string>{B({0x22, 0x13, 0x6C, 0xBA})});
    // Standing at step 10 (162 degrees), the bottom and the whole left half are out of reach.
    f.Clear();
    for (int angle : {175, 200, 270, 339}) {
        f.Turn(angle);
        EXPECT_EQ(f.p->knob().Picture(), 10) << angle;
    }
    f.t.Advance(300);
    EXPECT_TRUE(f.Sent().empty());
    // Across the top it goes on, to the fastest reverse step.
    f.Turn(345);
    f.t.Advance(300);
    EXPECT_EQ(f.Sent(), std::vector<std::string>{B({0x22, 0x23, 0x16, 0x5C})});
}

TEST(PanelKnob, JogCountsStepChangesAndStopsOneTickAfterTheKnob) {
    KnobFixture f;
    f.p->btMode_Click(kSearchModeJog);
    f.t.Advance(300);
    f.Clear();
    // Three changes within one tick: speed 3 forward.
    for (int s : {2, 3, 4}) f.Turn(AngleOfStep(s));
    f.t.Advance(160);
    EXPECT_EQ(f.Sent(), std::vector<std::string>{B({0x22, 0x11, 0x20, 0x00})});
    EXPECT_EQ(f.Sent(2), std::vector<std::string>{B({0x22, 0x11, 0x20, 0x00})});
    // The knob stopped: the next tick sends the jog stop and the timer ends.
    f.t.Advance(150);
    f.t.Advance(1000);
    EXPECT_EQ(f.Sent(), (std::vector<std::string>{B({0x22, 0x11, 0x20, 0x00}), B({0x21, 0x11, 0x00})}));
    EXPECT_FALSE(f.p->knob().timeJOG.Enabled());
    EXPECT_EQ(f.p->knob().Picture(), 1);

    // A jump of several steps counts one; crossing the top clockwise (20 -> 1) counts forward,
    // back across it counts in reverse.
    f.Clear();
    f.Turn(AngleOfStep(9));    // 4 -> 9: +1
    f.t.Advance(150);
    f.Turn(AngleOfStep(20));   // 9 -> 20: -1
    f.Turn(AngleOfStep(19));   // -1
    f.t.Advance(150);
    f.Turn(AngleOfStep(20));   // +1
    f.Turn(0);                 // 20 -> 1: +1
    f.t.Advance(150);
    EXPECT_EQ(f.Sent(), (std::vector<std::string>{B({0x22, 0x11, 0x16, 0x5C}), B({0x22, 0x21, 0x1C, 0xE6}),
                                                  B({0x22, 0x11, 0x1C, 0xE6})}));

    // Nine or more changes within a tick run at the top speed.
    f.t.Advance(1000);
    f.Clear();
    for (int s = 2; s <= 12; ++s) f.Turn(AngleOfStep(s));
    f.t.Advance(150);
    EXPECT_EQ(f.Sent().at(0), B({0x22, 0x11, 0x3C, 0xE6}));
}

TEST(PanelKnob, TheFirstMovementOfAPanelWithoutAModeMakesItAJogPanel) {
    KnobFixture f;
    f.link().jog_shuttle().SetSearchMode(f.p->Slot(), kSearchModeNone);
    f.Turn(AngleOfStep(5));
    f.t.Advance(60);
    EXPECT_EQ(f.Sent(), std::vector<std::string>{B({0x21, 0x11, 0x00})});
    EXPECT_EQ(f.Mode(), kSearchModeJog);
}

TEST(PanelKnob, ReleaseSendsTheStopBlockOfTheMode) {
    for (auto [mode, stop] : std::vector<std::pair<int, std::string>>{{kSearchModeShuttle, B({0x21, 0x13, 0x00})},
                                                                      {kSearchModeVar, B({0x21, 0x12, 0x00})},
                                                                      {kSearchModeNone, B({0x21, 0x11, 0x00})}}) {
        SCOPED_TRACE(mode);
        KnobFixture f;
        f.link().jog_shuttle().SetSearchMode(f.p->Slot(), mode);
        if (mode != kSearchModeNone) {
            f.Turn(AngleOfStep(7));
            f.t.Advance(300);
        }
        f.Clear();
        f.p->imgKNOB.UserMouseUp(platform::kLeftButton, 0, 0, 0);
        EXPECT_EQ(f.p->knob().Picture(), 1);
        EXPECT_EQ(f.p->imgKNOB.Picture(), KnobPictureNumber(1)) << "back at rest";
        f.t.Advance(300);
        EXPECT_EQ(f.Sent(), std::vector<std::string>{stop});
        EXPECT_EQ(f.Sent(2), std::vector<std::string>{stop});
        EXPECT_NE(f.Mode(), kSearchModeNone);
    }
}

TEST(PanelKnob, GuardAndPrivilegeStopTheKnobAndItsTimers) {
    KnobFixture f;
    f.t.fail_unscripted = false;
    f.p->btMode_Click(kSearchModeShuttle);
    f.t.Advance(300);
    f.Clear();
    f.t.services.ClearBoxes();
    // Any button but the left does nothing, not even the guard.
    LinkRecords::Config(f.link(), 1)->key_lock = true;
    f.p->imgKNOB.UserMouseMove(platform::kRightButton, 0, 100, 100);
    EXPECT_TRUE(f.t.services.Boxes().empty());
    // A key-locked channel: the movement is refused with the guard's message, nothing sent.
    f.Turn(AngleOfStep(5));
    f.t.Advance(300);
    EXPECT_TRUE(f.Sent().empty());
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text,
              "This function can't be executed because this server channel has the key lock on.");
    // The release: knob back at rest, but nothing sent.
    f.p->imgKNOB.UserMouseUp(platform::kLeftButton, 0, 0, 0);
    EXPECT_EQ(f.p->knob().Picture(), 1);
    f.t.Advance(300);
    EXPECT_TRUE(f.Sent().empty());

    // Locked while the knob turns: the pending shuttle block and the jog ticks are not sent.
    LinkRecords::Config(f.link(), 1)->key_lock = false;
    f.Turn(AngleOfStep(5));
    LinkRecords::Config(f.link(), 1)->key_lock = true;
    f.t.Advance(300);
    EXPECT_TRUE(f.Sent().empty());
    LinkRecords::Config(f.link(), 1)->key_lock = false;
    f.p->btMode_Click(kSearchModeJog);
    f.t.Advance(300);
    f.Clear();
    f.Turn(AngleOfStep(6));
    f.Turn(AngleOfStep(7));
    LinkRecords::Config(f.link(), 1)->key_lock = true;
    f.t.Advance(600);
    EXPECT_TRUE(f.Sent().empty());
    EXPECT_FALSE(f.p->knob().timeJOG.Enabled());

    // Nobody logged on: the privilege refusal, for a movement and for the release.
    LinkRecords::Config(f.link(), 1)->key_lock = false;
    f.t.st->users().SetCurrentUserIndex(0);
    f.t.services.ClearBoxes();
    f.Turn(AngleOfStep(9));
    f.p->imgKNOB.UserMouseUp(platform::kLeftButton, 0, 0, 0);
    f.t.Advance(600);
    EXPECT_TRUE(f.Sent().empty());
    ASSERT_EQ(f.t.services.Boxes().size(), 2u);
    EXPECT_NE(f.t.services.Boxes()[1].box.text.find("do not have the privilege"), std::string::npos);
}

// The cue box's spinners step the box and cue the channel (and its protect partner) to the new
// time, with the box's focus or without; a recording channel is stepped but not cued.
TEST(PanelKnob, CueSpinnersStepTheBoxAndCueTheChannel) {
    KnobFixture f;
    f.t.fail_unscripted = false;
    if (f.p->SizeMode() != PanelSizeMode::Full) f.p->imgSIZE(1).UserMouseClickRelease(1, 0, 5, 5);
    ASSERT_EQ(f.p->SizeMode(), PanelSizeMode::Full);
    f.p->txtCUE.SetText("00:00:10;00");
    f.Clear();
    f.p->UpDownSV(1).UserUp();   // a minute on
    f.t.Advance(300);
    EXPECT_EQ(f.p->txtCUE.Text(), "00:01:10;00");
    const std::string cue = B({0x24, 0x31, 0x00, 0x10, 0x01, 0x00});
    EXPECT_EQ(f.Sent(), std::vector<std::string>{cue});
    EXPECT_EQ(f.Sent(2), std::vector<std::string>{cue}) << "the protect partner follows";
    // In the box with the focus, the stepped text stays through the box's edit guard.
    f.p->txtCUE.UserFocus();
    ASSERT_TRUE(f.p->txtCUE.HasFocus());
    f.Clear();
    f.p->UpDownSV(3).UserDown();   // a frame back
    f.t.Advance(300);
    EXPECT_EQ(f.p->txtCUE.Text(), "00:01:09;29");
    EXPECT_EQ(f.Sent(), std::vector<std::string>{B({0x24, 0x31, 0x29, 0x09, 0x01, 0x00})});
    f.Transport(1, "\x20\x02");
    f.Clear();
    f.p->UpDownSV(2).UserUp();
    f.t.Advance(300);
    EXPECT_EQ(f.p->txtCUE.Text(), "00:01:10;29");
    EXPECT_TRUE(f.Sent().empty()) << "a recording channel is not cued";
}

TEST(PanelKnob, CueBoxTakesFilteredKeysAndCuesAtEachRelease) {
    KnobFixture f;
    f.t.fail_unscripted = false;
    platform::TextBox& box = f.p->txtCUE;
    if (f.p->SizeMode() != PanelSizeMode::Full) f.p->imgSIZE_Click(1);   // the cue box shows
    ASSERT_EQ(f.p->SizeMode(), PanelSizeMode::Full);
    box.SetFocus();
    ASSERT_TRUE(box.HasFocus());
    box.SetSelStart(3);
    for (char ch : std::string("0105")) box.UserKey(ch, 0, ch);
    f.t.Advance(300);
    EXPECT_EQ(box.Text(), "00:01:05;00");
    const std::string cue = B({0x24, 0x31, 0x00, 0x05, 0x01, 0x00});
    auto sent = f.Sent();
    ASSERT_EQ(sent.size(), 4u) << "one cue per key released";
    EXPECT_EQ(sent.back(), cue);
    EXPECT_EQ(f.Sent(2).back(), cue) << "the protect partner follows";

    // Delete is swallowed; a paste is undone.
    box.UserKey(46, 0, 0);
    EXPECT_EQ(box.Text(), "00:01:05;00");
    box.SetText("12:34:56;00");
    EXPECT_EQ(box.Text(), "00:01:05;00");
    // A digit impossible at its place is refused.
    box.SetSelStart(3);
    box.UserKey('7', 0, '7');
    EXPECT_EQ(box.Text(), "00:01:05;00");

    // The spinners still step the box while it has the focus.
    f.p->UpDownSV_Step(1, true);
    EXPECT_EQ(box.Text(), "00:02:05;00");

    // Escape moves the focus away: its release does not cue.
    f.t.Advance(300);
    f.Clear();
    box.UserKey(27, 0, 27);
    EXPECT_FALSE(box.HasFocus());
    f.t.Advance(300);
    EXPECT_TRUE(f.Sent().empty());

    // A recording channel is not cued; a key-locked one refuses with the guard's message.
    box.SetFocus();
    f.Transport(1, "\x20\x02");
    f.Clear();
    box.UserKey('1', 0, '1');
    f.t.Advance(300);
    EXPECT_TRUE(f.Sent().empty());
    f.Transport(1, "\x20\x00");
    LinkRecords::Config(f.link(), 1)->key_lock = true;
    f.Clear();
    f.t.services.ClearBoxes();
    box.UserKey('2', 0, '2');
    f.t.Advance(300);
    EXPECT_TRUE(f.Sent().empty());
    EXPECT_EQ(f.t.services.Boxes().size(), 1u);
}

// A key released in the cue box asks the operator's privilege, then tests the key lock alone: no
// question before a recording channel (it is left alone without a word, as no cue could go), and a
// channel held by another application is cued.
TEST(PanelKnob, TheCueBoxAsksThePrivilegeAndTheKeyLockAndNoQuestion) {
    struct Case {
        const char* name;
        std::function<void(KnobFixture&)> arrange;
        const char* box;   // the message shown, "" none
        bool cued;
    };
    const std::vector<Case> cases = {
        {"a recording channel, Record_Termination on", [](KnobFixture& f) { f.Transport(1, "\x20\x02"); }, "", false},
        {"locked by another application", [](KnobFixture& f) { f.locks.locked = [](int ch) { return ch == 1; }; }, "",
         true},
        {"key lock", [](KnobFixture& f) { LinkRecords::Config(f.link(), 1)->key_lock = true; }, "key lock on", false},
        {"nobody logged in", [](KnobFixture& f) { f.t.st->users().SetCurrentUserIndex(0); },
         "do not have the privilege", false},
        {"key lock and nobody logged in: the privilege first",
         [](KnobFixture& f) {
             LinkRecords::Config(f.link(), 1)->key_lock = true;
             f.t.st->users().SetCurrentUserIndex(0);
         },
         "do not have the privilege", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnobFixture f;
        f.t.fail_unscripted = false;
        ASSERT_TRUE(f.link().StationConfig().record_termination);
        if (f.p->SizeMode() != PanelSizeMode::Full) f.p->imgSIZE_Click(1);
        platform::TextBox& box = f.p->txtCUE;
        box.SetFocus();
        c.arrange(f);
        f.Clear();
        f.t.services.ClearBoxes();
        f.t.services.QueueAnswer(platform::MsgAnswer::Yes);   // were a question asked
        box.SetSelStart(3);
        box.UserKey('0', 0, '0');
        f.t.Advance(300);
        if (*c.box) {
            // (Without the privilege the panel's key map refuses the key's press too.)
            ASSERT_FALSE(f.t.services.Boxes().empty());
            for (const auto& b : f.t.services.Boxes()) EXPECT_NE(b.box.text.find(c.box), std::string::npos) << b.box.text;
        } else {
            EXPECT_TRUE(f.t.services.Boxes().empty());
        }
        const std::string cue = B({0x24, 0x31, 0x00, 0x00, 0x00, 0x00});
        EXPECT_EQ(f.Sent(), c.cued ? std::vector<std::string>{cue} : std::vector<std::string>{});
        EXPECT_EQ(f.Sent(2), c.cued ? std::vector<std::string>{cue} : std::vector<std::string>{}) << "the partner";
    }
}

}  // namespace
}  // namespace qvx
