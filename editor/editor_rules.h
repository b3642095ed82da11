// The event editor's rules that need no window: the duration presets it offers, the overall time
// of the enabled slots, the level block a server slot's faders send, the router items, and the
// character rules of its typed fields. The window (event_editor_window.h) calls them; tests call
// them directly.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/timecode.h"

namespace qvx {

// The shortest preset the duration lists offer: 450 frames (18 s at 25 frames, 15 s at 30).
inline constexpr FrameCount kShortestDurationPreset = 450;

// The duration presets after the leading "00:00:00;00": each of DefaultDurations(1..16) that is
// an 11-character time code of at least 450 frames, in setting order.
std::vector<std::string> DurationPresets(VideoStandard standard, std::span<const std::string> defaults_1_to_16);

// One slot as the overall time reads it from the editor's boxes.
struct OverallSlotTimes {
    bool enabled = false;
    std::string start;
    std::string duration;
};

// What the "Overall Time" frame shows.
struct OverallTimes {
    std::string start{kEmptyTimecode};
    std::string end{kEmptyTimecode};
    std::string duration{kEmptyTimecode};
    bool next_day = false;
    friend bool operator==(const OverallTimes&, const OverallTimes&) = default;
};

// The earliest start of the enabled slots, their latest start plus duration and the difference;
// an end at or past midnight is shown 24 hours less, once, and marked for the next day. Slots in
// visiting order (server 1, 2, tape deck 1, 2, router 1..4, alarm, GPI, processing amplifier 1,
// 2); ties keep the earlier slot.
OverallTimes ComputeOverallTime(VideoStandard standard, std::span<const OverallSlotTimes> slots);

// The tops (twips) of the overall frame's start, end and duration rows: moved up to make room
// for the next-day note.
struct OverallRowTops {
    int start, end, duration;
};
OverallRowTops OverallRows(bool next_day);

// The audio input level block of a server slot: C4 52 (2 audio channels), C8 52 (4), CF 52 10 (8)
// or CF 52 20 (16), then each level 65535 - slider value as two bytes, high first; a two-channel
// server takes its levels at half scale. Nothing for any other count. slider_values[k] is the
// slider of audio channel k (1..16).
std::optional<std::string> EditorLevelBlock(int audio_count, const std::array<int, 17>& slider_values);

// The text of a router list item: " ( " + label + " )  " + description.
std::string EditorRouterItemText(std::string_view label, std::string_view description);

// The label a router slot stores of its chosen item's text: what stands between the item's
// parentheses (the whole text when it has none), blanks trimmed, cut or blank-padded to eight
// characters, whole characters (a label with accents keeps all eight of its characters).
std::string EditorRouterItemLabel(std::string_view item_text);

// The kill-days box takes digits and Backspace only.
int FilterKillDaysKey(int key);

// The agency and type boxes stop at their limits: a key that would add a character to a text of
// `length` characters or more is refused (Backspace always passes, and a selection typed over
// replaces what it covers).
bool FreeTextKeyFits(int key, int length, int selected, int limit);

// The type box's limit: five characters.
inline constexpr int kTypeLengthLimit = 5;

}  // namespace qvx
