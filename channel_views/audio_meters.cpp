#include "channel_views/audio_meters.h"

#include <cmath>
#include <vector>

#include "core/number_reading.h"

namespace qvx {

namespace {

// Segment colours, lit and unlit, from the bottom: green-blue, yellow, red.
platform::Color SegmentColor(int t, int first_top, int second_top, bool lit) {
    if (t <= first_top) return lit ? platform::Rgb(0, 255, 255) : platform::Rgb(0, 64, 64);
    if (t <= second_top) return lit ? platform::Rgb(255, 255, 0) : platform::Rgb(64, 64, 0);
    return lit ? platform::Rgb(255, 0, 0) : platform::Rgb(64, 0, 0);
}

struct MeterGeometry {
    double scale;       // segment count to lit segments
    int segments;       // per bar
    int bottom;         // y of segment t is bottom - 30 t
    int first_top, second_top;
    // The QC view's meter lights segments 1..level (a full-scale level lights the whole bar) and
    // marks the peak on the held segment's own line; the panels and picons light 1..level - 1.
    bool through_level = false;
};

// One bar: the peak is taken and aged once per segment step, every target surface draws the
// step, and a peak held for 501 steps is let go.
void DrawBar(const MeterGeometry& g, int16_t& hold, int16_t& age, int lit, int left, int width,
             const std::vector<std::pair<ViewControls*, int>>& targets, ViewControl control) {
    for (int t = 1; t <= g.segments; ++t) {
        if (hold < lit) {
            hold = static_cast<int16_t>(lit);
            age = 0;
        }
        if (hold >= 1)
            ++age;
        else
            age = 0;
        const int y = g.bottom - 30 * t;
        const bool on = g.through_level ? t <= lit : t < lit;
        const platform::Color colour = SegmentColor(t, g.first_top, g.second_top, on);
        for (const auto& [view, index] : targets) {
            view->DrawLine(control, index, left, y, left + width, y, colour);
            if (hold >= 1) {
                const int py = g.bottom + (g.through_level ? 0 : 30) - 30 * hold;
                view->DrawLine(control, index, left, py, left + width, py, platform::kRed);
            }
        }
        if (age >= 501) hold = 0;
    }
}

}  // namespace

int ComputeMeterSegments(int32_t v) {
    int count = 0;
    if (v >= 16384) {
        count = 90;
        while (v > 16384) {
            v -= 1638;
            ++count;
        }
    } else {
        while (v > 0) {
            v -= 182;
            ++count;
        }
    }
    return count;
}

int ComputeFaderKnobTop(double level) {
    const double v = level == 65535 ? 65536 : level;
    return 2235 - 15 * static_cast<int>(RoundHalfEven(v / 512));
}

namespace {

// A panel's meter, or the QC view's own (slot 0).
void DrawPanelMeters(ViewControls& panel, MeterPeaks& peaks, int slot, int meters,
                     const std::array<int, 17>& segments, bool through_level = false) {
    if (slot < 0 || slot > 12 || meters < 1 || meters > 16) return;
    int width = 0;
    switch (meters) {
        case 2:
        case 4: width = 165; break;
        case 8: width = 75; break;
        case 16: width = 30; break;
        default: width = 0; break;
    }
    const MeterGeometry g{0.6, 60, 1830, 16, 54, through_level};
    const std::vector<std::pair<ViewControls*, int>> targets{{&panel, 0}};
    for (int j = 1; j <= meters; ++j) {
        const int lit = static_cast<int>(RoundHalfEven(segments[j] * g.scale));
        DrawBar(g, peaks.MeterPeakHold[j][slot], peaks.MeterPeakAge[j][slot], lit,
                (j - 1) * (width + 15), width, targets, ViewControl::picMeter);
    }
}

}  // namespace

void DrawChannelMeters(ViewControls& panel, MeterPeaks& peaks, int slot, int meters,
                       const std::array<int, 17>& segments) {
    if (slot < 1) return;
    DrawPanelMeters(panel, peaks, slot, meters, segments);
}

void DrawQCMeters(ViewControls& qc_view, MeterPeaks& peaks, int meters, const std::array<int, 17>& segments) {
    DrawPanelMeters(qc_view, peaks, 0, meters, segments, true);
}

void DrawPiconMeter(ViewControls& qc_view, const std::array<int, 33>& picon_channel,
                    MeterPeaks& peaks, int channel, int meters, const std::array<int, 17>& segments) {
    if (channel < 0 || channel > 96 || meters < 1 || meters > 16) return;
    int width = 0;
    switch (meters) {
        case 2: width = 83; break;
        case 4: width = 30; break;
        case 8: width = 15; break;
        default: width = 0; break;
    }
    std::vector<std::pair<ViewControls*, int>> targets;
    for (int p = 1; p <= 32; ++p)
        if (picon_channel[p] == channel) targets.push_back({&qc_view, p});
    const MeterGeometry g{0.3, 30, 930, 8, 27};
    for (int j = 1; j <= meters; ++j) {
        const int lit = static_cast<int>(RoundHalfEven(segments[j] * g.scale));
        DrawBar(g, peaks.PiconPeakHold[j][channel], peaks.PiconPeakAge[j][channel], lit,
                (j - 1) * (width + 15), width, targets, ViewControl::picPiconMeter);
    }
}

}  // namespace qvx
