// The event table: free slots left by deletions are reused, deletion keeps the sub-events, the
// last device is the slot that ends last, and slot codes name the slots.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "eventbase/event_record.h"
#include "eventbase/table_snapshot.h"
#include "tests/eventbase/event_fixtures.h"

using namespace qvx;
using namespace eventbase_test;

TEST(EventTable, DeletionFreesTheSlotWhichTheNextEventReuses) {
    EventTable t;
    EXPECT_EQ(t.UBound(), 0);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(t.Store(FullEvent(n), 0), n + 1);
    ASSERT_TRUE(t.Free(3));
    EXPECT_EQ(t.UBound(), 5);
    EXPECT_EQ(t.StoredCount(), 4);
    const EventRecord& freed = *t.Event(3);
    EXPECT_TRUE(freed.IsFree());
    EXPECT_EQ(freed.overall.Active, 0);
    EXPECT_EQ(freed.overall.FromDate, DateSerial(2001, 1, 1));
    EXPECT_EQ(freed.overall.ToDate, DateSerial(2001, 1, 1));
    EXPECT_EQ(freed.overall.Days, DayFlags{});
    EXPECT_TRUE(freed.overall.Description.empty());
    EXPECT_TRUE(freed.server[0].head.Enabled);   // the slots keep their values
    EXPECT_EQ(freed.router[3].SourceName, FullEvent(2).router[3].SourceName);
    EXPECT_EQ(t.Store(FullEvent(9), 0), 3);
    EXPECT_EQ(t.Store(FullEvent(10), 0), 6);
    EXPECT_EQ(t.Store(FullEvent(11), 2), 2);   // an update keeps its index
    // Element 0 and indexes outside the table are never freed.
    EXPECT_FALSE(t.Free(0));
    EXPECT_FALSE(t.Free(7));
    EXPECT_FALSE(t.Free(-1));
    EXPECT_EQ(t.Event(7), nullptr);
    t.Reset();
    EXPECT_EQ(t.UBound(), 0);
    EXPECT_TRUE(t.Working() == EventRecord{});
}

TEST(EventTable, TheLastDeviceIsTheSlotThatEndsLast) {
    struct Offer {
        bool next_day;
        double end;
        int16_t code;
    };
    struct Row {
        std::vector<Offer> offers;
        int16_t want;
    };
    const Row rows[] = {
        {{{false, 3600, 1}, {false, 3600, 3}}, 3},    // equal ends: the later offer wins
        {{{false, 80000, 1}, {true, 100, 2}}, 2},     // the next day beats the same day
        {{{true, 100, 2}, {false, 86000, 5}}, 2},     // a same-day end never beats the next day
        {{{true, 200, 2}, {true, 100, 5}}, 2},
        {{{false, 100, 1}, {false, 50, 9}, {false, 200, 12}}, 12},
    };
    for (const Row& r : rows) {
        LatestEnd l;
        for (const Offer& o : r.offers) TrackLastDevice(l, o.next_day, o.end, o.code);
        EXPECT_EQ(l.SlotCode, r.want);
    }
}

TEST(EventTable, SlotCodesNameTheSlotsAndWeekdaysStartOnSunday) {
    EventRecord e;
    EXPECT_EQ(e.Head(1), &e.server[0].head);
    EXPECT_EQ(e.Head(4), &e.vtr[1].head);
    EXPECT_EQ(e.Head(8), &e.router[3].head);
    EXPECT_EQ(e.Head(9), &e.alarm.head);
    EXPECT_EQ(e.Head(10), &e.gpi.head);
    EXPECT_EQ(e.Head(12), &e.proc[1].head);
    EXPECT_EQ(e.Head(0), nullptr);
    EXPECT_EQ(e.Head(13), nullptr);
    EXPECT_EQ(WeekdayOf(DateValue{}), 6);                // 30 December 1899, a Saturday
    EXPECT_EQ(WeekdayOf(DateSerial(2024, 6, 2)), 0);     // a Sunday
    EXPECT_EQ(WeekdayOf(DateSerial(1899, 12, 25)), 1);   // a Monday before day 0
}

// Readers that keep what they worked out from the stored events (the scheduler) ask the revision
// whether to work it out again: every way to write to a stored event moves it on.
TEST(EventTable, RevisionMovesOnWithEveryWayToWriteAStoredEvent) {
    EventTable t;
    t.Store(FullEvent(1), 0);
    struct Case {
        const char* what;
        bool moves;
        void (*touch)(EventTable&);
    };
    const Case cases[] = {
        {"const look", false, [](EventTable& x) { (void)std::as_const(x).Event(1)->overall.Sort; }},
        {"const records", false, [](EventTable& x) { (void)std::as_const(x).Records().size(); }},
        {"the editor's copy", false, [](EventTable& x) { x.Working().overall.Description = "draft"; }},
        {"element 0 by index", false, [](EventTable& x) { x.Event(0)->overall.Description = "draft"; }},
        {"Event(index)", true, [](EventTable& x) { x.Event(1)->overall.Status = 3; }},
        {"Records()", true, [](EventTable& x) { x.Records()[1].overall.Status = 4; }},
        {"Store", true, [](EventTable& x) { x.Store(FullEvent(2), 1); }},
        {"Free", true, [](EventTable& x) { x.Free(1); }},
        {"Append", true, [](EventTable& x) { x.Append(); }},
        {"Reset", true, [](EventTable& x) { x.Reset(); }},
        {"a fresh table put in its place", true, [](EventTable& x) { x = EventTable(); }},
        {"a copy of an older table put in its place", true, [](EventTable& x) {
             const EventTable older;
             x = older;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (t.UBound() < 1) t.Store(FullEvent(1), 0);
        const uint64_t before = t.Revision();
        c.touch(t);
        EXPECT_EQ(t.Revision() != before, c.moves);
    }
}

// A save's snapshot is the table of its moment whatever changes while it is copied a stretch at a
// time: every way to write a stored event, made after part of the table was copied, on an element
// copied already and on one not yet copied; the table itself keeps the change.
TEST(TableSnapshot, IsTheTableOfItsMomentWhateverChangesWhileItIsCopied) {
    constexpr int kEvents = 12;
    struct Case {
        const char* what;
        void (*change)(EventTable&, int index);
        bool whole;   // a change of the whole table: the rest is copied at once
    };
    const Case cases[] = {
        {"Event(index)", [](EventTable& x, int i) { x.Event(i)->overall.Status = 5; }, false},
        {"Store in place", [](EventTable& x, int i) { x.Store(FullEvent(30), i); }, false},
        {"Free", [](EventTable& x, int i) { x.Free(i); }, false},
        {"Free, then a new event in the slot", [](EventTable& x, int i) {
             x.Free(i);
             x.Store(FullEvent(31), 0);
         }, false},
        {"Append", [](EventTable& x, int) { x.Store(FullEvent(32), 0); }, false},
        {"Records()", [](EventTable& x, int i) { x.Records()[static_cast<size_t>(i)].overall.Status = 6; }, true},
        {"Reset", [](EventTable& x, int) { x.Reset(); }, true},
        {"another table put in its place", [](EventTable& x, int) { x = EventTable(); }, true},
        {"moved away and let go of", [](EventTable& x, int) { EventTable gone(std::move(x)); }, true},
    };
    for (const Case& c : cases) {
        for (const int index : {2, 9}) {   // copied before the change, and not yet copied
            SCOPED_TRACE(std::string(c.what) + ", element " + std::to_string(index));
            EventTable t;
            for (int n = 0; n < kEvents; ++n) t.Store(FullEvent(n), 0);
            t.Working().overall.Description = "draft";
            const EventTable moment = t;
            TableSnapshot s(t);
            EXPECT_FALSE(s.CopySome(4));   // elements 1..4
            c.change(t, index);
            if (!c.whole) {
                EXPECT_FALSE(s.Complete());
                EXPECT_EQ(s.KeptBeforeChange(), index > 4 && std::string(c.what) != "Append" ? 1u : 0u);
                while (!s.CopySome(3)) {
                }
            }
            ASSERT_TRUE(s.Complete());
            std::unique_ptr<EventTable> copy = s.Take();
            ASSERT_NE(copy, nullptr);
            EXPECT_TRUE(copy->Records() == moment.Records());
            // The table kept the change; a later change no longer reaches the snapshot.
            if (std::string(c.what) == "Event(index)") EXPECT_EQ(t.Event(index)->overall.Status, 5);
            if (t.UBound() >= 1) t.Event(1)->overall.Status = 7;
            EXPECT_TRUE(copy->Records() == moment.Records());
        }
    }
}

// A snapshot of a table too small to copy in stretches is whole at once; a second snapshot of a
// table completes the first.
TEST(TableSnapshot, ASecondSnapshotCompletesTheFirst) {
    EventTable t;
    {
        TableSnapshot empty(t);
        EXPECT_TRUE(empty.Complete());
        ASSERT_NE(empty.Take(), nullptr);
    }
    for (int n = 0; n < 6; ++n) t.Store(FullEvent(n), 0);
    const EventTable moment = t;
    TableSnapshot first(t);
    first.CopySome(1);
    TableSnapshot second(t);
    EXPECT_TRUE(first.Complete());
    t.Store(FullEvent(20), 3);
    EXPECT_EQ(second.KeptBeforeChange(), 1u);
    second.CopyRest();
    EXPECT_TRUE(first.Take()->Records() == moment.Records());
    EXPECT_TRUE(second.Take()->Records() == moment.Records());
}

// A large table lives in 2 MB blocks of its own, whichever way it came to be (reserved, grown one
// event at a time, copied), and its events survive growth, copies and moves across the line
// between heap and block memory; the blocks are given back whole (the sanitizer's leak check and
// munmap of a wrong size would show it).
TEST(EventTable, LargeTablesLiveInWholeAlignedBlocks) {
    constexpr uintptr_t kBlock = uintptr_t{2} << 20;
    const auto aligned = [&](const EventTable& t) {
        return reinterpret_cast<uintptr_t>(t.Records().data()) % kBlock == 0;
    };
    const int large = static_cast<int>(3 * kBlock / sizeof(EventRecord));   // three blocks' worth

    EventTable reserved;
    reserved.Reserve(large + 1);
    EXPECT_TRUE(aligned(reserved));

    EventTable grown;   // from heap memory into blocks as it grows
    for (int n = 1; n <= large; ++n) ASSERT_EQ(grown.Store(FullEvent(n % 300), 0), n);
    EXPECT_TRUE(aligned(grown));
    EXPECT_EQ(grown.StoredCount(), large);

    const EventTable copy = grown;
    EXPECT_TRUE(aligned(copy));
    EXPECT_TRUE(copy.Records() == grown.Records());

    EventTable moved = std::move(grown);
    EXPECT_TRUE(moved.Records() == copy.Records());
    EXPECT_TRUE(*moved.Event(large) == FullEvent(large % 300));

    // Shrunk back to a handful, the table is in heap memory again and still whole.
    EventTable small;
    for (int n = 1; n <= 3; ++n) small.Store(FullEvent(n), 0);
    moved = small;
    EXPECT_EQ(moved.UBound(), 3);
    EXPECT_TRUE(*moved.Event(2) == FullEvent(2));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVX_EVENT_TABLE_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QVX_EVENT_TABLE_TEST_ASAN 1
#endif

// A write past the table's last event is reported by the address sanitizer, also where the table
// lies in blocks of its own outside the heap it watches: in the room kept for growth, and in the
// rest of the last block past the memory the table asked for. The room stays closed as the table
// grows, is reset, and takes another table's place.
TEST(EventTableDeathTest, WritesPastTheLastEventAreReported) {
#ifndef QVX_EVENT_TABLE_TEST_ASAN
    GTEST_SKIP() << "needs the address sanitizer";
#else
    constexpr size_t kBlock = size_t{2} << 20;
    const int large = static_cast<int>(3 * kBlock / sizeof(EventRecord));
    const auto write_at = [](EventTable& t, size_t element) {
        volatile char* p = reinterpret_cast<volatile char*>(t.Records().data() + element);
        *p = 1;
    };
    struct Case {
        const char* what;
        std::function<void(EventTable&)> make;
        bool past_capacity;   // the write lands past the memory asked for, in the block's rest
    };
    const std::vector<Case> cases = {
        {"small, reserved", [](EventTable& t) { t.Reserve(8); }, false},
        {"small, grown", [](EventTable& t) { for (int n = 1; n <= 5; ++n) t.Store(FullEvent(n), 0); }, false},
        {"large, reserved", [&](EventTable& t) { t.Reserve(large); }, false},
        {"large, reserved, past what it asked for", [&](EventTable& t) { t.Reserve(large); }, true},
        {"large, grown then reset",
         [&](EventTable& t) {
             for (int n = 1; n <= large; ++n) t.Append();
             t.Reset();
         },
         false},
        {"large, put in the place of a small one",
         [&](EventTable& t) {
             EventTable big;
             big.Reserve(large);
             for (int n = 1; n <= 40; ++n) big.Store(FullEvent(n), 0);
             t = std::move(big);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventTable t;
        c.make(t);
        const size_t capacity = t.Records().capacity();
        const size_t element = c.past_capacity ? capacity : static_cast<size_t>(t.Size());
        ASSERT_LT(static_cast<size_t>(t.Size()), capacity);
        if (c.past_capacity) {
            // Past the memory asked for, but inside the last block.
            ASSERT_NE(capacity * sizeof(EventRecord) % kBlock, 0u);
        }
        write_at(t, static_cast<size_t>(t.Size()) - 1);   // the last event itself is fine
        EXPECT_DEATH(write_at(t, element), "use-after-poison");
    }
#endif
}
