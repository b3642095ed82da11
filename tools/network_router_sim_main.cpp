// qvx-netrouter-sim: a router on the network for the device server's demo. It listens on a TCP
// port (one connection at a time, login lines included) and a UDP port on loopback, and prints
// every arrival in hexadecimal with the time it came.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "tools/network_router_sim.h"

namespace {

std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int tcp_port = 0, udp_port = 0;
    std::string address = "127.0.0.1";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tcp" && i + 1 < argc) tcp_port = std::atoi(argv[++i]);
        else if (a == "--udp" && i + 1 < argc) udp_port = std::atoi(argv[++i]);
        else if (a == "--address" && i + 1 < argc) address = argv[++i];
        else {
            std::cerr << "usage: " << argv[0] << " [--tcp PORT] [--udp PORT] [--address 127.0.0.1]\n";
            return 2;
        }
    }
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    qvx::TcpRouterSim tcp(loop, address, tcp_port);
    qvx::UdpRouterSim udp(loop, address, udp_port);
    if (!tcp.Ok() || !udp.Ok()) {
        std::cerr << "qvx-netrouter-sim: cannot listen on " << address << "\n";
        return 1;
    }
    std::cout << "router listening: TCP " << address << ":" << tcp.Port() << ", UDP " << address << ":" << udp.Port()
              << std::endl;
    size_t tcp_seen = 0, udp_seen = 0;
    for (;;) {
        loop.RunOnce(50);
        for (; tcp_seen < tcp.Arrivals().size(); ++tcp_seen) {
            const auto& a = tcp.Arrivals()[tcp_seen];
            std::cout << a.at_ms << " TCP#" << a.connection << ": " << Hex(a.bytes) << std::endl;
        }
        for (; udp_seen < udp.Datagrams().size(); ++udp_seen) {
            const auto& a = udp.Datagrams()[udp_seen];
            std::cout << a.at_ms << " UDP: " << Hex(a.bytes) << std::endl;
        }
    }
}
