#include "apps/app_runner.h"

#include <csignal>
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
    // A stop that arrives while the program is still starting (before its loop watches for it)
    // must wait for the loop instead of ending the program unclean: the two stop signals are held
    // from the first moment, in every thread started later, and the loop's SignalWatcher takes
    // whatever is pending.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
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
