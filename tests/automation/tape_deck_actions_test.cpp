// The tape-deck actions of the automation against a scripted device server on loopback: the
// blocks each command sends and their tags, the six ticks, the log lines, the record and play
// checks, and the One Time deletion.
#include <algorithm>

#include "eventbase/event_view.h"
#include "tests/automation/deck_station.h"

namespace deck_test {
namespace {

using Rows = std::vector<std::string>;
namespace cmd = qvx::vtr_command;

TEST(VtrCommandBlock, EachCommandHasItsBlockTagAndLogText) {
    struct Row { int16_t code; const char* block; int tag; const char* start_log; };
    const Row rows[] = {
        {cmd::kRecord, "20 02 22", 1, " Record (start of event).   Event Details:"},
        {cmd::kPlay, "20 01 21", 1, " Play (start of event).   Event Details:"},
        {cmd::kStop, "20 00 20", 1, " Stop (start of event).   Event Details:"},
        {cmd::kPause, "21 13 00 34", 1, " Pause (start of event).   Event Details:"},
        {cmd::kRewind, "20 20 40", 1, " Rewind (start of event).   Event Details:"},
        {cmd::kFastForward, "20 10 30", 1, " Fast Forward (start of event).   Event Details:"},
        {cmd::kCue, "24 31 04 03 02 01 5F", 0, " Cue To TC (start of event).   Event Details:"},
        {cmd::kStandbyOn, "20 05 25", 1, " Standby On (start of event).   Event Details:"},
        {cmd::kStandbyOff, "20 04 24", 1, " Standby Off (start of event).   Event Details:"},
        {cmd::kEject, "20 0F 2F", 1, " Eject (start of event).   Event Details:"},
        {cmd::kNone, "", 1, ""},
        {0, "", 1, ""},
        {12, "", 1, ""},
        {-1, "", 1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(Hex(qvx::VtrCommandBlock(r.code, qvx::Timecode::FromTextFields(qvx::VideoStandard::Ntsc, "01:02:03;04"))), r.block);
        EXPECT_EQ(qvx::VtrCommandTag(r.code), r.tag);
        EXPECT_EQ(qvx::VtrCommandLogText(r.code, true), r.start_log);
    }
    EXPECT_EQ(qvx::VtrCommandLogText(cmd::kCue, false), " Cue To TC (end of event).   Event Details:");
    EXPECT_EQ(qvx::VtrCommandLogText(cmd::kRecord, false), " Record (end of event).   Event Details:");
}

TEST(TapeDeckAction, RecordSendsItsBlockThriceAsksForStatusTwiceAndChecksOnTheSixthTick) {
    DeckStation t;
    t.StartWithFakeServer();
    t.fake->recording = true;
    const int index = t.Add(t.VtrEvent(Seconds(8, 0, 0), 60, cmd::kRecord, cmd::kStop));
    t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    // The first tick: the block and the one log line.
    EXPECT_EQ(t.fake->Rows(), Rows{"VTR 3 tag 1: 20 02 22"});
    const std::string details = qvx::FormatVtrEventDetails(t.table(), index, 1);
    EXPECT_EQ(t.LogLines("VTR3"), Rows{"VTR3 Record (start of event).   Event Details:" + details});
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 1);
    t.AdvanceTo(Seconds(8, 0, 4) + 0.5);
    EXPECT_EQ(t.fake->Rows(), (Rows{"VTR 3 tag 1: 20 02 22", "VTR 3 tag 1: 20 02 22", "VTR 3 tag 1: 61 20 06 87",
                                    "VTR 3 tag 1: 61 20 06 87"}));
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 1);
    t.AdvanceTo(Seconds(8, 0, 5) + 0.5);
    EXPECT_EQ(t.fake->Rows(), Rows{});
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 0);
    EXPECT_TRUE(t.automation->ProblemWindows().empty());
    EXPECT_EQ(t.LogLines("VTR3").size(), 1u);
    // The end action stops the deck the same way; the event (Active) stays.
    t.AdvanceTo(Seconds(8, 1, 6));
    EXPECT_EQ(t.fake->Rows(), (Rows{"VTR 3 tag 1: 20 00 20", "VTR 3 tag 1: 20 00 20", "VTR 3 tag 1: 20 00 20",
                                    "VTR 3 tag 1: 61 20 06 87", "VTR 3 tag 1: 61 20 06 87"}));
    EXPECT_EQ(t.LogLines("VTR3 Stop (end of event).   Event Details:").size(), 1u);
    EXPECT_FALSE(t.table().Event(index)->IsFree());
}

TEST(TapeDeckAction, ADeckThatDoesNotRecordOrPlayRaisesTheProblemWindow) {
    struct Case { int16_t command; bool recording, playing; const char* log; };
    const Case cases[] = {
        {cmd::kRecord, false, false, "VTR3 did not go into record.  Warning presented to user."},
        {cmd::kRecord, false, true, "VTR3 did not go into record.  Warning presented to user."},
        {cmd::kPlay, false, false, "VTR3 did not go into play.  Warning presented to user."},
        {cmd::kPlay, true, false, "VTR3 did not go into play.  Warning presented to user."},
        {cmd::kPlay, false, true, nullptr},
        {cmd::kRecord, true, false, nullptr},
        // No check for the other commands, whatever the deck does.
        {cmd::kStop, false, true, nullptr},
        {cmd::kPause, false, false, nullptr},
        {cmd::kEject, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + (c.recording ? " recording" : "") + (c.playing ? " playing" : ""));
        DeckStation t;
        t.more_ini = "[Arduino_Alarm]\r\nChannel=2\r\n";
        t.StartWithFakeServer();
        t.fake->recording = c.recording;
        t.fake->playing = c.playing;
        qvx::EventRecord e = t.VtrEvent(Seconds(8, 0, 0), 60, c.command, cmd::kNone);
        e.overall.Description = "Weekly magazine";
        t.Add(e);
        t.AdvanceTo(Seconds(8, 0, 4) + 0.9);
        EXPECT_TRUE(t.automation->ProblemWindows().empty());
        t.AdvanceTo(Seconds(8, 0, 5) + 0.5);
        if (!c.log) {
            EXPECT_TRUE(t.automation->ProblemWindows().empty());
            EXPECT_TRUE(t.LogLines("Warning presented").empty());
            continue;
        }
        ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
        const qvx::frmPROBLEM& w = *t.automation->ProblemWindows()[0];
        EXPECT_EQ(w.ProblemText(),
                  "VTR did not start .  Check tape and local / remote switch.  Details Below:\r(Deck 3) Weekly magazine");
        EXPECT_EQ(w.lblHEAD.Caption(),
                  "VTR did not start .  Check tape and local / remote switch.  Details Below:\n(Deck 3) Weekly magazine");
        EXPECT_EQ(w.lblPROBLEM.Caption(), "Event Problem");
        EXPECT_EQ(t.LogLines("Warning presented"), Rows{c.log});
        EXPECT_EQ(t.st->run.AlarmBoxRequests[2], 2);
        EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 0);
    }
}

TEST(TapeDeckAction, AStatusFromBeforeTheActionNeverPassesForARecordingDeck) {
    DeckStation t;
    t.StartWithFakeServer();
    // The deck was recording when last heard (an earlier recording), then its device server
    // went silent.
    t.fake->recording = true;
    t.device_link->SendDeviceServerCommand(qvx::kDeviceKindVtr, 3, qvx::kStatusSenseRequest, 0);
    t.Advance(20);
    ASSERT_TRUE(t.device_link->link().Status(3).Record);
    t.fake->silent = true;
    t.Add(t.VtrEvent(Seconds(8, 0, 0), 60, cmd::kRecord, cmd::kStop));
    t.AdvanceTo(Seconds(8, 0, 6));
    // The stored status still says recording; the deck did not record for this action.
    EXPECT_TRUE(t.device_link->link().Status(3).Record);
    ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
    EXPECT_EQ(t.LogLines("Warning presented"), Rows{"VTR3 did not go into record.  Warning presented to user."});
}

TEST(TapeDeckAction, AStatusThatArrivesAfterTheStatusRequestIsBelieved) {
    DeckStation t;
    t.StartWithFakeServer();
    t.Add(t.VtrEvent(Seconds(8, 0, 0), 60, cmd::kRecord, cmd::kStop));
    // The deck answers nothing until the status requests; its answer to them says recording.
    t.fake->silent = true;
    t.AdvanceTo(Seconds(8, 0, 2) + 0.5);
    t.fake->silent = false;
    t.fake->recording = true;
    t.AdvanceTo(Seconds(8, 0, 6));
    EXPECT_TRUE(t.automation->ProblemWindows().empty());
}

TEST(TapeDeckAction, CueSendsTheCueTimeCodeWithTagZeroAndNoneSendsOnlyStatusRequests) {
    DeckStation t;
    t.StartWithFakeServer();
    qvx::EventRecord e = t.VtrEvent(Seconds(8, 0, 0), 60, cmd::kCue, cmd::kNone);
    e.vtr[0].StartCueTC = "01:02:03;04";
    const int index = t.Add(e);
    t.AdvanceTo(Seconds(8, 0, 6));
    EXPECT_EQ(t.fake->Rows(), (Rows{"VTR 3 tag 0: 24 31 04 03 02 01 5F", "VTR 3 tag 0: 24 31 04 03 02 01 5F",
                                    "VTR 3 tag 0: 24 31 04 03 02 01 5F", "VTR 3 tag 1: 61 20 06 87",
                                    "VTR 3 tag 1: 61 20 06 87"}));
    EXPECT_EQ(t.LogLines("VTR3"),
              Rows{"VTR3 Cue To TC (start of event).   Event Details:" + qvx::FormatVtrEventDetails(t.table(), index, 1)});
    t.AdvanceTo(Seconds(8, 1, 6));
    EXPECT_EQ(t.fake->Rows(), (Rows{"VTR 3 tag 1: 61 20 06 87", "VTR 3 tag 1: 61 20 06 87"}));
    EXPECT_EQ(t.LogLines("VTR3").size(), 1u);
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 0);
}

TEST(TapeDeckAction, AOneTimeEventIsDeletedByTheEndActionOfItsLastDeviceOnly) {
    struct Case { int16_t active; int slot; int16_t last_device; bool deleted; const char* why; };
    const Case cases[] = {
        {qvx::kActiveOneTime, 1, 3, true, "slot 1 is the last device"},
        {qvx::kActiveOneTime, 2, 4, true, "slot 2 is the last device"},
        {qvx::kActiveOneTime, 1, 4, false, "slot 2 is the last device, not slot 1"},
        {qvx::kActiveOneTime, 2, 5, false, "a router slot is the last device"},
        {qvx::kActiveActive, 1, 3, false, "not One Time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DeckStation t;
        t.StartWithFakeServer();
        t.fake->recording = true;
        qvx::EventRecord e = t.VtrEvent(Seconds(8, 0, 0), 20, cmd::kRecord, cmd::kStop, c.active, c.slot);
        e.overall.LastDevice = c.last_device;
        const int index = t.Add(e);
        // The start action never deletes.
        t.AdvanceTo(Seconds(8, 0, 10));
        EXPECT_FALSE(t.table().Event(index)->IsFree());
        // The end action deletes after its check, on its sixth tick.
        t.AdvanceTo(Seconds(8, 0, 24) + 0.9);
        EXPECT_FALSE(t.table().Event(index)->IsFree());
        t.AdvanceTo(Seconds(8, 0, 26));
        EXPECT_EQ(t.table().Event(index)->IsFree(), c.deleted);
        EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 0);
    }
}

// An edit of a One Time event while the end action of its last deck runs (five seconds) leaves it
// the same event: the action deletes it at its end, and it does not run again the next day.
TEST(TapeDeckAction, AOneTimeEventEditedWhileItsLastEndRunsIsStillDeleted) {
    DeckStation t;
    t.StartWithFakeServer();
    t.fake->recording = true;
    qvx::EventRecord e = t.VtrEvent(Seconds(8, 0, 0), 20, cmd::kRecord, cmd::kStop, qvx::kActiveOneTime);
    e.overall.Description = "Morning tape";
    const int index = t.Add(e);
    t.AdvanceTo(Seconds(8, 0, 22));
    ASSERT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 1);
    qvx::EventRecord edited = *t.table().Event(index);
    edited.overall.Description = "Morning tape, second part";
    ASSERT_EQ(t.table().Store(edited, index), index);
    t.AdvanceTo(Seconds(8, 0, 27));
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 0);
    EXPECT_TRUE(t.table().Event(index)->IsFree());
    // Nothing of it runs on the next day.
    const platform::LocalDateTime now = t.clock.LocalNow();
    const platform::Date tomorrow = now.ToDate() + std::chrono::days(1);
    t.clock.SetLocal({static_cast<int>(tomorrow.Year()), static_cast<int>(tomorrow.Month()), static_cast<int>(tomorrow.Day()),
                      7, 59, 58, 0, (now.weekday + 1) % 7});
    (void)t.fake->Rows();
    t.Advance(30000);
    EXPECT_EQ(t.fake->Rows(), Rows{});
}

TEST(TapeDeckAction, AnActionKeepsToItsEventWhenTheEventsPlaceIsTakenByAnother) {
    DeckStation t;
    t.StartWithFakeServer();
    qvx::EventRecord first = t.VtrEvent(Seconds(8, 0, 0), 2, cmd::kRecord, cmd::kStop, qvx::kActiveOneTime);
    first.overall.Description = "First tape";
    const int index = t.Add(first);
    t.AdvanceTo(Seconds(8, 0, 2) + 0.5);
    // Both actions run; the operator deletes the event and stores another One Time event, whose
    // last device is the same slot and which takes the freed place.
    ASSERT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 2);
    t.store->DeleteEvent(index);
    qvx::EventRecord second = t.VtrEvent(Seconds(9, 0, 0), 60, cmd::kEject, cmd::kEject, qvx::kActiveOneTime);
    second.overall.Description = "Second tape";
    second.vtr[0].VTR = 4;
    ASSERT_EQ(t.Add(second), index);
    (void)t.fake->Rows();
    t.AdvanceTo(Seconds(8, 0, 8));
    // Both actions go on driving deck 3 with the first event's commands: the start action its
    // status requests, the end action its stop and status requests.
    Rows rows = t.fake->Rows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Rows{"VTR 3 tag 1: 20 00 20", "VTR 3 tag 1: 20 00 20", "VTR 3 tag 1: 61 20 06 87",
                          "VTR 3 tag 1: 61 20 06 87", "VTR 3 tag 1: 61 20 06 87", "VTR 3 tag 1: 61 20 06 87"}));
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 0);
    // The record check reports the first event, and the end action deletes no other event.
    ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
    const std::string& text = t.automation->ProblemWindows()[0]->ProblemText();
    EXPECT_EQ(text.substr(text.find('\r')), "\r(Deck 3) First tape");
    EXPECT_FALSE(t.table().Event(index)->IsFree());
    EXPECT_EQ(t.table().Event(index)->overall.Description, "Second tape");
}

TEST(TapeDeckAction, ActionsOfTwoSlotsRunSideBySideEachOnItsOwnElement) {
    DeckStation t;
    t.StartWithFakeServer();
    t.fake->recording = true;
    qvx::EventRecord e = t.VtrEvent(Seconds(8, 0, 0), 60, cmd::kRecord, cmd::kStop);
    qvx::EventRecord other = t.VtrEvent(Seconds(8, 0, 0), 60, cmd::kStandbyOn, cmd::kNone, qvx::kActiveActive, 2);
    e.vtr[1] = other.vtr[1];
    t.Add(e);
    t.AdvanceTo(Seconds(8, 0, 0) + 0.5);
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 2);
    EXPECT_EQ(t.fake->Rows(), (Rows{"VTR 3 tag 1: 20 02 22", "VTR 3 tag 1: 20 05 25"}));
    t.AdvanceTo(Seconds(8, 0, 6));
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 0);
    EXPECT_EQ(t.LogLines("VTR3").size(), 2u);
}

}  // namespace
}  // namespace deck_test

namespace deck_test {
namespace {

// A command the deck's device server refused, or never answered through any of its three sends,
// was not carried out: the action is reported as a Record or Play that did not start is (the
// problem window, the event's "Failed" mark), with an "EVENT ERROR (Not Taken)." line naming the
// command. A command taken is not reported, whatever the deck does then.
TEST(TapeDeckAction, ACommandItsDeviceServerRefusedOrNeverTookIsReportedAsNotTaken) {
    struct Case {
        const char* name;
        int16_t command;
        bool start;
        std::string refusal;   // "" for the acknowledgement
        bool silent;
        const char* line;      // nullptr: nothing reported
    };
    const Case cases[] = {
        {"stop refused, no open port", cmd::kStop, true, qvx::BuildRefusal(qvx::RefusalReason::NoPort), false,
         "EVENT ERROR (Not Taken).   VTR3 Stop (start of event).   Event Details:"},
        {"cue refused, the deck not responding", cmd::kCue, true, qvx::BuildRefusal(qvx::RefusalReason::NotResponding),
         false, "EVENT ERROR (Not Taken).   VTR3 Cue To TC (start of event).   Event Details:"},
        {"eject never answered", cmd::kEject, true, "", true,
         "EVENT ERROR (Not Taken).   VTR3 Eject (start of event).   Event Details:"},
        {"stop at the end refused", cmd::kStop, false, qvx::BuildRefusal(qvx::RefusalReason::NoPort), false,
         "EVENT ERROR (Not Taken).   VTR3 Stop (end of event).   Event Details:"},
        {"stop taken", cmd::kStop, true, "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeckStation t;
        t.StartWithFakeServer();
        t.fake->refusal = c.refusal;
        t.fake->silent = c.silent;
        qvx::EventRecord e = c.start ? t.VtrEvent(Seconds(8, 0, 0), 10, c.command, cmd::kNone)
                                     : t.VtrEvent(Seconds(8, 0, 0), 10, cmd::kNone, c.command);
        e.overall.Description = "Weekly magazine";
        const int index = t.Add(e);
        const double at = c.start ? Seconds(8, 0, 0) : Seconds(8, 0, 10);
        t.AdvanceTo(at + 4.9);
        EXPECT_TRUE(t.automation->ProblemWindows().empty());
        t.AdvanceTo(at + 5.5);
        EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 0);
        if (!c.line) {
            EXPECT_TRUE(t.automation->ProblemWindows().empty());
            EXPECT_TRUE(t.LogLines("EVENT ERROR").empty());
            EXPECT_FALSE(t.store->RunFailed(index));
            continue;
        }
        ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
        EXPECT_EQ(t.automation->ProblemWindows()[0]->ProblemText(),
                  "VTR did not start .  Check tape and local / remote switch.  Details Below:\r(Deck 3) Weekly magazine");
        const Rows lines = t.LogLines("EVENT ERROR");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
        EXPECT_TRUE(t.store->RunFailed(index));
        // The device link kept each refused or unanswered send as the lost command it is.
        EXPECT_FALSE(t.LogLines(c.silent ? "Device link: no answer from the device server for VTR 3"
                                         : "Device link: the device server refused the command for VTR 3")
                         .empty());
    }
}

// A run whose deck did not record is marked in the event list ("Failed: " before its
// description) as well as by the problem window, until a run of the event on a later day starts.
TEST(TapeDeckAction, AFailedRunIsMarkedInTheEventListUntilALaterDaysRunStarts) {
    DeckStation t;
    t.StartWithFakeServer();
    t.fake->recording = false;
    qvx::EventRecord e = t.VtrEvent(Seconds(8, 0, 0), 60, cmd::kRecord, cmd::kNone);
    e.overall.Description = "Weekly magazine";
    const int index = t.Add(e);
    qvx::EventRecord other = t.VtrEvent(Seconds(9, 0, 0), 60, cmd::kRecord, cmd::kNone);
    other.overall.Description = "Later show";
    const int other_index = t.Add(other);
    t.store->FillEventGrid();
    auto description_of = [&t](int event) {
        platform::Grid& g = t.store->EventWindow().gridEvent;
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, qvx::kEventGridIndexColumn) == std::to_string(event)) return g.TextMatrix(r, 4);
        return std::string("(not listed)");
    };
    EXPECT_EQ(description_of(index), "Weekly magazine");
    t.AdvanceTo(Seconds(8, 0, 5) + 0.5);
    ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
    EXPECT_EQ(description_of(index), "Failed: Weekly magazine");
    EXPECT_EQ(description_of(other_index), "Later show");
    EXPECT_TRUE(t.store->RunFailed(index));

    // The next day's run starts, and records: the mark goes.
    t.fake->recording = true;
    const platform::LocalDateTime now = t.clock.LocalNow();
    const platform::Date tomorrow = now.ToDate() + std::chrono::days(1);
    t.clock.SetLocal({static_cast<int>(tomorrow.Year()), static_cast<int>(tomorrow.Month()), static_cast<int>(tomorrow.Day()),
                      7, 59, 58, 0, (now.weekday + 1) % 7});
    t.Advance(1000);
    EXPECT_EQ(description_of(index), "Failed: Weekly magazine") << "until the run starts";
    t.AdvanceTo(Seconds(8, 0, 2));
    EXPECT_FALSE(t.store->RunFailed(index));
    EXPECT_EQ(description_of(index), "Weekly magazine");
}

}  // namespace
}  // namespace deck_test

namespace deck_test {
namespace {

// The failed mark belongs to the run, dated by the day the run started: a run that starts just
// before midnight and fails after it (its check comes five seconds on) is that evening's run, so
// the next evening's run clears the mark when it starts. The same for an end action after
// midnight that fails: it ends the run of the evening before.
TEST(TapeDeckAction, AFailedRunOverMidnightIsMarkedAsTheEveningsRunAndTheNextEveningClearsIt) {
    struct Row {
        const char* name;
        double start;
        double end;   // seconds since midnight; below the start: the end falls on the next day
        int16_t start_command, end_command;
    };
    const Row rows[] = {
        {"the start's check after midnight", Seconds(23, 59, 57), Seconds(23, 59, 59), cmd::kRecord, cmd::kNone},
        {"the end after midnight", Seconds(23, 59, 0), Seconds(0, 0, 30), cmd::kStop, cmd::kPlay},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DeckStation t;
        t.clock.SetLocal({2026, 1, 7, 23, 58, 50, 0, 3});
        t.StartWithFakeServer();
        qvx::EventRecord e = t.VtrEvent(r.start, 60, r.start_command, r.end_command);
        e.overall.Description = "Night tape";
        qvx::SubEventHead& h = e.vtr[0].head;
        h.EndSeconds = r.end;
        if (r.end < r.start) h.Days = {true, true, true, true, true, true, true};
        const int index = t.Add(e);
        t.store->FillEventGrid();
        auto description_of = [&t](int event) {
            platform::Grid& g = t.store->EventWindow().gridEvent;
            for (int row = 1; row < g.Rows(); ++row)
                if (g.TextMatrix(row, qvx::kEventGridIndexColumn) == std::to_string(event)) return g.TextMatrix(row, 4);
            return std::string("(not listed)");
        };
        // Wednesday evening's run fails after midnight.
        t.Advance(static_cast<int>((86400 - Seconds(23, 58, 50) + 45) * 1000));
        ASSERT_EQ(t.clock.LocalNow().day, 8);
        ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
        EXPECT_TRUE(t.store->RunFailed(index));
        EXPECT_EQ(description_of(index), "Failed: Night tape");

        // Thursday evening's run starts, and its deck records and plays: the mark goes.
        t.fake->recording = true;
        t.fake->playing = true;
        t.clock.SetLocal({2026, 1, 8, 23, 58, 50, 0, 4});
        t.Advance(1000);
        EXPECT_TRUE(t.store->RunFailed(index)) << "until the run starts";
        t.AdvanceTo(r.start + 1);
        EXPECT_FALSE(t.store->RunFailed(index));
        t.Advance(10);
        EXPECT_EQ(description_of(index), "Night tape");
    }
}


// Deck 4 ("Deck 4", device ID 2) beside deck 3 on the scripted device server.
void StartWithTwoDecks(DeckStation& t) {
    t.fake = std::make_unique<FakeDeviceServer>(t.loop);
    const std::string port = std::to_string(t.fake->socket.LocalPort());
    t.more_ini = "[VTR 4]\r\nVTR_Label=Deck 4\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Port=" + port +
                 "\r\nVTR_Number=2\r\n";
    t.StartStation(t.fake->socket.LocalPort());
}

// The event editor's Update Event over the deck slot: another deck, another start command.
void StoreEdit(DeckStation& t, int index, int16_t deck, int16_t start_command) {
    qvx::EventRecord edited = *t.table().Event(index);
    edited.vtr[0].VTR = deck;
    edited.vtr[0].StartCommand = start_command;
    ASSERT_EQ(t.table().Store(edited, index), index);
    t.store->EditorStoredEvent(index);
}

// An edit stored while the start action runs: the action sends its command, asks for the status
// and checks on the deck and with the command it began with; the edit reaches the next run.
TEST(TapeDeckAction, AnEditStoredWhileTheActionRunsLeavesItOnItsDeckAndCommand) {
    struct Case { const char* what; int16_t deck; int16_t command; };
    const Case cases[] = {
        {"another deck", 4, cmd::kRecord},
        {"another command", 3, cmd::kStop},
        {"both", 4, cmd::kEject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeckStation t;
        StartWithTwoDecks(t);
        t.fake->recording = true;
        const int index = t.Add(t.VtrEvent(Seconds(8, 0, 0), 60, cmd::kRecord, cmd::kStop));
        t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
        ASSERT_EQ(t.fake->Rows(), Rows{"VTR 3 tag 1: 20 02 22"});
        StoreEdit(t, index, c.deck, c.command);
        t.AdvanceTo(Seconds(8, 0, 5) + 0.5);
        EXPECT_EQ(t.fake->Rows(), (Rows{"VTR 3 tag 1: 20 02 22", "VTR 3 tag 1: 20 02 22", "VTR 3 tag 1: 61 20 06 87",
                                        "VTR 3 tag 1: 61 20 06 87"}));
        EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Vtr), 0);
        EXPECT_TRUE(t.automation->ProblemWindows().empty());
        EXPECT_TRUE(t.LogLines("EVENT ERROR").empty());
        EXPECT_EQ(t.LogLines("VTR4").size(), 0u);
    }
}

// The deck slot is moved to another deck while its recording runs: the end stops the deck the
// start set recording, not the deck the edit names (which may be recording another event); the
// edit reaches the next run, start and end.
TEST(TapeDeckAction, TheEndStopsTheDeckItsStartRolledWhateverIsStoredMeanwhile) {
    DeckStation t;
    StartWithTwoDecks(t);
    t.fake->recording = true;
    const int index = t.Add(t.VtrEvent(Seconds(8, 0, 0), 60, cmd::kRecord, cmd::kStop));
    t.AdvanceTo(Seconds(8, 0, 10));
    ASSERT_EQ(t.fake->Rows().size(), 5u);
    StoreEdit(t, index, 4, cmd::kRecord);
    t.AdvanceTo(Seconds(8, 1, 6));
    EXPECT_EQ(t.fake->Rows(), (Rows{"VTR 3 tag 1: 20 00 20", "VTR 3 tag 1: 20 00 20", "VTR 3 tag 1: 20 00 20",
                                    "VTR 3 tag 1: 61 20 06 87", "VTR 3 tag 1: 61 20 06 87"}));
    EXPECT_EQ(t.LogLines("VTR3 Stop (end of event).   Event Details:").size(), 1u);
    EXPECT_EQ(t.LogLines("VTR4").size(), 0u);
    // The next day the event runs on deck 4, start and end.
    const platform::LocalDateTime now = t.clock.LocalNow();
    const platform::Date tomorrow = now.ToDate() + std::chrono::days(1);
    t.clock.SetLocal({static_cast<int>(tomorrow.Year()), static_cast<int>(tomorrow.Month()), static_cast<int>(tomorrow.Day()),
                      7, 59, 58, 0, (now.weekday + 1) % 7});
    t.AdvanceTo(Seconds(8, 0, 10));
    EXPECT_EQ(t.fake->Rows(), (Rows{"VTR 4 tag 1: 20 02 22", "VTR 4 tag 1: 20 02 22", "VTR 4 tag 1: 20 02 22",
                                    "VTR 4 tag 1: 61 20 06 87", "VTR 4 tag 1: 61 20 06 87"}));
    t.AdvanceTo(Seconds(8, 1, 6));
    EXPECT_EQ(t.fake->Rows(), (Rows{"VTR 4 tag 1: 20 00 20", "VTR 4 tag 1: 20 00 20", "VTR 4 tag 1: 20 00 20",
                                    "VTR 4 tag 1: 61 20 06 87", "VTR 4 tag 1: 61 20 06 87"}));
}

// A station that takes the automation over after a slot's start and end have both passed (its
// copy shows neither run today) loads both actions in its first tick, the start first: the deck
// gets the Record before the Stop.
TEST(TapeDeckAction, ATakeoverAfterTheSlotEndedRunsItsStartThenItsEnd) {
    DeckStation t;
    t.StartWithFakeServer();
    t.st->run.MasterActive = false;
    t.Add(t.VtrEvent(Seconds(8, 0, 0), 60, cmd::kRecord, cmd::kStop));
    t.AdvanceTo(Seconds(8, 2, 0));
    EXPECT_EQ(t.fake->Rows(), Rows{});
    t.st->run.MasterActive = true;
    t.Advance(500);
    EXPECT_EQ(t.fake->Rows(), (Rows{"VTR 3 tag 1: 20 02 22", "VTR 3 tag 1: 20 00 20"}));
    EXPECT_EQ(t.LogLines("VTR3 Record (start of event).").size(), 1u);
    EXPECT_EQ(t.LogLines("VTR3 Stop (end of event).").size(), 1u);
}

}  // namespace
}  // namespace deck_test
