/*
 * Turns errno values into socket statuses with a number and a text for messages, and converts IPv4
 * addresses between text, socket structure and plain number. Addresses stay in network byte order
 * inside sockaddr_in and in host order inside Ipv4Address, so each crossing goes through htonl or
 * ntohl. MakeIpv4Address does the parsing for host texts, and OfHost builds on it. Nothing here
 * opens a socket or keeps state; the loopback restriction is read from the environment at each
 * check.
 */
#include "platform/net_address.h"

#include <cstdlib>
#include <string_view>

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>

namespace platform {

int SocketStatus::WinsockNumber() const {
    switch (code) {
        case SocketError::Ok: return 0;
        case SocketError::AddressNotAvailable: return 10049;
        case SocketError::AddressInUse: return 10048;
        case SocketError::InvalidAddress: return 11001;
        case SocketError::InvalidState: return 40006;
        case SocketError::NotConnected: return 10057;
        case SocketError::ConnectionRefused: return 10061;
        case SocketError::ConnectionReset: return 10054;
        case SocketError::TimedOut: return 10060;
        case SocketError::Unreachable: return 10065;
        case SocketError::WouldBlock: return 10035;
        // An errno from 1 to 999 is added to 10000, so EACCES (13 on Linux) gives 10013; any other
        // value gives plain 10000.
        case SocketError::Other: return 10000 + (sys_errno > 0 && sys_errno < 1000 ? sys_errno : 0);
    }
    // Reached only by a value outside the enumerators; with no default case, the compiler can warn
    // when a new enumerator is not handled.
    return 0;
}

std::string SocketStatus::Description() const {
    std::string text;
    switch (code) {
        case SocketError::Ok: return "No error";
        case SocketError::AddressNotAvailable: text = "Address not available on this computer"; break;
        case SocketError::AddressInUse: text = "Address in use"; break;
        case SocketError::InvalidAddress: text = "Invalid network address"; break;
        case SocketError::InvalidState: text = "Wrong connection state for this operation"; break;
        case SocketError::NotConnected: text = "Socket is not connected"; break;
        case SocketError::ConnectionRefused: text = "Connection refused"; break;
        case SocketError::ConnectionReset: text = "Connection reset by the remote side"; break;
        case SocketError::TimedOut: text = "Connection timed out"; break;
        case SocketError::Unreachable: text = "Network unreachable"; break;
        case SocketError::WouldBlock: text = "Network busy, data not sent"; break;
        case SocketError::Other: text = "Network error"; break;
    }
    // The system's own text is added only when an errno was kept; a status made by Of() holds 0
    // and shows the bare text.
    if (sys_errno != 0) text += std::string(" (") + std::strerror(sys_errno) + ")";
    return text;
}

SocketStatus SocketStatus::FromErrno(int e) {
    SocketError code = SocketError::Other;
    switch (e) {
        case 0: code = SocketError::Ok; break;
        case EADDRNOTAVAIL: code = SocketError::AddressNotAvailable; break;
        case EADDRINUSE: code = SocketError::AddressInUse; break;
        case ENOTCONN: code = SocketError::NotConnected; break;
        case ECONNREFUSED: code = SocketError::ConnectionRefused; break;
        case ECONNRESET:
        case EPIPE: code = SocketError::ConnectionReset; break;
        case ETIMEDOUT: code = SocketError::TimedOut; break;
        case ENETUNREACH:
        case EHOSTUNREACH: code = SocketError::Unreachable; break;
        case EAGAIN: code = SocketError::WouldBlock; break;
        default: break;
    }
    // The errno is kept beside the code, because several errnos share one code and Other needs it
    // for its number.
    return SocketStatus{code, e};
}

std::optional<sockaddr_in> MakeIpv4Address(const std::string& host, int port, bool allow_any) {
    // Checked before the cast to 16 bits, which would turn 65536 into port 0.
    if (port < 0 || port > 65535) return std::nullopt;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (host.empty() || host == "0.0.0.0") {
        // A caller that needs a real peer passes false, so an empty setting is refused instead of
        // becoming the wildcard.
        if (!allow_any) return std::nullopt;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        return a;
    }
    if (host == "localhost") {
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    // inet_pton takes only the strict dotted-quad form (no "10.1", no octal), which is what
    // settings hold.
    if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) return std::nullopt;
    return a;
}

std::string AddressText(const sockaddr_in& a) {
    char buf[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &a.sin_addr, buf, sizeof buf) == nullptr) return {};
    return buf;
}

int AddressPort(const sockaddr_in& a) { return ntohs(a.sin_port); }

std::optional<Ipv4Address> Ipv4Address::OfHost(const std::string& host) {
    const auto a = MakeIpv4Address(host, 0, false);
    if (!a) return std::nullopt;
    return Of(*a);
}

std::optional<Ipv4Address> Ipv4Address::OfDotted(const std::string& text) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return std::nullopt;
    return Ipv4Address{ntohl(a.s_addr)};
}

Ipv4Address Ipv4Address::Of(const sockaddr_in& a) { return Ipv4Address{ntohl(a.sin_addr.s_addr)}; }

std::string Ipv4Address::Text() const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(value);
    return AddressText(a);
}

bool LoopbackOnly() {
    const char* v = std::getenv("QVX_LOOPBACK_ONLY");
    // Only the exact text "1" turns the mode on; unset, empty or "true" leaves it off.
    return v != nullptr && std::string_view(v) == "1";
}

bool DestinationAllowed(const sockaddr_in& a) {
    if (!LoopbackOnly()) return true;
    return (ntohl(a.sin_addr.s_addr) >> 24) == 127;
}

}  // namespace platform
