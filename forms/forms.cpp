// The forms and the desktop of the headless forms model.
#include "forms/forms.h"

#include <algorithm>
#include <cstdio>

namespace platform {

// --- Form ------------------------------------------------------------------------------------

Form::Form(Desktop& desktop, std::string name)
    : Control(ControlKind::Form, std::move(name), desktop) {
    // A form counts as its own form, so code that reaches a control's form through form_ works on
    // the form itself too.
    form_ = this;
    visible_ = false;
    Control::Move(0, 0, 4800, 3600);
    desktop.AddForm(this);
}

Form::~Form() {
    Desktop& d = desktop();
    // Taken out of the desktop's lists first, so that nothing called from here on can find or
    // activate the dying form through them.
    d.RemoveForm(this);
    if (d.observer_) d.observer_->FormDestroyed(*this);
    // Works on a copy with the member already cleared, so an observer that removes itself during
    // the call can't upset the loop.
    auto observers = observers_;
    observers_.clear();
    for (auto* o : observers) o->ControlDestroyed(*this);
    // Controls outlive the form only when owned elsewhere; they must not reach back.
    for (Control* c : controls_) {
        c->attached_ = false;
        c->form_ = nullptr;
    }
}

void Form::SetCaption(const std::string& caption) { Assign(caption_, caption, Prop::Caption); }

void Form::SetBorderStyle(platform::BorderStyle style) { Assign(border_style_, style, Prop::Style); }

void Form::SetControlBox(bool on) { Assign(control_box_, on, Prop::Style); }

void Form::SetMinButton(bool on) { Assign(min_button_, on, Prop::Style); }

void Form::SetMaxButton(bool on) { Assign(max_button_, on, Prop::Style); }

void Form::SetShowInTaskbar(bool on) { Assign(show_in_taskbar_, on, Prop::Style); }

// Only stored: PlaceForShow reads it at the first show after a load, so a form already on the
// screen does not move.
void Form::SetStartPosition(platform::StartPosition p) { start_position_ = p; }

void Form::SetWindowState(platform::WindowState s) {
    EventScope scope(desktop());
    // Setting the same state again does nothing, so neither the notice nor OnResize is repeated.
    if (window_state_ == s) return;
    window_state_ = s;
    Notify(Prop::WindowState);
    if (loaded_) Raise(OnResize);
}

void Form::SetMdiChild(bool on) { Assign(mdi_child_, on, Prop::Style); }

void Form::SetMdiParent(bool on) { Assign(mdi_parent_, on, Prop::Style); }

void Form::SetKeyPreview(bool on) { key_preview_ = on; }

void Form::SetIcon(int picture) { Assign(icon_, picture, Prop::Picture); }

void Form::SetPicture(int picture) { Assign(picture_, picture, Prop::Picture); }

void Form::SetMoveable(bool on) { moveable_ = on; }

// The width of both side borders together, in twips: 8 pixels for the sizable styles, 6 for the
// other framed ones.
int Form::ChromeWidth() const {
    switch (border_style_) {
        case platform::BorderStyle::None: return 0;
        case platform::BorderStyle::Sizable:
        case platform::BorderStyle::SizableToolWindow: return PixelsToTwips(8);
        default: return PixelsToTwips(6);
    }
}

int Form::ChromeHeight() const {
    int px = 0;
    // Either a caption or a control box is enough to give the form a title bar; with neither, only
    // the borders count.
    const bool title = !caption_.empty() || control_box_;
    switch (border_style_) {
        case platform::BorderStyle::None: px = 0; break;
        case platform::BorderStyle::Sizable: px = 8 + (title ? 23 : 0); break;
        case platform::BorderStyle::SizableToolWindow: px = 8 + (title ? 17 : 0); break;
        case platform::BorderStyle::FixedToolWindow: px = 6 + (title ? 17 : 0); break;
        default: px = 6 + (title ? 23 : 0); break;
    }
    // The menu bar is counted once, however many top menus are visible. A sizable form with a
    // title and a menu has 8 + 23 + 20 = 51 pixels of chrome.
    for (const Menu* m : TopMenus()) {
        if (m->Visible()) {
            px += 20;
            break;
        }
    }
    return PixelsToTwips(px);
}

int Form::ScaleWidth() const { return std::max(0, Width() - ChromeWidth()); }
int Form::ScaleHeight() const { return std::max(0, Height() - ChromeHeight()); }

// The chrome is measured at this moment, so a caption or menu that adds height later is not
// allowed for in the outer size set here.
void Form::SetClientSize(int width, int height) {
    Move(Left(), Top(), width + ChromeWidth(), height + ChromeHeight());
}

void Form::Move(int left, int top, int width, int height) {
    EventScope scope(desktop());
    // Compared before the move, since Width() and Height() give the new size afterwards.
    const bool resized = width != Width() || height != Height();
    Control::Move(left, top, width, height);
    if (resized && loaded_ && width >= 0 && height >= 0) Raise(OnResize);
}

bool Form::IsActive() const { return desktop().active_ == this; }

void Form::Load() {
    EventScope scope(desktop());
    if (loaded_) return;
    // An MDI child lives in the main window, which is loaded first.
    if (mdi_child_) {
        if (Form* p = desktop().MdiParent(); p && p != this) p->Load();
    }
    // Set before OnLoad is raised, so a handler that calls Load or Show on this form meets the
    // check above instead of loading it twice. The observer also hears of the form before the
    // handler runs.
    loaded_ = true;
    desktop().FormLoaded(*this);
    Raise(OnLoad);
}

int Form::MdiAreaWidth() const {
    int w = ScaleWidth();
    for (const Control* c : controls_) {
        // Controls inside a container take no room of their own here, and hidden ones free theirs.
        if (c->Container() != nullptr || !c->Visible()) continue;
        if (c->Kind() == ControlKind::PictureBox) {
            const auto a = static_cast<const PictureBox*>(c)->Align();
            // Only picture boxes docked at a side narrow the area: with a scale width of 12000 and
            // a left box of 1500, 10500 remain.
            if (a == platform::Align::Left || a == platform::Align::Right) w -= c->Width();
        }
    }
    return std::max(0, w);
}

// The counterpart of MdiAreaWidth: status bars and picture boxes docked at the top or bottom take
// height away. Never below 0, even when they need more than the form has.
int Form::MdiAreaHeight() const {
    int h = ScaleHeight();
    for (const Control* c : controls_) {
        if (c->Container() != nullptr || !c->Visible()) continue;
        if (c->Kind() == ControlKind::StatusBar) {
            h -= c->Height();
        } else if (c->Kind() == ControlKind::PictureBox) {
            const auto a = static_cast<const PictureBox*>(c)->Align();
            if (a == platform::Align::Top || a == platform::Align::Bottom) h -= c->Height();
        }
    }
    return std::max(0, h);
}

// A child the station opens without placing it goes where the platform put such windows: one
// title bar down and right of the last, so that every window opened in a row can be seen and
// grabbed. The first free step is taken; when the next step would leave the area, the steps
// start again at the top left.
void Form::Cascade() {
    Desktop& d = desktop();
    Form* main = d.MdiParent();
    if (!main) return;
    constexpr int kStep = 24 * kTwipsPerPixel;
    const int area_w = main->MdiAreaWidth(), area_h = main->MdiAreaHeight();
    auto taken = [&](int at) {
        for (Form* f : d.Forms()) {
            // A step is taken only when a visible child stands exactly on it in both directions;
            // one the operator has moved slightly off frees it.
            if (f != this && f->MdiChild() && f->Loaded() && f->Visible() && f->Left() == at &&
                f->Top() == at) {
                return true;
            }
        }
        return false;
    };
    int fitting = 0;
    // The first step is tried even when the window is larger than the area; further steps must
    // leave room for the whole window.
    while (fitting == 0 || (fitting * kStep + Width() <= area_w && fitting * kStep + Height() <= area_h)) {
        if (!taken(fitting * kStep)) {
            Control::Move(fitting * kStep, fitting * kStep, Width(), Height());
            return;
        }
        ++fitting;
        if (fitting > 1000) break;
    }
    int shown = 0;
    for (Form* f : d.Forms()) {
        if (f != this && f->MdiChild() && f->Loaded() && f->Visible()) ++shown;
    }
    // Every fitting step is taken, so the count of visible children picks one to share: with 5
    // fitting steps and 7 children shown, 7 % 5 puts this one on step 2.
    const int at = (shown % std::max(1, fitting)) * kStep;
    Control::Move(at, at, Width(), Height());
}

// Runs before the form becomes visible, so it appears in its place rather than jumping there. It
// moves through Control::Move, which leaves OnResize to Show.
void Form::PlaceForShow() {
    Desktop& d = desktop();
    int area_w = d.ScreenWidth(), area_h = d.ScreenHeight();
    int origin_x = 0, origin_y = 0;
    // A child is placed within the main window's free area, not the screen.
    if (mdi_child_) {
        if (Form* p = d.MdiParent()) {
            area_w = p->MdiAreaWidth();
            area_h = p->MdiAreaHeight();
        }
    } else if (border_style_ == platform::BorderStyle::Sizable && (Width() > area_w || Height() > area_h)) {
        // A window larger than the screen would hide its own title bar and borders: it opens
        // at the screen's size, where the operator can reach every edge.
        Control::Move(Left(), Top(), std::min(Width(), area_w), std::min(Height(), area_h));
    }
    switch (start_position_) {
        case platform::StartPosition::CenterScreen:
            // Held at 0 or above, so a window larger than the area keeps its top left corner in
            // view. An area of 12000 and a width of 4800 give a left of 3600.
            Control::Move(std::max(0, origin_x + (area_w - Width()) / 2),
                          std::max(0, origin_y + (area_h - Height()) / 2), Width(), Height());
            break;
        case platform::StartPosition::CenterOwner: {
            // The owner is the active form, or the main window when none is active or this form
            // is. A child, or a form without an owner, is centred in the area instead.
            Form* owner = d.active_ && d.active_ != this ? d.active_ : d.MdiParent();
            if (owner && owner != this && !mdi_child_) {
                Control::Move(owner->Left() + (owner->Width() - Width()) / 2,
                              owner->Top() + (owner->Height() - Height()) / 2, Width(), Height());
            } else {
                Control::Move((area_w - Width()) / 2, (area_h - Height()) / 2, Width(), Height());
            }
            break;
        }
        case platform::StartPosition::WindowsDefault:
            if (mdi_child_) Cascade();
            break;
        default: break;
    }
}

void Form::Show(bool modal) {
    EventScope scope(desktop());
    Load();
    // The OnLoad handler may have unloaded the form again; then there is nothing to show.
    if (!loaded_) return;
    Desktop& d = desktop();
    if (mdi_child_) {
        if (Form* p = d.MdiParent(); p && p != this && !p->Visible()) p->Show();
    }
    if (modal && !modal_) {
        // Told before the window appears, so that it appears modal.
        modal_ = true;
        Notify(Prop::Modal);
    }
    if (!visible_) {
        // Placed once per load: after a Hide, the form comes back where it was left, while
        // UnloadSelf clears shown_once_ so that the next load places it anew.
        if (!shown_once_) PlaceForShow();
        visible_ = true;
        Notify(Prop::Visible);
    }
    if (!shown_once_) {
        // Set before the event, so a handler that shows the form again does not raise this first
        // OnResize twice.
        shown_once_ = true;
        Raise(OnResize);
    }
    if (!loaded_ || !visible_) {   // a handler closed it again
        if (modal_) {
            modal_ = false;
            Notify(Prop::Modal);
        }
        return;
    }
    if (!modal) {
        Activate();
        return;
    }
    // On the stack before the activation, so handlers run by Activate already find this form
    // through ModalForm(). FormHidden takes it off again.
    d.modal_stack_.push_back(this);
    Activate();
    if (d.observer_) d.observer_->RunModal(*this);
    // A modal show without a front end (or a script that left it open) does not block.
}

// The form stays loaded and keeps its position and controls; only UnloadSelf ends the load. Hiding
// a hidden form does nothing.
void Form::Hide() {
    EventScope scope(desktop());
    if (!visible_) return;
    visible_ = false;
    Notify(Prop::Visible);
    desktop().FormHidden(*this, false);
    if (modal_) {
        modal_ = false;
        Notify(Prop::Modal);
    }
}

void Form::SetVisible(bool on) {
    if (on) {
        Show();
    } else {
        Hide();
    }
}

// Only the outermost scope gives the activation back: at a depth of 2 this just counts down.
OwnBoxScope::~OwnBoxScope() {
    // Still inside the scope while the window takes the activation back, so that it neither
    // reloads nor closes for it.
    if (depth_ == 1 && form_.Loaded() && form_.Visible() && !form_.IsActive()) form_.Activate();
    --depth_;
}

void Form::Activate() {
    if (!loaded_ || !visible_) return;
    desktop().Activate(this);
}

// Returns whether the form is unloaded at the end. query is false when Unload has already asked
// this form, so that OnQueryUnload is not raised a second time.
bool Form::UnloadSelf(UnloadMode mode, bool query) {
    EventScope scope(desktop());
    if (!loaded_) return true;
    if (query) {
        int cancel = 0;
        Raise(OnQueryUnload, cancel, mode);
        if (cancel != 0) return false;
    }
    int cancel = 0;
    Raise(OnUnload, cancel);
    // The handler may have unloaded the form itself; a nested unload counts as success, a
    // cancelled one on a loaded form as refusal.
    if (cancel != 0 || !loaded_) return !loaded_;
    Desktop& d = desktop();
    if (visible_) {
        visible_ = false;
        Notify(Prop::Visible);
    }
    // Cleared before FormHidden and AfterUnload, so that handlers run from there see the form as
    // unloaded and a repeated Unload returns at once.
    loaded_ = false;
    shown_once_ = false;
    d.FormHidden(*this, true);
    if (modal_) {
        modal_ = false;
        Notify(Prop::Modal);
    }
    active_control_ = nullptr;
    d.FormUnloaded(*this);
    Raise(AfterUnload);
    return true;
}

bool Form::Unload(UnloadMode mode) {
    EventScope scope(desktop());
    if (!loaded_) return true;
    if (!mdi_parent_) return UnloadSelf(mode, true);
    // The main window asks itself, then every child, before anything closes.
    int cancel = 0;
    Raise(OnQueryUnload, cancel, mode);
    // A refusal by the main window's own query returns without OnUnloadRefused; that event is for
    // refusals that come later.
    if (cancel != 0) return false;
    auto children = [this] {
        std::vector<Form*> v;
        // A list of its own, because handlers may open or close forms and so change the desktop's
        // list during the loops below.
        for (Form* f : desktop().Forms()) {
            if (f != this && f->Loaded() && f->MdiChild()) v.push_back(f);
        }
        return v;
    };
    const auto refused = [this] {
        Raise(OnUnloadRefused);
        return false;
    };
    for (Form* f : children()) {
        int c = 0;
        f->Raise(f->OnQueryUnload, c, UnloadMode::MdiForm);
        if (c != 0) return refused();
    }
    // Gathered afresh, since the queries may have opened or closed children. OnUnload can still
    // refuse here, and children closed before that stay closed.
    for (Form* f : children()) {
        if (!f->UnloadSelf(UnloadMode::MdiForm, false)) return refused();
    }
    if (!UnloadSelf(mode, false)) return refused();
    return true;
}

// Both name and index must match, so the members of a control array are told apart; the first one
// registered wins.
Control* Form::FindControl(const std::string& name, int index) const {
    for (Control* c : controls_) {
        if (c->Name() == name && c->Index() == index) return c;
    }
    return nullptr;
}

std::vector<Menu*> Form::TopMenus() const {
    std::vector<Menu*> v;
    for (Control* c : controls_) {
        if (c->Kind() == ControlKind::Menu) {
            auto* m = static_cast<Menu*>(c);
            if (m->ParentMenu() == nullptr) v.push_back(m);
        }
    }
    return v;
}

// With several buttons marked as default, the one registered first is taken.
CommandButton* Form::DefaultButton() const {
    for (Control* c : controls_) {
        if (c->Kind() == ControlKind::CommandButton && static_cast<CommandButton*>(c)->Default()) {
            return static_cast<CommandButton*>(c);
        }
    }
    return nullptr;
}

CommandButton* Form::CancelButton() const {
    for (Control* c : controls_) {
        if (c->Kind() == ControlKind::CommandButton && static_cast<CommandButton*>(c)->Cancel()) {
            return static_cast<CommandButton*>(c);
        }
    }
    return nullptr;
}

void Form::PopupMenu(Menu& menu, int x, int y) {
    Desktop& d = desktop();
    // Remembered even without an observer; FormUnloaded drops it when the menu's form unloads, so
    // that it does not outlast the form.
    d.last_popup_ = &menu;
    if (d.observer_) d.observer_->ShowPopupMenu(*this, menu, x, y);
}

void Form::BeginWindowDrag() {
    if (desktop().observer_ && moveable_) desktop().observer_->BeginWindowDrag(*this);
}

// Goes through the full unload, so the handlers can refuse and the form then stays open.
void Form::UserClose() { Unload(UnloadMode::ControlMenu); }

void Form::UserActivated() {
    if (!loaded_ || !visible_) return;
    desktop().Activate(this);
}

// The size is unchanged, so this goes straight to Control::Move and needs no resize check.
void Form::UserMoved(int left, int top) { Control::Move(left, top, Width(), Height()); }

// The size given is that of the client area; the chrome is added to get the outer size, and
// OnResize follows from Move.
void Form::UserResized(int client_width, int client_height) {
    Move(Left(), Top(), client_width + ChromeWidth(), client_height + ChromeHeight());
}

void Form::UserSetWindowState(platform::WindowState s) { SetWindowState(s); }

void Form::UserMouseWheel(int delta, int shift, int x, int y) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    Raise(OnMouseWheel, delta, shift, x, y);
}

void Form::Register(Control* c) { controls_.push_back(c); }

void Form::Unregister(Control* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
    // The focus is dropped without OnLostFocus, as the control is on its way out. Controls it
    // contained lose their container, so no pointer to it is left behind.
    if (active_control_ == c) active_control_ = nullptr;
    for (Control* other : controls_) {
        if (other->container_ == c) other->container_ = nullptr;
    }
}

void Form::ControlLoaded(Control& c) {
    // Controls added before the form is loaded are not announced one by one.
    if (loaded_ && desktop().observer_) desktop().observer_->ControlAdded(c);
}

void Form::FocusMovedTo(Control* c) {
    EventScope scope(desktop());
    if (active_control_ == c) return;
    Control* old = active_control_;
    // Changed before the events, so both handlers see the new state. If OnLostFocus moves the
    // focus elsewhere, the check below keeps OnGotFocus from a control that no longer has it.
    active_control_ = c;
    if (old) old->Raise(old->OnLostFocus);
    if (c && active_control_ == c) c->Raise(c->OnGotFocus);
}

// --- Desktop ---------------------------------------------------------------------------------

Desktop::Desktop() = default;

// Clears the waiting controls while the desktop's other members still exist, since their
// destructors may call back into it.
Desktop::~Desktop() { graveyard_.clear(); }

std::vector<Form*> Desktop::LoadedForms() const {
    std::vector<Form*> v;
    for (Form* f : forms_) {
        if (f->Loaded()) v.push_back(f);
    }
    return v;
}

Form* Desktop::MdiParent() const {
    for (Form* f : forms_) {
        if (f->IsMdiParent()) return f;
    }
    return nullptr;
}

Form* Desktop::ModalForm() const { return modal_stack_.empty() ? nullptr : modal_stack_.back(); }

void Desktop::SetScreenSize(int width, int height) {
    // Each dimension is taken on its own; zero or a negative value leaves the earlier one.
    if (width > 0) screen_width_ = width;
    if (height > 0) screen_height_ = height;
}

int Desktop::RegisterPictureFile(const std::string& path) {
    // The same path gets the number it already has. New numbers follow the count: with two files
    // registered, the third gets kFirstFilePicture + 2.
    for (const auto& [n, p] : picture_files_) {
        if (p == path) return n;
    }
    const int n = kFirstFilePicture + static_cast<int>(picture_files_.size());
    picture_files_.emplace(n, path);
    return n;
}

std::string Desktop::PictureFile(int picture) const {
    auto it = picture_files_.find(picture);
    return it == picture_files_.end() ? std::string() : it->second;
}

void Desktop::ReportError(const std::string& message) {
    // A sink that throws does not lose the message: it falls through to stderr.
    if (error_sink_) {
        try {
            error_sink_(message);
            return;
        } catch (...) {
        }
    }
    std::fprintf(stderr, "forms: %s\n", message.c_str());
}

// Inside an event the control may be the one whose handler is running, so it waits in graveyard_
// until LeaveEvent reaches depth 0.
void Desktop::DestroyLater(std::unique_ptr<Control> control) {
    if (event_depth_ == 0) {
        control.reset();
        return;
    }
    graveyard_.push_back(std::move(control));
}

void Desktop::LeaveEvent() {
    if (--event_depth_ > 0 || graveyard_.empty()) return;
    // Moved aside before destruction, so destructors that enter and leave events again find an
    // empty graveyard_ and cannot disturb the list being cleared.
    auto dead = std::move(graveyard_);
    graveyard_.clear();
    dead.clear();
}

void Desktop::AddForm(Form* f) { forms_.push_back(f); }

void Desktop::RemoveForm(Form* f) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
    activation_order_.erase(std::remove(activation_order_.begin(), activation_order_.end(), f),
                            activation_order_.end());
    modal_stack_.erase(std::remove(modal_stack_.begin(), modal_stack_.end(), f),
                       modal_stack_.end());
    // No other form is activated in its place here; that is done by FormHidden when a form is
    // hidden or unloaded.
    if (active_ == f) {
        active_ = nullptr;
        if (observer_) observer_->ActiveFormChanged(nullptr);
    }
}

void Desktop::FormLoaded(Form& f) {
    if (observer_) observer_->FormLoaded(f);
}

void Desktop::FormUnloaded(Form& f) {
    activation_order_.erase(std::remove(activation_order_.begin(), activation_order_.end(), &f),
                            activation_order_.end());
    if (last_popup_ && &last_popup_->form() == &f) last_popup_ = nullptr;
    if (observer_) observer_->FormUnloaded(f);
}

void Desktop::Activate(Form* f) {
    EventScope scope(*this);
    if (active_ == f || f == nullptr) return;
    Form* old = active_;
    active_ = f;
    // Keeps each form once, the latest active last: with A, B, C in the list, activating A gives
    // B, C, A.
    activation_order_.erase(std::remove(activation_order_.begin(), activation_order_.end(), f),
                            activation_order_.end());
    activation_order_.push_back(f);
    if (observer_) observer_->ActiveFormChanged(f);
    if (old && old->Loaded()) old->Raise(old->OnDeactivate);
    if (active_ != f) return;   // the Deactivate handler moved the activation on
    f->Raise(f->OnActivate);
}

void Desktop::FormHidden(Form& f, bool unloading) {
    EventScope scope(*this);
    modal_stack_.erase(std::remove(modal_stack_.begin(), modal_stack_.end(), &f),
                       modal_stack_.end());
    // Hiding a form that is not active leaves the activation where it is.
    if (active_ != &f) return;
    if (!unloading) f.Raise(f.OnDeactivate);
    // The OnDeactivate handler may have activated another form already; that choice stands.
    if (active_ != &f) return;
    // Cleared before the next form is activated, so that Activate finds no old form and does not
    // raise OnDeactivate again.
    active_ = nullptr;
    // Searched from the end, so the activation goes back to the most recently active form that is
    // still loaded and visible.
    for (auto it = activation_order_.rbegin(); it != activation_order_.rend(); ++it) {
        Form* next = *it;
        if (next != &f && next->Loaded() && next->Visible()) {
            Activate(next);
            return;
        }
    }
    if (observer_) observer_->ActiveFormChanged(nullptr);
}

}  // namespace platform
