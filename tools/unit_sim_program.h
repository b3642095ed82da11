// The program around a device unit simulator (converters, processing amplifiers): reads the units
// of a station home's QVX.INI and serves every unit configured on one address, bound on that
// address, until Ctrl-C:
//   qvx-procamp-sim | qvx-converter-sim [--home DIR] [--address A]
// A is 127.0.0.1 unless --address names another. The station binds port 4750 on its own card
// address, so units on the same computer sit on loopback addresses of their own (127.0.0.2,
// 127.0.0.3 ...), one simulator program per address: a converter serves ports 4750 and 4751
// (one converter an address), a processing amplifier its PROC_Port (one unit an address and port).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/ini_file.h"

namespace qvx {

// What starting one unit's simulator came to.
struct UnitSimServing {
    std::shared_ptr<void> unit;   // keeps the simulator alive; null when it could not serve
    std::string error;            // why it could not
    std::string where;            // the ports it serves ("4750", "4750, display on 4751")
};

struct UnitSimProgram {
    std::string name;          // the program's name, leading its messages: "qvx-converter-sim"
    std::string section;       // the units' sections "<section> 1" .. "<section> 16" and keys "<section>_Port"...
    std::string default_dcn;   // the DCN address of a unit whose section names none
    // Starts a unit's simulator answering to dcn on address (port: the unit's port setting),
    // titled with the unit's label (empty: the simulator's own title).
    std::function<UnitSimServing(platform::EventLoop& loop, const std::string& address, const std::array<uint8_t, 4>& dcn,
                                 const std::string& label, int port)>
        start;
};

// The two programs: the processing amplifiers (on their PROC_Port) and the converters (on 4750
// and 4751 whatever KV2_Port holds).
UnitSimProgram ProcAmpSimProgram();
UnitSimProgram ConverterSimProgram();

struct UnitSimOptions {
    std::string home = ".";
    std::string address = "127.0.0.1";
    bool help = false;
};
// The program's options (argv[1..]); nothing, with error set, when they are wrong.
std::optional<UnitSimOptions> ReadUnitSimOptions(const std::vector<std::string>& args, std::string& error);

// One unit of the home to serve.
struct UnitSimUnit {
    int number = 0;                 // 1..16
    std::array<uint8_t, 4> dcn{};
    std::string label;
    int port = 0;                   // its port setting (4750 when it names none)
};
// The units of the settings whose IP address is address ("localhost" stands for 127.0.0.1), and
// a line in problems for each of them that cannot be served.
std::vector<UnitSimUnit> UnitsOnAddress(const platform::IniFile& ini, const UnitSimProgram& program,
                                        const std::string& address, std::vector<std::string>& problems);

// Starts the units on address: the simulators that serve (kept alive by the result), and a line
// for each unit, on out when it serves, on errors when it cannot.
struct UnitSimStarted {
    std::vector<std::shared_ptr<void>> units;
    std::vector<std::string> out;
    std::vector<std::string> errors;
};
UnitSimStarted StartUnitSims(platform::EventLoop& loop, const UnitSimProgram& program, const std::string& address,
                             const std::vector<UnitSimUnit>& units);

// The program's main: the options, the units, the loop. Returns the exit code.
int RunUnitSimProgram(int argc, char** argv, const UnitSimProgram& program);

}  // namespace qvx
