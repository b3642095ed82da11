// The base of every control's adapter (the widget's common properties, its mouse, key, focus and
// drag events handed to the model) and the factory that picks a control kind's adapter. The
// adapters of each family of controls are in adapters_<family>.cpp.
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "forms/forms_pictures.h"
#include "gui/adapters_internal.h"

namespace gui {

using namespace platform;

namespace {

QPoint EventPos(QObject* o, QWidget* target, QPointF local) {
    QPoint p = local.toPoint();
    if (auto* w = qobject_cast<QWidget*>(o); w && w != target && target) p = w->mapTo(target, p);
    return p;
}

Qt::CursorShape ToCursor(int pointer) {
    switch (pointer) {
        case kPointerCross: return Qt::CrossCursor;
        case kPointerIBeam: return Qt::IBeamCursor;
        case kPointerSizeNS: return Qt::SizeVerCursor;
        case kPointerSizeWE: return Qt::SizeHorCursor;
        case kPointerHourglass: return Qt::WaitCursor;
        case kPointerNoDrop: return Qt::ForbiddenCursor;
        case kPointerArrowHourglass: return Qt::BusyCursor;
        case kPointerSizeAll: return Qt::SizeAllCursor;
        case kPointerHand: return Qt::PointingHandCursor;
        default: return Qt::ArrowCursor;
    }
}

// The key event the model took last and the widget it took it at. Qt hands a key that a widget
// leaves alone (an arrow or a function key on a button, a check box or a text box) on to the
// widget's parents, and a parent control's widget would raise it again: on its control, and a
// second time in a window that previews its keys. A key is the control's that holds the
// keyboard, once.
struct KeyTaken {
    const QKeyEvent* event = nullptr;
    QEvent::Type type = QEvent::None;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint64 timestamp = 0;
    QPointer<QWidget> at;
};
KeyTaken g_key_taken;

// Whether a key event is one the model has already taken at a widget below `o`.
bool KeyPassedOnFromBelow(QObject* o, const QKeyEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    const KeyTaken& k = g_key_taken;
    if (w && k.at && k.event == e && k.type == e->type() && k.key == e->key() &&
        k.modifiers == e->modifiers() && k.timestamp == e->timestamp() && w != k.at && w->isAncestorOf(k.at)) {
        return true;
    }
    g_key_taken = KeyTaken{e, e->type(), e->key(), e->modifiers(), e->timestamp(), w};
    return false;
}

// The widgets of a control: its own and every part of it, without the widgets of the controls
// it holds (a frame's or a picture box's children).
void ForOwnWidgets(QWidget* w, bool top, const std::function<void(QWidget*)>& fn) {
    if (!top && w->property("qvxControl").isValid()) return;
    fn(w);
    for (QObject* o : w->children()) {
        if (auto* child = qobject_cast<QWidget*>(o)) ForOwnWidgets(child, false, fn);
    }
}

constexpr char kOwnFocusPolicy[] = "qvxOwnFocusPolicy";

// Tab or Shift+Tab without Ctrl or Alt: the key that takes the keyboard to the next tab stop.
bool MovesTheFocus(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

Qt::Alignment ToQtAlign(Alignment a) {
    switch (a) {
        case Alignment::Right: return Qt::AlignRight;
        case Alignment::Center: return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
    }
}

void Sunken(QPainter& p, const QRect& r) {
    p.setPen(QColor(128, 128, 128));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// --- ControlAdapter ---------------------------------------------------------------------------

ControlAdapter::ControlAdapter(FormWindow& window, Control& control) : fw_(window), c_(&control) {
    control.AddObserver(this);
}

ControlAdapter::~ControlAdapter() {
    Detach();
    if (widget_) {
        widget_->hide();
        widget_->deleteLater();
    }
}

void ControlAdapter::Detach() {
    for (auto& f : forwarders_) {
        if (f) f->Disable();
    }
    if (c_) {
        c_->RemoveObserver(this);
        fw_.renderer().ControlGone(c_);
        c_ = nullptr;
    }
}

PictureCatalog& ControlAdapter::pictures() const { return fw_.renderer().pictures(); }

QPixmap ControlAdapter::Picture(int number, QSize size) const { return pictures().Pixmap(number, size); }

void ControlAdapter::ApplyPointer() {
    if (!widget_ || !c_) return;
    if (c_->MouseIcon() != kPicNone) {
        const QPixmap pm = Picture(c_->MouseIcon());
        // The pictures' pointers point with their upper left corner.
        if (!pm.isNull()) {
            widget_->setCursor(QCursor(pm, 0, 0));
            return;
        }
    }
    widget_->setCursor(ToCursor(c_->MousePointer()));
}

void ControlAdapter::Watch(QObject* o) {
    auto* f = new Forwarder(o, [this](QObject* obj, QEvent* e) {
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) &&
            KeyPassedOnFromBelow(obj, static_cast<QKeyEvent*>(e))) {
            return false;
        }
        // Tab and Shift+Tab move the keyboard on to the next tab stop and are no key of the
        // control's: a key handler that cancels whatever would overfill its box would otherwise
        // keep the keyboard in that box for ever.
        if (e->type() == QEvent::KeyPress && MovesTheFocus(static_cast<QKeyEvent*>(e))) {
            fw_.ApplyTabOrderIfPending();
            return false;
        }
        return FilterEvent(obj, e);
    });
    o->installEventFilter(f);
    forwarders_.emplace_back(f);
}

bool ControlAdapter::DeferItemRebuild(const Change& ch) {
    if (ch.prop != Prop::Items) return false;
    if (!items_rebuild_pending_) {
        items_rebuild_pending_ = true;
        QTimer::singleShot(0, &guard_, [this] {
            items_rebuild_pending_ = false;
            if (c_ && widget_) {
                syncing_ = true;
                ApplyKind(Change{Prop::Refresh});
                syncing_ = false;
            }
        });
    }
    return true;
}

void ControlAdapter::Create() {
    QWidget* parent = fw_.ParentFor(*c_);
    widget_ = CreateWidget(parent);
    if (!widget_) return;
    widget_->setProperty("qvxControl", Q(c_->FullName()));
    // A control that a click gives the keyboard keeps the click: passed on to the window beneath,
    // the window's own click handler (which often hands the keys to a hidden key box) would take
    // the keyboard straight back, and typing into a clicked grid cell would land elsewhere.
    if (widget_->focusPolicy() & Qt::ClickFocus) widget_->setAttribute(Qt::WA_NoMousePropagation);
    widget_->setMouseTracking(true);
    widget_->setAcceptDrops(true);
    Watch(widget_);
    ApplyGeometry();
    ApplyColours();
    widget_->setFont(ToQFont(c_->Font()));
    widget_->setToolTip(Q(c_->ToolTipText()));
    widget_->setEnabled(c_->Enabled());
    if (c_->MousePointer() != kPointerDefault || c_->MouseIcon() != kPicNone) ApplyPointer();
    syncing_ = true;
    ApplyKind(Change{Prop::Refresh});
    syncing_ = false;
    ApplyTabStop();
    widget_->setVisible(c_->Visible());
    fw_.TabOrderChanged();
}

void ControlAdapter::ApplyTabStop() {
    if (!widget_ || !c_) return;
    const bool tab_stop = c_->TabStop();
    ForOwnWidgets(widget_, true, [tab_stop](QWidget* w) {
        QVariant own = w->property(kOwnFocusPolicy);
        if (!own.isValid()) {
            if (tab_stop) return;
            own = static_cast<int>(w->focusPolicy());
            w->setProperty(kOwnFocusPolicy, own);
        }
        const int policy = own.toInt();
        w->setFocusPolicy(static_cast<Qt::FocusPolicy>(tab_stop ? policy : policy & ~Qt::TabFocus));
    });
}

QWidget* ControlAdapter::TabWidget() const {
    if (!widget_ || !c_) return nullptr;
    if (widget_->focusPolicy() != Qt::NoFocus) return widget_;
    QWidget* found = nullptr;
    ForOwnWidgets(widget_, true, [&found](QWidget* w) {
        if (!found && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) found = w;
    });
    return found;
}

void ControlAdapter::ApplyGeometry() {
    if (!widget_ || !c_) return;
    widget_->setGeometry(Px(c_->Left()), Px(c_->Top()), std::max(0, Px(c_->Width())),
                         std::max(0, Px(c_->Height())));
}

void ControlAdapter::ApplyColours() {
    if (!widget_ || !c_) return;
    QPalette pal = widget_->palette();
    const QColor back = ToQColor(c_->BackColor()), fore = ToQColor(c_->ForeColor());
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::WindowText, fore);
    pal.setColor(QPalette::Text, fore);
    pal.setColor(QPalette::Button, back);
    pal.setColor(QPalette::ButtonText, fore);
    // Disabled text stays readable on the control's own background.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(QPalette::Disabled, role, DisabledTextOn(back));
    }
    widget_->setPalette(pal);
    widget_->update();
}

void ControlAdapter::ControlChanged(Control& c, const Change& ch) {
    if (&c != c_ || !widget_) return;
    syncing_ = true;
    ApplyCommon(ch);
    syncing_ = false;
}

void ControlAdapter::ApplyCommon(const Change& ch) {
    switch (ch.prop) {
        case Prop::Geometry: ApplyGeometry(); break;
        case Prop::Visible:
            widget_->setVisible(c_->Visible());
            if (c_->Container() == nullptr) fw_.LayoutDocked();
            break;
        case Prop::Enabled: widget_->setEnabled(c_->Enabled()); break;
        case Prop::ForeColor:
        case Prop::BackColor: ApplyColours(); break;
        case Prop::Font:
            widget_->setFont(ToQFont(c_->Font()));
            ApplyKind(ch);
            break;
        case Prop::ToolTip: widget_->setToolTip(Q(c_->ToolTipText())); break;
        case Prop::MousePointer: ApplyPointer(); break;
        case Prop::ZOrder:
            if (ch.a == 0) {
                widget_->raise();
            } else {
                widget_->lower();
            }
            break;
        case Prop::Focus: widget_->setFocus(Qt::OtherFocusReason); break;
        case Prop::Container:
            widget_->setParent(fw_.ParentFor(*c_));
            ApplyGeometry();
            widget_->setVisible(c_->Visible());
            fw_.TabOrderChanged();
            break;
        case Prop::TabOrder:
            ApplyTabStop();
            fw_.TabOrderChanged();
            break;
        case Prop::Tag: break;
        case Prop::Refresh:
            widget_->update();
            ApplyKind(ch);
            break;
        default: {
            // A restyled control may have new parts (a combo box made editable gets its box): a
            // control kept out of the tab order keeps them out too, and the form's order is put
            // right only where the widget Tab stops at changed (grid colours and the like, set
            // while lists fill, leave both as they were).
            const bool restyled = ch.prop == Prop::Style && c_ && widget_;
            QWidget* const stop_before = restyled ? TabWidget() : nullptr;
            ApplyKind(ch);
            if (restyled) {
                if (!c_->TabStop()) ApplyTabStop();
                if (TabWidget() != stop_before) fw_.TabOrderChanged();
            }
            break;
        }
    }
}

void ControlAdapter::ControlDestroyed(Control& c) {
    if (&c != c_) return;
    Detach();
    if (widget_) {
        widget_->hide();
        widget_->deleteLater();
        widget_ = nullptr;
    }
    fw_.RemoveAdapter(&c);   // kept alive until the event in progress has finished
}

bool ControlAdapter::FilterEvent(QObject* o, QEvent* e) {
    if (!c_ || !widget_) return false;
    Control& c = *c_;
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint p = EventPos(o, widget_, me->position());
            pressed_inside_ = true;
            c.UserMouseDown(VbButton(me->button()), VbShift(me->modifiers()), Tw(p.x()), Tw(p.y()));
            return Gone();
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint p = EventPos(o, widget_, me->position());
            c.UserMouseUp(VbButton(me->button()), VbShift(me->modifiers()), Tw(p.x()), Tw(p.y()));
            if (Gone()) return true;
            const bool inside = widget_ && widget_->rect().contains(p);
            if (!NativeClick() && me->button() == Qt::LeftButton && inside && pressed_inside_ && !suppress_click_) {
                c_->Click();
            }
            suppress_click_ = false;
            pressed_inside_ = false;
            return Gone();
        }
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint p = EventPos(o, widget_, me->position());
            if (NativeClick()) {
                // A button takes a double click as a second click.
                c.UserMouseDown(VbButton(me->button()), VbShift(me->modifiers()), Tw(p.x()), Tw(p.y()));
                return Gone();
            }
            c.DblClick();
            suppress_click_ = true;
            pressed_inside_ = true;
            return Gone();
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint p = EventPos(o, widget_, me->position());
            c.UserMouseMove(VbButtons(me->buttons()), VbShift(me->modifiers()), Tw(p.x()), Tw(p.y()));
            return Gone();
        }
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(e);
            Form& f = c.form();
            if (!f.OnMouseWheel) return false;
            const QPoint p = EventPos(o, fw_.client(), we->position());
            f.UserMouseWheel(we->angleDelta().y(), VbShift(we->modifiers()), Tw(p.x()), Tw(p.y()));
            return true;
        }
        case QEvent::FocusIn:
            // The focus a window's activation brings follows the activation's report, which the
            // renderer drops while a request of ours is on its way (see QtActivated).
            if (static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason &&
                fw_.renderer().ActivationAwaited()) {
                return false;
            }
            c.UserFocus();
            return false;
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            const int code = VbKeyCode(ke);
            if (code != 0 && !c.UserKeyDown(code, VbShift(ke->modifiers()))) return true;
            if (Gone()) return true;
            const int ascii = KeyAscii(ke);
            if (ascii != 0 && ascii != 9) c_->UserKeyPress(ascii);
            return Gone();
        }
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            const int code = VbKeyCode(ke);
            if (code != 0 && !ke->isAutoRepeat()) c.UserKeyUp(code, VbShift(ke->modifiers()));
            return Gone();
        }
        // Only the station's own drags are dropped: text dragged in from another program would
        // go into a text box past its key filter (a time code field that does not hold the
        // keyboard kept it, and cued to it), and no control of the windows takes such a drop.
        case QEvent::DragEnter: {
            auto* de = static_cast<QDragEnterEvent*>(e);
            if (!fw_.renderer().DragSource()) {
                de->ignore();
                return true;
            }
            if (c.OnDragDrop) {
                de->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::DragMove: {
            auto* de = static_cast<QDragMoveEvent*>(e);
            if (!fw_.renderer().DragSource()) {
                de->ignore();
                return true;
            }
            if (c.OnDragDrop) {
                de->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(e);
            Control* source = fw_.renderer().DragSource();
            if (!source) {
                de->ignore();
                return true;
            }
            const QPoint p = EventPos(o, widget_, de->position());
            de->acceptProposedAction();
            c.UserDragDrop(*source, Tw(p.x()), Tw(p.y()));
            return true;
        }
        default: return false;
    }
}

// --- Factory ----------------------------------------------------------------------------------

std::unique_ptr<ControlAdapter> MakeAdapter(FormWindow& w, Control& c) {
    switch (c.Kind()) {
        case ControlKind::Label: return MakeLabelAdapter(w, c);
        case ControlKind::CommandButton: return MakeCommandButtonAdapter(w, c);
        case ControlKind::Image: return MakeImageAdapter(w, c);
        case ControlKind::PictureBox: return MakePictureBoxAdapter(w, c);
        case ControlKind::TextBox: return MakeTextBoxAdapter(w, c);
        case ControlKind::ComboBox:
        case ControlKind::ImageCombo: return MakeComboAdapter(w, c);
        case ControlKind::ListBox: return MakeListBoxAdapter(w, c);
        case ControlKind::CheckBox: return MakeCheckBoxAdapter(w, c);
        case ControlKind::OptionButton: return MakeOptionButtonAdapter(w, c);
        case ControlKind::Frame: return MakeFrameAdapter(w, c);
        case ControlKind::Shape: return MakeShapeAdapter(w, c);
        case ControlKind::Line: return MakeLineAdapter(w, c);
        case ControlKind::UpDown: return MakeUpDownAdapter(w, c);
        case ControlKind::Slider: return MakeSliderAdapter(w, c);
        case ControlKind::ScrollBar: return MakeScrollBarAdapter(w, c);
        case ControlKind::ProgressBar: return MakeProgressBarAdapter(w, c);
        case ControlKind::Grid: return MakeGridAdapter(w, c);
        case ControlKind::TreeView: return MakeTreeViewAdapter(w, c);
        case ControlKind::TabStrip: return MakeTabStripAdapter(w, c);
        case ControlKind::StatusBar: return MakeStatusBarAdapter(w, c);
        case ControlKind::DatePicker: return MakeDatePickerAdapter(w, c);
        case ControlKind::MonthView: return MakeMonthViewAdapter(w, c);
        default: return nullptr;
    }
}

}  // namespace gui
