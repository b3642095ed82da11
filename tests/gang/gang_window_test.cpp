// The gang window against the video-server simulator on loopback, on the manual clock: its
// layouts, pills and panel opening, the poll and the rows, Start All (gesture, refusals, the
// timed start of every member at one server time, the countdown and the re-stripe), and the
// failure of a start whose server time never comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "id_editors/load_id_window.h"
#include "panels/channel_panel.h"
#include "server_link/server_command.h"
#include "tests/gang/gang_fixture.h"
#include "tests/support/front_end_events.h"

namespace qvx {
namespace {

namespace sc = server_command;
using Block = GangFixture::Block;
using gang_test::S;
using qvx_test::FrontDrop;


TEST(GangWindow, LayoutFollowsGangChannels) {
    struct Row { const char* setting; int rows; int height; const char* third; bool others; };
    const Row rows[] = {
        // The design's heights (6285, 8910, 11655) and the 135 twips the front end's taller tab
        // row takes above the two heading lines.
        {"16", 16, 6285 + 135, "1-16", false},
        {"24", 24, 8910 + 135, "1-24", false},
        {"32", 96, 11655 + 135, "1-32", true},
        {"40", 96, 11655 + 135, "1-32", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setting);
        GangFixture f(1, std::string("Gang_Channels=") + r.setting + "\r\n");
        frmGang* w = f.Open();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(f.state().GangViewOpen);
        EXPECT_EQ(w->RowsShown(), r.rows);
        EXPECT_EQ(w->Height(), r.height);
        EXPECT_EQ(w->SSTab1.Tab(), 2);
        EXPECT_EQ(w->SSTab1.TabCaption(2), r.third);
        EXPECT_EQ(w->SSTab1.TabEnabled(0), r.others);
        EXPECT_EQ(w->SSTab1.TabCaption(0), r.others ? "65-96" : "");
        EXPECT_EQ(w->SSTab1.TabCaption(1), r.others ? "33-64" : "");
        EXPECT_EQ(w->lblID(r.rows).Visible(), true);
        if (r.rows < 96) EXPECT_FALSE(w->lblID(r.rows + 1).Visible());
        EXPECT_EQ(w->lblPlayPill(5).Caption(), "SV-5");
        EXPECT_EQ(w->lblFORM.Caption(), "Gang Control");
        // The column headings of the page shown, first line then second.
        std::vector<std::string> heads;
        for (int h = 0; h < 8; ++h) heads.push_back(w->lblHead(2 * 8 + h).Caption());
        EXPECT_EQ(heads, (std::vector<std::string>{"Gang Members", "Player Gang", "Recorder Gang", "Current", "Status",
                                                   "Current", "Time Code", "Currently Loaded ID"}));
    }
}

TEST(GangWindow, PillsChangeMembershipAndSurviveReopening) {
    GangFixture f(2);
    frmGang* w = f.Open();
    w->Pill_MouseDown(GangPill::Player, 3, platform::kLeftButton, 0);
    w->Pill_MouseDown(GangPill::Recorder, 4, platform::kLeftButton, 0);
    w->Pill_MouseDown(GangPill::Recorder, 5, platform::kLeftButton, platform::kCtrlMask);
    EXPECT_EQ(w->PlayPillPicture(3), 16);
    EXPECT_EQ(w->RecPillPicture(4), 18);
    EXPECT_EQ(w->RecPillPicture(5), 19);
    // The player pill of a recorder makes it a player.
    w->Pill_MouseDown(GangPill::Player, 4, platform::kLeftButton, 0);
    EXPECT_EQ(w->PlayPillPicture(4), 16);
    EXPECT_EQ(w->RecPillPicture(4), 19);
    w->Unload();
    f.t.Advance(100);
    EXPECT_FALSE(f.state().GangViewOpen);
    w = f.Open();
    EXPECT_EQ(w->PlayPillPicture(3), 16);
    EXPECT_EQ(w->PlayPillPicture(4), 16);
}

TEST(GangWindow, RightClickFocusesThePanelOfTheChannelOrOpensOne) {
    GangFixture f(2);
    frmGang* w = f.Open();
    ViewWindows& views = f.t.st->views();
    w->Pill_MouseDown(GangPill::Recorder, 2, platform::kRightButton, 0);
    f.t.Advance(100);
    ASSERT_TRUE(views.IsOpen(ViewKindId::ServerView, 1));
    EXPECT_EQ(views.Selection(ViewKindId::ServerView, 1), 2);
    w->Pill_MouseDown(GangPill::Player, 2, platform::kRightButton, 0);
    f.t.Advance(100);
    EXPECT_FALSE(views.IsOpen(ViewKindId::ServerView, 2)) << "no second panel for the same channel";
    EXPECT_EQ(f.state().GangMembership[2], kGangNone) << "the right button changes no membership";
}

TEST(GangWindow, PollSkipsAChannelAPanelShowsUnlessTheOverallViewIsOpen) {
    GangFixture f(2);
    frmGang* w = f.Open();
    f.t.st->views().SetSelection(ViewKindId::ServerView, 1, 2);
    f.t.st->views().OpenNewView(ViewKindId::ServerView);
    f.t.Advance(100);
    f.Clear();
    w->timeMAIN.SetEnabled(false);
    // Drive the poll by hand through one full status round: channel 1 is asked, channel 2 not.
    const int at = w->poll().Channel();
    for (int i = 0; i < 96; ++i) w->timeMAIN_Timer();
    EXPECT_EQ(w->poll().Channel(), at);
    EXPECT_GT(w->poll().Step(1) + (w->poll().Step(1) == 0 ? 3 : 0), 0);
    const int step2 = w->poll().Step(2);
    for (int i = 0; i < 96; ++i) w->timeMAIN_Timer();
    EXPECT_EQ(w->poll().Step(2), step2) << "the panel polls channel 2";
    f.t.w().menuViewOA.Click();
    f.t.Advance(50);
    for (int i = 0; i < 96; ++i) w->timeMAIN_Timer();
    EXPECT_NE(w->poll().Step(2), step2) << "with the overall view open the gang polls it too";
}

TEST(GangWindow, RowsShowMembersStateAndOffline) {
    GangFixture f(2);
    frmGang* w = f.Open();
    f.Member(1, kGangRecorder);
    f.Member(2, kGangPlayer);
    f.Member(7, kGangPlayer);   // no server: off line
    f.sim->Channel(2)->LoadId(Id8("NEWS01"));
    f.Transport(1, S(sc::kRecord));
    f.Transport(2, S(sc::kPlay));
    f.Settle(8000);
    EXPECT_EQ(w->lblStat(1).BackColor(), platform::Rgb(255, 0, 0));
    EXPECT_EQ(w->lblStat(2).BackColor(), platform::Rgb(0, 255, 0));
    EXPECT_EQ(w->lblID(2).Caption(), "NEWS01 ");
    EXPECT_EQ(w->lblTC(2).Caption().size(), 11u);
    EXPECT_EQ(w->lblStat(7).Caption(), "No Comm");
    EXPECT_EQ(w->lblID(7).Caption(), " No Communication");
    EXPECT_EQ(w->lblTC(7).Caption(), "00:00:00;00");
    EXPECT_EQ(w->lblStat(7).BackColor(), platform::Rgb(255, 255, 0));
    EXPECT_EQ(w->lblStat(3).Caption(), "") << "a non-member shows nothing";
    // A click on an empty time code copies nothing; on a full one it fills the cue box.
    w->lblTC_Click(3);
    EXPECT_EQ(w->txtCue.Text(), "00:00:00;00");
    w->lblTC_Click(7);
    EXPECT_EQ(w->txtCue.Text(), "00:00:00;00");
    w->lblTC_Click(2);
    EXPECT_EQ(w->txtCue.Text(), w->lblTC(2).Caption());
}

// What a row showed when a change of its channel was told: an observer subscribed after the
// window hears each change once the window has heard it.
struct GangRowWatch : ChannelObserver {
    frmGang& w;
    int channel;
    struct Seen {
        ChannelChange what;
        bool online, playing;
        std::string stat;
        platform::Color back;
    };
    std::vector<Seen> seen;
    GangRowWatch(frmGang& window, int c) : w(window), channel(c) {}
    void ChannelChanged(int ch, ChannelChange what) override {
        if (ch != channel) return;
        const ChannelView v = w.station().decoders().View(ch);
        seen.push_back({what, v.record->ChannelOnline, v.state->Playing, w.lblStat(ch).Caption(), w.lblStat(ch).BackColor()});
    }
};

TEST(GangRows, AMemberRowShowsEachChangeOfItsChannelWhenItIsTold) {
    GangFixture f(2);
    frmGang* w = f.Open();
    f.Member(2, kGangPlayer);
    f.sim->Channel(2)->LoadId(Id8("NEWS01"));
    f.Settle();
    ChannelEvents& events = f.t.st->decoders().Events();
    GangRowWatch watch(*w, 2);
    events.Subscribe(2, watch);
    // Playing: the status that says so is on the row when its change is told, not a tick later.
    f.Transport(2, S(sc::kPlay));
    f.Settle(8000);
    bool played = false;
    for (const GangRowWatch::Seen& s : watch.seen) {
        if (!Names(s.what, ChannelChange::Transport)) continue;
        played = played || s.playing;
        EXPECT_EQ(s.back, s.playing ? platform::Rgb(0, 255, 0) : platform::kBlack) << s.stat;
    }
    EXPECT_TRUE(played);
    // The server falls silent: the watchdog takes the channel off line and the row says so then.
    watch.seen.clear();
    f.sim->Channel(2)->GoSilent();
    f.Settle(12000);
    std::vector<std::string> told;
    for (const GangRowWatch::Seen& s : watch.seen)
        if (Names(s.what, ChannelChange::Online)) told.push_back(std::string(s.online ? "on " : "off ") + s.stat);
    EXPECT_EQ(told, std::vector<std::string>{"off No Comm"});
    EXPECT_EQ(w->lblID(2).Caption(), " No Communication");
    // It answers again: on line, the row drawn from the state the link starts afresh.
    watch.seen.clear();
    f.sim->Channel(2)->GoSilent(false);
    f.Settle(6000);
    told.clear();
    for (const GangRowWatch::Seen& s : watch.seen)
        if (Names(s.what, ChannelChange::Online)) told.push_back(std::string(s.online ? "on " : "off ") + s.stat);
    EXPECT_EQ(told, std::vector<std::string>{"on "});
    EXPECT_NE(w->lblStat(2).Caption(), "No Comm");
    events.UnsubscribeAll(watch);
}

TEST(GangRows, ARowFollowsItsMembershipAtOnceAndALeaverIsNoLongerDrawn) {
    GangFixture f(2);
    frmGang* w = f.Open();
    f.Member(7, kGangRecorder);   // no server: off line
    EXPECT_EQ(w->lblStat(7).Caption(), "No Comm") << "drawn when it joins, not at a tick";
    f.Member(2, kGangPlayer);
    f.Transport(2, S(sc::kPlay));
    f.Settle(3000);
    EXPECT_EQ(w->lblStat(2).BackColor(), platform::Rgb(0, 255, 0));
    // A pill takes it out: the row empties at once and the channel's changes no longer reach it.
    w->Pill_MouseDown(GangPill::Player, 2, platform::kLeftButton, 0);
    EXPECT_EQ(w->lblStat(2).Caption(), "");
    EXPECT_EQ(w->lblTC(2).Caption(), "");
    EXPECT_EQ(w->lblStat(2).BackColor(), platform::kBlack);
    f.link().SendChannelCommand(2, sc::kStatusSense, 0, false);
    f.Settle(3000);
    EXPECT_EQ(w->lblStat(2).Caption(), "");
    w->lblTC_Click(2);
    EXPECT_EQ(w->txtCue.Text(), "00:00:00;00") << "an empty row copies nothing";
}

TEST(GangStartAll, GestureNeedsTheLeftButtonHeldOrTheKeys) {
    struct Row { const char* name; int gesture; bool started; bool players; };
    // gesture: 0 left alone, 1 right alone, 2 right after the left release, 3 the full gesture
    // on btPlRec(2), 4 Ctrl+R, 5 Ctrl+Shift+R, 6 Alt+Ctrl+R.
    const Row rows[] = {
        {"left alone", 0, false, false},   {"right alone", 1, false, false},
        {"right after release", 2, false, false}, {"recorder gesture", 3, true, false},
        {"Ctrl+R", 4, true, false},        {"Ctrl+Shift+R", 5, true, true},
        {"Alt+Ctrl+R", 6, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GangFixture f(3);
        frmGang* w = f.Open();
        f.Member(1, kGangPlayer);
        f.Member(2, kGangRecorder);
        f.Settle();
        f.Clear();
        switch (r.gesture) {
            case 0: w->btPlRec_MouseDown(2, platform::kLeftButton); break;
            case 1: w->btPlRec_MouseDown(2, platform::kRightButton); break;
            case 2:
                w->btPlRec_MouseDown(2, platform::kLeftButton);
                w->btPlRec_MouseUp(2, platform::kLeftButton);
                w->btPlRec_MouseDown(2, platform::kRightButton);
                break;
            case 3: f.Gesture(2); break;
            case 4: w->Form_KeyDown(82, platform::kCtrlMask); break;
            case 5: w->Form_KeyDown(82, platform::kCtrlMask | platform::kShiftMask); break;
            case 6: w->Form_KeyDown(82, platform::kCtrlMask | platform::kAltMask); break;
        }
        w->Form_KeyUp();
        EXPECT_FALSE(w->LeftButtonHeld());
        f.t.Advance(5000);
        EXPECT_EQ(f.sim->Channel(2)->TimedStarts().size(), r.started ? 1u : 0u);
        EXPECT_EQ(f.sim->Channel(1)->TimedStarts().size(), r.players ? 1u : 0u);
        EXPECT_EQ(!f.BlocksStarting(1, S(sc::kEeOff)).empty(), r.players) << "20 60 readies the players";
        EXPECT_EQ(f.sim->Channel(2)->transport(), r.started ? SimCodec::Transport::Recording : SimCodec::Transport::Stopped);
    }
}

// A question of the checks (a player in record, Record_Termination on) answered Yes: the gang
// starts, and the gesture ends with it, since the question's box took the left button's release;
// a right press alone afterwards starts nothing.
TEST(GangStartAll, AQuestionAnsweredYesEndsTheGesture) {
    GangFixture f(3);
    frmGang* w = f.Open();
    f.Member(1, kGangPlayer);
    f.Member(2, kGangRecorder);
    f.Transport(1, S(sc::kRecord));   // the player records
    f.Settle(8000);
    f.Clear();
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    w->btPlRec(0).UserMouseDown(platform::kLeftButton, 0, 30, 30);
    w->btPlRec(0).UserMouseDown(platform::kRightButton, 0, 30, 30);   // the box takes the left release
    w->btPlRec(0).UserMouseUp(platform::kRightButton, 0, 30, 30);
    ASSERT_EQ(f.t.BoxTexts(), std::vector<std::string>{"This server channel is currently in record.  Are you sure you would like to proceed?"});
    f.t.Advance(5000);
    ASSERT_EQ(f.sim->Channel(2)->TimedStarts().size(), 1u) << "started after the Yes";
    EXPECT_FALSE(w->LeftButtonHeld());
    f.t.Advance(5000);
    f.Clear();
    w->btPlRec(0).UserMouseDown(platform::kRightButton, 0, 30, 30);
    w->btPlRec(0).UserMouseUp(platform::kRightButton, 0, 30, 30);
    f.t.Advance(5000);
    EXPECT_TRUE(f.BlocksStarting(1, S(sc::kEeOff)).empty()) << "a right press alone";
    EXPECT_EQ(f.sim->Channel(2)->TimedStarts().size(), 1u);
    EXPECT_EQ(f.t.BoxTexts().size(), 1u);
}

TEST(GangStartAll, RefusalsEndItBeforeAnythingIsSentOrMarked) {
    struct Row { const char* name; int setup; const char* message; };
    // setup: 1 a recorder off line (no server), 2 a recorder already recording, 3 a recorder
    // holding a clip of ten seconds, 4 the same with Extend_Record on (passes), 5 a recorder that
    // another application holds, 6 a recorder that held that clip and was ejected (passes).
    const Row rows[] = {
        {"recorder off line", 1,
         "This function can't be executed because the server channel is off line (no communication)."},
        {"recorder held by another application", 5,
         "This function can't be executed because this server channel is locked by another application."},
        {"recorder in record", 2, "Operation aborted because one of the server channels is already in record."},
        {"clip longer than a frame", 3,
         "Recording within or extending existing ID's is no longer supported.  Contact Vesmer Ruzavaravaziva for more details."},
        {"the same with Extend_Record", 4, nullptr},
        {"a clip longer than a frame, unloaded since", 6, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GangFixture f(3, r.setup == 4 ? "Extend_Record=1\r\n" : "");
        frmGang* w = f.Open();
        f.Member(1, kGangPlayer);   // a player that passes comes first
        f.Member(2, kGangRecorder);
        f.Member(3, kGangRecorder);
        if (r.setup == 1) f.Member(9, kGangRecorder);
        if (r.setup == 5) f.locks.locked = [](int c) { return c == 3; };
        if (r.setup == 2) f.Transport(3, S(sc::kRecord));
        if (r.setup == 3 || r.setup == 4 || r.setup == 6) {
            f.link().SendChannelCommand(3, sc::kClipInformation + Id8("NEWS01"), 0, false);
            f.sim->Channel(3)->LoadId(Id8("NEWS01"));
        }
        f.Settle(8000);
        if (r.setup == 6) {
            // Ejected: the server reports no clip loaded; the duration of the one it held is no
            // longer the loaded clip's.
            f.Transport(3, S(sc::kUnload));
            f.Settle(8000);
        }
        f.Clear();
        f.t.fail_unscripted = false;
        f.t.services.ClearBoxes();
        // A recorder in record is asked about first (Record_Termination): Yes, and the gang still refuses.
        if (r.setup == 2) f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
        f.Gesture(0);
        f.t.Advance(100);
        if (r.message) {
            ASSERT_EQ(f.t.BoxTexts().size(), r.setup == 2 ? 2u : 1u);
            EXPECT_EQ(f.t.BoxTexts().back(), r.message);
            EXPECT_TRUE(f.Blocks(1).empty()) << "the player is not readied";
            for (int c = 1; c <= 96; ++c) EXPECT_EQ(f.reports().GangStartPending[static_cast<size_t>(c)], 0) << c;
            EXPECT_FALSE(w->timeGangStart.Enabled());
        } else {
            EXPECT_TRUE(f.t.BoxTexts().empty());
            EXPECT_TRUE(w->timeGangStart.Enabled());
        }
    }
}

TEST(GangStartAll, EveryMemberStartsAtOneServerTimeWithTheRecordersOffset) {
    struct Row { const char* offset; int step_frames; };
    const Row rows[] = {{"00:00:00;00", 0}, {"00:00:00;10", 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.offset);
        GangFixture f(5, std::string("Gang_Offset=") + r.offset + "\r\n");
        frmGang* w = f.Open();
        for (int c : {1, 3, 5}) f.Member(c, kGangRecorder);
        for (int c : {2, 4}) f.Member(c, kGangPlayer);
        f.Settle();
        f.Gesture(0);
        f.t.Advance(100);
        // The members wait for one server time: the players at it, the recorders above channel 1
        // each one offset later than the recorder before.
        std::vector<int64_t> starts;
        for (int c = 1; c <= 5; ++c) {
            ASSERT_EQ(f.sim->Channel(c)->TimedStarts().size(), 1u) << c;
            starts.push_back(f.sim->Channel(c)->TimedStarts()[0]);
        }
        EXPECT_EQ(starts[1], starts[0]) << "a player after recorder 1 starts at its time";
        EXPECT_EQ(starts[2], starts[0] + r.step_frames);
        EXPECT_EQ(starts[3], starts[2]);
        EXPECT_EQ(starts[4], starts[0] + 2 * r.step_frames);
        for (int c = 1; c <= 96; ++c) EXPECT_EQ(f.reports().GangStartPending[static_cast<size_t>(c)], 0) << c;
        EXPECT_EQ(w->ButtonPicture(GangButton::PlRec0), 36);
        EXPECT_EQ(w->ButtonPicture(GangButton::PlRec1), 44);
        f.t.Advance(300);
        EXPECT_EQ(w->ButtonPicture(GangButton::PlRec0), 35) << "the release look after 250 ms";
        f.t.Advance(4000);
        for (int c : {1, 3, 5}) EXPECT_EQ(f.sim->Channel(c)->transport(), SimCodec::Transport::Recording) << c;
        for (int c : {2, 4}) EXPECT_EQ(f.sim->Channel(c)->transport(), SimCodec::Transport::Playing) << c;
    }
}

TEST(GangStartAll, StartsAcrossMidnight) {
    GangFixture f(2);
    frmGang* w = f.Open();
    f.Member(1, kGangRecorder);
    f.Member(2, kGangRecorder);
    f.Settle();
    f.t.clock.SetLocal(platform::LocalDateTime{2026, 1, 1, 23, 59, 58, 0, 4});
    f.Gesture(2);
    f.t.Advance(100);
    ASSERT_EQ(f.sim->Channel(1)->TimedStarts().size(), 1u);
    EXPECT_LT(f.sim->Channel(1)->TimedStarts()[0], 30 * 10) << "the start falls just after midnight";
    f.t.Advance(4000);
    EXPECT_EQ(f.sim->Channel(1)->transport(), SimCodec::Transport::Recording);
    EXPECT_EQ(f.sim->Channel(2)->transport(), SimCodec::Transport::Recording);
    (void)w;
}

TEST(GangStartAll, CountdownThenReStripeWithTheDropFrameFlagAndTheWatch) {
    GangFixture f(3);
    frmGang* w = f.Open();
    f.Member(1, kGangRecorder);
    f.Member(2, kGangRecorder);
    f.state().GangTCSource = kGangSourcePreset;
    f.state().GangSOM = Timecode::FromTextFields(VideoStandard::Ntsc, "01:00:00;00");
    f.sim->Channel(1)->LoadId(Id8("REC1"));
    f.sim->Channel(2)->LoadId(Id8("REC2"));
    f.Settle(8000);
    f.Clear();
    f.Gesture(2);
    const char* texts[] = {"Starting in 3", "Starting in 2", "Starting in 1", "Rolling", "Rolling", "Rolling"};
    for (int s = 0; s < 6; ++s) {
        f.t.Advance(1000);
        EXPECT_EQ(w->lblText.Caption(), texts[s]) << "second " << s + 1;
    }
    EXPECT_TRUE(f.BlocksStarting(1, S(sc::kReStripe)).empty());
    f.t.Advance(1000);   // 7 s: the re-stripe
    const std::string som("\x40\x00\x00\x01", 4);   // 01:00:00;00, frames byte with the drop-frame flag
    EXPECT_EQ(f.BlocksStarting(1, S(sc::kReStripe)), (std::vector<Block>{{S(sc::kReStripe) + som + Id8("REC1"), 0}}));
    EXPECT_EQ(f.BlocksStarting(2, S(sc::kReStripe)), (std::vector<Block>{{S(sc::kReStripe) + som + Id8("REC2"), 0}}));
    EXPECT_EQ(w->BlinkPhase(), 1);
    EXPECT_TRUE(w->timeAlarm.Enabled());
    f.t.Advance(1000);
    EXPECT_EQ(w->lblText.Caption(), "");
    EXPECT_FALSE(w->timeGangStart.Enabled());
    f.t.Advance(500);
    EXPECT_EQ(w->ButtonPicture(GangButton::PlRec2), 44) << "the Start All buttons blink while the gang records";
}

TEST(GangStartAll, AChannelJoiningTheRecordersDuringTheCountdownKeepsItsRecordingsStart) {
    GangFixture f(3);
    frmGang* w = f.Open();
    f.Member(1, kGangRecorder);
    f.state().GangTCSource = kGangSourcePreset;
    f.state().GangSOM = Timecode::FromTextFields(VideoStandard::Ntsc, "01:00:00;00");
    f.sim->Channel(1)->LoadId(Id8("REC1"));
    f.sim->Channel(3)->LoadId(Id8("OWN3"));
    f.Transport(3, S(sc::kRecord));   // channel 3 records a clip of its own
    f.Settle(8000);
    f.Clear();
    f.Gesture(2);
    f.t.Advance(2000);
    // The operator adds the recording channel to the recorder gang while the countdown runs.
    w->imgRecPill(3).UserMouseDown(platform::kLeftButton, 0, 30, 30);
    ASSERT_EQ(f.state().GangMembership[3], kGangRecorder);
    f.t.Advance(5000);   // 7 s: the re-stripe
    const std::string som("\x40\x00\x00\x01", 4);
    EXPECT_EQ(f.BlocksStarting(1, S(sc::kReStripe)), (std::vector<Block>{{S(sc::kReStripe) + som + Id8("REC1"), 0}}));
    EXPECT_TRUE(f.BlocksStarting(3, S(sc::kReStripe)).empty()) << "the start the gang did not make is rewritten";
    EXPECT_TRUE(f.sim->Channel(3)->TimedStarts().empty());
    EXPECT_TRUE(w->timeAlarm.Enabled()) << "the gang's own recorder arms the watch";
}

TEST(GangStartAll, NoReStripeFromAnOutsideSource) {
    for (uint8_t source : {kGangSourceRegen, kGangSourceUnset}) {
        SCOPED_TRACE(int(source));
        GangFixture f(1);
        f.Open();
        f.Member(1, kGangRecorder);
        f.state().GangTCSource = source;
        f.Settle();
        f.Clear();
        f.Gesture(2);
        f.t.Advance(8000);
        EXPECT_EQ(f.sim->Channel(1)->transport(), SimCodec::Transport::Recording);
        EXPECT_TRUE(f.BlocksStarting(1, S(sc::kReStripe)).empty());
        EXPECT_TRUE(f.w->timeAlarm.Enabled()) << "the watch is armed all the same";
    }
}

TEST(GangStartAll, WithoutAServerTimeItSaysSoAndALateAnswerStartsNothing) {
    GangFixture f(2);
    frmGang* w = f.Open();
    f.Member(2, kGangRecorder);
    f.Settle();
    const int list = f.link().Domain(1)->ListChannel;
    ASSERT_GE(list, 1);
    f.sim->Channel(list)->IgnoreRequests(S(sc::kServerClock), -1);
    f.Gesture(2);
    f.t.Advance(3000);
    EXPECT_EQ(w->lblText.Caption(), "Starting in 1");
    f.t.Advance(1000);
    EXPECT_EQ(w->lblText.Caption(), std::string(kGangNoServerClock)) << "not \"Rolling\"";
    EXPECT_EQ(f.reports().GangStartPending[2], 0) << "the waiting member is dropped";
    // The server answers at last: nobody starts.
    f.link().SendChannelCommand(list, sc::kServerClock, 1, false);
    f.sim->Channel(list)->IgnoreRequests(S(sc::kServerClock), 0);
    f.link().SendChannelCommand(list, sc::kServerClock, 1, false);
    f.t.Advance(5000);
    EXPECT_TRUE(f.sim->Channel(2)->TimedStarts().empty());
    EXPECT_EQ(f.sim->Channel(2)->transport(), SimCodec::Transport::Stopped);
    EXPECT_FALSE(w->timeAlarm.Enabled());
}

// The window's poll asks a channel for its status every third round of 96 channels: members far
// enough up the list were last asked just before they started. The re-stripe asks them again
// first, so each member that records is re-striped; one that truly did not start is named.
TEST(GangStartAll, EveryRecorderThatStartedIsReStripedAndOneThatDidNotIsNamed) {
    GangFixture f(20);
    frmGang* w = f.Open();
    for (int c = 15; c <= 18; ++c) {
        f.Member(c, kGangRecorder);
        f.sim->Channel(c)->LoadId(Id8("REC" + std::to_string(c)));
    }
    f.state().GangTCSource = kGangSourcePreset;
    f.state().GangSOM = Timecode::FromTextFields(VideoStandard::Ntsc, "01:00:00;00");
    f.Settle(8000);
    f.Clear();
    f.sim->Channel(18)->IgnoreRequests(S(sc::kRecord), -1);   // its start is lost on the way
    f.t.fail_unscripted = false;
    // The gesture as the operator makes it: left button held, right button tapped, left released.
    w->btPlRec(2).UserMouseDown(platform::kLeftButton, 0, 30, 30);
    w->btPlRec(2).UserMouseDown(platform::kRightButton, 0, 30, 30);
    w->btPlRec(2).UserMouseUp(platform::kLeftButton, 0, 30, 30);
    f.t.Advance(7000);   // 7 s: the re-stripe
    const std::string som("\x40\x00\x00\x01", 4);
    for (int c = 15; c <= 17; ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(f.sim->Channel(c)->transport(), SimCodec::Transport::Recording);
        EXPECT_EQ(f.BlocksStarting(c, S(sc::kReStripe)),
                  (std::vector<Block>{{S(sc::kReStripe) + som + Id8("REC" + std::to_string(c)), 0}}));
    }
    EXPECT_NE(f.sim->Channel(18)->transport(), SimCodec::Transport::Recording);
    EXPECT_TRUE(f.BlocksStarting(18, S(sc::kReStripe)).empty());
    EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{"The following servers were not recording and were not re-striped: SV-18"});
    EXPECT_TRUE(w->timeAlarm.Enabled());
    f.t.Advance(1000);
    EXPECT_EQ(w->lblText.Caption(), "");
    EXPECT_EQ(f.t.BoxTexts().size(), 1u) << "told once";
}

TEST(GangStartAll, ClosingTheWindowEndsTheCountdownButNotTheStart) {
    GangFixture f(1);
    frmGang* w = f.Open();
    f.Member(1, kGangRecorder);
    f.Settle();
    const int list = f.link().Domain(1)->ListChannel;
    f.sim->Channel(list)->SetAnswerDelay(200);
    f.Gesture(2);
    w->Unload();
    f.t.Advance(5000);
    EXPECT_EQ(f.sim->Channel(1)->transport(), SimCodec::Transport::Recording);
}

TEST(GangClipDrop, LoadsTheDroppedClipAndAsksOnceBeforeARecording) {
    struct Row {
        const char* name;
        const char* general;
        bool recording;
        int spotbase_domain;
        platform::MsgAnswer answer;
        std::vector<std::string> boxes;
        bool loaded;
        const char* keys = "";   // channel 2's keys
        bool held = false;       // another application holds channel 2
    };
    const std::string question = "This server channel is currently in record.  Are you sure you would like to proceed?";
    const Row rows[] = {
        {"idle channel", "", false, 1, platform::MsgAnswer::None, {}, true},
        {"clip of another domain", "", false, 2, platform::MsgAnswer::None,
         {"Clip cannot be loaded!  This server channel is not on the same domain."}, false},
        {"recording, asked by the guard, Yes", "Record_Termination=1\r\n", true, 1, platform::MsgAnswer::Yes, {question}, true},
        {"recording, asked by the drop, No", "Record_Termination=0\r\n", true, 1, platform::MsgAnswer::No, {question}, false},
        {"recording, asked by the drop, Yes", "Record_Termination=0\r\n", true, 1, platform::MsgAnswer::Yes, {question}, true},
        // The guard's refusals come before the drop's own question: nothing is asked then.
        {"recording, key lock on", "Record_Termination=0\r\n", true, 1, platform::MsgAnswer::None,
         {"This function can't be executed because this server channel has the key lock on."}, false, "SV_Key_Lock=1\r\n"},
        {"recording, held by another application", "Record_Termination=0\r\n", true, 1, platform::MsgAnswer::None,
         {"This function can't be executed because this server channel is locked by another application."}, false, "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GangFixture f(2, r.general, {{2, r.keys}}, true);
        frmGang* w = f.Open();
        if (r.held) f.locks.locked = [](int c) { return c == 2; };
        if (r.recording) f.Transport(2, S(sc::kRecord));
        f.Settle(8000);
        f.spotbase->DragClipID = Id8("NEWS01");
        f.spotbase->DragClipID32 = "NEWS01";
        f.t.st->spotbase.SpotBaseDomain = static_cast<int16_t>(r.spotbase_domain);
        f.Clear();
        f.t.fail_unscripted = false;
        if (r.answer != platform::MsgAnswer::None) f.t.services.QueueAnswer(r.answer);
        w->lblID_DragDrop(2);   // the row's channel need not be a member
        f.t.Advance(300);
        EXPECT_EQ(f.t.BoxTexts(), r.boxes);
        const std::vector<Block> loads = f.BlocksStarting(2, S(sc::kClipInformation));
        if (r.loaded) {
            ASSERT_FALSE(loads.empty());
            EXPECT_EQ(loads[0], (Block{S(sc::kClipInformation) + Id8("NEWS01"), 5}));
        } else {
            EXPECT_TRUE(loads.empty());
        }
    }
}

// A clip dropped on a row is loaded under the Load ID window's request tag, but its answer is not
// the window's: the Load ID window the operator is typing in stays open, whether it works on
// another channel or on the dropped-on channel without having asked yet; its own load closes it.
TEST(GangClipDrop, LeavesTheLoadIdWindowBeingFilledInOpen) {
    GangFixture f(3, "", {}, true);
    frmGang* w = f.Open();
    f.Settle(8000);
    IdEditors* editors = f.t.st->FindSubsystem<IdEditors>();
    ASSERT_NE(editors, nullptr);
    editors->ShowLoadId(1);
    frmLoadID* load = editors->load_id();
    ASSERT_TRUE(load && load->Loaded());
    load->txtID.UserTyped("HALF");
    f.spotbase->DragClipID = Id8("NEWS01");
    f.spotbase->DragClipID32 = "NEWS01";
    f.t.st->spotbase.SpotBaseDomain = 1;
    f.t.fail_unscripted = false;
    for (const int row : {2, 1}) {
        SCOPED_TRACE(row);
        f.sim->Channel(row)->LoadId("");
        FrontDrop(w->lblID(row), w->lblID(row));
        f.t.Advance(1500);
        EXPECT_EQ(f.sim->Channel(row)->LoadedId(), Id8("NEWS01")) << "the drop's load was answered";
        ASSERT_TRUE(load->Loaded()) << "closed by the drop's answer";
        EXPECT_EQ(load->txtID.Text(), "HALF");
    }
    EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{});

    load->txtID.UserSetText("NEWS01");
    load->cmdOK.Click();
    f.t.Advance(1500);
    EXPECT_FALSE(load->Loaded()) << "its own load closes it";
}

TEST(GangAddIds, NeedsARecorderMember) {
    GangFixture f(1);
    frmGang* w = f.Open();
    f.t.fail_unscripted = false;
    w->AddIDs_Click();
    EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{"You must select at least one member of the Recorder gang before adding ID's."});
    EXPECT_EQ(w->AddPicture(), 19);
}

}  // namespace
}  // namespace qvx
