// Brindle.INI: the device server's whole configuration (network cards, 32 COM ports, 8 network
// devices), read once at start-up and rewritten whole by a settings dialog's Save.
//
// The file holds 400 keys in a fixed order; list choices are stored as 1-based positions (the
// network port type alone as 0 TCP, 1 UDP), Booleans as "1" and "0" and read back as true only
// when the value is numerically 1. Numbers are read by the station's number rule and must fit 16
// bits: a value beyond that range fails the load with "Overflow" (the other keys are still read).
//
// Two optional parts of the file are this computer's and are only read, never written (a save
// keeps them where they stand):
//   [Com_Port_n] Device_Path=/dev/ttyUSB0    the serial device behind COM port n
//                                            (default /dev/ttyS<n-1>)
//   [Stations]   Station_1=192.168.90.20 ... Station_16
//                                            the station addresses whose datagrams are obeyed,
//                                            besides the network card's own address
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class IniFile;
}

namespace brindle {

inline constexpr int kNetworkCards = 4;
inline constexpr int kComPorts = 32;
inline constexpr int kNetworkDevices = 8;
inline constexpr int kDeviceIds = 16;
inline constexpr int kAllowedStations = 16;

inline constexpr const char* kSettingsFileName = "Brindle.INI";

// Equipment types of a port (the same numbers the station's datagrams carry).
inline constexpr int16_t kDeviceTypeVtr = 1;
inline constexpr int16_t kDeviceTypeRouter = 2;
inline constexpr int16_t kDeviceTypeTimecodeReader = 3;

struct NetworkCardSettings {
    std::string IpAddress;   // "" = card not in use
    std::string Port;        // UDP port the device server binds, as text
    friend bool operator==(const NetworkCardSettings&, const NetworkCardSettings&) = default;
};

struct ComPortSettings {
    bool Enabled = false;
    int16_t BaudRate = 0;     // position 1..13
    int16_t DataBits = 0;     // position 1..4 (5..8 bits)
    int16_t StopBits = 0;     // position 1..3 (1, 1.5, 2)
    int16_t Parity = 0;       // position 1..3 (even, none, odd)
    bool DtrEnabled = false;
    bool RtsEnabled = false;
    int16_t DeviceType = 0;   // 1 VTR, 2 Router, 3 Timecode Reader
    int16_t DeviceId = 0;     // 1..16
    int16_t Protocol = 0;     // position in the type's protocol list
    friend bool operator==(const ComPortSettings&, const ComPortSettings&) = default;
};

struct NetworkDeviceSettings {
    bool Enabled = false;
    std::string IpAddress;
    std::string Port;
    int16_t PortType = 0;     // 0 TCP, 1 UDP
    int16_t DeviceType = 0;
    int16_t DeviceId = 0;
    int16_t Protocol = 0;
    std::string UserName;
    std::string Password;
    friend bool operator==(const NetworkDeviceSettings&, const NetworkDeviceSettings&) = default;
};

struct DeviceServerSettings {
    std::array<NetworkCardSettings, kNetworkCards + 1> NetworkCards{};       // 1..4
    std::array<ComPortSettings, kComPorts + 1> ComPorts{};                   // 1..32
    std::array<NetworkDeviceSettings, kNetworkDevices + 1> NetworkDevices{}; // 1..8

    // Read only (see above).
    std::array<std::string, kComPorts + 1> ComDevicePaths{};   // "" = the default device
    std::vector<std::string> AllowedStations;                  // trimmed, non-empty addresses
};

// The settings of a missing file.
DeviceServerSettings DefaultDeviceServerSettings();
// The standard disabled VTR port that replaces a port of unknown device type.
ComPortSettings StandardVtrPort();

// What a load ended with: nothing, or the run-time failure's description ("Overflow", or why the
// file could not be read).
using LoadFailure = std::optional<std::string>;

// Reads every key into `s` in the file's order. A number key beyond 16 bits keeps what its field
// held and makes the load fail with "Overflow" (the first such key's failure is the one given),
// but every other key is still read, so that a settings dialog's Save after such a start-up
// writes the rest of the file back as it stood.
LoadFailure LoadDeviceServerSettings(const std::string& path, DeviceServerSettings& s);
LoadFailure LoadDeviceServerSettings(const platform::IniFile& file, DeviceServerSettings& s);

// Writes the 400 keys in the file's order (the rest of the file stays); the file is replaced
// atomically. Nothing on success, else why the file could not be written.
std::optional<std::string> SaveDeviceServerSettings(const std::string& path,
                                                     const DeviceServerSettings& s);
// The 400 keys as a save writes them into `file`.
void StoreDeviceServerSettings(platform::IniFile& file, const DeviceServerSettings& s);

// The line settings text of a COM port ("38400,o,8,1"); a position outside its list gives an
// empty piece between the commas.
std::string BuildComSettingsString(int BaudRate, int DataBits, int Parity, int StopBits);

// The settings' Boolean rule: true only when the text's number value is exactly 1.
bool ReadBooleanSetting(std::string_view text);
// The settings' number rule: the number the text begins with, rounded halves to even; nothing
// when it does not fit 16 bits.
std::optional<int16_t> ReadNumberSetting(std::string_view text);

}  // namespace brindle
