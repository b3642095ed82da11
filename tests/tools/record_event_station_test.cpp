// A station's Record events against the simulated server, on the manual clock: the recording the
// automation starts ends at the out point the station set, the clip is as long as the event, and
// the station's own view of the channel shows it stopped, not recording on past its end.
#include <gtest/gtest.h>

#include "tests/automation/automation_station.h"

namespace automation_test {
namespace {

TEST(SimulatedRecordEvent, TheRecordingEndsAtTheEventsOutPoint) {
    struct Case {
        const char* name;
        int timecode_type;
        const char* preset;
    };
    const Case cases[] = {
        {"time code disabled", 0, ""},
        {"preset time code", 1, "10:00:00;00"},
        {"time of day", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomationStation t;
        t.sim.options().pal = true;   // as the station's video standard
        t.Start();
        qvx::EventRecord e = t.ServerEvent(Seconds(8, 0, 0), 20, 1, 2, "NEWS");
        e.server[0].TimecodeType = static_cast<int16_t>(c.timecode_type);
        e.server[0].PresetTimecode = c.preset;
        const int index = t.Add(e);

        t.AdvanceTo(Seconds(8, 0, 15));
        ASSERT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Recording);
        const int64_t start = t.Sim(1).Frames(t.loop.NowMs()) - 15 * 25;
        EXPECT_EQ(t.automation->ProblemWindows().size(), 0u);

        // 20 s at 25 frames a second after the record command: the server has stopped there.
        t.AdvanceTo(Seconds(8, 0, 22));
        EXPECT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Stopped);
        const auto& clips = t.sim.options().Catalogue(1).clips;
        ASSERT_EQ(clips.count(Id8("NEWS")), 1u);
        EXPECT_EQ(clips.at(Id8("NEWS")).duration_frames, 20 * 25);
        EXPECT_NEAR(static_cast<double>(clips.at(Id8("NEWS")).som_frames), static_cast<double>(start), 25.0);

        // The station's next status poll shows the channel stopped.
        t.AdvanceTo(Seconds(8, 0, 40));
        const qvx::ChannelState* state = t.st->link().ChannelStates(1);
        ASSERT_NE(state, nullptr);
        EXPECT_FALSE(state->Recording);
        EXPECT_TRUE(state->Stopped);
        EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusEnded);

        // Minutes later nothing has started again.
        t.AdvanceTo(Seconds(8, 6, 0));
        EXPECT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Stopped);
        EXPECT_EQ(t.sim.options().Catalogue(1).clips.at(Id8("NEWS")).duration_frames, 20 * 25);
        EXPECT_FALSE(t.st->link().ChannelStates(1)->Recording);
    }
}

}  // namespace
}  // namespace automation_test
