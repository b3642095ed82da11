// The text caret blinks while the operator works and stops blinking, shown steady, once the keys
// and the mouse have been left alone for a while (as the operator's desktop does it): a station
// left with its login window open, or a box in focus, then costs no wake-up and no repaint a
// blink. A key, a click, the wheel or a box taking the focus makes it blink again.
#pragma once

#include <QObject>
#include <QTimer>

namespace gui {

class CaretRest : public QObject {
public:
    static constexpr int kRestAfterMs = 5000;

    // Watches the application's input from now on (there must be a Qt application).
    explicit CaretRest(int rest_after_ms = kRestAfterMs);
    ~CaretRest() override;   // the caret blinks again as the platform has it
    CaretRest(const CaretRest&) = delete;
    CaretRest& operator=(const CaretRest&) = delete;

    // What the timer does when the rest is due: the caret stops blinking.
    void Rest();
    bool Resting() const { return resting_; }
    const QTimer& timer() const { return timer_; }

    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    void Input();
    QTimer timer_;
    int flash_ms_;   // the platform's blink period, given back after a rest
    bool resting_ = false;
};

}  // namespace gui
