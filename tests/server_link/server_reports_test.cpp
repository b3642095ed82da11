// The servers' reports the station acts on: the gang's timed start at one server time, the
// digitizing pre-roll's record-cue status, the remaining record time, the storage counts and the
// event editor's levels. Against the simulator on the manual clock where a peer is involved:
// domain 1 is channels 1 and 2 (one server), domain 2 channels 3 and 4, domain 3 channel 5.
#include "server_link/server_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "channel_views/remaining_space_presenter.h"
#include "server_link/gang_start.h"
#include "server_link/reply_follow_up.h"
#include "tests/channel_views/recording_view.h"
#include "tests/server_link/conversation_station.h"
#include "server_link/id_conversation_records.h"

namespace qvx {
namespace {

using Lines = std::vector<std::string>;

std::vector<uint8_t> Clock(int h, int m, int s, int f) {
    auto bcd = [](int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); };
    return {bcd(f), bcd(s), bcd(m), bcd(h)};
}

std::string Text(const Timecode& t) { return t.Text(); }

// --- The gang's plan ----------------------------------------------------------------------------

TEST(PlanGangStart, OneRunningTimeMovedOnAtEachRecorderAboveChannelOne) {
    struct Member { int channel; uint8_t pending; };
    struct Row {
        const char* name;
        std::vector<uint8_t> clock;
        const char* offset;
        std::vector<Member> members;
        Lines want;   // "channel kind start"
    };
    const Row rows[] = {
        {"two players three seconds ahead", Clock(10, 0, 0, 0), "00:00:00;00",
         {{3, kGangPlay}, {5, kGangPlay}},
         {"3 play 10:00:03;00", "5 play 10:00:03;00"}},
        {"recorders ten frames apart, the player after them with the last", Clock(10, 0, 0, 0), "00:00:00;10",
         {{1, kGangRecord}, {2, kGangRecord}, {4, kGangRecord}, {6, kGangPlay}},
         {"1 record 10:00:03;00", "2 record 10:00:03;10", "4 record 10:00:03;20", "6 play 10:00:03;20"}},
        {"a player before the recorders keeps the first time", Clock(10, 0, 0, 0), "00:00:01;00",
         {{2, kGangPlay}, {3, kGangRecord}, {96, kGangRecord}},
         {"2 play 10:00:03;00", "3 record 10:00:04;00", "96 record 10:00:05;00"}},
        {"across midnight the offsets stay, into the next day", Clock(23, 59, 57, 20), "00:00:00;15",
         {{1, kGangRecord}, {2, kGangRecord}, {3, kGangPlay}, {4, kGangRecord}},
         {"1 record 00:00:00;20", "2 record 00:00:01;05", "3 play 00:00:01;05", "4 record 00:00:01;20"}},
        {"an offset that carries the time past midnight", Clock(23, 59, 56, 0), "00:00:00;20",
         {{5, kGangRecord}, {6, kGangRecord}},
         {"5 record 23:59:59;20", "6 record 00:00:00;10"}},
        {"the drop-frame bit of the clock is no part of the time", {0x40, 0, 0, 0x10}, "00:00:00;00",
         {{7, kGangPlay}},
         {"7 play 10:00:03;00"}},
        {"other pending values are left out", Clock(1, 0, 0, 0), "00:00:00;00",
         {{8, 3}, {9, kGangNothing}, {10, kGangPlay}},
         {"10 play 01:00:03;00"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::array<uint8_t, kChannelCount> pending{};
        for (const Member& m : r.members) pending[static_cast<size_t>(m.channel)] = m.pending;
        const auto plan = PlanGangStart(r.clock, pending, r.offset, VideoStandard::Ntsc);
        ASSERT_TRUE(plan.has_value());
        Lines got;
        for (const GangStartCommand& c : *plan)
            got.push_back(std::to_string(c.channel) + (c.pending == kGangPlay ? " play " : " record ") + Text(c.start));
        EXPECT_EQ(got, r.want);
    }
}

TEST(PlanGangStart, AClockThatSaysNoTimeOfDayStartsNobody) {
    std::array<uint8_t, kChannelCount> pending{};
    pending[3] = kGangPlay;
    const std::vector<std::vector<uint8_t>> bad = {
        {},                          // no data
        {0, 0, 0},                   // too short
        {0, 0, 0, 0x10, 0},          // too long
        Clock(24, 0, 0, 0),          // no such hour
        Clock(10, 60, 0, 0),         // no such minute
        {0x00, 0x0A, 0x00, 0x10},    // not BCD
        Clock(10, 0, 0, 30),         // no such frame at 30 frames per second
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(::testing::PrintToString(b));
        EXPECT_FALSE(PlanGangStart(b, pending, "00:00:00;00", VideoStandard::Ntsc).has_value());
    }
    // At 25 frames per second frame 25 is no frame either; 24 is the last.
    EXPECT_FALSE(PlanGangStart(Clock(10, 0, 0, 25), pending, "00:00:00;00", VideoStandard::Pal).has_value());
    EXPECT_TRUE(PlanGangStart(Clock(10, 0, 0, 24), pending, "00:00:00;00", VideoStandard::Pal).has_value());
}

// --- Against the simulator ----------------------------------------------------------------------

struct ReportStation : ConversationStation, EditorLevelsView, DigitizingPrerollStep, ListLoadProgress {
    ReplyFollowUp& follow = conv.FollowUp();
    ServerReports& reports = follow.Reports();
    std::vector<std::string> changes;

    ReportStation() {
        follow.Attach();
        link.roles().Register<EditorLevelsView>(*this);
        link.roles().Register<DigitizingPrerollStep>(*this);
        link.roles().Register<ListLoadProgress>(*this);
    }
    void ShowListProgress(int d, int max, int value) override {
        changes.push_back("bar " + std::to_string(d) + " " + std::to_string(max) + " " + std::to_string(value));
    }
    void RestartSplashClose() override { changes.push_back("timeUNLOAD"); }
    void EditorLevelsChanged(int slot) override { changes.push_back("sliders " + std::to_string(slot)); }
    void RunDigitizingStep(int view) override { changes.push_back("timeDIG " + std::to_string(view)); }

    // Hands a reply to the second dispatcher as the first would.
    void More(int channel, const std::string& payload, int tag, int domain = 1) {
        follow.DecodeMoreServerReplies(Reply(channel, payload, tag, domain));
    }
    int Received(int channel, const std::string& block) {
        int n = 0;
        for (const std::string& b : Sim(channel).ReceivedBlocks()) n += b == block;
        return n;
    }
};

// Frames since midnight at 30 frames per second.
int64_t At30(int h, int m, int s, int f) { return ((int64_t{h} * 60 + m) * 60 + s) * 30 + f; }

TEST(GangStart, ThreeChannelsStartAtOneServerTimeEachRecorderOffset) {
    ReportStation t;
    t.StartAndSettle();
    ASSERT_EQ(t.link.Domain(1)->ListChannel, 1);
    t.reports.GangOffset = "00:00:00;10";
    t.clock.SetLocal({2026, 3, 2, 10, 0, 0, 0, 1});
    t.reports.GangStartPending[1] = kGangRecord;
    t.reports.GangStartPending[2] = kGangRecord;
    t.reports.GangStartPending[3] = kGangPlay;
    ASSERT_TRUE(t.reports.AskGangStartTime());
    t.Advance(200);

    // Each member got one start time: the server's clock plus three seconds, recorder 2 ten frames
    // later, and the player on channel 3 with it.
    for (int ch : {1, 2, 3}) ASSERT_EQ(t.Sim(ch).TimedStarts().size(), 1u) << ch;
    const int64_t first = t.Sim(1).TimedStarts()[0];
    EXPECT_GE(first, At30(10, 0, 3, 0));
    EXPECT_LT(first, At30(10, 0, 3, 10));
    EXPECT_EQ(t.Sim(2).TimedStarts()[0], first + 10);
    EXPECT_EQ(t.Sim(3).TimedStarts()[0], first + 10);
    EXPECT_EQ(t.Sim(1).ArmedTransport(), SimCodec::Transport::Recording);
    EXPECT_EQ(t.Sim(3).ArmedTransport(), SimCodec::Transport::Playing);
    for (int ch : {1, 2, 3}) EXPECT_EQ(t.reports.GangStartPending[static_cast<size_t>(ch)], kGangNothing);
    EXPECT_EQ(t.Received(1, Bytes({0x20, 0x02})), 1);
    EXPECT_EQ(t.Received(3, Bytes({0x20, 0x01})), 1);

    // Nothing starts before its time; all have started three seconds on.
    t.Advance(2000);
    EXPECT_EQ(t.Sim(2).transport(), SimCodec::Transport::Stopped);
    t.Advance(1500);
    t.link.SendChannelCommand(1, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.link.SendChannelCommand(2, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.link.SendChannelCommand(3, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.Advance(200);
    EXPECT_EQ(t.Sim(1).transport(), SimCodec::Transport::Recording);
    EXPECT_EQ(t.Sim(2).transport(), SimCodec::Transport::Recording);
    EXPECT_EQ(t.Sim(3).transport(), SimCodec::Transport::Playing);

    // A second answer under the gang's tag finds nobody pending and starts nothing.
    t.More(1, Bytes({0xD4, 0xA4, 0, 0, 0, 0x11}), 1);
    t.Advance(200);
    for (int ch : {1, 2, 3}) EXPECT_EQ(t.Sim(ch).TimedStarts().size(), 1u) << ch;
}

TEST(GangStart, AStartAcrossMidnightKeepsEachMembersTimeIntoTheNextDay) {
    ReportStation t;
    t.StartAndSettle();
    t.reports.GangOffset = "00:00:00;10";
    t.clock.SetLocal({2026, 3, 2, 23, 59, 58, 500, 1});
    t.reports.GangStartPending[1] = kGangRecord;
    t.reports.GangStartPending[2] = kGangRecord;
    t.reports.GangStartPending[3] = kGangPlay;
    ASSERT_TRUE(t.reports.AskGangStartTime());
    t.Advance(200);

    for (int ch : {1, 2, 3}) ASSERT_EQ(t.Sim(ch).TimedStarts().size(), 1u) << ch;
    const int64_t first = t.Sim(1).TimedStarts()[0];
    // 23:59:58.5 and three seconds is a second and a half into the next day, never midnight for all.
    EXPECT_GE(first, At30(0, 0, 1, 15));
    EXPECT_LT(first, At30(0, 0, 1, 25));
    EXPECT_EQ(t.Sim(2).TimedStarts()[0], first + 10);
    EXPECT_EQ(t.Sim(3).TimedStarts()[0], first + 10);

    // The servers start them three seconds on, not a day later.
    t.Advance(3500);
    for (int ch : {1, 2, 3}) t.link.SendChannelCommand(ch, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.Advance(200);
    EXPECT_EQ(t.Sim(1).transport(), SimCodec::Transport::Recording);
    EXPECT_EQ(t.Sim(2).transport(), SimCodec::Transport::Recording);
    EXPECT_EQ(t.Sim(3).transport(), SimCodec::Transport::Playing);
}

// A server that never answers Start All's clock request starts nobody, and the operator and the
// log hear of it once, at the wait's limit; the members stay pending for the next Start All.
TEST(GangStart, AClockRequestNeverAnsweredIsReportedAtItsLimit) {
    ReportStation t;
    t.StartAndSettle();
    t.log.clear();
    t.reports.GangStartPending[2] = kGangRecord;
    t.Sim(1).GoSilent();
    ASSERT_TRUE(t.reports.AskGangStartTime());
    t.Advance(kStatusWaitLimitMs - 500);
    EXPECT_TRUE(t.boxes.empty());
    t.Advance(2000);
    const std::string text = "SV: 1 did not answer the gang start within 10 seconds; no member was started.";
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].text, text);
    EXPECT_EQ(std::count(t.log.begin(), t.log.end(), text), 1);
    EXPECT_EQ(t.reports.GangStartPending[2], kGangRecord);
    t.Advance(kStatusWaitLimitMs);
    EXPECT_EQ(t.boxes.size(), 1u);
}

TEST(GangStart, WithoutAListChannelOrWithABadClockNobodyStarts) {
    ReportStation t;
    t.Start();
    t.log.clear();
    // Before domain 1 has a list channel there is no server to ask.
    EXPECT_FALSE(t.reports.AskGangStartTime());
    t.reports.GangStartPending[2] = kGangPlay;
    t.More(1, Bytes({0xD4, 0xA4, 0, 0, 0, 0x24}), 1);   // 24:00:00;00
    t.Advance(100);
    EXPECT_EQ(t.reports.GangStartPending[2], kGangPlay);   // still waiting for a real time
    EXPECT_TRUE(t.Sim(2).TimedStarts().empty());
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_EQ(t.log[0], "SV: 1 answered the gang start with no time of day; no member was started.");
    // Under tag 0 the clock is the computer clock's, never the gang's.
    t.More(1, Bytes({0xD4, 0xA4, 0, 0, 0, 0x10}), 0);
    t.Advance(100);
    EXPECT_EQ(t.reports.GangStartPending[2], kGangPlay);
}

// --- The digitizing pre-roll ---------------------------------------------------------------------

TEST(DigitizingStatus, AskedAgainAtABoundedPaceThenAbandonedWithALogLine) {
    ReportStation t;
    t.StartAndSettle();
    t.changes.clear();
    t.log.clear();
    const std::string ask = Bytes({0xC1, 0xA4, 0x01});
    t.Sim(2).SetRecordCueStatus(0);
    t.reports.SetDigitizePrerollStep(3, 1);
    t.link.SendChannelCommand(2, ask, 3, true);
    t.Advance(5000);
    const int after_five = t.Received(2, ask);
    // One question per 50 ms and its answer: never a storm, and no give-up yet.
    EXPECT_GE(after_five, 40);
    EXPECT_LE(after_five, 101);
    EXPECT_TRUE(t.log.empty());
    t.Advance(6000);
    const int total = t.Received(2, ask);
    EXPECT_LE(total, 202);
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_EQ(t.log[0], "SV: 2 did not answer the record cue of digitizing view 3 within 10 seconds.  "
                        "The request has been abandoned.");
    t.Advance(2000);
    EXPECT_EQ(t.Received(2, ask), total);   // given up: asked no more
    EXPECT_EQ(t.reports.DigitizePrerollStep(3), 1);
    EXPECT_TRUE(t.changes.empty());

    // Once the server has taken the cue the view's pre-roll moves on and its step runs at once.
    t.Sim(2).SetRecordCueStatus(2);
    t.link.SendChannelCommand(2, ask, 3, true);
    t.Advance(200);
    EXPECT_EQ(t.reports.DigitizePrerollStep(3), 2);
    EXPECT_EQ(t.changes, (Lines{"timeDIG 3"}));
    EXPECT_EQ(t.Received(2, ask), total + 1);
}

// A pre-roll whose wait ended without a word (the server lost the question; the run moved on) does
// not shorten the next pre-roll of the view on that channel: that one is asked again as any other.
TEST(DigitizingStatus, ANewPreRollAfterOneThatEndedSilentlyIsAskedAgain) {
    ReportStation t;
    t.StartAndSettle();
    const std::string ask = Bytes({0xC1, 0xA4, 0x01});
    const std::string not_yet = Bytes({0xD5, 0xA4, 0, 0, 0, 0, 0});
    t.Sim(2).IgnoreRequests(ask, -1);
    t.More(2, not_yet, 3);
    t.Advance(5000);   // asked, never answered: the wait ends without a word
    t.Sim(2).IgnoreRequests(ask, 0);
    t.Sim(2).SetRecordCueStatus(2);
    t.Advance(55000);
    t.changes.clear();
    t.log.clear();
    const int before = t.Received(2, ask);
    t.More(2, not_yet, 3);
    t.Advance(200);
    EXPECT_EQ(t.Received(2, ask), before + 1);
    EXPECT_EQ(t.changes, (Lines{"timeDIG 3"}));
    for (const std::string& line : t.log) EXPECT_EQ(line.find("did not answer the record cue"), std::string::npos) << line;
}

// Digitizing view 3's record-cue question goes under tag 3, the tag a manual recording's cue-up
// asks its status under: on one channel both questions are asked again 50 ms later, neither
// taking the other's place.
TEST(DigitizingStatus, AViewsQuestionAndAStatusWaitUnderTheSameNumberAreEachAskedAgain) {
    ReportStation t;
    t.StartAndSettle();
    const std::string status = server_command::kStatusSense.Block();
    const std::string ask = Bytes({0xC1, 0xA4, 0x01});
    const std::string not_yet = Bytes({0xD5, 0xA4, 0, 0, 0, 0, 0});
    t.Sim(2).SetRecordCueStatus(0);
    t.Advance(100);
    for (const bool wait_first : {true, false}) {
        SCOPED_TRACE(wait_first ? "the status wait first" : "the view's question first");
        const int status_before = t.Received(2, status);
        const int ask_before = t.Received(2, ask);
        const auto wait = [&] { t.conv.RepeatStatusRequest(2, request_tag::kManualRecord, "cue-up of ID TEST0001"); };
        if (wait_first) wait();
        t.More(2, not_yet, 3);
        if (!wait_first) wait();
        t.Advance(kDelayedSendMs + 20);
        EXPECT_EQ(t.Received(2, status), status_before + 1);
        EXPECT_EQ(t.Received(2, ask), ask_before + 1);
        t.conv.EndStatusWait(2, request_tag::kManualRecord);
        t.Advance(11000);   // the view's wait runs out
    }
}

TEST(DigitizingStatus, StatusBytesAndTags) {
    ReportStation t;
    t.Start();
    struct Row { int status; int tag; int step3; const char* change; };
    const Row rows[] = {
        {1, 3, 2, "timeDIG 3"}, {5, 3, 2, "timeDIG 3"}, {2, 9, 0, nullptr}, {2, 0, 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.status) + " under " + std::to_string(r.tag));
        t.changes.clear();
        t.reports.SetDigitizePrerollStep(3, 0);
        t.More(4, Bytes({0xD5, 0xA4, 0, 0, 0, 0, r.status}), r.tag, 2);
        EXPECT_EQ(t.reports.DigitizePrerollStep(3), r.step3);
        EXPECT_EQ(t.changes, r.change ? Lines{r.change} : Lines{});
    }
    // A short reply says the cue is not taken yet: asked again under the reply's tag.
    t.More(4, Bytes({0xD5, 0xA4, 0, 0}), 6, 2);
    t.Advance(60);
    EXPECT_EQ(t.Received(4, Bytes({0xC1, 0xA4, 0x01})), 1);
}

// --- Remaining record time and storage counts ------------------------------------------------------

TEST(RemainingTime, TheServersReportReachesTheChannelAndTheWindowShowingIt) {
    ReportStation t;
    t.StartAndSettle();
    RecordingView window;
    RemainingTimePresenter presenter(t.decoders, window);
    presenter.Show(4);
    t.sim.options().record_hours_left = 123;
    t.link.SendChannelCommand(4, Bytes({0xC1, 0xC7, 0x05}), 0, false);
    t.Advance(200);
    EXPECT_EQ(t.Ch(4).ChannelRecordTimeLeft.Text(), "123:00:00;00");
    EXPECT_EQ(window.Caption(ViewControl::lblSPACE), "123:00:00;00");

    // Another channel's report changes that channel only.
    t.sim.options().record_hours_left = 45;
    t.sim.options().remaining_time_long = false;
    t.link.SendChannelCommand(3, Bytes({0xC1, 0xC7, 0x05}), 0, false);
    t.Advance(200);
    EXPECT_EQ(t.Ch(3).ChannelRecordTimeLeft.Text(), "45:00:00;00");
    EXPECT_EQ(window.Caption(ViewControl::lblSPACE), "123:00:00;00");
}

TEST(RemainingTime, ReplyForms) {
    ReportStation t;
    t.Start();
    RecordingView window;
    RemainingTimePresenter presenter(t.decoders, window);
    presenter.Show(7);
    struct Row { int channel; std::string payload; const char* stored; const char* shown; };
    const Row rows[] = {
        {7, Bytes({0xDA, 0xC7, 0x05, 0x30, 0x15, 0x23, 0x01, 0, 0, 0, 0, 0}), "123:15:30;05", "123:15:30;05"},
        {7, Bytes({0x84, 0x1C, 0x00, 0x00, 0x30, 0x85}), "85:30:00;00", "85:30:00;00"},   // hour bits kept
        {7, Bytes({0xDA, 0xC7, 0, 0, 0, 0x23}), "", ""},   // wrong length: stored empty, shown
        {0, Bytes({0x84, 0x1C, 0, 0, 0, 0x02}), "02:00:00;00", ""},   // channel 0: never shown
        {8, Bytes({0x84, 0x1C, 0, 0, 0, 0x03}), "03:00:00;00", ""},   // not the shown channel
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Hex(r.payload));
        t.More(r.channel, r.payload, 0);
        EXPECT_EQ(t.Ch(r.channel).ChannelRecordTimeLeft.Text(), r.stored);
        EXPECT_EQ(window.Caption(ViewControl::lblSPACE), r.shown);
    }
}

TEST(StorageCounts, SizeTheSplashBarOrFillTheDiskSpaceAndAreLogged) {
    ReportStation t;
    t.config.domains[2].logging = true;
    t.Start();
    t.log.clear();
    ASSERT_TRUE(t.link.Domain(2)->VozavIvavLogging);
    IdConversationRecords::Channel(t.conv, 3)->ListedIdCount = 77;
    const auto counts = [](int a, int b) {
        return Bytes({0xD8, 0xC7, 0, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF, 0,
                      (b >> 16) & 0xFF, (b >> 8) & 0xFF, b & 0xFF});
    };
    // The end of a list start-up on domain 2: a bar of 50, the splash kept three more seconds.
    t.More(3, counts(100, 150), 0, 2);
    EXPECT_EQ(t.changes, (Lines{"bar 2 50 0", "timeUNLOAD"}));
    EXPECT_EQ(t.conv.Channel(3)->ListedIdCount, 0);
    EXPECT_EQ(t.log, (Lines{"Disk Segments on domain 2 = 50"}));
    // Counts less than ten apart, or the wrong way round: a bar of 10.
    t.changes.clear();
    t.log.clear();
    t.More(3, counts(150, 100), 0, 2);
    t.More(3, counts(0x123456, 0x123459), 0, 2);
    EXPECT_EQ(t.changes, (Lines{"bar 2 10 0", "timeUNLOAD", "bar 2 10 0", "timeUNLOAD"}));
    // Under tag 1 the counts are the remaining-space window's: no bar, the first count logged.
    t.changes.clear();
    t.log.clear();
    t.More(3, Bytes({0xD8, 0xC7, 0, 0, 0x10, 0, 0, 0, 0x40, 0}), 1, 2);
    EXPECT_TRUE(t.changes.empty());
    EXPECT_EQ(t.log, (Lines{"Disk Segments on domain 2 = 4096"}));
    ASSERT_TRUE(t.decoders.Readings(3)->Space.has_value());
    EXPECT_EQ(t.decoders.Readings(3)->Space->capacity_megabits, 16384u);
    // A domain that does not log writes nothing; a reply short of its counts changes nothing.
    t.log.clear();
    t.More(1, counts(1, 500), 0, 1);
    EXPECT_TRUE(t.log.empty());
    t.changes.clear();
    t.More(3, Bytes({0xD8, 0xC7, 0, 0, 0, 1}), 0, 2);
    EXPECT_TRUE(t.changes.empty());
    EXPECT_TRUE(t.log.empty());
}

TEST(StorageCounts, TheSimulatorsCountsSizeTheBarOfTheListStartUp) {
    ReportStation t;
    t.Catalogue(1).AddClip(Id8("A1"));
    t.Catalogue(1).AddClip(Id8("A2"));
    t.sim.options().storage_count_first = 5;
    t.sim.options().storage_count_second = 125;
    t.StartAndSettle();
    // Domain 1's list start-up ends with C1 C7 00: its bar is sized from the server's counts.
    EXPECT_NE(std::find(t.changes.begin(), t.changes.end(), "bar 1 120 0"), t.changes.end());
}

// --- The event editor's sliders --------------------------------------------------------------------

TEST(EditorLevels, EachServerSlotKeepsItsOwnSliders) {
    ReportStation t;
    t.Start();
    t.More(5, Bytes({0xD4, 0x51, 0x10, 0x00, 0x00, 0x20}), 2);
    const EditorSliderLevels& one = t.reports.EditorLevels(1);
    EXPECT_EQ(one.Sliders, 2);
    EXPECT_EQ(one.Levels[1], 65535 - 2 * 0x1000);
    EXPECT_EQ(one.Levels[2], 65535 - 2 * 0x20);
    EXPECT_EQ(t.reports.EditorLevels(2).Sliders, 0);   // slot 2 as it was
    // Eight levels after a count for slot 2: all sixteen sliders set, 9 to 16 to silence.
    std::string eight = Bytes({0xDF, 0x51, 16});
    for (int k = 1; k <= 8; ++k) eight += Bytes({k, 0});
    t.More(5, eight, 3);
    const EditorSliderLevels& two = t.reports.EditorLevels(2);
    EXPECT_EQ(two.Sliders, 16);
    EXPECT_EQ(two.Levels[8], 65535 - 8 * 256);
    EXPECT_EQ(two.Levels[9], 65535);
    EXPECT_EQ(t.changes, (Lines{"sliders 1", "sliders 2"}));
    // A two-channel level past full scale reads as full level on the slider, never as silence.
    t.More(5, Bytes({0xD4, 0x51, 0x80, 0x00, 0xFF, 0xFF}), 2);
    EXPECT_EQ(t.reports.EditorLevels(1).Levels[1], 0);
    EXPECT_EQ(t.reports.EditorLevels(1).Levels[2], 0);
    t.changes.pop_back();
    // The panels' tags are not the editor's.
    t.More(5, Bytes({0xD8, 0x51, 0, 1, 0, 2, 0, 3, 0, 4}), 1);
    EXPECT_EQ(t.changes.size(), 2u);
    EXPECT_EQ(t.decoders.Readings(5)->MeterLevels.Bars, 4);
}

}  // namespace
}  // namespace qvx
