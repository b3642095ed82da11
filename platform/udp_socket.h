// A UDP socket driven by the event loop: the station's server channels, device link, processing
// amplifiers and redundancy link, and the device server's station sockets.
//
// Data are byte strings: std::string holding bytes 0..255, as everywhere on the wire.
// Events are raised from the loop; a handler may close or destroy its own socket.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net_address.h"

namespace platform {

class EventLoop;

// The address this computer sends from toward host (the card its route leaves by; a loopback
// host is reached from 127.0.0.1): "" when host is no address or no route leads there. Nothing
// goes on the wire.
std::string SourceAddressToward(const std::string& host);

struct Datagram {
    std::string data;    // the whole datagram
    Ipv4Address host;    // sender's address
    int port = 0;        // sender's port
};

class UdpSocket {
public:
    explicit UdpSocket(EventLoop& loop);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to a local address (one card's) and port (0 = any free port). The wildcard ("" or
    // "0.0.0.0", every card at once) is refused as InvalidAddress: a station's socket answers on
    // the card it was set on, never on a network it was not meant for. A socket that is already
    // open answers InvalidState; Close() it first.
    SocketStatus Bind(const std::string& local_address, int port);

    // Sends one datagram to host:port. An unbound socket binds itself first to a free port of
    // the card the route to host leaves by (so answers can come back to it); Unreachable when no
    // route leads there.
    SocketStatus SendTo(const std::string& host, int port, std::string_view bytes);
    // The same to an address (a datagram's sender, answered).
    SocketStatus SendTo(Ipv4Address host, int port, std::string_view bytes);

    // The remote address and port the station sets once and then sends to (RemoteHost,
    // RemotePort and SendData of the socket control). Arriving datagrams do not change them.
    void SetRemote(const std::string& host, int port);
    const std::string& RemoteHost() const { return remote_host_; }
    int RemotePort() const { return remote_port_; }
    SocketStatus Send(std::string_view bytes);

    bool IsOpen() const { return fd_ >= 0; }
    int LocalPort() const { return local_port_; }
    const std::string& LocalAddress() const { return local_address_; }
    // Closes the socket; no event is raised after this. The remote address is kept.
    void Close();

    // A datagram arrived.
    std::function<void(const Datagram&)> OnDataArrival;
    // Receiving failed (rare for UDP); the socket stays open.
    std::function<void(const SocketStatus&)> OnError;

private:
    SocketStatus Open(const std::string& local_address, int port);
    SocketStatus SendToAddress(const sockaddr_in& to, std::string_view bytes);
    void OnReadable();

    EventLoop& loop_;
    int fd_ = -1;
    uint64_t generation_ = 0;   // counts opens, so a handler's Close and re-Bind is noticed
    int local_port_ = 0;
    std::string local_address_;
    std::string remote_host_;
    int remote_port_ = 0;
    std::shared_ptr<char> life_ = std::make_shared<char>();   // handlers check it after events
};

}  // namespace platform
