#include "server_link/operation_status_waits.h"

#include <vector>

namespace qvx {

namespace {
constexpr int kLookMs = 250;
}  // namespace

BoundedReplyWaits::BoundedReplyWaits(platform::EventLoop& loop, int64_t limit_ms)
    : loop_(loop), limit_ms_(limit_ms), timeLook_(loop, kLookMs, false) {
    timeLook_.OnTimer = [this] { Look(); };
}

bool BoundedReplyWaits::Ask(int channel, int tag, std::function<void()> gave_up, const std::string& subject) {
    const int64_t now = loop_.NowMs();
    auto [it, fresh] = waits_.try_emplace(Key{channel, tag, subject}, Wait{now, now, {}, false});
    (void)fresh;
    if (it->second.over) return false;
    it->second.gave_up = std::move(gave_up);
    if (now - it->second.first_ms >= limit_ms_) {
        const Key key = it->first;
        GiveUp(key);
        waits_.erase(key);
        return false;
    }
    it->second.last_ms = now;
    timeLook_.SetEnabled(true);
    return true;
}

void BoundedReplyWaits::Begin(int channel, int tag, std::function<void()> gave_up, const std::string& subject) {
    const int64_t now = loop_.NowMs();
    waits_[Key{channel, tag, subject}] = Wait{now, now, std::move(gave_up), false};
    timeLook_.SetEnabled(true);
}

void BoundedReplyWaits::End(int channel, int tag, const std::string& subject) { waits_.erase(Key{channel, tag, subject}); }

bool BoundedReplyWaits::Running(int channel, int tag, const std::string& subject) const {
    const auto it = waits_.find(Key{channel, tag, subject});
    return it != waits_.end() && !it->second.over;
}

void BoundedReplyWaits::GiveUp(const Key& key) {
    const auto it = waits_.find(key);
    if (it == waits_.end() || it->second.over) return;
    it->second.over = true;
    const std::function<void()> gave_up = std::move(it->second.gave_up);
    if (gave_up) gave_up();
}

void BoundedReplyWaits::Look() {
    const int64_t now = loop_.NowMs();
    // A wait at its limit whose last ask has had no reply: nothing will ask again, so it ends
    // here. One whose replies still come ends at its next ask.
    std::vector<Key> due;
    for (const auto& [key, w] : waits_)
        if (!w.over && now - w.first_ms >= limit_ms_ && now - w.last_ms >= kReplyAbsentMs) due.push_back(key);
    // A step's ending may show a box in which the waits change: each is looked up again.
    for (const auto& key : due) GiveUp(key);
    bool running = false;
    for (const auto& [key, w] : waits_) running = running || !w.over;
    timeLook_.SetEnabled(running);
}

}  // namespace qvx
