/*
 * Runs non-blocking IPv4 listeners and connections on an event loop. A listener wraps each
 * accepted descriptor in a request that closes it unless a handler passes it on to a socket, which
 * then owns it. A socket moves between its states by loop events, keeps unsent bytes in a buffer
 * and watches its descriptor only for what the state needs. Handlers may close, reuse or destroy
 * the object that calls them, so code that goes on after a handler, and each posted report, first
 * checks a weak life token and then a generation number that changes with every new descriptor.
 */
#include "platform/tcp_socket.h"

#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/event_loop.h"

namespace platform {

namespace {
// Connections beyond this number stay in the listen queue, so a burst of callers cannot keep other
// events of the loop waiting.
constexpr int kMaxAcceptsPerEvent = 16;
// Size of one recv, and also the number of sent bytes that must pile up before Flush() considers
// moving the rest of its buffer.
constexpr size_t kReadChunk = 65536;
// Bytes read per readiness before the data is handed on: a fast peer cannot hold the loop.
constexpr size_t kMaxReadPerEvent = 1 << 20;


// Asks the system for the port really in use, which matters when port 0 was requested and the
// system picked one. Gives 0 on failure and then leaves *address unchanged.
int BoundPort(int fd, std::string* address = nullptr) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    if (address != nullptr) *address = AddressText(a);
    return AddressPort(a);
}

void NoDelay(int fd) {
    // Commands are short and answered one by one; waiting to fill a segment only adds delay.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}
}  // namespace

// --- ConnectionRequest ---------------------------------------------------------------------

ConnectionRequest::ConnectionRequest(int fd, std::string peer_host, int peer_port)
    : fd_(fd), peer_host_(std::move(peer_host)), peer_port_(peer_port) {}

ConnectionRequest::~ConnectionRequest() { Refuse(); }

ConnectionRequest::ConnectionRequest(ConnectionRequest&& other) noexcept
    : fd_(other.fd_), peer_host_(std::move(other.peer_host_)), peer_port_(other.peer_port_) {
    // The descriptor has one owner. Without this the moved-from request would close it in its
    // destructor, under the feet of the new owner.
    other.fd_ = -1;
}

bool ConnectionRequest::Accept(TcpSocket& socket) {
    if (fd_ < 0) return false;
    const int fd = fd_;
    // Given up before Adopt(), so the destructor no longer closes a descriptor that belongs to the
    // socket, and a second Accept() returns false.
    fd_ = -1;
    socket.Adopt(fd, peer_host_, peer_port_);
    return true;
}

void ConnectionRequest::Refuse() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

// --- TcpServer -----------------------------------------------------------------------------

TcpServer::TcpServer(EventLoop& loop) : loop_(loop) {}

TcpServer::~TcpServer() { Close(); }

SocketStatus TcpServer::Listen(const std::string& local_address, int port) {
    if (fd_ >= 0) return SocketStatus::Of(SocketError::InvalidState);
    // No listener on every card at once: the wildcard is refused as no address of a card.
    const auto addr = MakeIpv4Address(local_address, port, false);
    if (!addr) return SocketStatus::Of(SocketError::InvalidAddress);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return SocketStatus::FromErrno(errno);
    // A listener reopened on its fixed port right after a connection on it closed must not wait
    // for the old connection's TIME_WAIT; a port held by another listener is still refused.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 || ::listen(fd, 16) != 0) {
        // close() may overwrite errno, so the reason bind or listen failed is kept first.
        const int e = errno;
        ::close(fd);
        return SocketStatus::FromErrno(e);
    }
    fd_ = fd;
    // Tells an OnReadable() still on the stack that its handler closed the old listener and opened
    // a new one, even if the new descriptor has the same number.
    ++generation_;
    local_port_ = BoundPort(fd, &local_address_);
    loop_.WatchFd(fd_, FdEvents::Read, [this](unsigned) { OnReadable(); });
    return {};
}

void TcpServer::Close() {
    if (fd_ < 0) return;
    // The watch goes before the descriptor is closed, because the system may hand the same number
    // to the next file opened.
    loop_.UnwatchFd(fd_);
    ::close(fd_);
    fd_ = -1;
    local_port_ = 0;
    local_address_.clear();
}

void TcpServer::OnReadable() {
    // Both are taken before any handler runs. After one, the life token must be tested first,
    // since reading generation_ or fd_ of a destroyed server is not allowed.
    const std::weak_ptr<char> life = life_;
    const uint64_t generation = generation_;
    for (int i = 0; i < kMaxAcceptsPerEvent; ++i) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the
        // flags are given again for each connection.
        const int cfd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (cfd < 0) return;   // none left (or a connection that vanished before it was taken)
        ConnectionRequest request(cfd, AddressText(peer), AddressPort(peer));
        if (OnConnectionRequest) {
            // Called through a copy, so the handler may replace OnConnectionRequest or destroy the
            // server without destroying the function that is running.
            const auto handler = OnConnectionRequest;
            handler(request);
        }
        // request refuses the connection on leaving this scope unless it was accepted
        if (life.expired() || generation_ != generation || fd_ < 0) return;
    }
}

// --- TcpSocket -----------------------------------------------------------------------------

TcpSocket::TcpSocket(EventLoop& loop) : loop_(loop) {}

TcpSocket::~TcpSocket() { Close(); }

void TcpSocket::SetRemote(const std::string& host, int port) {
    remote_host_ = host;
    remote_port_ = port;
}

SocketStatus TcpSocket::Connect(const std::string& host, int port) {
    if (state_ == TcpState::Connecting || state_ == TcpState::Connected || state_ == TcpState::Listening)
        return SocketStatus::Of(SocketError::InvalidState);
    // After an error or a close by the peer the old connection is cleared away first. That also
    // advances generation_, which cancels an error report still waiting in the loop.
    if (state_ != TcpState::Closed) Close();
    const auto addr = MakeIpv4Address(host, port, false);
    // Port 0 is tested separately because MakeIpv4Address is also used with 0 further down, where
    // it is meant.
    if (!addr || port == 0) return SocketStatus::Of(SocketError::InvalidAddress);
    if (!DestinationAllowed(*addr)) return SocketStatus::Of(SocketError::Unreachable);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return SocketStatus::FromErrno(errno);
    NoDelay(fd);
    if (!local_address_.empty()) {
        // Port 0 fixes only the local address and leaves the outgoing port to the system.
        const auto local = MakeIpv4Address(local_address_, 0, false);
        if (!local) {
            ::close(fd);
            return SocketStatus::Of(SocketError::InvalidAddress);
        }
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&*local), sizeof *local) != 0) {
            const int e = errno;
            ::close(fd);
            return SocketStatus::FromErrno(e);
        }
    }
    peer_host_ = AddressText(*addr);
    peer_port_ = port;
    const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr);
    // Zero means connected at once, EINPROGRESS means the outcome arrives as a write event, and
    // anything else has failed already.
    const int e = r == 0 ? 0 : errno;
    if (r == 0) {
        // Connected at once (possible on loopback); the program still hears of it from the loop.
        Attach(fd, TcpState::Connected);
        const std::weak_ptr<char> life = life_;
        const uint64_t generation = generation_;
        // Life and generation are captured after Attach(), so the report belongs to this
        // connection only. If the program closes or reconnects before the loop gets to it,
        // OnConnect is not called.
        loop_.Post([this, life, generation] {
            if (life.expired() || generation_ != generation || state_ != TcpState::Connected) return;
            if (OnConnect) {
                const auto handler = OnConnect;
                handler();
            }
        });
    } else if (e == EINPROGRESS) {
        Attach(fd, TcpState::Connecting);
    } else {
        // Attached first so that Fail() has a descriptor to close and a fresh generation to report
        // under. Connect() still returns success here; the failure arrives through OnError.
        Attach(fd, TcpState::Connecting);
        Fail(e);
    }
    return {};
}

// Any connection the socket still has is closed first. OnConnect is not raised, as the caller of
// Accept() already knows the socket is connected.
void TcpSocket::Adopt(int fd, const std::string& peer_host, int peer_port) {
    Close();
    NoDelay(fd);
    peer_host_ = peer_host;
    peer_port_ = peer_port;
    Attach(fd, TcpState::Connected);
}

void TcpSocket::Attach(int fd, TcpState state) {
    fd_ = fd;
    ++generation_;
    state_ = state;
    out_.clear();
    out_sent_ = 0;
    // Nothing is registered for the new descriptor yet; a value left from an earlier one could
    // make UpdateWatch() think there is nothing to do.
    watched_ = 0;
    local_port_ = BoundPort(fd);
    UpdateWatch();
}

// Works out the wanted events from the state and the unsent bytes. Connected with 4 of 10 bytes
// sent watches reading and writing, with 10 of 10 only reading: a socket with room to send is
// ready for writing all the time and would wake the loop without end.
void TcpSocket::UpdateWatch() {
    unsigned want = 0;
    if (fd_ >= 0) {
        const bool pending = out_sent_ < out_.size();
        switch (state_) {
            case TcpState::Connecting: want = kFdWrite; break;
            case TcpState::Connected: want = kFdRead | (pending ? kFdWrite : 0); break;
            case TcpState::Closing: want = pending ? kFdWrite : 0; break;   // peer may still read
            default: break;
        }
    }
    if (want == watched_) return;
    watched_ = want;
    if (want == 0) {
        loop_.UnwatchFd(fd_);
    } else {
        loop_.WatchFd(fd_, static_cast<FdEvents>(want), [this](unsigned ev) { OnReady(ev); });
    }
}

void TcpSocket::OnReady(unsigned events) {
    const std::weak_ptr<char> life = life_;
    const uint64_t generation = generation_;
    if (state_ == TcpState::Connecting) {
        if (events & kFdWrite) OnConnectFinished();
        return;
    }
    if ((events & kFdWrite) && (state_ == TcpState::Connected || state_ == TcpState::Closing)) {
        // False means Fail() has already closed the descriptor, so nothing more may be done with
        // it.
        if (!Flush()) return;
        UpdateWatch();
    }
    if (life.expired() || generation_ != generation) return;
    if ((events & kFdRead) && state_ == TcpState::Connected) ReadAll();
}

void TcpSocket::OnConnectFinished() {
    int err = 0;
    socklen_t len = sizeof err;
    // Becoming writable only says that the attempt has ended; SO_ERROR tells whether it succeeded.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err != 0) {
        Fail(err);
        return;
    }
    state_ = TcpState::Connected;
    local_port_ = BoundPort(fd_);
    // Switches from writing to reading before the handler runs. The handler may destroy the
    // socket, so no member is touched after it.
    UpdateWatch();
    if (OnConnect) {
        const auto handler = OnConnect;
        handler();
    }
}

bool TcpSocket::Flush() {
    while (out_sent_ < out_.size()) {
        // MSG_NOSIGNAL turns a write to a connection that is gone into an EPIPE error; otherwise
        // SIGPIPE could end the process.
        const ssize_t n = ::send(fd_, out_.data() + out_sent_, out_.size() - out_sent_, MSG_NOSIGNAL);
        if (n > 0) {
            out_sent_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The system's buffer is full. The rest stays in out_, and the caller's UpdateWatch() asks
        // for a write event to continue.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        Fail(n < 0 ? errno : EPIPE);
        return false;
    }
    if (out_sent_ == out_.size()) {
        out_.clear();
        out_sent_ = 0;
    } else if (out_sent_ > kReadChunk && out_sent_ * 2 > out_.size()) {
        // Moves the unsent rest to the front only when it is shorter than what was sent. With
        // 100000 of 150000 sent, 50000 bytes move; with 70000 of 200000 nothing does, which keeps
        // the copying small compared with the sending.
        out_.erase(0, out_sent_);
        out_sent_ = 0;
    }
    return true;
}

void TcpSocket::ReadAll() {
    const std::weak_ptr<char> life = life_;
    const uint64_t generation = generation_;
    std::string data;
    bool peer_closed = false;
    int error = 0;
    // Tested before each recv, so the last chunk may carry the total past the limit by less than
    // kReadChunk.
    while (data.size() < kMaxReadPerEvent) {
        const size_t old = data.size();
        data.resize(old + kReadChunk);
        const ssize_t n = ::recv(fd_, data.data() + old, kReadChunk, 0);
        if (n > 0) {
            data.resize(old + static_cast<size_t>(n));
            continue;
        }
        data.resize(old);
        if (n == 0) {
            peer_closed = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
        }
        break;
    }
    // Bytes that came before an end or an error are handed over first, so the peer's last message
    // is not lost.
    if (!data.empty() && OnDataArrival) {
        const auto handler = OnDataArrival;
        handler(data);
        // The handler may have destroyed, closed or reconnected the socket, or a Send() in it may
        // have failed. The end seen above then no longer concerns the current state and is
        // dropped.
        if (life.expired() || generation_ != generation || state_ != TcpState::Connected) return;
    }
    if (error != 0) {
        Fail(error);
    } else if (peer_closed) {
        // The descriptor stays open until Close(), so bytes already buffered still go out, while
        // Send() refuses new ones. UpdateWatch() stops watching for reading, as an ended stream
        // stays readable for good.
        state_ = TcpState::Closing;
        UpdateWatch();
        if (OnClose) {
            const auto handler = OnClose;
            handler();
        }
    }
}

void TcpSocket::Fail(int sys_errno) {
    if (fd_ >= 0) {
        if (watched_ != 0) loop_.UnwatchFd(fd_);
        watched_ = 0;
        ::close(fd_);
        fd_ = -1;
    }
    state_ = TcpState::Error;
    out_.clear();
    out_sent_ = 0;
    // Reported from the loop (also when the failure showed inside Send), like every other event.
    const std::weak_ptr<char> life = life_;
    // Fail() leaves the number as it is. Close() or a new connection changes it, and the report
    // posted below is then dropped.
    const uint64_t generation = generation_;
    const SocketStatus status = SocketStatus::FromErrno(sys_errno);
    loop_.Post([this, life, generation, status] {
        if (life.expired() || generation_ != generation || state_ != TcpState::Error) return;
        if (OnError) {
            const auto handler = OnError;
            handler(status);
        }
    });
}

// Success means the bytes were taken into the buffer, not that the peer has them. Whatever the
// system does not accept now is sent by OnReady() later.
SocketStatus TcpSocket::Send(std::string_view bytes) {
    if (state_ != TcpState::Connected) return SocketStatus::Of(SocketError::NotConnected);
    if (bytes.empty()) return {};
    out_.append(bytes.data(), bytes.size());
    // A write watch means earlier bytes are still waiting. The new ones are then only appended and
    // follow in order on the next write event.
    if (!(watched_ & kFdWrite)) {
        if (!Flush()) return SocketStatus::Of(SocketError::ConnectionReset);
    }
    UpdateWatch();
    return {};
}

void TcpSocket::Close() {
    if (fd_ >= 0) {
        if (state_ == TcpState::Connected && out_sent_ < out_.size()) {
            // Best effort: what the system takes now still reaches the peer.
            ::send(fd_, out_.data() + out_sent_, out_.size() - out_sent_, MSG_NOSIGNAL);
        }
        if (watched_ != 0) loop_.UnwatchFd(fd_);
        ::close(fd_);
    }
    fd_ = -1;
    watched_ = 0;
    // Advanced even when no descriptor is open, so that a report posted by an earlier Fail() or
    // Connect() finds a different number and stays silent.
    ++generation_;
    state_ = TcpState::Closed;
    out_.clear();
    out_sent_ = 0;
    local_port_ = 0;
}

}  // namespace platform
