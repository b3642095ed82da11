// The drill's own pieces: the schedule a seed draws, and the ledger that tells a start taken once
// from one lost, taken twice or taken when nothing was owed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "drill/drill_faults.h"
#include "drill/drill_kill.h"
#include "drill/drill_ledger.h"
#include "drill/drill_random.h"
#include "drill/drill_receipts.h"
#include "drill/drill_rig.h"
#include "drill/drill_schedule.h"
#include "eventbase/eventbase_file.h"
#include "automation/procamp_executor.h"
#include "devices/converter/converter_protocol.h"
#include "server_link/clip_attributes.h"
#include "server_link/clip_info_block.h"
#include "server_link/id_blocks.h"
#include "core/timecode.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "tools/video_server_sim.h"

using namespace qvx;

namespace {

DrillWindow Window(int hours = 24) {
    DrillWindow w;
    w.first_date = DateSerial(2026, 3, 4);
    w.hours = hours;
    w.start_seconds = 86400.0 - hours * 1800.0;
    return w;
}

// A clip fields block (CF 44) as a station writes it for a record on a domain without extended
// IDs: the ClipID8, the mask of the kill date, description, agency and type, and the 59 bytes of
// the fields (the kill date's server date word, low byte first, at 12).
std::string FieldsBlock(const std::string& id, int day, int month, int year, const std::string& description = "Drill 1",
                        const std::string& agency = "DRILL") {
    std::string f(59, '\0');
    const unsigned word = static_cast<unsigned>(day * 2048 + month * 128 + year - 1900);
    f[12] = static_cast<char>(word & 0xFF);
    f[13] = static_cast<char>(word >> 8);
    f.replace(14, description.size(), description);
    f.replace(39, agency.size(), agency);
    f.replace(54, 3, "DRL");
    std::string id8 = id;
    id8.resize(8, '\0');
    return std::string("\xCF\x44", 2) + id8 + static_cast<char>(8 + 16 + 32 + 64) + f;
}

DrillSchedule Schedule(uint64_t seed, const DrillWindow& w) {
    DrillRandom r(seed);
    return GenerateSchedule(r, w, 500);
}

TEST(DrillSchedule, ASeedDrawsTheSameDayEveryTimeAndAnotherSeedAnother) {
    const DrillWindow w = Window();
    const DrillSchedule a = Schedule(7, w), b = Schedule(7, w), c = Schedule(8, w);
    ASSERT_EQ(a.events.size(), b.events.size());
    for (size_t k = 0; k < a.events.size(); ++k) EXPECT_TRUE(a.events[k].record == b.events[k].record) << k;
    EXPECT_GT(a.events.size(), 450u);
    bool differ = a.events.size() != c.events.size();
    for (size_t k = 0; !differ && k < a.events.size(); ++k) differ = !(a.events[k].record == c.events[k].record);
    EXPECT_TRUE(differ);
}

TEST(DrillSchedule, EventsOfOneChannelKeepClearOfEachOtherAndOfProtectChannels) {
    const DrillSchedule s = Schedule(3, Window());
    std::map<int, std::vector<std::pair<double, double>>> by_channel;
    for (const PlannedEvent& p : s.events) {
        if (p.device != DrillDevice::Server) continue;
        const SubEventHead& h = p.record.server[0].head;
        EXPECT_LT(p.channel, kDrillFirstProtected + kDrillProtectOffset) << p.number;
        EXPECT_LT(h.EndSeconds, 86400.0) << p.number;
        by_channel[p.channel].push_back({h.StartSeconds, h.EndSeconds});
    }
    for (auto& [channel, spans] : by_channel) {
        std::sort(spans.begin(), spans.end());
        for (size_t k = 1; k < spans.size(); ++k) EXPECT_GT(spans[k].first, spans[k - 1].second) << "SV" << channel;
    }
}

TEST(DrillSchedule, DuesFollowDaysDatesAndActivity) {
    const DrillWindow w = Window();
    const DrillSchedule s = Schedule(5, w);
    std::map<int, int> dues_of;
    for (const DueStart& d : DueStarts(s, w)) {
        if (d.checked) ++dues_of[d.event];
        EXPECT_GE(d.RunSeconds(w), -86400.0);
    }
    int off_day = 0, not_active = 0, one_time = 0;
    for (const PlannedEvent& p : s.events) {
        const OverallPart& o = p.record.overall;
        const double start = p.due_seconds;
        const DateValue date = w.first_date + DateValue::Days{start >= w.start_seconds ? 0.0 : 1.0};
        const bool owed = !p.not_active && o.Days[static_cast<size_t>(WeekdayOf(date))];
        const double at = (date - w.first_date).count() * 86400.0 + start - w.start_seconds;
        if (at < w.warm_up_seconds || at > w.hours * 3600.0 - w.tail_seconds) continue;
        EXPECT_EQ(dues_of[p.number], owed ? 1 : 0) << "event " << p.number;
        off_day += !o.Days[static_cast<size_t>(WeekdayOf(date))];
        not_active += p.not_active;
        one_time += p.one_time;
    }
    // The day holds each kind the checks tell apart.
    EXPECT_GT(off_day, 0);
    EXPECT_GT(not_active, 0);
    EXPECT_GT(one_time, 50);
}

// Every kind the scheduler runs is met by every run, a short one's too, inside the checked part,
// each server command on a protected channel as on another; and times and durations carry frames.
TEST(DrillSchedule, EveryKindIsDueInTheCheckedPartOfEveryRunAndTimesCarryFrames) {
    for (const int hours : {2, 24}) {
        for (uint64_t seed = 1; seed <= 7; ++seed) {
            const DrillWindow w = Window(hours);
            const DrillSchedule s = Schedule(seed, w);
            std::map<int, const PlannedEvent*> by_number;
            for (const PlannedEvent& p : s.events) by_number[p.number] = &p;
            std::set<std::string> met;
            for (const DueStart& d : DueStarts(s, w))
                if (d.checked) met.insert(DrillKindName(*by_number.at(d.event)));
            for (const std::string& kind : DrillKindNames()) EXPECT_TRUE(met.contains(kind)) << kind << ", seed " << seed << ", " << hours << " h";
            int framed_starts = 0, framed_durations = 0;
            for (const PlannedEvent& p : s.events) {
                const OverallPart& o = p.record.overall;
                framed_starts += o.StartTime.substr(9) != "00";
                framed_durations += o.Duration.substr(9) != "00";
                // The text and the seconds the scheduler runs by say the same time, to the frame.
                const SubEventHead* h = p.record.Head(o.LastDevice);
                ASSERT_NE(h, nullptr) << p.number;
                const double lead = p.command == 4 || p.command == 6 ? 10.0 : 0.0;
                const double frames = std::stoi(o.StartTime.substr(9)) / 25.0;
                const double of_text = std::stoi(o.StartTime.substr(0, 2)) * 3600.0 + std::stoi(o.StartTime.substr(3, 2)) * 60.0 +
                                       std::stoi(o.StartTime.substr(6, 2)) + frames;
                EXPECT_NEAR(h->StartSeconds + lead, of_text, 1e-6) << p.number;
            }
            EXPECT_GT(framed_starts, static_cast<int>(s.events.size()) / 2);
            EXPECT_GT(framed_durations, static_cast<int>(s.events.size()) / 2);
        }
    }
    EXPECT_EQ(DrillKindNames().size(), 30u);
}

// Records carry time-code modes: in every run's checked part a record at a preset time code and
// one told a mode block, each on a channel of its own, on a protected channel and on the long-ID
// domain; the preset is a time of the day with frames at the run's rate.
TEST(DrillSchedule, RecordsOfEveryKindOfChannelMeetAPresetTimecodeAndAModeBlock) {
    for (const int fps : {kDrillPalFps, kDrillNtscFps})
        for (uint64_t seed = 1; seed <= 7; ++seed) {
            DrillWindow w = Window(2);
            w.fps = fps;
            const DrillSchedule s = Schedule(seed, w);
            std::set<std::string> met;
            int drawn_presets = 0;
            for (const PlannedEvent& p : s.events) {
                if (p.device != DrillDevice::Server || p.command < 2 || p.command > 4) continue;
                const ServerPart& part = p.record.server[0];
                const std::string where = p.channel >= kDrillFirstProtected ? "protected" : DrillLongIdChannel(p.channel) ? "long ID" : "own";
                if (part.TimecodeType == 1) {
                    ASSERT_EQ(part.PresetTimecode.size(), 11u) << p.number;
                    EXPECT_LT(std::stoi(part.PresetTimecode.substr(9)), fps) << part.PresetTimecode;
                    EXPECT_LE(std::stoi(part.PresetTimecode.substr(0, 2)), 22) << part.PresetTimecode;
                    drawn_presets += !p.placed;
                } else {
                    EXPECT_TRUE(part.PresetTimecode.empty()) << p.number;
                }
                if (p.placed && part.TimecodeType >= 1) met.insert(where + (part.TimecodeType == 1 ? " preset" : " mode"));
            }
            for (const char* kind : {"own preset", "own mode", "protected preset", "protected mode", "long ID preset", "long ID mode"})
                EXPECT_TRUE(met.contains(kind)) << kind << ", seed " << seed;
            EXPECT_GT(drawn_presets, 10) << "seed " << seed;
        }
}

TEST(DrillSchedule, AnEventNumberIsReadBackFromTheTextsThatNameIt) {
    EXPECT_EQ(DrillEventOfText("(SV-5) " + DrillEventDescription(42)), 42);
    EXPECT_EQ(DrillEventOfText("EVENT ERROR (Not Recording).   Event Details: Overall Description:Drill 317 Active:1"), 317);
    EXPECT_EQ(DrillEventOfText("Drill  no number"), 0);
}

TEST(DrillFaults, ASeedDrawsFaultsOfEveryKindInsideTheRunAwayFromItsEnds) {
    for (int hours : {2, 24}) {
        DrillRandom a(11), b(11);
        const std::vector<DrillFault> f = GenerateFaults(a, hours), g = GenerateFaults(b, hours);
        ASSERT_EQ(f.size(), g.size());
        int kinds[kDrillFaultKinds] = {};
        for (size_t k = 0; k < f.size(); ++k) {
            EXPECT_EQ(f[k].at_ms, g[k].at_ms);
            EXPECT_GE(f[k].at_ms, 5 * 60 * 1000) << hours;
            EXPECT_LE(f[k].at_ms + f[k].length_ms, hours * 3600 * 1000 - 5 * 60 * 1000) << hours;
            EXPECT_GE(f[k].server, 1);
            EXPECT_LE(f[k].server, kDrillServers);
            if (k > 0) EXPECT_LE(f[k - 1].at_ms, f[k].at_ms);
            if (f[k].kind == DrillFaultKind::LossBurst) {
                EXPECT_GE(f[k].share, 0.1);
                EXPECT_LE(f[k].share, 0.5);
            }
            ++kinds[static_cast<int>(f[k].kind)];
        }
        // Every kind but the small steps around starts, which are drawn from the schedule.
        for (int k = 0; k < kDrillFaultKinds; ++k)
            if (static_cast<DrillFaultKind>(k) != DrillFaultKind::ClockJitter) EXPECT_GT(kinds[k], 0) << hours << " kind " << k;
    }
}

// The journal, the checks' names and the ledger's findings give a run time alike: the hours as
// many as they come to, then minutes and seconds; what is left of a second is dropped.
TEST(DrillFaults, ARunTimeReadsAsHoursMinutesAndSeconds) {
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {
        {0, "0:00:00"},
        {999, "0:00:00"},
        {3723456, "1:02:03"},
        {26 * 3600000LL + 4 * 60000 + 9000, "26:04:09"},
        {100 * 3600000LL + 59 * 60000 + 59999, "100:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(RunTimeText(c.ms), c.text);
    }
}

TEST(DrillFaults, SmallClockStepsStraddleAStartWithinASecondAndAreUndone) {
    const std::vector<int64_t> dues = {600 * 1000, 4000 * 1000, 7000 * 1000, 7199 * 1000 + 500};
    DrillRandom r(5);
    const std::vector<DrillFault> f = GenerateClockJitters(r, 2, dues);
    ASSERT_EQ(f.size(), 4u);
    int64_t sum = 0;
    for (const DrillFault& j : f) {
        EXPECT_EQ(j.kind, DrillFaultKind::ClockJitter);
        EXPECT_EQ(j.length_ms, 0);
        EXPECT_GE(std::abs(j.step_ms), 10);
        EXPECT_LE(std::abs(j.step_ms), 90);
        // Within a second of one of the dues the run checks (not the one too near its end).
        bool near = false;
        for (int64_t d : dues) near = near || (std::abs(j.at_ms - d) < 1000 && d + 1000 <= 2 * 3600 * 1000 - 5 * 60 * 1000);
        EXPECT_TRUE(near) << j.at_ms;
        sum += j.step_ms;
    }
    EXPECT_EQ(sum, 0);
    for (size_t k = 1; k < f.size(); ++k) EXPECT_LE(f[k - 1].at_ms, f[k].at_ms);
}

// The ledger over a schedule of two events on SV3 (10:00:00 every day) and SV4 (11:00:00, one
// time), in a run from 09:00 to 13:00.
class LedgerCase : public ::testing::Test {
protected:
    void SetUp() override {
        w.first_date = DateSerial(2026, 3, 4);
        w.start_seconds = 9 * 3600.0;
        w.hours = 4;
        s.events.push_back(Event(1, 3, 10 * 3600.0, false));
        s.events.push_back(Event(2, 4, 11 * 3600.0, true));
    }
    PlannedEvent Event(int number, int channel, double start, bool one_time) {
        PlannedEvent p;
        p.number = number;
        p.channel = channel;
        OverallPart& o = p.record.overall;
        o.FromDate = w.first_date - DateValue::Days{one_time ? 0.0 : 10.0};
        o.ToDate = w.first_date + DateValue::Days{one_time ? 0.0 : 10.0};
        o.Days.fill(true);
        o.Active = one_time ? kActiveOneTime : kActiveActive;
        p.record.server[0].head.StartSeconds = start;
        p.due_seconds = start;
        return p;
    }
    // The server of channel `channel` received the first block of its start at `at` (time of day
    // on the run's first date), and the station measured it.
    void Take(StartLedger& l, int channel, double due, double at, int station = 1) {
        l.Started(Start(station, channel, due, at));
        l.Received({channel, channel == 3 ? 1 : 2, at - w.start_seconds});
    }
    // Event `number` runs server command `command` (job_command's numbers) for a minute; an exact
    // one starts its action ten seconds before its time.
    void Command(int number, int command) {
        PlannedEvent& p = s.events[static_cast<size_t>(number - 1)];
        p.command = command;
        const bool exact = command == 4 || command == 6;
        p.record.server[0].head.EndSeconds = p.due_seconds + (exact ? kDrillExactLeadSeconds : 0.0) + 60.0;
        // The IDs the generator gives: a record's of its weekday, a play's the same every day.
        char id[8];
        std::snprintf(id, sizeof id, "%c%03d", command <= 4 ? 'D' : 'P', number);
        for (size_t d = 0; d < 7; ++d) p.record.server[0].DayIDs[d] = id + (command <= 4 ? std::to_string(d) : "");
        // The texts and kill days a record writes to its clip, as the generator gives them.
        p.record.server[0].Description = DrillEventDescription(number);
        p.record.server[0].Agency = "DRILL";
        p.record.server[0].Type = "DRL";
        p.record.server[0].ExpireDays = 7;
    }
    ObservedStart Start(int station, int channel, double due, double at) {
        ObservedStart o;
        o.station = station;
        o.channel = channel;
        o.date = w.first_date;
        o.due_seconds = due;
        o.started_seconds = at;
        o.late_ms = (at - due) * 1000.0;
        return o;
    }
    DrillWindow w;
    DrillSchedule s;
};

TEST_F(LedgerCase, StartsTakenOnceOrReportedHold) {
    // SV4's server (server 1) was silent at 11:00: the start it never received is reported.
    DrillFault silent;
    silent.kind = DrillFaultKind::SilentServer;
    silent.server = 1;
    silent.at_ms = 7100 * 1000;
    silent.length_ms = 300 * 1000;
    StartLedger l(s, w);
    l.SetFaults({silent});
    Take(l, 3, 36000, 36000.002);
    l.Reported(1, "Event problem (SV-4) Drill 2", 7205);
    const DrillTally t = l.Tally();
    EXPECT_EQ(t.due, 2);
    EXPECT_EQ(t.server_due, 2);
    EXPECT_EQ(t.started, 1);
    EXPECT_EQ(t.received, 1);
    EXPECT_EQ(t.reported, 1);
    EXPECT_NEAR(t.late_worst_ms, 2, 0.01);
    EXPECT_TRUE(l.Holds());
    EXPECT_TRUE(l.Findings().empty());
}

// A server start counts by what the server received: a start the station measured (and even
// reported as failed) but never sent, with nothing drawn to explain it, is a finding; so is a
// start received twice, whatever made the second.
TEST_F(LedgerCase, AStartTheServerNeverReceivedIsLostThoughTheStationMeasuredAndReportedIt) {
    StartLedger l(s, w);
    Take(l, 3, 36000, 36000);
    l.Started(Start(1, 4, 39600, 39600));   // measured, not sent
    l.Reported(1, "EVENT ERROR (Not Recording).   Event Details: Overall Description:Drill 2", 7211);
    const DrillTally t = l.Tally();
    EXPECT_EQ(t.received, 1);
    EXPECT_EQ(t.unexplained_reports, 1);
    EXPECT_FALSE(l.Holds());
    ASSERT_EQ(l.Findings().size(), 1u);
    EXPECT_EQ(l.Findings()[0].rfind("event 2 on SV4 due 2026-03-04 11:00:00.000: not received, and no drawn fault explains its "
                                    "report (master: EVENT ERROR (Not Recording).",
                                    0),
              0u)
        << l.Findings()[0];
}

TEST_F(LedgerCase, LostDoubledAndUnexpectedStartsAreFindings) {
    struct Case {
        const char* name;
        std::vector<ServerReceipt> received;   // run seconds: 3600 is 10:00
        const char* finding;
        double killed = -1;   // the master killed then (run seconds)
    };
    const std::vector<Case> cases = {
        {"nothing of event 2", {{3, 1, 3600}}, "event 2 on SV4 due 2026-03-04 11:00:00.000: lost"},
        {"master and backup both",
         {{3, 1, 3600}, {3, 1, 3601}, {4, 2, 7200}},
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received 2 times (2026-03-04 10:00:00.000, 2026-03-04 10:00:01.000)"},
        {"a clip no event plays", {{3, 1, 3600}, {4, 2, 7200}, {3, 9, 4600}},
         "unexpected start on SV3 by the device at 2026-03-04 10:16:40.000 (due 2026-03-04 10:16:40.000): no event owes it"},
        {"a transport block where no transport is owed", {{3, 1, 3600}, {4, 2, 7200}, {3, 0, 4600}},
         "unexpected start on SV3 by the device at 2026-03-04 10:16:40.000"},
        // Made an hour early by a clock stepped on, and again at its time by a restarted master:
        // the server got it twice, and that fails the run whatever caused it.
        {"early and again after a restart", {{3, 1, 60}, {3, 1, 3600}, {4, 2, 7200}},
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received 2 times (2026-03-04 09:01:00.000, 2026-03-04 10:00:00.000)"},
        // Run by the master a second before it was killed, and again by the backup taking over:
        // its copy of the master's table had not yet brought the run's mark.
        {"by the master, killed, and by the backup taking over", {{3, 1, 3600}, {3, 1, 3608}, {4, 2, 7200}},
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received 2 times (2026-03-04 10:00:00.000, 2026-03-04 10:00:08.000): "
         "the master ran it 1.0 s before it was killed, and the backup, taking over, had no copy of that run yet",
         3601},
    };
    for (const Case& c : cases) {
        StartLedger l(s, w);
        l.Restarted(1, 1800);
        if (c.killed >= 0) l.Killed(c.killed);
        for (const ServerReceipt& r : c.received) l.Received(r);
        EXPECT_FALSE(l.Holds()) << c.name;
        const std::vector<std::string> f = l.Findings();
        ASSERT_EQ(f.size(), 1u) << c.name;
        EXPECT_EQ(f[0].substr(0, std::string(c.finding).size()), c.finding) << c.name;
    }
}

// A server start is judged by its server's receive time on the run's clock: more than a frame
// (40 ms) off its due, late or early, fails the run unless a drawn fault explains it, and the
// explained ones are named by their fault.
TEST_F(LedgerCase, AStartReceivedMoreThanAFrameOffItsTimeNeedsADrawnFault) {
    DrillFault burst;
    burst.kind = DrillFaultKind::LossBurst;
    burst.server = 1;
    burst.at_ms = 3500 * 1000;
    burst.length_ms = 200 * 1000;
    DrillFault other_server = burst;
    other_server.server = 2;
    DrillFault jitter;
    jitter.kind = DrillFaultKind::ClockJitter;
    jitter.at_ms = 3599 * 1000 + 500;
    jitter.step_ms = -60;
    struct Case {
        const char* name;
        double late_ms;
        std::vector<DrillFault> faults;
        double clock_offset_ms;   // of the automation's clock from just before the due
        int over, explained;
        const char* note;
    };
    const std::vector<Case> cases = {
        {"on time", 12, {}, 0, 0, 0, ""},
        {"within a frame", 39, {}, 0, 0, 0, ""},
        {"late, nothing drawn", 41, {}, 0, 1, 0, ""},
        {"early, nothing drawn", -45, {}, 0, 1, 0, ""},
        {"late in a loss burst on its server", 160, {burst}, 0, 0, 1, "datagram loss burst (server 1) at 0:58:20"},
        {"late in a loss burst on another server", 160, {other_server}, 0, 1, 0, ""},
        {"late behind a clock stepped back", 70, {jitter}, -60, 0, 1, "the automation's clock -60 ms off (clock stepped by tens"},
        // The stations' clocks follow the servers' to a frame: a clock off more than that with no
        // step drawn explains nothing, nor does a step explain more than it moved the clock.
        {"late behind a clock off with no step drawn", 500, {}, -500, 1, 0, ""},
        {"later than the stepped clock explains", 300, {jitter}, -60, 1, 0, ""},
        {"early before a clock stepped on", -55, {jitter}, 60, 0, 1, "the automation's clock +60 ms off"},
        {"late behind a clock a frame behind the servers' at most", 52, {}, -35, 0, 1,
         "the automation's clock -35 ms off (as set from the servers' time code, a frame at most)"},
        {"later than a frame behind that clock", 90, {}, -35, 1, 0, ""},
        {"early before a clock set ahead of the servers'", -45, {}, 35, 1, 0, ""},
    };
    for (const Case& c : cases) {
        StartLedger l(s, w);
        l.SetFaults(c.faults);
        l.ClockOffset(0, 0);
        if (c.clock_offset_ms != 0) l.ClockOffset(3599.5, c.clock_offset_ms);
        l.ClockOffset(3601, 0);
        l.Received({3, 1, 3600 + c.late_ms / 1000.0});
        l.Received({4, 2, 7200.01});
        const DrillTally t = l.Tally();
        EXPECT_EQ(t.late_over_frame, c.over) << c.name;
        EXPECT_EQ(t.late_explained, c.explained) << c.name;
        EXPECT_EQ(l.Holds(), c.over == 0) << c.name;
        // The notes name the clock's range as the servers set it, then each explanation.
        std::vector<std::string> notes = l.Notes();
        ASSERT_FALSE(notes.empty()) << c.name;
        EXPECT_EQ(notes[0].rfind("the automation's clock, as set from the servers' clock: ", 0), 0u) << notes[0];
        notes.erase(notes.begin());
        if (*c.note) {
            ASSERT_EQ(notes.size(), 1u) << c.name;
            EXPECT_NE(notes[0].find(c.note), std::string::npos) << c.name << ": " << notes[0];
        } else {
            EXPECT_TRUE(notes.empty()) << c.name;
        }
        if (c.over) {
            const std::vector<std::string> f = l.Findings();
            ASSERT_FALSE(f.empty()) << c.name;
            EXPECT_NE(f[0].find(c.late_ms > 0 ? "ms late" : "ms early"), std::string::npos) << c.name;
        }
    }
}

// The stations set their clocks from the servers' clock: the automation's clock may be a frame
// behind the run's (the servers' time code counts whole frames), never more, but where a drawn
// step of a clock moved it.
TEST_F(LedgerCase, TheAutomationsClockFollowsTheServersToAFrame) {
    DrillFault back;
    back.kind = DrillFaultKind::ClockBack;
    back.at_ms = 100 * 1000;
    back.step_ms = -60 * 1000;
    struct Case {
        const char* name;
        double offset_ms;
        std::vector<DrillFault> faults;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"a frame behind", -39, {}, true},
        {"on the run's clock", 0, {}, true},
        {"most of a second behind", -760, {}, false},
        {"ahead", 120, {}, false},
        {"a minute behind after a step back", -60000, {back}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLedger l(s, w);
        l.SetFaults(c.faults);
        l.ClockOffset(0, 0);
        l.ClockOffset(100.5, c.offset_ms);
        l.ClockOffset(130, 0);
        l.Received({3, 1, 3600.002});
        l.Received({4, 2, 7200.002});
        EXPECT_EQ(l.Holds(), c.holds);
        const std::vector<std::string> f = l.Findings();
        EXPECT_EQ(f.size(), c.holds ? 0u : 1u);
        if (!c.holds && !f.empty()) EXPECT_NE(f[0].find("more than a frame"), std::string::npos) << f[0];
    }
}

// A clock stepped on an hour runs at once every start it carried over, as a station taking the
// automation over at a later time runs what its table has not yet run: a start received in the
// step's millisecond, due in the hour the step skipped, is explained. One received later (a
// station loop deaf to steps of its clock catches up only when something else wakes it), one no
// step carried over, and one with no step drawn are not. Run early by the step and again at its
// time by a master started again meanwhile (it keeps its once-a-day stamps in memory only), it is
// a rerun, as on a device; with no restart between, a start taken twice.
TEST_F(LedgerCase, AClockSteppedOnRunsTheStartsItCarriesOverAtOnceAndNothingElse) {
    DrillFault forward;
    forward.kind = DrillFaultKind::ClockForward;
    forward.at_ms = 1800 * 1000;   // 09:30
    forward.step_ms = 3600 * 1000;
    struct Case {
        const char* name;
        std::vector<DrillFault> faults;
        std::vector<ServerReceipt> received;   // run seconds: 3600 is 10:00
        double restart;                        // the master started again (run seconds), -1 none
        int rerun;
        const char* finding;                   // "" when the run holds
        double set_right = 1830;               // the clock set right from the servers (run seconds)
        double step_at = 1800;                 // the step (run seconds)
    };
    DrillFault forward_late = forward;
    forward_late.at_ms = 3590 * 1000;   // 10:59:50
    const std::vector<Case> cases = {
        {"at the step", {forward}, {{3, 1, 1800.001}, {4, 2, 7200.002}}, -1, 0, ""},
        {"a frame and more after the step", {forward}, {{3, 1, 1800.3}, {4, 2, 7200.002}}, -1, 0,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received 1799700 ms early"},
        {"at the step, no step drawn", {}, {{3, 1, 1800.001}, {4, 2, 7200.002}}, -1, 0,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received 1799999 ms early"},
        {"a due the step did not carry over", {forward}, {{3, 1, 3600.002}, {4, 2, 1800.001}}, -1, 0,
         "event 2 on SV4 due 2026-03-04 11:00:00.000: received 5399999 ms early"},
        {"early by the step, again after a restart", {forward}, {{3, 1, 1800.001}, {3, 1, 3600.002}, {4, 2, 7200.002}}, 2400, 1,
         ""},
        {"early by the step, again with no restart", {forward}, {{3, 1, 1800.001}, {3, 1, 3600.002}, {4, 2, 7200.002}}, -1, 0,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received 2 times"},
        // Due after the step's landing: run on time by the stepped clock ten seconds on, before the
        // clock was set right, and again at its time by the master restarted meanwhile.
        {"on time by the stepped clock, again after a restart", {forward_late}, {{3, 1, 3590.001}, {4, 2, 3600.002}, {4, 2, 7200.002}}, 5000, 1,
         "", 3620, 3590},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLedger l(s, w);
        l.SetFaults(c.faults);
        l.ClockOffset(0, 0);
        l.ClockOffset(c.step_at, 3600 * 1000.0);   // the step, told in its millisecond
        l.ClockOffset(c.set_right, 0);         // set right from the servers (half a minute on)
        if (c.restart >= 0) l.Restarted(1, c.restart);
        for (const ServerReceipt& r : c.received) l.Received(r);
        EXPECT_EQ(l.Holds(), !*c.finding);
        EXPECT_EQ(l.Tally().rerun_after_restart, c.rerun);
        const std::vector<std::string> f = l.Findings();
        if (!*c.finding) {
            EXPECT_TRUE(f.empty()) << f.front();
            continue;
        }
        ASSERT_FALSE(f.empty());
        EXPECT_EQ(f[0].rfind(c.finding, 0), 0u) << f[0];
    }
}

// A step of the automation's clock over midnight: the station works the day it left behind at
// the step, and gives the due of a start it then runs counted back from the new day's midnight
// (23:45:30 as -00:14:30 on the new date). The start is the evening's, carried over by the step.
TEST_F(LedgerCase, AStartCarriedOverMidnightByAStepBelongsToTheEveningLeftBehind) {
    w.start_seconds = 22 * 3600.0;
    s.events.clear();
    s.events.push_back(Event(1, 3, 23 * 3600.0 + 45 * 60 + 30, false));
    s.events.push_back(Event(2, 4, 3600.0, false));
    DrillFault forward;
    forward.kind = DrillFaultKind::ClockForward;
    forward.at_ms = 6000 * 1000;   // 23:40
    forward.step_ms = 3600 * 1000;
    StartLedger l(s, w);
    l.SetFaults({forward});
    l.ClockOffset(0, 0);
    l.ClockOffset(6000, 3600 * 1000.0);
    l.ClockOffset(6030, 0);
    ObservedStart carried = Start(1, 3, 85530 - 86400.0, 2400);
    carried.date = w.first_date + DateValue::Days{1};
    carried.late_ms = 3270 * 1000.0;
    l.Started(carried);
    l.Received({3, 1, 6000.001});
    ObservedStart next = Start(1, 4, 3600, 3600.002);
    next.date = w.first_date + DateValue::Days{1};
    l.Started(next);
    l.Received({4, 2, 10800.002});
    const std::vector<std::string> f = l.Findings();
    EXPECT_TRUE(f.empty()) << f.front();
    EXPECT_TRUE(l.Holds());
    EXPECT_EQ(l.Tally().unexpected, 0);
    EXPECT_EQ(l.Tally().received, 2);
}

// A drawn step of tens of milliseconds just before a start: the station starts by its stepped
// clock. A start on time by the run's clock but late by the automation's by more than a frame
// came by the clock as it read before the step: the station's loop missed the step.
TEST_F(LedgerCase, AStartThatMissedADrawnStepOfTheAutomationsClockIsOffByThatClock) {
    struct Case {
        const char* name;
        int64_t step_ms;
        double received;   // event 1's first block, run seconds (due 3600)
        const char* finding;
    };
    const std::vector<Case> cases = {
        {"by the stepped clock", 60, 3599.942, ""},
        {"by the clock before the step", 60, 3600.002,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received on time by the run's clock (+2 ms) but 62 ms late by the "
         "automation's clock"},
        {"a step of less than a frame", 30, 3600.002, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrillFault jitter;
        jitter.kind = DrillFaultKind::ClockJitter;
        jitter.at_ms = 3599500;
        jitter.step_ms = c.step_ms;
        DrillFault back = jitter;
        back.at_ms = 3600500;
        back.step_ms = -c.step_ms;
        StartLedger l(s, w);
        l.SetFaults({jitter, back});
        l.ClockOffset(0, 0);
        l.ClockOffset(3599.5, static_cast<double>(c.step_ms));
        l.ClockOffset(3600.5, 0);
        l.Received({3, 1, c.received});
        l.Received({4, 2, 7200.002});
        EXPECT_EQ(l.Holds(), !*c.finding);
        const std::vector<std::string> f = l.Findings();
        if (*c.finding) {
            ASSERT_EQ(f.size(), 1u);
            EXPECT_EQ(f[0].rfind(c.finding, 0), 0u) << f[0];
        } else {
            EXPECT_TRUE(f.empty()) << f.front();
        }
    }
}

// A server start is done when the block that runs its clip came: a record's record command, a
// play's play command (an Exact Play's within a frame of its time: 364 ms before its start, the
// action having begun ten seconds before it), an Exact Record's end time code. A start whose clip
// never ran, or that a station reported as not done, fails the run unless a drawn fault explains
// it; its clip run twice is a start taken twice.
TEST_F(LedgerCase, AServerStartIsDoneWhenTheBlockThatRunsItsClipCame) {
    DrillFault silent;
    silent.kind = DrillFaultKind::SilentServer;
    silent.server = 1;
    silent.at_ms = 3605 * 1000;
    silent.length_ms = 60 * 1000;
    const std::string not_recording = "EVENT ERROR (Not Recording).   Event Details: Overall Description:Drill 1";
    const std::string not_playing = "EVENT ERROR (Not Playing).   Event Details: Overall Description:Drill 1";
    struct Case {
        const char* name;
        int command;                         // event 1's (due 10:00, run second 3600)
        std::vector<double> runs;            // its record or play commands, run seconds
        std::vector<std::pair<double, double>> ends;   // its end time codes: run seconds, time of day
        std::string report;                  // a station's report of it, 10 s on
        std::vector<DrillFault> faults;
        int started, failed;
        const char* finding;                 // "" when the run holds
    };
    const double end = 36000 + 10 + 60;      // an Exact Record's end: 10:01:10
    const std::vector<Case> cases = {
        {"a record that recorded", 2, {3601.0}, {}, "", {}, 2, 0, ""},
        {"a record whose conversation stopped after its ID query", 2, {}, {}, not_recording, {}, 1, 0,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received, but reported as not done (its record command 20 02 never "
         "came), and no drawn fault explains it"},
        {"the same on a silent server", 2, {}, {}, not_recording, {silent}, 1, 1, ""},
        {"a record that never recorded, and no word of it", 2, {}, {}, "", {}, 1, 0,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received, but its record command 20 02 never came, and no station "
         "reported it"},
        {"a record reported as not recording that recorded", 2, {3601.0}, {}, not_recording, {}, 1, 0,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received, but reported as not done, and no drawn fault explains it"},
        {"a record recorded twice", 2, {3601.0, 3606.0}, {}, "", {}, 1, 0,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its record command 20 02 received 2 times"},
        {"an Exact Play played at its time", 6, {3609.640}, {}, "", {}, 2, 0, ""},
        {"an Exact Play played 636 ms after its start", 6, {3610.636}, {}, "", {}, 2, 0,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its play command 20 01 received 1000 ms late"},
        {"an Exact Play never played, and no word of it", 6, {}, {}, "", {}, 1, 0,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received, but its play command 20 01 never came"},
        {"an Exact Play never played on a silent server", 6, {}, {}, not_playing, {silent}, 1, 1, ""},
        {"an Exact Record with its end", 4, {3601.0}, {{3614.5, end}}, "", {}, 2, 0, ""},
        {"an Exact Record with another end", 4, {3601.0}, {{3614.5, end - 10}}, "", {}, 1, 0,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its end time code C4 87 reads 10:01:00;00, not 10:01:10;00"},
        {"an Exact Record with no end", 4, {3601.0}, {}, "", {}, 1, 0,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received, but its end time code C4 87 never came"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Command(1, c.command);
        StartLedger l(s, w);
        l.SetFaults(c.faults);
        l.Received({3, 1, 3600.002});
        for (double at : c.runs) l.Received({3, 1, at, ServerBlock::Run});
        for (const auto& [at, time] : c.ends) l.Received({3, 1, at, ServerBlock::End, time});
        if (!c.report.empty()) l.Reported(1, c.report, 3610.5);
        l.Received({4, 2, 7200.002});
        const DrillTally t = l.Tally();
        EXPECT_EQ(t.started, c.started);
        EXPECT_EQ(t.failed_reported, c.failed);
        EXPECT_EQ(l.Holds(), !*c.finding);
        const std::vector<std::string> f = l.Findings();
        if (*c.finding) {
            ASSERT_EQ(f.size(), 1u);
            EXPECT_EQ(f[0].rfind(c.finding, 0), 0u) << f[0];
        } else {
            EXPECT_TRUE(f.empty()) << f.front();
        }
    }
}

// A clock stepped on over two exact starts of one channel runs both at once; what they send with
// tag 0 names only the channel's last of its kind: an Exact Play's play command goes to the start
// still waiting for one, an Exact Record's end time code to the record it ends.
TEST_F(LedgerCase, BlocksOfTwoStartsOfAChannelRunAtOnceGoToTheStartsTheyBelongTo) {
    s.events.push_back(Event(3, 3, 10.5 * 3600.0 - 10, false));   // 10:29:50
    DrillFault forward;
    forward.kind = DrillFaultKind::ClockForward;
    forward.at_ms = 1800 * 1000;
    forward.step_ms = 3600 * 1000;
    for (const int command : {4, 6}) {
        SCOPED_TRACE(command);
        Command(1, command);
        Command(3, command);
        StartLedger l(s, w);
        l.SetFaults({forward});
        l.ClockOffset(0, 0);
        l.ClockOffset(1800, 3600 * 1000.0);
        l.ClockOffset(1830, 0);
        l.Received({3, 1, 1800.001});
        l.Received({3, 3, 1800.001});
        if (command == 4) {
            l.Received({3, 1, 1801.0, ServerBlock::Run});
            l.Received({3, 3, 1801.0, ServerBlock::Run});
            // Both ends name event 3, the channel's last record.
            l.Received({3, 3, 1814.5, ServerBlock::End, 10 * 3600.0 + 70});
            l.Received({3, 3, 1814.5, ServerBlock::End, 10.5 * 3600.0 + 60});
        } else {
            // Their time passed at the first tick: each goes with the action's next tick.
            l.Received({3, 3, 1801.001, ServerBlock::Run});
            l.Received({3, 3, 1801.001, ServerBlock::Run});
        }
        l.Received({4, 2, 7200.002});
        EXPECT_TRUE(l.Holds());
        const std::vector<std::string> f = l.Findings();
        EXPECT_TRUE(f.empty()) << f.front();
        EXPECT_EQ(l.Tally().started, 3);
    }
}

TEST_F(LedgerCase, AReportBeforeItsDueOrOfAnotherEventExcusesNothing) {
    StartLedger l(s, w);
    Take(l, 3, 36000, 36000);
    l.Reported(1, "Drill 2", 3600);   // an hour before event 2 was due
    l.Reported(1, "Drill 9", 7300);   // no such event
    EXPECT_EQ(l.Tally().lost, 1);
    EXPECT_EQ(l.Tally().unattributed_reports, 2);
}

// A start made an hour early by a clock stepped on, and made again at its time: reported when the
// station was started again between the two (it cannot know of the early run), doubled otherwise.
TEST_F(LedgerCase, ARunAgainAfterARestartIsReportedOnlyWhenTheStepMadeTheFirstEarly) {
    struct Case {
        const char* name;
        double first_true;    // run seconds on the equipment's clock
        double restart;       // -1: none
        bool rerun;
    };
    // Event 1 is due at 10:00, run second 3600.
    const std::vector<Case> cases = {
        {"early, restarted between", 60, 1800, true},
        {"early, no restart", 60, -1, false},
        {"early, restarted before the early run", 60, 30, false},
        {"not early, restarted between", 3595, 3598, false},
    };
    PlannedEvent deck = Event(3, kDrillDeckKey + 1, 10 * 3600.0, false);
    deck.device = DrillDevice::Deck;
    s.events.push_back(deck);
    for (const Case& c : cases) {
        StartLedger l(s, w);
        Take(l, 3, 36000, 36000);
        ObservedStart first = Start(1, kDrillDeckKey + 1, 36000, 36000);
        first.true_run_seconds = c.first_true;
        ObservedStart second = Start(1, kDrillDeckKey + 1, 36000, 36000.5);
        second.true_run_seconds = 3600.5;
        l.Started(first);
        if (c.restart >= 0) l.Restarted(1, c.restart);
        l.Started(second);
        Take(l, 4, 39600, 39600);
        const DrillTally t = l.Tally();
        EXPECT_EQ(t.rerun_after_restart, c.rerun ? 1 : 0) << c.name;
        EXPECT_EQ(t.doubled, c.rerun ? 0 : 1) << c.name;
        EXPECT_EQ(l.Holds(), c.rerun) << c.name;
        ASSERT_EQ(l.Notes().size(), c.rerun ? 1u : 0u) << c.name;
        if (c.rerun)
            EXPECT_NE(l.Notes()[0].find("run again after a restart: its earlier run was made early by the stepped clock"),
                      std::string::npos);
    }
}

TEST_F(LedgerCase, WhatADeviceSawGoesToTheDueNearestInTime) {
    PlannedEvent deck = Event(3, kDrillDeckKey + 2, 12 * 3600.0, false);
    deck.device = DrillDevice::Deck;
    s.events.push_back(deck);
    struct Case {
        const char* name;
        std::vector<std::pair<double, int>> seen;   // run seconds, starts
        int started, doubled, unexpected, lost;
    };
    const std::vector<Case> cases = {
        {"once, a second late", {{3 * 3600.0 + 1, 1}}, 3, 0, 0, 0},
        {"twice together", {{3 * 3600.0 + 1, 2}}, 2, 1, 0, 0},
        {"never", {}, 2, 0, 0, 1},
        {"hours from its time", {{3 * 3600.0 + 1, 1}, {0.5 * 3600.0 - 8000, 1}}, 3, 0, 1, 0},
    };
    for (const Case& c : cases) {
        StartLedger l(s, w);
        Take(l, 3, 36000, 36000);
        Take(l, 4, 39600, 39600);
        for (const auto& [at, n] : c.seen) l.SeenOnDevice(kDrillDeckKey + 2, at, n);
        const DrillTally t = l.Tally();
        EXPECT_EQ(t.started, c.started) << c.name;
        EXPECT_EQ(t.doubled, c.doubled) << c.name;
        EXPECT_EQ(t.unexpected, c.unexpected) << c.name;
        EXPECT_EQ(t.lost, c.lost) << c.name;
        EXPECT_EQ(t.device_due, 1) << c.name;
    }
    StartLedger l(s, w);
    l.SeenOnDevice(kDrillDeckKey + 2, 3 * 3600.0 + 0.25, 1);
    EXPECT_NEAR(l.Tally().late_worst_ms, 250, 0.01);
}

// An alarm window's lateness is on the run's clock, as a device's is: a station whose clock a step
// put an hour ahead opens the window an hour early, not late by the hour it skipped over.
TEST_F(LedgerCase, AnAlarmsLatenessIsOnTheRunsClock) {
    PlannedEvent alarm = Event(3, kDrillAlarmKey, 12 * 3600.0, false);
    alarm.device = DrillDevice::Alarm;
    s.events.push_back(alarm);
    struct Case {
        const char* name;
        double on_its_clock;   // the time of day the station read as it opened the window
        double run_seconds;
        double late_ms;
    };
    const std::vector<Case> cases = {
        {"on time", 12 * 3600.0 + 0.02, 3 * 3600.0 + 0.02, 20},
        {"run at once by a clock stepped on at 11:30", 12.5 * 3600.0, 2.5 * 3600.0, -1800 * 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLedger l(s, w);
        ObservedStart o = Start(1, kDrillAlarmKey, 12 * 3600.0, c.on_its_clock);
        o.true_run_seconds = c.run_seconds;
        l.Started(o);
        EXPECT_EQ(l.Tally().device_started, 1);
        EXPECT_NEAR(l.Tally().late_worst_ms, c.late_ms, 0.01);
    }
}

// A clock stepped on an hour runs the hour's events of a deck at once: the starts seen together
// go to as many dues, not all to the nearest.
TEST_F(LedgerCase, StartsSeenTogetherGoToAsManyDues) {
    for (double at : {12 * 3600.0, 12 * 3600.0 + 600}) {
        PlannedEvent deck = Event(static_cast<int>(at / 60), kDrillDeckKey + 1, at, false);
        deck.device = DrillDevice::Deck;
        s.events.push_back(deck);
    }
    StartLedger l(s, w);
    Take(l, 3, 36000, 36000);
    Take(l, 4, 39600, 39600);
    l.SeenOnDevice(kDrillDeckKey + 1, 2 * 3600.0, 2);   // 11:00, an hour early for the first
    DrillTally t = l.Tally();
    EXPECT_EQ(t.device_started, 2);
    EXPECT_EQ(t.doubled, 0);
    l.SeenOnDevice(kDrillDeckKey + 1, 3 * 3600.0, 3);   // three at once: one more than its dues
    t = l.Tally();
    EXPECT_EQ(t.doubled, 2);
}

// A clock stepped on an hour just after a deck's event started brings the deck's next event, due
// half an hour later, within a minute of it: the second start belongs to the event the station's
// log names, or else to the due with no start yet, not to the nearest due.
TEST_F(LedgerCase, ADeviceStartGoesToTheEventItsLogLineNamesOrElseToADueNotYetStarted) {
    const int deck = kDrillDeckKey + 3;
    for (const auto& [number, at] : {std::pair{5, 11.5 * 3600.0}, std::pair{6, 11.5 * 3600.0 + 2019}}) {
        PlannedEvent p = Event(number, deck, at, false);
        p.device = DrillDevice::Deck;
        s.events.push_back(p);
    }
    const double first = 2.5 * 3600.0;   // event 5's due in run seconds
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> logged;   // event, run seconds
        int device_started, doubled, lost;
    };
    const std::vector<Case> cases = {
        {"the log names both", {{5, first}, {6, first + 55}}, 2, 0, 0},
        {"no log lines", {}, 2, 0, 0},
        {"the log names the first only", {{5, first}}, 2, 0, 0},
        // The station did start event 5 twice: its lines say so, and event 6 stays lost.
        {"the log names the first twice", {{5, first}, {5, first + 55}}, 0, 1, 1},
        // A line hours away from the sighting names nothing of it.
        {"a line of another time", {{5, first}, {5, first + 3600}}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        StartLedger l(s, w);
        Take(l, 3, 36000, 36000);
        Take(l, 4, 39600, 39600);
        for (const auto& [event, at] : c.logged) l.StartLogged(deck, event, at);
        l.SeenOnDevice(deck, first + 0.3, 1);
        l.SeenOnDevice(deck, first + 56, 1);
        const DrillTally t = l.Tally();
        EXPECT_EQ(t.device_started, c.device_started) << c.name;
        EXPECT_EQ(t.doubled, c.doubled) << c.name;
        EXPECT_EQ(t.lost, c.lost) << c.name;
        EXPECT_EQ(l.Holds(), c.doubled == 0 && c.lost == 0) << c.name;
    }
}

// What a server received, read as the ledger counts it: a resend is no second start, nor is the
// job's conversation asking again under its tag with another (incremented) ID; the same first
// block under the same tag again is the start taken again (a play re-cued and played 5 s on), and
// the run blocks go with the start of their job's tag (an Exact Play's, sent with tag 0, with the
// channel's last play).
TEST(DrillReceipts, ARepeatUnderOneJobTagIsAStartTakenAgainAndAResendIsNot) {
    int sequence = 0;
    const auto datagram = [&](int tag, std::string_view block) {
        return BuildServerDatagram(BuildChannelHeader('1', 3, static_cast<uint8_t>(tag), sequence), 3, block);
    };
    std::string id = "P001";
    id.resize(8, '\0');
    std::string record_id = "D0023";
    record_id.resize(8, '\0');
    std::string numbered = "D0023_1";
    numbered.resize(8, '\0');
    const std::string cue = datagram(11, server_command::kIdExistence + id);
    const std::string play = datagram(11, server_command::kPlay);
    const std::string query = datagram(12, server_command::kClipInformation + record_id);
    const std::string again = datagram(12, server_command::kClipInformation + numbered);
    const std::string record = datagram(112, server_command::kRecord);
    const std::string exact_play = datagram(0, server_command::kPlay);
    const std::string recue = datagram(11, server_command::kIdExistence + id);
    const std::string replay = datagram(11, server_command::kPlay);
    struct Row {
        const std::string* datagram;
        int64_t at_ms;
        int event;       // -1: nothing told
        ServerBlock block;
    };
    const Row rows[] = {
        {&cue, 1000, 1, ServerBlock::First},
        {&cue, 1050, -1, ServerBlock::First},       // its resend
        {&play, 1200, 1, ServerBlock::Run},
        {&query, 2000, 2, ServerBlock::First},
        {&again, 2300, 2, ServerBlock::Step},       // the ID was in use: the next number asked
        {&record, 3000, 2, ServerBlock::Run},       // from the record start's status, tag n + 110
        {&exact_play, 4000, 1, ServerBlock::Run},
        {&recue, 6000, 1, ServerBlock::First},      // re-cued under the same tag 5 s on
        {&replay, 6200, 1, ServerBlock::Run},
    };
    ServerReceiptReader reader;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.at_ms);
        const std::optional<ServerReceipt> got = reader.Read(3, *r.datagram, r.at_ms);
        ASSERT_EQ(got.has_value(), r.event >= 0);
        if (!got) continue;
        EXPECT_EQ(got->event, r.event);
        EXPECT_EQ(got->block, r.block);
        EXPECT_EQ(got->run_seconds, static_cast<double>(r.at_ms) / 1000.0);
    }
    // An Exact Record's end time code: frames, seconds, minutes, hours.
    const std::string end = datagram(0, server_command::kEndTimecode + std::string("\x00\x10\x01\x10", 4));
    const std::optional<ServerReceipt> got = reader.Read(3, end, 8000);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->block, ServerBlock::End);
    EXPECT_EQ(got->event, 2);
    EXPECT_EQ(got->end_seconds, 10 * 3600 + 60 + 10);
}

// The same, told to the ledger: a play re-cued and played again under its job's tag 5 s in is a
// start its server received twice.
TEST_F(LedgerCase, APlayCuedAndPlayedAgainUnderItsJobTagIsTakenTwice) {
    Command(1, 5);
    int sequence = 0;
    std::string id = "P001";
    id.resize(8, '\0');
    const auto datagram = [&](std::string_view block) {
        return BuildServerDatagram(BuildChannelHeader('1', 3, 11, sequence), 3, block);
    };
    const std::string cue = datagram(server_command::kIdExistence + id), play = datagram(server_command::kPlay);
    const std::string recue = datagram(server_command::kIdExistence + id), replay = datagram(server_command::kPlay);
    const std::string load = datagram(server_command::kLoadId + id), reload = datagram(server_command::kLoadId + id);
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again);
        ServerReceiptReader reader;
        StartLedger l(s, w);
        std::vector<std::pair<const std::string*, int64_t>> traffic = {{&cue, 3600002}, {&load, 3600100}, {&play, 3600200}};
        if (again) traffic.insert(traffic.end(), {{&recue, 3605002}, {&reload, 3605100}, {&replay, 3605200}});
        for (const auto& [d, at] : traffic)
            if (const std::optional<ServerReceipt> r = reader.Read(3, *d, at)) l.Received(*r);
        l.Received({4, 2, 7200.002});
        EXPECT_EQ(l.Holds(), !again);
        EXPECT_EQ(l.Tally().doubled, again ? 1 : 0);
    }
}

// What a start sent is judged whole, read from the servers' datagrams by the drill's own table of
// blocks: the kind of command, the day's ID in full, a record's out point and an Exact Record's end
// time code to the frame, the block that runs the clip, and the copy its protect partner gets,
// once. Each case is a station with one fault planted, as the servers received it; a resend is
// the same datagram from the same socket, and the same bytes from the other station are a second
// start.
TEST_F(LedgerCase, EachStartIsJudgedByTheWholeCommandItSent) {
    using namespace std::string_literals;
    const DrillSender master{"127.0.0.1:4000", 1}, backup{"127.0.0.2:4000", 2};
    struct Send {
        int channel, tag;
        std::string block;
        int64_t at_ms;
        const DrillSender* from;
    };
    // Event 1 is due at 10:00:00 (run second 3600) on Wednesday 2026-03-04: a record's day ID is
    // D0013; it records a minute (an Exact Record's end: 10:01:10;00).
    const std::string query = "\xC8\x4A"s + "D0013\0\0\0"s;
    const std::string out = "\x44\x15\x00\x00\x01\x00"s;        // 00:01:00;00
    const std::string record = "\x20\x02"s;
    const std::string end = "\xC4\x87\x00\x10\x01\x10"s;        // 10:01:10;00
    // A record's conversation: its ID query, its cue-up, its out point, its clip fields (kill date
    // 2026-03-11, seven days on) and its record command.
    const std::string cue_up = "\xA8\x02"s + "D0013\0\0\0"s;
    const std::string fields = FieldsBlock("D0013", 11, 3, 2026);
    const auto recorded = [&](int channel, const std::string& q, const std::string& o, int64_t at = 3600002,
                              const std::string& c = "", const std::string& f = "") {
        return std::vector<Send>{{channel, 11, q, at, &master}, {channel, 11, c.empty() ? cue_up : c, at + 100, &master},
                                 {channel, 11, o, at + 300, &master}, {channel, 0, f.empty() ? fields : f, at + 550, &master},
                                 {channel, 111, record, at + 600, &master}};
    };
    // A play's: its ID cue, its load and its play command.
    const auto played = [&](const std::string& cued, const std::string& loaded) {
        return std::vector<Send>{{3, 11, "\xA8\x18"s + cued, 3600002, &master}, {3, 11, "\x40\x41"s, 3600100, &master},
                                 {3, 11, "\x28\x31"s + loaded, 3600101, &master}, {3, 11, "\x20\x01"s, 3600102, &master}};
    };
    struct Case {
        const char* name;
        int command, channel;
        std::vector<Send> sent;
        const char* finding;          // "" when the run holds
        std::set<std::string> held{};   // the IDs the servers hold
        bool spoiled = false;           // SV3's server answering garbage around the start
    };
    std::vector<Case> cases = {
        {"a record as owed", 2, 3, recorded(3, query, out), ""},
        {"its out point a frame short", 2, 3, recorded(3, query, "\x44\x15\x24\x59\x00\x00"s),
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its out point 44 15 reads 00:00:59;24, not its duration 00:01:00;00"},
        {"recorded under the previous day's ID", 2, 3, recorded(3, "\xC8\x4A"s + "D0012\0\0\0"s, out),
         "event 1 on SV3 due 2026-03-04 10:00:00.000: sent under the ID \"D0012\", not the day's ID \"D0013\""},
        {"recorded with no out point", 2, 3,
         {{3, 11, query, 3600002, &master}, {3, 11, cue_up, 3600100, &master}, {3, 0, fields, 3600550, &master},
          {3, 111, record, 3600600, &master}},
         "event 1 on SV3 due 2026-03-04 10:00:00.000: recorded with no out point 44 15"},
        // The steps after the first block: each ID they name, the clip's fields.
        {"cued up under the previous day's ID", 2, 3, recorded(3, query, out, 3600002, "\xA8\x02"s + "D0012\0\0\0"s),
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its record cue-up A8 02 names \"D0012\", not \"D0013\""},
        {"recorded with no cue-up", 2, 3,
         {{3, 11, query, 3600002, &master}, {3, 11, out, 3600300, &master}, {3, 0, fields, 3600550, &master},
          {3, 111, record, 3600600, &master}},
         "event 1 on SV3 due 2026-03-04 10:00:00.000: recorded with no record cue-up A8 02"},
        {"its kill date a day off", 2, 3, recorded(3, query, out, 3600002, "", FieldsBlock("D0013", 12, 3, 2026)),
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its clip fields CF 44 give the kill date 2026-03-12, not 2026-03-11 (7 "
         "days on)"},
        {"its description and agency swapped", 2, 3,
         recorded(3, query, out, 3600002, "", FieldsBlock("D0013", 11, 3, 2026, "DRILL", "Drill 1")),
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its clip fields CF 44 give the description \"DRILL\", not \"Drill 1\""},
        {"its fields written under the previous day's ID", 2, 3,
         recorded(3, query, out, 3600002, "", FieldsBlock("D0012", 11, 3, 2026)),
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its clip fields CF 44 name \"D0012\", not \"D0013\""},
        {"recorded with no clip fields", 2, 3,
         {{3, 11, query, 3600002, &master}, {3, 11, cue_up, 3600100, &master}, {3, 11, out, 3600300, &master},
          {3, 111, record, 3600600, &master}},
         "event 1 on SV3 due 2026-03-04 10:00:00.000: recorded with no clip fields CF 44"},
        // A numbered ID is owed only after the server said the ID was in use: it holds the ID.
        {"numbered as its ID was in use", 2, 3,
         [&] {
             auto v = recorded(3, query, out, 3600002, "\xA8\x02"s + "D00131\0\0"s, FieldsBlock("D00131", 11, 3, 2026));
             v.insert(v.begin() + 1, {3, 11, "\xC8\x4A"s + "D00131\0\0"s, 3600050, &master});
             return v;
         }(),
         "", {"D0013"}},
        {"numbered though its ID was free", 2, 3,
         [&] {
             auto v = recorded(3, query, out, 3600002, "\xA8\x02"s + "D00131\0\0"s, FieldsBlock("D00131", 11, 3, 2026));
             v.insert(v.begin() + 1, {3, 11, "\xC8\x4A"s + "D00131\0\0"s, 3600050, &master});
             return v;
         }(),
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its numbered ID query C8 4A asked for \"D00131\", but SV3's server did not "
         "hold \"D0013\": no numbered ID was owed"},
        {"numbered on a garbled answer of its server", 2, 3,
         [&] {
             auto v = recorded(3, query, out, 3600002, "\xA8\x02"s + "D00131\0\0"s, FieldsBlock("D00131", 11, 3, 2026));
             v.insert(v.begin() + 1, {3, 11, "\xC8\x4A"s + "D00131\0\0"s, 3600050, &master});
             return v;
         }(),
         "", {}, true},
        {"a play as owed", 5, 3, played("P001\0\0\0\0"s, "P001\0\0\0\0"s), ""},
        {"a play that checks one ID and loads another", 5, 3, played("P001\0\0\0\0"s, "P002\0\0\0\0"s),
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its load 28 31 names \"P002\", not \"P001\""},
        {"a play with no load", 5, 3,
         {{3, 11, "\xA8\x18"s + "P001\0\0\0\0"s, 3600002, &master}, {3, 11, "\x20\x01"s, 3600102, &master}},
         "event 1 on SV3 due 2026-03-04 10:00:00.000: played with no load 28 31"},
        {"a Stop sent as Rewind", 7, 3, {{3, 0, "\x20\x20"s, 3600002, &master}},
         "event 1 on SV3 due 2026-03-04 10:00:00.000: sent as rewind 20 20, not stop 20 00"},
        {"a Stop as owed", 7, 3, {{3, 0, "\x20\x00"s, 3600002, &master}}, ""},
        {"a Play run by a record command", 5, 3,
         {{3, 11, "\xA8\x18"s + "P001\0\0\0\0"s, 3600002, &master}, {3, 11, record, 3600200, &master}},
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its clip run by record command 20 02, not play command 20 01"},
        {"a record sent as a cue", 2, 3, {{3, 11, "\xA8\x18"s + "D0013\0\0\0"s, 3600002, &master}},
         "event 1 on SV3 due 2026-03-04 10:00:00.000: sent as ID cue A8 18, not ID query C8 4A"},
        // Resent by the master: one start. The same bytes from the backup in the same millisecond:
        // two.
        {"a resend", 2, 3, [&] { auto v = recorded(3, query, out); v.push_back({3, 11, query, 3600052, &master}); return v; }(), ""},
        {"master and backup in the same millisecond", 2, 3,
         [&] { auto v = recorded(3, query, out); v.push_back({3, 11, query, 3600002, &backup}); return v; }(),
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received 2 times (2026-03-04 10:00:00.002 from the master, 2026-03-04 "
         "10:00:00.002 from the backup)"},
    };
    // An Exact Record's end time code, as owed and a frame short.
    for (const auto& [block, finding] :
         {std::pair{end, ""}, std::pair{"\xC4\x87\x24\x09\x01\x10"s,
                                        "event 1 on SV3 due 2026-03-04 10:00:00.000: its end time code C4 87 reads 10:01:09;24, "
                                        "not 10:01:10;00"}}) {
        std::vector<Send> v = recorded(3, query, "\x44\x15\x00\x00\x01\x00"s);
        v.push_back({3, 0, block, 3614502, &master});
        cases.push_back({*finding ? "an Exact Record's end a frame short" : "an Exact Record as owed", 4, 3, v, finding});
    }
    // SV81 is protected by SV89: the partner records under the ID with the protect text, and gets
    // each start once.
    const std::string partner_query = "\xC8\x4A"s + "D0013P\0\0"s;
    const auto protected_record = [&](std::vector<Send> partner) {
        std::vector<Send> v = recorded(81, query, out);
        for (Send& p : partner) v.push_back(p);
        return v;
    };
    // The partner's own conversation, under its own job tag: its cue-up, out point, clip fields and
    // record command, and an Exact Record's end.
    const auto partner_recorded = [&](const std::string& c, const std::string& f, bool runs = true) {
        std::vector<Send> v = {{89, 12, partner_query, 3600003, &master}, {89, 12, "\xA8\x02"s + c, 3600103, &master},
                               {89, 12, out, 3600303, &master}, {89, 0, FieldsBlock(f, 11, 3, 2026), 3600553, &master}};
        if (runs) v.push_back({89, 112, record, 3600603, &master});
        return v;
    };
    cases.push_back({"a protected record as owed", 2, 81, protected_record(partner_recorded("D0013P\0\0"s, "D0013P")), ""});
    cases.push_back({"its partner cued up under the main channel's ID", 2, 81,
                     protected_record(partner_recorded("D0013\0\0\0"s, "D0013P")),
                     "event 1 on SV81 due 2026-03-04 10:00:00.000: its protect partner SV89's record cue-up A8 02 names \"D0013\", "
                     "not \"D0013P\""});
    cases.push_back({"its partner's fields under the main channel's ID", 2, 81,
                     protected_record(partner_recorded("D0013P\0\0"s, "D0013")),
                     "event 1 on SV81 due 2026-03-04 10:00:00.000: its protect partner SV89's clip fields CF 44 name \"D0013\", not "
                     "\"D0013P\""});
    cases.push_back({"its partner never told to record", 2, 81, protected_record(partner_recorded("D0013P\0\0"s, "D0013P", false)),
                     "event 1 on SV81 due 2026-03-04 10:00:00.000: its protect partner SV89's record command 20 02 never came"});
    for (const auto& [partner_end, finding] :
         {std::pair{end, ""}, std::pair{"\xC4\x87\x24\x09\x01\x10"s,
                                        "event 1 on SV81 due 2026-03-04 10:00:00.000: its protect partner SV89's end time code C4 "
                                        "87 reads 10:01:09;24, not 10:01:10;00"}}) {
        std::vector<Send> v = protected_record(partner_recorded("D0013P\0\0"s, "D0013P"));
        v.push_back({81, 0, end, 3614502, &master});
        v.push_back({89, 0, partner_end, 3614503, &master});
        cases.push_back({*finding ? "its partner told the wrong end" : "a protected Exact Record as owed", 4, 81, v, finding});
    }
    cases.push_back({"its partner's start sent twice", 2, 81,
                     protected_record({{89, 12, partner_query, 3600003, &master}, {89, 13, partner_query, 3605003, &master}}),
                     "event 1 on SV81 due 2026-03-04 10:00:00.000: its protect partner SV89 received it 2 times"});
    cases.push_back({"its partner never told", 2, 81, recorded(81, query, out),
                     "event 1 on SV81 due 2026-03-04 10:00:00.000: its protect partner SV89 never received it"});
    cases.push_back({"its partner under the main channel's ID", 2, 81, protected_record({{89, 12, query, 3600003, &master}}),
                     "event 1 on SV81 due 2026-03-04 10:00:00.000: its protect partner SV89 received the ID \"D0013\", not "
                     "\"D0013P\""});
    cases.push_back({"a protected Stop, the partner told once", 7, 81,
                     {{81, 0, "\x20\x00"s, 3600002, &master}, {89, 0, "\x20\x00"s, 3600003, &master}}, ""});
    cases.push_back({"a protected Stop, the partner told twice", 7, 81,
                     {{81, 0, "\x20\x00"s, 3600002, &master}, {89, 0, "\x20\x00"s, 3600003, &master},
                      {89, 0, "\x20\x00"s, 3600004, &backup}},
                     "event 1 on SV81 due 2026-03-04 10:00:00.000: its protect partner SV89 received it 2 times"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlannedEvent& e = s.events[0];
        e.channel = c.channel;
        e.record.server[0].Server = static_cast<int16_t>(c.channel);
        Command(1, c.command);
        StartLedger l(s, w);
        if (c.spoiled) {
            DrillFault spoiled;
            spoiled.kind = DrillFaultKind::SpoiledReplies;
            spoiled.server = 1;
            spoiled.at_ms = 3590 * 1000;
            spoiled.length_ms = 60 * 1000;
            l.SetFaults({spoiled});
        }
        ServerReceiptReader reader;
        reader.SetCatalogue([&](int, std::string_view id8) { return c.held.contains(std::string(id8.substr(0, id8.find('\0')))); });
        int sequence = 0;
        for (const Send& x : c.sent) {
            sequence = 0;
            const std::string d = BuildServerDatagram(BuildChannelHeader('1', x.channel, static_cast<uint8_t>(x.tag), sequence),
                                                      (x.channel - 1) % kDrillCodecsPerServer + 1, x.block);
            if (const std::optional<ServerReceipt> r = reader.Read(x.channel, d, x.at_ms, *x.from)) l.Received(*r);
        }
        l.Received({4, 2, 7200.002});
        const std::vector<std::string> f = l.Findings();
        EXPECT_EQ(l.Holds(), !*c.finding);
        if (*c.finding) {
            EXPECT_EQ(f.size(), 1u);
            EXPECT_EQ(f.empty() ? std::string::npos : f[0].rfind(c.finding, 0), 0u) << (f.empty() ? "no finding" : f[0]);
        } else {
            EXPECT_TRUE(f.empty()) << f.front();
        }
    }
}

// A record the clock's forward step ran early, and the master, started again from its files before
// its time, ran once more at its time: the second run's being is excused, not what either run
// sent.
TEST_F(LedgerCase, AStartRunAgainAfterARestartIsJudgedForContentOnBothRuns) {
    using namespace std::string_literals;
    Command(1, 2);   // a record at 10:00 (run second 3600), day ID D0013
    DrillFault forward;
    forward.kind = DrillFaultKind::ClockForward;
    forward.at_ms = 1800 * 1000;
    forward.step_ms = 3600 * 1000;
    const DrillSender master{"127.0.0.1:4000", 1};
    const std::string query = "\xC8\x4A"s + "D0013\0\0\0"s, out = "\x44\x15\x00\x00\x01\x00"s;
    const auto run = [&](int tag, int64_t at, const std::string& cued, const std::string& fields) {
        return std::vector<std::pair<int, std::pair<std::string, int64_t>>>{
            {tag, {query, at}}, {tag, {"\xA8\x02"s + cued, at + 100}}, {tag, {out, at + 300}}, {0, {fields, at + 550}},
            {tag + 100, {"\x20\x02"s, at + 600}}};
    };
    const std::string id = "D0013\0\0\0"s, fields = FieldsBlock("D0013", 11, 3, 2026);
    struct Case {
        const char* name;
        std::string early_cue, early_fields, again_cue, again_fields;
        const char* finding;
    };
    const std::vector<Case> cases = {
        {"both runs as owed", id, fields, id, fields, ""},
        {"its run again cued up under another ID", id, fields, "D0012\0\0\0"s, fields,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its record cue-up A8 02 names \"D0012\", not \"D0013\" (its run again "
         "after the restart)"},
        {"its early run's kill date a day off", id, FieldsBlock("D0013", 12, 3, 2026), id, fields,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its clip fields CF 44 give the kill date 2026-03-12, not 2026-03-11 (7 days "
         "on) (its early run)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLedger l(s, w);
        l.SetFaults({forward});
        l.ClockOffset(0, 0);
        l.ClockOffset(1800, 3600 * 1000.0);
        l.ClockOffset(1830, 0);
        l.Restarted(1, 2000);
        ServerReceiptReader reader;
        auto traffic = run(11, 1800001, c.early_cue, c.early_fields);
        for (const auto& x : run(12, 3600002, c.again_cue, c.again_fields)) traffic.push_back(x);
        for (const auto& [tag, sent] : traffic) {
            int sequence = 0;
            const std::string d = BuildServerDatagram(BuildChannelHeader('1', 3, static_cast<uint8_t>(tag), sequence), 3, sent.first);
            if (const std::optional<ServerReceipt> r = reader.Read(3, d, sent.second, master)) l.Received(*r);
        }
        l.Received({4, 2, 7200.002});
        const DrillTally t = l.Tally();
        EXPECT_EQ(t.rerun_after_restart, 1);
        EXPECT_EQ(t.doubled, 0);
        const std::vector<std::string> f = l.Findings();
        EXPECT_EQ(l.Holds(), !*c.finding);
        if (*c.finding) {
            EXPECT_EQ(t.wrong, 1);
            EXPECT_EQ(f.size(), 1u);
            EXPECT_EQ(f.empty() ? "no finding" : f[0], c.finding);
        } else {
            EXPECT_TRUE(f.empty()) << f.front();
        }
    }
}

// The same on a device: a deck's Play run early by the stepped clock and again after the master's
// restart is judged by what the deck was told on both runs.
TEST_F(LedgerCase, ADeviceStartRunAgainAfterARestartIsJudgedByWhatBothRunsTold) {
    PlannedEvent deck = Event(3, kDrillDeckKey + 1, 10 * 3600.0, false);
    deck.device = DrillDevice::Deck;
    deck.command = 2;   // Play
    s.events.push_back(deck);
    for (const char* again : {"Play", "Record"}) {
        SCOPED_TRACE(again);
        StartLedger l(s, w);
        Take(l, 3, 36000, 36000);
        l.SeenOnDevice(kDrillDeckKey + 1, 60, 1, "Play");
        l.Restarted(1, 1800);
        l.SeenOnDevice(kDrillDeckKey + 1, 3600.5, 1, again);
        Take(l, 4, 39600, 39600);
        EXPECT_EQ(l.Tally().rerun_after_restart, 1);
        const bool owed = std::string(again) == "Play";
        EXPECT_EQ(l.Holds(), owed);
        const std::vector<std::string> f = l.Findings();
        if (!owed)
            EXPECT_EQ(f.empty() ? "no finding" : f[0],
                      "event 3 on deck 1 due 2026-03-04 10:00:00.000: deck 1 was told Record, not Play (on one of its runs, the "
                      "second after a restart)");
    }
}

// The master and its backup both taking one start in a window the mirroring leaves by design is
// reported (the "handover" column), each run judged for what it sent; the same double a little
// outside either window, or by one station twice, still fails. At a kill: the master ran the
// record (10:00:00.002) after the backup's last whole copy of its table began, was killed 1.3 s
// later, and the backup ran it on taking over. At a restart: the master, started again, and the
// backup, not yet yielding, both ran it in one millisecond.
TEST_F(LedgerCase, AStartTakenByBothStationsAtAHandoverIsReportedOnlyInsideItsWindow) {
    using namespace std::string_literals;
    Command(1, 2);   // a record at 10:00 (run second 3600), day ID D0013
    const DrillSender master{"127.0.0.1:4000", 1}, backup{"127.0.0.2:4000", 2}, master_again{"127.0.0.1:4001", 1};
    const std::string query = "\xC8\x4A"s + "D0013\0\0\0"s, out = "\x44\x15\x00\x00\x01\x00"s;
    const std::string id = "D0013\0\0\0"s, fields = FieldsBlock("D0013", 11, 3, 2026);
    const auto run = [&](int tag, int64_t at, const std::string& cued, const std::string& clip) {
        return std::vector<std::pair<int, std::pair<std::string, int64_t>>>{
            {tag, {query, at}}, {tag, {"\xA8\x02"s + cued, at + 100}}, {tag, {out, at + 300}}, {0, {clip, at + 550}},
            {tag + 100, {"\x20\x02"s, at + 600}}};
    };
    struct Case {
        const char* name;
        bool takeover;            // at a kill (else at a restart)
        double copy_begun;        // the backup's last whole copy before the kill began then (run seconds)
        double took_over;         // the backup took over then (a kill) or handed back then (a restart)
        int64_t second_ms;        // the backup's run (the master's is at 3600002)
        DrillSender first_by, second_by;
        std::string master_cue, master_fields, backup_cue;
        const char* finding;      // "" when reported, not failed
    };
    const std::vector<Case> cases = {
        {"at a kill, as the mirroring leaves it", true, 3599.2, 3608.0, 3608012, master, backup, id, fields, id, ""},
        {"at a kill, the backup's run cued up under another ID", true, 3599.2, 3608.0, 3608012, master, backup, id, fields,
         "D0012\0\0\0"s,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its record cue-up A8 02 names \"D0012\", not \"D0013\" (its run by the "
         "backup at the handover)"},
        {"at a kill, a whole copy began after the master's run", true, 3600.1, 3608.0, 3608012, master, backup, id, fields, id,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received 2 times"},
        {"at a kill, the backup's run 4 s after it took over", true, 3599.2, 3604.0, 3608012, master, backup, id, fields, id,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received 2 times"},
        {"at a kill, both runs by the master", true, 3599.2, 3608.0, 3608012, master, master_again, id, fields, id,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received 2 times"},
        {"at a restart, as the mirroring leaves it", false, 0, 3602.0, 3600002, master, backup, id, fields, id, ""},
        {"at a restart, the master's kill date a day off", false, 0, 3602.0, 3600002, master, backup, id,
         FieldsBlock("D0013", 12, 3, 2026), id,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: its clip fields CF 44 give the kill date 2026-03-12, not 2026-03-11 (7 "
         "days on) (its run by the master at the handover)"},
        {"at a restart, the backup's run 3 s after it yielded", false, 0, 3602.0, 3605002, master, backup, id, fields, id,
         "event 1 on SV3 due 2026-03-04 10:00:00.000: received 2 times"},
        {"at a restart, both runs by the backup", false, 0, 3602.0, 3600002, DrillSender{"127.0.0.2:4001", 2}, backup, id,
         fields, id, "event 1 on SV3 due 2026-03-04 10:00:00.000: received 2 times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLedger l(s, w);
        l.Restarted(1, 1800);
        l.TookOver(1790);   // the master's earlier kill
        l.HandedBack(1801);
        l.MirrorCopied(1900, 1901);
        if (c.takeover) {
            l.MirrorCopied(c.copy_begun, c.copy_begun + 0.9);
            l.Killed(3601.3);
            l.TookOver(c.took_over);
        } else {
            l.Killed(3500);
            l.TookOver(3507);
            l.Restarted(1, 3599.0);
            l.HandedBack(c.took_over);
        }
        ServerReceiptReader reader;
        const auto send = [&](const std::vector<std::pair<int, std::pair<std::string, int64_t>>>& traffic, const DrillSender& by) {
            for (const auto& [tag, sent] : traffic) {
                int sequence = 0;
                const std::string d = BuildServerDatagram(BuildChannelHeader('1', 3, static_cast<uint8_t>(tag), sequence), 3, sent.first);
                if (const std::optional<ServerReceipt> r = reader.Read(3, d, sent.second, by)) l.Received(*r);
            }
        };
        // The two runs' blocks interleave when they go in one millisecond.
        auto first = run(11, 3600002, c.master_cue, c.master_fields);
        auto second = run(21, c.second_ms, c.backup_cue, fields);
        if (c.second_ms == 3600002) {
            for (size_t k = 0; k < first.size(); ++k) {
                send({first[k]}, c.first_by);
                send({second[k]}, c.second_by);
            }
        } else {
            send(first, c.first_by);
            send(second, c.second_by);
        }
        l.Received({4, 2, 7200.002});
        const DrillTally t = l.Tally();
        const std::vector<std::string> f = l.Findings();
        const bool reported = std::string(c.finding).find("received 2 times") == std::string::npos;
        EXPECT_EQ(t.handover, reported ? 1 : 0);
        EXPECT_EQ(t.doubled, reported ? 0 : 1);
        EXPECT_EQ(l.Holds(), !*c.finding);
        if (*c.finding) {
            ASSERT_EQ(f.size(), 1u);
            EXPECT_EQ(f[0].substr(0, std::string(c.finding).size()), c.finding);
        } else {
            EXPECT_TRUE(f.empty()) << f.front();
            // The note names the event, both stations and the window.
            const std::vector<std::string> notes = l.Notes();
            ASSERT_FALSE(notes.empty());
            EXPECT_EQ(notes.back().rfind("event 1 on SV3 due 2026-03-04 10:00:00.000: taken by both stations at a handover (", 0), 0u)
                << notes.back();
            EXPECT_NE(notes.back().find(" from the master"), std::string::npos) << notes.back();
            EXPECT_NE(notes.back().find(" from the backup"), std::string::npos) << notes.back();
            EXPECT_NE(notes.back().find(c.takeover ? "before it was killed, after the backup's last whole copy"
                                                   : "started again 1.0 s before, and the backup, yielding only"),
                      std::string::npos)
                << notes.back();
        }
    }
}

// The same on a device, whose starts name no station: the start before the kill was the master's
// (the backup did not run the automation), the one after it the backup's (the master was down).
TEST_F(LedgerCase, ADeviceStartTakenAgainByTheBackupTakingOverIsReportedWhenTheMirroringLeftIt) {
    PlannedEvent deck = Event(3, kDrillDeckKey + 1, 10 * 3600.0, false);
    deck.device = DrillDevice::Deck;
    deck.command = 2;   // Play
    s.events.push_back(deck);
    struct Case {
        const char* name;
        double copy_begun;
        const char* again;
        bool holds;
        const char* finding;
    };
    const std::vector<Case> cases = {
        {"as the mirroring leaves it", 3599.2, "Play", true, ""},
        {"the backup's run told Record", 3599.2, "Record", false,
         "event 3 on deck 1 due 2026-03-04 10:00:00.000: deck 1 was told Record, not Play (on one of its runs, by both stations "
         "at a handover)"},
        {"a whole copy began after the master's run", 3600.6, "Play", false,
         "event 3 on deck 1 due 2026-03-04 10:00:00.000: started 2 times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLedger l(s, w);
        Take(l, 3, 36000, 36000);
        l.MirrorCopied(c.copy_begun, c.copy_begun + 0.3);
        l.SeenOnDevice(kDrillDeckKey + 1, 3600.5, 1, "Play");
        l.Killed(3601.3);
        l.TookOver(3608.0);
        l.SeenOnDevice(kDrillDeckKey + 1, 3608.3, 1, c.again);
        Take(l, 4, 39600, 39600);
        EXPECT_EQ(l.Holds(), c.holds);
        EXPECT_EQ(l.Tally().handover, std::string(c.finding).find("started 2 times") == std::string::npos ? 1 : 0);
        const std::vector<std::string> f = l.Findings();
        if (*c.finding) {
            ASSERT_FALSE(f.empty());
            EXPECT_EQ(f[0].substr(0, std::string(c.finding).size()), c.finding);
        } else {
            EXPECT_TRUE(f.empty()) << f.front();
        }
    }
}

// A device start seen at its due's time goes to that due when its only start came long before (run
// early by the stepped clock, again after the master's restart), not to the device's next due
// seven minutes on, which then gets its own start.
TEST_F(LedgerCase, ADeviceStartAtItsTimeGoesToTheDueRunEarlyNotToTheNextDue) {
    for (const int number : {3, 4}) {
        PlannedEvent deck = Event(number, kDrillDeckKey + 1, 10 * 3600.0 + (number == 4 ? 420 : 0), false);
        deck.device = DrillDevice::Deck;
        deck.command = 2;   // Play
        s.events.push_back(deck);
    }
    StartLedger l(s, w);
    Take(l, 3, 36000, 36000);
    l.SeenOnDevice(kDrillDeckKey + 1, 60, 1, "Play");
    l.Restarted(1, 1800);
    l.SeenOnDevice(kDrillDeckKey + 1, 3600.5, 1, "Play");
    l.SeenOnDevice(kDrillDeckKey + 1, 4020.5, 1, "Play");
    Take(l, 4, 39600, 39600);
    EXPECT_EQ(l.Tally().rerun_after_restart, 1);
    EXPECT_EQ(l.Tally().doubled, 0);
    const std::vector<std::string> f = l.Findings();
    EXPECT_TRUE(f.empty()) << f.front();
}

// The clip fields the station writes for a record are those the drill owes, read by the drill's
// own table: the two encodings agree on a clean record (and a kill date across a month's end).
TEST(DrillReceipts, TheStationsClipFieldsReadAsTheRecordOwes) {
    ClipAttributes a;
    a.id = "D0013";
    a.kill_date = ShortDateText(DateSerial(2026, 4, 3));
    a.description = "Drill 1";
    a.agency = "DRILL";
    a.type = "DRL";
    a.source = "SV-3-QVX_AUTO";
    const ClipAttributeBlocks blocks = BuildClipAttributeBlocks(a, false, false, "drill");
    ASSERT_FALSE(blocks.blocks.empty());
    int sequence = 0;
    ServerReceiptReader reader;
    int seq = 0;
    reader.Read(3, BuildServerDatagram(BuildChannelHeader('1', 3, 11, seq), 3, server_command::kClipInformation + std::string("D0013\0\0\0", 8)), 1000);
    const std::optional<ServerReceipt> r =
        reader.Read(3, BuildServerDatagram(BuildChannelHeader('1', 3, 0, sequence), 3, blocks.blocks.front()), 1500);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->kind, DrillServerKind::ClipFields);
    EXPECT_EQ(r->event, 1);
    EXPECT_EQ(r->id, "D0013");
    const DrillClipFields owed = DrillOwedClipFields(DateSerial(2026, 3, 27), 7, "Drill 1", "DRILL", "DRL", DrillDomainForm{});
    EXPECT_EQ(r->fields.mask, owed.mask);
    EXPECT_EQ(std::tie(r->fields.kill_year, r->fields.kill_month, r->fields.kill_day), std::tie(owed.kill_year, owed.kill_month, owed.kill_day));
    EXPECT_EQ(owed.kill_month, 4);
    EXPECT_EQ(r->fields.description, owed.description);
    EXPECT_EQ(r->fields.agency, owed.agency);
    EXPECT_EQ(r->fields.type, owed.type);
}

// A time code block's label on each kind of domain: PAL's 25 frames, 30 frames, and NTSC's drop
// frame, whose frames run at 29.97 a second and whose labels skip two numbers at each minute's start
// but every tenth's.
TEST(DrillReceipts, ATimeCodesLabelFollowsItsDomainsRate) {
    struct Row {
        double seconds;
        int fps;
        bool drop;
        const char* want;
    };
    const Row rows[] = {
        {60 - 0.04, 25, false, "00:00:59;24"},     {10 * 3600.0 + 70, 25, false, "10:01:10;00"},
        {1.5, 30, false, "00:00:01;15"},           {1798 * 1.001 / 30, 30, true, "00:00:59;28"},
        {1800 * 1.001 / 30, 30, true, "00:01:00;02"}, {18000 * 1.001 / 30, 30, true, "00:10:00;18"},
        {17982 * 1.001 / 30, 30, true, "00:10:00;00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.want);
        DrillDomainForm d;
        d.fps = r.fps;
        d.drop_frame = r.drop;
        EXPECT_EQ(DrillTimecodeLabel(r.seconds, d), r.want);
    }
}

// A numbered ID keeps the domain's ID length: the ID is cut to make room for the number.
TEST(DrillReceipts, ANumberedIdFitsItsDomain) {
    struct Row {
        const char* id;
        int count;
        size_t length;
        const char* want;
    };
    const Row rows[] = {
        {"D0013", 1, 8, "D00131"},      {"D0013", 2, 8, "D00132"},   {"D0013P", 12, 8, "D0013P12"},
        {"ABCDEFGH", 1, 8, "ABCDEFG1"}, {"ABCDEFGH", 10, 8, "ABCDEF10"}, {"LONGER-THAN-EIGHT", 3, 32, "LONGER-THAN-EIGHT3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        DrillDomainForm d;
        d.id_length = r.length;
        EXPECT_EQ(DrillNumberedId(r.id, r.count, d), r.want);
        // The station's own numbering, each number from the one before, agrees.
        std::string station = r.id;
        for (int k = 1; k <= r.count; ++k) station = BuildNumberedID(r.length > 8, station, k);
        station.erase(station.find_last_not_of('\0') + 1);
        EXPECT_EQ(station, r.want);
    }
}

// On the long-ID domain (SV65-72) a record or play names its clip in full by the long-ID lookup,
// then goes on under the ClipID8 the server answered (a step, not another start), and an Exact
// Record or Exact Play is started by the timed start at its start time, to the frame.
TEST_F(LedgerCase, AStartOnTheLongIdDomainIsJudgedByItsLookupAndItsTimedStart) {
    using namespace std::string_literals;
    const DrillSender master{"127.0.0.1:4000", 1};
    // Event 1 is due at 10:00:00 (an exact one starts at 10:00:10;00) on Wednesday 2026-03-04.
    const std::string long_id = "D001-LONGERTHANEIGHTCHARS";
    const std::string day_id = long_id + "3";
    const auto lookup = [](const std::string& id) { return "\xCF\xC4"s + static_cast<char>(id.size()) + id; };
    const std::string step = "\xC8\x4A"s + "S0000001"s;   // the ClipID8 the server gave it
    const std::string out = "\x44\x15\x00\x00\x01\x00"s;
    const std::string timed = "\xC4\xCD\x00\x10\x00\x10"s;   // 10:00:10;00
    struct Send {
        int tag;
        std::string block;
        int64_t at_ms;
    };
    const std::string cue = "\xA8\x02"s + "S0000001"s;   // its record cue-up, under that ClipID8
    // Its clip fields on an extended-ID domain: the kill date (seven days on, 2026-03-11) and the
    // type (the description and agency go as text attributes).
    std::string fields = "\xCF\x44"s + "S0000001"s + static_cast<char>(8 + 64) + std::string(59, '\0');
    const unsigned word = 11 * 2048 + 3 * 128 + 2026 - 1900;
    fields[11 + 12] = static_cast<char>(word & 0xFF);
    fields[11 + 13] = static_cast<char>(word >> 8);
    fields.replace(11 + 54, 3, "DRL");
    const auto record = [&](const std::string& first, const std::string& start) {
        std::vector<Send> v{{11, first, 3600002}, {11, step, 3600100}, {11, cue, 3600200}, {11, out, 3600300},
                            {0, fields, 3600600}};
        if (!start.empty()) v.push_back({111, start, 3600600});
        v.push_back({111, "\x20\x02"s, 3600600});
        return v;
    };
    struct Case {
        const char* name;
        int command;
        std::vector<Send> sent;
        const char* finding;   // "" when the run holds
    };
    const std::string head = "event 1 on SV66 due 2026-03-04 10:00:00.000: ";
    const std::vector<Case> cases = {
        {"an Exact Record as owed", 4, record(lookup(day_id), timed), ""},
        {"a Record as owed", 2, record(lookup(day_id), ""), ""},
        {"its ID cut to eight characters", 2, record(lookup(day_id.substr(0, 8)), ""), "sent under the ID \"D001-LON\", not the day's ID"},
        {"named as on an 8-byte domain", 2,
         {{11, "\xC8\x4A"s + day_id.substr(0, 8), 3600002}, {11, "\xA8\x02"s + day_id.substr(0, 8), 3600200},
          {11, out, 3600300}, {0, fields, 3600600}, {111, "\x20\x02"s, 3600600}},
         "sent as ID query C8 4A, not long-ID lookup CF C4"},
        {"its timed start a frame short", 4, record(lookup(day_id), "\xC4\xCD\x24\x09\x00\x10"s),
         "its timed start C4 CD reads 10:00:09;24, not its start 10:00:10;00"},
        {"its timed start never sent", 4, record(lookup(day_id), ""), "received, but its timed start C4 CD never came"},
        {"an Exact Play as owed", 6,
         {{11, lookup(long_id), 3600002}, {11, "\x28\x31"s + "S0000001"s, 3600100}, {11, timed, 3600100}, {11, "\x20\x01"s, 3600100}},
         ""},
    };
    // The ClipID8 read as its long ID by the server's catalogue, or else by the conversation.
    for (const bool catalogue : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(catalogue ? " (catalogue)" : " (conversation)"));
        PlannedEvent& e = s.events[0];
        e.channel = 66;
        e.record.server[0].Server = 66;
        Command(1, c.command);
        for (size_t d = 0; d < 7; ++d) e.record.server[0].DayIDs[d] = c.command <= 4 ? long_id + std::to_string(d) : long_id;
        StartLedger l(s, w);
        l.SetDomain(66, DrillDomainForm{.fps = 25, .drop_frame = false, .id_length = 32, .extended_ids = true});
        ServerReceiptReader reader;
        // The server keeps the clip under the ClipID8 it answered the lookup with.
        if (catalogue)
            reader.SetLongIds([&](int, std::string_view id8) {
                return id8 == "S0000001" ? (c.command <= 4 ? day_id : long_id) : std::string();
            });
        int sequence = 0;
        for (const Send& x : c.sent) {
            sequence = 0;
            const std::string d = BuildServerDatagram(BuildChannelHeader('1', 66, static_cast<uint8_t>(x.tag), sequence), 2, x.block);
            if (const std::optional<ServerReceipt> r = reader.Read(66, d, x.at_ms, master)) l.Received(*r);
        }
        l.Received({4, 2, 7200.002});
        const std::vector<std::string> f = l.Findings();
        EXPECT_EQ(l.Holds(), !*c.finding);
        if (*c.finding) {
            // Read by the conversation, the blocks after a cut lookup name the cut ID too.
            ASSERT_EQ(f.size(), catalogue || std::string(c.name) != "its ID cut to eight characters" ? 1u : 3u);
            EXPECT_EQ(f[0].rfind(head + c.finding, 0), 0u) << f[0];
        } else {
            EXPECT_TRUE(f.empty()) << f.front();
        }
    }
}

// A record of a time-code mode: with a preset time code it is cued at the preset (AC 02, the frames
// byte with the drop-frame flag 40 where Preset_Drop_Frame is on) after the mode block C1 B7 00, and
// its out point is the preset plus its duration; with another mode (VITC 1: C1 B7 02) a plain cue-up
// follows the mode block. The protect partner's conversation owes the same. Each fault planted in
// those blocks is a finding naming the event and the block.
TEST_F(LedgerCase, ARecordOfATimecodeModeIsJudgedByItsModeBlockItsPresetCueUpAndItsOutPoint) {
    using namespace std::string_literals;
    const DrillSender master{"127.0.0.1:4000", 1};
    struct Send {
        int channel, tag;
        std::string block;
        int64_t at_ms;
    };
    // Time-code bytes: frames, seconds, minutes, hours, in BCD.
    const auto bcd = [](int h, int m, int sec, int f, bool drop = false) {
        const auto b = [](int v) { return static_cast<char>((v / 10) << 4 | v % 10); };
        return std::string{static_cast<char>(b(f) | (drop ? 0x40 : 0)), b(sec), b(m), b(h)};
    };
    const std::string id = "D0013\0\0\0"s, partner_id = "D0013P\0\0"s;
    const std::string preset_cue = "\xAC\x02"s + bcd(1, 2, 3, 4, true) + id;   // at 01:02:03;04, drop-frame flag on
    const std::string preset_out = "\x44\x15"s + bcd(1, 3, 3, 4);              // the preset plus a minute
    const std::string mode_preset = "\xC1\xB7\x00"s, mode_vitc = "\xC1\xB7\x02"s;
    // A record's conversation: its ID query, the mode block (tag 0), its cue-up, out point, clip
    // fields and record command; on SV81 its partner SV89's the same under its own tag.
    const auto recorded = [&](int channel, const std::string& mode, const std::string& cue, const std::string& out,
                              const std::string& for_id = "D0013") {
        const int tag = channel == 89 ? 12 : 11;
        const int64_t at = channel == 89 ? 3600003 : 3600002;
        std::string with_id = cue;
        if (with_id.size() > 8) with_id.replace(with_id.size() - 8, 8, for_id == "D0013" ? id : partner_id);
        std::vector<Send> v{{channel, tag, "\xC8\x4A"s + (for_id == "D0013" ? id : partner_id), at}};
        if (!mode.empty()) v.push_back({channel, 0, mode, at + 97});
        v.push_back({channel, tag, with_id, at + 98});
        if (!out.empty()) v.push_back({channel, tag, out, at + 300});
        v.push_back({channel, 0, FieldsBlock(for_id, 11, 3, 2026), at + 550});
        v.push_back({channel, tag + 100, "\x20\x02"s, at + 600});
        return v;
    };
    const auto both = [](std::vector<Send> a, const std::vector<Send>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        int channel, type;
        bool drop;               // the stations' Preset_Drop_Frame
        std::vector<Send> sent;
        const char* finding;     // "" when the run holds
        int fps = 25;
        double extra = 0;        // seconds of the record past its minute
        const char* preset = "01:02:03;04";
    };
    const std::string head = "event 1 on SV3 due 2026-03-04 10:00:00.000: ";
    const std::vector<Case> cases = {
        {"a preset record as owed", 3, 1, true, recorded(3, mode_preset, preset_cue, preset_out), ""},
        {"its drop-frame flag missing", 3, 1, true, recorded(3, mode_preset, "\xAC\x02"s + bcd(1, 2, 3, 4) + id, preset_out),
         "its record cue-up at AC 02 lacks the drop-frame flag 40 that Preset_Drop_Frame on gives it"},
        {"as owed with Preset_Drop_Frame off", 3, 1, false, recorded(3, mode_preset, "\xAC\x02"s + bcd(1, 2, 3, 4) + id, preset_out), ""},
        {"the flag though Preset_Drop_Frame is off", 3, 1, false, recorded(3, mode_preset, preset_cue, preset_out),
         "its record cue-up at AC 02 carries the drop-frame flag 40, which Preset_Drop_Frame off leaves out"},
        {"its preset a frame off", 3, 1, true, recorded(3, mode_preset, "\xAC\x02"s + bcd(1, 2, 3, 3, true) + id, preset_out),
         "its record cue-up at AC 02 reads 01:02:03;03, not its preset 01:02:03;04"},
        {"cued up with no preset", 3, 1, true, recorded(3, mode_preset, "\xA8\x02"s + id, preset_out),
         "its record cue-up A8 02 came, not record cue-up at AC 02 at its preset 01:02:03;04"},
        {"its out point the bare duration", 3, 1, true, recorded(3, mode_preset, preset_cue, "\x44\x15"s + bcd(0, 1, 0, 0)),
         "its out point 44 15 reads 00:01:00;00, not its preset plus its duration 01:03:03;04"},
        {"its mode block missing", 3, 1, true, recorded(3, "", preset_cue, preset_out),
         "its record cue-up at AC 02 came with no time-code mode block C1 B7 (owed C1 B7 00)"},
        {"a VITC record as owed", 3, 3, true, recorded(3, mode_vitc, "\xA8\x02"s + id, "\x44\x15"s + bcd(0, 1, 0, 0)), ""},
        {"a VITC record's mode block missing", 3, 3, true, recorded(3, "", "\xA8\x02"s + id, "\x44\x15"s + bcd(0, 1, 0, 0)),
         "its record cue-up A8 02 came with no time-code mode block C1 B7 (owed C1 B7 02)"},
        {"a VITC record told the preset mode", 3, 3, true, recorded(3, mode_preset, "\xA8\x02"s + id, "\x44\x15"s + bcd(0, 1, 0, 0)),
         "its record cue-up A8 02 came after the time-code mode block C1 B7 00, not C1 B7 02"},
        {"a VITC record cued at a preset", 3, 3, true, recorded(3, mode_vitc, preset_cue, "\x44\x15"s + bcd(0, 1, 0, 0)),
         "its record cue-up at AC 02 came, not record cue-up A8 02 (it has no preset time code)"},
        // At NTSC the preset's frames count 30 a second: 01:02:03;25 plus 1:00 and 10 frames is
        // 01:03:04;05 (a sum at 25 frames a second gives 01:03:04;10).
        {"an NTSC preset record as owed", 3, 1, true,
         recorded(3, mode_preset, "\xAC\x02"s + bcd(1, 2, 3, 25, true) + id, "\x44\x15"s + bcd(1, 3, 4, 5)), "", 30, 1.0 / 3,
         "01:02:03;25"},
        {"an NTSC preset plus its duration at 25 frames", 3, 1, true,
         recorded(3, mode_preset, "\xAC\x02"s + bcd(1, 2, 3, 25, true) + id, "\x44\x15"s + bcd(1, 3, 4, 10)),
         "its out point 44 15 reads 01:03:04;10, not its preset plus its duration 01:03:04;05", 30, 1.0 / 3, "01:02:03;25"},
        // SV81 protected by SV89: the partner is cued at the same preset, its out point the preset
        // plus the duration as the main channel's.
        {"a protected preset record as owed", 81, 1, true,
         both(recorded(81, mode_preset, preset_cue, preset_out), recorded(89, mode_preset, preset_cue, preset_out, "D0013P")), ""},
        {"its partner's drop-frame flag missing", 81, 1, true,
         both(recorded(81, mode_preset, preset_cue, preset_out),
              recorded(89, mode_preset, "\xAC\x02"s + bcd(1, 2, 3, 4) + id, preset_out, "D0013P")),
         "its protect partner SV89's record cue-up at AC 02 lacks the drop-frame flag 40 that Preset_Drop_Frame on gives it"},
        {"its partner's out point from 00:00:00;00", 81, 1, true,
         both(recorded(81, mode_preset, preset_cue, preset_out),
              recorded(89, mode_preset, preset_cue, "\x44\x15"s + bcd(0, 1, 0, 0), "D0013P")),
         "its protect partner SV89's out point 44 15 reads 00:01:00;00, not 01:03:03;04"},
        {"its partner's mode block missing", 81, 3, true,
         both(recorded(81, mode_vitc, "\xA8\x02"s + id, "\x44\x15"s + bcd(0, 1, 0, 0)),
              recorded(89, "", "\xA8\x02"s + id, "\x44\x15"s + bcd(0, 1, 0, 0), "D0013P")),
         "its protect partner SV89's record cue-up A8 02 came with no time-code mode block C1 B7 (owed C1 B7 02)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlannedEvent& e = s.events[0];
        e.channel = c.channel;
        e.record.server[0].Server = static_cast<int16_t>(c.channel);
        Command(1, 2);
        e.record.server[0].head.EndSeconds += c.extra;
        e.record.server[0].TimecodeType = static_cast<int16_t>(c.type);
        e.record.server[0].PresetTimecode = c.type == 1 ? c.preset : "";
        DrillWindow run = w;
        run.fps = c.fps;
        run.preset_drop_frame = c.drop;
        StartLedger l(s, run);
        for (const int ch : {c.channel, c.channel + kDrillProtectOffset}) l.SetDomain(ch, DrillDomainForm{.fps = c.fps});
        ServerReceiptReader reader(c.fps);
        for (const Send& x : c.sent) {
            int sequence = 0;
            const std::string d = BuildServerDatagram(BuildChannelHeader('1', x.channel, static_cast<uint8_t>(x.tag), sequence),
                                                      (x.channel - 1) % kDrillCodecsPerServer + 1, x.block);
            if (const std::optional<ServerReceipt> r = reader.Read(x.channel, d, x.at_ms, master)) l.Received(*r);
        }
        l.Received({4, 2, 7200.002});
        const std::vector<std::string> f = l.Findings();
        EXPECT_EQ(l.Holds(), !*c.finding);
        if (*c.finding) {
            ASSERT_EQ(f.size(), 1u) << f.front();
            const std::string want = (c.channel == 81 ? "event 1 on SV81 due 2026-03-04 10:00:00.000: " : head) + c.finding;
            EXPECT_EQ(f[0].rfind(want, 0), 0u) << f[0];
        } else {
            EXPECT_TRUE(f.empty()) << f.front();
        }
    }
}

// The station's own blocks of a record at a preset time code read as the drill owes them: the mode
// block, the cue-up at the preset with the drop-frame flag as Preset_Drop_Frame gives it.
TEST(DrillReceipts, TheStationsPresetCueUpReadsAsTheRecordOwes) {
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "Preset_Drop_Frame on" : "Preset_Drop_Frame off");
        ServerReceiptReader reader(30);
        const TimecodeBcd b = TimecodeToBcd(Timecode::FromTextFields(VideoStandard::Ntsc, "01:02:03;29"), drop);
        int sequence = 0;
        const auto read = [&](int tag, const std::string& block, int64_t at) {
            return reader.Read(3, BuildServerDatagram(BuildChannelHeader('1', 3, static_cast<uint8_t>(tag), sequence), 3, block), at);
        };
        std::string id8 = "D0013";
        id8.resize(8, '\0');
        ASSERT_TRUE(read(11, server_command::kClipInformation + id8, 1000));
        const std::optional<ServerReceipt> mode = read(0, TimecodeModeBlock(1), 1100);
        ASSERT_TRUE(mode);
        EXPECT_EQ(mode->kind, DrillServerKind::TimecodeMode);
        EXPECT_EQ(mode->mode, DrillTimecodeModeByte(1));
        const std::optional<ServerReceipt> cue =
            read(11, server_command::kRecordCueUpAt + std::string(b.begin(), b.end()) + id8, 1101);
        ASSERT_TRUE(cue);
        EXPECT_EQ(cue->kind, DrillServerKind::CueUpAt);
        EXPECT_EQ(cue->timecode, "01:02:03;29");
        EXPECT_EQ(cue->drop_flag, drop);
        EXPECT_EQ(cue->id, "D0013");
    }
    // The other modes' bytes, as the station sends them.
    for (const int type : {2, 3, 4, 5}) {
        SCOPED_TRACE(type);
        const std::string block = TimecodeModeBlock(type);
        ASSERT_EQ(block.size(), 3u);
        EXPECT_EQ(static_cast<uint8_t>(block[2]), DrillTimecodeModeByte(type));
    }
}

// On the long-ID domain a record whose long ID the server holds (a protected clip) asks for the
// numbered long ID by the long-ID lookup again; that is owed only when the server held the ID, and
// the steps after it name the numbered ID.
TEST_F(LedgerCase, ANumberedLongIdIsOwedOnlyWhenTheServerHeldTheLongId) {
    using namespace std::string_literals;
    const DrillSender master{"127.0.0.1:4000", 1};
    const std::string long_id = "D001-LONGERTHANEIGHTCHARS";
    const std::string day_id = long_id + "3";
    const auto lookup = [](const std::string& id) { return "\xCF\xC4"s + static_cast<char>(id.size()) + id; };
    std::string fields = "\xCF\x44"s + "S0000002"s + static_cast<char>(8 + 64) + std::string(59, '\0');
    const unsigned word = 11 * 2048 + 3 * 128 + 2026 - 1900;
    fields[11 + 12] = static_cast<char>(word & 0xFF);
    fields[11 + 13] = static_cast<char>(word >> 8);
    fields.replace(11 + 54, 3, "DRL");
    struct Send {
        int tag;
        std::string block;
        int64_t at_ms;
    };
    // The lookup finds the held clip (H0000001), whose status says it is protected; the job looks up
    // the numbered long ID, creates its clip (S0000002) and records it.
    const auto record = [&](const std::string& numbered) {
        return std::vector<Send>{{11, lookup(day_id), 3600002},
                                 {11, "\xC8\x4A"s + "H0000001"s, 3600050},
                                 {11, lookup(numbered), 3600100},
                                 {11, "\xCF\xC2"s + static_cast<char>(numbered.size()) + numbered, 3600150},
                                 {11, "\xA8\x02"s + "S0000002"s, 3600200},
                                 {11, "\x44\x15\x00\x00\x01\x00"s, 3600300},
                                 {0, fields, 3600600},
                                 {111, "\x20\x02"s, 3600600}};
    };
    struct Case {
        const char* name;
        bool held;
        std::vector<Send> sent;
        const char* finding;
    };
    const std::string head = "event 1 on SV66 due 2026-03-04 10:00:00.000: ";
    const std::vector<Case> cases = {
        {"numbered as its long ID was held", true, record(day_id + "1"), ""},
        {"numbered though its long ID was free", false, record(day_id + "1"),
         "its numbered long-ID lookup CF C4 asked for \"D001-LONGERTHANEIGHTCHARS31\", but SV66's server did not hold "
         "\"D001-LONGERTHANEIGHTCHARS3\": no numbered ID was owed"},
        {"numbered 2 at its first number", true, record(day_id + "2"),
         "its numbered long-ID lookup CF C4 names \"D001-LONGERTHANEIGHTCHARS32\", not \"D001-LONGERTHANEIGHTCHARS31\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlannedEvent& e = s.events[0];
        e.channel = 66;
        e.record.server[0].Server = 66;
        Command(1, 2);
        for (size_t d = 0; d < 7; ++d) e.record.server[0].DayIDs[d] = long_id + std::to_string(d);
        StartLedger l(s, w);
        l.SetDomain(66, DrillDomainForm{.fps = 25, .drop_frame = false, .id_length = 32, .extended_ids = true});
        ServerReceiptReader reader;
        // The server keeps the held clip under H0000001; the numbered one it creates, it names anew.
        reader.SetLongIds([&](int, std::string_view id8) { return id8 == "H0000001" && c.held ? day_id : std::string(); });
        reader.SetCatalogue([&](int, std::string_view id) { return c.held && id == day_id; });
        for (const Send& x : c.sent) {
            int sequence = 0;
            const std::string d = BuildServerDatagram(BuildChannelHeader('1', 66, static_cast<uint8_t>(x.tag), sequence), 2, x.block);
            if (const std::optional<ServerReceipt> r = reader.Read(66, d, x.at_ms, master)) l.Received(*r);
        }
        l.Received({4, 2, 7200.002});
        const std::vector<std::string> f = l.Findings();
        EXPECT_EQ(l.Holds(), !*c.finding);
        if (*c.finding) {
            ASSERT_FALSE(f.empty());
            EXPECT_EQ(f[0].rfind(head + c.finding, 0), 0u) << f[0];
        } else {
            EXPECT_TRUE(f.empty()) << f.front();
        }
    }
}

// An Exact Play on the long-ID domain that the clock's forward step ran early sends its timed start
// at once; the server waits for its own time, and the station's check finds it not playing: the
// step explains that failure, and nothing does without the step.
TEST_F(LedgerCase, AnExactStartRunEarlyOnTheLongIdDomainWaitsForTheServersTime) {
    using namespace std::string_literals;
    const std::string long_id = "P001-LONGERTHANEIGHTCHARS";
    const DrillSender master{"127.0.0.1:4000", 1};
    for (const bool stepped : {true, false}) {
        SCOPED_TRACE(stepped);
        PlannedEvent& e = s.events[0];
        e.channel = 66;
        e.record.server[0].Server = 66;
        Command(1, 6);
        for (size_t d = 0; d < 7; ++d) e.record.server[0].DayIDs[d] = long_id;
        StartLedger l(s, w);
        l.SetDomain(66, DrillDomainForm{.fps = 25, .drop_frame = false, .id_length = 32, .extended_ids = true});
        DrillFault forward;
        forward.kind = DrillFaultKind::ClockForward;
        forward.at_ms = 1800 * 1000;
        forward.step_ms = 3600 * 1000;
        if (stepped) {
            l.SetFaults({forward});
            l.ClockOffset(0, 0);
            l.ClockOffset(1800, 3600 * 1000.0);
            l.ClockOffset(1830, 0);
        }
        ServerReceiptReader reader;
        int sequence = 0;
        for (const std::string& block : {"\xCF\xC4"s + static_cast<char>(long_id.size()) + long_id, "\x28\x31"s + "S0000001"s,
                                         "\xC4\xCD\x00\x10\x00\x10"s, "\x20\x01"s}) {
            sequence = 0;
            const std::string d = BuildServerDatagram(BuildChannelHeader('1', 66, 11, sequence), 2, block);
            if (const std::optional<ServerReceipt> r = reader.Read(66, d, 1800001, master)) l.Received(*r);
        }
        l.Reported(1, "EVENT ERROR (Not Playing).   Event Details: Overall Description:Drill 1 Active:1", 3611);
        l.Received({4, 2, 7200.002});
        if (stepped) {
            const std::vector<std::string> f = l.Findings();
            EXPECT_TRUE(f.empty()) << f.front();
            EXPECT_EQ(l.Tally().failed_reported, 1);
        } else {
            EXPECT_FALSE(l.Holds());
        }
    }
}

// A clock stepped on over a Stop and a Pause of one channel runs both in one millisecond: each
// block goes to the due of its own kind, whichever of them the clock reached last.
TEST_F(LedgerCase, TransportsRunAtOnceGoToTheDuesOfTheirOwnKind) {
    s.events.push_back(Event(3, 3, 10 * 3600.0 + 1200, false));   // 10:20
    Command(1, 7);                                                   // Stop at 10:00
    Command(3, 8);                                                   // Pause at 10:20
    DrillFault forward;
    forward.kind = DrillFaultKind::ClockForward;
    forward.at_ms = 1800 * 1000;
    forward.step_ms = 3600 * 1000;
    using namespace std::string_literals;
    const DrillSender master{"127.0.0.1:4000", 1};
    StartLedger l(s, w);
    l.SetFaults({forward});
    l.ClockOffset(0, 0);
    l.ClockOffset(1800, 3600 * 1000.0);
    l.ClockOffset(1830, 0);
    ServerReceiptReader reader;
    int sequence = 0;
    for (const std::string& block : {"\x20\x00"s, "\x21\x13\x00"s}) {
        const std::string d = BuildServerDatagram(BuildChannelHeader('1', 3, 0, sequence), 3, block);
        if (const std::optional<ServerReceipt> r = reader.Read(3, d, 1800001, master)) l.Received(*r);
    }
    l.Received({4, 2, 7200.002});
    const std::vector<std::string> f = l.Findings();
    EXPECT_TRUE(f.empty()) << f.front();
    EXPECT_EQ(l.Tally().wrong, 0);
    EXPECT_EQ(l.Tally().received, 3);
}

// The same on a protected channel: each copy its partner gets goes to the start whose main block
// was the same command, though both went out in one millisecond.
TEST_F(LedgerCase, APartnersCopiesOfTransportsRunAtOnceGoToTheStartsOfTheirOwnKind) {
    s.events[0].channel = 81;
    s.events.push_back(Event(3, 81, 10 * 3600.0 + 1200, false));   // 10:20
    Command(1, 7);                                                    // Stop at 10:00
    Command(3, 8);                                                    // Pause at 10:20
    DrillFault forward;
    forward.kind = DrillFaultKind::ClockForward;
    forward.at_ms = 1800 * 1000;
    forward.step_ms = 3600 * 1000;
    using namespace std::string_literals;
    const DrillSender master{"127.0.0.1:4000", 1};
    for (const bool pause_first : {false, true}) {
        SCOPED_TRACE(pause_first);
        StartLedger l(s, w);
        l.SetFaults({forward});
        l.ClockOffset(0, 0);
        l.ClockOffset(1800, 3600 * 1000.0);
        l.ClockOffset(1830, 0);
        ServerReceiptReader reader;
        int sequence = 0;
        std::vector<std::string> blocks = {"\x20\x00"s, "\x21\x13\x00"s};
        if (pause_first) std::swap(blocks[0], blocks[1]);
        for (const int channel : {81, 89})
            for (const std::string& block : blocks) {
                const std::string d = BuildServerDatagram(BuildChannelHeader('1', channel, 0, sequence), 1, block);
                if (const std::optional<ServerReceipt> r = reader.Read(channel, d, channel == 81 ? 1800001 : 1800002, master))
                    l.Received(*r);
            }
        l.Received({4, 2, 7200.002});
        const std::vector<std::string> f = l.Findings();
        EXPECT_TRUE(f.empty()) << f.front();
        EXPECT_EQ(l.Tally().doubled, 0);
    }
}

// An Exact Play and another play of one protected channel run at once by a clock stepped over
// both: the Exact Play's element sends its play command to the channel and to the partner with
// tag 0 a tick later, and a block of tag 0 names only the channel's last play, which may be the
// other one (a plain Play's play command comes under its own job's tag). Each play command goes,
// on either side, to the start that has none yet and sends it so.
TEST_F(LedgerCase, APlayCommandOfAnExactPlayRunAtOnceWithAnotherPlayGoesToTheExactPlayOnEitherSide) {
    using namespace std::string_literals;
    const DrillSender master{"127.0.0.1:4000", 1};
    struct Send {
        int channel, tag;
        std::string block;
        int64_t at_ms;
    };
    for (const int other : {6, 5}) {   // the later cue an Exact Play, or a plain Play (seed 4 at 24 h)
        SCOPED_TRACE(other);
        s.events.resize(2);
        s.events[0].channel = 81;
        s.events[0].record.server[0].Server = 81;
        s.events.push_back(Event(3, 81, 10.5 * 3600.0 - 10, false));   // 10:29:50
        s.events.back().record.server[0].Server = 81;
        Command(1, 6);
        Command(3, other);
        DrillFault forward;
        forward.kind = DrillFaultKind::ClockForward;
        forward.at_ms = 1800 * 1000;
        forward.step_ms = 3600 * 1000;
        // Each element's first tick cues its clip on the channel and its partner and loads it; a
        // plain Play then plays at once under its job's tag, an Exact Play with its next tick, a
        // second on (its play command's time passed), with tag 0.
        std::vector<Send> sent;
        for (const auto& [tag, id] : {std::pair{11, "P001\0\0\0\0"s}, std::pair{12, "P003\0\0\0\0"s}})
            for (const int channel : {81, 89}) {
                sent.push_back({channel, tag, "\xA8\x18"s + id, 1800001});
                sent.push_back({channel, tag, "\x28\x31"s + id, 1800101});
            }
        if (other == 5)
            for (const int channel : {81, 89}) sent.push_back({channel, 12, "\x20\x01"s, 1800102});
        for (int element = 0; element < (other == 6 ? 2 : 1); ++element)
            for (const int channel : {81, 89}) sent.push_back({channel, 0, "\x20\x01"s, 1801001});
        StartLedger l(s, w);
        l.SetFaults({forward});
        l.ClockOffset(0, 0);
        l.ClockOffset(1800, 3600 * 1000.0);
        l.ClockOffset(1830, 0);
        ServerReceiptReader reader;
        std::map<int, int> sequence;   // each channel's datagrams are numbered, as the station's are
        for (const Send& x : sent) {
            const std::string d = BuildServerDatagram(BuildChannelHeader('1', x.channel, static_cast<uint8_t>(x.tag), sequence[x.channel]),
                                                      (x.channel - 1) % kDrillCodecsPerServer + 1, x.block);
            if (const std::optional<ServerReceipt> r = reader.Read(x.channel, d, x.at_ms, master)) l.Received(*r);
        }
        l.Received({4, 2, 7200.002});
        const std::vector<std::string> f = l.Findings();
        EXPECT_TRUE(f.empty()) << f.front();
        EXPECT_EQ(l.Tally().wrong, 0);
        EXPECT_EQ(l.Tally().doubled, 0);
    }
}

// A device is judged by what it was told: a deck its Record or Play, the router its take.
TEST_F(LedgerCase, ADeviceStartIsJudgedByWhatTheDeviceWasTold) {
    PlannedEvent deck = Event(3, kDrillDeckKey + 2, 12 * 3600.0, false);
    deck.device = DrillDevice::Deck;
    deck.command = 2;   // Play
    PlannedEvent router = Event(4, kDrillRouterKey, 12.5 * 3600.0, false);
    router.device = DrillDevice::Router;
    router.record.router[0].Source = 5;
    router.record.router[0].Destination = 12;
    // A processing amplifier's settings (video source 2, luma 40, chroma 60, ...) and a converter's
    // preset 4.
    PlannedEvent proc = Event(5, kDrillProcKey, 12.25 * 3600.0, false);
    proc.device = DrillDevice::Proc;
    ProcPart& q = proc.record.proc[0];
    q.Proc = 1;
    q.VideoSource = 2, q.Luma = 40, q.Black = 10, q.Chroma = 60, q.Hue = 30, q.Audio1Source = 1, q.Audio2Source = 2;
    PlannedEvent converter = Event(6, kDrillConverterKey, 12.75 * 3600.0, false);
    converter.device = DrillDevice::Converter;
    converter.record.proc[0].Proc = 17;
    converter.record.proc[0].VideoSource = 4;
    s.events.push_back(deck);
    s.events.push_back(router);
    s.events.push_back(proc);
    s.events.push_back(converter);
    // The amplifier's settings as owed, and with one of them changed.
    const auto settings = [&](const std::string& from, const std::string& to) {
        std::string told;
        for (std::string item : DrillOwedProcSettings(q)) {
            if (item == from) item = to;
            told += (told.empty() ? "" : " and ") + item;
        }
        return told;
    };
    struct Case {
        const char* name;
        std::string deck_told, router_told;
        const char* finding;
        std::string proc_told = "", converter_told = "";
    };
    const std::vector<Case> cases = {
        {"as owed", "Play", DrillTakeText(5, 12, {}), ""},
        {"a deck told to record during a Play event", "Record", DrillTakeText(5, 12, {}),
         "event 3 on deck 2 due 2026-03-04 12:00:00.000: deck 2 was told Record, not Play"},
        {"a deck told both", "Play and Record", DrillTakeText(5, 12, {}),
         "event 3 on deck 2 due 2026-03-04 12:00:00.000: deck 2 was told Play and Record, not Play"},
        {"the router told another destination", "Play", DrillTakeText(5, 13, {}),
         "event 4 on router due 2026-03-04 12:30:00.000: router was told take of source 5 to destination 13, not take of "
         "source 5 to destination 12"},
        {"the amplifier's luma given its chroma", "Play", DrillTakeText(5, 12, {}),
         "event 5 on proc amp due 2026-03-04 12:15:00.000: proc amp was told luma 60, not luma 40",
         settings("luma 40", "luma 60")},
        {"the amplifier never told its hue", "Play", DrillTakeText(5, 12, {}),
         "event 5 on proc amp due 2026-03-04 12:15:00.000: proc amp was never told its hue (owed hue 30)", settings("hue 30", "")},
        {"the converter recalling the preset after its own", "Play", DrillTakeText(5, 12, {}),
         "event 6 on converter due 2026-03-04 12:45:00.000: converter was told recall of preset 5, not recall of preset 4", "",
         DrillRecallText(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLedger l(s, w);
        Take(l, 3, 36000, 36000);
        Take(l, 4, 39600, 39600);
        l.SeenOnDevice(kDrillDeckKey + 2, 3 * 3600.0 + 0.3, 1, c.deck_told);
        l.SeenOnDevice(kDrillRouterKey, 3.5 * 3600.0 + 0.3, 1, c.router_told);
        l.SeenOnDevice(kDrillProcKey, 3.25 * 3600.0 + 0.3, 1, c.proc_told.empty() ? settings("", "") : c.proc_told);
        l.SeenOnDevice(kDrillConverterKey, 3.75 * 3600.0 + 0.3, 1, c.converter_told.empty() ? DrillRecallText(4) : c.converter_told);
        const std::vector<std::string> f = l.Findings();
        EXPECT_EQ(l.Holds(), !*c.finding);
        if (*c.finding) {
            EXPECT_EQ(f.size(), 1u);
            EXPECT_EQ(f.empty() ? "no finding" : f[0], c.finding);
        } else {
            EXPECT_TRUE(f.empty()) << f.front();
        }
    }
}

// The drill's own tables read what the station sends the devices as their events owe it: each
// setting of a processing amplifier's start, and a converter's recall of its preset.
TEST(DrillDevicesRead, TheStationsDeviceBlocksReadAsTheirEventsOweThem) {
    ProcPart q;
    q.VideoSource = 3, q.Luma = 40, q.Black = 10, q.Chroma = 60, q.Hue = 30, q.Audio1Source = 1, q.Audio2Source = 2;
    q.NoiseReduction = true, q.Delay1A = 3, q.Delay1B = 4, q.Gain2Left = 7;
    std::vector<std::string> told;
    for (int step = 1; step <= kProcSteps; ++step)
        if (const std::optional<std::string> payload = ProcStepPayload(step, ProcSlotValues(q))) told.push_back(DrillProcSettingText(*payload));
    EXPECT_EQ(told, DrillOwedProcSettings(q));
    EXPECT_EQ(DrillProcSettingText(ProcKeyPadPayload(true)), "");
    for (const int preset : {1, 4, 10}) {
        SCOPED_TRACE(preset);
        int knob = 0;
        for (int step = 1; step <= 19; ++step)
            for (const std::string& payload : Kv2PresetStepPayloads(step, preset)) knob += DrillConverterKnobSteps(payload);
        EXPECT_EQ(DrillRecallText(1 + knob), DrillRecallText(preset));
    }
}

// A clock stepped on runs a deck's Play and Record events of the hour it passes at once: the one
// sighting of two starts holds both kinds, and each event takes the kind it owes.
TEST_F(LedgerCase, DeckStartsRunTogetherByAStepTakeTheKindEachOwes) {
    PlannedEvent play = Event(3, kDrillDeckKey + 2, 12 * 3600.0, false);
    play.device = DrillDevice::Deck;
    play.command = 2;   // Play
    PlannedEvent record = Event(4, kDrillDeckKey + 2, 12.5 * 3600.0, false);
    record.device = DrillDevice::Deck;
    record.command = 1;   // Record
    s.events.push_back(play);
    s.events.push_back(record);
    struct Case {
        const char* name;
        std::string told;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"each told its own", "Play and Record", true},
        {"both told to record", "Record", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLedger l(s, w);
        Take(l, 3, 36000, 36000);
        Take(l, 4, 39600, 39600);
        l.SeenOnDevice(kDrillDeckKey + 2, 3.5 * 3600.0 + 0.3, 2, c.told);
        const std::vector<std::string> f = l.Findings();
        EXPECT_EQ(l.Holds(), c.holds) << (f.empty() ? "no finding" : f.front());
    }
}

TEST(DrillLog, ADecksStartIsReadFromItsLogLine) {
    struct Case {
        const char* line;
        int key, event;   // key 0: no start
        double seconds;
    };
    const std::vector<Case> cases = {
        {"01:08:59 VTR3 Play (start of event).   Event Details: From Date:02/20/2026 To Date:03/04/2026 Days:S M _ _ T _ _  "
         "Overall Start Time:00:41:43;00 Overall Description:Drill 254 Active:1\r",
         kDrillDeckKey + 3, 254, 3600 + 8 * 60 + 59},
        {"23:59:30 VTR1 Record (start of event).   Event Details: Overall Description:Drill 7 Active:1", kDrillDeckKey + 1, 7,
         86370},
        {"01:08:59 VTR3 Stop (end of event).   Event Details: Overall Description:Drill 254 Active:1", 0, 0, 0},
        {"01:08:59 VTR3 Stop (start of event).   Event Details: Overall Description:Drill 254 Active:1", 0, 0, 0},
        {"01:08:59 VTR3 Play (start of event).   Event Details: Overall Description:Evening news", 0, 0, 0},
        {"01:08:59 VTR9 Play (start of event).   Event Details: Overall Description:Drill 254", 0, 0, 0},
        {"01:08:59 VTR3 did not go into play.  Warning presented to user.", 0, 0, 0},
        {"1:08:59 VTR3 Play (start of event). Drill 254", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<LoggedDeckStart> l = ParseLoggedDeckStart(c.line);
        ASSERT_EQ(l.has_value(), c.key != 0) << c.line;
        if (!l) continue;
        EXPECT_EQ(l->key, c.key) << c.line;
        EXPECT_EQ(l->event, c.event) << c.line;
        EXPECT_EQ(l->seconds, c.seconds) << c.line;
    }
}

// Time runs on every computer of the rig at once: a datagram that comes to the equipment room
// while its servers have had nothing to do for a while is read at the run's time, and the server
// clock it asks for is the run's time. (Read at the time the servers last ran, it set the
// stations' clocks most of a second behind the run's, and every start went out that late.)
TEST(DrillRig, AServerReadsWhatComesToItAtTheRunsTime) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qvx-drill-rig-test-" + std::to_string(::getpid()));
    platform::LocalDateTime start;
    start.year = 2026;
    start.month = 3;
    start.day = 4;
    start.hour = 10;
    {
        DrillRig rig(folder, start);
        DrillAddresses addresses;
        bool served = false;
        for (int attempt = 0; attempt < 32 && !served; ++attempt)
            served = rig.ServeChannels(addresses = DrillAddressesOfProcess(attempt), DrillSchedule{});
        ASSERT_TRUE(served);
        rig.RunTo(61234, nullptr);

        // Sent now, at 61.234 s of the run, from a plain socket on an address of this process; the
        // servers have had nothing to do since the run began.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in me{};
        me.sin_family = AF_INET;
        ::inet_pton(AF_INET, addresses.Of(9).c_str(), &me.sin_addr);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me), 0);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(kDrillServerPort);
        ::inet_pton(AF_INET, addresses.Server(1).c_str(), &server.sin_addr);
        int sequence = 0;
        const std::string request =
            BuildServerDatagram(BuildChannelHeader('1', 1, 0, sequence), 1, std::string("\xC0\xA4", 2));
        ASSERT_EQ(::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof server),
                  static_cast<ssize_t>(request.size()));
        rig.RunTo(61300, nullptr);

        const SimCodec* codec = rig.servers().Channel(1);
        ASSERT_NE(codec, nullptr);
        ASSERT_FALSE(codec->ReceivedDatagrams().empty());
        EXPECT_EQ(codec->ReceivedDatagrams().back().at_ms, 61234);
        char reply[512];
        const ssize_t n = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
        ::close(fd);
        ASSERT_GE(n, 4);
        // 10:01:01 and 234 ms: frame 5 of second 01 of minute 01 of hour 10 (BCD).
        EXPECT_EQ(std::string(reply + n - 4, 4), std::string("\x05\x01\x01\x10", 4));
    }
    std::filesystem::remove_all(folder);
}

std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A station killed with SIGKILL in the middle of writing its EventBase file, before any one of
// the save's file calls: the file is the old one or the new one, whole, and loads; a save cut
// short leaves its temporary file beside it, part written, which the next save replaces.
TEST(DrillKill, ASaveKilledBeforeAnyOfItsFileCallsLeavesTheOldOrTheNewFileWhole) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qvx-drill-kill-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "kill.ebf").string();
    const DrillWindow w = Window();
    EventTable old_table, new_table;
    // Big enough for the save to write it in several pieces.
    for (const PlannedEvent& p : Schedule(1, w).events) old_table.Store(p.record);
    for (const PlannedEvent& p : Schedule(2, w).events) new_table.Store(p.record);
    ASSERT_FALSE(SaveEventBase(new_table, path));
    const std::string new_bytes = FileBytes(path);
    ASSERT_FALSE(SaveEventBase(old_table, path));
    const std::string old_bytes = FileBytes(path);
    ASSERT_NE(old_bytes, new_bytes);

    // The save's file calls, counted by a save left to end: open, the writes, fsync, close, rename.
    const KillOutcome whole = RunAndKill([&] { SaveEventBase(new_table, path); }, 1000);
    if (!whole.traced) GTEST_SKIP() << "no process tracing here";
    ASSERT_FALSE(whole.killed);
    EXPECT_EQ(FileBytes(path), new_bytes);
    const int calls = whole.calls_done;
    EXPECT_GE(calls, 6);   // at least two writes

    bool part_written = false;
    int rename_at = 0;   // the call that puts the new file in place (the folder is synced after it)
    for (int nth = 1; nth <= calls + 1; ++nth) {
        SCOPED_TRACE(nth);
        ASSERT_FALSE(SaveEventBase(old_table, path));
        const KillOutcome k = RunAndKill([&] { SaveEventBase(new_table, path); }, nth);
        EXPECT_EQ(k.killed, nth <= calls);
        EXPECT_EQ(k.calls_done, nth - 1);
        const std::string now = FileBytes(path);
        // Killed before the rename, the old file; after it, the new one.
        if (k.next_call == "rename") rename_at = nth;
        EXPECT_EQ(now, rename_at == 0 || nth <= rename_at ? old_bytes : new_bytes);
        EXPECT_TRUE(ParseEventBaseBytes(now, LoadMoment{w.first_date, 0}).table.has_value());
        std::error_code ec;
        const uintmax_t temp = std::filesystem::file_size(path + ".saving", ec);
        if (!ec && temp > 0 && temp < new_bytes.size()) part_written = true;
        std::filesystem::remove(path + ".saving", ec);
    }
    // Some kill came between two writes, and one just before the rename.
    EXPECT_TRUE(part_written);
    EXPECT_GT(rename_at, 0);
    std::filesystem::remove_all(folder);
}

// Each kill of the master kills its save before each of its file calls in turn: a save that writes
// its file in place of the temporary file is caught whatever call a seed draws for the kill it
// makes, and the station's own save (temporary file, fsync, rename) never leaves a torn file.
TEST(DrillKill, ASaveWrittenInPlaceOfItsTemporaryFileIsCaughtBeforeOneOfItsCalls) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qvx-drill-sweep-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "sweep.ebf").string();
    const DrillWindow w = Window();
    EventTable old_table, new_table;
    for (const PlannedEvent& p : Schedule(1, w).events) old_table.Store(p.record);
    for (const PlannedEvent& p : Schedule(2, w).events) new_table.Store(p.record);
    ASSERT_FALSE(SaveEventBase(old_table, path));
    const std::string old_bytes = FileBytes(path);
    const std::string new_bytes = WriteEventBaseBytes(new_table);
    const auto check = [&] {
        const std::string now = FileBytes(path);
        return now == old_bytes || now == new_bytes ? std::string() : std::to_string(now.size()) + " bytes";
    };
    const auto put_back = [&] {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << old_bytes;
        std::error_code ec;
        std::filesystem::remove(path + ".saving", ec);
    };
    const KillSweep kept = KillBeforeEachFileCall([&] { SaveEventBase(new_table, path); }, check, put_back);
    if (!kept.traced) GTEST_SKIP() << "no process tracing here";
    EXPECT_GE(kept.kills, 6);
    EXPECT_EQ(kept.torn, "");
    // Written where the file is, in pieces, as a careless save would.
    const auto in_place = [&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        for (size_t at = 0; at < new_bytes.size(); at += 65536)
            (void)!::write(fd, new_bytes.data() + at, std::min<size_t>(65536, new_bytes.size() - at));
        ::close(fd);
    };
    const KillSweep torn = KillBeforeEachFileCall(in_place, check, put_back);
    EXPECT_NE(torn.torn.find("killed before its file call 2 (write)"), std::string::npos) << torn.torn;
    EXPECT_EQ(FileBytes(path), old_bytes);
    std::filesystem::remove_all(folder);
}

}  // namespace
