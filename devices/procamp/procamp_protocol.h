// What the station says to a processing amplifier (TBX 410/510) inside a device frame, and what
// the unit says back: parameter codes, operations and reply kinds, the settings a download reads,
// the front-panel key map and the lamp block. Pure tables and functions over bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device_link/device_frame.h"

namespace qvx {

// --- Parameter codes ----------------------------------------------------------------------------
namespace proc {
inline constexpr uint8_t kLuma = 0x21;
inline constexpr uint8_t kBlack = 0x22;
inline constexpr uint8_t kChroma = 0x23;
inline constexpr uint8_t kHue = 0x24;
inline constexpr uint8_t kVideoSource = 0x2A;
inline constexpr uint8_t kNoiseReduction = 0x4E;
inline constexpr uint8_t kKeyPadLock = 0x55;
inline constexpr uint8_t kAudio1Source = 0x62;
inline constexpr uint8_t kAudio2Source = 0x63;
inline constexpr uint8_t kAudio1Delay = 0x64;
inline constexpr uint8_t kAudio2Delay = 0x71;
inline constexpr uint8_t kGain1Right = 0x72;
inline constexpr uint8_t kGain1Left = 0x73;
inline constexpr uint8_t kGain2Right = 0x74;
inline constexpr uint8_t kGain2Left = 0x75;
inline constexpr uint8_t kBrevoSync = 0x76;
inline constexpr uint8_t kKelvoLink = 0x8A;
inline constexpr uint8_t kVideoAgc = 0xB9;
inline constexpr uint8_t kSelfSetup = 0xE1;
inline constexpr uint8_t kDisplayRow1 = 0xF0;   // .. 0xF3 for rows 1..4
inline constexpr uint8_t kLampBlock = 0xF4;
inline constexpr uint8_t kFrontPanel = 0xF5;

// Operations (second payload byte of a request).
inline constexpr uint8_t kWriteByte = 0x01;
inline constexpr uint8_t kWriteBytes = 0x02;
inline constexpr uint8_t kRead = 0x10;
inline constexpr uint8_t kReadTwoBytes = 0x12;
// Reply kinds (second payload byte of an answer).
inline constexpr uint8_t kReplyByte = 0x21;
inline constexpr uint8_t kReplyBytes = 0x22;

inline constexpr int kDisplayRows = 4;
inline constexpr size_t kDisplayColumns = 128;
inline constexpr size_t kLampBlockSize = 16;
}  // namespace proc

// Requester tags: who asked, handed back by the unit with its answer.
inline constexpr int kProcTagPanel = 0;                // panel, external controller, idle poll
inline constexpr int kProcTagEditorSlot1 = 1;          // the event editor's download, slots 1..2
inline constexpr int kProcTagStoreDefaultBase = 10;    // Store As Default of unit n: 10 + n
inline int StoreDefaultTag(int unit) { return kProcTagStoreDefaultBase + unit; }
// A scheduled action's writes, 27..255 by its action number: above every tag whose answers are
// read, so that the unit's answers to them never land in a download's values.
inline constexpr int kProcTagActionBase = kProcTagStoreDefaultBase + 16;   // past unit 16's Store As Default
inline int ActionProcTag(int action) {
    constexpr int kTags = 255 - kProcTagActionBase;
    return kProcTagActionBase + 1 + ((action - 1) % kTags + kTags) % kTags;
}

// The self set-up to bars: the unit needs seconds before it answers.
inline const std::string kProcSelfSetupPayload{"\xE1\x01\x00", 3};

std::string ProcReadPayload(uint8_t parameter);                 // P 10
std::string ProcReadTwoBytesPayload(uint8_t parameter);         // P 12 02 00 00
std::string ProcWriteBytePayload(uint8_t parameter, uint8_t v); // P 01 V

// --- The 19 settings of a unit (stored defaults, an event's settings) ---------------------------
enum class ProcSetting {
    VideoSource, Luma, Black, Chroma, Hue, KelvoLink, NoiseReduction, VideoAgc, Audio1Source,
    Audio2Source, Gain1Right, Gain1Left, Gain2Right, Gain2Left, BrevoSync, Delay1A, Delay1B,
    Delay2A, Delay2B,
};
inline constexpr int kProcSettingCount = 19;
using ProcSettingValues = std::array<int16_t, kProcSettingCount>;
inline int16_t& At(ProcSettingValues& v, ProcSetting s) { return v[static_cast<size_t>(s)]; }

// The 17 reads of a download, in their order (one per step 1..17).
const std::array<std::string, 17>& ProcDownloadRequests();
inline constexpr int kProcDownloadSteps = 25;   // 17 reads, 7 ticks for the last answers, the end

// A setting reply: which settings it carries and their values (a delay carries two). Empty when
// the reply is not a setting reply. A value missing from a short datagram is nothing.
struct ProcSettingReply {
    struct Item {
        ProcSetting setting;
        std::optional<int16_t> value;
    };
    std::vector<Item> items;
    bool empty() const { return items.empty(); }
};
ProcSettingReply DecodeProcSettingReply(const DeviceFrameView& frame);

// An answer's fields (positions of the unstuffed frame).
struct ProcReplyFields {
    std::optional<uint8_t> unit;        // position 4
    std::optional<uint8_t> tag;         // position 5
    std::optional<uint8_t> parameter;   // position 12
    std::optional<uint8_t> kind;        // position 13
};
ProcReplyFields ReadProcReplyFields(const DeviceFrameView& frame);
// A display row (1..4) or lamp block answer's data: from position 15, at most count bytes.
std::string ProcReplyData(const DeviceFrameView& frame, size_t count);

// --- Audio faders ---------------------------------------------------------------------------------
inline constexpr int kProcFaders = 4;
inline constexpr uint8_t ProcFaderParameter(int fader) { return static_cast<uint8_t>(0x71 + fader); }
// The fader of a gain parameter (1..4), 0 for any other.
int ProcFaderOfParameter(uint8_t parameter);

// --- Front-panel keys -------------------------------------------------------------------------------
inline constexpr int kProcKeys = 20;
struct ProcKey {
    const char* caption;
    int byte;        // 5..7: which of k5..k7 carries the key
    uint8_t bit;
};
// Keys 1..20 (index 0 unused).
const std::array<ProcKey, kProcKeys + 1>& ProcKeys();
std::string ProcKeyPayload(int key, KeyHold hold);   // "" outside 1..20

// --- Lamps ----------------------------------------------------------------------------------------
inline constexpr int kProcLamps = 24;
enum class LampColour { Green, Yellow, Red };
struct ProcLamp {
    const char* caption;     // "" for an audio 2 lamp, which shares its row caption
    int column;              // 1 status, 2 video input, 3 audio 1 input, 4 audio 2 input
    int row;                 // 1..6
    LampColour colour;
    int byte;                // lamp block byte 1..3
    uint8_t bit;
};
// Lamps 1..24 (index 0 unused).
const std::array<ProcLamp, kProcLamps + 1>& ProcLamps();
// The lamp-block bit that lights key n (bytes 5..7: the key's bits 0..6 reversed, bit 7 kept).
struct ProcKeyLight {
    int byte;
    uint8_t bit;
};
ProcKeyLight ProcKeyLightBit(int key);

// What a lamp block lights; bytes a short block lacks light nothing.
struct ProcLampState {
    std::array<bool, kProcLamps + 1> lamp{};
    std::array<bool, kProcKeys + 1> key{};
};
ProcLampState DecodeProcLampBlock(std::string_view block);

}  // namespace qvx
