// A weekly tape-deck event end to end on the manual clock: the station's automation drives deck 3
// through the device server (brindle, in this process) to the tape-deck simulator on a
// pseudo-terminal, one millisecond at a time.
#include "tests/automation/deck_station.h"

namespace deck_test {
namespace {

using Rows = std::vector<std::string>;
namespace cmd = qvx::vtr_command;

// The weekly event: Wednesdays only, for four weeks, deck 3 records from 08:00:00 to 08:00:20.
qvx::EventRecord WeeklyRoll(DeckStation& t) {
    qvx::EventRecord e = t.VtrEvent(Seconds(8, 0, 0), 20, cmd::kRecord, cmd::kStop);
    e.overall.ToDate = t.Today() + 27 * qvx::kOneDay;
    e.overall.Days = {false, false, false, true, false, false, false};
    e.vtr[0].head.Days = e.overall.Days;
    e.overall.Description = "Weekly tape";
    return e;
}

TEST(TapeDeckWithDeviceServer, AWeeklyDeckRollRecordsAndStopsTheDeckOnItsDayOnly) {
    DeckStation t;
    t.StartWithDeviceServer();
    const int index = t.Add(WeeklyRoll(t));
    t.clock.SetLocal({2026, 1, 7, 7, 59, 59, 900, 3});
    t.Step(50);
    (void)t.DeckBlocks();

    // The start: three record commands reach the deck, the deck records, the check passes.
    t.StepTo(Seconds(8, 0, 6));
    EXPECT_EQ(t.DeckBlocks(), (Rows{"20 02 22", "20 02 22", "20 02 22"}));
    EXPECT_EQ(t.deck->transport(), qvx::TapeDeckSim::Transport::Recording);
    EXPECT_TRUE(t.device_link->link().Status(DeckStation::kDeck).Record);
    EXPECT_TRUE(t.automation->ProblemWindows().empty());
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 0);
    EXPECT_EQ(t.LogLines("VTR3"), Rows{"VTR3 Record (start of event).   Event Details:" +
                                       qvx::FormatVtrEventDetails(t.table(), index, 1)});

    // The end: three stop commands.
    t.clock.SetLocal({2026, 1, 7, 8, 0, 19, 900, 3});
    t.StepTo(Seconds(8, 0, 26));
    EXPECT_EQ(t.DeckBlocks(), (Rows{"20 00 20", "20 00 20", "20 00 20"}));
    EXPECT_EQ(t.deck->transport(), qvx::TapeDeckSim::Transport::Stopped);
    EXPECT_EQ(t.LogLines("VTR3 Stop (end of event).   Event Details:").size(), 1u);
    EXPECT_TRUE(t.automation->ProblemWindows().empty());

    // Thursday: nothing.
    t.clock.SetLocal({2026, 1, 8, 7, 59, 59, 900, 4});
    t.Step(1100);
    EXPECT_EQ(t.DeckBlocks(), Rows{});
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 0);

    // The next Wednesday it records again.
    t.clock.SetLocal({2026, 1, 14, 7, 59, 59, 900, 3});
    t.StepTo(Seconds(8, 0, 6));
    EXPECT_EQ(t.DeckBlocks(), (Rows{"20 02 22", "20 02 22", "20 02 22"}));
    EXPECT_EQ(t.deck->transport(), qvx::TapeDeckSim::Transport::Recording);
    EXPECT_TRUE(t.automation->ProblemWindows().empty());
    EXPECT_EQ(t.LogLines("VTR3 Record (start of event).   Event Details:").size(), 2u);
}

TEST(TapeDeckWithDeviceServer, ADeckThatRefusesToRecordRaisesTheProblemWindowAndTheAlarmBox) {
    struct Case { const char* why; bool inhibit, local; };
    const Case cases[] = {
        {"the tape's record protection is on", true, false},
        {"the deck is switched to local", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DeckStation t;
        t.more_ini = "[Arduino_Alarm]\r\nChannel=1\r\n";
        t.StartWithDeviceServer();
        t.deck->SetRecordInhibit(c.inhibit);
        t.deck->SetLocal(c.local);
        t.Add(WeeklyRoll(t));
        t.clock.SetLocal({2026, 1, 7, 7, 59, 59, 900, 3});
        t.Step(50);
        (void)t.DeckBlocks();
        t.StepTo(Seconds(8, 0, 5) - 0.05);
        EXPECT_TRUE(t.automation->ProblemWindows().empty());
        t.StepTo(Seconds(8, 0, 6));
        // The commands reached the deck, which did not record.
        EXPECT_EQ(t.DeckBlocks(), (Rows{"20 02 22", "20 02 22", "20 02 22"}));
        EXPECT_NE(t.deck->transport(), qvx::TapeDeckSim::Transport::Recording);
        ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
        qvx::frmPROBLEM& w = *t.automation->ProblemWindows()[0];
        EXPECT_EQ(w.ProblemText(),
                  "VTR did not start .  Check tape and local / remote switch.  Details Below:\r(Deck 3) Weekly tape");
        EXPECT_EQ(t.LogLines("Warning presented"), Rows{"VTR3 did not go into record.  Warning presented to user."});
        EXPECT_EQ(t.st->run.AlarmBoxRequests[1], 2);
        const int beeps = t.services.Beeps();
        t.Step(1000);
        EXPECT_EQ(t.services.Beeps(), beeps + 2);
        w.cmdOK.Click();
        EXPECT_EQ(t.st->run.AlarmBoxRequests[1], 1);
        t.Step(10);
        EXPECT_TRUE(t.automation->ProblemWindows().empty());
    }
}

}  // namespace
}  // namespace deck_test
