// Running a program with its windows on screen: the Qt application, the renderer of the
// program's desktop and the driver through which Qt's loop runs the program's event loop.
#pragma once

#include <memory>

#include "forms/forms.h"
#include "platform/event_loop.h"

class QApplication;

namespace gui {

class CaretRest;
class GuiServices;
class LoopDriver;
class PictureCatalog;
class Renderer;

class GuiSession {
public:
    // Makes the QApplication when there is none yet (argc and argv must outlive the session).
    GuiSession(int& argc, char** argv, platform::EventLoop& loop, platform::Desktop& desktop);
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

    // Shows the main form and runs until it is unloaded or the loop is told to quit. Returns
    // the exit code.
    int Run(platform::Form& main_form);

    Renderer& renderer() { return *renderer_; }
    PictureCatalog& pictures() { return *pictures_; }
    LoopDriver& driver() { return *driver_; }

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<PictureCatalog> pictures_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<LoopDriver> driver_;
    std::unique_ptr<CaretRest> caret_rest_;
};

// The whole run in one call: a session for the main form's desktop, then Run. The services'
// message boxes, if given, open over the session's windows.
int RunApplication(int& argc, char** argv, platform::EventLoop& loop, platform::Form& main_form,
                   GuiServices* services = nullptr);

}  // namespace gui
