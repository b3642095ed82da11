// A periodic timer that rests while its ticks could change nothing. Its owner ticks it on a grid
// of its own (the controller's 50 ms poll, the scheduler's 10 ms steps of the local time, the send
// pump's resting looks); once a tick leaves nothing to do, the owner lets it rest on the loop's
// activity watch, armed for the tick that ends the rest. Between two moments something runs in the
// loop nothing the owner looks at changes, so the first thing that runs arms the timer again for
// the step of the grid it would have taken had it kept ticking (this millisecond's, after what
// runs now, when that step has not been taken yet); before the loop waits again, the timer rests
// again if the owner says that step would change nothing. The owner so takes every tick that can
// change something on the millisecond it would have taken it, and none of the others.
//
// Behind an outer loop whose own handlers the loop does not see (ActivityWatched false) nothing
// rests: the owner keeps ticking on its grid.
#pragma once

#include <cstdint>
#include <limits>

namespace platform {

class EventLoop;
class Timer;

// Steps `period` ms apart through `anchor` (the first at the anchor), and the tick taken last,
// which a woken timer does not take again.
struct TickGrid {
    int64_t anchor = 0;
    int64_t period = 1;
    int64_t taken = std::numeric_limits<int64_t>::min();

    // The first step at `from` or later, not before the anchor and past the step taken.
    int64_t StepFrom(int64_t from) const;
};

class RestingTicker {
public:
    // The owner of the timer, asked when the loop goes idle after something woke the rest.
    class Owner {
    public:
        // Whether the tick the woken timer is armed for would change nothing.
        virtual bool TickChangesNothing() const = 0;
        // The latest moment of the owner's next tick, off the grid when it must be (work that
        // falls due then, with nothing running before): no rest, nor a wake, passes it.
        virtual int64_t TickDueBy() const { return std::numeric_limits<int64_t>::max(); }

    protected:
        ~Owner() = default;
    };

    // The ticker arms `timer` but leaves its handler and its enabling to the owner; it must not
    // outlive the timer.
    RestingTicker(Timer& timer, Owner& owner);
    ~RestingTicker();
    RestingTicker(const RestingTicker&) = delete;
    RestingTicker& operator=(const RestingTicker&) = delete;

    // Arms the timer for its tick at `at`: this millisecond's, after the timers already due, when
    // `at` is not later than now.
    void ArmFor(int64_t at);
    // The tick the timer was last armed for by ArmFor or a rest.
    int64_t ArmedFor() const { return armed_for_; }

    // Whether the loop sees everything that runs, so that a rest is heard of when it must end.
    bool CanRest() const;
    // Rests until the tick at `ends` (a step of `grid`, or the owner's TickDueBy); see above. With renew_ms above 0 a rest
    // taken up again after a wake ends at the first step renew_ms after that moment, and a wake
    // at the rest's last step takes it up again too; with 0 the rest keeps its end. False, and
    // nothing changed, where the loop does not see everything that runs.
    bool Rest(const TickGrid& grid, int64_t ends, int64_t renew_ms = 0);
    // A tick came, or the owner woke the timer itself: no rest, no watch.
    void StopResting();
    // Resting, or woken by activity and armed for a step of the grid, until StopResting.
    bool Resting() const { return resting_; }
    int64_t RestEnds() const { return ends_; }

private:
    void WakeForActivity();
    void RestIfNothingToDo();

    EventLoop& loop_;
    Timer& timer_;
    Owner& owner_;
    int64_t armed_for_ = 0;
    TickGrid grid_;
    int64_t ends_ = 0;
    int64_t renew_ms_ = 0;
    bool resting_ = false;
};

}  // namespace platform
