#include "gui/loop_driver.h"

#include <algorithm>
#include <limits>

namespace gui {

LoopDriver::LoopDriver(platform::EventLoop& loop) : loop_(loop), timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Fire(); });
    loop_.SetObserver(this);   // replays the watches and the deadline
}

LoopDriver::~LoopDriver() {
    loop_.SetObserver(nullptr);
    notifiers_.clear();
}

void LoopDriver::FdWatchChanged(int fd, unsigned events) {
    Notifiers& n = notifiers_[fd];
    const bool want_read = events & static_cast<unsigned>(platform::FdEvents::Read);
    const bool want_write = events & static_cast<unsigned>(platform::FdEvents::Write);
    auto make = [this, fd](QSocketNotifier::Type type, unsigned ready) {
        NotifierPtr sn(new QSocketNotifier(fd, type));
        QObject::connect(sn.get(), &QSocketNotifier::activated, [this, fd, ready] {
            loop_.DispatchFd(fd, ready);
            CheckQuit();
        });
        return sn;
    };
    if (want_read && !n.read) n.read = make(QSocketNotifier::Read, static_cast<unsigned>(platform::FdEvents::Read));
    if (!want_read && n.read) n.read.reset();
    if (want_write && !n.write) n.write = make(QSocketNotifier::Write, static_cast<unsigned>(platform::FdEvents::Write));
    if (!want_write && n.write) n.write.reset();
    if (!n.read && !n.write) notifiers_.erase(fd);
}

void LoopDriver::DeadlineChanged() { Rearm(); }

void LoopDriver::Rearm() {
    const auto next = loop_.NextDeadline();
    if (!next) {
        timer_->stop();
        armed_delay_ = -1;
        return;
    }
    const int64_t delay = std::clamp<int64_t>(*next - loop_.NowMs(), 0, std::numeric_limits<int>::max());
    armed_delay_ = static_cast<int>(delay);
    timer_->start(armed_delay_);
}

void LoopDriver::Fire() {
    loop_.DispatchDueTimers();
    Rearm();
    CheckQuit();
}

void LoopDriver::CheckQuit() {
    if (loop_.QuitRequested() && OnQuit) OnQuit();
}

int LoopDriver::ArmedDelayMs() const { return timer_->isActive() ? armed_delay_ : -1; }

}  // namespace gui
