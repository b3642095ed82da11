// The station's settings tables: what LoadSettings fills from QVX.INI at start-up and
// SaveSettings writes back. Plain tables that live for the whole run in the station's context;
// any part of the station reads them directly, the settings dialogs change them and then save.
//
// Per-device settings are parallel tables indexed by device number (server channels 0..96,
// domains 0..8 with 1..8 in use), as the rest of the station indexes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/number_reading.h"

namespace qvx {

inline constexpr int kServerChannelCount = 97;   // 0 the QC playback channel, 1..96 server channels
inline constexpr int kServerDomainCount = 9;     // 0 unused, 1..8

// Where the three settings files are: the program folder followed by the file name.
struct IniPaths {
    std::string MainIniPath;     // QVX.INI: the station settings
    std::string UserIniPath;     // USER.INI: the users
    std::string ScreenIniPath;   // SCREEN.INI: the window layouts
};
IniPaths IniPathsFor(std::string_view program_folder);

// Station-wide settings (sections "General_Settings", "Network_Settings", "Mode",
// "Orvik_Settings", "QC").
struct GeneralSettings {
    // "General_Settings" Video_Standard: -1 when it is exactly "PAL" (25 frames per second),
    // else 0 (30 frames per second).
    Boolean VideoStandardPal = kFalse;
};

// The server channel tables, one entry per channel 0..96; the row at one channel is that
// channel's settings (section "SV n").
struct ServerChannelSettings {
    std::array<std::string, kServerChannelCount> ChannelLabel;      // SV_Label
    std::array<Boolean, kServerChannelCount> ChannelKeyLock{};      // SV_Key_Lock
    std::array<Boolean, kServerChannelCount> ChannelAutoInput{};    // SV_Auto_Input
    std::array<int16_t, kServerChannelCount> ChannelNic{};          // SV_Nic_Card
    std::array<std::string, kServerChannelCount> ChannelAddress;    // SV_IP_Address
    std::array<int16_t, kServerChannelCount> ChannelNic2{};         // SV_Nic_Card_2
    std::array<std::string, kServerChannelCount> ChannelAddress2;   // SV_IP_Address_2
    // Derived, never stored: a channel is enabled when its address is not blank.
    std::array<Boolean, kServerChannelCount> ChannelEnabled{};
};

// The settings fields of one server domain (section "VozavIvav_Domain_d"); the domain's working
// state belongs to the server link and the clip store.
struct ServerDomainSettings {
    std::string Name;                   // Name
    Boolean Unicode = kFalse;           // Unicode
    Boolean BulkDownload = kFalse;      // DTA_VozavIvav
    int16_t SizeCode = 0;               // Max_Records
    Boolean ReloadOnComError = kFalse;  // Reload_On_Com_Error
};

// All settings of the station, owned by the station's context.
struct Settings {
    IniPaths paths;
    GeneralSettings general;
    ServerChannelSettings channels;
    std::array<ServerDomainSettings, kServerDomainCount> ServerDomains;
    std::array<Boolean, kServerDomainCount> VozavIvavLogging{};   // Logging of each domain
};

}  // namespace qvx
