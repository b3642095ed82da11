// qvx-deck-sim and qvx-router-sim: tape decks or routers on pseudo-terminals for the device
// server's demo. Each line's device path is printed (and, with --link PREFIX, linked as PREFIX1,
// PREFIX2, ... so that Brindle.INI can name fixed paths; a restarted simulator takes its links
// again); what each deck is told is printed as it happens, and each router prints every message
// it reads (the take, in the station's numbers) and every answer it gives. Decks answer a time
// request with LTC unless --time names VITC, corrected LTC or automatic. A router speaks the
// protocol --protocol names (its position in the device server's list; a comma list sets the
// routers in turn, the last for the rest), or tells the protocol from each message by itself
// (auto, the default). Runs until SIGINT or SIGTERM. A link it cannot make (its folder missing,
// say) is told on stderr and ends the program, since whoever asked for it waits on that path.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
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

void PrintUsage(std::ostream& out, const std::string& prog, bool routers) {
    out << "usage: " << prog << " [--count N] [--link PREFIX] [--delay MS]"
        << (routers ? " [--protocol auto|1..21[,...]]" : " [--time ltc|vitc|corrected-ltc|auto]") << " [--help]\n"
        << "  --count N      " << (routers ? "routers" : "tape decks") << " 1..32 (default 1)\n"
        << "  --link PREFIX  link line n as PREFIXn (the folder of PREFIX must exist)\n"
        << "  --delay MS     answer after MS milliseconds (default 2)\n";
    if (routers)
        out << "  --protocol P   the routers' protocol by its position in brindle's list, a comma list\n"
               "                 for the routers in turn (default: told from each message)\n";
    else
        out << "  --time T       what a time request answers (default ltc)\n";
}

int Usage(const std::string& prog, bool routers) {
    PrintUsage(std::cerr, prog, routers);
    return 2;
}

// A whole number given to an option (nothing else in the text), or nothing.
std::optional<int> WholeNumber(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < -1000000 || v > 1000000) return std::nullopt;
    return static_cast<int>(v);
}

// The folder the links of a prefix go into: the prefix's own folder, the current one for a bare
// name.
std::filesystem::path LinkFolder(const std::string& prefix) {
    const std::filesystem::path folder = std::filesystem::path(prefix).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string prog = std::filesystem::path(argv[0]).filename().string();
    const bool routers = prog.find("router") != std::string::npos;
    int count = 1;
    int delay = 2;
    std::string link;
    qvx::TapeDeckSim::TimeSource time_source = qvx::TapeDeckSim::TimeSource::Ltc;
    std::vector<qvx::RouterWire> protocols;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            PrintUsage(std::cout, prog, routers);
            return 0;
        } else if (a == "--protocol" && i + 1 < argc) {
            std::string list = argv[++i];
            for (size_t at = 0; at <= list.size();) {
                const size_t comma = std::min(list.find(',', at), list.size());
                const auto p = qvx::ParseRouterWire(list.substr(at, comma - at));
                if (!p) return Usage(prog, routers);
                protocols.push_back(*p);
                at = comma + 1;
            }
        } else if (a == "--count" && i + 1 < argc) {
            const auto n = WholeNumber(argv[++i]);
            if (!n || *n < 1 || *n > 32) return Usage(prog, routers);
            count = *n;
        } else if (a == "--link" && i + 1 < argc) {
            link = argv[++i];
            if (link.empty()) return Usage(prog, routers);
        } else if (a == "--delay" && i + 1 < argc) {
            const auto ms = WholeNumber(argv[++i]);
            if (!ms || *ms < 0 || *ms > 60000) return Usage(prog, routers);
            delay = *ms;
        } else if (a == "--time" && i + 1 < argc && !routers) {
            const auto named = qvx::TapeDeckSim::TimeSourceNamed(argv[++i]);
            if (!named) return Usage(prog, routers);
            time_source = *named;
        } else {
            return Usage(prog, routers);
        }
    }
    if (!link.empty()) {
        std::error_code ec;
        const std::filesystem::path folder = LinkFolder(link);
        if (!std::filesystem::is_directory(folder, ec)) {
            std::cerr << prog << ": no folder " << folder.string() << " for the links " << link << "1.. (--link)\n";
            return 2;
        }
    }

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
            errno = 0;
            if (!line.LinkAs(l)) {
                std::cout << std::endl;
                std::cerr << prog << ": cannot link " << path << " as " << l << ": "
                          << (errno ? std::strerror(errno) : "no line") << "\n";
                return 1;   // the lines made so far remove their links as they close
            }
            std::cout << " (linked as " << l << ")";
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
