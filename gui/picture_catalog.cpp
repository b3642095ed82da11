/*
 * Supplies pictures by number at whatever pixel size is asked for. A lookup tries a registered
 * pixmap first, then a picture file the desktop names, then a drawing made here with QPainter.
 * Finished pixmaps are cached by number and size, file contents by number and window icons by
 * number, so a change to a number's picture must drop its entries, as Register does. Drawing runs
 * through Draw, which picks a branch by ranges of the picture numbers and calls the helpers at the
 * top. Some helpers work in pixels and others on a unit square, so the painter's transform has to
 * be right before they are called.
 */
#include "gui/picture_catalog.h"

#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>
#include <tuple>

#include "forms/forms.h"
#include "forms/forms_pictures.h"
#include "gui/qt_convert.h"

namespace gui {

using namespace platform;

namespace {

// Tells whether Draw is meant for this number; Has and Pixmap both rely on it. The ranges depend
// on the numeric order of the constants, so a constant inserted between two ends counts as known
// at once. It then needs a branch in Draw or a case in Symbol, or its picture comes out blank.
bool Known(int n) {
    return (n >= kPicPlay && n <= kPicLoop) || (n >= kPicLampOff && n <= kPicLampBlue) ||
           (n >= kPicPillOff && n <= kPicPillBlue) || (n >= kPicTitleActive && n <= kPicTitleSpotBaseActive) ||
           (n >= kPicArrowLeft && n <= kPicArrowDown) || (n >= kPicFaderKnob && n <= kPicFaderBank) ||
           (n >= kPicStationLogo && n <= kPicLabelEditorLogo) ||
           (n >= kPicInformation && n <= kPicMeterOff) || (n >= kPicToolQC && n <= kPicToolConverter) ||
           (n >= kPicKnobStep1 && n <= kPicKnobStep20) || (n >= kPicDragFrame1 && n <= kPicDragClip);
}

// Lamps and pills share these base colours, and Draw lightens and darkens them for its gradients.
// The default grey is what the two off pictures get here, but Draw replaces it with greys of its
// own for them.
QColor LampColour(int n) {
    switch (n) {
        case kPicLampGreen: case kPicPillGreen: return QColor(40, 200, 60);
        case kPicLampRed: case kPicPillRed: return QColor(220, 40, 40);
        case kPicLampAmber: case kPicPillAmber: return QColor(240, 170, 20);
        case kPicLampBlue: case kPicPillBlue: return QColor(50, 110, 230);
        default: return QColor(70, 70, 70);
    }
}

// Uses the pen and brush the caller has set, so an outline appears unless the caller chose
// Qt::NoPen. The corners may come in either direction, since the fill does not depend on it.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
    QPolygonF poly;
    poly << a << b << c;
    p.drawPolygon(poly);
}

// One transport symbol in a square cell at (x, y) of side s.
void Transport(QPainter& p, int n, QRectF r) {
    // Shapes are placed as fractions of the cell, so they scale with it; Draw passes a centred
    // square, which keeps the circle of the record symbol round. The pen is switched off here for
    // the filled shapes, and the loop symbol is the one case that turns it on for a while.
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
            // The two triangles meet at half the width: the tip of the right one touches the base
            // of the left one, which gives the double arrow with no gap.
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
            // The floor of 1.5 pixels keeps the ring visible in small cells: at 16 pixels wide, 8
            // percent would be 1.28.
            QPen pen(QColor(230, 230, 230), std::max(1.5, w * 0.08));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // Starting at 60 degrees and sweeping 300 leaves a gap from 0 to 60 at the upper
            // right, where the arrowhead sits.
            p.drawArc(QRectF(x + w * 0.22, y + h * 0.22, w * 0.56, h * 0.56), 60 * 16, 300 * 16);
            // The arrowhead is filled without an outline, so the ring's thick pen must be off
            // before it is drawn, or it would swell by half the pen's width.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 230, 230));
            Triangle(p, {x + w * 0.62, y + h * 0.12}, {x + w * 0.8, y + h * 0.3}, {x + w * 0.55, y + h * 0.35});
            break;
        }
        default: break;
    }
}

// Draws the black arrowhead alone; Draw paints the light plate under it first. The fractions apply
// to width and height separately, so in a picture that is not square the arrow stretches with it.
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

// Text on a picture, as large as the picture's height allows and never wider than the picture:
// a long word gets a smaller size instead of running past the edges.
// A dark rounded key filling the picture (r), drawn inside its one-pixel margin (inner).
void DarkKey(QPainter& p, const QRectF& r, const QRectF& inner) {
    // The gradient runs from y = 0 to the height of r in painter coordinates, so r is expected to
    // start at the top of the picture, as Draw's full rectangle does. The corner radii are taken
    // from r, not from the slightly smaller inner.
    QLinearGradient g(0, 0, 0, r.height());
    g.setColorAt(0, QColor(90, 90, 96));
    g.setColorAt(1, QColor(30, 30, 34));
    p.setPen(QPen(QColor(10, 10, 10), 1));
    p.setBrush(g);
    p.drawRoundedRect(inner, r.width() * 0.15, r.height() * 0.15);
}

// Starts at height_share of the rectangle's height, but at least 6 pixels, and goes down a pixel
// at a time until the text fits in 86 percent of the width. In a 32 by 32 picture the default
// share starts at 13 pixels and the room is 27.5. The shrinking stops at 5 pixels, whether the
// text fits by then or not.
void Letters(QPainter& p, QRectF r, const QString& text, QColor fg, double height_share = 0.42) {
    QFont f("DejaVu Sans");
    f.setBold(true);
    int px = std::max(6, static_cast<int>(r.height() * height_share));
    f.setPixelSize(px);
    const double room = r.width() * 0.86;
    // The width is measured again after a change of size, since the advance of a text does not
    // shrink in strict proportion to the pixel size.
    for (int width = QFontMetrics(f).horizontalAdvance(text); width > room && px > 5;
         width = QFontMetrics(f).horizontalAdvance(text)) {
        f.setPixelSize(--px);
    }
    p.setFont(f);
    p.setPen(fg);
    p.drawText(r, Qt::AlignCenter, text);
}

// --- Symbols of the toolbar and the icons, drawn on a unit square ----------------------------
// Each is drawn with the painter scaled to the picture's side, so it is sharp at any size.

const QColor kInk(236, 238, 242);
// The accents mark the active part of a symbol, such as the tick, the cut lines or the chosen
// crosspoint, against the light ink of the rest.
const QColor kAccentGreen(70, 200, 90);
const QColor kAccentAmber(245, 175, 30);
const QColor kAccentBlue(90, 160, 240);

// The width is in the painter's current units. On the unit square 0.06 means 6 percent of the
// side, about 1.9 pixels in a 32-pixel picture. A width of 0 would be Qt's cosmetic pen, one pixel
// wide at any scale, so it would not grow with the symbol.
QPen InkPen(double width, QColor c = kInk) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The green tick comes last and has its own pen, so it lies over the screen; the brush stays off,
// or the open path of the tick would be filled as a triangle.
void Monitor(QPainter& p) {   // a picture monitor with a tick: quality control
    p.setPen(InkPen(0.06));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.16, 0.2, 0.68, 0.46), 0.05, 0.05);
    p.drawLine(QPointF(0.5, 0.66), QPointF(0.5, 0.76));
    p.drawLine(QPointF(0.34, 0.78), QPointF(0.66, 0.78));
    p.setPen(InkPen(0.07, kAccentGreen));
    QPainterPath tick;
    tick.moveTo(0.36, 0.43);
    tick.lineTo(0.46, 0.53);
    tick.lineTo(0.65, 0.32);
    p.drawPath(tick);
}

// r is the whole outline with the caps included: the flat top and bottom ellipses are 22 percent
// of its height and the side walls run between their centres.
void Cylinder(QPainter& p, QRectF r) {   // a disk store
    const double cap = r.height() * 0.22;
    p.setPen(InkPen(0.05));
    p.setBrush(QColor(70, 78, 92));
    QPainterPath body;
    body.moveTo(r.left(), r.top() + cap / 2);
    body.lineTo(r.left(), r.bottom() - cap / 2);
    // QPainterPath::arcTo takes whole degrees, unlike drawArc, which takes sixteenths. From 180
    // degrees a sweep of 180 goes counterclockwise through the bottom to the right wall, so the
    // base bulges downwards.
    body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    body.lineTo(r.right(), r.top() + cap / 2);
    p.drawPath(body);
    // The top ellipse goes over the body and hides its upper edge. The body's path is left open
    // there, so that no straight line is stroked across the top.
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
    p.setBrush(Qt::NoBrush);
    // The front half of a further ellipse, drawn without a fill, suggests a seam between two
    // disks.
    p.drawArc(QRectF(r.left(), r.top() + r.height() * 0.38, r.width(), cap), 180 * 16, 180 * 16);
}

// at is the upper left corner and size the height. The factor 0.87 is about half the square root
// of 3, which makes the three sides equal.
void PlayMark(QPainter& p, QPointF at, double size, QColor c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    Triangle(p, at, at + QPointF(0, size), at + QPointF(size * 0.87, size / 2));
}

void Server(QPainter& p) {   // a server channel: the disk store that plays
    // The disk store ends at x = 0.14 + 0.46 = 0.6, which is where the play mark begins; moving
    // one means moving the other.
    Cylinder(p, QRectF(0.14, 0.16, 0.46, 0.66));
    PlayMark(p, QPointF(0.6, 0.38), 0.32, kAccentGreen);
}

void FilmStrip(QPainter& p, QRectF r) {
    p.setPen(InkPen(0.05));
    p.setBrush(QColor(70, 78, 92));
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // A hole is 12 percent of the strip's height. The offsets of 0.5 and 1.5 holes leave the same
    // half-hole margin at the top and at the bottom.
    const double hole = r.height() * 0.12;
    for (int i = 0; i < 4; ++i) {
        // The holes start at 0.1, 0.34, 0.58 and 0.82 of the width and are 0.1 wide, so the last
        // one ends at 0.92, inside the strip.
        const double x = r.left() + r.width() * (0.1 + i * 0.24);
        p.drawRect(QRectF(x, r.top() + hole * 0.5, r.width() * 0.1, hole));
        p.drawRect(QRectF(x, r.bottom() - hole * 1.5, r.width() * 0.1, hole));
    }
}

void Segment(QPainter& p) {   // a recording cut into segments
    FilmStrip(p, QRectF(0.1, 0.3, 0.8, 0.4));
    p.setPen(InkPen(0.06, kAccentAmber));
    // The cuts run from 0.2 to 0.8, past the strip's own 0.3 to 0.7, so that they read as cuts and
    // not as frame lines. They leave parts 0.28, 0.24 and 0.28 wide.
    p.drawLine(QPointF(0.38, 0.2), QPointF(0.38, 0.8));
    p.drawLine(QPointF(0.62, 0.2), QPointF(0.62, 0.8));
}

void Cassette(QPainter& p, QRectF r) {
    p.setPen(InkPen(0.05));
    p.setBrush(QColor(70, 78, 92));
    p.drawRoundedRect(r, r.width() * 0.08, r.width() * 0.08);
    // The reels take their diameter from the height in both directions, so they stay round
    // whatever the proportions of r. The right one is placed by subtracting d from the right edge,
    // which mirrors the left one.
    const double d = r.height() * 0.36;
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(r.left() + r.width() * 0.16, r.top() + r.height() * 0.2, d, d));
    p.drawEllipse(QRectF(r.right() - r.width() * 0.16 - d, r.top() + r.height() * 0.2, d, d));
    p.drawLine(QPointF(r.left() + r.width() * 0.25, r.bottom() - r.height() * 0.18),
               QPointF(r.right() - r.width() * 0.25, r.bottom() - r.height() * 0.18));
}

void TapeDeck(QPainter& p) { Cassette(p, QRectF(0.12, 0.24, 0.76, 0.52)); }

void Digitize(QPainter& p) {   // tape onto the server
    Cassette(p, QRectF(0.06, 0.14, 0.5, 0.36));
    Cylinder(p, QRectF(0.58, 0.46, 0.32, 0.42));
    // The line goes down from under the cassette, then right. The head's tip at x = 0.58 touches
    // the left edge of the disk store.
    p.setPen(InkPen(0.06, kAccentAmber));
    p.drawLine(QPointF(0.28, 0.58), QPointF(0.28, 0.74));
    p.drawLine(QPointF(0.28, 0.74), QPointF(0.5, 0.74));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccentAmber);
    Triangle(p, QPointF(0.5, 0.66), QPointF(0.5, 0.82), QPointF(0.58, 0.74));
}

void Router(QPainter& p) {   // a crosspoint matrix with one take lit
    p.setPen(InkPen(0.04));
    for (int i = 0; i < 4; ++i) {
        // The lines lie at 0.2, 0.4, 0.6 and 0.8 in both directions. The lit dot at (0.6, 0.4) is
        // the crossing of the third column and the second row, and must move if this spacing
        // changes.
        const double v = 0.2 + i * 0.2;
        p.drawLine(QPointF(0.14, v), QPointF(0.86, v));
        p.drawLine(QPointF(v, 0.14), QPointF(v, 0.86));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kAccentAmber);
    p.drawEllipse(QPointF(0.6, 0.4), 0.09, 0.09);
}

void ProcAmp(QPainter& p) {   // three level faders
    // The heights of the knobs' centres, with y growing downwards: the smallest value, 0.34, is
    // the highest knob, and it is also the one drawn in amber.
    const double knobs[3] = {0.58, 0.34, 0.48};
    for (int i = 0; i < 3; ++i) {
        const double x = 0.26 + i * 0.24;
        p.setPen(InkPen(0.05));
        p.drawLine(QPointF(x, 0.16), QPointF(x, 0.84));
        p.setPen(Qt::NoPen);
        p.setBrush(i == 1 ? kAccentAmber : kAccentBlue);
        // The knob is drawn after its own track and centred on it, half of 0.18 to the left and
        // half of 0.12 above, so it covers the line behind it.
        p.drawRoundedRect(QRectF(x - 0.09, knobs[i] - 0.06, 0.18, 0.12), 0.03, 0.03);
    }
}

void ClipList(QPainter& p) {   // the clip catalogue: rows of clips
    for (int i = 0; i < 4; ++i) {
        // Four rows 0.17 apart: the last block starts at 0.71 and ends at 0.82. The line beside a
        // block is at y + 0.055, the middle of its 0.11 height.
        const double y = 0.2 + i * 0.17;
        p.setPen(Qt::NoPen);
        p.setBrush(i == 1 ? kAccentBlue : QColor(150, 160, 175));
        p.drawRect(QRectF(0.14, y, 0.16, 0.11));
        p.setPen(InkPen(0.05));
        p.drawLine(QPointF(0.38, y + 0.055), QPointF(0.86, y + 0.055));
    }
}

void Schedule(QPainter& p) {   // the EventBase: a clock over the day's events
    p.setPen(InkPen(0.055));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0.5, 0.5), 0.34, 0.34);
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, 0.28));
    p.setPen(InkPen(0.055, kAccentAmber));
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.66, 0.6));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Marks at twelve, three, six and nine o'clock.
    for (int h = 0; h < 12; h += 3) {
        // An hour is pi / 6. Sine for x and minus cosine for y measure the angle clockwise from
        // the top, since y grows downwards: h = 3 gives the mark at (0.77, 0.5).
        const double a = h * 3.14159265 / 6;
        p.drawEllipse(QPointF(0.5 + 0.27 * std::sin(a), 0.5 - 0.27 * std::cos(a)), 0.03, 0.03);
    }
}

void Person(QPainter& p, QColor c = kInk) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(0.5, 0.34), 0.14, 0.14);
    QPainterPath body;
    body.moveTo(0.22, 0.84);
    // The control points at y = 0.56 pull the curve up without its reaching them: its highest
    // point is 0.25 * 0.84 + 0.75 * 0.56 = 0.63. That leaves a gap below the head, which ends at
    // 0.48.
    body.cubicTo(0.22, 0.56, 0.78, 0.56, 0.78, 0.84);
    body.closeSubpath();
    p.drawPath(body);
}

void Converter(QPainter& p) {   // signals converted both ways
    p.setPen(InkPen(0.06));
    // The shafts stop inside the arrowheads drawn after them (0.76 against a head from 0.7 to
    // 0.86), so that the round line ends are hidden.
    p.drawLine(QPointF(0.2, 0.38), QPointF(0.76, 0.38));
    p.drawLine(QPointF(0.24, 0.62), QPointF(0.8, 0.62));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccentBlue);
    Triangle(p, QPointF(0.7, 0.27), QPointF(0.7, 0.49), QPointF(0.86, 0.38));
    p.setBrush(kAccentAmber);
    Triangle(p, QPointF(0.3, 0.51), QPointF(0.3, 0.73), QPointF(0.14, 0.62));
}

void Folder(QPainter& p) {
    p.setPen(InkPen(0.04, QColor(120, 90, 20)));
    p.setBrush(QColor(235, 195, 80));
    QPainterPath f;
    f.moveTo(0.12, 0.28);
    f.lineTo(0.4, 0.28);
    f.lineTo(0.46, 0.36);
    f.lineTo(0.88, 0.36);
    f.lineTo(0.88, 0.78);
    f.lineTo(0.12, 0.78);
    f.closeSubpath();
    p.drawPath(f);
}

void Padlock(QPainter& p) {
    p.setPen(InkPen(0.07));
    p.setBrush(Qt::NoBrush);
    // The upper half of an ellipse whose centre is at y = 0.16 + 0.21 = 0.37, which is where the
    // two straight legs take over.
    p.drawArc(QRectF(0.32, 0.16, 0.36, 0.42), 0, 180 * 16);
    p.drawLine(QPointF(0.32, 0.37), QPointF(0.32, 0.46));
    p.drawLine(QPointF(0.68, 0.37), QPointF(0.68, 0.46));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccentAmber);
    // The body is drawn last and starts at 0.44, so it covers the ends of the legs at 0.46.
    p.drawRoundedRect(QRectF(0.22, 0.44, 0.56, 0.4), 0.06, 0.06);
}

void JogWheel(QPainter& p) {
    p.setPen(InkPen(0.06));
    p.setBrush(QColor(70, 78, 92));
    p.drawEllipse(QPointF(0.5, 0.5), 0.34, 0.34);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(0.5, 0.5), 0.12, 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccentAmber);
    p.drawEllipse(QPointF(0.66, 0.3), 0.05, 0.05);
}

// The search knob turned to step 1..20 in a square of side s at the origin: a ring of twenty
// detent marks (the top one brighter, the knob's rest; the one the knob points at lit amber), a
// black skirt, a knurled metal grip lit from the upper left and a dished cap, and the white pointer
// line with its amber dot at the step's angle, 18 degrees a step clockwise from the top. The light
// stays put while the pointer turns, as on a real knob.
void TurnedKnob(QPainter& p, double s, int step) {
    // s is in pixels here, as the painter is moved but not scaled by the caller. That lets the
    // pens below have a least width in pixels, which a unit square could not express as simply.
    const QPointF c(s / 2, s / 2);
    // Turns an angle clockwise from the top and a radius given as a share of s into a point, so
    // that marks, knurling and pointer share one geometry.
    const auto at = [&](double degrees, double radius) {
        const double a = degrees * 3.14159265358979 / 180;
        return QPointF(c.x() + radius * s * std::sin(a), c.y() - radius * s * std::cos(a));
    };
    // Step 1 points straight up at 0 degrees, step 6 to the right at 90, and step 20 at 342, one
    // mark short of the top again.
    const double angle = (step - 1) * 18.0;
    // The detent marks.
    for (int n = 0; n < 20; ++n) {
        // Marks count from 0 and steps from 1. The test for the pointed mark comes before the one
        // for the top mark, so at step 1 the top mark is amber and not just bright.
        const bool pointed = n == step - 1;
        const QColor mark = pointed ? QColor(255, 184, 28) : n == 0 ? QColor(225, 228, 235) : QColor(120, 124, 132);
        p.setPen(QPen(mark, std::max(1.0, s * (pointed ? 0.05 : 0.03)), Qt::SolidLine, Qt::RoundCap));
        // The pointed mark starts further in, at 0.405, but still outside the skirt's radius of
        // 0.395, so the skirt drawn later does not cover its line.
        p.drawLine(at(n * 18.0, pointed ? 0.405 : 0.425), at(n * 18.0, 0.485));
    }
    // The skirt and the grip.
    QRadialGradient skirt(c, s * 0.4);
    // The colour is flat up to 0.8 of the gradient's radius, that is 0.32 of s, which lies under
    // the grip of radius 0.33. What stays visible of the skirt is thus the part that darkens
    // towards its rim.
    skirt.setColorAt(0.8, QColor(34, 35, 39));
    skirt.setColorAt(1, QColor(8, 8, 10));
    p.setPen(QPen(QColor(0, 0, 0), std::max(1.0, s * 0.015)));
    p.setBrush(skirt);
    p.drawEllipse(c, s * 0.395, s * 0.395);
    // The angle of 135 degrees, counterclockwise from three o'clock, puts stop 0 at the upper
    // left. Stop 0.5, the darkest, falls opposite at the lower right, and the equal colours of
    // stops 0 and 1 close the circle without a seam.
    QConicalGradient metal(c, 135);
    metal.setColorAt(0.0, QColor(230, 232, 238));
    metal.setColorAt(0.25, QColor(120, 124, 134));
    metal.setColorAt(0.5, QColor(60, 62, 70));
    metal.setColorAt(0.75, QColor(130, 134, 144));
    metal.setColorAt(1.0, QColor(230, 232, 238));
    p.setPen(QPen(QColor(20, 20, 24), std::max(1.0, s * 0.012)));
    p.setBrush(metal);
    p.drawEllipse(c, s * 0.33, s * 0.33);
    // The knurling turns with the knob.
    p.setPen(QPen(QColor(40, 42, 48, 150), std::max(0.6, s * 0.008)));
    // The lines are 10 degrees apart and a step turns them by 18, so the pattern shifts by 8
    // degrees from one step to the next. With a spacing that divides 18, such as 9, the knurling
    // would seem to stand still.
    for (int n = 0; n < 36; ++n) p.drawLine(at(angle + n * 10.0, 0.29), at(angle + n * 10.0, 0.33));
    // The centre of the gradient is moved up and left to agree with the light on the grip. The cap
    // covers the grip up to 0.26, which leaves the knurling from 0.29 to 0.33 in view.
    QRadialGradient cap(c - QPointF(s * 0.07, s * 0.07), s * 0.3);
    cap.setColorAt(0, QColor(200, 204, 212));
    cap.setColorAt(1, QColor(72, 76, 86));
    p.setPen(QPen(QColor(30, 30, 36), std::max(0.8, s * 0.01)));
    p.setBrush(cap);
    p.drawEllipse(c, s * 0.26, s * 0.26);
    // The pointer.
    p.setPen(QPen(QColor(20, 20, 22), std::max(2.0, s * 0.085), Qt::SolidLine, Qt::RoundCap));
    // The pointer is drawn twice, first wide and dark, then narrower in white, so that a dark edge
    // sets it off from the pale metal. The order matters, since the dark line would cover the
    // white one.
    p.drawLine(at(angle, 0.06), at(angle, 0.345));
    p.setPen(QPen(QColor(250, 250, 250), std::max(1.2, s * 0.05), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(angle, 0.06), at(angle, 0.34));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 184, 28));
    p.drawEllipse(at(angle, 0.3), s * 0.045, s * 0.045);
}

// The drag-and-wait pointer in a square of side s at the origin: a white arrow with a black edge
// whose tip is the upper left corner (the pointer's hot spot), and below and right of it a clip, a
// strip of film with its sprocket holes. Frames 1..8 of the animation ring the clip with eight
// dots, one of them lit amber, the lit one a step further clockwise in each frame, so that the
// pointer turns while the station works; frame 0 (a clip being moved) has no ring.
void DragPointer(QPainter& p, double s, int frame) {
    QPolygonF arrow;
    // The first point is the tip, kept 0.02 from the corner, and the outline then goes down the
    // left side and around the tail. The points are shares of s and are multiplied as they are
    // added.
    for (const QPointF& q : {QPointF(0.02, 0.02), QPointF(0.02, 0.56), QPointF(0.15, 0.43), QPointF(0.25, 0.64),
                             QPointF(0.33, 0.6), QPointF(0.23, 0.4), QPointF(0.4, 0.4)})
        arrow << q * s;
    p.setPen(QPen(QColor(0, 0, 0), std::max(1.0, s * 0.035), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 255, 255));
    p.drawPolygon(arrow);
    const QPointF c(s * 0.68, s * 0.68);
    // The film is centred on c, which is also the centre of the ring of dots, so moving c moves
    // both together.
    const QRectF film(c.x() - s * 0.17, c.y() - s * 0.13, s * 0.34, s * 0.26);
    p.setPen(QPen(QColor(10, 10, 12), std::max(1.0, s * 0.025)));
    p.setBrush(QColor(40, 44, 52));
    p.drawRect(film);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 232, 238));
    for (int i = 0; i < 4; ++i) {
        const double x = film.left() + s * (0.035 + i * 0.075);
        // The upper holes start 0.025 of s below the film's top edge. The lower ones start 0.06
        // above the bottom and are 0.035 high, which leaves the same 0.025.
        p.drawRect(QRectF(x, film.top() + s * 0.025, s * 0.04, s * 0.035));
        p.drawRect(QRectF(x, film.bottom() - s * 0.06, s * 0.04, s * 0.035));
    }
    p.setBrush(QColor(50, 110, 230));
    p.drawRect(QRectF(film.left() + s * 0.04, c.y() - s * 0.04, s * 0.26, s * 0.08));
    if (frame < 1) return;
    for (int n = 0; n < 8; ++n) {
        const double a = n * 45.0 * 3.14159265358979 / 180;
        // The first dot is at the top and the next ones follow clockwise, 45 degrees apart.
        const QPointF dot(c.x() + s * 0.27 * std::sin(a), c.y() - s * 0.27 * std::cos(a));
        // Frames count from 1 and dots from 0: frame 1 lights the top dot and frame 3 the one on
        // the right, at 90 degrees.
        const bool lit = n == frame - 1;
        p.setPen(QPen(QColor(0, 0, 0), std::max(0.8, s * 0.02)));
        p.setBrush(lit ? QColor(255, 184, 28) : QColor(120, 124, 132));
        p.drawEllipse(dot, s * (lit ? 0.055 : 0.04), s * (lit ? 0.055 : 0.04));
    }
}

// The symbol of a toolbar picture or an icon; false for numbers without one.
bool Symbol(QPainter& p, int n) {
    // The cases expect a painter scaled to the unit square. Several toolbar pictures share a
    // drawing with a plain icon, and the difference between them, the key underneath, is made by
    // the caller through OnKey.
    switch (n) {
        case kPicToolQC: Monitor(p); return true;
        case kPicToolServer: case kPicServer: Server(p); return true;
        case kPicToolSegment: case kPicClip: Segment(p); return true;
        case kPicToolTapeDeck: case kPicTapeDeck: TapeDeck(p); return true;
        case kPicToolDigitize: Digitize(p); return true;
        case kPicToolRouter: case kPicRouter: Router(p); return true;
        case kPicToolProcAmp: ProcAmp(p); return true;
        case kPicToolClipStore: ClipList(p); return true;
        case kPicToolEventBase: Schedule(p); return true;
        case kPicToolLogin: case kPicUser: Person(p); return true;
        case kPicToolConverter: Converter(p); return true;
        case kPicFolder: Folder(p); return true;
        case kPicLock: Padlock(p); return true;
        case kPicKnob: JogWheel(p); return true;
        default: return false;
    }
}

// Separates the toolbar's pictures from plain icons with the same symbol: kPicToolServer gets a
// dark key behind it and kPicServer does not.
bool OnKey(int n) { return n >= kPicToolQC && n <= kPicToolConverter; }

// The emblem of a program (or of the maker) on a square: what its window icon and its logo
// show. A picture of the emblem, not letters, so that it reads at 16 pixels too.
void Emblem(QPainter& p, int n, QRectF r) {
    // A first switch picks the background and a second one the drawing on it. Both fall back to
    // the station's emblem, so a number without a case of its own still gets a matching pair.
    QColor top, bottom;
    switch (n) {
        case kPicDeviceServerLogo: top = QColor(40, 140, 90); bottom = QColor(16, 70, 44); break;
        case kPicLabelEditorLogo: top = QColor(130, 90, 190); bottom = QColor(60, 36, 110); break;
        case kPicMakerLogo: top = QColor(60, 70, 84); bottom = QColor(24, 28, 36); break;
        default: top = QColor(50, 120, 200); bottom = QColor(16, 40, 90); break;
    }
    // The background is painted in the caller's coordinates, before the transform below, because r
    // and the gradient's end points are given in them.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() * 0.18, r.width() * 0.18);
    // The transform is undone at the end, since Draw goes on to write the name beside the emblem
    // in pixel coordinates.
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width(), r.height());
    switch (n) {
        case kPicDeviceServerLogo: {   // a bridge between the station and its equipment
            p.setPen(InkPen(0.08));
            p.drawLine(QPointF(0.3, 0.5), QPointF(0.7, 0.5));
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawEllipse(QPointF(0.26, 0.5), 0.13, 0.13);
            p.setBrush(kAccentAmber);
            p.drawRoundedRect(QRectF(0.62, 0.36, 0.24, 0.28), 0.04, 0.04);
            break;
        }
        case kPicLabelEditorLogo: {   // a label tag
            QPainterPath tag;
            tag.moveTo(0.2, 0.3);
            tag.lineTo(0.62, 0.3);
            tag.lineTo(0.82, 0.5);
            tag.lineTo(0.62, 0.7);
            tag.lineTo(0.2, 0.7);
            tag.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawPath(tag);
            // The hole has the same colour as the lower end of this emblem's background, so that
            // it looks cut through the label; the two should change together.
            p.setBrush(QColor(60, 36, 110));
            p.drawEllipse(QPointF(0.62, 0.5), 0.05, 0.05);
            break;
        }
        case kPicMakerLogo: {   // the maker's mark: a signal wave
            QPainterPath wave;
            wave.moveTo(0.16, 0.5);
            wave.cubicTo(0.3, 0.18, 0.4, 0.18, 0.5, 0.5);
            // The second curve is the first one turned half a turn about (0.5, 0.5). The direction
            // is the same on both sides of the join, (0.1, 0.32), so the wave has no kink there.
            wave.cubicTo(0.6, 0.82, 0.7, 0.82, 0.84, 0.5);
            p.setPen(InkPen(0.09, kAccentAmber));
            p.setBrush(Qt::NoBrush);
            p.drawPath(wave);
            break;
        }
        default: {   // the station: a play mark in a ring
            p.setPen(InkPen(0.07));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(0.5, 0.5), 0.32, 0.32);
            // A triangle looks centred by its centre of mass, not by its box: a third of 0.26 past
            // x = 0.42 gives about 0.507, close to the ring's centre, and its height runs evenly
            // from 0.35 to 0.65.
            PlayMark(p, QPointF(0.42, 0.35), 0.3, kInk);
            break;
        }
    }
    p.restore();
}

// The name written beside the emblem on a banner. Its cases and its default match those of Emblem;
// a new logo needs an entry in both.
const char* LogoName(int n) {
    switch (n) {
        case kPicMakerLogo: return "TARSEL";
        case kPicDeviceServerLogo: return "BRINDLE";
        case kPicLabelEditorLogo: return "TESSARY";
        default: return "QVX";
    }
}

}  // namespace

// The cheap tests come first, so that a file is loaded just for a number that is neither
// registered nor drawn here. For such a number a path is not enough: the file must also decode to
// a picture. desktop_ may be null, hence the test before its use.
bool PictureCatalog::Has(int number) const {
    if (registered_.count(number)) return true;
    if (Known(number)) return true;
    return desktop_ && !desktop_->PictureFile(number).empty() && !FromFile(number).isNull();
}

// Asks the sources in the same order as Pixmap, so the size belongs to the picture that will be
// shown. For a file this means loading it, which FromFile does once. The fixed sizes below are for
// drawn pictures, and a number without a rule of its own, known or not, gets 32 by 32.
QSize PictureCatalog::NaturalSize(int number) const {
    if (auto it = registered_.find(number); it != registered_.end()) return it->second.size();
    if (desktop_ && !desktop_->PictureFile(number).empty()) return FromFile(number).size();
    if (number >= kPicPillOff && number <= kPicPillBlue) return QSize(48, 16);
    if (number == kPicTitleActive || number == kPicTitleInactive || number == kPicTitleSpotBaseActive ||
        number == kPicTitleSpotBaseInactive)
        return QSize(240, 20);
    if (number == kPicExit || number == kPicExitPressed) return QSize(20, 20);
    if (number >= kPicLampOff && number <= kPicLampBlue) return QSize(16, 16);
    if (number == kPicFaderTrack) return QSize(16, 150);
    if (number == kPicFaderKnob) return QSize(32, 16);
    if (number >= kPicKnobStep1 && number <= kPicKnobStep20) return QSize(52, 52);
    if (number >= kPicStationLogo && number <= kPicLabelEditorLogo) return QSize(120, 48);
    return QSize(32, 32);
}

// Builds the icon at several sizes on first use and keeps it until Register replaces the picture.
// Drawing at the small sizes directly is what keeps a title bar's icon sharp, compared with
// shrinking one large pixmap.
QIcon PictureCatalog::WindowIcon(int number) const {
    if (number == kPicNone) return QIcon();
    if (auto it = icons_.find(number); it != icons_.end()) return it->second;
    // The entry is created before it is filled. A number with no picture therefore leaves an empty
    // icon in the map, which later calls return without trying again.
    QIcon& icon = icons_[number];
    for (int side : {16, 20, 24, 32, 48, 64, 128}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Logos skip Pixmap here: their natural shape is a 120 by 48 banner, which would fit into
        // a 16-pixel icon as a strip of 16 by 6. The half-pixel inset keeps the smoothed edge
        // inside the pixmap.
        if (number >= kPicStationLogo && number <= kPicLabelEditorLogo) {
            Emblem(p, number, QRectF(0.5, 0.5, side - 1, side - 1));
        } else {
            // Any other picture keeps its proportions, centred on the square.
            QSize fit = NaturalSize(number);
            // For example, a 48 by 16 pill on a side of 32 becomes 32 by 10, as the size is cut to
            // whole pixels, and is then placed at y = (32 - 10) / 2 = 11.
            fit.scale(side, side, Qt::KeepAspectRatio);
            const QPixmap src = Pixmap(number, fit);
            // Without a source this side is left out, as an added transparent pixmap would make
            // the icon count as present but show nothing.
            if (src.isNull()) continue;
            p.drawPixmap((side - fit.width()) / 2, (side - fit.height()) / 2, src);
        }
        // The painter must let go of the pixmap before the icon takes its copy.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// Besides storing the pixmap it drops what was derived from the number's former picture: the icon
// and the scaled copies at various sizes. The entry in files_ can stay, because a registered
// pixmap is looked up before a file.
void PictureCatalog::Register(int number, const QPixmap& pixmap) {
    registered_[number] = pixmap;
    icons_.erase(number);
    for (auto it = cache_.begin(); it != cache_.end();) {
        // The key starts with the number, so the scaled copies are found by walking the whole
        // cache. erase returns the entry after the removed one, which keeps the walk valid.
        it = std::get<0>(it->first) == number ? cache_.erase(it) : std::next(it);
    }
}

// Loads the file in its own size and remembers the outcome, failures included: a null pixmap is
// stored too, so a file that cannot be read is not opened again at each repaint. A file changed on
// disk later is not noticed for the same reason.
QPixmap PictureCatalog::FromFile(int number) const {
    if (auto it = files_.find(number); it != files_.end()) return it->second;
    QPixmap pm;
    if (desktop_) {
        const std::string path = desktop_->PictureFile(number);
        if (!path.empty()) {
            // An .ICO holds several sizes; the reader's first image is the one the platform showed.
            QImageReader reader(Q(path));
            // The format is taken from the bytes of the file and not from its extension, so a
            // picture stored under another suffix still loads.
            reader.setDecideFormatFromContent(true);
            const QImage img = reader.read();
            if (!img.isNull()) pm = QPixmap::fromImage(img);
        }
    }
    files_[number] = pm;
    return pm;
}

// The way in for pictures of a given size. An invalid or empty size means the natural one, and a
// null pixmap comes back when the number has no picture.
QPixmap PictureCatalog::Pixmap(int number, QSize size) const {
    if (number == kPicNone) return {};
    if (!size.isValid() || size.isEmpty()) size = NaturalSize(number);
    // The natural size can itself be empty, when a registered or loaded pixmap is null; there is
    // nothing to scale then, and nothing is cached.
    if (size.isEmpty()) return {};
    const auto key = std::make_tuple(number, size.width(), size.height());
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    QPixmap pm;
    if (auto it = registered_.find(number); it != registered_.end()) {
        // The picture is stretched to exactly the size asked for. A caller who wants its
        // proportions kept works out a fitting size first, as WindowIcon does.
        pm = it->second.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (desktop_ && !desktop_->PictureFile(number).empty()) {
        const QPixmap f = FromFile(number);
        if (!f.isNull()) pm = f.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (Known(number)) {
        pm = Draw(number, size);
    }
    // Null results are stored as well, so asking again for a number without a picture costs one
    // lookup.
    cache_[key] = pm;
    return pm;
}

// Starts from a transparent pixmap, so whatever a branch leaves unpainted lets the window behind
// show through. The branches are tried in order and the last one takes the numbers that no earlier
// test claims.
QPixmap PictureCatalog::Draw(int n, QSize size) const {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    // The inset leaves room for one-pixel outlines, which Qt centres on the edge; drawn on r
    // itself, half of such a line would be cut off.
    const QRectF inner = r.adjusted(1, 1, -1, -1);

    if (n >= kPicPlay && n <= kPicLoop) {
        // A dark rounded key with the symbol on it.
        DarkKey(p, r, inner);
        // The symbol gets the largest centred square: in a 48 by 32 picture s is 32 and the cell
        // starts at x = 8, while the key still fills the whole picture.
        const double s = std::min(r.width(), r.height());
        Transport(p, n, QRectF((r.width() - s) / 2, (r.height() - s) / 2, s, s));
    } else if (n >= kPicLampOff && n <= kPicLampBlue) {
        const QColor c = LampColour(n);
        // The centre of the gradient lies up and left of the lamp's middle, so the bright spot
        // looks like a reflection on a round lens.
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
        // A radius of half the height turns the short sides into half circles.
        p.drawRoundedRect(inner, r.height() / 2, r.height() / 2);
    } else if (n == kPicTitleActive || n == kPicTitleInactive || n == kPicTitleSpotBaseActive ||
               n == kPicTitleSpotBaseInactive) {
        // Blue (grey while inactive) under the title, fading into the bar it lies on: the bar
        // goes on under the buttons in its own colour, with no edge where the picture ends. White
        // title text reads on every part of it. The clip catalogue's pair is teal, its inactive
        // grey a shade greener, so that the catalogue reads apart at a glance.
        QLinearGradient g(0, 0, r.width(), 0);
        // The active titles run through stronger colours than the inactive ones; the final else is
        // kPicTitleInactive, the one title number not tested by name.
        if (n == kPicTitleActive) {
            g.setColorAt(0, QColor(30, 84, 170));
            g.setColorAt(0.6, QColor(27, 56, 112));
        } else if (n == kPicTitleSpotBaseActive) {
            g.setColorAt(0, QColor(18, 120, 112));
            g.setColorAt(0.6, QColor(16, 78, 74));
        } else if (n == kPicTitleSpotBaseInactive) {
            g.setColorAt(0, QColor(84, 100, 98));
            g.setColorAt(0.6, QColor(54, 63, 62));
        } else {
            g.setColorAt(0, QColor(92, 95, 102));
            g.setColorAt(0.6, QColor(58, 60, 66));
        }
        g.setColorAt(1, ToQColor(kTitleBarBack));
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
        // Arrow sets its own pen and brush, so the plate has to be painted before this call.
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
        // The slot has fixed measures in pixels: in the natural 16 by 150 it runs from x = 6 to 10
        // and from y = 4 to 146.
        p.fillRect(QRectF(r.width() / 2 - 2, 4, 4, r.height() - 8), Qt::black);
    } else if (n == kPicGangOn || n == kPicGangOff) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(n == kPicGangOn ? QColor(240, 170, 20) : QColor(90, 90, 90));
        p.drawRoundedRect(inner, 3, 3);
        Letters(p, r, "G", Qt::black);
    } else if (n == kPicFaderBank) {
        // A dark key with three small faders on it, their caps at different heights.
        DarkKey(p, r, inner);
        // Heights of the caps' centres as shares of the picture's height; the smallest value is
        // the highest cap.
        const double caps[3] = {0.62, 0.34, 0.5};
        for (int i = 0; i < 3; ++i) {
            const double x = r.width() * (0.28 + 0.22 * i);
            p.setPen(QPen(QColor(8, 8, 8), std::max(1.5, r.width() * 0.07), Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x, r.height() * 0.2), QPointF(x, r.height() * 0.8));
            p.setPen(QPen(QColor(10, 10, 10), 1));
            p.setBrush(QColor(235, 235, 235));
            // The cap is centred by taking off half its width and half its height. In a 32 by 32
            // picture the first one has its centre at y = 19.84 and spans 17.92 to 21.76.
            const QRectF cap(x - r.width() * 0.09, r.height() * caps[i] - r.height() * 0.06, r.width() * 0.18, r.height() * 0.12);
            p.drawRoundedRect(cap, 1.5, 1.5);
            p.setPen(QPen(QColor(255, 184, 28), 1));
            p.drawLine(QPointF(cap.left() + 1, cap.center().y()), QPointF(cap.right() - 1, cap.center().y()));
        }
    } else if (n >= kPicKnobStep1 && n <= kPicKnobStep20) {
        const double side = std::min(r.width(), r.height());
        // Centres the square by moving the origin and does not scale, because TurnedKnob works in
        // pixels.
        p.translate((r.width() - side) / 2, (r.height() - side) / 2);
        TurnedKnob(p, side, n - kPicKnobStep1 + 1);
    } else if (n >= kPicDragFrame1 && n <= kPicDragClip) {
        // kPicDragClip, the last number of the range, stands for frame 0 without a ring; the
        // numbers from kPicDragFrame1 on become frames 1, 2 and so on, so they must stay
        // consecutive.
        DragPointer(p, std::min(r.width(), r.height()), n == kPicDragClip ? 0 : n - kPicDragFrame1 + 1);
    } else if (n == kPicMeterOn || n == kPicMeterOff) {
        p.fillRect(r, n == kPicMeterOn ? QColor(40, 220, 60) : QColor(20, 50, 20));
    } else if (n >= kPicStationLogo && n <= kPicLabelEditorLogo) {
        // Square or nearly: the emblem alone. A banner: the emblem and the name beside it.
        if (r.width() < r.height() * 1.6) {
            const double side = std::min(r.width(), r.height());
            Emblem(p, n, QRectF((r.width() - side) / 2, (r.height() - side) / 2, side, side).adjusted(0.5, 0.5, -0.5, -0.5));
        } else {
            QLinearGradient g(0, 0, 0, r.height());
            g.setColorAt(0, QColor(24, 52, 104));
            g.setColorAt(1, QColor(12, 28, 64));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(inner, r.height() * 0.16, r.height() * 0.16);
            // At a height of 48 the emblem's side is 36.48 and pad is 5.76. The text then starts
            // at 48 and has 66.24 pixels, which leaves one more pad free at the right edge.
            // Letters starts at 24 pixels high and shrinks until the name fits.
            const double side = r.height() * 0.76;
            const double pad = (r.height() - side) / 2;
            Emblem(p, n, QRectF(pad, pad, side, side));
            Letters(p, QRectF(side + pad * 2, 0, r.width() - side - pad * 3, r.height()),
                    LogoName(n), Qt::white, 0.5);
        }
    } else if (n >= kPicInformation && n <= kPicQuestion) {
        // The last colour is for the question, which shares the blue of the information picture;
        // the letter chosen below tells them apart.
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
        // The warning's yellow is too light for white, so its sign is black.
        Letters(p, r, t, n == kPicWarning ? Qt::black : Qt::white);
    } else {
        // Toolbar pictures sit on a dark key, as the transport buttons do; the other icons are
        // the symbol alone.
        const double side = std::min(r.width(), r.height());
        const QRectF sq((r.width() - side) / 2, (r.height() - side) / 2, side, side);
        if (OnKey(n)) {
            // The gradient follows the square and not the whole picture, so the key has its full
            // shading even when the picture is taller than it is wide.
            QLinearGradient g(0, sq.top(), 0, sq.bottom());
            g.setColorAt(0, QColor(84, 92, 108));
            g.setColorAt(1, QColor(36, 40, 50));
            p.setPen(QPen(QColor(16, 18, 22), 1));
            p.setBrush(g);
            p.drawRoundedRect(sq.adjusted(0.5, 0.5, -0.5, -0.5), side * 0.14, side * 0.14);
        } else if (n == kPicUser) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(70, 110, 180));
            p.drawEllipse(sq.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        p.save();
        // The move comes before the scaling, so the offset counts in pixels; the other way round
        // it would be multiplied by side.
        p.translate(sq.topLeft());
        p.scale(side, side);
        // The result is not needed here: for a number without a symbol the pixmap stays as it is,
        // transparent or with the bare key, and is still not null.
        Symbol(p, n);
        p.restore();
    }
    // Ends the painting before pm is handed to the caller; the painter's own destructor would run
    // after the return value has been made.
    p.end();
    return pm;
}

}  // namespace gui
