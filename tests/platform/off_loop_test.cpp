// Works run beside the loop one after another: a later write of a file is never overtaken by an
// earlier one, whichever takes longer, and each result comes back on the loop in order.
#include "platform/off_loop.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"

namespace {

struct QueueOnLoop {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    platform::OffLoopQueue queue{loop};
    std::mutex m;
    std::vector<std::string> seen;   // what the works did, in the order they did it (any thread)
    void Note(std::string what) {
        const std::lock_guard<std::mutex> lock(m);
        seen.push_back(std::move(what));
    }
    // Turns of the loop until the queue is done (the hand-over comes through a descriptor).
    void RunUntilDone() {
        for (int n = 0; n < 10000 && queue.Running(); ++n) loop.RunOnce(10);
    }
};

}  // namespace

TEST(OffLoopQueue, ALaterWorkStartsOnlyOnceTheEarlierHandedOver) {
    for (const bool by_loop : {true, false}) {   // handed over by the loop's turns, or Finish
        SCOPED_TRACE(by_loop ? "the loop's turns" : "Finish");
        QueueOnLoop q;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::vector<std::string> done;
        q.queue.Add<std::string>(
            [&, released] {
                q.Note("first starts");
                released.wait();   // the first write is the slow one
                q.Note("first ends");
                return std::string("first");
            },
            [&](std::string r) { done.push_back(r); });
        q.queue.Add<std::string>(
            [&] {
                q.Note("second");
                return std::string("second");
            },
            [&](std::string r) {
                done.push_back(r);
                // A work added by a `done` still comes after every one before it.
                q.queue.Add([&] { q.Note("third"); }, [&] { done.push_back("third"); });
            });
        EXPECT_TRUE(q.queue.Running());
        for (int n = 0; n < 5; ++n) q.loop.RunOnce(1);
        EXPECT_TRUE(done.empty());
        release.set_value();
        if (by_loop) {
            q.RunUntilDone();
        } else {
            q.queue.Finish();
        }
        EXPECT_FALSE(q.queue.Running());
        EXPECT_EQ(q.seen, (std::vector<std::string>{"first starts", "first ends", "second", "third"}));
        EXPECT_EQ(done, (std::vector<std::string>{"first", "second", "third"}));
    }
}

TEST(OffLoopQueue, AWorkThatThrowsIsToldOnTheLoopAndTheNextStillRuns) {
    QueueOnLoop q;
    bool first_done = false;
    bool second_done = false;
    q.queue.Add([] { throw std::runtime_error("disk gone"); }, [&] { first_done = true; });
    q.queue.Add([&] { q.Note("second"); }, [&] { second_done = true; });
    EXPECT_THROW(q.queue.Finish(), std::runtime_error);
    EXPECT_FALSE(first_done);
    q.queue.Finish();
    EXPECT_TRUE(second_done);
    EXPECT_EQ(q.seen, std::vector<std::string>{"second"});
}

// A work's `prepare` copies the program's state as the work starts, after the earlier work's
// `settle` put its result in force, and the earlier `done` (which may show a box) comes only once
// the next work started: a write that copies the settings at its start carries what the write
// before it put in force, and the queue never waits for an operator's box.
TEST(OffLoopQueue, TheNextWorkCopiesTheStateTheEarlierSettledAndDoneComesAfterItStarted) {
    for (const bool by_loop : {true, false}) {
        SCOPED_TRACE(by_loop ? "the loop's turns" : "Finish");
        QueueOnLoop q;
        int in_force = 0;   // the program's state, changed on the loop only
        std::vector<std::string> on_loop;
        int written[2] = {-1, -1};
        for (int n = 0; n < 2; ++n) {
            auto copy = std::make_shared<int>(0);
            const std::string name = n == 0 ? "first" : "second";
            q.queue.Add(platform::OffLoopQueue::Steps{
                [&, copy, name] {
                    *copy = in_force;
                    on_loop.push_back(name + " prepare");
                },
                [&written, copy, n] { written[n] = *copy; },
                [&, name, n] {
                    in_force = 10 * (n + 1);
                    on_loop.push_back(name + " settle");
                },
                [&, name] { on_loop.push_back(name + " done"); }});
        }
        if (by_loop) {
            q.RunUntilDone();
        } else {
            q.queue.Finish();
        }
        EXPECT_EQ(on_loop, (std::vector<std::string>{"first prepare", "first settle", "second prepare", "first done",
                                                      "second settle", "second done"}));
        EXPECT_EQ(written[0], 0);
        EXPECT_EQ(written[1], 10);   // the second copied what the first put in force
        EXPECT_EQ(in_force, 20);
    }
}

// A work whose `settle` throws still lets the next work start; the exception reaches the loop
// and that work's `done` is let go of.
TEST(OffLoopQueue, ASettleThatThrowsIsToldOnTheLoopAndTheNextStillRuns) {
    QueueOnLoop q;
    bool first_done = false;
    bool second_done = false;
    q.queue.Add(platform::OffLoopQueue::Steps{{}, [] {}, [] { throw std::runtime_error("bad value"); },
                                              [&] { first_done = true; }});
    q.queue.Add([&] { q.Note("second"); }, [&] { second_done = true; });
    EXPECT_THROW(q.queue.Finish(), std::runtime_error);
    EXPECT_FALSE(first_done);
    q.queue.Finish();
    EXPECT_TRUE(second_done);
    EXPECT_EQ(q.seen, std::vector<std::string>{"second"});
}
