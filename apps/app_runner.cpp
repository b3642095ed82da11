#include "apps/app_runner.h"

#include <iostream>

namespace platform {

int HandleInfoOptions(const AppOptions& options, const ProgramInfo& info) {
    if (!options.error.empty()) {
        std::cerr << info.command << ": " << options.error << "\n"
                  << AppUsage(info.command, info.title);
        return 2;
    }
    if (options.help) {
        std::cout << AppUsage(info.command, info.title);
        return 0;
    }
    if (options.version) {
        std::cout << info.command << " " << info.version << "\n";
        return 0;
    }
    return -1;
}

}  // namespace platform
