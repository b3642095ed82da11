#include "gui/picture_catalog.h"

#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <tuple>

#include "gui/qt_convert.h"
#include "platform/forms.h"
#include "platform/forms_pictures.h"

namespace gui {

using namespace platform;

namespace {

bool Known(int n) {
    return (n >= kPicPlay && n <= kPicLoop) || (n >= kPicLampOff && n <= kPicLampBlue) ||
           (n >= kPicPillOff && n <= kPicPillBlue) || (n >= kPicTitleActive && n <= kPicExitPressed) ||
           (n >= kPicArrowLeft && n <= kPicArrowDown) || (n >= kPicFaderKnob && n <= kPicGangOff) ||
           (n >= kPicStationLogo && n <= kPicLabelEditorLogo) ||
           (n >= kPicInformation && n <= kPicMeterOff) || (n >= kPicToolQC && n <= kPicToolConverter);
}

QColor LampColour(int n) {
    switch (n) {
        case kPicLampGreen: case kPicPillGreen: return QColor(40, 200, 60);
        case kPicLampRed: case kPicPillRed: return QColor(220, 40, 40);
        case kPicLampAmber: case kPicPillAmber: return QColor(240, 170, 20);
        case kPicLampBlue: case kPicPillBlue: return QColor(50, 110, 230);
        default: return QColor(70, 70, 70);
    }
}

void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
    QPolygonF poly;
    poly << a << b << c;
    p.drawPolygon(poly);
}

// One transport symbol in a square cell at (x, y) of side s.
void Transport(QPainter& p, int n, QRectF r) {
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    p.setPen(Qt::NoPen);
    switch (n) {
        case kPicPlay:
            p.setBrush(QColor(40, 200, 60));
            Triangle(p, {x + w * 0.3, y + h * 0.2}, {x + w * 0.3, y + h * 0.8}, {x + w * 0.8, y + h * 0.5});
            break;
        case kPicStop:
            p.setBrush(QColor(230, 230, 230));
            p.drawRect(QRectF(x + w * 0.28, y + h * 0.28, w * 0.44, h * 0.44));
            break;
        case kPicPause:
            p.setBrush(QColor(240, 170, 20));
            p.drawRect(QRectF(x + w * 0.28, y + h * 0.25, w * 0.15, h * 0.5));
            p.drawRect(QRectF(x + w * 0.57, y + h * 0.25, w * 0.15, h * 0.5));
            break;
        case kPicRecord:
            p.setBrush(QColor(220, 30, 30));
            p.drawEllipse(QRectF(x + w * 0.25, y + h * 0.25, w * 0.5, h * 0.5));
            break;
        case kPicRewind:
            p.setBrush(QColor(230, 230, 230));
            Triangle(p, {x + w * 0.5, y + h * 0.25}, {x + w * 0.5, y + h * 0.75}, {x + w * 0.15, y + h * 0.5});
            Triangle(p, {x + w * 0.85, y + h * 0.25}, {x + w * 0.85, y + h * 0.75}, {x + w * 0.5, y + h * 0.5});
            break;
        case kPicFastForward:
            p.setBrush(QColor(230, 230, 230));
            Triangle(p, {x + w * 0.15, y + h * 0.25}, {x + w * 0.15, y + h * 0.75}, {x + w * 0.5, y + h * 0.5});
            Triangle(p, {x + w * 0.5, y + h * 0.25}, {x + w * 0.5, y + h * 0.75}, {x + w * 0.85, y + h * 0.5});
            break;
        case kPicEject:
            p.setBrush(QColor(230, 230, 230));
            Triangle(p, {x + w * 0.2, y + h * 0.55}, {x + w * 0.8, y + h * 0.55}, {x + w * 0.5, y + h * 0.2});
            p.drawRect(QRectF(x + w * 0.2, y + h * 0.65, w * 0.6, h * 0.12));
            break;
        case kPicStepBack:
            p.setBrush(QColor(230, 230, 230));
            p.drawRect(QRectF(x + w * 0.25, y + h * 0.25, w * 0.1, h * 0.5));
            Triangle(p, {x + w * 0.75, y + h * 0.25}, {x + w * 0.75, y + h * 0.75}, {x + w * 0.38, y + h * 0.5});
            break;
        case kPicStepForward:
            p.setBrush(QColor(230, 230, 230));
            p.drawRect(QRectF(x + w * 0.65, y + h * 0.25, w * 0.1, h * 0.5));
            Triangle(p, {x + w * 0.25, y + h * 0.25}, {x + w * 0.25, y + h * 0.75}, {x + w * 0.62, y + h * 0.5});
            break;
        case kPicCue: {
            p.setBrush(QColor(50, 110, 230));
            Triangle(p, {x + w * 0.2, y + h * 0.25}, {x + w * 0.2, y + h * 0.75}, {x + w * 0.55, y + h * 0.5});
            p.drawRect(QRectF(x + w * 0.6, y + h * 0.25, w * 0.12, h * 0.5));
            break;
        }
        case kPicLoop: {
            QPen pen(QColor(230, 230, 230), std::max(1.5, w * 0.08));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(x + w * 0.22, y + h * 0.22, w * 0.56, h * 0.56), 60 * 16, 300 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 230, 230));
            Triangle(p, {x + w * 0.62, y + h * 0.12}, {x + w * 0.8, y + h * 0.3}, {x + w * 0.55, y + h * 0.35});
            break;
        }
        default: break;
    }
}

void Arrow(QPainter& p, int n, QRectF r) {
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    switch (n) {
        case kPicArrowLeft: Triangle(p, {x + w * 0.7, y + h * 0.2}, {x + w * 0.7, y + h * 0.8}, {x + w * 0.25, y + h * 0.5}); break;
        case kPicArrowRight: Triangle(p, {x + w * 0.3, y + h * 0.2}, {x + w * 0.3, y + h * 0.8}, {x + w * 0.75, y + h * 0.5}); break;
        case kPicArrowUp: Triangle(p, {x + w * 0.2, y + h * 0.7}, {x + w * 0.8, y + h * 0.7}, {x + w * 0.5, y + h * 0.25}); break;
        case kPicArrowDown: Triangle(p, {x + w * 0.2, y + h * 0.3}, {x + w * 0.8, y + h * 0.3}, {x + w * 0.5, y + h * 0.75}); break;
        default: break;
    }
}

void Letters(QPainter& p, QRectF r, const QString& text, QColor fg) {
    QFont f("DejaVu Sans");
    f.setBold(true);
    f.setPixelSize(std::max(6, static_cast<int>(r.height() * 0.42)));
    p.setFont(f);
    p.setPen(fg);
    p.drawText(r, Qt::AlignCenter, text);
}

}  // namespace

bool PictureCatalog::Has(int number) const {
    if (registered_.count(number)) return true;
    if (Known(number)) return true;
    return desktop_ && !desktop_->PictureFile(number).empty() && !FromFile(number).isNull();
}

QSize PictureCatalog::NaturalSize(int number) const {
    if (auto it = registered_.find(number); it != registered_.end()) return it->second.size();
    if (desktop_ && !desktop_->PictureFile(number).empty()) return FromFile(number).size();
    if (number >= kPicPillOff && number <= kPicPillBlue) return QSize(48, 16);
    if (number == kPicTitleActive || number == kPicTitleInactive) return QSize(240, 20);
    if (number == kPicExit || number == kPicExitPressed) return QSize(20, 20);
    if (number >= kPicLampOff && number <= kPicLampBlue) return QSize(16, 16);
    if (number == kPicFaderTrack) return QSize(16, 150);
    if (number == kPicFaderKnob) return QSize(32, 16);
    if (number >= kPicStationLogo && number <= kPicLabelEditorLogo) return QSize(120, 48);
    return QSize(32, 32);
}

void PictureCatalog::Register(int number, const QPixmap& pixmap) {
    registered_[number] = pixmap;
    for (auto it = cache_.begin(); it != cache_.end();) {
        it = std::get<0>(it->first) == number ? cache_.erase(it) : std::next(it);
    }
}

QPixmap PictureCatalog::FromFile(int number) const {
    if (auto it = files_.find(number); it != files_.end()) return it->second;
    QPixmap pm;
    if (desktop_) {
        const std::string path = desktop_->PictureFile(number);
        if (!path.empty()) {
            // An .ICO holds several sizes; the reader's first image is the one the platform showed.
            QImageReader reader(Q(path));
            reader.setDecideFormatFromContent(true);
            const QImage img = reader.read();
            if (!img.isNull()) pm = QPixmap::fromImage(img);
        }
    }
    files_[number] = pm;
    return pm;
}

QPixmap PictureCatalog::Pixmap(int number, QSize size) const {
    if (number == kPicNone) return {};
    if (!size.isValid() || size.isEmpty()) size = NaturalSize(number);
    if (size.isEmpty()) return {};
    const auto key = std::make_tuple(number, size.width(), size.height());
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    QPixmap pm;
    if (auto it = registered_.find(number); it != registered_.end()) {
        pm = it->second.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (desktop_ && !desktop_->PictureFile(number).empty()) {
        const QPixmap f = FromFile(number);
        if (!f.isNull()) pm = f.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (Known(number)) {
        pm = Draw(number, size);
    }
    cache_[key] = pm;
    return pm;
}

QPixmap PictureCatalog::Draw(int n, QSize size) const {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    const QRectF inner = r.adjusted(1, 1, -1, -1);

    if (n >= kPicPlay && n <= kPicLoop) {
        // A dark rounded key with the symbol on it.
        QLinearGradient g(0, 0, 0, r.height());
        g.setColorAt(0, QColor(90, 90, 96));
        g.setColorAt(1, QColor(30, 30, 34));
        p.setPen(QPen(QColor(10, 10, 10), 1));
        p.setBrush(g);
        p.drawRoundedRect(inner, r.width() * 0.15, r.height() * 0.15);
        const double s = std::min(r.width(), r.height());
        Transport(p, n, QRectF((r.width() - s) / 2, (r.height() - s) / 2, s, s));
    } else if (n >= kPicLampOff && n <= kPicLampBlue) {
        const QColor c = LampColour(n);
        QRadialGradient g(r.center() - QPointF(r.width() * 0.15, r.height() * 0.15), r.width() * 0.6);
        g.setColorAt(0, n == kPicLampOff ? QColor(120, 120, 120) : c.lighter(170));
        g.setColorAt(1, n == kPicLampOff ? QColor(40, 40, 40) : c.darker(130));
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.setBrush(g);
        p.drawEllipse(inner);
    } else if (n >= kPicPillOff && n <= kPicPillBlue) {
        const QColor c = LampColour(n);
        QLinearGradient g(0, 0, 0, r.height());
        g.setColorAt(0, n == kPicPillOff ? QColor(110, 110, 110) : c.lighter(150));
        g.setColorAt(1, n == kPicPillOff ? QColor(50, 50, 50) : c.darker(120));
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.setBrush(g);
        p.drawRoundedRect(inner, r.height() / 2, r.height() / 2);
    } else if (n == kPicTitleActive || n == kPicTitleInactive) {
        QLinearGradient g(0, 0, r.width(), 0);
        if (n == kPicTitleActive) {
            g.setColorAt(0, QColor(10, 36, 106));
            g.setColorAt(1, QColor(166, 202, 240));
        } else {
            g.setColorAt(0, QColor(110, 110, 110));
            g.setColorAt(1, QColor(200, 200, 200));
        }
        p.fillRect(r, g);
    } else if (n == kPicExit || n == kPicExitPressed) {
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.setBrush(n == kPicExit ? QColor(200, 40, 40) : QColor(140, 20, 20));
        p.drawRoundedRect(inner, 3, 3);
        QPen x(Qt::white, std::max(1.5, r.width() * 0.12), Qt::SolidLine, Qt::RoundCap);
        p.setPen(x);
        p.drawLine(QPointF(r.width() * 0.3, r.height() * 0.3), QPointF(r.width() * 0.7, r.height() * 0.7));
        p.drawLine(QPointF(r.width() * 0.7, r.height() * 0.3), QPointF(r.width() * 0.3, r.height() * 0.7));
    } else if (n >= kPicArrowLeft && n <= kPicArrowDown) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(225, 225, 225));
        p.drawRect(inner);
        Arrow(p, n, r);
    } else if (n == kPicFaderKnob) {
        QLinearGradient g(0, 0, 0, r.height());
        g.setColorAt(0, QColor(220, 220, 220));
        g.setColorAt(0.5, QColor(120, 120, 120));
        g.setColorAt(1, QColor(200, 200, 200));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(g);
        p.drawRoundedRect(inner, 2, 2);
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(2, r.height() / 2), QPointF(r.width() - 2, r.height() / 2));
    } else if (n == kPicFaderTrack) {
        p.fillRect(r, QColor(30, 30, 30));
        p.fillRect(QRectF(r.width() / 2 - 2, 4, 4, r.height() - 8), Qt::black);
    } else if (n == kPicGangOn || n == kPicGangOff) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(n == kPicGangOn ? QColor(240, 170, 20) : QColor(90, 90, 90));
        p.drawRoundedRect(inner, 3, 3);
        Letters(p, r, "G", Qt::black);
    } else if (n == kPicMeterOn || n == kPicMeterOff) {
        p.fillRect(r, n == kPicMeterOn ? QColor(40, 220, 60) : QColor(20, 50, 20));
    } else if (n >= kPicStationLogo && n <= kPicLabelEditorLogo) {
        QLinearGradient g(0, 0, r.width(), r.height());
        g.setColorAt(0, QColor(16, 40, 90));
        g.setColorAt(1, QColor(40, 110, 170));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(inner, 6, 6);
        const char* text = n == kPicStationLogo ? "QVX" : n == kPicMakerLogo ? "TARSEL"
                           : n == kPicDeviceServerLogo ? "BRINDLE" : "TESSARY";
        Letters(p, r, text, Qt::white);
    } else if (n >= kPicInformation && n <= kPicQuestion) {
        const QColor c = n == kPicInformation ? QColor(40, 100, 220)
                         : n == kPicWarning  ? QColor(240, 190, 20)
                         : n == kPicError    ? QColor(210, 30, 30)
                                             : QColor(40, 100, 220);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(c);
        if (n == kPicWarning) {
            Triangle(p, {r.width() / 2, 1}, {r.width() - 1, r.height() - 1}, {1, r.height() - 1});
        } else {
            p.drawEllipse(inner);
        }
        const char* t = n == kPicInformation ? "i" : n == kPicWarning ? "!" : n == kPicError ? "x" : "?";
        Letters(p, r, t, n == kPicWarning ? Qt::black : Qt::white);
    } else {
        // The remaining icons: a tile with a short word on it.
        struct Tile { int n; const char* text; QColor c; };
        static const Tile tiles[] = {
            {kPicFolder, "DIR", QColor(230, 190, 80)}, {kPicClip, "CLIP", QColor(80, 160, 220)},
            {kPicServer, "SRV", QColor(60, 150, 90)}, {kPicTapeDeck, "VTR", QColor(150, 90, 60)},
            {kPicRouter, "RTR", QColor(120, 80, 170)}, {kPicLock, "LCK", QColor(200, 60, 60)},
            {kPicUser, "USR", QColor(70, 120, 200)}, {kPicKnob, "JOG", QColor(90, 90, 90)},
            {kPicToolQC, "QC", QColor(60, 60, 70)}, {kPicToolServer, "SV", QColor(60, 60, 70)},
            {kPicToolSegment, "SEG", QColor(60, 60, 70)}, {kPicToolTapeDeck, "VTR", QColor(60, 60, 70)},
            {kPicToolDigitize, "DIG", QColor(60, 60, 70)}, {kPicToolRouter, "RTR", QColor(60, 60, 70)},
            {kPicToolProcAmp, "TBX", QColor(60, 60, 70)}, {kPicToolClipStore, "VI", QColor(60, 60, 70)},
            {kPicToolEventBase, "EB", QColor(60, 60, 70)}, {kPicToolLogin, "LOG", QColor(60, 60, 70)},
            {kPicToolConverter, "KV", QColor(60, 60, 70)},
        };
        for (const auto& t : tiles) {
            if (t.n != n) continue;
            QLinearGradient g(0, 0, 0, r.height());
            g.setColorAt(0, t.c.lighter(140));
            g.setColorAt(1, t.c.darker(120));
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(g);
            p.drawRoundedRect(inner, 4, 4);
            Letters(p, r, t.text, Qt::white);
        }
    }
    p.end();
    return pm;
}

}  // namespace gui
