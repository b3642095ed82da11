// The date picker and the month view of the headless forms model.
#include <algorithm>

#include "forms/forms.h"

namespace platform {

namespace {

// The years a date control shows.
bool InCalendarRange(const Date& d) { return d.Year() >= 1 && d.Year() <= 9999; }

}  // namespace

// --- Dates -----------------------------------------------------------------------------------

DatePicker::DatePicker(Form& form, std::string name)
    : Control(form, ControlKind::DatePicker, std::move(name)) {
    // Both constructors give the control the same window background and starting size; keep the
    // two bodies alike.
    SetBackColor(kWindowBack);
    Move(0, 0, 1695, 315);
}
DatePicker::DatePicker(Control& container, std::string name)
    : Control(container, ControlKind::DatePicker, std::move(name)) {
    SetBackColor(kWindowBack);
    Move(0, 0, 1695, 315);
}
// A date outside min_ to max_ is dropped, not clamped, and setting the date already held does
// nothing. Only a Notify goes out; OnChange belongs to UserSetValue.
void DatePicker::SetValue(const Date& d) {
    if (!InCalendarRange(d) || d < min_ || d > max_ || d == value_) return;
    value_ = d;
    Notify(Prop::Value);
}
void DatePicker::SetMinDate(const Date& d) {
    // Refusing a minimum above max_ keeps min_ <= max_, so the value can be pulled to one limit
    // without crossing the other.
    if (!InCalendarRange(d) || d > max_) return;
    min_ = d;
    Notify(Prop::Range);
    // A value left below the new minimum moves up to it: with 5 March held, a minimum of 1 June
    // makes the value 1 June. OnChange is not raised.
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
    // The fields are assigned directly, so no limit check runs and no notification is sent. The
    // cast requires other to be a DatePicker.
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
    // SetValue does nothing when the day is already chosen, yet the click event below is still
    // raised.
    SetValue(d);
    // The handler gets a date of its own, which stays the same if the caller's d changes while it
    // runs.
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
    // Goes through SetValue alone, so the value is announced but neither date event is raised.
    SetValue(d);
}
void MonthView::CopyFrom(const Control& other) {
    Control::CopyFrom(other);
    value_ = static_cast<const MonthView&>(other).value_;
}

}  // namespace platform
