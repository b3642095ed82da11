// Loopback addresses of a test program's own for simulated units. A converter takes its commands
// on port 4750 and serves its display on 4751 whatever the station's settings say, and a
// processing amplifier sits on its own address too, so a simulated unit cannot move to another
// port: it moves to another address instead. Each test program draws its addresses from
// 127.64.0.0/10 by its process id and a count, so programs running side by side (here or in
// another working copy) do not meet, and an address whose ports another program holds is passed
// over. 127.0.0.1 (where a running station may sit) and the first addresses after it (where the
// demo's simulators run) are never drawn.
#pragma once

#include <unistd.h>

#include <string>

namespace qvx_test {

// The next address of this program's own.
inline std::string NextUnitAddress() {
    static unsigned count = 0;
    const unsigned key = static_cast<unsigned>(::getpid()) % 16384u;
    const unsigned n = 2 + count++ % 250u;
    return "127." + std::to_string(64 + key / 256) + "." + std::to_string(key % 256) + "." + std::to_string(n);
}

// Calls serve(address) with addresses of this program's own until it returns true; returns the
// address that served, or "" when none did after 32 tries.
template <class Serve>
std::string ServeOnOwnAddress(Serve&& serve) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        const std::string address = NextUnitAddress();
        if (serve(address)) return address;
    }
    return "";
}

}  // namespace qvx_test
