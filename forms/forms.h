// The headless forms model: the station's windows and their controls as plain objects. Window
// logic sets properties and handles events; it never sees Qt. The Qt front end (gui/) renders a
// form by observing it and hands the operator's actions back through the User* methods, which
// tests call as well.
//
// Rules of the model (what a window's code may rely on):
// - A window is a class derived from Form; its controls are members, constructed with the form
//   (or a container: frame, picture box, tab control page) and a name: `Label lblFORM{*this,
//   "lblFORM"}`. Control arrays are ControlArray<T> members: `ControlArray<Label> lblSVPill{
//   *this, "lblSVPill", 1, 8}`. Handlers are std::function members (OnClick, OnChange,
//   OnKeyPress ...) wired once in the window's constructor; array elements are wired with
//   WireEach, which also wires the elements loaded later. Timer controls are platform::Timer.
// - Geometry is in twips (15 per pixel); a control's Left/Top are relative to its container's
//   client area. A form's Width/Height include its border and title bar (their size follows
//   the border style); ScaleWidth/ScaleHeight are its client area.
// - Colours are 0x00BBGGRR (red in the low byte); pictures are numbers (forms_pictures.h), drawn
//   by the front end; Desktop::RegisterPictureFile gives a number to a picture file (an icon).
// - Every property change tells the control's observers (ControlObserver) what changed; events
//   run synchronously inside the setter or user action that raised them.
// - Properties set from code raise events where the station's platform did:
//     TextBox::SetText / SetSelText      -> Change, when the text differs
//     ComboBox::SetListIndex              -> Click, when the index changes (not ImageCombo)
//     ComboBox::SetText (editable)        -> Change, when the text differs
//     ListBox::SetListIndex / SetSelected -> Click, when it changes
//     CheckBox::SetValue                  -> Click, when the value changes
//     OptionButton::SetValue(true)        -> Click, when it was cleared (the group is cleared)
//     CommandButton::Press                -> Click (Value = True)
//     UpDown / Slider / ScrollBar SetValue -> Change, when the value changes
//     Grid::SetRow / SetCol               -> LeaveCell, EnterCell, RowColChange, SelChange
//     Grid::SetTopRow                     -> Scroll, when it changes
//     TabStrip::SetTab                    -> Click, when the tab changes
//     Form::Move / size changes           -> Resize
//   and raise nothing otherwise (captions, colours, ProgressBar, DatePicker::SetValue, tree
//   selection, ImageCombo selection).
// - Out-of-range indexes and values are ignored (the platform raised an error there that the
//   station's procedures ignored): list indexes outside -1..ListCount-1, range values outside
//   Min..Max, grid cells outside the table, unloaded array elements (operator() hands out a
//   detached spare that nothing shows, and reports the slip to the desktop's error sink).
// - User actions (Click, UserTyped, UserKeyPress, UserSelect ...) are ignored when the control
//   does not take input: hidden or disabled (itself, a container or the form), or another form is
//   modal. Keys: UserKeyDown runs the form's KeyDown first when KeyPreview is set; a handler
//   setting the key code to 0 cancels the key's own action; Enter and Escape press the form's
//   Default and Cancel buttons (then no KeyPress follows); Enter on a button with the focus
//   presses that button instead. KeyPress handlers may change the
//   character or set it to 0 to swallow it; text boxes insert what is left (MaxLength and
//   Locked respected; 8 deletes backwards; 13 breaks the line of a multi-line box).
// - The first Show places a form by its StartPosition: centred on the screen or its owner, or,
//   for an MDI child left at WindowsDefault, cascaded one title bar below and right of the
//   children already there (Manual keeps the position the code gave). A sizable top-level form
//   larger than the screen opens at the screen's size.
// - A form is loaded by Load() or Show() (Load event), shown and activated by Show (Activate on
//   it, Deactivate on the form that was active), closed by Unload(mode): QueryUnload (may
//   cancel), Unload (may cancel), then hidden and unloaded; AfterUnload then tells the owner,
//   which may destroy the object, but not from inside one of the form's own events (post it to
//   the event loop). Unloading the MDI main window queries and unloads its children first; a
//   child that refuses stops the close and raises OnUnloadRefused on the main window.
// - Show(true) is modal: it returns once the form is hidden or unloaded. The front end runs a
//   nested loop meanwhile; headless, the desktop observer's RunModal decides (tests script the
//   dialog there), and without an observer Show(true) returns at once.
// - No exception leaves an event handler: Raise catches it and reports it to the error sink.
// - Control array elements unloaded from inside an event are destroyed once every running
//   handler has returned.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "forms/forms_control.h"
#include "forms/forms_controls.h"

namespace platform {

enum class BorderStyle { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3,
                         FixedToolWindow = 4, SizableToolWindow = 5 };
enum class StartPosition { Manual = 0, CenterOwner = 1, CenterScreen = 2, WindowsDefault = 3 };
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };
// Why a form is being closed (the QueryUnload mode).
enum class UnloadMode { ControlMenu = 0, Code = 1, AppWindows = 2, TaskManager = 3,
                        MdiForm = 4, Owner = 5 };

class Form : public Control {
public:
    Form(Desktop& desktop, std::string name);
    ~Form() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    platform::BorderStyle BorderStyle() const { return border_style_; }
    void SetBorderStyle(platform::BorderStyle style);
    bool ControlBox() const { return control_box_; }
    void SetControlBox(bool on);
    bool MinButton() const { return min_button_; }
    void SetMinButton(bool on);
    bool MaxButton() const { return max_button_; }
    void SetMaxButton(bool on);
    bool ShowInTaskbar() const { return show_in_taskbar_; }
    void SetShowInTaskbar(bool on);
    platform::StartPosition StartPosition() const { return start_position_; }
    void SetStartPosition(platform::StartPosition p);
    platform::WindowState WindowState() const { return window_state_; }
    void SetWindowState(platform::WindowState s);   // Resize follows
    // An MDI child opens inside the main window (the desktop's MDI parent).
    bool MdiChild() const { return mdi_child_; }
    void SetMdiChild(bool on);
    // The station's main window: the frame of every MDI child.
    bool IsMdiParent() const { return mdi_parent_; }
    void SetMdiParent(bool on);
    bool KeyPreview() const { return key_preview_; }
    void SetKeyPreview(bool on);
    int Icon() const { return icon_; }
    void SetIcon(int picture);
    int Picture() const { return picture_; }        // background picture
    void SetPicture(int picture);
    bool Moveable() const { return moveable_; }
    void SetMoveable(bool on);

    // Client area in twips.
    int ScaleWidth() const;
    int ScaleHeight() const;
    // The part of the client area that MDI children live in (the main window's client less its
    // aligned tool and status bars), in twips.
    int MdiAreaWidth() const;
    int MdiAreaHeight() const;
    void SetClientSize(int width, int height);
    // Border and title bar in twips, from the border style.
    int ChromeWidth() const;
    int ChromeHeight() const;
    void Move(int left, int top, int width, int height) override;
    using Control::Move;

    bool Loaded() const { return loaded_; }
    void Load();
    void Show(bool modal = false);
    void Hide();
    // Returns false when QueryUnload or Unload cancelled.
    bool Unload(UnloadMode mode = UnloadMode::Code);
    bool Modal() const { return modal_; }
    bool IsActive() const;
    // Activates the form (shown forms only).
    void Activate();
    void SetVisible(bool on) override;   // Show() or Hide()

    Control* ActiveControl() const { return active_control_; }
    const std::vector<Control*>& Controls() const { return controls_; }
    Control* FindControl(const std::string& name, int index = -1) const;
    std::vector<Menu*> TopMenus() const;
    CommandButton* DefaultButton() const;
    CommandButton* CancelButton() const;

    // Shows a menu as a pop-up at (x, y) twips of the form (-1: at the mouse). The chosen item's
    // Click runs after the menu has closed.
    void PopupMenu(Menu& menu, int x = -1, int y = -1);
    // Lets the operator move the window by dragging (the title-bar label of a view window).
    void BeginWindowDrag();

    // Form events.
    std::function<void()> OnLoad;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    std::function<void(int& cancel, UnloadMode mode)> OnQueryUnload;
    std::function<void(int& cancel)> OnUnload;
    // The MDI main window only: its own QueryUnload let the close pass, then a child (or its
    // Unload) refused it, so the main window stays loaded.
    std::function<void()> OnUnloadRefused;
    std::function<void()> OnResize;
    std::function<void(int delta, int shift, int x, int y)> OnMouseWheel;
    // For the owner: the form has been unloaded (see the rules above).
    std::function<void()> AfterUnload;

    // --- The operator and the window system ---------------------------------------------------
    void UserClose();                               // the close box: Unload(ControlMenu)
    void UserActivated();                           // the window became the active one
    void UserMoved(int left, int top);
    void UserResized(int client_width, int client_height);
    void UserSetWindowState(platform::WindowState s);
    void UserMouseWheel(int delta, int shift, int x, int y);

private:
    friend class Control;
    friend class Desktop;
    friend class Menu;
    template <class T> friend class ControlArray;
    void Register(Control* c);
    void Unregister(Control* c);
    void ControlLoaded(Control& c);
    void FocusMovedTo(Control* c);
    void PlaceForShow();
    void Cascade();
    bool UnloadSelf(UnloadMode mode, bool query);

    std::string caption_;
    platform::BorderStyle border_style_ = platform::BorderStyle::Sizable;
    bool control_box_ = true, min_button_ = true, max_button_ = true, show_in_taskbar_ = true;
    platform::StartPosition start_position_ = platform::StartPosition::WindowsDefault;
    platform::WindowState window_state_ = platform::WindowState::Normal;
    bool mdi_child_ = false, mdi_parent_ = false, key_preview_ = false, moveable_ = true;
    int icon_ = 0, picture_ = 0;
    bool loaded_ = false, modal_ = false, shown_once_ = false;
    Control* active_control_ = nullptr;
    std::vector<Control*> controls_;
};

// While a window shows a box of its own (a refusal, a question, a save's outcome, or a check that
// may show one), the front end may move the activation to the box and back: a window that closes
// or reloads when it loses the activation stays as it is for that (its OnDeactivate looks at the
// depth). The scope counts, so checks may nest; at its end the window, still open, is made active
// again.
class OwnBoxScope {
public:
    OwnBoxScope(Form& form, int& depth) : form_(form), depth_(depth) { ++depth_; }
    ~OwnBoxScope();
    OwnBoxScope(const OwnBoxScope&) = delete;
    OwnBoxScope& operator=(const OwnBoxScope&) = delete;

private:
    Form& form_;
    int& depth_;
};

// What the front end does for the desktop. Headless programs run without one; tests implement
// it to script modal dialogs and pop-up menus.
class DesktopObserver {
public:
    virtual ~DesktopObserver() = default;
    virtual void FormLoaded(Form& form) = 0;       // build its window (shown when Visible)
    virtual void FormUnloaded(Form& form) = 0;     // its window goes
    virtual void FormDestroyed(Form& form) = 0;
    // A control (array element) was added to a loaded form at run time.
    virtual void ControlAdded(Control& control) = 0;
    virtual void ActiveFormChanged(Form* active) = 0;
    // Returns once the form is hidden or unloaded.
    virtual void RunModal(Form& form) = 0;
    virtual void ShowPopupMenu(Form& form, Menu& menu, int x, int y) = 0;
    virtual void BeginWindowDrag(Form& form) = 0;
    virtual void BeginDrag(Control& control) = 0;
};

// The screen of one program: its forms, the active one, the MDI main window, picture files,
// and where handler errors are reported. Owned by the program's context.
class Desktop {
public:
    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    void SetObserver(DesktopObserver* observer) { observer_ = observer; }
    DesktopObserver* Observer() const { return observer_; }

    const std::vector<Form*>& Forms() const { return forms_; }
    std::vector<Form*> LoadedForms() const;
    Form* ActiveForm() const { return active_; }
    Form* MdiParent() const;
    Form* ModalForm() const;   // the innermost modal form shown, if any
    // The last pop-up menu asked for (headless and tests).
    Menu* LastPopupMenu() const { return last_popup_; }

    // Screen size in twips (the front end sets the real one).
    int ScreenWidth() const { return screen_width_; }
    int ScreenHeight() const { return screen_height_; }
    void SetScreenSize(int width, int height);

    // Picture files (icons) registered at run time get numbers from kFirstFilePicture up; the
    // same path gets the same number.
    static constexpr int kFirstFilePicture = 100000;
    int RegisterPictureFile(const std::string& path);
    std::string PictureFile(int picture) const;   // "" when not a file picture

    // Handler exceptions and index slips are reported here (default: standard error).
    void SetErrorSink(std::function<void(const std::string&)> sink) { error_sink_ = std::move(sink); }
    void ReportError(const std::string& message);

    int EventDepth() const { return event_depth_; }
    // Destroys a control once no handler runs.
    void DestroyLater(std::unique_ptr<Control> control);
    // The same for windows closed earlier, emptying `closed`: a window closed while a handler of
    // its own still waits on a message box (its nested loop runs the station's timers) lives on
    // until that handler has returned.
    template <class W>
    void DestroyAllLater(std::vector<std::unique_ptr<W>>& closed) {
        auto dead = std::move(closed);
        closed.clear();
        for (auto& w : dead) DestroyLater(std::move(w));
    }

private:
    friend class Form;
    friend class Control;
    friend class EventScope;
    void AddForm(Form* f);
    void RemoveForm(Form* f);
    void FormLoaded(Form& f);
    void FormUnloaded(Form& f);
    void Activate(Form* f);
    void FormHidden(Form& f, bool unloading);
    void EnterEvent() { ++event_depth_; }
    void LeaveEvent();

    DesktopObserver* observer_ = nullptr;
    std::vector<Form*> forms_;
    std::vector<Form*> activation_order_;   // most recently active last
    std::vector<Form*> modal_stack_;
    Form* active_ = nullptr;
    Menu* last_popup_ = nullptr;
    int screen_width_ = 1920 * kTwipsPerPixel;
    int screen_height_ = 1080 * kTwipsPerPixel;
    std::map<int, std::string> picture_files_;
    std::function<void(const std::string&)> error_sink_;
    int event_depth_ = 0;
    std::vector<std::unique_ptr<Control>> graveyard_;
};

// A control array: elements by index, the design-time ones made with the array and more loaded
// at run time (copying the lowest element's properties, hidden until shown).
template <class T>
class ControlArray {
public:
    // Elements lower..upper exist from the start (none when upper < lower). parent is the form,
    // a container control or, for menu arrays, the parent menu.
    template <class Parent>
    ControlArray(Parent& parent, std::string name, int lower, int upper)
        : name_(std::move(name)) {
        Parent* p = &parent;
        std::string n = name_;
        make_ = [p, n]() { return std::make_unique<T>(*p, n); };
        for (int i = lower; i <= upper; ++i) {
            auto e = make_();
            static_cast<Control*>(e.get())->SetIndex(i);
            design_.push_back(i);
            items_.emplace(i, std::move(e));
        }
    }
    ~ControlArray() = default;
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    bool IsLoaded(int index) const { return items_.count(index) != 0; }
    T* Get(int index) {
        auto it = items_.find(index);
        return it == items_.end() ? nullptr : it->second.get();
    }
    // The element; an index that is not loaded gives a spare that nothing shows.
    T& operator()(int index) {
        if (T* e = Get(index)) return *e;
        return Spare(index);
    }
    // Loads element index (Load control(index)); returns the element, or the loaded one.
    T& Load(int index) {
        if (T* e = Get(index)) return *e;
        auto e = make_();
        static_cast<Control*>(e.get())->SetIndex(index);
        if (!items_.empty()) {
            const T& proto = *items_.begin()->second;
            static_cast<Control*>(e.get())->CopyFrom(proto);
            if constexpr (std::is_base_of_v<Menu, T>) e->PlaceAfter(LastMenu());
            static_cast<Control*>(e.get())->visible_ = false;
        }
        T& ref = *e;
        items_.emplace(index, std::move(e));
        if (wire_) wire_(index, ref);
        ref.form().ControlLoaded(ref);
        return ref;
    }
    // Unloads an element loaded at run time (design-time elements stay). Safe from the
    // element's own events.
    bool Unload(int index) {
        auto it = items_.find(index);
        if (it == items_.end()) return false;
        for (int d : design_) {
            if (d == index) return false;
        }
        std::unique_ptr<Control> dead(it->second.release());
        items_.erase(it);
        dead->DetachFromForm();
        Desktop& desk = dead->desktop();
        desk.DestroyLater(std::move(dead));
        return true;
    }
    int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
    int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
    int Count() const { return static_cast<int>(items_.size()); }
    std::vector<int> Indexes() const {
        std::vector<int> v;
        for (const auto& [i, e] : items_) v.push_back(i);
        return v;
    }
    template <class Fn>
    void ForEach(Fn fn) {
        for (auto& [i, e] : items_) fn(i, *e);
    }
    // Wires every element now and every element loaded later.
    void WireEach(std::function<void(int index, T& element)> wire) {
        wire_ = std::move(wire);
        for (auto& [i, e] : items_) wire_(i, *e);
    }
    const std::string& Name() const { return name_; }

private:
    T& Spare(int index) {
        if (!items_.empty()) {
            items_.begin()->second->desktop().ReportError(
                name_ + "(" + std::to_string(index) + ") is not loaded");
        }
        if (!spare_) {
            spare_ = make_();
            static_cast<Control*>(spare_.get())->SetIndex(index);
            static_cast<Control*>(spare_.get())->DetachFromForm();
        }
        return *spare_;
    }
    Menu* LastMenu() {
        if constexpr (std::is_base_of_v<Menu, T>) {
            // The sibling of the array that stands last in the parent menu.
            Menu* last = nullptr;
            for (auto& [i, e] : items_) {
                Menu* m = e.get();
                if (!last) { last = m; continue; }
                if (m->ParentMenu() != nullptr) {
                    const auto& sib = m->ParentMenu()->Items();
                    size_t pm = 0, pl = 0;
                    for (size_t k = 0; k < sib.size(); ++k) {
                        if (sib[k] == m) pm = k;
                        if (sib[k] == last) pl = k;
                    }
                    if (pm > pl) last = m;
                }
            }
            return last;
        } else {
            return nullptr;
        }
    }

    std::string name_;
    std::function<std::unique_ptr<T>()> make_;
    std::map<int, std::unique_ptr<T>> items_;
    std::vector<int> design_;
    std::unique_ptr<T> spare_;
    std::function<void(int, T&)> wire_;
};

}  // namespace platform
