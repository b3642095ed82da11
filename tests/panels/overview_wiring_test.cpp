// The overview windows' wiring: the overall server view's tool tip under the pointer, the
// remaining-space views' label presses, and the title-label press that moves a view (shared by
// every channel view through its title bar), each raised as the front end raises it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/panels/overview_fixture.h"
#include "tests/support/window_moves.h"

namespace qvx {
namespace {

// A left press on a view's title label moves the view and activates it; a right press only
// activates it.
TEST(OverviewWiring, ATitlePressActivatesAndALeftOneMovesTheView) {
    struct Row {
        const char* view;
        std::function<platform::Form*(OverviewFixture&)> open;
        std::function<platform::Label&(platform::Form&)> title;
    };
    const std::vector<Row> rows = {
        {"overall server view", [](OverviewFixture& f) -> platform::Form* { return f.OpenOverall(); },
         [](platform::Form& v) -> platform::Label& { return static_cast<frmOASRV&>(v).lblFORM; }},
        {"remaining time", [](OverviewFixture& f) -> platform::Form* { return f.OpenRemainingTime(); },
         [](platform::Form& v) -> platform::Label& { return static_cast<frmHDSpace&>(v).lblFORM; }},
        {"disk space", [](OverviewFixture& f) -> platform::Form* { return f.OpenDiskSpace(); },
         [](platform::Form& v) -> platform::Label& { return static_cast<frmHDSpace2&>(v).lblFORM; }},
        {"channel panel",
         [](OverviewFixture& f) -> platform::Form* {
             const int slot = f.views().OpenNewView(ViewKindId::ServerView);
             f.t.Advance(20);
             return f.panels->Panel(slot);
         },
         [](platform::Form& v) -> platform::Label& { return static_cast<frmSRV&>(v).lblFORM; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.view);
        OverviewFixture f(1);
        platform::Form* v = r.open(f);
        ASSERT_NE(v, nullptr);
        f.t.Advance(100);
        qvx_test::WindowMoveRecorder rec;
        f.t.desktop.SetObserver(&rec);
        f.t.w().Activate();
        ASSERT_FALSE(v->IsActive());
        r.title(*v).UserMouseDown(platform::kRightButton, 0, 300, 100);
        EXPECT_TRUE(v->IsActive());
        EXPECT_TRUE(rec.moves.empty()) << "only the left button moves";
        r.title(*v).UserMouseDown(platform::kLeftButton, 0, 300, 100);
        ASSERT_EQ(rec.moves.size(), 1u);
        EXPECT_EQ(rec.moves[0], v);
        f.t.desktop.SetObserver(nullptr);
    }
}

TEST(OverviewWiring, ThePointerOverTheGridNamesItsCell) {
    OverviewFixture f(1);
    frmOASRV* v = f.OpenOverall();
    ASSERT_NE(v, nullptr);
    f.t.Advance(1600);
    v->gridOA.UserPointAt(7, 3);
    v->gridOA.UserMouseMove(0, 0, 300, 300);
    EXPECT_EQ(v->gridOA.ToolTipText(), "Not configured");
    v->gridOA.UserPointAt(-1, -1);
    v->gridOA.UserMouseMove(0, 0, 300, 300);
    EXPECT_EQ(v->gridOA.ToolTipText(), "");
}

// A press on the remaining time or the channel's label gives the view the focus.
TEST(OverviewWiring, APressOnTheRemainingSpaceLabelsActivatesTheView) {
    for (const char* label : {"lblSPACE", "lblSV"}) {
        SCOPED_TRACE(label);
        OverviewFixture f(1);
        frmHDSpace* v = f.OpenRemainingTime();
        ASSERT_NE(v, nullptr);
        f.t.Advance(100);
        f.t.w().Activate();
        ASSERT_FALSE(v->IsActive());
        platform::Label& l = std::string(label) == "lblSV" ? v->lblSV : v->lblSPACE;
        l.UserMouseDown(platform::kRightButton, 0, 30, 30);
        EXPECT_TRUE(v->IsActive());
    }
}

}  // namespace
}  // namespace qvx
