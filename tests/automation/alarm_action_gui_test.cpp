// The alarm window an alarm action opens, on screen (Qt's offscreen platform): the sub-event's
// message fits, the window beeps while it is open for an audible alarm, and its OK closes it and
// switches the alarm box output off. The screenshot is saved for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "automation/alarm_gpi_executor.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "station/alarm_window.h"
#include "tests/automation/automation_station.h"
#include "tests/support/gui_test_support.h"

namespace automation_test {
namespace {

TEST(AlarmActionGui, OpensTheAlarmWindowWithTheEventsMessage) {
    qvx_test::UseOffscreenUnlessSet();
    AutomationStation t;
    qvx_test::GuiArgs args("automation_alarm_action_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.Start();
    qvx::EventRecord e = t.ServerEvent(Seconds(8, 0, 0), 60, 1, 1, "");
    e.server[0].head.Enabled = false;
    qvx::SubEventHead& h = e.alarm.head;
    h = e.server[0].head;
    h.Enabled = true;
    e.alarm.StartAlarmType = qvx::kAlarmAudioVisual;
    e.alarm.StartMsg = "Evening feed from Studio 2 starts now: check the line before 18:05";
    e.overall.LastDevice = qvx::kAlarmSlotCode;
    t.Add(e);
    t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    const auto alarms = t.st->AlarmWindows();
    ASSERT_EQ(alarms.size(), 1u);
    qvx::frmALARM& w = *alarms[0];
    qvx_test::Settle();
    const std::vector<gui::TextOverflow> overflows = gui::FindTextOverflows(session.renderer(), w);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(w, overflows);
    QWidget* window = session.renderer().WindowOf(w);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    qvx_test::SaveScreenshot(window, "automation_alarm_action.png");

    const int beeps = t.services.Beeps();
    t.Advance(2000);
    EXPECT_GE(t.services.Beeps(), beeps + 2);
    const int16_t out = t.st->settings().features.AlarmBoxChannel;
    EXPECT_EQ(t.st->run.AlarmBoxRequests[static_cast<size_t>(out)], 2);
    w.cmdOK.Click();
    t.Advance(10);
    qvx_test::Settle();
    EXPECT_TRUE(t.st->AlarmWindows().empty());
    EXPECT_EQ(t.st->run.AlarmBoxRequests[static_cast<size_t>(out)], 1);
}

}  // namespace
}  // namespace automation_test
