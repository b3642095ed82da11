// Start All and its countdown as a part of their own, held by a fake window: the gesture starts
// the gang only with the left button held (or the keys), a member the window's check refuses ends
// it with nothing marked, and the countdown tells the window each step it shows, the start of the
// poll's round, and what the re-stripe found, or that the server time never came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gang/gang_start_all.h"
#include "tests/gang/gang_fixture.h"

namespace qvx {
namespace {

using gang_test::S;
namespace sc = server_command;

struct FakeGangWindow : GangStartAllHost {
    std::vector<std::string> log;
    int refused_channel = 0;   // the member the window's check refuses (0: none)

    bool StartMayCommand(int channel, CommandCheck) override {
        if (channel != refused_channel) return true;
        log.push_back("refused " + std::to_string(channel));
        return false;
    }
    void StartWarn(const std::string& text) override { log.push_back("warn " + text); }
    void StartLit(bool both) override { log.push_back(both ? "lit both" : "lit recorders"); }
    void StartShowText(std::string_view text) override { log.push_back("text " + std::string(text)); }
    void StartCountdownBegun() override { log.push_back("poll"); }
    void StartRecordersStriped() override { log.push_back("striped"); }
};

struct StartAllFixture : GangFixture {
    FakeGangWindow window;
    platform::Timer countdown{t.st->loop(), kGangCountdownMs, false};
    GangStartAll part{*t.st, *gang, countdown, window};

    explicit StartAllFixture(int served_channels) : GangFixture(served_channels) {
        countdown.OnTimer = [this] { part.CountdownTick(); };
    }
    void Gesture(int index) {
        part.ButtonDown(index, platform::kLeftButton);
        part.ButtonDown(index, platform::kRightButton);
        part.ButtonUp(platform::kLeftButton);
    }
};

TEST(GangStartAllPart, TheCountdownTellsItsWindowEachStepAndWhatTheReStripeFound) {
    struct Row {
        const char* what;
        bool server_answers;
        std::vector<std::string> log;
    };
    const Row rows[] = {
        {"the server time comes",
         true,
         {"lit recorders", "poll", "text Starting in 3", "text Starting in 2", "text Starting in 1", "text Rolling",
          "striped", "text "}},
        {"the server time never comes",
         false,
         {"lit recorders", "poll", "text Starting in 3", "text Starting in 2", "text Starting in 1",
          "text " + std::string(kGangNoServerClock)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        StartAllFixture f(2);
        f.Member(1, kGangRecorder);
        f.state().GangTCSource = kGangSourcePreset;
        f.state().GangSOM = Timecode::FromTextFields(VideoStandard::Ntsc, "01:00:00;00");
        f.sim->Channel(1)->LoadId(Id8("REC1"));
        f.Settle();
        if (!r.server_answers) {
            const int list = f.link().Domain(1)->ListChannel;
            ASSERT_GE(list, 1);
            f.sim->Channel(list)->IgnoreRequests(S(sc::kServerClock), -1);
        }
        f.Clear();
        f.Gesture(2);
        f.t.Advance(9000);
        EXPECT_EQ(f.window.log, r.log);
        EXPECT_FALSE(f.countdown.Enabled());
        EXPECT_EQ(f.reports().GangStartPending[1], 0);
        EXPECT_EQ(f.BlocksStarting(1, S(sc::kReStripe)).size(), r.server_answers ? 1u : 0u);
    }
}

TEST(GangStartAllPart, OnlyTheWholeGestureStartsAndARefusedMemberEndsItWithNothingMarked) {
    StartAllFixture f(3);
    f.Member(1, kGangPlayer);
    f.Member(2, kGangRecorder);
    f.Settle();

    // A right tap without the left button held starts nothing.
    f.part.ButtonDown(0, platform::kRightButton);
    EXPECT_TRUE(f.window.log.empty());
    EXPECT_FALSE(f.countdown.Enabled());

    // The window refuses a member: the gesture ends, and no member waits for a start.
    f.window.refused_channel = 2;
    f.part.ButtonDown(0, platform::kLeftButton);
    f.part.ButtonDown(0, platform::kRightButton);
    EXPECT_EQ(f.window.log, std::vector<std::string>{"refused 2"});
    EXPECT_FALSE(f.part.LeftButtonHeld());
    EXPECT_FALSE(f.countdown.Enabled());
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(f.reports().GangStartPending[static_cast<size_t>(c)], 0) << c;

    // Ctrl+Shift+R starts both gangs once the window lets every member through.
    f.window.refused_channel = 0;
    f.window.log.clear();
    f.part.KeyDown(82, platform::kCtrlMask | platform::kShiftMask);
    f.part.KeyUp();
    EXPECT_EQ(f.window.log, std::vector<std::string>{"lit both"});
    EXPECT_TRUE(f.countdown.Enabled());
    EXPECT_EQ(f.reports().GangStartPending[1], kGangPlay);
    EXPECT_EQ(f.reports().GangStartPending[2], kGangRecord);
}

}  // namespace
}  // namespace qvx
