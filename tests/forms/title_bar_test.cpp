// The painted title bar: a left press on its title label moves the window; the press gives the
// window the focus only where the window asks for that (the ID editors), not on the event editor
// or the CSV import.
#include "forms/title_bar.h"

#include <gtest/gtest.h>

#include "forms/forms_pictures.h"
#include "tests/support/window_moves.h"

namespace qvx {
namespace {

TEST(PaintedTitleBar, APressActivatesOnlyWhereAskedAndALeftPressMovesTheWindow) {
    struct Row {
        const char* name;
        TitlePress press;
        bool activates;
    };
    const Row rows[] = {{"ID editor", TitlePress::Activate, true}, {"event editor, CSV import", TitlePress::MoveOnly, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        platform::Desktop d;
        qvx_test::WindowMoveRecorder rec;
        d.SetObserver(&rec);
        platform::Form titled(d, "frmTitled"), other(d, "frmOther");
        PaintedTitleBar title(titled, r.press);
        title.DressWindow(6000);
        EXPECT_EQ(titled.BorderStyle(), platform::BorderStyle::None);
        EXPECT_EQ(title.picFORM.Width(), 6000);
        EXPECT_EQ(title.imgEXIT.Left(), 6000 - 330);
        titled.Show();
        other.Show();
        ASSERT_EQ(d.ActiveForm(), &other);

        title.lblFORM.UserMouseDown(platform::kRightButton, 0, 300, 100);
        EXPECT_TRUE(rec.moves.empty()) << "only the left button moves";
        EXPECT_EQ(d.ActiveForm() == &titled, r.activates);

        other.Activate();
        title.lblFORM.UserMouseDown(platform::kLeftButton, 0, 300, 100);
        ASSERT_EQ(rec.moves.size(), 1u);
        EXPECT_EQ(rec.moves[0], &titled);
        EXPECT_EQ(d.ActiveForm() == &titled, r.activates);

        title.ShowActive(false);
        EXPECT_EQ(title.imgFORM.Picture(), platform::kPicTitleInactive);
        title.ShowActive(true);
        EXPECT_EQ(title.imgFORM.Picture(), platform::kPicTitleActive);
        d.SetObserver(nullptr);
    }
}

}  // namespace
}  // namespace qvx
