// The adapters of the container family: frames, tab strips and status bars.
// The base adapter, its helpers and the factory by control kind are in adapters.cpp.
#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include "gui/adapters_internal.h"

namespace gui {

using namespace platform;

namespace {

// --- Frame ------------------------------------------------------------------------------------

class FrameAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    QWidget* CreateWidget(QWidget* parent) override { return new QGroupBox(parent); }
    void ApplyKind(const Change&) override {
        auto* g = qobject_cast<QGroupBox*>(widget_.data());
        if (!g || !c_) return;
        const auto& m = static_cast<const Frame&>(*c_);
        g->setTitle(Q(m.Caption()));
        // Border style 0 makes the group box flat, which drops most of its frame but keeps the
        // title.
        g->setFlat(m.BorderStyle() == 0);
    }
    void ApplyColours() override {
        ControlAdapter::ApplyColours();
        // A Qt child widget shows its parent through unless it fills its own background, so
        // without this the frame's back colour would not appear.
        if (widget_) widget_->setAutoFillBackground(true);
    }
};

// --- TabStrip ---------------------------------------------------------------------------------

class TabAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

    // Picks the widget that a child control is placed in: the page of its tab, or the strip's own
    // widget while no page has been made yet.
    QWidget* ContentFor(const Control& child) override {
        if (!widget_ || pages_.empty()) return widget_;
        // A tab number out of range goes to the nearest page: with 3 pages, 7 gives page 2 and -1
        // gives page 0.
        const int i = std::clamp(child.ContainerTab(), 0, static_cast<int>(pages_.size()) - 1);
        return pages_[static_cast<size_t>(i)];
    }

protected:
    // Dereferences c_ unchecked, so callers test c_ first.
    TabStrip& tabs() const { return static_cast<TabStrip&>(*c_); }
    bool NativeClick() const override { return true; }

    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        bar_ = new QTabBar(w);
        bar_->setDrawBase(true);
        // The tabs share the control's width, their captions cut short when they do not fit.
        bar_->setExpanding(true);
        bar_->setUsesScrollButtons(false);
        bar_->setElideMode(Qt::ElideRight);
        // Reports a press even on the tab that is already current, which currentChanged does not;
        // i is -1 when the press misses the tabs.
        QObject::connect(bar_, &QTabBar::tabBarClicked, &guard_, [this](int i) {
            if (syncing_ || !c_ || i < 0) return;
            tabs().UserSelectTab(i);
            Sync();
        });
        // Catches changes made without a click, such as the arrow keys. A change that Sync itself
        // makes is ignored, because syncing_ is set meanwhile.
        QObject::connect(bar_, &QTabBar::currentChanged, &guard_, [this](int i) {
            if (syncing_ || !c_ || i < 0) return;
            tabs().UserSelectTab(i);
            Sync();
        });
        w->paint = [this, w](QPainter& p) {
            if (!c_) return;
            // The page frame starts on the tab row's last pixel line, so the two join: a row 24
            // high puts the top edge at y = 23. The -1 on the right and bottom keeps drawRect's
            // outline inside the widget.
            const QRect r = w->rect().adjusted(0, bar_->height() - 1, -1, -1);
            p.fillRect(r, ToQColor(c_->BackColor()));
            p.setPen(QColor(160, 160, 160));
            p.drawRect(r);
        };
        w->resized = [this] { Layout(); };
        // The row of tabs takes the keyboard for the control (Tab reaches it, its arrows turn the
        // pages): its focus and keys are the tab control's.
        Watch(bar_);
        return w;
    }

    bool FilterEvent(QObject* o, QEvent* e) override {
        // The row's mouse is its own (a tab clicked chooses its page).
        if (o == bar_ && e->type() != QEvent::FocusIn && e->type() != QEvent::KeyPress &&
            e->type() != QEvent::KeyRelease) {
            // Returning false lets Qt deliver the event to the tab bar as usual.
            return false;
        }
        return ControlAdapter::FilterEvent(o, e);
    }

    // Puts the bar back in step with the model after a user's choice, whatever tab the model
    // settled on. syncing_ keeps the resulting currentChanged from being taken for another choice.
    void Sync() {
        if (!c_ || !widget_) return;
        syncing_ = true;
        ApplyKind(Change{Prop::Tabs});
        syncing_ = false;
    }

    void Layout() {
        if (!widget_ || !c_) return;
        // The row takes the larger of the model's tab height and the bar's own need: 20 pixels
        // asked and 24 needed gives 24.
        bar_->setGeometry(0, 0, widget_->width(), std::max(Px(tabs().TabHeight()), bar_->sizeHint().height()));
        // Children are placed relative to the whole control, as on the platform's tab control;
        // the pages lie under the tab row so that the tabs stay clickable.
        for (size_t i = 0; i < pages_.size(); ++i) {
            pages_[i]->setGeometry(0, 0, widget_->width(), widget_->height());
            pages_[i]->setVisible(static_cast<int>(i) == tabs().Tab());
            // The mask cuts off painting and mouse input without moving the children's origin. In
            // a control 200 by 150 with a row of 24, the page shows from y = 24 for 126 pixels,
            // while a child at y = 30 stays at 30.
            pages_[i]->setMask(QRegion(0, bar_->height(), widget_->width(), widget_->height() - bar_->height()));
        }
        // The pages are created after the bar and would otherwise be stacked above it.
        bar_->raise();
    }

    void ApplyKind(const Change&) override {
        if (!c_ || !widget_) return;
        TabStrip& t = tabs();
        // Pages are added but never removed, since child controls may live in them. When the tab
        // count falls, a surplus page stays hidden as long as its index is not the current tab.
        while (static_cast<int>(pages_.size()) < t.Tabs()) {
            auto* page = new QWidget(widget_);
            // Lets the background painted by the strip's own widget show through the page.
            page->setAutoFillBackground(false);
            pages_.push_back(page);
        }
        while (bar_->count() < t.Tabs()) bar_->addTab(QString());
        while (bar_->count() > t.Tabs()) bar_->removeTab(bar_->count() - 1);
        for (int i = 0; i < t.Tabs(); ++i) {
            bar_->setTabText(i, Q(t.TabCaption(i)));
            bar_->setTabVisible(i, t.TabVisible(i));
            bar_->setTabEnabled(i, t.TabEnabled(i));
        }
        // Comes after the tabs are added or removed, because QTabBar ignores an index it does not
        // have.
        bar_->setCurrentIndex(t.Tab());
        // New captions can change the bar's height and a new current tab the visible page, so the
        // layout follows both.
        Layout();
        widget_->update();
    }
    void ApplyGeometry() override {
        ControlAdapter::ApplyGeometry();
        Layout();
    }
    void ApplyColours() override {
        ControlAdapter::ApplyColours();
        if (!bar_ || !c_) return;
        // The tabs share the control's background; every caption, the chosen tab's and the
        // others', is drawn in a colour that reads on it.
        const QColor back = ToQColor(c_->BackColor());
        const QColor text = ReadableOn(back, ToQColor(c_->ForeColor()));
        QPalette pal = QApplication::palette();
        pal.setColor(QPalette::Window, back);
        pal.setColor(QPalette::Button, back);
        pal.setColor(QPalette::WindowText, text);
        pal.setColor(QPalette::ButtonText, text);
        // setColor without a group sets the disabled colours too, so these two calls must come
        // after the general ones.
        pal.setColor(QPalette::Disabled, QPalette::WindowText, DisabledTextOn(back));
        pal.setColor(QPalette::Disabled, QPalette::ButtonText, DisabledTextOn(back));
        bar_->setPalette(pal);
    }

private:
    QTabBar* bar_ = nullptr;
    // Indexed by tab number from 0; the strip's widget is their Qt parent and deletes them.
    std::vector<QWidget*> pages_;
};

// --- StatusBar --------------------------------------------------------------------------------

class StatusAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    StatusBar& bar() const { return static_cast<StatusBar&>(*c_); }

    // Both painting and click handling use these rectangles, so a click lands on the panel seen
    // there. Entry i belongs to panel i.
    std::vector<QRect> PanelRects() const {
        std::vector<QRect> v;
        const StatusBar& b = bar();
        const QRect r = widget_->rect().adjusted(2, 2, -2, -2);
        int fixed = 0, springs = 0;
        for (const StatusPanel& p : b.Panels()) {
            if (p.spring) ++springs; else fixed += Px(p.width) + 2;
        }
        // Spring panels share what the fixed ones leave, each panel also taking a gap of 2. With
        // 400 pixels inside, a fixed panel of 98 uses 100, and two springs get 300 / 2 - 2 = 148
        // each.
        const int spare = std::max(0, r.width() - fixed);
        int x = r.left();
        for (const StatusPanel& p : b.Panels()) {
            const int w = p.spring ? spare / std::max(1, springs) - 2 : Px(p.width);
            // With no spare room a spring's w is -2: its rectangle is empty but still listed, so
            // the indexes keep matching, and x does not move.
            v.emplace_back(x, r.top(), std::max(0, w), r.height());
            x += w + 2;
        }
        return v;
    }

    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        w->paint = [this, w](QPainter& p) {
            if (!c_) return;
            const StatusBar& b = bar();
            p.fillRect(w->rect(), ToQColor(b.BackColor()));
            p.setFont(ToQFont(b.Font()));
            if (b.SimpleStyle()) {
                p.setPen(ToQColor(b.ForeColor()));
                p.drawText(w->rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, Q(b.SimpleText()));
                return;
            }
            const auto rects = PanelRects();
            for (size_t i = 0; i < rects.size(); ++i) {
                const StatusPanel& panel = b.Panels()[i];
                Sunken(p, rects[i]);
                p.setPen(ToQColor(b.ForeColor()));
                p.drawText(rects[i].adjusted(3, 0, -3, 0), static_cast<int>(ToQtAlign(panel.alignment) | Qt::AlignVCenter),
                           Q(panel.text));
            }
        };
        return w;
    }
    bool FilterEvent(QObject* o, QEvent* e) override {
        if (c_ && o == widget_ && e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            // The ordinary mouse-up handling runs before the panel click. It may end the control,
            // so Gone() is tested before the panels are read.
            const bool handled = ControlAdapter::FilterEvent(o, e);
            if (Gone()) return true;
            const auto rects = PanelRects();
            for (size_t i = 0; i < rects.size(); ++i) {
                if (rects[i].contains(me->position().toPoint())) {
                    // The model counts panels from 1, so the second rectangle (i = 1) reports
                    // panel 2. A click in the gap between panels reports none.
                    bar().UserPanelClick(static_cast<int>(i) + 1);
                    break;
                }
            }
            // The panel click can end the control as well; returning true then keeps the release
            // from going on to the widget.
            return handled || Gone();
        }
        return ControlAdapter::FilterEvent(o, e);
    }
    void ApplyGeometry() override {
        if (!c_ || !widget_) return;
        // A bar placed directly on the form takes only its height from the model, and the form
        // window's docking layout does the rest. Inside a container it is placed like other
        // controls.
        if (c_->Container() == nullptr) {
            widget_->resize(widget_->width(), Px(c_->Height()));
            fw_.LayoutDocked();
        } else {
            ControlAdapter::ApplyGeometry();
        }
    }
    void ApplyColours() override {
        // The paint function reads the colours from the model each time, so a repaint is enough.
        if (widget_) widget_->update();
    }
    void ApplyKind(const Change&) override {
        if (widget_) widget_->update();
    }
};

}  // namespace

// The adapter classes are local to this source file, so other code creates them through these
// functions.
std::unique_ptr<ControlAdapter> MakeFrameAdapter(FormWindow& w, Control& c) {
    return std::make_unique<FrameAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeTabStripAdapter(FormWindow& w, Control& c) {
    return std::make_unique<TabAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeStatusBarAdapter(FormWindow& w, Control& c) {
    return std::make_unique<StatusAdapter>(w, c);
}

}  // namespace gui
