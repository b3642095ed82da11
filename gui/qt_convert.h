// Conversions between the forms model's units and Qt's: twips and pixels, the station's
// 0x00BBGGRR colours, fonts, UTF-8 text and the model's key codes.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

#include "forms/forms_control.h"

class QKeyEvent;

namespace gui {

inline int Px(int twips) { return platform::TwipsToPixels(twips); }
inline int Tw(int pixels) { return platform::PixelsToTwips(pixels); }

inline QColor ToQColor(platform::Color c) {
    return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}
inline platform::Color FromQColor(const QColor& c) {
    return platform::Rgb(c.red(), c.green(), c.blue());
}

QFont ToQFont(const platform::Font& f);
platform::Font FromQFont(const QFont& f);

inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string S(const QString& s) { return s.toStdString(); }

// Character positions: the model counts code points, Qt counts UTF-16 units.
int ToQtPos(const QString& text, int code_points);
int FromQtPos(const QString& text, int utf16);

// Key codes and shift state as the model's key events carry them.
int VbKeyCode(const QKeyEvent* e);
int VbShift(Qt::KeyboardModifiers m);
int VbButton(Qt::MouseButton b);
int VbButtons(Qt::MouseButtons b);
// The character a key press types (0 when none): text, or 8/13/27/9 for the editing keys. A key
// struck with Alt (and without Ctrl) types none, nor does a digit or sign struck with Ctrl: the
// windows hear it go down and come up only.
int KeyAscii(const QKeyEvent* e);
// Whether the key is struck with Alt (without Ctrl) and carries a character Qt's own editors
// would insert: it types nothing in the station's boxes.
bool AltKeyTypesNothing(const QKeyEvent* e);

}  // namespace gui
