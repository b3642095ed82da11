// The one event loop of a program. Single-threaded: timers and descriptor readiness are
// dispatched one at a time on the thread that runs the loop. In GUI mode Qt's loop drives this
// one through the hooks at the bottom (next deadline, descriptor watch changes, dispatch calls).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clock.h"

namespace platform {

class Timer;

enum class FdEvents : unsigned { Read = 1, Write = 2, ReadWrite = 3 };

class EventLoop {
public:
    // The loop keeps a reference to the clock; a ManualClock is attached to this loop so that
    // ManualClock::Advance runs it.
    explicit EventLoop(Clock& clock);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    Clock& clock() const { return clock_; }
    int64_t NowMs() const { return clock_.NowMs(); }

    // Runs until Quit(): blocks in poll() until the next timer deadline or descriptor event.
    // Only with a real clock.
    void Run();
    void Quit();
    bool QuitRequested() const { return quit_; }

    // One pass: waits at most max_wait_ms (0 = do not block) for descriptors, dispatches the ready
    // ones, then fires every timer that is due. Returns false once Quit() was called.
    bool RunOnce(int max_wait_ms);

    // Calls fn once, from the loop, before the next timer or descriptor dispatch.
    void Post(std::function<void()> fn);

    // Brings an armed timer's next tick forward to this millisecond: it fires after the timers
    // already due now, and its later ticks keep to their interval from now. A periodic timer
    // that rested can so take the tick it would have taken had it kept running.
    void FireThisMillisecond(Timer& timer);

    // Descriptor watches, used by sockets and serial ports. The handler gets the events that are
    // ready. A descriptor has at most one watch; watching it again replaces the watch.
    using FdHandler = std::function<void(unsigned ready_events)>;
    void WatchFd(int fd, FdEvents events, FdHandler handler);
    void UnwatchFd(int fd);

    // --- Hooks for an outer loop (the Qt front end) -------------------------------------------
    // The earliest armed timer deadline in clock milliseconds, if any timer is armed.
    std::optional<int64_t> NextDeadline() const;
    // Fires all timers that are due now, in deadline order; runs posted calls.
    void DispatchDueTimers();
    // Dispatches one descriptor's readiness (the outer loop saw it ready).
    void DispatchFd(int fd, unsigned ready_events);
    // Told whenever a descriptor watch is added, changed or removed (events 0), and whenever the
    // next deadline may have moved, so the outer loop can re-arm its notifiers and its timer.
    struct Observer {
        virtual ~Observer() = default;
        virtual void FdWatchChanged(int fd, unsigned events) = 0;
        virtual void DeadlineChanged() = 0;
    };
    void SetObserver(Observer* observer);

    // Number of armed timers (benchmarks, tests).
    size_t ArmedTimerCount() const;

private:
    friend class Timer;
    friend class ManualClock;
    struct Impl;

    // Timer bookkeeping, used by Timer only.
    uint64_t Arm(Timer* timer, int64_t deadline);
    void Disarm(Timer* timer);
    // Runs the loop through to the given clock time (ManualClock::Advance).
    void RunUntil(int64_t target_ms);

    Clock& clock_;
    bool quit_ = false;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
