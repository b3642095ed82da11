// The one look of the three programs: Qt's Fusion style with the station's own rules on top, a
// light palette whose disabled text stays readable, and the fonts the forms name mapped to fonts
// of the same width on Linux.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QPalette>
#include <QProxyStyle>

namespace gui {

class StationStyle : public QProxyStyle {
public:
    StationStyle();
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returned = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    // One palette for each set of colours the controls are drawn in (see style.cpp).
    const QPalette& SharedPalette(const QPalette& palette) const;
    mutable QHash<QByteArray, QPalette> palettes_;
};

// Makes the style, the palette and the font substitutions the application's.
void ApplyStationLook();

// The palette every window starts from.
QPalette StationPalette();

// How readable text of one colour is on another: the contrast ratio of their luminances, 1
// (none) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// fore when it reads on back; otherwise black or white, whichever reads better.
QColor ReadableOn(const QColor& back, const QColor& fore);
// The colour of disabled text on back: grey, still readable, and plainly not the enabled colour.
QColor DisabledTextOn(const QColor& back);

// The name of the widget property that carries a password box's character ("*").
inline constexpr const char* kPasswordCharProperty = "qvxPasswordChar";
// Lines a drop-down list shows before it scrolls.
inline constexpr int kDropDownLines = 8;

}  // namespace gui
