/*
 * Turns the command line into an AppOptions, supplies the usage text and tells whether a window
 * could be shown. Parsing only records what was asked or the first error; printing, exit codes and
 * the folder check are left to ProgramMain.
 */
#include "apps/app_options.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

AppOptions ParseAppOptions(const std::vector<std::string>& args) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--home") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                o.error = "--home needs a folder";
                return o;
            }
            // Steps past the folder, so the next pass doesn't read it as an option; a repeated
            // --home replaces the earlier one.
            o.home = args[++i];
        } else if (a.rfind("--home=", 0) == 0) {
            // Seven characters make up "--home=", so "--home=/srv" leaves "/srv".
            o.home = a.substr(7);
            if (o.home.empty()) {
                o.error = "--home needs a folder";
                return o;
            }
        } else {
            o.error = "unknown option: " + a;
            return o;
        }
    }
    if (o.home.empty()) {
        // With an error code the call doesn't throw; on failure home stays empty, which
        // ProgramMain's directory check rejects.
        std::error_code ec;
        o.home = std::filesystem::current_path(ec).string();
    }
    return o;
}

std::string AppUsage(const std::string& program, const std::string& what) {
    return "Usage: " + program + " [--home DIR] [--headless] [--help] [--version]\n" + what +
           "\n\n"
           "  --home DIR   program folder holding the settings files (default: current folder)\n"
           "  --headless   run without a window\n"
           "  --help       show this text\n"
           "  --version    show the version\n";
}

bool DisplayAvailable() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* s = std::getenv(v);
        // A variable that is set but empty counts as absent.
        if (s != nullptr && *s != '\0') return true;
    }
    return false;
}

}  // namespace platform
