// brindle: the device server. With a display it opens its main window; with --headless (or
// without a display) it runs as a service until SIGINT or SIGTERM.
#include <csignal>
#include <iostream>
#include <string>

#include "apps/app_options.h"
#include "apps/app_runner.h"
#include "device_server/device_server.h"
#include "device_server/main_window.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "platform/signal_watcher.h"

#if QVX_WITH_GUI
#include "apps/brindle_gui.h"
#endif

namespace {

int RunHeadless(const platform::AppOptions& options) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&loop](int) { loop.Quit(); });
    platform::SystemServices services(options.home, options.home,
                                      [](const std::string& line) { std::cerr << "brindle: " << line << "\n"; });
    platform::Desktop desktop;
    brindle::DeviceServer server(loop, services, desktop, options.home);
    server.main_window().Show();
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
