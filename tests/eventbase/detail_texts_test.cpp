// The detail texts that end the automation lines of the activity log.
#include <gtest/gtest.h>

#include "eventbase/detail_texts.h"
#include "tests/eventbase/event_fixtures.h"

using namespace qvx;
using namespace eventbase_test;

namespace {

// Checks, character by character, the texts written for a server, tape-deck or router slot of a
// stored event. OneEvent stores a full fixture event as number 1 and sets a few overall fields to
// known values. The tests then change single fields in the table and format again. The three texts
// begin with the same overall part, kept in kFrame, so a change to that part fails all three
// comparisons.
EventTable OneEvent() {
    EventTable t;
    EventRecord e = FullEvent(0);
    e.overall.Active = 1;
    e.overall.LastDevice = 2;
    e.overall.Status = 0;
    e.overall.Description.clear();
    t.Store(e, 0);
    return t;
}

// Follows from FullEvent(0) and the fields set in OneEvent: Weekdays gives the blanks for Sunday
// and Saturday, the cleared description leaves nothing before " Active", and Sort is the date
// 20240301 joined to the start time.
const std::string kFrame =
    " From Date:03/01/2024 To Date:12/31/2024 Days:_ M T W T F _  Overall Start Time:18:00:00;00"
    " Overall End Time:01:30:00;12 Overall Duration:07:30:00;12 Overall Description: Active:1 Last Device:2"
    " Status:0 Sort:2024030118:00:00;00";

}  // namespace

TEST(EventDetails, ServerVtrAndRouterTextsShareTheFrame) {
    EventTable t = OneEvent();
    // The statuses 1 and -1 show the sign place: a number that is not negative gets a blank there,
    // " Status: 1", and a negative one its minus, " Status:-1". The overall Active and Status have
    // no such blank.
    t.Event(1)->server[0].head.SubStatus = 1;
    t.Event(1)->vtr[0].head.SubStatus = -1;
    // The ID is the one passed in, as the event itself holds NEWS0. The slot's 27000.5 s appear as
    // 07:30:01, so the half second is rounded up.
    EXPECT_EQ(FormatServerEventDetails(t, 1, 1, "NEWS1"),
              kFrame + " SV Details: Start Time:18:00:00;00 Duration:07:30:01;00 Command:Record ID:NEWS1"
                       " ID Desc:Clip \u2603 \"quoted\" Status: 1");
    EXPECT_EQ(FormatVtrEventDetails(t, 1, 1),
              kFrame + " VTR Details: Start Time:01:00:00;00 Duration:00:10:00;00 Start Command:Cue To TC"
                       " End Command:Eject Start Cue TC:01:00:00;00 End Cue TC:02:00:00;00 Status:-1");
    EXPECT_EQ(FormatRouterEventDetails(t, 1, 1),
              kFrame + " Router Details: Start Time:00:16:40;00 Duration:00:00:30;00 Physical Source: 12"
                       " Source:CAM \"0\" Physical Destination: 3 Destination:SV\u00e9 0");
}

TEST(EventDetails, UnnamedCommandsAndMissingEvents) {
    EventTable t = OneEvent();
    // Command 0 gives an empty name, while 42, which has no name either, is shown as its number.
    // The slot argument counts from 1, so 2 reads server[1].
    t.Event(1)->server[1].Command = 0;
    t.Event(1)->server[1].head.SubStatus = 0;
    const std::string s = FormatServerEventDetails(t, 1, 2, "X");
    EXPECT_NE(s.find(" Command: ID:X"), std::string::npos);
    // The last ten characters are exactly " Status: 0", so this also checks that nothing follows
    // the status.
    EXPECT_EQ(s.substr(s.size() - 10), " Status: 0");
    t.Event(1)->server[1].Command = 42;
    EXPECT_NE(FormatServerEventDetails(t, 1, 2, "X").find(" Command:42 ID:X"), std::string::npos);
    // An index outside the table reads a blank record; nothing fails.
    EXPECT_EQ(FormatRouterEventDetails(t, 9, 7).rfind(" From Date:12/30/1899 To Date:12/30/1899 Days:_ _ _ _ _ _ _ ", 0), 0u);
}

// An EventBase file may give a date its time of day: the detail text shows it behind the date.
TEST(EventDetails, DateThatHoldsATimeOfDayShowsIt) {
    EventTable t = OneEvent();
    EventRecord& e = *t.Event(1);
    // 14:05:09 is 50709 s, added as a fraction of a day. The To date stays whole and must show no
    // time.
    e.overall.FromDate = e.overall.FromDate + DateValue::Days{(14 * 3600 + 5 * 60 + 9) / 86400.0};
    const std::string s = FormatServerEventDetails(t, 1, 1, "X");
    EXPECT_EQ(s.rfind(" From Date:03/01/2024 14:05:09 To Date:12/31/2024 Days:", 0), 0u) << s;
}
