// The services of a program with a screen: Qt message boxes, file, colour and font dialogs, the
// beep and the mouse buttons held; the clock, folders and lock as on a program without one.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>

#include "platform/services.h"

namespace gui {

// The width (pixels) a message box keeps at least, so that the window manager shows its title
// whole: the title in bold and the title bar's buttons.
int MessageBoxTitleWidth(const QString& title);

class Renderer;

// Where a message box of `box_size` opens over the window whose frame is `owner` (both in
// screen pixels, the box's frame included): centred on it, and moved inside `screen` (the
// available part of the owner's screen) where it would stand out of it.
QPoint MessageBoxPlace(const QRect& owner, const QSize& box, const QRect& screen);

class GuiServices : public platform::SystemServices {
public:
    // title: the caption of message boxes that name none (the program's title).
    GuiServices(std::string program_folder, std::string log_folder, std::string title,
                LogSink log = {});
    // Message boxes open centred on the window the renderer names (the active form's, else the
    // main window); without a renderer, on the active window; without one, on the screen.
    void SetRenderer(const Renderer* renderer) { renderer_ = renderer; }

    platform::MsgAnswer MsgBox(const platform::MessageBoxRequest& box) override;
    using Services::MsgBox;
    std::optional<std::string> OpenFileDialog(const platform::FileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const platform::FileDialogRequest& request) override;
    std::optional<platform::Color> ChooseColor(platform::Color initial) override;
    std::optional<platform::Font> ChooseFont(const platform::Font& initial) override;
    void Beep() override;
    int MouseButtons() const override;

private:
    std::string title_;
    const Renderer* renderer_ = nullptr;
};

// "Text (*.txt)|*.txt|All Files (*.*)|*.*" as Qt name filters ("Text (*.txt);;All Files (*.*)").
std::string ToQtFilter(const std::string& filter);

}  // namespace gui
