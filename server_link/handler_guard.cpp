#include "server_link/handler_guard.h"

#include <string>

namespace qvx {

void LogHandlerFault(const LinkServices& services, std::string_view where, std::string_view what) noexcept {
    try {
        services.Log("Link handler " + std::string(where) + " failed: " + std::string(what));
    } catch (...) {
        // The log itself failed (no memory, a writer that throws): the handler's fault is dropped
        // rather than taken out of the event loop.
    }
}

}  // namespace qvx
