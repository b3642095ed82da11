// TCP over the event loop: the station's bulk clip-list listeners, the converter panel's client,
// the device server's network routers. Listening and connected sockets are separate classes; a
// connection request is accepted into a TcpSocket (or refused) from the listener's event.
//
// Data are byte strings (std::string of bytes 0..255). Events are raised from the loop, never
// from inside a call the program makes, and never after Close(); a handler may close or destroy
// its own socket.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net_address.h"

namespace platform {

class EventLoop;
class TcpSocket;

enum class TcpState {
    Closed,
    Listening,
    Connecting,
    Connected,
    Closing,   // the peer closed the connection; Close() finishes it
    Error,     // the connection failed; Close() before using the socket again
};

// A peer asking to connect to a listener. Accept() hands the connection to a socket; a request
// neither accepted nor kept is refused (the connection is closed) when the event returns.
class ConnectionRequest {
public:
    ConnectionRequest(int fd, std::string peer_host, int peer_port);
    ~ConnectionRequest();
    ConnectionRequest(ConnectionRequest&& other) noexcept;
    ConnectionRequest& operator=(ConnectionRequest&&) = delete;
    ConnectionRequest(const ConnectionRequest&) = delete;

    const std::string& PeerAddress() const { return peer_host_; }
    int PeerPort() const { return peer_port_; }
    // Gives the connection to socket (closing whatever it held); it becomes Connected.
    bool Accept(TcpSocket& socket);
    void Refuse();
    bool Pending() const { return fd_ >= 0; }

private:
    int fd_;
    std::string peer_host_;
    int peer_port_;
};

class TcpServer {
public:
    explicit TcpServer(EventLoop& loop);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Listens on a local address (one card's) and port (0 = any free port); the wildcard ("" or
    // "0.0.0.0", every card at once) is refused as InvalidAddress.
    SocketStatus Listen(const std::string& local_address, int port);
    void Close();
    TcpState State() const { return fd_ >= 0 ? TcpState::Listening : TcpState::Closed; }
    int LocalPort() const { return local_port_; }
    const std::string& LocalAddress() const { return local_address_; }

    // A peer connects. The handler may Close() the listener and still accept the request (the
    // station's bulk listeners take one connection that way).
    std::function<void(ConnectionRequest& request)> OnConnectionRequest;

private:
    void OnReadable();

    EventLoop& loop_;
    int fd_ = -1;
    uint64_t generation_ = 0;
    int local_port_ = 0;
    std::string local_address_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

class TcpSocket {
public:
    explicit TcpSocket(EventLoop& loop);
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Starts connecting; OnConnect or OnError follows from the loop. Returns an error at once
    // only for a bad address or a socket that is Connecting, Connected or Listening (a socket in
    // Error or Closing is closed first).
    SocketStatus Connect(const std::string& host, int port);
    // The remote address held by the socket (RemoteHost/RemotePort), used by Connect().
    void SetRemote(const std::string& host, int port);
    const std::string& RemoteHost() const { return remote_host_; }
    int RemotePort() const { return remote_port_; }
    SocketStatus Connect() { return Connect(remote_host_, remote_port_); }
    // The local address the next connections leave from ("" = the one the system chooses). A
    // server that serves on one address of a computer with several connects from that address,
    // so that a peer which checks who connects knows it.
    void SetLocalAddress(const std::string& address) { local_address_ = address; }
    const std::string& LocalAddress() const { return local_address_; }

    // Queues bytes for sending; they leave as fast as the peer takes them. Only while Connected.
    SocketStatus Send(std::string_view bytes);
    size_t BytesWaitingToSend() const { return out_.size() - out_sent_; }

    // Closes the connection (what is queued is handed to the system if it takes it at once).
    void Close();

    TcpState State() const { return state_; }
    const std::string& PeerAddress() const { return peer_host_; }
    int PeerPort() const { return peer_port_; }
    int LocalPort() const { return local_port_; }

    std::function<void()> OnConnect;
    std::function<void(const std::string& bytes)> OnDataArrival;
    std::function<void()> OnClose;   // the peer closed the connection
    std::function<void(const SocketStatus& error)> OnError;

private:
    friend class ConnectionRequest;
    void Adopt(int fd, const std::string& peer_host, int peer_port);
    void Attach(int fd, TcpState state);
    void UpdateWatch();
    void OnReady(unsigned events);
    void OnConnectFinished();
    bool Flush();          // false when the connection failed (state Error, OnError posted)
    void ReadAll();
    void Fail(int sys_errno);   // state Error and an OnError from the loop

    EventLoop& loop_;
    int fd_ = -1;
    uint64_t generation_ = 0;   // counts connections; posted events of an old one are dropped
    TcpState state_ = TcpState::Closed;
    std::string out_;
    size_t out_sent_ = 0;
    unsigned watched_ = 0;      // the events the loop watches for now
    std::string remote_host_;
    int remote_port_ = 0;
    std::string peer_host_;
    int peer_port_ = 0;
    int local_port_ = 0;
    std::string local_address_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace platform
