// The station's windows on screen (Qt's offscreen platform): the main window with its menus,
// toolbar and views, the login window, the user editor, the splash and the about box, each saved
// as a screenshot for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include "gui/application.h"
#include "gui/renderer.h"
#include "station/about_box.h"
#include "station/login_window.h"
#include "station/splash_window.h"
#include "station/user_editor.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"

using namespace station_test;

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

std::filesystem::path OutputFolder() {
    const char* out = std::getenv("QVX_TEST_OUTPUT");
    std::filesystem::path p = out && *out ? out : "test-output";
    std::filesystem::create_directories(p);
    return p;
}

void Save(QWidget* w, const std::string& name) {
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(w->grab().save(QString::fromStdString((OutputFolder() / name).string()))) << name;
}

}  // namespace

TEST(StationGui, RendersTheMainWindowAndItsSmallWindows) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestStation t;
    t.extra_ini = "[VozavIvav_Domain_1]\r\nName=News\r\n[VozavIvav_Domain_2]\r\nName=Commercials\r\n";
    t.Create();
    int argc = 1;
    char name[] = "station_gui_test";
    char* argv[] = {name, nullptr};
    gui::GuiSession session(argc, argv, t.loop, t.desktop);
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
    Save(r.WindowOf(*t.st->splash()), "station_splash.png");
    Save(r.WindowOf(t.st->login()), "station_login.png");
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
    Save(main, "station_main_window.png");

    ASSERT_TRUE(t.st->user_editor().Open());
    Settle();
    Save(r.WindowOf(t.st->user_editor()), "station_user_editor.png");
    t.st->user_editor().cmdCancel.Click();

    t.w().menuAbout.Click();
    t.st->about().Label3(3).Click();
    Settle();
    Save(r.WindowOf(t.st->about()), "station_about.png");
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
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestStation t;
    t.Create();
    int argc = 1;
    char name[] = "station_gui_test";
    char* argv[] = {name, nullptr};
    gui::GuiSession session(argc, argv, t.loop, t.desktop);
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
    Save(r.WindowOf(t.st->login()), "station_login_minus.png");

    PressEnter(password_box);
    Settle();
    EXPECT_EQ(t.st->users().CurrentUserIndex(), 2);
    EXPECT_EQ(t.w().lblUSER(1).Caption(), "night-shift");
}
