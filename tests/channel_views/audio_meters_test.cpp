// Audio meters: segments, fader knobs, the meter drawing with its peak hold, and the level
// replies from the server reaching the panels (the level decoding: tests/server_link/
// audio_levels_test.cpp).
#include "channel_views/audio_meters.h"

#include <gtest/gtest.h>

#include "tests/channel_views/view_station.h"

namespace qvx {
namespace {

using VC = ViewControl;

TEST(ComputeMeterSegments, FineStepsBelowAQuarterCoarseAbove) {
    const std::pair<int32_t, int> rows[] = {{0, 0},      {182, 1},     {183, 2},   {16383, 91},
                                            {16384, 90}, {18022, 91},  {65535, 121}, {-5, 0}};
    for (const auto& [level, want] : rows) {
        SCOPED_TRACE(level);
        EXPECT_EQ(ComputeMeterSegments(level), want);
    }
}

TEST(ComputeFaderKnobTop, SilenceAtTheBottomFullLevelAtTheTop) {
    const std::pair<double, int> rows[] = {{0, 2235}, {32767, 1275}, {65535, 315}, {256, 2235}, {768, 2205}};
    for (const auto& [level, want] : rows) {
        SCOPED_TRACE(level);
        EXPECT_EQ(ComputeFaderKnobTop(level), want);
    }
}

// The strokes of one bar, by y.
std::map<int, std::vector<RecordingView::Stroke>> Bar(const RecordingView& v, int left) {
    std::map<int, std::vector<RecordingView::Stroke>> by_y;
    for (const auto& s : v.strokes)
        if (s.x1 == left) by_y[s.y1].push_back(s);
    return by_y;
}

TEST(DrawChannelMeters, LitSegmentsColoursAndPeakMark) {
    RecordingView panel;
    MeterPeaks peaks;
    std::array<int, 17> segments{};
    segments[1] = 91;    // 54.6: 55 lit
    segments[2] = 100;   // all 60 lit, the peak above the top
    DrawChannelMeters(panel, peaks, 3, 2, segments);
    // Bar 1 at x 0, bar 2 at x 180 (165 wide, 15 apart); 60 segments and 60 peak strokes each.
    EXPECT_EQ(panel.strokes.size(), 2u * 60 * 2);
    const auto bar1 = Bar(panel, 0);
    ASSERT_TRUE(bar1.count(1800));   // segment 1 at 1830 - 30
    EXPECT_EQ(bar1.at(1800)[0].x2, 165);
    EXPECT_EQ(bar1.at(1800)[0].color, platform::Rgb(0, 255, 255));     // lit, green-blue
    EXPECT_EQ(bar1.at(1830 - 30 * 54)[0].color, platform::Rgb(255, 0, 0));    // 54 < 55: lit red range
    EXPECT_EQ(bar1.at(1830 - 30 * 55)[0].color, platform::Rgb(64, 0, 0));     // 55 is not below 55
    EXPECT_EQ(bar1.at(1830 - 30 * 30)[0].color, platform::Rgb(255, 255, 0));
    EXPECT_EQ(peaks.MeterPeakHold[1][3], 55);
    ASSERT_TRUE(bar1.count(210));   // the peak mark at 1860 - 30 x 55
    EXPECT_EQ(bar1.at(210).back().color, platform::kRed);
    EXPECT_EQ(peaks.MeterPeakHold[2][3], 60);
    // A segment is lit below the lit count: the peak mark sits on the top lit segment.
    EXPECT_EQ(Bar(panel, 180).at(1830 - 30 * 59)[0].color, platform::Rgb(255, 0, 0));
    EXPECT_EQ(Bar(panel, 180).at(1830 - 30 * 59).back().color, platform::kRed);
}

TEST(DrawChannelMeters, APeakIsHeldForFiveHundredAndOneSegmentSteps) {
    RecordingView panel;
    MeterPeaks peaks;
    std::array<int, 17> loud{}, quiet{};
    loud[1] = 50;    // 30 lit
    quiet[1] = 10;   // 6 lit
    DrawChannelMeters(panel, peaks, 1, 4, loud);
    int repaints = 0;
    while (peaks.MeterPeakHold[1][1] == 30 && repaints < 20) {
        DrawChannelMeters(panel, peaks, 1, 4, quiet);
        ++repaints;
    }
    // 60 steps a repaint: the peak lets go in the ninth repaint after it was taken.
    EXPECT_EQ(repaints, 8);
    EXPECT_LE(peaks.MeterPeakHold[1][1], 6);
    // Bar widths by the number of meters.
    for (const auto& [meters, width] : std::vector<std::pair<int, int>>{{4, 165}, {8, 75}, {16, 30}}) {
        RecordingView v;
        MeterPeaks p;
        DrawChannelMeters(v, p, 2, meters, quiet);
        EXPECT_EQ(v.strokes.front().x2 - v.strokes.front().x1, width);
        EXPECT_EQ(v.strokes.back().x1, (meters - 1) * (width + 15));
    }
}

TEST(DrawPiconMeter, DrawsOnEveryPiconOfTheChannel) {
    RecordingView qc;
    MeterPeaks peaks;
    std::array<int, 33> picons{};
    picons[3] = 5;
    picons[9] = 5;
    picons[4] = 6;
    std::array<int, 17> segments{};
    segments[1] = 91;   // 27.3: 27 lit
    DrawPiconMeter(qc, picons, peaks, 5, 2, segments);
    int on3 = 0, on9 = 0, on4 = 0;
    for (const auto& s : qc.strokes) {
        EXPECT_EQ(s.control, VC::picPiconMeter);
        on3 += s.index == 3;
        on9 += s.index == 9;
        on4 += s.index == 4;
    }
    EXPECT_EQ(on3, 2 * 30 + 30);   // 30 segments of each bar, the peak of bar 1 at each step
    EXPECT_EQ(on9, on3);
    EXPECT_EQ(on4, 0);
    EXPECT_EQ(peaks.PiconPeakHold[1][5], 27);
    bool peak_at_150 = false;   // 960 - 30 x 27
    for (const auto& s : qc.strokes) peak_at_150 |= s.y1 == 150 && s.color == platform::kRed;
    EXPECT_TRUE(peak_at_150);
}

TEST(LevelReplies, MetersOnPanelsAndPiconsFadersOnTheSlowPoll) {
    ViewStation t;
    RecordingView panel2, panel7, qc;
    ChannelPanelPresenter& presenter2 = t.OpenPanel(panel2, 2, 5);
    t.OpenPanel(panel7, 7, 5);
    t.OpenQCView(qc).ShowPicon(1, 5);
    // Two levels under tag 1: both panels draw two bars, the picon two.
    EXPECT_TRUE(t.decoders.DecodeGeneralReply(DecoderStation::Reply(5, Bytes({0xD4, 0x51, 0x20, 0, 0x10, 0}), 1)));
    EXPECT_EQ(panel2.strokes.size(), 2u * 60 * 2);
    EXPECT_EQ(panel7.strokes.size(), panel2.strokes.size());
    EXPECT_EQ(t.decoders.AudioMeterLevels()[1], 65535 - 0x4000);
    EXPECT_FALSE(qc.strokes.empty());
    // Sixteen levels under tag 0 with panel 2 on fader page 3: its knobs take levels 9 to 12.
    std::string sixteen = Bytes({0xDF, 0x51, 0x20});
    for (int k = 1; k <= 16; ++k) sixteen += Bytes({k * 8, 0});
    presenter2.FaderPage = 3;
    t.decoders.DecodeGeneralReply(DecoderStation::Reply(5, sixteen, 0));
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(panel2.Top(VC::imgFADER, j), ComputeFaderKnobTop((8 + j) * 8 * 256)) << j;
        EXPECT_EQ(panel7.Top(VC::imgFADER, j), ComputeFaderKnobTop(j * 8 * 256)) << j;
    }
    // Channel 0: no panel, no picon (only the QC view's own meter, which shows the QC channel).
    const auto picon_strokes = [&] {
        size_t n = 0;
        for (const auto& s : qc.strokes) n += s.control == VC::picPiconMeter;
        return n;
    };
    const size_t before = panel2.strokes.size() + picon_strokes();
    t.decoders.DecodeGeneralReply(DecoderStation::Reply(0, Bytes({0xD8, 0x51, 1, 0, 2, 0, 3, 0, 4, 0}), 1));
    EXPECT_EQ(panel2.strokes.size() + picon_strokes(), before);
}

TEST(LevelReplies, AudioCountFitsTheFaderArea) {
    ViewStation t;
    RecordingView panel3, panel10;
    t.OpenPanel(panel3, 3, 8);
    t.OpenPanel(panel10, 10, 8);
    t.decoders.DecodeGeneralReply(DecoderStation::Reply(8, Bytes({0xD4, 0x50, 2, 0, 0, 0}), 0));
    EXPECT_EQ(t.Ch(8).ChannelAudioCount, 2);
    EXPECT_EQ(panel3.Visible(VC::imgTWOCH), 1);
    EXPECT_EQ(panel10.Visible(VC::cmdFADER, 4), 0);
    t.decoders.DecodeGeneralReply(DecoderStation::Reply(8, Bytes({0xD4, 0x50, 16, 0, 0, 0}), 1));
    EXPECT_EQ(t.Ch(8).ChannelAudioCount, 16);
    EXPECT_EQ(panel3.Visible(VC::imgTWOCH), 1);   // tag 1 changes no panel
}

// End to end: a shown channel's fast level poll goes with tag 1 and its answers draw the meters.
TEST(LevelReplies, TheServersLevelsReachTheShownPanelsMeters) {
    ViewStation t;
    t.Serve(4);
    t.Start();
    SimCodec& codec = t.Sim(4);
    codec.SetAudioCount(2);
    codec.SetAudioLevel(1, 65534);   // loud on a two-channel server
    codec.SetAudioLevel(2, 0);
    RecordingView panel;
    ChannelPanelPresenter& presenter = t.OpenPanel(panel, 1, 4);
    t.Advance(1000);
    int fast_tags_1 = 0, fast = 0;
    for (const auto& r : codec.ReceivedDatagrams()) {
        const std::string b = r.datagram.substr(5);
        if (b == Bytes({0xC1, 0x51, 0x00}) || b == Bytes({0xC1, 0x51, 0x01})) {
            ++fast;
            fast_tags_1 += r.datagram[1] == 1;
        }
    }
    EXPECT_GT(fast, 3);
    EXPECT_EQ(fast_tags_1, fast);
    EXPECT_EQ(t.decoders.AudioMeterLevels()[1], 1);        // 65535 - 2 x 32767
    EXPECT_EQ(t.decoders.AudioMeterLevels()[2], 65535);    // silence
    EXPECT_EQ(presenter.Peaks().MeterPeakHold[1][1], 73);   // 121 segments: above the top
    EXPECT_FALSE(panel.strokes.empty());
}

}  // namespace
}  // namespace qvx
