// The QC view on Qt's offscreen platform against the video-server simulator, saved as screenshots
// for a person to look at: the tall layout of 32 picons and the wide layout of 16, channels
// recording and playing with running time codes and meters, and a channel whose time code stands
// still while it records ("KRT FAULT").
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QDrag>
#include <QDropEvent>
#include <QWindow>
#include <QImage>
#include <QTest>
#include <QWidget>

#include "gui/application.h"
#include "gui/qt_convert.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "spotbase/spotbase_window.h"
#include "station/view_windows.h"
#include "tests/qc/qc_fixture.h"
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
    const auto overflows = gui::FindTextOverflows(r, *v);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*v, overflows);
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

// The pixels of the window's picture under a control.
QImage Under(const QImage& shot, gui::Renderer& r, const frmQC& v, const platform::Control& c) {
    QWidget* win = r.WindowOf(v);
    QWidget* w = r.WidgetOf(c);
    if (!win || !w) return {};
    return shot.copy(QRect(w->mapTo(win, QPoint(0, 0)), w->size()));
}

QRect Box(gui::Renderer& r, const frmQC& v, const platform::Control& c) {
    QWidget* win = r.WindowOf(v);
    QWidget* w = r.WidgetOf(c);
    return win && w ? QRect(w->mapTo(win, QPoint(0, 0)), w->size()) : QRect();
}

// The QC channel's own panel as an operator reads it: a protected clip with a description of the
// server's full 25 characters, playing in reverse in jog mode, marks set. Every text fits its
// place, the meter's scale reads in the order of its values, each transport caption stands over
// its own button, reverse play shows its own arrow, the mode buttons and lamps show their colours.
TEST(QcViewGui, ThePanelShowsItsClipLampsAndButtonsAsTheyAre) {
    qvx_test::UseOffscreenUnlessSet();
    QcFixture f;
    SimClip& clip = f.sim->options().clips[Id8("LONG1")];
    clip.protect = true;
    clip.description = "Evening News at seven pm.";
    qvx_test::GuiArgs args("qc_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    gui::Renderer& r = session.renderer();
    QWidget* win = r.WindowOf(*v);
    ASSERT_NE(win, nullptr);
    Settle();
    // At rest: reverse play and play are two different buttons to look at.
    {
        const QImage rest = SaveScreenshotImage(win, "qc_view_panel_at_rest.png");
        EXPECT_NE(Under(rest, r, *v, v->panel.transport.shBT(8)), Under(rest, r, *v, v->panel.transport.shBT(10))) << "reverse play looks like play";
        EXPECT_NE(Under(rest, r, *v, v->panel.transport.shBT(2)), Under(rest, r, *v, v->panel.transport.shBT(5))) << "start looks like end";
    }
    f.LoadOn(0, "LONG1");
    QWidget* jog = r.WidgetOf(v->panel.Label15(2));
    ASSERT_NE(jog, nullptr);
    QTest::mouseClick(jog, Qt::LeftButton, Qt::NoModifier, jog->rect().center());
    Settle();
    f.t.Advance(500);
    EXPECT_EQ(f.WithHead(0, B({0x21, 0x11, 0x00})).size(), 1u) << "the JOG button takes a click";
    QWidget* out = r.WidgetOf(v->panel.btENOUT);
    ASSERT_NE(out, nullptr);
    QTest::mouseClick(out, Qt::LeftButton, Qt::NoModifier, out->rect().center());
    Settle();
    f.sim->Channel(0)->SetReversePlaying(true);
    v->panel.transport.btPlRev_Click();
    f.t.Advance(3000);
    Settle();
    ASSERT_EQ(v->panel.lblDes.Caption(), "Evening News at seven pm.");
    ASSERT_TRUE(f.t.st->decoders().Readings(0)->ClipProtected);
    const QImage shot = SaveScreenshotImage(win, "qc_view_panel.png");
    ASSERT_FALSE(shot.isNull());

    const auto overflows = gui::FindTextOverflows(r, *v);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*v, overflows);
    // Each caption ends before its value begins.
    QcPanel& p = v->panel;
    const std::pair<platform::Control*, platform::Control*> pairs[] = {
        {&p.lblGeneral(0), &p.lblMarkIn}, {&p.lblGeneral(1), &p.lblMarkOut}, {&p.lblGeneral(2), &p.lblSom},
        {&p.lblGeneral(3), &p.lblEom},    {&p.lblGeneral(4), &p.lblID},      {&p.lblGeneral(5), &p.lblDes},
        {&p.lblGeneral(6), &p.lblDur},    {&p.lblRemCap, &p.lblDurRem}};
    for (const auto& [caption, value] : pairs) {
        SCOPED_TRACE(caption->Name());
        EXPECT_LE(Box(r, *v, *caption).right(), Box(r, *v, *value).left());
    }
    // The scale from the meter's top down: 0, -6, -10, -13, -16, -25, -50.
    std::vector<std::pair<int, int>> scale;   // value, centre height
    for (int k : {7, 9, 11, 12, 14, 15, 16})
        scale.emplace_back(std::stoi(v->panel.lblGeneral(k).Caption()), Box(r, *v, v->panel.lblGeneral(k)).center().y());
    std::sort(scale.begin(), scale.end(), [](auto a, auto b) { return a.first > b.first; });
    for (size_t k = 1; k < scale.size(); ++k) EXPECT_GT(scale[k].second, scale[k - 1].second) << scale[k].first;
    const QRect meter = Box(r, *v, v->panel.picMeter);
    EXPECT_NEAR(scale.front().second, meter.top(), 8);
    EXPECT_NEAR(scale.back().second, meter.bottom(), 8);
    // Each caption over its own ring.
    struct Cap { platform::Label* caption; int ring; const char* text; };
    const Cap caps[] = {{&p.lbTop(1), 1, "LOOP"},  {&p.lbTop(2), 2, "START"}, {&p.lbTop(3), 3, "FRAME"},
                        {&p.lbTop(4), 13, ""},     {&p.lbTop(5), 4, "FRAME"}, {&p.lbTop(6), 5, "END"},
                        {&p.lbBot(1), 6, "EJECT"}, {&p.lbBot(2), 7, "REW"},   {&p.lbBot(3), 8, "PLAY"},
                        {&p.lbBot(4), 9, "PAUSE"}, {&p.lbBot(5), 10, "PLAY"}, {&p.lbBot(6), 11, "F FWD"},
                        {&p.lbBot(7), 12, "STOP"}, {&p.lbINOUT(1), 14, "IN"}, {&p.lbINOUT(2), 15, "OUT"}};
    for (const Cap& c : caps) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.caption->Caption(), c.text);
        const QRect cap = Box(r, *v, *c.caption), ring = Box(r, *v, v->panel.transport.shBT(c.ring));
        EXPECT_NEAR(cap.center().x(), ring.center().x(), 2);
        EXPECT_LE(cap.bottom(), ring.top());
        EXPECT_GE(cap.bottom(), ring.top() - 4);
    }
    // Lamps and buttons in their colours: the protection lamp red, reverse play's ring green and
    // play's dark, the mode buttons faces, not outlines.
    EXPECT_GT(CountColour(Under(shot, r, *v, v->panel.shProtect), QColor(255, 0, 0)), 40) << "PROTECT lit";
    EXPECT_GT(CountColour(Under(shot, r, *v, v->panel.transport.shBT(8)), QColor(40, 220, 70)), 200) << "reverse play lit";
    EXPECT_EQ(CountColour(Under(shot, r, *v, v->panel.transport.shBT(10)), QColor(40, 220, 70)), 0) << "play dark";
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const QImage face = Under(shot, r, *v, v->panel.shMode(k));
        EXPECT_LT(CountColour(face, QColor(40, 42, 47)), face.width() * face.height() / 4) << "an empty outline";
    }
}

// On a domain of long IDs the panel shows the clip's whole long ID.
TEST(QcViewGui, ALongIdShowsWhole) {
    qvx_test::UseOffscreenUnlessSet();
    QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "", false, 8, 48);
    qvx_test::GuiArgs args("qc_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.LoadOn(0, "LONG1");
    Settle();
    ASSERT_EQ(v->panel.lblID.Caption(), "Evening News 1900");
    gui::Renderer& r = session.renderer();
    EXPECT_FALSE(SaveScreenshotImage(r.WindowOf(*v), "qc_view_long_id.png").isNull());
    const auto overflows = gui::FindTextOverflows(r, *v);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*v, overflows);
}

// On a domain of long IDs a picon shows its channel's long ID so that it can be read whole: the
// picon's ID label keeps the whole ID, and where the picon is too narrow for it the pointer
// resting on the ID shows the whole of it.
TEST(QcViewGui, APiconsLongIdReadsWhole) {
    qvx_test::UseOffscreenUnlessSet();
    QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "", false, 8, 48);
    const std::string ids[] = {"EVENING_NEWS_2026_12_16_1900_HD", std::string(32, 'W')};
    for (int k = 0; k < 2; ++k) {
        const std::string clip = "LID" + std::to_string(k + 1);
        f.AddClip(clip, 300);
        f.sim->options().clips[Id8(clip)].long_id = ids[k];
    }
    qvx_test::GuiArgs args("qc_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.LoadOn(1, "LID1");
    f.LoadOn(2, "LID2");
    Settle();
    gui::Renderer& r = session.renderer();
    EXPECT_FALSE(SaveScreenshotImage(r.WindowOf(*v), "qc_view_picon_long_ids.png").isNull());
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(ids[k]);
        const platform::Label& id = v->Picon(k + 1).lblPiconID;
        EXPECT_EQ(id.Caption(), ids[k]);
        QWidget* w = r.WidgetOf(id);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(qvx_test::ReadsWhole(w, w->rect().center(), gui::FittedLabelFont(id, w->width()), gui::Q(ids[k]), w->width()));
    }
}

// A recording watched behind live, chosen with a click on its picon: the QC channel plays past
// the end its server knows of, and the panel's time left reads 00:00:00;00, not a wrapped day.
TEST(QcViewGui, ARecordingWatchedBehindLiveShowsNoTimeLeft) {
    qvx_test::UseOffscreenUnlessSet();
    QcFixture f;
    qvx_test::GuiArgs args("qc_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.sim->Channel(1)->LoadId(Id8("REC101"));
    f.link().SendChannelCommand(1, B({0x20, 0x02}), 0, false);
    f.t.Advance(30000);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* picon = r.WidgetOf(v->Picon(1).lblPiconSV);
    ASSERT_NE(picon, nullptr);
    QTest::mouseClick(picon, Qt::LeftButton, Qt::NoModifier, picon->rect().center());
    Settle();
    f.t.Advance(5000);
    Settle();
    ASSERT_TRUE(f.link().ChannelStates(0)->Playing);
    EXPECT_EQ(v->panel.lblID.Caption(), "REC101");
    EXPECT_EQ(v->panel.lblDurRem.Caption(), "00:00:00;00");
    EXPECT_FALSE(SaveScreenshotImage(r.WindowOf(*v), "qc_view_behind_live.png").isNull());
}

// One click on a picon, wherever on it, is one choice: the QC channel gets one load, one cue and
// one play, clicked through Qt's own mouse events on each control of the picon and on the bare
// tile. An ID the server does not hold brings one refusal, not one per control under the mouse.
TEST(QcViewGui, OneClickOnAPiconLoadsCuesAndPlaysOnce) {
    struct Row {
        const char* name;
        std::function<platform::Control&(QcPicon&)> control;
        int x, y;   // twips inside the control; -1: its middle
    };
    const Row rows[] = {
        {"label", [](QcPicon& p) -> platform::Control& { return p.lblPiconSV; }, -1, -1},
        {"loaded ID", [](QcPicon& p) -> platform::Control& { return p.lblPiconID; }, -1, -1},
        {"time code", [](QcPicon& p) -> platform::Control& { return p.lblPiconTC; }, -1, -1},
        {"meter", [](QcPicon& p) -> platform::Control& { return p.picPiconMeter; }, -1, -1},
        {"bare tile", [](QcPicon& p) -> platform::Control& { return p.picPicon; }, 700, 1275},
    };
    qvx_test::UseOffscreenUnlessSet();
    QcFixture f;
    qvx_test::GuiArgs args("qc_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.LoadOn(1, "LONG1");
    Settle();
    gui::Renderer& r = session.renderer();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::Control& c = row.control(v->Picon(1));
        QWidget* w = r.WidgetOf(c);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        const QPoint at = row.x < 0 ? w->rect().center() : QPoint(gui::Px(row.x), gui::Px(row.y));
        ASSERT_EQ(w->childAt(at), nullptr) << "the point lies on the control itself";
        f.Clear(0);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        Settle();
        f.t.Advance(1000);
        int loads = 0, cues = 0, plays = 0;
        for (const std::string& b : f.Commands(0)) {
            loads += b.compare(0, 2, B({0xA8, 0x18})) == 0;
            cues += b.compare(0, 2, B({0x24, 0x31})) == 0;
            plays += b == B({0x20, 0x01});
        }
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(cues, 1);
        EXPECT_EQ(plays, 1);
        EXPECT_EQ(v->chkAuto0.Value(), 0) << "a press on a picon stops the rotation";
        v->chkAuto0.SetValue(1);
    }
    // The member box on the tile is no choice: a click only turns it.
    {
        QWidget* box = r.WidgetOf(v->Picon(1).chkAuto);
        ASSERT_NE(box, nullptr);
        f.Clear(0);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        Settle();
        f.t.Advance(1000);
        EXPECT_TRUE(f.WithHead(0, B({0xA8, 0x18})).empty());
        EXPECT_EQ(v->Picon(1).chkAuto.Value(), 0);
    }
    // A channel holding an ID the server has not recorded: one load, one refusal.
    f.LoadOn(2, "NOSUCH");
    f.t.services.ClearBoxes();
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    f.Clear(0);
    QWidget* label = r.WidgetOf(v->Picon(2).lblPiconStat);
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    Settle();
    f.t.Advance(3000);
    EXPECT_EQ(f.WithHead(0, B({0xA8, 0x18})).size(), 1u);
    EXPECT_EQ(f.t.services.Boxes().size(), 1u);
}

// A clip dragged from the SpotBase grid and dropped, through Qt's own routing of the drop, on the
// QC view: its background and the JOG, SHUTTLE and VAR buttons load the clip on the QC channel; a
// picon and a caption over the transport buttons take no drop.
TEST(QcViewGui, AClipDroppedOnTheBackgroundOrAModeButtonLoads) {
    qvx_test::UseOffscreenUnlessSet();
    QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "", false, 8, 8, true);
    qvx_test::GuiArgs args("qc_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.t.st->views().ShowView(ViewKindId::SpotBaseView, true);
    f.t.Advance(100);
    ASSERT_NE(f.spotbase->window(), nullptr);
    f.t.st->spotbase.SpotBaseDomain = 1;
    f.spotbase->DragClipID = Id8("LONG1");
    f.spotbase->DragClipID32 = "LONG1";
    f.t.Advance(1000);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* win = r.WindowOf(*v);
    ASSERT_NE(win, nullptr);
    QWidget* client = r.ClientOf(*v);
    ASSERT_NE(client, nullptr);
    QPoint background(-1, -1);
    for (int y = client->height() - 4; y > 0 && background.x() < 0; y -= 4)
        for (int x = 4; x < client->width() && background.x() < 0; x += 4)
            if (!client->childAt(x, y)) background = QPoint(x, y);
    ASSERT_GE(background.x(), 0);
    // The platform's part of a drag: the pointer moves over the target and lets go there.
    QWidget* target = nullptr;
    QPoint at;
    r.RunDrag = [&](QDrag& drag) {
        QWidget* top = target->window();
        const QPoint p = target->mapTo(top, at);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(p, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(top->windowHandle(), &enter);
        QDragMoveEvent move(p, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(top->windowHandle(), &move);
        if (move.isAccepted()) {
            QDropEvent drop(QPointF(p), actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(top->windowHandle(), &drop);
        } else {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(top->windowHandle(), &leave);
        }
    };
    struct Row {
        const char* name;
        QWidget* widget;
        QPoint point;   // in the widget; (-1, -1): its centre
        bool loads;
    };
    const auto widget = [&](platform::Control& c) { return r.WidgetOf(c); };
    const Row rows[] = {
        {"the window's background", client, background, true},
        {"SHUTTLE", widget(v->panel.Label15(1)), {-1, -1}, true},
        {"JOG", widget(v->panel.Label15(2)), {-1, -1}, true},
        {"VAR", widget(v->panel.Label15(3)), {-1, -1}, true},
        {"a picon", widget(v->Picon(1).picPicon), {-1, -1}, false},
        {"the caption over the upper transport buttons", widget(v->panel.lbTop(1)), {-1, -1}, false},
    };
    const std::string load = B({0xC8, 0x4A}) + Id8("LONG1");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.widget, nullptr);
        ASSERT_TRUE(row.widget->isVisible());
        target = row.widget;
        at = row.point.x() < 0 ? row.widget->rect().center() : row.point;
        f.Clear(0);
        f.spotbase->window()->gridSB.Drag();   // the grid starts dragging the pressed row
        Settle();
        f.t.Advance(500);
        const auto loads = f.WithHead(0, load);
        EXPECT_EQ(!loads.empty(), row.loads);
        if (!loads.empty()) EXPECT_EQ(loads[0].second, 5);
    }
    // The play key's ring beside its button is the key's face: a clip dropped there loads and plays,
    // as one dropped on the button.
    {
        target = widget(v->panel.transport.KeyRing(TransportKey::Play));
        ASSERT_NE(target, nullptr);
        at = QPoint(target->width() / 2, 1);
        ASSERT_NE(target->window()->childAt(target->mapTo(target->window(), at)), widget(v->panel.transport.btPlay));
        f.Clear(0);
        f.spotbase->window()->gridSB.Drag();
        Settle();
        f.t.Advance(2000);
        EXPECT_FALSE(f.WithHead(0, load).empty());
        EXPECT_FALSE(f.WithHead(0, B({0x20, 0x01})).empty()) << "the drop on the play key plays";
    }
    r.RunDrag = nullptr;
}


// The soft-menu keys, the JOG, SHUTTLE and VAR keys and the page tabs are each a coloured face with
// its caption lying on the middle of it: a click on the face above or below the caption, as Qt
// routes it from the window, presses the key as a click on the caption does.
TEST(QcViewGui, AClickOnAKeysFaceBesideItsCaptionPressesIt) {
    struct Row {
        const char* name;
        std::function<platform::Control&(frmQC&)> face;
        std::function<platform::Control&(frmQC&)> caption;
        std::function<bool(QcFixture&, frmQC&)> pressed;
        std::function<void(frmQC&)> before = nullptr;   // what stands on the panel before the click
    };
    // The IN and OUT keys are their rings with the buttons lying on the middle: a mark a click on
    // the ring above the button takes is the channel's time code, no longer the one set before.
    const auto marked = [](TimecodeLabel& (*mark)(frmQC&)) {
        return [mark](QcFixture& f, frmQC& v) {
            const std::string shown = mark(v).Caption();
            return shown != "00:00:10;00" && shown == f.link().Channel(0)->ChannelTimecode.Text();
        };
    };
    const auto set_mark = [](TimecodeLabel& (*mark)(frmQC&)) {
        return [mark](frmQC& v) { mark(v).Show(Timecode::FromText(VideoStandard::Ntsc, "00:00:10;00")); };
    };
    TimecodeLabel& (*const mark_in)(frmQC&) = [](frmQC& v) -> TimecodeLabel& { return v.panel.lblMarkIn; };
    TimecodeLabel& (*const mark_out)(frmQC&) = [](frmQC& v) -> TimecodeLabel& { return v.panel.lblMarkOut; };
    const Row rows[] = {
        {"the soft menu's Mark key", [](frmQC& v) -> platform::Control& { return v.panel.btMenu(3); },
         [](frmQC& v) -> platform::Control& { return v.panel.lblMenu(3); },
         [](QcFixture&, frmQC& v) { return v.panel.MenuPage() == kMarkMenuPage; }},
        {"JOG", [](frmQC& v) -> platform::Control& { return v.panel.shMode(2); },
         [](frmQC& v) -> platform::Control& { return v.panel.Label15(2); },
         [](QcFixture& f, frmQC&) { return !f.WithHead(0, B({0x21, 0x11, 0x00})).empty(); }},
        {"the second page tab", [](frmQC& v) -> platform::Control& { return v.imgPage(2); },
         [](frmQC& v) -> platform::Control& { return v.lblPage(2); },
         [](QcFixture&, frmQC& v) { return v.Page() == 2; }},
        {"IN", [](frmQC& v) -> platform::Control& { return v.panel.transport.shBT(QcPanel::kButtons - 1); },
         [](frmQC& v) -> platform::Control& { return v.panel.btENIN; }, marked(mark_in), set_mark(mark_in)},
        {"OUT", [](frmQC& v) -> platform::Control& { return v.panel.transport.shBT(QcPanel::kButtons); },
         [](frmQC& v) -> platform::Control& { return v.panel.btENOUT; }, marked(mark_out), set_mark(mark_out)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qvx_test::UseOffscreenUnlessSet();
        QcFixture f("QC_Channels=32\r\nQC_Vertical=1\r\n", "", false, 8);
        qvx_test::GuiArgs args("qc_view_gui_test");
        gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
        frmQC* v = f.Open();
        ASSERT_NE(v, nullptr);
        f.t.Advance(1000);
        Settle();
        gui::Renderer& r = session.renderer();
        QWidget* face = r.WidgetOf(row.face(*v));
        QWidget* caption = r.WidgetOf(row.caption(*v));
        ASSERT_TRUE(face && caption && face->isVisible() && caption->isVisible());
        QWidget* top = face->window();
        const QPoint at = face->mapTo(top, QPoint(face->width() / 2, 1));
        ASSERT_FALSE(caption->rect().contains(caption->mapFrom(top, at))) << "the point lies beside the caption";
        if (row.before) row.before(*v);
        ASSERT_FALSE(row.pressed(f, *v));
        f.Clear(0);
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
        f.t.Advance(400);
        Settle();
        EXPECT_TRUE(row.pressed(f, *v));
    }
}

// A key struck while a picon's rotation box holds the keyboard: the box leaves the arrows and the
// function keys alone, and the view's key map acts on each key once (Qt hands such a key on to
// the picon's container, which raised it a second time).
TEST(QcViewGui, AKeyStruckInAPiconsBoxActsOnce) {
    qvx_test::UseOffscreenUnlessSet();
    QcFixture f;
    qvx_test::GuiArgs args("qc_view_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.t.Advance(2000);
    Settle();
    QWidget* box = session.renderer().WidgetOf(v->Picon(1).chkAuto);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    box->setFocus(Qt::TabFocusReason);
    Settle();
    ASSERT_TRUE(v->Picon(1).chkAuto.HasFocus());

    f.t.services.ClearBoxes();
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    QTest::keyClick(box, Qt::Key_F4);
    Settle();
    EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{"Please load an ID."});

    f.Clear(0);
    QTest::keyClick(box, Qt::Key_Down);
    Settle();
    f.t.Advance(100);
    const std::vector<std::string> sent = f.Commands(0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), B({0x20, 0x01})), 1) << "Down plays the stopped channel once";
}

}  // namespace
}  // namespace qvx
