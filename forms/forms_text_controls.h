// The controls that hold typed text and lists of items in the headless forms model: the text
// box, the combo boxes and the list box, with the editing state they share. See forms.h.
#pragma once

#include <string>
#include <vector>

#include "forms/forms_control.h"

namespace platform {

// Text being edited: the text, the caret and the selection, counted in characters (code points
// of the UTF-8 text), and the editing rules shared by text boxes and editable combo boxes.
struct TextEditState {
    std::string text;
    int sel_start = 0;
    int sel_length = 0;

    int Length() const;                    // in characters
    std::string SelText() const;
    void Select(int start, int length);    // clamped to the text
    // Replaces the selection with the given text (at most max_length characters in all when
    // max_length > 0; what does not fit is dropped). Returns true when the text changed.
    bool ReplaceSelection(const std::string& with, int max_length);
    bool Backspace();
    bool DeleteForward();
};

class TextBox : public Control {
public:
    TextBox(Form& form, std::string name, std::string text = "");
    TextBox(Control& container, std::string name, std::string text = "");

    bool CanTakeFocus() const override { return true; }

    const std::string& Text() const { return edit_.text; }
    // From code: raises Change when the text differs; the caret goes to the start. Not cut to
    // MaxLength (that limits typing only).
    void SetText(const std::string& text);
    int MaxLength() const { return max_length_; }       // characters; 0 = no limit
    void SetMaxLength(int n);
    bool MultiLine() const { return multi_line_; }      // lines end in CR LF
    void SetMultiLine(bool on);
    int ScrollBars() const { return scroll_bars_; }     // 0 none, 1 horizontal, 2 vertical, 3 both
    void SetScrollBars(int bars);
    bool Locked() const { return locked_; }             // read-only for the operator
    void SetLocked(bool on);
    const std::string& PasswordChar() const { return password_char_; }   // "" or one character
    void SetPasswordChar(const std::string& c);
    platform::Alignment Alignment() const { return alignment_; }
    void SetAlignment(platform::Alignment a);
    int BorderStyle() const { return border_style_; }
    void SetBorderStyle(int style);

    int SelStart() const { return edit_.sel_start; }
    int SelLength() const { return edit_.sel_length; }
    std::string SelText() const { return edit_.SelText(); }
    void SetSelStart(int start);      // collapses the selection
    void SetSelLength(int length);
    // Replaces the selection from code (raises Change when the text changes).
    void SetSelText(const std::string& text);

    std::function<void()> OnChange;

    // --- The operator ----------------------------------------------------------------------
    // Types each character of the UTF-8 text: KeyPress, then the character unless refused.
    void UserTyped(const std::string& text);
    void UserKeyPress(int key_ascii) override;
    bool UserKeyDown(int key_code, int shift) override;   // Delete removes forward
    // The text was changed another way (paste, cut, input method): Change, no KeyPress.
    void UserSetText(const std::string& text);
    void UserSelect(int start, int length);

protected:
    void CopyFrom(const Control& other) override;

private:
    void ApplyEdit(bool changed);
    void SetBackColorDefault();
    TextEditState edit_;
    int max_length_ = 0;
    bool multi_line_ = false;
    int scroll_bars_ = 0;
    bool locked_ = false;
    std::string password_char_;
    platform::Alignment alignment_ = platform::Alignment::Left;
    int border_style_ = 1;
};

// ---------------------------------------------------------------------------------------------
struct ListItem {
    std::string text;
    int data = 0;          // ItemData
    std::string key;       // image combo key
    int picture = 0;       // image combo picture
    bool selected = false; // list box selection (multi-select) or check
};

enum class ComboStyle { DropdownCombo = 0, Simple = 1, DropdownList = 2 };

class ComboBox : public Control {
public:
    ComboBox(Form& form, std::string name, ComboStyle style = ComboStyle::DropdownCombo);
    ComboBox(Control& container, std::string name, ComboStyle style = ComboStyle::DropdownCombo);

    bool CanTakeFocus() const override { return true; }

    ComboStyle Style() const { return style_; }
    void SetStyle(ComboStyle style);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);   // AddItem keeps the list sorted (letter case ignored)

    // Adds an item (at the end, or at index; sorted lists place it in order); returns its index
    // (NewIndex), or -1 when index is out of range.
    int AddItem(const std::string& text, int index = -1);
    // Adds an item with a key and a picture (image combo items). Returns its index.
    int AddItem(const std::string& text, const std::string& key, int picture);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    std::string List(int index) const;           // "" out of range
    void SetList(int index, const std::string& text);
    int ItemData(int index) const;               // 0 out of range
    void SetItemData(int index, int data);
    std::string ItemKey(int index) const;
    int ItemPicture(int index) const;
    int FindKey(const std::string& key) const;   // -1 when absent
    int NewIndex() const { return new_index_; }
    const std::vector<ListItem>& Items() const { return items_; }

    int ListIndex() const { return list_index_; }
    // From code: -1 .. ListCount()-1, else ignored. A change raises Click (not in an image
    // combo, which raises Click only for the operator's choice) and sets Text to the item.
    void SetListIndex(int index);
    const std::string& Text() const { return edit_.text; }
    // Editable styles: sets the text (Change when it differs), ListIndex follows an exact match
    // or becomes -1. Drop-down list: selects the item with that text (letter case ignored).
    void SetText(const std::string& text);
    int MaxLength() const { return max_length_; }
    void SetMaxLength(int n);
    int SelStart() const { return edit_.sel_start; }
    int SelLength() const { return edit_.sel_length; }
    void SetSelStart(int start);
    void SetSelLength(int length);

    std::function<void()> OnChange;     // the edit text changed
    std::function<void()> OnDropDown;   // the list is about to drop down

    // --- The operator ----------------------------------------------------------------------
    // Chooses an item from the list: ListIndex and Text follow, Click is raised (also when the
    // same item is chosen again).
    void UserSelect(int index);
    void UserDropDown();
    void UserTyped(const std::string& text);
    void UserKeyPress(int key_ascii) override;
    bool UserKeyDown(int key_code, int shift) override;
    void UserSetText(const std::string& text);

protected:
    ComboBox(Form& form, ControlKind kind, std::string name, ComboStyle style);
    ComboBox(Control& container, ControlKind kind, std::string name, ComboStyle style);
    void CopyFrom(const Control& other) override;
    bool click_from_code_ = true;

private:
    bool Editable() const { return style_ != ComboStyle::DropdownList; }
    void Select(int index, bool raise);
    std::vector<ListItem> items_;
    ComboStyle style_;
    bool sorted_ = false;
    int list_index_ = -1;
    int new_index_ = -1;
    int max_length_ = 0;
    TextEditState edit_;
};

// A combo box whose items carry a key and a picture. Choosing an item from code does not raise
// Click; only the operator's choice does.
class ImageCombo : public ComboBox {
public:
    ImageCombo(Form& form, std::string name, ComboStyle style = ComboStyle::DropdownList);
    ImageCombo(Control& container, std::string name, ComboStyle style = ComboStyle::DropdownList);
};

// ---------------------------------------------------------------------------------------------
class ListBox : public Control {
public:
    ListBox(Form& form, std::string name);
    ListBox(Control& container, std::string name);

    bool CanTakeFocus() const override { return true; }

    int MultiSelect() const { return multi_select_; }   // 0 none, 1 simple, 2 extended
    void SetMultiSelect(int mode);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);
    bool CheckBoxes() const { return check_boxes_; }    // Style 1: a check box per item
    void SetCheckBoxes(bool on);

    int AddItem(const std::string& text, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    std::string List(int index) const;
    void SetList(int index, const std::string& text);
    int ItemData(int index) const;
    void SetItemData(int index, int data);
    int NewIndex() const { return new_index_; }
    const std::vector<ListItem>& Items() const { return items_; }

    int ListIndex() const { return list_index_; }
    // From code: a change raises Click; in a single-select list it also selects the item.
    void SetListIndex(int index);
    std::string Text() const { return List(list_index_); }
    bool Selected(int index) const;
    // From code: a change raises Click.
    void SetSelected(int index, bool on);
    int SelCount() const;
    int TopIndex() const { return top_index_; }
    void SetTopIndex(int index);

    std::function<void(int index)> OnItemCheck;

    // --- The operator ----------------------------------------------------------------------
    // Clicks item index with the shift state (Ctrl toggles, Shift extends in extended mode).
    void UserClickItem(int index, int shift = 0);
    void UserToggleCheck(int index);
    void UserScrollTo(int top_index);

protected:
    void CopyFrom(const Control& other) override;

private:
    std::vector<ListItem> items_;
    int multi_select_ = 0;
    bool sorted_ = false;
    bool check_boxes_ = false;
    int list_index_ = -1;
    int new_index_ = -1;
    int top_index_ = 0;
    int anchor_ = -1;
};

}  // namespace platform
