// qvx-converter-sim: serves the converters of a station home on loopback, so that the station's
// converter panel can be tried without the units. Reads the sections "KV2 1" .. "KV2 16" of the
// home's QVX.INI and serves every unit whose KV2_IP_Address is 127.0.0.1 (or localhost): commands
// on its KV2_Port, the display stream on the port above, answering to its KV2_DCN_Number. The
// station binds local port 4750 on its network card, so units on the same computer need other
// ports. Ctrl-C stops it.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/ini_file.h"
#include "platform/signal_watcher.h"
#include "tools/converter_sim.h"

namespace {

const char* kUsage =
    "usage: qvx-converter-sim [--home DIR] [--help]\n"
    "  --home DIR   station home holding QVX.INI (default: the current folder)\n";

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool ParseDcn(const std::string& text, std::array<uint8_t, 4>& out) {
    if (text.size() != 8) return false;
    for (size_t i = 0; i < 4; ++i) {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string home = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else {
            std::cerr << "qvx-converter-sim: unknown option \"" << a << "\"\n" << kUsage;
            return 2;
        }
    }
    platform::IniFile ini;
    const std::string ini_path = (std::filesystem::path(home) / "QVX.INI").string();
    if (!std::filesystem::exists(ini_path)) {
        std::cerr << "qvx-converter-sim: no QVX.INI in " << home << "\n";
        return 1;
    }
    if (const auto st = ini.Load(ini_path); !st) {
        std::cerr << "qvx-converter-sim: " << st.message << "\n";
        return 1;
    }

    platform::RealClock clock;
    platform::EventLoop loop(clock);
    std::vector<std::unique_ptr<qvx::ConverterSim>> units;
    for (int n = 1; n <= 16; ++n) {
        const std::string section = "KV2 " + std::to_string(n);
        const std::string address = Trimmed(ini.Get(section, "KV2_IP_Address", ""));
        if (address != "127.0.0.1" && address != "localhost") continue;
        const std::string port_text = Trimmed(ini.Get(section, "KV2_Port", "4750"));
        const int port = std::atoi(port_text.c_str());
        std::array<uint8_t, 4> dcn{};
        if (!ParseDcn(Trimmed(ini.Get(section, "KV2_DCN_Number", "4B562002")), dcn)) {
            std::cerr << "qvx-converter-sim: unit " << n << ": KV2_DCN_Number is not 8 hexadecimal digits\n";
            continue;
        }
        auto sim = std::make_unique<qvx::ConverterSim>(loop, dcn);
        const std::string label = Trimmed(ini.Get(section, "KV2_Label", ""));
        if (!label.empty()) sim->SetTitle("KV-2 " + label);
        if (const auto st = sim->Listen("127.0.0.1", port); !st) {
            std::cerr << "qvx-converter-sim: unit " << n << " on 127.0.0.1:" << port << ": " << st.Description() << "\n";
            continue;
        }
        std::cout << "qvx-converter-sim: unit " << n << " on 127.0.0.1:" << sim->Port() << ", display on " << sim->DisplayPort() << "\n";
        units.push_back(std::move(sim));
    }
    if (units.empty()) {
        std::cerr << "qvx-converter-sim: no unit of " << ini_path << " is configured on 127.0.0.1\n";
        return 1;
    }
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&](int) { loop.Quit(); });
    std::cout << "qvx-converter-sim: serving " << units.size() << " unit(s); Ctrl-C stops\n" << std::flush;
    loop.Run();
    return 0;
}
