// The painted title bar of a borderless window: the title picture, the title label that starts
// the window's move, and the exit image. The ID editors, the event editor and the CSV import
// each wear one.
#pragma once

#include <memory>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"

namespace qvx {

// What a press on the title label does besides the move.
enum class TitlePress {
    Activate,   // the press gives the window the focus first (the ID editors)
    MoveOnly,   // the press only moves the window (the event editor, the CSV import)
};

// `active` shows the active or the inactive picture.
//
// A left press on the title label moves the window. A window that moves at once starts the move
// in the press; one that keeps a focus timer (UseFocusTimer: Add ID, Load ID, Create Subclip)
// starts it at the timer's one tick, 1 ms on, once the press has been handled, so that the move
// never races the window's own activation.
class PaintedTitleBar {
public:
    explicit PaintedTitleBar(platform::Form& form, TitlePress press = TitlePress::Activate);

    platform::PictureBox picFORM;
    platform::Image imgFORM;
    platform::Label lblFORM;
    platform::Image imgEXIT;

    void Layout(int width);
    // The window such a bar titles: borderless (this bar is its title), no minimize or maximize
    // button, not in the taskbar, opened at the screen's centre; the bar laid across `width`.
    void DressWindow(int width);
    void ShowActive(bool active);
    // The focus timer (timeFocus, 1 ms, off) on the window's loop.
    void UseFocusTimer(platform::EventLoop& loop);
    platform::Timer* timeFocus() const { return time_focus_.get(); }

    static constexpr int kHeight = 315;

private:
    platform::Form& form_;
    TitlePress press_;
    std::unique_ptr<platform::Timer> time_focus_;
    void lblFORM_MouseDown(int button);
};

}  // namespace qvx
