// The control kinds of the headless forms model: labels, buttons, pictures, check and option
// buttons, frames, shapes and range controls.
#include <algorithm>

#include "forms/forms.h"

namespace platform {

// --- Label -----------------------------------------------------------------------------------

Label::Label(Form& form, std::string name, std::string caption)
    : Control(form, ControlKind::Label, std::move(name)), caption_(std::move(caption)) {}
// The base constructor registers the label with its form before caption_ is initialised, so the
// caption cannot be read during registration. It is stored without a change notice.
Label::Label(Control& container, std::string name, std::string caption)
    : Control(container, ControlKind::Label, std::move(name)), caption_(std::move(caption)) {}

void Label::SetCaption(const std::string& caption) { Assign(caption_, caption, Prop::Caption); }
// Several properties share Prop::Style, so an observer told of it cannot tell which one changed
// and has to read them all again.
void Label::SetAlignment(platform::Alignment a) { Assign(alignment_, a, Prop::Style); }
void Label::SetWordWrap(bool on) { Assign(word_wrap_, on, Prop::Style); }
void Label::SetAutoSize(bool on) { Assign(auto_size_, on, Prop::Style); }
void Label::SetTransparent(bool on) { Assign(transparent_, on, Prop::Style); }
void Label::SetBorderStyle(int style) { Assign(border_style_, style, Prop::Style); }
void Label::SetFitFloor(double points) { Assign(fit_floor_, points, Prop::Style); }
// The cast is unchecked, so the source must really be a Label. The same holds for the CopyFrom of
// the other kinds.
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
// The other buttons are switched off before this one is switched on, so observers never see two
// defaults on a form. The inner calls pass false and skip the loop, which ends the recursion after
// one level. Switching a default off leaves the form without one.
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
// The same rule as for SetDefault, kept on a separate flag, so one button may be both the default
// and the cancel button.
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
// Raises the event with no AcceptsUserInput test, whereas Click makes one. UserKeyDown tests the
// button before it calls this.
void CommandButton::Press() { Raise(OnClick); }
// The default and cancel flags are left out on purpose of the one-per-form rule: copying them
// would give a form two such buttons without passing through SetDefault or SetCancel.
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
// A border takes 4 pixels off the width in total, which is 60 twips: a bordered box 1215 wide has
// 1155 inside. A box narrower than its border gives 0, not a negative width.
int PictureBox::ScaleWidth() const {
    return std::max(0, Width() - (border_style_ ? PixelsToTwips(4) : 0));
}
int PictureBox::ScaleHeight() const {
    return std::max(0, Height() - (border_style_ ? PixelsToTwips(4) : 0));
}
// The recorded operations are kept and retrace_ is set to the first of them, so that AddOp can
// compare the new drawing with the old. Settling first ends an earlier retrace: two clears in a
// row with nothing drawn between them empty the list at the second.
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
// Ends a retrace by cutting off what was not drawn again. With 10 operations recorded and 7
// matched since the clear, the last 3 go and revision_ rises by one. It notifies nobody, and it
// changes the drawing although it is const, so the fields it touches are mutable.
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
        // An operation equal to the one recorded at this place is only stepped over, with no new
        // revision and no notice. After A, B, C and a clear, drawing A matches; drawing X then
        // differs from B, so Settle cuts B and C and the list becomes A, X.
        if (retrace_ < drawing_.size() && drawing_[retrace_] == op) {
            ++retrace_;
            return;
        }
        Settle();
    }
    // A picture box that is redrawn many times a second keeps only a bounded history.
    if (drawing_.size() >= 4096) drawing_.erase(drawing_.begin(), drawing_.begin() + 1024);
    // At 4096 entries the oldest 1024 are dropped in one go, leaving 3072 before this one is
    // added. Dropping a block means the remaining entries are shifted once in 1024 additions and
    // not at every one.
    drawing_.push_back(std::move(op));
    ++revision_;
    Notify(Prop::Drawing);
}
// Prints at the current position, which PrintAt then moves to the start of the next line, so
// repeated calls write lines one below the other.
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
    // A point is 20 twips, and a line is taken as 1.2 times the font size: 10 points advance y by
    // 240 twips. The advance is one line whatever the text holds, and x returns to 0 even when the
    // text began further right.
    current_y_ = y + static_cast<int>(Font().size * 20 * 1.2);
}
void PictureBox::DrawLine(int x1, int y1, int x2, int y2, Color color, int width) {
    // A width below 1 is drawn as 1. The current position moves to the end of the line; boxes and
    // ellipses leave it where it was.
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
// The recorded drawing and the current position are not copied, only the design properties.
void PictureBox::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    const auto& o = static_cast<const PictureBox&>(other);
    picture_ = o.picture_;
    border_style_ = o.border_style_;
    align_ = o.align_;
}

// --- CheckBox --------------------------------------------------------------------------------

CheckBox::CheckBox(Form& form, std::string name, std::string caption)
    : Control(form, ControlKind::CheckBox, std::move(name)), caption_(std::move(caption)) {}
CheckBox::CheckBox(Control& container, std::string name, std::string caption)
    : Control(container, ControlKind::CheckBox, std::move(name)), caption_(std::move(caption)) {}

void CheckBox::SetCaption(const std::string& caption) { Assign(caption_, caption, Prop::Caption); }
// A value outside 0 to 2 is ignored. OnClick is raised for changes made by program code as well as
// by the operator. The value is stored before the event, so a handler reads the new one, and a
// handler that sets the same value again returns at once.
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
    // 0 and 2 both turn to 1, and 1 turns to 0. SetValue raises OnClick, so raising it here as
    // well would deliver it twice.
    SetValue(value_ == 1 ? 0 : 1);
}
void CheckBox::UserKeyPress(int key_ascii) {
    EventScope scope(desktop());
    // The character tested is the one the handlers left behind, so a handler that sets it to 0
    // keeps the box from turning.
    if (PreKeyPress(key_ascii) && key_ascii == ' ') Click();
}
void CheckBox::UserMouseClickRelease(int button, int shift, int x, int y) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    // The value is turned here and not through SetValue, which would raise OnClick before
    // OnMouseUp. The events then follow in the order MouseUp, Click, and both handlers read the
    // new value.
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
// A group is the set of option buttons with the same container; the tab page is not compared.
// Buttons that were on are turned off and their observers told, but their OnClick is not raised.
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
    // The group is cleared before this button is set, so no observer is told of a change while two
    // buttons are on.
    if (on) ClearGroup();
    value_ = on;
    Notify(Prop::Value);
    // Turning a button off from code raises no event, and it leaves the group with no choice made.
    if (on) Raise(OnClick);
}
void OptionButton::SetGraphical(bool on) { Assign(graphical_, on, Prop::Style); }
void OptionButton::SetPicture(int picture) { Assign(picture_, picture, Prop::Picture); }
void OptionButton::Click() {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    // A click on the button already chosen still counts as a click. SetValue would return early
    // for it, so the event is raised directly.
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
    // The choice is made before MouseUp, so its handler reads the new value. SetValue is not used
    // because it would raise OnClick too early. A button already on keeps its value and raises
    // both events all the same.
    if (!value_) {
        ClearGroup();
        value_ = true;
        Notify(Prop::Value);
    }
    Raise(OnMouseUp, button, shift, x, y);
    Raise(OnClick);
}
// The value is not copied: an element copied from a chosen button in the same container would make
// a second button that is on, as ClearGroup is not involved here.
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
    // Replaces the button-face colour that every control starts with.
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
// A width of 0 is accepted here, while a Line needs at least 1.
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
    // Replaces the base's starting box of 1215 by 375 with an empty one. The qualified call writes
    // the box directly and does not go through Line's own Move and SetPoints.
    Control::Move(0, 0, 0, 0);
}
Line::Line(Control& container, std::string name)
    : Control(container, ControlKind::Line, std::move(name)) {
    Control::Move(0, 0, 0, 0);
}

// The end points keep the direction of the line, while the base geometry keeps the rectangle
// around it. From (300, 100) to (0, 400) the box is left 0, top 100, width 300, height 300.
void Line::SetPoints(int x1, int y1, int x2, int y2) {
    if (x1 == x1_ && y1 == y1_ && x2 == x2_ && y2 == y2_) return;
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    Control::Move(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
    // The base tells the observers only when the box changes. Turning the diagonal from (0,
    // 0)-(300, 300) into (0, 300)-(300, 0) leaves the box as it was, so without this notice the
    // line would not be redrawn. When the box does change, Geometry is told twice.
    Notify(Prop::Geometry);
}
// The size is taken as the distance to the second point and may be negative, which the base Move
// refuses: a left of 300 with a width of -300 puts the second point at x 0.
void Line::Move(int left, int top, int width, int height) {
    SetPoints(left, top, left + width, top + height);
}
void Line::SetBorderColor(Color c) { Assign(border_color_, c, Prop::Style); }
void Line::SetBorderWidth(int w) {
    if (w < 1 || border_width_ == w) return;
    border_width_ = w;
    Notify(Prop::Style);
}
// The end points are copied along with the box the base has copied, so the two still describe the
// same line.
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
// The bounds may be given in either order, and the value starts at the smaller one: min 100 and
// max 0 start at 0.
RangeControl::RangeControl(Control& container, ControlKind kind, std::string name, int min,
                           int max)
    : Control(container, kind, std::move(name)), min_(min), max_(max),
      value_(std::min(min, max)) {}

// The test works for a reversed range too: min 100 and max 0 accept 0 to 100, ends included.
bool RangeControl::InRange(int v) const {
    return v >= std::min(min_, max_) && v <= std::max(min_, max_);
}
// Moving one bound past the other is allowed and simply gives a reversed range.
void RangeControl::SetMin(int v) { SetRange(v, max_); }
void RangeControl::SetMax(int v) { SetRange(min_, v); }
void RangeControl::SetRange(int min, int max) {
    if (min == min_ && max == max_) return;
    min_ = min;
    max_ = max;
    // The new range is told before the value is fitted into it, so an observer reading the value
    // during this notice may still find it outside the bounds. The Value notice follows.
    Notify(Prop::Range);
    if (!InRange(value_)) {
        // std::clamp requires its low bound not to exceed the high one, hence the min and max
        // around the two. A value of 80 becomes 50 when the range shrinks from 0..100 to 0..50.
        // OnChange is not raised for this.
        value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
        Notify(Prop::Value);
    }
}
// A value out of range is ignored here, whereas the operator's UserScroll and UserChange move it
// to the nearest bound.
void RangeControl::SetValue(int v) {
    EventScope scope(desktop());
    if (!InRange(v) || v == value_) return;
    value_ = v;
    Notify(Prop::Value);
    if (raises_change_) Raise(OnChange);
}
// Only 0 and 1 are accepted. Width and height are not exchanged, so the caller has to resize the
// control itself.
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
    // 255 by 375 twips is 17 by 25 pixels.
    Move(0, 0, 255, 375);
}
UpDown::UpDown(Control& container, std::string name, int min, int max)
    : RangeControl(container, ControlKind::UpDown, std::move(name), min, max) {
    Move(0, 0, 255, 375);
}
void UpDown::SetIncrement(int n) {
    // Zero and negative steps are ignored, so the direction of a step depends only on the arrow
    // pressed and the order of the bounds.
    if (n > 0) increment_ = n;
}
void UpDown::SetWrap(bool on) { wrap_ = on; }
void UpDown::Step(int direction) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    // A reversed range (Min above Max) counts down on the up arrow.
    const int sign = min_ <= max_ ? 1 : -1;
    // With min 100, max 0, an increment of 5 and a value of 50, the up arrow gives 45.
    int v = value_ + direction * sign * increment_;
    // What goes past the end is dropped, not carried over. In 0..10 with an increment of 3,
    // stepping up from 9 gives 12, which becomes 0 with wrap and 10 without. After this line v is
    // within the range, so the next test cannot undo it.
    if (v > hi) v = wrap_ ? lo : hi;
    if (v < lo) v = wrap_ ? hi : lo;
    if (v != value_) {
        value_ = v;
        Notify(Prop::Value);
        Raise(OnChange);
    }
    // The arrow's own event comes after OnChange and is raised even when the value stayed at its
    // limit.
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
    // Zero and negative amounts are ignored, and observers are not told of a new one.
    if (n > 0) small_change_ = n;
}
void ScrollingRange::SetLargeChange(int n) {
    if (n > 0) large_change_ = n;
}
// A step of a drag still going on: the value follows and OnScroll is raised, even if the value
// stayed the same, but OnChange waits for UserChange.
void ScrollingRange::UserScroll(int value) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    if (value != value_) {
        value_ = value;
        Notify(Prop::Value);
    }
    // Lets UserChange know that a drag came before it.
    scrolled_ = true;
    Raise(OnScroll);
}
// Ends a scroll or makes a single change. After a drag from 10 to 40 the value is already 40 when
// UserChange(40) arrives; the remembered scroll is what makes OnChange come through. Without a
// drag, an unchanged value raises nothing.
void ScrollingRange::UserChange(int value) {
    EventScope scope(desktop());
    if (!AcceptsUserInput()) return;
    value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    const bool was_scrolling = scrolled_;
    // Cleared before the early return and before the handler runs, so one drag accounts for one
    // OnChange only.
    scrolled_ = false;
    if (value == value_ && !was_scrolling) return;
    if (value != value_) {
        value_ = value;
        Notify(Prop::Value);
    }
    Raise(OnChange);
}
// Whether a drag is under way belongs to the running control and is not copied.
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
    // A frequency below 1 is ignored and the old one stays.
    if (n < 1 || n == tick_frequency_) return;
    tick_frequency_ = n;
    Notify(Prop::Style);
}
void Slider::SetTickStyle(int s) {
    // Styles outside 0 to 3 are ignored.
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
    // Anything but 0 counts as 1. This must come before Move, which picks the size by it: 0 gives
    // a bar 2400 wide and 255 high, 1 the reverse.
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
    // SetValue still tells the observers of a new value, so the bar is redrawn, but OnChange is
    // not raised.
    raises_change_ = false;
    Move(0, 0, 2400, 255);
}
ProgressBar::ProgressBar(Control& container, std::string name, int min, int max)
    : RangeControl(container, ControlKind::ProgressBar, std::move(name), min, max) {
    raises_change_ = false;
    Move(0, 0, 2400, 255);
}

}  // namespace platform
