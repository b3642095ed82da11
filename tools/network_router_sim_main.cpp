// qvx-netrouter-sim: a router on the network for the device server's demo. It listens on a TCP
// port (one connection at a time, with a login when --user is given) and a UDP port on loopback,
// reads each message in the protocol --protocol names (its position in the device server's list,
// or auto: told from each message), answers as that protocol does, and prints what it read and
// answered with the time it came.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "tools/network_router_sim.h"

namespace {

int Usage(const char* prog) {
    std::cerr << "usage: " << prog
              << " [--tcp PORT] [--udp PORT] [--address 127.0.0.1] [--protocol auto|1..21]"
                 " [--user NAME --password WORD]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int tcp_port = 0, udp_port = 0;
    std::string address = "127.0.0.1", user, password;
    qvx::RouterWire protocol = qvx::RouterWire::Auto;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tcp" && i + 1 < argc) tcp_port = std::atoi(argv[++i]);
        else if (a == "--udp" && i + 1 < argc) udp_port = std::atoi(argv[++i]);
        else if (a == "--address" && i + 1 < argc) address = argv[++i];
        else if (a == "--user" && i + 1 < argc) user = argv[++i];
        else if (a == "--password" && i + 1 < argc) password = argv[++i];
        else if (a == "--protocol" && i + 1 < argc) {
            const auto p = qvx::ParseRouterWire(argv[++i]);
            if (!p) return Usage(argv[0]);
            protocol = *p;
        } else return Usage(argv[0]);
    }
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    qvx::TcpRouterSim tcp(loop, address, tcp_port, protocol);
    qvx::UdpRouterSim udp(loop, address, udp_port, protocol);
    if (!tcp.Ok() || !udp.Ok()) {
        std::cerr << "qvx-netrouter-sim: cannot listen on " << address << "\n";
        return 1;
    }
    tcp.SetLogin(user, password);
    const auto print = [&loop](const char* via) {
        return [&loop, via](const qvx::RouterSimMessage& m, const std::string& answer) {
            std::cout << loop.NowMs() << " " << via << ": " << m.Describe() << std::endl;
            if (!answer.empty()) std::cout << loop.NowMs() << " " << via << " answers " << qvx::RouterSimHex(answer) << std::endl;
        };
    };
    tcp.core().OnMessage = print("TCP");
    udp.core().OnMessage = print("UDP");
    std::cout << "router (" << qvx::RouterWireName(protocol) << ") listening: TCP " << address << ":" << tcp.Port()
              << (user.empty() ? "" : " with a login") << ", UDP " << address << ":" << udp.Port() << std::endl;
    size_t events_seen = 0;
    for (;;) {
        loop.RunOnce(50);
        for (; events_seen < tcp.Events().size(); ++events_seen)
            std::cout << loop.NowMs() << " TCP " << tcp.Events()[events_seen] << std::endl;
    }
}
