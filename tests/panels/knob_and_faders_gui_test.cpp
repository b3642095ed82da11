// The channel panel's knob and fader bank on screen (Qt's offscreen platform) against the
// video-server simulator: the knob drawn turned to each step, its pointer where the step puts it,
// and the fader bank of a four- and a two-channel server, each saved as a screenshot for a person
// to look at; every caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cmath>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "server_link/jog_shuttle.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/gui_test_support.h"

namespace qvx {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

constexpr double kPi = 3.14159265358979;

// The left button held on the knob at `angle` degrees clockwise from its top.
void Turn(frmSRV& p, int angle) {
    const double w = p.imgKNOB.Width(), h = p.imgKNOB.Height();
    const double r = w * 0.4, a = angle * kPi / 180;
    p.imgKNOB.UserMouseMove(platform::kLeftButton, 0, static_cast<int>(std::lround(w / 2 + r * std::sin(a))),
                       static_cast<int>(std::lround(h / 2 - r * std::cos(a))));
}

// The angle (degrees clockwise from the top, 0..360) of the pointer's amber dot about the
// picture's centre; -1 when the picture has no such dot.
double PointerAngle(const QImage& img) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The dot is amber (255, 184, 28); the detent mark it points at is too, further out.
            const double dx = x + 0.5 - img.width() / 2.0, dy = y + 0.5 - img.height() / 2.0;
            if (std::hypot(dx, dy) > img.width() * 0.37) continue;
            if (c.red() > 200 && c.green() > 130 && c.green() < 220 && c.blue() < 90) {
                sx += dx;
                sy += dy;
                ++n;
            }
        }
    if (n < 3) return -1;
    double deg = std::atan2(sx, -sy) * 180 / kPi;
    if (deg < 0) deg += 360;
    return deg;
}

double AngleGap(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360);
    return std::min(d, 360 - d);
}

TEST(ChannelPanelKnobGui, TheKnobShowsEachTurnedPicture) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    qvx_test::GuiArgs args("knob_and_faders_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.t.Advance(1000);
    p->btMode_Click(kSearchModeJog);   // jog: the knob turns all the way round
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* knob = r.WidgetOf(p->imgKNOB);
    ASSERT_NE(knob, nullptr);
    QImage rest;
    for (int step = 1; step <= 20; ++step) {
        SCOPED_TRACE(step);
        Turn(*p, 18 * (step - 1));
        Settle();
        ASSERT_EQ(p->knob().Picture(), step);
        char name[64];
        std::snprintf(name, sizeof name, "channel_panel_knob_step_%02d.png", step);
        const QImage img = SaveScreenshotImage(knob, name);
        ASSERT_FALSE(img.isNull());
        if (step == 1) rest = img;
        else EXPECT_NE(img, rest) << "each step has its own picture";
        const double angle = PointerAngle(img);
        ASSERT_GE(angle, 0) << "the pointer's dot is drawn";
        EXPECT_LT(AngleGap(angle, 18.0 * (step - 1)), 10) << "the pointer at the step's angle, not " << angle;
        if (step == 6) SaveScreenshotImage(r.WindowOf(*p), "channel_panel_knob_turned.png");
    }
    p->imgKNOB.UserMouseUp(platform::kLeftButton, 0, 0, 0);
    Settle();
    EXPECT_EQ(SaveScreenshotImage(knob, "channel_panel_knob_released.png"), rest) << "back at rest";
}

TEST(ChannelPanelFadersGui, TheFaderBankOfAFourAndATwoChannelServer) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    f.sim->Channel(1)->SetAudioCount(4);
    f.sim->Channel(2)->SetAudioCount(2);
    f.sim->Channel(1)->SetFaderLevel(true, 3, 8000);
    qvx_test::GuiArgs args("knob_and_faders_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.t.Advance(2000);
    AudioFaders& a = p->faders();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(*p);
    ASSERT_NE(w, nullptr);
    SaveScreenshotImage(w, "channel_panel_faders_hidden.png");
    a.Image2.Click();
    a.imgGANG(1).Click();
    a.imgGANG(2).Click();
    a.imgFADER(1).UserMouseDown(platform::kLeftButton, 0, 100, 0);
    a.imgFADER(1).UserMouseMove(platform::kLeftButton, 0, 100, 615 - a.KnobTop(1));
    f.t.Advance(2000);
    Settle();
    EXPECT_EQ(a.KnobTop(2), 615);
    EXPECT_EQ(a.KnobTop(3), FaderTopOfLevel(8000)) << "the server's level";
    EXPECT_TRUE(r.WidgetOf(a.picFaders)->isVisible());
    const auto overflows = gui::FindTextOverflows(r, *p);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*p, overflows);
    SaveScreenshotImage(w, "channel_panel_faders_four.png");
    SaveScreenshotImage(r.WidgetOf(a.picFaders), "channel_panel_fader_area_four.png");

    p->cmbCH.UserSelect(1);   // channel 2: two audio channels
    f.t.Advance(2000);
    Settle();
    EXPECT_TRUE(a.CoverShown());
    SaveScreenshotImage(w, "channel_panel_faders_two.png");
    SaveScreenshotImage(r.WidgetOf(a.picFaders), "channel_panel_fader_area_two.png");
}

}  // namespace
}  // namespace qvx
