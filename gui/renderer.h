// The Qt renderer of the headless forms: one window per loaded form (a top-level window, or a
// sub-window of the main window's MDI area for MDI children), one adapter per control that
// creates its widget, shows every property and hands the operator's actions to the model.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "forms/forms.h"

class QDrag;
class QObject;

namespace gui {

class PictureCatalog;
class FormWindow;

class Renderer : public platform::DesktopObserver {
public:
    // Renders every form of the desktop from now on (forms already loaded get their windows).
    Renderer(platform::Desktop& desktop, PictureCatalog& pictures);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The outer window of a loaded form (top-level widget or MDI sub-window), its client area,
    // and a control's widget; nullptr when there is none.
    QWidget* WindowOf(const platform::Form& form) const;
    QWidget* ClientOf(const platform::Form& form) const;
    QWidget* WidgetOf(const platform::Control& control) const;

    PictureCatalog& pictures() const { return pictures_; }
    // The picture whose emblem every window without an icon of its own shows (the main form's
    // icon by default).
    void SetProgramIcon(int picture);
    int ProgramIcon() const;
    platform::Desktop& desktop() const { return desktop_; }
    // The program's main window (the MDI parent where there is one, else the form named here).
    void SetMainForm(const platform::Form* form) { main_form_ = form; }
    // The window a message box belongs over: the window of the form the operator works in (the
    // desktop's active form), else the main window; nullptr when neither is on screen.
    QWidget* MessageBoxOwner() const;

    // Told after a form's window went (the application's main window closing ends the run).
    std::function<void(platform::Form&)> OnFormUnloaded;

    // --- DesktopObserver ---
    void FormLoaded(platform::Form& form) override;
    void FormUnloaded(platform::Form& form) override;
    void FormDestroyed(platform::Form& form) override;
    void ControlAdded(platform::Control& control) override;
    void ActiveFormChanged(platform::Form* active) override;
    void RunModal(platform::Form& form) override;
    void ShowPopupMenu(platform::Form& form, platform::Menu& menu, int x, int y) override;
    void BeginWindowDrag(platform::Form& form) override;
    void BeginDrag(platform::Control& control) override;
    // Runs a drag the model began until it ends: QDrag::exec, unless set. A test on a platform
    // without drag and drop (offscreen) sets it to deliver the pointer's moves and the drop.
    std::function<void(QDrag&)> RunDrag;

    // Internal: the control being dragged (cleared when it goes), the MDI area of the main window.
    platform::Control* DragSource() const { return drag_source_; }
    void ControlGone(const platform::Control* c);
    FormWindow* WindowFor(const platform::Form& form) const;
    // Deletes an object once control is back in the event loop that asked (nested loops safe).
    void Bury(std::unique_ptr<FormWindow> window);
    // Activation between the model and Qt. Qt reports an activation some time after it was
    // asked for, so a handler that shows two windows gets both reports afterwards, the first
    // one late. AskedToActivate notes a request; QtActivated tells the model about a window Qt
    // made active, unless the report is a late echo of a request the model has since
    // overridden. The model's answer to a report is not sent back to Qt (Qt already has it).
    void AskedToActivate(QWidget* window);
    void QtActivated(FormWindow& window);
    // A request of ours is still on its way: what Qt reports of another window now (its
    // activation, the focus it gives a control of that window) is its state before the request.
    bool ActivationAwaited() const;

private:
    platform::Desktop& desktop_;
    PictureCatalog& pictures_;
    std::map<const platform::Form*, std::unique_ptr<FormWindow>> windows_;
    platform::Control* drag_source_ = nullptr;
    int program_icon_ = 0;
    const platform::Form* main_form_ = nullptr;
    bool activating_ = false;
    const platform::Form* reported_ = nullptr;        // the form Qt is telling the model about
    // Activations asked of Qt, not yet reported, with when they were asked. A request not
    // answered within kActivationAnswerTime counts as refused.
    struct Asked {
        QPointer<QWidget> window;
        std::chrono::steady_clock::time_point at;
    };
    static constexpr std::chrono::milliseconds kActivationAnswerTime{1000};
    std::vector<Asked> asked_;
};

}  // namespace gui
