// The alarm windows and the about box.
#include <gtest/gtest.h>

#include "station/about_box.h"
#include "station/alarm_window.h"
#include "tests/station/test_station.h"

using namespace station_test;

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
    t.Advance(3000);
    EXPECT_EQ(t.services.Beeps(), 3);
    EXPECT_TRUE(t.st->AlarmWindows().empty());
}

TEST(AlarmWindow, AVisualAlarmIsSilentButStillSwitchesTheBoxOn) {
    TestStation t;
    t.Start();
    t.st->ShowAlarm("Check the feed", false);
    t.Advance(3000);
    EXPECT_EQ(t.services.Beeps(), 0);
    EXPECT_EQ(t.st->run.AlarmBoxRequests[1], 2);
}

TEST(AlarmWindow, TheAlarmBoxStaysOnWhileAnotherAlarmWindowIsOpen) {
    TestStation t;
    t.Start();
    qvx::frmALARM& first = t.st->ShowAlarm("First", true);
    qvx::frmALARM& second = t.st->ShowAlarm("Second", true);
    first.UserClose();
    EXPECT_EQ(t.st->run.AlarmBoxRequests[1], 2);
    EXPECT_EQ(t.st->AlarmWindows().size(), 1u);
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
    ASSERT_TRUE(t.st->about().Loaded());
    t.w().UserActivated();
    EXPECT_FALSE(t.st->about().Loaded());
}
