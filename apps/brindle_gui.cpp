#include "apps/brindle_gui.h"

#include <csignal>
#include <iostream>

#include "device_server/device_server.h"
#include "device_server/main_window.h"
#include "gui/application.h"
#include "gui/gui_services.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/forms.h"
#include "platform/signal_watcher.h"

// Qt last: its "signals" macro would clash with the platform headers' names.
#include <QCoreApplication>

namespace brindle {

int RunGui(int& argc, char** argv, const platform::AppOptions& options) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    platform::Desktop desktop;
    gui::GuiSession session(argc, argv, loop, desktop);
    gui::GuiServices services(options.home, options.home, "Brindle",
                              [](const std::string& line) { std::cerr << "brindle: " << line << "\n"; });
    DeviceServer server(loop, services, desktop, options.home);
    server.OnStartupFailure = [](const std::string& message) {
        std::cerr << "brindle: start-up failure: " << message << std::endl;
    };
    // The session ending or a service manager: no confirmation, the log records the close.
    // Qt's exit ends every running loop, a failure box waiting for its OK included.
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&server](int) {
        server.Stop();
        QCoreApplication::exit(0);
    });
    return session.Run(server.main_window());
}

}  // namespace brindle
