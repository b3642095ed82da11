// Loop playback against the simulator on the manual clock: a looping channel's clip plays to its
// end and the keeper starts it again, until the loop button, a recording, another clip or an
// eject ends the loop; a channel that falls silent keeps its loop and carries on when it is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "server_link/reply_follow_up.h"
#include "tests/server_link/conversation_station.h"
#include "tests/support/timecode_values.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// A time code as the station keeps it, from its text.
using qvx_test::TcValue;

const std::string kClip = Id8("LOOPME");
const std::string kOther = Id8("OTHER");
const std::string kCue = Bytes({0xA8, 0x04});
const std::string kLoopPlay = Bytes({0xA0, 0x05});
const std::string kEnd = Bytes({0xA0, 0x06});
const std::string kAskLoaded = Bytes({0xC0, 0x03});

struct LoopStation : ConversationStation {
    ReplyFollowUp& follow = conv.FollowUp();
    LoopPlayback& loops = follow.Loop();

    LoopStation() {
        follow.Attach();
        ServeOn(0, 3, 1);   // the QC channel, a third codec of domain 1's server
        config.channels[0].label = "QC";
        // A four-second clip at 10:00:00;00, and a long one.
        SimClip clip;
        clip.som_frames = 10 * 3600 * 30;
        clip.duration_frames = 4 * 30;
        Catalogue(1).AddClip(kClip, clip);
        clip.duration_frames = 600 * 30;
        Catalogue(1).AddClip(kOther, clip);
    }

    // Loads a clip on the channel and lets the station learn it (its ID and clip information).
    void Load(int channel, const std::string& id8) {
        link.SendChannelCommand(channel, Bytes({0x28, 0x31}) + id8, 0, false);
        link.SendChannelCommand(channel, kAskLoaded, 0, false);
        Advance(300);
    }

    // The blocks the channel's codec received from `from` on, in order.
    std::vector<std::string> Received(int channel, size_t from = 0) {
        const auto all = sim.Channel(channel)->ReceivedBlocks();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
    }
    size_t ReceivedSoFar(int channel) { return sim.Channel(channel)->ReceivedCount(); }
    static int Count(const std::vector<std::string>& blocks, const std::string& block) {
        return static_cast<int>(std::count(blocks.begin(), blocks.end(), block));
    }
    // The loop's own blocks among them (the status polls of a looping channel aside).
    static int LoopBlocks(const std::vector<std::string>& blocks) {
        return static_cast<int>(std::count_if(blocks.begin(), blocks.end(), [](const std::string& b) {
            return b.rfind(kCue, 0) == 0 || b == kLoopPlay || b == kEnd;
        }));
    }
    // When the codec was told to play the clip (A0 05), in ms of the manual clock.
    std::vector<int64_t> PlayTimes(int channel) {
        std::vector<int64_t> at;
        for (const auto& r : sim.Channel(channel)->ReceivedDatagrams())
            if (r.datagram.size() >= 7 && r.datagram.substr(5) == kLoopPlay) at.push_back(r.at_ms);
        return at;
    }
};

class LoopPlaysItsClipOverAndOver : public testing::TestWithParam<int> {};

TEST_P(LoopPlaysItsClipOverAndOver, RestartingAtEachEndUntilTheButtonEndsIt) {
    const int ch = GetParam();
    LoopStation t;
    t.StartAndSettle();
    t.link.SendChannelCommand(ch, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.Advance(300);
    t.Load(ch, kClip);
    ASSERT_EQ(t.Ch(ch).ChannelLoadedID, kClip);
    ASSERT_EQ(t.decoders.ClipInfo(ch)->ClipInfoDuration.Text(), "00:00:04;00");

    const size_t before = t.ReceivedSoFar(ch);
    EXPECT_EQ(t.loops.LoopButton(ch), LoopButtonResult::Started);
    EXPECT_TRUE(t.loops.Looping(ch));
    EXPECT_EQ(t.loops.ChannelLoopID(ch), kClip);
    t.Advance(400);
    EXPECT_EQ(t.LoopBlocks(t.Received(ch, before)), 0);   // switching the loop on sends nothing

    t.Advance(14000);
    const std::vector<int64_t> plays = t.PlayTimes(ch);
    // Started at the first tick, then again at each end: the clip is 4 s long; the keeper sees
    // the end within a status poll (0.3 s) and a tick (0.5 s).
    ASSERT_GE(plays.size(), 3u);
    EXPECT_LE(plays[0], t.clock.NowMs() - 14400 + 600);
    for (size_t i = 1; i < plays.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(plays[i] - plays[i - 1], 4000);
        EXPECT_LE(plays[i] - plays[i - 1], 4000 + 300 + 500 + 100);
    }
    // Each start is the cue of the clip, then its play, and nothing of the loop goes out while
    // the clip plays.
    const auto blocks = t.Received(ch, before);
    EXPECT_EQ(t.Count(blocks, kCue + kClip), static_cast<int>(plays.size()));
    for (size_t i = 0; i + 1 < blocks.size(); ++i)
        if (blocks[i] == kCue + kClip) EXPECT_EQ(blocks[i + 1], kLoopPlay);
    EXPECT_EQ(t.Count(blocks, kEnd), 0);

    // The button ends the loop: A0 06, and the keeper stops.
    const size_t at_stop = t.ReceivedSoFar(ch);
    EXPECT_EQ(t.loops.LoopButton(ch), LoopButtonResult::Stopped);
    EXPECT_FALSE(t.loops.Looping(ch));
    t.Advance(10000);
    const auto after = t.Received(ch, at_stop);
    EXPECT_EQ(t.Count(after, kEnd), 1);
    EXPECT_EQ(t.Count(after, kCue + kClip), 0);
    EXPECT_FALSE(t.sim.Channel(ch)->ClipPlaying());
    EXPECT_FALSE(t.loops.timeLoop().Enabled());   // nothing loops: the keeper rests
}

// Channel 0 is the QC view's channel; it loops like any other.
INSTANTIATE_TEST_SUITE_P(Channels, LoopPlaysItsClipOverAndOver, testing::Values(1, 0));

TEST(LoopPlayback, EachRuleThatEndsALoop) {
    struct Row {
        const char* what;
        std::vector<std::string> blocks;   // what happens on the channel
        int end_blocks;                    // A0 06 the keeper sends
    };
    const Row rows[] = {
        {"a recording", {Bytes({0xA8, 0x02}) + Id8("REC1"), Bytes({0x20, 0x02})}, 0},
        {"another clip loaded", {Bytes({0x28, 0x31}) + kOther, kAskLoaded}, 1},
        {"an eject", {Bytes({0x20, 0x0F}), kAskLoaded}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LoopStation t;
        t.StartAndSettle();
        t.Load(1, kClip);
        ASSERT_EQ(t.loops.LoopButton(1), LoopButtonResult::Started);
        t.Advance(2000);
        ASSERT_TRUE(t.sim.Channel(1)->ClipPlaying());
        const size_t from = t.ReceivedSoFar(1);
        for (const std::string& b : r.blocks) t.link.SendChannelCommand(1, b, 0, false);
        t.Advance(1000);
        EXPECT_FALSE(t.loops.Looping(1));
        t.Advance(10000);
        const auto blocks = t.Received(1, from);
        EXPECT_EQ(t.Count(blocks, kEnd), r.end_blocks);
        EXPECT_EQ(t.Count(blocks, kCue + kClip), 0);
        EXPECT_EQ(t.Count(blocks, kLoopPlay), 0);
    }
}

TEST(LoopPlayback, AClipTheServerCannotPlayIsCuedAndStartedOnEveryTick) {
    LoopStation t;
    t.StartAndSettle();
    // The server's catalogue has no such clip: its play ends at once, and the status never shows
    // the channel busy with it.
    const std::string ghost = Id8("GHOST");
    t.sim.Channel(1)->LoadId(ghost);
    t.link.SendChannelCommand(1, kAskLoaded, 0, false);
    t.Advance(300);
    LinkRecords::ClipInfo(t.decoders, 1)->ClipInfoDuration = TcValue("00:01:00;00");
    ASSERT_EQ(t.loops.LoopButton(1), LoopButtonResult::Started);
    const size_t from = t.ReceivedSoFar(1);
    t.Advance(2600);
    const auto blocks = t.Received(1, from);
    EXPECT_EQ(t.Count(blocks, kCue + ghost), 5);   // ticks at 0.5, 1.0, 1.5, 2.0 and 2.5 s
    EXPECT_EQ(t.Count(blocks, kLoopPlay), 5);
    EXPECT_TRUE(t.loops.Looping(1));
}

TEST(LoopPlayback, ASilentChannelKeepsItsLoopAndCarriesOnWhenItAnswersAgain) {
    LoopStation t;
    t.StartAndSettle();
    t.Load(1, kClip);
    ASSERT_EQ(t.loops.LoopButton(1), LoopButtonResult::Started);
    t.Advance(1000);
    t.sim.Channel(1)->GoSilent();
    t.Advance(7000);
    ASSERT_FALSE(t.link.Online(1));
    EXPECT_TRUE(t.loops.Looping(1));
    EXPECT_TRUE(t.Ch(1).ChannelLoadedID.empty());   // the station forgot what the channel held
    // Back: its status comes at once, its loaded ID only with the slow poll; until then the
    // keeper waits, and never takes the unknown ID for another clip.
    const size_t from = t.ReceivedSoFar(1);
    t.sim.Channel(1)->GoSilent(false);
    t.Advance(3000);
    ASSERT_TRUE(t.link.Online(1));
    EXPECT_TRUE(t.loops.Looping(1));
    t.Advance(20000);
    EXPECT_TRUE(t.loops.Looping(1));
    EXPECT_EQ(t.Ch(1).ChannelLoadedID, kClip);
    const auto blocks = t.Received(1, from);
    EXPECT_EQ(t.Count(blocks, kEnd), 0);
    EXPECT_GE(t.Count(blocks, kCue + kClip), 2);   // the loop goes on
}

TEST(LoopPlayback, ASilentChannelThatComesBackEmptyEndsItsLoop) {
    LoopStation t;
    t.StartAndSettle();
    t.Load(1, kClip);
    ASSERT_EQ(t.loops.LoopButton(1), LoopButtonResult::Started);
    t.Advance(1000);
    t.sim.Channel(1)->GoSilent();
    t.Advance(7000);
    ASSERT_FALSE(t.link.Online(1));
    t.sim.Channel(1)->LoadId("");   // the server was restarted meanwhile
    const size_t from = t.ReceivedSoFar(1);
    t.sim.Channel(1)->GoSilent(false);
    t.Advance(20000);
    EXPECT_FALSE(t.loops.Looping(1));
    EXPECT_EQ(t.Count(t.Received(1, from), kEnd), 1);
}

TEST(LoopPlayback, TheButtonRefusesWhatCannotLoop) {
    struct Row {
        const char* what;
        bool recording;
        const char* duration;
        std::string loaded;
        bool pal;
        LoopButtonResult want;
    };
    const Row rows[] = {
        {"recording", true, "00:10:00;00", kClip, false, LoopButtonResult::RefusedRecording},
        {"exactly 90 frames", false, "00:00:03;00", kClip, false, LoopButtonResult::RefusedTooShort},
        {"91 frames", false, "00:00:03;01", kClip, false, LoopButtonResult::Started},
        {"90 frames at 25 a second", false, "00:00:03;15", kClip, true, LoopButtonResult::RefusedTooShort},
        {"no duration known", false, "", kClip, false, LoopButtonResult::RefusedTooShort},
        {"nothing loaded", false, "00:10:00;00", "", false, LoopButtonResult::NothingLoaded},
        {"blanks loaded", false, "00:10:00;00", "        ", false, LoopButtonResult::NothingLoaded},
        // Ejected since it held a short clip: the clip information still holds that clip.
        {"nothing loaded, a short clip held before", false, "00:00:02;00", "", false, LoopButtonResult::NothingLoaded},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LoopStation t;
        t.config.station.video_standard_pal = r.pal;
        t.Start();
        LinkRecords::States(t.link, 1)->Recording = r.recording;
        LinkRecords::ClipInfo(t.decoders, 1)->ClipInfoDuration = TcValue(r.duration);
        t.Ch(1).ChannelLoadedID = r.loaded;
        EXPECT_EQ(t.loops.LoopButton(1), r.want);
        EXPECT_EQ(t.loops.Looping(1), r.want == LoopButtonResult::Started);
        t.Advance(400);
        EXPECT_EQ(t.LoopBlocks(t.Received(1)), 0);   // the button itself sends nothing
    }
    LoopStation t;
    EXPECT_EQ(t.loops.LoopButton(97), LoopButtonResult::Ignored);
    EXPECT_EQ(t.loops.LoopButton(-1), LoopButtonResult::Ignored);
}

TEST(LoopPlayback, AClosingStationSendsNoMoreLoopCommands) {
    LoopStation t;
    t.StartAndSettle();
    t.Load(1, kClip);
    ASSERT_EQ(t.loops.LoopButton(1), LoopButtonResult::Started);
    t.loops.Stop();
    const size_t from = t.ReceivedSoFar(1);
    t.Advance(3000);
    EXPECT_EQ(t.Count(t.Received(1, from), kLoopPlay), 0);
}

}  // namespace
}  // namespace qvx
