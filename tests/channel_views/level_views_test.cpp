// What the level replies show: the panels' fader levels by page, the QC view's own meter for the
// QC channel, and the Remaining Space window's record time.
#include <gtest/gtest.h>

#include <string>

#include "channel_views/audio_meters.h"
#include "tests/channel_views/view_station.h"

namespace qvx {
namespace {

using VC = ViewControl;

std::string Sixteen() {
    std::string s = Bytes({0xDF, 0x51, 0x20});
    for (int k = 1; k <= 16; ++k) s += Bytes({k * 8, 0});
    return s;
}

int Strokes(const RecordingView& v, ViewControl control, int index) {
    int n = 0;
    for (const auto& s : v.strokes) n += s.control == control && s.index == index;
    return n;
}

TEST(FaderLevels, ThePanelKnowsEveryLevelWhateverItsPage) {
    struct Row {
        const char* name;
        std::string payload;
        int page;
        int knobs_from;   // first level the knobs show, 0 when no knob moves
        int known;        // PanelFaderLevel entries written
    };
    const Row rows[] = {
        {"sixteen on page 3", Sixteen(), 3, 9, 16},
        {"sixteen on a page out of range", Sixteen(), 5, 0, 16},
        {"two, whatever the page", Bytes({0xD4, 0x51, 0x10, 0, 0x20, 0}), 4, 1, 2},
        {"four, whatever the page", Bytes({0xD8, 0x51, 8, 0, 16, 0, 24, 0, 32, 0}), 2, 1, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ViewStation t;
        RecordingView panel;
        ChannelPanelPresenter& p = t.OpenPanel(panel, 2, 5);
        p.FaderPage = r.page;
        p.PanelFaderLevel.fill(-1);
        t.decoders.DecodeGeneralReply(DecoderStation::Reply(5, r.payload, 0));
        const AudioMeterLevelTable& levels = t.decoders.Readings(5)->FaderLevels.Levels;
        for (int k = 1; k <= 16; ++k) {
            const double want = k <= r.known ? 65535 - levels[k] : -1;
            EXPECT_EQ(p.PanelFaderLevel[k], want) << "audio channel " << k;
        }
        const int knobs = r.known == 2 ? 2 : 4;
        for (int j = 1; j <= 4; ++j) {
            const int want = r.knobs_from && j <= knobs ? ComputeFaderKnobTop(65535 - levels[r.knobs_from + j - 1]) : -1;
            EXPECT_EQ(panel.Top(VC::imgFADER, j), want) << "fader " << j;
        }
    }
    // An eight-level reply leaves levels 9 to 16 at silence: the panel's faders there read 0.
    ViewStation t;
    RecordingView panel;
    ChannelPanelPresenter& p = t.OpenPanel(panel, 1, 6);
    std::string eight = Bytes({0xDF, 0x51, 0x10});
    for (int k = 1; k <= 8; ++k) eight += Bytes({0xFF, 0xFF});
    t.decoders.DecodeGeneralReply(DecoderStation::Reply(6, eight, 0));
    EXPECT_EQ(p.PanelFaderLevel[8], 65535);
    EXPECT_EQ(p.PanelFaderLevel[9], 0);
    EXPECT_EQ(panel.Top(VC::imgFADER, 1), 315);   // full level: the knob at the top
}

TEST(QCMeters, TheQCChannelsLevelsDrawTheViewsOwnMeter) {
    ViewStation t;
    RecordingView panel2, panel7, qc;
    t.OpenPanel(panel2, 2, 5);
    t.OpenPanel(panel7, 7, 5);
    QCViewPresenter& view = t.OpenQCView(qc);
    view.ShowPicon(4, 5);
    // Channel 5 in two panels and a picon: the QC view's own meter is not drawn.
    t.decoders.DecodeGeneralReply(DecoderStation::Reply(5, Bytes({0xD4, 0x51, 0x40, 0, 0x10, 0}), 1));
    EXPECT_EQ(Strokes(panel2, VC::picMeter, 0), 2 * 60 + 60 + 60);   // two bars and their peak marks
    EXPECT_EQ(Strokes(panel7, VC::picMeter, 0), Strokes(panel2, VC::picMeter, 0));
    EXPECT_GT(Strokes(qc, VC::picPiconMeter, 4), 0);
    EXPECT_EQ(Strokes(qc, VC::picMeter, 0), 0);
    // Four levels of channel 0, the QC channel: no panel, no picon, four bars on the view's meter.
    qc.strokes.clear();
    const size_t before = panel2.strokes.size();
    t.decoders.DecodeGeneralReply(DecoderStation::Reply(0, Bytes({0xD8, 0x51, 0x40, 0, 0, 0, 0, 0, 0, 0}), 1));
    EXPECT_EQ(panel2.strokes.size(), before);
    EXPECT_EQ(Strokes(qc, VC::picPiconMeter, 4), 0);
    EXPECT_EQ(Strokes(qc, VC::picMeter, 0), 4 * 60 + 60);   // one loud bar holds a peak
    // The bars sit 165 + 15 apart, as on a panel; the peak is held in slot 0.
    bool fourth = false;
    for (const auto& s : qc.strokes) fourth |= s.control == VC::picMeter && s.x1 == 3 * 180 && s.x2 == 3 * 180 + 165;
    EXPECT_TRUE(fourth);
    EXPECT_EQ(view.Peaks().MeterPeakHold[1][0], 54);   // 90 segments x 0.6
    // Under the slow poll's tag the QC meter stays as it is.
    qc.strokes.clear();
    t.decoders.DecodeGeneralReply(DecoderStation::Reply(0, Bytes({0xD8, 0x51, 0x40, 0, 0, 0, 0, 0, 0, 0}), 0));
    EXPECT_TRUE(qc.strokes.empty());
    // A closed view draws nothing.
    t.CloseQCView();
    t.decoders.DecodeGeneralReply(DecoderStation::Reply(0, Bytes({0xD8, 0x51, 0x40, 0, 0, 0, 0, 0, 0, 0}), 1));
    EXPECT_TRUE(qc.strokes.empty());
}

TEST(QCMeters, SixteenLevelsDrawSixteenNarrowBars) {
    ViewStation t;
    RecordingView qc;
    t.OpenQCView(qc);
    t.decoders.DecodeGeneralReply(DecoderStation::Reply(0, Sixteen(), 1));
    bool last = false;
    for (const auto& s : qc.strokes) last |= s.control == VC::picMeter && s.x1 == 15 * 45 && s.x2 == 15 * 45 + 30;
    EXPECT_TRUE(last);
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// The dark strokes of the first bar of a meter (segments left unlit).
int DarkSegmentsOfFirstBar(const RecordingView& v, ViewControl control, int index) {
    const platform::Color dark[3] = {platform::Rgb(0, 64, 64), platform::Rgb(64, 64, 0), platform::Rgb(64, 0, 0)};
    int n = 0;
    for (const auto& s : v.strokes)
        if (s.control == control && s.index == index && s.x1 == 0)
            for (const platform::Color& c : dark) n += s.color == c;
    return n;
}

TEST(QCMeters, AFullScaleLevelLightsEverySegmentOfTheViewsMeter) {
    // Four levels a reply (D8 51): 7F FC is 100 segments on the level scale, the top of the meter
    // (60 of its segments).
    struct Row {
        const char* name;
        std::string level;
        int qc_dark;      // unlit segments of the QC view's bar
        int panel_dark;   // of a channel panel's bar, which keeps its own rule
    };
    const Row rows[] = {
        {"full scale", Bytes({0x7F, 0xFC}), 0, 1},
        {"silence", Bytes({0x00, 0x00}), 60, 60},
        {"90 segments (54 of 60)", Bytes({0x40, 0x00}), 6, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ViewStation t;
        RecordingView qc, panel;
        t.OpenQCView(qc);
        t.OpenPanel(panel, 1, 3);
        const std::string reply = Bytes({0xD8, 0x51}) + r.level + Bytes({0, 0, 0, 0, 0, 0});
        t.decoders.DecodeGeneralReply(DecoderStation::Reply(0, reply, 1));
        t.decoders.DecodeGeneralReply(DecoderStation::Reply(3, reply, 1));
        ASSERT_GT(Strokes(panel, VC::picMeter, 0), 0);
        EXPECT_EQ(DarkSegmentsOfFirstBar(qc, VC::picMeter, 0), r.qc_dark);
        EXPECT_EQ(DarkSegmentsOfFirstBar(panel, VC::picMeter, 0), r.panel_dark);
    }
}

}  // namespace
}  // namespace qvx
