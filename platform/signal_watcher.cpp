#include "platform/signal_watcher.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <pthread.h>

#include "platform/event_loop.h"

namespace platform {

SignalWatcher::SignalWatcher(EventLoop& loop, std::initializer_list<int> signal_numbers,
                             std::function<void(int)> on_signal)
    : loop_(loop), on_signal_(std::move(on_signal)) {
    sigemptyset(&mask_);
    for (int s : signal_numbers) sigaddset(&mask_, s);
    pthread_sigmask(SIG_BLOCK, &mask_, &previous_);
    fd_ = ::signalfd(-1, &mask_, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        return;
    }
    loop_.WatchFd(fd_, FdEvents::Read, [this](unsigned) { OnReadable(); });
}

SignalWatcher::~SignalWatcher() {
    if (fd_ < 0) return;
    loop_.UnwatchFd(fd_);
    ::close(fd_);
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void SignalWatcher::OnReadable() {
    // One signal per readiness: the handler may destroy this watcher, and a second pending
    // signal keeps the descriptor readable for the next pass.
    signalfd_siginfo info{};
    const ssize_t n = ::read(fd_, &info, sizeof info);
    if (n != static_cast<ssize_t>(sizeof info)) return;
    if (on_signal_) {
        const std::function<void(int)> handler = on_signal_;
        handler(static_cast<int>(info.ssi_signo));
    }
}

}  // namespace platform
