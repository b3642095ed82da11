// The display stream of the converter shown on the panel: a TCP client to port 4751 of the
// unit. Once connected the station sends one byte 0x00 (the unit's cue to start); from then on
// the unit writes a display frame per refresh, and each read is taken as one frame with its
// escapes undone (Kv2DisplayReader: from the read's first byte, with a cut frame's rest joined to
// it). The stream keeps what the frames show (display()) and raises, for the unit it was
// connected to, the change of each line and of the lamp block that a frame brings
// (DisplayRowChange(line), Lamps) on the converters' DeviceEvents, where the panel listens.
//
// A connection that fails, is refused or is closed by the unit is tried again every few seconds
// for as long as the panel wants the unit, so a unit switched off and on again comes back on the
// panel by itself; until then the panel keeps the last picture it drew. A unit writes its frames
// all the time, so a connection that brings nothing for kKv2SilenceMs (one the unit never took,
// or one it no longer knows of after it was switched off without closing it) counts as lost too.
#pragma once

#include <string>

#include "devices/converter/converter_protocol.h"
#include "device_link/device_events.h"
#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/timer.h"

namespace qvx {

inline constexpr int kKv2ReconnectMs = 3000;
inline constexpr int kKv2SilenceMs = 5000;

class Kv2DisplayStream {
public:
    Kv2DisplayStream(platform::EventLoop& loop, DeviceEvents& events);
    ~Kv2DisplayStream();
    Kv2DisplayStream(const Kv2DisplayStream&) = delete;
    Kv2DisplayStream& operator=(const Kv2DisplayStream&) = delete;

    // Connects to host:port of converter `unit` (closing any earlier connection). An empty or
    // malformed address starts nothing and is not retried; the panel works on without a display.
    void Connect(int unit, const std::string& host, int port);
    // Ends the connection and stops retrying.
    void Close();

    bool Connected() const { return socket_.State() == platform::TcpState::Connected; }
    int Connections() const { return connections_; }   // successful connects so far
    platform::TcpSocket& socket() { return socket_; }
    platform::Timer& reconnect_timer() { return retry_; }
    platform::Timer& silence_timer() { return silence_; }

    // What the unit's frames show, as the panel draws it; cleared, the next frame shows whole.
    const Kv2DisplayState& display() const { return display_; }
    void ClearDisplay() { display_.Clear(); }

private:
    void Start();
    void Lost();
    void Frame(const std::string& frame);

    platform::TcpSocket socket_;
    platform::Timer retry_;
    platform::Timer silence_;   // restarted by the connection asked for and by every read
    Kv2DisplayReader reader_;
    Kv2DisplayState display_;
    DeviceEvents& events_;
    int unit_ = 0;
    std::string host_;
    int port_ = 0;
    bool wanted_ = false;
    int connections_ = 0;
};

}  // namespace qvx
