#include "platform/timer.h"

#include "platform/event_loop.h"

namespace platform {

Timer::Timer(EventLoop& loop, int interval_ms, bool enabled)
    : loop_(loop), interval_ms_(interval_ms < 0 ? 0 : interval_ms), enabled_(enabled) {
    Rearm();
}

Timer::~Timer() {
    loop_.Disarm(this);
    loop_.UnwatchActivity(*this);
    loop_.UnwatchWallClock(*this);
    for (FireFrame* f = firing_; f != nullptr; f = f->outer) f->alive = false;
}

void Timer::SetInterval(int ms) {
    interval_ms_ = ms < 0 ? 0 : ms;
    Rearm();   // a running timer starts a fresh countdown, even for the same interval
}

void Timer::SetEnabled(bool on) {
    if (on == enabled_) return;   // enabling a running timer leaves its countdown alone
    enabled_ = on;
    Rearm();
}

void Timer::Restart() {
    enabled_ = true;
    Rearm();
}

void Timer::EnableOnGrid() {
    if (enabled_) return;
    enabled_ = true;
    loop_.Disarm(this);
    if (interval_ms_ <= 0) return;
    const int64_t now = loop_.NowMs();
    loop_.Arm(this, now - ((now % interval_ms_) + interval_ms_) % interval_ms_ + interval_ms_);
}

void Timer::Rearm() {
    loop_.Disarm(this);
    if (enabled_ && interval_ms_ > 0) loop_.Arm(this, loop_.NowMs() + interval_ms_);
}

void Timer::Fire() {
    if (enabled_ && interval_ms_ > 0) {
        // Periodic ticks keep to their own grid; a loop that fell a whole interval behind (a long
        // handler, a stalled process) skips the missed ticks rather than firing a burst of them.
        const int64_t now = loop_.NowMs();
        int64_t next = deadline_ + interval_ms_;
        if (next <= now) next = now + interval_ms_;
        loop_.Arm(this, next);
    }
    if (!OnTimer) return;
    // The frame is unlinked however the handler ends (an exception included), unless the
    // handler destroyed the timer.
    struct Scope {
        Timer* timer;
        FireFrame frame;
        ~Scope() {
            if (frame.alive) timer->firing_ = frame.outer;
        }
    } scope{this, FireFrame{true, firing_}};
    firing_ = &scope.frame;
    // A copy, so that a handler that destroys its timer (or replaces OnTimer) does not pull the
    // running function out from under itself.
    const std::function<void()> handler = OnTimer;
    handler();
}

TimerArray::TimerArray(EventLoop& loop) : loop_(loop) {}

TimerArray::~TimerArray() = default;

Timer& TimerArray::Load(int index, int interval_ms, bool enabled) {
    auto it = items_.find(index);
    if (it != items_.end()) return *it->second;
    auto timer = std::make_unique<Timer>(loop_, interval_ms, false);
    timer->OnTimer = [this, index] {
        if (!OnTimer) return;
        const std::function<void(int)> handler = OnTimer;   // the array may go away in it
        handler(index);
    };
    Timer& ref = *timer;
    items_.emplace(index, std::move(timer));
    ref.SetEnabled(enabled);
    return ref;
}

void TimerArray::Unload(int index) {
    auto it = items_.find(index);
    if (it == items_.end()) return;
    // Destroying the element is safe even from its own tick: Timer::Fire runs a copy of the
    // handler and notices that its timer is gone.
    std::unique_ptr<Timer> gone = std::move(it->second);
    items_.erase(it);
}

bool TimerArray::IsLoaded(int index) const { return items_.count(index) != 0; }

Timer* TimerArray::Get(int index) {
    auto it = items_.find(index);
    return it == items_.end() ? nullptr : it->second.get();
}

Timer& TimerArray::operator()(int index) { return Load(index); }

int TimerArray::UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }

int TimerArray::Count() const { return static_cast<int>(items_.size()); }

}  // namespace platform
