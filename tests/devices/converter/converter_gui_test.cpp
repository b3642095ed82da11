// The converter panel and its settings dialog on screen (Qt's offscreen platform), driven by the
// converter simulator, saved as screenshots for a person to look at; its key legends and lamp
// captions fit and are no smaller than the other panels' smallest text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include "devices/converter/converter_panel.h"
#include "devices/converter/converter_settings_dialog.h"
#include "devices/converter/converter_subsystem.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"
#include "tests/devices/readable_captions.h"
#include "tests/station/test_station.h"
#include "tests/support/gui_test_support.h"
#include "tests/support/unit_address.h"
#include "tools/converter_sim.h"

using namespace station_test;

namespace {

using qvx_test::Settle;
using qvx_test::CountColour;
using qvx_test::SaveScreenshotImage;
using qvx_test::ExpectReadableCaptions;

}  // namespace

TEST(ConverterPanelGui, ThePanelShowsTheUnitsDisplayAndLamps) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    qvx::ConverterSim sim(t.loop);
    const std::string address = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return sim.Listen(a).ok(); });
    ASSERT_NE(address, "");
    t.extra_ini = "[KV2 1]\r\nKV2_Label=Conv A\r\nKV2_IP_Address=" + address +
                  "\r\nKV2_DCN_Number=4B562002\r\n[KV2 2]\r\nKV2_Label=Conv B\r\nKV2_Type=2\r\n";
    t.Create();
    auto& kv2s = t.st->AddSubsystem(std::make_unique<qvx::Converters>());
    qvx_test::GuiArgs args("converter_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.LoginAsAdmin();
    t.Advance(100);
    Settle();

    t.st->views().ShowView(qvx::ViewKindId::Kv2Panel, true);
    qvx::frmKV2& p = *kv2s.panel();
    p.imgSIZE_Click();   // the tall panel, with the pills
    for (int key : {6, 7, 5}) {   // Audio In, Frz, Video In
        p.imgBUT_MouseDown(key);
        p.imgBUT_MouseUp(key);
        t.Advance(10);
    }
    for (int i = 0; i < 600 && p.LampBlocksShown() < 2; ++i) t.Advance(1);
    t.Advance(600);   // a flash tick in its lit phase
    if (!p.KV2FlashPhase) t.Advance(500);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(p);
    ASSERT_NE(w, nullptr);
    SaveScreenshotImage(w, "converter_panel.png");
    ExpectReadableCaptions(r, p, "KV 2");
    QWidget* vfd = const_cast<QWidget*>(r.WidgetOf(p.picVFD));
    ASSERT_NE(vfd, nullptr);
    const QImage display = vfd->grab().toImage();
    EXPECT_GT(CountColour(display, QColor(0, 255, 255)), 200);
    EXPECT_GT(CountColour(display, QColor(0, 24, 24)), 200);
    SaveScreenshotImage(vfd, "converter_display.png");

    // The KV 3 unit: its captions and the fiber bracket; no stream, a blank display.
    p.Pill_Click(2);
    Settle();
    SaveScreenshotImage(w, "converter_panel_kv3.png");
    ExpectReadableCaptions(r, p, "KV 3");

    p.imgSize2_Click();   // narrow
    Settle();
    SaveScreenshotImage(w, "converter_panel_narrow.png");

    auto* d = dynamic_cast<qvx::frmSetKV2*>(t.st->dialogs().Open(qvx::DialogId::SetKV2));
    ASSERT_NE(d, nullptr);
    Settle();
    SaveScreenshotImage(r.WindowOf(*d), "converter_settings.png");
}
