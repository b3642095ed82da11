// The live audio levels of the editor's server slots against the video-server simulator, on the
// manual clock: the level requests (C1 51 02 under tags 2 and 3) 20 ms after going on line and
// every 2 s, the replies moving the faders without an echo, the level block of 2, 4, 8 and 16
// audio channels 100 ms after the last move, the unity buttons, and the refusals (key lock, no
// operator logged in, off line).
#include <gtest/gtest.h>

#include "editor/editor_rules.h"
#include "server_link/link_tables.h"
#include "tests/editor/editor_fixture.h"
#include "server_link/link_records.h"

namespace editor_test {
namespace {

using qvx_test::Bytes;

std::string Levels(std::initializer_list<int> levels) {
    std::string out;
    for (int v : levels) out += Bytes({v >> 8, v & 0xFF});
    return out;
}

// Channels 1 and 2 in slots 1 and 2 of an open editor, both slots enabled and off line.
struct LevelFixture : EditorFixture {
    frmAddEvent* e = nullptr;
    explicit LevelFixture(const std::string& sv1 = "SV_Domain=1\r\n") : EditorFixture("", sv1) {
        e = &Add();
        On(e->cmdSVENABLE(1)).Click();
        On(e->cmdSVENABLE(2)).Click();
        e->cmbSV(2).SetListIndex(1);
        t.Advance(3000);
        ClearSim();
        t.services.ClearBoxes();
    }
    // The editor's level requests (the station's own polls ask other levels under other tags).
    std::vector<TaggedBlock> Requests(int channel) {
        std::vector<TaggedBlock> out;
        for (const TaggedBlock& b : Blocks(*sim, channel, 0xC1, 0x51))
            if (b.tag == 2 || b.tag == 3) out.push_back(b);
        return out;
    }
    std::vector<TaggedBlock> LevelSends(int channel) {
        std::vector<TaggedBlock> out;
        for (int c1 : {0xC4, 0xC8, 0xCF})
            for (const TaggedBlock& b : Blocks(*sim, channel, c1, 0x52)) out.push_back(b);
        return out;
    }
    void SetAudioCount(int channel, int n) {
        sim->Channel(channel)->SetAudioCount(n);
        LinkRecords::Channel(link(), channel)->ChannelAudioCount = n;
    }
};

TEST(EditorLevels, RequestsGoTwentyMillisecondsAfterOnLineThenEveryTwoSeconds) {
    LevelFixture f;
    frmAddEvent& w = *f.e;
    f.t.Advance(5000);
    EXPECT_TRUE(f.Requests(1).empty()) << "off line: no requests";
    f.On(w.chkONLINE(1)).Click();
    const int64_t on = f.t.clock.NowMs();
    f.t.Advance(19);
    EXPECT_TRUE(f.Requests(1).empty());
    f.t.Advance(2);
    ASSERT_EQ(f.Requests(1).size(), 1u);
    EXPECT_EQ(f.Requests(1)[0].block, Bytes({0xC1, 0x51, 0x02}));
    EXPECT_EQ(f.Requests(1)[0].tag, 2);
    EXPECT_LE(f.Requests(1)[0].at_ms - on, 21);
    f.t.Advance(1990);
    EXPECT_EQ(f.Requests(1).size(), 1u);
    f.t.Advance(20);
    EXPECT_EQ(f.Requests(1).size(), 2u);
    // Slot 2 on line too: each tick asks channel 1 under tag 2, then channel 2 under tag 3.
    f.On(w.chkONLINE(2)).Click();
    f.t.Advance(30);
    ASSERT_EQ(f.Requests(2).size(), 1u);
    EXPECT_EQ(f.Requests(2)[0].tag, 3);
    EXPECT_EQ(f.Requests(1).size(), 3u);
    // A slot on line but not taking part gets no requests; a hidden editor asks nothing.
    f.On(w.cmdSVENABLE(2)).Click();   // off: the reset also puts it off line
    w.chkONLINE(2).SetValue(1);        // as a loader may leave it
    f.ClearSim();
    f.t.Advance(2100);
    EXPECT_EQ(f.Requests(1).size(), 2u) << "20 ms after the click, then 2 s on";
    EXPECT_TRUE(f.Requests(2).empty());
    w.Hide();
    f.ClearSim();
    f.t.Advance(6000);
    EXPECT_TRUE(f.Requests(1).empty());
    w.Show();
    f.t.Advance(2100);
    EXPECT_EQ(f.Requests(1).size(), 1u) << "the first tick after it is shown again";
}

TEST(EditorLevels, RepliesMoveTheFadersWithoutAnEcho) {
    LevelFixture f;
    frmAddEvent& w = *f.e;
    f.SetAudioCount(1, 4);
    for (int k = 1; k <= 4; ++k) f.sim->Channel(1)->SetFaderLevel(true, k, static_cast<uint16_t>(10000 * k));
    f.On(w.chkONLINE(1)).Click();
    f.t.Advance(100);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(w.sldAudio(k, 1).Value(), 65535 - 10000 * k) << k;
    EXPECT_EQ(w.sldAudio(5, 1).Value(), 65535 - 32767) << "not carried by a four-channel reply";
    f.t.Advance(4000);
    EXPECT_TRUE(f.LevelSends(1).empty()) << "a reply is not sent back";
    EXPECT_FALSE(w.timeFaders[1]->Enabled());
    EXPECT_EQ(f.Requests(1).size(), 3u) << "and holds no request back";
}

// A level reply to a request made before the slot went off line, or before Cancel put the
// new-event defaults back, moves no slider: only a slot still on line follows its server.
TEST(EditorLevels, AReplyThatComesAfterTheSlotLeftTheLineMovesNothing) {
    struct Case {
        const char* name;
        bool cancel;   // else: off line, the operator's level set
    };
    for (const Case& c : {Case{"off line", false}, Case{"cancelled", true}}) {
        SCOPED_TRACE(c.name);
        LevelFixture f;
        frmAddEvent& w = *f.e;
        f.SetAudioCount(1, 4);
        for (int k = 1; k <= 4; ++k) f.sim->Channel(1)->SetFaderLevel(true, k, static_cast<uint16_t>(10000 * k));
        f.sim->Channel(1)->SetAnswerDelay(150);
        f.On(w.chkONLINE(1)).Click();
        f.t.Advance(25);   // the first request left at 20 ms; its answer is 150 ms away
        if (c.cancel) {
            f.On(w.cmdCANCEL).Click();
            f.t.Advance(300);
            frmAddEvent& again = f.Add();
            f.t.Advance(50);
            f.On(again.cmdSVENABLE(1)).Click();
            EXPECT_EQ(again.sldAudio(1, 1).Value(), 65535 - 32767) << "the new event's default";
            continue;
        }
        f.On(w.chkOFFLINE(1)).Click();
        f.On(w.sldAudio(1, 1)).UserChange(1234);
        f.t.Advance(300);
        EXPECT_EQ(w.sldAudio(1, 1).Value(), 1234);
    }
}

TEST(EditorLevels, OneBlockPerBurstByteExactForEachAudioCount) {
    struct Case {
        int count;
        std::vector<int> sliders;   // audio channels 1..n
        std::string want;
    };
    std::vector<int> eight(8), sixteen(16);
    std::string eight_want = Bytes({0xCF, 0x52, 0x10}), sixteen_want = Bytes({0xCF, 0x52, 0x20});
    for (int k = 0; k < 16; ++k) {
        sixteen[static_cast<size_t>(k)] = 4096 * k;
        sixteen_want += Levels({65535 - 4096 * k});
        if (k < 8) {
            eight[static_cast<size_t>(k)] = 1000 * k;
            eight_want += Levels({65535 - 1000 * k});
        }
    }
    const Case cases[] = {
        {4, {32768, 32768, 32768, 32768}, Bytes({0xC8, 0x52}) + Levels({0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF})},
        {2, {0, 65535}, Bytes({0xC4, 0x52, 0x7F, 0xFF, 0x00, 0x00})},
        {2, {3, 32768}, Bytes({0xC4, 0x52, 0x7F, 0xFE, 0x3F, 0xFF})},
        {8, eight, eight_want},
        {16, sixteen, sixteen_want},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        LevelFixture f;
        frmAddEvent& w = *f.e;
        f.SetAudioCount(1, c.count);
        f.On(w.chkONLINE(1)).Click();
        f.t.Advance(500);
        f.ClearSim();
        // A drag over every fader, the moves 30 ms apart: one block, 100 ms after the last.
        auto move = [&](int k, int v) {
            platform::Slider& s = f.On(w.sldAudio(k, 1));
            if (s.Value() == v) s.UserChange(v == 65535 ? v - 1 : v + 1);
            s.UserChange(v);
        };
        for (size_t k = 0; k < c.sliders.size(); ++k) {
            move(static_cast<int>(k) + 1, c.sliders[k]);
            f.t.Advance(30);
        }
        EXPECT_TRUE(f.LevelSends(1).empty());
        f.t.Advance(80);
        const std::vector<TaggedBlock> sent = f.LevelSends(1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].block, c.want);
        EXPECT_EQ(sent[0].tag, 0);
        EXPECT_GT(f.sim->Channel(1)->LevelCommands(), 0);
        // Sliders above the count are never read: moving one sends the same block again.
        f.ClearSim();
        if (c.count < 16) {
            f.On(w.sldAudio(16, 1)).UserChange(0);
            f.t.Advance(150);
            ASSERT_EQ(f.LevelSends(1).size(), 1u);
            EXPECT_EQ(f.LevelSends(1)[0].block, c.want);
        }
    }
}

// A slot reset while a move waits for its tenth of a second (switched off, or off and on again:
// the reset panel shows channel 1 and its default levels), or turned to channel 1 in its list,
// still sends the levels the operator set, to the channel they were set on; channel 1, which
// nobody touched, gets nothing.
TEST(EditorLevels, AMoveWaitingWhenTheSlotIsResetGoesToItsOwnChannel) {
    const struct {
        const char* what;
        void (*change)(LevelFixture&, frmAddEvent&);
    } cases[] = {
        {"switched off", [](LevelFixture& f, frmAddEvent& w) { f.On(w.cmdSVENABLE(1)).Click(); }},
        {"switched off and on again",
         [](LevelFixture& f, frmAddEvent& w) {
             f.On(w.cmdSVENABLE(1)).Click();
             f.On(w.cmdSVENABLE(1)).Click();
         }},
        {"turned to channel 1", [](LevelFixture& f, frmAddEvent& w) { f.On(w.cmbSV(1)).UserSelect(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        frmAddEvent& w = *f.e;
        f.SetAudioCount(1, 4);
        f.SetAudioCount(2, 4);
        f.On(w.cmbSV(1)).UserSelect(1);   // channel 2
        f.On(w.chkONLINE(1)).Click();
        f.t.Advance(500);
        std::array<int, 5> set{};
        for (int k = 1; k <= 4; ++k) set[static_cast<size_t>(k)] = w.sldAudio(k, 1).Value();
        f.ClearSim();
        f.On(w.sldAudio(3, 1)).UserChange(1000);
        set[3] = 1000;
        f.t.Advance(50);
        c.change(f, w);
        ASSERT_EQ(w.cmbSV(1).ListIndex(), 0) << "the slot shows channel 1";
        f.t.Advance(200);
        EXPECT_TRUE(f.LevelSends(1).empty()) << "channel 1 was never moved";
        const std::vector<TaggedBlock> sent = f.LevelSends(2);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].block, Bytes({0xC8, 0x52}) + Levels({65535 - set[1], 65535 - set[2], 65535 - set[3], 65535 - set[4]}));
    }
}

TEST(EditorLevels, AMoveHoldsTheNextRequestBackTwoSeconds) {
    LevelFixture f;
    frmAddEvent& w = *f.e;
    f.On(w.chkONLINE(1)).Click();
    f.t.Advance(1000);   // the first request at 20 ms, the next due at 2020 ms
    f.ClearSim();
    f.On(w.sldAudio(3, 1)).UserChange(100);
    f.t.Advance(1500);
    EXPECT_TRUE(f.Requests(1).empty());
    f.t.Advance(510);
    EXPECT_EQ(f.Requests(1).size(), 1u);
}

// The answer to a level request asked before the operator moved a fader (or pressed a unity
// button) reports the levels from before the move: it leaves the fader where the operator put it,
// and the levels sent a tenth of a second later are the operator's, not the server's old ones.
TEST(EditorLevels, AnAnswerAskedBeforeAMoveLeavesTheMovedFader) {
    struct Case {
        const char* what;
        bool unity;
        int want;   // the fader after the move
    };
    for (const Case& c : {Case{"a fader moved", false, 1234}, Case{"a unity button", true, 65535 - 40000}}) {
        SCOPED_TRACE(c.what);
        LevelFixture f("SV_Domain=1\r\nSV_AUDIO_Channel_1=40000\r\n");
        frmAddEvent& w = *f.e;
        f.SetAudioCount(1, 4);
        for (int k = 1; k <= 4; ++k) f.sim->Channel(1)->SetFaderLevel(true, k, static_cast<uint16_t>(10000 * k));
        f.On(w.chkONLINE(1)).Click();
        f.t.Advance(1000);   // the first request at 20 ms and its answer; the next due at 2020 ms
        ASSERT_EQ(w.sldAudio(1, 1).Value(), 65535 - 10000);
        // The server answers the next request 30 ms after it comes: the move falls between.
        f.sim->Channel(1)->SetAnswerDelay(30);
        f.t.Advance(1025);
        ASSERT_EQ(f.Requests(1).size(), 2u) << "the request is on its way";
        f.ClearSim();
        if (c.unity) {
            f.On(w.cmdAU(1, 1)).Click();
        } else {
            f.On(w.sldAudio(1, 1)).UserChange(1234);
        }
        f.t.Advance(300);
        EXPECT_EQ(w.sldAudio(1, 1).Value(), c.want) << "the fader stays where the operator put it";
        const std::vector<TaggedBlock> sent = f.LevelSends(1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].block, Bytes({0xC8, 0x52}) + Levels({65535 - c.want, 20000, 30000, 40000}));
        EXPECT_EQ(f.sim->Channel(1)->FaderLevel(true, 1), 65535 - c.want);
        // The next request, two seconds after the move, finds the operator's level.
        f.t.Advance(2000);
        EXPECT_EQ(w.sldAudio(1, 1).Value(), c.want);
    }
}

TEST(EditorLevels, OffLineMovesAndUnityOnlyMoveTheFader) {
    LevelFixture f("SV_Domain=1\r\nSV_AUDIO_Channel_2=40000\r\n");
    frmAddEvent& w = *f.e;
    f.SetAudioCount(1, 4);
    f.On(w.sldAudio(1, 1)).UserChange(500);
    f.On(w.cmdAU(2, 1)).Click();
    EXPECT_EQ(w.sldAudio(2, 1).Value(), 65535 - 40000);
    f.On(w.cmdAU(3, 1)).Click();
    EXPECT_EQ(w.sldAudio(3, 1).Value(), 32768) << "no key: 32767, the fader at 32768";
    f.t.Advance(3000);
    EXPECT_TRUE(f.LevelSends(1).empty());
    EXPECT_TRUE(f.Requests(1).empty());
    EXPECT_FALSE(w.timeFaders[1]->Enabled());
    // On line, the faders follow the server's levels, and the unity button sends them a tenth of
    // a second later.
    for (int k : {1, 2, 4}) f.sim->Channel(1)->SetFaderLevel(true, k, static_cast<uint16_t>(1000 * k));
    f.On(w.chkONLINE(1)).Click();
    f.t.Advance(500);
    f.ClearSim();
    f.On(w.sldAudio(3, 1)).UserChange(0);
    f.On(w.cmdAU(3, 1)).Click();
    f.t.Advance(99);
    EXPECT_TRUE(f.LevelSends(1).empty());
    f.t.Advance(2);
    ASSERT_EQ(f.LevelSends(1).size(), 1u);
    EXPECT_EQ(f.LevelSends(1)[0].block, Bytes({0xC8, 0x52}) + Levels({1000, 2000, 32767, 4000}));
}

TEST(EditorLevels, KeyLockAndAMissingOperatorRefuseTheLiveSends) {
    LevelFixture f("SV_Domain=1\r\nSV_Key_Lock=1\r\n");
    frmAddEvent& w = *f.e;
    const std::string key_lock = "This function can't be executed because this server channel has the key lock on.";
    // Key lock: in either mode, each move says so and nothing is sent.
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online);
        if (online) f.On(w.chkONLINE(1)).Click();
        f.t.Advance(500);
        f.ClearSim();
        f.t.services.ClearBoxes();
        f.t.services.QueueAnswer(platform::MsgAnswer::OK);
        f.t.services.QueueAnswer(platform::MsgAnswer::OK);
        f.On(w.sldAudio(1, 1)).UserChange(1000 + online);
        f.On(w.cmdAU(1, 1)).Click();
        ASSERT_EQ(f.t.BoxTexts().size(), 2u);
        EXPECT_EQ(f.t.BoxTexts()[0], key_lock);
        EXPECT_EQ(f.t.BoxTexts()[1], key_lock);
        f.t.Advance(300);
        EXPECT_TRUE(f.LevelSends(1).empty());
    }
    // Slot 2's channel has no key lock; with nobody logged in its live moves are refused.
    f.LogOff();
    f.On(w.chkONLINE(2)).Click();
    f.t.Advance(500);
    f.ClearSim();
    f.t.services.ClearBoxes();
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    f.On(w.sldAudio(1, 2)).UserChange(1234);
    f.On(w.cmdAU(1, 2)).Click();
    ASSERT_EQ(f.t.BoxTexts().size(), 2u);
    EXPECT_EQ(f.t.BoxTexts()[0], "You currently do not have the privilege to perform this function.  Contact your administrator.");
    f.t.Advance(300);
    EXPECT_TRUE(f.LevelSends(2).empty());
    EXPECT_EQ(w.sldAudio(1, 2).Value(), 1234) << "the fader stays where the operator left it";
}

TEST(EditorLevels, AnAudioCountOfNoKnownBankSendsNothing) {
    for (const int count : {0, 6}) {
        SCOPED_TRACE(count);
        LevelFixture f;
        frmAddEvent& w = *f.e;
        LinkRecords::Channel(f.link(), 1)->ChannelAudioCount = count;
        f.On(w.chkONLINE(1)).Click();
        f.t.Advance(500);
        f.ClearSim();
        f.On(w.sldAudio(1, 1)).UserChange(7);
        f.t.Advance(150);
        EXPECT_TRUE(f.LevelSends(1).empty());
        EXPECT_FALSE(w.timeFaders[1]->Enabled());
        EXPECT_EQ(w.sldAudio(1, 1).Value(), 7);
    }
}

TEST(EditorLevelBlock, ReadsOnlyTheBanksFaders) {
    std::array<int, 17> v{};
    for (int k = 1; k <= 16; ++k) v[static_cast<size_t>(k)] = 65535;
    EXPECT_EQ(qvx::EditorLevelBlock(4, v), Bytes({0xC8, 0x52, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(qvx::EditorLevelBlock(6, v).has_value());
    EXPECT_FALSE(qvx::EditorLevelBlock(0, v).has_value());
}

}  // namespace
}  // namespace editor_test
