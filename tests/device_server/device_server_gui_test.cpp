// The device server's windows drawn by the Qt front end (offscreen): the main window with its
// menus, the closing confirmation, the tape-deck test window showing a deck's time, the about
// box; screenshots for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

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

}  // namespace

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
