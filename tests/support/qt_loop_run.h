// Qt's loop running the program's loop on a clock the test moves, modal boxes and all: time passes
// only while Qt waits. Whenever Qt's loop is about to wait with nothing of the program's to do,
// the clock moves on to the moment Qt's timer for the program's loop is armed for, and that timer
// runs out (its timer event reaches it through Qt). Qt's loop turns on inside any box a handler
// opens, as the box runs it: a box up at `close_at` or later is answered with its Return key (its
// default button); the run ends once the clock reaches `end` with no box up. Nothing of the run
// itself is an event a window gets, so it wakes no timer that rests behind the windows.
//
// Qt's timer for the program's loop stopped while a timer of the program is armed is a loop that
// would wait for ever: after a few hundred such turns the run gives up (stalled) and answers the
// box to come out of it.
#pragma once

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>

#include "gui/loop_driver.h"
#include "platform/event_loop.h"

namespace qvx_test {

class QtLoopRun {
public:
    // move_to: moves the loop's clock on to a later time, running nothing.
    QtLoopRun(gui::LoopDriver& driver, platform::EventLoop& loop, std::function<void(int64_t)> move_to)
        : driver_(driver), loop_(loop), move_to_(std::move(move_to)) {}

    void Until(int64_t close_at, int64_t end) {
        QEventLoop run;
        int stopped_turns = 0;
        QObject nobody;
        const auto turn = [&] {
            const int64_t now = loop_.NowMs();
            if (QWidget* box = QApplication::activeModalWidget()) {
                if (now >= close_at || stalled) {
                    QTest::keyClick(box, Qt::Key_Return);
                    return;
                }
            } else if (now >= end || stalled) {
                run.quit();
                return;
            }
            const QTimer& timer = driver_.timer();
            if (!timer.isActive()) {
                if (++stopped_turns > 300) stalled = true;
                // Qt's loop comes round again without anything reaching a window.
                QCoreApplication::postEvent(&nobody, new QEvent(gui::ModelLookEvent()));
                return;
            }
            stopped_turns = 0;
            if (loop_.HasWork()) return;   // a datagram to read, a call to run: not yet
            if (const auto next = loop_.NextDeadline(); next && *next > now) move_to_(now + driver_.ArmedDelayMs());
            QCoreApplication::postEvent(const_cast<QTimer*>(&timer), new QTimerEvent(timer.timerId()));
        };
        const QMetaObject::Connection waits =
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, turn);
        run.exec();
        QObject::disconnect(waits);
        QCoreApplication::removePostedEvents(&nobody);
    }

    bool stalled = false;

private:
    gui::LoopDriver& driver_;
    platform::EventLoop& loop_;
    std::function<void(int64_t)> move_to_;
};

}  // namespace qvx_test
