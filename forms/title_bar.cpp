/*
 * Builds a title bar from controls nested in one picture box and turns a left press on its label
 * into a window drag. The press handler starts the drag itself, or arms the focus timer if
 * UseFocusTimer has made one. Positions follow from the width given to Layout, so a new width
 * needs another call.
 */
#include "forms/title_bar.h"

#include "forms/forms_pictures.h"

namespace qvx {

PaintedTitleBar::PaintedTitleBar(platform::Form& form, TitlePress press)
    : picFORM(form, "picFORM"),
      imgFORM(picFORM, "imgFORM"),
      lblFORM(picFORM, "lblFORM"),
      imgEXIT(picFORM, "imgEXIT"),
      form_(form),
      press_(press) {
    picFORM.SetBorderStyle(0);
    picFORM.SetBackColor(platform::kTitleBarBack);
    imgFORM.SetStretch(true);
    imgFORM.SetPicture(platform::kPicTitleActive);
    lblFORM.SetTransparent(true);
    lblFORM.SetForeColor(platform::kWhite);
    lblFORM.SetFontBold(true);
    lblFORM.SetWordWrap(false);
    imgEXIT.SetPicture(platform::kPicExit);
    // The handler holds this object's address, so the bar must not move in memory while the label
    // can raise it.
    lblFORM.OnMouseDown = [this](int button, int, int, int) { lblFORM_MouseDown(button); };
}

void PaintedTitleBar::UseFocusTimer(platform::EventLoop& loop) {
    time_focus_ = std::make_unique<platform::Timer>(loop, 1, false);
    time_focus_->OnTimer = [this] {
        // Stops the timer from repeating; the next left press enables it again.
        time_focus_->SetEnabled(false);
        form_.BeginWindowDrag();
    };
}

void PaintedTitleBar::lblFORM_MouseDown(int button) {
    // Comes before the button test, so a press of any button activates the window.
    if (press_ == TitlePress::Activate) form_.Activate();
    if (button != platform::kLeftButton) return;
    if (time_focus_) {
        time_focus_->SetEnabled(true);
    } else {
        form_.BeginWindowDrag();
    }
}

void PaintedTitleBar::Layout(int width) {
    picFORM.Move(0, 0, width, kHeight);
    imgFORM.Move(0, 0, width, kHeight);
    // At width 6000 the label ends at 5520 and the exit image spans 5670 to 5925.
    lblFORM.Move(120, 30, width - 600, kHeight - 45);
    imgEXIT.Move(width - 330, 30, 255, 255);
}

void PaintedTitleBar::DressWindow(int width) {
    form_.SetBorderStyle(platform::BorderStyle::None);
    form_.SetMinButton(false);
    form_.SetMaxButton(false);
    form_.SetShowInTaskbar(false);
    form_.SetStartPosition(platform::StartPosition::CenterScreen);
    Layout(width);
}

void PaintedTitleBar::ShowActive(bool active) {
    imgFORM.SetPicture(active ? platform::kPicTitleActive : platform::kPicTitleInactive);
}

}  // namespace qvx
