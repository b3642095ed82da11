#include "gui/qt_convert.h"

#include <QKeyEvent>

namespace gui {

QFont ToQFont(const platform::Font& f) {
    QFont q(Q(f.name));
    q.setPointSizeF(f.size > 0 ? f.size : 8.25);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikethrough);
    // "MS Sans Serif" and its kin are not on Linux: a plain sans-serif stands in.
    q.setStyleHint(QFont::SansSerif);
    return q;
}

platform::Font FromQFont(const QFont& q) {
    platform::Font f;
    f.name = S(q.family());
    f.size = q.pointSizeF();
    f.bold = q.bold();
    f.italic = q.italic();
    f.underline = q.underline();
    f.strikethrough = q.strikeOut();
    return f;
}

int ToQtPos(const QString& text, int code_points) {
    int units = 0;
    for (int n = 0; n < code_points && units < text.size(); ++n) {
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    }
    return units;
}

int FromQtPos(const QString& text, int utf16) {
    int n = 0;
    for (int i = 0; i < utf16 && i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate()) ++n;
    }
    return n;
}

int VbShift(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= platform::kShiftMask;
    if (m & Qt::ControlModifier) s |= platform::kCtrlMask;
    if (m & Qt::AltModifier) s |= platform::kAltMask;
    return s;
}

int VbButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return platform::kLeftButton;
        case Qt::RightButton: return platform::kRightButton;
        case Qt::MiddleButton: return platform::kMiddleButton;
        default: return 0;
    }
}

int VbButtons(Qt::MouseButtons b) {
    int r = 0;
    if (b & Qt::LeftButton) r |= platform::kLeftButton;
    if (b & Qt::RightButton) r |= platform::kRightButton;
    if (b & Qt::MiddleButton) r |= platform::kMiddleButton;
    return r;
}

namespace {
// The code of a key of the keyboard's own layout that types a character: one no handler of the
// station gives a meaning (the platform's spare key code).
constexpr int kKeyOfTheLayout = 223;
}  // namespace

int VbKeyCode(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return (keypad ? 96 : 48) + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Shift: return 16;
        case Qt::Key_Control: return 17;
        case Qt::Key_Alt: return 18;
        case Qt::Key_Pause: return 19;
        case Qt::Key_CapsLock: return 20;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Space: return 32;
        case Qt::Key_PageUp: return 33;
        case Qt::Key_PageDown: return 34;
        case Qt::Key_End: return 35;
        case Qt::Key_Home: return 36;
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return 40;
        case Qt::Key_Insert: return 45;
        case Qt::Key_Delete: return 46;
        case Qt::Key_Asterisk: return keypad ? 106 : 56;
        case Qt::Key_Plus: return keypad ? 107 : 187;
        case Qt::Key_Minus: return keypad ? 109 : 189;
        case Qt::Key_Period: return keypad ? 110 : 190;
        case Qt::Key_Slash: return keypad ? 111 : 191;
        case Qt::Key_NumLock: return 144;
        case Qt::Key_ScrollLock: return 145;
        case Qt::Key_Semicolon:
        case Qt::Key_Colon: return 186;
        case Qt::Key_Equal: return 187;
        case Qt::Key_Comma:
        case Qt::Key_Less: return 188;
        case Qt::Key_Greater: return 190;
        case Qt::Key_Question: return 191;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde: return 192;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft: return 219;
        case Qt::Key_Backslash:
        case Qt::Key_Bar: return 220;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight: return 221;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl: return 222;
        // The shifted digits and the underscore go down on their own keys: Qt names them by the
        // character they type, the station's handlers by the key.
        case Qt::Key_ParenRight: return 48;
        case Qt::Key_Exclam: return 49;
        case Qt::Key_At: return 50;
        case Qt::Key_NumberSign: return 51;
        case Qt::Key_Dollar: return 52;
        case Qt::Key_Percent: return 53;
        case Qt::Key_AsciiCircum: return 54;
        case Qt::Key_Ampersand: return 55;
        case Qt::Key_ParenLeft: return 57;
        case Qt::Key_Underscore: return 189;
        default: break;
    }
    // Any other key that types a character (an accented letter, a sign of another keyboard
    // layout) still goes down and comes up: the windows hear of every key pressed, as a list
    // marks itself changed or a search box keeps what was typed. It takes a key code of the
    // keyboard's own.
    const QString t = e->text();
    if (!t.isEmpty() && (t.at(0).isPrint() || t.at(0).isHighSurrogate())) return kKeyOfTheLayout;
    return 0;
}

namespace {
bool AltWithoutCtrl(Qt::KeyboardModifiers m) { return (m & Qt::AltModifier) && !(m & Qt::ControlModifier); }
}  // namespace

bool AltKeyTypesNothing(const QKeyEvent* e) { return AltWithoutCtrl(e->modifiers()) && !e->text().isEmpty(); }

int KeyAscii(const QKeyEvent* e) {
    // Alt+V, Alt+C and the like are no typing: the platform raises their KeyDown and KeyUp but no
    // KeyPress, so a window's character keys (a panel's V stops, C plays) do not act on them and a
    // text box takes no letter. AltGr is not Alt here; Ctrl+Alt is left as it was.
    if (AltWithoutCtrl(e->modifiers())) return 0;
    switch (e->key()) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Tab: return 9;
        default: break;
    }
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    const QChar c0 = t.at(0);
    // Ctrl with a letter types its control character (Ctrl+C is 3, Ctrl+M is 13), as on the
    // platform; with a digit or a sign it types nothing there, where Qt still names the digit or
    // sign (Ctrl+1 is no "1" in a list cell). Ctrl+Space still types the blank.
    const Qt::KeyboardModifiers m = e->modifiers();
    if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier) && c0.isPrint() && c0 != QChar(' ')) return 0;
    if (c0.isHighSurrogate() && t.size() > 1) return static_cast<int>(QChar::surrogateToUcs4(c0, t.at(1)));
    return c0.unicode();
}

}  // namespace gui
