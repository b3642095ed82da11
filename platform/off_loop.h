// Work done on a thread of its own while the loop goes on: a whole-file read or write of tens of
// megabytes that would hold the station's loop (and every start the scheduler has due) for a
// tenth of a second. The work fills values of its own and touches nothing the loop's handlers
// touch; what it made comes back to the loop through a descriptor the loop watches (an eventfd),
// and `done` takes it there, in a dispatch of its own, as any readiness is handled. The loop stays
// the one thread that changes the program's state.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "platform/event_loop.h"

namespace platform {

class OffLoopWork {
public:
    // Starts `work` on a thread of its own; once it ended, `done` runs on the loop. A work that
    // throws has its exception thrown again on the loop, where `done` would have run.
    OffLoopWork(EventLoop& loop, std::function<void()> work, std::function<void()> done);
    // Waits for a work still under way; `done` then never runs.
    ~OffLoopWork();
    OffLoopWork(const OffLoopWork&) = delete;
    OffLoopWork& operator=(const OffLoopWork&) = delete;

    // Until `done` ran (or was let go of by the destructor).
    bool Running() const { return !handed_over_; }
    // Waits for the work to end and runs `done` now, on the caller's turn of the loop, rather
    // than at the loop's next look: for a caller that cannot go on without the result (a program
    // that closes, a test). Nothing once `done` ran.
    void Finish();

private:
    void HandOver();

    EventLoop& loop_;
    int fd_ = -1;
    std::function<void()> done_;
    std::exception_ptr failure_;
    std::thread thread_;
    bool handed_over_ = false;
};

// The work's result handed to `done` on the loop.
template <class Result>
std::unique_ptr<OffLoopWork> StartOffLoop(EventLoop& loop, std::function<Result()> work,
                                          std::function<void(Result)> done) {
    auto result = std::make_shared<std::optional<Result>>();
    return std::make_unique<OffLoopWork>(
        loop, [result, work = std::move(work)] { result->emplace(work()); },
        [result, done = std::move(done)] {
            if (*result) done(std::move(**result));
        });
}

// Works run off the loop one after another, in the order they were added (the next starts once
// the one before handed over), each `done` on the loop in that order: a file written by each (QVX.INI rewritten for a remembered
// EventBase file, then for a settings save) ends up as the last one wrote it, never as an earlier
// write that overtook a later one.
class OffLoopQueue {
public:
    explicit OffLoopQueue(EventLoop& loop) : loop_(loop) {}
    // Waits for the work under way and runs the works not started, here, each after its
    // `prepare` (a program that closes keeps the writes it asked for); every `settle` and `done`
    // left is let go of.
    ~OffLoopQueue();
    OffLoopQueue(const OffLoopQueue&) = delete;
    OffLoopQueue& operator=(const OffLoopQueue&) = delete;

    // A work in four steps. `prepare` runs on the loop as the work starts (after every earlier
    // work's `settle`), so that what it copies for the work is the program's state of that moment;
    // `work` runs beside the loop; `settle` runs on the loop at the hand-over, before the next
    // work's `prepare`, and changes no window (a box there would hold the queue); `done` follows
    // in the same turn, once the next work started. Any step may be empty.
    struct Steps {
        std::function<void()> prepare;
        std::function<void()> work;
        std::function<void()> settle;
        std::function<void()> done;
    };
    void Add(Steps steps);
    void Add(std::function<void()> work, std::function<void()> done) {
        Add(Steps{{}, std::move(work), {}, std::move(done)});
    }
    template <class Result>
    void Add(std::function<Result()> work, std::function<void(Result)> done) {
        auto result = std::make_shared<std::optional<Result>>();
        Add([result, work = std::move(work)] { result->emplace(work()); },
            [result, done = std::move(done)] {
                if (*result) done(std::move(**result));
            });
    }
    // Whether a work runs or waits, or a `done` is still to run.
    bool Running() const { return running_ != nullptr || !waiting_.empty(); }
    // Runs every work and its `done` now, in order, on the caller's turn (a program that closes, a
    // test, a caller that needs the file written); works added by a `done` meanwhile too.
    void Finish();

private:
    void StartNext();

    EventLoop& loop_;
    std::deque<Steps> waiting_;
    std::unique_ptr<OffLoopWork> running_;
};

}  // namespace platform
