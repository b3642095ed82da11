// The router take panel's wiring where the take tests do not already raise the event on the wired
// path: the router list's focus, the source list's pick, the title press and the close box, each
// raised as the front end raises it (tests/support/front_end_events.h).
#include <gtest/gtest.h>

#include "devices/router/router_take_panel.h"
#include "station/view_windows.h"
#include "tests/devices/router_deck_rig.h"
#include "tests/devices/router_lists_fixture.h"
#include "tests/support/front_end_events.h"

using namespace router_test;
using qvx::frmRTR;

namespace {

frmRTR* OpenTakePanel(RouterDeckRig& r) {
    r.t.w().menuViewRTR.Click();
    return dynamic_cast<frmRTR*>(r.t.st->views().Window(qvx::ViewKindId::RouterView));
}

TEST(RouterTakePanelWiring, TheRouterListNeverKeepsTheFocus) {
    RouterDeckRig r;
    r.Start(StandardLists());
    r.LogOn();
    frmRTR* p = OpenTakePanel(r);
    ASSERT_NE(p, nullptr);
    p->imgcmbSRC.SetFocus();
    p->cmbRTR.UserFocus();   // the operator clicks or tabs into the router list
    EXPECT_FALSE(p->cmbRTR.HasFocus());
    EXPECT_TRUE(p->IsActive());
    // An arrow struck then moves no router.
    const int router = p->cmbRTR.ListIndex();
    if (platform::Control* c = p->ActiveControl()) c->UserKey(platform::kKeyDown, 0, 0);
    EXPECT_EQ(p->cmbRTR.ListIndex(), router);
}

TEST(RouterTakePanelWiring, APickedSourceHandsTheFocusToTakeAndDoneAndTheCloseBoxCloses) {
    RouterDeckRig r;
    r.Start(StandardLists());
    r.LogOn();
    frmRTR* p = OpenTakePanel(r);
    ASSERT_NE(p, nullptr);
    p->cmbRTR.UserSelect(1);
    p->imgcmbSRC.UserSelect(1);
    EXPECT_TRUE(p->cmdTAKE(2).HasFocus());
    qvx_test::FrontClick(p->imgEXIT);
    r.t.Advance(5);
    EXPECT_FALSE(r.t.st->views().IsOpen(qvx::ViewKindId::RouterView));
}

}  // namespace
