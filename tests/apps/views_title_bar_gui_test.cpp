// Every view of the whole station (all its subsystems) on screen (Qt's offscreen platform) has
// one title bar: a view that paints its own (its title label lblFORM, with its own close box) gets
// no frame title from the main window's area and is moved by its label; every other view has the
// area's frame title.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QWidget>

#include <string>

#include "apps/station_subsystems.h"
#include "core/view_registry.h"
#include "forms/forms_controls.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/gui_test_support.h"

using namespace station_test;

namespace {

using qvx_test::Settle;

const platform::Control* Named(const platform::Form& f, const std::string& name) {
    for (const platform::Control* c : f.Controls()) {
        if (c->FullName() == name) return c;
    }
    return nullptr;
}

}  // namespace

TEST(ViewTitleBars, EveryViewHasOneTitleBar) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    t.fail_unscripted = false;   // the views of unset devices say so in a box; it is answered OK
    t.Create();
    qvx::InstallStationSubsystems(*t.st);
    qvx_test::GuiArgs args("views_title_bar_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    gui::Renderer& r = session.renderer();
    t.st->Start();
    t.Advance(3100);
    t.LoginAsAdmin();
    t.Advance(3000);
    Settle();

    int painted_views = 0;
    for (int k = 0; k < qvx::kViewKindCount; ++k) {
        const auto kind = static_cast<qvx::ViewKindId>(k);
        const std::string title = qvx::ViewTitle(kind);
        SCOPED_TRACE(title);
        auto& views = t.st->views();
        int slot = 0;
        if (views.SlotCount(kind) > 0) {
            slot = views.OpenNewView(kind);
            ASSERT_GT(slot, 0);
        } else {
            views.ShowView(kind, true);
        }
        t.Advance(100);
        Settle();
        qvx::ViewForm* view = views.Window(kind, slot);
        ASSERT_NE(view, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(r.WindowOf(*view));
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->isVisible());
        // How far down the view's own client starts: the area's title bar, or a border at most.
        const int frame_top = sub->widget()->mapTo(sub, QPoint(0, 0)).y();
        const auto* label = dynamic_cast<const platform::Label*>(Named(*view, "lblFORM"));
        if (label != nullptr && label->Visible()) {
            ++painted_views;
            EXPECT_LT(frame_top, 8) << "a second title bar over the view's own";
            EXPECT_TRUE(static_cast<bool>(label->OnMouseDown)) << "the title label moves the view";
            const auto* exit = dynamic_cast<const platform::Image*>(Named(*view, "imgEXIT"));
            ASSERT_NE(exit, nullptr);
            EXPECT_TRUE(exit->Visible());
            EXPECT_TRUE(static_cast<bool>(exit->OnClick)) << "its own close box";
        } else {
            EXPECT_GE(frame_top, 15) << "a view without a title of its own keeps the frame's";
        }
        qvx_test::SaveScreenshot(sub, "view_title_" + std::to_string(k) + ".png");
        views.CloseView(kind, slot);
        t.Advance(100);
        Settle();
    }
    // The panels and overviews that paint their titles were among them.
    EXPECT_GE(painted_views, 9);
}
