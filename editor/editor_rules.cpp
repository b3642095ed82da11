#include "editor/editor_rules.h"

#include "server_link/server_command.h"
#include "text/utf8.h"

namespace qvx {

std::vector<std::string> DurationPresets(VideoStandard standard, std::span<const std::string> defaults) {
    std::vector<std::string> presets;
    for (const std::string& d : defaults) {
        // Eleven characters (a setting's accented letter takes two bytes of its text).
        if (CharCount(d) != 11) continue;
        if (Timecode::FromTextFields(standard, d).Frames() < kShortestDurationPreset) continue;
        presets.push_back(d);
    }
    return presets;
}

OverallTimes ComputeOverallTime(VideoStandard standard, std::span<const OverallSlotTimes> slots) {
    // The boxes' texts are read once, as the time-code arithmetic reads its operands; the sums stay
    // values until the frame's captions are written.
    std::string earliest{kEmptyTimecode};
    FrameCount earliest_frames = 2592000;   // a day at 30 frames, whatever the rate
    Timecode latest(standard, 0);
    for (const OverallSlotTimes& s : slots) {
        if (!s.enabled) continue;
        const FrameCount f = Timecode::FromTextFields(standard, s.start).Frames();
        if (f < earliest_frames) {
            earliest = s.start;
            earliest_frames = f;
        }
        const Timecode end = CalcTimecodeWrap(standard, TimecodeOperand(standard, s.start),
                                              TimecodeOperand(standard, s.duration), TimecodeOp::Add, false);
        if (end.Frames() > latest.Frames()) latest = end;
    }
    OverallTimes out;
    out.start = earliest;
    out.duration =
        CalcTimecodeWrap(standard, latest, TimecodeOperand(standard, earliest), TimecodeOp::Subtract, false).Text();
    if (latest.Fields().hours > 23) {
        out.end = CalcTimecodeWrap(standard, latest, Timecode::Day(standard), TimecodeOp::Subtract, false).Text();
        out.next_day = true;
    } else {
        out.end = latest.Text();
    }
    return out;
}

OverallRowTops OverallRows(bool next_day) {
    return next_day ? OverallRowTops{270, 660, 1050} : OverallRowTops{330, 780, 1230};
}

std::optional<std::string> EditorLevelBlock(int audio_count, const std::array<int, 17>& sliders) {
    const std::string_view command = server_command::AudioLevelsCommand(audio_count, true);
    if (command.empty()) return std::nullopt;
    std::string block(command);
    for (int k = 1; k <= audio_count; ++k) {
        int level = 65535 - sliders[static_cast<size_t>(k)];
        if (level < 0) level = 0;
        if (level > 65535) level = 65535;
        // A two-channel server works on half the scale, as its level replies report.
        if (audio_count == 2) level /= 2;
        block += static_cast<char>(level / 256);
        block += static_cast<char>(level % 256);
    }
    return block;
}

std::string EditorRouterItemText(std::string_view label, std::string_view description) {
    std::string t = " ( ";
    t += label;
    t += " )  ";
    t += description;
    return t;
}

std::string EditorRouterItemLabel(std::string_view item_text) {
    // Counted in characters: the item text is the station's UTF-8, whereas the router take's
    // own cut (ExtractRouterLabel) works on the one-byte characters the device server is sent.
    auto trim = [](std::u32string_view t) {
        while (!t.empty() && t.front() == U' ') t.remove_prefix(1);
        while (!t.empty() && t.back() == U' ') t.remove_suffix(1);
        return t;
    };
    const std::u32string chars = ToChars(item_text);
    std::u32string_view t = trim(chars);
    const size_t close = t.find(U')');
    // At least one character between the opening one and ")".
    std::u32string label(close != std::u32string_view::npos && close >= 2 ? trim(t.substr(1, close - 1)) : t);
    label.resize(8, U' ');
    return FromChars(label);
}

int FilterKillDaysKey(int key) {
    if (key == 8) return key;
    return key < 48 || key > 57 ? 0 : key;
}

bool FreeTextKeyFits(int key, int length, int selected, int limit) {
    if (key == 8) return true;
    return length - selected < limit;
}

}  // namespace qvx
