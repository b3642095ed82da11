#include "gui/application.h"

#include <QApplication>

#include "gui/caret_rest.h"
#include "gui/gui_services.h"
#include "gui/loop_driver.h"
#include "gui/picture_catalog.h"
#include "gui/renderer.h"
#include "gui/style.h"

namespace gui {

GuiSession::GuiSession(int& argc, char** argv, platform::EventLoop& loop, platform::Desktop& desktop) {
    if (!QApplication::instance()) app_ = std::make_unique<QApplication>(argc, argv);
    // One look on every machine and for all three programs.
    ApplyStationLook();
    pictures_ = std::make_unique<PictureCatalog>(&desktop);
    renderer_ = std::make_unique<Renderer>(desktop, *pictures_);
    driver_ = std::make_unique<LoopDriver>(loop);
    caret_rest_ = std::make_unique<CaretRest>();
    // exit(), not quit(): quit() would first close every window, which asks the exit questions
    // of a window nobody may be there to answer (a stop by signal).
    driver_->OnQuit = [] { QCoreApplication::exit(0); };
}

GuiSession::~GuiSession() {
    caret_rest_.reset();
    driver_.reset();
    renderer_.reset();
    pictures_.reset();
    app_.reset();
}

int GuiSession::Run(platform::Form& main_form) {
    renderer_->OnFormUnloaded = [&main_form](platform::Form& f) {
        if (&f == &main_form) QCoreApplication::exit(0);
    };
    QApplication::setQuitOnLastWindowClosed(false);
    // The program's own icon on every window, the views inside the main window included.
    renderer_->SetProgramIcon(main_form.Icon());
    renderer_->SetMainForm(&main_form);
    main_form.Show();
    const int code = main_form.Loaded() ? QApplication::exec() : 0;
    renderer_->OnFormUnloaded = nullptr;
    renderer_->SetMainForm(nullptr);
    return code;
}

int RunApplication(int& argc, char** argv, platform::EventLoop& loop, platform::Form& main_form,
                   GuiServices* services) {
    GuiSession session(argc, argv, loop, main_form.desktop());
    if (services) services->SetRenderer(&session.renderer());
    const int code = session.Run(main_form);
    if (services) services->SetRenderer(nullptr);
    return code;
}

}  // namespace gui
