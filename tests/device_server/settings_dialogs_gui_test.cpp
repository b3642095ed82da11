// The three settings dialogs drawn by the Qt front end (offscreen), opened from the main
// window's Settings menu as an operator opens them; screenshots for a person to look at. They
// wear the station's light dialog look, and every caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include "device_server/settings_dialogs.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/style.h"
#include "gui/text_fit.h"
#include "tests/support/gui_test_support.h"
#include "tests/device_server/test_device_server.h"

using namespace brindle_test;

namespace {

using qvx_test::Settle;

void Save(const gui::Renderer& r, const platform::Form& f, const std::string& name) {
    QWidget* w = r.WindowOf(f);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    const auto overflows = gui::FindTextOverflows(r, f);
    EXPECT_TRUE(overflows.empty()) << name << "\n" << gui::Describe(f, overflows);
    // The station's dialogs are light: the window's own background, and every frame, check box
    // and label on a light background with dark text.
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.pixelColor(4, shot.height() - 4), gui::StationPalette().color(QPalette::Window)) << name;
    for (const platform::Control* c : f.Controls()) {
        QWidget* cw = r.WidgetOf(*c);
        if (cw == nullptr) continue;
        const QPalette& p = cw->palette();
        EXPECT_GT(p.color(cw->backgroundRole()).lightness(), 160) << name << ": " << c->FullName();
        if (cw->isEnabled())   // disabled text is the style's grey
            EXPECT_LT(p.color(cw->foregroundRole()).lightness(), 100) << name << ": " << c->FullName();
    }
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
    Save(session.renderer(), t.ds->com_settings(), "brindle_com_ports.png");
    t.ds->com_settings().cmdCANCEL.Click();
    Settle();

    w.menuSetNic.Click();
    Settle();
    Save(session.renderer(), t.ds->card_settings(), "brindle_network_cards.png");
    t.ds->card_settings().cmdCANCEL.Click();
    Settle();

    w.menuSetNetDevices.Click();
    Settle();
    Save(session.renderer(), t.ds->network_device_settings(), "brindle_network_devices.png");
    t.ds->network_device_settings().cmdCANCEL.Click();
    Settle();
}
