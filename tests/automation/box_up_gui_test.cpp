// The automation behind a box the operator leaves up (Qt's offscreen platform): a question or file
// dialog that a view's command opens from its menu tick runs Qt's loop inside that tick, and the
// station's timers run on meanwhile, so a Record that comes due while it is up goes out to the
// server at its time, and the link's polls keep going.
#include <gtest/gtest.h>

#include <QApplication>

#include "gui/application.h"
#include "gui/gui_services.h"
#include "platform/timer.h"
#include "tests/automation/automation_station.h"
#include "tests/support/gui_test_support.h"
#include "tests/support/qt_loop_run.h"

namespace automation_test {
namespace {

TEST(AutomationBehindABox, ARecordDueWhileABoxOpenedByATickIsUpGoesOutAtItsTime) {
    qvx_test::UseOffscreenUnlessSet();
    AutomationStation t;
    qvx_test::GuiArgs args("automation_box_up_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    gui::GuiServices services(t.home.path().string(), (t.home / "logs").string(), "QVX");
    t.Start();
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, qvx::job_command::kRecord, "NEWS"));
    t.AdvanceTo(Seconds(7, 59, 58));
    t.ClearReceived();

    // A view's command, run at its menu tick, asks the operator; the box stays up five seconds.
    const int64_t due_ms = t.clock.NowMs() + 2000;   // 08:00:00
    int64_t opened_ms = -1, closed_ms = -1;
    platform::Timer menu(t.loop, 150, true);
    menu.OnTimer = [&] {
        menu.SetEnabled(false);
        opened_ms = t.clock.NowMs();
        services.MsgBox("All virtual subclips are valid.  Create them now?", platform::MsgButtons::YesNo,
                        platform::MsgIcon::Exclamation, "Warning!");
        closed_ms = t.clock.NowMs();
    };
    qvx_test::QtLoopRun run(session.driver(), t.loop, [&](int64_t to) { t.clock.Rest(to); });
    run.Until(due_ms + 3000, due_ms + 3500);
    EXPECT_FALSE(run.stalled) << "Qt's loop waited for ever behind the box";
    ASSERT_GT(opened_ms, 0);
    ASSERT_LT(opened_ms, due_ms);
    ASSERT_GE(closed_ms, due_ms + 3000);

    // The record's first block (the day's ID asked under the element's tag) reached the server
    // while the box was up, in the scheduler's tick of its time.
    const auto& got = t.Sim(1).ReceivedDatagrams();
    const auto first = std::find_if(got.begin(), got.end(), [](const auto& r) {
        return r.datagram.size() > 5 && static_cast<uint8_t>(r.datagram[1]) == 11;
    });
    ASSERT_NE(first, got.end()) << "the record never went out";
    EXPECT_EQ(Row(1, first->datagram.substr(5), 11), Row(1, Bytes({0xC8, 0x4A}) + Id8("NEWS"), 11));
    EXPECT_GE(first->at_ms, due_ms);
    EXPECT_LT(first->at_ms, due_ms + 100);
    const auto& starts = t.automation->server().Lateness();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_LT(starts[0].late_ms, 100);
    // The link's idle polls went on too: the channel heard from the station every second.
    int64_t last = opened_ms, longest_silence = 0;
    for (const auto& r : got) {
        if (r.at_ms > closed_ms) break;
        longest_silence = std::max(longest_silence, r.at_ms - last);
        last = r.at_ms;
    }
    EXPECT_LE(longest_silence, 2000);
}

}  // namespace
}  // namespace automation_test
