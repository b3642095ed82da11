// Loopback addresses of a test program's own for simulated units. A converter takes its commands
// on port 4750 and serves its display on 4751 whatever the station's settings say, and a
// processing amplifier sits on its own address too, so a simulated unit cannot move to another
// port: it moves to another address instead. Each test program draws its addresses from
// 127.64.0.0/10 by its process id and a count, so programs running side by side (here or in
// another working copy) do not meet, and an address whose ports another program holds is passed
// over. 127.0.0.1 (where a running station may sit) and the first addresses after it (where the
// demo's simulators run) are never drawn.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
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

// A TCP address of this program's own that takes no connection and answers nothing: a listener
// whose queue one connection, never accepted, fills, so the system drops every later attempt (as
// for a unit switched off behind a gateway). accept() on `listener` makes room for the next one.
struct SilentListener {
    std::string address;   // "" when no address could be had
    std::string port;
    int listener = -1;
    int filler = -1;
    SilentListener() {
        sockaddr_in at{};
        address = ServeOnOwnAddress([&](const std::string& a) {
            listener = ::socket(AF_INET, SOCK_STREAM, 0);
            at = sockaddr_in{};
            at.sin_family = AF_INET;
            ::inet_pton(AF_INET, a.c_str(), &at.sin_addr);
            socklen_t len = sizeof at;
            if (listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                ::listen(listener, 0) == 0 && ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len) == 0)
                return true;
            if (listener >= 0) ::close(listener);
            listener = -1;
            return false;
        });
        if (address.empty()) return;
        port = std::to_string(ntohs(at.sin_port));
        filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (filler < 0 || ::connect(filler, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) address.clear();
    }
    ~SilentListener() {
        if (filler >= 0) ::close(filler);
        if (listener >= 0) ::close(listener);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
};

}  // namespace qvx_test
