// The commit's checks and its assembly without a window: every check in its order with its text,
// the server record limits at both rates, the exact commands around midnight and the first 15 s,
// the one timing rule of the slots (midnight, day shift, last device, last-run dates), the codes
// of every kind, and where a store goes in the table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/event_commit.h"

namespace {

using namespace qvx;
using platform::Date;

// Wednesday 7 January 2026.
const Date kToday = Date::FromCivil(2026, 1, 7);
// Day flags and day IDs are indexed from Sunday as 0 to Saturday as 6, so 3 is Wednesday. It must
// stay the weekday of kToday: the valid event runs today only, and its one checked day has to lie
// in that range.
constexpr int kWed = 3;

// Takes the place of the channel guard that ValidateEvent consults. It keeps every question in the
// order asked, so a test can see both which channels were put to the guard and where the checks
// stopped. Channels arrive counted from 1, so the default refuse_channel of 0 matches none and
// everything is allowed.
struct FakeChecks : CommitChannelChecks {
    std::vector<std::pair<int, bool>> asked;   // channel, record flag
    int refuse_channel = 0;
    bool refuse_record_only = false;
    bool extended = false;
    bool CheckChannelCommand(int channel, bool record) override {
        asked.emplace_back(channel, record);
        if (channel != refuse_channel) return true;
        // Reached just for the refused channel. With refuse_record_only set, a record gets false
        // and any other command true, as on a play-only channel; without it both are refused.
        return refuse_record_only && !record;
    }
    // The channel is ignored: one answer serves every slot, so a test switches the whole station
    // between plain and extended domains.
    bool ExtendedDomain(int) const override { return extended; }
    int ShortIdLength(int) const override { return 8; }
};

// A valid event: today only, server slot 1 recording channel 1 for a minute at 10:00.
EventInput ValidInput() {
    // The base that the check tests alter. It has to pass as it stands, because each altered copy
    // is meant to be refused for its alteration alone. A minute is 1800 frames at 30 a second and
    // 1500 at 25, well above the 450-frame minimum for a record.
    EventInput in;
    in.from = kToday;
    in.to = kToday;
    in.days[kWed] = true;
    in.active[1] = true;
    ServerSlotInput& s = in.server[0];
    s.time = {true, "10:00:00;00", "00:01:00;00"};
    // Positions in the lists count from 0 while the guard is asked by channel number, so position
    // 0 is channel 1.
    s.channel_pos = 0;
    s.command_pos = kSvCmdRecord;
    // An ID is needed for each checked day only. A test that checks another weekday must fill that
    // day's ID too, or the event is refused for the missing ID instead.
    s.day_ids[kWed] = "NEWS";
    s.kill_days = "30";
    s.timecode_type_pos = 0;
    return in;
}

// The last value is the text reported for a record above max_hours. It is handed in with the rules
// rather than taken from commit_text, so the rows can look for the plain marker LONG.
ValidationRules Rules(VideoStandard vs = VideoStandard::Ntsc, int16_t max_hours = 5) {
    return {kToday, vs, max_hours, "LONG"};
}

// Each row changes a fresh valid event and names the text it expects. Many rows come in pairs on
// either side of a limit, one frame apart, so a comparison that slips from "less than" to "at
// most" fails one of the two.
TEST(CommitChecks, EachCheckRefusesWithItsTextInOrder) {
    struct Row {
        const char* name;
        std::function<void(EventInput&)> change;
        std::string want;   // "" passes
    };
    const Row rows[] = {
        {"valid", [](EventInput&) {}, ""},
        {"from yesterday", [](EventInput& i) { i.from = kToday - std::chrono::days{1}; }, commit_text::kFromBeforeToday},
        {"to yesterday", [](EventInput& i) { i.to = kToday - std::chrono::days{1}; }, commit_text::kToBeforeToday},
        {"from after to", [](EventInput& i) { i.from = kToday + std::chrono::days{2}; i.to = kToday + std::chrono::days{1}; },
         commit_text::kFromAfterTo},
        {"from equal to, to today", [](EventInput&) {}, ""},
        {"no day", [](EventInput& i) { i.days = {}; }, commit_text::kNoActiveDay},
        // Monday 12 to Friday 16 January, Sunday only: no Sunday in the range.
        {"sunday only, monday to friday", [](EventInput& i) {
             // The 12th to the 16th run from weekday 1 to weekday 5, so weekday 0 never occurs.
             // The Sunday ID is filled in so that the missing day is the only thing left to
             // refuse.
             i.from = Date::FromCivil(2026, 1, 12); i.to = Date::FromCivil(2026, 1, 16);
             i.days = {}; i.days[0] = true; i.server[0].day_ids[0] = "NEWS"; },
         commit_text::kNoActiveDayInRange},
        {"friday only, monday to friday", [](EventInput& i) {
             // Friday the 16th is the last date of the range, so this row also shows that the To
             // date itself counts as part of it.
             i.from = Date::FromCivil(2026, 1, 12); i.to = Date::FromCivil(2026, 1, 16);
             i.days = {}; i.days[5] = true; i.server[0].day_ids[5] = "NEWS"; }, ""},
        // Seven days apart: every weekday lies in the range, so the range is not looked at.
        {"a week apart, one day", [](EventInput& i) {
             i.from = Date::FromCivil(2026, 1, 12); i.to = Date::FromCivil(2026, 1, 19);
             i.days = {}; i.days[0] = true; i.server[0].day_ids[0] = "NEWS"; }, ""},
        {"no slot", [](EventInput& i) { i.server[0].time.enabled = false; }, commit_text::kNoDevice},
        {"missing id", [](EventInput& i) { i.server[0].day_ids[kWed] = "   "; }, commit_text::kMissingId},
        {"missing id on None", [](EventInput& i) { i.server[0].day_ids[kWed] = ""; i.server[0].command_pos = kSvCmdNone; },
         commit_text::kMissingId},
        {"id of an unchecked day only", [](EventInput& i) { i.server[0].day_ids[kWed] = "X"; i.server[0].day_ids[1] = ""; }, ""},
        {"open ended", [](EventInput& i) { i.server[0].time.duration = "00:00:00;00"; }, commit_text::kOpenEndedRecord},
        {"unreadable duration", [](EventInput& i) { i.server[0].time.duration = "abc"; }, commit_text::kOpenEndedRecord},
        {"449 frames at 30", [](EventInput& i) { i.server[0].time.duration = "00:00:14;29"; }, commit_text::kShortRecord},
        {"450 frames at 30", [](EventInput& i) { i.server[0].time.duration = "00:00:15;00"; }, ""},
        {"loop record short", [](EventInput& i) { i.server[0].command_pos = kSvCmdLoopRecord; i.server[0].time.duration = "00:00:01;00"; },
         commit_text::kShortRecord},
        {"play short", [](EventInput& i) { i.server[0].command_pos = kSvCmdPlay; i.server[0].time.duration = "00:00:01;00"; }, ""},
        {"maximum", [](EventInput& i) { i.server[0].time.duration = "05:00:00;00"; }, ""},
        {"above maximum", [](EventInput& i) { i.server[0].time.duration = "05:00:00;01"; }, "LONG"},
        {"exact record to midnight", [](EventInput& i) {
             // 23:00 plus one hour ends at exactly 24:00:00;00, which already counts as past
             // midnight. The next row is one frame shorter, ends at 23:59:59;29 and passes.
             i.server[0].command_pos = kSvCmdExactRecord; i.server[0].time = {true, "23:00:00;00", "01:00:00;00"}; },
         commit_text::kExactRecordPastMidnight},
        {"exact record before midnight", [](EventInput& i) {
             i.server[0].command_pos = kSvCmdExactRecord; i.server[0].time = {true, "23:00:00;00", "00:59:59;29"}; }, ""},
        {"exact play to midnight", [](EventInput& i) {
             // The same times as the refused record: the midnight rule holds for exact records and
             // leaves exact plays alone.
             i.server[0].command_pos = kSvCmdExactPlay; i.server[0].time = {true, "23:00:00;00", "01:00:00;00"}; }, ""},
        {"exact record at 14;29", [](EventInput& i) {
             // 14 seconds and 29 frames are 14 x 30 + 29 = 449 frames after midnight, one short of
             // the 15 seconds an exact command needs. An exact command is cued 10 s ahead, so a
             // start near midnight would put its cue on the day before.
             i.server[0].command_pos = kSvCmdExactRecord; i.server[0].time.start = "00:00:14;29"; },
         commit_text::kExactInFirstSeconds},
        {"exact play at 14;29", [](EventInput& i) {
             i.server[0].command_pos = kSvCmdExactPlay; i.server[0].time.start = "00:00:14;29"; },
         commit_text::kExactInFirstSeconds},
        {"exact play at 15", [](EventInput& i) {
             i.server[0].command_pos = kSvCmdExactPlay; i.server[0].time.start = "00:00:15;00"; }, ""},
        {"kill days beyond 16 bits", [](EventInput& i) { i.server[0].kill_days = "40000"; }, commit_text::kKillDays},
        {"kill days beyond 16 bits on play", [](EventInput& i) {
             // 40000 does not fit a signed 16-bit number, whose largest value is 32767. The field
             // is examined for a command that records; a play passes with the same text.
             i.server[0].kill_days = "40000"; i.server[0].command_pos = kSvCmdPlay; }, ""},
        {"deck zero with stop", [](EventInput& i) { i.vtr[1].time.enabled = true; i.vtr[1].end_command_pos = 2; },
         commit_text::kVtrDuration},
        {"deck zero with none", [](EventInput& i) { i.vtr[1].time.enabled = true; i.vtr[1].end_command_pos = kVtrCmdNone; }, ""},
        {"router no sources", [](EventInput& i) {
             // Only the destination side is filled, so the source list has no items. This and the
             // next row, where both lists have items but no source is chosen, get the same text.
             RouterSlotInput& r = i.router[2]; r.time.enabled = true; r.destination_items = 3; r.destination_selected = true; },
         commit_text::kRouterItems},
        {"router nothing chosen", [](EventInput& i) {
             RouterSlotInput& r = i.router[0]; r.time.enabled = true; r.source_items = 3; r.destination_items = 3;
             r.destination_selected = true; }, commit_text::kRouterItems},
        {"router chosen", [](EventInput& i) {
             RouterSlotInput& r = i.router[0]; r.time.enabled = true; r.source_items = 3; r.destination_items = 3;
             r.source_selected = r.destination_selected = true; }, ""},
        {"alarm zero visual", [](EventInput& i) { i.alarm.time.enabled = true; i.alarm.end_type_pos = 1; }, commit_text::kAlarmDuration},
        {"alarm zero none", [](EventInput& i) { i.alarm.time.enabled = true; i.alarm.end_type_pos = kAlarmTypeNone; }, ""},
        {"gpi zero", [](EventInput& i) { i.gpi.time.enabled = true; }, commit_text::kGpiDuration},
        {"proc zero restore and lock", [](EventInput& i) {
             // Both conditions for a refusal hold here, and the restore text is the one expected:
             // restore is tested before lock. Swapping the two checks would change what the
             // operator reads.
             i.proc[1].time.enabled = true; i.proc[1].restore_after = true; i.proc[1].lock_keypad = true; },
         commit_text::kProcRestoreDuration},
        {"proc zero lock", [](EventInput& i) { i.proc[0].time.enabled = true; i.proc[0].lock_keypad = true; },
         commit_text::kProcLockDuration},
        {"proc zero neither", [](EventInput& i) { i.proc[0].time.enabled = true; }, ""},
        // A slot that is not enabled is never examined.
        {"disabled slots", [](EventInput& i) {
             // Each of these values would be refused in an enabled slot, among them an exact
             // record of no length that starts one second after midnight.
             i.vtr[0].end_command_pos = 2; i.alarm.end_type_pos = 0; i.proc[0].lock_keypad = true;
             i.server[1].command_pos = kSvCmdExactRecord; i.server[1].time = {false, "00:00:01;00", "00:00:00;00"}; }, ""},
        // Slot 1's checks all come before slot 2's.
        {"slot 2 checked after slot 1", [](EventInput& i) {
             i.server[1] = i.server[0]; i.server[1].time.duration = "00:00:01;00"; i.server[0].time.duration = "00:00:00;00"; },
         commit_text::kOpenEndedRecord},
    };
    // The input and the fake are made anew for each row, so neither a change nor a recorded
    // question carries over to the next.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EventInput in = ValidInput();
        r.change(in);
        FakeChecks checks;
        const ValidationOutcome out = ValidateEvent(in, Rules(), checks);
        // Here a refusal and a text go together, because the fake guard refuses nothing. When the
        // guard itself refuses, passed is false and the message is empty, so callers must not take
        // an empty message for a pass.
        EXPECT_EQ(out.passed, r.want.empty());
        EXPECT_EQ(out.message, r.want);
        // The flag singles out a From date in the past from the other date refusals. The row with
        // To set to yesterday leaves it false, although that event is refused as well.
        EXPECT_EQ(out.from_to_today, std::string(r.name) == "from yesterday");
    }
}

// The minimum is a number of frames, not a time: 450 frames are 15 s at 30 frames a second but 18
// s at 25. The maximum is given in hours and is converted at the station's rate.
TEST(CommitChecks, RecordLimitsAtEitherRate) {
    struct Row { VideoStandard vs; int16_t max; const char* duration; std::string want; };
    // For PAL, 17 x 25 + 24 = 449 frames is refused and 18 x 25 = 450 passes. The maximum itself
    // is allowed and one frame more is not, which is why 05:00:00;00 passes and 05:00:00;01 does
    // not. A maximum of 0 hours refuses even the shortest valid record.
    const Row rows[] = {
        {VideoStandard::Pal, 5, "00:00:17;24", commit_text::kShortRecord},   // 449 frames
        {VideoStandard::Pal, 5, "00:00:18;00", ""},
        {VideoStandard::Pal, 5, "05:00:00;00", ""},
        {VideoStandard::Pal, 5, "05:00:00;01", "LONG"},
        {VideoStandard::Ntsc, 5, "00:00:14;29", commit_text::kShortRecord},
        {VideoStandard::Ntsc, 5, "00:00:15;00", ""},
        {VideoStandard::Ntsc, 1, "01:00:00;01", "LONG"},
        {VideoStandard::Ntsc, 0, "00:00:15;00", "LONG"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.duration);
        EventInput in = ValidInput();
        in.server[0].time.duration = r.duration;
        FakeChecks checks;
        EXPECT_EQ(ValidateEvent(in, Rules(r.vs, r.max), checks).message, r.want);
    }
}

TEST(CommitChecks, ChannelGuardIsAskedWithTheRecordFlagAndItsRefusalStops) {
    EventInput in = ValidInput();
    // Position 6 is channel 7. Slot 2 is copied after this line and then moved to position 7,
    // channel 8, so the two questions can be told apart.
    in.server[0].channel_pos = 6;
    in.server[1] = in.server[0];
    in.server[1].channel_pos = 7;
    in.server[1].command_pos = 6;   // Stop
    FakeChecks checks;
    EXPECT_TRUE(ValidateEvent(in, Rules(), checks).passed);
    // One question for each enabled slot, in slot order. The flag is true for the record and false
    // for Stop.
    EXPECT_EQ(checks.asked, (std::vector<std::pair<int, bool>>{{7, true}, {8, false}}));

    // A play-only channel refuses the record (the guard shows its own text): nothing more is
    // looked at, and the outcome carries no text of its own.
    in.server[0].time.duration = "00:00:00;00";
    // Slot 1 now also has a zero duration, which alone would give the open-ended text. The empty
    // message below therefore shows that the guard is asked before the duration is looked at.
    FakeChecks refusing;
    refusing.refuse_channel = 7;
    refusing.refuse_record_only = true;
    const ValidationOutcome out = ValidateEvent(in, Rules(), refusing);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.message, "");
    // Slot 2 is enabled with a command too, so a single question proves that the refusal ended the
    // checks at slot 1.
    EXPECT_EQ(refusing.asked.size(), 1u);

    // "None" is not put to the channel.
    in.server[0].command_pos = kSvCmdNone;
    // Slot 2 would still ask about its Stop, so it is switched off to leave the list of questions
    // empty. Slot 1 keeps its zero duration and passes, since "None" records nothing that could be
    // open ended.
    in.server[1].time.enabled = false;
    FakeChecks none;
    EXPECT_TRUE(ValidateEvent(in, Rules(), none).passed);
    EXPECT_TRUE(none.asked.empty());
}

TEST(CommitChecks, ExactRecordPastMidnightNeedsAnExtendedDomainAndTurnsTheTypeToTimeOfDay) {
    EventInput in = ValidInput();
    in.server[0].command_pos = kSvCmdExactRecord;
    in.server[0].time = {true, "23:00:00;00", "01:00:00;00"};
    FakeChecks plain;
    ValidationOutcome out = ValidateEvent(in, Rules(), plain);
    // 23:00 plus one hour reaches midnight and the domain is plain, so the event is refused before
    // the timecode type is touched.
    EXPECT_EQ(out.message, commit_text::kExactRecordPastMidnight);
    EXPECT_FALSE(out.time_of_day[0]);

    // Same event, but the channel's domain is extended: the midnight refusal falls away and the
    // slot is marked to use time of day.
    FakeChecks orvik;
    orvik.extended = true;
    out = ValidateEvent(in, Rules(), orvik);
    EXPECT_TRUE(out.passed);
    EXPECT_TRUE(out.time_of_day[0]);

    // The type is turned even when a later check refuses.
    in.server[0].time.start = "00:00:05;00";
    // From 00:00:05 for a minute stays within the day, so the midnight check passes on the plain
    // domain too. The type is turned next, and only then does the start below 15 s refuse. The
    // caller has to apply time_of_day even when passed is false.
    in.server[0].time.duration = "00:01:00;00";
    out = ValidateEvent(in, Rules(), plain);
    EXPECT_EQ(out.message, commit_text::kExactInFirstSeconds);
    EXPECT_TRUE(out.time_of_day[0]);
}

// A time box keeps its text as it stands and reads the time beside it once: a trimmed text of 8 or
// 11 characters is a time, anything else is none and counts no seconds; the checks' frames are
// those of the fields at their fixed places in the text as it stands.
TEST(CommitChecks, SlotTimeBoxKeepsItsTextAndReadsItsTime) {
    // The two readings of one text can disagree. " 00:01:00;12 " trims to 11 characters and gives
    // 60 + 12 x 0.04 = 60.48 s, but the leading space shifts every field and the frames come to 0.
    // "1:00:00;00" has 10 characters, so it is no time and gives 0 s, yet its first two places
    // still read as one hour: 90000 frames at 25.
    struct Row { const char* text; bool readable; FrameCount pal_frames; FrameCount ntsc_frames; double pal_seconds; };
    // The frame field is not held to the rate. At 25 frames, 23:59:59;29 is 86399 x 25 + 29 =
    // 2160004 frames, and 86399 + 29 x 0.04 = 86400.16 s, past the end of the day.
    const Row rows[] = {
        {"00:01:00;00", true, 1500, 1800, 60},
        {" 00:01:00;12 ", true, 0, 0, 60.48},
        {"00:01:00", true, 1500, 1800, 60},
        {"23:59:59;29", true, 2160004, 2591999, 86400.16},
        {"abc", false, 0, 0, 0},
        {"1:00:00;00", false, 90000, 108000, 0},
        {"", false, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const SlotTimeBox box(r.text);
        EXPECT_EQ(box.Text(), r.text);
        EXPECT_EQ(box.Value().has_value(), r.readable);
        EXPECT_EQ(box.FramesAt(VideoStandard::Pal), r.pal_frames);
        EXPECT_EQ(box.FramesAt(VideoStandard::Ntsc), r.ntsc_frames);
        EXPECT_DOUBLE_EQ(box.Seconds(VideoStandard::Pal), r.pal_seconds);
    }
    // A box made without a text holds a readable zero time, not an empty text.
    EXPECT_EQ(SlotTimeBox().Text(), "00:00:00;00");
    EXPECT_EQ(SlotTimeBox().FramesAt(VideoStandard::Pal), 0);
}

// --- The timing rule ----------------------------------------------------------------------------

struct HeadCase {
    const char* name;
    bool enabled;
    const char* start;
    const char* duration;
    DayFlags days;
    // The moment of the store, in seconds since midnight; 50400 is 14:00.
    double now;
    // Seconds since midnight of the day each falls on. An end at or past 86400 wraps: 22:00 for
    // three hours is 79200 + 10800 = 90000, stored as 3600.
    double want_start, want_end;
    // The days the slot ends on: the event's own days, moved on by one when the end reaches
    // midnight, with Saturday going round to Sunday.
    DayFlags want_days;
    // Whether the last-run date is expected to be today rather than never. Each is judged by
    // itself, since a store in the middle of a slot finds its start gone by and its end still to
    // come.
    bool start_ran_today, end_ran_today;
};

// The day must be 0 to 6, as nothing wraps here: kWed + 1 is fine, but the day after Saturday has
// to be written as 0.
DayFlags Only(int d) {
    DayFlags f{};
    f[static_cast<size_t>(d)] = true;
    return f;
}

// A moment already gone by at the store is dated as run today, which is how a passed start differs
// from one still due. The comparison is strict: with the store at 0, a start at 0 stays "never",
// while at 1 it is dated today.
TEST(SlotTiming, OneRuleForEverySlot) {
    const DateValue today = DateValueOf(kToday);
    // In "stored at 14:00, 22 to 2" the end wraps to 7200, which is below 50400. It is dated as
    // run today although it belongs to Thursday, so today's 02:00 is not taken for it. "30 frames
    // count 0.033" is 10 + 15 x 0.033 = 10.495, not the 10.5 that an exact thirtieth would give.
    const HeadCase rows[] = {
        {"to midnight exactly", true, "23:00:00;00", "01:00:00;00", Only(kWed), 0.5, 82800, 0, Only(kWed + 1), false, true},
        {"sunday past midnight", true, "22:00:00;00", "03:00:00;00", Only(0), 0, 79200, 3600, Only(1), false, false},
        {"saturday to sunday", true, "22:00:00;00", "03:00:00;00", Only(6), 0, 79200, 3600, Only(0), false, false},
        {"a second before midnight", true, "23:59:59;00", "00:00:00;00", Only(2), 0, 86399, 86399, Only(2), false, false},
        {"stored at 14:00, 10 to 12", true, "10:00:00;00", "02:00:00;00", Only(kWed), 50400, 36000, 43200, Only(kWed), true, true},
        {"stored at 14:00, 13 to 15", true, "13:00:00;00", "02:00:00;00", Only(kWed), 50400, 46800, 54000, Only(kWed), true, false},
        {"stored at 14:00, from 16", true, "16:00:00;00", "01:00:00;00", Only(kWed), 50400, 57600, 61200, Only(kWed), false, false},
        {"stored at 14:00, 22 to 2", true, "22:00:00;00", "04:00:00;00", Only(kWed), 50400, 79200, 7200, Only(kWed + 1), false, true},
        {"30 frames count 0.033", true, "00:00:10;15", "00:00:00;00", Only(kWed), 0, 10.495, 10.495, Only(kWed), false, false},
        {"disabled, reset values", false, "00:00:00;00", "00:00:00;00", Only(kWed), 1, 0, 0, Only(kWed), true, true},
        {"unreadable text", true, "10:00", "x", Only(kWed), 0, 0, 0, Only(kWed), false, false},
    };
    for (const HeadCase& r : rows) {
        SCOPED_TRACE(r.name);
        SubEventHead h;
        // Any value but 0 would do: the check below shows that the assembly resets it, so an event
        // stored again starts afresh.
        h.SubStatus = 7;
        LatestEnd latest;
        // The 3 is the slot's code in the last-device numbering. The latest end is passed by
        // reference and carried from slot to slot, so the last device falls out of the same pass
        // that fills the heads.
        AssembleSlotHead(h, {r.enabled, r.start, r.duration}, r.days, 3, {today, r.now, VideoStandard::Ntsc}, latest);
        EXPECT_EQ(h.Enabled, r.enabled);
        // The texts are kept as typed even when they cannot be read; then only the seconds fall
        // back to 0.
        EXPECT_EQ(h.StartTime, r.start);
        EXPECT_EQ(h.Duration, r.duration);
        EXPECT_DOUBLE_EQ(h.StartSeconds, r.want_start);
        EXPECT_DOUBLE_EQ(h.EndSeconds, r.want_end);
        EXPECT_EQ(h.Days, r.want_days);
        EXPECT_EQ(h.SubStatus, 0);
        EXPECT_EQ(h.LastStartDate, r.start_ran_today ? today : NeverDate());
        EXPECT_EQ(h.LastEndDate, r.end_ran_today ? today : NeverDate());
        // A disabled slot gets its times, days and dates filled in like any other, but it does not
        // enter the contest for the last device.
        EXPECT_EQ(latest.SlotCode, r.enabled ? 3 : 0);
    }
    // At 25 frames a second a frame is 0.04 s.
    SubEventHead h;
    LatestEnd latest;
    AssembleSlotHead(h, {true, "00:00:10;15", "00:00:00;00"}, Only(1), 1, {today, 0, VideoStandard::Pal}, latest);
    // 15 frames make 0.6 s here; at the other rate the same text comes to 10.495.
    EXPECT_DOUBLE_EQ(h.StartSeconds, 10.6);
}

// The last device of an event: next day beats same day, the later end wins, ties go to the
// higher code, disabled slots take no part.
TEST(SlotTiming, LastDeviceIsTheSlotThatEndsLast) {
    // The codes run through the slots in a fixed order: servers 1 and 2, decks 3 and 4, routers
    // from 5, the GPI slot 10 and the second processing amplifier 12. 0 means that no slot is
    // enabled.
    struct Row {
        const char* name;
        std::function<void(EventInput&)> slots;
        int16_t want;
    };
    auto on = [](SlotTimeInput& t, const char* start, const char* dur) { t = {true, start, dur}; };
    const Row rows[] = {
        {"none enabled", [](EventInput&) {}, 0},
        {"next day beats a later same-day end", [&](EventInput& i) {
             on(i.server[0].time, "22:00:00;00", "01:59:00;00");          // ends 23:59
             on(i.vtr[0].time, "23:00:00;00", "01:10:00;00"); }, 3},      // ends 00:10 next day
        {"same second: router 1 after server 2", [&](EventInput& i) {
             // Both slots end at 11:00:00, and the router's 5 beats the server's 2 although it
             // started later; the start plays no part.
             on(i.server[1].time, "10:00:00;00", "01:00:00;00");
             on(i.router[0].time, "10:30:00;00", "00:30:00;00"); }, 5},
        {"routers 1 and 2 tie", [&](EventInput& i) {
             // Both routers end at 11:00 and the alarm at 09:10. The alarm has a higher code than
             // either, which shows that the time is compared before the code.
             on(i.router[0].time, "10:00:00;00", "01:00:00;00");
             on(i.router[1].time, "10:00:00;00", "01:00:00;00");
             on(i.alarm.time, "09:00:00;00", "00:10:00;00"); }, 6},
        {"every slot ties: proc 2", [&](EventInput& i) {
             for (auto& s : i.server) on(s.time, "10:00:00;00", "01:00:00;00");
             for (auto& s : i.vtr) on(s.time, "10:00:00;00", "01:00:00;00");
             for (auto& s : i.router) on(s.time, "10:00:00;00", "01:00:00;00");
             on(i.alarm.time, "10:00:00;00", "01:00:00;00");
             on(i.gpi.time, "10:00:00;00", "01:00:00;00");
             for (auto& s : i.proc) on(s.time, "10:00:00;00", "01:00:00;00"); }, 12},
        {"disabled slot ending later", [&](EventInput& i) {
             on(i.server[0].time, "10:00:00;00", "01:00:00;00");
             // Written out because the helper always enables. The slot would end at 23:00, long
             // after the server's 11:00, if it counted.
             i.proc[0].time = {false, "20:00:00;00", "03:00:00;00"}; }, 1},
        {"two next-day ends: the later", [&](EventInput& i) {
             // The ends are 00:30 and 00:50 on the next day, so the GPI slot wins over a
             // processing amplifier with a higher code.
             on(i.proc[0].time, "23:30:00;00", "01:00:00;00");
             on(i.gpi.time, "23:50:00;00", "01:00:00;00"); }, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EventInput in;
        in.from = in.to = kToday;
        // Saturday does not lie in a range of one Wednesday, so the checks would refuse this
        // event. Assembling runs none of them: a caller must validate first.
        in.days = Only(6);
        r.slots(in);
        EventRecord e;
        AssembleEvent(e, in, {DateValueOf(kToday), 0, VideoStandard::Ntsc});
        EXPECT_EQ(e.overall.LastDevice, r.want);
    }
}

// --- The assembly of the kinds ----------------------------------------------------------------

TEST(EventAssembly, OverallPartAndServerSlot) {
    EventInput in = ValidInput();
    in.from = Date::FromCivil(2026, 3, 4);
    in.to = Date::FromCivil(2026, 4, 1);
    in.overall_start = "09:59:50;00";
    in.overall_end = "10:01:00;00";
    in.overall_duration = "00:01:10;00";
    in.description = "  Noon news  ";
    // The flags act like option buttons by position. Two are set on purpose, to fix which one is
    // stored.
    in.active = {false, false, false, true, true};   // Skip Once and One Time: the last wins
    ServerSlotInput& s = in.server[0];
    s.command_pos = kSvCmdExactRecord;
    s.every_day_id = " ALL ";
    s.day_ids = {"SU", " MO", "TU ", "WE", "TH", "FR", "SA"};
    // The stored channel number is the list position plus one, so 95 becomes 96.
    s.channel_pos = 95;
    s.description = " desc ";
    s.agency = " AG ";
    s.type = " T1 ";
    s.timecode_type_pos = 2;
    s.preset_timecode = " 01:00:00;00";
    s.kill_days = "2.5";
    s.increment = true;
    s.aspect_4_3 = false;
    // Each level differs from its neighbours, so a level stored in the wrong place shows; the last
    // one is 15 x 1000.
    for (size_t k = 0; k < 16; ++k) s.audio[k] = static_cast<int>(1000 * k);
    in.server[1].command_pos = kSvCmdExactPlay;
    in.server[1].time = {false, "10:00:00;00", "00:01:00;00"};
    in.server[1].kill_days = "3.5";
    in.server[1].aspect_4_3 = true;

    EventRecord e;
    e.server[0].EjectSent = true;   // not the editor's: kept
    AssembleEvent(e, in, {DateValueOf(kToday), 0, VideoStandard::Ntsc});
    EXPECT_EQ(e.overall.FromDate, DateValueOf(in.from));
    EXPECT_EQ(e.overall.ToDate, DateValueOf(in.to));
    // The From date as year, month and day, followed by the overall start text. All parts have
    // fixed width, so comparing the keys as text puts events in order of time. The overall start
    // is used, not the slot's own 10:00.
    EXPECT_EQ(e.overall.Sort, "2026030409:59:50;00");
    EXPECT_EQ(e.overall.Days, Only(kWed));
    EXPECT_EQ(e.overall.Description, "Noon news");
    EXPECT_EQ(e.overall.Active, kActiveOneTime);
    EXPECT_EQ(e.overall.Status, kStatusWaiting);
    const ServerPart& p = e.server[0];
    EXPECT_EQ(p.head.StartTime, "10:00:00;00");
    EXPECT_DOUBLE_EQ(p.head.StartSeconds, 35990) << "an exact command is cued 10 s ahead";
    // Only the start takes the 10 s lead. The end is still counted from the typed start, 36000 +
    // 60, and the StartTime text is not moved either.
    EXPECT_DOUBLE_EQ(p.head.EndSeconds, 36060);
    EXPECT_EQ(p.EveryDayID, "ALL");
    EXPECT_EQ(p.DayIDs, (std::array<std::string, 7>{"SU", "MO", "TU", "WE", "TH", "FR", "SA"}));
    EXPECT_EQ(p.Server, 96);
    EXPECT_EQ(p.Command, 4);
    EXPECT_EQ(p.Description, "desc");
    EXPECT_EQ(p.Agency, "AG");
    EXPECT_EQ(p.Type, "T1");
    EXPECT_EQ(p.TimecodeType, 2);
    // Kept with its leading space, unlike the IDs and descriptions around it, which are trimmed.
    EXPECT_EQ(p.PresetTimecode, " 01:00:00;00");
    EXPECT_EQ(p.ExpireDays, 2);
    EXPECT_TRUE(p.Increment);
    EXPECT_EQ(p.Aspect, 2);
    EXPECT_DOUBLE_EQ(p.AudioLevels[15], 15000);
    EXPECT_TRUE(p.EjectSent);
    // A disabled exact play still takes the lead; kill days round half to even.
    EXPECT_DOUBLE_EQ(e.server[1].head.StartSeconds, 35990);
    EXPECT_FALSE(e.server[1].head.Enabled);
    EXPECT_EQ(e.server[1].ExpireDays, 4);
    EXPECT_EQ(e.server[1].Aspect, 1);
    EXPECT_EQ(e.server[1].Command, 6);
    EXPECT_EQ(e.overall.LastDevice, 1);
}

TEST(EventAssembly, DeckRouterAlarmGpiAndProcFields) {
    // The slots used here are mostly not the first of their kind, so an assembly that mixed up its
    // indexes would be noticed. List positions become numbers by adding one, for units, commands,
    // alarm types and outputs alike.
    EventInput in = ValidInput();
    VtrSlotInput& v = in.vtr[1];
    v.time = {true, "23:00:00;00", "02:00:00;00"};
    v.vtr_pos = 15;
    v.start_command_pos = 6;
    v.end_command_pos = 9;
    v.start_timecode = " 01:02:03;04 ";
    v.end_timecode = "00:00:00;00";
    RouterSlotInput& r = in.router[3];
    r.router_pos = 7;
    r.source = RouterSourceFacts{412, {true, false, true, false, false, false, false, false}};
    r.destination = 17;
    r.source_selected = r.destination_selected = true;
    // Router names keep their padding to eight characters, while the alarm messages below lose
    // their surrounding blanks.
    r.source_text = "CAM1    ";
    r.destination_text = "MON2    ";
    in.router[0].router_pos = 0;   // looked up outside the lists: numbers and levels stay
    in.alarm.start_type_pos = 1;
    in.alarm.start_message = "  Tape ready  ";
    in.alarm.end_type_pos = 2;
    in.alarm.end_message = " done";
    in.gpi.gpi_pos = 3;
    in.gpi.start_output_pos = 35;
    in.gpi.end_output_pos = 0;
    ProcSlotInput& amp = in.proc[0];
    amp.proc_pos = 4;
    amp.use_default = true;
    amp.lock_keypad = true;
    // Each setting holds its own index plus 100, so a field's value tells which setting it came
    // from: 113 is setting 13 and 118 the last one, setting 18.
    for (size_t k = 0; k < 19; ++k) amp.settings[k] = static_cast<int16_t>(k + 100);
    // The one zero among the settings. On/off fields are true for any other value, so exactly this
    // one reads as off.
    amp.settings[5] = 0;
    ProcSlotInput& conv = in.proc[1];
    conv.proc_pos = 18;   // the third converter
    // All three are set, but a converter keeps only the restore, as EndUnity. Its lock and bars
    // must come out false.
    conv.lock_keypad = conv.gimme_bars = conv.restore_after = true;
    conv.preset_pos = 6;
    // None of these nines may reach the record. A converter is driven by its preset, position 6
    // stored as 7 in VideoSource, and its remaining settings are cleared.
    conv.settings.fill(9);

    EventRecord e;
    e.router[0].Source = 77;
    e.router[0].Levels[7] = true;
    // An old value left in the record, so that the 0 expected later shows a real clearing and not
    // merely an untouched default.
    e.proc[1].Luma = 5;
    AssembleEvent(e, in, {DateValueOf(kToday), 0, VideoStandard::Ntsc});
    EXPECT_EQ(e.vtr[1].VTR, 16);
    EXPECT_EQ(e.vtr[1].StartCommand, 7);
    EXPECT_EQ(e.vtr[1].EndCommand, 10);
    EXPECT_EQ(e.vtr[1].StartCueTC, "01:02:03;04");
    // 23:00 plus two hours is 90000 s, which wraps to 3600, and the slot's days move on to
    // Thursday.
    EXPECT_DOUBLE_EQ(e.vtr[1].head.EndSeconds, 3600);
    EXPECT_EQ(e.vtr[1].head.Days, Only(kWed + 1));
    EXPECT_EQ(e.router[3].Router, 8);
    EXPECT_EQ(e.router[3].Source, 412);
    EXPECT_EQ(e.router[3].Destination, 17);
    EXPECT_EQ(e.router[3].SourceName, "CAM1    ");
    EXPECT_EQ(e.router[3].Levels, (std::array<bool, 8>{true, false, true, false, false, false, false, false}));
    EXPECT_EQ(e.router[0].Source, 77);
    EXPECT_TRUE(e.router[0].Levels[7]);
    EXPECT_EQ(e.alarm.StartAlarmType, 2);
    EXPECT_EQ(e.alarm.StartMsg, "Tape ready");
    EXPECT_EQ(e.alarm.EndAlarmType, 3);
    EXPECT_EQ(e.alarm.EndMsg, "done");
    EXPECT_EQ(e.gpi.GPI, 4);
    EXPECT_EQ(e.gpi.StartOutput, 36);
    EXPECT_EQ(e.gpi.EndOutput, 1);
    const ProcPart& a = e.proc[0];
    EXPECT_EQ(a.Proc, 5);
    EXPECT_TRUE(a.Default);
    EXPECT_TRUE(a.LockKeys);
    EXPECT_FALSE(a.EndUnity);
    EXPECT_EQ(a.VideoSource, 100);
    EXPECT_FALSE(a.KelvoLink);
    EXPECT_TRUE(a.NoiseReduction);
    EXPECT_EQ(a.Gain2Left, 113);
    EXPECT_EQ(a.Delay2B, 118);
    const ProcPart& c = e.proc[1];
    EXPECT_EQ(c.Proc, 19);
    EXPECT_TRUE(c.EndUnity);
    EXPECT_FALSE(c.LockKeys);
    EXPECT_FALSE(c.GimmeBars);
    EXPECT_EQ(c.VideoSource, 7);
    EXPECT_EQ(c.Luma, 0);
    EXPECT_FALSE(c.BrevoSync);
    EXPECT_EQ(e.overall.LastDevice, 4) << "deck 2 ends on the next day";

    // No unit chosen: the unit's fields stay as they were.
    in.proc[1].proc_pos = -1;
    // The first assembly cleared this to 0, so it is set again. Position -1 gives unit number 0,
    // and neither the clearing nor the nines in the settings may touch the field.
    e.proc[1].Luma = 5;
    AssembleEvent(e, in, {DateValueOf(kToday), 0, VideoStandard::Ntsc});
    EXPECT_EQ(e.proc[1].Proc, 0);
    EXPECT_EQ(e.proc[1].Luma, 5);
}

TEST(EventStoreTarget, BoundEventElseLowestFreeElseOneMoreElseNone) {
    // Index 0 stands for "no bound event", which works because events are counted from 1. The
    // function only names the place; the table does not change until the store.
    EventTable t;
    EXPECT_EQ(StoreTargetIndex(t, 0), 1) << "an empty EventBase grows to its first event";
    EventRecord e;
    e.overall.Sort = "2026010710:00:00;00";
    for (int i = 0; i < 4; ++i) t.Store(e);
    EXPECT_EQ(StoreTargetIndex(t, 0), 5);
    EXPECT_EQ(StoreTargetIndex(t, 3), 3);
    t.Free(4);
    // Freed in the order 4, then 2, and 2 is the answer both ways round: the lowest free element
    // is wanted, and freed elements are used before the table grows to 5.
    t.Free(2);
    EXPECT_EQ(StoreTargetIndex(t, 0), 2);
    EXPECT_EQ(StoreTargetIndex(t, 9), 2) << "an index beyond the table is no bound event";
}

TEST(EventStoreTarget, FullTableHasNoRoom) {
    EventTable t;
    // One more than the maximum, since events count from 1 and element 0 holds none.
    t.Reserve(EventTable::kMaxStoredEvents + 1);
    EventRecord e;
    e.overall.Sort = "x";
    while (t.Append() != 0) t.Records().back() = e;
    // Append returns 0 once the table is full, which ends the loop above. From there a store
    // without a bound event fails with 0 and leaves the table as it is, so callers have to test
    // for it.
    EXPECT_EQ(t.UBound(), EventTable::kMaxStoredEvents);
    EXPECT_EQ(StoreTargetIndex(t, 0), 0);
    EXPECT_EQ(t.Store(e), 0);
    // Freeing one element makes room again, and its index is the one handed out.
    t.Free(100);
    EXPECT_EQ(StoreTargetIndex(t, 0), 100);
}

// An index is reused after a free, so code that holds on to an event across other changes should
// keep its identity and compare it later.
TEST(EventTableIdentity, FollowsTheEventNotTheIndex) {
    EventTable t;
    EventRecord e;
    e.overall.Sort = "x";
    t.Store(e);
    t.Store(e);
    const uint64_t one = t.Identity(1), two = t.Identity(2);
    EXPECT_NE(one, 0u);
    EXPECT_NE(one, two);
    // An index given to Store replaces the contents of that element and keeps its identity;
    // without an index the event is a new one.
    t.Store(e, 1);
    EXPECT_EQ(t.Identity(1), one) << "updated in place: the same event";
    t.Free(1);
    EXPECT_NE(t.Identity(1), one) << "freed: no longer that event";
    // Taken while the element is free, to show that the store into it changes the identity once
    // more.
    const uint64_t freed = t.Identity(1);
    t.Store(e);
    EXPECT_NE(t.Identity(1), freed) << "a new event in the free element";
    // The contents come back unchanged, yet event 2 gets another identity: assigning a whole table
    // ends every identity taken from it before.
    EventTable other = t;
    t = other;
    EXPECT_NE(t.Identity(2), two) << "a table put in its place holds other events";
    // An index beyond the table gives 0. A stored event's identity is not 0, so the value can
    // stand for no event.
    EXPECT_EQ(t.Identity(99), 0u);
}

}  // namespace
