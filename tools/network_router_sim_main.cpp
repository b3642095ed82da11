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

const char* kUsage =
    "usage: qvx-netrouter-sim [--tcp PORT] [--udp PORT] [--address A] [--protocol P]\n"
    "                         [--user NAME --password WORD] [--help]\n"
    "A router on the network: prints each take it reads and every answer it gives, with the time.\n"
    "  --tcp PORT       the TCP port, one connection at a time (default: a free port, printed)\n"
    "  --udp PORT       the UDP port (default: a free port, printed)\n"
    "  --address A      the loopback address it listens on (default 127.0.0.1)\n"
    "  --protocol P     auto, or 1..21: the protocol by its position in brindle's list\n"
    "                   (default auto: told from each message)\n"
    "  --user NAME      ask a TCP connection for this login name first ...\n"
    "  --password WORD  ... and this password\n"
    "  --help           show this text\n";

int Usage(const std::string& what) {
    std::cerr << "qvx-netrouter-sim: " << what << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int tcp_port = 0, udp_port = 0;
    std::string address = "127.0.0.1", user, password;
    qvx::RouterWire protocol = qvx::RouterWire::Auto;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--tcp" && i + 1 < argc) tcp_port = std::atoi(argv[++i]);
        else if (a == "--udp" && i + 1 < argc) udp_port = std::atoi(argv[++i]);
        else if (a == "--address" && i + 1 < argc) address = argv[++i];
        else if (a == "--user" && i + 1 < argc) user = argv[++i];
        else if (a == "--password" && i + 1 < argc) password = argv[++i];
        else if (a == "--protocol" && i + 1 < argc) {
            const auto p = qvx::ParseRouterWire(argv[++i]);
            if (!p) return Usage(std::string("bad protocol \"") + argv[i] + "\"");
            protocol = *p;
        } else return Usage("unknown option \"" + a + "\"");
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
