// The window of one form: its Qt window (top-level, main or MDI child) built from the form, its
// controls' adapters, menus, tab order and geometry kept in step with the model, and the
// operator's closes, moves, resizes and activations told back to the model.
#include "gui/form_window.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QEventLoop>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include "forms/forms_pictures.h"
#include "gui/picture_catalog.h"
#include "gui/qt_convert.h"
#include "gui/renderer.h"

namespace gui {

using namespace platform;

namespace {

// The Qt window of a form (top-level, main or MDI child): the close box, moves, resizes and
// window-state changes go to the model as the operator's actions; Forget() cuts it off the
// model when the form's window goes.
template <class Base>
class FormFrame : public Base {
public:
    template <class... Args>
    explicit FormFrame(FormWindow& fw, Args&&... args) : Base(std::forward<Args>(args)...), fw_(&fw) {}
    void Forget() { fw_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* e) override {
        if (fw_) {
            e->ignore();
            fw_->UserClose();
        }
    }
    void changeEvent(QEvent* e) override {
        Base::changeEvent(e);
        if (fw_ && e->type() == QEvent::WindowStateChange) fw_->UserWindowState(this->windowState());
    }
    void moveEvent(QMoveEvent* e) override {
        Base::moveEvent(e);
        if (fw_ && this->isVisible()) fw_->UserMoved(this->pos());
    }
    void resizeEvent(QResizeEvent* e) override {
        Base::resizeEvent(e);
        if (fw_ && this->isVisible()) fw_->OuterResized();
    }

    FormWindow* fw_;
};

// The raised border a window without a title bar draws round its client (neither the window
// manager nor the MDI area gives it one).
void PaintRaisedBorder(QWidget& w) {
    QPainter p(&w);
    const QRect r = w.rect().adjusted(0, 0, -1, -1);
    p.setPen(QColor(64, 64, 64));
    p.drawRect(r);
    p.setPen(Qt::white);
    p.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
    p.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
    p.setPen(QColor(160, 160, 160));
    p.drawLine(r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1));
    p.drawLine(r.topRight() + QPoint(-1, 1), r.bottomRight() + QPoint(-1, -1));
}

// The top-level window of a form that is not an MDI child; it also reports its activation.
class OuterWidget : public FormFrame<QWidget> {
public:
    OuterWidget(FormWindow& fw, QWidget* parent, Qt::WindowFlags flags)
        : FormFrame<QWidget>(fw, parent, flags) {}
    // A window without a title bar draws its own border (the window manager draws none).
    int border = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        QWidget::paintEvent(e);
        if (border > 0) PaintRaisedBorder(*this);
    }

    void changeEvent(QEvent* e) override {
        if (fw_ && e->type() == QEvent::ActivationChange) {
            QWidget::changeEvent(e);
            if (isActiveWindow()) fw_->renderer().QtActivated(*fw_);
            return;   // the model may have unloaded the form: fw_ may be gone
        }
        FormFrame<QWidget>::changeEvent(e);
    }
};

// The main window. When the operator clicks it (its toolbar or the empty MDI area) it becomes
// the active window: the model hears of it as the activation of the view that is active inside
// it, or of the main window itself when no view is, so that a box that closes when it loses the
// focus (the about box) closes here as it does on a click on a view.
class MainWindow : public FormFrame<QMainWindow> {
public:
    explicit MainWindow(FormWindow& fw) : FormFrame<QMainWindow>(fw) {}

protected:
    void changeEvent(QEvent* e) override {
        if (fw_ && e->type() == QEvent::ActivationChange) {
            QMainWindow::changeEvent(e);
            if (isActiveWindow()) fw_->renderer().QtActivated(*fw_);
            return;
        }
        FormFrame<QMainWindow>::changeEvent(e);
    }
};

using MdiSub = FormFrame<QMdiSubWindow>;

void ForgetOuter(QWidget* w) {
    if (auto* o = dynamic_cast<OuterWidget*>(w)) o->Forget();
    if (auto* m = dynamic_cast<MainWindow*>(w)) m->Forget();
    if (auto* s = dynamic_cast<MdiSub*>(w)) s->Forget();
}

QKeySequence ToKeySequence(const std::string& shortcut) {
    return shortcut.empty() ? QKeySequence() : QKeySequence(Q(shortcut));
}

}  // namespace

// --- PaintWidget ------------------------------------------------------------------------------

void PaintWidget::paintEvent(QPaintEvent*) {
    if (!paint) return;
    QPainter p(this);
    paint(p);
}

void PaintWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (resized) resized();
}

// --- SubWindowBody ----------------------------------------------------------------------------

SubWindowBody::SubWindowBody(QWidget* client) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    client->setParent(this);
    box->addWidget(client);
    setMouseTracking(true);
}

void SubWindowBody::SetBorder(int pixels, bool sizable) {
    pixels = std::max(0, pixels);
    sizable_ = sizable && pixels > 0;
    if (!sizable_) unsetCursor();
    if (pixels == border_) return;
    border_ = pixels;
    layout()->setContentsMargins(pixels, pixels, pixels, pixels);
    update();
}

void SubWindowBody::paintEvent(QPaintEvent*) {
    if (border_ > 0) PaintRaisedBorder(*this);
}

int SubWindowBody::EdgesAt(QPoint p) const {
    if (!sizable_) return 0;
    // A corner takes a little more than the border, so that it can be hit.
    const int corner = border_ + 12;
    int e = 0;
    if (p.x() < border_ || (p.x() < corner && (p.y() < border_ || p.y() >= height() - border_))) e |= kLeft;
    if (p.x() >= width() - border_ || (p.x() >= width() - corner && (p.y() < border_ || p.y() >= height() - border_)))
        e |= kRight;
    if (p.y() < border_ || (p.y() < corner && (p.x() < border_ || p.x() >= width() - border_))) e |= kTop;
    if (p.y() >= height() - border_ || (p.y() >= height() - corner && (p.x() < border_ || p.x() >= width() - border_)))
        e |= kBottom;
    return e;
}

void SubWindowBody::mousePressEvent(QMouseEvent* e) {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    dragging_ = e->button() == Qt::LeftButton && sub ? EdgesAt(e->position().toPoint()) : 0;
    if (!dragging_) {
        QWidget::mousePressEvent(e);
        return;
    }
    grab_ = e->globalPosition().toPoint();
    start_ = sub->geometry();
    e->accept();
}

void SubWindowBody::mouseMoveEvent(QMouseEvent* e) {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!dragging_ || !sub) {
        switch (EdgesAt(e->position().toPoint())) {
            case kLeft: case kRight: setCursor(Qt::SizeHorCursor); break;
            case kTop: case kBottom: setCursor(Qt::SizeVerCursor); break;
            case kLeft | kTop: case kRight | kBottom: setCursor(Qt::SizeFDiagCursor); break;
            case kRight | kTop: case kLeft | kBottom: setCursor(Qt::SizeBDiagCursor); break;
            default: unsetCursor(); break;
        }
        QWidget::mouseMoveEvent(e);
        return;
    }
    const QPoint d = e->globalPosition().toPoint() - grab_;
    const int least = 2 * border_ + 24;
    QRect g = start_;
    if (dragging_ & kLeft) g.setLeft(std::min(start_.left() + d.x(), start_.right() - least));
    if (dragging_ & kRight) g.setRight(std::max(start_.right() + d.x(), start_.left() + least));
    if (dragging_ & kTop) g.setTop(std::min(start_.top() + d.y(), start_.bottom() - least));
    if (dragging_ & kBottom) g.setBottom(std::max(start_.bottom() + d.y(), start_.top() + least));
    sub->setGeometry(g);
    e->accept();
}

void SubWindowBody::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging_) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    dragging_ = 0;
    e->accept();
}

// --- FormWindow -------------------------------------------------------------------------------

FormWindow::FormWindow(Renderer& renderer, Form& form) : renderer_(renderer), form_(&form) {
    form.AddObserver(this);
    Build();
    for (Control* c : std::vector<Control*>(form.Controls())) AddControl(*c);
    ApplyTabOrder();
    MenusChanged(true);
    ApplyGeometry();
    LayoutDocked();
    if (form.Visible()) {
        ShowOuter();
    } else {
        // Hidden on purpose: a sub-window not hidden explicitly would appear with the main
        // window (a child loaded at start-up and shown only when the operator asks for it).
        outer_->hide();
    }
}

FormWindow::~FormWindow() { Teardown(); }

void FormWindow::ShowOuter() {
    if (!outer_) return;
    if (outer_->isVisible() || qobject_cast<QMdiSubWindow*>(outer_.data())) {
        outer_->show();
        return;
    }
    syncing_ = true;
    switch (form_ ? form_->WindowState() : WindowState::Normal) {
        case WindowState::Minimized: outer_->showMinimized(); break;
        case WindowState::Maximized: outer_->showMaximized(); break;
        default: outer_->show(); break;
    }
    syncing_ = false;
}

void FormWindow::Build() {
    Form& f = *form_;
    client_ = new PaintWidget();
    client_->setAutoFillBackground(false);
    client_->setMouseTracking(true);
    client_->setAcceptDrops(true);   // the window's own background takes a drop where its form does
    client_->paint = [this](QPainter& p) {
        if (!form_) return;
        p.fillRect(client_->rect(), ToQColor(form_->BackColor()));
        if (form_->Picture()) p.drawPixmap(0, 0, renderer_.pictures().Pixmap(form_->Picture()));
    };
    client_->resized = [this] {
        // Only a window on screen can be resized by the operator; the sizes Qt gives a hidden
        // one while laying it out are not the model's business.
        if (!syncing_ && form_ && client_ && client_->isVisible()) UserResized(client_->size());
        LayoutDocked();
    };
    client_forwarder_ = new Forwarder(client_, [this](QObject* o, QEvent* e) { return ClientEvent(o, e); });
    client_->installEventFilter(client_forwarder_);

    if (f.IsMdiParent()) {
        auto* mw = new MainWindow(*this);
        auto* central = new QWidget(mw);
        auto* box = new QVBoxLayout(central);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        client_->setParent(central);
        box->addWidget(client_);
        mdi_area_ = new QMdiArea(central);
        mdi_area_->setBackground(QColor(128, 128, 128));
        // Views placed partly or wholly outside the area (a layout saved on a bigger screen)
        // stay reachable: the area scrolls to them.
        mdi_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        mdi_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        box->addWidget(mdi_area_, 1);
        mw->setCentralWidget(central);
        menubar_ = mw->menuBar();
        QObject::connect(mdi_area_, &QMdiArea::subWindowActivated, mdi_area_, [this](QMdiSubWindow* sub) {
            if (!sub || !form_) return;
            if (FormWindow* child = static_cast<FormWindow*>(sub->property("qvxFormWindow").value<void*>())) {
                renderer_.QtActivated(*child);
            }
        });
        outer_ = mw;
    } else if (f.MdiChild() && renderer_.desktop().MdiParent() &&
               renderer_.WindowFor(*renderer_.desktop().MdiParent()) &&
               renderer_.WindowFor(*renderer_.desktop().MdiParent())->mdi_area()) {
        auto* sub = new MdiSub(*this);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        body_ = new SubWindowBody(client_);
        sub->setWidget(body_);
        sub->setProperty("qvxFormWindow", QVariant::fromValue(static_cast<void*>(this)));
        renderer_.WindowFor(*renderer_.desktop().MdiParent())->mdi_area()->addSubWindow(sub);
        outer_ = sub;
    } else {
        QWidget* parent = nullptr;
        if (!f.ShowInTaskbar() && renderer_.desktop().MdiParent() &&
            renderer_.desktop().MdiParent() != &f) {
            if (FormWindow* main = renderer_.WindowFor(*renderer_.desktop().MdiParent())) parent = main->outer();
        }
        auto* ow = new OuterWidget(*this, parent, parent ? Qt::Dialog : Qt::Window);
        auto* box = new QVBoxLayout(ow);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        menubar_ = new QMenuBar(ow);
        box->setMenuBar(menubar_);
        client_->setParent(ow);
        box->addWidget(client_);
        outer_ = ow;
    }
    outer_->setProperty("qvxForm", Q(f.Name()));
    ApplyFlags();
}

void FormWindow::ApplyFlags() {
    if (!form_ || !outer_) return;
    Form& f = *form_;
    outer_->setWindowTitle(Q(f.Caption()));
    // Every window carries an icon, its own or the program's: a window without one would show
    // the toolkit's logo in its title bar.
    if (const int icon = f.Icon() ? f.Icon() : renderer_.ProgramIcon()) {
        if (icon != applied_icon_) {
            outer_->setWindowIcon(renderer_.pictures().WindowIcon(icon));
            applied_icon_ = icon;
        }
    }
    // A window with neither a caption nor a control box has no title bar (the login window,
    // moved by dragging its picture): the window manager gives it none, and it draws its border.
    const bool titleless = f.Caption().empty() && !f.ControlBox();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(outer_.data())) {
        // A view that paints its own title bar (one without a border, or without a caption and
        // a control box) gets none from the MDI area: one title bar, its own, dragged by its
        // title label and closed by its own close box.
        const bool frameless = f.BorderStyle() == BorderStyle::None || titleless;
        if (frameless != frameless_) {
            const bool visible = sub->isVisible();
            sub->setWindowFlags(frameless ? Qt::FramelessWindowHint : Qt::WindowFlags());
            frameless_ = frameless;
            if (visible) sub->show();
        }
        if (body_) {
            const bool sizable = f.BorderStyle() == BorderStyle::Sizable || f.BorderStyle() == BorderStyle::SizableToolWindow;
            body_->SetBorder(frameless && f.BorderStyle() != BorderStyle::None ? Px(f.ChromeWidth()) / 2 : 0, sizable);
        }
        return;
    }
    Qt::WindowFlags flags = outer_->windowFlags() & (Qt::Window | Qt::Dialog);
    if (auto* ow = dynamic_cast<OuterWidget*>(outer_.data())) {
        const int border = titleless && f.BorderStyle() != BorderStyle::None ? Px(f.ChromeWidth()) / 2 : 0;
        if (ow->border != border) {
            ow->border = border;
            if (ow->layout()) ow->layout()->setContentsMargins(border, border, border, border);
            ow->update();
        }
    }
    if (f.BorderStyle() == BorderStyle::None || titleless) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (f.ControlBox()) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (f.ControlBox() && f.MinButton()) flags |= Qt::WindowMinimizeButtonHint;
        if (f.ControlBox() && f.MaxButton()) flags |= Qt::WindowMaximizeButtonHint;
    }
    const bool visible = outer_->isVisible();
    if (outer_->windowFlags() != flags) {
        outer_->setWindowFlags(flags);
        if (visible) outer_->show();
    }
}

int FormWindow::MenuBarHeight() const {
    return menubar_ && !menubar_->isHidden() ? menubar_->sizeHint().height() : 0;
}

QPoint FormWindow::AreaScroll() const {
    auto* sub = qobject_cast<QMdiSubWindow*>(outer_.data());
    if (!sub || !sub->mdiArea()) return {};
    QMdiArea* area = sub->mdiArea();
    return QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
}

void FormWindow::ApplyGeometry() {
    if (!form_ || !outer_ || !client_) return;
    Form& f = *form_;
    const QSize client(Px(f.ScaleWidth()), Px(f.ScaleHeight()));
    const QRect want(QPoint(Px(f.Left()), Px(f.Top())), client);
    const bool fixed = f.BorderStyle() != BorderStyle::Sizable &&
                       f.BorderStyle() != BorderStyle::SizableToolWindow;
    syncing_ = true;
    if (f.IsMdiParent()) {
        // The main window: its client is the strip above the MDI area.
        int strip = 0;
        for (Control* c : f.Controls()) {
            if (c->Kind() == ControlKind::Menu || c->Kind() == ControlKind::ImageList || !c->Visible()) continue;
            if (c->Container() == nullptr) strip = std::max(strip, Px(c->Top() + c->Height()));
        }
        client_->setFixedHeight(strip);
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(outer_.data())) {
        // The sub-window is sized from its client's hint (the model's client area) plus its
        // own frame and title bar; adjustSize would shrink a sizable one to its title bar.
        client_->hint = client;
        client_->updateGeometry();
        if (body_ && body_->layout()) body_->layout()->invalidate();
        if (fixed) {
            client_->setFixedSize(client);
        } else {
            client_->setMinimumSize(0, 0);
            client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        (void)sub;
    } else if (fixed) {
        client_->setFixedSize(client);
        // The whole window is fixed, so that the window manager offers no resize or maximize.
        if (outer_->layout()) outer_->layout()->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        client_->setMinimumSize(0, 0);
        client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (outer_->layout()) outer_->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    }
    // A maximized or minimized window belongs to the window manager (or the MDI area): the
    // model's numbers then follow what it reports and are not pushed back.
    // A window not shown yet takes the model's place and size first, whatever state it will
    // show in, so that it comes back there when it is restored.
    const bool state_owned = (f.WindowState() != WindowState::Normal && outer_->isVisible()) ||
                             outer_->isMaximized() || outer_->isMinimized();
    if (want == agreed_ || state_owned) {
        if (!state_owned && fixed && !f.IsMdiParent() && !qobject_cast<QMdiSubWindow*>(outer_.data())) {
            outer_->adjustSize();
        }
        syncing_ = false;
        return;
    }
    agreed_ = want;
    if (f.IsMdiParent()) {
        outer_->resize(client.width(), client.height() + MenuBarHeight());
        outer_->move(want.topLeft());
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(outer_.data())) {
        sub->resize(sub->sizeHint());
        sub->move(want.topLeft() - AreaScroll());
    } else {
        if (fixed) {
            outer_->adjustSize();
        } else {
            const QMargins m = outer_->layout() ? outer_->layout()->contentsMargins() : QMargins();
            outer_->resize(client.width() + m.left() + m.right(), client.height() + MenuBarHeight() + m.top() + m.bottom());
        }
        outer_->move(want.topLeft());
    }
    syncing_ = false;
}

void FormWindow::LayoutDocked() {
    if (!form_ || !client_) return;
    for (auto& [c, a] : adapters_) {
        if (!a || !a->widget() || c->Container() != nullptr) continue;
        if (c->Kind() == ControlKind::StatusBar) {
            const int h = Px(c->Height());
            a->widget()->setGeometry(0, client_->height() - h, client_->width(), h);
        } else if (c->Kind() == ControlKind::PictureBox) {
            const auto* pb = static_cast<const PictureBox*>(c);
            const int h = Px(c->Height()), w = Px(c->Width());
            switch (pb->Align()) {
                case Align::Top: a->widget()->setGeometry(0, 0, client_->width(), h); break;
                case Align::Bottom: a->widget()->setGeometry(0, client_->height() - h, client_->width(), h); break;
                case Align::Left: a->widget()->setGeometry(0, 0, w, client_->height()); break;
                case Align::Right: a->widget()->setGeometry(client_->width() - w, 0, w, client_->height()); break;
                default: break;
            }
        }
    }
}

void FormWindow::AddControl(Control& c) {
    if (adapters_.count(&c)) return;
    if (c.Kind() == ControlKind::Menu) {
        c.AddObserver(this);
        MenusChanged(false);
        return;
    }
    if (c.Kind() == ControlKind::ImageList) return;
    auto a = MakeAdapter(*this, c);
    if (!a) return;
    ControlAdapter* raw = a.get();
    adapters_[&c] = std::move(a);
    raw->Create();
    LayoutDocked();
}

void FormWindow::TabOrderChanged() {
    if (tab_order_pending_) return;
    tab_order_pending_ = true;
    QTimer::singleShot(0, &tab_order_guard_, [this] { ApplyTabOrderIfPending(); });
}

void FormWindow::ApplyTabOrderIfPending() {
    if (tab_order_pending_) ApplyTabOrder();
}

void FormWindow::ApplyTabOrder() {
    tab_order_pending_ = false;
    if (!form_) return;
    struct Stop {
        int tab_index;
        QWidget* widget;
    };
    std::vector<Stop> stops;
    for (Control* c : form_->Controls()) {
        ControlAdapter* a = AdapterOf(c);
        if (QWidget* w = a ? a->TabWidget() : nullptr) stops.push_back(Stop{c->TabIndex(), w});
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& x, const Stop& y) { return x.tab_index < y.tab_index; });
    for (size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1].widget, stops[i].widget);
}

ControlAdapter* FormWindow::AdapterOf(const Control* c) const {
    auto it = adapters_.find(c);
    return it == adapters_.end() ? nullptr : it->second.get();
}

QWidget* FormWindow::ParentFor(const Control& c) {
    if (Control* cont = c.Container()) {
        if (!AdapterOf(cont)) AddControl(*cont);
        if (ControlAdapter* a = AdapterOf(cont)) {
            if (QWidget* w = a->ContentFor(c)) return w;
        }
    }
    return client_;
}

void FormWindow::RemoveAdapter(const Control* c) {
    auto it = adapters_.find(c);
    if (it == adapters_.end()) return;
    auto* grave = new Grave;
    grave->adapters.push_back(std::move(it->second));
    adapters_.erase(it);
    grave->deleteLater();
}

void FormWindow::MenusChanged(bool now) {
    if (now) {
        RebuildMenus();
        return;
    }
    if (menus_dirty_) return;
    menus_dirty_ = true;
    QTimer::singleShot(0, client_, [this] {
        if (menus_dirty_) RebuildMenus();
    });
}

void FormWindow::FillMenu(QMenu* qmenu, Menu& menu) {
    for (Menu* item : menu.Items()) {
        if (!item->Visible()) continue;
        if (item->IsSeparator()) {
            qmenu->addSeparator();
            continue;
        }
        if (!item->Items().empty()) {
            QMenu* sub = qmenu->addMenu(Q(item->Caption()));
            sub->setEnabled(item->Enabled());
            FillMenu(sub, *item);
            continue;
        }
        QAction* act = qmenu->addAction(Q(item->Caption()));
        act->setEnabled(item->Enabled());
        act->setCheckable(item->Checked());
        act->setChecked(item->Checked());
        act->setShortcut(ToKeySequence(item->Shortcut()));
        QObject::connect(act, &QAction::triggered, act, [item] { item->Click(); });
    }
}

void FormWindow::RebuildMenus() {
    menus_dirty_ = false;
    if (!form_ || !menubar_) return;
    menubar_->clear();
    bool any = false;
    for (Menu* top : form_->TopMenus()) {
        if (!top->Visible()) continue;
        any = true;
        if (top->Items().empty()) {
            QAction* act = menubar_->addAction(Q(top->Caption()));
            act->setEnabled(top->Enabled());
            QObject::connect(act, &QAction::triggered, act, [top] { top->Click(); });
            continue;
        }
        QMenu* m = menubar_->addMenu(Q(top->Caption()));
        m->setEnabled(top->Enabled());
        FillMenu(m, *top);
    }
    menubar_->setVisible(any);
    if (!qobject_cast<QMainWindow*>(outer_.data())) ApplyGeometry();
}

void FormWindow::Activate() {
    if (!outer_ || !outer_->isVisible()) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(outer_.data())) {
        if (sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub) sub->mdiArea()->setActiveSubWindow(sub);
        return;
    }
    if (outer_->isActiveWindow()) return;   // Qt would not report it: nothing to ask
    renderer_.AskedToActivate(outer_);
    outer_->raise();
    outer_->activateWindow();
}

void FormWindow::Teardown() {
    QuitModal();
    if (client_forwarder_) client_forwarder_->Disable();
    if (form_) {
        form_->RemoveObserver(this);
        for (Control* c : form_->Controls()) {
            if (c->Kind() == ControlKind::Menu) c->RemoveObserver(this);
        }
    }
    for (auto& [c, a] : adapters_) {
        if (a) a->Detach();
    }
    if (!adapters_.empty()) {
        auto* grave = new Grave;
        for (auto& [c, a] : adapters_) grave->adapters.push_back(std::move(a));
        adapters_.clear();
        grave->deleteLater();
    }
    if (menubar_) menubar_->clear();
    if (outer_) {
        ForgetOuter(outer_);
        outer_->hide();
        outer_->deleteLater();
        outer_ = nullptr;
    }
    form_ = nullptr;
}

void FormWindow::RunModal() {
    if (!outer_ || !form_) return;
    QEventLoop loop;
    modal_loop_ = &loop;
    if (form_->Visible() && form_->Loaded()) loop.exec(QEventLoop::DialogExec);
    modal_loop_ = nullptr;
}

void FormWindow::QuitModal() {
    if (modal_loop_) modal_loop_->quit();
}

void FormWindow::UserClose() {
    if (form_) form_->UserClose();
}

void FormWindow::UserActivated() {
    if (!form_) return;
    const Form* modal = renderer_.desktop().ModalForm();
    if (modal && modal != form_) return;
    form_->UserActivated();
}

void FormWindow::UserMoved(QPoint pos) {
    if (syncing_ || !form_) return;
    const QPoint at = pos + AreaScroll();
    agreed_.moveTopLeft(at);
    if (at.x() == Px(form_->Left()) && at.y() == Px(form_->Top())) return;
    form_->UserMoved(Tw(at.x()), Tw(at.y()));
}

void FormWindow::UserResized(QSize client) {
    if (syncing_ || !form_ || form_->IsMdiParent()) return;
    agreed_.setSize(client);
    if (client.width() == Px(form_->ScaleWidth()) && client.height() == Px(form_->ScaleHeight())) return;
    form_->UserResized(Tw(client.width()), Tw(client.height()));
}

void FormWindow::OuterResized() {
    if (syncing_ || !form_ || !form_->IsMdiParent() || !outer_) return;
    // The main window's client in the model is everything below its menu bar.
    const QSize client(outer_->width(), std::max(0, outer_->height() - MenuBarHeight()));
    agreed_.setSize(client);
    if (client.width() == Px(form_->ScaleWidth()) && client.height() == Px(form_->ScaleHeight())) return;
    form_->UserResized(Tw(client.width()), Tw(client.height()));
}

void FormWindow::UserWindowState(Qt::WindowStates s) {
    if (syncing_ || !form_) return;
    const WindowState ws = (s & Qt::WindowMinimized)   ? WindowState::Minimized
                           : (s & Qt::WindowMaximized) ? WindowState::Maximized
                                                       : WindowState::Normal;
    form_->UserSetWindowState(ws);
}

bool FormWindow::ClientEvent(QObject*, QEvent* e) {
    if (!form_) return false;
    Form& f = *form_;
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            f.UserMouseDown(VbButton(me->button()), VbShift(me->modifiers()), Tw(me->position().toPoint().x()), Tw(me->position().toPoint().y()));
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            f.UserMouseUp(VbButton(me->button()), VbShift(me->modifiers()), Tw(me->position().toPoint().x()), Tw(me->position().toPoint().y()));
            if (form_ && me->button() == Qt::LeftButton) form_->Click();
            return false;
        }
        case QEvent::MouseButtonDblClick:
            f.DblClick();
            return false;
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            f.UserMouseMove(VbButtons(me->buttons()), VbShift(me->modifiers()), Tw(me->position().toPoint().x()), Tw(me->position().toPoint().y()));
            return false;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* de = static_cast<QDragMoveEvent*>(e);
            if (!BackgroundTakesDrop(de->position().toPoint())) return false;
            de->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(e);
            const QPoint p = de->position().toPoint();
            if (!BackgroundTakesDrop(p)) return false;
            de->acceptProposedAction();
            f.UserDragDrop(*renderer_.DragSource(), Tw(p.x()), Tw(p.y()));
            return true;
        }
        default: return false;
    }
}

bool FormWindow::BackgroundTakesDrop(QPoint at) const {
    // Only the background itself: a drop over a control is the control's, and one without a drop
    // handler (a caption, a picon) takes none.
    return form_ && form_->OnDragDrop && renderer_.DragSource() && client_ && !client_->childAt(at);
}

void FormWindow::ControlChanged(Control& c, const Change& ch) {
    if (c.Kind() == ControlKind::Menu) {
        MenusChanged(false);
        return;
    }
    if (&c != form_ || !outer_) return;
    Form& f = *form_;
    switch (ch.prop) {
        case Prop::Caption:
        case Prop::Style:
            ApplyFlags();
            ApplyGeometry();
            break;
        case Prop::Picture:
            ApplyFlags();
            client_->update();
            break;
        case Prop::Geometry:
            ApplyGeometry();
            break;
        case Prop::BackColor:
        case Prop::Refresh:
            client_->update();
            break;
        case Prop::Enabled:
            client_->setEnabled(f.Enabled());
            break;
        case Prop::Modal:
            if (!qobject_cast<QMdiSubWindow*>(outer_.data()) && !outer_->isVisible()) {
                outer_->setWindowModality(f.Modal() ? Qt::ApplicationModal : Qt::NonModal);
            }
            if (!f.Modal()) QuitModal();
            break;
        case Prop::Visible:
            if (f.Visible()) {
                ApplyGeometry();
                ShowOuter();
            } else {
                outer_->hide();
                QuitModal();
            }
            break;
        case Prop::WindowState: {
            // A top-level window the program has not shown yet takes its state when it is shown
            // (ShowOuter): showing it here would put it on the screen before the program shows
            // it, and a state asked of a window the window manager is still mapping is lost.
            if (!outer_->isVisible() && !qobject_cast<QMdiSubWindow*>(outer_.data())) break;
            syncing_ = true;
            switch (f.WindowState()) {
                case WindowState::Minimized: outer_->showMinimized(); break;
                case WindowState::Maximized: outer_->showMaximized(); break;
                default: if (outer_->isVisible()) outer_->showNormal(); break;
            }
            syncing_ = false;
            break;
        }
        case Prop::MousePointer: {
            // A picture given as the pointer (the drag-and-wait animation) takes the shape's place.
            const QPixmap icon = f.MouseIcon() != kPicNone ? renderer().pictures().Pixmap(f.MouseIcon()) : QPixmap();
            if (!icon.isNull()) client_->setCursor(QCursor(icon, 0, 0));
            else client_->setCursor(f.MousePointer() == kPointerHourglass ? Qt::WaitCursor : Qt::ArrowCursor);
            break;
        }
        case Prop::Font:
            client_->setFont(ToQFont(f.Font()));
            break;
        default: break;
    }
}

void FormWindow::ControlDestroyed(Control& c) {
    if (c.Kind() == ControlKind::Menu) {
        // Its actions must not outlive it.
        if (menubar_) menubar_->clear();
        MenusChanged(false);
        return;
    }
    if (&c == form_) Teardown();
}

}  // namespace gui
