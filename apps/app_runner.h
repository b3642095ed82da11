// The life of a program outside its windows: the information options, and the headless run that
// lasts until SIGINT or SIGTERM.
#pragma once

#include <string>

#include "apps/app_options.h"

namespace platform {

class EventLoop;

struct ProgramInfo {
    std::string command;   // "qvx"
    std::string title;     // "QVX ingest station"
    std::string version;   // "3.0.70"
};

// Prints help, version or the command-line error. Returns the exit code when the program should
// end now (0 after --help/--version, 2 after an error), or -1 to go on.
int HandleInfoOptions(const AppOptions& options, const ProgramInfo& info);

}  // namespace platform
