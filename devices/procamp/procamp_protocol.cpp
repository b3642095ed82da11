/*
 * Builds the payloads sent to a unit and reads its answers back into settings, lamps and key
 * lights. Answers are read at fixed frame positions: the parameter at 12, the kind at 13, the data
 * after them. The kind decides where the values lie, and the parameter then picks the setting.
 * Keys and lamps come from constant tables indexed from 1, and a key's light is derived from the
 * same entry that builds its key press. Nothing here keeps state between calls.
 */
#include "devices/procamp/procamp_protocol.h"

namespace qvx {

std::string ProcReadPayload(uint8_t parameter) {
    return {static_cast<char>(parameter), static_cast<char>(proc::kRead)};
}

std::string ProcReadTwoBytesPayload(uint8_t parameter) {
    // The braces make a string of five characters, so the two zero bytes belong to it; taken from
    // a plain C string they would end it.
    return {static_cast<char>(parameter), static_cast<char>(proc::kReadTwoBytes), 0x02, 0x00, 0x00};
}

std::string ProcWriteBytePayload(uint8_t parameter, uint8_t v) {
    return {static_cast<char>(parameter), static_cast<char>(proc::kWriteByte), static_cast<char>(v)};
}

const std::array<std::string, 17>& ProcDownloadRequests() {
    using namespace proc;
    // Two of the reads fetch a delay of two bytes, so the 17 answers fill 15 + 2 x 2 = 19
    // settings.
    static const std::array<std::string, 17> reads = {
        ProcReadPayload(kVideoSource),  ProcReadPayload(kKelvoLink),     ProcReadPayload(kNoiseReduction),
        ProcReadPayload(kVideoAgc),     ProcReadPayload(kLuma),          ProcReadPayload(kBlack),
        ProcReadPayload(kChroma),       ProcReadPayload(kHue),           ProcReadPayload(kAudio1Source),
        ProcReadPayload(kAudio2Source), ProcReadPayload(kBrevoSync),     ProcReadTwoBytesPayload(kAudio1Delay),
        ProcReadTwoBytesPayload(kAudio2Delay), ProcReadPayload(kGain1Right), ProcReadPayload(kGain1Left),
        ProcReadPayload(kGain2Right),   ProcReadPayload(kGain2Left),
    };
    return reads;
}

ProcReplyFields ReadProcReplyFields(const DeviceFrameView& frame) {
    // A field past the end of a short frame is empty, so callers test each one before using it.
    return {frame.At(4), frame.At(5), frame.At(12), frame.At(13)};
}

std::string ProcReplyData(const DeviceFrameView& frame, size_t count) { return frame.Slice(15, count); }

namespace {

struct ByteRoute {
    uint8_t parameter;
    ProcSetting setting;
    bool flag;   // on/off settings: any value but 0 is on (-1)
};

constexpr ByteRoute kByteRoutes[] = {
    {proc::kVideoSource, ProcSetting::VideoSource, false},
    {proc::kLuma, ProcSetting::Luma, false},
    {proc::kBlack, ProcSetting::Black, false},
    {proc::kChroma, ProcSetting::Chroma, false},
    {proc::kHue, ProcSetting::Hue, false},
    {proc::kKelvoLink, ProcSetting::KelvoLink, true},
    {proc::kNoiseReduction, ProcSetting::NoiseReduction, true},
    // The AGC is read and written as 0xB9, and the unit answers with the code it was asked.
    {proc::kVideoAgc, ProcSetting::VideoAgc, true},
    {proc::kAudio1Source, ProcSetting::Audio1Source, false},
    {proc::kAudio2Source, ProcSetting::Audio2Source, false},
    {proc::kGain1Right, ProcSetting::Gain1Right, false},
    {proc::kGain1Left, ProcSetting::Gain1Left, false},
    {proc::kGain2Right, ProcSetting::Gain2Right, false},
    {proc::kGain2Left, ProcSetting::Gain2Left, false},
    {proc::kBrevoSync, ProcSetting::BrevoSync, true},
};

// The byte is widened as unsigned, so 0xC8 becomes 200 and not a negative number; only a flag
// gives -1.
std::optional<int16_t> ValueAt(const DeviceFrameView& f, size_t position, bool flag) {
    const std::optional<uint8_t> b = f.At(position);
    if (!b) return std::nullopt;
    if (flag) return static_cast<int16_t>(*b != 0 ? -1 : 0);
    return static_cast<int16_t>(*b);
}

}  // namespace

// A known parameter yields an item even when its value byte is missing, so such a reply is not
// empty; an unknown parameter or kind yields no items.
ProcSettingReply DecodeProcSettingReply(const DeviceFrameView& frame) {
    ProcSettingReply r;
    const ProcReplyFields f = ReadProcReplyFields(frame);
    if (!f.parameter || !f.kind) return r;
    if (*f.kind == proc::kReplyByte) {
        for (const ByteRoute& route : kByteRoutes) {
            if (route.parameter != *f.parameter) continue;
            // A one-byte answer carries no count byte, so its value follows the kind directly.
            r.items.push_back({route.setting, ValueAt(frame, 14, route.flag)});
            break;
        }
    } else if (*f.kind == proc::kReplyBytes) {
        // The count byte (position 14) is not read: the two delay bytes follow it.
        if (*f.parameter == proc::kAudio1Delay) {
            r.items.push_back({ProcSetting::Delay1A, ValueAt(frame, 15, false)});
            r.items.push_back({ProcSetting::Delay1B, ValueAt(frame, 16, false)});
        } else if (*f.parameter == proc::kAudio2Delay) {
            r.items.push_back({ProcSetting::Delay2A, ValueAt(frame, 15, false)});
            r.items.push_back({ProcSetting::Delay2B, ValueAt(frame, 16, false)});
        }
    }
    return r;
}

int ProcFaderOfParameter(uint8_t parameter) {
    // The lower bound matters because 0x71 itself is the audio 2 delay. A gain parameter such as
    // 0x74 gives 0x74 - 0x71 = fader 3.
    return parameter >= proc::kGain1Right && parameter <= proc::kGain2Left ? parameter - 0x71 : 0;
}

const std::array<ProcKey, kProcKeys + 1>& ProcKeys() {
    // An entry's place is its key number, and each mask has exactly one bit set, which
    // ProcKeyLightBit relies on.
    static const std::array<ProcKey, kProcKeys + 1> keys = {{
        {"", 0, 0},
        {"Enter", 7, 0x01},    {"Exit", 7, 0x02},   {"Default", 7, 0x04}, {"Remote", 7, 0x08},
        {"Video In", 6, 0x40}, {"Audio In", 6, 0x80}, {"Frz Mode", 6, 0x10}, {"Take", 6, 0x20},
        {"Bypass", 6, 0x04},   {"Keyer", 6, 0x08},  {"TSG", 6, 0x01},     {"N/R", 6, 0x02},
        {"Luma", 5, 0x01},     {"Memory", 5, 0x80}, {"Black", 5, 0x20},   {"Option", 5, 0x40},
        {"Chroma", 5, 0x10},   {"User 2", 5, 0x08}, {"Hue", 5, 0x02},     {"User 1", 5, 0x04},
    }};
    return keys;
}

std::string ProcKeyPayload(int key, KeyHold hold) {
    if (key < 1 || key > kProcKeys) return {};
    const ProcKey& k = ProcKeys()[static_cast<size_t>(key)];
    return FrontPanelKeyPayload(k.byte, k.bit, hold);
}

const std::array<ProcLamp, kProcLamps + 1>& ProcLamps() {
    using C = LampColour;
    // The 24 lamps use every bit of block bytes 1 to 3 exactly once, so a changed mask must not
    // collide with another entry.
    static const std::array<ProcLamp, kProcLamps + 1> lamps = {{
        {"", 0, 0, C::Green, 0, 0},
        {"Genlock", 1, 1, C::Green, 3, 0x10},
        {"EDH", 1, 2, C::Red, 3, 0x08},
        {"TBC", 1, 3, C::Green, 3, 0x04},
        {"BrevoSync", 1, 4, C::Green, 3, 0x02},
        {"KelvoLink", 1, 5, C::Green, 3, 0x01},
        {"Option", 1, 6, C::Green, 3, 0x80},
        {"Comp", 2, 1, C::Green, 2, 0x04},
        {"S-Video", 2, 2, C::Green, 2, 0x02},
        {"CAV", 2, 3, C::Green, 2, 0x01},
        {"SDI", 2, 4, C::Green, 2, 0x80},
        {"DV", 2, 5, C::Green, 3, 0x40},
        {"Option", 2, 6, C::Green, 3, 0x20},
        {"1 Analog 2", 3, 1, C::Green, 1, 0x01},
        {"AES", 3, 2, C::Green, 1, 0x80},
        {"SDI", 3, 3, C::Green, 2, 0x40},
        {"DV", 3, 4, C::Green, 2, 0x20},
        {"Option", 3, 5, C::Green, 2, 0x10},
        {"AFV", 3, 6, C::Yellow, 2, 0x08},
        {"", 4, 1, C::Green, 1, 0x40},
        {"", 4, 2, C::Green, 1, 0x20},
        {"", 4, 3, C::Green, 1, 0x10},
        {"", 4, 4, C::Green, 1, 0x08},
        {"", 4, 5, C::Green, 1, 0x04},
        {"", 4, 6, C::Yellow, 1, 0x02},
    }};
    return lamps;
}

ProcKeyLight ProcKeyLightBit(int key) {
    if (key < 1 || key > kProcKeys) return {0, 0};
    const ProcKey& k = ProcKeys()[static_cast<size_t>(key)];
    // Bit 7 has to leave before the reversal, where 6 - 7 would be a negative shift.
    if (k.bit == 0x80) return {k.byte, 0x80};
    int j = 0;
    while (j < 7 && (1 << j) != k.bit) ++j;
    // Mirrors bits 0 to 6: Enter (0x01, j = 0) lights by 0x40, Video In (0x40, j = 6) by 0x01, and
    // Remote (0x08, j = 3) keeps its bit.
    return {k.byte, static_cast<uint8_t>(1 << (6 - j))};
}

ProcLampState DecodeProcLampBlock(std::string_view block) {
    ProcLampState s;
    const auto byte = [&](int n) -> uint8_t {
        // Block bytes count from 1, as in the tables. A byte past the end reads as 0, so a block
        // of three bytes can light lamps but no key.
        return n >= 1 && static_cast<size_t>(n) <= block.size() ? static_cast<uint8_t>(block[static_cast<size_t>(n - 1)]) : 0;
    };
    for (int n = 1; n <= kProcLamps; ++n) {
        const ProcLamp& l = ProcLamps()[static_cast<size_t>(n)];
        s.lamp[static_cast<size_t>(n)] = (byte(l.byte) & l.bit) != 0;
    }
    for (int k = 1; k <= kProcKeys; ++k) {
        const ProcKeyLight light = ProcKeyLightBit(k);
        s.key[static_cast<size_t>(k)] = (byte(light.byte) & light.bit) != 0;
    }
    return s;
}

}  // namespace qvx
