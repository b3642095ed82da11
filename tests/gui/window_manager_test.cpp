// The station's main window under a real X server and window manager (run_with_window_manager.sh
// starts both): the operator maximizes, restores and resizes it with the window manager's own
// title bar and frame, restores a layout saved on a bigger screen, and clicks beside the about
// box. The window manager answers in its own time, so each step waits (processing events, up to
// a few seconds) for the window to reach the state, then checks that it stays there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/gui_services.h"
#include "gui/renderer.h"
#include "station/about_box.h"
#include "station/main_window.h"
#include "station/view_windows.h"
#include "tests/device_server/test_device_server.h"
#include "tests/station/test_station.h"

using namespace station_test;
using platform::WindowState;

namespace {

std::filesystem::path OutputFolder() {
    const char* out = std::getenv("QVX_TEST_OUTPUT");
    std::filesystem::path p = out && *out ? out : "test-output";
    std::filesystem::create_directories(p);
    return p;
}

// Processes events until done() holds or ms have passed; true when it held.
bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
    }
    return done();
}

// Processes events for ms: the time in which a window that would be pulled back was pulled back.
void Linger(int ms = 600) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Xdotool(const std::string& args) {
    const std::string cmd = "xdotool " + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The frame the window manager put around the window, read from the X server: the window's
// _NET_FRAME_EXTENTS (left, right, top, bottom) around its inside. Qt's frameGeometry() keeps the
// margins it read first: a box it asked about before the window manager framed it can stay
// "unframed" in Qt's eyes though it sits framed on the screen. Empty while the window is not framed.
std::optional<QRect> FrameOnScreen(QWidget* w) {
    const std::string cmd = "xprop -id " + std::to_string(w->winId()) + " _NET_FRAME_EXTENTS 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    int left = 0, right = 0, top = 0, bottom = 0;
    const char* values = read ? std::strchr(line, '=') : nullptr;
    if (!values || std::sscanf(values + 1, "%d , %d , %d , %d", &left, &right, &top, &bottom) != 4) return std::nullopt;
    if (left + right + top + bottom == 0) return std::nullopt;
    return w->geometry().marginsAdded(QMargins(left, top, right, bottom));
}

// The window's frame as the window manager drew it (Qt's own idea while the X server has none).
QRect Frame(QWidget* w) { return FrameOnScreen(w).value_or(w->frameGeometry()); }

// The window's state as the window manager keeps it (WM_STATE): "Normal", "Iconic", or empty
// while it has none.
std::string WmState(QWidget* w) {
    const std::string cmd = "xprop -id " + std::to_string(w->winId()) + " WM_STATE 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string text;
    char line[256];
    while (std::fgets(line, sizeof line, p)) text += line;
    pclose(p);
    for (const char* state : {"Iconic", "Normal"})
        if (text.find(std::string("window state: ") + state) != std::string::npos) return state;
    return {};
}

// A double click on the window manager's title bar of the window (maximize or restore).
void DoubleClickTitle(QWidget* w) {
    const QRect frame = Frame(w), inside = w->geometry();
    const int y = frame.top() + (inside.top() - frame.top()) / 2;
    Xdotool("mousemove " + std::to_string(frame.center().x()) + " " + std::to_string(y) +
            " click --repeat 2 --delay 80 1");
}

// The operator drags the frame's bottom right corner by (dx, dy).
void DragCorner(QWidget* w, int dx, int dy) {
    const QRect frame = Frame(w);
    const int x = frame.right(), y = frame.bottom() - 1;
    // (The pauses are xdotool's: the window manager takes a drag from motion it has seen.)
    Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 sleep 0.2 mousemove " +
            std::to_string(x + dx / 2) + " " + std::to_string(y + dy / 2) + " sleep 0.2 mousemove " +
            std::to_string(x + dx) + " " + std::to_string(y + dy) + " sleep 0.2 mouseup 1");
}

void SaveScreen(const std::string& name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->grabWindow(0).save(QString::fromStdString((OutputFolder() / name).string()))) << name;
}

// The model's idea of the main window's client (everything below the menu bar), in pixels.
QSize ModelClient(const qvx::MDIMain& w) {
    return QSize(platform::TwipsToPixels(w.ScaleWidth()), platform::TwipsToPixels(w.ScaleHeight()));
}

class WindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through run_with_window_manager.sh";
    }
    void Open() {
        t.Create();
        session = std::make_unique<gui::GuiSession>(argc, argv, t.loop, t.desktop);
        t.st->Start();
        t.Advance(250);
        main = session->renderer().WindowOf(t.w());
        ASSERT_NE(main, nullptr);
        // Mapped and framed by the window manager.
        ASSERT_TRUE(WaitFor([&] { return main->isVisible() && FrameOnScreen(main).has_value(); }));
        Linger(300);
    }
    void TearDown() override {
        if (t.st && t.w().Loaded()) {
            t.services.QueueAnswer(platform::MsgAnswer::Yes);
            t.services.QueueAnswer(platform::MsgAnswer::No);
            t.w().menuFileExit.Click();
            Linger(100);
        }
        session.reset();
    }

    TestStation t;
    int argc = 1;
    char name_[32] = "window_manager_test";
    char* argv[2] = {name_, nullptr};
    std::unique_ptr<gui::GuiSession> session;
    QWidget* main = nullptr;
};

TEST_F(WindowManager, MaximizeRestoreAndResizeStickAtTheFirstTry) {
    Open();
    const QRect normal = main->geometry();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    // Maximized from the title bar: it fills the screen and stays so.
    DoubleClickTitle(main);
    ASSERT_TRUE(WaitFor([&] { return main->isMaximized() && main->width() >= screen.width() - 4; }));
    Linger();
    EXPECT_TRUE(main->isMaximized());
    EXPECT_GE(main->width(), screen.width() - 4);
    EXPECT_EQ(t.w().WindowState(), WindowState::Maximized);
    EXPECT_EQ(ModelClient(t.w()).width(), main->width());
    SaveScreen("wm_main_maximized.png");

    // Restored: back where and as large as it was, not a pixel off.
    DoubleClickTitle(main);
    ASSERT_TRUE(WaitFor([&] { return !main->isMaximized() && main->width() < screen.width() - 4; }));
    Linger();
    EXPECT_EQ(main->geometry(), normal);
    EXPECT_EQ(t.w().WindowState(), WindowState::Normal);

    // Resized by dragging the frame: the size the operator chose is kept, by Qt and the model.
    DragCorner(main, 120, 90);
    ASSERT_TRUE(WaitFor([&] { return main->width() >= normal.width() + 100; }));
    Linger();
    const QRect resized = main->geometry();
    EXPECT_GE(resized.width(), normal.width() + 100);
    EXPECT_GE(resized.height(), normal.height() + 70);
    EXPECT_EQ(resized.topLeft(), normal.topLeft());
    EXPECT_EQ(ModelClient(t.w()).width(), resized.width());

    // After a resize the maximize still works at the first try, and the restore returns to the
    // size the operator chose.
    DoubleClickTitle(main);
    ASSERT_TRUE(WaitFor([&] { return main->isMaximized(); }));
    Linger();
    EXPECT_TRUE(main->isMaximized());
    DoubleClickTitle(main);
    ASSERT_TRUE(WaitFor([&] { return !main->isMaximized(); }));
    Linger();
    EXPECT_EQ(main->geometry(), resized);
}

TEST_F(WindowManager, AViewOutsideTheAreaIsReachedByScrolling) {
    // A layout saved on a maximized window of a bigger screen: a channel panel far right and
    // low, the router panel partly off the left edge.
    WriteFile(t.home / "SCREEN.INI",
              "[User_1_SV_View_1]\r\nOpen=1\r\nLeft=21000\r\nTop=12000\r\nHeight=4300\r\nWidth=7785\r\nChannel=1\r\n"
              "[User_1_Router_View]\r\nOpen=1\r\nLeft=-3000\r\nTop=600\r\n");
    Open();
    t.LoginAsAdmin();
    t.Advance(60);
    qvx::ViewForm* panel = t.st->views().Window(qvx::ViewKindId::ServerView, 1);
    qvx::ViewForm* router = t.st->views().Window(qvx::ViewKindId::RouterView);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(router, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(session->renderer().WindowOf(*panel));
    auto* router_sub = qobject_cast<QMdiSubWindow*>(session->renderer().WindowOf(*router));
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(router_sub, nullptr);
    QMdiArea* area = sub->mdiArea();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(WaitFor([&] { return area->horizontalScrollBar()->isVisible() && area->verticalScrollBar()->isVisible(); }));
    const QRect view = area->viewport()->rect();
    EXPECT_FALSE(view.contains(sub->geometry()));

    // Scrolled to the far corner, the whole panel, its close box included, is on show; the
    // panel's place in the layout does not change by scrolling.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_TRUE(WaitFor([&] { return view.contains(sub->geometry()); }));
    EXPECT_EQ(panel->Left(), 21000);
    EXPECT_EQ(panel->Top(), 12000);
    Linger(300);
    SaveScreen("wm_layout_scrolled_to_panel.png");

    // Scrolled to the left, the router panel's left edge is on show too.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
    ASSERT_TRUE(WaitFor([&] { return router_sub->geometry().left() >= 0; }));
    EXPECT_EQ(router->Left(), -3000);

    // A panel the operator drags while the area is scrolled lands in the layout where it shows.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    ASSERT_TRUE(WaitFor([&] { return area->horizontalScrollBar()->value() == area->horizontalScrollBar()->maximum(); }));
    const int before = platform::TwipsToPixels(panel->Left());
    sub->move(sub->pos() + QPoint(-40, 0));
    Linger(200);
    // (The area's extent shrinks with the move and may scroll; the place in the layout is the
    // place on show plus the scrolling, whatever it now is.)
    EXPECT_EQ(platform::TwipsToPixels(panel->Left()), before - 40);
    EXPECT_EQ(platform::TwipsToPixels(panel->Left()), sub->pos().x() + area->horizontalScrollBar()->value());
}

TEST_F(WindowManager, AViewMaximizedInTheAreaStaysSoAndComesBackToItsPlace) {
    Open();
    t.LoginAsAdmin();
    t.Advance(60);
    t.w().cmdTB(1).Click();
    t.w().cmdTB(1).Click();
    qvx::ViewForm* panel = t.st->views().Window(qvx::ViewKindId::ServerView, 2);
    ASSERT_NE(panel, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(session->renderer().WindowOf(*panel));
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(WaitFor([&] { return sub->isVisible(); }));
    Linger(200);
    const QRect normal = sub->geometry();
    const int left = panel->Left(), top = panel->Top(), width = panel->Width(), height = panel->Height();
    EXPECT_GT(left, 0);   // the second view cascaded off the first

    sub->showMaximized();   // the sub-window's maximize button
    ASSERT_TRUE(WaitFor([&] { return sub->isMaximized(); }));
    Linger();
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(panel->WindowState(), WindowState::Maximized);
    EXPECT_EQ(sub->size(), sub->mdiArea()->viewport()->size());

    sub->showNormal();   // its restore button
    ASSERT_TRUE(WaitFor([&] { return !sub->isMaximized(); }));
    Linger();
    EXPECT_EQ(sub->geometry(), normal);
    EXPECT_EQ(panel->WindowState(), WindowState::Normal);
    EXPECT_EQ(panel->Left(), left);
    EXPECT_EQ(panel->Top(), top);
    EXPECT_EQ(panel->Width(), width);
    EXPECT_EQ(panel->Height(), height);
}

TEST_F(WindowManager, AViewWithItsOwnTitleBarHasNoOtherAndIsDraggedByIt) {
    Open();
    // A panel as the device and channel panels are: no border, its title a label of its own
    // that starts the window's move.
    platform::Form view(t.desktop, "frmKV2");
    view.SetMdiChild(true);
    view.SetBorderStyle(platform::BorderStyle::None);
    view.SetCaption("KV1 / KV2 / KV3 View");
    view.SetStartPosition(platform::StartPosition::Manual);
    view.Move(600, 600, 7800, 2040);
    platform::Label title{view, "lblFORM", "Conv A"};
    title.Move(120, 60, 3000, 240);
    title.OnMouseDown = [&view](int button, int, int, int) {
        view.Activate();
        if (button == platform::kLeftButton) view.BeginWindowDrag();
    };
    view.Show();
    auto* sub = qobject_cast<QMdiSubWindow*>(session->renderer().WindowOf(view));
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(WaitFor([&] { return sub->isVisible(); }));
    Linger(300);
    // One title bar, the view's own: the sub-window is the panel, not a frame round it.
    EXPECT_EQ(sub->size(), QSize(520, 136));
    EXPECT_EQ(sub->widget()->mapTo(sub, QPoint(0, 0)), QPoint(0, 0));
    SaveScreen("wm_view_own_title.png");

    const QPoint start = sub->pos();
    QWidget* label = session->renderer().WidgetOf(title);
    ASSERT_NE(label, nullptr);
    const QPoint grab = label->mapToGlobal(QPoint(20, 8));
    const auto at = [](QPoint p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
    // The drag is the program's own, not the window manager's: the program must see the pointer
    // move while the button is down, so xdotool runs beside it.
    Xdotool("mousemove " + at(grab) + " mousedown 1 sleep 0.3 mousemove " + at(grab + QPoint(40, 30)) +
            " sleep 0.3 mousemove " + at(grab + QPoint(80, 60)) + " sleep 0.3 mouseup 1 &");
    ASSERT_TRUE(WaitFor([&] { return sub->pos() == start + QPoint(80, 60); }));
    Linger(200);
    EXPECT_EQ(sub->pos(), start + QPoint(80, 60));
    // The model has the new place: a layout saved now restores the panel where it was left.
    EXPECT_EQ(view.Left(), 600 + 80 * 15);
    EXPECT_EQ(view.Top(), 600 + 60 * 15);
    view.Unload();
    Linger(100);
}

TEST_F(WindowManager, TheAboutBoxClosesWhenTheMainWindowIsClicked) {
    Open();
    t.w().cmdTB(5).Click();   // the router view, active inside the main window
    qvx::ViewForm* view = t.st->views().Window(qvx::ViewKindId::RouterView);
    ASSERT_NE(view, nullptr);
    // The operator clicks an empty spot of the toolbar: the main window comes to the front and
    // the view inside it stays the active one.
    const QPoint strip = main->mapToGlobal(QPoint(main->width() - 20, qobject_cast<QMainWindow*>(main)->menuBar()->height() + 8));
    Xdotool("mousemove " + std::to_string(strip.x()) + " " + std::to_string(strip.y()) + " click 1");
    ASSERT_TRUE(WaitFor([&] { return main->isActiveWindow(); }));
    Linger(200);
    EXPECT_EQ(t.desktop.ActiveForm(), view);
    t.w().menuAbout.Click();
    QWidget* about = session->renderer().WindowOf(t.st->about());
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(WaitFor([&] { return about->isVisible() && about->isActiveWindow(); }));
    SaveScreen("wm_about.png");
    // A click on the empty area of the main window, away from the box.
    auto* mw = qobject_cast<QMainWindow*>(main);
    ASSERT_NE(mw, nullptr);
    const QPoint spot = main->mapToGlobal(QPoint(20, main->height() - 20));
    ASSERT_FALSE(Frame(about).contains(spot));
    Xdotool("mousemove " + std::to_string(spot.x()) + " " + std::to_string(spot.y()) + " click 1");
    EXPECT_TRUE(WaitFor([&] { return !t.st->about().Loaded(); }));
    // The view that was active inside the main window is the active one again.
    EXPECT_TRUE(WaitFor([&] { return t.desktop.ActiveForm() == view; }));
}

}  // namespace

// Under the window manager, message boxes of different sizes raised one after the other open at
// one place, centred on the main window (frame and all), where the operator looks.
TEST_F(WindowManager, MessageBoxesOpenCentredOnTheMainWindow) {
    Open();
    gui::GuiServices services(t.home.str(), t.home.str(), "QVX");
    services.SetRenderer(&session->renderer());
    std::vector<QRect> boxes;
    auto ask = [&](const std::string& text, platform::MsgButtons buttons) {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // Framed by the window manager first (it answers in its own time under the suite's load).
            EXPECT_TRUE(WaitFor([&] { return box->isVisible() && FrameOnScreen(box).has_value(); }, 30000));
            Linger(300);
            boxes.push_back(FrameOnScreen(box).value_or(QRect()));
            if (boxes.size() == 1) SaveScreen("wm_message_box.png");
            box->done(0);
        });
        services.MsgBox(text, buttons, platform::MsgIcon::Question, "");
    };
    ask("Delete the event?", platform::MsgButtons::YesNo);
    ask("Delete the event?", platform::MsgButtons::YesNo);
    ask("The clip is on air on another channel.\rDelete it all the same, with its protect copy and its sub clips?",
        platform::MsgButtons::YesNoCancel);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], boxes[1]);
    const QPoint want = Frame(main).center();
    for (const QRect& b : boxes) {
        EXPECT_LE(std::abs(b.center().x() - want.x()), 2) << b.center().x() << " against " << want.x();
        EXPECT_LE(std::abs(b.center().y() - want.y()), 2) << b.center().y() << " against " << want.y();
    }
}

// The device server on a clean start is in the task bar under the window manager, not on the
// screen: minimized after it was shown, the window manager, still mapping it, kept it normal.
TEST(WindowManagerDeviceServer, TheMainWindowStartsMinimized) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through run_with_window_manager.sh";
    brindle_test::TestDeviceServer t;
    t.Create();
    int argc = 1;
    char name[32] = "window_manager_test";
    char* argv[2] = {name, nullptr};
    gui::GuiSession session(argc, argv, t.loop, t.desktop);
    t.ds->Start();
    QWidget* main = session.renderer().WindowOf(t.ds->main_window());
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !WmState(main).empty(); }));
    Linger();
    t.Step(std::chrono::milliseconds(300));
    Linger();
    EXPECT_EQ(WmState(main), "Iconic");
    EXPECT_EQ(t.ds->main_window().WindowState(), WindowState::Minimized);
}
