// A router simulator on a pseudo-terminal: it records every byte a program sends it, with the
// time it arrived, so tests and the demo can see exactly what a take became on the line (and how
// a byte-by-byte protocol was paced). It can answer each arrival with fixed bytes, as routers
// that acknowledge do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"
#include "tools/pty_line.h"

namespace qvx {

class RouterSim {
public:
    explicit RouterSim(platform::EventLoop& loop);

    bool Ok() const { return line_.Ok(); }
    const std::string& DevicePath() const { return line_.DevicePath(); }
    PtyLine& line() { return line_; }

    struct Arrival {
        int64_t at_ms = 0;   // the loop's clock when the bytes were read
        std::string bytes;
    };
    const std::vector<Arrival>& Arrivals() const { return arrivals_; }
    // Every byte received so far, in order.
    std::string Received() const;
    void Clear() { arrivals_.clear(); }

    // Bytes sent back after every arrival ("" = none).
    void SetAnswer(std::string bytes) { answer_ = std::move(bytes); }

private:
    platform::EventLoop& loop_;
    PtyLine line_;
    std::vector<Arrival> arrivals_;
    std::string answer_;
};

}  // namespace qvx
