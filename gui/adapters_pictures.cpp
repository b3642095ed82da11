// The adapters of the picture family: images, picture boxes, shapes and lines.
// The base adapter, its helpers and the factory by control kind are in adapters.cpp.
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <vector>

#include "gui/adapters_internal.h"
#include "gui/loop_driver.h"

namespace gui {

using namespace platform;

namespace {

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

// Runs a function once the handler under way is done: as the loop driver's dispatch ends, or
// (a handler of Qt's own, outside that dispatch) by an event posted at most once until it has run.
class LookLater : public QObject, private DispatchEndLook {
public:
    explicit LookLater(std::function<void()> fn) : fn_(std::move(fn)) {}
    void Post() {
        if (posted_ || QueueAtDispatchEnd()) return;
        posted_ = true;
        QCoreApplication::postEvent(this, new QEvent(ModelLookEvent()));
    }
    bool Posted() const { return posted_ || QueuedAtDispatchEnd(); }
    bool event(QEvent* e) override {
        if (e->type() != ModelLookEvent()) return QObject::event(e);
        posted_ = false;
        fn_();
        return true;
    }

private:
    void LookAtDispatchEnd() override { fn_(); }
    std::function<void()> fn_;
    bool posted_ = false;
};

// The pixels a drawing step may touch, in the widget (inset: the border's).
QRect OpArea(const DrawOp& op, int inset) {
    const QRect box = QRect(QPoint(Px(op.x1) + inset, Px(op.y1) + inset), QPoint(Px(op.x2) + inset, Px(op.y2) + inset)).normalized();
    const int pen = std::max(1, op.width);
    return box.adjusted(-pen - 1, -pen - 1, pen + 1, pen + 1);
}

// Where two drawings of a picture box may differ: nothing when they are the same, the steps that
// differ (as drawn before and now) when they have as many steps and no text differs, else all.
QRect ChangedArea(const std::vector<DrawOp>& before, const std::vector<DrawOp>& now, int inset, const QRect& all) {
    if (before.size() != now.size()) return all;
    QRect area;
    for (size_t i = 0; i < now.size(); ++i) {
        if (before[i] == now[i]) continue;
        if (before[i].kind == DrawOp::Kind::Text || now[i].kind == DrawOp::Kind::Text) return all;
        area |= OpArea(before[i], inset) | OpArea(now[i], inset);
    }
    return area & all;
}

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
            // A paint before the look at a new drawing shows part of it: the look then paints all.
            if (look_.Posted()) shown_known_ = false;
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
        if (ch.prop == Prop::Drawing) {
            look_.Post();
            return;
        }
        if (ch.prop == Prop::Style) ApplyGeometry();
        if (widget_) widget_->update();
    }

private:
    // A picture box is drawn step by step (a meter: a thousand lines, ten times a second, mostly
    // as they were): once the handler that drew is done, its drawing is compared with the one the
    // widget was last told to show, and only where they differ is it painted again.
    void LookAtDrawing() {
        if (!c_ || !widget_) return;
        const auto& pb = static_cast<const PictureBox&>(*c_);
        const uint64_t revision = pb.DrawingRevision();
        if (shown_known_ && revision == shown_revision_) return;
        const std::vector<DrawOp>& now = pb.Drawing();
        shown_revision_ = revision;
        // A drawing that came back to the one shown (changed and changed back in one handler)
        // has no changed area: nothing is painted.
        const QRect all = widget_->rect();
        const QRect area = shown_known_ ? ChangedArea(shown_, now, pb.BorderStyle() ? 2 : 0, all) : all;
        if (!area.isEmpty()) widget_->update(area);
        shown_ = now;
        shown_known_ = true;
    }

    LookLater look_{[this] { LookAtDrawing(); }};
    std::vector<DrawOp> shown_;   // the drawing the widget shows, once its updates are painted
    uint64_t shown_revision_ = 0;  // the picture box's revision of shown_
    bool shown_known_ = false;
};

// --- Shape / Line -----------------------------------------------------------------------------

class ShapeAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        // A shape lets the mouse through to what lies beneath, unless its window gave it a mouse
        // handler of its own: then it is a key's face (a soft-menu key, a page tab), and a click
        // on the face beside the caption lying on it presses the key too.
        const bool takes_mouse = c_->OnClick || c_->OnDblClick || c_->OnMouseDown || c_->OnMouseUp || c_->OnMouseMove;
        if (!takes_mouse) w->setAttribute(Qt::WA_TransparentForMouseEvents);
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

}  // namespace

std::unique_ptr<ControlAdapter> MakeImageAdapter(FormWindow& w, Control& c) {
    return std::make_unique<ImageAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakePictureBoxAdapter(FormWindow& w, Control& c) {
    return std::make_unique<PictureBoxAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeShapeAdapter(FormWindow& w, Control& c) {
    return std::make_unique<ShapeAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeLineAdapter(FormWindow& w, Control& c) {
    return std::make_unique<LineAdapter>(w, c);
}

}  // namespace gui
