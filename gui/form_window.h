// Internal to the renderer: the window of one form and the adapter of each control.
#pragma once

#include <QMdiArea>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "forms/forms.h"

class QEvent;
class QEventLoop;
class QMdiArea;
class QMenu;
class QMenuBar;
class QPainter;

namespace gui {

class Renderer;
class FormWindow;
class PictureCatalog;

// A widget that paints through a function (labels, images, shapes, picture boxes, clients).
class PaintWidget : public QWidget {
public:
    explicit PaintWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    std::function<void(QPainter&)> paint;
    std::function<void()> resized;
    // The size the model gives (a form's client area): what an MDI sub-window sizes itself to.
    QSize hint;
    QSize sizeHint() const override { return hint.isValid() ? hint : QWidget::sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
};

// What an MDI child's sub-window holds: the form's client, inside the border that a child
// without a title bar keeps (the MDI area gives a frameless child no frame). A sizable one is
// resized by dragging that border, as the frame of a titled one is.
class SubWindowBody : public QWidget {
public:
    explicit SubWindowBody(QWidget* client);
    void SetBorder(int pixels, bool sizable);
    int border() const { return border_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    enum Edge { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
    int EdgesAt(QPoint p) const;
    int border_ = 0;
    bool sizable_ = false;
    int dragging_ = 0;          // the edges being dragged, 0 when none
    QPoint grab_;               // where the drag began (global)
    QRect start_;               // the sub-window's place then
};

// Hands a widget's events to its adapter.
// Disabled (never deleted) when its adapter goes, since that may happen inside its own call.
class Forwarder : public QObject {
public:
    Forwarder(QObject* parent, std::function<bool(QObject*, QEvent*)> fn)
        : QObject(parent), fn_(std::move(fn)) {}
    bool eventFilter(QObject* o, QEvent* e) override { return active_ && fn_ ? fn_(o, e) : false; }
    void Disable() { active_ = false; }

private:
    std::function<bool(QObject*, QEvent*)> fn_;
    bool active_ = true;
};

class ControlAdapter : public platform::ControlObserver {
public:
    ControlAdapter(FormWindow& window, platform::Control& control);
    ~ControlAdapter() override;

    void Create();                          // makes the widget and shows every property
    platform::Control* control() const { return c_; }
    QWidget* widget() const { return widget_; }
    // The widget a child control is put into (a tab control's page, say).
    virtual QWidget* ContentFor(const platform::Control&) { return widget_; }
    // A container's page shown or hidden (tab controls).
    virtual void Relayout() {}

    void ControlChanged(platform::Control& c, const platform::Change& ch) override;
    void ControlDestroyed(platform::Control& c) override;
    void Detach();                          // stops observing; the widget goes later
    // The widget Tab and Shift+Tab stop at for the control: its own, or the first of its parts
    // that takes the keyboard (a tab control's row of tabs); nullptr when none does.
    QWidget* TabWidget() const;

protected:
    virtual QWidget* CreateWidget(QWidget* parent) = 0;
    // Kind-specific properties; called for every change not handled in common, and once at first.
    virtual void ApplyKind(const platform::Change& ch) = 0;
    // The widget raises Click itself (buttons, check boxes); others get it from mouse releases.
    virtual bool NativeClick() const { return false; }
    // Text editors route typed characters through the model.
    virtual bool FilterEvent(QObject* o, QEvent* e);
    virtual void ApplyGeometry();
    virtual void ApplyColours();
    void Watch(QObject* o);                 // forward o's events to FilterEvent
    // A list filled item by item (1280 router inputs) would be rebuilt once per item: the item
    // rebuild is put off until the loop is next idle and then runs once. Returns true when the
    // change was put off.
    bool DeferItemRebuild(const platform::Change& ch);
    bool Gone() const { return c_ == nullptr; }
    PictureCatalog& pictures() const;
    QPixmap Picture(int number, QSize size = QSize()) const;
    // The control's mouse pointer: its picture (MouseIcon) when it has one, else its shape.
    void ApplyPointer();
    // A control that is no tab stop keeps the keyboard a click or the program gives it; only
    // Tab and Shift+Tab pass it by.
    void ApplyTabStop();

    FormWindow& fw_;
    platform::Control* c_;
    QPointer<QWidget> widget_;
    QObject guard_;              // context of the widget's signal connections
    std::vector<QPointer<Forwarder>> forwarders_;
    bool syncing_ = false;       // the widget is being set from the model
    bool suppress_click_ = false;
    bool pressed_inside_ = false;
    bool items_rebuild_pending_ = false;

private:
    void ApplyCommon(const platform::Change& ch);
};

std::unique_ptr<ControlAdapter> MakeAdapter(FormWindow& window, platform::Control& control);

class FormWindow : public platform::ControlObserver {
public:
    FormWindow(Renderer& renderer, platform::Form& form);
    ~FormWindow() override;

    Renderer& renderer() const { return renderer_; }
    platform::Form* form() const { return form_; }
    QWidget* outer() const { return outer_; }
    QWidget* client() const { return client_; }
    QMdiArea* mdi_area() const { return mdi_area_; }

    void AddControl(platform::Control& c);
    ControlAdapter* AdapterOf(const platform::Control* c) const;
    QWidget* ParentFor(const platform::Control& c);
    void RemoveAdapter(const platform::Control* c);
    void MenusChanged(bool now);
    void Activate();
    void Teardown();                        // detaches everything; the widgets go later
    void RunModal();
    void QuitModal();
    void LayoutDocked();                    // status bars and aligned picture boxes
    // Tab and Shift+Tab go through the form's controls by TabIndex, controls of one TabIndex in
    // the order the form made them. A change is put in order when the loop is next idle, or
    // at once when Tab is struck before that.
    void TabOrderChanged();
    void ApplyTabOrderIfPending();

    // Events of the outer window and the client.
    void UserClose();
    void UserActivated();
    void UserMoved(QPoint pos);
    void UserResized(QSize client);
    void OuterResized();                    // the main window's frame changed size
    void UserWindowState(Qt::WindowStates s);
    bool ClientEvent(QObject* o, QEvent* e);
    bool BackgroundTakesDrop(QPoint at) const;

    void ControlChanged(platform::Control& c, const platform::Change& ch) override;
    void ControlDestroyed(platform::Control& c) override;

    static void FillMenu(QMenu* qmenu, platform::Menu& menu);

private:
    void Build();
    void ApplyFlags();
    void ApplyGeometry();
    // Shows the window; a top-level window shows in the state the model gives it (a window the
    // program minimized before showing it is mapped minimized, never shown first and then asked).
    void ShowOuter();
    void RebuildMenus();
    // The main window's menu bar height (0 when hidden), the same in both directions.
    int MenuBarHeight() const;
    // How far the MDI area of the main window is scrolled: a child's place in the model is its
    // place in the area's whole extent, not in the part on show.
    QPoint AreaScroll() const;
    Renderer& renderer_;
    platform::Form* form_;
    QPointer<QWidget> outer_;
    QPointer<PaintWidget> client_;
    QPointer<SubWindowBody> body_;     // an MDI child's client and border
    bool frameless_ = false;           // an MDI child shown without the area's frame
    QPointer<QMdiArea> mdi_area_;
    QPointer<QMenuBar> menubar_;
    std::map<const platform::Control*, std::unique_ptr<ControlAdapter>> adapters_;
    QEventLoop* modal_loop_ = nullptr;
    QPointer<Forwarder> client_forwarder_;
    bool syncing_ = false;
    bool menus_dirty_ = false;
    void ApplyTabOrder();
    bool tab_order_pending_ = false;
    QObject tab_order_guard_;          // context of the pending tab order
    // The place (x, y) and client size (w, h) in pixels that the model and the window agree on:
    // what was last applied to the window or reported by it. The model's geometry is applied
    // only when it differs, so a report never comes back as an order (which would fight the
    // window manager over a maximize or a frame's few pixels).
    QRect agreed_;
    int applied_icon_ = 0;
};

// Objects whose deletion must wait until the event that asked for it has finished (a form
// closed from its own button's click, with a message box's nested loop maybe still running).
class Grave : public QObject {
public:
    std::unique_ptr<FormWindow> window;
    std::vector<std::unique_ptr<ControlAdapter>> adapters;
};

}  // namespace gui
