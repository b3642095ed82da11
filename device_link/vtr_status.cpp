/*
 * Turns the status bytes of a deck's reply into named flags and a short status text. Decode
 * compares each byte with the one kept in last_ and, where it differs, sets the flags that
 * kVTRStatusFlags places in that byte; VTRStatusText then picks one string number from the
 * finished flags. Status and LastByte read back what Decode stored.
 */
#include "device_link/vtr_status.h"

#include "core/string_table.h"

namespace qvx {

// Decode reaches a flag only through its row here, so a flag added to VTRStatus without a row
// stays false. The array size must match the rows: a spare row would hold a null member pointer
// for byte 0.
const std::array<VTRStatusFlag, 38> kVTRStatusFlags{{
    {0, 5, &VTRStatus::CassetteOut, "CassetteOut"},
    {0, 0, &VTRStatus::Local, "Local"},
    {1, 0, &VTRStatus::Play, "Play"},
    {1, 1, &VTRStatus::Record, "Record"},
    {1, 2, &VTRStatus::FastForward, "FastForward"},
    {1, 3, &VTRStatus::Rewind, "Rewind"},
    {1, 5, &VTRStatus::Stop, "Stop"},
    {1, 7, &VTRStatus::Standby, "Standby"},
    {1, 4, &VTRStatus::Eject, "Eject"},
    {2, 0, &VTRStatus::CueUpComplete, "CueUpComplete"},
    {2, 1, &VTRStatus::Still, "Still"},
    {2, 2, &VTRStatus::Reverse, "Reverse"},
    {2, 3, &VTRStatus::Var, "Var"},
    {2, 4, &VTRStatus::Jog, "Jog"},
    {2, 5, &VTRStatus::Shuttle, "Shuttle"},
    {2, 7, &VTRStatus::ServoLock, "ServoLock"},
    {3, 0, &VTRStatus::Byte3Bit0, "Byte3Bit0"},
    {3, 1, &VTRStatus::Byte3Bit1, "Byte3Bit1"},
    {4, 0, &VTRStatus::Byte4Bit0, "Byte4Bit0"},
    {4, 1, &VTRStatus::Byte4Bit1, "Byte4Bit1"},
    {4, 3, &VTRStatus::Byte4Bit3, "Byte4Bit3"},
    {4, 4, &VTRStatus::Byte4Bit4, "Byte4Bit4"},
    {4, 6, &VTRStatus::Byte4Bit6, "Byte4Bit6"},
    {3, 7, &VTRStatus::Byte3Bit7, "Byte3Bit7"},
    {5, 1, &VTRStatus::Byte5Bit1, "Byte5Bit1"},
    {5, 0, &VTRStatus::Byte5Bit0, "Byte5Bit0"},
    {5, 2, &VTRStatus::Byte5Bit2, "Byte5Bit2"},
    {5, 4, &VTRStatus::Byte5Bit4, "Byte5Bit4"},
    {5, 5, &VTRStatus::Byte5Bit5, "Byte5Bit5"},
    {5, 6, &VTRStatus::Byte5Bit6, "Byte5Bit6"},
    {6, 4, &VTRStatus::Byte6Bit4, "Byte6Bit4"},
    {6, 5, &VTRStatus::Byte6Bit5, "Byte6Bit5"},
    {6, 6, &VTRStatus::Byte6Bit6, "Byte6Bit6"},
    {8, 0, &VTRStatus::Byte8Bit0, "Byte8Bit0"},
    {9, 0, &VTRStatus::Byte9Bit0, "Byte9Bit0"},
    {9, 1, &VTRStatus::Byte9Bit1, "Byte9Bit1"},
    {10, 0, &VTRStatus::Byte10Bit0, "Byte10Bit0"},
    {10, 1, &VTRStatus::Byte10Bit1, "Byte10Bit1"},
}};

std::string VTRStatusText(const VTRStatus& s) {
    int number = s.Reverse ? 597 : 596;
    // Several flags can be set at once and the first match wins: byte 1 = 21 hex sets Play and
    // Stop and gives 603, not 602.
    if (s.Record) number = 604;
    else if (s.Play) number = 603;
    else if (s.Local) number = 601;
    else if (s.CassetteOut) number = 394;
    else if (s.Stop) number = 602;
    else if (s.Still) number = 600;
    else if (s.Rewind) number = 599;
    else if (s.FastForward) number = 598;
    return std::string(StringTable::Station().Text(number));
}

bool VTRStatusTable::Decode(int vtr, std::string_view status_bytes) {
    if (vtr < 1 || vtr > kVtrCount) return false;
    if (status_bytes.size() < static_cast<size_t>(kVtrStatusBytes)) return false;
    VTRStatus& s = status_[vtr];
    for (int b = 0; b < kVtrStatusBytes; ++b) {
        const uint8_t value = static_cast<uint8_t>(status_bytes[b]);
        // last_ starts at zero and the flags at false, so a first byte of 0 can be skipped and
        // still agree with its flags.
        if (value == last_[vtr][b]) continue;
        last_[vtr][b] = value;
        for (const VTRStatusFlag& f : kVTRStatusFlags)
            if (f.byte == b) s.*f.flag = ((value >> f.bit) & 1) != 0;
    }
    // Done even when no byte changed: a first reply of eleven zeros alters no flag but still needs
    // its text, number 596.
    s.StatusText = VTRStatusText(s);
    return true;
}

// A deck outside 1..16 reads entry 0, which Decode never writes: all flags false and an empty
// text.
const VTRStatus& VTRStatusTable::Status(int vtr) const {
    return status_[(vtr >= 1 && vtr <= kVtrCount) ? vtr : 0];
}

uint8_t VTRStatusTable::LastByte(int vtr, int byte) const {
    if (vtr < 0 || vtr > kVtrCount || byte < 0 || byte >= kVtrStatusBytes) return 0;
    return last_[vtr][byte];
}

}  // namespace qvx
