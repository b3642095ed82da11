// qvx-controller-sim: the external jog/shuttle controller on a pseudo-terminal, for the station's
// demo. The line's device path is printed (and, with --link PATH, linked there so that LOCAL.INI
// can name it as the controller port's device); the 16-character display is shown as the station
// writes it. From a terminal the keyboard works the controller:
//   1..9, 0      keys 1..10 pressed        q..p      keys 11..20 pressed
//   ! .. )       keys 1..10 held (repeat)  Q..P      keys 11..20 held (repeat)
//   , .          jog one step back / on    < >       jog five steps back / on
//   [ ]          shuttle ring one position towards the negative / positive end
//   \            shuttle ring to the centre
//   Ctrl-C       quit
// Without a terminal on stdin it only shows the display. Runs until SIGINT or SIGTERM.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/signal_watcher.h"
#include "tools/search_knob_sim.h"

namespace {

constexpr const char* kKeyRow1 = "1234567890";
constexpr const char* kKeyRow2 = "qwertyuiop";
constexpr const char* kHeldRow1 = "!@#$%^&*()";
constexpr const char* kHeldRow2 = "QWERTYUIOP";

const char* kUsage =
    "usage: qvx-controller-sim [--model qk310|orc200] [--link PATH] [--help]\n"
    "The external jog/shuttle controller on a pseudo-terminal. From a terminal its keys work the\n"
    "controller: keys 1..0 and q..p (held: shifted), the jog on , . < >, the shuttle ring on [ ] \\;\n"
    "the display the station writes shows there (else one line a change).\n"
    "  --model M   the controller model (default qk310)\n"
    "  --link PATH link the line's device path as PATH (its folder must exist)\n"
    "  --help      show this text\n";

int Usage(const std::string& what) {
    std::cerr << "qvx-controller-sim: " << what << "\n" << kUsage;
    return 2;
}

// The terminal in raw mode while the program runs.
class RawTerminal {
public:
    RawTerminal() {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios raw = saved_;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    ~RawTerminal() {
        if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    bool Active() const { return active_; }

private:
    termios saved_{};
    bool active_ = false;
};

int KeyOf(char c, const char* row, int first) {
    const char* at = std::strchr(row, c);
    return at && c != '\0' ? first + static_cast<int>(at - row) : 0;
}

void ShowDisplay(const std::string& display, int ring, bool tty) {
    std::string shown;
    for (char c : display) shown += (static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    if (tty)
        std::printf("\r[%s]  ring %+d   ", shown.c_str(), ring);
    else
        std::printf("display [%s]\n", shown.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int model = 1;
    std::string link;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--model" && i + 1 < argc) {
            const std::string m = argv[++i];
            if (m == "qk310" || m == "1") model = 1;
            else if (m == "orc200" || m == "2") model = 2;
            else return Usage("unknown model \"" + m + "\"");
        } else if (a == "--link" && i + 1 < argc) {
            link = argv[++i];
        } else {
            return Usage("unknown option \"" + a + "\"");
        }
    }

    platform::RealClock clock;
    platform::EventLoop loop(clock);
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&loop](int) { loop.Quit(); });
    qvx::SearchKnobSim sim(loop, model);
    if (!sim.Ok()) {
        std::cerr << "no pseudo-terminal could be opened\n";
        return 1;
    }
    if (!link.empty() && !sim.line().LinkAs(link)) {
        std::cerr << "cannot link " << link << " to " << sim.DevicePath() << "\n";
        return 1;
    }
    std::printf("controller (%s) on %s%s\n", model == 1 ? "QK-310" : "ORC-200", sim.DevicePath().c_str(),
                link.empty() ? "" : (" linked as " + link).c_str());
    std::fflush(stdout);

    RawTerminal terminal;
    const bool tty = terminal.Active();
    sim.OnDisplay = [&sim, tty](const std::string& display) { ShowDisplay(display, sim.Ring(), tty); };
    if (tty) {
        std::printf("keys 1..0 q..p (held: shifted), jog , . < >, shuttle [ ] \\ (centre), Ctrl-C quits\n");
        ShowDisplay(sim.Display(), sim.Ring(), tty);
        loop.WatchFd(STDIN_FILENO, platform::FdEvents::Read, [&](unsigned) {
            char buf[64];
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) return;
            for (ssize_t i = 0; i < n; ++i) {
                const char c = buf[i];
                if (c == 3) loop.Quit();
                if (int k = KeyOf(c, kKeyRow1, 1)) sim.PressKey(k);
                else if (int k2 = KeyOf(c, kKeyRow2, 11)) sim.PressKey(k2);
                else if (int h = KeyOf(c, kHeldRow1, 1)) sim.RepeatKey(h);
                else if (int h2 = KeyOf(c, kHeldRow2, 11)) sim.RepeatKey(h2);
                else if (c == ',') sim.Jog(-1);
                else if (c == '.') sim.Jog(1);
                else if (c == '<') sim.Jog(-5);
                else if (c == '>') sim.Jog(5);
                else if (c == '[' && sim.Ring() > -9) sim.Shuttle(sim.Ring() - 1);
                else if (c == ']' && sim.Ring() < 9) sim.Shuttle(sim.Ring() + 1);
                else if (c == '\\') sim.Shuttle(0);
                ShowDisplay(sim.Display(), sim.Ring(), tty);
            }
        });
    }
    loop.Run();
    if (tty) {
        loop.UnwatchFd(STDIN_FILENO);
        std::printf("\n");
    }
    return 0;
}
