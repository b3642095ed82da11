// The adapters of the picture family: images, picture boxes, shapes and lines.
// The base adapter, its helpers and the factory by control kind are in adapters.cpp.
#include <QPainter>
#include <QPainterPath>

#include "gui/adapters_internal.h"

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
