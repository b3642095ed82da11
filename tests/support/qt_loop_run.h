// Qt's loop running the program's loop on a clock the test moves, modal boxes and all: each turn
// of Qt's loop moves the clock on to the moment Qt's timer for the program's loop is armed for,
// and that timer runs out (its timer event reaches it through Qt), as on a computer whose time
// passes only while Qt waits. The turns go on inside any box a handler opens, since the box runs
// Qt's loop: a box up at `close_at` or later is answered with its Return key (its default
// button); the run ends once the clock reaches `end` with no box up.
//
// Qt's timer for the program's loop stopped while a timer of the program is armed is a loop that
// would wait for ever: after a few hundred such turns the run gives up (stalled) and answers the
// box to come out of it.
#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "gui/loop_driver.h"

namespace qvx_test {

class QtLoopRun {
public:
    // now: the clock's time; move_to: moves the clock on to a later time, running nothing.
    QtLoopRun(gui::LoopDriver& driver, std::function<int64_t()> now, std::function<void(int64_t)> move_to)
        : driver_(driver), now_(std::move(now)), move_to_(std::move(move_to)) {}

    void Until(int64_t close_at, int64_t end) {
        QEventLoop run;
        QTimer turn;
        turn.setSingleShot(true);
        int stopped_turns = 0;
        QObject::connect(&turn, &QTimer::timeout, [&] {
            // Armed again first: Qt fires no timer inside its own timeout, and this turn may open
            // a box whose loop must turn too.
            turn.start(0);
            if (QWidget* box = QApplication::activeModalWidget()) {
                if (now_() >= close_at || stalled) {
                    QTest::keyClick(box, Qt::Key_Return);
                    return;
                }
            } else if (now_() >= end || stalled) {
                turn.stop();
                run.quit();
                return;
            }
            const QTimer& timer = driver_.timer();
            if (!timer.isActive()) {
                if (++stopped_turns > 300) stalled = true;
                return;
            }
            stopped_turns = 0;
            move_to_(now_() + driver_.ArmedDelayMs());
            QTimerEvent ran_out(timer.timerId());
            QCoreApplication::sendEvent(const_cast<QTimer*>(&timer), &ran_out);
        });
        turn.start(0);
        run.exec();
    }

    bool stalled = false;

private:
    gui::LoopDriver& driver_;
    std::function<int64_t()> now_;
    std::function<void(int64_t)> move_to_;
};

}  // namespace qvx_test
