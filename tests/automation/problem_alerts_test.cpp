// The problem window: its text and title, the red and blue blink with a beep every half second,
// the gang alert's title and acknowledgement, and the alarm box's output shared with the alarm
// windows.
#include <gtest/gtest.h>

#include "automation/automation.h"
#include "automation/problem_window.h"
#include "eventbase/eventbase_store.h"
#include "station/alarm_window.h"
#include "tests/station/test_station.h"
#include "tools/tape_deck_sim.h"

namespace {

struct AlertStation : station_test::TestStation {
    explicit AlertStation(const std::string& ini = "[Arduino_Alarm]\r\nChannel=3\r\n") {
        extra_ini = ini;
        Create();
        st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        automation = &st->AddSubsystem(std::make_unique<qvx::Automation>());
        st->Start();
    }
    int16_t Output() const { return st->run.AlarmBoxRequests[3]; }
    qvx::Automation* automation = nullptr;
};

TEST(ProblemWindow, ShowsBothLinesOfItsTextUnderEventProblemAndSwitchesTheAlarmBoxOn) {
    AlertStation t;
    qvx::frmPROBLEM& w = t.automation->ShowEventProblem("VTR did not start.\r(Deck 3) News");
    EXPECT_TRUE(w.Loaded());
    EXPECT_EQ(w.Caption(), "Event Problem") << "the title bar names the alert, not the program";
    EXPECT_EQ(w.lblPROBLEM.Caption(), "Event Problem");
    EXPECT_EQ(w.lblHEAD.Caption(), "VTR did not start.\n(Deck 3) News");
    EXPECT_EQ(w.cmdOK.Caption(), "OK");
    EXPECT_EQ(t.Output(), 2);
    // A click on the text brings the window forward.
    t.st->ShowAlarm("Another alert", false);
    EXPECT_FALSE(w.IsActive());
    w.lblHEAD.UserMouseDown(1, 0, 10, 10);
    EXPECT_TRUE(w.IsActive());
}

TEST(ProblemWindow, BlinksRedAndBlueWithABeepOnEveryChangeUntilOk) {
    AlertStation t;
    qvx::frmPROBLEM& w = t.automation->ShowEventProblem("x");
    struct Row { int at_ms; platform::Color colour; int beeps; };
    const Row rows[] = {
        {0, platform::kRed, 0}, {499, platform::kRed, 0}, {500, platform::kBlue, 1},
        {1000, platform::kRed, 2}, {1500, platform::kBlue, 3}, {2000, platform::kRed, 4},
    };
    int now = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.at_ms);
        t.Advance(r.at_ms - now);
        now = r.at_ms;
        EXPECT_EQ(w.BackColor(), r.colour);
        EXPECT_EQ(w.lblHEAD.BackColor(), r.colour);
        EXPECT_EQ(t.services.Beeps(), r.beeps);
    }
    w.cmdOK.Click();
    EXPECT_EQ(t.Output(), 1);
    t.Advance(3000);
    EXPECT_EQ(t.services.Beeps(), 4);
    EXPECT_TRUE(t.automation->ProblemWindows().empty());
}

TEST(ProblemWindow, TheAlarmBoxStaysOnUntilTheLastProblemOrAlarmWindowCloses) {
    // Each row closes the windows in the order given; the output must stay on (2) until the last.
    struct Row { const char* why; const char* order; };
    const Row rows[] = {
        {"two problem windows", "PP"},
        {"a problem window, then the alarm window", "PA"},
        {"the alarm window, then a problem window", "AP"},
        {"two problems and an alarm, closed by the close box", "PAP"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        AlertStation t;
        std::vector<platform::Form*> windows;
        for (const char* k = r.order; *k; ++k) {
            if (*k == 'P') windows.push_back(&t.automation->ShowEventProblem("Problem"));
            else windows.push_back(&t.st->ShowAlarm("Alarm", true));
        }
        EXPECT_EQ(t.Output(), 2);
        for (size_t i = 0; i < windows.size(); ++i) {
            if (i % 2 == 0) windows[i]->UserClose();
            else windows[i]->Unload();
            EXPECT_EQ(t.Output(), i + 1 < windows.size() ? 2 : 1) << "after closing window " << i;
        }
    }
}

// The gang window's record watch, as a test counts its restarts.
struct RecordWatch : qvx::GangRecordWatch {
    int restarts = 0;
    void RestartGangRecordWatch() override { ++restarts; }
};

TEST(ProblemWindow, AGangAlertChangesItsTitleAfterTheShowAndEndsOnAnyClose) {
    RecordWatch watch;   // outlives the station that holds it
    AlertStation t;
    qvx::GangAlerts& gang = t.automation->gang();
    t.st->roles().Register<qvx::GangRecordWatch>(watch);
    const int& restarts = watch.restarts;

    // An ordinary alert leaves the gang's alert alone.
    gang.GangProblemShown = true;
    t.automation->ShowEventProblem("Server did not start.").cmdOK.Click();
    EXPECT_TRUE(gang.GangProblemShown);
    EXPECT_EQ(restarts, 0);

    // The gang view's alert: the Tag is set after the show; the title follows 1 ms later.
    qvx::frmPROBLEM& w = t.automation->ShowEventProblem("The following servers are no longer in record: SV-1, SV-2");
    w.SetTag("GANG");
    EXPECT_EQ(w.lblPROBLEM.Caption(), "Event Problem");
    t.Advance(1);
    EXPECT_EQ(w.lblPROBLEM.Caption(), "Gang Problem");
    w.cmdOK.Click();
    EXPECT_FALSE(gang.GangProblemShown);
    EXPECT_EQ(restarts, 1);

    // Closed without OK (the close box, the end of the program), it still lets the gang view
    // raise its next alert.
    gang.GangProblemShown = true;
    qvx::frmPROBLEM& again = t.automation->ShowEventProblem("The following servers are no longer in record: SV-1");
    again.SetTag("GANG");
    t.Advance(1);
    again.UserClose();
    EXPECT_FALSE(gang.GangProblemShown);
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(t.Output(), 1);
}

TEST(ProblemWindow, ATagOtherThanGangKeepsTheEventTitle) {
    AlertStation t;
    for (const char* tag : {"gang", "GANG ", ""}) {
        SCOPED_TRACE(tag);
        qvx::frmPROBLEM& w = t.automation->ShowEventProblem("x");
        w.SetTag(tag);
        t.Advance(5);
        EXPECT_EQ(w.lblPROBLEM.Caption(), "Event Problem");
        w.cmdOK.Click();
    }
}

TEST(ProblemWindow, AnOutputOutsideTheAlarmBoxLeavesTheRequestsAlone) {
    AlertStation t("[Arduino_Alarm]\r\nChannel=7\r\n");
    t.automation->ShowEventProblem("x").cmdOK.Click();
    for (int16_t r : t.st->run.AlarmBoxRequests) EXPECT_EQ(r, 0);
}

TEST(TapeDeckSimRecordProtection, TheDeckTakesTheRecordCommandButDoesNotRecord) {
    station_test::TestStation t;
    qvx::TapeDeckSim deck(t.loop);
    deck.SetRecordInhibit(true);
    EXPECT_EQ(deck.Answer(std::string("\x20\x02\x22", 3)), std::string("\x10\x01\x11", 3));
    EXPECT_EQ(deck.transport(), qvx::TapeDeckSim::Transport::Stopped);
    EXPECT_EQ(deck.Answer(std::string("\x20\x01\x21", 3)), std::string("\x10\x01\x11", 3));
    EXPECT_EQ(deck.transport(), qvx::TapeDeckSim::Transport::Playing);
    deck.SetRecordInhibit(false);
    deck.Answer(std::string("\x20\x02\x22", 3));
    EXPECT_EQ(deck.transport(), qvx::TapeDeckSim::Transport::Recording);
}

}  // namespace
