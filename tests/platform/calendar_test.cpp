// The one civil calendar: roll-over of months and days as the station's dates expect, and years
// far outside std::chrono's own range.
#include "platform/calendar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace std::chrono;

// Checks calendar arithmetic in three parts: CivilDay carrying out-of-range months and days,
// FromExact refusing dates that do not exist, and Date differences and weekdays. CalendarText
// turns a day count back into text through Date, without zero padding, so the expected strings
// have none either.
std::string CalendarText(sys_days d) {
    const platform::Date c(d);
    return std::to_string(c.Year()) + "-" + std::to_string(c.Month()) + "-" + std::to_string(c.Day());
}

TEST(CivilDay, RollsMonthsAndDaysOver) {
    struct Row { int64_t y, m, d; const char* want; };
    // Months carry before days: month 25 of 2024 is January 2026, and day 400 counted from there
    // uses up the 365 days of 2026 and lands on day 35 of 2027, 4 February.
    const Row rows[] = {
        {2024, 2, 29, "2024-2-29"},
        {2023, 2, 29, "2023-3-1"},     // a day past the month's end
        {2024, 3, 0, "2024-2-29"},     // day 0: the last day of the month before
        {2024, 13, 1, "2025-1-1"},     // month 13: January of the next year
        {2024, 0, 31, "2023-12-31"},   // month 0: December of the year before
        {2024, -11, 1, "2023-1-1"},
        {2024, 1, -30, "2023-12-1"},
        {2024, 25, 400, "2027-2-4"},
        {1900, 2, 29, "1900-3-1"},     // no leap day in 1900
        {2000, 2, 29, "2000-2-29"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.y) + "/" + std::to_string(r.m) + "/" + std::to_string(r.d));
        EXPECT_EQ(CalendarText(platform::CivilDay(r.y, r.m, r.d)), r.want);
    }
}

TEST(CivilDay, YearsOutsideTheStandardRangeRepeatEveryFourHundredYears) {
    for (int64_t y : {-100000LL, -40001LL, -32768LL, 32768LL, 40000LL, 99999LL}) {
        SCOPED_TRACE(y);
        // 400 * 365 days plus 97 leap days. For -32768 the later year, -32368, lies inside
        // chrono's range, so that pair crosses its edge.
        EXPECT_EQ((platform::CivilDay(y + 400, 3, 1) - platform::CivilDay(y, 3, 1)).count(), 146097);
        // The gap is 2 days in a leap year, otherwise 1. The remainder keeps y's sign, so -40001
        // maps to 1999 and 99999 to 2399, both within chrono's range.
        EXPECT_EQ((platform::CivilDay(y, 3, 1) - platform::CivilDay(y, 2, 28)).count(),
                  (platform::CivilDay(y % 400 + 2000, 3, 1) - platform::CivilDay(y % 400 + 2000, 2, 28)).count());
    }
    EXPECT_EQ(platform::CivilDay(1970, 1, 1).time_since_epoch().count(), 0);
}

TEST(Date, ExactDatesFollowTheOneLeapYearRule) {
    struct Row { int y, m, d; bool real; };
    // Years -40000 and 40000 are refused here, although CivilDay accepts such years.
    const Row rows[] = {
        {2024, 2, 29, true}, {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
        {2100, 2, 29, false}, {2400, 2, 29, true}, {2023, 4, 31, false}, {2023, 12, 31, true},
        {2023, 13, 1, false}, {2023, 0, 1, false}, {2023, 1, 0, false}, {2023, 1, 32, false},
        {-40000, 1, 1, false}, {40000, 1, 1, false}, {1, 1, 1, true}, {9999, 12, 31, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.y) + "/" + std::to_string(r.m) + "/" + std::to_string(r.d));
        const std::optional<platform::Date> d = platform::Date::FromExact(r.y, r.m, r.d);
        ASSERT_EQ(d.has_value(), r.real);
        if (d) EXPECT_EQ(*d, platform::Date::FromCivil(r.y, r.m, r.d));
    }
}

TEST(Date, CountsDaysAndWeekdays) {
    const platform::Date d = platform::Date::FromCivil(2024, 2, 28);
    EXPECT_EQ((d + days{1}).Day(), 29);
    EXPECT_EQ((d + days{2}).Month(), 3);
    // 2 days to 1 March, then 306 to New Year.
    EXPECT_EQ(platform::Date::FromCivil(2025, 1, 1) - d, days{308});
    EXPECT_EQ(d.Weekday(), 3);   // a Wednesday
    EXPECT_EQ(platform::Date{}, platform::Date::FromCivil(2000, 1, 1));
    EXPECT_LT(d, d + days{1});
}

}  // namespace
