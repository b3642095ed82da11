// Work shared out among a few threads for the length of one call: the clip store places a large
// batch in several of its indexes at a time. Nothing else of the station runs meanwhile (the
// caller waits), so the program's event loop stays single-threaded.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qvx {

// The threads a call's work is shared among: the machine's, at most `most`.
inline unsigned SideBySideThreads(unsigned most) {
    return std::clamp(std::thread::hardware_concurrency(), 1u, std::max(most, 1u));
}

// Runs work(0) .. work(count - 1), each once, on the calling thread and up to threads - 1 more,
// which take the next item as they come free; returns when all have run. With threads <= 1 the
// items run in order on the calling thread. The first exception thrown is thrown again here once
// every thread has stopped; the items not begun by then are skipped. Where no thread can be
// started, the calling thread does the work.
template <typename Work>
void RunSideBySide(size_t count, unsigned threads, Work&& work) {
    if (threads <= 1 || count <= 1) {
        for (size_t k = 0; k < count; ++k) work(k);
        return;
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex error_lock;
    auto take = [&] {
        for (size_t k; !failed.load(std::memory_order_relaxed) && (k = next.fetch_add(1)) < count;) {
            try {
                work(k);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(error_lock);
                if (!error) error = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        for (unsigned h = 1; h < threads && h < count; ++h) helpers.emplace_back(take);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one do the work.
    }
    take();
    for (std::thread& h : helpers) h.join();
    if (error) std::rethrow_exception(error);
}

}  // namespace qvx
