// UMD.INI: the settings of the under-monitor displays (UMDs) the station's channels feed. Every
// channel 0..96 may feed up to four displays (1..4 within the channel); for each the file says how
// the display is reached (connection slot, address, port), which protocol it speaks, which virtual
// tally it lights and on what condition, and what its three text lines show.
//
// The file lives in the program folder beside QVX.INI: one section "SV_<channel>_UMD_Settings" per
// channel, 16 keys per display ("Network_Card_1", "IP_Address_1", ... "Line_Alignment_3_1", then
// the same for display 2 ...). The station reads it once at start-up and writes it whole when the
// server settings dialog is confirmed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/station_limits.h"
#include "platform/ini_file.h"

namespace qvx {

inline constexpr const char* kUmdIniName = "UMD.INI";
inline constexpr int kUmdDisplays = 4;        // displays 1..4 per channel
inline constexpr int kUmdVirtualGpis = 500;   // virtual tallies 1..500

// Protocols (Protocol): the three differ only in the width of a line's text.
enum UmdProtocol : int16_t { kUmdTarsel = 1, kUmdEvertz = 2, kUmdImage = 3 };
// Tally conditions (Tally_Type).
enum UmdTallyType : int16_t { kTallyDisabled = 0, kTallyRecording = 1, kTallyPlaying = 2, kTallyLoadedId = 3 };
// Line sources (Line_1..3).
enum UmdLineSource : int16_t {
    kLineDisabled = 0, kLineId = 1, kLineDescription = 2, kLineStatus = 3, kLineTimecode = 4, kLineLabel = 5
};

// One display's settings. Numbers are kept as read (a hand-edited file may hold values the
// dialog never offers); only a line source above 5 is read as "ID".
struct UmdDisplaySettings {
    int16_t NetworkCard = 1;                        // Network_Card: connection slot 1..4
    std::string IPAddress;                          // IP_Address: empty = display not in use
    std::string TCPPort = "9801";                   // TCP_Port, as text
    int16_t Protocol = kUmdTarsel;                  // Protocol 1..3
    int16_t VirtualGPI = 0;                         // Virtual_GPI: 0 none, 1..500
    int16_t TallyType = kTallyDisabled;             // Tally_Type 0..3
    std::string Address = "1";                      // Address: empty = no text lines
    std::array<int16_t, 3> Line{};                  // Line_1..3 (sources)
    std::array<int16_t, 3> LineColor{};             // Line_Color_1..3: 0 red, 1 green, 2 amber
    std::array<int16_t, 3> LineAlignment{1, 1, 1};  // Line_Alignment_1..3: 0 left .. 3 full

    friend bool operator==(const UmdDisplaySettings&, const UmdDisplaySettings&) = default;
};

// One channel's displays, 1..4 (element 0 is not used).
struct UmdChannelSettings {
    UmdChannelSettings() = default;   // not an aggregate: a table is built element by element
    std::array<UmdDisplaySettings, kUmdDisplays + 1> Display;
    friend bool operator==(const UmdChannelSettings&, const UmdChannelSettings&) = default;
};

// The whole table, channels 0..96. A fresh table holds the defaults (no display in use).
struct UmdSettings {
    UmdSettings() = default;
    std::array<UmdChannelSettings, kServerChannelCount> Channel;
    friend bool operator==(const UmdSettings&, const UmdSettings&) = default;

    UmdDisplaySettings& At(int channel, int display) {
        return Channel[static_cast<size_t>(channel)].Display[static_cast<size_t>(display)];
    }
    const UmdDisplaySettings& At(int channel, int display) const {
        return Channel[static_cast<size_t>(channel)].Display[static_cast<size_t>(display)];
    }
};

// "SV_<channel>_UMD_Settings".
std::string UmdSectionName(int channel);

// Reads the table from a loaded file. A missing section or key gives its default; a number key
// whose text does not start with a number gives 0; a number beyond the 16-bit range gives the
// key's default (and every other key still loads). Texts are trimmed.
UmdSettings UmdSettingsFrom(const platform::IniFile& file);
// Writes every key of every section (97 sections of 64 keys) into the file, in the station's
// order; texts trimmed.
void PutUmdSettings(const UmdSettings& table, platform::IniFile& file);
// The same for one channel's section (0..96).
void PutUmdChannel(const UmdSettings& table, int channel, platform::IniFile& file);

// The file at path: a missing or unreadable file gives the defaults.
UmdSettings LoadUmdSettingsFile(const std::string& path);
// Writes the table to the file at path (atomically: the whole file or nothing). Keys of the
// file that are not the station's own stay as they were.
platform::IniStatus SaveUmdSettingsFile(const std::string& path, const UmdSettings& table);

}  // namespace qvx
