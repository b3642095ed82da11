// The QC view on Qt's offscreen platform against the video-server simulator, saved as screenshots
// for a person to look at: the tall layout of 32 picons and the wide layout of 16, channels
// recording and playing with running time codes and meters, and a channel whose time code stands
// still while it records ("KRT FAULT").
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/panels/qc_fixture.h"
#include "tests/support/gui_test_support.h"

namespace qvx {
namespace {

using qvx_test::CountColour;
using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

// A working station: clips loaded on most channels, some recording, some playing, the QC channel
// playing a recording, one channel's time code frozen while it records.
void Busy(QcFixture& f, int channels, int frozen) {
    for (int n = 1; n <= channels; ++n) {
        const bool records = n % 4 == 1 || n == frozen;
        const std::string id = records ? "REC" + std::to_string(100 + n) : n % 3 == 0 ? "QUART1" : "LONG1";
        f.sim->Channel(n)->LoadId(Id8(id));
        if (records) f.link().SendChannelCommand(n, B({0x20, 0x02}), 0, false);
        else if (n % 4 == 2) f.link().SendChannelCommand(n, B({0x20, 0x01}), 0, false);
    }
    f.sim->Channel(0)->LoadId(Id8("LONG1"));   // the clip the QC channel plays: its picons marked
    f.link().SendChannelCommand(0, B({0x20, 0x01}), 0, false);
    f.t.Advance(1500);
    f.sim->Channel(frozen)->FreezeTimecode(true);
}

void Shoot(const char* general, int channels, int frozen_channel, int frozen_picon, const char* file) {
    qvx_test::UseOffscreenUnlessSet();
    QcFixture f(general, "", false, channels);
    qvx_test::GuiArgs args("qc_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    Busy(f, channels, frozen_channel);
    f.t.Advance(15000);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(*v);
    ASSERT_NE(w, nullptr);
    const QImage shot = SaveScreenshotImage(w, file);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(v->Picon(frozen_picon).lblPiconID.Caption(), "KRT FAULT");
    EXPECT_GT(CountColour(shot, QColor(255, 0, 0)), 500) << "recording picons";
    EXPECT_GT(CountColour(shot, QColor(0, 255, 0)), 500) << "playing picons";
    EXPECT_NE(v->Picon(1).lblPiconTC.Caption(), "00:00:00:00") << "a running time code";
}

TEST(QcViewGui, TallLayoutWithThirtyTwoPicons) {
    Shoot("QC_Channels=32\r\nQC_Vertical=1\r\n", 32, 7, 7, "qc_view_tall_32.png");
}

TEST(QcViewGui, WideLayoutWithSixteenPicons) {
    // Wide 16: channels 1-6 on picons 1-6, 7-12 on 8-13, 13-16 on 15-18; channel 10 on picon 11.
    Shoot("QC_Channels=16\r\nQC_Vertical=0\r\n", 16, 10, 11, "qc_view_wide_16.png");
}

}  // namespace
}  // namespace qvx
