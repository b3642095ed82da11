// qvx: the ingest station. With a display it opens the main window; with --headless (or without
// a display) it runs the same station without windows until SIGINT or SIGTERM.
#include <csignal>
#include <iostream>
#include <string>

#include "apps/app_options.h"
#include "apps/app_runner.h"
#include "apps/station_subsystems.h"
#include "core/local_settings.h"
#include "eventbase/eventbase_read_ahead.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "platform/signal_watcher.h"
#include "station/main_window.h"
#include "station/station.h"

#if QVX_WITH_GUI
#include "apps/qvx_gui.h"
#endif

namespace {

int RunHeadless(const platform::AppOptions& options) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    const qvx::LocalSettings local = qvx::LoadLocalSettings(options.home);
    platform::SystemServices services(options.home, local.LogFolder,
                                      [](const std::string& line) { std::cerr << "qvx: " << line << "\n"; });
    auto lock = qvx::TakeSingleInstance(services);
    if (!lock) return 1;
    // The auto-load's file is read while the station is built.
    qvx::EventBaseReadAhead read_ahead(options.home, clock);
    platform::Desktop desktop;
    qvx::Station station(loop, services, desktop, options.home);
    qvx::InstallStationSubsystems(station);
    station.roles().Register<qvx::EventBaseReadAheadRole>(read_ahead);
    // A stop from outside closes the station without its questions (nobody could answer them).
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&](int) {
        station.Stop();
        loop.Quit();
    });
    station.OnEnded = [&loop] { loop.Quit(); };
    station.Start();
    std::cout << "qvx " << qvx::StationVersionText() << " running headless on " << options.home
              << " (Ctrl-C stops it)" << std::endl;
    loop.Run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const platform::ProgramInfo info{"qvx", "QVX ingest station", qvx::StationVersionText()};
#if QVX_WITH_GUI
    return platform::ProgramMain(argc, argv, info, RunHeadless, qvx::RunGui);
#else
    return platform::ProgramMain(argc, argv, info, RunHeadless, {});
#endif
}
