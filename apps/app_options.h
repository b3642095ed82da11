// Command line shared by the three programs: --home DIR, --headless, --help, --version.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct AppOptions {
    std::string home;          // program folder; the current folder when not given
    bool headless = false;     // run without a window (no display needed)
    bool help = false;
    bool version = false;
    std::string error;         // set when the command line could not be understood
};

// Parses argv[1..]. Unknown options and a --home without a folder set `error`.
AppOptions ParseAppOptions(const std::vector<std::string>& args);

// The usage text printed by --help.
std::string AppUsage(const std::string& program, const std::string& what);

// True when a display is available for the GUI (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set).
bool DisplayAvailable();

}  // namespace platform
