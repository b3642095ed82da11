// The adapters of the button family: labels, command buttons, check boxes and option buttons.
// The base adapter, its helpers and the factory by control kind are in adapters.cpp.
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "gui/adapters_internal.h"
#include "gui/text_fit.h"

namespace gui {

using namespace platform;

namespace {

// --- Label ------------------------------------------------------------------------------------

class LabelAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        w->paint = [this, w](QPainter& p) {
            if (!c_) return;
            const auto& l = static_cast<const Label&>(*c_);
            const QRect r = w->rect();
            if (!l.Transparent()) p.fillRect(r, ToQColor(l.BackColor()));
            QRect text = r;
            if (l.BorderStyle() == 1) {
                p.setPen(QColor(0, 0, 0));
                p.drawRect(r.adjusted(0, 0, -1, -1));
                text = r.adjusted(2, 1, -2, -1);
            }
            const QFont font = FittedLabelFont(l, text.width());
            p.setFont(font);
            p.setPen(l.EnabledOnForm() ? ToQColor(l.ForeColor())
                                       : DisabledTextOn(l.Transparent() ? ToQColor(l.form().BackColor()) : ToQColor(l.BackColor())));
            int flags = static_cast<int>(ToQtAlign(l.Alignment())) | Qt::AlignTop;
            if (l.WordWrap()) flags |= Qt::TextWordWrap;
            p.drawText(text, flags, Cuts(l) ? FittedLine(font, Q(l.Caption()), text.width()) : Q(l.Caption()));
        };
        return w;
    }
    // A one-line label that fits its caption to its room: a caption still too wide at the fit
    // floor is drawn cut with an ellipsis and shown whole as the label's tip.
    static bool Cuts(const Label& l) { return l.FitFloor() > 0 && !l.WordWrap(); }
    int TextRoom() const {
        const auto& l = static_cast<const Label&>(*c_);
        return widget_->width() - (l.BorderStyle() == 1 ? 4 : 0);
    }
    bool FilterEvent(QObject* o, QEvent* e) override {
        if (c_ && o == widget_ && e->type() == QEvent::ToolTip) {
            const auto& l = static_cast<const Label&>(*c_);
            if (Cuts(l) && ShowWholeTextTip(e, widget_, FittedLabelFont(l, TextRoom()), Q(l.Caption()), TextRoom()))
                return true;
        }
        return ControlAdapter::FilterEvent(o, e);
    }
    void ApplyKind(const Change&) override {
        if (!widget_ || !c_) return;
        const auto& l = static_cast<const Label&>(*c_);
        if (l.AutoSize()) {
            const QFontMetrics fm(ToQFont(l.Font()));
            const QSize s = fm.size(0, Q(l.Caption()));
            widget_->resize(std::max(s.width() + (l.BorderStyle() ? 4 : 0), 1), std::max(s.height(), 1));
        }
        widget_->update();
    }
};

// --- CommandButton ----------------------------------------------------------------------------

class ButtonAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    bool NativeClick() const override { return true; }
    QWidget* CreateWidget(QWidget* parent) override {
        auto* b = new QPushButton(parent);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(b, &QPushButton::clicked, &guard_, [this] {
            if (c_ && !syncing_) c_->Click();
        });
        return b;
    }
    void ApplyColours() override {
        auto* b = qobject_cast<QPushButton*>(widget_.data());
        if (!b || !c_) return;
        const auto& cb = static_cast<const CommandButton&>(*c_);
        QPalette pal = b->palette();
        if (cb.Graphical()) {
            // A picture button takes the window's colours; a plain one keeps the system's.
            pal.setColor(QPalette::Button, ToQColor(cb.BackColor()));
            pal.setColor(QPalette::ButtonText, ToQColor(cb.ForeColor()));
        }
        b->setPalette(pal);
    }
    void ApplyKind(const Change&) override {
        auto* b = qobject_cast<QPushButton*>(widget_.data());
        if (!b || !c_) return;
        const auto& cb = static_cast<const CommandButton&>(*c_);
        b->setText(Q(cb.Caption()));
        if (cb.Picture() && cb.Graphical()) {
            const QSize room = cb.Caption().empty() ? b->size() - QSize(6, 6)
                                                    : QSize(b->width() - 6, b->height() - b->fontMetrics().height() - 6);
            QSize natural = pictures().NaturalSize(cb.Picture());
            natural.scale(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
            b->setIcon(QIcon(Picture(cb.Picture(), natural)));
            b->setIconSize(natural);
        } else {
            b->setIcon(QIcon());
        }
        ApplyColours();
    }
    void ApplyGeometry() override {
        ControlAdapter::ApplyGeometry();
        if (c_ && widget_) ApplyKind(Change{Prop::Picture});
    }
};

// --- CheckBox / OptionButton ------------------------------------------------------------------

// A check box or option button takes the form's colours for its background and caption; its box
// or circle keeps the light fill and dark mark of the palette, so that an unticked box shows on
// a dark window as plainly as a ticked one.
void IndicatorColours(QWidget* w, const Control* c) {
    if (!w || !c) return;
    QPalette pal = QApplication::palette();
    const QColor back = ToQColor(c->BackColor());
    const QColor text = ReadableOn(back, ToQColor(c->ForeColor()));
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Button, back);   // what a button fills its background with
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, DisabledTextOn(back));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, DisabledTextOn(back));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    w->update();
}

// What check boxes and option buttons share: the keyboard's click (Space) is the model's, made
// only when no KeyPress handler took the key; the mouse's comes from the release handled here,
// so that the box turns before its MouseUp handler
// runs and Click comes last (MouseDown, the turn, MouseUp, Click), as the station's handlers read
// the box in its MouseUp. The widget never turns itself: the model decides and the widget follows.
class IndicatorAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    bool NativeClick() const override { return true; }
    bool FilterEvent(QObject* o, QEvent* e) override {
        if (!c_ || o != widget_) return ControlAdapter::FilterEvent(o, e);
        switch (e->type()) {
            case QEvent::MouseButtonDblClick: {
                // A double click is a second press (MouseDown), and its release a second click.
                const bool handled = ControlAdapter::FilterEvent(o, e);
                if (!Gone()) pressed_inside_ = true;
                return handled;
            }
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(e);
                const QPoint p = me->position().toPoint();
                const bool click = me->button() == Qt::LeftButton && widget_->rect().contains(p) && pressed_inside_ &&
                                   !suppress_click_;
                suppress_click_ = false;
                pressed_inside_ = false;
                if (auto* b = qobject_cast<QAbstractButton*>(widget_.data())) b->setDown(false);
                const int button = VbButton(me->button()), shift = VbShift(me->modifiers());
                if (click) {
                    c_->UserMouseClickRelease(button, shift, Tw(p.x()), Tw(p.y()));
                } else {
                    c_->UserMouseUp(button, shift, Tw(p.x()), Tw(p.y()));
                }
                FollowModel();
                return true;   // the widget would turn itself and click a second time
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                // Space is the model's: it clicks the box unless a KeyPress handler took the key
                // (a list's check box hands its keys to the view's key box), so the widget never
                // clicks itself on it. Shift+Space types the same character, and is the model's too;
                // Alt+Space types none, so it clicks nothing.
                auto* ke = static_cast<QKeyEvent*>(e);
                if (ke->key() != Qt::Key_Space ||
                    (ke->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier | Qt::AltModifier)))
                    return ControlAdapter::FilterEvent(o, e);
                ControlAdapter::FilterEvent(o, e);
                if (!Gone()) FollowModel();
                return true;
            }
            default: return ControlAdapter::FilterEvent(o, e);
        }
    }
    // The keyboard's click (Space on the focused box).
    void KeyClicked() {
        if (syncing_ || !c_) return;
        c_->Click();
        FollowModel();
    }
    void FollowModel() {
        if (!c_ || !widget_) return;
        syncing_ = true;
        ApplyKind(Change{Prop::Value});   // the model decides the state
        syncing_ = false;
    }
    void ApplyColours() override { IndicatorColours(widget_, c_); }
};

class CheckAdapter : public IndicatorAdapter {
public:
    using IndicatorAdapter::IndicatorAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* b = new QCheckBox(parent);
        b->setTristate(true);
        QObject::connect(b, &QCheckBox::clicked, &guard_, [this] { KeyClicked(); });
        return b;
    }
    void ApplyKind(const Change&) override {
        auto* b = qobject_cast<QCheckBox*>(widget_.data());
        if (!b || !c_) return;
        const auto& m = static_cast<const CheckBox&>(*c_);
        b->setText(Q(m.Caption()));
        b->setCheckState(m.Value() == 1 ? Qt::Checked : m.Value() == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        b->setLayoutDirection(m.Alignment() == Alignment::Right ? Qt::RightToLeft : Qt::LeftToRight);
    }
};

class OptionAdapter : public IndicatorAdapter {
public:
    using IndicatorAdapter::IndicatorAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* b = new QRadioButton(parent);
        b->setAutoExclusive(false);   // the model keeps the groups
        QObject::connect(b, &QRadioButton::clicked, &guard_, [this] { KeyClicked(); });
        return b;
    }
    void ApplyKind(const Change&) override {
        auto* b = qobject_cast<QRadioButton*>(widget_.data());
        if (!b || !c_) return;
        const auto& m = static_cast<const OptionButton&>(*c_);
        b->setText(Q(m.Caption()));
        b->setChecked(m.Value());
    }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeLabelAdapter(FormWindow& w, Control& c) {
    return std::make_unique<LabelAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeCommandButtonAdapter(FormWindow& w, Control& c) {
    return std::make_unique<ButtonAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeCheckBoxAdapter(FormWindow& w, Control& c) {
    return std::make_unique<CheckAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeOptionButtonAdapter(FormWindow& w, Control& c) {
    return std::make_unique<OptionAdapter>(w, c);
}

}  // namespace gui
