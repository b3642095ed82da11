// The Overall Server View: its poll rotation (which channel is asked what, when, and which
// channels it leaves to the windows that show them), what each row shows from the simulator's
// answers, the row and countdown colours, and opening, closing and reopening from the View menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "tests/panels/overview_fixture.h"
#include "tests/support/timecode_values.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// A time code as the station keeps it, from its text.
using qvx_test::TcValue;

const std::string kStatus(server_command::kStatusSense);
const std::string kTimecode(server_command::kTimecodeSense);
const std::string kLoadedId(server_command::kLoadedIdRequest);

// Every request of a run of ticks, as (channel, block).
using PollSent = std::vector<std::pair<int, std::string>>;
PollSent RunTicks(OverallServerPoll& poll, int ticks, const std::vector<int>& shown = {}) {
    PollSent sent;
    for (int i = 0; i < ticks; ++i)
        poll.Tick([&](int n) { return std::find(shown.begin(), shown.end(), n) != shown.end(); },
                  [&](int n, std::string_view block) { sent.emplace_back(n, std::string(block)); });
    return sent;
}

TEST(OverallServerPoll, AsksFourChannelsATickStatusThenTimecodeThenLoadedId) {
    OverallServerPoll poll;
    const PollSent sent = RunTicks(poll, 24 * 3 + 1);
    ASSERT_EQ(sent.size(), 4u * (24 * 3 + 1));
    struct Row { int tick; int first_channel; const std::string* block; };
    const Row rows[] = {
        {1, 1, &kStatus},      // the first tick: status to channels 1..4
        {2, 5, &kStatus},
        {24, 93, &kStatus},    // the pass over 96 channels takes 24 ticks
        {25, 1, &kTimecode},   // the 25th tick: time code to channels 1..4
        {48, 93, &kTimecode},
        {49, 1, &kLoadedId},
        {72, 93, &kLoadedId},
        {73, 1, &kStatus},     // and round again
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("tick " + std::to_string(r.tick));
        for (int k = 0; k < 4; ++k) {
            const auto& [channel, block] = sent[static_cast<size_t>((r.tick - 1) * 4 + k)];
            EXPECT_EQ(channel, r.first_channel + k);
            EXPECT_EQ(block, *r.block);
        }
    }
    EXPECT_EQ(poll.Cursor(), 4);
    EXPECT_EQ(poll.Step(1), 1);
    EXPECT_EQ(poll.Step(5), 0);
}

TEST(OverallServerPoll, PassesOverChannelsShownElsewhereWithoutUsingARequest) {
    struct Row { std::vector<int> shown; int ticks; std::vector<int> want; };
    const Row rows[] = {
        {{2}, 1, {1, 3, 4, 5}},
        {{1, 2, 3, 4}, 1, {5, 6, 7, 8}},
        {{96}, 24, {}},   // checked below: 96 is never asked, 1 comes right after 95
    };
    for (const Row& r : rows) {
        OverallServerPoll poll;
        const PollSent sent = RunTicks(poll, r.ticks, r.shown);
        for (const auto& [channel, block] : sent)
            EXPECT_TRUE(std::find(r.shown.begin(), r.shown.end(), channel) == r.shown.end()) << channel;
        for (size_t k = 0; k < r.want.size(); ++k) EXPECT_EQ(sent[k].first, r.want[k]);
        if (r.shown == std::vector<int>{96}) {
            ASSERT_EQ(sent.size(), 96u);
            EXPECT_EQ(sent[94].first, 95);
            EXPECT_EQ(sent[95].first, 1);
            EXPECT_EQ(sent[95].second, kTimecode);
        }
    }
}

TEST(OverallServerView, OpensFromTheViewMenuAndPollsEveryChannelInTurn) {
    OverviewFixture f(8);
    EXPECT_FALSE(f.overviews->OverallServerViewOpen());
    const int64_t opened = f.t.loop.NowMs();
    frmOASRV* v = f.OpenOverall();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(f.overviews->OverallServerViewOpen());
    EXPECT_EQ(v->lblFORM.Caption(), "Overall Server View");
    EXPECT_EQ(v->gridOA.Rows(), 97);
    const char* headers[] = {"Server", "Timecode", "Status", "ID", "Next Event"};
    const int widths[] = {1000, 1000, 800, 1200, 1030};
    const int aligns[] = {0, 0, 2, 0, 2};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(v->gridOA.TextMatrix(0, c), headers[c]);
        EXPECT_EQ(v->gridOA.ColWidth(c), widths[c]);
        EXPECT_EQ(v->gridOA.ColAlignment(c), aligns[c]);
    }
    EXPECT_EQ(v->gridOA.TextMatrix(1, 0), "SV-1");
    EXPECT_EQ(v->gridOA.TextMatrix(96, 0), "SV-96");
    EXPECT_TRUE(v->gridOA.FillRepeat());

    f.t.Advance(1600);
    // The simulator saw the view's time-code sense on the 25th tick (channels 1..4) and the 26th
    // (channels 5..8), each with request tag 0: the link itself never asks an unshown channel's
    // time code.
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("channel " + std::to_string(n));
        const auto tc = f.Arrivals(n, kTimecode);
        ASSERT_FALSE(tc.empty());
        const int tick = n <= 4 ? 25 : 26;
        EXPECT_GE(tc.front().at_ms - opened, tick * kOverallPollMs);
        EXPECT_LT(tc.front().at_ms - opened, (tick + 1) * kOverallPollMs);
        EXPECT_EQ(tc.front().tag, request_tag::kOrdinary);
        // Then every three passes (72 ticks, 1.44 s) again.
        if (tc.size() > 1) EXPECT_NEAR(static_cast<double>(tc[1].at_ms - tc[0].at_ms), 72 * kOverallPollMs, 20);
        const auto ids = f.Arrivals(n, kLoadedId);
        EXPECT_TRUE(std::any_of(ids.begin(), ids.end(), [&](const auto& a) {
            return a.at_ms - opened >= (tick + 24) * kOverallPollMs && a.at_ms - opened < (tick + 25) * kOverallPollMs;
        })) << "the loaded-ID request one pass later";
    }
    // Channels without a server take their turn too (the link sends them nothing): 80 ticks are
    // three passes and eight ticks more, channels 1..32 into their fourth.
    EXPECT_EQ(v->poll().Step(30), 1);
    EXPECT_EQ(v->poll().Step(50), 0);
}

TEST(OverallServerView, LeavesChannelsShownOnPanelsToTheLink) {
    OverviewFixture f(6);
    ASSERT_NE(f.views().OpenNewView(ViewKindId::ServerView), 0);
    f.t.Advance(20);
    ASSERT_EQ(f.link().WindowChannel[1], 1);
    // A segmenting view on channel 3.
    f.views().handover().SegmentingStartChannel = 3;
    ASSERT_NE(f.views().OpenNewView(ViewKindId::SegmentingView), 0);
    ASSERT_EQ(f.link().SegmentingViewChannel[1], 3);
    frmOASRV* v = f.OpenOverall();
    ASSERT_NE(v, nullptr);
    v->timeMain.SetEnabled(false);   // the test runs the poll's ticks itself
    for (int n = 1; n <= 6; ++n) f.sim->Channel(n)->ClearReceived();
    v->timeMain_Timer();
    f.t.Advance(5);
    EXPECT_EQ(v->poll().Cursor(), 6) << "1 and 3 passed over: 2, 4, 5, 6 asked";
    for (int n : {2, 4, 5, 6}) EXPECT_EQ(f.Arrivals(n, kStatus).size(), 1u) << n;
    EXPECT_EQ(v->poll().Step(1), 0);
    EXPECT_EQ(v->poll().Step(3), 0);
}

TEST(OverallServerView, RowsShowWhatTheChannelsReport) {
    OverviewFixture f(6);
    f.sim->Channel(3)->LoadId(OverviewFixture::Id8("NEWS01"));
    f.Transport(3, "\x20\x01");   // channel 3 plays
    f.Transport(4, "\x20\x02");   // channel 4 records
    f.sim->Channel(5)->LoadId(OverviewFixture::Id8("NEWS01"));
    frmOASRV* v = f.OpenOverall();
    ASSERT_NE(v, nullptr);
    f.t.Advance(3100);   // two passes of each request, two refreshes
    platform::Grid& g = v->gridOA;
    struct Row { int channel; const char* status; const char* id; platform::Color colour; };
    const Row rows[] = {
        {1, "Stopped", "", kOverallIdle},
        {3, "Playing", "NEWS01", kOverallPlaying},
        {4, "Recording", "", kOverallRecording},
        {5, "Stopped", "NEWS01", kOverallIdle},
        {7, "", "Not configured", kOverallUnconfigured},   // no server in the settings
        {96, "", "Not configured", kOverallUnconfigured},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("channel " + std::to_string(r.channel));
        EXPECT_EQ(g.TextMatrix(r.channel, 2), r.status);
        EXPECT_EQ(g.TextMatrix(r.channel, 3), r.id);
        EXPECT_EQ(g.TextMatrix(r.channel, 4), "--:--:--:--");
        for (int c = 0; c <= 4; ++c) EXPECT_EQ(g.CellAt(r.channel, c)->back, r.colour) << "column " << c;
    }
    EXPECT_EQ(g.TextMatrix(7, 1), "");
    // The playing channel's time code runs and the grid follows it every 1.5 s.
    const std::string before = g.TextMatrix(3, 1);
    EXPECT_EQ(before.size(), 11u);
    EXPECT_NE(before, "00:00:00;00");
    f.t.Advance(1500);
    EXPECT_NE(g.TextMatrix(3, 1), before);

    // A channel whose server falls silent goes off line and shows so until it answers again.
    f.sim->Channel(2)->GoSilent();
    f.t.Advance(7000);
    EXPECT_EQ(g.TextMatrix(2, 1), "00:00:00;00");
    EXPECT_EQ(g.TextMatrix(2, 2), "No");
    EXPECT_EQ(g.TextMatrix(2, 3), "Communication");
    EXPECT_EQ(g.CellAt(2, 0)->back, kOverallOffline);
    f.sim->Channel(2)->GoSilent(false);
    f.t.Advance(4000);
    EXPECT_EQ(g.TextMatrix(2, 2), "Stopped");
    EXPECT_EQ(g.CellAt(2, 0)->back, kOverallIdle);
}

TEST(OverallServerView, RowAndCountdownColours) {
    OverviewFixture f(2);
    ServerLink& link = f.link();
    f.t.Advance(500);
    ASSERT_TRUE(link.Online(1));
    ChannelState& s = *LinkRecords::States(link, 1);
    const ChannelState saved = s;
    struct Row {
        bool recording, playing;
        const char* countdown;
        int red, yellow;
        platform::Color row, countdown_colour;
    };
    const Row rows[] = {
        {true, true, "--:--:--:--", 1, 2, kOverallRecording, kOverallRecording},   // recording outranks playing
        {false, true, "--:--:--:--", 1, 2, kOverallPlaying, kOverallPlaying},
        {false, false, "00:45:00;00", 1, 2, kOverallIdle, kOverallCountdownRed},
        {false, true, "01:30:00;00", 1, 2, kOverallPlaying, kOverallCountdownYellow},
        {false, false, "02:00:00;00", 1, 2, kOverallIdle, kOverallIdle},   // at the yellow limit
        {true, false, "00:10:00;00", 0, 0, kOverallRecording, kOverallRecording},   // no limits
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.countdown) + (r.recording ? " recording" : "") + (r.playing ? " playing" : ""));
        s.Recording = r.recording;
        s.Playing = r.playing;
        const OverallServerRow row = OverallServerRowOf(link, 1, r.countdown, r.red, r.yellow);
        EXPECT_EQ(row.row_colour, r.row);
        EXPECT_EQ(row.countdown_colour, r.countdown_colour);
        EXPECT_EQ(row.cells[4], r.countdown);
    }
    s = saved;
    // Off line (a server is set, and it does not answer): yellow, and the countdown alarm still
    // shows over it.
    LinkRecords::Config(link, 50)->enabled = true;
    LinkRecords::Config(link, 50)->address = "127.0.0.1";
    const OverallServerRow off = OverallServerRowOf(link, 50, "00:30:00;00", 1, 2);
    EXPECT_EQ(off.row_colour, kOverallOffline);
    EXPECT_EQ(off.countdown_colour, kOverallCountdownRed);
    EXPECT_EQ(off.cells[1], "00:00:00;00");
}

// A channel without a server in the settings is shown as such, never as a silent server: its
// row says "Not configured" in dark grey (light text), whatever its link record holds, while a
// channel that has a server and does not answer is the yellow "No" / "Communication" row.
TEST(OverallServerView, UnconfiguredChannelRows) {
    OverviewFixture f(2);
    ServerLink& link = f.link();
    LinkRecords::Config(link, 40)->enabled = true;   // a server set that never answers
    LinkRecords::Config(link, 40)->address = "127.0.0.1";
    frmOASRV* v = f.OpenOverall();
    ASSERT_NE(v, nullptr);
    f.t.Advance(7000);   // past the silence watchdog of the configured channels
    struct Row {
        int channel;
        const char* timecode;
        const char* status;
        const char* id;
        platform::Color back, fore;
    };
    const Row rows[] = {
        {2, nullptr, "Stopped", "", kOverallIdle, kOverallText},
        {40, "00:00:00;00", "No", "Communication", kOverallOffline, kOverallText},
        {3, "", "", "Not configured", kOverallUnconfigured, kOverallUnconfiguredText},
        {96, "", "", "Not configured", kOverallUnconfigured, kOverallUnconfiguredText},
    };
    const platform::Grid& g = v->gridOA;
    for (const Row& r : rows) {
        SCOPED_TRACE("channel " + std::to_string(r.channel));
        if (r.timecode) EXPECT_EQ(g.TextMatrix(r.channel, 1), r.timecode);
        EXPECT_EQ(g.TextMatrix(r.channel, 2), r.status);
        EXPECT_EQ(g.TextMatrix(r.channel, 3), r.id);
        for (int c = 0; c <= 4; ++c) {
            EXPECT_EQ(g.CellAt(r.channel, c)->back, r.back) << "column " << c;
            EXPECT_EQ(g.CellAt(r.channel, c)->fore, r.fore) << "column " << c;
        }
    }
    // Whatever the link's tables say of an unconfigured channel, the row stays "Not configured";
    // an event set on it still shows its countdown alarm.
    LinkRecords::Channel(link, 3)->ChannelTimecode = TcValue("01:02:03;04");
    const OverallServerRow row = OverallServerRowOf(link, 3, "00:30:00;00", 1, 2);
    EXPECT_EQ(row.cells[1], "");
    EXPECT_EQ(row.cells[3], "Not configured");
    EXPECT_EQ(row.cells[4], "00:30:00;00");
    EXPECT_EQ(row.row_colour, kOverallUnconfigured);
    EXPECT_EQ(row.countdown_colour, kOverallCountdownRed);
    // A channel configured later (the server settings saved) is shown as a channel again.
    LinkRecords::Config(link, 3)->enabled = true;
    LinkRecords::Config(link, 3)->address = "127.0.0.1";
    EXPECT_EQ(OverallServerRowOf(link, 3, "--:--:--:--", 1, 2).cells[3], "Communication");
}

// The long ID shows wherever the domain's IDs may be longer than 8 characters, the domains of
// 32-character IDs among them (their server reports both).
TEST(OverallServerView, ShowsTheLongIdOnADomainWithExtendedIds) {
    struct Row {
        const char* name;
        bool long_ids, extended;
        const char* shown;
    };
    const Row rows[] = {
        {"8-byte IDs", false, false, "A0000012"},
        {"IDs up to 20 characters", true, false, "PROMO-SUMMER-2026"},
        {"32-character IDs", true, true, "PROMO-SUMMER-2026"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OverviewFixture f(2);
        ServerLink& link = f.link();
        f.t.Advance(500);
        ChannelLinkRecord& c = *LinkRecords::Channel(link, 1);
        c.ChannelLoadedID = OverviewFixture::Id8("A0000012");
        c.ChannelLoadedID32 = "PROMO-SUMMER-2026";
        EXPECT_EQ(OverallServerRowOf(link, 1, "--:--:--:--", 1, 2).cells[3], "A0000012");
        LinkRecords::Domain(link, 1)->LongIDs = row.long_ids;
        LinkRecords::Domain(link, 1)->ExtendedIDs = row.extended;
        EXPECT_EQ(OverallServerRowOf(link, 1, "--:--:--:--", 1, 2).cells[3], row.shown);
    }
}

TEST(OverallServerView, WithoutAnEventBaseNoChannelHasANextEvent) {
    OverviewFixture f(2, "[General_Settings]\r\nEventBase_Red_Time=1\r\nEventBase_Yellow_Time=2\r\n");
    frmOASRV* v = f.OpenOverall();
    ASSERT_NE(v, nullptr);
    f.t.Advance(1600);
    EXPECT_EQ(v->gridOA.TextMatrix(1, 4), "--:--:--:--");
    EXPECT_EQ(v->gridOA.CellAt(1, 4)->back, v->gridOA.CellAt(1, 0)->back);
}

TEST(OverallServerView, TheGridColoursTheNextEventCellByTheEventBaseLimits) {
    OverviewFixture f(3, "[General_Settings]\r\nEventBase_Red_Time=1\r\nEventBase_Yellow_Time=2\r\n", true);
    ASSERT_NE(f.store, nullptr);
    const platform::LocalDateTime now = f.t.clock.LocalNow();
    f.store->table().Store(OverviewFixture::ServerEventIn(now, 1, 45 * 60));        // 00:45 ahead: red
    f.store->table().Store(OverviewFixture::ServerEventIn(now, 2, 90 * 60));        // 01:30 ahead: yellow
    f.store->table().Store(OverviewFixture::ServerEventIn(now, 3, 3 * 3600 + 60));  // 03:01 ahead: the row's colour
    f.store->timeEBNext_Timer();
    f.Transport(2, "\x20\x01");   // channel 2 plays: its countdown shows yellow on a green row
    frmOASRV* v = f.OpenOverall();
    ASSERT_NE(v, nullptr);
    f.t.Advance(1600);
    const platform::Grid& g = v->gridOA;
    struct Row { int channel; const char* starts; platform::Color row, countdown; };
    const Row rows[] = {
        {1, "00:4", kOverallIdle, kOverallCountdownRed},
        {2, "01:2", kOverallPlaying, kOverallCountdownYellow},
        {3, "03:0", kOverallIdle, kOverallIdle},
        {4, "--:-", kOverallUnconfigured, kOverallUnconfigured},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("channel " + std::to_string(r.channel));
        EXPECT_EQ(g.TextMatrix(r.channel, 4).substr(0, 4), r.starts);
        for (int c = 0; c <= 3; ++c) EXPECT_EQ(g.CellAt(r.channel, c)->back, r.row) << "column " << c;
        EXPECT_EQ(g.CellAt(r.channel, 4)->back, r.countdown);
    }
}

TEST(OverallServerView, ClosingStopsThePollAndReopeningStartsAtChannelOne) {
    OverviewFixture f(4);
    frmOASRV* v = f.OpenOverall();
    ASSERT_NE(v, nullptr);
    f.t.Advance(700);
    EXPECT_GT(v->poll().Cursor(), 0);
    v->imgEXIT.Click();
    f.t.Advance(1);
    EXPECT_FALSE(f.overviews->OverallServerViewOpen());
    EXPECT_EQ(f.overviews->OverallView(), nullptr);
    for (int n = 1; n <= 4; ++n) f.sim->Channel(n)->ClearReceived();
    f.t.Advance(2000);
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(f.Arrivals(n, kTimecode).empty()) << "no poll after the close";

    const int64_t reopened = f.t.loop.NowMs();
    frmOASRV* again = f.OpenOverall();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->poll().Cursor(), 0);
    f.t.Advance(kOverallPollMs);
    EXPECT_EQ(again->poll().Cursor(), 4);
    for (int n = 1; n <= 4; ++n) {
        const auto st = f.Arrivals(n, kStatus);
        ASSERT_FALSE(st.empty()) << n;
        EXPECT_GE(st.back().at_ms, reopened + kOverallPollMs) << "the status sense first, channel " << n;
        EXPECT_EQ(again->poll().Step(n), 1);
    }
}

// Whatever the grid's viewer is told: each change has the grid drawn again.
struct GridChanges : platform::ControlObserver {
    int changes = 0;
    void ControlChanged(platform::Control&, const platform::Change&) override { ++changes; }
    void ControlDestroyed(platform::Control&) override {}
};

// The refresh every 1.5 s writes only what changed: a board of channels standing still is not
// drawn again (its rows are not even coloured again through the selection); a channel that starts
// playing is.
TEST(OverallServerView, ARefreshThatFindsNothingNewDrawsNothing) {
    OverviewFixture f(2);
    frmOASRV* v = f.OpenOverall();
    ASSERT_NE(v, nullptr);
    f.t.Advance(3100);   // every channel asked, two refreshes
    GridChanges seen;
    v->gridOA.AddObserver(&seen);
    f.t.Advance(3 * kOverallRefreshMs);
    EXPECT_EQ(seen.changes, 0) << "three refreshes with nothing new";
    f.Transport(2, "\x20\x01");   // channel 2 plays
    f.t.Advance(kOverallRefreshMs);
    EXPECT_GT(seen.changes, 0);
    EXPECT_EQ(v->gridOA.CellAt(2, 0)->back, kOverallPlaying);
    EXPECT_EQ(v->gridOA.CellAt(2, 4)->back, kOverallPlaying);
    v->gridOA.RemoveObserver(&seen);
}

TEST(OverallServerView, TheToolTipNamesTheCellUnderThePointer) {
    OverviewFixture f(1);
    frmOASRV* v = f.OpenOverall();
    ASSERT_NE(v, nullptr);
    f.t.Advance(1600);
    v->gridOA.UserPointAt(7, 3);
    v->gridOA_MouseMove();
    EXPECT_EQ(v->gridOA.ToolTipText(), "Not configured");
    v->gridOA.UserPointAt(-1, -1);
    v->gridOA_MouseMove();
    EXPECT_EQ(v->gridOA.ToolTipText(), "");
}

}  // namespace
}  // namespace qvx
