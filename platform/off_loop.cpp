#include "platform/off_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace platform {

OffLoopWork::OffLoopWork(EventLoop& loop, std::function<void()> work, std::function<void()> done)
    : loop_(loop), done_(std::move(done)) {
    fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    loop_.WatchFd(fd_, FdEvents::Read, [this](unsigned) { HandOver(); });
    const int fd = fd_;
    try {
        thread_ = std::thread([this, fd, work = std::move(work)] {
            try {
                work();
            } catch (...) {
                failure_ = std::current_exception();   // thrown again on the loop
            }
            // The write is the hand-over: what the work wrote is seen by the loop once it reads
            // the descriptor ready.
            const uint64_t one = 1;
            while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
            }
        });
    } catch (...) {
        loop_.UnwatchFd(fd_);
        ::close(fd_);
        throw;
    }
}

OffLoopWork::~OffLoopWork() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) {
        loop_.UnwatchFd(fd_);
        ::close(fd_);
    }
}

void OffLoopWork::Finish() {
    if (handed_over_) return;
    HandOver();
}

void OffLoopWork::HandOver() {
    if (handed_over_) return;
    if (thread_.joinable()) thread_.join();
    handed_over_ = true;
    loop_.UnwatchFd(fd_);
    ::close(fd_);
    fd_ = -1;
    // `done` may let go of this object: nothing of it is touched after.
    std::function<void()> done = std::move(done_);
    if (std::exception_ptr failure = std::exchange(failure_, nullptr)) std::rethrow_exception(failure);
    done();
}

void OffLoopQueue::Add(Steps steps) {
    waiting_.push_back(std::move(steps));
    if (!running_) StartNext();
}

void OffLoopQueue::StartNext() {
    if (waiting_.empty()) return;
    Steps next = std::move(waiting_.front());
    waiting_.pop_front();
    if (next.prepare) next.prepare();
    auto failure = std::make_shared<std::exception_ptr>();
    running_ = std::make_unique<OffLoopWork>(
        loop_,
        [failure, work = std::move(next.work)] {
            try {
                if (work) work();
            } catch (...) {
                *failure = std::current_exception();   // thrown again on the loop, after the next starts
            }
        },
        [this, failure, settle = std::move(next.settle), done = std::move(next.done)] {
            running_.reset();
            // What the work made is in force before the next work copies the program's state;
            // the next work starts then, whatever this one's `settle` did; its `done` follows.
            std::exception_ptr failed = *failure;
            if (!failed && settle) {
                try {
                    settle();
                } catch (...) {
                    failed = std::current_exception();
                }
            }
            StartNext();
            if (failed) std::rethrow_exception(failed);
            if (done) done();
        });
}

OffLoopQueue::~OffLoopQueue() {
    running_.reset();
    for (Steps& item : waiting_) {
        try {
            if (item.prepare) item.prepare();
            if (item.work) item.work();
        } catch (const std::exception&) {
            // The program is closing: nobody is left to tell of it, and the next work still runs.
        }
    }
}

void OffLoopQueue::Finish() {
    while (running_) running_->Finish();
}

}  // namespace platform

