// The protect channel's QC chase: while the main channel records, its partner (protect play mode
// "On Records (QC Chase)") is loaded with the same ID, cued the cue-back time behind the recorded
// end and started, one step per 500 ms tick.
#include <gtest/gtest.h>

#include <cstdio>

#include "automation/protect_follow.h"
#include "server_link/reply_decoders.h"
#include "tests/automation/automation_station.h"

namespace automation_test {
namespace {

using Rows = std::vector<std::string>;

// The main channel records the clip, and the station has seen it.
void RecordOn(AutomationStation& t, int channel, const std::string& id) {
    t.st->link().SendChannelCommand(channel, Bytes({0xA8, 0x02}) + Id8(id), 0, false);
    t.st->link().SendChannelCommand(channel, Bytes({0x20, 0x02}), 0, false);
    t.st->link().SendChannelCommand(channel, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.st->link().SendChannelCommand(channel, Bytes({0xC0, 0x03}), 0, false);
    t.Advance(50);
}


TEST(ProtectFollow, PartnerIsLoadedCuedAndStartedOneStepPerTick) {
    AutomationStation t;
    t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Play", "2"}};
    t.channel_settings[2] = {{"SV_Key_Lock", "1"}};   // the chase sends all the same
    t.Start();
    RecordOn(t, 1, "LIVE");
    ASSERT_TRUE(t.st->link().Channel(1)->ChannelLoadedID == Id8("LIVE"));
    t.Received(2);
    // The link's polls of the pair keep the recording's length and end current; until the
    // recording is longer than the cue-back time (10 s) the partner gets nothing.
    t.Advance(9000);
    EXPECT_EQ(t.Received(2), Rows{});
    // Then, one step per tick: the load pair (until the partner reports the ID), the cue to the
    // recorded end less 10 s, the start.
    Rows steps;
    std::vector<int64_t> at;
    for (int k = 0; k < 16; ++k) {
        t.Advance(500);
        for (const std::string& r : t.Received(2)) {
            steps.push_back(r);
            at.push_back(t.loop.NowMs());
        }
    }
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps[0], Row(2, Bytes({0x40, 0x41}), 5));
    EXPECT_EQ(steps[1], Row(2, Bytes({0x28, 0x31}) + Id8("LIVE"), 5));
    const size_t n = steps.size();
    EXPECT_EQ(steps[n - 2], Row(2, Bytes({0x20, 0x60}), 0));
    EXPECT_EQ(steps[n - 1], Row(2, Bytes({0x20, 0x01}), 0));
    ASSERT_EQ(steps[n - 3].rfind("ch 2 tag 0: 24 31 ", 0), 0u) << steps[n - 3];
    // The cue (at about 10.5 s of recording, PAL) is about half a second into the clip.
    EXPECT_EQ(steps[n - 3].substr(21), "00 00 00") << steps[n - 3];
    EXPECT_GT(at[n - 2], at[n - 3]);   // the start a tick after the cue
    EXPECT_FALSE(t.automation->protect().Cued(2));
    EXPECT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Playing);
    // While the partner plays, nothing more is sent.
    t.Advance(3000);
    EXPECT_EQ(t.Received(2), Rows{});
}

TEST(ProtectFollow, OtherProtectModesAreNeverChased) {
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        AutomationStation t;
        t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Play", mode}};
        t.Start();
        RecordOn(t, 1, "LIVE");
        t.Received(2);
        t.Advance(15000);
        EXPECT_EQ(t.Received(2), Rows{});
    }
}

// The chase's blocks to the partner (load, cue, start) that arrive while the clock runs on, in
// 500 ms steps, with the ticks (counted from 1) they came in.
struct Chase {
    Rows rows;
    std::vector<int> tick;
};
Chase ChaseFor(AutomationStation& t, int partner, int ms) {
    Chase c;
    for (int k = 1; k * 500 <= ms; ++k) {
        t.Advance(500);
        for (const std::string& r : t.Received(partner)) {
            bool chase = false;
            for (const char* b : {": 40 41", ": 28 31", ": 24 31", ": 20 60", ": 20 01"}) chase = chase || r.find(b) != std::string::npos;
            if (!chase) continue;
            c.rows.push_back(r);
            c.tick.push_back(k);
        }
    }
    return c;
}

// The cue block's time code (frames, seconds, minutes, hours as BCD) in frames at 25 a second.
int CueFrames(const std::string& row) {
    const size_t at = row.find(": 24 31 ");
    if (at == std::string::npos) return -1;
    int bytes[4];
    if (std::sscanf(row.c_str() + at + 8, "%x %x %x %x", &bytes[0], &bytes[1], &bytes[2], &bytes[3]) != 4) return -1;
    auto bcd = [](int b) { return (b >> 4) * 10 + (b & 0x0F); };
    return ((bcd(bytes[3]) * 60 + bcd(bytes[2])) * 60 + bcd(bytes[1])) * 25 + bcd(bytes[0]);
}

TEST(ProtectFollow, PartnerThatStopsIsCuedAgainToTheCurrentEndAndStarted) {
    AutomationStation t;
    t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Play", "2"}};
    t.Start();
    RecordOn(t, 1, "LIVE");
    const Chase first = ChaseFor(t, 2, 20000);
    ASSERT_GE(first.rows.size(), 5u);
    const int first_cue = CueFrames(first.rows[first.rows.size() - 3]);
    ASSERT_GE(first_cue, 0);
    ASSERT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Playing);
    // The operator stops the partner; the station sees it at its next status.
    t.st->link().SendChannelCommand(2, Bytes({0x20, 0x00}), 0, false);
    t.st->link().SendChannelCommand(2, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.Advance(20);
    t.Received(2);
    const Chase again = ChaseFor(t, 2, 2000);
    // No new load (the ID is the same): a cue, then a tick later the start.
    ASSERT_EQ(again.rows.size(), 3u) << ::testing::PrintToString(again.rows);
    EXPECT_EQ(again.rows[0].rfind("ch 2 tag 0: 24 31 ", 0), 0u) << again.rows[0];
    EXPECT_EQ(again.rows[1], Row(2, Bytes({0x20, 0x60}), 0));
    EXPECT_EQ(again.rows[2], Row(2, Bytes({0x20, 0x01}), 0));
    EXPECT_EQ(again.tick[1], again.tick[0] + 1);
    // The new cue is to the recording's end now, less 10 s: later than the first one.
    EXPECT_GT(CueFrames(again.rows[0]), first_cue + 5 * 25);
    EXPECT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Playing);
}

TEST(ProtectFollow, CuedMarkLeftByARecordingThatEndedStartsTheNextRecordingsPartnerWithoutACue) {
    AutomationStation t;
    t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Play", "2"}};
    t.Start();
    RecordOn(t, 1, "LIVE");
    // Run until the chase has cued the partner, then end the recording before the start.
    for (int waited = 0; !t.automation->protect().Cued(2) && waited < 30000; waited += 10) t.Advance(10);
    ASSERT_TRUE(t.automation->protect().Cued(2));
    t.st->link().SendChannelCommand(1, Bytes({0x20, 0x00}), 0, false);
    t.st->link().SendChannelCommand(1, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.Advance(20);
    t.Received(2);
    EXPECT_EQ(ChaseFor(t, 2, 5000).rows, Rows{}) << "the pair is no longer looked at";
    EXPECT_TRUE(t.automation->protect().Cued(2)) << "the mark stays";
    EXPECT_NE(t.Sim(2).transport(), qvx::SimCodec::Transport::Playing);
    // The next recording: the partner is loaded with the new ID and then started at once.
    RecordOn(t, 1, "LIVE2");
    const Chase next = ChaseFor(t, 2, 20000);
    ASSERT_GE(next.rows.size(), 4u) << ::testing::PrintToString(next.rows);
    EXPECT_EQ(next.rows[0], Row(2, Bytes({0x40, 0x41}), 5));
    EXPECT_EQ(next.rows[1], Row(2, Bytes({0x28, 0x31}) + Id8("LIVE2"), 5));
    const size_t n = next.rows.size();
    EXPECT_EQ(next.rows[n - 2], Row(2, Bytes({0x20, 0x60}), 0));
    EXPECT_EQ(next.rows[n - 1], Row(2, Bytes({0x20, 0x01}), 0));
    for (const std::string& r : next.rows) EXPECT_EQ(r.find(": 24 31"), std::string::npos) << r;
    EXPECT_FALSE(t.automation->protect().Cued(2));
}

// With the record protect mode "On All" beside the chase, a scheduled recording records its
// protect copy on the partner: the chase leaves that copy recording to its end.
TEST(ProtectFollow, PartnerRecordingTheProtectCopyIsLeftRecording) {
    AutomationStation t;
    t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Record", "1"}, {"SV_Protect_Play", "2"}};
    t.Start();
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 120, 1, 2, "NEWS"));
    t.AdvanceTo(Seconds(8, 0, 11));
    ASSERT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Recording);
    ASSERT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Recording);
    t.Received(2);
    EXPECT_EQ(ChaseFor(t, 2, 20000).rows, Rows{});
    EXPECT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Recording);
    EXPECT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Recording);
}

// A partner busy with a recording of its own is not taken from it; once it has stopped, the chase
// takes the pair up from the load.
TEST(ProtectFollow, PartnerRecordingOfItsOwnIsChasedOnlyOnceItStops) {
    AutomationStation t;
    t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Play", "2"}};
    t.Start();
    RecordOn(t, 2, "OWN");
    RecordOn(t, 1, "LIVE");
    t.Received(2);
    EXPECT_EQ(ChaseFor(t, 2, 20000).rows, Rows{});
    EXPECT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Recording);
    // The operator stops it; the link's polls of the pair tell the station.
    t.st->link().SendChannelCommand(2, Bytes({0x20, 0x00}), 0, false);
    t.Advance(20);
    t.Received(2);
    const Chase after = ChaseFor(t, 2, 8000);
    ASSERT_GE(after.rows.size(), 5u) << ::testing::PrintToString(after.rows);
    EXPECT_EQ(after.rows[0], Row(2, Bytes({0x40, 0x41}), 5));
    EXPECT_EQ(after.rows[1], Row(2, Bytes({0x28, 0x31}) + Id8("LIVE"), 5));
    EXPECT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Playing);
}

TEST(ProtectFollow, OffLineChannelSuspendsThePairUntilItIsBack) {
    for (const int silent : {1, 2}) {
        SCOPED_TRACE(silent == 1 ? "main channel off line" : "partner off line");
        AutomationStation t;
        t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Play", "2"}};
        t.Start();
        RecordOn(t, 1, "LIVE");
        t.Sim(silent).GoSilent();
        for (int waited = 0; t.st->link().Channel(silent)->ChannelOnline && waited < 60000; waited += 100)
            t.Advance(100);
        ASSERT_FALSE(t.st->link().Channel(silent)->ChannelOnline);
        t.Received(2);
        EXPECT_EQ(ChaseFor(t, 2, 10000).rows, Rows{});
        // Back on line: the chase takes the pair up from the start.
        t.Sim(silent).GoSilent(false);
        const Chase back = ChaseFor(t, 2, 60000);
        ASSERT_GE(back.rows.size(), 5u) << ::testing::PrintToString(back.rows);
        EXPECT_EQ(back.rows[0], Row(2, Bytes({0x40, 0x41}), 5));
        EXPECT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Playing);
    }
}

TEST(ProtectFollow, ChannelNamedAsItsOwnPartnerIsLeftAloneAndLoggedOnce) {
    AutomationStation t;
    // A hand-edited QVX.INI names the channel as its own protect server.
    t.channel_settings[1] = {{"SV_Protect_Server", "1"}, {"SV_Protect_Play", "2"}};
    t.Start();
    RecordOn(t, 1, "LIVE");
    t.Received(1);
    t.Advance(20000);
    // No load, cue or play goes to the recording channel, and it goes on recording.
    for (const std::string& r : t.Received(1)) {
        for (const char* chase : {": 40 41", ": 28 31", ": 24 31", ": 20 60", ": 20 01"})
            EXPECT_EQ(r.find(chase), std::string::npos) << r;
    }
    EXPECT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Recording);
    EXPECT_EQ(t.LogLines("QC chase").size(), 1u) << t.Log();
}

}  // namespace
}  // namespace automation_test
