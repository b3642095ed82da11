// The scheduling-conflict check as a table of pairs: the candidate (element 0) against one stored
// event, for each kind of device, with the 14 s margin of servers and tape decks, midnight,
// weekdays and date ranges; then the order of several conflicts and the warning's text.
#include <gtest/gtest.h>

#include "eventbase/conflict_check.h"
#include "platform/services.h"
#include "tests/eventbase/event_fixtures.h"

using namespace qvx;
using namespace eventbase_test;

namespace {

// Runs FindConflict over tables of one or more stored events and checks which clash it reports. A
// Side holds the times, days, device and dates of one event; Build turns it into an EventRecord
// with a single enabled slot. ConflictPair then stores one record as event 1 and puts the other in
// the table's Working record, which is the candidate. FindConflict takes the number of the event
// being updated, where 0 excludes none. The later tests fill the tables by hand to check
// exclusions, the order of reporting and the message box shown by CheckConflicts.
enum Day { Sun, Mon, Tue, Wed, Thu, Fri, Sat };

DayFlags Only(std::initializer_list<Day> days) {
    DayFlags f{};
    // The enum value is the index into DayFlags, so Sun must stay 0 and Sat 6. Days not listed
    // remain false from the empty initialiser.
    for (Day d : days) f[static_cast<size_t>(d)] = true;
    return f;
}

// The tables fill this by position as {start, end} or {start, end, days}, so the first three
// members must keep their order. Two sides left at their defaults share device, destination,
// Monday and June 2024, so a row differs just in what it sets.
struct Side {
    // 23:00 to 01:00 is held as 82800 and 3600, and the smaller end is the sole sign that the slot
    // runs into the next day.
    double start, end;                 // seconds; end < start: passes midnight
    DayFlags days = Only({Mon});
    int device = 1;                    // channel, deck, router or unit
    int destination = 3;               // routers
    int source = 1;
    // Both dates belong to the range: a candidate whose From is the stored To still conflicts.
    DateValue from = DateSerial(2024, 6, 1), to = DateSerial(2024, 6, 30);
    int16_t active = kActiveActive;
};

// Fills the first slot of one family, hence the slot number 1 that the table expects, and leaves
// the other families as PlainEvent made them. The overall days stay the days on which the slot
// starts, while the slot's own days move on by one when it passes midnight. Monday 23:00 to 01:00
// has Monday in the overall part and Tuesday in the slot, and Saturday wraps from 6 to 0, Sunday.
EventRecord Build(ConflictFamily f, const Side& s) {
    EventRecord e = PlainEvent(s.from, s.to, s.days, s.active);
    // Each case points h at the head inside e, so the lines after the switch can fill any family
    // alike. It must point into e itself, as a copied head would be lost on return.
    SubEventHead* h = nullptr;
    switch (f) {
        case ConflictFamily::Server: e.server[0].Server = static_cast<int16_t>(s.device); h = &e.server[0].head; break;
        case ConflictFamily::Vtr: e.vtr[0].VTR = static_cast<int16_t>(s.device); h = &e.vtr[0].head; break;
        case ConflictFamily::Router:
            e.router[0].Router = static_cast<int16_t>(s.device);
            e.router[0].Destination = static_cast<int16_t>(s.destination);
            e.router[0].Source = static_cast<int16_t>(s.source);
            h = &e.router[0].head;
            break;
        case ConflictFamily::Proc: e.proc[0].Proc = static_cast<int16_t>(s.device); h = &e.proc[0].head; break;
    }
    h->Enabled = true;
    h->StartSeconds = s.start;
    h->EndSeconds = s.end;
    // The same placeholder text goes into every pair, so the outcome of a row can depend on the
    // seconds but not on these strings.
    h->StartTime = "start";
    h->Duration = "duration";
    // A slot past midnight runs its second part on the next days.
    for (size_t d = 0; d < 7; ++d) h->Days[s.end < s.start ? (d + 1) % 7 : d] = s.days[d];
    return e;
}

// The order of the arguments matters for the midnight rows, which try the passing slot once as the
// stored event and once as the candidate.
EventTable ConflictPair(ConflictFamily f, const Side& candidate, const Side& stored) {
    EventTable t;
    // Storing at 0 adds a new event, and the first one added to an empty table gets number 1.
    t.Store(Build(f, stored), 0);
    t.Working() = Build(f, candidate);
    return t;
}

constexpr auto kServer = ConflictFamily::Server;
constexpr auto kVtr = ConflictFamily::Vtr;
constexpr auto kRouter = ConflictFamily::Router;
constexpr auto kProc = ConflictFamily::Proc;

}  // namespace

TEST(ConflictCheck, PairsOfSubEvents) {
    const double ten = At(10, 0, 0);
    struct Row {
        const char* what;
        ConflictFamily family;
        Side candidate, stored;
        bool conflict;
    };
    // Starts on Monday, so Build gives the slot Tuesday as its day; the part from 00:00 to 01:00
    // belongs to Tuesday.
    Side late_monday{At(23, 0, 0), At(1, 0, 0)};
    // 00:30 to 00:45 on Tuesday falls in the second part of late_monday. The same time on
    // Wednesday, in the next side, does not.
    Side tuesday_night{At(0, 30, 0), At(0, 45, 0), Only({Tue})};
    Side wednesday_night{At(0, 30, 0), At(0, 45, 0), Only({Wed})};
    Side other_router{At(9, 0, 0), ten};
    // The destination stays 3 on both sides, so this row shows that a destination is taken
    // together with its router.
    other_router.device = 2;
    Side other_source{At(9, 0, 0), ten};
    // The source does not matter: two events that feed one destination clash whatever they feed it
    // from.
    other_source.source = 9;
    Side starts_on_to_date{At(9, 0, 0), ten};
    // 30 June 2024 is a Sunday while both sides run on Mondays. The expected conflict therefore
    // comes from overlapping date ranges plus a shared weekday, not from one calendar day on which
    // both would run.
    starts_on_to_date.from = DateSerial(2024, 6, 30);
    starts_on_to_date.to = DateSerial(2024, 7, 5);
    Side starts_day_after{starts_on_to_date};
    starts_day_after.from = DateSerial(2024, 7, 1);
    Side not_active{At(9, 0, 0), ten};
    not_active.active = kActiveNotActive;
    Side skip_once{At(9, 0, 0), ten};
    skip_once.active = kActiveSkipOnce;
    // Copies skip_once with its 9:00 to 10:00 slot, so the two differ in the Active value alone.
    Side one_time{skip_once};
    one_time.active = kActiveOneTime;
    Side channel_two{At(9, 0, 0), ten};
    channel_two.device = 2;
    Side converter{At(9, 0, 0), ten};
    // This side is used as both candidate and stored event, so unit 17 is compared with itself
    // over the same hour.
    converter.device = 17;

    // The limits are inclusive. With a stored end of 36000 s, a server or tape deck starting at
    // 36014 still conflicts and one starting at 36015 does not. Routers have no margin, but
    // touching counts: a start at 36000 conflicts and one at 36000.04 is free. The rows come in
    // pairs on either side of a limit, so a change of comparison from "at most" to "less than"
    // fails one of them.
    const Row rows[] = {
        {"server: starts 14 s after the stored end", kServer, {ten + 14, ten + 600}, {At(9, 0, 0), ten}, true},
        {"server: starts 15 s after the stored end", kServer, {ten + 15, ten + 600}, {At(9, 0, 0), ten}, false},
        {"server: ends 14 s before the stored start", kServer, {At(9, 0, 0), ten - 14}, {ten, ten + 600}, true},
        {"server: ends 15 s before the stored start", kServer, {At(9, 0, 0), ten - 15}, {ten, ten + 600}, false},
        {"server: another channel", kServer, channel_two, {At(9, 30, 0), ten}, false},
        {"server: another weekday", kServer, {At(9, 0, 0), ten, Only({Tue})}, {At(9, 0, 0), ten}, false},
        {"server: one shared weekday", kServer, {At(9, 0, 0), ten, Only({Sun, Mon})}, {At(9, 0, 0), ten, Only({Mon, Sat})}, true},
        {"vtr: within the margin", kVtr, {ten + 14, ten + 60}, {At(9, 0, 0), ten}, true},
        {"vtr: past the margin", kVtr, {ten + 15, ten + 60}, {At(9, 0, 0), ten}, false},
        {"router: starts at the stored end", kRouter, {ten, ten + 60}, {At(9, 0, 0), ten}, true},
        {"router: starts a frame later", kRouter, {ten + 0.04, ten + 60}, {At(9, 0, 0), ten}, false},
        {"router: same destination on another router", kRouter, other_router, {At(9, 0, 0), ten}, false},
        {"router: same destination from another source", kRouter, other_source, {At(9, 0, 0), ten}, true},
        {"proc: same unit", kProc, {At(9, 30, 0), ten}, {At(9, 0, 0), ten}, true},
        {"proc: a converter against the same converter", kProc, converter, converter, true},
        {"proc: no margin", kProc, {ten + 1, ten + 60}, {At(9, 0, 0), ten}, false},
        // Across midnight: the stored slot runs 23:00 to 01:00 from Monday into Tuesday.
        {"server: inside the part before midnight", kServer, {At(23, 30, 0), At(23, 45, 0)}, late_monday, true},
        {"router: inside the part before midnight", kRouter, {At(23, 30, 0), At(23, 45, 0)}, late_monday, true},
        {"proc: inside the part before midnight", kProc, {At(23, 30, 0), At(23, 45, 0)}, late_monday, true},
        {"server: inside the part after midnight", kServer, tuesday_night, late_monday, true},
        {"router: inside the part after midnight", kRouter, tuesday_night, late_monday, true},
        {"router: after midnight a day later", kRouter, wednesday_night, late_monday, false},
        {"router: the candidate passes midnight into the stored slot", kRouter, late_monday, tuesday_night, true},
        {"proc: the candidate's part before midnight", kProc, late_monday, {At(23, 10, 0), At(23, 20, 0)}, true},
        {"both pass midnight on a shared day", kRouter, {At(23, 59, 0), At(0, 1, 0)}, {At(22, 0, 0), At(0, 0, 30)}, true},
        {"both pass midnight on other days", kServer, {At(23, 0, 0), At(1, 0, 0), Only({Wed})}, late_monday, false},
        {"dates: the candidate starts on the stored To date", kServer, starts_on_to_date, {At(9, 0, 0), ten}, true},
        {"dates: the candidate starts the day after", kServer, starts_day_after, {At(9, 0, 0), ten}, false},
        {"a Not Active candidate never conflicts", kServer, not_active, {At(9, 0, 0), ten}, false},
        {"a Not Active stored event never conflicts", kServer, {At(9, 0, 0), ten}, not_active, false},
        {"a Skip Once stored event conflicts", kServer, {At(9, 0, 0), ten}, skip_once, true},
        {"a One Time stored event conflicts", kServer, {At(9, 0, 0), ten}, one_time, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const EventTable t = ConflictPair(r.family, r.candidate, r.stored);
        const std::optional<Conflict> c = FindConflict(t, 0);
        EXPECT_EQ(c.has_value(), r.conflict);
        // The details are read only when there is a conflict. A row whose outcome is wrong is
        // reported by the check above and the loop goes on to the next one.
        if (c) {
            EXPECT_EQ(c->family, r.family);
            EXPECT_EQ(c->event, 1);
            EXPECT_EQ(c->slot, 1);
        }
    }
}

TEST(ConflictCheck, LeavesOutTheEventBeingUpdatedFreeSlotsAlarmsAndGpis) {
    EventTable t = ConflictPair(kServer, {At(9, 0, 0), At(10, 0, 0)}, {At(9, 0, 0), At(10, 0, 0)});
    EXPECT_TRUE(FindConflict(t, 0));
    // The same table gives a conflict for 0 and none for 1, because the second argument takes that
    // event out of the comparison. Without this, saving an unchanged event would clash with its
    // own stored form.
    EXPECT_FALSE(FindConflict(t, 1));   // updating event 1 itself
    t.Free(1);
    EXPECT_FALSE(FindConflict(t, 0));   // a deleted event books nothing

    // Identical alarm and GPI sub-events, and two server slots of the candidate itself.
    EventTable u;
    EventRecord e = PlainEvent(DateSerial(2024, 6, 1), DateSerial(2024, 6, 30), AllDays());
    for (SubEventHead* h : {&e.alarm.head, &e.gpi.head}) {
        h->Enabled = true;
        h->StartSeconds = 100;
        h->EndSeconds = 200;
    }
    // Must come before the server slots are filled, so that those two slots belong to the
    // candidate alone.
    u.Store(e, 0);
    for (ServerPart& s : e.server) {
        // Both slots take 100 to 200 s on channel 4, and still the candidate is not compared with
        // itself.
        s.head = e.alarm.head;
        s.Server = 4;
    }
    u.Working() = e;
    EXPECT_FALSE(FindConflict(u, 0));
}

TEST(ConflictCheck, ReportsTheFirstConflictAndDescribesTheStoredEvent) {
    EventTable t;
    EventRecord quiet = PlainEvent(DateSerial(2024, 6, 1), DateSerial(2024, 6, 30), Only({Sun}));
    // This event has no enabled slot and serves to move the next one to number 2, so the test can
    // tell an event number from a fixed 1.
    t.Store(quiet, 0);
    // Event 2 collides on its router slot 3 and its tape-deck slot 2: the tape deck is reported.
    EventRecord busy = PlainEvent(DateSerial(2024, 6, 1), DateSerial(2024, 6, 30), Only({Mon, Wed}));
    busy.overall.Description = "Evening \u00e9dition";
    // Filled by position: the two texts are the start time and the duration, followed by start and
    // end in seconds and the days. The warning shows the texts, while the comparison uses the
    // seconds.
    busy.vtr[1].head = {true, 0, {}, {}, "20:00:00;00", "00:30:00;00", At(20, 0, 0), At(20, 30, 0), Only({Mon, Wed})};
    busy.vtr[1].VTR = 3;
    busy.router[2].head = busy.vtr[1].head;
    busy.router[2].Router = 1;
    busy.router[2].Destination = 7;
    t.Store(busy, 0);
    EventRecord cand = PlainEvent(DateSerial(2024, 6, 10), DateSerial(2024, 6, 10), Only({Mon}));
    // 20:10 to 20:20 lies inside the stored 20:00 to 20:30, and 10 June 2024 is a Monday. The
    // texts are left empty so that the times in the warning can only have come from the stored
    // event.
    cand.vtr[0].head = {true, 0, {}, {}, "", "", At(20, 10, 0), At(20, 20, 0), Only({Mon})};
    cand.vtr[0].VTR = 3;
    cand.router[3].head = cand.vtr[0].head;
    cand.router[3].Router = 1;
    cand.router[3].Destination = 7;
    t.Working() = cand;

    const std::optional<Conflict> c = FindConflict(t, 0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->family, kVtr);
    EXPECT_EQ(c->event, 2);
    // This is the slot of the stored event, counted from 1: vtr[1] gives 2, whereas the
    // candidate's own deck is in slot 1.
    EXPECT_EQ(c->slot, 2);
    const StringTable& strings = StringTable::Station();
    EXPECT_EQ(ConflictTitle(strings, *c), "VTR Scheduling Conflict");
    // Lines are parted by a lone carriage return, and the weekdays come from the stored event,
    // which runs on Monday and Wednesday although the candidate runs on Monday only.
    EXPECT_EQ(ConflictText(strings, t, *c),
              "Conflicting event details:\rDescription:Evening \u00e9dition\rFrom:06/01/2024\rTo:06/30/2024\r"
              "Active Days: Monday / Wednesday\rStart Time:20:00:00;00\rDuration:00:30:00;00\rPlease try another VTR.");

    platform::TestServices services;
    // One answer is queued for the one box that the first call shows.
    services.QueueAnswer(platform::MsgAnswer::OK);
    // An empty result means a conflict was found and shown; "OK" means there was none. The second
    // call excludes event 2, finds nothing else and must leave the number of boxes at 1.
    EXPECT_EQ(CheckConflicts(t, 0, strings, services), "");
    // Stops the test here if no box was shown, since the next lines read element 0.
    ASSERT_EQ(services.Boxes().size(), 1u);
    EXPECT_EQ(services.Boxes()[0].box.title, "VTR Scheduling Conflict");
    EXPECT_EQ(services.Boxes()[0].box.icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(CheckConflicts(t, 2, strings, services), "OK");
    EXPECT_EQ(services.Boxes().size(), 1u);
}
