// A clip file sent to a station as a video server sends one: a TCP connection from the server's
// own address to the address and port the station named, the whole file, and the connection
// closed once the file has left. Both the video-server and the clip-catalogue simulators send
// their clip files so.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/timer.h"

namespace qvx {

class SimFileUpload {
public:
    // Connects from `local_address` to host:port; once connected, sends the file `file` gives then
    // (so a simulator may count the connection or make the file at that moment).
    SimFileUpload(platform::EventLoop& loop, const std::string& local_address, const std::string& host, int port,
                  std::function<std::string()> file);
    SimFileUpload(const SimFileUpload&) = delete;
    SimFileUpload& operator=(const SimFileUpload&) = delete;

    // The file has left and the connection is closed, or it failed.
    bool Done() const { return done_; }

private:
    std::unique_ptr<platform::TcpSocket> socket_;
    std::unique_ptr<platform::Timer> drain_;
    std::function<std::string()> file_;
    bool done_ = false;
};

}  // namespace qvx
