// Audio meters and fader knobs. The audio-level replies carry 2, 4, 8 or 16 levels
// (server_link/audio_levels.h); a panel draws them as bar meters of 60 segments with a falling
// peak mark, the QC view's picons as bars of 30 segments, and the levels of the slow poll set the
// panel's fader knobs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "channel_views/view_controls.h"

namespace qvx {

// Lit meter segments of a level (65535 full): steps of 182 up to 16383 (0..91), then 90 and
// steps of 1638 (up to 121).
int ComputeMeterSegments(int32_t level);

// The Top, in twips, of a fader knob for a level: 2235 at silence up to 315 at full level.
int ComputeFaderKnobTop(double level);

// One stroke of a meter, in the picture box's units.
struct MeterStroke {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    platform::Color color = platform::kBlack;
    friend bool operator==(const MeterStroke&, const MeterStroke&) = default;
};

// What a meter's picture box was last given, and its drawing revision just after: the same
// strokes again on a box that nothing has drawn on since are not drawn again (a meter at rest
// is told of each level reply several times a second). bars: each bar's lit segments and peak
// when every bar showed one peak all through (its strokes follow from them), else empty.
struct DrawnMeter {
    std::vector<MeterStroke> strokes;
    std::vector<std::pair<int, int>> bars;
    std::optional<uint64_t> revision;
};

// The held peaks of the meters: per audio channel 1..16 and panel slot 0..12 (slot 0 is the QC
// view's own meter), and per audio channel and channel 0..96 for the QC picons; and what each
// meter (panel slot 0..12, picon 1..32) was last drawn with.
struct MeterPeaks {
    std::array<std::array<int16_t, 13>, 17> MeterPeakHold{};
    std::array<std::array<int16_t, 13>, 17> MeterPeakAge{};
    std::array<std::array<int16_t, 97>, 17> PiconPeakHold{};
    std::array<std::array<int16_t, 97>, 17> PiconPeakAge{};
    std::array<DrawnMeter, 13> MeterDrawn{};
    std::array<DrawnMeter, 33> PiconDrawn{};
};

// Draws `meters` bars (2, 4, 8 or 16) of a panel from segment counts (1-based; count[0] unused)
// on its picMeter, with the peak hold of the slot (1..12).
void DrawChannelMeters(ViewControls& panel, MeterPeaks& peaks, int slot, int meters,
                       const std::array<int, 17>& segments);

// DrawQCMeters: the QC view's own meter (meter index 0) with the peak hold of slot 0, on the view's
// picMeter: a level of n segments lights segments 1..n, so a full-scale level lights every segment.
void DrawQCMeters(ViewControls& qc_view, MeterPeaks& peaks, int meters, const std::array<int, 17>& segments);

// Draws `meters` bars (2, 4 or 8) on every QC picon that shows the channel, with the peak hold
// of the channel.
void DrawPiconMeter(ViewControls& qc_view, const std::array<int, 33>& picon_channel,
                    MeterPeaks& peaks, int channel, int meters, const std::array<int, 17>& segments);

}  // namespace qvx
