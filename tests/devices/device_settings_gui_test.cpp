// The VTR and router settings dialogs on screen (Qt's offscreen platform): opened from the
// Settings menu, every caption fitting its control on every tab, saved as screenshots for a
// person to look at; and a pre-roll typed through Qt's own key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QKeyEvent>
#include <QWidget>

#include <string>

#include "devices/deck/vtr_settings_dialog.h"
#include "devices/device_link_subsystem.h"
#include "devices/router/router_settings_dialog.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "station/dialog_windows.h"
#include "tests/devices/device_link_screen.h"
#include "tests/station/test_station.h"
#include "tests/support/gui_test_support.h"

using namespace station_test;
using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

namespace {

// A misfit is a non-fatal failure that lists the overflowing controls under the name given in
// `where`, so the remaining tabs are still checked and the screenshots still saved.
void ExpectTextFits(const gui::Renderer& r, const platform::Form& f, const std::string& where) {
    const auto overflows = gui::FindTextOverflows(r, f);
    EXPECT_TRUE(overflows.empty()) << where << "\n" << gui::Describe(f, overflows);
}

// Fills deck 1, routers 1 and 2, the test centre and the QC router with values, so the captions
// are measured beside filled-in fields. The router numbers of 2 all point at the section labelled
// Machine Room.
const char* const kIni =
    "[VTR 1]\r\nVTR_Label=Edit Suite A\r\nVTR_Key_Lock=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Source_Router=2\r\n"
    "VTR_Source_Name=EDIT A\r\nVTR_Destination_Router=2\r\nVTR_Destination_Name=EDIT A I\r\n"
    "[RTR 1]\r\nRTR_Label=Video Router\r\nRTR_IP_Address=127.0.0.1\r\n"
    "[RTR 2]\r\nRTR_Label=Machine Room\r\nRTR_Key_Lock=1\r\n"
    "[TEST_CENTER]\r\nAuto_Enabled=1\r\nRouter_Number=2\r\nDestination_Output=12\r\nDestination_Name=TC MON\r\n"
    "[QC]\r\nRouter_Enabled=1\r\nRouter_Num=2\r\nRouter_Des=44\r\nRouter_Des_Label=QC OUT\r\n";

// Types the text into the widget as key presses and releases, the way a keyboard does.
void TypeKeys(QWidget* w, const std::string& text) {
    for (char c : text) {
        const QString s = QString(QChar(c));
        // Qt's letter key codes have the values of the capital letters, so a small letter is moved
        // there: 'x' gives Key_A + 23, which is Key_X. Digits and the full stop already equal
        // their key codes. The text sent along keeps the small letter.
        const int key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : static_cast<int>(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, s);
        // sendEvent delivers before it returns and takes no ownership, which is why the event can
        // live on the stack.
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, s);
        QApplication::sendEvent(w, &release);
        Settle();
    }
}

}  // namespace

TEST(DeviceSettingsGui, BothDialogsOpenFromTheMenuAndEveryCaptionFits) {
    // Comes before the session, because Qt reads its platform choice when the application object
    // is made.
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    // Has to be set before the screen is built, since that constructor creates the station.
    t.extra_ini = kIni;
    device_link_test::DeviceLinkScreen session(t, "device_settings_gui_test");
    gui::Renderer& r = session.renderer();

    t.w().menuSetVTR.Click();
    auto* vtr = dynamic_cast<qvx::frmSetVTR*>(t.st->dialogs().Window(qvx::DialogId::SetVTR));
    ASSERT_NE(vtr, nullptr);
    Settle();
    QWidget* vw = r.WindowOf(*vtr);
    ASSERT_NE(vw, nullptr);
    // Tabs count from 0, so these are the last deck's tab, reported as 16, and the first. Ending
    // on tab 0 leaves it in front for the screenshot.
    for (int tab : {15, 0}) {
        vtr->tab1.UserSelectTab(tab);
        Settle();
        ExpectTextFits(r, *vtr, "VTR tab " + std::to_string(tab + 1));
    }
    SaveScreenshotImage(vw, "vtr_settings.png");
    vtr->cmdCancel.Click();
    Settle();

    t.w().menuSetRTR.Click();
    auto* rtr = dynamic_cast<qvx::frmSetRTR*>(t.st->dialogs().Window(qvx::DialogId::SetRTR));
    ASSERT_NE(rtr, nullptr);
    Settle();
    QWidget* rw = r.WindowOf(*rtr);
    ASSERT_NE(rw, nullptr);
    rtr->tab1.UserSelectTab(1);
    Settle();
    ExpectTextFits(r, *rtr, "router tab 2");
    SaveScreenshotImage(rw, "router_settings.png");
    rtr->tab1.UserSelectTab(qvx::frmSetRTR::kMonitorTab);
    Settle();
    ExpectTextFits(r, *rtr, "monitor tab");
    SaveScreenshotImage(rw, "router_settings_monitor.png");
}

TEST(DeviceSettingsGui, KeysTypedOnScreenGoThroughTheFilters) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    device_link_test::DeviceLinkScreen session(t, "device_settings_gui_test");
    gui::Renderer& r = session.renderer();

    auto* vtr = dynamic_cast<qvx::frmSetVTR*>(t.st->dialogs().Open(qvx::DialogId::SetVTR));
    ASSERT_NE(vtr, nullptr);
    Settle();
    // WidgetOf gives a const widget, but focus, cursor and key events need a mutable one. The cast
    // yields null if the control is not drawn as a line edit, and the assertion then stops the
    // test.
    auto* pre_roll = qobject_cast<QLineEdit*>(const_cast<QWidget*>(r.WidgetOf(vtr->txtTC(1))));
    ASSERT_NE(pre_roll, nullptr);
    pre_roll->setFocus();
    // Position 3 is the first minutes digit, just after "00:". The two accepted digits overwrite
    // positions 3 and 4, and the seconds and frames stay as they were.
    pre_roll->setCursorPosition(3);
    Settle();
    TypeKeys(pre_roll, "1x9");   // minutes 19; the letter is dropped
    Settle();
    // The form's control and the Qt widget each hold the text, so both are compared to show they
    // agree after the filtering.
    EXPECT_EQ(vtr->txtTC(1).Text(), "00:19:05;00");
    EXPECT_EQ(pre_roll->text().toStdString(), "00:19:05;00");
    auto* port = qobject_cast<QLineEdit*>(const_cast<QWidget*>(r.WidgetOf(vtr->txtPT(1))));
    ASSERT_NE(port, nullptr);
    port->setFocus();
    // With the old port selected, the first accepted digit replaces it. Of "a9.1" the letter and
    // the full stop are dropped, leaving "91".
    port->selectAll();
    TypeKeys(port, "a9.1");
    Settle();
    EXPECT_EQ(vtr->txtPT(1).Text(), "91");
    vtr->cmdOK.Click();
    Settle();
    // OK stores the fields under the deck's own number, counted from 1.
    EXPECT_EQ(t.st->settings().vtrs.VTRPreRoll[1], "00:19:05;00");
    EXPECT_EQ(t.st->settings().vtrs.VTRPort[1], "91");
}
