// A clip dropped on a play button plays once the server has loaded it: the loads the drop
// queued, and the wait for their answers.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace qvx {

// A load a drop queued: the channel and the ID its load carries (the channel's LoadIDRequestedID),
// by which the server's answer is known, and how many loads of the same clip on that channel were
// asked before it and are still unanswered: their answers come under the same name and are not
// this load's.
struct QueuedClipLoad {
    int channel = 0;
    std::string id;
    int earlier = 0;
    bool operator==(const QueuedClipLoad&) const = default;
};

// A drop on play's wait for the answers to the loads it queued (the window that waits owns the
// timer of kPlayAfterLoadLimitMs and presses play): the server loads the clip only once it has
// answered the drop's clip information request, so play waits for every answer, or it would reach
// the server first and the load would stop it.
class PlayAfterLoad {
public:
    void Begin(int channel, std::vector<QueuedClipLoad> loads) {
        active_ = true;
        channel_ = channel;
        loads_ = std::move(loads);
    }
    void End() { *this = PlayAfterLoad{}; }
    bool Active() const { return active_; }
    int Channel() const { return channel_; }   // the channel play is pressed for
    // The server answered a load asked on a channel (LoadAnswers): true when it was the last one
    // the wait was for.
    bool Answered(int channel, const std::string& id) {
        const auto it = std::find_if(loads_.begin(), loads_.end(),
                                     [&](const QueuedClipLoad& q) { return q.channel == channel && q.id == id; });
        if (!active_ || it == loads_.end()) return false;
        // An earlier load of the same clip on the channel answered: this one's answer is to come.
        if (it->earlier > 0) {
            --it->earlier;
            return false;
        }
        loads_.erase(it);
        return loads_.empty();
    }
    // A load asked by the long ID goes on by the clip's ClipID8, and its answer names that.
    void LookedUp(int channel, const std::string& long_id, const std::string& id8) {
        for (QueuedClipLoad& q : loads_) {
            if (q.channel != channel || q.id != long_id) continue;
            q.id = id8;
            return;
        }
    }

private:
    bool active_ = false;
    int channel_ = 0;
    std::vector<QueuedClipLoad> loads_;
};

}  // namespace qvx
