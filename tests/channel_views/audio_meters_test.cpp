// Audio meters: segments, fader knobs, the meter drawing with its peak hold, and the level
// replies from the server reaching the panels (the level decoding: tests/server_link/
// audio_levels_test.cpp).
#include "channel_views/audio_meters.h"

#include <gtest/gtest.h>

#include <random>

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

// A window whose picture boxes keep a drawing revision, moved by every stroke; a test moves it
// as another hand drawing on a box or clearing it would.
struct RevisionView : RecordingView {
    std::map<Key, uint64_t> revisions;
    void DrawLine(ViewControl c, int i, int x1, int y1, int x2, int y2, platform::Color color) override {
        RecordingView::DrawLine(c, i, x1, y1, x2, y2, color);
        ++revisions[{c, i}];
    }
    std::optional<uint64_t> DrawingRevision(ViewControl c, int i) const override {
        auto it = revisions.find({c, i});
        return it == revisions.end() ? 0 : it->second;
    }
};

// A meter is drawn again only when its strokes would differ from what its box shows: the same
// levels again (a held peak ageing, or let go and taken again at once), no stroke; a level that
// moves, a peak let go, or a box drawn on or cleared meanwhile, every stroke again. A window
// that keeps no revision is drawn every time.
TEST(DrawChannelMeters, TheSameStrokesAreNotDrawnAgainOnAnUntouchedBox) {
    std::array<int, 17> loud{}, quiet{}, steady{};
    loud[1] = 50;     // 30 lit
    quiet[1] = 10;    // 6 lit
    steady[1] = 40;   // 24 lit
    struct Step {
        const std::array<int, 17>* segments;
        bool box_touched;
        bool drawn;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Step> peak_falls = [&] {
        std::vector<Step> s{{&loud, false, true}, {&quiet, false, true}};
        for (int i = 0; i < 6; ++i) s.push_back({&quiet, false, false});   // the peak held at 30
        s.push_back({&quiet, false, true});    // let go in the ninth draw, and taken at 6
        s.push_back({&quiet, false, true});    // held at 6 all through
        s.push_back({&quiet, false, false});
        return s;
    }();
    const Case cases[] = {
        {"the same levels", {{&steady, false, true}, {&steady, false, false}, {&steady, false, false}}},
        {"a level that moves", {{&steady, false, true}, {&loud, false, true}, {&loud, false, false}}},
        {"a box drawn on meanwhile", {{&steady, false, true}, {&steady, true, true}, {&steady, false, false}}},
        {"a steady level past its peak's hold", {{&steady, false, true}, {&steady, false, false}, {&steady, false, false},
                                                 {&steady, false, false}, {&steady, false, false}, {&steady, false, false},
                                                 {&steady, false, false}, {&steady, false, false}, {&steady, false, false},
                                                 {&steady, false, false}, {&steady, false, false}}},
        {"a peak let go", peak_falls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevisionView panel;
        MeterPeaks peaks;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            if (step.box_touched) ++panel.revisions[{VC::picMeter, 0}];
            const size_t before = panel.strokes.size();
            DrawChannelMeters(panel, peaks, 2, 4, *step.segments);
            EXPECT_EQ(panel.strokes.size() > before, step.drawn);
        }
    }
    // Without a revision (RecordingView keeps none), every reply draws the meter.
    RecordingView plain;
    MeterPeaks peaks;
    for (int i = 0; i < 3; ++i) DrawChannelMeters(plain, peaks, 2, 4, steady);
    EXPECT_EQ(plain.strokes.size(), 3u * (4 * 60 + 60));   // four bars, bar 1 with its peak at each step
}

// A panel's picture box as the meter sees it: a stroke on the floor of the first bar clears it
// (as the panels' meter line does), and every stroke moves its revision.
struct MeterBoxView : RecordingView {
    std::vector<Stroke> shown;
    uint64_t revision = 0;
    void DrawLine(ViewControl c, int i, int x1, int y1, int x2, int y2, platform::Color color) override {
        if (x1 == 0 && y1 == 1800 && color != platform::kRed) shown.clear();
        shown.push_back({c, i, x1, y1, x2, y2, color});
        ++revision;
    }
    std::optional<uint64_t> DrawingRevision(ViewControl, int) const override { return revision; }
};

// Left out or drawn, the box shows what drawing every reply would show, and the peaks hold and
// let go as they would: levels that stand, jump and fall, peaks taken, held and let go at every
// step of a draw, the box cleared by another hand now and then.
TEST(DrawChannelMeters, WhatIsLeftOutIsWhatWouldBeDrawnAgain) {
    std::mt19937 random(7);
    MeterBoxView box;
    RecordingView every;
    MeterPeaks box_peaks, every_peaks;
    std::array<int, 17> segments{};
    int drawn = 0;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const int meters = step < 1500 ? 4 : 2;
        if (random() % 6 == 0) {
            for (int k = 1; k <= meters; ++k) segments[k] = static_cast<int>(random() % 4 == 0 ? 0 : random() % 110);
        }
        if (random() % 50 == 0) {   // another hand clears the box
            box.shown.clear();
            ++box.revision;
        }
        every.strokes.clear();
        const uint64_t before = box.revision;
        DrawChannelMeters(box, box_peaks, 5, meters, segments);
        DrawChannelMeters(every, every_peaks, 5, meters, segments);
        drawn += box.revision != before ? 1 : 0;
        ASSERT_EQ(box.shown.size(), every.strokes.size());
        for (size_t i = 0; i < every.strokes.size(); ++i) {
            ASSERT_EQ(box.shown[i].y1, every.strokes[i].y1) << i;
            ASSERT_EQ(box.shown[i].x1, every.strokes[i].x1) << i;
            ASSERT_EQ(box.shown[i].x2, every.strokes[i].x2) << i;
            ASSERT_EQ(box.shown[i].color, every.strokes[i].color) << i;
        }
        ASSERT_EQ(box_peaks.MeterPeakHold, every_peaks.MeterPeakHold);
        ASSERT_EQ(box_peaks.MeterPeakAge, every_peaks.MeterPeakAge);
    }
    EXPECT_LT(drawn, 3000 / 2) << "most replies change nothing";
}

// The picons of one channel are looked at one by one: the one whose box was cleared (a page
// picked, say) is drawn again, the other not.
TEST(DrawPiconMeter, OnlyThePiconWhoseBoxChangedIsDrawnAgain) {
    RevisionView qc;
    MeterPeaks peaks;
    std::array<int, 33> picons{};
    picons[3] = 5;
    picons[9] = 5;
    std::array<int, 17> segments{};
    segments[1] = 91;
    DrawPiconMeter(qc, picons, peaks, 5, 2, segments);
    qc.strokes.clear();
    ++qc.revisions[{VC::picPiconMeter, 9}];   // picon 9's box cleared
    DrawPiconMeter(qc, picons, peaks, 5, 2, segments);
    ASSERT_FALSE(qc.strokes.empty());
    for (const auto& s : qc.strokes) EXPECT_EQ(s.index, 9);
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
