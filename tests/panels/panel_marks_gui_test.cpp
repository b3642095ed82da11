// The channel panel's marks and sub-clip tools on screen (Qt's offscreen platform) against the
// video-server simulator: keys typed into the real window reach the panel's map once, the marks
// show where the operator took them, and the full panel with its fast sub-clip bar and metadata
// is saved as a screenshot for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "panels/fast_subclip_settings.h"
#include "panels/panel_marks.h"
#include "station/dialog_windows.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/gui_test_support.h"

namespace qvx {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

void Type(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

int CountBlocks(VideoServerSim& sim, int channel, const std::string& block) {
    int n = 0;
    for (const std::string& b : sim.Channel(channel)->ReceivedBlocks()) n += b == block;
    return n;
}

// A channel panel on screen (Qt's offscreen platform), opened full on channel 1 with a clip
// loaded: its marks and sub-clip tools are shown. `extra`: more sections of QVX.INI.
struct FullPanelOnScreen {
    PanelFixture f;
    qvx_test::GuiArgs args{"panel_marks_gui_test"};
    std::unique_ptr<gui::GuiSession> session;
    frmSRV* p = nullptr;

    explicit FullPanelOnScreen(const std::string& extra = "") : f(extra) {
        qvx_test::UseOffscreenUnlessSet();
        session = std::make_unique<gui::GuiSession>(args.argc, args.argv, f.t.loop, f.t.desktop);
        p = f.Open();
        if (!p) return;
        f.LoadAndShow(p);
        p->imgSIZE_Click(1);
        f.t.Advance(300);
        Settle();
    }
    gui::Renderer& r() { return session->renderer(); }
};

TEST(PanelMarksGui, KeysInTheWindowSetTheMarksAndTheFullPanelShowsThem) {
    FullPanelOnScreen s("[Fast_SubClip]\r\nSub_A_In=00:00:02;00\r\nSub_A_Out=00:00:08;00\r\n");
    PanelFixture& f = s.f;
    frmSRV* p = s.p;
    ASSERT_NE(p, nullptr);
    gui::Renderer& r = s.r();
    QWidget* w = r.WindowOf(*p);
    ASSERT_NE(w, nullptr);
    p->txtFocus.SetFocus();
    Settle();
    QWidget* focus = r.WidgetOf(p->txtFocus);
    ASSERT_NE(focus, nullptr);

    // L plays once; K pauses; I marks in, two seconds later O marks out.
    f.sim->Channel(1)->ClearReceived();
    Type(focus, Qt::Key_L, Qt::NoModifier, "l");
    f.t.Advance(300);
    EXPECT_EQ(CountBlocks(*f.sim, 1, B({0x20, 0x01})), 1) << "a key acts once";
    f.t.Advance(1700);
    f.Transport(1, "\x20\x00", 500);
    Type(focus, Qt::Key_I, Qt::NoModifier, "i");
    const std::string in = f.link().Channel(1)->ChannelTimecode.Text();
    EXPECT_EQ(p->lblMarkIn.Caption(), in);
    f.Transport(1, "\x20\x01", 2000);
    f.Transport(1, "\x20\x00", 500);
    Type(focus, Qt::Key_O, Qt::NoModifier, "o");
    EXPECT_EQ(p->lblMarkOut.Caption(), f.link().Channel(1)->ChannelTimecode.Text());
    EXPECT_NE(p->marks().lblSubDur.Caption(), "00:00:00;00");
    // Ctrl+1 (Sub A) through the window.
    Type(focus, Qt::Key_1, Qt::ControlModifier, "1");
    EXPECT_EQ(p->marks().lblSubEOM.Caption(),
              CalcTimecode(VideoStandard::Ntsc, f.link().Channel(1)->ChannelTimecode.Text(), "00:00:08;00", TimecodeOp::Add));

    p->marks().txtSubID.SetText("NEWS01-A");
    p->marks().txtSubDesc.SetText("Evening news opening");
    p->marks().chkAuto.SetValue(1);
    f.t.Advance(500);
    Settle();
    const auto overflows = gui::FindTextOverflows(r, *p);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*p, overflows);
    SaveScreenshotImage(w, "channel_panel_marks.png");
    p->marks().lblSubED.Click();
    Settle();
    SaveScreenshotImage(w, "channel_panel_kill_date.png");
}

// The sub clip's kill date on the full panel, a clip loaded: a click on the date opens the
// calendar, and keys struck then (as the window system delivers them, to whatever holds the
// keyboard) move the calendar's day and never reach the panel's key map (Down would play the
// clip, Left and Right step its frames). Enter takes the day and gives the keys back to the
// panel, where Down plays.
TEST(PanelMarksGui, TheKillDateCalendarTakesTheArrowsAndEnterTakesTheDay) {
    FullPanelOnScreen s;
    PanelFixture& f = s.f;
    frmSRV* p = s.p;
    ASSERT_NE(p, nullptr);
    PanelMarks& m = p->marks();
    QWidget* date_label = s.r().WidgetOf(m.lblSubED);
    ASSERT_NE(date_label, nullptr);
    QTest::mouseClick(date_label, Qt::LeftButton, Qt::NoModifier, date_label->rect().center());
    Settle();
    ASSERT_TRUE(m.picDATE.Visible());
    const platform::Date shown = m.dateED.Value();
    f.sim->Channel(1)->ClearReceived();
    const auto strike = [&f](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing holds the keyboard";
        QTest::keyClick(focus, key);
        Settle();
        f.t.Advance(300);
    };
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_PageDown})
        strike(key);
    const QDate moved = QDate(shown.Year(), shown.Month(), shown.Day()).addDays(7).addMonths(1);
    EXPECT_EQ(m.dateED.Value(), platform::Date::FromCivil(moved.year(), moved.month(), moved.day()));
    for (const std::string& b : f.sim->Channel(1)->ReceivedBlocks())
        EXPECT_FALSE(MovesTheChannel(b)) << "the calendar's key reached the transport: " << qvx_test::Hex(b);

    strike(Qt::Key_Return);
    EXPECT_FALSE(m.picDATE.Visible());
    EXPECT_EQ(QString::fromStdString(m.lblSubED.Caption()), moved.toString("MM/dd/yyyy"));
    EXPECT_TRUE(p->txtFocus.HasFocus()) << "the keyboard is the panel's again";
    strike(Qt::Key_Down);
    EXPECT_EQ(CountBlocks(*f.sim, 1, B({0x20, 0x01})), 1) << "Down on the panel plays";
}

TEST(PanelMarksGui, TheFastSubClipSettingsDialog) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f("[Fast_SubClip]\r\nUDF_File_1=C:\\QVX\\UDF\\Agencies.txt\r\nUDF_File_3=/srv/qvx/fields/regions.txt\r\n");
    qvx_test::GuiArgs args("panel_marks_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    auto* d = dynamic_cast<frmSetFastSubClip*>(f.t.st->dialogs().Open(DialogId::SetFastSubClip));
    ASSERT_NE(d, nullptr);
    f.t.Advance(100);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(*d);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    const auto overflows = gui::FindTextOverflows(r, *d);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*d, overflows);
    SaveScreenshotImage(w, "fast_subclip_settings.png");
    d->cmdCancel.Click();
    Settle();
}


// The mark keys, the fast sub-clip keys and the tools are each a coloured face with the caption
// lying on the middle of it: a click on the face above or below the caption, as Qt routes it from
// the window, presses the key as a click on the caption does.
TEST(PanelMarksGui, AClickOnAKeysFaceBesideItsCaptionPressesIt) {
    struct Row {
        const char* name;
        std::function<platform::Control&(PanelMarks&)> face;
        std::function<platform::Control&(PanelMarks&)> caption;
        std::function<std::string(frmSRV&)> shown;   // what the key sets: the channel's time code
    };
    const auto mark_in = [](frmSRV& p) { return p.lblMarkIn.Caption(); };
    const Row rows[] = {
        {"IN", [](PanelMarks& m) -> platform::Control& { return m.shENIN; },
         [](PanelMarks& m) -> platform::Control& { return m.btENIN; }, mark_in},
        {"OUT", [](PanelMarks& m) -> platform::Control& { return m.shENOUT; },
         [](PanelMarks& m) -> platform::Control& { return m.btENOUT; }, [](frmSRV& p) { return p.lblMarkOut.Caption(); }},
        {"Sub A", [](PanelMarks& m) -> platform::Control& { return m.shSub(1); },
         [](PanelMarks& m) -> platform::Control& { return m.imgSub(1); },
         [](frmSRV& p) { return p.marks().lblSubSOM.Caption(); }},
        {"the IN tool", [](PanelMarks& m) -> platform::Control& { return m.shTool(1); },
         [](PanelMarks& m) -> platform::Control& { return m.imgSubIn; }, mark_in},
    };
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f("[Fast_SubClip]\r\nSub_A_In=00:00:00;00\r\nSub_A_Out=00:00:08;00\r\n");
    qvx_test::GuiArgs args("panel_marks_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.LoadAndShow(p);
    p->imgSIZE_Click(1);
    f.t.Advance(300);
    Settle();
    gui::Renderer& r = session.renderer();
    const Timecode elsewhere = Timecode::FromText(VideoStandard::Ntsc, "01:02:03;04");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* face = r.WidgetOf(row.face(p->marks()));
        QWidget* caption = r.WidgetOf(row.caption(p->marks()));
        ASSERT_TRUE(face && caption && face->isVisible() && caption->isVisible());
        QWidget* top = face->window();
        const QPoint at = face->mapTo(top, QPoint(face->width() / 2, 1));
        ASSERT_FALSE(caption->rect().contains(caption->mapFrom(top, at))) << "the point lies beside the caption";
        p->lblMarkIn.Show(elsewhere);
        p->lblMarkOut.Show(elsewhere);
        p->marks().lblSubSOM.Show(elsewhere);
        ASSERT_EQ(row.shown(*p), elsewhere.Text());
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
        EXPECT_EQ(row.shown(*p), f.link().Channel(1)->ChannelTimecode.Text());
    }
}

}  // namespace
}  // namespace qvx
