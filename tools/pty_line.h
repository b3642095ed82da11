// The equipment end of a serial line, as a pseudo-terminal: the program under test opens the
// device path (the slave) as its COM port; the simulator reads and writes the other end.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/timer.h"

namespace platform {
class EventLoop;
}

namespace qvx {

class PtyLine {
public:
    explicit PtyLine(platform::EventLoop& loop);
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    bool Ok() const { return master_ >= 0; }
    // The device path a program opens as its serial port.
    const std::string& DevicePath() const { return slave_path_; }
    // Makes the line reachable under a fixed name as well: `path` becomes a symbolic link to the
    // device path (a link left there by an earlier run is replaced). A program that names its
    // port by the link finds a restarted simulator there again. The link goes with the line,
    // unless a newer line has taken the name meanwhile. False when the link cannot be made.
    bool LinkAs(const std::string& path);
    const std::string& LinkPath() const { return link_path_; }
    // Writes bytes to the program (what it reads from its port).
    bool Write(std::string_view bytes);
    // Bytes the program wrote arrive here.
    std::function<void(std::string_view bytes)> OnBytes;
    uint64_t BytesReceived() const { return received_; }
    uint64_t BytesSent() const { return sent_; }
    // Bytes waiting on either side that the kernel has not yet handed over (tests).
    int PendingToProgram() const;
    int PendingFromProgram() const;

private:
    void OnReadable();
    platform::EventLoop& loop_;
    int master_ = -1;
    int keep_open_ = -1;   // a slave descriptor of our own, so the line never hangs up
    std::string slave_path_;
    std::string link_path_;
    uint64_t received_ = 0;
    uint64_t sent_ = 0;
};

// What a device puts on its line, each answer leaving a set time after it was given (0: at once),
// in order; the answers sent so far are kept for the tests.
class DelayedWrites {
public:
    DelayedWrites(platform::EventLoop& loop, PtyLine& line);
    void SetDelayMs(int ms) { delay_ms_ = ms; }
    void Write(std::string bytes);
    const std::vector<std::string>& Sent() const { return sent_; }
    void ClearSent() { sent_.clear(); }

private:
    void WriteDue();
    platform::EventLoop& loop_;
    PtyLine& line_;
    platform::Timer timer_;
    std::deque<std::pair<int64_t, std::string>> outgoing_;
    std::vector<std::string> sent_;
    int delay_ms_ = 0;
};

}  // namespace qvx
