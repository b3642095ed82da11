// The converter panel and its settings dialog on screen (Qt's offscreen platform), driven by the
// converter simulator, saved as screenshots for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include "devices/converter_panel.h"
#include "devices/converter_settings_dialog.h"
#include "devices/converter_subsystem.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tools/converter_sim.h"

using namespace station_test;

namespace {

// Handling one event can post others, such as a layout that asks for a repaint, so the queue is
// run several times. It does not advance the station's own loop.
void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// An unset or empty variable falls back to a folder relative to the working directory. An existing
// folder is no error.
std::filesystem::path OutputFolder() {
    const char* out = std::getenv("QVX_TEST_OUTPUT");
    std::filesystem::path p = out && *out ? out : "test-output";
    std::filesystem::create_directories(p);
    return p;
}

// A null widget fails the test without stopping it and gives an empty image, in which CountColour
// finds 0 pixels.
QImage Save(QWidget* w, const std::string& name) {
    EXPECT_NE(w, nullptr) << name;
    if (!w) return {};
    const QPixmap pix = w->grab();
    EXPECT_TRUE(pix.save(QString::fromStdString((OutputFolder() / name).string()))) << name;
    return pix.toImage();
}

// Counts exact matches only, so pixels blended at an edge are left out.
int CountColour(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

}  // namespace

TEST(ConverterPanelGui, ThePanelShowsTheUnitsDisplayAndLamps) {
    // Qt picks its platform when the application object is constructed, so this must precede the
    // session. A value already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestStation t;
    qvx::ConverterSim sim(t.loop);
    // Port 0 lets the system pick a free port, so sim.Port() can go into the settings text only
    // after this call.
    ASSERT_TRUE(sim.Listen("127.0.0.1", 0).ok());
    t.extra_ini = "[KV2 1]\r\nKV2_Label=Conv A\r\nKV2_IP_Address=127.0.0.1\r\nKV2_DCN_Number=4B562002\r\nKV2_Port=" +
                  std::to_string(sim.Port()) + "\r\n[KV2 2]\r\nKV2_Label=Conv B\r\nKV2_Type=2\r\n";
    t.Create();
    auto& kv2s = t.st->AddSubsystem(std::make_unique<qvx::Converters>());
    int argc = 1;
    // Qt keeps references to argc and argv and may alter them, so they are writable and declared
    // before the session to outlive it.
    char name[] = "converter_gui_test";
    char* argv[] = {name, nullptr};
    gui::GuiSession session(argc, argv, t.loop, t.desktop);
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
    // Gives up after 600 steps without failing the test.
    for (int i = 0; i < 600 && p.LampBlocksShown() < 2; ++i) t.Advance(1);
    t.Advance(600);   // a flash tick in its lit phase
    if (!p.KV2FlashPhase) t.Advance(500);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(p);
    ASSERT_NE(w, nullptr);
    Save(w, "converter_panel.png");
    // grab() is not const, hence the cast.
    QWidget* vfd = const_cast<QWidget*>(r.WidgetOf(p.picVFD));
    ASSERT_NE(vfd, nullptr);
    const QImage display = vfd->grab().toImage();
    // Needing over 200 pixels of both colours makes a display filled with one colour fail.
    EXPECT_GT(CountColour(display, QColor(0, 255, 255)), 200);
    EXPECT_GT(CountColour(display, QColor(0, 24, 24)), 200);
    Save(vfd, "converter_display.png");

    // The KV 3 unit: its captions and the fiber bracket; no stream, a blank display.
    p.Pill_Click(2);
    Settle();
    Save(w, "converter_panel_kv3.png");

    p.imgSize2_Click();   // narrow
    Settle();
    Save(w, "converter_panel_narrow.png");

    // The cast gives null for any other dialog type, and the assertion then stops before d is
    // dereferenced.
    auto* d = dynamic_cast<qvx::frmSetKV2*>(t.st->dialogs().Open(qvx::DialogId::SetKV2));
    ASSERT_NE(d, nullptr);
    Settle();
    Save(r.WindowOf(*d), "converter_settings.png");
}
