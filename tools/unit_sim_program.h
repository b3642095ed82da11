// The program around a device unit simulator (converters, processing amplifiers): reads the units
// of a station home's QVX.INI and serves every unit configured on loopback until Ctrl-C.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/event_loop.h"

namespace qvx {

// What starting one unit's simulator came to.
struct UnitSimServing {
    std::shared_ptr<void> unit;   // keeps the simulator alive; null when it could not serve
    std::string error;            // why it could not
    std::string where;            // what it serves on past "127.0.0.1:" ("4751", "4751, display on 4752")
};

struct UnitSimProgram {
    std::string name;          // the program's name, leading its messages: "qvx-converter-sim"
    std::string section;       // the units' sections "<section> 1" .. "<section> 16" and keys "<section>_Port"...
    std::string default_dcn;   // the DCN address of a unit whose section names none
    // Starts a unit's simulator answering to dcn on 127.0.0.1:port, titled with the unit's label
    // (empty: the simulator's own title).
    std::function<UnitSimServing(platform::EventLoop& loop, const std::array<uint8_t, 4>& dcn, const std::string& label,
                                 int port)>
        start;
};

// The program's main: the options (--home DIR, --help), the units, the loop. Returns the exit code.
int RunUnitSimProgram(int argc, char** argv, const UnitSimProgram& program);

}  // namespace qvx
