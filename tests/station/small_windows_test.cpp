// The alarm windows and the about box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "station/about_box.h"
#include "station/alarm_window.h"
#include "station/splash_window.h"
#include "tests/station/test_station.h"
#include "tests/support/front_end_events.h"

using namespace station_test;
using qvx_test::FrontClick;

// The ini's Channel picks the AlarmBoxRequests slot: 2 is written there while an alarm window is
// open and 1 once it has closed. The beep count follows the window's own timer, so three seconds
// give 3 beeps.
TEST(AlarmWindow, AnAudibleAlarmBeepsEverySecondAndSwitchesTheAlarmBoxOn) {
    TestStation t;
    t.extra_ini = "[Arduino_Alarm]\r\nChannel=3\r\n";
    t.Start();
    qvx::frmALARM& a = t.st->ShowAlarm("Tape 12 must be changed", true);
    EXPECT_EQ(a.lblMSG.Caption(), "Tape 12 must be changed");
    EXPECT_EQ(a.lblTITLE.Caption(), "Alarm Event");
    EXPECT_EQ(a.cmdOK.Caption(), "OK");
    EXPECT_EQ(t.st->run.AlarmBoxRequests[3], 2);
    t.Advance(3000);
    EXPECT_EQ(t.services.Beeps(), 3);
    a.cmdOK.Click();
    EXPECT_EQ(t.st->run.AlarmBoxRequests[3], 1);
    // Three more seconds without a new beep show that closing the window also ended its timer; the
    // count would be 6 otherwise.
    t.Advance(3000);
    EXPECT_EQ(t.services.Beeps(), 3);
    EXPECT_TRUE(t.st->AlarmWindows().empty());
}

// No channel is set here, so the request lands in slot 1. The second argument of ShowAlarm decides
// only the sound, not the request.
TEST(AlarmWindow, AVisualAlarmIsSilentButStillSwitchesTheBoxOn) {
    TestStation t;
    t.Start();
    t.st->ShowAlarm("Check the feed", false);
    t.Advance(3000);
    EXPECT_EQ(t.services.Beeps(), 0);
    EXPECT_EQ(t.st->run.AlarmBoxRequests[1], 2);
}

// Both windows share slot 1, so closing one must not write 1 while the other is still listed; only
// the last close does.
TEST(AlarmWindow, TheAlarmBoxStaysOnWhileAnotherAlarmWindowIsOpen) {
    TestStation t;
    t.Start();
    qvx::frmALARM& first = t.st->ShowAlarm("First", true);
    qvx::frmALARM& second = t.st->ShowAlarm("Second", true);
    first.UserClose();
    EXPECT_EQ(t.st->run.AlarmBoxRequests[1], 2);
    EXPECT_EQ(t.st->AlarmWindows().size(), 1u);
    // Counted from here, two seconds must add exactly 2 beeps: 4 would mean the closed first
    // window still beeps, 0 that its close silenced the second.
    const int beeps = t.services.Beeps();
    t.Advance(2000);
    EXPECT_EQ(t.services.Beeps(), beeps + 2);   // the second still beeps
    second.cmdOK.Click();
    EXPECT_EQ(t.st->run.AlarmBoxRequests[1], 1);
}

TEST(AlarmWindow, AnOutputOutsideTheBoxWritesNoRequest) {
    TestStation t;
    t.extra_ini = "[Arduino_Alarm]\r\nChannel=9\r\n";
    t.Start();
    // Opening and closing in one statement covers both writes, the 2 and the 1; neither may reach
    // a slot when the channel is 9.
    t.st->ShowAlarm("x", false).cmdOK.Click();
    for (int16_t r : t.st->run.AlarmBoxRequests) EXPECT_EQ(r, 0);
}

TEST(AboutBox, ShowsTheVersionAndUncoversTheLicence) {
    TestStation t;
    t.Start();
    t.w().menuAbout.Click();
    qvx::frmAbout& a = t.st->about();
    ASSERT_TRUE(a.Loaded());
    EXPECT_EQ(a.Caption(), "About");
    EXPECT_EQ(a.lblVERSION.Caption(), "3.0.70");
    EXPECT_EQ(a.lblV.Caption(), "[ZR4410-QVX] Version:");
    EXPECT_EQ(a.Height(), 3460);
    // Each click flips the height between 3460 and 6300, so the second click must restore the
    // first value.
    a.Label3(3).Click();
    EXPECT_EQ(a.Height(), 6300);
    a.Label3(3).Click();
    EXPECT_EQ(a.Height(), 3460);
    a.Command1.Click();
    EXPECT_FALSE(a.Loaded());
}

TEST(AboutBox, ClosesWhenAnotherWindowIsChosen) {
    TestStation t;
    t.Start();
    t.w().menuAbout.Click();
    // Without this check the last expectation would also pass if the box had never opened.
    ASSERT_TRUE(t.st->about().Loaded());
    t.w().UserActivated();
    EXPECT_FALSE(t.st->about().Loaded());
}


// A click on the splash, on either logo, or a press on any domain's bar puts the splash aside:
// hidden, still loaded, still closing by its own timer.
TEST(Splash, EveryClickOnItOrItsBarsPutsItAside) {
    struct Row {
        std::string event;
        std::function<void(qvx::frmStart&)> raise;
    };
    std::vector<Row> rows = {
        {"the splash itself", [](qvx::frmStart& s) { s.UserMouseDown(platform::kLeftButton, 0, 30, 30); s.Click(); }},
        {"imgTarsel", [](qvx::frmStart& s) { FrontClick(s.imgTarsel); }},
        {"imgMOVRIN", [](qvx::frmStart& s) { FrontClick(s.imgMOVRIN); }},
    };
    // The number is captured by value because the lambda runs only in the later loop, after d is
    // gone.
    for (int d = 1; d <= 8; ++d)
        rows.push_back({"bar " + std::to_string(d),
                        [d](qvx::frmStart& s) { s.progBarMB(d).UserMouseDown(platform::kLeftButton, 0, 30, 30); }});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        // Each row needs its own station, since the splash closes for good at the end of the row.
        TestStation t;
        t.Start();
        t.Advance(3000);
        qvx::frmStart* s = t.st->splash();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->Visible());
        r.raise(*s);
        // The same pointer shows that the splash was hidden, not closed or replaced, and that s
        // may still be used below.
        ASSERT_EQ(t.st->splash(), s);
        EXPECT_FALSE(s->Visible());
        EXPECT_TRUE(s->Loaded());
        t.Advance(3100);
        EXPECT_EQ(t.st->splash(), nullptr) << "it still closes by itself";
    }
}

// The alarm window's message, pressed, brings the window forward; its OK, clicked as the operator
// clicks, switches the box's output off and closes it.
TEST(AlarmWindow, TheMessagePressAndOkReachTheirActions) {
    TestStation t;
    t.extra_ini = "[Arduino_Alarm]\r\nChannel=2\r\n";
    t.Start();
    qvx::frmALARM& a = t.st->ShowAlarm("Tape 12 must be changed", true);
    // The main window is made active first; otherwise the alarm window could already be in front
    // and the press would prove nothing.
    t.w().Activate();
    ASSERT_NE(t.desktop.ActiveForm(), &a);
    a.lblMSG.UserMouseDown(platform::kRightButton, 0, 30, 30);
    EXPECT_EQ(t.desktop.ActiveForm(), &a);
    EXPECT_EQ(t.st->run.AlarmBoxRequests[2], 2);
    FrontClick(a.cmdOK);
    EXPECT_EQ(t.st->run.AlarmBoxRequests[2], 1);
    EXPECT_TRUE(t.st->AlarmWindows().empty());
}

// Only the "license." label of the about box turns its height; OK, clicked, closes it.
TEST(AboutBox, TheLicenceLabelAndOkReachTheirActions) {
    TestStation t;
    t.Start();
    t.w().menuAbout.Click();   // a menu item: the front end raises its Click alone
    qvx::frmAbout& a = t.st->about();
    ASSERT_TRUE(a.Loaded());
    for (int i = a.Label3.LBound(); i <= a.Label3.UBound(); ++i) {
        SCOPED_TRACE("Label3(" + std::to_string(i) + ")");
        FrontClick(a.Label3(i));
        EXPECT_EQ(a.Height(), i == 3 ? 6300 : 3460);
        // A second click folds the box again, so the next label starts from 3460 too.
        if (i == 3) FrontClick(a.Label3(i));
        EXPECT_EQ(a.Height(), 3460);
    }
    FrontClick(a.Command1);
    EXPECT_FALSE(a.Loaded());
}
