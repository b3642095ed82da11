// qvx with its windows on screen (the Qt front end).
#pragma once

#include "apps/app_options.h"

namespace qvx {

// Opens the main window and runs until it closes (or SIGINT / SIGTERM). The exit code.
int RunGui(int& argc, char** argv, const platform::AppOptions& options);

}  // namespace qvx
