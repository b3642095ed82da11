// The working memory of a large load (arenas of large pages given back whole) and the threads
// that place a batch in several indexes at a time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "vozavivav/side_by_side.h"
#include "vozavivav/sorted_index.h"

namespace qvx {
namespace {

bool InArena(const void* p, const void* first, size_t span) {
    const auto* c = static_cast<const char*>(p);
    const auto* f = static_cast<const char*>(first);
    return c >= f && c < f + span;
}

TEST(WorkArena, FreedPiecesAreTakenAgainAndJoinWithTheirNeighbours) {
    WorkArena arena;
    ASSERT_EQ(WorkArena::Current(), &arena);
    char* a = static_cast<char*>(AllocateWorkMemory(1000));   // 1024 with its rounding
    char* b = static_cast<char*>(AllocateWorkMemory(3000));   // 3008
    char* c = static_cast<char*>(AllocateWorkMemory(64));
    char* d = static_cast<char*>(AllocateWorkMemory(5));      // 64
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, a + 1024);
    EXPECT_EQ(c, b + 3008);
    EXPECT_EQ(d, c + 64);
    for (char* p : {a, b, c, d}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_EQ(arena.HighWater(), 1024u + 3008 + 64 + 64);
    std::memset(a, 1, 1000);
    std::memset(b, 2, 3000);

    // a and c freed apart, then b between them: one gap from a to d.
    FreeWorkMemory(a, 1000);
    FreeWorkMemory(c, 64);
    FreeWorkMemory(b, 3000);
    // A piece that fits the joined gap starts where a did; what it leaves is taken next.
    char* e = static_cast<char*>(AllocateWorkMemory(4000));
    EXPECT_EQ(e, a);
    char* f = static_cast<char*>(AllocateWorkMemory(64));
    EXPECT_EQ(f, a + 4032);
    // Nothing fits in what is left (64 bytes): the end is taken.
    char* g = static_cast<char*>(AllocateWorkMemory(128));
    EXPECT_EQ(g, d + 64);
    // Freeing from the end gives the end back, gaps before it included.
    FreeWorkMemory(g, 128);
    FreeWorkMemory(d, 5);
    FreeWorkMemory(e, 4000);
    FreeWorkMemory(f, 64);
    EXPECT_EQ(AllocateWorkMemory(10), a);
    FreeWorkMemory(a, 10);
}

TEST(WorkArena, TablesGrowInTheArenaAndTheHeapServesAgainOnceItEnds) {
    WorkVector<int> before(1000, 7);   // made before the arena: freed through the heap meanwhile
    {
        WorkArena arena;
        const void* first = AllocateWorkMemory(64);
        FreeWorkMemory(const_cast<void*>(first), 64);
        WorkVector<int> grown;
        for (int k = 0; k < 300000; ++k) grown.push_back(k);   // doubling: every step freed behind it
        EXPECT_TRUE(InArena(grown.data(), first, size_t{1} << 30));
        EXPECT_EQ(std::accumulate(grown.begin(), grown.end(), int64_t{0}), int64_t{299999} * 300000 / 2);
        // Each grown table is freed once the next is taken and its gap joins the ones before it:
        // the arena holds about twice the last table, not every step.
        EXPECT_LT(arena.HighWater(), 4 * 300000 * sizeof(int));
        WorkVector<int>().swap(before);   // heap memory freed while the arena stands
        void* outer_piece = AllocateWorkMemory(4096);
        {
            // An arena made inside another serves until it ends; the outer one then again.
            WorkArena inner;
            EXPECT_EQ(WorkArena::Current(), &inner);
            WorkVector<int> in_inner(100, 1);
            EXPECT_FALSE(InArena(in_inner.data(), first, size_t{1} << 30));
            // The outer arena's memory freed meanwhile goes back to the outer arena.
            FreeWorkMemory(outer_piece, 4096);
        }
        EXPECT_EQ(WorkArena::Current(), &arena);
        void* again = AllocateWorkMemory(4096);
        EXPECT_EQ(again, outer_piece);
        FreeWorkMemory(again, 4096);
    }
    EXPECT_EQ(WorkArena::Current(), nullptr);
    WorkVector<int> after(1000, 3);
    EXPECT_EQ(after[999], 3);
}

TEST(WorkArena, EachThreadHasItsOwn) {
    WorkArena here;
    std::thread other([] {
        EXPECT_EQ(WorkArena::Current(), nullptr);
        WorkArena there;
        EXPECT_EQ(WorkArena::Current(), &there);
    });
    other.join();
    EXPECT_EQ(WorkArena::Current(), &here);
}

TEST(RunSideBySide, EveryItemRunsOnceWhateverTheThreads) {
    for (unsigned threads : {0u, 1u, 2u, 3u, 8u}) {
        for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{21}, size_t{500}}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(count) + " items");
            std::vector<std::atomic<int>> runs(count);
            std::vector<size_t> order;
            std::set<std::thread::id> seen;
            std::mutex lock;
            RunSideBySide(count, threads, [&](size_t k) {
                runs[k].fetch_add(1);
                const std::lock_guard<std::mutex> hold(lock);
                order.push_back(k);
                seen.insert(std::this_thread::get_id());
            });
            for (size_t k = 0; k < count; ++k) EXPECT_EQ(runs[k].load(), 1) << k;
            if (threads <= 1) {
                // One thread: the items in order, on the calling thread.
                std::vector<size_t> in_order(count);
                std::iota(in_order.begin(), in_order.end(), size_t{0});
                EXPECT_EQ(order, in_order);
                if (count > 0) EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
            }
            EXPECT_LE(seen.size(), std::max<size_t>(threads, 1));
        }
    }
}

// Each call's work items wait (a few seconds at most) until `want` threads have taken one, so that
// the helpers surely take part; the kernel's ids of the threads seen.
std::set<pid_t> ThreadsOfOneCall(size_t count, unsigned threads, size_t want) {
    std::set<pid_t> seen;
    std::mutex lock;
    RunSideBySide(count, threads, [&](size_t) {
        {
            const std::lock_guard<std::mutex> hold(lock);
            seen.insert(gettid());
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            {
                const std::lock_guard<std::mutex> hold(lock);
                if (seen.size() >= want) return;
            }
            if (std::chrono::steady_clock::now() > until) return;
            std::this_thread::yield();
        }
    });
    return seen;
}

// The kernel's ids of the process's threads now.
std::set<pid_t> ThreadsNow() {
    std::set<pid_t> now;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        now.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return now;
}

TEST(RunSideBySide, TheNextCallIsServedByTheThreadsTheFirstStarted) {
    // The start-up loads in several calls in a row: threads are started for the first only; the
    // later calls' items run on threads that were there before they began.
    ASSERT_EQ(ThreadsOfOneCall(4, 4, 4).size(), 4u);
    for (int call = 0; call < 3; ++call) {
        const std::set<pid_t> before = ThreadsNow();
        const std::set<pid_t> next = ThreadsOfOneCall(4, 4, 4);
        EXPECT_EQ(next.size(), 4u) << "call " << call;
        EXPECT_TRUE(std::includes(before.begin(), before.end(), next.begin(), next.end())) << "call " << call;
    }
}

TEST(RunSideBySide, CallsMadeInsideAWorkItemOrFromAnotherThreadRunEveryItemOnce) {
    // The helpers are taken by the outer call: the inner calls start threads of their own.
    std::vector<std::atomic<int>> runs(8 * 50);
    RunSideBySide(8, 3, [&](size_t outer) {
        RunSideBySide(50, 3, [&](size_t inner) { runs[outer * 50 + inner].fetch_add(1); });
    });
    std::vector<std::atomic<int>> other_runs(2000);
    std::thread other([&] {
        for (int call = 0; call < 20; ++call) {
            RunSideBySide(100, 4, [&](size_t k) { other_runs[call * 100 + k].fetch_add(1); });
        }
    });
    std::vector<std::atomic<int>> here_runs(2000);
    for (int call = 0; call < 20; ++call) {
        RunSideBySide(100, 4, [&](size_t k) { here_runs[call * 100 + k].fetch_add(1); });
    }
    other.join();
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
    for (const auto& r : other_runs) EXPECT_EQ(r.load(), 1);
    for (const auto& r : here_runs) EXPECT_EQ(r.load(), 1);
}

TEST(RunSideBySide, TheFirstFailureIsThrownOnceEveryThreadHasStopped) {
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::atomic<int> running{0}, ran{0};
        auto work = [&](size_t k) {
            running.fetch_add(1);
            ran.fetch_add(1);
            if (k == 4) {
                running.fetch_sub(1);
                throw std::runtime_error("item 4");
            }
            running.fetch_sub(1);
        };
        try {
            RunSideBySide(1000, threads, work);
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "item 4");
        }
        EXPECT_EQ(running.load(), 0);
        // On one thread the items after the failure were not begun.
        if (threads == 1) EXPECT_EQ(ran.load(), 5);
    }
}

}  // namespace
}  // namespace qvx
