#include "platform/event_loop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/signal_watcher.h"
#include "platform/timer.h"

using namespace std::chrono_literals;

namespace {

struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int fds[2];
        if (::pipe(fds) == 0) { r = fds[0]; w = fds[1]; }
    }
    ~Pipe() {
        if (r >= 0) ::close(r);
        if (w >= 0) ::close(w);
    }
    void Put(const std::string& s) const { ASSERT_EQ(::write(w, s.data(), s.size()), (ssize_t)s.size()); }
    std::string Take() const {
        char buf[256];
        ssize_t n = ::read(r, buf, sizeof buf);
        return n > 0 ? std::string(buf, n) : std::string();
    }
};

struct RecordingObserver : platform::EventLoop::Observer {
    std::vector<std::pair<int, unsigned>> watch_changes;
    int deadline_changes = 0;
    void FdWatchChanged(int fd, unsigned events) override { watch_changes.emplace_back(fd, events); }
    void DeadlineChanged() override { ++deadline_changes; }
};

}  // namespace

TEST(EventLoopManual, ReadinessIsProcessedBetweenTimersAtTheTimeItHappened) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    Pipe p;
    std::vector<std::string> log;
    loop.WatchFd(p.r, platform::FdEvents::Read, [&](unsigned ev) {
        EXPECT_EQ(ev, static_cast<unsigned>(platform::FdEvents::Read));
        log.push_back("read " + p.Take() + "@" + std::to_string(clock.NowMs()));
    });
    platform::Timer writer(loop, 10, true), other(loop, 20, true);
    writer.OnTimer = [&] { writer.SetEnabled(false); p.Put("x"); };
    other.OnTimer = [&] { log.push_back("other@" + std::to_string(clock.NowMs())); p.Put("y"); };
    clock.Advance(20ms);
    // Data written at 10 is seen before the timer of 20; data written at 20 by the last timer is
    // still seen within the same Advance.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "read x@10");
    EXPECT_EQ(log[1], "other@20");
    EXPECT_EQ(log[2], "read y@20");
    loop.UnwatchFd(p.r);
}

TEST(EventLoopManual, PostedCallsRunBeforeTheNextTimerAndAdvanceZeroPumps) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    std::vector<std::string> log;
    platform::Timer t(loop, 5, true);
    t.OnTimer = [&] { log.push_back("tick"); t.SetEnabled(false); };
    loop.Post([&] { log.push_back("posted"); });
    EXPECT_EQ(loop.NextDeadline(), std::optional<int64_t>(0));   // something is waiting now
    clock.Advance(0ms);
    ASSERT_EQ(log.size(), 1u);
    clock.Advance(10ms);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "tick");
}

// HasWork says whether entering the loop would dispatch anything but timers, and looking takes
// nothing: the datagram or the posted call is still there for the pass that runs it. Its two
// halves (the posted calls, and the loop's readiness descriptor that a driver of several loops
// polls with the others') say the same between them.
TEST(EventLoopManual, HasWorkSeesReadyDescriptorsAndPostedCallsWithoutTakingThem) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    const auto readable = [&loop] {
        pollfd f{loop.ReadinessFd(), POLLIN, 0};
        return ::poll(&f, 1, 0) == 1 && (f.revents & POLLIN) != 0;
    };
    const auto halves_agree = [&] { return loop.HasWork() == (loop.HasPendingCalls() || readable()); };
    EXPECT_FALSE(loop.HasWork());
    EXPECT_TRUE(halves_agree());
    Pipe p;
    std::vector<std::string> log;
    loop.WatchFd(p.r, platform::FdEvents::Read, [&](unsigned) { log.push_back("read " + p.Take()); });
    platform::Timer t(loop, 5, true);
    EXPECT_FALSE(loop.HasWork());   // a timer alone is the deadline's affair
    EXPECT_FALSE(readable());
    p.Put("x");
    EXPECT_TRUE(loop.HasWork());
    EXPECT_TRUE(loop.HasWork());
    EXPECT_TRUE(readable());
    EXPECT_FALSE(loop.HasPendingCalls());
    clock.Advance(0ms);
    ASSERT_EQ(log, std::vector<std::string>{"read x"});
    EXPECT_FALSE(loop.HasWork());
    EXPECT_FALSE(readable());
    loop.Post([&] { log.push_back("posted"); });
    EXPECT_TRUE(loop.HasWork());
    EXPECT_TRUE(loop.HasPendingCalls());
    EXPECT_FALSE(readable());
    clock.Advance(0ms);
    EXPECT_FALSE(loop.HasWork());
    EXPECT_TRUE(halves_agree());
    EXPECT_EQ(log.back(), "posted");
    loop.UnwatchFd(p.r);
}

TEST(EventLoopManual, AWatchRemovedOrReplacedByAnotherHandlerGetsNoStaleEvent) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    Pipe a, b;
    int a_calls = 0, b_calls = 0, b2_calls = 0;
    // Both are ready in the same round; whichever runs first removes/replaces the other.
    loop.WatchFd(a.r, platform::FdEvents::Read, [&](unsigned) {
        ++a_calls;
        a.Take();
        loop.UnwatchFd(b.r);
        loop.WatchFd(b.r, platform::FdEvents::Read, [&](unsigned) { ++b2_calls; b.Take(); });
    });
    loop.WatchFd(b.r, platform::FdEvents::Read, [&](unsigned) {
        ++b_calls;
        b.Take();
        loop.UnwatchFd(a.r);
    });
    a.Put("1");
    b.Put("2");
    clock.Advance(0ms);
    // Exactly one of the two handlers ran first; the other watch was removed or replaced before
    // its stale readiness was delivered.
    EXPECT_EQ(a_calls + b_calls, 1);
    EXPECT_LE(b2_calls, 1);
    loop.UnwatchFd(a.r);
    loop.UnwatchFd(b.r);
}

TEST(EventLoopActivity, AWatchIsToldOnceBeforeTheNextThingTheLoopRunsButNotForItsOwnTimer) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    std::vector<std::string> log;
    platform::Timer resting(loop, 1000, true), other(loop, 10, true);
    resting.OnTimer = [&] { log.push_back("resting@" + std::to_string(clock.NowMs())); };
    auto watch = [&] { loop.WatchActivity(resting, [&] { log.push_back("woken@" + std::to_string(clock.NowMs())); }); };
    EXPECT_TRUE(loop.ActivityWatched());

    // Code outside the loop may have changed anything: running the loop again tells the watch.
    watch();
    clock.Advance(0ms);
    loop.RunOnce(0);   // told already: nothing more
    EXPECT_EQ(log, (std::vector<std::string>{"woken@0"}));

    // Another timer's tick tells it, once (the watch is taken in a tick, after that tick was
    // told), and so do a descriptor's handler and a posted call.
    log.clear();
    Pipe p;
    loop.WatchFd(p.r, platform::FdEvents::Read, [&](unsigned) { log.push_back("read " + p.Take()); });
    int ticks = 0;
    other.OnTimer = [&] {
        ++ticks;
        log.push_back("other@" + std::to_string(clock.NowMs()));
        if (ticks == 1) watch();
        if (ticks == 3) {
            watch();
            p.Put("x");
        }
        if (ticks == 4) {
            watch();
            loop.Post([&] { log.push_back("posted"); });
        }
    };
    clock.Advance(40ms);
    EXPECT_EQ(log, (std::vector<std::string>{"other@10", "woken@20", "other@20", "other@30", "woken@30", "read x",
                                             "other@40", "woken@40", "posted"}));
    loop.UnwatchFd(p.r);

    // The watched timer's own tick drops the watch unheard; so does unwatching.
    log.clear();
    ticks = 100;
    other.OnTimer = [&] {
        if (clock.NowMs() == 990) watch();
    };
    clock.Advance(960ms);
    EXPECT_EQ(log, (std::vector<std::string>{"resting@1000"}));
    other.SetEnabled(false);
    watch();
    loop.UnwatchActivity(resting);
    clock.Advance(0ms);
    EXPECT_EQ(log.size(), 1u);

    // A timer destroyed with its watch held leaves nothing behind.
    auto gone = std::make_unique<platform::Timer>(loop, 5, true);
    loop.WatchActivity(*gone, [&] { log.push_back("gone"); });
    gone.reset();
    clock.Advance(0ms);
    EXPECT_EQ(log.size(), 1u);
}

TEST(EventLoopActivity, AnIdleWatchRunsWhenTheDispatchThatTookItIsDone) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    std::vector<std::string> log;
    platform::Timer a(loop, 10, true), b(loop, 10, true), c(loop, 15, true), own(loop, 30, true);
    a.OnTimer = [&] {
        a.SetEnabled(false);
        log.push_back("a@" + std::to_string(clock.NowMs()));
        loop.WhenIdle(own, [&] { log.push_back("idle@" + std::to_string(clock.NowMs())); });
        loop.Post([&] { log.push_back("posted@" + std::to_string(clock.NowMs())); });
    };
    b.OnTimer = [&] {
        b.SetEnabled(false);
        log.push_back("b@" + std::to_string(clock.NowMs()));
    };
    c.OnTimer = [&] {
        c.SetEnabled(false);
        log.push_back("c@" + std::to_string(clock.NowMs()));
    };
    own.OnTimer = [&] { log.push_back("own@" + std::to_string(clock.NowMs())); };
    // After a's calls, before b's tick of the same millisecond; once.
    clock.Advance(20ms);
    EXPECT_EQ(log, (std::vector<std::string>{"a@10", "posted@10", "idle@10", "b@10", "c@15"}));
    // Unwatching drops it.
    log.clear();
    loop.WhenIdle(own, [&] { log.push_back("idle"); });
    loop.UnwatchActivity(own);
    clock.Advance(10ms);
    EXPECT_EQ(log, (std::vector<std::string>{"own@30"}));
}

TEST(EventLoopWallClock, ASetOfTheWallClockBringsAWatchingTimerForward) {
    platform::ManualClock clock(platform::LocalDateTime{2026, 1, 1, 8, 0, 0, 0, 4});
    platform::EventLoop loop(clock);
    std::vector<std::string> log;
    platform::Timer watching(loop, 10000, true), other(loop, 10000, true);
    watching.OnTimer = [&] { log.push_back("watching@" + std::to_string(clock.NowMs())); };
    other.OnTimer = [&] { log.push_back("other@" + std::to_string(clock.NowMs())); };
    loop.WatchWallClock(watching);
    // Another program steps the clock, forward or back: the watching timer ticks at that moment,
    // seeing the new time, and keeps its interval from there; the other timer is not told.
    std::string seen;
    watching.OnTimer = [&] {
        log.push_back("watching@" + std::to_string(clock.NowMs()));
        seen = std::to_string(clock.LocalNow().second) + "." + std::to_string(clock.LocalNow().millisecond);
    };
    clock.StepLocalAt(1000, 38);
    clock.StepLocalAt(3000, -2000);
    clock.Advance(5000ms);
    EXPECT_EQ(log, (std::vector<std::string>{"watching@1000", "watching@3000"}));
    EXPECT_EQ(seen, "1.38");
    // Setting the clock from within the program (SetLocal) does the same.
    log.clear();
    clock.SetLocal(platform::LocalDateTime{2026, 1, 1, 9, 0, 0, 0, 4});
    clock.Advance(0ms);
    EXPECT_EQ(log, (std::vector<std::string>{"watching@5000"}));
    // Unwatched or destroyed, a timer is not told.
    log.clear();
    loop.UnwatchWallClock(watching);
    auto gone = std::make_unique<platform::Timer>(loop, 10000, true);
    gone->OnTimer = [&] { log.push_back("gone"); };
    loop.WatchWallClock(*gone);
    gone.reset();
    clock.StepLocalAt(6000, 38);
    clock.Advance(2000ms);
    EXPECT_TRUE(log.empty()) << log.front();
}

// The kernel's side of the wall-clock watch, played by the test: a timer descriptor armed with
// cancel-on-set. A step of the clock cancels an armed timer (its descriptor turns readable and
// its read fails with ECANCELED) and leaves it cancelled: a step while it is not armed again
// tells nothing.
struct ScriptedWallClock : platform::EventLoop::WallClockSource {
    Pipe pipe;
    bool armed = false, cancelled = false, pending = false;
    int arms = 0, reads = 0;
    int Open() override { return pipe.r; }
    bool Arm(int) override {
        armed = true;
        cancelled = false;
        ++arms;
        return true;
    }
    long Read(int, uint64_t&) override {
        ++reads;
        if (pending) (void)pipe.Take();
        pending = false;
        if (cancelled) {
            cancelled = false;
            errno = ECANCELED;
            return -1;
        }
        errno = EAGAIN;
        return -1;
    }
    void Close(int) override {}
    // Another program sets the computer's clock.
    void Step() {
        if (!armed) return;
        armed = false;
        cancelled = true;
        Wake();
    }
    // The descriptor turns readable for nothing the watch is waiting for.
    void Wake() {
        pipe.Put("x");
        pending = true;
    }
};

TEST(EventLoopWallClock, TheKernelsCancelledReadBringsTheTimerForwardAndTheWatchIsArmedAgain) {
    ScriptedWallClock kernel;   // outlives the loop
    platform::ManualClock clock(platform::LocalDateTime{2026, 1, 1, 8, 0, 0, 0, 4});
    platform::EventLoop loop(clock);
    loop.SetWallClockSource(&kernel);
    std::vector<int64_t> ticks;
    platform::Timer watching(loop, 10000, true);
    watching.OnTimer = [&] { ticks.push_back(clock.NowMs()); };
    loop.WatchWallClock(watching);
    EXPECT_EQ(kernel.arms, 1);
    // Three steps, a second or two apart: each one is told, so the watch was armed after each.
    for (int64_t at : {1000, 3000, 3500}) {
        clock.Advance(std::chrono::milliseconds(at - clock.NowMs()));
        kernel.Step();
        clock.Advance(0ms);
    }
    clock.Advance(1000ms);
    EXPECT_EQ(ticks, (std::vector<int64_t>{1000, 3000, 3500}));
    EXPECT_EQ(kernel.arms, 4);
    EXPECT_TRUE(kernel.armed);
    // A read that finds nothing cancelled (the descriptor woke for another reason) is no step.
    kernel.Wake();
    clock.Advance(10ms);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_FALSE(kernel.pending);
}

TEST(EventLoopActivity, WatchesDoNotSeeAnOuterLoopsOwnHandlers) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    RecordingObserver outer;
    loop.SetObserver(&outer);
    EXPECT_FALSE(loop.ActivityWatched());
    loop.SetObserver(nullptr);
    EXPECT_TRUE(loop.ActivityWatched());
}

// An outer loop that tells of each handler of its own (a window's event) before it runs: the
// watches see everything again, hear of such a handler as of a dispatch, and a tick the outer
// loop fires is its own timer's tick, which wakes no watch of that timer.
TEST(EventLoopActivity, AnOuterLoopThatTellsOfItsHandlersLetsTimersRest) {
    struct TellingObserver : RecordingObserver {
        bool ReportsOwnHandlers() const override { return true; }
    } outer;
    struct SetClock : platform::Clock {   // the outer loop's "now", moved by hand
        int64_t now = 0;
        int64_t NowMs() const override { return now; }
        platform::LocalDateTime LocalNow() const override { return {}; }
        void SetNowMs(int64_t ms) { now = ms; }
    } clock;
    platform::EventLoop loop(clock);
    platform::Timer rest(loop, 1000, true), other(loop, 300, true);
    other.OnTimer = [&] { other.SetEnabled(false); };
    int woken = 0;
    loop.SetObserver(&outer);
    EXPECT_TRUE(loop.ActivityWatched());
    loop.WatchActivity(rest, [&] { ++woken; });

    // The outer loop fires the timers at their deadlines: the other timer's tick wakes the watch,
    // the resting timer's own tick does not.
    clock.SetNowMs(300);
    loop.DispatchDueTimers();
    EXPECT_EQ(woken, 1);
    loop.WatchActivity(rest, [&] { ++woken; });
    clock.SetNowMs(1000);
    loop.DispatchDueTimers();
    EXPECT_EQ(woken, 1);

    // A window's handler is told before it runs; nothing is watched any more: nothing is called.
    loop.WatchActivity(rest, [&] { ++woken; });
    loop.NoteOuterActivity();
    EXPECT_EQ(woken, 2);
    loop.NoteOuterActivity();
    EXPECT_EQ(woken, 2);

    // Inside a dispatch (a handler's modal box runs the outer loop) the deadline the woken watch
    // moves is told at once, not at the end of the dispatch.
    platform::Timer modal(loop, 10, true);
    modal.OnTimer = [&] {
        modal.SetEnabled(false);
        loop.WatchActivity(rest, [&] { rest.SetInterval(5); });
        const int told = outer.deadline_changes;
        loop.NoteOuterActivity();   // the operator clicks in the box's loop
        EXPECT_GT(outer.deadline_changes, told);
        EXPECT_EQ(loop.NextDeadline(), std::optional<int64_t>(clock.NowMs() + 5));
    };
    clock.SetNowMs(1010);
    loop.DispatchDueTimers();
    loop.SetObserver(nullptr);
}

TEST(EventLoopHooks, ObserverLearnsOfWatchesAndOfAnEarlierDeadline) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    Pipe p;
    loop.WatchFd(p.r, platform::FdEvents::Read, [](unsigned) {});
    RecordingObserver obs;
    loop.SetObserver(&obs);   // replays the watch that already exists
    ASSERT_EQ(obs.watch_changes.size(), 1u);
    EXPECT_EQ(obs.watch_changes[0], std::make_pair(p.r, 1u));

    platform::Timer slow(loop, 1000, true);
    const int after_first = obs.deadline_changes;
    EXPECT_GT(after_first, 0);
    EXPECT_EQ(loop.NextDeadline(), std::optional<int64_t>(1000));
    platform::Timer later(loop, 5000, true);   // not earlier: the outer timer need not move
    EXPECT_EQ(obs.deadline_changes, after_first);
    platform::Timer fast(loop, 1, true);
    EXPECT_GT(obs.deadline_changes, after_first);
    EXPECT_EQ(loop.NextDeadline(), std::optional<int64_t>(1));

    loop.UnwatchFd(p.r);
    EXPECT_EQ(obs.watch_changes.back(), std::make_pair(p.r, 0u));
    loop.SetObserver(nullptr);
}

TEST(EventLoopHooks, AnOuterLoopDrivesTimersAndDescriptorsThroughTheHooks) {
    platform::ManualClock clock;   // the outer loop's "now", moved by hand here
    platform::EventLoop loop(clock);
    Pipe p;
    std::string got;
    loop.WatchFd(p.r, platform::FdEvents::Read, [&](unsigned) { got += p.Take(); });
    int ticks = 0;
    platform::Timer t(loop, 10, true);
    t.OnTimer = [&] { ++ticks; };
    loop.DispatchDueTimers();
    EXPECT_EQ(ticks, 0);
    p.Put("abc");
    loop.DispatchFd(p.r, static_cast<unsigned>(platform::FdEvents::Read));
    EXPECT_EQ(got, "abc");
    loop.DispatchFd(12345, 1);   // unknown descriptor: ignored
    loop.UnwatchFd(p.r);
}

TEST(EventLoopReal, RunBlocksUntilQuitAndFiresRealTimers) {
    // On the real clock a test asserts what happened and in which order, never how long it took:
    // a busy machine may run any tick late.
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    const int64_t before = clock.NowMs();   // read before the timer is armed
    platform::Timer t(loop, 2, true);
    platform::Timer later(loop, 3600 * 1000, true);   // far beyond the quit: never fires
    std::vector<int64_t> at;
    bool later_fired = false;
    later.OnTimer = [&] { later_fired = true; };
    t.OnTimer = [&] {
        at.push_back(clock.NowMs());
        if (at.size() == 3) loop.Quit();
    };
    loop.Run();
    ASSERT_EQ(at.size(), 3u);   // Run returned at the quit of the third tick, not before
    EXPECT_TRUE(loop.QuitRequested());
    EXPECT_FALSE(later_fired);
    // No tick came before its deadline, counted from a time read before the timer was armed;
    // how much later each came is the machine's business.
    for (size_t i = 0; i < at.size(); ++i) EXPECT_GE(at[i], before + 2 * static_cast<int64_t>(i + 1)) << i;
}

TEST(EventLoopReal, RunOnceWakesForADescriptor) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    Pipe p;
    std::string got;
    loop.WatchFd(p.r, platform::FdEvents::Read, [&](unsigned) { got = p.Take(); });
    p.Put("go");
    EXPECT_TRUE(loop.RunOnce(1000));   // returns at once: the data is there
    EXPECT_EQ(got, "go");
    loop.UnwatchFd(p.r);
}

TEST(EventLoopReal, ADescriptorNumberClosedUnwatchedAndGivenOutAgainGetsItsNewWatch) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    int old_calls = 0;
    int reused = -1;
    {
        Pipe first;
        loop.WatchFd(first.r, platform::FdEvents::Read, [&](unsigned) { ++old_calls; });
        reused = first.r;
    }   // closed while still watched
    Pipe second;
    if (second.r != reused) std::swap(second.r, second.w);   // the read end takes the old number
    ASSERT_EQ(second.r, reused);
    ::close(second.w);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::dup2(fds[0], second.r), second.r);
    ::close(fds[0]);
    second.w = fds[1];
    std::string got;
    loop.WatchFd(second.r, platform::FdEvents::Read, [&](unsigned) { got = second.Take(); });
    second.Put("again");
    EXPECT_TRUE(loop.RunOnce(1000));
    EXPECT_EQ(got, "again");
    EXPECT_EQ(old_calls, 0);
    loop.UnwatchFd(second.r);
}

TEST(EventLoopReal, APlainFileIsAlwaysReadyAsPollHasIt) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    char name[] = "/tmp/qvx_event_loop_XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::unlink(name);
    int calls = 0;
    loop.WatchFd(fd, platform::FdEvents::Read, [&](unsigned ev) { calls += ev == 1 ? 1 : 100; });
    EXPECT_TRUE(loop.RunOnce(1000));
    EXPECT_EQ(calls, 1);
    loop.UnwatchFd(fd);
    EXPECT_TRUE(loop.RunOnce(0));
    EXPECT_EQ(calls, 1);
    ::close(fd);
}

TEST(SignalWatcher, DeliversTheSignalOnTheLoopSoItCanQuit) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    int seen = 0;
    {
        platform::SignalWatcher w(loop, {SIGUSR1}, [&](int sig) {
            seen = sig;
            loop.Quit();
        });
        ASSERT_TRUE(w.ok());
        ::raise(SIGUSR1);   // blocked: waits on the descriptor instead of killing the test
        loop.Run();
    }
    EXPECT_EQ(seen, SIGUSR1);
}
