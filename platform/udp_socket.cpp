#include "platform/udp_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/event_loop.h"

namespace platform {

namespace {
// Datagrams read per readiness: a flood on one socket must not starve the other sockets and the
// timers of the station.
constexpr int kMaxDatagramsPerEvent = 64;
constexpr size_t kMaxDatagram = 65536;

// The address this computer sends from toward `to`: the card its route leaves by, learnt by
// connecting a probe socket (nothing goes on the wire). Nothing when no route leads there.
std::optional<sockaddr_in> SourceToward(const sockaddr_in& to) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);   // a subnet broadcast has a route too
    std::optional<sockaddr_in> source;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        sockaddr_in local{};
        socklen_t len = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
            local.sin_addr.s_addr != htonl(INADDR_ANY)) {
            local.sin_port = 0;
            source = local;
        }
    }
    ::close(fd);
    return source;
}

}  // namespace

std::string SourceAddressToward(const std::string& host) {
    const auto to = MakeIpv4Address(host, 9, false);
    if (!to) return "";
    const auto source = SourceToward(*to);
    return source ? AddressText(*source) : "";
}

UdpSocket::UdpSocket(EventLoop& loop) : loop_(loop) {}

UdpSocket::~UdpSocket() { Close(); }

SocketStatus UdpSocket::Bind(const std::string& local_address, int port) {
    if (fd_ >= 0) return SocketStatus::Of(SocketError::InvalidState);
    return Open(local_address, port);
}

SocketStatus UdpSocket::Open(const std::string& local_address, int port) {
    // No socket listens on every card at once: the wildcard ("" or "0.0.0.0") is refused as no
    // address of a card.
    const auto addr = MakeIpv4Address(local_address, port, false);
    if (!addr) return SocketStatus::Of(SocketError::InvalidAddress);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return SocketStatus::FromErrno(errno);
    // Status outputs and some equipment are addressed by subnet broadcast.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
        const int e = errno;
        ::close(fd);
        return SocketStatus::FromErrno(e);
    }
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    fd_ = fd;
    ++generation_;
    local_port_ = AddressPort(bound);
    local_address_ = AddressText(bound);
    loop_.WatchFd(fd_, FdEvents::Read, [this](unsigned) { OnReadable(); });
    return {};
}

SocketStatus UdpSocket::SendTo(const std::string& host, int port, std::string_view bytes) {
    const auto to = MakeIpv4Address(host, port, false);
    if (!to || port == 0) return SocketStatus::Of(SocketError::InvalidAddress);
    return SendToAddress(*to, bytes);
}

SocketStatus UdpSocket::SendTo(Ipv4Address host, int port, std::string_view bytes) {
    // The wildcard address is no one to send to, as its text is not.
    if (host.value == 0 || port <= 0 || port > 65535) return SocketStatus::Of(SocketError::InvalidAddress);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(host.value);
    return SendToAddress(to, bytes);
}

SocketStatus UdpSocket::SendToAddress(const sockaddr_in& to, std::string_view bytes) {
    if (!DestinationAllowed(to)) return SocketStatus::Of(SocketError::Unreachable);
    if (fd_ < 0) {
        // Bound on the card the route to the peer leaves by, never on every card.
        const auto source = SourceToward(to);
        if (!source) return SocketStatus::Of(SocketError::Unreachable);
        const SocketStatus s = Open(AddressText(*source), 0);
        if (!s) return s;
    }
    const ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0) return SocketStatus::FromErrno(errno);
    return {};
}

void UdpSocket::SetRemote(const std::string& host, int port) {
    remote_host_ = host;
    remote_port_ = port;
}

SocketStatus UdpSocket::Send(std::string_view bytes) { return SendTo(remote_host_, remote_port_, bytes); }

void UdpSocket::Close() {
    if (fd_ < 0) return;
    loop_.UnwatchFd(fd_);
    ::close(fd_);
    fd_ = -1;
    local_port_ = 0;
    local_address_.clear();
}

void UdpSocket::OnReadable() {
    const std::weak_ptr<char> life = life_;
    const int fd = fd_;
    const uint64_t generation = generation_;
    // Room for the largest datagram on the stack, twice: made on the heap and cleared for every
    // event, it cost more than the datagrams it took, and kept by each socket it would cost every
    // socket its 64 KB. Two are asked for at a time: a read that brings one found the socket's
    // queue empty, so a socket that holds one datagram (a server's answer) costs one system call,
    // not a second that finds nothing.
    constexpr unsigned kAtOnce = 2;
    char buf[kAtOnce][kMaxDatagram];
    for (int taken = 0; taken < kMaxDatagramsPerEvent;) {
        sockaddr_in from[kAtOnce]{};
        iovec io[kAtOnce]{};
        mmsghdr msgs[kAtOnce]{};
        for (unsigned k = 0; k < kAtOnce; ++k) {
            io[k] = {buf[k], kMaxDatagram};
            msgs[k].msg_hdr.msg_name = &from[k];
            msgs[k].msg_hdr.msg_namelen = sizeof from[k];
            msgs[k].msg_hdr.msg_iov = &io[k];
            msgs[k].msg_hdr.msg_iovlen = 1;
        }
        const int got = ::recvmmsg(fd, msgs, kAtOnce, MSG_DONTWAIT, nullptr);
        if (got < 0) {
            const int e = errno;
            if (e == EAGAIN || e == EWOULDBLOCK || e == EINTR) return;
            // An earlier datagram to a closed port reported back by the system: not this
            // datagram's fault, and nothing the station acts on.
            if (e == ECONNREFUSED) {
                ++taken;
                continue;
            }
            if (OnError) {
                const auto handler = OnError;
                handler(SocketStatus::FromErrno(e));
            }
            return;
        }
        for (int k = 0; k < got; ++k) {
            Datagram d{std::string(buf[k], msgs[k].msg_len), Ipv4Address::Of(from[k]), AddressPort(from[k])};
            if (OnDataArrival) {
                const auto handler = OnDataArrival;
                handler(d);
                if (life.expired() || generation_ != generation || fd_ < 0) return;   // closed or destroyed by the handler
            }
        }
        if (got < static_cast<int>(kAtOnce)) return;   // the queue was found empty
        taken += got;
    }
}

}  // namespace platform
