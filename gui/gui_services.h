// The services of a program with a screen: Qt message boxes, file, colour and font dialogs, the
// beep and the mouse buttons held; the clock, folders and lock as on a program without one.
#pragma once

#include <QString>

#include <string>

#include "platform/services.h"

namespace gui {

// The width (pixels) a message box keeps at least, so that the window manager shows its title
// whole: the title in bold and the title bar's buttons.
int MessageBoxTitleWidth(const QString& title);

class GuiServices : public platform::SystemServices {
public:
    // title: the caption of message boxes that name none (the program's title).
    GuiServices(std::string program_folder, std::string log_folder, std::string title,
                LogSink log = {});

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
};

// "Text (*.txt)|*.txt|All Files (*.*)|*.*" as Qt name filters ("Text (*.txt);;All Files (*.*)").
std::string ToQtFilter(const std::string& filter);

}  // namespace gui
