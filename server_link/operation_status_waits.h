// The bounded waits of the reply steps that ask a server again and again until it says what they
// wait for: a status flag (cued, out point set) or a server operation (a creation, a rename, a
// deletion) reported done. A wait is bounded from its first ask, whatever comes back: a reply
// that says "not yet" asks again until the limit, and a reply that never comes (a silent server,
// a refusal, an answer under another tag) ends the wait at its limit all the same. Either way
// the step's own ending runs once: the operator's message, the log line and what the step undoes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "core/number_reading.h"
#include "platform/event_loop.h"
#include "platform/timer.h"

namespace qvx {

// How long a server operation or a status flag may keep a step waiting before it is abandoned.
inline constexpr int kStatusWaitLimitMs = 10000;
// A reply this much later than its ask is taken as absent.
inline constexpr int kReplyAbsentMs = 1000;

class BoundedReplyWaits {
public:
    BoundedReplyWaits(platform::EventLoop& loop, int64_t limit_ms);
    BoundedReplyWaits(const BoundedReplyWaits&) = delete;
    BoundedReplyWaits& operator=(const BoundedReplyWaits&) = delete;

    // Another ask of (channel, tag): true while the wait runs (the caller asks the server again).
    // At or past the limit the wait is over: `gave_up` runs (now, or from the timer once the last
    // ask has had no reply for kReplyAbsentMs) and the result is false. A wait that gave up
    // answers false, running nothing, until it is ended.
    bool Ask(int channel, int tag, std::function<void()> gave_up, const std::string& subject = {});
    // The step's first ask of (channel, tag): a wait begins afresh (whatever ran or gave up under
    // the channel and tag before), bounded from now. Answered or not, it ends at its limit: a
    // reply that never comes runs `gave_up` from the timer as a late "not yet" would.
    void Begin(int channel, int tag, std::function<void()> gave_up, const std::string& subject = {});
    // The step saw what it waited for, or a new step begins under the channel and tag.
    void End(int channel, int tag, const std::string& subject = {});
    bool Running(int channel, int tag, const std::string& subject = {}) const;
    // Every wait is of a channel and a tag; one whose flow runs several operations side by side
    // under them (a channel's deletions) also names the operation, its `subject`.

private:
    struct Wait {
        int64_t first_ms = 0;
        int64_t last_ms = 0;
        std::function<void()> gave_up;
        bool over = false;
    };
    using Key = std::tuple<int, int, std::string>;
    void GiveUp(const Key& key);
    void Look();

    platform::EventLoop& loop_;
    int64_t limit_ms_;
    std::map<Key, Wait> waits_;
    platform::Timer timeLook_;
};

// The bounded wait for a server operation (a creation, a rename) to report done: the status is
// asked again while the server says "busy"; at the limit the request is abandoned with a line the
// operator is shown and the log keeps, "SV:n did not finish <what> within 10 seconds.  The request
// has been abandoned.", handed to `gave_up`.
class OperationStatusWaits {
public:
    OperationStatusWaits(platform::EventLoop& loop, int64_t limit_ms) : waits_(loop, limit_ms), limit_ms_(limit_ms) {}

    // Another "busy" for (channel, tag): true while the wait goes on, else false (the wait is
    // over; `gave_up` has had the abandonment text, here or at the limit without a reply).
    bool Busy(int channel, int tag, const std::string& what, std::function<void(const std::string&)> gave_up,
              const std::string& subject = {}) {
        return waits_.Ask(channel, tag, Ending(channel, what, std::move(gave_up)), subject);
    }
    // The operation's first status question goes out: its wait begins with it, so a server that
    // never answers it (or answers it cut short) ends the wait at the limit all the same.
    void Begin(int channel, int tag, const std::string& what, std::function<void(const std::string&)> gave_up,
               const std::string& subject = {}) {
        waits_.Begin(channel, tag, Ending(channel, what, std::move(gave_up)), subject);
    }
    // The operation reported done (or failed), or a new one began under the channel and tag (a
    // wait that ended without a word must not shorten the next): its wait is over.
    void End(int channel, int tag, const std::string& subject = {}) { waits_.End(channel, tag, subject); }

private:
    std::function<void()> Ending(int channel, const std::string& what, std::function<void(const std::string&)> gave_up) const {
        const std::string text = "SV:" + SignedNumberText(channel) + " did not finish " + what + " within " +
                                 std::to_string(limit_ms_ / 1000) + " seconds.  The request has been abandoned.";
        return [gave_up = std::move(gave_up), text] { if (gave_up) gave_up(text); };
    }

    BoundedReplyWaits waits_;
    int64_t limit_ms_;
};

}  // namespace qvx
