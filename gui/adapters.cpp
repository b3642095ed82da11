// One adapter per control kind: the widget, every property shown, every operator action handed
// to the model (which raises the events and tells the adapter what to show).
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "gui/form_window.h"
#include "gui/picture_catalog.h"
#include "gui/qt_convert.h"
#include "gui/renderer.h"
#include "gui/style.h"

namespace gui {

using namespace platform;

namespace {

QPoint EventPos(QObject* o, QWidget* target, QPointF local) {
    QPoint p = local.toPoint();
    if (auto* w = qobject_cast<QWidget*>(o); w && w != target && target) p = w->mapTo(target, p);
    return p;
}

Qt::Alignment ToQtAlign(Alignment a) {
    switch (a) {
        case Alignment::Right: return Qt::AlignRight;
        case Alignment::Center: return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
    }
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

QDate ToQDate(const CalendarDate& d) { return QDate(d.year, d.month, d.day); }
CalendarDate FromQDate(const QDate& d) { return CalendarDate{d.year(), d.month(), d.day()}; }

// The model keeps multi-line text with CR LF; Qt's editors use LF.
QString ToEditorText(const std::string& s) {
    QString q = Q(s);
    q.replace("\r\n", "\n");
    q.replace('\r', '\n');
    return q;
}
std::string FromEditorText(const QString& q) {
    QString t = q;
    t.replace("\n", "\r\n");
    return S(t);
}
// Character positions between the model's CR LF text (code points) and an LF editor (UTF-16).
int ModelToEditorPos(const std::string& model, int cp) {
    const QString m = Q(model);
    const int units = ToQtPos(m, cp);
    int crs = 0;
    for (int i = 0; i < units && i < m.size(); ++i) {
        if (m.at(i) == '\r' && i + 1 < m.size() && m.at(i + 1) == '\n') ++crs;
    }
    return units - crs;
}
int EditorToModelPos(const QString& editor, int units) {
    int lfs = 0;
    for (int i = 0; i < units && i < editor.size(); ++i) {
        if (editor.at(i) == '\n') ++lfs;
    }
    return FromQtPos(editor, units) + lfs;
}

void Sunken(QPainter& p, const QRect& r) {
    p.setPen(QColor(128, 128, 128));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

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

void ControlAdapter::Watch(QObject* o) {
    auto* f = new Forwarder(o, [this](QObject* obj, QEvent* e) { return FilterEvent(obj, e); });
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
    widget_->setMouseTracking(true);
    widget_->setAcceptDrops(true);
    Watch(widget_);
    ApplyGeometry();
    ApplyColours();
    widget_->setFont(ToQFont(c_->Font()));
    widget_->setToolTip(Q(c_->ToolTipText()));
    widget_->setEnabled(c_->Enabled());
    if (c_->MousePointer() != kPointerDefault) widget_->setCursor(ToCursor(c_->MousePointer()));
    syncing_ = true;
    ApplyKind(Change{Prop::Refresh});
    syncing_ = false;
    widget_->setVisible(c_->Visible());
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
        case Prop::MousePointer: widget_->setCursor(ToCursor(c_->MousePointer())); break;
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
            break;
        case Prop::Tag:
        case Prop::TabOrder: break;
        case Prop::Refresh:
            widget_->update();
            ApplyKind(ch);
            break;
        default: ApplyKind(ch); break;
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
        case QEvent::DragEnter: {
            auto* de = static_cast<QDragEnterEvent*>(e);
            if (fw_.renderer().DragSource() && c.OnDragDrop) {
                de->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::DragMove: {
            auto* de = static_cast<QDragMoveEvent*>(e);
            if (fw_.renderer().DragSource() && c.OnDragDrop) {
                de->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(e);
            Control* source = fw_.renderer().DragSource();
            if (!source) return false;
            const QPoint p = EventPos(o, widget_, de->position());
            de->acceptProposedAction();
            c.UserDragDrop(*source, Tw(p.x()), Tw(p.y()));
            return true;
        }
        default: return false;
    }
}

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
            p.setFont(ToQFont(l.Font()));
            p.setPen(l.EnabledOnForm() ? ToQColor(l.ForeColor())
                                       : DisabledTextOn(l.Transparent() ? ToQColor(l.form().BackColor()) : ToQColor(l.BackColor())));
            int flags = static_cast<int>(ToQtAlign(l.Alignment())) | Qt::AlignTop;
            if (l.WordWrap()) flags |= Qt::TextWordWrap;
            p.drawText(text, flags, Q(l.Caption()));
        };
        return w;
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

// --- Image ------------------------------------------------------------------------------------

class ImageAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        w->paint = [this, w](QPainter& p) {
            if (!c_) return;
            const auto& im = static_cast<const Image&>(*c_);
            if (im.Picture()) {
                if (im.Stretch()) {
                    p.drawPixmap(0, 0, Picture(im.Picture(), w->size()));
                } else {
                    p.drawPixmap(0, 0, Picture(im.Picture()));
                }
            }
            if (im.BorderStyle() == 1) {
                p.setPen(Qt::black);
                p.drawRect(w->rect().adjusted(0, 0, -1, -1));
            }
        };
        return w;
    }
    void ApplyColours() override {}
    void ApplyKind(const Change&) override {
        if (widget_) widget_->update();
    }
};

// --- PictureBox -------------------------------------------------------------------------------

class PictureBoxAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        w->setFocusPolicy(Qt::ClickFocus);
        w->paint = [this, w](QPainter& p) {
            if (!c_) return;
            const auto& pb = static_cast<const PictureBox&>(*c_);
            const QRect r = w->rect();
            p.fillRect(r, ToQColor(pb.BackColor()));
            const int inset = pb.BorderStyle() ? 2 : 0;
            if (pb.Picture()) p.drawPixmap(inset, inset, Picture(pb.Picture()));
            p.setRenderHint(QPainter::Antialiasing, false);
            for (const DrawOp& op : pb.Drawing()) {
                const QColor col = ToQColor(op.color);
                const QRect box = QRect(QPoint(Px(op.x1) + inset, Px(op.y1) + inset),
                                        QPoint(Px(op.x2) + inset, Px(op.y2) + inset)).normalized();
                switch (op.kind) {
                    case DrawOp::Kind::Text:
                        p.setFont(ToQFont(op.font));
                        p.setPen(col);
                        p.drawText(QPoint(Px(op.x1) + inset, Px(op.y1) + inset + QFontMetrics(ToQFont(op.font)).ascent()),
                                   Q(op.text));
                        break;
                    case DrawOp::Kind::Line:
                        p.setPen(QPen(col, op.width));
                        p.drawLine(Px(op.x1) + inset, Px(op.y1) + inset, Px(op.x2) + inset, Px(op.y2) + inset);
                        break;
                    case DrawOp::Kind::Box:
                        p.setPen(col);
                        p.setBrush(Qt::NoBrush);
                        p.drawRect(box);
                        break;
                    case DrawOp::Kind::FilledBox: p.fillRect(box.adjusted(0, 0, 1, 1), col); break;
                    case DrawOp::Kind::Ellipse:
                        p.setPen(col);
                        p.setBrush(Qt::NoBrush);
                        p.drawEllipse(box);
                        break;
                    case DrawOp::Kind::FilledEllipse:
                        p.setPen(col);
                        p.setBrush(col);
                        p.drawEllipse(box);
                        break;
                }
            }
            if (pb.BorderStyle()) {
                Sunken(p, r.adjusted(0, 0, -1, -1));
                p.setPen(QColor(64, 64, 64));
                p.drawRect(r.adjusted(1, 1, -2, -2));
            }
        };
        return w;
    }
    void ApplyGeometry() override {
        if (!c_) return;
        if (static_cast<const PictureBox&>(*c_).Align() != Align::None && c_->Container() == nullptr) {
            if (widget_) widget_->resize(Px(c_->Width()), Px(c_->Height()));
            fw_.LayoutDocked();
            return;
        }
        ControlAdapter::ApplyGeometry();
    }
    void ApplyKind(const Change& ch) override {
        if (ch.prop == Prop::Style) ApplyGeometry();
        if (widget_) widget_->update();
    }
};

// --- TextBox ----------------------------------------------------------------------------------

class TextBoxAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    TextBox& box() const { return static_cast<TextBox&>(*c_); }
    QLineEdit* line() const { return qobject_cast<QLineEdit*>(widget_.data()); }
    QPlainTextEdit* multi() const { return qobject_cast<QPlainTextEdit*>(widget_.data()); }

    QWidget* CreateWidget(QWidget* parent) override {
        multi_line_ = box().MultiLine();
        if (multi_line_) {
            auto* e = new QPlainTextEdit(parent);
            e->setTabChangesFocus(true);
            e->setLineWrapMode(box().ScrollBars() & 1 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            Watch(e->viewport());
            QObject::connect(e, &QPlainTextEdit::textChanged, &guard_, [this] {
                if (syncing_ || !c_) return;
                box().UserSetText(FromEditorText(multi()->toPlainText()));
                Sync();
            });
            QObject::connect(e, &QPlainTextEdit::cursorPositionChanged, &guard_, [this] { SelectionToModel(); });
            QObject::connect(e, &QPlainTextEdit::selectionChanged, &guard_, [this] { SelectionToModel(); });
            return e;
        }
        auto* e = new QLineEdit(parent);
        QObject::connect(e, &QLineEdit::textEdited, &guard_, [this](const QString& t) {
            if (syncing_ || !c_) return;
            box().UserSetText(S(t));   // paste, cut, undo: Change without KeyPress
            Sync();
        });
        QObject::connect(e, &QLineEdit::cursorPositionChanged, &guard_, [this] { SelectionToModel(); });
        QObject::connect(e, &QLineEdit::selectionChanged, &guard_, [this] { SelectionToModel(); });
        return e;
    }

    void SelectionToModel() {
        if (syncing_ || !c_) return;
        if (auto* l = line()) {
            const QString t = l->text();
            const int start = l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
            const int len = l->hasSelectedText() ? static_cast<int>(l->selectedText().size()) : 0;
            const int s = FromQtPos(t, start);
            box().UserSelect(s, FromQtPos(t, start + len) - s);
        } else if (auto* m = multi()) {
            const QTextCursor cur = m->textCursor();
            const QString t = m->toPlainText();
            const int s = EditorToModelPos(t, cur.selectionStart());
            box().UserSelect(s, EditorToModelPos(t, cur.selectionEnd()) - s);
        }
    }

    void Sync() {
        if (!c_ || !widget_) return;
        syncing_ = true;
        ApplyKind(Change{Prop::Text});
        syncing_ = false;
    }

    bool FilterEvent(QObject* o, QEvent* e) override {
        if (!c_) return false;
        if (e->type() != QEvent::KeyPress) return ControlAdapter::FilterEvent(o, e);
        auto* ke = static_cast<QKeyEvent*>(e);
        const int code = VbKeyCode(ke);
        if (code != 0 && !box().UserKeyDown(code, VbShift(ke->modifiers()))) {
            if (!Gone()) Sync();
            return true;
        }
        if (Gone()) return true;
        const int ascii = KeyAscii(ke);
        const bool ctrl = ke->modifiers() & Qt::ControlModifier;
        if (ascii == 8 || ascii == 13 || ascii == 27 || (ascii >= 32 && ascii != 127 && !ctrl)) {
            box().UserKeyPress(ascii);
            if (!Gone()) Sync();
            return true;
        }
        return false;   // caret movement, clipboard and the like: the editor does them
    }

    void ApplyColours() override {
        ControlAdapter::ApplyColours();
    }

    void ApplyKind(const Change& ch) override {
        if (!c_ || !widget_) return;
        TextBox& t = box();
        if (ch.prop == Prop::Style && t.MultiLine() != multi_line_) {
            // A box turned multi-line (or back) gets the other editor.
            widget_->hide();
            widget_->deleteLater();
            widget_ = nullptr;
            Create();
            return;
        }
        if (auto* l = line()) {
            l->setReadOnly(t.Locked());
            l->setMaxLength(t.MaxLength() > 0 ? t.MaxLength() : 32767);
            // The style draws every hidden character as the one the form names.
            l->setProperty(kPasswordCharProperty, Q(t.PasswordChar()));
            l->setEchoMode(t.PasswordChar().empty() ? QLineEdit::Normal : QLineEdit::Password);
            l->setAlignment(ToQtAlign(t.Alignment()) | Qt::AlignVCenter);
            l->setFrame(t.BorderStyle() != 0);
            const QString want = Q(t.Text());
            if (l->text() != want) l->setText(want);
            const int s = ToQtPos(want, t.SelStart());
            const int e = ToQtPos(want, t.SelStart() + t.SelLength());
            if (e > s) {
                l->setSelection(s, e - s);
            } else {
                l->setCursorPosition(s);
            }
        } else if (auto* m = multi()) {
            m->setReadOnly(t.Locked());
            m->setVerticalScrollBarPolicy(t.ScrollBars() & 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            m->setHorizontalScrollBarPolicy(t.ScrollBars() & 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            m->setFrameShape(t.BorderStyle() ? QFrame::StyledPanel : QFrame::NoFrame);
            const QString want = ToEditorText(t.Text());
            if (m->toPlainText() != want) m->setPlainText(want);
            QTextCursor cur = m->textCursor();
            cur.setPosition(ModelToEditorPos(t.Text(), t.SelStart()));
            cur.setPosition(ModelToEditorPos(t.Text(), t.SelStart() + t.SelLength()), QTextCursor::KeepAnchor);
            m->setTextCursor(cur);
        }
    }

private:
    bool multi_line_ = false;
};

// --- ComboBox / ImageCombo --------------------------------------------------------------------

class ComboWidget : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> dropping;
    void showPopup() override {
        if (dropping) dropping();
        QComboBox::showPopup();
    }
};

class ComboAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    ComboBox& combo() const { return static_cast<ComboBox&>(*c_); }
    ComboWidget* cw() const { return static_cast<ComboWidget*>(widget_.data()); }
    bool NativeClick() const override { return true; }

    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new ComboWidget(parent);
        w->setIconSize(QSize(16, 16));
        w->setMaxVisibleItems(kDropDownLines);
        w->setInsertPolicy(QComboBox::NoInsert);
        w->dropping = [this] {
            if (c_) combo().UserDropDown();
        };
        QObject::connect(w, qOverload<int>(&QComboBox::activated), &guard_, [this](int i) {
            if (syncing_ || !c_) return;
            combo().UserSelect(i);
            Sync();
        });
        return w;
    }

    void Sync() {
        if (!c_ || !widget_) return;
        syncing_ = true;
        ApplyKind(Change{Prop::ListIndex});
        syncing_ = false;
    }

    bool FilterEvent(QObject* o, QEvent* e) override {
        if (!c_) return false;
        if (e->type() != QEvent::KeyPress) return ControlAdapter::FilterEvent(o, e);
        auto* ke = static_cast<QKeyEvent*>(e);
        const int code = VbKeyCode(ke);
        if (ke->modifiers() & Qt::AltModifier) return false;   // Alt+Down opens the list
        if (code != 0 && !combo().UserKeyDown(code, VbShift(ke->modifiers()))) {
            if (!Gone()) Sync();
            return true;
        }
        if (Gone()) return true;
        const int ascii = KeyAscii(ke);
        const bool ctrl = ke->modifiers() & Qt::ControlModifier;
        if (ascii == 8 || ascii == 13 || ascii == 27 || (ascii >= 32 && ascii != 127 && !ctrl)) {
            combo().UserKeyPress(ascii);
            if (!Gone()) Sync();
            return true;
        }
        return false;
    }

    void ApplyKind(const Change& ch) override {
        if (!c_ || !widget_ || DeferItemRebuild(ch)) return;
        ComboBox& m = combo();
        ComboWidget* w = cw();
        const bool editable = m.Style() != ComboStyle::DropdownList;
        if (w->isEditable() != editable) {
            w->setEditable(editable);
            if (editable && w->lineEdit()) {
                Watch(w->lineEdit());
                QObject::connect(w->lineEdit(), &QLineEdit::textEdited, &guard_, [this](const QString& t) {
                    if (syncing_ || !c_) return;
                    combo().UserSetText(S(t));
                    Sync();
                });
            }
        }
        if (ch.prop == Prop::Items || ch.prop == Prop::Refresh || ch.prop == Prop::Style ||
            w->count() != m.ListCount()) {
            w->clear();
            for (const ListItem& it : m.Items()) {
                if (it.picture) {
                    w->addItem(QIcon(Picture(it.picture, QSize(16, 16))), Q(it.text));
                } else {
                    w->addItem(Q(it.text));
                }
            }
        }
        w->setCurrentIndex(m.ListIndex());
        if (editable && w->lineEdit()) {
            const QString want = Q(m.Text());
            if (w->lineEdit()->text() != want) w->lineEdit()->setText(want);
        }
    }
};

// --- ListBox ----------------------------------------------------------------------------------

class ListAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    ListBox& list() const { return static_cast<ListBox&>(*c_); }
    QListWidget* lw() const { return static_cast<QListWidget*>(widget_.data()); }

    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new QListWidget(parent);
        w->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        w->setUniformItemSizes(true);
        Watch(w->viewport());
        QObject::connect(w, &QListWidget::currentRowChanged, &guard_, [this](int row) {
            if (syncing_ || !c_ || row < 0) return;
            list().UserClickItem(row, 0);   // keyboard movement
            Sync();
        });
        QObject::connect(w->verticalScrollBar(), &QScrollBar::valueChanged, &guard_, [this](int v) {
            if (syncing_ || !c_) return;
            list().UserScrollTo(v);
        });
        return w;
    }

    void Sync() {
        if (!c_ || !widget_) return;
        syncing_ = true;
        ApplyKind(Change{Prop::ItemSelected});
        syncing_ = false;
    }

    bool FilterEvent(QObject* o, QEvent* e) override {
        if (!c_) return false;
        if (o == lw()->viewport() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint p = me->position().toPoint();
            const QModelIndex idx = lw()->indexAt(p);
            const bool dbl = e->type() == QEvent::MouseButtonDblClick;
            ControlAdapter::FilterEvent(o, e);   // MouseDown / DblClick
            if (Gone()) return true;
            if (!dbl && idx.isValid() && me->button() == Qt::LeftButton) {
                if (list().CheckBoxes() && p.x() < 20) {
                    list().UserToggleCheck(idx.row());
                } else {
                    list().UserClickItem(idx.row(), VbShift(me->modifiers()));
                }
                suppress_click_ = true;   // the model raised Click already
            }
            if (!Gone()) Sync();
            return true;
        }
        return ControlAdapter::FilterEvent(o, e);
    }

    void ApplyKind(const Change& ch) override {
        if (!c_ || !widget_ || DeferItemRebuild(ch)) return;
        ListBox& m = list();
        QListWidget* w = lw();
        w->setSelectionMode(m.MultiSelect() == 0 ? QAbstractItemView::SingleSelection
                            : m.MultiSelect() == 1 ? QAbstractItemView::MultiSelection
                                                   : QAbstractItemView::ExtendedSelection);
        if (ch.prop == Prop::Items || ch.prop == Prop::Refresh || ch.prop == Prop::Style || w->count() != m.ListCount()) {
            w->clear();
            for (const ListItem& it : m.Items()) {
                auto* item = new QListWidgetItem(Q(it.text), w);
                if (m.CheckBoxes()) {
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(it.selected ? Qt::Checked : Qt::Unchecked);
                }
            }
        }
        for (int i = 0; i < w->count(); ++i) {
            QListWidgetItem* item = w->item(i);
            if (m.CheckBoxes()) {
                item->setCheckState(m.Selected(i) ? Qt::Checked : Qt::Unchecked);
                item->setSelected(i == m.ListIndex());
            } else {
                item->setSelected(m.Selected(i));
            }
        }
        if (m.ListIndex() >= 0 && m.ListIndex() < w->count()) {
            w->setCurrentRow(m.ListIndex(), QItemSelectionModel::NoUpdate);
        }
        if (ch.prop == Prop::Scroll || ch.prop == Prop::Refresh) w->verticalScrollBar()->setValue(m.TopIndex());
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

class CheckAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    bool NativeClick() const override { return true; }
    QWidget* CreateWidget(QWidget* parent) override {
        auto* b = new QCheckBox(parent);
        b->setTristate(true);
        QObject::connect(b, &QCheckBox::clicked, &guard_, [this] {
            if (syncing_ || !c_) return;
            c_->Click();
            if (!c_ || !widget_) return;
            syncing_ = true;
            ApplyKind(Change{Prop::Value});   // the model decides the state
            syncing_ = false;
        });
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
    void ApplyColours() override { IndicatorColours(widget_, c_); }
};

class OptionAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    bool NativeClick() const override { return true; }
    QWidget* CreateWidget(QWidget* parent) override {
        auto* b = new QRadioButton(parent);
        b->setAutoExclusive(false);   // the model keeps the groups
        QObject::connect(b, &QRadioButton::clicked, &guard_, [this] {
            if (syncing_ || !c_) return;
            c_->Click();
            if (!c_ || !widget_) return;
            syncing_ = true;
            ApplyKind(Change{Prop::Value});
            syncing_ = false;
        });
        return b;
    }
    void ApplyKind(const Change&) override {
        auto* b = qobject_cast<QRadioButton*>(widget_.data());
        if (!b || !c_) return;
        const auto& m = static_cast<const OptionButton&>(*c_);
        b->setText(Q(m.Caption()));
        b->setChecked(m.Value());
    }
    void ApplyColours() override { IndicatorColours(widget_, c_); }
};

// --- Frame ------------------------------------------------------------------------------------

class FrameAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override { return new QGroupBox(parent); }
    void ApplyKind(const Change&) override {
        auto* g = qobject_cast<QGroupBox*>(widget_.data());
        if (!g || !c_) return;
        const auto& m = static_cast<const Frame&>(*c_);
        g->setTitle(Q(m.Caption()));
        g->setFlat(m.BorderStyle() == 0);
    }
    void ApplyColours() override {
        ControlAdapter::ApplyColours();
        if (widget_) widget_->setAutoFillBackground(true);
    }
};

// --- Shape / Line -----------------------------------------------------------------------------

class ShapeAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->paint = [this, w](QPainter& p) {
            if (!c_) return;
            const auto& s = static_cast<const Shape&>(*c_);
            QRectF r = w->rect();
            const ShapeKind k = s.ShapeType();
            if (k == ShapeKind::Square || k == ShapeKind::Circle || k == ShapeKind::RoundedSquare) {
                const double side = std::min(r.width(), r.height());
                r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
            }
            const double bw = s.BorderWidth();
            r.adjust(bw / 2, bw / 2, -bw / 2 - (bw > 0 ? 1 : 0), -bw / 2 - (bw > 0 ? 1 : 0));
            p.setRenderHint(QPainter::Antialiasing, k == ShapeKind::Oval || k == ShapeKind::Circle);
            QPainterPath path;
            if (k == ShapeKind::Oval || k == ShapeKind::Circle) {
                path.addEllipse(r);
            } else if (k == ShapeKind::RoundedRectangle || k == ShapeKind::RoundedSquare) {
                const double rad = std::min(r.width(), r.height()) / 6;
                path.addRoundedRect(r, rad, rad);
            } else {
                path.addRect(r);
            }
            if (s.Opaque()) p.fillPath(path, ToQColor(s.BackColor()));
            if (s.Filled()) p.fillPath(path, ToQColor(s.FillColor()));
            if (bw > 0) {
                p.setPen(QPen(ToQColor(s.BorderColor()), bw));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
            }
        };
        return w;
    }
    void ApplyColours() override {
        if (widget_) widget_->update();
    }
    void ApplyKind(const Change&) override {
        if (widget_) widget_->update();
    }
};

class LineAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->paint = [this](QPainter& p) {
            if (!c_) return;
            const auto& l = static_cast<const Line&>(*c_);
            const int m = margin();
            const int ox = std::min(Px(l.X1()), Px(l.X2())) - m, oy = std::min(Px(l.Y1()), Px(l.Y2())) - m;
            p.setPen(QPen(ToQColor(l.BorderColor()), l.BorderWidth()));
            p.drawLine(Px(l.X1()) - ox, Px(l.Y1()) - oy, Px(l.X2()) - ox, Px(l.Y2()) - oy);
        };
        return w;
    }
    int margin() const { return c_ ? static_cast<const Line&>(*c_).BorderWidth() : 1; }
    void ApplyGeometry() override {
        if (!widget_ || !c_) return;
        const auto& l = static_cast<const Line&>(*c_);
        const int m = margin();
        const QRect r = QRect(QPoint(Px(l.X1()), Px(l.Y1())), QPoint(Px(l.X2()), Px(l.Y2()))).normalized();
        widget_->setGeometry(r.adjusted(-m, -m, m, m));
        widget_->update();
    }
    void ApplyColours() override {}
    void ApplyKind(const Change&) override { ApplyGeometry(); }
};

// --- UpDown -----------------------------------------------------------------------------------

class UpDownAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new QWidget(parent);
        up_ = new QToolButton(w);
        down_ = new QToolButton(w);
        for (QToolButton* b : {up_, down_}) {
            b->setAutoRepeat(true);
            b->setAutoRepeatDelay(400);
            b->setAutoRepeatInterval(80);
        }
        QObject::connect(up_, &QToolButton::clicked, &guard_, [this] {
            if (c_) static_cast<UpDown&>(*c_).UserUp();
        });
        QObject::connect(down_, &QToolButton::clicked, &guard_, [this] {
            if (c_) static_cast<UpDown&>(*c_).UserDown();
        });
        return w;
    }
    void Layout() {
        if (!widget_ || !c_) return;
        const bool horizontal = static_cast<const UpDown&>(*c_).Orientation() == 1;
        const int w = widget_->width(), h = widget_->height();
        up_->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
        down_->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
        if (horizontal) {
            down_->setGeometry(0, 0, w / 2, h);
            up_->setGeometry(w / 2, 0, w - w / 2, h);
        } else {
            up_->setGeometry(0, 0, w, h / 2);
            down_->setGeometry(0, h / 2, w, h - h / 2);
        }
    }
    void ApplyGeometry() override {
        ControlAdapter::ApplyGeometry();
        Layout();
    }
    void ApplyKind(const Change&) override { Layout(); }

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

// --- Slider / ScrollBar -----------------------------------------------------------------------

template <class W>
class RangeAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    ScrollingRange& range() const { return static_cast<ScrollingRange&>(*c_); }
    W* rw() const { return static_cast<W*>(widget_.data()); }
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new W(parent);
        QObject::connect(w, &W::sliderMoved, &guard_, [this](int v) {
            if (syncing_ || !c_) return;
            range().UserScroll(v);
        });
        QObject::connect(w, &W::sliderReleased, &guard_, [this] {
            if (syncing_ || !c_) return;
            range().UserChange(rw()->value());
            Sync();
        });
        QObject::connect(w, &W::valueChanged, &guard_, [this](int v) {
            if (syncing_ || !c_ || rw()->isSliderDown()) return;
            range().UserChange(v);   // a click on the track or an arrow, or a key
            Sync();
        });
        return w;
    }
    void Sync() {
        if (!c_ || !widget_) return;
        syncing_ = true;
        ApplyKind(Change{Prop::Value});
        syncing_ = false;
    }
    void ApplyKind(const Change&) override {
        if (!c_ || !widget_) return;
        const ScrollingRange& m = range();
        W* w = rw();
        w->setOrientation(m.Orientation() == 1 ? Qt::Vertical : Qt::Horizontal);
        w->setInvertedAppearance(m.Min() > m.Max());
        w->setRange(std::min(m.Min(), m.Max()), std::max(m.Min(), m.Max()));
        w->setSingleStep(m.SmallChange());
        w->setPageStep(m.LargeChange());
        if (!w->isSliderDown()) w->setValue(m.Value());
        ApplyExtra();
    }
    virtual void ApplyExtra() {}
};

class SliderAdapter : public RangeAdapter<QSlider> {
public:
    using RangeAdapter::RangeAdapter;

protected:
    void ApplyExtra() override {
        const auto& s = static_cast<const Slider&>(*c_);
        rw()->setTickInterval(s.TickFrequency());
        switch (s.TickStyle()) {
            case 0: rw()->setTickPosition(QSlider::TicksBelow); break;
            case 1: rw()->setTickPosition(QSlider::TicksAbove); break;
            case 2: rw()->setTickPosition(QSlider::TicksBothSides); break;
            default: rw()->setTickPosition(QSlider::NoTicks); break;
        }
    }
};

using ScrollBarAdapter = RangeAdapter<QScrollBar>;

class ProgressAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* b = new QProgressBar(parent);
        b->setTextVisible(false);
        return b;
    }
    void ApplyKind(const Change&) override {
        auto* b = qobject_cast<QProgressBar*>(widget_.data());
        if (!b || !c_) return;
        const auto& m = static_cast<const ProgressBar&>(*c_);
        b->setOrientation(m.Orientation() == 1 ? Qt::Vertical : Qt::Horizontal);
        b->setRange(std::min(m.Min(), m.Max()), std::max(m.Min(), m.Max()));
        b->setValue(m.Value());
    }
    void ApplyColours() override {
        if (!widget_ || !c_) return;
        QPalette pal = widget_->palette();
        pal.setColor(QPalette::Highlight, QColor(0, 160, 60));
        widget_->setPalette(pal);
    }
};

// --- Grid -------------------------------------------------------------------------------------

class GridAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    Grid& grid() const { return static_cast<Grid&>(*c_); }

    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        w->setFocusPolicy(Qt::StrongFocus);
        vbar_ = new QScrollBar(Qt::Vertical, w);
        hbar_ = new QScrollBar(Qt::Horizontal, w);
        QObject::connect(vbar_, &QScrollBar::valueChanged, &guard_, [this](int v) {
            if (syncing_ || !c_) return;
            grid().UserScrollTo(v);
            Sync();
        });
        QObject::connect(hbar_, &QScrollBar::valueChanged, &guard_, [this](int v) {
            if (syncing_ || !c_) return;
            grid().SetLeftCol(v);
            Sync();
        });
        w->paint = [this, w](QPainter& p) { Paint(p, w->rect()); };
        w->resized = [this] { Layout(); };
        return w;
    }

    QRect Cells() const {
        QRect r = widget_->rect().adjusted(2, 2, -2, -2);
        if (vbar_->isVisible()) r.setRight(r.right() - vbar_->width());
        if (hbar_->isVisible()) r.setBottom(r.bottom() - hbar_->height());
        return r;
    }

    // Column and row edges in pixels, for the columns and rows on show.
    std::vector<std::pair<int, int>> ShownCols() const {
        const Grid& g = grid();
        std::vector<std::pair<int, int>> v;   // (col, x)
        const QRect area = Cells();
        int x = area.left();
        for (int c = 0; c < g.Cols() && x <= area.right(); ++c) {
            if (c >= g.FixedCols() && c < g.LeftCol()) continue;
            v.emplace_back(c, x);
            x += Px(g.ColWidth(c));
        }
        return v;
    }
    std::vector<std::pair<int, int>> ShownRows() const {
        const Grid& g = grid();
        std::vector<std::pair<int, int>> v;
        const QRect area = Cells();
        int y = area.top();
        for (int r = 0; r < g.Rows() && y <= area.bottom(); ++r) {
            if (r >= g.FixedRows() && r < g.TopRow()) continue;
            v.emplace_back(r, y);
            y += Px(g.RowHeight(r));
        }
        return v;
    }
    std::pair<int, int> HitTest(QPoint p) const {
        const Grid& g = grid();
        int row = -1, col = -1;
        for (auto [r, y] : ShownRows()) {
            if (p.y() >= y && p.y() < y + Px(g.RowHeight(r))) row = r;
        }
        for (auto [c, x] : ShownCols()) {
            if (p.x() >= x && p.x() < x + Px(g.ColWidth(c))) col = c;
        }
        return {row, col};
    }

    void Paint(QPainter& p, QRect all) {
        if (!c_) return;
        const Grid& g = grid();
        p.fillRect(all, ToQColor(g.BackColorBkg()));
        const QRect area = Cells();
        p.setClipRect(area);
        const QFont base = ToQFont(g.Font());
        const bool focus = widget_->hasFocus();
        const bool highlight = g.HighLight() == 1 || (g.HighLight() == 2 && focus);
        for (auto [r, y] : ShownRows()) {
            const int h = Px(g.RowHeight(r));
            for (auto [c, x] : ShownCols()) {
                const int w = Px(g.ColWidth(c));
                const QRect cell(x, y, w, h);
                const GridCell* gc = g.CellAt(r, c);
                if (!gc) continue;
                const bool fixed = r < g.FixedRows() || c < g.FixedCols();
                QColor back = fixed ? ToQColor(g.BackColorFixed()) : gc->back != -1 ? ToQColor(gc->back) : ToQColor(g.BackColor());
                QColor fore = fixed ? ToQColor(g.ForeColorFixed()) : gc->fore != -1 ? ToQColor(gc->fore) : ToQColor(g.ForeColor());
                const bool current = r == g.Row() && c == g.Col();
                if (!fixed && highlight && g.IsSelected(r, c) && !(current && g.SelectionMode() == 0 && g.RowSel() == g.Row() && g.ColSel() == g.Col())) {
                    back = ToQColor(g.BackColorSel());
                    fore = ToQColor(g.ForeColorSel());
                }
                p.fillRect(cell, back);
                if (fixed) {
                    p.setPen(Qt::white);
                    p.drawLine(cell.topLeft(), cell.topRight());
                    p.drawLine(cell.topLeft(), cell.bottomLeft());
                }
                if (g.GridLines()) {
                    p.setPen(fixed ? QColor(64, 64, 64) : ToQColor(g.GridColor()));
                    p.drawLine(cell.topRight(), cell.bottomRight());
                    p.drawLine(cell.bottomLeft(), cell.bottomRight());
                }
                QFont f = base;
                if (gc->bold) f.setBold(true);
                p.setFont(f);
                p.setPen(fore);
                const int align = gc->alignment >= 0 ? gc->alignment : (fixed ? 0 : g.ColAlignment(c));
                const Qt::Alignment a = (align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
                p.drawText(cell.adjusted(3, 0, -3, 0), static_cast<int>(a), Q(gc->text));
                if (current && focus && g.FocusRect() != 0 && !fixed) {
                    QPen pen(Qt::black, g.FocusRect() == 2 ? 2 : 1, Qt::DotLine);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(cell.adjusted(1, 1, -2, -2));
                }
            }
        }
        p.setClipping(false);
        Sunken(p, all.adjusted(0, 0, -1, -1));
    }

    void Layout() {
        if (!c_ || !widget_) return;
        const Grid& g = grid();
        syncing_ = true;
        const int rows_room = g.Rows() - g.FixedRows();
        const bool vneed = (g.ScrollBars() & 2) && rows_room > g.VisibleRows();
        int total_w = 0;
        for (int c = 0; c < g.Cols(); ++c) total_w += Px(g.ColWidth(c));
        const bool hneed = (g.ScrollBars() & 1) && total_w > widget_->width() - 4 - (vneed ? 16 : 0);
        const int sb = 16;
        vbar_->setVisible(vneed);
        hbar_->setVisible(hneed);
        const QRect r = widget_->rect().adjusted(2, 2, -2, -2);
        vbar_->setGeometry(r.right() - sb + 1, r.top(), sb, r.height() - (hneed ? sb : 0));
        hbar_->setGeometry(r.left(), r.bottom() - sb + 1, r.width() - (vneed ? sb : 0), sb);
        vbar_->setRange(g.FixedRows(), std::max(g.FixedRows(), g.Rows() - std::max(1, g.VisibleRows())));
        vbar_->setPageStep(std::max(1, g.VisibleRows()));
        vbar_->setValue(g.TopRow());
        hbar_->setRange(g.FixedCols(), std::max(g.FixedCols(), g.Cols() - 1));
        hbar_->setValue(g.LeftCol());
        syncing_ = false;
    }

    void Sync() {
        if (!c_ || !widget_) return;
        Layout();
        widget_->update();
    }

    bool FilterEvent(QObject* o, QEvent* e) override {
        if (!c_ || o != widget_) return ControlAdapter::FilterEvent(o, e);
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(e);
                const auto [r, c] = HitTest(me->position().toPoint());
                grid().UserPointAt(r, c);
                const bool handled = ControlAdapter::FilterEvent(o, e);
                if (Gone()) return true;
                if (e->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton && r >= 0 && c >= 0) {
                    grid().UserSelectCell(r, c, VbShift(me->modifiers()));
                } else if (e->type() == QEvent::MouseMove && (me->buttons() & Qt::LeftButton) && r >= 0 && c >= 0) {
                    grid().UserSelectCell(r, c, kShiftMask);
                }
                if (!Gone()) Sync();
                return handled || Gone();
            }
            case QEvent::KeyPress: {
                auto* ke = static_cast<QKeyEvent*>(e);
                const int code = VbKeyCode(ke);
                if (code != 0 && !grid().UserKeyDown(code, VbShift(ke->modifiers()))) return true;
                if (Gone()) return true;
                Grid& g = grid();
                int row = g.Row(), col = g.Col();
                switch (code) {
                    case kKeyUp: --row; break;
                    case kKeyDown: ++row; break;
                    case kKeyLeft: --col; break;
                    case kKeyRight: ++col; break;
                    case kKeyPageUp: row -= std::max(1, g.VisibleRows()); break;
                    case kKeyPageDown: row += std::max(1, g.VisibleRows()); break;
                    case kKeyHome: row = g.FixedRows(); break;
                    case kKeyEnd: row = g.Rows() - 1; break;
                    default: {
                        const int ascii = KeyAscii(ke);
                        if (ascii != 0 && ascii != 9) g.UserKeyPress(ascii);
                        return Gone() || ascii != 0;
                    }
                }
                row = std::clamp(row, g.FixedRows(), std::max(g.FixedRows(), g.Rows() - 1));
                col = std::clamp(col, g.FixedCols(), std::max(g.FixedCols(), g.Cols() - 1));
                if (row != g.Row() || col != g.Col()) {
                    g.UserSelectCell(row, col, VbShift(ke->modifiers()) & kShiftMask);
                    if (Gone()) return true;
                    if (!g.RowIsVisible(row)) {
                        g.UserScrollTo(row < g.TopRow() ? row : std::max(g.FixedRows(), row - g.VisibleRows() + 1));
                    }
                }
                if (!Gone()) Sync();
                return true;
            }
            default: return ControlAdapter::FilterEvent(o, e);
        }
    }

    void ApplyColours() override {
        if (widget_) widget_->update();
    }
    void ApplyGeometry() override {
        ControlAdapter::ApplyGeometry();
        Layout();
    }
    void ApplyKind(const Change& ch) override {
        if (!c_ || !widget_) return;
        if (ch.prop == Prop::CellLayout || ch.prop == Prop::Scroll || ch.prop == Prop::Refresh ||
            ch.prop == Prop::Style || ch.prop == Prop::Redraw) {
            Layout();
        }
        if (grid().Redraw()) widget_->update();
    }

private:
    QScrollBar* vbar_ = nullptr;
    QScrollBar* hbar_ = nullptr;
};

// --- TreeView ---------------------------------------------------------------------------------

class TreeAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    TreeView& tree() const { return static_cast<TreeView&>(*c_); }
    QTreeWidget* tw() const { return static_cast<QTreeWidget*>(widget_.data()); }
    bool NativeClick() const override { return true; }

    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new QTreeWidget(parent);
        w->setHeaderHidden(true);
        w->setColumnCount(1);
        Watch(w->viewport());
        QObject::connect(w, &QTreeWidget::itemClicked, &guard_, [this](QTreeWidgetItem* item) {
            if (syncing_ || !c_ || !item) return;
            tree().UserNodeClick(item->data(0, Qt::UserRole).toInt());
            Sync();
        });
        QObject::connect(w, &QTreeWidget::itemExpanded, &guard_, [this](QTreeWidgetItem* item) {
            if (syncing_ || !c_) return;
            tree().UserSetExpanded(item->data(0, Qt::UserRole).toInt(), true);
        });
        QObject::connect(w, &QTreeWidget::itemCollapsed, &guard_, [this](QTreeWidgetItem* item) {
            if (syncing_ || !c_) return;
            tree().UserSetExpanded(item->data(0, Qt::UserRole).toInt(), false);
        });
        return w;
    }

    void Sync() {
        if (!c_ || !widget_) return;
        syncing_ = true;
        ApplyKind(Change{Prop::ListIndex});
        syncing_ = false;
    }

    void Fill(QTreeWidgetItem* item, const TreeNode& n) {
        item->setText(0, Q(n.text));
        item->setData(0, Qt::UserRole, n.id);
        if (n.picture) item->setIcon(0, QIcon(Picture(n.picture, QSize(16, 16))));
        QFont f = tw()->font();
        f.setBold(n.bold);
        item->setFont(0, f);
        if (n.fore != -1) item->setForeground(0, ToQColor(n.fore));
        items_[n.id] = item;
    }

    void Add(QTreeWidgetItem* parent, int id) {
        const TreeNode* n = tree().Node(id);
        if (!n) return;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tw());
        Fill(item, *n);
        for (int child : n->children) Add(item, child);
        item->setExpanded(n->expanded);
    }

    void Rebuild() {
        rebuild_pending_ = false;
        if (!c_ || !widget_) return;
        syncing_ = true;
        const int scroll = tw()->verticalScrollBar()->value();
        tw()->clear();
        items_.clear();
        for (int id : tree().Roots()) Add(nullptr, id);
        tw()->verticalScrollBar()->setValue(scroll);
        Select();
        syncing_ = false;
    }

    void Select() {
        auto it = items_.find(tree().SelectedNode());
        tw()->setCurrentItem(it == items_.end() ? nullptr : it->second);
    }

    void ApplyKind(const Change& ch) override {
        if (!c_ || !widget_) return;
        tw()->setIndentation(std::max(0, Px(tree().Indentation())));
        tw()->setRootIsDecorated(tree().LinesShown());
        if (ch.prop == Prop::Refresh || ch.prop == Prop::Font) {
            Rebuild();
            return;
        }
        if (ch.prop == Prop::ListIndex) {
            Select();
            return;
        }
        if (ch.prop == Prop::Nodes) {
            // A node that is shown already is updated in place; anything else rebuilds once.
            if (ch.a > 0) {
                auto it = items_.find(ch.a);
                const TreeNode* n = tree().Node(ch.a);
                if (it != items_.end() && n) {
                    Fill(it->second, *n);
                    it->second->setExpanded(n->expanded);
                    return;
                }
            }
            if (!rebuild_pending_) {
                rebuild_pending_ = true;
                QTimer::singleShot(0, &guard_, [this] {
                    if (rebuild_pending_) Rebuild();
                });
            }
        }
    }

private:
    std::map<int, QTreeWidgetItem*> items_;
    bool rebuild_pending_ = false;
};

// --- TabStrip ---------------------------------------------------------------------------------

class TabAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

    QWidget* ContentFor(const Control& child) override {
        if (!widget_ || pages_.empty()) return widget_;
        const int i = std::clamp(child.ContainerTab(), 0, static_cast<int>(pages_.size()) - 1);
        return pages_[static_cast<size_t>(i)];
    }

protected:
    TabStrip& tabs() const { return static_cast<TabStrip&>(*c_); }
    bool NativeClick() const override { return true; }

    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        bar_ = new QTabBar(w);
        bar_->setDrawBase(true);
        // The tabs share the control's width, their captions cut short when they do not fit.
        bar_->setExpanding(true);
        bar_->setUsesScrollButtons(false);
        bar_->setElideMode(Qt::ElideRight);
        QObject::connect(bar_, &QTabBar::tabBarClicked, &guard_, [this](int i) {
            if (syncing_ || !c_ || i < 0) return;
            tabs().UserSelectTab(i);
            Sync();
        });
        QObject::connect(bar_, &QTabBar::currentChanged, &guard_, [this](int i) {
            if (syncing_ || !c_ || i < 0) return;
            tabs().UserSelectTab(i);
            Sync();
        });
        w->paint = [this, w](QPainter& p) {
            if (!c_) return;
            const QRect r = w->rect().adjusted(0, bar_->height() - 1, -1, -1);
            p.fillRect(r, ToQColor(c_->BackColor()));
            p.setPen(QColor(160, 160, 160));
            p.drawRect(r);
        };
        w->resized = [this] { Layout(); };
        return w;
    }

    void Sync() {
        if (!c_ || !widget_) return;
        syncing_ = true;
        ApplyKind(Change{Prop::Tabs});
        syncing_ = false;
    }

    void Layout() {
        if (!widget_ || !c_) return;
        bar_->setGeometry(0, 0, widget_->width(), std::max(Px(tabs().TabHeight()), bar_->sizeHint().height()));
        // Children are placed relative to the whole control, as on the platform's tab control;
        // the pages lie under the tab row so that the tabs stay clickable.
        for (size_t i = 0; i < pages_.size(); ++i) {
            pages_[i]->setGeometry(0, 0, widget_->width(), widget_->height());
            pages_[i]->setVisible(static_cast<int>(i) == tabs().Tab());
            pages_[i]->setMask(QRegion(0, bar_->height(), widget_->width(), widget_->height() - bar_->height()));
        }
        bar_->raise();
    }

    void ApplyKind(const Change&) override {
        if (!c_ || !widget_) return;
        TabStrip& t = tabs();
        while (static_cast<int>(pages_.size()) < t.Tabs()) {
            auto* page = new QWidget(widget_);
            page->setAutoFillBackground(false);
            pages_.push_back(page);
        }
        while (bar_->count() < t.Tabs()) bar_->addTab(QString());
        while (bar_->count() > t.Tabs()) bar_->removeTab(bar_->count() - 1);
        for (int i = 0; i < t.Tabs(); ++i) {
            bar_->setTabText(i, Q(t.TabCaption(i)));
            bar_->setTabVisible(i, t.TabVisible(i));
            bar_->setTabEnabled(i, t.TabEnabled(i));
        }
        bar_->setCurrentIndex(t.Tab());
        Layout();
        widget_->update();
    }
    void ApplyGeometry() override {
        ControlAdapter::ApplyGeometry();
        Layout();
    }
    void ApplyColours() override {
        ControlAdapter::ApplyColours();
        if (!bar_ || !c_) return;
        // The tabs share the control's background; every caption, the chosen tab's and the
        // others', is drawn in a colour that reads on it.
        const QColor back = ToQColor(c_->BackColor());
        const QColor text = ReadableOn(back, ToQColor(c_->ForeColor()));
        QPalette pal = QApplication::palette();
        pal.setColor(QPalette::Window, back);
        pal.setColor(QPalette::Button, back);
        pal.setColor(QPalette::WindowText, text);
        pal.setColor(QPalette::ButtonText, text);
        pal.setColor(QPalette::Disabled, QPalette::WindowText, DisabledTextOn(back));
        pal.setColor(QPalette::Disabled, QPalette::ButtonText, DisabledTextOn(back));
        bar_->setPalette(pal);
    }

private:
    QTabBar* bar_ = nullptr;
    std::vector<QWidget*> pages_;
};

// --- StatusBar --------------------------------------------------------------------------------

class StatusAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    StatusBar& bar() const { return static_cast<StatusBar&>(*c_); }

    std::vector<QRect> PanelRects() const {
        std::vector<QRect> v;
        const StatusBar& b = bar();
        const QRect r = widget_->rect().adjusted(2, 2, -2, -2);
        int fixed = 0, springs = 0;
        for (const StatusPanel& p : b.Panels()) {
            if (p.spring) ++springs; else fixed += Px(p.width) + 2;
        }
        const int spare = std::max(0, r.width() - fixed);
        int x = r.left();
        for (const StatusPanel& p : b.Panels()) {
            const int w = p.spring ? spare / std::max(1, springs) - 2 : Px(p.width);
            v.emplace_back(x, r.top(), std::max(0, w), r.height());
            x += w + 2;
        }
        return v;
    }

    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        w->paint = [this, w](QPainter& p) {
            if (!c_) return;
            const StatusBar& b = bar();
            p.fillRect(w->rect(), ToQColor(b.BackColor()));
            p.setFont(ToQFont(b.Font()));
            if (b.SimpleStyle()) {
                p.setPen(ToQColor(b.ForeColor()));
                p.drawText(w->rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, Q(b.SimpleText()));
                return;
            }
            const auto rects = PanelRects();
            for (size_t i = 0; i < rects.size(); ++i) {
                const StatusPanel& panel = b.Panels()[i];
                Sunken(p, rects[i]);
                p.setPen(ToQColor(b.ForeColor()));
                p.drawText(rects[i].adjusted(3, 0, -3, 0), static_cast<int>(ToQtAlign(panel.alignment) | Qt::AlignVCenter),
                           Q(panel.text));
            }
        };
        return w;
    }
    bool FilterEvent(QObject* o, QEvent* e) override {
        if (c_ && o == widget_ && e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            const bool handled = ControlAdapter::FilterEvent(o, e);
            if (Gone()) return true;
            const auto rects = PanelRects();
            for (size_t i = 0; i < rects.size(); ++i) {
                if (rects[i].contains(me->position().toPoint())) {
                    bar().UserPanelClick(static_cast<int>(i) + 1);
                    break;
                }
            }
            return handled || Gone();
        }
        return ControlAdapter::FilterEvent(o, e);
    }
    void ApplyGeometry() override {
        if (!c_ || !widget_) return;
        if (c_->Container() == nullptr) {
            widget_->resize(widget_->width(), Px(c_->Height()));
            fw_.LayoutDocked();
        } else {
            ControlAdapter::ApplyGeometry();
        }
    }
    void ApplyColours() override {
        if (widget_) widget_->update();
    }
    void ApplyKind(const Change&) override {
        if (widget_) widget_->update();
    }
};

// --- Dates ------------------------------------------------------------------------------------

class DateAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    DatePicker& picker() const { return static_cast<DatePicker&>(*c_); }
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new QDateEdit(parent);
        w->setCalendarPopup(true);
        w->setDisplayFormat("dd/MM/yyyy");
        QObject::connect(w, &QDateEdit::userDateChanged, &guard_, [this](QDate d) {
            if (syncing_ || !c_) return;
            picker().UserSetValue(FromQDate(d));
            syncing_ = true;
            ApplyKind(Change{Prop::Value});
            syncing_ = false;
        });
        return w;
    }
    void ApplyKind(const Change&) override {
        auto* w = qobject_cast<QDateEdit*>(widget_.data());
        if (!w || !c_) return;
        w->setDateRange(ToQDate(picker().MinDate()), ToQDate(picker().MaxDate()));
        w->setDate(ToQDate(picker().Value()));
    }
};

class MonthAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    MonthView& month() const { return static_cast<MonthView&>(*c_); }
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new QCalendarWidget(parent);
        w->setGridVisible(true);
        w->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        QObject::connect(w, &QCalendarWidget::clicked, &guard_, [this](QDate d) {
            if (syncing_ || !c_) return;
            month().UserClickDate(FromQDate(d));
        });
        QObject::connect(w, &QCalendarWidget::activated, &guard_, [this](QDate d) {
            if (syncing_ || !c_) return;
            month().UserDblClickDate(FromQDate(d));
        });
        return w;
    }
    void ApplyKind(const Change&) override {
        auto* w = qobject_cast<QCalendarWidget*>(widget_.data());
        if (!w || !c_) return;
        w->setSelectedDate(ToQDate(month().Value()));
    }
};

// --- Factory ----------------------------------------------------------------------------------

std::unique_ptr<ControlAdapter> MakeAdapter(FormWindow& w, Control& c) {
    switch (c.Kind()) {
        case ControlKind::Label: return std::make_unique<LabelAdapter>(w, c);
        case ControlKind::CommandButton: return std::make_unique<ButtonAdapter>(w, c);
        case ControlKind::Image: return std::make_unique<ImageAdapter>(w, c);
        case ControlKind::PictureBox: return std::make_unique<PictureBoxAdapter>(w, c);
        case ControlKind::TextBox: return std::make_unique<TextBoxAdapter>(w, c);
        case ControlKind::ComboBox:
        case ControlKind::ImageCombo: return std::make_unique<ComboAdapter>(w, c);
        case ControlKind::ListBox: return std::make_unique<ListAdapter>(w, c);
        case ControlKind::CheckBox: return std::make_unique<CheckAdapter>(w, c);
        case ControlKind::OptionButton: return std::make_unique<OptionAdapter>(w, c);
        case ControlKind::Frame: return std::make_unique<FrameAdapter>(w, c);
        case ControlKind::Shape: return std::make_unique<ShapeAdapter>(w, c);
        case ControlKind::Line: return std::make_unique<LineAdapter>(w, c);
        case ControlKind::UpDown: return std::make_unique<UpDownAdapter>(w, c);
        case ControlKind::Slider: return std::make_unique<SliderAdapter>(w, c);
        case ControlKind::ScrollBar: return std::make_unique<ScrollBarAdapter>(w, c);
        case ControlKind::ProgressBar: return std::make_unique<ProgressAdapter>(w, c);
        case ControlKind::Grid: return std::make_unique<GridAdapter>(w, c);
        case ControlKind::TreeView: return std::make_unique<TreeAdapter>(w, c);
        case ControlKind::TabStrip: return std::make_unique<TabAdapter>(w, c);
        case ControlKind::StatusBar: return std::make_unique<StatusAdapter>(w, c);
        case ControlKind::DatePicker: return std::make_unique<DateAdapter>(w, c);
        case ControlKind::MonthView: return std::make_unique<MonthAdapter>(w, c);
        default: return nullptr;
    }
}

}  // namespace gui
