// qvx-deck-sim and qvx-router-sim: tape decks or routers on pseudo-terminals for the device
// server's demo. Each line's device path is printed (and, with --link PREFIX, linked as PREFIX1,
// PREFIX2, ... so that Brindle.INI can name fixed paths; a restarted simulator takes its links
// again); what each deck is told is printed as it happens, and each router prints every message
// it reads (the take, in the station's numbers) and every answer it gives. Decks answer a time
// request with LTC unless --time names VITC, corrected LTC or automatic. A router speaks the
// protocol --protocol names (its position in the device server's list; a comma list sets the
// routers in turn, the last for the rest), or tells the protocol from each message by itself
// (auto, the default). Runs until SIGINT or SIGTERM.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/signal_watcher.h"
#include "tools/router_sim.h"
#include "tools/tape_deck_sim.h"

namespace {

std::string Hex(std::string_view bytes) {
    std::string s;
    char buf[4];
    for (char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
        if (!s.empty()) s += ' ';
        s += buf;
    }
    return s;
}

int Usage(const char* prog) {
    std::cerr << "usage: " << prog << " [--count N] [--link PREFIX] [--delay MS]"
              << " [--time ltc|vitc|corrected-ltc|auto (decks)] [--protocol auto|1..21[,...] (routers)]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string prog = argv[0];
    const bool routers = prog.find("router") != std::string::npos;
    int count = 1;
    int delay = 2;
    std::string link;
    qvx::TapeDeckSim::TimeSource time_source = qvx::TapeDeckSim::TimeSource::Ltc;
    std::vector<qvx::RouterWire> protocols;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--protocol" && i + 1 < argc) {
            std::string list = argv[++i];
            for (size_t at = 0; at <= list.size();) {
                const size_t comma = std::min(list.find(',', at), list.size());
                const auto p = qvx::ParseRouterWire(list.substr(at, comma - at));
                if (!p) return Usage(argv[0]);
                protocols.push_back(*p);
                at = comma + 1;
            }
        } else if (a == "--count" && i + 1 < argc) count = std::atoi(argv[++i]);
        else if (a == "--link" && i + 1 < argc) link = argv[++i];
        else if (a == "--delay" && i + 1 < argc) delay = std::atoi(argv[++i]);
        else if (a == "--time" && i + 1 < argc && !routers) {
            const auto named = qvx::TapeDeckSim::TimeSourceNamed(argv[++i]);
            if (!named) return Usage(argv[0]);
            time_source = *named;
        } else return Usage(argv[0]);
    }
    if (count < 1 || count > 32) return Usage(argv[0]);

    platform::RealClock clock;
    platform::EventLoop loop(clock);
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&loop](int) { loop.Quit(); });
    std::vector<std::unique_ptr<qvx::TapeDeckSim>> decks;
    std::vector<std::unique_ptr<qvx::RouterSim>> rtrs;
    for (int n = 1; n <= count; ++n) {
        std::string path;
        const std::string name = (routers ? "Router " : "VTR ") + std::to_string(n);
        if (routers) {
            const qvx::RouterWire protocol =
                protocols.empty() ? qvx::RouterWire::Auto
                                  : protocols[std::min(static_cast<size_t>(n - 1), protocols.size() - 1)];
            auto r = std::make_unique<qvx::RouterSim>(loop, protocol);
            if (!r->Ok()) break;
            r->SetAnswerDelayMs(delay);
            path = r->DevicePath();
            r->OnMessage() = [name](const qvx::RouterSimMessage& m, const std::string& answer) {
                std::cout << name << " received " << m.Describe() << std::endl;
                if (!answer.empty()) std::cout << name << " answers " << Hex(answer) << std::endl;
            };
            rtrs.push_back(std::move(r));
        } else {
            auto d = std::make_unique<qvx::TapeDeckSim>(loop);
            if (!d->Ok()) break;
            d->SetReplyDelayMs(delay);
            d->SetTimeSource(time_source);
            path = d->DevicePath();
            qvx::TapeDeckSim* raw = d.get();
            auto inner = d->line().OnBytes;
            d->line().OnBytes = [raw, name, inner](std::string_view bytes) {
                const auto before = raw->transport();
                inner(bytes);
                if (raw->transport() != before)
                    std::cout << name << ": " << qvx::TapeDeckSim::TransportName(raw->transport()) << " at "
                              << raw->TimecodeText() << std::endl;
            };
            decks.push_back(std::move(d));
        }
        std::cout << name << ": " << path;
        if (routers) std::cout << " (" << qvx::RouterWireName(rtrs.back()->protocol()) << ")";
        if (!link.empty()) {
            qvx::PtyLine& line = routers ? rtrs.back()->line() : decks.back()->line();
            const std::string l = link + std::to_string(n);
            if (line.LinkAs(l)) std::cout << " (linked as " << l << ")";
        }
        std::cout << std::endl;
    }
    if (static_cast<int>(decks.size() + rtrs.size()) != count) {
        std::cerr << "cannot open a pseudo-terminal\n";
        return 1;
    }
    std::cout << (routers ? "router" : "tape-deck") << " simulator running (Ctrl-C stops it)" << std::endl;
    loop.Run();
    return 0;   // each line removes its link as it closes
}
