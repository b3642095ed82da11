#include "apps/qvx_gui.h"

#include <csignal>
#include <iostream>

#include "apps/station_subsystems.h"
#include "core/local_settings.h"
#include "eventbase/eventbase_read_ahead.h"
#include "forms/forms.h"
#include "gui/application.h"
#include "gui/gui_services.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/signal_watcher.h"
#include "station/main_window.h"
#include "station/station.h"

namespace qvx {

int RunGui(int& argc, char** argv, const platform::AppOptions& options) {
    platform::RealClock clock;
    // The auto-load's file is read while the toolkit connects and the station is built.
    EventBaseReadAhead read_ahead(options.home, clock);
    platform::EventLoop loop(clock);
    platform::Desktop desktop;
    // The session makes the Qt application, which the message boxes of the start-up need.
    gui::GuiSession session(argc, argv, loop, desktop);
    const LocalSettings local = LoadLocalSettings(options.home);
    gui::GuiServices services(options.home, local.LogFolder, "QVX",
                              [](const std::string& line) { std::cerr << "qvx: " << line << "\n"; });
    services.SetRenderer(&session.renderer());   // boxes open centred on their window
    auto lock = TakeSingleInstance(services);
    if (!lock) return 1;
    Station station(loop, services, desktop, options.home);
    InstallStationSubsystems(station);
    station.roles().Register<EventBaseReadAheadRole>(read_ahead);
    // A stop from outside closes the station without its questions (nobody could answer them).
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&](int) {
        station.Stop();
        loop.Quit();
    });
    // The main window's Load (shown by the session) runs the start-up.
    return session.Run(station.main_window());
}

}  // namespace qvx
