#include "channel_views/audio_meters.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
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

// One bar's strokes: the peak is taken and aged once per segment step, each step draws its
// segment and the held peak, and a peak held for 501 steps is let go.
void PlanBar(const MeterGeometry& g, int16_t& hold, int16_t& age, int lit, int left, int width,
             std::vector<MeterStroke>& strokes) {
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
        strokes.push_back({left, y, left + width, y, SegmentColor(t, g.first_top, g.second_top, on)});
        if (hold >= 1) {
            const int py = g.bottom + (g.through_level ? 0 : 30) - 30 * hold;
            strokes.push_back({left, py, left + width, py, platform::kRed});
        }
        if (age >= 501) hold = 0;
    }
}

// When a draw of the bar shows one peak all through (taken at its first step, or held, and not
// let go before its last), that peak (0: none), with the hold and age moved as the draw moves them;
// otherwise nothing, and they are left as they were.
std::optional<int> SteadyPeak(const MeterGeometry& g, int16_t& hold, int16_t& age, int lit) {
    const int peak = std::max<int>(hold, lit);
    if (peak < 1) {
        age = 0;
        return 0;
    }
    const int from = hold < lit ? 0 : age;
    if (from + g.segments > 501) return std::nullopt;
    age = static_cast<int16_t>(from + g.segments);
    hold = static_cast<int16_t>(age >= 501 ? 0 : peak);
    return peak;
}

// One meter on each of its target boxes. A box is drawn on only when the strokes differ from
// those it was last given or something drew on it since; a meter whose bars show one peak each
// all through is known by its lit counts and peaks, without planning its strokes.
void DrawMeter(const MeterGeometry& g, int meters, int width, const std::array<int, 17>& segments,
               const std::array<int16_t*, 17>& hold, const std::array<int16_t*, 17>& age, ViewControls& view,
               ViewControl control, const std::vector<std::pair<int, DrawnMeter*>>& targets) {
    std::array<int, 17> lit{};
    std::array<int16_t, 17> before_hold{}, before_age{}, steady_hold{}, steady_age{};
    std::vector<std::pair<int, int>> bars;
    bool steady = true;
    for (int j = 1; j <= meters; ++j) {
        lit[j] = static_cast<int>(RoundHalfEven(segments[j] * g.scale));
        before_hold[j] = steady_hold[j] = *hold[j];
        before_age[j] = steady_age[j] = *age[j];
        const std::optional<int> peak = SteadyPeak(g, steady_hold[j], steady_age[j], lit[j]);
        steady = steady && peak.has_value();
        if (steady) bars.emplace_back(lit[j], *peak);
    }
    if (!steady) bars.clear();
    std::vector<MeterStroke> strokes;
    const auto plan = [&] {
        strokes.reserve(static_cast<size_t>(2 * g.segments * meters));
        for (int j = 1; j <= meters; ++j) {
            int16_t h = before_hold[j], a = before_age[j];
            PlanBar(g, h, a, lit[j], (j - 1) * (width + 15), width, strokes);
            *hold[j] = h;
            *age[j] = a;
        }
    };
    if (steady) {
        for (int j = 1; j <= meters; ++j) {
            *hold[j] = steady_hold[j];
            *age[j] = steady_age[j];
        }
    } else {
        plan();
    }
    for (const auto& [index, drawn] : targets) {
        const std::optional<uint64_t> revision = view.DrawingRevision(control, index);
        const bool untouched = revision && drawn->revision == revision;
        if (untouched && steady && drawn->bars == bars) continue;
        if (strokes.empty()) plan();
        if (!untouched || drawn->strokes != strokes) {
            for (const MeterStroke& s : strokes) view.DrawLine(control, index, s.x1, s.y1, s.x2, s.y2, s.color);
            drawn->strokes = strokes;
            drawn->revision = view.DrawingRevision(control, index);
        }
        drawn->bars = bars;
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
    std::array<int16_t*, 17> hold{}, age{};
    for (int j = 1; j <= meters; ++j) {
        hold[j] = &peaks.MeterPeakHold[j][slot];
        age[j] = &peaks.MeterPeakAge[j][slot];
    }
    DrawMeter(g, meters, width, segments, hold, age, panel, ViewControl::picMeter,
              {{0, &peaks.MeterDrawn[static_cast<size_t>(slot)]}});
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
    const MeterGeometry g{0.3, 30, 930, 8, 27};
    std::array<int16_t*, 17> hold{}, age{};
    for (int j = 1; j <= meters; ++j) {
        hold[j] = &peaks.PiconPeakHold[j][channel];
        age[j] = &peaks.PiconPeakAge[j][channel];
    }
    std::vector<std::pair<int, DrawnMeter*>> targets;
    for (int p = 1; p <= 32; ++p)
        if (picon_channel[p] == channel) targets.emplace_back(p, &peaks.PiconDrawn[static_cast<size_t>(p)]);
    DrawMeter(g, meters, width, segments, hold, age, qc_view, ViewControl::picPiconMeter, targets);
}

}  // namespace qvx
