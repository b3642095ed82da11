// The tab control, the status bar, the menus and the image list of the headless forms model.
#include <algorithm>

#include "forms/forms.h"

namespace platform {

// --- TabStrip --------------------------------------------------------------------------------

TabStrip::TabStrip(Form& form, std::string name, int tabs)
    : Control(form, ControlKind::TabStrip, std::move(name)) {
    // SetTabs ignores a count below 1, so such a value leaves the strip with the tabs it already
    // has.
    SetTabs(tabs);
    Move(0, 0, 4800, 3000);
}
TabStrip::TabStrip(Control& container, std::string name, int tabs)
    : Control(container, ControlKind::TabStrip, std::move(name)) {
    SetTabs(tabs);
    Move(0, 0, 4800, 3000);
}
// Grows or shrinks at the end, so the remaining tabs keep their captions and flags. Going from 2
// tabs to 4 adds "Tab 2" and "Tab 3", since tabs are numbered from 0.
void TabStrip::SetTabs(int n) {
    if (n < 1 || n == Tabs()) return;
    const int old = Tabs();
    tabs_.resize(static_cast<size_t>(n));
    for (int i = old; i < n; ++i) tabs_[static_cast<size_t>(i)].caption = "Tab " + std::to_string(i);
    // Keeps the current tab in range after shrinking: with tab 4 current and n = 3, it becomes 2.
    // This raises no Click.
    if (current_ >= n) current_ = n - 1;
    Notify(Prop::Tabs);
}
// Code may select a hidden or disabled tab; only UserSelectTab checks for that. Selecting the
// current tab again changes nothing and raises no Click.
void TabStrip::SetTab(int tab) {
    EventScope scope(desktop());
    if (tab < 0 || tab >= Tabs() || tab == current_) return;
    // Both indexes are updated before the notice and the event, so a Click handler already sees
    // the new tab and the one it replaced.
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
// False for an index out of range, as in TabEnabled, which is why UserSelectTab needs no range
// check of its own.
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
// The cast is unchecked, so other must really be a TabStrip.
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
// Unlike a tab strip, a status bar may be left with no panels; only a negative count is refused.
void StatusBar::SetPanelCount(int n) {
    if (n < 0 || n == PanelCount()) return;
    panels_.resize(static_cast<size_t>(n));
    Notify(Prop::Panels);
}
// Panels are numbered from 1 in this interface and in the notices: panel 1 is panels_[0], and 0 is
// out of range.
std::string StatusBar::PanelText(int panel) const {
    if (panel < 1 || panel > PanelCount()) return {};
    return panels_[static_cast<size_t>(panel - 1)].text;
}
void StatusBar::SetPanelText(int panel, const std::string& text) {
    if (panel < 1 || panel > PanelCount()) return;
    auto& p = panels_[static_cast<size_t>(panel - 1)];
    // Writing the same text again sends no notice, so code may refresh a panel repeatedly at
    // little cost.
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
// A submenu belongs to its parent's form and is appended to the parent's items, so items start in
// creation order. The parent holds plain pointers, which the destructor and DetachFromForm must
// keep valid.
Menu::Menu(Menu& parent, std::string name, std::string caption)
    : Control(parent.form(), ControlKind::Menu, std::move(name)), parent_(&parent),
      caption_(std::move(caption)) {
    parent.items_.push_back(this);
    parent.Notify(Prop::Items);
}
Menu::~Menu() {
    // Children may outlive this menu. Clearing their parent_ keeps their own destructors, and the
    // walk in Click, from following a pointer to a destroyed menu.
    for (Menu* m : items_) m->parent_ = nullptr;
    items_.clear();
    // Takes this menu out of a parent that still exists, which would otherwise keep a dangling
    // pointer.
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
        // With parent_ cleared, the destructor skips the unlinking already done here.
        parent_ = nullptr;
    }
    Control::DetachFromForm();
}
// Moves this menu to just behind a sibling with the same parent; other arguments are ignored.
// Submenus are ordered in the parent's items, top-level menus in the form's control list.
void Menu::PlaceAfter(Menu* sibling) {
    if (!sibling || sibling == this || sibling->parent_ != parent_) return;
    if (parent_) {
        auto& v = parent_->items_;
        // Removal comes before the search because erasing shifts the positions. Moving C after A
        // in A, B, C first gives A, B and then A, C, B. If the sibling is not found, this menu
        // goes to the end.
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
// Checks the whole chain up to the top-level menu, so disabling or hiding a parent also blocks the
// items below it.
void Menu::Click() {
    EventScope scope(desktop());
    for (const Menu* m = this; m; m = m->parent_) {
        // A pop-up menu is hidden on the menu bar: shown as the pop-up, its items still choose.
        const bool shown_as_popup = m->parent_ == nullptr && desktop().LastPopupMenu() == m;
        // The pop-up exception covers only being hidden; a disabled menu blocks the click even
        // when shown as the pop-up.
        if ((!m->Visible() && !shown_as_popup) || !m->Enabled()) return;
    }
    if (!form().Enabled()) return;
    Form* modal = desktop().ModalForm();
    // While a modal form is up, only that form's own menus respond.
    if (modal && modal != &form()) return;
    Raise(OnClick);
}
// The parent link and the child items are not copied, so the copy stays where its constructor put
// it.
void Menu::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const Menu&>(other);
    caption_ = o.caption_;
    checked_ = o.checked_;
}

// --- ImageList -------------------------------------------------------------------------------

ImageList::ImageList(Form& form, std::string name)
    : Control(form, ControlKind::ImageList, std::move(name)) {
    Control::SetVisible(false);
}
// Returns the new entry's index, counted from 1, so 0 can mean refused: a non-empty key that
// already leads to a non-zero picture is not added again. Entries without a key may repeat and are
// reached by index.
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
// Keys are compared exactly, including letter case, and the first match wins. An unknown key gives
// 0, which Add relies on.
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
