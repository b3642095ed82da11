/*
 * Turns the four BCD bytes of a server clock answer into a time of day and lays out from it when
 * each marked channel starts. PlanGangStart reads the clock through ServerClockTime first, so an
 * unusable clock gives no plan at all, while a good clock with no marked channel gives an empty
 * one. The pending marks are only read here.
 */
#include "server_link/gang_start.h"

namespace qvx {

std::optional<Timecode> ServerClockTime(std::span<const uint8_t> d, VideoStandard standard) {
    if (d.size() != 4) return std::nullopt;
    // The masks drop the bits above the BCD digits: a frames byte of 0x65 becomes 0x25 and reads
    // as 25.
    const int frames = BcdByteValue(static_cast<uint8_t>(d[0] & 0x3F));
    const int seconds = BcdByteValue(static_cast<uint8_t>(d[1] & 0x7F));
    const int minutes = BcdByteValue(static_cast<uint8_t>(d[2] & 0x7F));
    const int hours = BcdByteValue(static_cast<uint8_t>(d[3] & 0x3F));
    // Digits past 9 read as something else; a clock that says no time of day starts nobody.
    const auto bcd = [](uint8_t b) { return (b & 0x0F) <= 9 && (b >> 4) <= 9; };
    if (!bcd(d[0] & 0x3F) || !bcd(d[1] & 0x7F) || !bcd(d[2] & 0x7F) || !bcd(d[3] & 0x3F)) return std::nullopt;
    if (hours > 23 || minutes > 59 || seconds > 59 || frames >= FramesPerSecond(standard)) return std::nullopt;
    return Timecode(standard, ((FrameCount{hours} * 60 + minutes) * 60 + seconds) * FramesPerSecond(standard) + frames);
}

std::optional<std::vector<GangStartCommand>> PlanGangStart(std::span<const uint8_t> clock_data,
                                                           const std::array<uint8_t, kChannelCount>& pending,
                                                           std::string_view gang_offset,
                                                           VideoStandard standard) {
    const std::optional<Timecode> clock = ServerClockTime(clock_data, standard);
    if (!clock) return std::nullopt;
    const Timecode offset = Timecode::FromText(standard, gang_offset);
    Timecode t = (*clock + Timecode(standard, FrameCount{kGangLeadSeconds} * FramesPerSecond(standard))).WithinDay();
    std::vector<GangStartCommand> plan;
    for (int ch = 1; ch <= kMaxChannel; ++ch) {
        const uint8_t p = pending[static_cast<size_t>(ch)];
        if (p != kGangPlay && p != kGangRecord) continue;
        // The moved time stays in t, so offsets add up: with 10 frames, recorders on 2 and 3 start
        // 10 and 20 frames late, and a play member on 4 also 20.
        if (p == kGangRecord && ch > 1) t = (t + offset).WithinDay();
        plan.push_back({ch, p, t});
    }
    return plan;
}

}  // namespace qvx
