// The router take panel and the overall VTR view on screen (Qt's offscreen platform), saved as
// screenshots for a person to look at: the panel with the labels and icons of the label editor's
// lists, the view with decks playing, recording, stopped and silent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QImage>
#include <QWidget>

#include "devices/deck/overall_vtr_view.h"
#include "devices/device_link_subsystem.h"
#include "devices/router/router_take_panel.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "station/view_windows.h"
#include "tests/devices/device_link_screen.h"
#include "tests/devices/router_lists_fixture.h"
#include "tests/devices/scripted_deck_server.h"
#include "tests/station/test_station.h"
#include "tests/support/gui_test_support.h"

using namespace station_test;
using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

namespace {

// The standard label lists and icons, and two routers, Studio and Master.
bool WriteTwoRouters(TestStation& t) {
    t.extra_ini = "[RTR 1]\r\nRTR_Label=Studio\r\n[RTR 2]\r\nRTR_Label=Master\r\n";
    return router_test::WriteListsAndIcons(t.home.path(), router_test::StandardLists());
}

// The router take panel opened from the View menu and drawn; nullptr when it did not open.
qvx::frmRTR* ShowTakePanel(TestStation& t) {
    t.w().menuViewRTR.Click();
    auto* p = dynamic_cast<qvx::frmRTR*>(t.st->views().Window(qvx::ViewKindId::RouterView));
    if (!p) return nullptr;
    t.Advance(50);
    Settle();
    return p;
}

}  // namespace

TEST(RouterViewsGui, TheRouterTakePanelShowsTheLabelListsWithTheirIcons) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    ASSERT_TRUE(router_test::WriteListsAndIcons(t.home.path(), router_test::StandardLists()));
    t.extra_ini = "[RTR 1]\r\nRTR_Label=Studio\r\n[RTR 2]\r\nRTR_Label=Master\r\nRTR_Key_Lock=1\r\n"
                  "[RTR 3]\r\nRTR_Label=Edit\r\n";
    device_link_test::DeviceLinkScreen session(t, "router_views_gui_test");

    t.w().menuViewRTR.Click();
    auto* p = dynamic_cast<qvx::frmRTR*>(t.st->views().Window(qvx::ViewKindId::RouterView));
    ASSERT_NE(p, nullptr);
    p->cmbRTR.UserSelect(1);
    p->imgcmbSRC.UserSelect(1);   // VTR1: levels 1 and 3, its icon missing
    t.Advance(50);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(*p);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gui::Describe(*p, gui::FindTextOverflows(r, *p)), "");
    SaveScreenshotImage(w, "router_take_panel.png");
    // The source list carries the label editor's texts and icons.
    auto* src = qobject_cast<QComboBox*>(const_cast<QWidget*>(r.WidgetOf(p->imgcmbSRC)));
    ASSERT_NE(src, nullptr);
    ASSERT_EQ(src->count(), 4);
    EXPECT_EQ(src->itemText(0).toStdString(), " ( CAM 1 )  Studio camera one");
    EXPECT_FALSE(src->itemIcon(0).isNull());
    EXPECT_EQ(src->currentText().toStdString(), " ( VTR1 )  Tape deck one");
    // The key-lock lamp of router 2 is lit.
    const QImage lamp = const_cast<QWidget*>(r.WidgetOf(p->shKey))->grab().toImage();
    EXPECT_GT(qvx_test::CountColour(lamp, QColor(255, 0, 0)), 20);
    // The source list opened, as the operator sees it choosing.
    src->showPopup();
    Settle();
    SaveScreenshotImage(w, "router_take_panel_sources.png");
    src->hidePopup();
}

TEST(RouterViewsGui, TheOverallVtrViewColoursEachDeck) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    deck_server_test::ScriptedDeckServer server(t.loop);
    const std::string port = std::to_string(server.socket.LocalPort());
    const char* labels[] = {"", "Ingest 1", "VTR 2", "VTR 3", "VTR 4", "BETA A", "BETA B", "DVC 1", "DVC 2",
                            "HDCAM 1", "HDCAM 2", "Spare 1", "Spare 2", "Edit A", "Edit B", "Archive", "QC Deck"};
    for (int v = 1; v <= 16; ++v) {
        // Decks 12 and 13 have no device server.
        const std::string address = v == 12 || v == 13 ? "" : "127.0.0.1";
        t.extra_ini += "[VTR " + std::to_string(v) + "]\r\nVTR_Label=" + labels[v] + "\r\nVTR_IP_Address=" + address +
                       "\r\nVTR_Port=" + port + "\r\nVTR_Number=" + std::to_string(v) + "\r\n";
    }
    server.byte1[1] = 0x01;   // playing
    server.byte1[2] = 0x03;   // recording
    server.byte1[4] = 0x08;   // rewind
    server.byte1[6] = 0x01;
    device_link_test::DeviceLinkScreen session(t, "router_views_gui_test");

    t.w().menuViewOAVTR.Click();
    auto* v = dynamic_cast<qvx::frmOAVTR*>(t.st->views().Window(qvx::ViewKindId::OverallVtrView));
    ASSERT_NE(v, nullptr);
    t.Advance(3100);
    // The deck server answers over a real socket: on a busy computer an answer may come after the
    // clock's step, and shows at the view's next refresh.
    const auto every_deck_shown = [&] {
        for (int vtr = 1; vtr <= 16; ++vtr) {
            const std::string shown = v->gridOA.TextMatrix(vtr, 1);
            if (vtr != 12 && vtr != 13 && (shown.empty() || shown == "No")) return false;
        }
        return true;
    };
    for (int i = 0; i < 100 && !every_deck_shown(); ++i) t.Advance(100);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(*v);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gui::Describe(*v, gui::FindTextOverflows(r, *v)), "");
    const QImage shot = SaveScreenshotImage(w, "overall_vtr_view.png");
    EXPECT_GT(qvx_test::CountColour(shot, QColor(255, 0, 0)), 100);     // deck 2 recording
    EXPECT_GT(qvx_test::CountColour(shot, QColor(0, 255, 0)), 100);     // decks 1 and 6 playing
    EXPECT_GT(qvx_test::CountColour(shot, QColor(128, 128, 128)), 100); // the others
    // 12 and 13 have no device server: shown as not set up, never as a deck that stopped answering.
    EXPECT_GT(qvx_test::CountColour(shot, QColor(64, 64, 64)), 100);
    EXPECT_EQ(qvx_test::CountColour(shot, QColor(255, 255, 0)), 0);
    EXPECT_EQ(v->gridOA.TextMatrix(12, 1), "");
    EXPECT_EQ(v->gridOA.TextMatrix(12, 2), "Not Set");
}

// A click on the router list opens it and a router is picked from it with the mouse, yet the
// list keeps no focus: an arrow struck afterwards moves no router.
TEST(RouterViewsGui, TheRouterListOpensToTheMouseButKeepsNoFocus) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    ASSERT_TRUE(WriteTwoRouters(t));
    device_link_test::DeviceLinkScreen session(t, "router_views_gui_test");
    qvx::frmRTR* p = ShowTakePanel(t);
    ASSERT_NE(p, nullptr);
    gui::Renderer& r = session.renderer();
    auto* combo = qobject_cast<QComboBox*>(const_cast<QWidget*>(r.WidgetOf(p->cmbRTR)));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(p->cmbRTR.ListIndex(), 0);
    QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, combo->rect().center());
    Settle();
    ASSERT_TRUE(combo->view()->isVisible()) << "the click opened the list";
    EXPECT_FALSE(p->cmbRTR.HasFocus());
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    Settle();
    t.Advance(50);
    EXPECT_EQ(p->cmbRTR.ListIndex(), 1) << "router 2 picked from the open list";
    EXPECT_FALSE(p->cmbRTR.HasFocus());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Down);
    Settle();
    t.Advance(50);
    EXPECT_EQ(p->cmbRTR.ListIndex(), 1) << "the arrow moved no router";
}

// Tab and Shift+Tab go round the panel's lists and buttons: never to the out-of-sight focus box,
// and never to the router list, which keeps no keyboard and would only hand it to that box.
TEST(RouterViewsGui, TabGoesRoundTheListsAndButtonsOfTheTakePanel) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    ASSERT_TRUE(WriteTwoRouters(t));
    device_link_test::DeviceLinkScreen session(t, "router_views_gui_test");
    qvx::frmRTR* p = ShowTakePanel(t);
    ASSERT_NE(p, nullptr);
    gui::Renderer& r = session.renderer();
    QWidget* src = r.WidgetOf(p->imgcmbSRC);
    ASSERT_NE(src, nullptr);
    src->setFocus(Qt::MouseFocusReason);
    Settle();
    ASSERT_TRUE(p->imgcmbSRC.HasFocus());
    auto holder = [&]() -> std::string {
        for (platform::Control* c : std::initializer_list<platform::Control*>{
                 &p->cmbRTR, &p->imgcmbSRC, &p->imgcmbDES, &p->cmdTAKE(1), &p->cmdTAKE(2), &p->cmdDone, &p->txtFocus}) {
            if (c->HasFocus()) return c->FullName();
        }
        return "(none)";
    };
    auto walk = [&](Qt::Key key, int times) {
        std::vector<std::string> seen;
        for (int i = 0; i < times; ++i) {
            QWidget* at = QApplication::focusWidget();
            if (!at) break;
            QTest::keyClick(at, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            Settle();
            seen.push_back(holder());
        }
        return seen;
    };
    EXPECT_EQ(walk(Qt::Key_Tab, 5),
              (std::vector<std::string>{"imgcmbDES", "cmdTAKE(1)", "cmdTAKE(2)", "cmdDone", "imgcmbSRC"}));
    EXPECT_EQ(walk(Qt::Key_Backtab, 5),
              (std::vector<std::string>{"cmdDone", "cmdTAKE(2)", "cmdTAKE(1)", "imgcmbDES", "imgcmbSRC"}));
    // From the focus box, where the panel keeps the keyboard, Tab goes on to a list or a button.
    p->txtFocus.SetFocus();
    Settle();
    ASSERT_TRUE(p->txtFocus.HasFocus());
    const std::vector<std::string> from_box = walk(Qt::Key_Tab, 1);
    ASSERT_EQ(from_box.size(), 1u);
    EXPECT_NE(from_box[0], "txtFocus");
    EXPECT_NE(from_box[0], "(none)");
}
