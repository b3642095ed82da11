// Server clock, disk space and server error texts.
#include "server_link/server_clock.h"

#include <gtest/gtest.h>

#include "tests/channel_views/view_station.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

using VC = ViewControl;

// The remaining-space window showing a server's disk-space answer (D8 C7 under the window's tag 1)
// with the data given: the decoder keeps the figures, the window's presenter draws them.
void ShowDiskSpace(RecordingView& w, const std::string& data, int offset_a, int offset_b) {
    ViewStation t;
    t.config.station.remaining_space_offset_1 = offset_a;
    t.config.station.remaining_space_offset_2 = offset_b;
    t.Start();
    t.OpenRemainingSpace(w);
    EXPECT_TRUE(t.decoders.DecodeGeneralReply(DecoderStation::Reply(7, Bytes({0xD8, 0xC7}) + data, 1)));
}

TEST(PrepareServerClock, NextWholeSecondAndTheDelayUntilIt) {
    struct Row { std::string data; bool pal; const char* want; int delay; };
    const Row rows[] = {
        {Bytes({0x45, 0x30, 0x10, 0x08}), true, "08:10:31", 800},    // frame 05, drop-frame bit
        {Bytes({0x45, 0x30, 0x10, 0x08}), false, "08:10:31", 834},   // 833.5 to even
        {Bytes({0x00, 0x59, 0x59, 0x09}), false, "10:00:00", 1000},
        {Bytes({0x00, 0x59, 0x14, 0x09}), false, "09:15:00", 1000},
        {Bytes({0x24, 0x00, 0x00, 0x00}), true, "00:00:01", 40},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.want);
        const auto s = PrepareServerClock(r.data, r.pal);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->ServerClockTime, r.want);
        EXPECT_EQ(s->delay_ms, r.delay);
    }
}

TEST(PrepareServerClock, NoSettingForMidnightOrBadData) {
    const std::string rows[] = {
        Bytes({0x12, 0x59, 0x59, 0x23}),   // 24:00:00 would be the wrong day
        Bytes({0x00, 0x00, 0x00}),         // short
        Bytes({0x00, 0x00, 0x00, 0x00, 0x00}),
        Bytes({0x00, 0x75, 0x00, 0x08}),   // no time of day
        Bytes({0x00, 0x00, 0x61, 0x08}),
        Bytes({0x00, 0x00, 0x00, 0x24}),
        Bytes({0x39, 0x00, 0x00, 0x08}),   // frame 39: past the second
    };
    for (const auto& data : rows) {
        SCOPED_TRACE(data.size());
        EXPECT_FALSE(PrepareServerClock(data, false).has_value());
    }
}

TEST(ShowDiskSpace, UsedShareFiguresAndTimeLeftAtTwoRates) {
    RecordingView w;
    w.texts[{VC::cmbA, 0}] = "50 Mbs";
    w.texts[{VC::cmbB, 0}] = "10 Mbs";
    ShowDiskSpace(w, Bytes({0, 0, 0x10, 0, 0, 0, 0x40, 0}), 0, 6);   // free 4096 of 16384
    EXPECT_EQ(w.Caption(VC::lblPercent), "75% Used");
    EXPECT_EQ(w.Value(VC::progBar), 75);
    EXPECT_EQ(w.Caption(VC::lblUsed), " 12288 Megabits");
    EXPECT_EQ(w.Caption(VC::lblFree), " 4096 Megabits");
    EXPECT_EQ(w.Caption(VC::lblCapacity), " 16384 Megabits");
    EXPECT_EQ(w.Caption(VC::lblA), SecondsToClockText(81.92));
    EXPECT_EQ(w.Caption(VC::lblA), "00:01:21:00");
    EXPECT_EQ(w.Caption(VC::lblB), SecondsToClockText(256));   // 4096 / (10 + 6)
}

TEST(ShowDiskSpace, NothingChangesWithoutAFigureToShow) {
    const std::string rows[] = {Bytes({0, 0, 0x10, 0, 0, 0, 0, 0}),   // capacity 0
                                Bytes({0, 0, 0x10, 0, 0, 0, 0x40}),   // 7 bytes
                                ""};
    for (const auto& data : rows) {
        RecordingView w;
        w.texts[{VC::cmbA, 0}] = "50 Mbs";
        ShowDiskSpace(w, data, 0, 0);
        EXPECT_EQ(w.writes, 0);
    }
    // A bit-rate sum of 0 stops at its line; the figures before it are written.
    RecordingView w;
    w.texts[{VC::cmbA, 0}] = "";
    w.texts[{VC::cmbB, 0}] = "20 Mbs";
    ShowDiskSpace(w, Bytes({0, 0, 0, 100, 0, 0, 0, 200}), 0, 0);
    EXPECT_EQ(w.Caption(VC::lblPercent), "50% Used");
    EXPECT_EQ(w.Caption(VC::lblA), "<unset>");
    EXPECT_EQ(w.Caption(VC::lblB), "<unset>");
    // More free than capacity: the figures, but no bar value.
    RecordingView odd;
    ShowDiskSpace(odd, Bytes({0, 0, 0, 200, 0, 0, 0, 100}), 0, 0);
    EXPECT_EQ(odd.Caption(VC::lblPercent), "-100% Used");
    EXPECT_EQ(odd.Value(VC::progBar), -1);
    EXPECT_EQ(odd.Caption(VC::lblUsed), "-100 Megabits");
}

TEST(GetServerErrorText, AbortedWithTheReason) {
    const std::pair<double, const char*> rows[] = {
        {2, "Operation aborted. No File."},
        {3, "Operation aborted. Directory Full."},
        {4, "Operation aborted. Disk Full."},
        {5, "Operation aborted. Disk Error."},
        {6, "Operation aborted. This ID is write protected because it is currently in use."},
        {7, "Operation aborted. Invalid Format."},
        {8, "Operation aborted."},
        {9, "Operation aborted. File Changed."},
        {10, "Operation aborted. Connect Failed."},
        {1, ""}, {11, ""}, {0, ""}, {2.5, ""}, {-3, ""},
    };
    for (const auto& [n, want] : rows) {
        SCOPED_TRACE(n);
        EXPECT_EQ(GetServerErrorText(n), want);
    }
}

// End to end: the periodic clock request to domain 1's list channel, answered by the simulated
// server, sets the computer clock at the server's next second.
TEST(ServerClock, ThePeriodicRequestSetsTheComputerClockAtTheNextSecond) {
    DecoderStation t({2026, 3, 2, 9, 15, 20, 0, 1});
    t.Serve(1).domain = 1;
    t.Start();
    LinkRecords::Domain(t.link, 1)->ListChannel = 1;
    LinkRecords::Domain(t.link, 1)->ListElectionCount = 200;
    t.link.StartPeriodicRequests();
    t.Advance(2100);   // asked at 2 s, answered at once
    EXPECT_TRUE(t.decoders.timeSETTIME().Enabled());
    EXPECT_TRUE(t.clock_sets.empty());
    t.Advance(1000);
    ASSERT_EQ(t.clock_sets.size(), 1u);
    const platform::LocalDateTime set = t.clock_sets[0];
    EXPECT_EQ(set.year * 10000 + set.month * 100 + set.day, 20260302);
    EXPECT_EQ(set.millisecond, 0);
    // The server answered with its time of day (the loop's clock); the clock is set to the
    // second after that, when that second has come.
    const platform::LocalDateTime now = t.clock.LocalNow();
    EXPECT_EQ(set.hour * 3600 + set.minute * 60 + set.second, 9 * 3600 + 15 * 60 + 23);
    EXPECT_EQ(now.second, 23);
    EXPECT_EQ(t.decoders.ServerClockTime(), "09:15:23");
    EXPECT_EQ(t.decoders.LastClockSet(), platform::ClockSetResult::Set);
    EXPECT_FALSE(t.decoders.timeSETTIME().Enabled());
}

TEST(ServerClock, FollowedOnlyWhenSetToAndOnlyForTheStationsOwnRequest) {
    struct Row { const char* name; bool update; bool asked; bool enabled; bool set; };
    const Row rows[] = {
        {"asked, following", true, true, true, true},
        {"Update_PC_Clock off", false, true, true, false},
        {"an answer to another request", true, false, true, false},
        {"a channel not configured", true, true, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        DecoderStation t;
        t.Serve(3);
        t.config.station.update_pc_clock = r.update;
        t.Start();
        LinkRecords::Config(t.link, 3)->enabled = r.enabled;
        t.Ch(3).ChannelLastSent = Bytes({'1', 0, 3, '5', 0}) + (r.asked ? Bytes({0xC0, 0xA4}) : Bytes({0x61, 0x20, 0x0B}));
        const std::string reply = Bytes({0xD4, 0xA4, 0x10, 0x00, 0x30, 0x11});
        EXPECT_TRUE(t.decoders.DecodeGeneralReply(DecoderStation::Reply(3, reply, 0)));
        EXPECT_FALSE(t.decoders.DecodeGeneralReply(DecoderStation::Reply(3, reply, 1)));   // the gang's
        t.Advance(1500);
        EXPECT_EQ(t.clock_sets.size(), r.set ? 1u : 0u);
        if (r.set) EXPECT_EQ(t.clock_sets[0].hour * 10000 + t.clock_sets[0].minute * 100 + t.clock_sets[0].second, 113001);
    }
}

// The server's time of day goes on the date that moves the computer's clock least: across
// midnight that is the neighbouring date, never a whole day ahead or back.
TEST(ServerClock, AcrossMidnightTheTimeOfDayTakesTheNearestDate) {
    struct Row {
        const char* name;
        platform::LocalDateTime computer;
        int hour, minute, second;   // the server's reply (the clock is set a second after it)
        int want_date, want_time;
    };
    const Row rows[] = {
        {"an ordinary correction", {2026, 3, 2, 9, 15, 20, 0, 1}, 9, 15, 21, 20260302, 91522},
        {"the computer just past midnight", {2026, 3, 3, 0, 0, 0, 600, 2}, 23, 59, 58, 20260302, 235959},
        {"the server just past midnight", {2026, 3, 2, 23, 59, 59, 500, 1}, 0, 0, 0, 20260303, 1},
        {"the computer stepped an hour over midnight", {2026, 3, 3, 0, 42, 10, 0, 2}, 23, 42, 9, 20260302, 234210},
        {"twelve hours back stays on the date", {2026, 3, 2, 20, 0, 0, 0, 1}, 8, 0, 0, 20260302, 80001},
    };
    const auto bcd = [](int v) { return static_cast<int>((v / 10) * 16 + v % 10); };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DecoderStation t(r.computer);
        t.Serve(3);
        t.Start();
        t.Ch(3).ChannelLastSent = Bytes({'1', 0, 3, '5', 0}) + Bytes({0xC0, 0xA4});
        const std::string reply = Bytes({0xD4, 0xA4, 0x00, bcd(r.second), bcd(r.minute), bcd(r.hour)});
        EXPECT_TRUE(t.decoders.DecodeGeneralReply(DecoderStation::Reply(3, reply, 0)));
        t.Advance(1000);
        ASSERT_EQ(t.clock_sets.size(), 1u);
        const platform::LocalDateTime& set = t.clock_sets[0];
        EXPECT_EQ(set.year * 10000 + set.month * 100 + set.day, r.want_date);
        EXPECT_EQ(set.hour * 10000 + set.minute * 100 + set.second, r.want_time);
        EXPECT_EQ(set.weekday, set.ToDate().Weekday());
    }
}

// End to end: the remaining-space window's request is answered and shown.
TEST(DiskSpace, TheServersAnswerFillsTheRemainingSpaceWindow) {
    ViewStation t;
    t.Serve(7);
    t.config.station.remaining_space_offset_1 = 0;
    t.Start();
    t.sim.options().disk_free_megabits = 4096;
    t.sim.options().disk_capacity_megabits = 16384;
    RecordingView window;
    window.texts[{VC::cmbA, 0}] = "50 Mbs";
    window.texts[{VC::cmbB, 0}] = "250 Mbs";
    t.OpenRemainingSpace(window);
    t.link.SendChannelCommand(7, Bytes({0xC1, 0xC7, 0x02}), 1, false);
    t.Advance(200);
    EXPECT_EQ(window.Caption(VC::lblPercent), "75% Used");
    EXPECT_EQ(window.Value(VC::progBar), 75);
    EXPECT_EQ(window.Caption(VC::lblFree), " 4096 Megabits");
    EXPECT_EQ(window.Caption(VC::lblA), "00:01:21:00");
    EXPECT_EQ(window.Caption(VC::lblB), SecondsToClockText(4096.0 / 250));
    // The list start-up's C1 C7 00 (tag 0) is not the window's.
    window.captions.clear();
    t.link.SendChannelCommand(7, Bytes({0xC1, 0xC7, 0x02}), 0, false);
    t.Advance(200);
    EXPECT_TRUE(window.captions.empty());
}

}  // namespace
}  // namespace qvx
