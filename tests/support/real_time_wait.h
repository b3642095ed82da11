// Waiting in real time for what the kernel hands over in its own time: bytes on a pseudo-terminal
// (handed over by a kernel worker, later on a loaded machine), loopback datagrams and connections.
// A wait is bounded by time, never by a count of passes: a pass of the loop returns early whenever
// any of its descriptors is ready, so a count says nothing of how long was waited.
#pragma once

#include <chrono>

#include "platform/event_loop.h"

namespace qvx_test {

// How long a test waits for bytes in flight before it gives up on them.
inline constexpr std::chrono::milliseconds kHandOverLimit{5000};

// Runs `loop` (waiting on its descriptors up to a millisecond a pass; a manual clock stands) until
// `done` holds or `limit` of real time has passed; whether it holds.
template <class Pred>
bool RunLoopUntil(platform::EventLoop& loop, Pred done, std::chrono::milliseconds limit = kHandOverLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        loop.RunOnce(1);
    }
    return true;
}

}  // namespace qvx_test
