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
