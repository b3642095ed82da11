// The channel panel's audio fader bank against the video-server simulator, on the manual clock:
// the level command of each bank (2, 4, 8 and 16 audio channels, input and output), the bank's
// steps, the gang and unity, the levels kept per channel when the panel changes channel, the
// server's read-back and the two-channel layout, and the refusals (guard, lock, privilege).
#include <gtest/gtest.h>

#include <vector>

#include "channel_views/audio_meters.h"
#include "channel_views/channel_menu.h"
#include "panels/audio_faders.h"
#include "tests/panels/panel_fixture.h"

namespace qvx {
namespace {

// The level commands a channel received, in order.
std::vector<std::string> LevelBlocks(VideoServerSim& sim, int channel) {
    std::vector<std::string> out;
    for (const auto& r : sim.Channel(channel)->ReceivedDatagrams()) {
        if (r.datagram.size() < 7) continue;
        const std::string b = r.datagram.substr(5);
        const auto c1 = static_cast<uint8_t>(b[0]), c2 = static_cast<uint8_t>(b[1]);
        if ((c1 == 0xC4 || c1 == 0xC8 || c1 == 0xCF) && (c2 == 0x52 || c2 == 0x53)) {
            EXPECT_EQ(r.datagram[1], 0) << "level commands go with request tag 0";
            out.push_back(b);
        }
    }
    return out;
}

// Levels as the level command carries them: two bytes each, high first.
std::string Wire(std::initializer_list<int> levels) {
    std::string out;
    for (int v : levels) out += B({v >> 8, v & 0xFF});
    return out;
}

struct FaderFixture : PanelFixture {
    frmSRV* p = nullptr;
    // Channel 1 has `count` audio channels (channel 2 `count2`); a clip loaded on channel 1
    // makes its output show the clip (the output levels), else it shows the input.
    explicit FaderFixture(int count = 4, bool loaded = false, std::string sv1 = "", int count2 = 4)
        : PanelFixture("", std::move(sv1)) {
        sim->Channel(1)->SetAudioCount(count);
        sim->Channel(2)->SetAudioCount(count2);
        if (loaded) {
            sim->Channel(1)->LoadId(Id8("NEWS01"));
        }
        p = Open();
        t.Advance(2000);   // the audio count and the first level read-back
        Clear();
    }
    AudioFaders& a() { return p->faders(); }
    void Clear() {
        sim->Channel(1)->ClearReceived();
        sim->Channel(2)->ClearReceived();
        t.services.ClearBoxes();
    }
    // The operator presses the knob of a column and drags it to a top (twips in the fader area).
    void DragTo(int column, int top) {
        a().imgFADER(column).UserMouseDown(platform::kLeftButton, 0, 140, 0);
        a().imgFADER(column).UserMouseMove(platform::kLeftButton, 0, 140, top - a().KnobTop(column));
    }
};

TEST(FaderLevels, TopsAndLevelsAndTheCommandsBytes) {
    struct Case { double top; int level; };
    // 129 positions 15 twips apart; halves go to the even step.
    for (const Case& c : {Case{315, 65535}, Case{2235, 0}, Case{2220, 512}, Case{1275, 32768}, Case{1267.5, 32768},
                          Case{1252.5, 33792}, Case{322.5, 65535}, Case{330, 65024}}) {
        EXPECT_EQ(FaderLevelAtTop(c.top), c.level) << c.top;
    }
    EXPECT_EQ(FaderTopOfLevel(65535), 315);
    EXPECT_EQ(FaderTopOfLevel(65534), 315) << "a two-channel read-back of 7F FF shows at the top";
    EXPECT_EQ(FaderTopOfLevel(0), 2235);
    std::array<double, 17> levels{};
    levels[1] = 65535;
    levels[2] = 32767;
    levels[3] = 0;
    levels[4] = 512;
    EXPECT_EQ(FaderLevelBlock(4, false, levels), B({0xC8, 0x53, 0xFF, 0xFF, 0x7F, 0xFF, 0x00, 0x00, 0x02, 0x00}));
    EXPECT_EQ(FaderLevelBlock(2, true, levels), B({0xC4, 0x52, 0x7F, 0xFF, 0x3F, 0xFF}));
    EXPECT_EQ(FaderLevelBlock(8, true, levels)->substr(0, 3), B({0xCF, 0x52, 0x10}));
    EXPECT_EQ(FaderLevelBlock(16, false, levels)->size(), 3u + 32);
    EXPECT_FALSE(FaderLevelBlock(6, false, levels).has_value());
}

// Each bank of each server size: knobs dragged in every bank reachable, one command at the tick
// with every audio channel's level, which the server takes and reports back.
TEST(AudioFaders, EachBankSendsTheLevelBytesOfAllTheChannelsAudioChannels) {
    struct Drag { int bank; int column; int top; };
    struct Case {
        const char* name;
        int count;
        bool loaded;
        std::vector<Drag> drags;
        std::string block;
    };
    const int u = 32767;   // the server's levels before any change
    const std::vector<Case> cases = {
        {"two, input", 2, false, {{1, 1, 315}, {1, 2, 2235}}, B({0xC4, 0x52, 0x7F, 0xFF, 0x00, 0x00})},
        {"four, output", 4, true, {{1, 1, 315}, {1, 3, 2235}, {1, 4, 2220}},
         B({0xC8, 0x53}) + Wire({65535, u, 0, 512})},
        {"four, input", 4, false, {{1, 2, 1275}}, B({0xC8, 0x52}) + Wire({u, 32768, u, u})},
        {"eight", 8, true, {{1, 1, 315}, {2, 4, 2085}},
         B({0xCF, 0x53, 0x10}) + Wire({65535, u, u, u, u, u, u, 5120})},
        {"sixteen", 16, true, {{1, 1, 315}, {2, 2, 1275}, {3, 3, 2235}, {4, 4, 2085}},
         B({0xCF, 0x53, 0x20}) + Wire({65535, u, u, u, u, 32768, u, u, u, u, 0, u, u, u, u, 5120})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaderFixture f(c.count, c.loaded);
        int bank = 0;
        for (const Drag& d : c.drags) {
            while (bank < d.bank) {
                f.a().Image2.Click();
                ++bank;
            }
            ASSERT_TRUE(f.a().Shown());
            ASSERT_EQ(f.a().Bank(), d.bank);
            f.DragTo(d.column, d.top);
            EXPECT_EQ(f.a().KnobTop(d.column), d.top);
        }
        f.t.Advance(90);
        EXPECT_TRUE(LevelBlocks(*f.sim, 1).empty()) << "not before the 100 ms tick";
        f.t.Advance(400);
        EXPECT_EQ(LevelBlocks(*f.sim, 1), std::vector<std::string>{c.block}) << "one command for the burst";
        // The server keeps the levels and reports them back: the knobs stay where they were put.
        const Drag& last = c.drags.back();
        f.t.Advance(2000);
        EXPECT_EQ(f.a().KnobTop(last.column), last.top);
        if (c.count == 2) EXPECT_EQ(f.sim->Channel(1)->FaderLevel(true, 1), 65534) << "half scale, doubled";
        EXPECT_EQ(f.sim->Channel(1)->LevelCommands(), 1);
    }
}

// A level read-back that the server answers between a drag and the tick that sends it reports the
// levels from before the drag: the operator's change is not taken back by it (nor by another panel
// showing the channel), the tick sends it and the knob stays where it was put.
TEST(AudioFaders, AReadBackAnsweredBeforeTheTickDoesNotUndoTheDrag) {
    for (const bool second_panel : {false, true}) {
        SCOPED_TRACE(second_panel ? "a second panel shows the channel" : "one panel");
        FaderFixture f(4, false);
        const int u = 32767;
        if (second_panel) {
            frmSRV* other = f.Open();
            ASSERT_NE(other, nullptr);
            ASSERT_EQ(other->Channel(), 1);
            f.t.Advance(500);
            f.Clear();
        }
        f.a().Image2.Click();
        ASSERT_TRUE(f.a().Shown());
        f.DragTo(1, 315);
        // The read-back the link asks every 1.5 s, answered now with the levels the server still has.
        f.link().SendChannelCommand(1, B({0xC1, 0x51, 0x02}), 0, false);
        f.t.Advance(60);
        ASSERT_TRUE(LevelBlocks(*f.sim, 1).empty()) << "the tick came before the read-back's answer";
        int asked = 0;
        for (const std::string& b : f.sim->Channel(1)->ReceivedBlocks())
            if (b == B({0xC1, 0x51, 0x02})) ++asked;
        ASSERT_GE(asked, 1) << "the read-back was not asked before the tick";
        f.t.Advance(400);
        EXPECT_EQ(LevelBlocks(*f.sim, 1), std::vector<std::string>{B({0xC8, 0x52}) + Wire({65535, u, u, u})});
        EXPECT_EQ(f.a().KnobTop(1), 315);
        f.t.Advance(2000);
        EXPECT_EQ(f.a().KnobTop(1), 315) << "the server's next read-back has the new level";
    }
}

// A read-back asked before the level command but answered after the tick (the server was slow
// with it) reports the levels the command replaces: it neither moves the knob back nor puts the
// old level into the next command, which would undo the operator's first change on the server.
TEST(AudioFaders, AReadBackAskedBeforeTheLevelCommandDoesNotUndoIt) {
    FaderFixture f(4, false);
    const int u = 32767;
    f.a().Image2.Click();
    ASSERT_TRUE(f.a().Shown());
    f.DragTo(1, 315);
    f.t.Advance(70);
    // The read-back goes now, and its answer takes 45 ms: it comes after the tick at 100 ms.
    f.sim->Channel(1)->SetAnswerDelay(45);
    f.link().SendChannelCommand(1, B({0xC1, 0x51, 0x02}), 0, false);
    f.t.Advance(60);
    f.sim->Channel(1)->SetAnswerDelay(0);
    f.t.Advance(200);
    ASSERT_EQ(LevelBlocks(*f.sim, 1), std::vector<std::string>{B({0xC8, 0x52}) + Wire({65535, u, u, u})});
    EXPECT_EQ(f.a().KnobTop(1), 315) << "the old levels' answer moved the knob back";
    // Another fader moved before the next read-back: the command carries the first one's new level.
    f.Clear();
    f.DragTo(2, 315);
    f.t.Advance(200);
    EXPECT_EQ(LevelBlocks(*f.sim, 1), std::vector<std::string>{B({0xC8, 0x52}) + Wire({65535, 65535, u, u})});
    f.t.Advance(2000);
    EXPECT_EQ(f.a().KnobTop(1), 315);
    EXPECT_EQ(f.a().KnobTop(2), 315);
}

TEST(AudioFaders, TheButtonStepsThroughTheBanksTheChannelHas) {
    struct Case { int count; std::vector<int> firsts; };   // 0: hidden
    for (const Case& c : {Case{2, {1, 0, 1}}, Case{4, {1, 0, 1}}, Case{8, {1, 5, 0, 1}}, Case{16, {1, 5, 9, 13, 0, 1}}}) {
        SCOPED_TRACE(c.count);
        FaderFixture f(c.count);
        EXPECT_FALSE(f.a().Shown()) << "hidden when the panel opens";
        for (int first : c.firsts) {
            f.a().Image2.Click();
            EXPECT_EQ(f.a().Shown(), first != 0);
            if (first == 0) continue;
            for (int n = 1; n <= 4; ++n) EXPECT_EQ(f.a().FaderCaption(n), std::to_string(first + n - 1));
        }
    }
    // A double click (a click, then the double click) steps twice.
    FaderFixture f(16);
    f.a().Image2.Click();
    f.a().Image2.Click();
    f.a().Image2.DblClick();
    EXPECT_EQ(f.a().FaderCaption(1), "9");
}

TEST(AudioFaders, TheGangFollowsADragInEveryBankAndUnityMovesOneFader) {
    FaderFixture f(8, true);
    AudioFaders& a = f.a();
    a.Image2.Click();
    a.Image2.Click();   // 5-8
    a.imgGANG(2).Click();   // audio channel 6
    EXPECT_EQ(a.GangPicture(2), kPictureGangIn);
    a.Image2.Click();   // hidden
    a.Image2.Click();   // 1-4
    EXPECT_EQ(a.GangPicture(2), kPictureGangOut);
    a.imgGANG(1).Click();
    a.imgGANG(3).Click();
    const int top2 = a.KnobTop(2), top4 = a.KnobTop(4);
    f.DragTo(1, 615);
    EXPECT_EQ(a.KnobTop(3), 615) << "a gang member of the bank shown moves along";
    EXPECT_EQ(a.KnobTop(2), top2);
    EXPECT_EQ(a.KnobTop(4), top4);
    f.t.Advance(200);
    const int g = FaderLevelAtTop(615);
    const int u = 32767;
    EXPECT_EQ(LevelBlocks(*f.sim, 1), std::vector<std::string>{B({0xCF, 0x53, 0x10}) + Wire({g, u, g, u, u, g, u, u})});
    a.Image2.Click();   // 5-8: audio channel 6 placed at the gang's level
    EXPECT_EQ(a.KnobTop(2), 615);
    EXPECT_EQ(a.GangPicture(2), kPictureGangIn);
    // Unity on a ganged fader moves that fader only.
    f.Clear();
    a.cmdFADER(2).Click();
    EXPECT_EQ(a.KnobTop(2), FaderTopOfLevel(u));
    f.t.Advance(200);
    EXPECT_EQ(LevelBlocks(*f.sim, 1), std::vector<std::string>{B({0xCF, 0x53, 0x10}) + Wire({g, u, g, u, u, u, u, u})});
    // The gang and the bank belong to the slot: a reopened panel in the slot finds them.
    f.p->imgEXIT.Click();
    f.t.Advance(100);
    frmSRV* again = f.Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->faders().Bank(), 2);
    again->faders().Image2.Click();
    EXPECT_EQ(again->faders().GangPicture(1), kPictureGangIn);
    EXPECT_EQ(again->faders().GangPicture(2), kPictureGangOut);
}

TEST(AudioFaders, UnityTakesTheChannelsConfiguredLevel) {
    FaderFixture f(4, true, "SV_AUDIO_Channel_2=40000\r\nSV_AUDIO_Channel_3=70000\r\n");
    AudioFaders& a = f.a();
    a.Image2.Click();
    a.cmdFADER(2).Click();
    a.cmdFADER(3).Click();
    EXPECT_EQ(a.KnobTop(2), FaderTopOfLevel(40000));
    EXPECT_EQ(a.KnobTop(3), 315) << "a unity level beyond the two bytes is taken as full level";
    EXPECT_TRUE(f.p->txtFocus.HasFocus());
    f.t.Advance(200);
    EXPECT_EQ(LevelBlocks(*f.sim, 1), std::vector<std::string>{B({0xC8, 0x53}) + Wire({32767, 40000, 65535, 32767})});
}

// Levels belong to the channel: a panel switched to another channel sends that channel's levels,
// and a change still waiting for its tick goes to the channel it was made on.
TEST(AudioFaders, LevelsAreKeptPerChannelAcrossChannelChanges) {
    FaderFixture f(4, true);
    AudioFaders& a = f.a();
    a.Image2.Click();
    f.DragTo(1, 315);
    f.t.Advance(200);
    EXPECT_EQ(LevelBlocks(*f.sim, 1), std::vector<std::string>{B({0xC8, 0x53}) + Wire({65535, 32767, 32767, 32767})});

    f.p->cmbCH.UserSelect(1);   // channel 2
    f.t.Advance(2000);
    EXPECT_EQ(a.KnobTop(1), FaderTopOfLevel(32767)) << "channel 2's level, not channel 1's";
    f.Clear();
    f.DragTo(2, 2235);
    f.t.Advance(200);
    EXPECT_TRUE(LevelBlocks(*f.sim, 1).empty());
    // Channel 2 shows its input (nothing loaded there).
    EXPECT_EQ(LevelBlocks(*f.sim, 2), std::vector<std::string>{B({0xC8, 0x52}) + Wire({32767, 0, 32767, 32767})});

    f.p->cmbCH.UserSelect(0);   // back to channel 1
    f.t.Advance(2000);
    EXPECT_EQ(a.KnobTop(1), 315);
    EXPECT_EQ(a.KnobTop(2), FaderTopOfLevel(32767));
    // A change made just before the switch goes to its own channel at once; the other channel
    // gets nothing.
    f.Clear();
    f.DragTo(3, 2235);
    f.p->Pill_Click(2);
    f.t.Advance(500);
    EXPECT_EQ(LevelBlocks(*f.sim, 1), std::vector<std::string>{B({0xC8, 0x53}) + Wire({65535, 32767, 0, 32767})});
    EXPECT_TRUE(LevelBlocks(*f.sim, 2).empty());
}

// The layout follows the channel's audio count; a bank of a bigger server stays captioned until
// the next click, which hides it, while the read-back places the first columns.
TEST(AudioFaders, TwoChannelCoverAndTheCountOfTheChannelShown) {
    FaderFixture f(16, true, "", 2);
    AudioFaders& a = f.a();
    EXPECT_FALSE(a.CoverShown());
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(a.UnityShown(n));
    for (int i = 0; i < 3; ++i) a.Image2.Click();   // 9-12
    EXPECT_EQ(a.FaderCaption(1), "9");
    f.sim->Channel(2)->SetFaderLevel(true, 1, 0);
    f.p->cmbCH.UserSelect(1);   // channel 2: two audio channels
    f.t.Advance(2000);
    EXPECT_TRUE(a.CoverShown());
    EXPECT_TRUE(a.UnityShown(1));
    EXPECT_FALSE(a.UnityShown(3));
    EXPECT_FALSE(a.UnityShown(4));
    EXPECT_EQ(a.FaderCaption(1), "9");
    EXPECT_EQ(a.KnobTop(1), 2235) << "the read-back places column 1 from audio channel 1";
    a.Image2.Click();
    EXPECT_FALSE(a.Shown());
    f.p->cmbCH.UserSelect(0);
    f.t.Advance(2000);
    EXPECT_FALSE(a.CoverShown());
    EXPECT_TRUE(a.UnityShown(4));
}

TEST(AudioFaders, GuardLockAndPrivilegeRefuseADragAndUnityButNotTheGang) {
    FaderFixture f(4, false, "SV_Key_Lock=1\r\n");
    f.t.fail_unscripted = false;
    AudioFaders& a = f.a();
    a.Image2.Click();
    a.imgGANG(1).Click();
    EXPECT_EQ(a.GangPicture(1), kPictureGangIn) << "the gang needs no guard";
    EXPECT_TRUE(f.t.services.Boxes().empty());
    const int top = a.KnobTop(1);
    f.DragTo(1, 315);
    EXPECT_EQ(a.KnobTop(1), top);
    a.cmdFADER(2).Click();
    f.t.Advance(500);
    EXPECT_TRUE(LevelBlocks(*f.sim, 1).empty());
    ASSERT_EQ(f.t.services.Boxes().size(), 2u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text,
              "This function can't be executed because this server channel has the key lock on.");
    // A move off the track is ignored before any check.
    f.Clear();
    f.DragTo(1, 300);
    f.DragTo(1, 2250);
    EXPECT_TRUE(f.t.services.Boxes().empty());

    // Channel 2: locked by another application, then nobody logged on.
    f.p->cmbCH.UserSelect(1);
    f.t.Advance(2000);
    // Only the left button drags.
    f.Clear();
    a.imgFADER(1).UserMouseDown(platform::kRightButton, 0, 140, 0);
    a.imgFADER(1).UserMouseMove(platform::kRightButton, 0, 140, -300);
    f.t.Advance(500);
    EXPECT_TRUE(LevelBlocks(*f.sim, 2).empty());
    f.locks.locked = [](int ch) { return ch == 2; };
    f.Clear();
    f.DragTo(1, 315);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_NE(f.t.services.Boxes()[0].box.text.find("locked"), std::string::npos) << f.t.services.Boxes()[0].box.text;
    f.locks.locked = nullptr;
    f.t.st->users().SetCurrentUserIndex(0);
    f.Clear();
    f.DragTo(1, 315);
    a.cmdFADER(1).Click();
    f.t.Advance(500);
    EXPECT_TRUE(LevelBlocks(*f.sim, 2).empty());
    ASSERT_EQ(f.t.services.Boxes().size(), 2u);
    EXPECT_NE(f.t.services.Boxes()[0].box.text.find("do not have the privilege"), std::string::npos);
}

}  // namespace
}  // namespace qvx
