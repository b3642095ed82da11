// The display stream of the converter shown on the panel: a TCP client to port 4751 of the
// unit. Once connected the station sends one byte 0x00 (the unit's cue to start); from then on
// the unit writes a display frame per refresh, and each read is handed on as one frame with its
// escapes undone (Kv2DisplayReader: from the read's first byte, with a cut frame's rest joined to
// it).
//
// A connection that fails, is refused or is closed by the unit is tried again every few seconds
// for as long as the panel wants the unit, so a unit switched off and on again comes back on the
// panel by itself; until then the panel keeps the last picture it drew.
#pragma once

#include <functional>
#include <string>

#include "devices/converter_protocol.h"
#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/timer.h"

namespace qvx {

inline constexpr int kKv2ReconnectMs = 3000;

class Kv2DisplayStream {
public:
    explicit Kv2DisplayStream(platform::EventLoop& loop);
    ~Kv2DisplayStream();
    Kv2DisplayStream(const Kv2DisplayStream&) = delete;
    Kv2DisplayStream& operator=(const Kv2DisplayStream&) = delete;

    // Connects to host:port (closing any earlier connection). An empty or malformed address
    // starts nothing and is not retried; the panel works on without a display.
    void Connect(const std::string& host, int port);
    // Ends the connection and stops retrying.
    void Close();

    bool Connected() const { return socket_.State() == platform::TcpState::Connected; }
    int Connections() const { return connections_; }   // successful connects so far
    platform::TcpSocket& socket() { return socket_; }
    platform::Timer& reconnect_timer() { return retry_; }

    // The display frame of one read, escapes undone (see Kv2DisplayState::Apply).
    std::function<void(const std::string& frame)> OnFrame;

private:
    void Start();
    void Lost();

    platform::TcpSocket socket_;
    platform::Timer retry_;
    Kv2DisplayReader reader_;
    std::string host_;
    int port_ = 0;
    bool wanted_ = false;
    int connections_ = 0;
};

}  // namespace qvx
