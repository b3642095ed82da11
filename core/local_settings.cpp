/*
 * Fills a LocalSettings from the station computer's INI file, each absent or blank key getting its
 * default, and places stored Windows paths on this computer. LoadLocalSettings only locates and
 * reads the file; LocalSettingsFrom does the defaulting, and the DriveC it works out is the kind
 * of folder MapStationPath expects as its second argument.
 */
#include "core/local_settings.h"

#include <filesystem>

#include "core/number_reading.h"
#include "core/text_utils.h"

namespace qvx {

LocalSettings LocalSettingsFrom(const platform::IniFile& file, const std::string& program_folder) {
    LocalSettings s;
    const DefaultUserSetting defaults;
    s.DefaultUser.Name = file.Get("Default_User", "Name", defaults.Name);
    s.DefaultUser.Password = file.Get("Default_User", "Password", defaults.Password);
    const auto level = ValInt16(file.Get("Default_User", "Level", "3"));
    // The optional is tested before it is read: a level of 40000 does not fit 16 bits, comes back
    // empty and gives kAdministrator, just as 7 does.
    s.DefaultUser.Privilege =
        level && *level >= kOperator && *level <= kAdministrator ? *level : kAdministrator;

    const std::filesystem::path home(program_folder);
    const std::string folder(Trim(file.Get("Paths", "Log_Folder", "")));
    // Joining with an absolute path yields that path alone, so "/var/log/qvx" stays as it is while
    // "logs" lands under the program folder.
    s.LogFolder = folder.empty() ? (home / kDefaultLogFolderName).string()
                                 : (home / std::filesystem::path(folder)).string();
    const std::string drive_c(Trim(file.Get("Paths", "Drive_C", "")));
    s.DriveC = drive_c.empty() ? home.string() : (home / std::filesystem::path(drive_c)).string();
    for (int port = 1; port <= kLocalComPortCount; ++port) {
        const std::string device(Trim(file.Get("Com_Port_" + std::to_string(port), "Device_Path", "")));
        if (!device.empty()) s.ComPorts[port] = device;
    }
    return s;
}

LocalSettings LoadLocalSettings(const std::string& program_folder) {
    platform::IniFile file;
    if (!file.Load((std::filesystem::path(program_folder) / kLocalIniName).string()))
        file = platform::IniFile{};
    return LocalSettingsFrom(file, program_folder);
}

std::string MapStationPath(const std::string& stored, const std::string& drive_c) {
    std::string path(Trim(stored));
    if (path.empty()) return {};
    for (char& ch : path)
        if (ch == '\\') ch = '/';
    if (path.size() >= 2 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':') {
        // Leading slashes must go, or the join below would take the rest as absolute and drop
        // drive_c.
        std::string rest = path.substr(2);
        while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        return (std::filesystem::path(drive_c) / rest).string();
    }
    return path;
}


}  // namespace qvx
