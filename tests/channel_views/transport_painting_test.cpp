// Transport buttons and lamps of a channel panel, painted from the channel's state.
#include "channel_views/transport_painting.h"

#include <gtest/gtest.h>

#include "tests/channel_views/recording_view.h"

namespace qvx {
namespace {

using VC = ViewControl;

// Each row sets one flag on a new ChannelState through its member pointer and paints a new view,
// so no picture carries over from the row before. A button left unpainted would read 0, which no
// row expects.
TEST(PaintChannelButtons, EachFlagLightsItsButton) {
    struct Row { bool ChannelState::*flag; VC button; int on; int off; };
    // Shuttle, Jog and VarSpeed share pictures 4 and 3, and the inner loop skips rows whose on
    // picture is 4: with Playing set, btStop must show 47, but btSH is not checked.
    const Row rows[] = {
        {&ChannelState::Stopped, VC::btStop, 48, 47},   {&ChannelState::Rewind, VC::btRew, 28, 27},
        {&ChannelState::FastForward, VC::btFF, 24, 23}, {&ChannelState::Recording, VC::btRec, 44, 43},
        {&ChannelState::Playing, VC::btPlay, 36, 35},   {&ChannelState::Shuttle, VC::btSH, 4, 3},
        {&ChannelState::Jog, VC::btJog, 4, 3},          {&ChannelState::VarSpeed, VC::btVar, 4, 3},
        {&ChannelState::Still, VC::btPause, 32, 31},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(ViewControlName(r.button));
        ChannelState s;
        s.*(r.flag) = true;
        RecordingView panel;
        PaintChannelButtons(panel, s, false);
        EXPECT_EQ(panel.Picture(r.button, 0), r.on);
        // Every other button shows its off picture.
        for (const auto& other : rows)
            if (other.button != r.button && other.on != 4)
                EXPECT_EQ(panel.Picture(other.button, 0), other.off) << ViewControlName(other.button);
    }
}

TEST(PaintChannelButtons, ServoEeAndDirectionLamps) {
    struct Row { const char* name; bool still, stopped, reverse, servo, ee; int l, m, r; const char* ee_text; };
    // The lamps take one of three patterns: 58, 60, 63 forward; 59, 60, 62 in reverse; 58, 61, 62
    // when still or stopped. The fourth row sets Still and Reverse together to pin that Still
    // wins.
    const Row rows[] = {
        {"fresh channel", false, false, false, false, false, 58, 60, 63, "Out"},
        {"forward", false, false, false, true, true, 58, 60, 63, "In"},
        {"reverse", false, false, true, false, false, 59, 60, 62, "Out"},
        {"still and reverse", true, false, true, false, false, 58, 61, 62, "Out"},
        {"stopped", false, true, false, false, false, 58, 61, 62, "Out"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ChannelState s;
        s.Still = r.still;
        s.Stopped = r.stopped;
        s.Reverse = r.reverse;
        s.ServoLock = r.servo;
        s.EE = r.ee;
        RecordingView panel;
        PaintChannelButtons(panel, s, false);
        EXPECT_EQ(panel.Picture(VC::imgSLL, 0), r.l);
        EXPECT_EQ(panel.Picture(VC::imgSLM, 0), r.m);
        EXPECT_EQ(panel.Picture(VC::imgSLR, 0), r.r);
        // Fill returns -1 for a lamp never painted, so the grey has to be painted as well.
        EXPECT_EQ(panel.Fill(VC::shServo), r.servo ? platform::Rgb(0, 255, 0) : platform::Rgb(192, 192, 192));
        EXPECT_EQ(panel.Caption(VC::lblEE), r.ee_text);
    }
}

TEST(PaintChannelButtons, LoopPictureIsSetOnlyWhenItChanges) {
    RecordingView panel;
    ChannelState s;
    PaintChannelButtons(panel, s, true);
    EXPECT_EQ(panel.Picture(VC::btLoop, 0), 106);
    // The count started at 0, so this is what one full paint writes, loop button included. The
    // second paint must use the same view: it finds 106 already there and makes one write fewer.
    const int after_first = panel.picture_writes;
    PaintChannelButtons(panel, s, true);
    EXPECT_EQ(panel.picture_writes - after_first, after_first - 1);   // all but the loop button
    PaintChannelButtons(panel, s, false);
    EXPECT_EQ(panel.Picture(VC::btLoop, 0), 105);
}

TEST(ShowAudioFaderArea, TwoChannelsCoverFadersThreeAndFour) {
    struct Row { int count; bool changes; bool two; };
    // Counts 2, 4, 8 and 16 set the visibility; 6 and 0 must write nothing at all.
    const Row rows[] = {{2, true, true}, {4, true, false}, {8, true, false}, {16, true, false},
                        {6, false, false}, {0, false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.count);
        RecordingView panel;
        ShowAudioFaderArea(panel, r.count);
        // These rows stop here because Visible returns -1 on an untouched view, which would fail
        // the checks for 0 or 1 below.
        if (!r.changes) {
            EXPECT_EQ(panel.writes, 0);
            continue;
        }
        EXPECT_EQ(panel.Visible(VC::imgTWOCH), r.two ? 1 : 0);
        EXPECT_EQ(panel.Visible(VC::cmdFADER, 3), r.two ? 0 : 1);
        EXPECT_EQ(panel.Visible(VC::cmdFADER, 4), r.two ? 0 : 1);
    }
}

}  // namespace
}  // namespace qvx
