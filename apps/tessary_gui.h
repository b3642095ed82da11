// tessary with its window on screen (the Qt front end).
#pragma once

#include "apps/app_options.h"

namespace tessary {

// Opens the editor window and runs until it closes (or SIGINT / SIGTERM). The exit code.
int RunGui(int& argc, char** argv, const platform::AppOptions& options);

}  // namespace tessary
