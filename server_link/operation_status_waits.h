// The bounded wait for a server operation (a creation, a rename) to report done: the status is
// asked again while the server says "busy", for at most kStatusWaitLimitMs from the first ask; then
// the request is abandoned with a line the operator is shown and the log keeps.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/number_reading.h"

namespace qvx {

// How long a server operation may stay busy before its request is abandoned.
inline constexpr int kStatusWaitLimitMs = 10000;

class OperationStatusWaits {
public:
    explicit OperationStatusWaits(int64_t limit_ms) : limit_ms_(limit_ms) {}

    // Another "busy" for (channel, tag) at now: nothing while the wait goes on, else the
    // abandonment text (the wait is then over).
    std::optional<std::string> Busy(int64_t now, int channel, int tag, const std::string& what) {
        auto [it, fresh] = first_asked_.try_emplace({channel, tag}, now);
        (void)fresh;
        if (now - it->second < limit_ms_) return std::nullopt;
        first_asked_.erase(it);
        return "SV:" + SignedNumberText(channel) + " did not finish " + what + " within " +
               std::to_string(limit_ms_ / 1000) + " seconds.  The request has been abandoned.";
    }
    // The operation reported done (or failed), or a new one began under the channel and tag (a
    // wait that ended without a word must not shorten the next): its wait is over.
    void End(int channel, int tag) { first_asked_.erase({channel, tag}); }

private:
    int64_t limit_ms_;
    std::map<std::pair<int, int>, int64_t> first_asked_;   // (channel, tag): first asked
};

}  // namespace qvx
