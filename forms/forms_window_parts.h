// The parts of a window in the headless forms model that are not drawn as a single box: the tab
// control, the status bar, the menus and the image list. See forms.h for the rules.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "forms/forms_control.h"

namespace platform {

// A tab control holding one page per tab; controls are put on a page with SetContainer(tabs, n).
class TabStrip : public Control {
public:
    TabStrip(Form& form, std::string name, int tabs = 3);
    TabStrip(Control& container, std::string name, int tabs = 3);

    bool IsContainer() const override { return true; }
    bool CanTakeFocus() const override { return true; }

    int Tabs() const { return static_cast<int>(tabs_.size()); }
    void SetTabs(int n);
    int Tab() const { return current_; }
    int PreviousTab() const { return previous_; }
    // From code: a change of tab raises Click (PreviousTab tells the tab left).
    void SetTab(int tab);
    std::string TabCaption(int tab) const;
    void SetTabCaption(int tab, const std::string& caption);
    bool TabVisible(int tab) const;
    void SetTabVisible(int tab, bool on);
    bool TabEnabled(int tab) const;
    void SetTabEnabled(int tab, bool on);
    int TabHeight() const { return tab_height_; }
    void SetTabHeight(int twips);

    // The operator chose a tab.
    void UserSelectTab(int tab);

protected:
    void CopyFrom(const Control& other) override;

private:
    struct TabInfo { std::string caption; bool visible = true; bool enabled = true; };
    std::vector<TabInfo> tabs_;
    int current_ = 0;
    int previous_ = 0;
    int tab_height_ = 300;
};

// ---------------------------------------------------------------------------------------------
struct StatusPanel {
    std::string text;
    int width = 1440;         // twips
    platform::Alignment alignment = platform::Alignment::Left;
    bool spring = false;      // takes the room left over
};

class StatusBar : public Control {
public:
    StatusBar(Form& form, std::string name, int panels = 1);

    // Panels are numbered from 1, as the station's code numbers them.
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    void SetPanelCount(int n);
    std::string PanelText(int panel) const;
    void SetPanelText(int panel, const std::string& text);
    int PanelWidth(int panel) const;
    void SetPanelWidth(int panel, int twips);
    void SetPanelAlignment(int panel, platform::Alignment a);
    void SetPanelSpring(int panel, bool on);
    const std::vector<StatusPanel>& Panels() const { return panels_; }
    bool SimpleStyle() const { return simple_; }
    void SetSimpleStyle(bool on);
    const std::string& SimpleText() const { return simple_text_; }
    void SetSimpleText(const std::string& text);

    std::function<void(int panel)> OnPanelClick;
    void UserPanelClick(int panel);

protected:
    void CopyFrom(const Control& other) override;

private:
    std::vector<StatusPanel> panels_;
    bool simple_ = false;
    std::string simple_text_;
};

// ---------------------------------------------------------------------------------------------
// A menu: a top-level menu of the form's menu bar (constructed on the form) or an item of
// another menu. A caption "-" makes a separator. A menu with items opens them; one without
// raises Click.
class Menu : public Control {
public:
    Menu(Form& form, std::string name, std::string caption = "");
    Menu(Menu& parent, std::string name, std::string caption = "");
    ~Menu() override;

    Menu* ParentMenu() const { return parent_; }
    const std::vector<Menu*>& Items() const { return items_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool IsSeparator() const { return caption_ == "-"; }
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    // "Ctrl+S", "F5" and the like; "" none.
    const std::string& Shortcut() const { return shortcut_; }
    void SetShortcut(const std::string& shortcut);
    void SetVisible(bool on) override;

    // The operator chose the item (Click), when it is enabled and shown.
    void Click() override;

protected:
    void CopyFrom(const Control& other) override;
    void DetachFromForm() override;

private:
    template <class T> friend class ControlArray;
    void PlaceAfter(Menu* sibling);
    Menu* parent_ = nullptr;
    std::vector<Menu*> items_;
    std::string caption_;
    bool checked_ = false;
    std::string shortcut_;
};

// ---------------------------------------------------------------------------------------------
// A list of pictures by key (the router icons), never drawn itself.
class ImageList : public Control {
public:
    ImageList(Form& form, std::string name);

    // Adds a picture under a key; returns its 1-based index, or 0 when the key is taken.
    int Add(const std::string& key, int picture);
    void Clear();
    int Count() const { return static_cast<int>(entries_.size()); }
    int PictureOf(const std::string& key) const;   // 0 when absent
    int PictureAt(int index) const;                // 1-based; 0 out of range
    std::string KeyAt(int index) const;

private:
    std::vector<std::pair<std::string, int>> entries_;
};

}  // namespace platform
