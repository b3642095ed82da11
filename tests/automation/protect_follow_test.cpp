// The protect channel's QC chase: while the main channel records, its partner (protect play mode
// "On Records (QC Chase)") is loaded with the same ID, cued the cue-back time behind the recorded
// end and started, one step per 500 ms tick.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace automation_test
