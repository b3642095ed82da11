// The common part of every control of the headless forms model: identity, geometry in twips,
// colours, font, focus, the events every control can raise and the observer interface through
// which the Qt front end renders it. The rules of the model are written down in forms.h.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/colors_fonts.h"

namespace platform {

class Form;
class Desktop;
class Control;

// Geometry is in twips: 1440 per inch, 15 per pixel at 96 dpi.
inline constexpr int kTwipsPerPixel = 15;
constexpr int TwipsToPixels(int twips) {
    return twips >= 0 ? (twips + 7) / kTwipsPerPixel : -((-twips + 7) / kTwipsPerPixel);
}
constexpr int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// Mouse buttons in the button argument of the mouse events (and in the held-button state).
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;
// Shift state bits of mouse and key events.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// Key codes of KeyDown and KeyUp (the Windows virtual-key numbers the station's handlers test).
// Letters are their capitals 'A'..'Z' (65..90), digits '0'..'9' (48..57).
inline constexpr int kKeyBack = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyShift = 16;
inline constexpr int kKeyControl = 17;
inline constexpr int kKeyMenu = 18;
inline constexpr int kKeyPause = 19;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyPageUp = 33;
inline constexpr int kKeyPageDown = 34;
inline constexpr int kKeyEnd = 35;
inline constexpr int kKeyHome = 36;
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;
// The page, End, Home and arrow keys: the keys that move within a list, a box or a calendar.
inline constexpr bool IsNavigationKey(int key_code) { return key_code >= kKeyPageUp && key_code <= kKeyDown; }
inline constexpr int kKeyInsert = 45;
inline constexpr int kKeyDelete = 46;
inline constexpr int kKeyNumpad0 = 96;   // .. 105
inline constexpr int kKeyMultiply = 106;
inline constexpr int kKeyAdd = 107;
inline constexpr int kKeySubtract = 109;
inline constexpr int kKeyDecimal = 110;
inline constexpr int kKeyDivide = 111;
inline constexpr int kKeyF1 = 112;       // .. F12 = 123

// Mouse pointer shapes (the numbers the station's windows set).
inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerArrow = 1;
inline constexpr int kPointerCross = 2;
inline constexpr int kPointerIBeam = 3;
inline constexpr int kPointerSizeNS = 7;
inline constexpr int kPointerSizeWE = 9;
inline constexpr int kPointerHourglass = 11;
inline constexpr int kPointerNoDrop = 12;
inline constexpr int kPointerArrowHourglass = 13;
inline constexpr int kPointerSizeAll = 15;
inline constexpr int kPointerHand = 99;

enum class ControlKind {
    Form, Label, CommandButton, Image, PictureBox, TextBox, ComboBox, ImageCombo, ListBox,
    CheckBox, OptionButton, Frame, Shape, Line, UpDown, Slider, ProgressBar, ScrollBar, Grid,
    TreeView, TabStrip, StatusBar, Menu, DatePicker, MonthView, ImageList
};
const char* KindName(ControlKind kind);

// How a control aligns text in its box.
enum class Alignment { Left = 0, Right = 1, Center = 2 };

// What changed, as told to observers. a and b narrow it down where it helps the renderer
// (a grid cell's row and column, a list item, a tree node id, a tab or panel number).
enum class Prop {
    Caption, Text, TextSelection, Geometry, Visible, Enabled, ForeColor, BackColor, Font,
    Picture, ToolTip, Tag, TabOrder, MousePointer, ZOrder, Container, Focus, Style,
    Value, Range, Items, ListIndex, ItemSelected, Cells, CellLayout, GridSelection, Scroll,
    Nodes, Tabs, Panels, Drawing, Redraw, Checked, Shortcut, WindowState, Modal, Refresh,
    // A grid's data rows put in, taken out or moved: rows a..b (before or after) changed place.
    GridRows,
};
struct Change {
    Prop prop;
    int a = -1;
    int b = -1;
};

class ControlObserver {
public:
    virtual ~ControlObserver() = default;
    virtual void ControlChanged(Control& control, const Change& change) = 0;
    // The control is being destroyed; drop every reference to it.
    virtual void ControlDestroyed(Control& control) = 0;
};

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    int Index() const { return index_; }          // -1 unless an element of a control array
    std::string FullName() const;                 // "lblSVPill(3)" or "cmdOK"
    Form& form() const { return *form_; }
    Desktop& desktop() const;

    // The container (frame, picture box, tab control) the control sits in; nullptr = the form.
    // On a tab control, ContainerTab() is the tab page (0-based).
    Control* Container() const { return container_; }
    int ContainerTab() const { return container_tab_; }
    void SetContainer(Control& container, int tab = 0);
    virtual bool IsContainer() const { return false; }

    // Geometry in twips, relative to the container's client area.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { Move(v, top_, width_, height_); }
    void SetTop(int v) { Move(left_, v, width_, height_); }
    void SetWidth(int v) { Move(left_, top_, v, height_); }
    void SetHeight(int v) { Move(left_, top_, width_, v); }
    virtual void Move(int left, int top, int width, int height);
    void Move(int left, int top) { Move(left, top, width_, height_); }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool on);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Visible itself and in every container up to the form (and on the shown tab page).
    bool ShownOnForm() const;
    // Enabled itself and in every container, and the form too.
    bool EnabledOnForm() const;

    Color ForeColor() const { return fore_color_; }
    void SetForeColor(Color c);
    Color BackColor() const { return back_color_; }
    void SetBackColor(Color c);
    const platform::Font& Font() const { return font_; }
    void SetFont(const platform::Font& f);
    void SetFontBold(bool on);
    void SetFontSize(double points);
    void SetFontName(const std::string& name);

    const std::string& ToolTipText() const { return tooltip_; }
    void SetToolTipText(const std::string& t);
    int TabIndex() const { return tab_index_; }
    void SetTabIndex(int i);
    bool TabStop() const { return tab_stop_; }
    void SetTabStop(bool on);
    const std::string& Tag() const { return tag_; }
    void SetTag(const std::string& t);
    int MousePointer() const { return mouse_pointer_; }
    void SetMousePointer(int pointer);
    // A picture (forms_pictures.h) shown as the mouse pointer over the control in place of the
    // MousePointer shape; kPicNone (0) gives the shape back.
    int MouseIcon() const { return mouse_icon_; }
    void SetMouseIcon(int picture);

    // Focus: SetFocus moves the form's focus here (raising LostFocus on the control that had
    // it, then GotFocus here) and activates the form. Ignored for controls that cannot take
    // the focus, or that are hidden or disabled.
    void SetFocus();
    bool HasFocus() const;
    virtual bool CanTakeFocus() const { return false; }

    // 0 brings the control to the front of its siblings, 1 sends it to the back.
    void ZOrder(int position = 0);
    // Starts a drag of this control (the drop raises DragDrop on the control it lands on).
    void Drag();
    // Asks the renderer to repaint (no event).
    void Refresh();

    // Events every control can raise. Handlers are wired once by the window; a handler that is
    // not set is simply not called.
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnGotFocus;
    std::function<void()> OnLostFocus;
    std::function<void(int button, int shift, int x, int y)> OnMouseDown;
    std::function<void(int button, int shift, int x, int y)> OnMouseUp;
    std::function<void(int button, int shift, int x, int y)> OnMouseMove;
    std::function<void(int& key_code, int shift)> OnKeyDown;
    std::function<void(int& key_code, int shift)> OnKeyUp;
    std::function<void(int& key_ascii)> OnKeyPress;
    std::function<void(Control& source, int x, int y)> OnDragDrop;

    // --- What the operator does (the GUI calls these; so do tests) ---------------------------
    // Each is ignored when the control does not take input now (hidden, disabled, or another
    // window is modal). Coordinates are twips relative to the control.
    virtual void Click();
    void DblClick();
    void UserMouseDown(int button, int shift, int x, int y);
    void UserMouseUp(int button, int shift, int x, int y);
    // The operator's click with the mouse, as the button comes up over the control after going
    // down there: MouseUp, then Click. A check box or an option button turns first, so that its
    // MouseUp handler reads the value the click gave it (MouseDown, the turn, MouseUp, Click).
    virtual void UserMouseClickRelease(int button, int shift, int x, int y);
    void UserMouseMove(int button, int shift, int x, int y);
    // A key went down. Returns true when the front end should go on with the key's own action
    // (caret movement and the like); false when a handler cancelled the key (set the code to
    // 0), it pressed the Default or Cancel button, or the model has done the action itself
    // (Delete in a text box). No KeyPress should follow a false.
    virtual bool UserKeyDown(int key_code, int shift);
    void UserKeyUp(int key_code, int shift);
    // A character was typed (after KeyDown). The control applies it unless a handler set it to 0.
    virtual void UserKeyPress(int key_ascii);
    // A whole key stroke: KeyDown, KeyPress (when key_ascii is not 0), KeyUp.
    void UserKey(int key_code, int shift, int key_ascii);
    void UserDragDrop(Control& source, int x, int y);
    // The operator moved the focus here (the GUI's focus-in). A control of the main window
    // takes the focus without taking the activation from the view active inside it.
    void UserFocus();
    bool AcceptsUserInput() const;

    void AddObserver(ControlObserver* observer);
    void RemoveObserver(ControlObserver* observer);

protected:
    Control(Form& form, ControlKind kind, std::string name);
    Control(Control& container, ControlKind kind, std::string name);
    // The form's own base: form_ is the form itself.
    Control(ControlKind kind, std::string name, Desktop& desktop);

    void Notify(Prop prop, int a = -1, int b = -1);
    // Sets a property's field and tells the observers, when the value is a new one.
    template <class T, class V>
    void Assign(T& field, const V& value, Prop prop) {
        if (field == value) return;
        field = value;
        Notify(prop);
    }
    // KeyPreview and KeyPress handlers; false when the character was swallowed (or the control
    // takes no input), else key_ascii holds the character to apply.
    bool PreKeyPress(int& key_ascii);
    // Calls an event handler: a copy of it, so that the handler may replace itself; an exception
    // escaping the handler is caught and reported, never passed to the caller.
    template <class F, class... Args>
    void Raise(const std::function<F>& handler, Args&&... args);
    void ReportHandlerError(const char* what);
    // Copies the design-time properties of another control of the same kind (control arrays).
    virtual void CopyFrom(const Control& other);
    // Takes the control off its form (and menu): observers are told it is gone.
    virtual void DetachFromForm();

private:
    template <class T> friend class ControlArray;
    friend class Form;
    void SetIndex(int index) { index_ = index; }

    ControlKind kind_;
    std::string name_;
    int index_ = -1;
    Form* form_ = nullptr;
    Desktop* desktop_ = nullptr;
    Control* container_ = nullptr;
    int container_tab_ = 0;
    int left_ = 0, top_ = 0, width_ = 1215, height_ = 375;
    bool visible_ = true;
    bool enabled_ = true;
    Color fore_color_ = kWindowText;
    Color back_color_ = kButtonFace;
    platform::Font font_;
    std::string tooltip_;
    int tab_index_ = 0;
    bool tab_stop_ = true;
    std::string tag_;
    int mouse_pointer_ = kPointerDefault;
    int mouse_icon_ = 0;
    std::vector<ControlObserver*> observers_;
    bool attached_ = false;

    friend class Desktop;
};

// Keeps the desktop's event depth while a handler runs, so that controls unloaded from inside
// their own events are destroyed only once every handler has returned.
class EventScope {
public:
    explicit EventScope(Desktop& desktop);
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

private:
    Desktop& desktop_;
};

template <class F, class... Args>
void Control::Raise(const std::function<F>& handler, Args&&... args) {
    if (!handler) return;
    std::function<F> copy = handler;
    EventScope scope(desktop());
    try {
        copy(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        ReportHandlerError(e.what());
    } catch (...) {
        ReportHandlerError("unknown exception");
    }
}

}  // namespace platform
