// tessary: the router label editor. With a display it opens the editor window; with --headless
// (or without a display) it reads the lists and the icons folder as the window does, reports what
// it found on standard output and runs until SIGINT or SIGTERM, like the other programs.
#include <csignal>
#include <iostream>
#include <string>

#include "apps/app_options.h"
#include "apps/app_runner.h"
#include "label_editor/label_editor.h"
#include "label_editor/label_rules.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "platform/signal_watcher.h"

#if QVX_TESSARY_GUI
#include "apps/tessary_gui.h"
#endif

namespace {

const platform::ProgramInfo kInfo{"tessary", tessary::kProgramTitle, tessary::kVersionText};

const char* EndText(qvx::ListReadEnd end) {
    switch (end) {
        case qvx::ListReadEnd::EndOfFile: return "read";
        case qvx::ListReadEnd::TooManyRecords: return "read; lines after record 1280 ignored";
        case qvx::ListReadEnd::BadItem: return "damaged; reading stopped at the next record";
        case qvx::ListReadEnd::EndInsideRecord: return "cut short; the last record is incomplete";
        case qvx::ListReadEnd::Missing: return "missing";
        case qvx::ListReadEnd::Unreadable: return "cannot be read";
    }
    return "?";
}

// What the editor found in the program folder, one line per list file.
void PrintLoadReport(const tessary::LabelEditor& editor, std::ostream& out) {
    for (const auto& f : editor.LastLoadReport().files) {
        out << f.file << ": " << EndText(f.result.end);
        if (f.result.end != qvx::ListReadEnd::Missing && f.result.end != qvx::ListReadEnd::Unreadable)
            out << ", " << f.result.records << " records";
        out << "\n";
    }
    out << "ICONS: " << editor.icons().size() << " icon files\n";
    if (const auto conflict = tessary::FindDuplicateRouterRecord(editor.tables())) {
        std::string text = tessary::DuplicateConflictText(*conflict);
        for (char& c : text)
            if (c == '\r') c = '\n';
        out << text << "\n";
    }
}

int RunHeadless(const platform::AppOptions& options) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&loop](int) { loop.Quit(); });
    platform::SystemServices services(options.home, options.home,
                                      [](const std::string& line) { std::cerr << "tessary: " << line << "\n"; });
    tessary::LabelEditor editor(loop, services);
    editor.OnEnded = [&loop] { loop.Quit(); };
    editor.Start();
    PrintLoadReport(editor, std::cout);
    std::cout.flush();
    loop.Run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#if QVX_TESSARY_GUI
    return platform::ProgramMain(argc, argv, kInfo, RunHeadless, tessary::RunGui);
#else
    return platform::ProgramMain(argc, argv, kInfo, RunHeadless, {});
#endif
}
