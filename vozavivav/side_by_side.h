// Work shared out among a few threads for the length of one call: the clip store places a large
// batch in several of its indexes at a time, the EventBase load reads its file in pieces. Nothing
// else of the station runs meanwhile (the caller waits), so the program's event loop stays
// single-threaded.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

// The helper threads RunSideBySide shares work with. They are started when a call first needs
// them and kept, each asleep on a condition with no time-out (an idle station is not woken by
// them), so that the start-up's several loads in a row pay for starting threads once. One call at a
// time has them; a call made while they are taken (from another thread, or from inside a work item)
// starts threads of its own for its length, as before.
class SideBySideCrew {
public:
    static SideBySideCrew& Shared() {
        static SideBySideCrew crew;
        return crew;
    }

    SideBySideCrew() = default;
    SideBySideCrew(const SideBySideCrew&) = delete;
    SideBySideCrew& operator=(const SideBySideCrew&) = delete;
    ~SideBySideCrew() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // Runs take() on the calling thread and on up to `helpers` of the crew's threads at once, and
    // returns once every helper that took part has finished. False (nothing run) where the crew is
    // taken by another call.
    template <typename Take>
    bool Run(unsigned helpers, Take& take) {
        std::unique_lock<std::mutex> hold(lock_);
        if (busy_) return false;
        busy_ = true;
        try {
            while (threads_.size() < helpers) threads_.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there and this one do the work.
        }
        job_ = [](void* t) { (*static_cast<Take*>(t))(); };
        job_arg_ = &take;
        seats_ = std::min<size_t>(helpers, threads_.size());
        const bool called = seats_ > 0;
        hold.unlock();
        if (called) wake_.notify_all();
        take();
        hold.lock();
        // No helper joins from now on; wait for those that did.
        seats_ = 0;
        done_.wait(hold, [this] { return working_ == 0; });
        job_ = nullptr;
        job_arg_ = nullptr;
        busy_ = false;
        return true;
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [this] { return stopping_ || seats_ > 0; });
            if (stopping_) return;
            --seats_;
            ++working_;
            void (*job)(void*) = job_;
            void* arg = job_arg_;
            hold.unlock();
            job(arg);
            hold.lock();
            if (--working_ == 0) done_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    void (*job_)(void*) = nullptr;
    void* job_arg_ = nullptr;
    size_t seats_ = 0;    // helpers still to join the current call
    size_t working_ = 0;  // helpers running the current call's take()
    bool busy_ = false;
    bool stopping_ = false;
};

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
    const unsigned helpers = static_cast<unsigned>(std::min<size_t>(threads - 1, count - 1));
    if (!SideBySideCrew::Shared().Run(helpers, take)) {
        std::vector<std::thread> own;
        own.reserve(helpers);
        try {
            for (unsigned h = 0; h < helpers; ++h) own.emplace_back(take);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started and this one do the work.
        }
        take();
        for (std::thread& h : own) h.join();
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace qvx
