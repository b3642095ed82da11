// The device server's windows drawn by the Qt front end (offscreen): the main window with its
// menus, the closing confirmation, the tape-deck test window showing a deck's time, the about
// box; screenshots for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <vector>

#include "device_server/about_box.h"
#include "device_server/vtr_test_window.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "tests/support/gui_test_support.h"
#include "tests/device_server/test_device_server.h"

using namespace brindle_test;

namespace {

using qvx_test::Settle;
using qvx_test::SaveScreenshot;

// Notes, for every window shown whose title starts with a text, whether it was minimized at
// the moment it was shown (what the window manager reads when it maps the window).
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(QString title) : title_(std::move(title)) { qApp->installEventFilter(this); }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }
    std::vector<bool> minimized_when_shown;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && w->windowTitle().startsWith(title_)) minimized_when_shown.push_back(w->isMinimized());
        }
        return false;
    }

private:
    QString title_;
};

}  // namespace

// A clean start shows the main window minimized: it is never on the screen in its normal state
// first (a window minimized just after it was shown stays on the screen under a window manager
// that is still mapping it), and restored it stands where the program placed it.
TEST(DeviceServerGui, TheMainWindowIsShownMinimized) {
    qvx_test::UseOffscreenUnlessSet();
    TestDeviceServer t;
    t.Create();
    qvx_test::GuiArgs args("device_server_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    ShowWatcher watcher("Device Server KRT");
    t.ds->Start();
    Settle();
    t.Step(300ms);
    Settle();
    brindle::frmMain& w = t.ds->main_window();
    QWidget* main = session.renderer().WindowOf(w);
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(watcher.minimized_when_shown.empty());
    EXPECT_TRUE(watcher.minimized_when_shown.front()) << "shown in its normal state before it was minimized";
    EXPECT_TRUE(main->isMinimized());
    EXPECT_EQ(w.WindowState(), platform::WindowState::Minimized);
    main->showNormal();
    Settle();
    EXPECT_EQ(w.WindowState(), platform::WindowState::Normal);
    EXPECT_EQ(main->frameGeometry().topLeft(), QPoint(w.Left() / 15, w.Top() / 15)) << "restored where the program placed it";
}

TEST(DeviceServerGui, DrawsTheWindowsAndSavesScreenshots) {
    qvx_test::UseOffscreenUnlessSet();
    TestDeviceServer t;
    qvx::TapeDeckSim& deck = t.AddDeck(3, 1);
    t.AddDeck(4, 2);
    deck.SetFrames(((10 * 60 + 15) * 60 + 30) * 25 + 12);
    t.Create();
    qvx_test::GuiArgs args("device_server_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.ds->Start();
    Settle();
    t.Step(300ms);

    brindle::frmMain& w = t.ds->main_window();
    QWidget* main = session.renderer().WindowOf(w);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle().toStdString(), "Device Server KRT Version 2.15");
    EXPECT_EQ(w.WindowState(), platform::WindowState::Minimized);
    EXPECT_TRUE(main->isMinimized()) << "a clean start leaves the window in the task bar";
    // It starts minimized; the screenshot shows it restored, as an operator opens it.
    w.UserSetWindowState(platform::WindowState::Normal);
    w.SetWindowState(platform::WindowState::Normal);
    Settle();
    SaveScreenshot(main, "brindle_main.png");

    w.UserClose();
    Settle();
    QWidget* close = session.renderer().WindowOf(t.ds->close_window());
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    SaveScreenshot(close, "brindle_close.png");
    t.ds->close_window().cmdSTAY.Click();
    Settle();

    w.menuTestVTR.Click();
    t.Step(200ms);
    Settle();
    EXPECT_EQ(t.ds->vtr_test().lblTC(1).Caption(), "10:15:30;12");
    SaveScreenshot(session.renderer().WindowOf(t.ds->vtr_test()), "brindle_vtr_test.png");
    t.ds->vtr_test().cmdOK.Click();
    Settle();

    w.menuABOUT.Click();
    t.ds->about().lblLicense_Click();
    Settle();
    SaveScreenshot(session.renderer().WindowOf(t.ds->about()), "brindle_about.png");
    t.ds->about().Command1.Click();
    Settle();
}
