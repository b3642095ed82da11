// The pre-record eject: ten seconds before a recording slot starts its channel is cleared, once,
// and its protect partner as the protect settings say; a stale flag never costs a day's eject,
// and a channel recording another event is left alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/automation/automation_station.h"

namespace automation_test {
namespace {

using Rows = std::vector<std::string>;

const std::string kEject = Bytes({0x20, 0x0F});
const std::string kPrepare1 = Bytes({0x40, 0x20});
const std::string kPrepare2 = Bytes({0x40, 0x40});
const std::string kPrepare3 = Bytes({0xA4, 0x02, 0x00, 0x00, 0x00, 0x00});

Rows Sequence(int channel, bool eject) {
    Rows r;
    if (eject) r.push_back(Row(channel, kEject, 0));
    for (const std::string& b : {kPrepare1, kPrepare2, kPrepare3}) r.push_back(Row(channel, b, 0));
    return r;
}

// Only the rows of the eject sequence (a channel ending a recording also gets its stop).
Rows SequenceRowsOf(const Rows& rows, int channel) {
    const Rows all = Sequence(channel, true);
    Rows kept;
    for (const std::string& r : rows)
        if (std::find(all.begin(), all.end(), r) != all.end()) kept.push_back(r);
    return kept;
}

// The channel records (an operator's recording), and the station knows it.
void MakeRecord(AutomationStation& t, int channel) {
    t.st->link().SendChannelCommand(channel, Bytes({0x20, 0x02}), 0, false);
    t.st->link().SendChannelCommand(channel, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.Advance(50);
    t.Received(channel);
}

TEST(PreRecordEject, ClearsTheChannelTenSecondsBeforeTheStartOnce) {
    AutomationStation t;
    t.general["Eject_Start"] = "1";
    t.Start();
    MakeRecord(t, 1);
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, "NEWS"));
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 2, 2, "OTHER"));   // channel 2 is not recording
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 3, 5, "PLAY"));    // plays are never ejected
    t.AdvanceTo(Seconds(7, 59, 49) + 0.99);
    EXPECT_EQ(t.Received(1), Rows{});
    t.AdvanceTo(Seconds(7, 59, 50) + 0.05);
    EXPECT_EQ(t.Received(1), Sequence(1, true));
    EXPECT_EQ(t.Received(2), Sequence(2, false));
    t.AdvanceTo(Seconds(7, 59, 59) + 0.9);
    EXPECT_EQ(t.Received(1), Rows{});
    EXPECT_EQ(t.Received(2), Rows{});
    EXPECT_EQ(t.Received(3), Rows{});
}

TEST(PreRecordEject, OffWhenTheSettingIsOff) {
    AutomationStation t;
    t.Start();
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, "NEWS"));
    t.AdvanceTo(Seconds(7, 59, 59) + 0.9);
    EXPECT_EQ(t.Received(1), Rows{});
}

TEST(PreRecordEject, PartnerGetsWhatItsProtectSettingsAsk) {
    struct Case { const char* record; const char* play; bool eject; bool prepare; };
    const Case cases[] = {
        {"1", "0", true, true},    // On All
        {"3", "0", true, true},    // On Server View Only: the eject counts as the server view's
        {"5", "0", true, true},
        {"0", "1", false, true},   // play protect On All: the preparation only
        {"2", "0", false, false},  // On EventBase Only
        {"4", "2", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("record ") + c.record + " play " + c.play);
        AutomationStation t;
        t.general["Eject_Start"] = "1";
        t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Record", c.record}, {"SV_Protect_Play", c.play}};
        t.Start();
        MakeRecord(t, 1);
        t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, "NEWS"));
        t.AdvanceTo(Seconds(7, 59, 50) + 0.05);
        Rows want;
        if (c.eject) want.push_back(Row(2, kEject, 0));
        if (c.prepare)
            for (const std::string& b : {kPrepare1, kPrepare2, kPrepare3}) want.push_back(Row(2, b, 0));
        EXPECT_EQ(t.Received(2), want);
        EXPECT_EQ(t.Received(1), Sequence(1, true));
    }
}

TEST(PreRecordEject, FlagLeftFromAnotherDayDoesNotSkipTodaysEject) {
    AutomationStation t;
    t.general["Eject_Start"] = "1";
    t.Start();
    qvx::EventRecord e = t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, "NEWS");
    e.server[0].EjectSent = true;   // set by yesterday's start
    t.AdvanceTo(Seconds(7, 59, 55));
    t.Add(e);
    t.Advance(20);
    EXPECT_EQ(t.Received(1), Sequence(1, false));
    t.AdvanceTo(Seconds(7, 59, 59) + 0.9);
    EXPECT_EQ(t.Received(1), Rows{});
}

TEST(PreRecordEject, ChannelRecordingAnotherEventIsNotTouched) {
    AutomationStation t;
    t.general["Eject_Start"] = "1";
    t.Start();
    // The first event records channel 1 until 08:00:05; the second starts there at 08:00:00.
    t.Add(t.ServerEvent(Seconds(7, 59, 10), 55, 1, 2, "FIRST"));
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, "SECOND"));
    t.AdvanceTo(Seconds(7, 59, 45));
    ASSERT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Recording);
    t.Received(1);
    t.AdvanceTo(Seconds(7, 59, 59) + 0.9);
    EXPECT_EQ(t.Received(1), Rows{});
    EXPECT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Recording);
}

// A protect partner recording another scheduled event when the channel's sequence goes is left
// alone, and gets its copies (those the channel got) once that recording's end has come, still
// before the start.
TEST(PreRecordEject, PartnerRecordingAnotherEventGetsItsCopiesAfterThatEnd) {
    for (bool channel_records : {false, true}) {
        SCOPED_TRACE(channel_records ? "the channel records" : "the channel is idle");
        AutomationStation t;
        t.general["Eject_Start"] = "1";
        t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Record", "1"}, {"SV_Protect_Play", "0"}};
        t.Start();
        if (channel_records) MakeRecord(t, 1);
        t.Add(t.ServerEvent(Seconds(7, 59, 0), 55, 2, 2, "OTHER"));   // channel 2 records until 07:59:55
        t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, 1, 2, "NEWS"));
        t.AdvanceTo(Seconds(7, 59, 45));
        ASSERT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Recording);
        t.Received(1);
        t.Received(2);
        t.AdvanceTo(Seconds(7, 59, 50) + 0.05);
        EXPECT_EQ(t.Received(1), Sequence(1, channel_records));
        EXPECT_EQ(SequenceRowsOf(t.Received(2), 2), Rows{});
        t.AdvanceTo(Seconds(7, 59, 54) + 0.9);
        EXPECT_EQ(SequenceRowsOf(t.Received(2), 2), Rows{});
        EXPECT_EQ(t.Sim(2).transport(), qvx::SimCodec::Transport::Recording);
        t.AdvanceTo(Seconds(7, 59, 59) + 0.9);
        EXPECT_EQ(t.Received(1), Rows{});
        EXPECT_EQ(SequenceRowsOf(t.Received(2), 2), Sequence(2, channel_records));
    }
}

// A recording that starts in the first ten seconds of the day is not cleared on the evening
// before: its sequence goes on the first pass after its start, ahead of its own ID query.
TEST(PreRecordEject, StartInTheFirstTenSecondsOfTheDayIsClearedAtItsStart) {
    AutomationStation t;
    t.general["Eject_Start"] = "1";
    t.clock.SetLocal({2026, 1, 6, 23, 59, 0, 0, 2});
    t.Start();
    qvx::EventRecord e = t.ServerEvent(Seconds(0, 0, 5), 60, 2, 2, "NIGHT");
    e.overall.FromDate = t.Today() - 2 * qvx::kOneDay;
    e.server[0].head.LastStartDate = t.Today();   // it ran this morning
    e.server[0].head.LastEndDate = t.Today();
    t.Add(e);
    t.AdvanceTo(Seconds(23, 59, 59) + 0.9);
    EXPECT_EQ(t.Received(2), Rows{});
    t.Advance(100 + 4900);   // 00:00:05.000: not yet
    EXPECT_EQ(t.Received(2), Rows{});
    t.Advance(200);
    const Rows rows = t.Received(2);
    ASSERT_GE(rows.size(), 4u) << ::testing::PrintToString(rows);
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + 3), Sequence(2, false)) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows[3], Row(2, Bytes({0xC8, 0x4A}) + Id8("NIGHT"), 11));
}

}  // namespace
}  // namespace automation_test
