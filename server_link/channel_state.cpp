/*
 * Turns a channel's raw status bytes into named flags and a one-word transport state. One table
 * ties flags to bytes and bits; DecodeChannelStatus walks it for a byte that differs from the copy
 * kept from the call before, then rebuilds the text from the flags. State and stored bytes form a
 * pair: reset one without the other and a byte that compares equal leaves stale flags standing.
 */
#include "server_link/channel_state.h"

namespace qvx {

// Built once on first use, so the reference stays good for the life of the program. A row removed
// without lowering the 36 would leave an entry with a null member pointer, which the decoder would
// dereference.
const std::array<StatusBitField, 36>& StatusBitFields() {
    using S = ChannelState;
    static const std::array<StatusBitField, 36> fields = {{
        {0, 0, &S::Local, "Local"},
        {1, 0, &S::Playing, "Playing"},
        {1, 1, &S::Recording, "Recording"},
        {1, 2, &S::FastForward, "FastForward"},
        {1, 3, &S::Rewind, "Rewind"},
        {1, 5, &S::Stopped, "Stopped"},
        {1, 7, &S::Status1Bit7, "Status1Bit7"},
        {2, 0, &S::Cued, "Cued"},
        {2, 1, &S::Still, "Still"},
        {2, 2, &S::Reverse, "Reverse"},
        {2, 3, &S::VarSpeed, "VarSpeed"},
        {2, 4, &S::Jog, "Jog"},
        {2, 5, &S::Shuttle, "Shuttle"},
        {2, 7, &S::ServoLock, "ServoLock"},
        {3, 0, &S::Status3Bit0, "Status3Bit0"},
        {3, 1, &S::OutSet, "OutSet"},
        {4, 0, &S::Status4Bit0, "Status4Bit0"},
        {4, 1, &S::Status4Bit1, "Status4Bit1"},
        {4, 3, &S::Status4Bit3, "Status4Bit3"},
        {4, 4, &S::Status4Bit4, "Status4Bit4"},
        {4, 6, &S::EE, "EE"},
        {3, 7, &S::Status3Bit7, "Status3Bit7"},
        {5, 1, &S::Status5Bit1, "Status5Bit1"},
        {5, 0, &S::Status5Bit0, "Status5Bit0"},
        {5, 2, &S::Status5Bit2, "Status5Bit2"},
        {5, 4, &S::Status5Bit4, "Status5Bit4"},
        {5, 5, &S::Status5Bit5, "Status5Bit5"},
        {5, 6, &S::Status5Bit6, "Status5Bit6"},
        {6, 4, &S::Status6Bit4, "Status6Bit4"},
        {6, 5, &S::Status6Bit5, "Status6Bit5"},
        {6, 6, &S::Status6Bit6, "Status6Bit6"},
        {8, 0, &S::Status8Bit0, "Status8Bit0"},
        {9, 0, &S::Status9Bit0, "Status9Bit0"},
        {9, 1, &S::Status9Bit1, "Status9Bit1"},
        {10, 0, &S::Status10Bit0, "Status10Bit0"},
        {10, 1, &S::Status10Bit1, "Status10Bit1"},
    }};
    return fields;
}

// With none of the tested flags set, the text is the one for forward.
std::string ChannelStatusText(const ChannelState& s, const StringTable& texts) {
    // The last rule that holds names the state: Recording outranks Playing, which outranks
    // Stopped, and so on down to the transport direction.
    int word = s.Reverse ? link_text::kReverse : link_text::kForward;
    if (s.FastForward) word = link_text::kFastForward;
    if (s.Rewind) word = link_text::kRewind;
    if (s.Still) word = link_text::kStill;
    if (s.Local) word = link_text::kLocal;
    if (s.Stopped) word = link_text::kStopped;
    if (s.Playing) word = link_text::kPlaying;
    if (s.Recording) word = link_text::kRecording;
    return std::string(texts.Text(word));
}

bool DecodeChannelStatus(ChannelState& state, ChannelStatusBytes& stored, std::string_view data,
                         int manual_record_delay, const StringTable& texts) {
    if (data.size() < kStatusByteCount) return false;
    std::array<int16_t, kStatusByteCount> bytes{};
    // Through uint8_t, so that hex 80 is kept as 128 and not as -128 where char is signed.
    for (size_t k = 0; k < kStatusByteCount; ++k) bytes[k] = static_cast<uint8_t>(data[k]);

    for (size_t k = 0; k < kStatusByteCount; ++k) {
        // Byte 1 going from hex 20 to 03 clears Stopped and sets Playing and Recording in one
        // pass. Byte 7 has no row in the table: it is stored but moves no flag.
        if (bytes[k] == stored[k]) continue;
        stored[k] = bytes[k];
        for (const auto& f : StatusBitFields()) {
            if (f.byte != static_cast<int>(k)) continue;
            state.*(f.field) = ((bytes[k] >> f.bit) & 1) != 0;
        }
    }
    state.StatusText = ChannelStatusText(state, texts);
    // A channel that plays shows the clip, not its input; the stored byte keeps its bit, so EE
    // comes back only when byte 4 changes again.
    if (state.Playing && !state.Recording) state.EE = false;
    // Reloaded on each decoded reply while recording; once recording has ended this function
    // leaves the value alone.
    if (state.Recording) state.RecordDelaySeconds = static_cast<int16_t>(manual_record_delay);
    return true;
}

}  // namespace qvx
