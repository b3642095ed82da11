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
#include "platform/forms_pictures.h"
#include "platform/signal_watcher.h"

namespace brindle {

int RunGui(int& argc, char** argv, const platform::AppOptions& options) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&loop](int) { loop.Quit(); });
    platform::Desktop desktop;
    gui::GuiSession session(argc, argv, loop, desktop);
    gui::GuiServices services(options.home, options.home, "Brindle",
                              [](const std::string& line) { std::cerr << "brindle: " << line << "\n"; });
    DeviceServer server(loop, services, desktop, options.home);
    // The device server's own emblem on its windows and in the task list.
    if (server.main_window().Icon() == platform::kPicNone) server.main_window().SetIcon(platform::kPicDeviceServerLogo);
    return session.Run(server.main_window());
}

}  // namespace brindle
