// The whole station (all its subsystems) left alone with its main window open (Qt's offscreen
// platform), on the manual clock: the outer loop that drives it wakes only for the loop's real
// deadlines, as often as a headless station's loop does. The timers that only look whether
// anything changed (the scheduler's 10 ms tick, the send pump, the controller's poll) rest behind
// the window as they rest without it.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "apps/station_subsystems.h"
#include "gui/application.h"
#include "tests/station/test_station.h"
#include "tests/support/gui_test_support.h"

using namespace station_test;

namespace {

// Runs the station from one deadline of its loop to the next for `seconds` (what the outer loop,
// Qt's or the headless one, does when nothing else happens), letting Qt handle what each step
// posted to the window. Returns the number of wake-ups.
int IdleWakeUps(TestStation& t, bool window, int seconds) {
    const int64_t end = t.clock.NowMs() + int64_t{seconds} * 1000;
    int wakes = 0;
    for (;;) {
        const std::optional<int64_t> next = t.loop.NextDeadline();
        if (!next || *next > end) break;
        t.clock.Advance(std::chrono::milliseconds(*next - t.clock.NowMs()));
        ++wakes;
        if (window) QApplication::processEvents();
    }
    return wakes;
}

int StationWakeUps(bool window) {
    TestStation t;
    t.fail_unscripted = false;
    t.Create();
    qvx::InstallStationSubsystems(*t.st);
    qvx_test::GuiArgs args("windowed_idle_gui_test");
    std::unique_ptr<gui::GuiSession> session;
    if (window) session = std::make_unique<gui::GuiSession>(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.Advance(20000);   // the start-up and its first requests
    if (window) qvx_test::Settle();
    EXPECT_EQ(t.loop.ActivityWatched(), true);
    return IdleWakeUps(t, window, 60);
}

}  // namespace

TEST(WindowedStation, LeftAloneWakesNoMoreThanTheHeadlessOne) {
    qvx_test::UseOffscreenUnlessSet();
    const int headless = StationWakeUps(false);
    const int windowed = StationWakeUps(true);
    RecordProperty("headless_wakeups_per_minute", headless);
    RecordProperty("windowed_wakeups_per_minute", windowed);
    EXPECT_GT(headless, 0);
    // The window's own repaints may cost a wake-up now and then; the 10 ms tick would cost 6000.
    EXPECT_LE(windowed, headless + headless / 10 + 5) << "headless " << headless;
}
