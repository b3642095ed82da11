// The life of a program outside its windows: the information options, and the headless run that
// lasts until SIGINT or SIGTERM.
#pragma once

#include <functional>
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

// The main() every program shares: reads the command line, answers --help, --version and
// command-line errors, checks that the program folder exists, then runs with windows when
// --headless is not given and a display is there (run_gui is empty in a build without the front
// end), otherwise headless. Returns the exit code.
using HeadlessRun = std::function<int(const AppOptions&)>;
using GuiRun = std::function<int(int& argc, char** argv, const AppOptions&)>;
int ProgramMain(int argc, char** argv, const ProgramInfo& info, const HeadlessRun& run_headless,
                const GuiRun& run_gui);

}  // namespace platform
