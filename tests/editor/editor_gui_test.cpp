// The event editor on screen (Qt's offscreen platform): every device page with its panel switched
// on, the server panels' three pages and the processing amplifier's, and an overall time that ends
// on the next day, each saved as a screenshot for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "router_labels/router_label_lists.h"
#include "station/router_lists.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/gui_test_support.h"

namespace editor_test {
namespace {

// A new event's editor on the screen (offscreen unless a display is set), logged in, with its
// alarm slot enabled: the page of the time-code boxes the keyboard tests type in.
struct AlarmPageRig {
    bool offscreen = (qvx_test::UseOffscreenUnlessSet(), true);
    qvx_test::GuiArgs args{"editor_gui_test"};
    EditorFixture f{"Video_Standard=PAL\r\n", "SV_Domain=1\r\n", "SV_Domain=1\r\n", "", false};
    gui::GuiSession session{args.argc, args.argv, f.t.loop, f.t.desktop};
    frmAddEvent& w = Open();

    frmAddEvent& Open() {
        f.StartAndLogIn();
        frmAddEvent& added = f.Add();
        f.t.Advance(200);
        f.On(added.cmdALARMENABLE).Click();
        qvx_test::Settle();
        return added;
    }
};

TEST(EditorGui, EveryDevicePageAndANextDayOverallTime) {
    qvx_test::UseOffscreenUnlessSet();
    qvx_test::GuiArgs args("editor_gui_test");
    EditorFixture f("Video_Standard=PAL\r\n", "SV_Domain=1\r\n", "SV_Domain=1\r\n",
                    "[VTR 1]\r\nVTR_Label=Edit Deck 1\r\n[RTR 1]\r\nRTR_Label=Master Router\r\n"
                    "[PROC 1]\r\nPROC_Label=TBX 410 Studio\r\n[GPI 1]\r\nGPI_Label=GPI Unit 1\r\n",
                    false);
    // The session first, then the station's windows.
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    f.StartAndLogIn();
    // Router 1's lists, as the start-up would have read them.
    qvx::RouterLabelTables& lists = f.t.st->router_lists().tables();
    const char* sources[][2] = {{"CAM1", "Studio camera 1"}, {"SAT1", "Satellite feed"}, {"VTR1", "Edit deck 1"}};
    for (int i = 0; i < 3; ++i) {
        qvx::RouterInputRecord* r = lists.Input(1, i + 1);
        r->Show = true;
        r->Label = sources[i][0];
        r->Description = sources[i][1];
    }
    qvx::RouterOutputRecord* out = lists.Output(1, 1);
    out->Show = true;
    out->Label = "TX1";
    out->Description = "Transmission 1";

    frmAddEvent& w = f.Add();
    f.t.Advance(200);
    qvx_test::Settle();
    gui::Renderer& r = session.renderer();
    QWidget* window = r.WindowOf(w);
    ASSERT_NE(window, nullptr);
    qvx_test::SaveScreenshot(window, "editor_new_event.png");

    // An event from 23:00 for 01:30 on server 1; every other panel takes its window.
    f.On(w.cmdSVENABLE(1)).Click();
    f.On(w.txtSVSTTIME(1)).SetFocus();
    w.txtSVSTTIME(1).SetSelStart(0);
    f.On(w.txtSVSTTIME(1)).UserTyped("23");
    f.On(w.cmbSVDUR(1)).SetFocus();
    w.cmbSVDUR(1).SetSelStart(0);
    f.On(w.cmbSVDUR(1)).UserTyped("0130");
    f.On(w.txtID(1)).SetFocus();
    f.On(w.txtID(1)).UserTyped("NEWS2300");
    f.On(w.txtDESC).SetFocus();
    f.On(w.txtDESC).UserTyped("Late news and weather");
    ASSERT_TRUE(w.lblNEXTDAY.Visible());
    EXPECT_EQ(w.lblEND.Caption(), "00:30:00;00");
    f.On(w.cmdSVENABLE(2)).Click();
    w.cmbSV(2).SetListIndex(5);
    for (int s = 1; s <= 2; ++s) f.On(w.cmdVTRENABLE(s)).Click();
    for (int s = 1; s <= 4; ++s) f.On(w.cmdRTRENABLE(s)).Click();
    f.On(w.cmdALARMENABLE).Click();
    w.txtSTALARM.SetText("Check the satellite feed");
    w.GpiSlotEnabled = true;
    w.GPI_ENABLE();
    f.On(w.cmdPROCENABLE(1)).Click();
    f.On(w.cmdPROCENABLE(2)).Click();
    f.On(w.cmbPROC(2)).UserSelect(16);
    f.On(w.chkProcSB(1)).Click();
    f.On(w.chkProcSB(1)).UserMouseUp(platform::kLeftButton, 0, 10, 10);
    f.t.Advance(100);

    const char* names[12] = {"server1", "server2", "vtr1", "vtr2", "router1", "router2", "router3", "router4",
                             "alarm", "gpi", "proc1", "proc2"};
    for (int p = 0; p < 12; ++p) {
        w.tabDEVICE.UserSelectTab(p);
        qvx_test::Settle();
        qvx_test::SaveScreenshot(window, std::string("editor_page_") + names[p] + ".png");
        if (p == 0) {
            for (int sub = 1; sub <= 2; ++sub) {
                w.tabSV(1).UserSelectTab(sub);
                qvx_test::Settle();
                qvx_test::SaveScreenshot(window, std::string("editor_page_server1_") + (sub == 1 ? "command" : "audio") + ".png");
            }
            w.tabSV(1).UserSelectTab(0);
        }
        if (p == 10) {
            for (int sub = 1; sub <= 2; ++sub) {
                w.tabPROC(1).UserSelectTab(sub);
                qvx_test::Settle();
                qvx_test::SaveScreenshot(window, std::string("editor_page_proc1_") + (sub == 1 ? "video" : "audio") + ".png");
            }
        }
    }
    // The faders stand as the station draws them: value 0, the loudest, at the top.
    w.tabDEVICE.UserSelectTab(0);
    w.tabSV(1).UserSelectTab(2);
    w.sldAudio(1, 1).SetValue(0);
    w.sldAudio(2, 1).SetValue(65535);
    qvx_test::Settle();
    auto* top = qobject_cast<QSlider*>(r.WidgetOf(w.sldAudio(1, 1)));
    auto* bottom = qobject_cast<QSlider*>(r.WidgetOf(w.sldAudio(2, 1)));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    auto thumb_y = [](QSlider* s) {
        QStyleOptionSlider opt;
        opt.initFrom(s);
        opt.orientation = s->orientation();
        opt.minimum = s->minimum();
        opt.maximum = s->maximum();
        opt.sliderPosition = s->sliderPosition();
        opt.sliderValue = s->value();
        opt.upsideDown = s->invertedAppearance() ? s->orientation() == Qt::Horizontal : s->orientation() == Qt::Vertical;
        return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center().y();
    };
    EXPECT_LT(thumb_y(top), top->height() / 2);
    EXPECT_GT(thumb_y(bottom), bottom->height() / 2);
    qvx_test::SaveScreenshot(window, "editor_faders_top_and_bottom.png");
    const auto overflows = gui::FindTextOverflows(r, w);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(w, overflows);
}

// A stored event shown again: the title and button read "Update Event" and Insert Event stands
// beside it; every caption fits.
TEST(EditorGui, StoredEventShowsUpdateAndInsert) {
    qvx_test::UseOffscreenUnlessSet();
    qvx_test::GuiArgs args("editor_gui_test");
    EditorFixture f("Video_Standard=PAL\r\n", "SV_Domain=1\r\n", "SV_Domain=1\r\n", "", false);
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    f.StartAndLogIn();
    frmAddEvent& w = f.Add();
    f.On(w.cmdALARMENABLE).Click();
    f.On(w.txtALARMSTTIME).SetFocus();
    w.txtALARMSTTIME.SetSelStart(0);
    w.txtALARMSTTIME.UserTyped("22");
    f.On(w.cmbALARMDUR).UserSelect(5);
    w.txtDESC.SetText("Late alarm");
    f.On(w.cmdOK(1)).Click();
    ASSERT_FALSE(w.Visible());
    ASSERT_EQ(f.t.st->FindSubsystem<qvx::EventBaseStore>()->table().UBound(), 1);
    f.t.Advance(200);
    f.Add();
    w.BindEvent(1);
    w.tabDEVICE.UserSelectTab(8);
    qvx_test::Settle();
    gui::Renderer& r = session.renderer();
    QWidget* window = r.WindowOf(w);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(w.cmdOK(1).Caption(), "Update Event");
    EXPECT_TRUE(w.cmdOK(0).Visible());
    qvx_test::SaveScreenshot(window, "editor_update_event.png");
    const auto overflows = gui::FindTextOverflows(r, w);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(w, overflows);
}

// The operator's clicks with the mouse, through Qt's own event path, on a processing amplifier's
// "Use Settings Below": the box ticks, "Use Default" clears, the settings and the download open up
// and the unit's settings are asked for once; the event stored keeps its own settings. "Use
// Default" clicked takes it all back without a download.
TEST(EditorGui, UseSettingsBelowClickedWithTheMouseOpensTheSettingsAndDownloads) {
    qvx_test::UseOffscreenUnlessSet();
    qvx_test::GuiArgs args("editor_gui_test");
    EditorFixture f("Video_Standard=PAL\r\n", "SV_Domain=1\r\n", "SV_Domain=1\r\n",
                    "[PROC 1]\r\nPROC_Label=TBX 410 Studio\r\n", false);
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    f.StartAndLogIn();
    frmAddEvent& w = f.Add();
    f.t.Advance(200);
    qvx_test::Settle();
    gui::Renderer& r = session.renderer();
    QWidget* window = r.WindowOf(w);
    ASSERT_NE(window, nullptr);

    f.On(w.cmdPROCENABLE(1)).Click();
    f.On(w.txtPROCSTTIME(1)).SetFocus();
    w.txtPROCSTTIME(1).SetSelStart(0);
    w.txtPROCSTTIME(1).UserTyped("21");
    f.On(w.cmbPROCDUR(1)).UserSelect(3);
    w.txtDESC.SetText("Studio look for the late news");
    f.On(w.chkProcSB(1));
    qvx_test::Settle();
    QWidget* below = r.WidgetOf(w.chkProcSB(1));
    QWidget* by_default = r.WidgetOf(w.chkProcDef(1));
    ASSERT_NE(below, nullptr);
    ASSERT_NE(by_default, nullptr);
    ASSERT_TRUE(below->isVisible() && below->isEnabled());
    ASSERT_EQ(w.chkProcDef(1).Value(), 1);
    ASSERT_EQ(w.chkProcSB(1).Value(), 0);

    QTest::mouseClick(below, Qt::LeftButton);
    qvx_test::Settle();
    EXPECT_EQ(w.chkProcSB(1).Value(), 1);
    EXPECT_EQ(w.chkProcDef(1).Value(), 0) << "both boxes ticked";
    EXPECT_TRUE(w.tabPROC(1).Enabled());
    EXPECT_TRUE(w.cmdProcGet(1).Enabled());
    EXPECT_TRUE(w.cmdProcLoad(1).Enabled());
    EXPECT_EQ(w.ProcDownloadsStarted(1), 1);
    EXPECT_EQ(qobject_cast<QCheckBox*>(by_default)->checkState(), Qt::Unchecked);
    qvx_test::SaveScreenshot(window, "editor_proc_use_settings_below_clicked.png");

    QTest::mouseClick(by_default, Qt::LeftButton);
    qvx_test::Settle();
    EXPECT_EQ(w.chkProcDef(1).Value(), 1);
    EXPECT_EQ(w.chkProcSB(1).Value(), 0);
    EXPECT_FALSE(w.tabPROC(1).Enabled());
    EXPECT_FALSE(w.cmdProcGet(1).Enabled());
    EXPECT_EQ(w.ProcDownloadsStarted(1), 1) << "back to the default: no download";

    QTest::mouseClick(below, Qt::LeftButton);
    f.t.Advance(3000);   // the download runs to its end
    qvx_test::Settle();
    EXPECT_EQ(w.ProcDownloadsStarted(1), 2);
    f.On(w.cmdOK(1)).Click();
    ASSERT_FALSE(w.Visible());
    const qvx::EventTable& table = f.t.st->FindSubsystem<qvx::EventBaseStore>()->table();
    ASSERT_EQ(table.UBound(), 1);
    EXPECT_TRUE(table.Event(1)->proc[0].head.Enabled);
    EXPECT_FALSE(table.Event(1)->proc[0].Default) << "stored as using the unit's defaults";
}

// Home in a duration box, pressed on the rendered box: the next digits are typed from the first
// place, as in the start-time boxes, and do not overwrite the frames.
TEST(EditorGui, HomeInADurationBoxTypesFromTheFirstPlace) {
    AlarmPageRig rig;
    EditorFixture& f = rig.f;
    gui::GuiSession& session = rig.session;
    frmAddEvent& w = rig.w;
    gui::Renderer& r = session.renderer();
    struct Row {
        const char* name;
        platform::Control* box;
        std::function<std::string()> text;
        std::function<void()> caret_to_end;
    };
    const Row rows[] = {
        {"duration box", &w.cmbALARMDUR, [&w] { return w.cmbALARMDUR.Text(); },
         [&w] { w.cmbALARMDUR.SetSelStart(11); }},
        {"start-time box", &w.txtALARMSTTIME, [&w] { return w.txtALARMSTTIME.Text(); },
         [&w] { w.txtALARMSTTIME.SetSelStart(11); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f.On(*row.box).SetFocus();
        qvx_test::Settle();
        QWidget* widget = r.WidgetOf(*row.box);
        ASSERT_NE(widget, nullptr);
        QWidget* keys = widget;
        if (auto* combo = qobject_cast<QComboBox*>(widget)) keys = combo->lineEdit();
        ASSERT_NE(keys, nullptr);
        ASSERT_EQ(row.text(), "00:00:00;00");
        row.caret_to_end();
        qvx_test::Settle();
        QTest::keyClick(keys, Qt::Key_Home);
        QTest::keyClicks(keys, "0130");
        qvx_test::Settle();
        EXPECT_EQ(row.text(), "01:30:00;00");
    }
}

// A duration box reached with Tab, as the operator moves through the editor: Qt's editor selects
// the whole text on a Tab, but the box's GotFocus clears the selection, so the digit typed next is
// written at the caret and does not fill every place of the time code.
TEST(EditorGui, ADurationBoxReachedByTabTypesAtTheCaret) {
    AlarmPageRig rig;
    gui::GuiSession& session = rig.session;
    frmAddEvent& w = rig.w;
    auto* combo = qobject_cast<QComboBox*>(session.renderer().WidgetOf(w.cmbALARMDUR));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->lineEdit(), nullptr);
    ASSERT_EQ(w.cmbALARMDUR.Text(), "00:00:00;00");
    struct Row {
        Qt::FocusReason reason;   // what Qt's Tab and Shift+Tab give
        const char* typed;
        const char* want;
    };
    const Row rows[] = {
        {Qt::TabFocusReason, "1", "10:00:00;00"},
        {Qt::BacktabFocusReason, "2", "20:00:00;00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        session.renderer().WidgetOf(w.cmdALARMENABLE)->setFocus(Qt::OtherFocusReason);
        qvx_test::Settle();
        combo->setFocus(row.reason);
        qvx_test::Settle();
        ASSERT_TRUE(w.cmbALARMDUR.HasFocus());
        EXPECT_EQ(w.cmbALARMDUR.SelLength(), 0);
        EXPECT_FALSE(combo->lineEdit()->hasSelectedText());
        QTest::keyClicks(combo->lineEdit(), row.typed);
        qvx_test::Settle();
        EXPECT_EQ(w.cmbALARMDUR.Text(), row.want);
    }
}

// The row of tabs holds the keyboard as its tab control: a duration box left for the device tabs
// and reached again by Shift+Tab takes the focus anew, so the digit typed next lands at the caret.
TEST(EditorGui, ADurationBoxReachedAgainFromTheDeviceTabsTypesAtTheCaret) {
    AlarmPageRig rig;
    gui::GuiSession& session = rig.session;
    frmAddEvent& w = rig.w;
    gui::Renderer& r = session.renderer();
    auto* combo = qobject_cast<QComboBox*>(r.WidgetOf(w.cmbALARMDUR));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->lineEdit(), nullptr);
    QWidget* strip = r.WidgetOf(w.tabDEVICE);
    ASSERT_NE(strip, nullptr);
    auto* tabs = strip->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(tabs, nullptr);

    combo->setFocus(Qt::TabFocusReason);
    qvx_test::Settle();
    ASSERT_TRUE(w.cmbALARMDUR.HasFocus());
    tabs->setFocus(Qt::TabFocusReason);
    qvx_test::Settle();
    ASSERT_EQ(QApplication::focusWidget(), tabs);
    EXPECT_TRUE(w.tabDEVICE.HasFocus()) << "the tab control holds the keyboard";
    combo->setFocus(Qt::BacktabFocusReason);
    qvx_test::Settle();
    ASSERT_TRUE(w.cmbALARMDUR.HasFocus());
    EXPECT_EQ(w.cmbALARMDUR.SelLength(), 0);
    QTest::keyClicks(combo->lineEdit(), "1");
    qvx_test::Settle();
    EXPECT_EQ(w.cmbALARMDUR.Text(), "10:00:00;00");
}

}  // namespace
}  // namespace editor_test
