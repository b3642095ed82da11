// The common behaviour of every control of the headless forms model: identity, geometry,
// properties, focus, the user's mouse and keys, observers and the event scope.
#include "forms/forms.h"

#include <algorithm>

namespace platform {

const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Form: return "Form";
        case ControlKind::Label: return "Label";
        case ControlKind::CommandButton: return "CommandButton";
        case ControlKind::Image: return "Image";
        case ControlKind::PictureBox: return "PictureBox";
        case ControlKind::TextBox: return "TextBox";
        case ControlKind::ComboBox: return "ComboBox";
        case ControlKind::ImageCombo: return "ImageCombo";
        case ControlKind::ListBox: return "ListBox";
        case ControlKind::CheckBox: return "CheckBox";
        case ControlKind::OptionButton: return "OptionButton";
        case ControlKind::Frame: return "Frame";
        case ControlKind::Shape: return "Shape";
        case ControlKind::Line: return "Line";
        case ControlKind::UpDown: return "UpDown";
        case ControlKind::Slider: return "Slider";
        case ControlKind::ProgressBar: return "ProgressBar";
        case ControlKind::ScrollBar: return "ScrollBar";
        case ControlKind::Grid: return "Grid";
        case ControlKind::TreeView: return "TreeView";
        case ControlKind::TabStrip: return "TabStrip";
        case ControlKind::StatusBar: return "StatusBar";
        case ControlKind::Menu: return "Menu";
        case ControlKind::DatePicker: return "DatePicker";
        case ControlKind::MonthView: return "MonthView";
        case ControlKind::ImageList: return "ImageList";
    }
    // There is no default label, so a value outside the enumeration lands here and still gets a
    // printable name.
    return "Control";
}

// --- EventScope ------------------------------------------------------------------------------

EventScope::EventScope(Desktop& desktop) : desktop_(desktop) { desktop_.EnterEvent(); }
// The destructor runs on every way out of the block, early returns and exceptions included, so
// each EnterEvent gets its LeaveEvent. Scopes nest: a User method opens one and the Raise inside
// it opens another.
EventScope::~EventScope() { desktop_.LeaveEvent(); }

// --- Control ---------------------------------------------------------------------------------

Control::Control(Form& form, ControlKind kind, std::string name)
    : kind_(kind), name_(std::move(name)), form_(&form), desktop_(&form.desktop()) {
    // Only the Control part of the object exists here. A virtual call made on the control during
    // Register would reach Control's version and not the derived one.
    form.Register(this);
    attached_ = true;
}

Control::Control(Control& container, ControlKind kind, std::string name)
    : kind_(kind), name_(std::move(name)), form_(&container.form()),
      desktop_(&container.desktop()) {
    form_->Register(this);
    attached_ = true;
    // A control placed directly on the form keeps a null container_, so the walks up the container
    // chain end there and never visit the form itself.
    if (&container != form_) container_ = &container;
}

// This constructor registers nothing and leaves attached_ false and form_ null, which is why
// AcceptsUserInput makes an exception for the Form kind.
Control::Control(ControlKind kind, std::string name, Desktop& desktop)
    : kind_(kind), name_(std::move(name)), desktop_(&desktop) {}

Control::~Control() {
    // A control that was detached earlier has already told its observers and left its form. The
    // other branch serves controls that never registered and observers added after a detach.
    if (attached_) {
        Control::DetachFromForm();
    } else {
        if (desktop_ && desktop_->last_popup_ == this) desktop_->last_popup_ = nullptr;
        auto observers = observers_;
        observers_.clear();
        for (auto* o : observers) o->ControlDestroyed(*this);
    }
}

void Control::DetachFromForm() {
    if (desktop_ && desktop_->last_popup_ == this) desktop_->last_popup_ = nullptr;
    if (!attached_) return;
    // The list is copied and emptied before anyone is told, because an observer may call
    // RemoveObserver from ControlDestroyed and would otherwise change the vector under the loop.
    // The form still lists the control while the observers are told; Unregister comes after.
    auto observers = observers_;
    observers_.clear();
    for (auto* o : observers) o->ControlDestroyed(*this);
    if (form_) form_->Unregister(this);
    attached_ = false;
}

Desktop& Control::desktop() const { return *desktop_; }

std::string Control::FullName() const {
    if (index_ < 0) return name_;
    return name_ + "(" + std::to_string(index_) + ")";
}

// Requests that cannot be met are dropped silently: the control itself, a container on another
// form, or one of the control's own descendants. Left and Top keep their numbers and from now on
// count from the new container.
void Control::SetContainer(Control& container, int tab) {
    if (&container == this || &container.form() != form_) return;
    // A container may not end up inside its own child.
    for (Control* c = &container; c; c = c->container_) {
        if (c == this) return;
    }
    Control* target = (&container == form_) ? nullptr : &container;
    if (container_ == target && container_tab_ == tab) return;
    container_ = target;
    // The page only matters on a tab strip, where ShownOnForm compares it with the page shown. A
    // negative page becomes 0.
    container_tab_ = tab < 0 ? 0 : tab;
    Notify(Prop::Container);
}

// A negative size rejects the whole call, position included. SetLeft, SetTop, SetWidth and
// SetHeight all come through this virtual method, so an override such as Line's sees them too.
// However many of the four numbers change, observers get one Geometry change.
void Control::Move(int left, int top, int width, int height) {
    if (width < 0 || height < 0) return;
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Notify(Prop::Geometry);
}

void Control::SetVisible(bool on) { Assign(visible_, on, Prop::Visible); }

void Control::SetEnabled(bool on) { Assign(enabled_, on, Prop::Enabled); }

// The variable child trails c by one level, because the page number is kept by the control sitting
// directly on the strip. For a label in a frame on page 1 of a strip, the frame's container_tab_
// of 1 is compared with Tab(), and the label's own number plays no part. The form's own visibility
// is not consulted.
bool Control::ShownOnForm() const {
    if (!visible_) return false;
    const Control* child = this;
    for (const Control* c = container_; c; child = c, c = c->container_) {
        if (!c->visible_) return false;
        if (c->kind_ == ControlKind::TabStrip &&
            static_cast<const TabStrip*>(c)->Tab() != child->container_tab_) {
            return false;
        }
    }
    return true;
}

bool Control::EnabledOnForm() const {
    if (!enabled_) return false;
    for (const Control* c = container_; c; c = c->container_) {
        if (!c->enabled_) return false;
    }
    // The form is not part of the container chain, so it is asked separately. A form asking about
    // itself has already passed the enabled_ test above.
    return form_ == nullptr || form_ == this || form_->enabled_;
}

// The answer holds only for the moment of the call, since a handler may hide or disable the
// control or open a modal form. That is why methods that raise one event after another may ask
// again. A form is tested for being enabled and for the modal form, but not for being visible.
bool Control::AcceptsUserInput() const {
    if (!attached_ && kind_ != ControlKind::Form) return false;
    if (kind_ != ControlKind::Form && (!ShownOnForm() || !EnabledOnForm())) return false;
    if (kind_ == ControlKind::Form && !enabled_) return false;
    Form* modal = desktop_->ModalForm();
    return modal == nullptr || modal == form_;
}

void Control::SetForeColor(Color c) { Assign(fore_color_, c, Prop::ForeColor); }

void Control::SetBackColor(Color c) { Assign(back_color_, c, Prop::BackColor); }

void Control::SetFont(const platform::Font& f) { Assign(font_, f, Prop::Font); }

void Control::SetFontBold(bool on) {
    // The change is made on a copy and handed to SetFont, so that Assign can compare the old font
    // with the new. Writing into font_ directly would leave the observers untold.
    platform::Font f = font_;
    f.bold = on;
    SetFont(f);
}

void Control::SetFontSize(double points) {
    if (points <= 0) return;
    platform::Font f = font_;
    f.size = points;
    SetFont(f);
}

void Control::SetFontName(const std::string& name) {
    platform::Font f = font_;
    f.name = name;
    SetFont(f);
}

void Control::SetToolTipText(const std::string& t) { Assign(tooltip_, t, Prop::ToolTip); }

// The other controls are not renumbered, so two of them can hold the same index.
void Control::SetTabIndex(int i) {
    if (tab_index_ == i || i < 0) return;
    tab_index_ = i;
    Notify(Prop::TabOrder);
}

void Control::SetTabStop(bool on) { Assign(tab_stop_, on, Prop::TabOrder); }

void Control::SetTag(const std::string& t) { Assign(tag_, t, Prop::Tag); }

void Control::SetMousePointer(int pointer) { Assign(mouse_pointer_, pointer, Prop::MousePointer); }
void Control::SetMouseIcon(int picture) { Assign(mouse_icon_, picture, Prop::MousePointer); }

// The call for program code: it does not look for a modal form, and it tells the observers about
// the focus itself. UserFocus is the operator's counterpart and does neither of these the same
// way.
void Control::SetFocus() {
    EventScope scope(desktop());
    if (kind_ == ControlKind::Form) {
        static_cast<Form*>(this)->Activate();
        return;
    }
    if (!attached_ || !CanTakeFocus() || !ShownOnForm() || !EnabledOnForm()) return;
    Form& f = *form_;
    if (f.Loaded() && f.Visible()) f.Activate();
    f.FocusMovedTo(this);
    Notify(Prop::Focus);
}

bool Control::HasFocus() const {
    return form_ != nullptr && form_->active_control_ == this;
}

// The end of the form's list is the front. With the list A, B, C, ZOrder(0) on B gives A, C, B,
// and ZOrder(1) gives B, A, C. Any position other than 0 means the back.
void Control::ZOrder(int position) {
    if (!attached_ || !form_ || form_ == this) return;
    auto& v = form_->controls_;
    auto it = std::find(v.begin(), v.end(), this);
    if (it == v.end()) return;
    v.erase(it);
    if (position == 0) {
        v.push_back(this);
    } else {
        v.insert(v.begin(), this);
    }
    Notify(Prop::ZOrder, position);
}

void Control::Drag() {
    // With no desktop observer there is nobody to carry out the drag, and the call does nothing.
    if (desktop_->observer_) desktop_->observer_->BeginDrag(*this);
}

void Control::Refresh() { Notify(Prop::Refresh); }

void Control::Click() {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    Raise(OnClick);
}

void Control::DblClick() {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    Raise(OnDblClick);
}

void Control::UserMouseDown(int button, int shift, int x, int y) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    Raise(OnMouseDown, button, shift, x, y);
}

void Control::UserMouseUp(int button, int shift, int x, int y) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    Raise(OnMouseUp, button, shift, x, y);
}

void Control::UserMouseClickRelease(int button, int shift, int x, int y) {
    // This outer scope spans both events. If the MouseUp handler unloads the control, its
    // destruction waits until the scope closes, so the Click call below still has an object to run
    // on.
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    Raise(OnMouseUp, button, shift, x, y);
    Click();   // ignored when MouseUp has hidden, disabled or unloaded the control
}

void Control::UserMouseMove(int button, int shift, int x, int y) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    Raise(OnMouseMove, button, shift, x, y);
}

// The form's handler goes first when KeyPreview is on, then the control's, then the Enter and
// Escape rules. Handlers get key_code by reference, so a code they replace, and not only a 0, is
// what the later steps test.
bool Control::UserKeyDown(int key_code, int shift) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return false;
    Form& f = *form_;
    if (f.KeyPreview() && &f != this) {
        f.Raise(f.OnKeyDown, key_code, shift);
        if (key_code == 0) return false;
    }
    Raise(OnKeyDown, key_code, shift);
    if (key_code == 0) return false;
    if (kind_ == ControlKind::CommandButton) {
        // A button with the focus is the one Enter presses (the front end's button takes no
        // Enter of its own); Escape still presses the form's Cancel button. Its other keys are
        // its own (Space clicks it).
        if (key_code == kKeyReturn && shift == 0) {
            Click();   // ignored when the key's handlers have hidden or disabled the button
            return false;
        }
        // Plain Enter has returned by now, so the only key a button lets through to the tests
        // below is plain Escape.
        if (key_code != kKeyEscape || shift != 0) return true;
    }
    if (key_code == kKeyReturn && shift == 0) {
        // A multi-line text box keeps Enter for itself, so the form's default button is not
        // pressed from there.
        if (kind_ == ControlKind::TextBox && static_cast<TextBox*>(this)->MultiLine()) return true;
        // Press raises OnClick without any test of its own, so the test has to be made here. When
        // the default button takes no input, the key goes back to the front end with true.
        if (CommandButton* b = f.DefaultButton(); b && b->AcceptsUserInput()) {
            b->Press();
            return false;
        }
    }
    if (key_code == kKeyEscape && shift == 0) {
        if (CommandButton* b = f.CancelButton(); b && b->AcceptsUserInput()) {
            b->Press();
            return false;
        }
    }
    return true;
}

void Control::UserKeyUp(int key_code, int shift) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    Form& f = *form_;
    if (f.KeyPreview() && &f != this) {
        f.Raise(f.OnKeyUp, key_code, shift);
        if (key_code == 0) return;
    }
    Raise(OnKeyUp, key_code, shift);
}

// The character is dropped after the handlers have seen it, as the base has nothing to apply it
// to. Kinds that act on characters override this, as CheckBox does for the space.
void Control::UserKeyPress(int key_ascii) { PreKeyPress(key_ascii); }

// Both handlers work on the caller's variable. If the form's handler turns 97 into 65, the
// control's handler receives 65 and the caller applies 65.
bool Control::PreKeyPress(int& key_ascii) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return false;
    Form& f = *form_;
    if (f.KeyPreview() && &f != this) {
        f.Raise(f.OnKeyPress, key_ascii);
        if (key_ascii == 0) return false;
    }
    Raise(OnKeyPress, key_ascii);
    return key_ascii != 0;
}

void Control::UserKey(int key_code, int shift, int key_ascii) {
    EventScope scope(desktop());
    // A false from UserKeyDown suppresses only the KeyPress. KeyUp is still tried, and is ignored
    // if the control no longer takes input.
    if (UserKeyDown(key_code, shift) && key_ascii != 0) UserKeyPress(key_ascii);
    UserKeyUp(key_code, shift);
}

void Control::UserDragDrop(Control& source, int x, int y) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    Raise(OnDragDrop, source, x, y);
}

void Control::UserFocus() {
    if (!AcceptsUserInput() || kind_ == ControlKind::Form || !CanTakeFocus()) return;
    Form& f = *form_;
    // A click into the main window's toolbar leaves the view active inside the main window the
    // active window: the main window is the frame of its views, not one of them.
    const Form* active = desktop_->ActiveForm();
    // True only when this form is the MDI parent and a loaded, visible child view is active. The
    // focus within the main window still moves below; only the activation is left alone.
    const bool view_stays = f.IsMdiParent() && active && active != &f && active->MdiChild() &&
                            active->Loaded() && active->Visible();
    if (f.Loaded() && f.Visible() && !view_stays) f.Activate();
    f.FocusMovedTo(this);
}

// Adding an observer twice has no effect, so it hears each change once. The list holds plain
// pointers and owns nothing: an observer must remove itself before it is destroyed.
void Control::AddObserver(ControlObserver* observer) {
    if (!observer) return;
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void Control::RemoveObserver(ControlObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer),
                     observers_.end());
}

void Control::Notify(Prop prop, int a, int b) {
    if (observers_.empty()) return;
    const Change change{prop, a, b};
    // One observer (the window's adapter) is the rule: told without copying the list, which it
    // may leave while being told.
    if (observers_.size() == 1) {
        observers_.front()->ControlChanged(*this, change);
        return;
    }
    // An observer may remove itself (or another) while being told.
    auto observers = observers_;
    for (auto* o : observers) {
        // An observer removed by an earlier one in this round may already be destroyed, so the
        // copied pointer is used only while it is still in the live list. One added during the
        // round is first told of the next change.
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) {
            o->ControlChanged(*this, change);
        }
    }
}

void Control::ReportHandlerError(const char* what) {
    desktop_->ReportError("event handler of " + FullName() + " failed: " + what);
}

// Identity stays with the target: name, index, form, tab index, observers and event handlers are
// not copied. The fields are written directly, so no observer is told. Overrides call this first
// and then copy their own fields.
void Control::CopyFrom(const Control& o) {
    container_ = o.container_;
    container_tab_ = o.container_tab_;
    left_ = o.left_;
    top_ = o.top_;
    width_ = o.width_;
    height_ = o.height_;
    visible_ = o.visible_;
    enabled_ = o.enabled_;
    fore_color_ = o.fore_color_;
    back_color_ = o.back_color_;
    font_ = o.font_;
    tooltip_ = o.tooltip_;
    tab_stop_ = o.tab_stop_;
    tag_ = o.tag_;
    mouse_pointer_ = o.mouse_pointer_;
    mouse_icon_ = o.mouse_icon_;
}

}  // namespace platform
