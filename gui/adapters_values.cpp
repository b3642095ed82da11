// The adapters of the value family: up-down buttons, sliders, scroll bars, progress bars,
// date pickers and month views.
// The base adapter, its helpers and the factory by control kind are in adapters.cpp.
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include "gui/adapters_internal.h"

namespace gui {

using namespace platform;

namespace {

QDate ToQDate(const Date& d) { return QDate(d.Year(), d.Month(), d.Day()); }
// A null date (no day at all) falls outside the controls' years, which ignore it.
Date FromQDate(const QDate& d) { return Date::FromCivil(d.year(), d.month(), d.day()); }

// --- UpDown -----------------------------------------------------------------------------------

class UpDownAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new QWidget(parent);
        up_ = new QToolButton(w);
        down_ = new QToolButton(w);
        for (QToolButton* b : {up_, down_}) {
            // The arrows take no keyboard, as the up-down control takes none: Tab passes them by
            // and the window's keys stay with the control that holds it (a panel's space bar
            // pauses, it does not turn the page).
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRepeat(true);
            b->setAutoRepeatDelay(400);
            b->setAutoRepeatInterval(80);
        }
        QObject::connect(up_, &QToolButton::clicked, &guard_, [this] {
            if (c_) static_cast<UpDown&>(*c_).UserUp();
        });
        QObject::connect(down_, &QToolButton::clicked, &guard_, [this] {
            if (c_) static_cast<UpDown&>(*c_).UserDown();
        });
        return w;
    }
    void Layout() {
        if (!widget_ || !c_) return;
        const bool horizontal = static_cast<const UpDown&>(*c_).Orientation() == 1;
        const int w = widget_->width(), h = widget_->height();
        up_->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
        down_->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
        if (horizontal) {
            down_->setGeometry(0, 0, w / 2, h);
            up_->setGeometry(w / 2, 0, w - w / 2, h);
        } else {
            up_->setGeometry(0, 0, w, h / 2);
            down_->setGeometry(0, h / 2, w, h - h / 2);
        }
    }
    void ApplyGeometry() override {
        ControlAdapter::ApplyGeometry();
        Layout();
    }
    void ApplyKind(const Change&) override { Layout(); }

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

// --- Slider / ScrollBar -----------------------------------------------------------------------

template <class W>
class RangeAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    ScrollingRange& range() const { return static_cast<ScrollingRange&>(*c_); }
    W* rw() const { return static_cast<W*>(widget_.data()); }
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new W(parent);
        QObject::connect(w, &W::sliderMoved, &guard_, [this](int v) {
            if (syncing_ || !c_) return;
            range().UserScroll(v);
        });
        QObject::connect(w, &W::sliderReleased, &guard_, [this] {
            if (syncing_ || !c_) return;
            range().UserChange(rw()->value());
            Sync();
        });
        QObject::connect(w, &W::valueChanged, &guard_, [this](int v) {
            if (syncing_ || !c_ || rw()->isSliderDown()) return;
            range().UserChange(v);   // a click on the track or an arrow, or a key
            Sync();
        });
        return w;
    }
    void Sync() {
        if (!c_ || !widget_) return;
        syncing_ = true;
        ApplyKind(Change{Prop::Value});
        syncing_ = false;
    }
    void ApplyKind(const Change&) override {
        if (!c_ || !widget_) return;
        const ScrollingRange& m = range();
        W* w = rw();
        w->setOrientation(m.Orientation() == 1 ? Qt::Vertical : Qt::Horizontal);
        w->setInvertedAppearance(m.Min() > m.Max());
        w->setRange(std::min(m.Min(), m.Max()), std::max(m.Min(), m.Max()));
        w->setSingleStep(m.SmallChange());
        w->setPageStep(m.LargeChange());
        if (!w->isSliderDown()) w->setValue(m.Value());
        ApplyExtra();
    }
    virtual void ApplyExtra() {}
};

class SliderAdapter : public RangeAdapter<QSlider> {
public:
    using RangeAdapter::RangeAdapter;

protected:
    void ApplyExtra() override {
        const auto& s = static_cast<const Slider&>(*c_);
        // A vertical slider of the platform has its Min at the top (the event editor's faders:
        // the top is the loudest); Qt's has it at the bottom. The arrow keys follow the picture.
        const bool vertical = s.Orientation() == 1;
        rw()->setInvertedAppearance((s.Min() > s.Max()) != vertical);
        rw()->setInvertedControls(vertical);
        rw()->setTickInterval(s.TickFrequency());
        switch (s.TickStyle()) {
            case 0: rw()->setTickPosition(QSlider::TicksBelow); break;
            case 1: rw()->setTickPosition(QSlider::TicksAbove); break;
            case 2: rw()->setTickPosition(QSlider::TicksBothSides); break;
            default: rw()->setTickPosition(QSlider::NoTicks); break;
        }
    }
};

using ScrollBarAdapter = RangeAdapter<QScrollBar>;

class ProgressAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* b = new QProgressBar(parent);
        b->setTextVisible(false);
        return b;
    }
    void ApplyKind(const Change&) override {
        auto* b = qobject_cast<QProgressBar*>(widget_.data());
        if (!b || !c_) return;
        const auto& m = static_cast<const ProgressBar&>(*c_);
        b->setOrientation(m.Orientation() == 1 ? Qt::Vertical : Qt::Horizontal);
        b->setRange(std::min(m.Min(), m.Max()), std::max(m.Min(), m.Max()));
        b->setValue(m.Value());
    }
    void ApplyColours() override {
        if (!widget_ || !c_) return;
        QPalette pal = widget_->palette();
        pal.setColor(QPalette::Highlight, QColor(0, 160, 60));
        widget_->setPalette(pal);
    }
};

// --- Dates ------------------------------------------------------------------------------------

class DateAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    DatePicker& picker() const { return static_cast<DatePicker&>(*c_); }
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new QDateEdit(parent);
        w->setCalendarPopup(true);
        // The station's one short date form (month first), as every grid and label shows dates.
        w->setDisplayFormat("MM/dd/yyyy");
        QObject::connect(w, &QDateEdit::userDateChanged, &guard_, [this](QDate d) {
            if (syncing_ || !c_) return;
            picker().UserSetValue(FromQDate(d));
            syncing_ = true;
            ApplyKind(Change{Prop::Value});
            syncing_ = false;
        });
        return w;
    }
    void ApplyKind(const Change&) override {
        auto* w = qobject_cast<QDateEdit*>(widget_.data());
        if (!w || !c_) return;
        w->setDateRange(ToQDate(picker().MinDate()), ToQDate(picker().MaxDate()));
        w->setDate(ToQDate(picker().Value()));
    }
};

class MonthAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    MonthView& month() const { return static_cast<MonthView&>(*c_); }
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new QCalendarWidget(parent);
        w->setGridVisible(true);
        w->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        QObject::connect(w, &QCalendarWidget::clicked, &guard_, [this](QDate d) {
            if (syncing_ || !c_) return;
            month().UserClickDate(FromQDate(d));
        });
        QObject::connect(w, &QCalendarWidget::activated, &guard_, [this](QDate d) {
            if (syncing_ || !c_) return;
            month().UserDblClickDate(FromQDate(d));
        });
        // A day chosen with the keys is the month view's value, as a clicked one is: OK then
        // takes the day the operator moved to.
        QObject::connect(w, &QCalendarWidget::selectionChanged, &guard_, [this, w] {
            if (syncing_ || !c_) return;
            month().UserSelectDate(FromQDate(w->selectedDate()));
        });
        // The keyboard rests on the calendar's table of days, not on the calendar itself: its
        // focus and keys are the month view's (the form's key handlers, its Default and Cancel
        // buttons, the control the form holds the focus on).
        if (auto* days = w->findChild<QAbstractItemView*>()) Watch(days);
        return w;
    }
    void ApplyKind(const Change&) override {
        auto* w = qobject_cast<QCalendarWidget*>(widget_.data());
        if (!w || !c_) return;
        w->setSelectedDate(ToQDate(month().Value()));
    }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeUpDownAdapter(FormWindow& w, Control& c) {
    return std::make_unique<UpDownAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeSliderAdapter(FormWindow& w, Control& c) {
    return std::make_unique<SliderAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeScrollBarAdapter(FormWindow& w, Control& c) {
    return std::make_unique<ScrollBarAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeProgressBarAdapter(FormWindow& w, Control& c) {
    return std::make_unique<ProgressAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeDatePickerAdapter(FormWindow& w, Control& c) {
    return std::make_unique<DateAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeMonthViewAdapter(FormWindow& w, Control& c) {
    return std::make_unique<MonthAdapter>(w, c);
}

}  // namespace gui
