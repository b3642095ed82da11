#include "platform/resting_ticker.h"

#include <algorithm>

#include "platform/event_loop.h"
#include "platform/timer.h"

namespace platform {

int64_t TickGrid::StepFrom(int64_t from) const {
    if (taken != std::numeric_limits<int64_t>::min()) from = std::max(from, taken + 1);
    const int64_t behind = from - anchor;
    const int64_t steps = behind <= 0 ? 0 : (behind + period - 1) / period;
    return anchor + steps * period;
}

RestingTicker::RestingTicker(Timer& timer, Owner& owner) : loop_(timer.loop()), timer_(timer), owner_(owner) {}

// The watches hold this ticker: they go with it.
RestingTicker::~RestingTicker() { loop_.UnwatchActivity(timer_); }

void RestingTicker::ArmFor(int64_t at) {
    armed_for_ = at;
    const int64_t now = loop_.NowMs();
    if (at <= now) {
        loop_.FireThisMillisecond(timer_);
    } else {
        timer_.SetInterval(static_cast<int>(at - now));
    }
}

bool RestingTicker::CanRest() const { return loop_.ActivityWatched(); }

bool RestingTicker::Rest(const TickGrid& grid, int64_t ends, int64_t renew_ms) {
    if (!CanRest()) return false;
    grid_ = grid;
    ends_ = ends;
    renew_ms_ = renew_ms;
    resting_ = true;
    ArmFor(ends);
    loop_.WatchActivity(timer_, [this] { WakeForActivity(); });
    return true;
}

void RestingTicker::StopResting() {
    resting_ = false;
    loop_.UnwatchActivity(timer_);
}

// Something is about to run: the timer is armed for the step of its grid it would have taken next,
// and rests again once the loop is idle if that step would change nothing.
void RestingTicker::WakeForActivity() {
    if (!resting_ || !timer_.Enabled()) return;
    const int64_t step = std::min(grid_.StepFrom(loop_.NowMs()), owner_.TickDueBy());
    if (renew_ms_ == 0 && step >= ends_) return;   // the rest ends with that tick anyway
    ArmFor(step);
    loop_.WhenIdle(timer_, [this] { RestIfNothingToDo(); });
}

void RestingTicker::RestIfNothingToDo() {
    if (!resting_ || !timer_.Enabled() || !owner_.TickChangesNothing()) return;
    const int64_t now = loop_.NowMs();
    const int64_t ends = std::min(renew_ms_ > 0 ? grid_.StepFrom(now + renew_ms_) : ends_, owner_.TickDueBy());
    // A rest whose end has come meanwhile is over: the step armed stands.
    if (ends <= now) return;
    Rest(grid_, ends, renew_ms_);
}

}  // namespace platform
