// A channel panel opened as the operator opens it (Qt's offscreen platform, the station's own
// window opening) and clicked: the external controller drives what the panel shows from the
// moment it shows it, without the operator having to change the panel's channel first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

#include "devices/device_link_subsystem.h"
#include "device_link/active_device.h"
#include "device_link/controller_roles.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/gui_test_support.h"

namespace qvx {
namespace {

using qvx_test::Settle;

// The controller's state as the controller keeps it.
struct ControllerState : SearchKnobControl {
    SearchKnobState state;
    SearchKnobState& Controller() override { return state; }
};

// A station with the channel panels and the device link (the active device), channels 1 and 2
// on the video-server simulator.
struct ActivationFixture {
    station_test::TestStation t;
    VideoServerSim sim{t.loop};
    ControllerState controller;
    ChannelPanels* panels = nullptr;

    ActivationFixture() {
        sim.AddChannel({1, "127.0.0.1", 0, 1, 1});
        sim.AddChannel({2, "127.0.0.1", 0, 1, 1});
        t.extra_ini = ChannelSections(sim, 2);
        t.Create();
        t.st->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
        panels = &t.st->AddSubsystem(std::make_unique<ChannelPanels>());
        t.st->roles().Register<SearchKnobControl>(controller);
        StartAndLogIn(t);
    }
};

TEST(ChannelPanelActivationGui, APanelOpenedAndClickedDrivesTheChannelItShows) {
    qvx_test::UseOffscreenUnlessSet();
    ActivationFixture f;
    qvx_test::GuiArgs args("panel_activation_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    ViewWindows& views = f.t.st->views();
    ASSERT_EQ(views.handover().SearchKnobPanel, 0);
    ASSERT_EQ(f.controller.state.DeviceKind, 0);

    const int slot = views.OpenNewView(ViewKindId::ServerView);
    ASSERT_NE(slot, 0);
    Settle();
    f.t.Advance(500);   // the panel's first tick chooses its channel
    Settle();
    frmSRV* p = f.panels->Panel(slot);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Channel(), 1);
    EXPECT_EQ(p->lblFORM.Caption(), "SV-1");

    // The operator clicks the panel (its channel caption: a click that commands nothing).
    QWidget* caption = session.renderer().WidgetOf(p->lblCHCap);
    ASSERT_NE(caption, nullptr);
    QTest::mouseClick(caption, Qt::LeftButton, Qt::NoModifier, caption->rect().center());
    Settle();
    f.t.Advance(100);

    EXPECT_TRUE(p->IsActive());
    EXPECT_EQ(views.handover().SearchKnobPanel, slot) << "the controller drives from this panel";
    EXPECT_EQ(f.controller.state.DeviceKind, kActiveDeviceChannel);
    EXPECT_EQ(f.controller.state.Device, 1) << "the channel the panel shows";

    // A second panel opened beside it takes the controller over, on the channel it shows.
    const int second = views.OpenNewView(ViewKindId::ServerView);
    ASSERT_NE(second, 0);
    Settle();
    f.t.Advance(500);
    Settle();
    frmSRV* q = f.panels->Panel(second);
    ASSERT_NE(q, nullptr);
    q->cmbCH.UserSelect(1);   // channel 2
    f.t.Advance(100);
    ASSERT_EQ(f.controller.state.Device, 2);
    // Back to the first panel by a click on it: the controller follows, to channel 1.
    QTest::mouseClick(caption, Qt::LeftButton, Qt::NoModifier, caption->rect().center());
    Settle();
    f.t.Advance(100);
    EXPECT_TRUE(p->IsActive());
    EXPECT_EQ(views.handover().SearchKnobPanel, slot);
    EXPECT_EQ(f.controller.state.Device, 1);
}

}  // namespace
}  // namespace qvx
