/*
 * Turns command-line options and QVX.INI into running unit simulators. RunUnitSimProgram reads the
 * options, loads the settings, lets UnitsOnAddress pick the units of one address and hands them to
 * StartUnitSims, which calls the program's start function for each. The two UnitSimProgram values
 * hold what differs between the device kinds, so the rest is common code. A unit that cannot be
 * served costs a message on the error output, and the program gives up only when none can be
 * started. The simulators live in the start result, which must outlast the loop's run.
 */
#include "tools/unit_sim_program.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/clock.h"
#include "platform/net_address.h"
#include "platform/signal_watcher.h"
#include "tools/converter_sim.h"
#include "tools/procamp_sim.h"

namespace qvx {

namespace {

// Strips blanks and tabs at both ends; a text of nothing else becomes empty in the first loop, so
// the second has nothing to pass over.
std::string TrimmedSetting(std::string s) {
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

// Reads exactly 8 hexadecimal digits of either case, two to a byte: "5057201C" gives 0x50, 0x57,
// 0x20, 0x1C. After a false return, out may already hold some new bytes, so callers must not use
// it.
bool ParseDcn(const std::string& text, std::array<uint8_t, 4>& out) {
    if (text.size() != 8) return false;
    for (size_t i = 0; i < 4; ++i) {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

// An address text as the station's settings may hold it, or nothing.
std::optional<std::string> AddressOf(const std::string& text) {
    const auto a = platform::MakeIpv4Address(TrimmedSetting(text), 0, false);
    if (!a) return std::nullopt;
    return platform::AddressText(*a);
}

std::string Usage(const std::string& name) {
    return "usage: " + name +
           " [--home DIR] [--address A] [--help]\n"
           "  --home DIR    station home holding QVX.INI (default: the current folder)\n"
           "  --address A   serve the units whose IP address is A, bound on A (default: 127.0.0.1)\n";
}

}  // namespace

UnitSimProgram ProcAmpSimProgram() {
    UnitSimProgram program;
    program.name = "qvx-procamp-sim";
    program.section = "PROC";
    program.default_dcn = "5057201C";
    program.start = [](platform::EventLoop& loop, const std::string& address, const std::array<uint8_t, 4>& dcn,
                       const std::string& label, int port) {
        UnitSimServing serving;
        // The port comes from atoi, so a setting that is not a number arrives as 0 and is refused
        // here, before a simulator is made.
        if (port < 1 || port > 65535) {
            serving.error = "PROC_Port is not a port number";
            return serving;
        }
        auto sim = std::make_shared<ProcAmpSim>(loop, dcn);
        if (!label.empty()) sim->SetTitle("TBX-510 " + label);
        if (const auto st = sim->Listen(address, port); !st) {
            serving.error = st.Description();
            return serving;
        }
        // The text is taken from sim before the next line moves it away. The shared_ptr<void>
        // still destroys it as a ProcAmpSim.
        serving.where = std::to_string(sim->Port());
        serving.unit = std::move(sim);
        return serving;
    };
    return program;
}

UnitSimProgram ConverterSimProgram() {
    UnitSimProgram program;
    program.name = "qvx-converter-sim";
    program.section = "KV2";
    program.default_dcn = "4B562002";
    // The port parameter has no name because the converter's ports are fixed constants; the unit's
    // port setting has no effect here.
    program.start = [](platform::EventLoop& loop, const std::string& address, const std::array<uint8_t, 4>& dcn,
                       const std::string& label, int) {
        auto sim = std::make_shared<ConverterSim>(loop, dcn);
        if (!label.empty()) sim->SetTitle("KV-2 " + label);
        UnitSimServing serving;
        if (const auto st = sim->Listen(address); !st) {
            serving.error = st.Description();
            return serving;
        }
        serving.where = std::to_string(ConverterSim::kCommandPort) + ", display on " +
                        std::to_string(ConverterSim::kDisplayPort);
        serving.unit = std::move(sim);
        return serving;
    };
    return program;
}

std::optional<UnitSimOptions> ReadUnitSimOptions(const std::vector<std::string>& args, std::string& error) {
    UnitSimOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if ((a == "--home" || a == "--address") && i + 1 < args.size()) {
            (a == "--home" ? o.home : o.address) = args[++i];
        } else if (a == "--home" || a == "--address") {
            error = a + " needs a value";
            return std::nullopt;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    // The address is checked even after --help, and it is stored in its normal form, which later
    // serves for binding and for messages.
    const std::optional<std::string> address = AddressOf(o.address);
    if (!address) {
        error = "--address \"" + o.address + "\" is not an IPv4 address";
        return std::nullopt;
    }
    o.address = *address;
    return o;
}

std::vector<UnitSimUnit> UnitsOnAddress(const platform::IniFile& ini, const UnitSimProgram& program,
                                        const std::string& address, std::vector<std::string>& problems) {
    std::vector<UnitSimUnit> units;
    const std::optional<std::string> wanted = AddressOf(address);
    if (!wanted) return units;
    // Section and key are built from the same word: for "PROC" and n = 3 the address is read from
    // key "PROC_IP_Address" in section "PROC 3".
    const std::string key = program.section + "_";
    for (int n = 1; n <= 16; ++n) {
        const std::string section = program.section + " " + std::to_string(n);
        const std::optional<std::string> at = AddressOf(ini.Get(section, key + "IP_Address", ""));
        // Units of other addresses are left out before their DCN is read, so problems names only
        // units this program was asked to serve.
        if (!at || *at != *wanted) continue;
        UnitSimUnit u;
        u.number = n;
        const std::string dcn = TrimmedSetting(ini.Get(section, key + "DCN_Number", program.default_dcn));
        if (!ParseDcn(dcn, u.dcn)) {
            problems.push_back("unit " + std::to_string(n) + ": " + key + "DCN_Number \"" + dcn +
                               "\" is not 8 hexadecimal digits");
            continue;
        }
        // Text without a leading number becomes port 0 here; judging the port is left to the
        // program's start function.
        u.port = std::atoi(TrimmedSetting(ini.Get(section, key + "Port", "4750")).c_str());
        u.label = TrimmedSetting(ini.Get(section, key + "Label", ""));
        units.push_back(std::move(u));
    }
    return units;
}

UnitSimStarted StartUnitSims(platform::EventLoop& loop, const UnitSimProgram& program, const std::string& address,
                             const std::vector<UnitSimUnit>& units) {
    UnitSimStarted started;
    for (const UnitSimUnit& u : units) {
        // A unit that fails does not stop the ones after it. Success is judged by serving.unit
        // alone, so a start function must leave it null when it fails.
        UnitSimServing serving = program.start(loop, address, u.dcn, u.label, u.port);
        const std::string unit = "unit " + std::to_string(u.number) + " on " + address;
        if (!serving.unit) {
            started.errors.push_back(unit + ": " + serving.error);
            continue;
        }
        started.out.push_back(unit + ":" + serving.where);
        started.units.push_back(std::move(serving.unit));
    }
    return started;
}

// Exit code 2 means wrong options, 1 that the settings could not be read or no unit is served, and
// 0 that help was printed or the loop was stopped.
int RunUnitSimProgram(int argc, char** argv, const UnitSimProgram& program) {
    const std::string& name = program.name;
    std::string error;
    // The program name is skipped only when there is one, so an argc of 0 gives an empty list and
    // not a range that starts past its end.
    const std::optional<UnitSimOptions> options =
        ReadUnitSimOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), error);
    if (!options) {
        std::cerr << name << ": " << error << "\n" << Usage(name);
        return 2;
    }
    if (options->help) {
        std::cout << Usage(name);
        return 0;
    }
    platform::IniFile ini;
    const std::string ini_path = (std::filesystem::path(options->home) / "QVX.INI").string();
    if (!std::filesystem::exists(ini_path)) {
        std::cerr << name << ": no QVX.INI in " << options->home << "\n";
        return 1;
    }
    if (const auto st = ini.Load(ini_path); !st) {
        std::cerr << name << ": " << st.message << "\n";
        return 1;
    }

    platform::RealClock clock;
    // Declaration order matters: locals are destroyed in reverse, so the signal watcher and the
    // simulators go before the loop they were given, and the loop before its clock.
    platform::EventLoop loop(clock);
    std::vector<std::string> problems;
    const std::vector<UnitSimUnit> units = UnitsOnAddress(ini, program, options->address, problems);
    for (const std::string& p : problems) std::cerr << name << ": " << p << "\n";
    const UnitSimStarted started = StartUnitSims(loop, program, options->address, units);
    for (const std::string& e : started.errors) std::cerr << name << ": " << e << "\n";
    for (const std::string& o : started.out) std::cout << name << ": " << o << "\n";
    // One served unit is enough to go on; the others have had their messages above.
    if (started.units.empty()) {
        std::cerr << name << ": no unit of " << ini_path << " is served on " << options->address << "\n";
        return 1;
    }
    // A signal ends loop.Run(), so the function returns normally and the simulators are destroyed
    // on the way out.
    platform::SignalWatcher signals(loop, {SIGINT, SIGTERM}, [&](int) { loop.Quit(); });
    // The flush puts the line out before the loop blocks, also when the output is a pipe that
    // would otherwise hold it back.
    std::cout << name << ": serving " << started.units.size() << " unit(s) on " << options->address
              << "; Ctrl-C stops\n"
              << std::flush;
    loop.Run();
    return 0;
}

}  // namespace qvx
