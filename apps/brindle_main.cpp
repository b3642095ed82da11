// brindle: the device server. With a display it opens its main window; with --headless (or
// without a display) it runs as a service until SIGINT or SIGTERM, writing its daily log and one
// line on standard error for every start-up failure (a service has nobody to read the failure box).
#include <csignal>
#include <iostream>
#include <string>

#include "apps/app_options.h"
#include "apps/app_runner.h"
#include "device_server/device_server.h"
#include "device_server/main_window.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "platform/signal_watcher.h"

#if QVX_WITH_GUI
#include "apps/brindle_gui.h"
#endif

namespace {

int RunHeadless(const platform::AppOptions& options) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    platform::SystemServices services(options.home, options.home,
                                      [](const std::string& line) { std::cerr << "brindle: " << line << "\n"; });
    platform::Desktop desktop;
    brindle::DeviceServer server(loop, services, desktop, options.home);
    // A service has nobody to read its failure box: every start-up failure gets its own line.
    server.OnStartupFailure = [](const std::string& message) {
        std::cerr << "brindle: start-up failure: " << message << std::endl;
    };
    server.OnEnded = [&loop] { loop.Quit(); };
    // A service manager's stop needs no confirmation; the log records the close.
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&server](int) { server.Stop(); });
    server.Start();
    std::cout << "brindle " << brindle::DeviceServerVersionText() << " running headless on "
              << options.home << " (Ctrl-C stops it)" << std::endl;
    loop.Run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const platform::ProgramInfo info{"brindle", "Brindle device server",
                                     brindle::DeviceServerVersionText()};
#if QVX_WITH_GUI
    return platform::ProgramMain(argc, argv, info, RunHeadless, brindle::RunGui);
#else
    return platform::ProgramMain(argc, argv, info, RunHeadless, {});
#endif
}
