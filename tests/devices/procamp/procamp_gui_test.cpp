// The processing-amplifier panel and its settings dialog on screen (Qt's offscreen platform),
// driven by the unit simulator, saved as screenshots for a person to look at; its captions fit
// and are no smaller than the smallest panel text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include "devices/procamp/procamp_panel.h"
#include "devices/procamp/procamp_settings_dialog.h"
#include "devices/procamp/procamp_subsystem.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"
#include "tests/devices/readable_captions.h"
#include "tests/station/test_station.h"
#include "tests/support/gui_test_support.h"
#include "tests/support/unit_address.h"
#include "tools/procamp_sim.h"

using namespace station_test;

namespace {

using qvx_test::Settle;
using qvx_test::SaveScreenshotImage;

}  // namespace

TEST(ProcPanelGui, ThePanelShowsTheUnitsDisplayAndLamps) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    qvx::ProcAmpSim sim(t.loop);
    const std::string address = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return sim.Listen(a, 4750).ok(); });
    ASSERT_NE(address, "");
    t.extra_ini = "[PROC 1]\r\nPROC_Label=Ingest A\r\nPROC_IP_Address=" + address +
                  "\r\nPROC_Port=4750\r\n[PROC 2]\r\nPROC_Label=Ingest B\r\n";
    t.Create();
    auto& procs = t.st->AddSubsystem(std::make_unique<qvx::ProcAmps>());
    qvx_test::GuiArgs args("procamp_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.LoginAsAdmin();
    t.Advance(100);
    Settle();

    t.st->views().ShowView(qvx::ViewKindId::ProcPanel, true);
    qvx::frmPROC& p = *procs.panel();
    p.imgSIZE_Click();   // the tall panel, with faders and pills
    p.imgBUT_MouseDown(17);
    p.imgBUT_MouseUp(17);   // chroma
    t.Advance(300);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(p);
    ASSERT_NE(w, nullptr);
    const QImage shot = SaveScreenshotImage(w, "procamp_panel.png");
    qvx_test::ExpectReadableCaptions(r, p, "processing amplifier");
    // The display is lit: cyan dots inside the display's area.
    QWidget* vfd = const_cast<QWidget*>(r.WidgetOf(p.picVFD));
    ASSERT_NE(vfd, nullptr);
    const QImage display = vfd->grab().toImage();
    int lit = 0;
    for (int y = 0; y < display.height(); ++y)
        for (int x = 0; x < display.width(); ++x) lit += display.pixelColor(x, y) == QColor(0, 255, 255);
    EXPECT_GT(lit, 200) << p.picVFD.Drawing().size() << " ops, dot " << static_cast<int>(p.Dot(1, 2, 0)) << " vfd " << vfd->width() << "x" << vfd->height() << " visible " << vfd->isVisible();
    SaveScreenshotImage(vfd, "procamp_display.png");

    p.imgSize2_Click();   // narrow
    Settle();
    SaveScreenshotImage(w, "procamp_panel_narrow.png");

    auto* d = dynamic_cast<qvx::frmSetProc*>(t.st->dialogs().Open(qvx::DialogId::SetProc));
    ASSERT_NE(d, nullptr);
    d->cmdUNITY(1).Click();
    t.Advance(1200);
    Settle();
    SaveScreenshotImage(r.WindowOf(*d), "procamp_settings.png");
    t.Advance(1500);
}
