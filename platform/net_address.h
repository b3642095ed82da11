// What the sockets of the platform layer report, and the IPv4 address texts they accept.
// Station settings hold addresses as dotted text ("192.168.90.131"); "localhost" is accepted too.
// Names are not looked up: a lookup could block the one thread that runs the station.
#pragma once

#include <netinet/in.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum class SocketError {
    Ok,
    AddressNotAvailable,   // the address is not one of this computer's (a missing network card)
    AddressInUse,          // another socket holds the port
    InvalidAddress,        // not an IPv4 address text, or a port outside 0..65535
    InvalidState,          // the operation does not fit the socket's state (bind twice, ...)
    NotConnected,
    ConnectionRefused,
    ConnectionReset,
    TimedOut,
    Unreachable,
    WouldBlock,            // a datagram the system could not take now; it was not sent
    Other,
};

struct SocketStatus {
    SocketError code = SocketError::Ok;
    int sys_errno = 0;     // the system's errno, when the failure came from the system

    bool ok() const { return code == SocketError::Ok; }
    explicit operator bool() const { return ok(); }
    // The number the station's own messages and logs use for this failure (10048 address in
    // use, 10049 address not available, 10061 refused, ...); 0 for Ok.
    int WinsockNumber() const;
    // A short text for message boxes and logs.
    std::string Description() const;

    static SocketStatus FromErrno(int e);
    static SocketStatus Of(SocketError code) { return SocketStatus{code, 0}; }
};

// An IPv4 address as its number (host byte order): how a datagram's sender is carried and
// compared. Its dotted text is made only where it is shown, logged or traced.
struct Ipv4Address {
    uint32_t value = 0;

    // The address a host text names: "a.b.c.d" or "localhost"; nullopt for anything else,
    // "0.0.0.0" and "" included.
    static std::optional<Ipv4Address> OfHost(const std::string& host);
    // The address of a strict dotted-quad text only (inet_pton's form, no "localhost"): it names
    // the same address exactly when it reads the same as Text().
    static std::optional<Ipv4Address> OfDotted(const std::string& text);
    static Ipv4Address Of(const sockaddr_in& a);
    std::string Text() const;
    friend auto operator<=>(const Ipv4Address&, const Ipv4Address&) = default;
};

// "a.b.c.d" or "localhost" with a port 0..65535. With allow_any, "" and "0.0.0.0" give the
// wildcard address (bind on every card).
std::optional<sockaddr_in> MakeIpv4Address(const std::string& host, int port, bool allow_any);
std::string AddressText(const sockaddr_in& a);
int AddressPort(const sockaddr_in& a);

// Test runs and the demo keep every datagram and connection on this machine: with the
// environment variable QVX_LOOPBACK_ONLY set to 1, nothing is sent or connected to an address
// outside 127.0.0.0/8 (a station's default settings name real server addresses). Senders then
// answer Unreachable, as for a network that is not there.
bool DestinationAllowed(const sockaddr_in& a);
// Whether that mode is on (QVX_LOOPBACK_ONLY=1).
bool LoopbackOnly();

}  // namespace platform
