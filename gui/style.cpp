#include "gui/style.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QStyleOption>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

double Channel(double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Channel(c.red()) + 0.7152 * Channel(c.green()) + 0.0722 * Channel(c.blue());
}

}  // namespace

StationStyle::StationStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

int StationStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returned) const {
    switch (hint) {
        case SH_LineEdit_PasswordCharacter: {
            // A password box shows the character its form names for every character typed.
            if (widget) {
                const QString ch = widget->property(kPasswordCharProperty).toString();
                if (!ch.isEmpty()) return ch.at(0).unicode();
            }
            return '*';
        }
        case SH_ComboBox_Popup:
            // A drop-down list opens under its box and scrolls, rather than as a menu as tall as
            // the screen (a router's 1280 input numbers).
            return 0;
        case SH_Menu_Scrollable:
            // A pop-up list taller than the screen (a page of the controller's key functions)
            // scrolls in one column rather than breaking into columns.
            return 1;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returned);
    }
}

void StationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    if (element == PE_FrameFocusRect && option && painter) {
        // The focus mark is a thin dotted outline in a colour that reads on the control's own
        // background; a filled mark would hide light captions on the dark windows.
        const QColor back = option->palette.color(QPalette::Window);
        QPen pen(ReadableOn(back, option->palette.color(QPalette::WindowText)), 1, Qt::DotLine);
        painter->save();
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void StationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar || !painter || !(bar->subControls & SC_ScrollBarSlider)) return;
    if (bar->minimum == bar->maximum || !(bar->state & State_Enabled)) return;
    // Fusion draws the thumb nearly as light as its groove: on a list of thousands of clips the
    // operator could not see where the list stands.
    const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (thumb.isEmpty()) return;
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // A mid grey on the light groove, darker while the pointer is on it or drags it.
    painter->setPen(QColor(80, 80, 80));
    painter->setBrush(active ? QColor(96, 96, 96) : QColor(128, 128, 128));
    painter->drawRect(thumb.adjusted(1, 1, -2, -2));
    painter->restore();
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& back, const QColor& fore) {
    if (ContrastRatio(back, fore) >= 3.0) return fore;
    return ContrastRatio(back, Qt::black) >= ContrastRatio(back, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor DisabledTextOn(const QColor& back) {
    return Luminance(back) < 0.18 ? QColor(150, 150, 150) : QColor(109, 109, 109);
}

QPalette StationPalette() {
    QPalette pal(QColor(240, 240, 240));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(246, 246, 246));
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::Highlight, QColor(0, 120, 215));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    pal.setColor(QPalette::ToolTipText, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(QPalette::Disabled, role, QColor(109, 109, 109));
    }
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(240, 240, 240));
    return pal;
}

void ApplyStationLook() {
    // The forms name the fonts of the station's platform; on Linux they become fonts of the same
    // widths, so that captions measured for those fit here too.
    const QStringList sans = {"Nimbus Sans", "Liberation Sans", "Arimo", "Helvetica", "DejaVu Sans"};
    for (const char* name : {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Tahoma", "Segoe UI",
                             "Verdana", "System"}) {
        QFont::insertSubstitutions(name, sans);
    }
    QFont::insertSubstitutions("Courier New", {"Nimbus Mono PS", "Liberation Mono", "DejaVu Sans Mono"});
    QFont::insertSubstitutions("Times New Roman", {"Nimbus Roman", "Liberation Serif", "DejaVu Serif"});
    if (!dynamic_cast<StationStyle*>(QApplication::style())) QApplication::setStyle(new StationStyle);
    QApplication::setPalette(StationPalette());
    QFont base("MS Sans Serif");
    base.setPointSizeF(8.25);
    base.setStyleHint(QFont::SansSerif);
    QApplication::setFont(base);
}

}  // namespace gui
