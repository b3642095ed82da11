// The three settings dialogs drawn by the Qt front end (offscreen), opened from the main
// window's Settings menu as an operator opens them; screenshots for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include "device_server/settings_dialogs.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "tests/support/gui_test_support.h"
#include "tests/device_server/test_device_server.h"

using namespace brindle_test;

namespace {

using qvx_test::Settle;

void Save(QWidget* w, const std::string& name) {
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    qvx_test::SaveScreenshot(w, name);
}

}  // namespace

TEST(DeviceServerSettingsGui, DrawsTheThreeDialogs) {
    qvx_test::UseOffscreenUnlessSet();
    TestDeviceServer t;
    t.Create();
    qvx_test::GuiArgs args("settings_dialogs_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.ds->Start();
    Settle();
    t.ds->settings() = brindle::DefaultDeviceServerSettings();
    t.ds->settings().NetworkDevices[1].Enabled = true;
    t.ds->settings().NetworkDevices[1].UserName = "admin";
    t.ds->settings().NetworkDevices[1].Password = "secret";
    brindle::frmMain& w = t.ds->main_window();

    w.menuSetComm.Click();
    Settle();
    Save(session.renderer().WindowOf(t.ds->com_settings()), "brindle_com_ports.png");
    t.ds->com_settings().cmdCANCEL.Click();
    Settle();

    w.menuSetNic.Click();
    Settle();
    Save(session.renderer().WindowOf(t.ds->card_settings()), "brindle_network_cards.png");
    t.ds->card_settings().cmdCANCEL.Click();
    Settle();

    w.menuSetNetDevices.Click();
    Settle();
    Save(session.renderer().WindowOf(t.ds->network_device_settings()), "brindle_network_devices.png");
    t.ds->network_device_settings().cmdCANCEL.Click();
    Settle();
}
