// Qt's event loop drives the program's EventLoop: one precise single-shot QTimer armed for the
// loop's next deadline (Qt's default coarse timers may fire 5% late, which a 10 ms scheduler
// cannot afford) and a socket notifier per watched descriptor and direction.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>

#include "platform/event_loop.h"

namespace gui {

class LoopDriver : public platform::EventLoop::Observer {
public:
    explicit LoopDriver(platform::EventLoop& loop);
    ~LoopDriver() override;
    LoopDriver(const LoopDriver&) = delete;
    LoopDriver& operator=(const LoopDriver&) = delete;

    void FdWatchChanged(int fd, unsigned events) override;
    void DeadlineChanged() override;

    // What the timer does when it expires: dispatch what is due, then re-arm.
    void Fire();
    // The delay the timer was last armed with (-1 when idle), for tests.
    int ArmedDelayMs() const;
    const QTimer& timer() const { return *timer_; }
    // Called when the loop asks to quit (EventLoop::Quit from a handler).
    std::function<void()> OnQuit;

private:
    void Rearm();
    void CheckQuit();
    // A notifier may go from inside its own activation (a socket closed by its handler), so it
    // is disabled at once and deleted by Qt later.
    struct LaterDeleter {
        void operator()(QSocketNotifier* n) const {
            n->setEnabled(false);
            n->deleteLater();
        }
    };
    using NotifierPtr = std::unique_ptr<QSocketNotifier, LaterDeleter>;
    struct Notifiers {
        NotifierPtr read;
        NotifierPtr write;
    };
    platform::EventLoop& loop_;
    std::unique_ptr<QTimer> timer_;
    std::map<int, Notifiers> notifiers_;
    int armed_delay_ = -1;
};

}  // namespace gui
