// The station's windows on screen (Qt's offscreen platform): the main window with its menus,
// toolbar and views, the login window, the user editor, the splash and the about box, each saved
// as a screenshot for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "station/about_box.h"
#include "station/alarm_window.h"
#include "station/dialog_windows.h"
#include "station/login_window.h"
#include "station/splash_window.h"
#include "station/user_editor.h"
#include "station/view_windows.h"
#include "tests/support/gui_test_support.h"
#include "tests/station/test_station.h"

using namespace station_test;

namespace {

using qvx_test::Settle;
using qvx_test::OutputFolder;
using qvx_test::SaveScreenshot;

// Qt's offscreen screen at the size of the station's monitor (one screen per test program run).
void UseScreen(int width, int height) {
    const std::filesystem::path config = OutputFolder() / ("screen_" + std::to_string(width) + "x" +
                                                           std::to_string(height) + ".json");
    std::ofstream(config) << "{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"station\", "
                          << "\"x\": 0, \"y\": 0, \"width\": " << width << ", \"height\": " << height
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
}

// What the operator's screen shows: every window on it where it stands, the main window at the
// back and the active window in front.
void SaveScreen(QSize screen, const std::string& name) {
    QImage img(screen, QImage::Format_RGB32);
    img.fill(QColor(24, 24, 28));
    QPainter p(&img);
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow()) windows.push_back(w);
    }
    std::stable_sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
        auto rank = [](QWidget* w) { return qobject_cast<QMainWindow*>(w) ? 0 : w->isActiveWindow() ? 2 : 1; };
        return rank(a) < rank(b);
    });
    for (QWidget* w : windows) p.drawPixmap(w->geometry().topLeft(), w->grab());
    p.end();
    EXPECT_TRUE(img.save(QString::fromStdString((OutputFolder() / name).string()))) << name;
}

// Every caption of the form fits its control.
void ExpectTextFits(const gui::Renderer& r, const platform::Form& f, const std::string& where) {
    const auto overflows = gui::FindTextOverflows(r, f);
    EXPECT_TRUE(overflows.empty()) << where << "\n" << gui::Describe(f, overflows);
}

QRect GlobalRect(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Opens every window the station has, at one screen size, checks that its captions fit and that
// the windows stand where an operator can use them, and saves the screenshots.
void EveryWindowAt(int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    UseScreen(width, height);
    TestStation t;
    t.extra_ini = "[VozavIvav_Domain_1]\r\nName=News\r\n[VozavIvav_Domain_2]\r\nName=Commercials\r\n";
    t.Create();
    qvx_test::GuiArgs args("station_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    gui::Renderer& r = session.renderer();
    ASSERT_EQ(t.desktop.ScreenWidth(), width * 15);
    t.st->Start();
    t.Advance(250);
    Settle();
    QWidget* main = r.WindowOf(t.w());
    ASSERT_NE(main, nullptr);
    // The main window opens whole on the screen, and maximizes to it.
    EXPECT_TRUE(QRect(0, 0, width, height).contains(main->geometry())) << size;
    t.w().SetWindowState(platform::WindowState::Maximized);
    Settle();
    EXPECT_EQ(main->size(), QSize(width, height));
    EXPECT_EQ(t.w().WindowState(), platform::WindowState::Maximized);
    ExpectTextFits(r, t.w(), size);

    // The splash and, below it, the login window: no progress bar is covered.
    t.Advance(2750);
    Settle();
    ASSERT_NE(t.st->splash(), nullptr);
    t.st->SplashProgress(1, 1200, 700);
    Settle();
    QWidget* login = r.WindowOf(t.st->login());
    ASSERT_NE(login, nullptr);
    for (int d = 1; d <= 8; ++d) {
        QWidget* bar = r.WidgetOf(t.st->splash()->progBarMB(d));
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(GlobalRect(bar).intersects(login->frameGeometry())) << size << " bar " << d;
    }
    EXPECT_TRUE(QRect(0, 0, width, height).contains(login->frameGeometry())) << size;
    ExpectTextFits(r, *t.st->splash(), size);
    ExpectTextFits(r, t.st->login(), size);
    // A password shows as stars.
    auto* pass = qobject_cast<QLineEdit*>(r.WidgetOf(t.st->login().txtPass));
    ASSERT_NE(pass, nullptr);
    t.st->login().txtPass.SetText("abc");
    Settle();
    EXPECT_EQ(pass->displayText().toStdString(), "***");
    t.st->login().txtPass.SetText("");
    SaveScreen(QSize(width, height), "station_" + size + "_login_over_splash.png");

    t.LoginAsAdmin();
    t.Advance(3100);
    Settle();
    EXPECT_EQ(t.st->splash(), nullptr);

    // Three views opened in a row stand apart, each title bar in reach.
    for (int i = 0; i < 3; ++i) t.w().cmdTB(1).Click();
    Settle();
    std::vector<QRect> placed;
    for (int n = 1; n <= 3; ++n) {
        qvx::ViewForm* v = t.st->views().Window(qvx::ViewKindId::ServerView, n);
        ASSERT_NE(v, nullptr);
        QWidget* sub = r.WindowOf(*v);
        ASSERT_NE(sub, nullptr);
        for (const QRect& other : placed) EXPECT_NE(sub->geometry().topLeft(), other.topLeft()) << size;
        placed.push_back(sub->geometry());
        ExpectTextFits(r, *v, size);
    }
    SaveScreenshot(main, "station_" + size + "_three_views.png");

    // Every other kind of view.
    const qvx::ViewKindId singles[] = {
        qvx::ViewKindId::RouterView, qvx::ViewKindId::ProcPanel, qvx::ViewKindId::Kv2Panel,
        qvx::ViewKindId::OverallServerView, qvx::ViewKindId::OverallVtrView, qvx::ViewKindId::RemSpaceView,
        qvx::ViewKindId::RemSpaceTwoView, qvx::ViewKindId::SpotBaseView, qvx::ViewKindId::EventView,
        qvx::ViewKindId::GangView, qvx::ViewKindId::QcView};
    for (qvx::ViewKindId k : singles) {
        t.st->views().ShowView(k, true);
        Settle();
        ExpectTextFits(r, *t.st->views().Window(k), size + " " + qvx::ViewTitle(k));
        t.st->views().CloseView(k);
    }
    for (qvx::ViewKindId k : {qvx::ViewKindId::SegmentingView, qvx::ViewKindId::VtrView, qvx::ViewKindId::DigitizingView}) {
        const int slot = t.st->views().OpenNewView(k);
        ASSERT_GT(slot, 0);
        Settle();
        ExpectTextFits(r, *t.st->views().Window(k, slot), size + " " + qvx::ViewTitle(k));
        t.st->views().CloseView(k, slot);
    }
    Settle();
    SaveScreenshot(main, "station_" + size + "_main_window.png");

    // The dialogs, the user editor, an alarm and the about box, short and tall.
    for (int id = 0; id < qvx::kDialogCount; ++id) {
        platform::Form* dlg = t.st->dialogs().Open(static_cast<qvx::DialogId>(id));
        ASSERT_NE(dlg, nullptr) << id;
        Settle();
        ExpectTextFits(r, *dlg, size + " " + qvx::DialogTitle(static_cast<qvx::DialogId>(id)));
        dlg->Unload();
        Settle();
    }
    ASSERT_TRUE(t.st->user_editor().Open());
    Settle();
    ExpectTextFits(r, t.st->user_editor(), size);
    t.st->user_editor().cmdCancel.Click();
    qvx::frmALARM& alarm = t.st->ShowAlarm("Record the evening news on channel 3", false);
    Settle();
    ExpectTextFits(r, alarm, size);
    SaveScreenshot(r.WindowOf(alarm), "station_" + size + "_alarm.png");
    alarm.cmdOK.Click();
    Settle();
    t.w().menuAbout.Click();
    Settle();
    ExpectTextFits(r, t.st->about(), size + " about");
    SaveScreen(QSize(width, height), "station_" + size + "_about.png");
    t.st->about().Label3(3).Click();
    Settle();
    ExpectTextFits(r, t.st->about(), size + " about, licence shown");
    SaveScreenshot(r.WindowOf(t.st->about()), "station_" + size + "_about_licence.png");
    t.st->about().Command1.Click();
    Settle();

    t.services.QueueAnswer(platform::MsgAnswer::Yes);
    t.services.QueueAnswer(platform::MsgAnswer::No);
    t.w().menuFileExit.Click();
    Settle();
    EXPECT_FALSE(t.w().Loaded());
}

}  // namespace

TEST(StationGui, EveryWindowFitsItsTextOnA1024x768Screen) { EveryWindowAt(1024, 768); }

TEST(StationGui, EveryWindowFitsItsTextOnA1920x1080Screen) { EveryWindowAt(1920, 1080); }

TEST(StationGui, RendersTheMainWindowAndItsSmallWindows) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    t.extra_ini = "[VozavIvav_Domain_1]\r\nName=News\r\n[VozavIvav_Domain_2]\r\nName=Commercials\r\n";
    t.Create();
    qvx_test::GuiArgs args("station_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.Advance(250);
    Settle();

    gui::Renderer& r = session.renderer();
    QWidget* main = r.WindowOf(t.w());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle().toStdString(), "ZR4410-QVX-HD Quorvex Hub");
    EXPECT_NE(r.WidgetOf(t.w().cmdTB(1)), nullptr);
    EXPECT_NE(r.WidgetOf(t.w().lblTime), nullptr);

    // Three seconds on: the splash and the login window.
    t.Advance(2750);   // the start-up timer: the splash and the login window
    Settle();
    ASSERT_NE(t.st->splash(), nullptr);
    t.st->SplashProgress(1, 1200, 700);
    Settle();
    SaveScreenshot(r.WindowOf(*t.st->splash()), "station_splash.png");
    SaveScreenshot(r.WindowOf(t.st->login()), "station_login.png");
    // The login window, opened right after the splash, is on screen and has the focus.
    ASSERT_NE(r.WindowOf(t.st->login()), nullptr);
    EXPECT_TRUE(r.WindowOf(t.st->login())->isVisible());
    EXPECT_TRUE(r.WindowOf(t.st->login())->isActiveWindow());

    // The default user logs on: the Settings menu appears; a few views open.
    t.LoginAsAdmin();
    t.Advance(3100);
    Settle();
    t.w().menuViewSV.Click();
    t.w().menuViewSV.Click();
    t.st->views().Window(qvx::ViewKindId::ServerView, 2)->Move(8000, 0, 7785, 4300);
    t.w().menuViewRTR.Click();
    t.st->views().Window(qvx::ViewKindId::RouterView)->Move(0, 4500, 6600, 3900);
    t.Advance(250);
    Settle();
    EXPECT_EQ(t.st->splash(), nullptr);
    // The views keep the sizes they were given; the SpotBase window, loaded at the start, stays
    // hidden until it is asked for.
    QWidget* panel = r.WindowOf(*t.st->views().Window(qvx::ViewKindId::ServerView, 1));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(t.st->views().Window(qvx::ViewKindId::ServerView, 1)->Height(), 4300);
    QWidget* spotbase = r.WindowOf(*t.st->views().Window(qvx::ViewKindId::SpotBaseView));
    ASSERT_NE(spotbase, nullptr);
    EXPECT_FALSE(spotbase->isVisible());
    SaveScreenshot(main, "station_main_window.png");

    ASSERT_TRUE(t.st->user_editor().Open());
    Settle();
    SaveScreenshot(r.WindowOf(t.st->user_editor()), "station_user_editor.png");
    t.st->user_editor().cmdCancel.Click();

    t.w().menuAbout.Click();
    t.st->about().Label3(3).Click();
    Settle();
    SaveScreenshot(r.WindowOf(t.st->about()), "station_about.png");
    t.st->about().Command1.Click();
    Settle();

    // Leaving: Yes to the exit, No to the layout.
    t.services.QueueAnswer(platform::MsgAnswer::Yes);
    t.services.QueueAnswer(platform::MsgAnswer::No);
    t.w().menuFileExit.Click();
    Settle();
    EXPECT_FALSE(t.w().Loaded());
}

namespace {

// Types text into a widget as a keyboard would: one key press and release per character, the
// key code of the character where Qt has one; "-" from the main keys or from the keypad.
void TypeInto(QWidget* w, const QString& text, bool keypad_minus = false) {
    for (const QChar c : text) {
        const bool minus = c == QChar('-');
        const int key = minus ? Qt::Key_Minus : c.toUpper().unicode();
        const Qt::KeyboardModifiers mods = minus && keypad_minus ? Qt::KeypadModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, key, mods, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void PressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString("\r"));
    QApplication::sendEvent(w, &release);
}

}  // namespace

TEST(StationGui, APasswordWithAMinusIsTypedIntoTheLoginWindowAndLogsIn) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    t.Create();
    qvx_test::GuiArgs args("station_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    qvx::UserRecord u;
    u.Name = "night-shift";
    u.SetPassword("on-air-7");
    u.Privilege = qvx::kOperator;
    t.st->users().SetUser(2, u);
    t.Advance(3000);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* name_box = r.WidgetOf(t.st->login().txtName);
    QWidget* password_box = r.WidgetOf(t.st->login().txtPass);
    ASSERT_NE(name_box, nullptr);
    ASSERT_NE(password_box, nullptr);

    TypeInto(name_box, "night-shift");
    TypeInto(password_box, "on-air-7", true);
    Settle();
    EXPECT_EQ(t.st->login().txtName.Text(), "night-shift");
    EXPECT_EQ(t.st->login().txtPass.Text(), "on-air-7");
    auto* edit = qobject_cast<QLineEdit*>(password_box);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), "on-air-7");
    SaveScreenshot(r.WindowOf(t.st->login()), "station_login_minus.png");

    PressEnter(password_box);
    Settle();
    EXPECT_EQ(t.st->users().CurrentUserIndex(), 2);
    EXPECT_EQ(t.w().lblUSER(1).Caption(), "night-shift");
}

// The toolbar's buttons answer the mouse but are no tab stops: a button clicked holds the
// keyboard, and Tab struck there never goes on to another button of the toolbar.
TEST(StationGui, TabPassesTheToolbarButtonsBy) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    t.Create();
    qvx_test::GuiArgs args("station_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.Advance(250);
    Settle();
    gui::Renderer& r = session.renderer();
    std::vector<QWidget*> buttons;
    t.w().cmdTB.ForEach([&](int, platform::CommandButton& b) { buttons.push_back(r.WidgetOf(b)); });
    ASSERT_GE(buttons.size(), 2u);
    for (QWidget* b : buttons) {
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->focusPolicy() & Qt::TabFocus);
        EXPECT_TRUE(b->focusPolicy() & Qt::ClickFocus) << "a click still gives the button the keyboard";
    }
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        buttons[0]->setFocus(Qt::MouseFocusReason);
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), buttons[0]);
        QTest::keyClick(buttons[0], key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        Settle();
        QWidget* now = QApplication::focusWidget();
        EXPECT_EQ(std::find(buttons.begin() + 1, buttons.end(), now), buttons.end())
            << "Tab went to " << (now ? now->property("qvxControl").toString().toStdString() : "nothing");
    }
}
