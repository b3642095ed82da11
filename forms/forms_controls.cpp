// The control kinds of the headless forms model.
#include <algorithm>
#include <cctype>

#include "forms/forms.h"
#include "text/text_order.h"
#include "text/utf8.h"

namespace platform {

namespace {

bool IsLead(unsigned char b) { return (b & 0xC0) != 0x80; }

// Byte offset of character index i (clamped to the end).
size_t ByteOffset(const std::string& s, int i) {
    size_t pos = 0;
    int n = 0;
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
        const size_t at = i;
        const auto cp = qvx::NextUtf8(s, i);
        out.push_back(cp ? static_cast<int>(*cp) : static_cast<unsigned char>(s[at]));
    }
    return out;
}

// Where a sorted list takes a new item: after the items that sort before it or equal it.
template <class Items>
int SortedPosition(const Items& items, const std::string& text) {
    int pos = 0;
    for (const auto& it : items) {
        if (qvx::CompareIgnoringCase(it.text, text) > 0) break;
        ++pos;
    }
    return pos;
}

// The years a date control shows.
bool InCalendarRange(const Date& d) { return d.Year() >= 1 && d.Year() <= 9999; }

}  // namespace

// --- TextEditState ---------------------------------------------------------------------------

int TextEditState::Length() const { return CharCount(text); }

std::string TextEditState::SelText() const {
    const size_t a = ByteOffset(text, sel_start);
    const size_t b = ByteOffset(text, sel_start + sel_length);
    return text.substr(a, b - a);
}

void TextEditState::Select(int start, int length) {
    const int len = Length();
    sel_start = std::clamp(start, 0, len);
    sel_length = std::clamp(length, 0, len - sel_start);
}

bool TextEditState::ReplaceSelection(const std::string& with, int max_length) {
    Select(sel_start, sel_length);
    const int remaining = Length() - sel_length;
    std::string insert = with;
    if (max_length > 0) {
        const int room = std::max(0, max_length - remaining);
        const int want = CharCount(with);
        if (want > room) {
            insert = with.substr(0, ByteOffset(with, room));
            if (insert.empty()) return false;   // the box is full: the key is refused
        }
    }
    const size_t a = ByteOffset(text, sel_start);
    const size_t b = ByteOffset(text, sel_start + sel_length);
    const std::string before = text;
    text.replace(a, b - a, insert);
    sel_start += CharCount(insert);
    sel_length = 0;
    return text != before;
}

bool TextEditState::Backspace() {
    Select(sel_start, sel_length);
    if (sel_length == 0) {
        if (sel_start == 0) return false;
        // CR LF goes as one.
        const size_t at = ByteOffset(text, sel_start);
        const int back = (at >= 2 && text.compare(at - 2, 2, "\r\n") == 0) ? 2 : 1;
        sel_start -= back;
        sel_length = back;
    }
    return ReplaceSelection("", 0);
}

bool TextEditState::DeleteForward() {
    Select(sel_start, sel_length);
    if (sel_length == 0) {
        if (sel_start >= Length()) return false;
        const size_t at = ByteOffset(text, sel_start);
        sel_length = (text.compare(at, 2, "\r\n") == 0) ? 2 : 1;
    }
    return ReplaceSelection("", 0);
}

// --- Label -----------------------------------------------------------------------------------

Label::Label(Form& form, std::string name, std::string caption)
    : Control(form, ControlKind::Label, std::move(name)), caption_(std::move(caption)) {}
Label::Label(Control& container, std::string name, std::string caption)
    : Control(container, ControlKind::Label, std::move(name)), caption_(std::move(caption)) {}

void Label::SetCaption(const std::string& caption) { Assign(caption_, caption, Prop::Caption); }
void Label::SetAlignment(platform::Alignment a) { Assign(alignment_, a, Prop::Style); }
void Label::SetWordWrap(bool on) { Assign(word_wrap_, on, Prop::Style); }
void Label::SetAutoSize(bool on) { Assign(auto_size_, on, Prop::Style); }
void Label::SetTransparent(bool on) { Assign(transparent_, on, Prop::Style); }
void Label::SetBorderStyle(int style) { Assign(border_style_, style, Prop::Style); }
void Label::SetFitFloor(double points) { Assign(fit_floor_, points, Prop::Style); }
void Label::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const Label&>(other);
    caption_ = o.caption_;
    alignment_ = o.alignment_;
    word_wrap_ = o.word_wrap_;
    auto_size_ = o.auto_size_;
    transparent_ = o.transparent_;
    border_style_ = o.border_style_;
    fit_floor_ = o.fit_floor_;
}

// --- CommandButton ---------------------------------------------------------------------------

CommandButton::CommandButton(Form& form, std::string name, std::string caption)
    : Control(form, ControlKind::CommandButton, std::move(name)), caption_(std::move(caption)) {}
CommandButton::CommandButton(Control& container, std::string name, std::string caption)
    : Control(container, ControlKind::CommandButton, std::move(name)),
      caption_(std::move(caption)) {}

void CommandButton::SetCaption(const std::string& caption) { Assign(caption_, caption, Prop::Caption); }
void CommandButton::SetPicture(int picture) { Assign(picture_, picture, Prop::Picture); }
void CommandButton::SetGraphical(bool on) { Assign(graphical_, on, Prop::Style); }
void CommandButton::SetDefault(bool on) {
    if (default_ == on) return;
    if (on) {
        // One default button per form.
        for (Control* c : form().Controls()) {
            if (c != this && c->Kind() == ControlKind::CommandButton) {
                static_cast<CommandButton*>(c)->SetDefault(false);
            }
        }
    }
    default_ = on;
    Notify(Prop::Style);
}
void CommandButton::SetCancel(bool on) {
    if (cancel_ == on) return;
    if (on) {
        for (Control* c : form().Controls()) {
            if (c != this && c->Kind() == ControlKind::CommandButton) {
                static_cast<CommandButton*>(c)->SetCancel(false);
            }
        }
    }
    cancel_ = on;
    Notify(Prop::Style);
}
void CommandButton::Press() { Raise(OnClick); }
void CommandButton::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const CommandButton&>(other);
    caption_ = o.caption_;
    picture_ = o.picture_;
    graphical_ = o.graphical_;
}

// --- Image -----------------------------------------------------------------------------------

Image::Image(Form& form, std::string name, int picture)
    : Control(form, ControlKind::Image, std::move(name)), picture_(picture) {}
Image::Image(Control& container, std::string name, int picture)
    : Control(container, ControlKind::Image, std::move(name)), picture_(picture) {}

void Image::SetPicture(int picture) { Assign(picture_, picture, Prop::Picture); }
void Image::SetStretch(bool on) { Assign(stretch_, on, Prop::Style); }
void Image::SetBorderStyle(int style) { Assign(border_style_, style, Prop::Style); }
void Image::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const Image&>(other);
    picture_ = o.picture_;
    stretch_ = o.stretch_;
    border_style_ = o.border_style_;
}

// --- PictureBox ------------------------------------------------------------------------------

PictureBox::PictureBox(Form& form, std::string name)
    : Control(form, ControlKind::PictureBox, std::move(name)) {}
PictureBox::PictureBox(Control& container, std::string name)
    : Control(container, ControlKind::PictureBox, std::move(name)) {}

void PictureBox::SetPicture(int picture) { Assign(picture_, picture, Prop::Picture); }
void PictureBox::SetBorderStyle(int style) { Assign(border_style_, style, Prop::Style); }
void PictureBox::SetAlign(platform::Align a) { Assign(align_, a, Prop::Style); }
int PictureBox::ScaleWidth() const {
    return std::max(0, Width() - (border_style_ ? PixelsToTwips(4) : 0));
}
int PictureBox::ScaleHeight() const {
    return std::max(0, Height() - (border_style_ ? PixelsToTwips(4) : 0));
}
void PictureBox::Cls() {
    current_x_ = 0;
    current_y_ = 0;
    Settle();
    if (drawing_.empty()) return;
    // The clear is told at once, so that a drawing that ends up shorter than the last is looked
    // at; what is drawn again as it was is told nothing more.
    retrace_ = 0;
    Notify(Prop::Drawing);
}
void PictureBox::Settle() const {
    if (retrace_ == kNotRetracing) return;
    if (retrace_ < drawing_.size()) {
        drawing_.erase(drawing_.begin() + static_cast<std::ptrdiff_t>(retrace_), drawing_.end());
        ++revision_;
    }
    retrace_ = kNotRetracing;
}
void PictureBox::AddOp(DrawOp op) {
    if (retrace_ != kNotRetracing) {
        if (retrace_ < drawing_.size() && drawing_[retrace_] == op) {
            ++retrace_;
            return;
        }
        Settle();
    }
    // A picture box that is redrawn many times a second keeps only a bounded history.
    if (drawing_.size() >= 4096) drawing_.erase(drawing_.begin(), drawing_.begin() + 1024);
    drawing_.push_back(std::move(op));
    ++revision_;
    Notify(Prop::Drawing);
}
void PictureBox::PrintText(const std::string& text) {
    PrintAt(current_x_, current_y_, text);
}
void PictureBox::PrintAt(int x, int y, const std::string& text) {
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.x1 = x;
    op.y1 = y;
    op.color = ForeColor();
    op.text = text;
    op.font = Font();
    AddOp(std::move(op));
    current_x_ = 0;
    current_y_ = y + static_cast<int>(Font().size * 20 * 1.2);
}
void PictureBox::DrawLine(int x1, int y1, int x2, int y2, Color color, int width) {
    AddOp(DrawOp{DrawOp::Kind::Line, x1, y1, x2, y2, color, std::max(1, width), {}, {}});
    current_x_ = x2;
    current_y_ = y2;
}
void PictureBox::DrawBox(int x1, int y1, int x2, int y2, Color color, bool filled) {
    AddOp(DrawOp{filled ? DrawOp::Kind::FilledBox : DrawOp::Kind::Box, x1, y1, x2, y2, color, 1,
                 {}, {}});
}
void PictureBox::DrawEllipse(int x1, int y1, int x2, int y2, Color color, bool filled) {
    AddOp(DrawOp{filled ? DrawOp::Kind::FilledEllipse : DrawOp::Kind::Ellipse, x1, y1, x2, y2,
                 color, 1, {}, {}});
}
void PictureBox::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const PictureBox&>(other);
    picture_ = o.picture_;
    border_style_ = o.border_style_;
    align_ = o.align_;
}

// --- TextBox ---------------------------------------------------------------------------------

TextBox::TextBox(Form& form, std::string name, std::string text)
    : Control(form, ControlKind::TextBox, std::move(name)) {
    edit_.text = std::move(text);
    SetBackColorDefault();
}
TextBox::TextBox(Control& container, std::string name, std::string text)
    : Control(container, ControlKind::TextBox, std::move(name)) {
    edit_.text = std::move(text);
    SetBackColorDefault();
}

void TextBox::SetBackColorDefault() { SetBackColor(kWindowBack); }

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
    const std::string one = c.empty() ? std::string() : c.substr(0, ByteOffset(c, 1));
    if (password_char_ == one) return;
    password_char_ = one;
    Notify(Prop::Style);
}
void TextBox::SetAlignment(platform::Alignment a) { Assign(alignment_, a, Prop::Style); }
void TextBox::SetBorderStyle(int style) { Assign(border_style_, style, Prop::Style); }
void TextBox::SetSelStart(int start) {
    edit_.Select(start, 0);
    Notify(Prop::TextSelection);
}
void TextBox::SetSelLength(int length) {
    edit_.Select(edit_.sel_start, length);
    Notify(Prop::TextSelection);
}
void TextBox::SetSelText(const std::string& text) { ApplyEdit(edit_.ReplaceSelection(text, 0)); }

void TextBox::ApplyEdit(bool changed) {
    EventScope scope(desktop());
    if (changed) Notify(Prop::Text);
    Notify(Prop::TextSelection);
    if (changed) Raise(OnChange);
}

void TextBox::UserTyped(const std::string& text) {
    EventScope scope(desktop());
    for (int cp : Decode(text)) UserKeyPress(cp);
}

void TextBox::UserKeyPress(int key_ascii) {
    EventScope scope(desktop());
    if (!PreKeyPress(key_ascii)) return;
    if (locked_) return;
    if (key_ascii == 8) {
        ApplyEdit(edit_.Backspace());
        return;
    }
    if (key_ascii == 13) {
        if (multi_line_) ApplyEdit(edit_.ReplaceSelection("\r\n", max_length_));
        return;
    }
    if (key_ascii < 32 || key_ascii == 127 || key_ascii > 0x10FFFF) return;
    ApplyEdit(edit_.ReplaceSelection(Encode(key_ascii), max_length_));
}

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
    const bool changed = text != edit_.text;
    edit_.text = text;
    edit_.Select(edit_.Length(), 0);
    ApplyEdit(changed);
}

void TextBox::UserSelect(int start, int length) {
    const int s = edit_.sel_start, l = edit_.sel_length;
    edit_.Select(start, length);
    if (s != edit_.sel_start || l != edit_.sel_length) Notify(Prop::TextSelection);
}

void TextBox::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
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
void ComboBox::SetSorted(bool on) { sorted_ = on; }

int ComboBox::AddItem(const std::string& text, int index) {
    const int count = ListCount();
    if (index < -1 || index > count) return -1;
    int pos = index;
    if (pos == -1) pos = sorted_ ? SortedPosition(items_, text) : count;
    items_.insert(items_.begin() + pos, ListItem{text, 0, {}, 0, false});
    if (list_index_ >= pos) ++list_index_;
    new_index_ = pos;
    Notify(Prop::Items, pos);
    return pos;
}

int ComboBox::AddItem(const std::string& text, const std::string& key, int picture) {
    if (!key.empty() && FindKey(key) >= 0) return -1;
    const int pos = AddItem(text, -1);
    if (pos < 0) return pos;
    items_[static_cast<size_t>(pos)].key = key;
    items_[static_cast<size_t>(pos)].picture = picture;
    Notify(Prop::Items, pos);
    return pos;
}

void ComboBox::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) return;
    items_.erase(items_.begin() + index);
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
int ComboBox::FindKey(const std::string& key) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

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
    const auto& o = static_cast<const ComboBox&>(other);
    style_ = o.style_;
    sorted_ = o.sorted_;
    max_length_ = o.max_length_;
}

ImageCombo::ImageCombo(Form& form, std::string name, ComboStyle style)
    : ComboBox(form, ControlKind::ImageCombo, std::move(name), style) {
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
    if (multi_select_ == 0 && !check_boxes_) {
        for (size_t i = 0; i < items_.size(); ++i) items_[i].selected = static_cast<int>(i) == index;
    }
    Notify(Prop::ListIndex);
    Raise(OnClick);
}

bool ListBox::Selected(int index) const {
    if (index < 0 || index >= ListCount()) return false;
    if (multi_select_ == 0 && !check_boxes_) return index == list_index_;
    return items_[static_cast<size_t>(index)].selected;
}

void ListBox::SetSelected(int index, bool on) {
    EventScope scope(desktop());
    if (index < 0 || index >= ListCount() || Selected(index) == on) return;
    if (multi_select_ == 0 && !check_boxes_) {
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
    for (int i = 0; i < ListCount(); ++i) n += Selected(i) ? 1 : 0;
    return n;
}

void ListBox::SetTopIndex(int index) {
    if (index < 0 || index >= std::max(1, ListCount()) || index == top_index_) return;
    top_index_ = index;
    Notify(Prop::Scroll);
}

void ListBox::UserClickItem(int index, int shift) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || index < 0 || index >= ListCount()) return;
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
        const int a = std::min(anchor_, index), b = std::max(anchor_, index);
        for (int i = 0; i < ListCount(); ++i) items_[static_cast<size_t>(i)].selected = i >= a && i <= b;
        list_index_ = index;
    } else {
        for (int i = 0; i < ListCount(); ++i) items_[static_cast<size_t>(i)].selected = i == index;
        list_index_ = index;
        anchor_ = index;
    }
    Notify(Prop::ListIndex);
    Notify(Prop::ItemSelected);
    Raise(OnClick);
}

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
    const auto& o = static_cast<const ListBox&>(other);
    multi_select_ = o.multi_select_;
    sorted_ = o.sorted_;
    check_boxes_ = o.check_boxes_;
}

// --- CheckBox --------------------------------------------------------------------------------

CheckBox::CheckBox(Form& form, std::string name, std::string caption)
    : Control(form, ControlKind::CheckBox, std::move(name)), caption_(std::move(caption)) {}
CheckBox::CheckBox(Control& container, std::string name, std::string caption)
    : Control(container, ControlKind::CheckBox, std::move(name)), caption_(std::move(caption)) {}

void CheckBox::SetCaption(const std::string& caption) { Assign(caption_, caption, Prop::Caption); }
void CheckBox::SetValue(int value) {
    EventScope scope(desktop());
    if (value < 0 || value > 2 || value == value_) return;
    value_ = value;
    Notify(Prop::Value);
    Raise(OnClick);
}
void CheckBox::SetGraphical(bool on) { Assign(graphical_, on, Prop::Style); }
void CheckBox::SetPicture(int picture) { Assign(picture_, picture, Prop::Picture); }
void CheckBox::SetAlignment(platform::Alignment a) { Assign(alignment_, a, Prop::Style); }
void CheckBox::Click() {
    if (!AcceptsUserInput()) return;
    SetValue(value_ == 1 ? 0 : 1);
}
void CheckBox::UserKeyPress(int key_ascii) {
    EventScope scope(desktop());
    if (PreKeyPress(key_ascii) && key_ascii == ' ') Click();
}
void CheckBox::UserMouseClickRelease(int button, int shift, int x, int y) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    value_ = value_ == 1 ? 0 : 1;
    Notify(Prop::Value);
    Raise(OnMouseUp, button, shift, x, y);
    Raise(OnClick);
}
void CheckBox::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const CheckBox&>(other);
    caption_ = o.caption_;
    value_ = o.value_;
    graphical_ = o.graphical_;
    picture_ = o.picture_;
    alignment_ = o.alignment_;
}

// --- OptionButton ----------------------------------------------------------------------------

OptionButton::OptionButton(Form& form, std::string name, std::string caption)
    : Control(form, ControlKind::OptionButton, std::move(name)), caption_(std::move(caption)) {}
OptionButton::OptionButton(Control& container, std::string name, std::string caption)
    : Control(container, ControlKind::OptionButton, std::move(name)),
      caption_(std::move(caption)) {}

void OptionButton::SetCaption(const std::string& caption) { Assign(caption_, caption, Prop::Caption); }
void OptionButton::ClearGroup() {
    for (Control* c : form().Controls()) {
        if (c == this || c->Kind() != ControlKind::OptionButton || c->Container() != Container()) {
            continue;
        }
        auto* o = static_cast<OptionButton*>(c);
        if (o->value_) {
            o->value_ = false;
            o->Notify(Prop::Value);
        }
    }
}
void OptionButton::SetValue(bool on) {
    EventScope scope(desktop());
    if (on == value_) return;
    if (on) ClearGroup();
    value_ = on;
    Notify(Prop::Value);
    if (on) Raise(OnClick);
}
void OptionButton::SetGraphical(bool on) { Assign(graphical_, on, Prop::Style); }
void OptionButton::SetPicture(int picture) { Assign(picture_, picture, Prop::Picture); }
void OptionButton::Click() {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    if (value_) {
        Raise(OnClick);
    } else {
        SetValue(true);
    }
}
void OptionButton::UserKeyPress(int key_ascii) {
    EventScope scope(desktop());
    if (PreKeyPress(key_ascii) && key_ascii == ' ') Click();
}
void OptionButton::UserMouseClickRelease(int button, int shift, int x, int y) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    if (!value_) {
        ClearGroup();
        value_ = true;
        Notify(Prop::Value);
    }
    Raise(OnMouseUp, button, shift, x, y);
    Raise(OnClick);
}
void OptionButton::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const OptionButton&>(other);
    caption_ = o.caption_;
    graphical_ = o.graphical_;
    picture_ = o.picture_;
}

// --- Frame -----------------------------------------------------------------------------------

Frame::Frame(Form& form, std::string name, std::string caption)
    : Control(form, ControlKind::Frame, std::move(name)), caption_(std::move(caption)) {}
Frame::Frame(Control& container, std::string name, std::string caption)
    : Control(container, ControlKind::Frame, std::move(name)), caption_(std::move(caption)) {}

void Frame::SetCaption(const std::string& caption) { Assign(caption_, caption, Prop::Caption); }
void Frame::SetBorderStyle(int style) { Assign(border_style_, style, Prop::Style); }
void Frame::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const Frame&>(other);
    caption_ = o.caption_;
    border_style_ = o.border_style_;
}

// --- Shape -----------------------------------------------------------------------------------

Shape::Shape(Form& form, std::string name, ShapeKind kind)
    : Control(form, ControlKind::Shape, std::move(name)), shape_(kind) {
    SetBackColor(kWhite);
}
Shape::Shape(Control& container, std::string name, ShapeKind kind)
    : Control(container, ControlKind::Shape, std::move(name)), shape_(kind) {
    SetBackColor(kWhite);
}

void Shape::SetShape(ShapeKind kind) { Assign(shape_, kind, Prop::Style); }
void Shape::SetFillColor(Color c) { Assign(fill_color_, c, Prop::Style); }
void Shape::SetFilled(bool on) { Assign(filled_, on, Prop::Style); }
void Shape::SetBorderColor(Color c) { Assign(border_color_, c, Prop::Style); }
void Shape::SetBorderWidth(int w) {
    if (w < 0 || border_width_ == w) return;
    border_width_ = w;
    Notify(Prop::Style);
}
void Shape::SetOpaque(bool on) { Assign(opaque_, on, Prop::Style); }
void Shape::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const Shape&>(other);
    shape_ = o.shape_;
    fill_color_ = o.fill_color_;
    filled_ = o.filled_;
    border_color_ = o.border_color_;
    border_width_ = o.border_width_;
    opaque_ = o.opaque_;
}

// --- Line ------------------------------------------------------------------------------------

Line::Line(Form& form, std::string name) : Control(form, ControlKind::Line, std::move(name)) {
    Control::Move(0, 0, 0, 0);
}
Line::Line(Control& container, std::string name)
    : Control(container, ControlKind::Line, std::move(name)) {
    Control::Move(0, 0, 0, 0);
}

void Line::SetPoints(int x1, int y1, int x2, int y2) {
    if (x1 == x1_ && y1 == y1_ && x2 == x2_ && y2 == y2_) return;
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    Control::Move(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
    Notify(Prop::Geometry);
}
void Line::Move(int left, int top, int width, int height) {
    SetPoints(left, top, left + width, top + height);
}
void Line::SetBorderColor(Color c) { Assign(border_color_, c, Prop::Style); }
void Line::SetBorderWidth(int w) {
    if (w < 1 || border_width_ == w) return;
    border_width_ = w;
    Notify(Prop::Style);
}
void Line::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const Line&>(other);
    x1_ = o.x1_;
    y1_ = o.y1_;
    x2_ = o.x2_;
    y2_ = o.y2_;
    border_color_ = o.border_color_;
    border_width_ = o.border_width_;
}

// --- Range controls --------------------------------------------------------------------------

RangeControl::RangeControl(Form& form, ControlKind kind, std::string name, int min, int max)
    : Control(form, kind, std::move(name)), min_(min), max_(max), value_(std::min(min, max)) {}
RangeControl::RangeControl(Control& container, ControlKind kind, std::string name, int min,
                           int max)
    : Control(container, kind, std::move(name)), min_(min), max_(max),
      value_(std::min(min, max)) {}

bool RangeControl::InRange(int v) const {
    return v >= std::min(min_, max_) && v <= std::max(min_, max_);
}
void RangeControl::SetMin(int v) { SetRange(v, max_); }
void RangeControl::SetMax(int v) { SetRange(min_, v); }
void RangeControl::SetRange(int min, int max) {
    if (min == min_ && max == max_) return;
    min_ = min;
    max_ = max;
    Notify(Prop::Range);
    if (!InRange(value_)) {
        value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
        Notify(Prop::Value);
    }
}
void RangeControl::SetValue(int v) {
    EventScope scope(desktop());
    if (!InRange(v) || v == value_) return;
    value_ = v;
    Notify(Prop::Value);
    if (raises_change_) Raise(OnChange);
}
void RangeControl::SetOrientation(int o) {
    if (o < 0 || o > 1 || o == orientation_) return;
    orientation_ = o;
    Notify(Prop::Style);
}
void RangeControl::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const RangeControl&>(other);
    min_ = o.min_;
    max_ = o.max_;
    value_ = o.value_;
    orientation_ = o.orientation_;
}

UpDown::UpDown(Form& form, std::string name, int min, int max)
    : RangeControl(form, ControlKind::UpDown, std::move(name), min, max) {
    Move(0, 0, 255, 375);
}
UpDown::UpDown(Control& container, std::string name, int min, int max)
    : RangeControl(container, ControlKind::UpDown, std::move(name), min, max) {
    Move(0, 0, 255, 375);
}
void UpDown::SetIncrement(int n) {
    if (n > 0) increment_ = n;
}
void UpDown::SetWrap(bool on) { wrap_ = on; }
void UpDown::Step(int direction) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    // A reversed range (Min above Max) counts down on the up arrow.
    const int sign = min_ <= max_ ? 1 : -1;
    int v = value_ + direction * sign * increment_;
    if (v > hi) v = wrap_ ? lo : hi;
    if (v < lo) v = wrap_ ? hi : lo;
    if (v != value_) {
        value_ = v;
        Notify(Prop::Value);
        Raise(OnChange);
    }
    Raise(direction > 0 ? OnUpClick : OnDownClick);
}
void UpDown::UserUp() { Step(1); }
void UpDown::UserDown() { Step(-1); }
void UpDown::CopyFrom(const Control& other) {
    RangeControl::CopyFrom(other);
    const auto& o = static_cast<const UpDown&>(other);
    increment_ = o.increment_;
    wrap_ = o.wrap_;
}

void ScrollingRange::SetSmallChange(int n) {
    if (n > 0) small_change_ = n;
}
void ScrollingRange::SetLargeChange(int n) {
    if (n > 0) large_change_ = n;
}
void ScrollingRange::UserScroll(int value) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    if (value != value_) {
        value_ = value;
        Notify(Prop::Value);
    }
    scrolled_ = true;
    Raise(OnScroll);
}
void ScrollingRange::UserChange(int value) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    const bool was_scrolling = scrolled_;
    scrolled_ = false;
    if (value == value_ && !was_scrolling) return;
    if (value != value_) {
        value_ = value;
        Notify(Prop::Value);
    }
    Raise(OnChange);
}
void ScrollingRange::CopyFrom(const Control& other) {
    RangeControl::CopyFrom(other);
    const auto& o = static_cast<const ScrollingRange&>(other);
    small_change_ = o.small_change_;
    large_change_ = o.large_change_;
}

Slider::Slider(Form& form, std::string name, int min, int max)
    : ScrollingRange(form, ControlKind::Slider, std::move(name), min, max) {
    Move(0, 0, 2400, 630);
}
Slider::Slider(Control& container, std::string name, int min, int max)
    : ScrollingRange(container, ControlKind::Slider, std::move(name), min, max) {
    Move(0, 0, 2400, 630);
}
void Slider::SetTickFrequency(int n) {
    if (n < 1 || n == tick_frequency_) return;
    tick_frequency_ = n;
    Notify(Prop::Style);
}
void Slider::SetTickStyle(int s) {
    if (s < 0 || s > 3 || s == tick_style_) return;
    tick_style_ = s;
    Notify(Prop::Style);
}
void Slider::CopyFrom(const Control& other) {
    ScrollingRange::CopyFrom(other);
    const auto& o = static_cast<const Slider&>(other);
    tick_frequency_ = o.tick_frequency_;
    tick_style_ = o.tick_style_;
}

ScrollBar::ScrollBar(Form& form, std::string name, int orientation)
    : ScrollingRange(form, ControlKind::ScrollBar, std::move(name), 0, 32767) {
    orientation_ = orientation == 0 ? 0 : 1;
    Move(0, 0, orientation_ ? 255 : 2400, orientation_ ? 2400 : 255);
}
ScrollBar::ScrollBar(Control& container, std::string name, int orientation)
    : ScrollingRange(container, ControlKind::ScrollBar, std::move(name), 0, 32767) {
    orientation_ = orientation == 0 ? 0 : 1;
    Move(0, 0, orientation_ ? 255 : 2400, orientation_ ? 2400 : 255);
}

ProgressBar::ProgressBar(Form& form, std::string name, int min, int max)
    : RangeControl(form, ControlKind::ProgressBar, std::move(name), min, max) {
    raises_change_ = false;
    Move(0, 0, 2400, 255);
}
ProgressBar::ProgressBar(Control& container, std::string name, int min, int max)
    : RangeControl(container, ControlKind::ProgressBar, std::move(name), min, max) {
    raises_change_ = false;
    Move(0, 0, 2400, 255);
}

// --- TabStrip --------------------------------------------------------------------------------

TabStrip::TabStrip(Form& form, std::string name, int tabs)
    : Control(form, ControlKind::TabStrip, std::move(name)) {
    SetTabs(tabs);
    Move(0, 0, 4800, 3000);
}
TabStrip::TabStrip(Control& container, std::string name, int tabs)
    : Control(container, ControlKind::TabStrip, std::move(name)) {
    SetTabs(tabs);
    Move(0, 0, 4800, 3000);
}
void TabStrip::SetTabs(int n) {
    if (n < 1 || n == Tabs()) return;
    const int old = Tabs();
    tabs_.resize(static_cast<size_t>(n));
    for (int i = old; i < n; ++i) tabs_[static_cast<size_t>(i)].caption = "Tab " + std::to_string(i);
    if (current_ >= n) current_ = n - 1;
    Notify(Prop::Tabs);
}
void TabStrip::SetTab(int tab) {
    EventScope scope(desktop());
    if (tab < 0 || tab >= Tabs() || tab == current_) return;
    previous_ = current_;
    current_ = tab;
    Notify(Prop::Tabs, tab);
    Raise(OnClick);
}
std::string TabStrip::TabCaption(int tab) const {
    if (tab < 0 || tab >= Tabs()) return {};
    return tabs_[static_cast<size_t>(tab)].caption;
}
void TabStrip::SetTabCaption(int tab, const std::string& caption) {
    if (tab < 0 || tab >= Tabs()) return;
    tabs_[static_cast<size_t>(tab)].caption = caption;
    Notify(Prop::Tabs, tab);
}
bool TabStrip::TabVisible(int tab) const {
    return tab >= 0 && tab < Tabs() && tabs_[static_cast<size_t>(tab)].visible;
}
void TabStrip::SetTabVisible(int tab, bool on) {
    if (tab < 0 || tab >= Tabs()) return;
    tabs_[static_cast<size_t>(tab)].visible = on;
    Notify(Prop::Tabs, tab);
}
bool TabStrip::TabEnabled(int tab) const {
    return tab >= 0 && tab < Tabs() && tabs_[static_cast<size_t>(tab)].enabled;
}
void TabStrip::SetTabEnabled(int tab, bool on) {
    if (tab < 0 || tab >= Tabs()) return;
    tabs_[static_cast<size_t>(tab)].enabled = on;
    Notify(Prop::Tabs, tab);
}
void TabStrip::SetTabHeight(int twips) {
    if (twips <= 0 || twips == tab_height_) return;
    tab_height_ = twips;
    Notify(Prop::Tabs);
}
void TabStrip::UserSelectTab(int tab) {
    if (!AcceptsUserInput() || !TabEnabled(tab) || !TabVisible(tab)) return;
    SetTab(tab);
}
void TabStrip::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const TabStrip&>(other);
    tabs_ = o.tabs_;
    tab_height_ = o.tab_height_;
}

// --- StatusBar -------------------------------------------------------------------------------

StatusBar::StatusBar(Form& form, std::string name, int panels)
    : Control(form, ControlKind::StatusBar, std::move(name)) {
    SetPanelCount(panels);
    Move(0, 0, 4800, 315);
}
void StatusBar::SetPanelCount(int n) {
    if (n < 0 || n == PanelCount()) return;
    panels_.resize(static_cast<size_t>(n));
    Notify(Prop::Panels);
}
std::string StatusBar::PanelText(int panel) const {
    if (panel < 1 || panel > PanelCount()) return {};
    return panels_[static_cast<size_t>(panel - 1)].text;
}
void StatusBar::SetPanelText(int panel, const std::string& text) {
    if (panel < 1 || panel > PanelCount()) return;
    auto& p = panels_[static_cast<size_t>(panel - 1)];
    if (p.text == text) return;
    p.text = text;
    Notify(Prop::Panels, panel);
}
int StatusBar::PanelWidth(int panel) const {
    if (panel < 1 || panel > PanelCount()) return 0;
    return panels_[static_cast<size_t>(panel - 1)].width;
}
void StatusBar::SetPanelWidth(int panel, int twips) {
    if (panel < 1 || panel > PanelCount() || twips < 0) return;
    panels_[static_cast<size_t>(panel - 1)].width = twips;
    Notify(Prop::Panels, panel);
}
void StatusBar::SetPanelAlignment(int panel, platform::Alignment a) {
    if (panel < 1 || panel > PanelCount()) return;
    panels_[static_cast<size_t>(panel - 1)].alignment = a;
    Notify(Prop::Panels, panel);
}
void StatusBar::SetPanelSpring(int panel, bool on) {
    if (panel < 1 || panel > PanelCount()) return;
    panels_[static_cast<size_t>(panel - 1)].spring = on;
    Notify(Prop::Panels, panel);
}
void StatusBar::SetSimpleStyle(bool on) { Assign(simple_, on, Prop::Panels); }
void StatusBar::SetSimpleText(const std::string& text) { Assign(simple_text_, text, Prop::Panels); }
void StatusBar::UserPanelClick(int panel) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || panel < 1 || panel > PanelCount()) return;
    Raise(OnPanelClick, panel);
}
void StatusBar::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const StatusBar&>(other);
    panels_ = o.panels_;
    simple_ = o.simple_;
    simple_text_ = o.simple_text_;
}

// --- Menu ------------------------------------------------------------------------------------

Menu::Menu(Form& form, std::string name, std::string caption)
    : Control(form, ControlKind::Menu, std::move(name)), caption_(std::move(caption)) {}
Menu::Menu(Menu& parent, std::string name, std::string caption)
    : Control(parent.form(), ControlKind::Menu, std::move(name)), parent_(&parent),
      caption_(std::move(caption)) {
    parent.items_.push_back(this);
    parent.Notify(Prop::Items);
}
Menu::~Menu() {
    for (Menu* m : items_) m->parent_ = nullptr;
    items_.clear();
    if (parent_) {
        auto& v = parent_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        parent_->Notify(Prop::Items);
        parent_ = nullptr;
    }
}
void Menu::DetachFromForm() {
    if (parent_) {
        auto& v = parent_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        parent_->Notify(Prop::Items);
        parent_ = nullptr;
    }
    Control::DetachFromForm();
}
void Menu::PlaceAfter(Menu* sibling) {
    if (!sibling || sibling == this || sibling->parent_ != parent_) return;
    if (parent_) {
        auto& v = parent_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        auto it = std::find(v.begin(), v.end(), sibling);
        v.insert(it == v.end() ? v.end() : it + 1, this);
        parent_->Notify(Prop::Items);
    } else {
        auto& v = form().controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        auto it = std::find(v.begin(), v.end(), sibling);
        v.insert(it == v.end() ? v.end() : it + 1, this);
    }
}
void Menu::SetCaption(const std::string& caption) { Assign(caption_, caption, Prop::Caption); }
void Menu::SetChecked(bool on) { Assign(checked_, on, Prop::Checked); }
void Menu::SetShortcut(const std::string& shortcut) { Assign(shortcut_, shortcut, Prop::Shortcut); }
void Menu::SetVisible(bool on) { Control::SetVisible(on); }
void Menu::Click() {
    EventScope scope(desktop());
    for (const Menu* m = this; m; m = m->parent_) {
        // A pop-up menu is hidden on the menu bar: shown as the pop-up, its items still choose.
        const bool shown_as_popup = m->parent_ == nullptr && desktop().LastPopupMenu() == m;
        if ((!m->Visible() && !shown_as_popup) || !m->Enabled()) return;
    }
    if (!form().Enabled()) return;
    Form* modal = desktop().ModalForm();
    if (modal && modal != &form()) return;
    Raise(OnClick);
}
void Menu::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const Menu&>(other);
    caption_ = o.caption_;
    checked_ = o.checked_;
}

// --- Dates -----------------------------------------------------------------------------------

DatePicker::DatePicker(Form& form, std::string name)
    : Control(form, ControlKind::DatePicker, std::move(name)) {
    SetBackColor(kWindowBack);
    Move(0, 0, 1695, 315);
}
DatePicker::DatePicker(Control& container, std::string name)
    : Control(container, ControlKind::DatePicker, std::move(name)) {
    SetBackColor(kWindowBack);
    Move(0, 0, 1695, 315);
}
void DatePicker::SetValue(const Date& d) {
    if (!InCalendarRange(d) || d < min_ || d > max_ || d == value_) return;
    value_ = d;
    Notify(Prop::Value);
}
void DatePicker::SetMinDate(const Date& d) {
    if (!InCalendarRange(d) || d > max_) return;
    min_ = d;
    Notify(Prop::Range);
    if (value_ < min_) {
        value_ = min_;
        Notify(Prop::Value);
    }
}
void DatePicker::SetMaxDate(const Date& d) {
    if (!InCalendarRange(d) || d < min_) return;
    max_ = d;
    Notify(Prop::Range);
    if (value_ > max_) {
        value_ = max_;
        Notify(Prop::Value);
    }
}
void DatePicker::UserSetValue(const Date& d) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || !InCalendarRange(d) || d < min_ || d > max_ || d == value_) return;
    value_ = d;
    Notify(Prop::Value);
    Raise(OnChange);
}
void DatePicker::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const DatePicker&>(other);
    value_ = o.value_;
    min_ = o.min_;
    max_ = o.max_;
}

MonthView::MonthView(Form& form, std::string name)
    : Control(form, ControlKind::MonthView, std::move(name)) {
    SetBackColor(kWindowBack);
    Move(0, 0, 3900, 2820);
}
MonthView::MonthView(Control& container, std::string name)
    : Control(container, ControlKind::MonthView, std::move(name)) {
    SetBackColor(kWindowBack);
    Move(0, 0, 3900, 2820);
}
void MonthView::SetValue(const Date& d) {
    if (!InCalendarRange(d) || d == value_) return;
    value_ = d;
    Notify(Prop::Value);
}
void MonthView::UserClickDate(const Date& d) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || !InCalendarRange(d)) return;
    SetValue(d);
    const Date copy = d;
    Raise(OnDateClick, copy);
}
void MonthView::UserDblClickDate(const Date& d) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || !InCalendarRange(d)) return;
    SetValue(d);
    const Date copy = d;
    Raise(OnDateDblClick, copy);
}
void MonthView::UserSelectDate(const Date& d) {
    EventScope scope(desktop());
    if (!AcceptsUserInput() || !InCalendarRange(d)) return;
    SetValue(d);
}
void MonthView::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    value_ = static_cast<const MonthView&>(other).value_;
}

// --- ImageList -------------------------------------------------------------------------------

ImageList::ImageList(Form& form, std::string name)
    : Control(form, ControlKind::ImageList, std::move(name)) {
    Control::SetVisible(false);
}
int ImageList::Add(const std::string& key, int picture) {
    if (!key.empty() && PictureOf(key) != 0) return 0;
    entries_.emplace_back(key, picture);
    Notify(Prop::Items);
    return Count();
}
void ImageList::Clear() {
    entries_.clear();
    Notify(Prop::Items);
}
int ImageList::PictureOf(const std::string& key) const {
    for (const auto& [k, p] : entries_) {
        if (k == key) return p;
    }
    return 0;
}
int ImageList::PictureAt(int index) const {
    if (index < 1 || index > Count()) return 0;
    return entries_[static_cast<size_t>(index - 1)].second;
}
std::string ImageList::KeyAt(int index) const {
    if (index < 1 || index > Count()) return {};
    return entries_[static_cast<size_t>(index - 1)].first;
}

}  // namespace platform
