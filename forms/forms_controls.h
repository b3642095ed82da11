// The control kinds of the headless forms model. Each keeps its properties, raises its events
// and tells its observers what changed; none knows how it is drawn. See forms.h for the rules.
// This header holds the labels, buttons, pictures, check and option buttons, frames, shapes and
// range controls, and brings in the other kinds: the text boxes and item lists, the grid and tree,
// the window parts (tabs, status bar, menus, image list) and the date controls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/forms_control.h"
#include "forms/forms_dates.h"
#include "forms/forms_grid.h"
#include "forms/forms_text_controls.h"
#include "forms/forms_window_parts.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
class Label : public Control {
public:
    Label(Form& form, std::string name, std::string caption = "");
    Label(Control& container, std::string name, std::string caption = "");

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    platform::Alignment Alignment() const { return alignment_; }
    void SetAlignment(platform::Alignment a);
    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool on);
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool on);
    bool Transparent() const { return transparent_; }   // BackStyle 0
    void SetTransparent(bool on);
    int BorderStyle() const { return border_style_; }     // 0 none, 1 fixed single
    void SetBorderStyle(int style);
    // A caption wider than the label is drawn in a smaller size of its font, down to this size in points, so
    // that a long text is seen whole where the room is fixed (one line still too wide ends in an ellipsis and
    // shows whole as the label's tip); 0 (the default) draws it in its font and cuts what does not fit.
    double FitFloor() const { return fit_floor_; }
    void SetFitFloor(double points);

protected:
    void CopyFrom(const Control& other) override;

private:
    std::string caption_;
    platform::Alignment alignment_ = platform::Alignment::Left;
    bool word_wrap_ = true;
    bool auto_size_ = false;
    bool transparent_ = false;
    int border_style_ = 0;
    double fit_floor_ = 0;
};

// ---------------------------------------------------------------------------------------------
class CommandButton : public Control {
public:
    CommandButton(Form& form, std::string name, std::string caption = "");
    CommandButton(Control& container, std::string name, std::string caption = "");

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // A picture button (graphical style) shows picture number Picture() above its caption.
    int Picture() const { return picture_; }
    void SetPicture(int picture);
    bool Graphical() const { return graphical_; }
    void SetGraphical(bool on);
    // Enter on the form presses the default button (a button with the focus presses itself),
    // Escape the cancel button (wherever the focus is).
    bool Default() const { return default_; }
    void SetDefault(bool on);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on);
    // Pressing the button from code (Value = True): raises Click whatever the enabled state.
    void Press();

    bool CanTakeFocus() const override { return true; }

protected:
    void CopyFrom(const Control& other) override;

private:
    std::string caption_;
    int picture_ = 0;
    bool graphical_ = false;
    bool default_ = false;
    bool cancel_ = false;
};

// ---------------------------------------------------------------------------------------------
class Image : public Control {
public:
    Image(Form& form, std::string name, int picture = 0);
    Image(Control& container, std::string name, int picture = 0);

    int Picture() const { return picture_; }
    void SetPicture(int picture);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    int BorderStyle() const { return border_style_; }
    void SetBorderStyle(int style);

protected:
    void CopyFrom(const Control& other) override;

private:
    int picture_ = 0;
    bool stretch_ = false;
    int border_style_ = 0;
};

// ---------------------------------------------------------------------------------------------
// One drawing operation of a picture box (its persistent drawing, as with AutoRedraw).
struct DrawOp {
    enum class Kind { Text, Line, Box, FilledBox, Ellipse, FilledEllipse };
    Kind kind = Kind::Line;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // twips in the picture box
    Color color = kBlack;
    int width = 1;                       // pen width in pixels
    std::string text;
    platform::Font font;
    friend bool operator==(const DrawOp&, const DrawOp&) = default;
};

enum class Align { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

class PictureBox : public Control {
public:
    PictureBox(Form& form, std::string name);
    PictureBox(Control& container, std::string name);

    bool IsContainer() const override { return true; }
    bool CanTakeFocus() const override { return true; }

    int Picture() const { return picture_; }
    void SetPicture(int picture);
    int BorderStyle() const { return border_style_; }   // 0 none, 1 fixed single
    void SetBorderStyle(int style);
    platform::Align Align() const { return align_; }    // docking on a main window
    void SetAlign(platform::Align a);
    int ScaleWidth() const;
    int ScaleHeight() const;

    // Drawing, in twips of the picture box, in ForeColor and Font unless told otherwise.
    void Cls();
    void PrintText(const std::string& text);             // at CurrentX/CurrentY, then moves down
    void PrintAt(int x, int y, const std::string& text);
    void DrawLine(int x1, int y1, int x2, int y2, Color color, int width = 1);
    void DrawBox(int x1, int y1, int x2, int y2, Color color, bool filled);
    void DrawEllipse(int x1, int y1, int x2, int y2, Color color, bool filled);
    int CurrentX() const { return current_x_; }
    int CurrentY() const { return current_y_; }
    void SetCurrentX(int x) { current_x_ = x; }
    void SetCurrentY(int y) { current_y_ = y; }
    const std::vector<DrawOp>& Drawing() const {
        Settle();
        return drawing_;
    }
    // Moves whenever the drawing differs from the one it was when last read.
    uint64_t DrawingRevision() const {
        Settle();
        return revision_;
    }

protected:
    void CopyFrom(const Control& other) override;

private:
    static constexpr size_t kNotRetracing = static_cast<size_t>(-1);
    void AddOp(DrawOp op);
    void Settle() const;
    int picture_ = 0;
    int border_style_ = 1;
    platform::Align align_ = platform::Align::None;
    int current_x_ = 0, current_y_ = 0;
    // A box cleared and drawn again as it was (a meter, many times a second, mostly unchanged)
    // keeps its drawing while the new ops match it: retrace_ counts the ops matched since the
    // clear, and the first op that differs, or the next read, drops the rest.
    mutable std::vector<DrawOp> drawing_;
    mutable size_t retrace_ = kNotRetracing;
    mutable uint64_t revision_ = 0;
};

// ---------------------------------------------------------------------------------------------
class CheckBox : public Control {
public:
    CheckBox(Form& form, std::string name, std::string caption = "");
    CheckBox(Control& container, std::string name, std::string caption = "");

    bool CanTakeFocus() const override { return true; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int Value() const { return value_; }   // 0 cleared, 1 ticked, 2 greyed
    // From code: a change raises Click; values outside 0..2 are ignored.
    void SetValue(int value);
    bool Graphical() const { return graphical_; }
    void SetGraphical(bool on);
    int Picture() const { return picture_; }
    void SetPicture(int picture);
    platform::Alignment Alignment() const { return alignment_; }   // Right: box on the right
    void SetAlignment(platform::Alignment a);

    // The operator's click ticks a cleared or greyed box and clears a ticked one (Click).
    void Click() override;
    // The mouse's click: the box turns, MouseUp reads the new value, then Click.
    void UserMouseClickRelease(int button, int shift, int x, int y) override;
    // A Space typed on the box clicks it, unless a KeyPress handler took the key.
    void UserKeyPress(int key_ascii) override;

protected:
    void CopyFrom(const Control& other) override;

private:
    std::string caption_;
    int value_ = 0;
    bool graphical_ = false;
    int picture_ = 0;
    platform::Alignment alignment_ = platform::Alignment::Left;
};

// ---------------------------------------------------------------------------------------------
// Option buttons with the same container form one group: setting one clears the others.
class OptionButton : public Control {
public:
    OptionButton(Form& form, std::string name, std::string caption = "");
    OptionButton(Control& container, std::string name, std::string caption = "");

    bool CanTakeFocus() const override { return true; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Value() const { return value_; }
    // From code: true on a cleared button clears its group and raises Click; false clears it.
    void SetValue(bool on);
    bool Graphical() const { return graphical_; }
    void SetGraphical(bool on);
    int Picture() const { return picture_; }
    void SetPicture(int picture);

    // The operator's click selects the button (Click, also when it was selected already).
    void Click() override;
    // The mouse's click: the button is selected, MouseUp reads it, then Click.
    void UserMouseClickRelease(int button, int shift, int x, int y) override;
    // A Space typed on the button clicks it, unless a KeyPress handler took the key.
    void UserKeyPress(int key_ascii) override;

protected:
    void CopyFrom(const Control& other) override;

private:
    void ClearGroup();
    std::string caption_;
    bool value_ = false;
    bool graphical_ = false;
    int picture_ = 0;
};

// ---------------------------------------------------------------------------------------------
class Frame : public Control {
public:
    Frame(Form& form, std::string name, std::string caption = "");
    Frame(Control& container, std::string name, std::string caption = "");

    bool IsContainer() const override { return true; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int BorderStyle() const { return border_style_; }   // 0 none, 1 single
    void SetBorderStyle(int style);

protected:
    void CopyFrom(const Control& other) override;

private:
    std::string caption_;
    int border_style_ = 1;
};

// ---------------------------------------------------------------------------------------------
enum class ShapeKind { Rectangle = 0, Square = 1, Oval = 2, Circle = 3, RoundedRectangle = 4,
                       RoundedSquare = 5 };

class Shape : public Control {
public:
    Shape(Form& form, std::string name, ShapeKind kind = ShapeKind::Rectangle);
    Shape(Control& container, std::string name, ShapeKind kind = ShapeKind::Rectangle);

    ShapeKind ShapeType() const { return shape_; }
    void SetShape(ShapeKind kind);
    Color FillColor() const { return fill_color_; }
    void SetFillColor(Color c);
    bool Filled() const { return filled_; }        // FillStyle solid (true) or transparent
    void SetFilled(bool on);
    Color BorderColor() const { return border_color_; }
    void SetBorderColor(Color c);
    int BorderWidth() const { return border_width_; }   // pixels; 0 = no border
    void SetBorderWidth(int w);
    bool Opaque() const { return opaque_; }        // BackStyle: the back colour shows
    void SetOpaque(bool on);

protected:
    void CopyFrom(const Control& other) override;

private:
    ShapeKind shape_;
    Color fill_color_ = kBlack;
    bool filled_ = false;
    Color border_color_ = kBlack;
    int border_width_ = 1;
    bool opaque_ = false;
};

// ---------------------------------------------------------------------------------------------
// A line from (X1, Y1) to (X2, Y2) in twips of its container; its geometry is the bounding box.
class Line : public Control {
public:
    Line(Form& form, std::string name);
    Line(Control& container, std::string name);

    int X1() const { return x1_; }
    int Y1() const { return y1_; }
    int X2() const { return x2_; }
    int Y2() const { return y2_; }
    void SetPoints(int x1, int y1, int x2, int y2);
    Color BorderColor() const { return border_color_; }
    void SetBorderColor(Color c);
    int BorderWidth() const { return border_width_; }
    void SetBorderWidth(int w);

    void Move(int left, int top, int width, int height) override;

protected:
    void CopyFrom(const Control& other) override;

private:
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    Color border_color_ = kBlack;
    int border_width_ = 1;
};

// ---------------------------------------------------------------------------------------------
// Controls with a value in a range. From code, a value outside the range is ignored (the value
// stays as it was), as the station's procedures ignored the error such a value raised.
class RangeControl : public Control {
public:
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Value() const { return value_; }
    void SetMin(int v);
    void SetMax(int v);
    void SetRange(int min, int max);
    // A change raises Change (not for progress bars, which raise no events of their own).
    void SetValue(int v);
    bool InRange(int v) const;
    int Orientation() const { return orientation_; }   // 0 horizontal, 1 vertical
    void SetOrientation(int o);

    std::function<void()> OnChange;

protected:
    RangeControl(Form& form, ControlKind kind, std::string name, int min, int max);
    RangeControl(Control& container, ControlKind kind, std::string name, int min, int max);
    void CopyFrom(const Control& other) override;
    bool raises_change_ = true;
    int min_, max_;
    int value_ = 0;
    int orientation_ = 0;
};

class UpDown : public RangeControl {
public:
    UpDown(Form& form, std::string name, int min = 0, int max = 10);
    UpDown(Control& container, std::string name, int min = 0, int max = 10);

    int Increment() const { return increment_; }
    void SetIncrement(int n);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool on);

    std::function<void()> OnUpClick;
    std::function<void()> OnDownClick;

    // The operator's arrows: Value moves by Increment (wrapping when Wrap), Change when it
    // moved, then UpClick or DownClick.
    void UserUp();
    void UserDown();

protected:
    void CopyFrom(const Control& other) override;

private:
    void Step(int direction);
    int increment_ = 1;
    bool wrap_ = false;
};

// Sliders and scroll bars: Scroll while the operator drags the thumb, Change when the value is
// set (by code, by a click on the track or an arrow, or when the thumb is let go).
class ScrollingRange : public RangeControl {
public:
    int SmallChange() const { return small_change_; }
    void SetSmallChange(int n);
    int LargeChange() const { return large_change_; }
    void SetLargeChange(int n);

    std::function<void()> OnScroll;

    void UserScroll(int value);    // thumb dragged: Value follows, Scroll
    void UserChange(int value);    // value chosen: Change when it differs

protected:
    using RangeControl::RangeControl;
    void CopyFrom(const Control& other) override;
    int small_change_ = 1;
    int large_change_ = 1;
    bool scrolled_ = false;   // the thumb moved since the last Change
};

class Slider : public ScrollingRange {
public:
    Slider(Form& form, std::string name, int min = 0, int max = 10);
    Slider(Control& container, std::string name, int min = 0, int max = 10);
    bool CanTakeFocus() const override { return true; }
    int TickFrequency() const { return tick_frequency_; }
    void SetTickFrequency(int n);
    int TickStyle() const { return tick_style_; }   // 0 bottom/right, 1 top/left, 2 both, 3 none
    void SetTickStyle(int s);

protected:
    void CopyFrom(const Control& other) override;

private:
    int tick_frequency_ = 1;
    int tick_style_ = 0;
};

class ScrollBar : public ScrollingRange {
public:
    // orientation 0 horizontal, 1 vertical
    ScrollBar(Form& form, std::string name, int orientation = 1);
    ScrollBar(Control& container, std::string name, int orientation = 1);
    bool CanTakeFocus() const override { return true; }
};

class ProgressBar : public RangeControl {
public:
    ProgressBar(Form& form, std::string name, int min = 0, int max = 100);
    ProgressBar(Control& container, std::string name, int min = 0, int max = 100);
};

}  // namespace platform
