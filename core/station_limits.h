// The sizes of the station's device tables, shared by the settings, the windows and the router
// label lists (which the label editor writes and the station reads).
#pragma once

namespace qvx {

inline constexpr int kServerChannelCount = 97;   // 0 the QC playback channel, 1..96 server channels
inline constexpr int kServerDomainCount = 9;     // 0 unused, 1..8
inline constexpr int kVtrCount = 16;             // tape decks 1..16
inline constexpr int kRouterCount = 8;           // routers 1..8
inline constexpr int kProcUnitCount = 16;        // processing amplifiers 1..16
inline constexpr int kGpiUnitCount = 4;          // GPI units 1..4
inline constexpr int kGpiOutputCount = 36;       // outputs 1..36 of a GPI unit
inline constexpr int kKv2UnitCount = 16;         // converters 1..16
inline constexpr int kAudioFaderCount = 16;      // audio faders 1..16 of a server channel
inline constexpr int kSpotBaseFilterCount = 8;   // SpotBase filters 1..8, rows 1..8 each
inline constexpr int kSearchKnobKeyCount = 20;   // keys of the jog/shuttle controller

}  // namespace qvx
