// The next-event countdown of a server channel: today's coming starts, tomorrow's, and the events
// that do not count.
#include <gtest/gtest.h>

#include "eventbase/countdown.h"
#include "tests/eventbase/event_fixtures.h"

using namespace qvx;
using namespace eventbase_test;

namespace {

// Checks the text that counts down to a channel's next start, with today fixed so that the results
// do not depend on the clock. OnChannel builds an event with one server slot, the tests alter
// copies of it, and the table is then asked at a given second of the day. The first test asks for
// channel 3 alone, case by case. The second fills all channels in one walk and compares each entry
// with the single query, so the two functions must keep the same rules.
const DateValue kCountdownToday = DateSerial(2024, 6, 5);   // a Wednesday

// The range runs ten days either side of today, so today and tomorrow are both inside it unless a
// test moves a date. The days go into the overall part; the slot's own days are not set here.
EventRecord OnChannel(int channel, double start, int16_t active = kActiveActive, DayFlags days = AllDays()) {
    EventRecord e = PlainEvent(kCountdownToday - 10 * kOneDay, kCountdownToday + 10 * kOneDay, days, active);
    e.server[0].head.Enabled = true;
    e.server[0].head.StartSeconds = start;
    e.server[0].Server = static_cast<int16_t>(channel);
    return e;
}

}  // namespace

TEST(NextEventCountdown, CountsToTodaysOrTomorrowsStart) {
    struct Row {
        const char* what;
        std::vector<EventRecord> events;
        double now;
        std::string want;
    };
    EventRecord both_slots = OnChannel(3, At(19, 0, 0));
    // Slot 2 is a copy moved to 20:00. At 18:00 the answer is 01:59:59, so slot 2 wins although
    // slot 1 at 19:00 is nearer; the nearest start is chosen between events, not between the slots
    // of one event.
    both_slots.server[1] = both_slots.server[0];
    both_slots.server[1].head.StartSeconds = At(20, 0, 0);
    EventRecord disabled = OnChannel(3, At(18, 0, 0));
    disabled.server[0].head.Enabled = false;
    EventRecord ends_today = OnChannel(3, At(18, 0, 0));
    ends_today.overall.ToDate = kCountdownToday;
    // Index 4 is Thursday, the day after the fixed Wednesday.
    EventRecord not_thursday = OnChannel(3, At(18, 0, 0), kActiveActive, {true, true, true, true, false, true, true});
    EventRecord starts_in_two_days = OnChannel(3, At(18, 0, 0));
    starts_in_two_days.overall.FromDate = kCountdownToday + 2 * kOneDay;
    // The text is the distance less one second: 17:00 to 18:00 is 3600 s and shows 3599, or
    // 00:59:59. A start equal to now counts as passed, so the next is a full day off and shows
    // 86399 s, or 23:59:59. Dashes stand for no start today or tomorrow.
    const Row rows[] = {
        {"no event", {}, At(17, 0, 0), "--:--:--:--"},
        {"an hour ahead shows a second less", {OnChannel(3, At(18, 0, 0))}, At(17, 0, 0), "00:59:59;00"},
        {"passed today: tomorrow's start", {OnChannel(3, At(18, 0, 0))}, At(18, 0, 0), "23:59:59;00"},
        {"passed today, not running tomorrow", {ends_today}, At(18, 0, 0), "--:--:--:--"},
        {"tomorrow is not one of its days", {not_thursday}, At(18, 0, 1), "--:--:--:--"},
        {"two days ahead", {starts_in_two_days}, At(17, 0, 0), "--:--:--:--"},
        {"another channel", {OnChannel(4, At(18, 0, 0))}, At(17, 0, 0), "--:--:--:--"},
        {"skip once is left out", {OnChannel(3, At(18, 0, 0), kActiveSkipOnce)}, At(17, 0, 0), "--:--:--:--"},
        {"not active is left out", {OnChannel(3, At(18, 0, 0), kActiveNotActive)}, At(17, 0, 0), "--:--:--:--"},
        {"one time counts", {OnChannel(3, At(18, 0, 0), kActiveOneTime)}, At(17, 0, 0), "00:59:59;00"},
        {"a disabled slot is ignored", {disabled}, At(17, 0, 0), "--:--:--:--"},
        {"slot 2 replaces slot 1", {both_slots}, At(18, 0, 0), "01:59:59;00"},
        {"the nearest of two events", {OnChannel(3, At(21, 0, 0)), OnChannel(3, At(19, 0, 0))}, At(18, 0, 0), "00:59:59;00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EventTable t;
        for (const EventRecord& e : r.events) t.Store(e, 0);
        EXPECT_EQ(GetNextEventCountdown(t, 3, kCountdownToday, r.now), r.want);
    }
}

// One walk fills every channel: each channel's entry is what that channel alone would show, also
// where one event's two slots name two channels, or one channel twice.
TEST(NextEventCountdown, OneWalkFillsEveryChannelAsEachAloneWould) {
    EventTable t;
    EventRecord two_channels = OnChannel(3, At(19, 0, 0));
    two_channels.server[1] = two_channels.server[0];
    two_channels.server[1].Server = 4;
    // 17:30 has passed at 18:00, so channel 4 counts to tomorrow: 23 h 30 min less one second,
    // 23:29:59.
    two_channels.server[1].head.StartSeconds = At(17, 30, 0);
    t.Store(two_channels, 0);
    // Channel 5 shows 01:59:59, from 18:00 to slot 1's 20:00. Taking slot 2's start tomorrow would
    // give 22:59:59.
    EventRecord same_channel_twice = OnChannel(5, At(20, 0, 0));
    same_channel_twice.server[1] = same_channel_twice.server[0];
    same_channel_twice.server[1].head.StartSeconds = At(17, 0, 0);   // passed: tomorrow's, replaced by slot 1's today
    t.Store(same_channel_twice, 0);
    EventRecord slot2_only = OnChannel(6, At(9, 0, 0));
    // The copy must be made before slot 1 is disabled, or slot 2 would be disabled too. Channel 6
    // then shows dashes, and channel 7 counts from 18:00 to 09:00 tomorrow, 14:59:59.
    slot2_only.server[1] = slot2_only.server[0];
    slot2_only.server[0].head.Enabled = false;
    slot2_only.server[1].Server = 7;
    t.Store(slot2_only, 0);
    t.Store(OnChannel(96, At(23, 0, 0)), 0);
    t.Store(OnChannel(97, At(19, 0, 0)), 0);   // no such channel
    t.Store(OnChannel(0, At(19, 0, 0)), 0);    // the QC channel has no countdown entry
    t.Store(OnChannel(8, At(19, 0, 0), kActiveSkipOnce), 0);
    // Comes from a later event than the 19:00 start on the same channel, so the nearer one must
    // replace an entry already filled: 30 minutes less a second, 00:29:59.
    t.Store(OnChannel(3, At(18, 30, 0)), 0);   // nearer than the first event's slot 1

    ChannelCountdowns all;
    // A marker that shows whether the walk writes entry 0, which it must leave alone.
    all[0] = "untouched";
    GetNextEventCountdowns(t, kCountdownToday, At(18, 0, 0), all);
    EXPECT_EQ(all[0], "untouched");
    EXPECT_EQ(all[3], "00:29:59;00");
    EXPECT_EQ(all[4], "23:29:59;00");
    EXPECT_EQ(all[5], "01:59:59;00");
    EXPECT_EQ(all[6], "--:--:--:--");
    EXPECT_EQ(all[7], "14:59:59;00");
    EXPECT_EQ(all[8], "--:--:--:--");
    EXPECT_EQ(all[96], "04:59:59;00");
    // Starts at 1 because entry 0 still holds the marker.
    for (int ch = 1; ch < kServerChannelCount; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(all[static_cast<size_t>(ch)], GetNextEventCountdown(t, ch, kCountdownToday, At(18, 0, 0)));
    }
}
