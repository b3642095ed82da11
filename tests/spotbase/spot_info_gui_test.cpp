// The ID information window on screen (Qt's offscreen platform), reading a clip of an 8-byte
// domain (the compact layout) and of a long-ID domain (the full layout with the text
// attributes), each saved as a screenshot for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/spotbase/spot_info_fixture.h"
#include "tests/support/gui_test_support.h"

namespace qvx {
namespace {

using qvx_test::SaveScreenshot;
using qvx_test::Settle;

using spot_info_test::Id8;
using spot_info_test::SpotInfoFixture;

// The combo box's text on screen with the keyboard, its caret at the end.
QLineEdit* FocusAtTheEnd(gui::GuiSession& session, platform::ComboBox& box) {
    auto* combo = qobject_cast<QComboBox*>(session.renderer().WidgetOf(box));
    if (!combo || !combo->lineEdit()) return nullptr;
    box.SetFocus();
    Settle();
    QTest::keyClick(combo->lineEdit(), Qt::Key_End);
    return combo->lineEdit();
}

TEST(SpotInfoGui, TheClipOnScreenInBothLayouts) {
    qvx_test::UseOffscreenUnlessSet();
    SpotInfoFixture f;
    qvx_test::GuiArgs args("spot_info_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    struct Row { int channel; const char* id8; const char* id32; const char* shot; };
    const Row rows[] = {
        {1, "NEWS01", "NEWS01", "spot_info_8_byte.png"},
        {2, "S0000001", "Summer promo 2026", "spot_info_long_id.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shot);
        frmSpotInfo& w = f.Open(row.channel, Id8(row.id8), row.id32);
        Settle();
        gui::Renderer& r = session.renderer();
        QWidget* window = r.WindowOf(w);
        ASSERT_NE(window, nullptr);
        const auto overflows = gui::FindTextOverflows(r, w);
        EXPECT_TRUE(overflows.empty()) << gui::Describe(w, overflows);
        SaveScreenshot(window, row.shot);
        w.cmdCancel.Click();
        Settle();
    }
}

// The Agency box shows the server's agency without the NULs that fill its 15-byte field, so the
// operator's keys, Backspace included, edit it on the domains whose agency comes in that field.
TEST(SpotInfoGui, TheAgencyBoxTakesTheOperatorsKeysAfterTheServersAgency) {
    qvx_test::UseOffscreenUnlessSet();
    SpotInfoFixture f;
    qvx_test::GuiArgs args("spot_info_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    struct Row { const char* kind; int channel; const char* id8; const char* id32; const char* shown; const char* typed; };
    const Row rows[] = {
        {"8-byte IDs, no agency", 1, "NEWS01", "NEWS01", "", "AP"},
        {"IDs of up to 20 characters", 3, "M0000001", "Autumn promo 2026", "ACME", "ACMAP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        frmSpotInfo& w = f.Open(row.channel, Id8(row.id8), row.id32);
        Settle();
        EXPECT_EQ(w.description.cmbAG.Text(), row.shown);
        QLineEdit* edit = FocusAtTheEnd(session, w.description.cmbAG);
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, "AP");
        Settle();
        EXPECT_EQ(w.description.cmbAG.Text(), row.typed);
        w.cmdCancel.Click();
        Settle();
    }
}

// A full agency box (15 characters) and a full type box (5) take the operator's Backspace, typed
// on the keyboard into the box on screen, and then a letter in the room it made.
TEST(SpotInfoGui, AFullAgencyOrTypeBoxTakesBackspace) {
    qvx_test::UseOffscreenUnlessSet();
    SpotInfoFixture f;
    qvx_test::GuiArgs args("spot_info_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSpotInfo& w = f.Open(1, Id8("NEWS01"), "NEWS01");
    Settle();
    struct Row { platform::ComboBox& box; const char* full; const char* typed; };
    const Row rows[] = {
        {w.description.cmbAG, "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNZ"},
        {w.description.cmbTYPE, "ABCDE", "ABCDZ"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.box.Name());
        row.box.SetText(row.full);
        QLineEdit* edit = FocusAtTheEnd(session, row.box);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, "Y");
        Settle();
        EXPECT_EQ(row.box.Text(), row.full) << "full";
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, "Z");
        Settle();
        EXPECT_EQ(row.box.Text(), row.typed);
    }
    w.cmdCancel.Click();
    Settle();
}

// The window stays through its own opening (the main window's activation, which Qt tells of
// late, is not the operator's) and closes, sending nothing, when the operator makes another
// station window active.
TEST(SpotInfoGui, ClosesWhenTheOperatorActivatesAnotherWindow) {
    qvx_test::UseOffscreenUnlessSet();
    SpotInfoFixture f;
    qvx_test::GuiArgs args("spot_info_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSpotInfo& w = f.Open(1, Id8("NEWS01"), "NEWS01");
    Settle();
    ASSERT_TRUE(w.Loaded());
    EXPECT_TRUE(w.IsActive());
    w.description.txtDESC.UserSetText("Late news");
    f.sim->Channel(1)->ClearReceived();
    session.renderer().WindowOf(f.t.w())->activateWindow();
    Settle();
    f.t.Advance(200);
    EXPECT_FALSE(w.Loaded());
    for (const auto& r : f.sim->Channel(1)->ReceivedDatagrams()) {
        ASSERT_GE(r.datagram.size(), 7u);
        EXPECT_NE(static_cast<uint8_t>(r.datagram[5]), 0xCF) << "an attribute write went out";
    }
}

}  // namespace
}  // namespace qvx
