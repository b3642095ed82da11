// The gang window (16 and 96 rows: recording, playing, members off line; the countdown) and the
// gang ID dialog on Qt's offscreen platform against the video-server simulator, each saved as a
// screenshot for a person to look at; every caption fits, and the rows carry their colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <fstream>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "forms/forms_pictures.h"
#include "automation/problem_window.h"
#include "gang/gang_id_dialog.h"
#include "server_link/link_records.h"
#include "tests/gang/gang_fixture.h"
#include "tests/support/gui_test_support.h"

namespace qvx {
namespace {

using gang_test::S;
using qvx_test::CountColour;
using qvx_test::OutputFolder;
using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;
namespace sc = server_command;

// Recorders 1..3 recording, players 4..5 playing, member 9 without a server.
void AWorkingGang(GangFixture& f) {
    for (int c : {1, 2, 3}) f.w->Pill_MouseDown(GangPill::Recorder, c, platform::kLeftButton, 0);
    for (int c : {4, 5, 9}) f.w->Pill_MouseDown(GangPill::Player, c, platform::kLeftButton, 0);
    for (int c : {1, 2, 3, 4, 5}) f.sim->Channel(c)->LoadId(Id8(c <= 3 ? "REC" + std::to_string(c) : "NEWS01"));
    for (int c : {1, 2, 3}) f.Transport(c, S(sc::kRecord));
    for (int c : {4, 5}) f.Transport(c, S(sc::kPlay));
}

// The page tabs cover no heading: both heading lines of the page shown lie below the tab row,
// and the first row below them.
void ExpectHeadingsBelowTheTabs(gui::Renderer& r, frmGang& w) {
    QWidget* tabs = r.WidgetOf(w.SSTab1);
    ASSERT_NE(tabs, nullptr);
    const auto bars = tabs->findChildren<QTabBar*>();
    ASSERT_FALSE(bars.empty());
    const int bar_bottom = bars.front()->geometry().bottom();
    const int t = w.SSTab1.Tab();
    QWidget* first = r.WidgetOf(w.lblHead(t * 8));
    QWidget* second = r.WidgetOf(w.lblHead(t * 8 + 1));
    QWidget* row = r.WidgetOf(w.imgPlayPill(96 - 32 * t - 31));
    ASSERT_TRUE(first && second && row);
    const int first_top = first->mapTo(tabs, QPoint(0, 0)).y();
    EXPECT_GT(first_top, bar_bottom) << "\"" << w.lblHead(t * 8).Caption() << "\" under the tab row";
    EXPECT_GE(second->mapTo(tabs, QPoint(0, 0)).y(), first_top + first->height());
    EXPECT_GE(row->mapTo(tabs, QPoint(0, 0)).y(), second->mapTo(tabs, QPoint(0, 0)).y() + second->height());
}

TEST(GangWindowsGui, SixteenRowsWithRecordersPlayersAndASilentMember) {
    qvx_test::UseOffscreenUnlessSet();
    GangFixture f(6, "Gang_Channels=16\r\n");
    qvx_test::GuiArgs args("gang_windows_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmGang* w = f.Open();
    ASSERT_NE(w, nullptr);
    AWorkingGang(f);
    w->lblSOM.SetCaption("SOM= 00:59:50;00");
    f.t.Advance(8000);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* q = r.WindowOf(*w);
    ASSERT_NE(q, nullptr);
    const auto overflows = gui::FindTextOverflows(r, *w);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*w, overflows);
    ExpectHeadingsBelowTheTabs(r, *w);
    const QImage shot = SaveScreenshotImage(q, "gang_window_16_rows.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(CountColour(shot, QColor(255, 0, 0)), 300) << "recording rows";
    EXPECT_GT(CountColour(shot, QColor(0, 255, 0)), 300) << "playing rows";
    EXPECT_GT(CountColour(shot, QColor(255, 255, 0)), 300) << "the member off line";

    // Start All of a fresh recorder gang: the countdown.
    for (int c : {1, 2, 3}) w->Pill_MouseDown(GangPill::Recorder, c, platform::kLeftButton, 0);
    w->Pill_MouseDown(GangPill::Recorder, 6, platform::kLeftButton, 0);
    f.Gesture(2);
    f.t.Advance(2100);
    Settle();
    EXPECT_EQ(w->lblText.Caption(), "Starting in 2");
    SaveScreenshotImage(q, "gang_window_countdown.png");
}

TEST(GangWindowsGui, NinetySixRowsAndTheGangIdDialog) {
    qvx_test::UseOffscreenUnlessSet();
    GangFixture f(6, "Gang_Channels=32\r\n");
    qvx_test::GuiArgs args("gang_windows_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmGang* w = f.Open();
    ASSERT_NE(w, nullptr);
    AWorkingGang(f);
    w->Pill_MouseDown(GangPill::Recorder, 40, platform::kLeftButton, 0);
    f.t.Advance(8000);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* q = r.WindowOf(*w);
    ASSERT_NE(q, nullptr);
    const auto overflows = gui::FindTextOverflows(r, *w);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*w, overflows);
    ExpectHeadingsBelowTheTabs(r, *w);
    SaveScreenshotImage(q, "gang_window_96_rows.png");
    w->SSTab1.UserSelectTab(1);
    Settle();
    ExpectHeadingsBelowTheTabs(r, *w);
    SaveScreenshotImage(q, "gang_window_96_rows_33_64.png");

    w->AddIDs_Click();
    f.t.Advance(50);
    frmGangAdd* d = f.gang->GangIdDialog();
    ASSERT_NE(d, nullptr);
    d->txtID(0).SetText("NEWS");
    Settle();
    QWidget* dq = r.WindowOf(*d);
    ASSERT_NE(dq, nullptr);
    const auto dialog_overflows = gui::FindTextOverflows(r, *d);
    EXPECT_TRUE(dialog_overflows.empty()) << gui::Describe(*d, dialog_overflows);
    SaveScreenshotImage(dq, "gang_id_dialog.png");
    EXPECT_EQ(d->txtID(2).Text(), "NEWS-2");
}

// Qt's offscreen screen at the size of a station monitor (one screen for the test's process).
void UseScreen(int width, int height) {
    const std::filesystem::path config =
        OutputFolder() / ("screen_" + std::to_string(width) + "x" + std::to_string(height) + ".json");
    std::ofstream(config) << "{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"station\", "
                          << "\"x\": 0, \"y\": 0, \"width\": " << width << ", \"height\": " << height
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
}

// The whole screen as the operator sees it: the main window at the back, the others over it.
QImage ScreenShot(QSize screen) {
    QImage img(screen, QImage::Format_RGB32);
    img.fill(QColor(24, 24, 28));
    QPainter p(&img);
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow()) windows.push_back(w);
    std::stable_sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
        return (qobject_cast<QMainWindow*>(a) ? 0 : 1) < (qobject_cast<QMainWindow*>(b) ? 0 : 1);
    });
    for (QWidget* w : windows) p.drawPixmap(w->geometry().topLeft(), w->grab());
    return img;
}

// On a station monitor the gang ID dialog opens centred on the main window, clear of its menu
// bar, and its Open Ended toggle is the station's on/off picture beside its caption.
TEST(GangWindowsGui, TheGangIdDialogOpensCentredOnTheMainWindow) {
    UseScreen(1600, 1000);
    GangFixture f(3, "Gang_Channels=16\r\n");
    qvx_test::GuiArgs args("gang_windows_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmGang* w = f.Open();
    ASSERT_NE(w, nullptr);
    for (int c : {1, 2, 3}) w->Pill_MouseDown(GangPill::Recorder, c, platform::kLeftButton, 0);
    f.t.Advance(500);
    Settle();
    w->AddIDs_Click();
    f.t.Advance(50);
    Settle();
    frmGangAdd* d = f.gang->GangIdDialog();
    ASSERT_NE(d, nullptr);
    d->txtID(0).SetText("NEWS");
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* dq = r.WindowOf(*d);
    QWidget* mq = r.WindowOf(f.t.w());
    ASSERT_TRUE(dq && mq);
    // The main window's size counts its frame, which the offscreen platform does not draw: its
    // centre is where the window manager's frame puts it, within the frame's edges of what Qt shows.
    const platform::Form& main = f.t.w();
    const QPoint main_centre((main.Left() + main.Width() / 2) / 15, (main.Top() + main.Height() / 2) / 15);
    const QRect main_rect = mq->frameGeometry(), dialog_rect = dq->frameGeometry();
    EXPECT_NEAR(dialog_rect.center().x(), main_centre.x(), 2);
    EXPECT_NEAR(dialog_rect.center().y(), main_centre.y(), 2);
    EXPECT_NEAR(main_centre.x(), main_rect.center().x(), 8);
    EXPECT_NEAR(main_centre.y(), main_rect.center().y(), 16);
    EXPECT_TRUE(main_rect.contains(dialog_rect)) << "the dialog stands on the main window";
    QMenuBar* menu = mq->findChild<QMenuBar*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_GT(dialog_rect.top(), menu->mapToGlobal(QPoint(0, menu->height())).y()) << "the menu bar stays in sight";
    EXPECT_EQ(d->imgOE.Picture(), platform::kPicPillGreen) << "open ended at the opening";
    EXPECT_EQ(d->lblLANGOE.Caption(), "Open Ended");
    const auto overflows = gui::FindTextOverflows(r, *d);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*d, overflows);
    const QImage screen = ScreenShot(QSize(1600, 1000));
    EXPECT_TRUE(screen.save(QString::fromStdString((OutputFolder() / "gang_id_dialog_on_the_main_window.png").string())));
    SaveScreenshotImage(dq, "gang_id_dialog_open_ended.png");
}

// The operator ticks two recorders and clicks Add ID(s): the page shown carries its heading
// "New ID(s)" below the tab row and above its first row, and holds its last row; the description
// takes one line without extended IDs on domain 1 and two with them.
TEST(GangWindowsGui, TheGangIdDialogShowsItsPageHeadingOverItsRows) {
    struct Case {
        int gang_channels, last_row;
        bool extended;
        int description_px;
    };
    for (const Case& c : {Case{16, 16, false, 21}, Case{24, 24, true, 42}, Case{32, 32, false, 21}}) {
        SCOPED_TRACE("Gang_Channels=" + std::to_string(c.gang_channels));
        qvx_test::UseOffscreenUnlessSet();
        GangFixture f(3, "Gang_Channels=" + std::to_string(c.gang_channels) + "\r\n");
        LinkRecords::Domain(f.link(), 1)->ExtendedIDs = c.extended;
        qvx_test::GuiArgs args("gang_windows_gui_test");
        gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
        frmGang* w = f.Open();
        ASSERT_NE(w, nullptr);
        Settle();
        gui::Renderer& r = session.renderer();
        for (int ch : {1, 2}) {
            QWidget* pill = r.WidgetOf(w->imgRecPill(ch));
            ASSERT_NE(pill, nullptr);
            QTest::mouseClick(pill, Qt::LeftButton, Qt::NoModifier, pill->rect().center());
            f.t.Advance(50);
        }
        ASSERT_TRUE(f.state().IsRecorder(1) && f.state().IsRecorder(2));
        QWidget* add = r.WidgetOf(w->imgAdd);
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton, Qt::NoModifier, add->rect().center());
        f.t.Advance(50);
        Settle();
        frmGangAdd* d = f.gang->GangIdDialog();
        ASSERT_NE(d, nullptr);
        QWidget* tabs = r.WidgetOf(d->SSTab1);
        ASSERT_NE(tabs, nullptr);
        const auto bars = tabs->findChildren<QTabBar*>();
        ASSERT_FALSE(bars.empty());
        const int bar_bottom = bars.front()->geometry().bottom();
        QWidget* heading = r.WidgetOf(d->Label1(2));
        QWidget* first = r.WidgetOf(d->txtID(1));
        QWidget* last = r.WidgetOf(d->txtID(c.last_row));
        ASSERT_TRUE(heading && first && last);
        EXPECT_EQ(d->Label1(2).Caption(), "New ID(s)");
        EXPECT_TRUE(heading->isVisibleTo(tabs));
        const int heading_top = heading->mapTo(tabs, QPoint(0, 0)).y();
        EXPECT_GT(heading_top, bar_bottom) << "the heading lies under the tab row";
        EXPECT_GE(first->mapTo(tabs, QPoint(0, 0)).y(), heading_top + heading->height()) << "the first row covers the heading";
        EXPECT_LE(last->mapTo(tabs, QPoint(0, last->height())).y(), tabs->height()) << "the last row runs off the page";
        QWidget* description = r.WidgetOf(d->description.txtDESC);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->height(), c.description_px);
        SaveScreenshotImage(r.WindowOf(*d), "gang_id_dialog_heading_" + std::to_string(c.gang_channels) + ".png");
    }
}

// Each transport key of the gang window is a ring with its button on the middle: a click on the
// ring above or beside the button presses the key through Qt, as a click on the button does.
TEST(GangWindowsGui, AClickOnATransportKeysRingBesideItsButtonPressesIt) {
    qvx_test::UseOffscreenUnlessSet();
    GangFixture f(2);
    qvx_test::GuiArgs args("gang_windows_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmGang* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Member(1, kGangPlayer);
    f.Settle();
    Settle();
    gui::Renderer& r = session.renderer();
    struct Row {
        const char* name;
        GangButton key;
        platform::Image& button;
        std::vector<std::string> sent;
    };
    const Row rows[] = {
        {"START", GangButton::Start, w->btStart, {S(sc::kCueToStart)}},
        {"FRAME back", GangButton::FrRev, w->btFrRev, {S(sc::kFrameReverse), S(sc::kFrameReverse)}},
        {"PAUSE", GangButton::Pause, w->btPause, {S(sc::kShuttleStill)}},
        {"FRAME forward", GangButton::FrFw, w->btFrFw, {S(sc::kFrameForward), S(sc::kFrameForward)}},
        {"EJECT", GangButton::Eject, w->btEject, {S(sc::kInPointReset), S(sc::kAutoModeOff), S(sc::kUnload)}},
    };
    for (const Row& row : rows) {
        QWidget* ring = r.WidgetOf(w->shBT(static_cast<int>(row.key)));
        QWidget* button = r.WidgetOf(row.button);
        ASSERT_TRUE(ring && button && ring->isVisible() && button->isVisible());
        QWidget* top = ring->window();
        for (const QPoint in : {QPoint(ring->width() / 2, 1), QPoint(1, ring->height() / 2)}) {
            SCOPED_TRACE(std::string(row.name) + (in.y() == 1 ? " above" : " beside") + " its button");
            const QPoint at = ring->mapTo(top, in);
            ASSERT_FALSE(button->rect().contains(button->mapFrom(top, at))) << "the point lies beside the button";
            f.t.Advance(500);
            f.Clear();
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            Settle();
            f.t.Advance(500);
            EXPECT_EQ(f.BlockTexts(1), row.sent);
        }
    }
}

// The gang's problem window on screen: its title bar reads "Gang Problem", as its heading does,
// not the program's name.
TEST(GangWindowsGui, TheProblemWindowIsTitledGangProblem) {
    qvx_test::UseOffscreenUnlessSet();
    GangFixture f(3, "", {{1, "SV_Label=A\r\n"}, {2, "SV_Label=B\r\n"}, {3, "SV_Label=C\r\n"}});
    qvx_test::GuiArgs args("gang_windows_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmGang* w = f.Open();
    ASSERT_NE(w, nullptr);
    for (int c : {1, 2, 3}) f.Member(c, kGangRecorder);
    f.Transport(1, S(sc::kRecord));
    f.Settle(8000);
    w->timeAlarm.SetEnabled(true);
    f.t.Advance(3050);
    Settle();
    const std::vector<frmPROBLEM*> problems = f.automation->ProblemWindows();
    ASSERT_EQ(problems.size(), 1u);
    QWidget* q = session.renderer().WindowOf(*problems[0]);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->windowTitle().toStdString(), "Gang Problem");
    SaveScreenshotImage(q, "gang_problem_window.png");
    problems[0]->cmdOK.Click();
    Settle();
}

}  // namespace
}  // namespace qvx
