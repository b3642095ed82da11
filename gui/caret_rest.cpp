/*
 * Lets an application-wide event filter restart a single-shot timer, whose timeout sets Qt's
 * shared cursor flash time to 0; the next watched event puts back the period read at construction.
 */
#include "gui/caret_rest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace gui {

CaretRest::CaretRest(int rest_after_ms) : flash_ms_(QGuiApplication::styleHints()->cursorFlashTime()) {
    timer_.setSingleShot(true);
    timer_.setInterval(rest_after_ms);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Rest(); });
    QCoreApplication::instance()->installEventFilter(this);
    timer_.start();
}

CaretRest::~CaretRest() {
    if (resting_) QGuiApplication::styleHints()->setCursorFlashTime(flash_ms_);
}

void CaretRest::Rest() {
    timer_.stop();
    // With a saved period of 0 or less, resting_ stays false, so nothing is written back later.
    if (resting_ || flash_ms_ <= 0) return;
    resting_ = true;
    // A flash time of 0: the text boxes show their caret without blinking, at once.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void CaretRest::Input() {
    if (resting_) {
        resting_ = false;
        QGuiApplication::styleHints()->setCursorFlashTime(flash_ms_);
    }
    // Restarts a countdown already running: with 5000 ms, a key pressed 3000 ms in moves the rest
    // to 8000 ms.
    timer_.start();
}

bool CaretRest::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::FocusIn:
            Input();
            break;
        default:
            break;
    }
    // False lets the event go on to its receiver.
    return false;
}

}  // namespace gui
