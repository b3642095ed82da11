// ChannelState: the transport state of one server channel as the station knows it, decoded from
// the 11 status bytes of the status reply 7B 20. Panels, QC view, gang control, automation,
// digitizing, controllers and status outputs all read a channel's state from here.
//
// ChannelReadings: what else the decoders keep of a channel for the windows that show it (the
// levels of its meters and fader knobs, its loaded clip's protection, its server's disk space).
// The time code, time left, loaded ID, marks and audio count are in the link's channel record,
// the clip's information in its ClipInfo slot.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/string_table.h"
#include "server_link/audio_levels.h"
#include "server_link/link_texts.h"
#include "server_link/server_clock.h"

namespace qvx {

struct ChannelState {
    bool Local = false;          // byte 0 bit 0
    bool Playing = false;        // byte 1 bit 0
    bool Recording = false;      // byte 1 bit 1
    bool FastForward = false;    // byte 1 bit 2
    bool Rewind = false;         // byte 1 bit 3
    bool Stopped = false;        // byte 1 bit 5
    bool Status1Bit7 = false;
    bool Cued = false;           // byte 2 bit 0: the cue-up sent to the channel is complete
    bool Still = false;          // byte 2 bit 1
    bool Reverse = false;        // byte 2 bit 2
    bool VarSpeed = false;       // byte 2 bit 3
    bool Jog = false;            // byte 2 bit 4
    bool Shuttle = false;        // byte 2 bit 5
    bool ServoLock = false;      // byte 2 bit 7
    bool Status3Bit0 = false;
    bool OutSet = false;         // byte 3 bit 1: the out point sent with 44 15 is set
    bool Status4Bit0 = false;
    bool Status4Bit1 = false;
    bool Status4Bit3 = false;
    bool Status4Bit4 = false;
    bool EE = false;             // byte 4 bit 6: the output shows the input
    bool Status3Bit7 = false;
    bool Status5Bit1 = false;
    bool Status5Bit0 = false;
    bool Status5Bit2 = false;
    bool Status5Bit4 = false;
    bool Status5Bit5 = false;
    bool Status5Bit6 = false;
    bool Status6Bit4 = false;
    bool Status6Bit5 = false;
    bool Status6Bit6 = false;
    bool Status8Bit0 = false;
    bool Status9Bit0 = false;
    bool Status9Bit1 = false;
    bool Status10Bit0 = false;
    bool Status10Bit1 = false;
    std::string StatusText;            // one word for the transport state
    int16_t RecordDelaySeconds = 0;    // seconds before a new manual record is allowed

    friend bool operator==(const ChannelState&, const ChannelState&) = default;
};

// The levels of one level reply, kept per channel and poll.
struct ChannelLevels {
    AudioMeterLevelTable Levels = SilentLevels();
    int Bars = 0;          // audio channels the reply carried: 2, 4, 8 or 16 (0 before the first)
    // Sixteen levels in pages of four (DF 51): a panel's fader knobs show the page it is set to.
    bool Paged = false;
};

struct ChannelReadings {
    ChannelLevels MeterLevels;   // the fast level poll (tag 1): the meter bars
    ChannelLevels FaderLevels;   // the slow level poll (tag 0): the fader knobs
    bool ClipProtected = false;  // the loaded clip is write-protected, as its ID status showed
    std::optional<DiskSpace> Space;   // the disk space the channel's server last reported
    bool ReversePlayLit = false;      // the last 72 2E said reverse play runs (the reply follow-up)
    bool RecordWide = false;          // the channel records 16:9 (ChannelRecordWide, the reply follow-up)
};

// The last raw value of each status byte of one channel. Rows 0..10 are written by the decoder;
// all 17 rows are cleared together with the state (silence watchdog, panel warning timer).
using ChannelStatusBytes = std::array<int16_t, 17>;

inline constexpr size_t kStatusByteCount = 11;

// A status reply's payload (7B 20 and the status bytes) holds every status byte: a shorter one
// stores nothing, and a step waiting for a flag must not act on the previous reply's flags.
inline bool StatusReplyComplete(std::string_view payload) { return payload.size() >= 2 + kStatusByteCount; }

// One field of ChannelState and the status bit that feeds it.
struct StatusBitField {
    int byte;
    int bit;
    bool ChannelState::*field;
    const char* name;
};
// Every flag of ChannelState with its byte and bit, in record order.
const std::array<StatusBitField, 36>& StatusBitFields();

// Decodes the status data (the reply payload from its third byte on) into the channel's state:
// only bytes that differ from the stored ones are decoded; the status text and the record delay
// are refreshed on every call. Fewer than 11 bytes change nothing and give false; bytes beyond
// the eleventh are ignored. manual_record_delay is Manual_Record_Delay_Time in seconds.
bool DecodeChannelStatus(ChannelState& state, ChannelStatusBytes& stored, std::string_view data,
                         int manual_record_delay,
                         const StringTable& texts = StringTable::Station());

// The one-word status text of a state (string-table texts 596..604).
std::string ChannelStatusText(const ChannelState& state,
                              const StringTable& texts = StringTable::Station());

}  // namespace qvx
