// What the station says to a converter (KV 1 / KV 2 / KV 3) and what the converter shows back.
// Pure tables and functions over bytes: the front-panel key map, the converter frame, the key
// sequence that recalls a preset, the lamp block, the captions that change with the model, and
// the display stream (the fields of one display frame and how each read is taken).
//
// A converter is worked only through its front panel: every command is a front-panel key or
// knob message in a device frame (see device_frame.h), sent as one UDP datagram with no answer.
// What the unit shows comes back on its display stream over TCP, one display frame per refresh:
//   8 header bytes (not read), four display lines of 128 column bytes, a 16-byte lamp block,
//   then anything the unit adds (not read),
// with 0x55, 0xAA and 0xF0 escaped as in a device frame (F0 01, F0 02, F0 03).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "device_link/device_frame.h"

namespace qvx {

namespace kv2 {
inline constexpr int kKeys = 24;
inline constexpr int kLamps = 38;
inline constexpr int kDisplayLines = 4;
inline constexpr size_t kLineBytes = 128;
inline constexpr size_t kLampBlockSize = 16;
// Every unit takes its commands on UDP port 4750 and serves its display stream on TCP port 4751.
// KV2_Port is kept in the settings (the dialog edits and saves it) but never used: a station
// whose file holds another number still reaches its units.
inline constexpr int kCommandPort = 4750;
inline constexpr int kDisplayPort = 4751;
inline constexpr int kRecallSteps = 18;
inline constexpr int kLabelCount = 34;      // captions beside the lamps and group titles, 0..33
// Positions (1-based) in one display frame, escapes undone.
inline constexpr size_t kLine1Position = 9;
inline constexpr size_t kLampPosition = 521;
inline constexpr size_t kFrameSize = 536;   // through the lamp block
inline constexpr size_t kHeaderSize = 8;
// Models (KV2_Type).
inline constexpr int kModelKv1 = 0;
inline constexpr int kModelKv2 = 1;
inline constexpr int kModelKv3 = 2;
}  // namespace kv2

// --- Keys -----------------------------------------------------------------------------------------
struct Kv2Key {
    const char* caption;   // on the key
    const char* upper;     // above it ("" none)
    const char* lower;     // below it ("" none)
    int byte;              // k5..k8
    uint8_t bit;
};
// Keys 1..24 (element 0 unused).
const std::array<Kv2Key, kv2::kKeys + 1>& Kv2Keys();
// The message of key 1..24 held for hold; "" for any other key.
std::string Kv2KeyPayload(int key, KeyHold hold);
inline constexpr int kKv2KeyEnter = 1;
inline constexpr int kKv2KeyExit = 2;
inline constexpr int kKv2KeyMem = 14;

// --- Frames ---------------------------------------------------------------------------------------
// The converter frame of unit 1..16: the stored DCN number is trimmed in place first (the
// settings keep it trimmed); "" when it is not 8 characters then, or the unit or payload is bad.
std::string BuildKV2Frame(KV2UnitSettings& units, int unit, std::string_view payload, int tag);

// --- Preset recall --------------------------------------------------------------------------------
// The key messages of one step 1..18 of a preset recall, in sending order: Exit x7, Mem x2,
// Enter, preset-1 clockwise knob steps at once, Enter x2, Exit x5. Any other step sends nothing,
// and so does a preset below 1 (its knob count would never be reached): such a recall is refused.
std::vector<std::string> Kv2PresetStepPayloads(int step, int preset);

// --- Lamps ----------------------------------------------------------------------------------------
enum class Kv2LampColour { Green, Yellow, Red };
Kv2LampColour Kv2LampColourOf(int lamp);

// What one lamp block asks for: per lamp and key, 0 off, 1 lit, 2 flashing.
struct Kv2LampStates {
    std::array<int, kv2::kLamps + 1> lamp{};
    std::array<int, kv2::kKeys + 1> key{};
};
// Decodes as far as the block goes (a short block leaves the rest off); a lamp both lit and
// flashing flashes. Only keys 3 and 8 can flash.
Kv2LampStates DecodeKv2LampBlock(std::string_view block);

// --- Captions by model ----------------------------------------------------------------------------
struct Kv2PanelLabels {
    std::string model_caption;   // "KV 2 RCP"
    bool captions = false;       // false: the lamp captions and lines stay as they are
    std::array<std::string, kv2::kLabelCount> label;   // 0..32 captions; 33 the bracket's title
    bool rule_above_hd = true;   // the line over lamps 21..23
    bool fiber_bracket = false;  // the bracket and its title beside lamp 21
};
// The set for a model (KV2_Type); nothing for a value that names no model.
std::optional<Kv2PanelLabels> Kv2LabelsForModel(int model);
// The captions the panel is drawn with before any unit is shown (the KV 2 set).
const std::array<std::string, kv2::kLabelCount>& Kv2DesignLabels();

// --- Display stream -------------------------------------------------------------------------------
// Takes each read of the display stream as one display frame from its first byte, escapes undone:
// a read that holds more than one frame shows the first, a read too short for a whole frame
// shows as far as it goes (its missing lines and lamp bytes come out shorter or empty).
//
// One tolerance, for a frame the network cut into several reads: a read too short for a whole
// frame is kept, and the next read, when it is short as well and does not begin with the start
// byte 0x55, is its rest: the two are read together from the kept read's first byte (so the rest
// lands on its own positions instead of being read from position 1). A read that holds a whole
// frame, or that begins with 0x55, is read on its own, so nothing a read shows by itself is set
// aside. Units that open every frame with an unescaped 0x55 are followed a little further: a
// kept read that begins with 0x55 takes the next read that does not, whatever its length (no
// frame of theirs begins without it), and a read that ends with the beginning of their next
// frame (a 0x55 after its first byte, with less than a whole frame after it) keeps that
// beginning in the same way. What is kept is always fewer than 2 x kFrameSize bytes.
class Kv2DisplayReader {
public:
    std::string Read(std::string_view bytes);
    void Reset() { cut_.clear(); }
    size_t Held() const { return cut_.size(); }

private:
    std::string cut_;   // a read (or reads) too short for a whole frame, as received
};

// The fields of one display frame (escapes undone): line 1..4 and the lamp block, shorter or
// empty when the frame is short.
std::string Kv2DisplayLine(std::string_view frame, int line);
std::string Kv2LampBytes(std::string_view frame);

// What the panel last drew: a frame redraws only the lines that differ from it and hands on
// the lamp block only when it changed.
struct Kv2DisplayState {
    std::array<std::string, kv2::kDisplayLines + 1> lines;   // as last drawn, element 0 unused
    std::string lamps;
    void Clear() { lines = {}; lamps.clear(); }

    struct Changes {
        std::array<bool, kv2::kDisplayLines + 1> line{};
        bool lamps = false;
    };
    Changes Apply(std::string_view frame);
};

// One display frame as a unit writes it: the header (cut or padded with zeros to 8 bytes), the
// four lines (each cut or padded to 128 bytes) and the lamp block (16 bytes), all escaped.
std::string BuildKv2DisplayFrame(const std::array<std::string, kv2::kDisplayLines>& lines, std::string_view lamps,
                                 std::string_view header = {});

}  // namespace qvx
