// qvx-umd-sim and qvx-alarm-sim: a UMD display (TCP) or the network alarm box (UDP) on a loopback
// address for the demo. Each prints what arrives with the time it came; the UMD display also
// prints what its lines and tallies show after each message.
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

int Usage(const char* prog) {
    std::cerr << "usage: " << prog << " [--address 127.0.0.1] [--port N]\n";
    return 2;
}

bool IsAlarm(const char* argv0) {
    const char* slash = std::strrchr(argv0, '/');
    return std::strstr(slash ? slash + 1 : argv0, "alarm") != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const bool alarm = IsAlarm(argv[0]);
    std::string address = "127.0.0.1";
    int port = alarm ? 1395 : 9801;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--address" && i + 1 < argc) address = argv[++i];
        else if (a == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
        else return Usage(argv[0]);
    }
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&loop](int) { loop.Quit(); });
    if (alarm) {
        qvx::AlarmBoxSim box(loop, address, port);
        if (!box.Ok()) {
            std::cerr << "qvx-alarm-sim: cannot listen on " << address << ":" << port << "\n";
            return 1;
        }
        box.OnDatagram = [&loop](const qvx::AlarmBoxSim::Datagram& d) {
            std::cout << loop.NowMs() << " " << d.text << std::endl;
        };
        std::cout << "alarm box listening: UDP " << address << ":" << box.Port() << std::endl;
        loop.Run();
        return 0;
    }
    qvx::UmdDisplaySim umd(loop, address, port);
    if (!umd.Ok()) {
        std::cerr << "qvx-umd-sim: cannot listen on " << address << ":" << port << "\n";
        return 1;
    }
    umd.OnMessage = [&loop](const qvx::UmdDisplaySim::Message& m) {
        std::cout << loop.NowMs() << " [" << m.connection << "] " << m.bytes << std::endl;
    };
    std::cout << "UMD display listening: TCP " << address << ":" << umd.Port() << std::endl;
    loop.Run();
    return 0;
}
