#include "apps/app_runner.h"

#include <filesystem>
#include <iostream>
#include <vector>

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

int ProgramMain(int argc, char** argv, const ProgramInfo& info, const HeadlessRun& run_headless,
                const GuiRun& run_gui) {
    const AppOptions options = ParseAppOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const int rc = HandleInfoOptions(options, info); rc >= 0) return rc;
    std::error_code ec;
    if (!std::filesystem::is_directory(options.home, ec)) {
        std::cerr << info.command << ": the program folder " << options.home << " does not exist\n";
        return 2;
    }
    if (!options.headless && run_gui) {
        if (DisplayAvailable()) return run_gui(argc, argv, options);
        std::cout << info.command << ": no display found, running headless" << std::endl;
    }
    return run_headless(options);
}

}  // namespace platform
