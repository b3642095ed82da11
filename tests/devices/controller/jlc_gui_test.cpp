// The key assignment dialog on screen (Qt's offscreen platform): opened from the Settings menu,
// each of its four pages drawn with the controller's picture, every caption fitting, a hint shown
// in the picture's display; saved as screenshots for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "devices/controller/controller_subsystem.h"
#include "devices/controller/jlc_settings_dialog.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "station/dialog_windows.h"
#include "station/main_window.h"
#include "tests/station/test_station.h"
#include "tests/support/gui_test_support.h"

namespace {

TEST(JlcDialogGui, FourPagesOverTheControllerPicture) {
    qvx_test::UseOffscreenUnlessSet();
    station_test::TestStation t;
    t.extra_ini = "[SV 1]\r\nSV_Label=Studio A\r\n[VTR 1]\r\nVTR_Label=Edit Suite A\r\n";
    qvx_test::GuiArgs args("jlc_gui_test");
    t.Create();
    t.st->AddSubsystem(std::make_unique<qvx::ExternalController>());
    std::optional<gui::GuiSession> session;
    session.emplace(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.LoginAsAdmin();
    t.Advance(100);
    qvx_test::Settle();
    gui::Renderer& r = session->renderer();

    t.w().menuSetKnob.Click();
    auto* d = dynamic_cast<qvx::frmSetJLC*>(t.st->dialogs().Window(qvx::DialogId::SetJLC));
    ASSERT_NE(d, nullptr);
    qvx_test::Settle();
    QWidget* w = r.WindowOf(*d);
    ASSERT_NE(w, nullptr);
    const char* const names[] = {"jlc_server_keys.png", "jlc_vtr_keys.png", "jlc_router_keys.png", "jlc_proc_keys.png"};
    for (int page = 0; page < qvx::kJlcPages; ++page) {
        d->SSTab1.UserSelectTab(page);
        d->KeyMouseMove(page, page == 0 ? 11 : 0);   // a hint in the display
        qvx_test::Settle();
        const auto overflows = gui::FindTextOverflows(r, *d);
        EXPECT_TRUE(overflows.empty()) << "page " << page << "\n" << gui::Describe(*d, overflows);
        const QImage shot = qvx_test::SaveScreenshotImage(w, names[page]);
        // The drawing's display shows the hint in its own colours.
        EXPECT_GT(qvx_test::CountColour(shot, QColor(24, 52, 40)), 200) << names[page];
    }
    d->cmdCANCEL.Click();
    qvx_test::Settle();
    session.reset();
}

// A key pressed on screen opens its page's function list over the dialog, in one column that
// scrolls when the list is taller than the screen (the server page's 46 functions), and the
// function chosen there becomes the key's.
TEST(JlcDialogGui, TheKeyListOpensByTheDialogInOneColumn) {
    qvx_test::UseOffscreenUnlessSet();
    station_test::TestStation t;
    qvx_test::GuiArgs args("jlc_gui_test");
    t.Create();
    t.st->AddSubsystem(std::make_unique<qvx::ExternalController>());
    std::optional<gui::GuiSession> session;
    session.emplace(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.LoginAsAdmin();
    t.Advance(100);
    qvx_test::Settle();
    gui::Renderer& r = session->renderer();

    t.w().menuSetKnob.Click();
    auto* d = dynamic_cast<qvx::frmSetJLC*>(t.st->dialogs().Window(qvx::DialogId::SetJLC));
    ASSERT_NE(d, nullptr);
    qvx_test::Settle();
    QWidget* w = r.WindowOf(*d);
    ASSERT_NE(w, nullptr);
    QWidget* key4 = r.WidgetOf(d->cmdSVKey(3));
    ASSERT_NE(key4, nullptr);

    struct Seen {
        bool shown = false;
        bool owned = false;
        QRect geometry;
        int columns = 0;
        int actions = 0;
    } seen;
    QTimer::singleShot(50, [&seen, w] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        seen.shown = true;
        seen.owned = menu->parentWidget() && menu->parentWidget()->window() == w;
        seen.geometry = menu->geometry();
        QSet<int> lefts;
        for (QAction* a : menu->actions()) lefts.insert(menu->actionGeometry(a).left());
        seen.columns = static_cast<int>(lefts.size());
        seen.actions = static_cast<int>(menu->actions().size());
        menu->setActiveAction(menu->actions()[31]);   // server channel 2
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    QTest::mouseClick(key4, Qt::LeftButton, Qt::NoModifier, key4->rect().center());
    qvx_test::Settle();
    ASSERT_TRUE(seen.shown) << "the key opened its list";
    EXPECT_TRUE(seen.owned) << "the list belongs to the dialog";
    EXPECT_EQ(seen.actions, 46);
    EXPECT_EQ(seen.columns, 1) << "one column";
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_LE(seen.geometry.height(), screen.height()) << "the list scrolls within the screen";
    EXPECT_TRUE(w->frameGeometry().intersects(seen.geometry))
        << "the list opens by the dialog, not at the screen's corner: dialog "
        << w->frameGeometry().x() << "," << w->frameGeometry().y() << " list " << seen.geometry.x() << ","
        << seen.geometry.y();
    EXPECT_EQ(d->Working()[0][3], 31) << "the chosen function is the key's";

    // Pressed from the keyboard with the pointer far from the dialog, the list still opens by
    // the key, not where the pointer happens to be.
    QCursor::setPos(w->screen()->geometry().topLeft());
    key4->setFocus();
    seen = Seen{};
    QTimer::singleShot(50, [&seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        seen.shown = true;
        seen.geometry = menu->geometry();
        qvx_test::SaveScreenshot(menu, "jlc_key_list.png");
        menu->close();
    });
    QTest::keyClick(key4, Qt::Key_Space);
    qvx_test::Settle();
    ASSERT_TRUE(seen.shown) << "the key opened its list";
    EXPECT_TRUE(w->frameGeometry().contains(seen.geometry.topLeft()))
        << "the list opens by the key: dialog " << w->frameGeometry().x() << "," << w->frameGeometry().y()
        << " list " << seen.geometry.x() << "," << seen.geometry.y();
    EXPECT_EQ(d->Working()[0][3], 31) << "a dismissed list changes nothing";
    d->cmdCANCEL.Click();
    qvx_test::Settle();
    session.reset();
}

}  // namespace
