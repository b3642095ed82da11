// The channel panel on screen (Qt's offscreen platform) against the video-server simulator:
// stopped with a clip loaded, playing with its time code running, recording, and at its pills
// and full sizes, each saved as a screenshot for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/gui_test_support.h"

namespace qvx {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

std::string PanelTimecode(frmSRV& p) {
    return p.lblTC(1).Caption() + p.lblTC(2).Caption() + p.lblTC(3).Caption() + p.lblTC(4).Caption();
}

TEST(ChannelPanelGui, StoppedPlayingAndRecording) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    qvx_test::GuiArgs args("channel_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.LoadAndShow(p);
    f.Transport(1, "\x20\x00");
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(*p);
    ASSERT_NE(w, nullptr);
    const auto overflows = gui::FindTextOverflows(r, *p);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*p, overflows);
    SaveScreenshotImage(w, "channel_panel_stopped.png");

    f.Transport(1, "\x20\x01", 400);
    const std::string first = PanelTimecode(*p);
    f.t.Advance(1500);
    Settle();
    EXPECT_NE(PanelTimecode(*p), first) << "the time code runs";
    EXPECT_GT(p->LitProgressSegments(), 0);
    SaveScreenshotImage(w, "channel_panel_playing.png");

    f.Transport(1, "\x20\x02");
    Settle();
    const QImage recording = SaveScreenshotImage(w, "channel_panel_recording.png");
    EXPECT_FALSE(recording.isNull());

    p->imgSIZE_Click(2);
    Settle();
    SaveScreenshotImage(w, "channel_panel_pills.png");
    p->cmbCH.UserSelect(49);   // a channel with no server
    f.t.Advance(500);
    p->imgSIZE_Click(1);
    f.t.Advance(500);
    Settle();
    SaveScreenshotImage(w, "channel_panel_full_no_communication.png");
    const auto full_overflows = gui::FindTextOverflows(r, *p);
    EXPECT_TRUE(full_overflows.empty()) << gui::Describe(*p, full_overflows);
}

}  // namespace
}  // namespace qvx
