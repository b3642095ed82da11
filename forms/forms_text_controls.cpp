// The text box, the combo boxes and the list box of the headless forms model, with the editing
// state they share.
#include <algorithm>
#include <cctype>

#include "forms/forms.h"
#include "text/text_order.h"
#include "text/utf8.h"

namespace platform {

namespace {

// Gives text boxes, combo boxes and list boxes their behaviour without drawing anything.
// Selections and length limits count characters while the strings hold UTF-8 bytes, so the helpers
// convert between the two. TextEditState makes the edits and reports whether the text changed;
// TextBox and ComboBox turn that answer into Notify calls, followed by Raise for the event
// handlers. The User methods stand for the operator and pass through the input checks, while the
// setters are for code and skip them. Combo and list boxes both keep the chosen item as an index,
// which must be moved whenever items are inserted or removed.
bool IsLead(unsigned char b) { return (b & 0xC0) != 0x80; }

// Byte offset of character index i (clamped to the end).
size_t ByteOffset(const std::string& s, int i) {
    size_t pos = 0;
    int n = 0;
    // Only lead bytes are counted, so the result falls on the start of a character and never
    // inside one. For "aéb", four bytes long, i = 2 skips both bytes of "é" and gives 3. A
    // negative i matches no count and also gives the end of the string.
    while (pos < s.size()) {
        if (IsLead(static_cast<unsigned char>(s[pos]))) {
            if (n == i) return pos;
            ++n;
        }
        ++pos;
    }
    return s.size();
}

int CharCount(const std::string& s) {
    int n = 0;
    for (unsigned char b : s) {
        if (IsLead(b)) ++n;
    }
    return n;
}

std::string Encode(int cp) {
    std::string out;
    qvx::AppendUtf8(out, static_cast<char32_t>(cp));
    return out;
}

// Decodes UTF-8 into code points; a malformed byte stands for itself (as Windows-1252 text
// typed into a box would).
std::vector<int> Decode(const std::string& s) {
    std::vector<int> out;
    size_t i = 0;
    while (i < s.size()) {
        // NextUtf8 moves i on, so the start of the character is kept here for the fallback that
        // reads the byte itself.
        const size_t at = i;
        const auto cp = qvx::NextUtf8(s, i);
        out.push_back(cp ? static_cast<int>(*cp) : static_cast<unsigned char>(s[at]));
    }
    return out;
}

// Where a sorted list takes a new item: after the items that sort before it or equal it.
template <class Items>
int SortedPosition(const Items& items, const std::string& text) {
    // Stops at the first item that sorts after the text, which is the right place only while the
    // list is already in order. With "a", "B", "c" the text "b" gets position 2, behind its equal
    // "B".
    int pos = 0;
    for (const auto& it : items) {
        if (qvx::CompareIgnoringCase(it.text, text) > 0) break;
        ++pos;
    }
    return pos;
}

}  // namespace

// --- TextEditState ---------------------------------------------------------------------------

int TextEditState::Length() const { return CharCount(text); }

// Both ends go through ByteOffset, which stops at the end of the text, so a selection left too
// long by a shortened text yields just what remains.
std::string TextEditState::SelText() const {
    const size_t a = ByteOffset(text, sel_start);
    const size_t b = ByteOffset(text, sel_start + sel_length);
    return text.substr(a, b - a);
}

// The start is clamped first because the room for the length depends on it. In "hello", Select(3,
// 9) becomes start 3 and length 2; a negative length becomes 0.
void TextEditState::Select(int start, int length) {
    const int len = Length();
    sel_start = std::clamp(start, 0, len);
    sel_length = std::clamp(length, 0, len - sel_start);
}

// The one place where an edit changes the text; typing, Backspace and Delete end up here. It
// returns true only when the text differs afterwards, and callers raise the change event on that
// answer. A max_length of 0 means no limit.
bool TextEditState::ReplaceSelection(const std::string& with, int max_length) {
    // Clamps the selection again, since the text can be assigned directly without touching it, as
    // ComboBox::SetList does.
    Select(sel_start, sel_length);
    const int remaining = Length() - sel_length;
    std::string insert = with;
    if (max_length > 0) {
        // The selected characters are about to go, so they count as free room. With "abcd", "bc"
        // selected and a limit of 5, two characters remain and there is room for 3: inserting
        // "wxyz" is cut to "wxy" and gives "awxyd".
        const int room = std::max(0, max_length - remaining);
        const int want = CharCount(with);
        if (want > room) {
            // Cut at a character boundary. When nothing is left to insert, the return comes before
            // the replacement, so the selected text is not lost.
            insert = with.substr(0, ByteOffset(with, room));
            if (insert.empty()) return false;   // the box is full: the key is refused
        }
    }
    const size_t a = ByteOffset(text, sel_start);
    const size_t b = ByteOffset(text, sel_start + sel_length);
    // Kept for the comparison at the end: putting "b" over a selected "b" moves the caret but does
    // not count as a change.
    const std::string before = text;
    text.replace(a, b - a, insert);
    sel_start += CharCount(insert);
    sel_length = 0;
    return text != before;
}

// Without a selection, first selects what lies before the caret and then deletes it as a
// selection. Returns false at the start of the text.
bool TextEditState::Backspace() {
    Select(sel_start, sel_length);
    if (sel_length == 0) {
        if (sel_start == 0) return false;
        // CR LF goes as one.
        const size_t at = ByteOffset(text, sel_start);
        // Both line-end characters are single bytes, so the 2 serves as a byte and as a character
        // count. In "a\r\nb" with the caret at 3, the selection becomes start 1, length 2, and
        // "ab" remains.
        const int back = (at >= 2 && text.compare(at - 2, 2, "\r\n") == 0) ? 2 : 1;
        sel_start -= back;
        sel_length = back;
    }
    return ReplaceSelection("", 0);
}

// The mirror of Backspace: selects the character after the caret, or a whole CR LF, and deletes it
// while the caret stays in place.
bool TextEditState::DeleteForward() {
    Select(sel_start, sel_length);
    if (sel_length == 0) {
        if (sel_start >= Length()) return false;
        const size_t at = ByteOffset(text, sel_start);
        sel_length = (text.compare(at, 2, "\r\n") == 0) ? 2 : 1;
    }
    return ReplaceSelection("", 0);
}

// --- TextBox ---------------------------------------------------------------------------------

TextBox::TextBox(Form& form, std::string name, std::string text)
    : Control(form, ControlKind::TextBox, std::move(name)) {
    // Assigned directly rather than through SetText, so the starting text raises no OnChange.
    edit_.text = std::move(text);
    SetBackColorDefault();
}
TextBox::TextBox(Control& container, std::string name, std::string text)
    : Control(container, ControlKind::TextBox, std::move(name)) {
    edit_.text = std::move(text);
    SetBackColorDefault();
}

void TextBox::SetBackColorDefault() { SetBackColor(kWindowBack); }

// Setting the text from code ignores the lock and the length limit. An equal text returns early,
// keeping the caret and raising nothing, so a handler that writes the same text back does not set
// off another OnChange.
void TextBox::SetText(const std::string& text) {
    EventScope scope(desktop());
    if (edit_.text == text) return;
    edit_.text = text;
    edit_.sel_start = 0;
    edit_.sel_length = 0;
    Notify(Prop::Text);
    Notify(Prop::TextSelection);
    Raise(OnChange);
}
// Limits later typing only; a longer text already in the box is not cut. Negative values are
// ignored.
void TextBox::SetMaxLength(int n) {
    if (n < 0 || max_length_ == n) return;
    max_length_ = n;
    Notify(Prop::Style);
}
void TextBox::SetMultiLine(bool on) { Assign(multi_line_, on, Prop::Style); }
void TextBox::SetScrollBars(int bars) {
    if (bars < 0 || bars > 3 || scroll_bars_ == bars) return;
    scroll_bars_ = bars;
    Notify(Prop::Style);
}
void TextBox::SetLocked(bool on) { Assign(locked_, on, Prop::Style); }
void TextBox::SetPasswordChar(const std::string& c) {
    // Keeps the first character with all its bytes, so "**" becomes "*" and a multi-byte character
    // stays whole. An empty string clears it.
    const std::string one = c.empty() ? std::string() : c.substr(0, ByteOffset(c, 1));
    if (password_char_ == one) return;
    password_char_ = one;
    Notify(Prop::Style);
}
void TextBox::SetAlignment(platform::Alignment a) { Assign(alignment_, a, Prop::Style); }
void TextBox::SetBorderStyle(int style) { Assign(border_style_, style, Prop::Style); }
// Also drops the selection, so code that wants a range must set the start first and the length
// second.
void TextBox::SetSelStart(int start) {
    edit_.Select(start, 0);
    Notify(Prop::TextSelection);
}
void TextBox::SetSelLength(int length) {
    edit_.Select(edit_.sel_start, length);
    Notify(Prop::TextSelection);
}
// The limit of 0 lets code insert beyond the maximum length, and the lock is not consulted.
void TextBox::SetSelText(const std::string& text) { ApplyEdit(edit_.ReplaceSelection(text, 0)); }

// Takes the result of an edit that has already been made. The selection is reported even when the
// text is the same, because the caret may have moved.
void TextBox::ApplyEdit(bool changed) {
    EventScope scope(desktop());
    if (changed) Notify(Prop::Text);
    Notify(Prop::TextSelection);
    if (changed) Raise(OnChange);
}

void TextBox::UserTyped(const std::string& text) {
    EventScope scope(desktop());
    // Each character is a key press of its own, with its own checks and its own OnChange. In a
    // multi-line box a typed CR LF gives one line break: the CR inserts it and the LF is dropped
    // as a control code.
    for (int cp : Decode(text)) UserKeyPress(cp);
}

void TextBox::UserKeyPress(int key_ascii) {
    EventScope scope(desktop());
    if (!PreKeyPress(key_ascii)) return;
    // Tested after PreKeyPress, so a locked box still runs that step for the key and only the edit
    // is held back.
    if (locked_) return;
    if (key_ascii == 8) {
        ApplyEdit(edit_.Backspace());
        return;
    }
    if (key_ascii == 13) {
        if (multi_line_) ApplyEdit(edit_.ReplaceSelection("\r\n", max_length_));
        return;
    }
    // Drops the remaining control codes, DEL and values above the last Unicode code point, which
    // have no character to insert.
    if (key_ascii < 32 || key_ascii == 127 || key_ascii > 0x10FFFF) return;
    ApplyEdit(edit_.ReplaceSelection(Encode(key_ascii), max_length_));
}

// Returns true when the key is still unhandled. Delete without modifiers counts as handled even in
// a locked box or at the end of the text.
bool TextBox::UserKeyDown(int key_code, int shift) {
    EventScope scope(desktop());
    if (!Control::UserKeyDown(key_code, shift)) return false;
    if (key_code == kKeyDelete && shift == 0) {
        if (!locked_) ApplyEdit(edit_.DeleteForward());
        return false;
    }
    return true;
}

void TextBox::UserSetText(const std::string& text) {
    if (!AcceptsUserInput() || locked_) return;
    // Must be worked out before the assignment below, which would make the two texts equal.
    const bool changed = text != edit_.text;
    edit_.text = text;
    edit_.Select(edit_.Length(), 0);
    ApplyEdit(changed);
}

void TextBox::UserSelect(int start, int length) {
    // The old range is compared with the clamped one, so a request beyond the end that leads to
    // the same selection sends no notice.
    const int s = edit_.sel_start, l = edit_.sel_length;
    edit_.Select(start, length);
    if (s != edit_.sel_start || l != edit_.sel_length) Notify(Prop::TextSelection);
}

void TextBox::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    // The cast is unchecked: the caller must pass another TextBox. The text and the settings are
    // taken over, the selection is not, and no OnChange is raised here.
    const auto& o = static_cast<const TextBox&>(other);
    edit_.text = o.edit_.text;
    max_length_ = o.max_length_;
    multi_line_ = o.multi_line_;
    scroll_bars_ = o.scroll_bars_;
    locked_ = o.locked_;
    password_char_ = o.password_char_;
    alignment_ = o.alignment_;
    border_style_ = o.border_style_;
}

// --- ComboBox --------------------------------------------------------------------------------

ComboBox::ComboBox(Form& form, std::string name, ComboStyle style)
    : ComboBox(form, ControlKind::ComboBox, std::move(name), style) {}
ComboBox::ComboBox(Control& container, std::string name, ComboStyle style)
    : ComboBox(container, ControlKind::ComboBox, std::move(name), style) {}
// The constructors that take a kind do the shared set-up, so that ImageCombo can build on them
// under its own kind.
ComboBox::ComboBox(Form& form, ControlKind kind, std::string name, ComboStyle style)
    : Control(form, kind, std::move(name)), style_(style) {
    SetBackColor(kWindowBack);
    Move(0, 0, 1215, 315);
}
ComboBox::ComboBox(Control& container, ControlKind kind, std::string name, ComboStyle style)
    : Control(container, kind, std::move(name)), style_(style) {
    SetBackColor(kWindowBack);
    Move(0, 0, 1215, 315);
}

void ComboBox::SetStyle(ComboStyle style) { Assign(style_, style, Prop::Style); }
// Affects later AddItem calls only; items already in the list are not put in order.
void ComboBox::SetSorted(bool on) { sorted_ = on; }

// An index of -1 lets the list choose the place: the sorted position or the end. An explicit index
// is obeyed even in a sorted list. Returns the position taken, or -1 when the index is out of
// range.
int ComboBox::AddItem(const std::string& text, int index) {
    const int count = ListCount();
    if (index < -1 || index > count) return -1;
    int pos = index;
    if (pos == -1) pos = sorted_ ? SortedPosition(items_, text) : count;
    items_.insert(items_.begin() + pos, ListItem{text, 0, {}, 0, false});
    // Keeps the same item chosen: with item 2 chosen, an insertion at 1 makes it 3. No choice (-1)
    // stays as it is, since pos is at least 0.
    if (list_index_ >= pos) ++list_index_;
    new_index_ = pos;
    Notify(Prop::Items, pos);
    return pos;
}

int ComboBox::AddItem(const std::string& text, const std::string& key, int picture) {
    // Keys are unique unless empty; any number of items may go without one.
    if (!key.empty() && FindKey(key) >= 0) return -1;
    const int pos = AddItem(text, -1);
    if (pos < 0) return pos;
    items_[static_cast<size_t>(pos)].key = key;
    items_[static_cast<size_t>(pos)].picture = picture;
    // A second notice, because the first one went out before the key and the picture were filled
    // in.
    Notify(Prop::Items, pos);
    return pos;
}

void ComboBox::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) return;
    items_.erase(items_.begin() + index);
    // The index still counts the list as it was before the erase. Removing the chosen item leaves
    // nothing chosen and empties a drop-down list's text, while an editable box keeps what it
    // shows. Removing an earlier item moves the index down by one.
    if (index == list_index_) {
        list_index_ = -1;
        if (!Editable()) edit_ = TextEditState{};
        Notify(Prop::ListIndex);
        Notify(Prop::Text);
    } else if (index < list_index_) {
        --list_index_;
    }
    Notify(Prop::Items);
}

// Empties the shown text as well, also in an editable box, without raising OnChange or OnClick.
void ComboBox::Clear() {
    items_.clear();
    list_index_ = -1;
    new_index_ = -1;
    edit_ = TextEditState{};
    Notify(Prop::Items);
    Notify(Prop::ListIndex);
    Notify(Prop::Text);
}

std::string ComboBox::List(int index) const {
    if (index < 0 || index >= ListCount()) return {};
    return items_[static_cast<size_t>(index)].text;
}
void ComboBox::SetList(int index, const std::string& text) {
    if (index < 0 || index >= ListCount()) return;
    items_[static_cast<size_t>(index)].text = text;
    Notify(Prop::Items, index);
    // The chosen item's text is also the text shown, so the two are changed together.
    if (index == list_index_) {
        edit_.text = text;
        Notify(Prop::Text);
    }
}
int ComboBox::ItemData(int index) const {
    if (index < 0 || index >= ListCount()) return 0;
    return items_[static_cast<size_t>(index)].data;
}
void ComboBox::SetItemData(int index, int data) {
    if (index < 0 || index >= ListCount()) return;
    items_[static_cast<size_t>(index)].data = data;
}
std::string ComboBox::ItemKey(int index) const {
    if (index < 0 || index >= ListCount()) return {};
    return items_[static_cast<size_t>(index)].key;
}
int ComboBox::ItemPicture(int index) const {
    if (index < 0 || index >= ListCount()) return 0;
    return items_[static_cast<size_t>(index)].picture;
}
// Compares exactly, case included, and returns the first match. An empty key finds the first item
// that has none.
int ComboBox::FindKey(const std::string& key) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

// Makes an item current for both code and operator. The index must already be checked, with -1 for
// none. The shown text follows the item and is selected whole; with raise set, OnClick comes even
// if the index did not change.
void ComboBox::Select(int index, bool raise) {
    EventScope scope(desktop());
    const bool changed = index != list_index_;
    list_index_ = index;
    const std::string text = index >= 0 ? items_[static_cast<size_t>(index)].text : std::string();
    if (edit_.text != text) {
        edit_.text = text;
        Notify(Prop::Text);
    }
    edit_.Select(0, edit_.Length());
    if (changed) Notify(Prop::ListIndex);
    if (raise) Raise(OnClick);
}

void ComboBox::SetListIndex(int index) {
    if (index < -1 || index >= ListCount() || index == list_index_) return;
    Select(index, click_from_code_);
}

// A drop-down list can only show its items, so the text picks the first one that matches in any
// case, and without a match nothing changes. An editable box takes any text and looks for an exact
// match to set the index.
void ComboBox::SetText(const std::string& text) {
    EventScope scope(desktop());
    if (!Editable()) {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (qvx::EqualsIgnoringCase(items_[i].text, text)) {
                SetListIndex(static_cast<int>(i));
                return;
            }
        }
        return;
    }
    int match = -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].text == text) {
            match = static_cast<int>(i);
            break;
        }
    }
    // Done before the test for an equal text, because the index can lag behind. If "abc" was typed
    // and added to the list afterwards, setting "abc" again chooses that item without an OnChange.
    if (match != list_index_) {
        list_index_ = match;
        Notify(Prop::ListIndex);
    }
    if (edit_.text == text) return;
    edit_.text = text;
    edit_.Select(0, 0);
    Notify(Prop::Text);
    Raise(OnChange);
}

void ComboBox::SetMaxLength(int n) {
    if (n < 0) return;
    max_length_ = n;
}
void ComboBox::SetSelStart(int start) {
    edit_.Select(start, 0);
    Notify(Prop::TextSelection);
}
void ComboBox::SetSelLength(int length) {
    edit_.Select(edit_.sel_start, length);
    Notify(Prop::TextSelection);
}

void ComboBox::UserSelect(int index) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || index < 0 || index >= ListCount()) return;
    // Select is told not to raise and the click is raised here, so it comes exactly once, also for
    // the item already chosen and where click_from_code_ is off.
    Select(index, false);
    Raise(OnClick);
}

void ComboBox::UserDropDown() {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    Raise(OnDropDown);
}

void ComboBox::UserTyped(const std::string& text) {
    EventScope scope(desktop());
    for (int cp : Decode(text)) UserKeyPress(cp);
}

void ComboBox::UserKeyPress(int key_ascii) {
    EventScope scope(desktop());
    if (!PreKeyPress(key_ascii)) return;
    if (!Editable()) {
        // A drop-down list jumps to the next item starting with the typed character.
        if (key_ascii < 32) return;
        const std::string ch = Encode(key_ascii);
        const int n = ListCount();
        for (int k = 1; k <= n; ++k) {
            // Starts behind the chosen item and wraps round, testing the chosen one last. With 4
            // items and item 2 chosen the order is 3, 0, 1, 2; with none chosen it begins at 0.
            // Repeated presses thus step through the matches, and an empty list never reaches the
            // division.
            const int i = (list_index_ + k + n) % n;
            if (qvx::StartsWithIgnoringCase(items_[static_cast<size_t>(i)].text, ch)) {
                UserSelect(i);
                return;
            }
        }
        return;
    }
    bool changed = false;
    if (key_ascii == 8) {
        changed = edit_.Backspace();
    } else if (key_ascii >= 32 && key_ascii != 127 && key_ascii <= 0x10FFFF) {
        changed = edit_.ReplaceSelection(Encode(key_ascii), max_length_);
    } else {
        return;
    }
    Notify(Prop::TextSelection);
    if (!changed) return;
    // Typed text no longer stands for a list item, so the choice is dropped even if the new text
    // happens to equal one.
    if (list_index_ != -1) {
        list_index_ = -1;
        Notify(Prop::ListIndex);
    }
    Notify(Prop::Text);
    Raise(OnChange);
}

bool ComboBox::UserKeyDown(int key_code, int shift) {
    EventScope scope(desktop());
    if (!Control::UserKeyDown(key_code, shift)) return false;
    if ((key_code == kKeyUp || key_code == kKeyDown) && shift == 0 && ListCount() > 0) {
        int i = list_index_ + (key_code == kKeyDown ? 1 : -1);
        // With nothing chosen, both Up and Down lead to item 0. At either end the index stays put
        // and no click is raised, yet the key counts as handled.
        i = std::clamp(i, 0, ListCount() - 1);
        if (i != list_index_) UserSelect(i);
        return false;
    }
    if (key_code == kKeyDelete && shift == 0 && Editable()) {
        if (edit_.DeleteForward()) {
            list_index_ = -1;
            Notify(Prop::Text);
            Notify(Prop::TextSelection);
            Raise(OnChange);
        }
        return false;
    }
    return true;
}

void ComboBox::UserSetText(const std::string& text) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || !Editable() || text == edit_.text) return;
    edit_.text = text;
    edit_.Select(edit_.Length(), 0);
    list_index_ = -1;
    Notify(Prop::Text);
    Raise(OnChange);
}

void ComboBox::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    // The other control must be a ComboBox. Only settings are taken over; the items, the choice
    // and the text are not.
    const auto& o = static_cast<const ComboBox&>(other);
    style_ = o.style_;
    sorted_ = o.sorted_;
    max_length_ = o.max_length_;
}

ImageCombo::ImageCombo(Form& form, std::string name, ComboStyle style)
    : ComboBox(form, ControlKind::ImageCombo, std::move(name), style) {
    // With this off, SetListIndex from code raises no OnClick; a choice by the operator still
    // does.
    click_from_code_ = false;
}
ImageCombo::ImageCombo(Control& container, std::string name, ComboStyle style)
    : ComboBox(container, ControlKind::ImageCombo, std::move(name), style) {
    click_from_code_ = false;
}

// --- ListBox ---------------------------------------------------------------------------------

ListBox::ListBox(Form& form, std::string name) : Control(form, ControlKind::ListBox, std::move(name)) {
    SetBackColor(kWindowBack);
    Move(0, 0, 1215, 1425);
}
ListBox::ListBox(Control& container, std::string name)
    : Control(container, ControlKind::ListBox, std::move(name)) {
    SetBackColor(kWindowBack);
    Move(0, 0, 1215, 1425);
}

// With 0 a click chooses one item, with 1 each click flips an item, and with 2 Ctrl flips and
// Shift selects a range; see UserClickItem.
void ListBox::SetMultiSelect(int mode) {
    if (mode < 0 || mode > 2 || multi_select_ == mode) return;
    multi_select_ = mode;
    Notify(Prop::Style);
}
void ListBox::SetSorted(bool on) { sorted_ = on; }
void ListBox::SetCheckBoxes(bool on) { Assign(check_boxes_, on, Prop::Style); }

int ListBox::AddItem(const std::string& text, int index) {
    const int count = ListCount();
    if (index < -1 || index > count) return -1;
    int pos = index;
    if (pos == -1) pos = sorted_ ? SortedPosition(items_, text) : count;
    items_.insert(items_.begin() + pos, ListItem{text, 0, {}, 0, false});
    // Moves the index along with its item, as in ComboBox::AddItem.
    if (list_index_ >= pos) ++list_index_;
    new_index_ = pos;
    Notify(Prop::Items, pos);
    return pos;
}

void ListBox::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) return;
    items_.erase(items_.begin() + index);
    if (index == list_index_) {
        list_index_ = -1;
        Notify(Prop::ListIndex);
    } else if (index < list_index_) {
        --list_index_;
    }
    // Keeps the first shown row inside the shortened list, or at 0 when the list is empty.
    if (top_index_ >= ListCount()) top_index_ = std::max(0, ListCount() - 1);
    Notify(Prop::Items);
}

void ListBox::Clear() {
    items_.clear();
    list_index_ = -1;
    new_index_ = -1;
    top_index_ = 0;
    anchor_ = -1;
    Notify(Prop::Items);
    Notify(Prop::ListIndex);
}

std::string ListBox::List(int index) const {
    if (index < 0 || index >= ListCount()) return {};
    return items_[static_cast<size_t>(index)].text;
}
void ListBox::SetList(int index, const std::string& text) {
    if (index < 0 || index >= ListCount()) return;
    items_[static_cast<size_t>(index)].text = text;
    Notify(Prop::Items, index);
}
int ListBox::ItemData(int index) const {
    if (index < 0 || index >= ListCount()) return 0;
    return items_[static_cast<size_t>(index)].data;
}
void ListBox::SetItemData(int index, int data) {
    if (index < 0 || index >= ListCount()) return;
    items_[static_cast<size_t>(index)].data = data;
}

void ListBox::SetListIndex(int index) {
    EventScope scope(desktop());
    if (index < -1 || index >= ListCount() || index == list_index_) return;
    list_index_ = index;
    // In a single-choice list the marks follow the index, and -1 clears them all. With multiple
    // selection or check boxes the index is only the current row, and the marks stay as they are.
    if (multi_select_ == 0 && !check_boxes_) {
        for (size_t i = 0; i < items_.size(); ++i) items_[i].selected = static_cast<int>(i) == index;
    }
    Notify(Prop::ListIndex);
    Raise(OnClick);
}

bool ListBox::Selected(int index) const {
    if (index < 0 || index >= ListCount()) return false;
    // A single-choice list answers from the index alone; the marks count only in the other modes.
    if (multi_select_ == 0 && !check_boxes_) return index == list_index_;
    return items_[static_cast<size_t>(index)].selected;
}

void ListBox::SetSelected(int index, bool on) {
    EventScope scope(desktop());
    if (index < 0 || index >= ListCount() || Selected(index) == on) return;
    if (multi_select_ == 0 && !check_boxes_) {
        // Switching off reaches this line only for the current item, because for the others
        // Selected is already false, so -1 never drops a different choice.
        SetListIndex(on ? index : -1);
        return;
    }
    items_[static_cast<size_t>(index)].selected = on;
    Notify(Prop::ItemSelected, index);
    if (check_boxes_) Raise(OnItemCheck, index);
    Raise(OnClick);
}

int ListBox::SelCount() const {
    int n = 0;
    // Asks Selected rather than the marks, so a single-choice list gives 0 or 1 and a list with
    // check boxes gives the number ticked.
    for (int i = 0; i < ListCount(); ++i) n += Selected(i) ? 1 : 0;
    return n;
}

void ListBox::SetTopIndex(int index) {
    // The max lets an empty list accept 0 as its top row.
    if (index < 0 || index >= std::max(1, ListCount()) || index == top_index_) return;
    top_index_ = index;
    Notify(Prop::Scroll);
}

void ListBox::UserClickItem(int index, int shift) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || index < 0 || index >= ListCount()) return;
    // With check boxes a click on the row only makes it current; the tick itself is flipped by
    // UserToggleCheck.
    if (multi_select_ == 0 || check_boxes_) {
        list_index_ = index;
        anchor_ = index;
        if (!check_boxes_) {
            for (size_t i = 0; i < items_.size(); ++i) items_[i].selected = static_cast<int>(i) == index;
        }
    } else if (multi_select_ == 1 || (shift & kCtrlMask)) {
        items_[static_cast<size_t>(index)].selected = !items_[static_cast<size_t>(index)].selected;
        list_index_ = index;
        anchor_ = index;
    } else if ((shift & kShiftMask) && anchor_ >= 0) {
        // The range replaces the earlier selection, and the anchor stays where it is so the next
        // Shift click measures from the same row. With the anchor at 5, a click on 2 selects 2 to
        // 5, and a further one on 7 selects 5 to 7.
        const int a = std::min(anchor_, index), b = std::max(anchor_, index);
        for (int i = 0; i < ListCount(); ++i) items_[static_cast<size_t>(i)].selected = i >= a && i <= b;
        list_index_ = index;
    } else {
        // A plain click, or a Shift click before any anchor exists, selects this row alone and
        // starts a new range from it.
        for (int i = 0; i < ListCount(); ++i) items_[static_cast<size_t>(i)].selected = i == index;
        list_index_ = index;
        anchor_ = index;
    }
    Notify(Prop::ListIndex);
    Notify(Prop::ItemSelected);
    Raise(OnClick);
}

// Unlike SetSelected, this also makes the row current. OnItemCheck comes before OnClick in both.
void ListBox::UserToggleCheck(int index) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || !check_boxes_ || index < 0 || index >= ListCount()) return;
    items_[static_cast<size_t>(index)].selected = !items_[static_cast<size_t>(index)].selected;
    list_index_ = index;
    Notify(Prop::ItemSelected, index);
    Notify(Prop::ListIndex);
    Raise(OnItemCheck, index);
    Raise(OnClick);
}

void ListBox::UserScrollTo(int top_index) {
    if (!AcceptsUserInput()) return;
    SetTopIndex(top_index);
}

void ListBox::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    // The other control must be a ListBox. Items, marks and scroll position are not taken over.
    const auto& o = static_cast<const ListBox&>(other);
    multi_select_ = o.multi_select_;
    sorted_ = o.sorted_;
    check_boxes_ = o.check_boxes_;
}

}  // namespace platform
