// qvx-umd-sim and qvx-alarm-sim: a UMD display (TCP) or the network alarm box (UDP) on a loopback
// address for the demo. The UMD display prints each message with the time it came and what its
// lines and tallies show after it; the alarm box prints its alarm messages, and of the station's
// keep-alive a line a minute (AlarmBoxLog), so that its log does not grow twice a second.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/signal_watcher.h"
#include "tools/alarm_box_sim.h"
#include "tools/umd_display_sim.h"

namespace {

const char* kUmdUsage =
    "usage: qvx-umd-sim [--address A] [--port N] [--help]\n"
    "A UMD display on TCP: prints each message with the time it came (milliseconds) and what its\n"
    "lines and tallies show after it.\n"
    "  --address A  the loopback address it listens on (default 127.0.0.1)\n"
    "  --port N     the TCP port (default 9801)\n"
    "  --help       show this text\n";

const char* kAlarmUsage =
    "usage: qvx-alarm-sim [--address A] [--port N] [--help]\n"
    "The network alarm box on UDP: answers each datagram with its alarms' state and prints every\n"
    "alarm message with the time it came (milliseconds); of the station's keep-alive (STATUS,\n"
    "twice a second) it prints the first, one line a minute, and one when it comes again after a\n"
    "silence.\n"
    "  --address A  the loopback address it listens on (default 127.0.0.1)\n"
    "  --port N     the UDP port (default 1395)\n"
    "  --help       show this text\n";

// Only the last path component decides, so a directory name cannot switch the role:
// "/opt/alarm/qvx-umd-sim" still gives the UMD display. Any program name containing "alarm" runs
// the alarm box.
bool IsAlarm(const char* argv0) {
    const char* slash = std::strrchr(argv0, '/');
    return std::strstr(slash ? slash + 1 : argv0, "alarm") != nullptr;
}

// Accepts the text only if strtol consumes it to the end, so "", "98x" and "70000" fail. `port` is
// written on success alone, which keeps the caller's default intact after a bad value. 0 passes.
bool Port(const char* text, int& port) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 65535) return false;
    port = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool alarm = IsAlarm(argv[0]);
    const char* usage = alarm ? kAlarmUsage : kUmdUsage;
    std::string address = "127.0.0.1";
    int port = alarm ? 1395 : 9801;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << usage;
            return 0;
        }
        // Both options need a following argument. When it is absent, or the port does not parse,
        // control falls to the last branch, which ends the program with status 2; a failed listen
        // below ends it with 1.
        if (a == "--address" && i + 1 < argc) {
            address = argv[++i];
        } else if (a == "--port" && i + 1 < argc && Port(argv[i + 1], port)) {
            ++i;
        } else {
            std::cerr << (alarm ? "qvx-alarm-sim" : "qvx-umd-sim") << ": unknown option or bad value \"" << a
                      << "\"\n" << usage;
            return 2;
        }
    }
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    // SIGINT and SIGTERM end loop.Run() through Quit(), so main returns normally with 0 and the
    // simulator's destructor runs. The watcher is declared after the loop it refers to, so it is
    // destroyed first.
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&loop](int) { loop.Quit(); });
    if (alarm) {
        qvx::AlarmBoxSim box(loop, address, port);
        if (!box.Ok()) {
            std::cerr << "qvx-alarm-sim: cannot listen on " << address << ":" << port << "\n";
            return 1;
        }
        // The log lives outside the callback because it must remember earlier datagrams to thin
        // out the keep-alives. An empty line from it means there is nothing to print for this
        // datagram.
        qvx::AlarmBoxLog log;
        box.OnDatagram = [&log, &box](const qvx::AlarmBoxSim::Datagram& d) {
            const std::string line = log.Line(d, box);
            if (!line.empty()) std::cout << line << std::endl;
        };
        // Prints the port the box reports rather than the one asked for, as the two may differ
        // with --port 0. std::endl flushes, so a script reading the output through a pipe sees the
        // line at once.
        std::cout << "alarm box listening: UDP " << address << ":" << box.Port() << std::endl;
        loop.Run();
        return 0;
    }
    qvx::UmdDisplaySim umd(loop, address, port);
    if (!umd.Ok()) {
        std::cerr << "qvx-umd-sim: cannot listen on " << address << ":" << port << "\n";
        return 1;
    }
    // The prefix is the loop's time in milliseconds and, in brackets, the connection the message
    // came on, which keeps several senders apart in one log.
    umd.OnMessage = [&loop](const qvx::UmdDisplaySim::Message& m) {
        std::cout << loop.NowMs() << " [" << m.connection << "] " << m.bytes << std::endl;
    };
    std::cout << "UMD display listening: TCP " << address << ":" << umd.Port() << std::endl;
    loop.Run();
    return 0;
}
