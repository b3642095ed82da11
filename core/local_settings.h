// LOCAL.INI: the few settings that belong to one station's computer rather than to the station's
// configuration, kept apart from QVX.INI so that QVX.INI stays exactly the station's own file.
// The station only reads LOCAL.INI; an administrator writes it by hand. It lives in the program
// folder (the station home, --home) and every key is optional:
//
//   [Default_User]
//   Name=admin             the user who stands in for User_1 while USER.INI has no User_1 key
//   Password=admin         that user's password: in the clear, or an Argon2id hash string as
//                          libsodium's crypto_pwhash_str writes it ("$argon2id$v=19$...")
//   Level=3                1 Operator, 2 Master Operator, 3 Administrator; any other value
//                          gives 3, so that a new station can always be managed
//
//   [Paths]
//   Log_Folder=/var/log/qvx   the folder of the daily activity logs; a relative path is taken
//                          from the program folder; absent or empty: "TARSEL QVX LOGS" in the
//                          program folder
//   Drive_C=/srv/qvx/c     the folder that stands for drive C in the Windows paths QVX.INI
//                          holds (the Harkel status files' "C:\Harkel1.txt", the fast sub-clip
//                          tool's user-field files); a relative path is taken from the program
//                          folder; absent or empty: the program folder
//
//   [Com_Port_2]
//   Device_Path=/dev/ttyUSB0   the device of serial port COM2 (the external controller's
//                          Search_Knob_Com_Port); each of COM1..COM24 may have its section; a
//                          port without one is /dev/ttyS<n-1>
//
// The default user applies only until the users are first saved from User Management: the save
// writes User_1 to USER.INI, hashed, and from then on LOCAL.INI's user is not used.
#pragma once

#include <map>
#include <string>

#include "core/users.h"
#include "platform/ini_file.h"

namespace qvx {

inline constexpr const char* kLocalIniName = "LOCAL.INI";
inline constexpr const char* kDefaultLogFolderName = "TARSEL QVX LOGS";
inline constexpr int kLocalComPortCount = 24;   // COM1..COM24

struct LocalSettings {
    DefaultUserSetting DefaultUser;
    std::string LogFolder;   // absolute or relative to the program folder, as read
    std::string DriveC;      // the folder for "C:\" paths
    std::map<int, std::string> ComPorts;   // COMn -> its device, for the ports that name one
};

// The settings of <program_folder>/LOCAL.INI; a missing or unreadable file gives the defaults.
LocalSettings LoadLocalSettings(const std::string& program_folder);
LocalSettings LocalSettingsFrom(const platform::IniFile& file, const std::string& program_folder);

// Where a path stored in QVX.INI lies on this computer: "C:\dir\file" in drive_c/dir/file; other
// paths as they are (backslashes as "/"); "" for a blank path.
std::string MapStationPath(const std::string& stored, const std::string& drive_c);

}  // namespace qvx
