#include "tools/unit_sim_program.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/signal_watcher.h"

namespace qvx {

namespace {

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

int RunUnitSimProgram(int argc, char** argv, const UnitSimProgram& program) {
    const std::string& name = program.name;
    const std::string usage = "usage: " + name +
                              " [--home DIR] [--help]\n"
                              "  --home DIR   station home holding QVX.INI (default: the current folder)\n";
    std::string home = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << usage;
            return 0;
        } else if (a == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else {
            std::cerr << name << ": unknown option \"" << a << "\"\n" << usage;
            return 2;
        }
    }
    platform::IniFile ini;
    const std::string ini_path = (std::filesystem::path(home) / "QVX.INI").string();
    if (!std::filesystem::exists(ini_path)) {
        std::cerr << name << ": no QVX.INI in " << home << "\n";
        return 1;
    }
    if (const auto st = ini.Load(ini_path); !st) {
        std::cerr << name << ": " << st.message << "\n";
        return 1;
    }

    platform::RealClock clock;
    platform::EventLoop loop(clock);
    std::vector<std::shared_ptr<void>> units;
    const std::string key = program.section + "_";
    for (int n = 1; n <= 16; ++n) {
        const std::string section = program.section + " " + std::to_string(n);
        const std::string address = Trimmed(ini.Get(section, key + "IP_Address", ""));
        if (address != "127.0.0.1" && address != "localhost") continue;
        const std::string port_text = Trimmed(ini.Get(section, key + "Port", "4750"));
        const int port = std::atoi(port_text.c_str());
        std::array<uint8_t, 4> dcn{};
        if (!ParseDcn(Trimmed(ini.Get(section, key + "DCN_Number", program.default_dcn)), dcn)) {
            std::cerr << name << ": unit " << n << ": " << key << "DCN_Number is not 8 hexadecimal digits\n";
            continue;
        }
        const std::string label = Trimmed(ini.Get(section, key + "Label", ""));
        UnitSimServing serving = program.start(loop, dcn, label, port);
        if (!serving.unit) {
            std::cerr << name << ": unit " << n << " on 127.0.0.1:" << port << ": " << serving.error << "\n";
            continue;
        }
        std::cout << name << ": unit " << n << " on 127.0.0.1:" << serving.where << "\n";
        units.push_back(std::move(serving.unit));
    }
    if (units.empty()) {
        std::cerr << name << ": no unit of " << ini_path << " is configured on 127.0.0.1\n";
        return 1;
    }
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&](int) { loop.Quit(); });
    std::cout << name << ": serving " << units.size() << " unit(s); Ctrl-C stops\n" << std::flush;
    loop.Run();
    return 0;
}

}  // namespace qvx
