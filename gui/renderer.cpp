// The renderer: a window for each form the program loads, activation between them, pop-up menus
// and drags. The window of one form is FormWindow (form_window.cpp).
#include "gui/renderer.h"

#include <algorithm>
#include <chrono>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "forms/forms_pictures.h"
#include "gui/form_window.h"
#include "gui/picture_catalog.h"
#include "gui/qt_convert.h"

namespace gui {

using namespace platform;

// --- Renderer ---------------------------------------------------------------------------------

Renderer::Renderer(Desktop& desktop, PictureCatalog& pictures) : desktop_(desktop), pictures_(pictures) {
    pictures_.SetDesktop(&desktop);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        desktop.SetScreenSize(Tw(s->size().width()), Tw(s->size().height()));
    }
    desktop.SetObserver(this);
    // The main window first, so that MDI children find its area.
    if (Form* main = desktop.MdiParent(); main && main->Loaded()) FormLoaded(*main);
    for (Form* f : desktop.Forms()) {
        if (f->Loaded()) FormLoaded(*f);
    }
}

Renderer::~Renderer() {
    if (desktop_.Observer() == this) desktop_.SetObserver(nullptr);
    // Children before the main window that holds their area.
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (it->first->MdiChild()) {
            it->second->Teardown();
            it = windows_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [f, w] : windows_) w->Teardown();
    windows_.clear();
}

void Renderer::SetProgramIcon(int picture) {
    program_icon_ = picture;
    if (picture) QApplication::setWindowIcon(pictures_.WindowIcon(picture));
    for (auto& [f, w] : windows_) w->ControlChanged(*const_cast<Form*>(f), Change{Prop::Picture});
}

int Renderer::ProgramIcon() const {
    if (program_icon_) return program_icon_;
    if (const Form* main = desktop_.MdiParent()) return main->Icon();
    return 0;
}

QWidget* Renderer::MessageBoxOwner() const {
    const Form* main = desktop_.MdiParent() ? desktop_.MdiParent() : main_form_;
    for (const Form* f : {static_cast<const Form*>(desktop_.ActiveForm()), main}) {
        if (f == nullptr) continue;
        QWidget* w = WindowOf(*f);
        if (w && w->isVisible()) return w;
    }
    return nullptr;
}

FormWindow* Renderer::WindowFor(const Form& form) const {
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second.get();
}

QWidget* Renderer::WindowOf(const Form& form) const {
    FormWindow* w = WindowFor(form);
    return w ? w->outer() : nullptr;
}

QWidget* Renderer::ClientOf(const Form& form) const {
    FormWindow* w = WindowFor(form);
    return w ? w->client() : nullptr;
}

QWidget* Renderer::WidgetOf(const Control& control) const {
    if (control.Kind() == ControlKind::Form) return WindowOf(static_cast<const Form&>(control));
    FormWindow* w = WindowFor(control.form());
    if (!w) return nullptr;
    ControlAdapter* a = w->AdapterOf(&control);
    return a ? a->widget() : nullptr;
}

void Renderer::Bury(std::unique_ptr<FormWindow> window) {
    if (!window) return;
    window->Teardown();
    auto* grave = new Grave;
    grave->window = std::move(window);
    grave->deleteLater();
}

void Renderer::FormLoaded(Form& form) {
    if (windows_.count(&form)) return;
    if (form.MdiChild()) {
        if (Form* main = desktop_.MdiParent(); main && main != &form && main->Loaded() && !windows_.count(main)) {
            FormLoaded(*main);
        }
    }
    auto w = std::make_unique<FormWindow>(*this, form);
    windows_[&form] = std::move(w);
}

void Renderer::FormUnloaded(Form& form) {
    auto it = windows_.find(&form);
    if (it == windows_.end()) return;
    auto w = std::move(it->second);
    windows_.erase(it);
    Bury(std::move(w));
    if (OnFormUnloaded) OnFormUnloaded(form);
}

void Renderer::FormDestroyed(Form& form) {
    if (main_form_ == &form) main_form_ = nullptr;
    auto it = windows_.find(&form);
    if (it == windows_.end()) return;
    auto w = std::move(it->second);
    windows_.erase(it);
    Bury(std::move(w));
}

void Renderer::ControlAdded(Control& control) {
    if (FormWindow* w = WindowFor(control.form())) w->AddControl(control);
}

void Renderer::AskedToActivate(QWidget* window) {
    const auto now = std::chrono::steady_clock::now();
    // A request Qt never answers (the window manager refused it, the window went) must not be
    // kept for ever.
    asked_.erase(std::remove_if(asked_.begin(), asked_.end(),
                                [&](const Asked& a) { return a.window.isNull() || a.window == window || now - a.at > kActivationAnswerTime; }),
                 asked_.end());
    if (asked_.size() >= 8) asked_.erase(asked_.begin());
    asked_.push_back({window, now});
}

bool Renderer::ActivationAwaited() const {
    const auto now = std::chrono::steady_clock::now();
    return std::any_of(asked_.begin(), asked_.end(), [&](const Asked& a) {
        return !a.window.isNull() && a.window->isVisible() && now - a.at <= kActivationAnswerTime;
    });
}

void Renderer::QtActivated(FormWindow& window) {
    Form* form = window.form();
    if (!form) return;
    auto it = std::find_if(asked_.begin(), asked_.end(), [&](const Asked& a) { return a.window == window.outer(); });
    if (it != asked_.end()) {
        // Our own request coming back. Reports arrive in the order asked, so the requests
        // before it are answered or abandoned; a report with a later request still to come is
        // stale (the model has moved on) and is dropped.
        const bool latest = it + 1 == asked_.end();
        asked_.erase(asked_.begin(), it + 1);
        if (!latest) return;
    } else if (ActivationAwaited()) {
        // A window we did not ask for, reported while a request of ours is still on its way:
        // the window system telling of the activation it had before our request (the main
        // window's own, late, when a key or a double click in a view opens a window), not an
        // operator's click. Taken for one, it would deactivate the window just opened, and a
        // window that closes when it loses the activation would close at once.
        return;
    }
    // The main window made active stands for the view active inside it, when there is one.
    FormWindow* report = &window;
    if (form->IsMdiParent() && window.mdi_area()) {
        // Only a view on show: a hidden one stays the area's current sub-window, and the model
        // takes no activation of a hidden window, so the main window's own would be lost.
        if (QMdiSubWindow* sub = window.mdi_area()->currentSubWindow(); sub && sub->isVisible()) {
            if (auto* child = static_cast<FormWindow*>(sub->property("qvxFormWindow").value<void*>());
                child && child->form() && child->form()->Loaded() && child->form()->Visible()) {
                report = child;
            }
        }
    }
    const Form* outer_report = reported_;
    reported_ = report->form();
    report->UserActivated();
    reported_ = outer_report;
}

void Renderer::ActiveFormChanged(Form* active) {
    if (!active || activating_) return;
    // The model following Qt: asking Qt again would echo back here (two windows activated in
    // one handler would trade activation for ever).
    if (active == reported_) return;
    FormWindow* w = WindowFor(*active);
    if (!w) return;
    activating_ = true;
    w->Activate();
    activating_ = false;
}

void Renderer::RunModal(Form& form) {
    if (FormWindow* w = WindowFor(form)) w->RunModal();
}

namespace {

// Puts a pop-up list where it must open as it is being shown (before the window system maps it):
// the list places itself as if it had its full height, which would push a list bounded to the
// room by its key up to the screen's top.
class OpenAt : public QObject {
public:
    OpenAt(QWidget* list, QPoint at) : QObject(list), at_(at) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) static_cast<QWidget*>(o)->move(at_);
        return false;
    }

private:
    QPoint at_;
};

}  // namespace

void Renderer::ShowPopupMenu(Form& form, Menu& menu, int x, int y) {
    // The list belongs to its window: it stays over it and opens on its screen (a list of no
    // owner is placed by the window system, at the top of the screen).
    // Made on the heap: a window closed while its list is open takes the list with it.
    QWidget* owner = WindowOf(form);
    QPointer<QMenu> qmenu = new QMenu(owner);
    FormWindow::FillMenu(qmenu, menu);
    QPoint at = QCursor::pos();
    if (x >= 0 && y >= 0) {
        if (QWidget* client = ClientOf(form)) at = client->mapToGlobal(QPoint(Px(x), Px(y)));
    } else if (owner) {
        // Where the window lies on the screen (a child window of the main window by its place
        // in the main window).
        const QRect over =
            owner->isWindow() ? owner->frameGeometry() : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        if (!over.contains(at)) {
            // The pointer is not over the window (a press the window system did not report with
            // the pointer, a key): open under the control that has the keyboard, else at the
            // window's client corner.
            QWidget* focus = owner->focusWidget();
            if (focus && focus->isVisible())
                at = focus->mapToGlobal(QPoint(0, focus->height()));
            else if (QWidget* client = ClientOf(form))
                at = client->mapToGlobal(QPoint(0, 0));
            else
                at = owner->mapToGlobal(QPoint(0, 0));
        }
    }
    // The chosen item's Click runs after the menu has closed (as the station expects).
    QAction* chosen = nullptr;
    QObject::connect(qmenu, &QMenu::triggered, qmenu, [&chosen](QAction* a) { chosen = a; });
    // Actions raise Click themselves when triggered; disconnect them and raise after exec.
    std::map<QAction*, Menu*> items;
    std::function<void(QMenu*, Menu&)> index = [&](QMenu* qm, Menu& m) {
        auto acts = qm->actions();
        int k = 0;
        for (Menu* item : m.Items()) {
            if (!item->Visible()) continue;
            if (k >= acts.size()) break;
            QAction* a = acts[k++];
            if (a->menu()) {
                index(a->menu(), *item);
            } else if (!a->isSeparator()) {
                // Only FillMenu's own connection (its context is the action): the menu's own
                // connection to the action is what reports the choice.
                QObject::disconnect(a, &QAction::triggered, a, nullptr);
                items[a] = item;
            }
        }
    };
    index(qmenu, menu);
    // A list taller than the room both below and above where it opens is cut to the larger
    // room and scrolls: it opens at its key rather than being pushed up to the screen's top.
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = qmenu->screen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        const int below = room.bottom() + 1 - at.y();
        const int above = at.y() - room.top();
        if (qmenu->sizeHint().height() > std::max(below, above)) {
            qmenu->setMaximumHeight(std::max(below, above));
            new OpenAt(qmenu, QPoint(at.x(), above > below ? room.top() : at.y()));
        }
    }
    QAction* picked = qmenu->exec(at);
    if (!qmenu) return;   // the window went while its list was open
    if (picked) chosen = picked;
    if (chosen) {
        auto it = items.find(chosen);
        if (it != items.end()) {
            Menu* item = it->second;
            delete qmenu;
            item->Click();
            return;
        }
    }
    delete qmenu;
}

namespace {

// Moves a child window of the main window with the pointer until the button comes up. A child
// window has no window of its own for the window manager to move: asking it to would move the
// whole main window.
class ChildWindowDrag : public QObject {
public:
    ChildWindowDrag(QWidget* child, QPoint grab) : QObject(child), child_(child), grab_(grab) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove) {
            const QPoint global = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            if (child_ && child_->parentWidget())
                child_->move(child_->parentWidget()->mapFromGlobal(global) - grab_);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            qApp->removeEventFilter(this);
            deleteLater();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> child_;
    QPoint grab_;
};

}  // namespace

void Renderer::BeginWindowDrag(Form& form) {
    QWidget* w = WindowOf(form);
    if (!w) return;
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
            if (QApplication::mouseButtons() & Qt::LeftButton)
                new ChildWindowDrag(sub, sub->mapFromGlobal(QCursor::pos()));
            return;
        }
        if (p->isWindow()) break;
    }
    if (QWindow* handle = w->window()->windowHandle()) handle->startSystemMove();
}

void Renderer::BeginDrag(Control& control) {
    QWidget* w = WidgetOf(control);
    if (!w) return;
    drag_source_ = &control;
    auto* drag = new QDrag(w);
    auto* mime = new QMimeData;
    mime->setData("application/x-qvx-control", QByteArray(control.FullName().c_str()));
    drag->setMimeData(mime);
    // A control that gives itself a pointer picture for the drag is dragged as that picture.
    if (control.MouseIcon() != kPicNone) {
        const QPixmap icon = pictures().Pixmap(control.MouseIcon());
        if (!icon.isNull()) {
            drag->setPixmap(icon);
            drag->setHotSpot(QPoint(0, 0));
        }
    }
    if (RunDrag) RunDrag(*drag);
    else drag->exec(Qt::CopyAction | Qt::MoveAction);
    drag_source_ = nullptr;
}

void Renderer::ControlGone(const Control* c) {
    if (drag_source_ == c) drag_source_ = nullptr;
}

}  // namespace gui
