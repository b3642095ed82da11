// The adapters of the text family: text boxes, combo boxes and image combos.
// The base adapter, its helpers and the factory by control kind are in adapters.cpp.
#include <algorithm>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "gui/adapters_internal.h"

namespace gui {

using namespace platform;

namespace {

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

// What a paste (or an input method, or an undo) leaves in a box of `max_chars` characters: the
// text the box held around the edit stays, and of what the edit put in, the whole characters that
// still fit. Qt counts a box's length in UTF-16 units, so a character beyond U+FFFF counts twice
// there and Qt's own cut can leave half of one, which the model would hold as "?": the length is
// counted here in characters, as typing counts it, and half a character is never taken. A text
// set from code that is longer than the box keeps its length as its limit.
QString WithinLength(const QString& before, const QString& after, int max_chars) {
    if (max_chars <= 0 || after == before) return after;
    const auto chars = [](QStringView t) { return static_cast<int>(t.toUcs4().size()); };
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before.at(head) == after.at(head)) ++head;
    if (head > 0 && head < after.size() && after.at(head).isLowSurrogate()) --head;
    qsizetype tail = 0;
    while (tail < shorter - head && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail)) ++tail;
    if (tail > 0 && tail < after.size() - head && after.at(after.size() - tail).isLowSurrogate()) --tail;
    const QStringView kept_head = QStringView(after).left(head);
    const QStringView kept_tail = QStringView(after).right(tail);
    const QStringView put_in = QStringView(after).mid(head, after.size() - head - tail);
    int room = std::max(max_chars, chars(before)) - chars(kept_head) - chars(kept_tail);
    QString taken;
    for (qsizetype i = 0; i < put_in.size() && room > 0; ++i) {
        const QChar c = put_in.at(i);
        if (c.isHighSurrogate() && i + 1 < put_in.size() && put_in.at(i + 1).isLowSurrogate()) {
            taken += c;
            taken += put_in.at(++i);
        } else if (c.isSurrogate()) {
            continue;   // half a character: never taken
        } else {
            taken += c;
        }
        --room;
    }
    return kept_head.toString() + taken + kept_tail.toString();
}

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
            // Paste, cut, undo: Change without KeyPress, cut to the box's length in characters.
            box().UserSetText(S(WithinLength(Q(box().Text()), t, box().MaxLength())));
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
        if (e->type() == QEvent::MouseButtonDblClick && c_->OnDblClick) {
            // A double click the window handles is the window's alone: Qt's editor would go on to
            // select the word under the pointer, over the text and caret the handler has just set
            // (a time code field's double click clears it, the caret at its start).
            ControlAdapter::FilterEvent(o, e);
            if (!Gone()) Sync();
            return true;
        }
        if (e->type() != QEvent::KeyPress) return ControlAdapter::FilterEvent(o, e);
        auto* ke = static_cast<QKeyEvent*>(e);
        const int code = VbKeyCode(ke);
        if (code != 0 && !box().UserKeyDown(code, VbShift(ke->modifiers()))) {
            if (!Gone()) Sync();
            return true;
        }
        if (Gone()) return true;
        if (AltKeyTypesNothing(ke)) return true;   // Qt's editor would insert the letter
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
            // The length limits what the operator types (the model keeps it); a longer text set
            // from code, a stored value say, shows whole, as the model holds it. Qt counts UTF-16
            // units: it is given room for the length's characters at two units each, and a
            // paste is cut to the characters when it reaches the model (WithinLength).
            const QString want = Q(t.Text());
            const int chars = std::max(t.MaxLength(), static_cast<int>(want.toUcs4().size()));
            l->setMaxLength(t.MaxLength() > 0 ? std::min(32767, std::max(2 * chars, static_cast<int>(want.size()))) : 32767);
            // The style draws every hidden character as the one the form names.
            l->setProperty(kPasswordCharProperty, Q(t.PasswordChar()));
            l->setEchoMode(t.PasswordChar().empty() ? QLineEdit::Normal : QLineEdit::Password);
            l->setAlignment(ToQtAlign(t.Alignment()) | Qt::AlignVCenter);
            l->setFrame(t.BorderStyle() != 0);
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
        if (e->type() == QEvent::FocusIn && o == widget_) {
            // The list takes the keyboard first (arriving by Tab, Qt's editor selects its whole
            // text) and the window hears of it after, so that what a GotFocus handler does to the
            // selection stands (a time code box clears it: the next digit lands at the caret).
            static_cast<QObject*>(widget_.data())->event(e);
            ControlAdapter::FilterEvent(o, e);
            if (!Gone()) Sync();
            return true;
        }
        if (e->type() != QEvent::KeyPress) return ControlAdapter::FilterEvent(o, e);
        auto* ke = static_cast<QKeyEvent*>(e);
        const int code = VbKeyCode(ke);
        // Every key goes down in the model first, the Alt keys too: the window's key preview
        // (a panel's Alt+J, Ctrl+Alt+Q) sees the keys typed in any of its controls.
        if (code != 0 && !combo().UserKeyDown(code, VbShift(ke->modifiers()))) {
            if (!Gone()) Sync();
            return true;
        }
        if (Gone()) return true;
        if ((ke->modifiers() & Qt::AltModifier) && (code == kKeyDown || code == kKeyUp)) return false;   // opens the list
        if (AltKeyTypesNothing(ke)) return true;   // Qt's editor would insert the letter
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
                // Home, End, the arrows and the mouse move the caret: the model's caret follows,
                // so that the next key filtered by the model lands where the operator sees it.
                QObject::connect(w->lineEdit(), &QLineEdit::cursorPositionChanged, &guard_, [this] { SelectionToModel(); });
                QObject::connect(w->lineEdit(), &QLineEdit::selectionChanged, &guard_, [this] { SelectionToModel(); });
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
            QLineEdit* l = w->lineEdit();
            const QString want = Q(m.Text());
            if (l->text() != want) l->setText(want);
            const int s = ToQtPos(want, m.SelStart());
            const int e = ToQtPos(want, m.SelStart() + m.SelLength());
            if (e > s) {
                l->setSelection(s, e - s);
            } else {
                l->setCursorPosition(s);
            }
        }
    }

    void SelectionToModel() {
        if (syncing_ || !c_ || !cw() || !cw()->lineEdit()) return;
        const QLineEdit* l = cw()->lineEdit();
        const QString t = l->text();
        const int start = l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
        const int len = l->hasSelectedText() ? static_cast<int>(l->selectedText().size()) : 0;
        const int s = FromQtPos(t, start);
        const int n = FromQtPos(t, start + len) - s;
        ComboBox& m = combo();
        if (m.SelStart() == s && m.SelLength() == n) return;
        syncing_ = true;
        m.SetSelStart(s);
        m.SetSelLength(n);
        syncing_ = false;
    }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeTextBoxAdapter(FormWindow& w, Control& c) {
    return std::make_unique<TextBoxAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeComboAdapter(FormWindow& w, Control& c) {
    return std::make_unique<ComboAdapter>(w, c);
}

}  // namespace gui
