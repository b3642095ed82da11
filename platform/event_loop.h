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
// The same as bits, for the watchers that combine and test them.
inline constexpr unsigned kFdRead = static_cast<unsigned>(FdEvents::Read);
inline constexpr unsigned kFdWrite = static_cast<unsigned>(FdEvents::Write);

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
    // Whether the loop is running a handler of its own now (a timer's tick, a descriptor's
    // readiness, a posted call), as against code of an outer loop or a caller between passes.
    bool Dispatching() const;

    // Brings an armed timer's next tick forward to this millisecond: it fires after the timers
    // already due now, and its later ticks keep to their interval from now. A periodic timer
    // that rested can so take the tick it would have taken had it kept running.
    void FireThisMillisecond(Timer& timer);

    // Descriptor watches, used by sockets and serial ports. The handler gets the events that are
    // ready. A descriptor has at most one watch; watching it again replaces the watch.
    using FdHandler = std::function<void(unsigned ready_events)>;
    void WatchFd(int fd, FdEvents events, FdHandler handler);
    void UnwatchFd(int fd);

    // --- Steps of the wall clock -----------------------------------------------------------------
    // Brings the timer's next tick forward to this millisecond (as FireThisMillisecond) whenever
    // the computer's wall clock is set: a timer armed from the steady clock for a moment of the
    // local time of day would otherwise come late by a forward step. Slewing is not a step. One
    // watch per timer; a destroyed timer drops its watch.
    void WatchWallClock(Timer& timer);
    void UnwatchWallClock(Timer& timer);
    // How the loop learns of a step on the computer's clock: a CLOCK_REALTIME timer descriptor,
    // armed far ahead with cancel-on-set. Its read fails with ECANCELED once the clock was set,
    // and it tells of the next step only when armed again. A stand-in (tests: a descriptor they
    // make readable, reads they script) replaces the kernel's, even on a manual clock, when set
    // before the first WatchWallClock; it must outlive the loop.
    struct WallClockSource {
        virtual ~WallClockSource() = default;
        // The descriptor to watch, -1 when there is none.
        virtual int Open() = 0;
        virtual bool Arm(int fd) = 0;
        // One read: 0 or more when the far timer ran out, -1 with errno set otherwise (ECANCELED:
        // the clock was set; EAGAIN: nothing to read).
        virtual long Read(int fd, uint64_t& expired) = 0;
        virtual void Close(int fd) = 0;
    };
    void SetWallClockSource(WallClockSource* source);

    // --- Activity watches ---------------------------------------------------------------------
    // Calls fn once, before the next thing the loop runs: a descriptor's handler, a posted call,
    // a timer's tick (except `timer`'s own, which drops the watch unheard), and also whenever code
    // outside the loop may have run since (Run, RunOnce, ManualClock::Advance, the outer loop's
    // dispatch calls). Between two such moments nothing in the program changes but the clock, so
    // a periodic timer that only looks whether something changed (a scheduler walking a table)
    // may rest on a watch and be armed again, for the tick it would have taken, when one fires.
    // One watch per timer; watching again replaces it.
    void WatchActivity(Timer& timer, std::function<void()> fn);
    // Calls fn once, when the dispatch under way (with the calls it posted) is done, before the
    // loop runs the next timer or waits, unless `timer` ticks first. It may re-arm timers but
    // must not dispatch anything itself. One per timer; watching again replaces it. A resting
    // timer woken by activity uses it to rest again when the activity left it nothing to do.
    void WhenIdle(Timer& timer, std::function<void()> fn);
    // Drops both of the timer's watches.
    void UnwatchActivity(Timer& timer);
    // Whether the watches see everything that can change the program: not while an outer loop
    // runs handlers of its own (the Qt front end's windows) between the loop's dispatch calls,
    // unless it tells of each one (Observer::ReportsOwnHandlers, NoteOuterActivity).
    bool ActivityWatched() const;
    // An outer loop's own handler (a window's event) is about to run: the activity watches hear
    // of it as of a dispatch, and the outer loop of the deadline they move at once, also from a
    // loop nested in a dispatch (a modal box's).
    void NoteOuterActivity();
    // The outer loop is about to wait for its next event. Inside a dispatch that is a loop nested
    // in a handler (a modal box or file dialog opened from a timer's tick, a posted call or a
    // descriptor's handler): it hears now of the deadline the dispatch moved, which it would
    // otherwise hear of only when the box closed, and every timer keeps its time meanwhile.
    void OuterLoopWaits();

    // --- Hooks for an outer loop (the Qt front end) -------------------------------------------
    // The earliest armed timer deadline in clock milliseconds, if any timer is armed.
    std::optional<int64_t> NextDeadline() const;
    // Fires all timers that are due now, in deadline order; runs posted calls.
    void DispatchDueTimers();
    // Dispatches one descriptor's readiness (the outer loop saw it ready).
    void DispatchFd(int fd, unsigned ready_events);
    // Dispatches, without waiting, every watched descriptor that is ready, as a pass of the loop's
    // own does: what an outer loop calls when ReadinessFd polls readable, so that it watches one
    // descriptor, not each of the loop's (a wake-up then costs the descriptors that are ready).
    // Returns how many were.
    int DispatchReady();
    // Whether the descriptor's readiness shows on ReadinessFd: not for a descriptor the kernel
    // cannot watch that way (a plain file, always ready), which an outer loop watches itself.
    bool ShowsOnReadinessFd(int fd) const;
    // Told whenever a descriptor watch is added, changed or removed (events 0), and whenever the
    // next deadline may have moved, so the outer loop can re-arm its notifiers and its timer.
    struct Observer {
        virtual ~Observer() = default;
        virtual void FdWatchChanged(int fd, unsigned events) = 0;
        virtual void DeadlineChanged() = 0;
        // Whether the outer loop calls NoteOuterActivity before every handler of its own that
        // may change the program: then a timer may rest on the activity watches behind it too.
        virtual bool ReportsOwnHandlers() const { return false; }
    };
    void SetObserver(Observer* observer);

    // Number of armed timers (benchmarks, tests).
    size_t ArmedTimerCount() const;
    // Whether a pass now would dispatch something besides timers: a posted call or a descriptor
    // that is ready (nothing is taken). A driver of several loops on manual clocks (the drill)
    // enters a loop only when this or a due timer says so, as the loop's own wait would: every
    // entry counts as activity, which wakes what rests on activity watches.
    bool HasWork() const;
    // HasWork in two halves, for such a driver looking at all its loops in one wait: whether a
    // posted call or an always-ready descriptor waits (no system call), and a descriptor that
    // polls readable while a watched descriptor of the loop is ready (nothing is taken).
    bool HasPendingCalls() const;
    int ReadinessFd() const;

private:
    friend class Timer;
    friend class ManualClock;
    struct Impl;

    // Timer bookkeeping, used by Timer only.
    uint64_t Arm(Timer* timer, int64_t deadline);
    void Disarm(Timer* timer);
    // Runs the loop through to the given clock time (ManualClock::Advance).
    void RunUntil(int64_t target_ms);
    // The wall clock was set (stepped).
    void WallClockStepped();
    // One wait and dispatch (RunOnce without the activity of its caller).
    bool Pass(int max_wait_ms);

    Clock& clock_;
    bool quit_ = false;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
