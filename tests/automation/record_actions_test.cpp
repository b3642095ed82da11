// Record events end to end on the manual clock against the simulator: the scheduler starts the
// action at its time, the action's blocks and the reply decoding's follow-up create the clip with
// its attributes on the main and protect channels, the log lines are written, the check passes,
// the end comes; failures raise a problem window.
#include <gtest/gtest.h>

#include <algorithm>

#include "id_editors/add_id_window.h"
#include "id_editors/id_editors.h"
#include "tests/automation/automation_station.h"
#include "text/utf8.h"

namespace automation_test {
namespace {

using Rows = std::vector<std::string>;

const std::string kStatus = Bytes({0x61, 0x20, 0x0B});

TEST(RecordAction, WeeklyRecordCreatesTheClipOnMainAndProtectAndEnds) {
    AutomationStation t;
    t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Record", "1"}};
    t.Start();
    qvx::EventRecord e = t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, "NEWS");
    // Only on Wednesdays: today (2026-01-07) is one.
    e.overall.Days = {false, false, false, true, false, false, false};
    e.server[0].head.Days = e.overall.Days;
    e.server[0].DayIDs[3] = "WEDNEWS";
    const int index = t.Add(e);

    t.AdvanceTo(Seconds(7, 59, 59));
    EXPECT_EQ(t.Received(1), Rows{});
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusWaiting);
    EXPECT_EQ(t.scheduler().ChannelNextEvent(1), "News @ 08:00:00;00 To 08:01:00;00");

    t.AdvanceTo(Seconds(8, 0, 0) + 0.2);
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusStarted);
    // The first tick asks for the day's ID under the action's tag (element 1: tag 11); the reply
    // decoding finds it free and cues the recording.
    const Rows first = t.Received(1);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], Row(1, Bytes({0xC8, 0x4A}) + Id8("WEDNEWS"), 11));
    EXPECT_EQ(first[1], Row(1, Bytes({0xA8, 0x02}) + Id8("WEDNEWS"), 11));
    const Rows protect = t.Received(2);
    ASSERT_GE(protect.size(), 2u);
    EXPECT_EQ(protect[0], Row(2, Bytes({0xC8, 0x4A}) + Id8("WEDNEWSP"), 11));

    t.AdvanceTo(Seconds(8, 0, 11));
    EXPECT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Recording);
    EXPECT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Recording);
    ASSERT_EQ(t.sim.options().Catalogue(1).clips.count(Id8("WEDNEWS")), 1u);
    ASSERT_EQ(t.sim.options().Catalogue(1).clips.count(Id8("WEDNEWSP")), 1u);
    const qvx::SimClip& clip = t.sim.options().Catalogue(1).clips.at(Id8("WEDNEWS"));
    EXPECT_EQ(clip.description.substr(0, 12), "Evening news");
    EXPECT_EQ(clip.agency.substr(0, 8), "NEWSROOM");
    EXPECT_EQ(t.automation->ProblemWindows().size(), 0u);
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);

    const auto starts = t.LogLines("(start of record event)");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].rfind("SV1 (start of record event).   Event Details:", 0), 0u) << starts[0];
    EXPECT_EQ(starts[1].rfind("SV2 (Protect) (start of record event).   Event Details:", 0), 0u) << starts[1];
    EXPECT_EQ(t.LogLines("Automation Event (Start Recording).  SV: 1").size(), 1u);
    EXPECT_EQ(t.LogLines("Automation Event (Protect) (Start Recording).  SV: 2").size(), 1u);

    // The trace of the action: its start, how late it was, the datagrams.
    const std::string trace = t.TraceFile(1);
    EXPECT_NE(trace.find("START OF NEW EVENT FOR SV1 (SV-1)."), std::string::npos);
    EXPECT_NE(trace.find("_EVENT_START_= SV1 due 08:00:00.000 late "), std::string::npos);

    t.AdvanceTo(Seconds(8, 1, 0) + 0.1);
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusEnded);
    EXPECT_EQ(t.scheduler().ChannelNextEvent(1), "");
}

// A start that went out later than a second after its time (the station stood still, or the
// computer's clock was stepped over the time) says so in the activity log, after its start line
// and with the same event details; one within the second writes nothing more.
TEST(RecordAction, AStartLaterThanASecondSaysSoInTheActivityLog) {
    struct Case {
        const char* what;
        int step_ms;   // the computer's clock stepped on 1 s before the start, by this much
        std::vector<std::string> late_lines;   // up to the event details
    };
    const Case cases[] = {
        {"on time", 0, {}},
        {"half a second late", 1500, {}},
        {"31 s late", 32000, {"SV1 STARTED LATE (due 08:00:00.000, 31.0 s late)."}},
    };
    const auto details = [](const std::string& line) { return line.substr(std::min(line.size(), line.find("Event Details:"))); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutomationStation t;
        t.Start();
        t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, qvx::job_command::kRecord, "NEWS"));
        t.AdvanceTo(Seconds(7, 59, 58));
        if (c.step_ms != 0) t.clock.StepLocalAt(t.loop.NowMs() + 1000, c.step_ms);
        t.Advance(2500);
        const std::vector<std::string> started = t.LogLines("(start of record event)");
        ASSERT_EQ(started.size(), 1u);
        std::vector<std::string> late;
        for (const std::string& line : t.LogLines("STARTED LATE")) {
            late.push_back(line.substr(0, line.find("   Event Details:")));
            EXPECT_EQ(details(line), details(started[0]));
        }
        EXPECT_EQ(late, c.late_lines);
        const auto log = t.Log();
        if (!late.empty()) EXPECT_LT(log.find("(start of record event)"), log.find("STARTED LATE"));
    }
}

TEST(RecordAction, LoopRecordRunsAsARecordAndMarksTheClipsForLoopRecording) {
    AutomationStation t;
    t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Record", "1"}};
    t.Start();
    const int index = t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, 3, "LOOP"));
    t.AdvanceTo(Seconds(8, 0, 0) + 0.2);
    // The first tick: the same ID queries as a Record, under the action's tag.
    const std::string loop_mark = Bytes({0x00, 0x02, 0x00, 0x02});
    for (const auto& [ch, id] : {std::pair{1, Id8("LOOP")}, std::pair{2, Id8("LOOPP")}}) {
        SCOPED_TRACE(ch);
        const Rows rows = t.Received(ch);
        ASSERT_GE(rows.size(), 4u) << ::testing::PrintToString(rows);
        EXPECT_EQ(rows[0], Row(ch, Bytes({0xC8, 0x4A}) + id, 11));
        EXPECT_EQ(rows[1], Row(ch, Bytes({0xA8, 0x02}) + id, 11));
        // Once the channel is ready (the decoding's later steps under the job's second tag), the
        // loop mark goes before the record.
        const int later = qvx::JobSecondRequestTag(1);
        const auto mark = std::find(rows.begin(), rows.end(), Row(ch, Bytes({0xCC, 0x84}) + id + loop_mark, later));
        const auto record = std::find(rows.begin(), rows.end(), Row(ch, Bytes({0x20, 0x02}), later));
        ASSERT_NE(mark, rows.end()) << ::testing::PrintToString(rows);
        ASSERT_NE(record, rows.end()) << ::testing::PrintToString(rows);
        EXPECT_LT(mark, record);
    }
    // The log lines of a Record, with the decoding's loop lines.
    const auto starts = t.LogLines("(start of record event)");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].rfind("SV1 (start of record event).   Event Details:", 0), 0u) << starts[0];
    EXPECT_EQ(starts[1].rfind("SV2 (Protect) (start of record event).   Event Details:", 0), 0u) << starts[1];
    EXPECT_EQ(t.LogLines("Automation Event (Start Loop Recording).  SV: 1").size(), 1u);
    EXPECT_EQ(t.LogLines("Automation Event (Protect) (Start Loop Recording).  SV: 2").size(), 1u);
    EXPECT_TRUE(t.LogLines("Automation Event (Start Recording).").empty());
    // The check 10.5 s later passes on both channels and the action ends; the end comes.
    t.AdvanceTo(Seconds(8, 0, 11));
    EXPECT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Recording);
    EXPECT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Recording);
    EXPECT_EQ(t.automation->ProblemWindows().size(), 0u);
    EXPECT_TRUE(t.LogLines("EVENT ERROR").empty());
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
    t.AdvanceTo(Seconds(8, 1, 0) + 0.1);
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusEnded);
}

TEST(RecordAction, EventOfOtherDaysDoesNotRunToday) {
    AutomationStation t;
    t.Start();
    qvx::EventRecord e = t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, "NEWS");
    e.overall.Days = {false, true, true, false, true, true, false};   // not on Wednesdays
    e.server[0].head.Days = e.overall.Days;
    const int index = t.Add(e);
    t.AdvanceTo(Seconds(8, 2, 0));
    EXPECT_EQ(t.Received(1), Rows{});
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusWaiting);
    EXPECT_EQ(t.table().Event(index)->server[0].head.LastStartDate, qvx::NeverDate());
}

TEST(RecordAction, ChannelThatDoesNotRecordRaisesAProblemWindow) {
    AutomationStation t;
    t.Start();
    const int index = t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 3, 2, "PROMO"));
    (void)index;
    t.Sim(3).GoSilent();
    t.AdvanceTo(Seconds(8, 0, 11));
    ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
    qvx::frmPROBLEM& w = *t.automation->ProblemWindows()[0];
    EXPECT_EQ(w.lblPROBLEM.Caption(), "Event Problem");
    EXPECT_EQ(w.ProblemText(),
              "Server did not start.  Check if KRT is active on this server channel.  Details below:\r(SV-3) News");
    const auto errors = t.LogLines("EVENT ERROR (Not Recording).   Event Details:");
    EXPECT_EQ(errors.size(), 1u);
    w.cmdOK.Click();
    t.Advance(10);
    EXPECT_EQ(t.automation->ProblemWindows().size(), 0u);
}

TEST(RecordAction, ProtectPartnerThatIsKeyLockedOrPlayOnlyTakesNoPart) {
    struct Case { const char* key; const char* value; };
    for (const Case& c : {Case{"SV_Key_Lock", "1"}, Case{"SV_Function", "1"}}) {
        SCOPED_TRACE(c.key);
        AutomationStation t;
        t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Record", "1"}};
        t.channel_settings[2] = {{c.key, c.value}};
        t.Start();
        t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, "NEWS"));
        t.AdvanceTo(Seconds(8, 0, 11));
        EXPECT_EQ(t.Received(2), Rows{});
        EXPECT_EQ(t.LogLines("(Protect)").size(), 0u);
        EXPECT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Recording);
    }
}

TEST(RecordAction, ExactRecordClosesWithTheEndTimecode) {
    AutomationStation t;
    t.Start();
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 30 * 60, 1, 4, "EXACT"));
    t.AdvanceTo(Seconds(7, 59, 50) + 0.2);
    EXPECT_EQ(t.LogLines("SV1 (start of exact record event).").size(), 1u);
    t.ClearReceived();
    t.AdvanceTo(Seconds(8, 0, 5));
    const Rows rows = t.Received(1);
    // Tick 5 at 11.5 s: the second look at the clip (tag 111), tick 6 at 14.5 s: the end at
    // 08:30:00;00 as BCD frames, seconds, minutes, hours.
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row(1, Bytes({0xC8, 0x4A}) + Id8("EXACT"), 111)), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row(1, Bytes({0xC4, 0x87, 0x00, 0x00, 0x30, 0x08}), 0)), rows.end());
    EXPECT_FALSE(t.st->trace().IsOpen(1));
}

TEST(RecordAction, ExactRecordPassingMidnightEndsAtTheTimecodeOfTheNextDay) {
    struct Case { const char* what; double start; int seconds; std::string end; };
    const Case cases[] = {
        {"23:50 for 20 minutes", Seconds(23, 50, 0), 20 * 60, Bytes({0xC4, 0x87, 0x00, 0x00, 0x10, 0x00})},
        {"23:59:50 for 20 seconds", Seconds(23, 59, 50), 20, Bytes({0xC4, 0x87, 0x00, 0x10, 0x00, 0x00})},
        {"23:30 for 30 minutes: midnight", Seconds(23, 30, 0), 30 * 60, Bytes({0xC4, 0x87, 0x00, 0x00, 0x00, 0x00})},
        {"23:00 for 59 minutes", Seconds(23, 0, 0), 59 * 60, Bytes({0xC4, 0x87, 0x00, 0x00, 0x59, 0x23})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutomationStation t;
        t.clock.SetLocal({2026, 1, 7, 22, 59, 0, 0, 3});
        t.Start();
        t.Add(t.ServerEvent(c.start, c.seconds, 1, 4, "EXACT"));
        t.AdvanceTo(c.start - 10 + 0.2);
        ASSERT_EQ(t.LogLines("SV1 (start of exact record event).").size(), 1u);
        t.ClearReceived();
        t.Advance(15000);
        const Rows rows = t.Received(1);
        std::vector<std::string> ends;
        for (const std::string& r : rows)
            if (r.rfind("ch 1 tag 0: C4 87", 0) == 0) ends.push_back(r);
        EXPECT_EQ(ends, Rows{Row(1, c.end, 0)});
    }
}

TEST(RecordAction, ExactRecordOnAnExtendedDomainSendsNoSecondLookAndNoEnd) {
    AutomationStation t;
    t.Start();
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 30 * 60, 5, 4, "EXACT LONG"));
    t.AdvanceTo(Seconds(7, 59, 50) + 0.2);
    EXPECT_EQ(t.LogLines("SV5 (start of exact record event).").size(), 1u);
    EXPECT_TRUE(t.st->trace().IsOpen(5));
    t.AdvanceTo(Seconds(7, 59, 59));
    t.ClearReceived();
    t.AdvanceTo(Seconds(8, 0, 5));
    // The server started the recording at its time; the check passed; ticks 5 and 6 ran (the
    // action is over, its trace closed) and sent the channel neither the second look at the
    // clip nor the end time code.
    EXPECT_EQ(t.Sim(5).transport(), qvx::SimCodec::Transport::Recording);
    EXPECT_TRUE(t.LogLines("EVENT ERROR").empty());
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
    EXPECT_FALSE(t.st->trace().IsOpen(5));
    for (const std::string& r : t.Received(5)) {
        EXPECT_NE(r.rfind("ch 5 tag 111: C8 4A", 0), 0u) << r;
        EXPECT_EQ(r.find(": C4 87"), std::string::npos) << r;
    }
}

TEST(RecordAction, ExactRecordFailureClosesBothTraces) {
    AutomationStation t;
    t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Record", "1"}};
    t.Start();
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, 4, "EXACT"));
    t.Sim(2).GoSilent();
    t.AdvanceTo(Seconds(7, 59, 51));
    EXPECT_TRUE(t.st->trace().IsOpen(1));
    EXPECT_TRUE(t.st->trace().IsOpen(2));
    t.AdvanceTo(Seconds(8, 0, 5));
    EXPECT_EQ(t.LogLines("EVENT ERROR (Protect) (Not Recording).").size(), 1u);
    EXPECT_FALSE(t.st->trace().IsOpen(1));
    EXPECT_FALSE(t.st->trace().IsOpen(2));
}

// An exact record whose check fails on one side still closes the side that records: its head
// recorded before the start is trimmed (the second look, tag 111) and its end set (C4 87), where
// the failed side gets neither. The alerts stay as they were: the partner is tested only when the
// channel passed.
TEST(RecordAction, ExactRecordClosesTheSideThatRecordsWhenTheOtherFails) {
    struct Case {
        const char* what;
        int silent;                      // the channel that never records
        int closed;                      // the channel that records
        const char* alert;
        const char* no_alert;
    };
    const Case cases[] = {
        {"the partner fails", 2, 1, "EVENT ERROR (Protect) (Not Recording).", "EVENT ERROR (Not Recording)."},
        {"the channel fails", 1, 2, "EVENT ERROR (Not Recording).", "EVENT ERROR (Protect) (Not Recording)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutomationStation t;
        t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Record", "1"}};
        t.Start();
        t.Add(t.ServerEvent(Seconds(8, 0, 0), 30 * 60, 1, 4, "EXACT"));
        t.Sim(c.silent).GoSilent();
        t.AdvanceTo(Seconds(7, 59, 59));
        ASSERT_EQ(t.Sim(c.closed).transport(), qvx::SimCodec::Transport::Recording);
        t.ClearReceived();
        t.AdvanceTo(Seconds(8, 0, 5));
        EXPECT_EQ(t.LogLines(c.alert).size(), 1u);
        EXPECT_EQ(t.LogLines(c.no_alert).size(), 0u);
        EXPECT_EQ(t.automation->ProblemWindows().size(), 1u);
        const std::string id = c.closed == 1 ? Id8("EXACT") : Id8("EXACTP");
        const Rows closed = t.Received(c.closed);
        EXPECT_NE(std::find(closed.begin(), closed.end(), Row(c.closed, Bytes({0xC8, 0x4A}) + id, 111)), closed.end())
            << ::testing::PrintToString(closed);
        EXPECT_NE(std::find(closed.begin(), closed.end(), Row(c.closed, Bytes({0xC4, 0x87, 0x00, 0x00, 0x30, 0x08}), 0)),
                  closed.end())
            << ::testing::PrintToString(closed);
        for (const std::string& r : t.Received(c.silent, true)) {
            EXPECT_EQ(r.find(": C4 87"), std::string::npos) << r;
            EXPECT_EQ(r.find("tag 111: C8 4A"), std::string::npos) << r;
        }
        EXPECT_FALSE(t.st->trace().IsOpen(1));
        EXPECT_FALSE(t.st->trace().IsOpen(2));
        EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
    }
}

}  // namespace
}  // namespace automation_test

namespace automation_test {
namespace {

// The operator stores an edit that moves the event's server slot to another channel while the
// slot's action runs: the running action stays on the channel (and partner) it started on, from
// the replies' follow-up to its check and its closing blocks; the other pair gets nothing of it,
// neither a false alert nor, while it records an event of its own, an exact record's end.
TEST(RecordAction, AnEditStoredWhileTheActionRunsLeavesItOnItsChannels) {
    struct Case {
        const char* what;
        int command;
        bool other_pair_records;   // channel 3 (and its partner 4) record an event of their own
    };
    const Case cases[] = {
        {"record", 2, false},
        {"exact record", 4, false},
        {"exact record, the other pair recording", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutomationStation t;
        t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Record", "1"}};
        t.channel_settings[3] = {{"SV_Protect_Server", "4"}, {"SV_Protect_Record", "1"}};
        t.Start();
        if (c.other_pair_records) t.Add(t.ServerEvent(Seconds(7, 59, 20), 3600, 3, 2, "OTHER"));
        const int index = t.Add(t.ServerEvent(Seconds(8, 0, 0), 30 * 60, 1, c.command, "MOVED"));
        const double first_tick = t.table().Event(index)->server[0].head.StartSeconds;
        t.AdvanceTo(first_tick - 1);
        ASSERT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
        const auto other_recording = c.other_pair_records ? qvx::SimCodec::Transport::Recording : t.Sim(3).transport();
        ASSERT_EQ(t.Sim(3).transport(), other_recording);
        ASSERT_EQ(t.Sim(4).transport(), other_recording);
        t.ClearReceived();
        const size_t other_lines = t.LogLines("SV3").size() + t.LogLines("SV4").size();
        // On to the action's first blocks, and no further.
        auto asked = [&t] {
            for (const auto& r : t.Sim(1).ReceivedDatagrams())
                if (r.datagram.size() > 1 && static_cast<uint8_t>(r.datagram[1]) == qvx::JobRequestTag(1)) return true;
            return false;
        };
        for (int ms = 0; ms < 3000 && !asked(); ++ms) t.Advance(1);
        ASSERT_TRUE(asked());

        // The event editor's Update Event: the slot now names channel 3.
        qvx::EventRecord edited = *t.table().Event(index);
        edited.server[0].Server = 3;
        ASSERT_EQ(t.table().Store(edited, index), index);
        t.store->EditorStoredEvent(index);
        ASSERT_EQ(t.table().Event(index)->server[0].Server, 3);

        t.AdvanceTo(first_tick + 15);
        EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
        EXPECT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Recording);
        EXPECT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Recording);
        EXPECT_EQ(t.sim.options().Catalogue(1).clips.count(Id8("MOVED")), 1u);
        EXPECT_EQ(t.sim.options().Catalogue(1).clips.count(Id8("MOVEDP")), 1u);
        EXPECT_EQ(t.Sim(3).transport(), other_recording);
        EXPECT_EQ(t.Sim(4).transport(), other_recording);
        EXPECT_EQ(t.Received(3), Rows{});
        EXPECT_EQ(t.Received(4), Rows{});
        EXPECT_TRUE(t.LogLines("EVENT ERROR").empty()) << ::testing::PrintToString(t.LogLines("EVENT ERROR"));
        EXPECT_EQ(t.automation->ProblemWindows().size(), 0u);
        EXPECT_EQ(t.LogLines("SV3").size() + t.LogLines("SV4").size(), other_lines);
        if (c.command == 4) {
            // The closing blocks go to the pair that records the event.
            for (const auto& [ch, id] : {std::pair{1, Id8("MOVED")}, std::pair{2, Id8("MOVEDP")}}) {
                const Rows rows = t.Received(ch);
                EXPECT_NE(std::find(rows.begin(), rows.end(), Row(ch, Bytes({0xC8, 0x4A}) + id, 111)), rows.end())
                    << ::testing::PrintToString(rows);
                EXPECT_NE(std::find(rows.begin(), rows.end(), Row(ch, Bytes({0xC4, 0x87, 0x00, 0x00, 0x30, 0x08}), 0)),
                          rows.end())
                    << ::testing::PrintToString(rows);
            }
        }
    }
}

TEST(RecordAction, IdFormsFollowTheDomain) {
    AutomationStation t;
    t.Start();
    // Twelve characters on an 8-character domain: the first eight, after the blanks are trimmed.
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, " ABCDEFGHIJKL"));
    // Forty characters on a long-ID domain: the ID whole, its first 32 characters in the block.
    const std::string forty = "Morning Show Opening Titles Part One 001";
    ASSERT_EQ(forty.size(), 40u);
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 5, 2, forty));
    t.AdvanceTo(Seconds(8, 0, 0) + 0.2);
    const Rows one = t.Received(1);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one[0], Row(1, Bytes({0xC8, 0x4A}) + "ABCDEFGH", 11));
    const qvx::ServerJob* job1 = t.automation->jobs().Jobs().Job(1);
    const qvx::ServerJob* job2 = t.automation->jobs().Jobs().Job(2);
    ASSERT_TRUE(job1 && job2);
    const qvx::ServerJob& long_job = job1->Channel == 5 ? *job1 : *job2;
    // The server has no clip under the long ID, so the recording creates it; from then on the job
    // holds the ClipID8 the server gave the new clip (the simulator's first is S0000001).
    EXPECT_EQ(long_job.MainID, "S0000001");
    EXPECT_EQ(long_job.MainLongID, forty.substr(0, 32));
    Rows five;
    const int tag = qvx::JobRequestTag(long_job.Channel == job1->Channel ? 1 : 2);
    const std::string tagged = "ch 5 tag " + std::to_string(tag) + ":";
    for (const std::string& r : t.Received(5))
        if (r.rfind("ch 5 tag 0: C8 B1", 0) == 0 || r.rfind(tagged, 0) == 0) five.push_back(r);
    ASSERT_GE(five.size(), 2u) << ::testing::PrintToString(five);
    EXPECT_EQ(five[0], Row(5, Bytes({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2}), 0));
    // The extended ID block, its text (32 characters) as UTF-16 on this Unicode domain.
    EXPECT_EQ(five[1].rfind(tagged + " CF C4 40 4D 00 6F 00 72 00", 0), 0u) << five[1];
}

// A long ID goes out as its first 32 characters, never cut inside a letter: on the Unicode domain
// as UTF-16, on a single-byte one as Windows-1252, one byte a letter. The job keeps the same text.
TEST(RecordAction, LongIdsGoOutAsTheirFirstThirtyTwoWholeCharacters) {
    const auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::string zhe = "\xD0\x96", u = "\xC3\x9C";
    const std::string news = "\xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC\xE3\x82\xB9\xE9\x80\x9F\xE5\xA0\xB1";   // ニュース速報
    const std::string forty = "Morning Show Opening Titles Part One 001";
    struct Case { const char* what; bool unicode; std::string id; std::string want; std::string wire; };
    const Case cases[] = {
        {"ascii", true, forty, forty.substr(0, 32), qvx::Utf8ToUtf16LeBytes(forty.substr(0, 32))},
        {"cyrillic, twenty", true, times(zhe, 20), times(zhe, 20), qvx::Utf8ToUtf16LeBytes(times(zhe, 20))},
        {"cyrillic, forty", true, times(zhe, 40), times(zhe, 32), qvx::Utf8ToUtf16LeBytes(times(zhe, 32))},
        {"cjk, twelve", true, news + news, news + news, qvx::Utf8ToUtf16LeBytes(news + news)},
        {"umlauts, single-byte", false, "A" + times(u, 17), "A" + times(u, 17), "A" + std::string(17, '\xDC')},
        {"umlauts, single-byte, cut", false, "A" + times(u, 40), "A" + times(u, 31), "A" + std::string(31, '\xDC')},
    };
    for (const Case& r : cases) {
        SCOPED_TRACE(r.what);
        AutomationStation t;
        t.unicode_domain = r.unicode;
        t.Start();
        t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 5, 2, r.id));
        t.AdvanceTo(Seconds(8, 0, 0) + 0.2);
        const qvx::ServerJob* job = t.automation->jobs().Jobs().Job(1);
        ASSERT_TRUE(job);
        EXPECT_EQ(job->MainLongID, r.want);
        const std::string lookup = Row(5, Bytes({0xCF, 0xC4}) + static_cast<char>(r.wire.size()) + r.wire, qvx::JobRequestTag(1));
        const Rows five = t.Received(5);
        EXPECT_NE(std::find(five.begin(), five.end(), lookup), five.end()) << lookup << "\n" << ::testing::PrintToString(five);
    }
}


// An 8-byte ID goes out as the server's own bytes, one a letter in its code page (Windows-1252),
// as the clip list reports them back: an accented letter is one byte, and an ID of eight letters
// keeps all eight, never their UTF-8 form.
TEST(RecordAction, EightByteIdsGoOutInTheServersCodePage) {
    struct Case { const char* what; std::string id; std::string wire; };
    const Case cases[] = {
        {"accented", "CAF\xC3\x89", Id8("CAF\xC9")},
        {"eight letters, the last accented", "SPOTNEW\xC3\x89", "SPOTNEW\xC9"},
        {"ascii", "NEWS", Id8("NEWS")},
    };
    for (const Case& r : cases) {
        SCOPED_TRACE(r.what);
        AutomationStation t;
        t.Start();
        t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, r.id));
        t.AdvanceTo(Seconds(8, 0, 0) + 0.2);
        const Rows one = t.Received(1);
        ASSERT_FALSE(one.empty());
        EXPECT_EQ(one[0], Row(1, Bytes({0xC8, 0x4A}) + r.wire, 11));
    }
}

// A recording whose cue-up the server never confirms is given up with a box that names the
// event's ID as the operator typed it: the letters of its 8-byte form, not the server's code-page
// bytes and the NULs that pad them on the wire.
TEST(RecordAction, AGivenUpCueUpNamesTheIdAsTyped) {
    for (const std::string id : {"NEWS", "CAF\xC3\x89"}) {
        SCOPED_TRACE(id);
        AutomationStation t;
        t.fail_unscripted = false;
        t.Start();
        t.Sim(1).IgnoreRequests(kStatus, -1);
        t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, id));
        t.AdvanceTo(Seconds(8, 0, 12));
        std::vector<std::string> given_up;
        for (const std::string& text : t.BoxTexts())
            if (text.find("did not become ready") != std::string::npos) given_up.push_back(text);
        EXPECT_EQ(given_up, (std::vector<std::string>{"SV: 1 did not become ready (cue-up of ID " + id +
                                                      ") within 10 seconds.  The request has been abandoned."}));
    }
}

// A record event on the long-ID domain whose name the server already holds replaces that clip in
// the event's aspect, whichever aspect the channel's last creation (an Add ID) chose: the record
// settings the server answers to the job's input select are written back from the event's.
TEST(RecordAction, AReplacedLongIdClipRecordsInTheEventsAspect) {
    struct Case { const char* what; bool last_wide; int16_t aspect; };
    const Case cases[] = {
        {"a 4:3 event after a 16:9 creation on the channel", true, 1},
        {"a 16:9 event after a 4:3 creation on the channel", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutomationStation t;
        qvx::SimClip named;
        named.long_id = "Evening News";
        t.sim.options().Catalogue(2).AddClip(Id8("EN000001"), named);
        t.Start();
        t.Sim(5).AnswerRecordSettings(true);
        t.Sim(5).SetRecordsWide(c.last_wide);
        t.st->conversations().FollowUp().SetNewIdWide(5, c.last_wide);
        qvx::EventRecord e = t.ServerEvent(Seconds(8, 0, 0), 60, 5, 2, "Evening News");
        e.server[0].Aspect = c.aspect;
        t.Add(e);
        t.AdvanceTo(Seconds(8, 0, 5));
        EXPECT_EQ(t.LogLines("Automation Event (Replace existing ID).").size(), 1u);
        EXPECT_EQ(t.Sim(5).RecordsWide(), c.aspect == 2);
    }
}

// While a record event's job waits for the record settings it asked under the creations' tag,
// the channel's creation is the job's: an Add ID on the channel is refused, naming the event's ID,
// and leaves the aspect the answer will write back as the event's.
TEST(RecordAction, AnAddIdWaitsWhileARecordEventAsksForTheChannelsRecordSettings) {
    AutomationStation t;
    t.fail_unscripted = false;
    qvx::SimClip named;
    named.long_id = "Evening News";
    t.sim.options().Catalogue(2).AddClip(Id8("EN000001"), named);
    t.Start();
    t.LoginAsAdmin();
    qvx::IdEditors editors;
    editors.Attach(*t.st);
    t.Sim(5).AnswerRecordSettings(true);
    t.Sim(5).IgnoreRequests(Bytes({0xC5, 0xCF}), -1);   // the settings' answer is slow to come
    qvx::EventRecord e = t.ServerEvent(Seconds(8, 0, 0), 60, 5, 2, "Evening News");
    e.server[0].Aspect = 2;
    t.Add(e);
    t.AdvanceTo(Seconds(8, 0, 0) + 0.3);
    const Rows five = t.Received(5);
    ASSERT_NE(std::find(five.begin(), five.end(), Row(5, Bytes({0xC5, 0xCF, 0, 0, 3, 0xFF, 0xFF}), 3)), five.end())
        << ::testing::PrintToString(five);

    editors.ShowAddId(5);
    qvx::frmAddID& w = *editors.add_id();
    ASSERT_TRUE(w.Loaded());
    w.chk43.Click();
    w.txtID.UserTyped("Other clip");
    w.cmdOK.Click();
    t.Advance(20);
    const std::vector<std::string> boxes = t.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find("(Evening News) has not ended yet"), std::string::npos) << boxes[0];
    EXPECT_TRUE(t.st->conversations().FollowUp().Channel(5)->ChannelNewIDWide);
    EXPECT_EQ(t.Received(5), Rows{});
}

}  // namespace
}  // namespace automation_test
