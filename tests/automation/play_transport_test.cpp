// Play, Exact Play and the transport commands against the simulator: what each sends to the
// channel and its protect partner, when, and what it logs.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/automation/automation_station.h"

namespace automation_test {
namespace {

using Rows = std::vector<std::string>;

TEST(PlayAction, CuesLoadsAndPlaysTheDaysClipThenChecksIt) {
    AutomationStation t;
    t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Play", "2"}};
    t.Start();
    t.sim.options().Catalogue(1).AddClip(Id8("PROMO"));
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 30, 1, 5, "PROMO"));
    t.AdvanceTo(Seconds(8, 0, 0) + 0.2);
    EXPECT_EQ(t.Received(1), (Rows{Row(1, Bytes({0xA8, 0x18}) + Id8("PROMO"), 11), Row(1, Bytes({0x40, 0x41}), 11),
                                   Row(1, Bytes({0x28, 0x31}) + Id8("PROMO"), 11), Row(1, Bytes({0x20, 0x01}), 11)}));
    // Protect play 2 (QC chase) also cues the partner with the same ID, without the suffix.
    EXPECT_EQ(t.Received(2), (Rows{Row(2, Bytes({0xA8, 0x18}) + Id8("PROMO"), 11), Row(2, Bytes({0x40, 0x41}), 11),
                                   Row(2, Bytes({0x28, 0x31}) + Id8("PROMO"), 11), Row(2, Bytes({0x20, 0x01}), 11)}));
    EXPECT_EQ(t.Sim(1).transport(), qvx::SimCodec::Transport::Playing);
    EXPECT_EQ(t.LogLines("SV1 (start of play event).   Event Details:").size(), 1u);
    EXPECT_EQ(t.LogLines("SV2 (Protect) (start of play event).   Event Details:").size(), 1u);
    // Two status polls of each channel at 5 s and 6 s, the check at 7 s.
    t.AdvanceTo(Seconds(8, 0, 6) + 0.5);
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 1);
    t.AdvanceTo(Seconds(8, 0, 7) + 0.2);
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
    EXPECT_TRUE(t.automation->ProblemWindows().empty());
    EXPECT_TRUE(t.LogLines("EVENT ERROR").empty());
}

TEST(PlayAction, ClipThatIsNotThereFailsTheCheck) {
    AutomationStation t;
    t.Start();
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 30, 1, 5, "NOCLIP"));
    t.AdvanceTo(Seconds(8, 0, 8));
    EXPECT_EQ(t.LogLines("EVENT ERROR (Not Playing).   Event Details:").size(), 1u);
    EXPECT_EQ(t.automation->ProblemWindows().size(), 1u);
}

TEST(ExactPlayAction, PlayCommandLeavesJustBeforeTheStart) {
    AutomationStation t;
    t.sim.options().Catalogue(1).AddClip(Id8("SPOT"));
    t.Start();
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 30, 1, 6, "SPOT"));
    t.AdvanceTo(Seconds(7, 59, 50) + 0.1);
    EXPECT_EQ(t.LogLines("SV1 (start of exact play event).").size(), 1u);
    // Cued, not playing: the play command is the executor's own.
    const Rows cue = t.Received(1);
    EXPECT_EQ(std::count(cue.begin(), cue.end(), Row(1, Bytes({0x20, 0x01}), 11)), 0);
    t.AdvanceTo(Seconds(7, 59, 59) + 0.630);
    EXPECT_EQ(t.Received(1), Rows{});
    t.AdvanceTo(Seconds(7, 59, 59) + 0.640);
    EXPECT_EQ(t.Received(1), Rows{Row(1, Bytes({0x20, 0x01}), 0)});
    t.AdvanceTo(Seconds(8, 0, 3));
    EXPECT_TRUE(t.LogLines("EVENT ERROR").empty());
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
}

TEST(ExactPlayAction, WaitForThePlayCommandComesFromTheClock) {
    struct Row2 { double start, now; std::optional<int> want; };
    const Row2 rows[] = {
        {Seconds(7, 59, 50), Seconds(7, 59, 50) + 0.02, 9616},    // on time
        {Seconds(7, 59, 50), Seconds(7, 59, 59) + 0.636, 1},      // due this moment: never 0
        {Seconds(7, 59, 50), Seconds(7, 59, 59) + 0.635, 1},
        {Seconds(7, 59, 50), Seconds(7, 59, 59) + 0.700, std::nullopt},   // late: keeps 1000 ms
        {Seconds(9, 0, 0), Seconds(7, 0, 0), std::nullopt},                // beyond a timer's range
    };
    for (const Row2& r : rows) {
        SCOPED_TRACE(std::to_string(r.now));
        EXPECT_EQ(qvx::ExactPlayIntervalMs(r.start, r.now), r.want);
    }
}

TEST(TransportAction, BlocksReachThePartnerAsItsProtectSettingsSay) {
    struct Case {
        int command;
        const char* play;
        const char* record;
        const char* partner_function;
        std::string block;
        bool partner_gets_it;
        const char* head;
    };
    const Case cases[] = {
        {7, "1", "0", "0", Bytes({0x20, 0x00}), true, " (send stop command)."},
        {7, "2", "0", "0", Bytes({0x20, 0x00}), false, " (send stop command)."},
        {7, "0", "1", "0", Bytes({0x20, 0x00}), true, " (send stop command)."},
        {7, "1", "0", "1", Bytes({0x20, 0x00}), false, " (send stop command)."},   // play-only partner
        {8, "1", "0", "1", Bytes({0x21, 0x13, 0x00}), true, " (send pause command)."},
        {8, "0", "1", "0", Bytes({0x21, 0x13, 0x00}), false, " (send pause command)."},
        {9, "1", "0", "0", Bytes({0x20, 0x20}), true, " (send rewind command)."},
        {10, "1", "0", "0", Bytes({0x20, 0x10}), true, " (send fast forward command)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command) + " play " + c.play + " record " + c.record +
                     " partner function " + c.partner_function);
        AutomationStation t;
        t.channel_settings[1] = {{"SV_Protect_Server", "2"}, {"SV_Protect_Play", c.play}, {"SV_Protect_Record", c.record}};
        t.channel_settings[2] = {{"SV_Function", c.partner_function}};
        t.Start();
        t.Add(t.ServerEvent(Seconds(8, 0, 0), 30, 1, c.command, "X"));
        t.AdvanceTo(Seconds(8, 0, 0) + 0.2);
        EXPECT_EQ(t.Received(1), Rows{Row(1, c.block, 0)});
        EXPECT_EQ(t.Received(2), c.partner_gets_it ? Rows{Row(2, c.block, 0)} : Rows{});
        const auto lines = t.LogLines(std::string("SV1") + c.head);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("Event Details:"), std::string::npos);
        t.AdvanceTo(Seconds(8, 0, 1) + 0.2);
        EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
        EXPECT_FALSE(t.st->trace().IsOpen(1));
    }
}

// A transport command has no state check: the server's answer is what shows it arrived. A
// command the channel gave up on (four resends, never answered) is reported as a failed record
// is, in a problem window and an "EVENT ERROR" line naming the channel and the command; one that
// was answered, or answered on a resend, is not.
TEST(TransportAction, CommandTheChannelGaveUpOnIsReported) {
    struct Case {
        int command;
        const char* prefix;   // the block the server loses (resends included), "" none
        bool silent;
        bool reported;
        const char* head;
    };
    const Case cases[] = {
        {7, "", true, true, " (send stop command)."},
        {7, "\x20\x00", false, true, " (send stop command)."},
        {8, "", true, true, " (send pause command)."},
        {9, "", true, true, " (send rewind command)."},
        {10, "", true, true, " (send fast forward command)."},
        {7, "", false, false, " (send stop command)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command) + (c.silent ? " silent" : "") + " lost " + Hex(c.prefix));
        AutomationStation t;
        t.Start();
        t.Add(t.ServerEvent(Seconds(8, 0, 0), 30, 3, c.command, "X"));
        if (c.silent) t.Sim(3).GoSilent();
        if (*c.prefix) t.Sim(3).IgnoreRequests(c.prefix, -1);
        t.AdvanceTo(Seconds(8, 0, 1) + 0.2);
        const auto errors = t.LogLines(std::string("EVENT ERROR (Not Answered).   SV3") + c.head + "   Event Details:");
        EXPECT_EQ(errors.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_NE(errors[0].find("Command:"), std::string::npos);
            ASSERT_EQ(t.automation->ProblemWindows().size(), 1u);
            EXPECT_EQ(t.automation->ProblemWindows()[0]->ProblemText(),
                      "Server did not start.  Check if KRT is active on this server channel.  Details below:\r(SV-3) News");
        } else {
            EXPECT_EQ(t.automation->ProblemWindows().size(), 0u);
        }
        EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
    }
}

// A Stop the channel gave up on stays unanswered when, before it is judged, ten more datagrams of
// the same tag went out and were answered (a shown channel's polls do that within a second): the
// tenth carries the Stop's very header, and its answer is not the Stop's.
TEST(TransportAction, AnAnswerUnderTheSameHeaderTenDatagramsLaterIsNotTheStops) {
    AutomationStation t;
    t.Start();
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 30, 3, 7, "X"));
    t.Sim(3).IgnoreRequests("\x20\x00", -1);
    t.AdvanceTo(Seconds(8, 0, 0) + 0.6);   // the Stop and its resends are gone
    for (int k = 0; k < 12; ++k) t.st->link().SendChannelCommand(3, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.AdvanceTo(Seconds(8, 0, 1) + 0.2);
    EXPECT_EQ(t.LogLines("EVENT ERROR (Not Answered).   SV3 (send stop command).").size(), 1u);
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
}

// A transport command that waits in the queue behind the channel's other datagrams (each given up
// in turn by a silent server) is waited for, and judged once the channel came to it.
TEST(TransportAction, CommandQueuedBehindOthersIsJudgedWhenItsTurnCame) {
    AutomationStation t;
    t.Start();
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 30, 3, 7, "X"));
    t.AdvanceTo(Seconds(8, 0, 0) - 0.5);
    t.Sim(3).GoSilent();
    // Ten status requests ahead of the Stop: each takes its four resends (about 2.5 s in all).
    for (int k = 0; k < 10; ++k) t.st->link().SendChannelCommand(3, Bytes({0x61, 0x20, 0x0B}), 0, false);
    t.AdvanceTo(Seconds(8, 0, 1) + 0.2);
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 1);
    EXPECT_TRUE(t.LogLines("EVENT ERROR (Not Answered)").empty());
    // The server comes back before the Stop's turn: it is answered, nothing is reported.
    t.Sim(3).GoSilent(false);
    t.AdvanceTo(Seconds(8, 0, 6) + 0.2);
    EXPECT_EQ(t.executors().Running(qvx::ExecutorKind::Server), 0);
    EXPECT_TRUE(t.LogLines("EVENT ERROR (Not Answered)").empty());
    EXPECT_EQ(t.automation->ProblemWindows().size(), 0u);
}

TEST(PlayAction, LongIdDomainCuesByTheLongIdAfterTheUnicodeBlock) {
    AutomationStation t;
    t.Start();
    const std::string id = "Evening News Opener";   // 19 characters
    t.Add(t.ServerEvent(Seconds(8, 0, 0), 30, 5, 5, id + "   "));
    t.AdvanceTo(Seconds(8, 0, 0) + 0.2);
    Rows rows;
    for (const std::string& r : t.Received(5))
        if (r.rfind("ch 5 tag 0: C8 B1", 0) == 0 || r.rfind("ch 5 tag 11:", 0) == 0) rows.push_back(r);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], Row(5, Bytes({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2}), 0));
    // The text goes out as UTF-16 on a Unicode domain: the link converts the block's text.
    EXPECT_EQ(rows[1].rfind("ch 5 tag 11: CF C4 ", 0), 0u) << rows[1];
    const qvx::ServerJob* job = t.automation->jobs().Jobs().Job(1);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->MainID, id);
    EXPECT_EQ(job->MainLongID, id);
}

// A channel and its protect partner on one server: a block the action sends to both reaches the
// channel first, whichever channel is the partner.
TEST(ProtectPartner, AnActionsBlocksReachTheChannelBeforeItsPartner) {
    struct Case {
        const char* what;
        int command;
        const char* setting;
        std::string block;   // the block of the action to both (its head)
        int tag;
        double at;           // when the block has gone, seconds after the start
    };
    const Case cases[] = {
        {"record: the ID query", 2, "SV_Protect_Record", Bytes({0xC8, 0x4A}), 11, 0.2},
        {"exact record: the end time code", 4, "SV_Protect_Record", Bytes({0xC4, 0x87}), 0, 5},
        {"play: the ID cue", 5, "SV_Protect_Play", Bytes({0xA8, 0x18}), 11, 0.2},
        {"stop", 7, "SV_Protect_Play", Bytes({0x20, 0x00}), 0, 0.2},
    };
    for (const Case& c : cases) {
        for (const auto& [main, partner] : {std::pair{1, 2}, std::pair{2, 1}}) {
            SCOPED_TRACE(std::string(c.what) + ", channel " + std::to_string(main));
            AutomationStation t;
            t.channel_settings[main] = {{"SV_Protect_Server", std::to_string(partner)}, {c.setting, "1"}};
            t.Start();
            t.sim.options().Catalogue(1).AddClip(Id8("CLIP"));
            t.Add(t.ServerEvent(Seconds(8, 0, 0), 60, main, c.command, "CLIP"));
            t.AdvanceTo(Seconds(8, 0, 0) + c.at);
            // The first arrival of the block at each channel (a resend comes again).
            std::vector<std::pair<uint64_t, int>> arrivals;   // (arrival number, channel)
            for (int ch : {1, 2}) {
                for (const auto& r : t.Sim(ch).ReceivedDatagrams()) {
                    if (r.datagram.size() < 5 || static_cast<uint8_t>(r.datagram[1]) != c.tag) continue;
                    if (r.datagram.compare(5, c.block.size(), c.block) != 0) continue;
                    arrivals.emplace_back(r.seq, ch);
                    break;
                }
            }
            std::sort(arrivals.begin(), arrivals.end());
            ASSERT_EQ(arrivals.size(), 2u);
            EXPECT_EQ(arrivals[0].second, main);
            EXPECT_EQ(arrivals[1].second, partner);
        }
    }
}

}  // namespace
}  // namespace automation_test
