#include "apps/tessary_gui.h"

#include <csignal>
#include <iostream>

#include "gui/application.h"
#include "gui/gui_services.h"
#include "label_editor/label_editor.h"
#include "label_editor/main_window.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/signal_watcher.h"

// Qt last: its "signals" macro would clash with the platform headers' names.
#include <QCoreApplication>

namespace tessary {

int RunGui(int& argc, char** argv, const platform::AppOptions& options) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    gui::GuiServices services(options.home, options.home, kProgramTitle,
                              [](const std::string& line) { std::cerr << "tessary: " << line << "\n"; });
    LabelEditor editor(loop, services);
    // A signal (the session ending, a service manager) ends the run at once, without the exit
    // questions: nobody may be there to answer them, and a question left open would keep the
    // program from ending. The list files stay as they were on disk. Qt's quit() would first
    // close every window, which asks those questions, so the loop is left directly.
    platform::SignalWatcher stop_on_signal(loop, {SIGINT, SIGTERM}, [&editor](int sig) {
        if (editor.ListsChanged)
            std::cerr << "tessary: ended by signal " << sig << "; unsaved label changes were not written\n";
        QCoreApplication::exit(0);
    });
    editor.OnEnded = [&loop] { loop.Quit(); };
    return gui::RunApplication(argc, argv, loop, editor.main(), &services);
}

}  // namespace tessary
