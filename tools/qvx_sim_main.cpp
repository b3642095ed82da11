// qvx-sim: serves the video-server channels of a station home on loopback, so that the station
// can be run and tried without video servers. Reads the channel sections "SV 0".."SV 96" of the
// home's QVX.INI and serves every channel whose SV_IP_Address is the simulator's address
// (--address, 127.0.0.1 unless told; localhost counts as 127.0.0.1) on its SV_Port of that
// address, with its SV_Channel as the codec number. Several simulators, each on an address of its
// own, serve several stations side by side. Ctrl-C stops it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/ini_file.h"
#include "platform/signal_watcher.h"
#include "tools/spotbase_demo_sim.h"
#include "tools/video_server_sim.h"

namespace {

const char* kUsage =
    "usage: qvx-sim [--home DIR] [--address A] [--channels LIST] [--port N] [--pal]\n"
    "               [--operations MS] [--operation-status N] [--freeze LIST]\n"
    "               [--spotbase-demo N] [--help]\n"
    "Serves the video-server channels of a station home on loopback.\n"
    "  --home DIR       station home holding QVX.INI (default: the current folder)\n"
    "  --address A      serve the channels whose SV_IP_Address is A, on A (a loopback\n"
    "                   address, default 127.0.0.1)\n"
    "  --channels LIST  serve only these channels, e.g. 1-8,12 (default: every channel\n"
    "                   configured on the address)\n"
    "  --port N         serve every channel on UDP port N instead of its SV_Port\n"
    "  --pal            25 frames per second (default 30)\n"
    "  --operations MS  creations, renames and deletions answer with a reference and finish\n"
    "                   after MS milliseconds (default: they finish at once, a rename\n"
    "                   still answering with its reference)\n"
    "  --operation-status N  the status finished operations report: 1 done (default), 2..11\n"
    "                   the server's errors, 0 never finished\n"
    "  --freeze LIST    these channels' time codes stand still while they play or record,\n"
    "                   as a server's counter that has stopped (e.g. 7,10)\n"
    "  --spotbase-demo N  also serve a 100,000-clip domain on port N and a long-ID domain on N+1\n"
    "                   (on the address); the served channels of the domain of the channel on\n"
    "                   port N hold its clips; a channel set on port N+1 is a server of the\n"
    "                   long-ID domain: it records, creates and renames IDs (by reference, as\n"
    "                   with --operations 200 unless told otherwise)\n"
    "  --help           show this text\n";

// A whole number at the start of the text (after blanks), or the fallback.
long LeadingNumber(const std::string& text, long fallback) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    return end == p ? fallback : v;
}

bool ParseChannelList(const std::string& text, std::set<int>& out) {
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t comma = text.find(',', pos);
        const std::string part = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        const size_t dash = part.find('-');
        char* end = nullptr;
        const long a = std::strtol(part.c_str(), &end, 10);
        if (end == part.c_str()) return false;
        long b = a;
        if (dash != std::string::npos) {
            const std::string tail = part.substr(dash + 1);
            b = std::strtol(tail.c_str(), &end, 10);
            if (end == tail.c_str()) return false;
        }
        if (a < 0 || b > 96 || a > b) return false;
        for (long c = a; c <= b; ++c) out.insert(static_cast<int>(c));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return !out.empty();
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

// The address a setting names, as the simulator compares it ("localhost" is 127.0.0.1).
std::string Normal(const std::string& address) {
    const std::string a = Trimmed(address);
    return a == "localhost" ? "127.0.0.1" : a;
}

bool LoopbackAddress(const std::string& a) {
    int parts[4];
    char tail = 0;
    if (std::sscanf(a.c_str(), "%d.%d.%d.%d%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) return false;
    for (int p : parts)
        if (p < 0 || p > 255) return false;
    return parts[0] == 127;
}

}  // namespace

int main(int argc, char** argv) {
    std::string home = ".";
    std::string address = "127.0.0.1";
    std::set<int> only;
    std::set<int> frozen;
    int port_override = 0;
    int demo_port = 0;
    bool operations_told = false;
    qvx::SimOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--home" && value(v)) {
            home = v;
        } else if (a == "--address" && value(v)) {
            address = Normal(v);
            if (!LoopbackAddress(address)) {
                std::cerr << "qvx-sim: \"" << v << "\" is not a loopback address (127.x.x.x)\n";
                return 2;
            }
        } else if (a == "--channels" && value(v)) {
            if (!ParseChannelList(v, only)) {
                std::cerr << "qvx-sim: bad channel list \"" << v << "\"\n" << kUsage;
                return 2;
            }
        } else if (a == "--freeze" && value(v)) {
            if (!ParseChannelList(v, frozen)) {
                std::cerr << "qvx-sim: bad channel list \"" << v << "\"\n" << kUsage;
                return 2;
            }
        } else if (a == "--port" && value(v)) {
            port_override = static_cast<int>(LeadingNumber(v, 0));
            if (port_override < 1 || port_override > 65535) {
                std::cerr << "qvx-sim: bad port \"" << v << "\"\n";
                return 2;
            }
        } else if (a == "--spotbase-demo" && value(v)) {
            demo_port = static_cast<int>(LeadingNumber(v, 0));
        } else if (a == "--operations" && value(v)) {
            operations_told = true;
            options.operation_references = true;
            options.operation_ms = static_cast<int>(LeadingNumber(v, 200));
            if (options.operation_ms < 0 || options.operation_ms > 600000) {
                std::cerr << "qvx-sim: bad operation time \"" << v << "\"\n";
                return 2;
            }
        } else if (a == "--operation-status" && value(v)) {
            options.operation_outcome = static_cast<int>(LeadingNumber(v, 1));
            if (options.operation_outcome < 0 || options.operation_outcome > 11) {
                std::cerr << "qvx-sim: bad operation status \"" << v << "\"\n";
                return 2;
            }
        } else if (a == "--pal") {
            options.pal = true;
        } else {
            std::cerr << "qvx-sim: unknown option \"" << a << "\"\n" << kUsage;
            return 2;
        }
    }

    platform::IniFile ini;
    const std::string ini_path = (std::filesystem::path(home) / "QVX.INI").string();
    if (!std::filesystem::exists(ini_path)) {
        std::cerr << "qvx-sim: no QVX.INI in " << home << "\n";
        return 1;
    }
    if (const auto st = ini.Load(ini_path); !st) {
        std::cerr << "qvx-sim: " << st.message << "\n";
        return 1;
    }

    platform::RealClock clock;
    platform::EventLoop loop(clock);
    int served = 0;
    // The domain of the channel the station reaches on the demo's port: the demo's large domain.
    int demo_domain = 0;
    bool demo_filled = false;
    // The domain of a channel set on the demo's second port: the long-ID demo domain, served
    // by the video server itself so that its IDs can be created, recorded and renamed.
    int demo_long_domain = 0;
    bool demo_long_filled = false;
    for (int ch = 0; ch <= 96 && demo_port > 0; ++ch) {
        const std::string section = "SV " + std::to_string(ch);
        if (Normal(ini.Get(section, "SV_IP_Address", "")) != address || (!only.empty() && only.count(ch) == 0)) continue;
        const long port = LeadingNumber(ini.Get(section, "SV_Port", "331"), 331);
        const int domain = static_cast<int>(LeadingNumber(ini.Get(section, "SV_Domain", "1"), 1));
        if (port == demo_port) demo_domain = domain;
        if (port == demo_port + 1 && !port_override && domain >= 1 && domain <= 8) demo_long_domain = domain;
    }
    // The long-ID demo server answers creations and renames with a reference, as such a server
    // does.
    if (demo_long_domain > 0 && !operations_told) options.operation_references = true;
    qvx::VideoServerSim sim(loop, options);
    for (int ch = 0; ch <= 96; ++ch) {
        if (!only.empty() && only.count(ch) == 0) continue;
        const std::string section = "SV " + std::to_string(ch);
        if (Normal(ini.Get(section, "SV_IP_Address", "")) != address) continue;
        const int port = port_override
                             ? port_override
                             : static_cast<int>(LeadingNumber(ini.Get(section, "SV_Port", "331"), 331));
        // The demo's large domain answers on its own port: a channel set there is its.
        if (demo_port > 0 && !port_override && port == demo_port) continue;
        const bool demo_long = demo_port > 0 && !port_override && port == demo_port + 1;
        if (demo_long && demo_long_domain == 0) continue;
        const int codec = static_cast<int>(
            LeadingNumber(ini.Get(section, "SV_Channel", std::to_string((ch + 3) % 4 + 1)), 1));
        const int domain = static_cast<int>(LeadingNumber(ini.Get(section, "SV_Domain", "1"), 1));
        // A channel of the demo's large domain (the domain of the channel on the demo's port)
        // works on the demo's clips: a clip dropped from the SpotBase view loads and plays.
        if (demo_port > 0 && domain >= 1 && domain <= 8 && domain == demo_domain && !demo_filled) {
            qvx::AddDemoClipsToServer(sim.options().Catalogue(domain), qvx::kDemoClipCount, clock.LocalNow());
            demo_filled = true;
        }
        if (demo_long && domain == demo_long_domain && !demo_long_filled) {
            qvx::AddDemoLongIdClipsToServer(sim.options().Catalogue(domain), qvx::kDemoLongIdClipCount,
                                            clock.LocalNow());
            demo_long_filled = true;
        }
        const auto st = sim.AddChannel({ch, address, port, codec, domain >= 1 && domain <= 8 ? domain : 1});
        if (!st) {
            std::cerr << "qvx-sim: channel " << ch << " on " << address << ":" << port << ": "
                      << st.Description() << "\n";
            continue;
        }
        if (frozen.count(ch)) sim.Channel(ch)->FreezeTimecode(true);
        // The QC channel checks the recordings of every channel, whatever its domain: its server
        // plays from the storage they all record to.
        if (ch == 0) sim.Channel(ch)->ShareEveryDomainsStorage();
        std::cout << "qvx-sim: channel " << ch << " on " << address << ":" << sim.Port(ch) << " codec "
                  << codec << (frozen.count(ch) ? ", time code frozen" : "") << "\n";
        ++served;
    }
    std::string demo_errors;
    const qvx::SpotBaseDemo demo =
        qvx::ServeSpotBaseDemo(loop, address, demo_port, &demo_errors, /*long_ids=*/demo_long_domain == 0);
    std::cerr << demo_errors;
    if (served == 0 && !demo.large) {
        std::cerr << "qvx-sim: no channel of " << ini_path << " is configured on " << address << "\n";
        return 1;
    }
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&](int) { loop.Quit(); });
    std::cout << "qvx-sim: serving " << served << " channel(s); Ctrl-C stops\n" << std::flush;
    loop.Run();
    return 0;
}
