// Stopping a program cleanly on SIGINT and SIGTERM (Ctrl+C in a terminal, the service manager's
// stop): the signals are taken out of asynchronous delivery and read from a descriptor that the
// event loop watches, so the handler runs on the loop like any other event and may close ports,
// write the closing log line and call EventLoop::Quit().
#pragma once

#include <csignal>
#include <functional>
#include <initializer_list>

namespace platform {

class EventLoop;

class SignalWatcher {
public:
    // Blocks the given signals in the calling thread (create it in main() before any thread is
    // started, so that every thread inherits the block) and delivers them to on_signal from loop.
    SignalWatcher(EventLoop& loop, std::initializer_list<int> signal_numbers,
                  std::function<void(int signal)> on_signal);
    ~SignalWatcher();   // unblocks the signals again
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    bool ok() const { return fd_ >= 0; }

private:
    void OnReadable();

    EventLoop& loop_;
    std::function<void(int)> on_signal_;
    sigset_t mask_{};
    sigset_t previous_{};
    int fd_ = -1;
};

}  // namespace platform
