/*
 * Translates between the converter's wire format and what the panel and the command link work
 * with. Outgoing, a key number becomes a front-panel payload, which BuildKV2Frame wraps for the
 * unit's DCN number; the preset recall is a stepwise list of such payloads. Incoming,
 * Kv2DisplayReader turns received bytes into display frames, Kv2DisplayState::Apply finds what
 * changed, and DecodeKv2LampBlock maps the lamp block to lamp and key states.
 */
#include "devices/converter/converter_protocol.h"

#include <algorithm>

namespace qvx {

// --- Keys -----------------------------------------------------------------------------------------

const std::array<Kv2Key, kv2::kKeys + 1>& Kv2Keys() {
    // Each row holds the caption, the legend above, the legend below, the message byte and its
    // bit. Entry 0 is a filler so that a key number is its own index. Rows must not move: the lamp
    // table, the panel's key places and the preset recall name keys by number.
    static const std::array<Kv2Key, kv2::kKeys + 1> keys = {{
        {"", "", "", 0, 0},
        {"Enter", "", "", 7, 0x01},
        {"Exit", "", "", 7, 0x02},
        {"Default", "", "", 7, 0x04},
        {"Remote", "", "", 7, 0x08},
        {"Video In", "V Conf", "V Proc", 6, 0x40},
        {"Audio In", "A Conf", "A Proc", 6, 0x80},
        {"Frz ", "1     _,@", "", 6, 0x10},
        {"Take", "2    ABC", "", 6, 0x20},
        {"Bypass", "3    DEF", "", 6, 0x04},
        {"Keyer", "4    GHI", "", 6, 0x08},
        {"TSG", "5     JKL", "", 6, 0x01},
        {"N/R", "6  MNO", "", 6, 0x02},
        {"Luma", "9 WXYZ", "", 5, 0x01},
        {"Mem", "10 / 0", "", 5, 0x80},
        {"Black", "11", "", 5, 0x20},
        {"Option", "12", "", 5, 0x40},
        {"Chroma", "13", "", 5, 0x10},
        {"Fav 1", "14", "", 5, 0x08},
        {"Hue", "15", "", 5, 0x02},
        {"Fav 2", "16", "", 5, 0x04},
        {"Shift", "", "", 7, 0x20},
        {"Ctrl", "", "", 7, 0x40},
        {"ARC", "7 PQRS", "", 7, 0x80},
        {"Timing", "8   TUV", "", 8, 0x01},
    }};
    return keys;
}

// An unknown key gives an empty payload, which Kv2Link::Send refuses, so nothing goes out.
std::string Kv2KeyPayload(int key, KeyHold hold) {
    if (key < 1 || key > kv2::kKeys) return {};
    const Kv2Key& k = Kv2Keys()[static_cast<size_t>(key)];
    return FrontPanelKeyPayload(k.byte, k.bit, hold);
}

// --- Frames ---------------------------------------------------------------------------------------

std::string BuildKV2Frame(KV2UnitSettings& units, int unit, std::string_view payload, int tag) {
    if (unit < 1 || unit > kKv2UnitCount) return {};
    return BuildDcnFrame(units.KV2DcnNumber[static_cast<size_t>(unit)], unit, payload, tag);
}

// --- Preset recall --------------------------------------------------------------------------------

std::vector<std::string> Kv2PresetStepPayloads(int step, int preset) {
    std::vector<std::string> out;
    if (preset < 1) return out;
    // Step 11 sends preset - 1 knob steps: none for preset 1, nine for preset 10. The turn is
    // relative, so the preset reached depends on where the earlier steps left the unit's
    // selection.
    if (step >= 1 && step <= 7) out.push_back(Kv2KeyPayload(kKv2KeyExit, KeyHold::Press));
    else if (step == 8 || step == 9) out.push_back(Kv2KeyPayload(kKv2KeyMem, KeyHold::Press));
    else if (step == 10) out.push_back(Kv2KeyPayload(kKv2KeyEnter, KeyHold::Press));
    else if (step == 11) out.assign(static_cast<size_t>(preset - 1), FrontPanelKnobPayload(1));
    else if (step == 12 || step == 13) out.push_back(Kv2KeyPayload(kKv2KeyEnter, KeyHold::Press));
    else if (step >= 14 && step <= 18) out.push_back(Kv2KeyPayload(kKv2KeyExit, KeyHold::Press));
    return out;
}

// --- Lamps ----------------------------------------------------------------------------------------

Kv2LampColour Kv2LampColourOf(int lamp) {
    // In the KV 2 captions the red lamps are EDH and Major, the yellow ones AFV and Minor.
    if (lamp == 2 || lamp == 19) return Kv2LampColour::Red;
    if (lamp == 18 || lamp == 20) return Kv2LampColour::Yellow;
    return Kv2LampColour::Green;
}

namespace {

// Per byte 1..16, bits 7 down to 0: a lamp (n), a key (-n) or nothing (0).
constexpr int kLampBits[kv2::kLampBlockSize + 1][8] = {
    {},
    {14, 0, 23, 22, 21, 20, 19, 13},
    {10, 15, 16, 17, 18, 7, 8, 9},
    {6, 11, 12, 1, 2, 3, 4, 5},
    {31, 30, 29, 28, 27, 26, 25, 24},
    {-14, -13, -19, -20, -18, -17, -15, -16},
    {-6, -11, -12, -9, -10, -7, -8, -5},
    {-23, -22, -21, -3, -4, 0, -2, -1},
    {38, 37, 36, 35, 34, 33, 32, -24},
    {14, 0, 23, 22, 21, 20, 19, 13},
    {10, 15, 16, 17, 18, 7, 8, 9},
    {6, 12, 11, 1, 2, 3, 4, 5},   // bits 6 and 5 crossed against byte 3
    {31, 30, 29, 28, 27, 26, 25, 24},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, -8, 0},
    {0, 0, 0, 0, 0, -3, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr bool IsFlashByte(size_t byte) { return byte >= 9; }

}  // namespace

// Bytes are read in rising order, so a flash bit overwrites the lit state: 0x80 in byte 1 sets
// lamp 14 to 1, and 0x80 in byte 9 then makes it 2. A short block is read as far as it goes; bytes
// past the sixteenth are ignored.
Kv2LampStates DecodeKv2LampBlock(std::string_view block) {
    Kv2LampStates s;
    const size_t n = std::min(block.size(), kv2::kLampBlockSize);
    for (size_t byte = 1; byte <= n; ++byte) {
        const auto value = static_cast<uint8_t>(block[byte - 1]);
        for (int i = 0; i < 8; ++i) {
            const int bit = 7 - i;
            if (!((value >> bit) & 1)) continue;
            // The table lists bit 7 first, hence the index i and not bit. The lamp bits do not
            // mirror the key messages: key 13 is sent as byte 5 bit 0 but lit by byte 5 bit 6.
            const int what = kLampBits[byte][i];
            const int state = IsFlashByte(byte) ? 2 : 1;
            if (what > 0) s.lamp[static_cast<size_t>(what)] = state;
            else if (what < 0) s.key[static_cast<size_t>(-what)] = state;
        }
    }
    return s;
}

// --- Captions by model ----------------------------------------------------------------------------

namespace {

const std::array<std::string, kv2::kLabelCount> kKv2Captions = {
    "SDI 2", "Genlock", "EDH", "TBC", "BrevoSync", "M-Path", "Simulcast", "Comp", "S-Video",
    "CAV", "SDI 1", "DV", "Audio", "Analog", "AES", "SDI", "DV", "HD", "AFV", "HD-Fiber",
    "HD 1", "HD 2", "Alarms", "Major", "Minor", "Channels", "Video", "DV", "Analog", "Digital",
    "SD", "HD", "Proc", "Fiber",
};
// Keeps the element order of the KV 2 set, because the panel's kLabelLamp ties each index to a
// lamp.
const std::array<std::string, kv2::kLabelCount> kKv3Captions = {
    "SD 2", "Genlock", "EDH", "TBC", "BrevoSync", "M-Path", "Simulcast", "Comp", "S-Video",
    "CAV", "SD 1", "2", "Audio", "Analog", "AES", "SD", "", "SDI", "AFV", "1",
    "SDI 1", "SDI 2", "Alarms", "Major", "Minor", "Channels", "Video", "", "Analog", "Digital",
    "SD", "SDI", "Proc", "Fiber",
};

}  // namespace

const std::array<std::string, kv2::kLabelCount>& Kv2DesignLabels() { return kKv2Captions; }

// An unknown model gives no value, and the panel then keeps what it shows.
std::optional<Kv2PanelLabels> Kv2LabelsForModel(int model) {
    Kv2PanelLabels l;
    switch (model) {
        case kv2::kModelKv1:
            l.model_caption = "KV 1 RCP";
            return l;
        case kv2::kModelKv2:
            l.model_caption = "KV 2 RCP";
            l.captions = true;
            l.label = kKv2Captions;
            l.rule_above_hd = true;
            l.fiber_bracket = false;
            return l;
        case kv2::kModelKv3:
            l.model_caption = "KV 3 RCP";
            l.captions = true;
            l.label = kKv3Captions;
            l.rule_above_hd = false;
            l.fiber_bracket = true;
            return l;
        default: return std::nullopt;
    }
}

// --- Display stream -------------------------------------------------------------------------------

std::string Kv2DisplayReader::Read(std::string_view bytes) {
    // When a frame arrives in two pieces, the first is kept in cut_ and also returned short; the
    // second does not begin with the start byte, so it is joined to the first and the whole frame
    // comes back. Bytes that do begin with the start byte replace a kept piece instead.
    const auto opens = [](std::string_view b) { return !b.empty() && static_cast<uint8_t>(b[0]) == kFrameStart; };
    const bool rest_of_cut = !cut_.empty() && !bytes.empty() && !opens(bytes) &&
                             (opens(cut_) || UnstuffFrameBytes(bytes).size() < kv2::kFrameSize);
    std::string text = rest_of_cut ? cut_ + std::string(bytes) : std::string(bytes);
    std::string frame = UnstuffFrameBytes(text);
    // Looks for another frame begun behind the first; its incomplete tail waits for the next call.
    // Each of the three branches sets cut_ anew, so an old piece is never joined twice.
    const size_t next = text.rfind(static_cast<char>(kFrameStart));
    if (next != std::string::npos && next > 0 && UnstuffFrameBytes(std::string_view(text).substr(next)).size() < kv2::kFrameSize) {
        cut_ = text.substr(next);   // the beginning of the unit's next frame
    } else if (frame.size() < kv2::kFrameSize) {
        cut_ = std::move(text);     // a cut frame, waiting for its rest
    } else {
        cut_.clear();
    }
    // The result can be shorter than kFrameSize. Applying such a frame would store short or empty
    // lines, so its size has to be checked first.
    return frame;
}

namespace {
// Positions count from 1. A field starting past the end is empty, one running over it is cut
// short.
std::string Field(std::string_view message, size_t position, size_t count) {
    if (position < 1 || position > message.size()) return {};
    return std::string(message.substr(position - 1, count));
}
}  // namespace

std::string Kv2DisplayLine(std::string_view frame, int line) {
    if (line < 1 || line > kv2::kDisplayLines) return {};
    return Field(frame, kv2::kLine1Position + static_cast<size_t>(line - 1) * kv2::kLineBytes, kv2::kLineBytes);
}

std::string Kv2LampBytes(std::string_view frame) { return Field(frame, kv2::kLampPosition, kv2::kLampBlockSize); }

// Stores the new content and reports only what differs, so a repeated frame reports no change.
Kv2DisplayState::Changes Kv2DisplayState::Apply(std::string_view frame) {
    Changes c;
    for (int n = 1; n <= kv2::kDisplayLines; ++n) {
        std::string line = Kv2DisplayLine(frame, n);
        auto& shown = lines[static_cast<size_t>(n)];
        if (line != shown) {
            c.line[static_cast<size_t>(n)] = true;
            shown = std::move(line);
        }
    }
    std::string block = Kv2LampBytes(frame);
    if (block != lamps) {
        c.lamps = true;
        lamps = std::move(block);
    }
    return c;
}

// Cuts or zero-fills each part to its fixed size before stuffing, so the body has one length
// whatever is passed. The lines count from 0 here, unlike those of Kv2DisplayState.
std::string BuildKv2DisplayFrame(const std::array<std::string, kv2::kDisplayLines>& lines, std::string_view lamps,
                                 std::string_view header) {
    std::string body(header.substr(0, kv2::kHeaderSize));
    body.resize(kv2::kHeaderSize, '\0');
    for (const std::string& l : lines) {
        std::string line = l.substr(0, kv2::kLineBytes);
        line.resize(kv2::kLineBytes, '\0');
        body += line;
    }
    std::string block(lamps.substr(0, kv2::kLampBlockSize));
    block.resize(kv2::kLampBlockSize, '\0');
    body += block;
    return StuffFrameBytes(body);
}

}  // namespace qvx
