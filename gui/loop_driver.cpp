#include "gui/loop_driver.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <limits>
#include <vector>

namespace gui {

QEvent::Type ModelLookEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {

// The windows live on the one thread of the program's loop.
int dispatch_depth = 0;
std::vector<DispatchEndLook*> queued_looks;

}  // namespace

bool DispatchEndLook::QueueAtDispatchEnd() {
    if (queued_) return true;
    if (dispatch_depth == 0) return false;
    queued_ = true;
    queued_looks.push_back(this);
    return true;
}

DispatchEndLook::~DispatchEndLook() {
    if (queued_) std::erase(queued_looks, this);
}

void DispatchEndLook::RunQueued() {
    // A look may queue another (a window it paints drawing again): those run in this round too.
    for (size_t i = 0; i < queued_looks.size(); ++i) {
        DispatchEndLook* look = queued_looks[i];
        if (look == nullptr) continue;
        queued_looks[i] = nullptr;
        look->queued_ = false;
        look->LookAtDispatchEnd();
    }
    std::erase(queued_looks, nullptr);
}

LoopDriver::Dispatching::Dispatching() { ++dispatch_depth; }

LoopDriver::Dispatching::~Dispatching() {
    --dispatch_depth;
    DispatchEndLook::RunQueued();
}

LoopDriver::LoopDriver(platform::EventLoop& loop) : loop_(loop), timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Fire(); });
    if (const int fd = loop_.ReadinessFd(); fd >= 0) {
        readiness_.reset(new QSocketNotifier(fd, QSocketNotifier::Read));
        QObject::connect(readiness_.get(), &QSocketNotifier::activated, [this] {
            const Dispatching dispatching;
            loop_.DispatchReady();
            // What the handlers made due (a posted call, a timer brought to this millisecond)
            // runs now, as in a pass of the loop's own, not after another turn of Qt's loop.
            if (const auto next = loop_.NextDeadline(); next && *next <= loop_.NowMs()) {
                Fire();
            } else {
                CheckQuit();
            }
        });
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        activity_filter_ = std::make_unique<ActivityFilter>(*this);
        app->installEventFilter(activity_filter_.get());
    }
    // A modal box or file dialog opened by a handler of the loop runs Qt's loop inside that
    // handler's dispatch, whose timer news the loop keeps for the dispatch's end: the box's loop
    // asks for it before each wait, or no timer of the station would tick until the box closed.
    if (QAbstractEventDispatcher* qt = QAbstractEventDispatcher::instance()) {
        waits_ = QObject::connect(qt, &QAbstractEventDispatcher::aboutToBlock, [this] {
            DispatchEndLook::RunQueued();
            loop_.OuterLoopWaits();
        });
    }
    loop_.SetObserver(this);   // replays the watches and the deadline
}

LoopDriver::~LoopDriver() {
    QObject::disconnect(waits_);
    loop_.SetObserver(nullptr);
    activity_filter_.reset();   // a destroyed filter leaves the application's list by itself
    notifiers_.clear();
    readiness_.reset();
}

bool LoopDriver::ActivityFilter::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() == ModelLookEvent()) return false;
    switch (event->type()) {
        // Drawing reads the model and changes nothing; the loop's own timer and descriptors
        // are told as they are dispatched.
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::SockAct:
            break;
        default:
            if (receiver != driver_.timer_.get()) driver_.loop_.NoteOuterActivity();
            break;
    }
    return false;
}

void LoopDriver::FdWatchChanged(int fd, unsigned events) {
    if (events != 0 && readiness_ && loop_.ShowsOnReadinessFd(fd)) {
        notifiers_.erase(fd);
        return;
    }
    Notifiers& n = notifiers_[fd];
    const bool want_read = events & static_cast<unsigned>(platform::FdEvents::Read);
    const bool want_write = events & static_cast<unsigned>(platform::FdEvents::Write);
    auto make = [this, fd](QSocketNotifier::Type type, unsigned ready) {
        NotifierPtr sn(new QSocketNotifier(fd, type));
        QObject::connect(sn.get(), &QSocketNotifier::activated, [this, fd, ready] {
            const Dispatching dispatching;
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
        return;
    }
    // Armed for that millisecond already: a restart (Qt takes the timer off its list and puts it
    // back) would change nothing. A pass of the loop asks twice, after its timers and its handlers.
    if (timer_->isActive() && armed_for_ == *next) return;
    armed_for_ = *next;
    timer_->start(static_cast<int>(std::clamp<int64_t>(*next - loop_.NowMs(), 0, std::numeric_limits<int>::max())));
}

void LoopDriver::Fire() {
    const Dispatching dispatching;
    loop_.DispatchDueTimers();
    Rearm();
    CheckQuit();
}

void LoopDriver::CheckQuit() {
    if (loop_.QuitRequested() && OnQuit) OnQuit();
}

int LoopDriver::NotifierCount() const {
    int n = readiness_ ? 1 : 0;
    for (const auto& [fd, pair] : notifiers_) n += (pair.read ? 1 : 0) + (pair.write ? 1 : 0);
    return n;
}

int LoopDriver::ArmedDelayMs() const {
    if (!timer_->isActive()) return -1;
    return static_cast<int>(std::clamp<int64_t>(armed_for_ - loop_.NowMs(), 0, std::numeric_limits<int>::max()));
}

}  // namespace gui
