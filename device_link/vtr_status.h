// The tape decks' status as the station keeps it: one VTRStatus per deck 1..16, decoded from the
// 11 status bytes of a status-sense reply, with a one-word status text for the overall views.
// Only the bytes that differ from the deck's last reply are decoded again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/station_limits.h"

namespace qvx {

inline constexpr int kVtrStatusBytes = 11;

// 38 flags (true = the bit is set in the deck's last status) and the status text.
struct VTRStatus {
    bool CassetteOut = false;   // byte 0 bit 5
    bool Local = false;         // byte 0 bit 0
    bool Play = false;          // byte 1 bit 0
    bool Record = false;        // byte 1 bit 1
    bool FastForward = false;   // byte 1 bit 2
    bool Rewind = false;        // byte 1 bit 3
    bool Stop = false;          // byte 1 bit 5
    bool Standby = false;       // byte 1 bit 7
    bool Eject = false;         // byte 1 bit 4
    bool CueUpComplete = false; // byte 2 bit 0
    bool Still = false;         // byte 2 bit 1
    bool Reverse = false;       // byte 2 bit 2
    bool Var = false;           // byte 2 bit 3
    bool Jog = false;           // byte 2 bit 4
    bool Shuttle = false;       // byte 2 bit 5
    bool ServoLock = false;     // byte 2 bit 7
    bool Byte3Bit0 = false;
    bool Byte3Bit1 = false;
    bool Byte4Bit0 = false;
    bool Byte4Bit1 = false;
    bool Byte4Bit3 = false;
    bool Byte4Bit4 = false;
    bool Byte4Bit6 = false;
    bool Byte3Bit7 = false;
    bool Byte5Bit1 = false;
    bool Byte5Bit0 = false;
    bool Byte5Bit2 = false;
    bool Byte5Bit4 = false;
    bool Byte5Bit5 = false;
    bool Byte5Bit6 = false;
    bool Byte6Bit4 = false;
    bool Byte6Bit5 = false;
    bool Byte6Bit6 = false;
    bool Byte8Bit0 = false;
    bool Byte9Bit0 = false;
    bool Byte9Bit1 = false;
    bool Byte10Bit0 = false;
    bool Byte10Bit1 = false;
    std::string StatusText;

    friend bool operator==(const VTRStatus&, const VTRStatus&) = default;
};

// Where each kept flag sits: status byte, bit and the member.
struct VTRStatusFlag {
    int byte;
    int bit;
    bool VTRStatus::*flag;
    const char* name;
};
extern const std::array<VTRStatusFlag, 38> kVTRStatusFlags;

// The one-word text of a status, by priority: Recording, Playing, Local, NO-TAPE, Stopped, Still,
// Rewind, Fast Forward, then Reverse or Forward.
std::string VTRStatusText(const VTRStatus& s);

// VTRStatusTable and VTRLastStatusBytes of decks 1..16 (index 0 unused).
class VTRStatusTable {
public:
    // DecodeVTRStatus: the bytes after 7B 20. Fewer than 11 bytes, or a deck outside 1..16,
    // change nothing. Returns whether the status was taken.
    bool Decode(int vtr, std::string_view status_bytes);

    const VTRStatus& Status(int vtr) const;
    uint8_t LastByte(int vtr, int byte) const;

private:
    std::array<VTRStatus, kVtrCount + 1> status_{};
    std::array<std::array<uint8_t, kVtrStatusBytes>, kVtrCount + 1> last_{};
};

}  // namespace qvx
