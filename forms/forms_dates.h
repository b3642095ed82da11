// The date controls of the headless forms model: the date picker and the month view.
#pragma once

#include <functional>

#include "forms/forms_control.h"
#include "platform/calendar.h"

namespace platform {

// The date picker: a date in a drop-down calendar. Setting Value from code raises no event;
// the operator's choice raises Change.
class DatePicker : public Control {
public:
    DatePicker(Form& form, std::string name);
    DatePicker(Control& container, std::string name);

    bool CanTakeFocus() const override { return true; }

    Date Value() const { return value_; }
    void SetValue(const Date& d);            // ignored out of range
    Date MinDate() const { return min_; }
    Date MaxDate() const { return max_; }
    void SetMinDate(const Date& d);
    void SetMaxDate(const Date& d);

    std::function<void()> OnChange;
    void UserSetValue(const Date& d);

protected:
    void CopyFrom(const Control& other) override;

private:
    Date value_;
    Date min_ = Date::FromCivil(1601, 1, 1);
    Date max_ = Date::FromCivil(9999, 12, 31);
};

// The month view: a calendar of one month; a click or double-click on a day raises DateClick
// or DateDblClick with that date.
class MonthView : public Control {
public:
    MonthView(Form& form, std::string name);
    MonthView(Control& container, std::string name);

    bool CanTakeFocus() const override { return true; }

    Date Value() const { return value_; }
    void SetValue(const Date& d);

    std::function<void(const Date& date)> OnDateClick;
    std::function<void(const Date& date)> OnDateDblClick;
    void UserClickDate(const Date& d);
    void UserDblClickDate(const Date& d);
    // The operator moved the chosen day with the keys (arrows, page keys, Home, End): the value
    // follows, and no event is raised.
    void UserSelectDate(const Date& d);

protected:
    void CopyFrom(const Control& other) override;

private:
    Date value_;
};

}  // namespace platform
