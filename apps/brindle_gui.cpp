#include "apps/brindle_gui.h"

#include <csignal>
#include <iostream>

#include "device_server/device_server.h"
#include "device_server/main_window.h"
#include "forms/forms.h"
#include "forms/forms_pictures.h"
#include "gui/application.h"
#include "gui/gui_services.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/signal_watcher.h"

// Qt last: its "signals" macro would clash with the platform headers' names.
#include <QCoreApplication>

namespace brindle {

int RunGui(int& argc, char** argv, const platform::AppOptions& options) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    // The signals are taken before Qt starts its threads, so none of them is ended by one. A
    // signal (the session ending, a service manager) needs no confirmation; the log records the
    // close, and Qt's exit ends every running loop, a failure box waiting for its OK included.
    DeviceServer* running = nullptr;
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&running](int) {
        if (running) running->Stop();
        QCoreApplication::exit(0);
    });
    platform::Desktop desktop;
    gui::GuiSession session(argc, argv, loop, desktop);
    gui::GuiServices services(options.home, options.home, "Brindle",
                              [](const std::string& line) { std::cerr << "brindle: " << line << "\n"; });
    services.SetRenderer(&session.renderer());   // boxes open centred on their window
    DeviceServer server(loop, services, desktop, options.home);
    server.OnStartupFailure = [](const std::string& message) {
        std::cerr << "brindle: start-up failure: " << message << std::endl;
    };
    // The device server's own emblem on its windows and in the task list.
    if (server.main_window().Icon() == platform::kPicNone) server.main_window().SetIcon(platform::kPicDeviceServerLogo);
    running = &server;
    const int rc = session.Run(server.main_window());
    running = nullptr;
    return rc;
}

}  // namespace brindle
