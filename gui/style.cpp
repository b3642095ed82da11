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

// While Fusion draws a control, the control's option carries the palette of the station's colours
// instead of the control's own copy of them (restored afterwards).
class PaletteSwap {
public:
    PaletteSwap(const QStyleOption* option, const QPalette& shared) : option_(const_cast<QStyleOption*>(option)) {
        if (!option_ || option_->palette.cacheKey() == shared.cacheKey()) {
            option_ = nullptr;
            return;
        }
        own_ = option_->palette;
        option_->palette = shared;
    }
    ~PaletteSwap() {
        if (option_) option_->palette = own_;
    }
    PaletteSwap(const PaletteSwap&) = delete;
    PaletteSwap& operator=(const PaletteSwap&) = delete;

private:
    QStyleOption* option_;
    QPalette own_;
};

// More sets of colours than the windows ever show at once: the table starts again.
constexpr qsizetype kMostSharedPalettes = 512;

}  // namespace

// Fusion keeps the bevels, frames and arrows it draws in Qt's picture cache under a name that
// holds the serial number of the palette they were drawn in, and every control whose colours a
// form sets gets a palette of its own, with a number of its own, also when its colours are those of
// a hundred others. So nothing one control drew was ever drawn from the cache for another, and a
// window closed left its pictures behind: every opening of a settings dialog added about 100 kB
// until the cache's 10 MB were full. Controls of the same colours are drawn in one palette here,
// so a window opened again, and every button of one colour, draws from the same pictures.
const QPalette& StationStyle::SharedPalette(const QPalette& palette) const {
    QByteArray colours;
    colours.reserve(int{QPalette::NColorGroups} * int{QPalette::NColorRoles} * int{sizeof(QRgb)});
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const QBrush& brush = palette.brush(static_cast<QPalette::ColorGroup>(g), static_cast<QPalette::ColorRole>(r));
            // A brush of a pattern or a picture is not a colour: that palette is used as it is.
            if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush) return palette;
            const QRgb rgba = brush.style() == Qt::NoBrush ? 0 : brush.color().rgba();
            colours.append(reinterpret_cast<const char*>(&rgba), sizeof rgba);
        }
    }
    if (auto it = palettes_.constFind(colours); it != palettes_.constEnd()) return *it;
    if (palettes_.size() >= kMostSharedPalettes) palettes_.clear();
    return *palettes_.insert(colours, palette);
}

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
    PaletteSwap shared(option, option ? SharedPalette(option->palette) : QPalette());
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void StationStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    PaletteSwap shared(option, option ? SharedPalette(option->palette) : QPalette());
    QProxyStyle::drawControl(element, option, painter, widget);
}

void StationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    {
        PaletteSwap shared(option, option ? SharedPalette(option->palette) : QPalette());
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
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
