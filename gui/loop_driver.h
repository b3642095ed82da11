// Qt's event loop drives the program's EventLoop: one precise single-shot QTimer armed for the
// loop's next deadline (Qt's default coarse timers may fire 5% late, which a 10 ms scheduler
// cannot afford) and one socket notifier on the loop's readiness descriptor, which the kernel
// makes readable when any watched descriptor is ready: Qt then polls one descriptor, not the
// station's hundred sockets, at every wake-up (a descriptor the kernel cannot watch that way gets
// a notifier of its own, per direction). Every event Qt
// delivers to the windows (where the program's handlers run) is told to the loop first, so that
// the timers that rest while nothing runs (the scheduler, the send pump, the controller's poll)
// rest behind the windows as they do without them.
#pragma once

#include <QEvent>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>

#include "platform/event_loop.h"

namespace gui {

// The event a window posts to itself to look at the model once the handler under way is done (a
// picture box comparing what was drawn with what it shows): it reads the model and changes
// nothing, so it is no activity for the timers resting behind the windows.
QEvent::Type ModelLookEvent();

// A look at the model that waits for the end of the driver's dispatch under way (a picture box
// comparing what a handler drew with what it shows). A meter or time code drawn by the answer of
// a server is so looked at as that answer's dispatch ends, and Qt's loop is not woken again by an
// event posted for each picture box: with twelve panels open that was a wake-up of Qt's loop for
// nearly every datagram. Queued looks also run before Qt's loop waits (a box opened by a handler
// runs a loop of its own inside that handler's dispatch).
class DispatchEndLook {
public:
    // Queues the look when a driver's dispatch is under way (once until it has run); false when
    // none is, and the caller must see to the look itself.
    bool QueueAtDispatchEnd();
    bool QueuedAtDispatchEnd() const { return queued_; }
    // Runs the queued looks (the driver, as a dispatch ends or its loop waits).
    static void RunQueued();

protected:
    DispatchEndLook() = default;
    ~DispatchEndLook();   // leaves the queue
    DispatchEndLook(const DispatchEndLook&) = delete;
    DispatchEndLook& operator=(const DispatchEndLook&) = delete;
    virtual void LookAtDispatchEnd() = 0;

private:
    friend class LoopDriver;
    bool queued_ = false;
};

class LoopDriver : public platform::EventLoop::Observer {
public:
    explicit LoopDriver(platform::EventLoop& loop);
    ~LoopDriver() override;
    LoopDriver(const LoopDriver&) = delete;
    LoopDriver& operator=(const LoopDriver&) = delete;

    void FdWatchChanged(int fd, unsigned events) override;
    void DeadlineChanged() override;
    bool ReportsOwnHandlers() const override { return activity_filter_ != nullptr; }

    // What the timer does when it expires: dispatch what is due, then re-arm.
    void Fire();
    // The time left until the millisecond the timer is armed for (-1 when idle), for tests.
    int ArmedDelayMs() const;
    const QTimer& timer() const { return *timer_; }
    // How many socket notifiers Qt polls for the loop, for tests.
    int NotifierCount() const;
    // Called when the loop asks to quit (EventLoop::Quit from a handler).
    std::function<void()> OnQuit;

private:
    // Sees every event of the application's thread before its receiver does.
    class ActivityFilter : public QObject {
    public:
        explicit ActivityFilter(LoopDriver& driver) : driver_(driver) {}
        bool eventFilter(QObject* receiver, QEvent* event) override;

    private:
        LoopDriver& driver_;
    };
    void Rearm();
    void CheckQuit();
    // Counts the driver's dispatch under way (DispatchEndLook queues its looks meanwhile) and
    // runs the queued looks as it ends.
    struct Dispatching {
        Dispatching();
        ~Dispatching();
    };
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
    NotifierPtr readiness_;                // the loop's readiness descriptor
    std::map<int, Notifiers> notifiers_;   // descriptors that do not show on it
    int64_t armed_for_ = 0;                // the loop-clock millisecond the timer runs out at
    std::unique_ptr<ActivityFilter> activity_filter_;   // none without a Qt application
    QMetaObject::Connection waits_;                     // Qt's loop about to wait, nested or not
};

}  // namespace gui
