// The link's one error policy for event handlers: a timer tick, a datagram arrival or a reply
// decoder that throws is stopped there, what it threw and where is written to the activity log,
// and the station goes on with the next event. A fault in one channel's handling must not stop
// the event loop or leave the other channels unserved, and an operator chasing a misbehaving
// channel finds the fault in the log instead of a silence.
#pragma once

#include <exception>
#include <string_view>

#include "server_link/link_services.h"

namespace qvx {

// The activity-log line of a handler that threw: "Link handler <where> failed: <what>". Writing
// it never throws; a log that fails itself has nothing left to tell.
void LogHandlerFault(const LinkServices& services, std::string_view where, std::string_view what) noexcept;

// Runs fn so that no exception leaves it. `where` names the handler (a timer, a socket event, a
// reply decoder) in the log line.
template <typename Fn>
void RunGuarded(const LinkServices& services, std::string_view where, Fn&& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& e) {
        LogHandlerFault(services, where, e.what());
    } catch (...) {
        LogHandlerFault(services, where, "an exception that is not a std::exception");
    }
}

}  // namespace qvx
