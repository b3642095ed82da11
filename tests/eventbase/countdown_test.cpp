// The next-event countdown of a server channel: today's coming starts, tomorrow's, and the events
// that do not count.
#include <gtest/gtest.h>

#include "eventbase/countdown.h"
#include "tests/eventbase/event_fixtures.h"

using namespace qvx;
using namespace eventbase_test;

namespace {

const DateValue kToday = DateSerial(2024, 6, 5);   // a Wednesday

EventRecord OnChannel(int channel, double start, int16_t active = kActiveActive, DayFlags days = AllDays()) {
    EventRecord e = PlainEvent(kToday - 10, kToday + 10, days, active);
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
    both_slots.server[1] = both_slots.server[0];
    both_slots.server[1].head.StartSeconds = At(20, 0, 0);
    EventRecord disabled = OnChannel(3, At(18, 0, 0));
    disabled.server[0].head.Enabled = false;
    EventRecord ends_today = OnChannel(3, At(18, 0, 0));
    ends_today.overall.ToDate = kToday;
    EventRecord not_thursday = OnChannel(3, At(18, 0, 0), kActiveActive, {true, true, true, true, false, true, true});
    EventRecord starts_in_two_days = OnChannel(3, At(18, 0, 0));
    starts_in_two_days.overall.FromDate = kToday + 2;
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
        EXPECT_EQ(GetNextEventCountdown(t, 3, kToday, r.now), r.want);
    }
}
