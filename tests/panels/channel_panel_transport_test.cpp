// The channel panel's transport buttons against the video-server simulator: each button sends its
// blocks to the panel's channel and, where the protect settings ask, to the protect partner; the
// guard and the privilege check stop a command before anything is sent; the record gesture
// belongs to one panel; the reverse-play poll ends with a channel change.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "channel_views/transport_painting.h"
#include "panels/panel_keys.h"
#include "panels/panel_marks.h"
#include "server_link/id_conversations.h"
#include "server_link/loop_playback.h"
#include "server_link/reply_follow_up.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/front_end_events.h"

namespace qvx {
namespace {

// The transport blocks a channel received, in order (the polls left out).
std::vector<std::string> TransportBlocks(VideoServerSim& sim, int channel) {
    std::vector<std::string> out;
    for (const std::string& b : sim.Channel(channel)->ReceivedBlocks()) {
        if (b.empty()) continue;
        const auto first = static_cast<uint8_t>(b[0]);
        const bool frame = b == B({0xC1, 0x01, 0x01}) || b == B({0xC1, 0x02, 0x01});
        if (first == 0x20 || first == 0x21 || first == 0x24 || first == 0x40 || first == 0x44 || first == 0xA4 || first == 0x60 ||
            frame)
            out.push_back(b);
    }
    return out;
}

using TransportFixture = OpenPanelFixture;

TEST(ChannelPanelTransport, EachButtonSendsItsBlocksToTheChannelAndItsProtectPartner) {
    struct Case {
        const char* name;
        std::function<void(frmSRV&)> press;
        std::vector<std::string> blocks;
    };
    const std::vector<Case> cases = {
        {"play", [](frmSRV& p) { p.transport.btPlay_Click(); }, {B({0x20, 0x60}), B({0x20, 0x01})}},
        {"fast forward", [](frmSRV& p) { p.transport.btFF_Click(); }, {B({0x20, 0x10})}},
        {"rewind", [](frmSRV& p) { p.transport.btRew_Click(); }, {B({0x20, 0x20})}},
        {"start", [](frmSRV& p) { p.transport.btStart_Click(); }, {B({0x20, 0x31})}},
        {"frame forward", [](frmSRV& p) { p.transport.btFrFw_Click(); }, {B({0xC1, 0x01, 0x01}), B({0xC1, 0x01, 0x01})}},
        {"frame back", [](frmSRV& p) { p.transport.btFrRev_Click(); }, {B({0xC1, 0x02, 0x01}), B({0xC1, 0x02, 0x01})}},
        {"pause (shuttle)", [](frmSRV& p) { p.transport.btPause_Click(); }, {B({0x21, 0x13, 0x00})}},
        {"jog", [](frmSRV& p) { p.btMode_Click(1); }, {B({0x21, 0x11, 0x00})}},
        {"variable speed", [](frmSRV& p) { p.btMode_Click(3); }, {B({0x21, 0x12, 0x00})}},
        {"stop while stopped", [](frmSRV& p) { p.transport.btStop_Click(); }, {B({0x20, 0x0F})}},
        {"eject", [](frmSRV& p) { p.btEject_Click(); },
         {B({0x40, 0x20}), B({0x40, 0x40}), B({0xA4, 0x02, 0x00, 0x00, 0x00, 0x00})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransportFixture f;
        ASSERT_NE(f.p, nullptr);
        c.press(*f.p);
        f.t.Advance(600);
        EXPECT_EQ(TransportBlocks(*f.sim, 1), c.blocks);
        EXPECT_EQ(TransportBlocks(*f.sim, 2), c.blocks) << "the protect partner follows";
    }
}

TEST(ChannelPanelTransport, PartnerLeftOutWhenItDoesNotFollowPlay) {
    TransportFixture f("SV_Protect_Server=2\r\nSV_Protect_Play=2\r\nSV_Protect_Record=0\r\n");
    f.p->transport.btPlay_Click();
    f.t.Advance(600);
    EXPECT_EQ(TransportBlocks(*f.sim, 1), (std::vector<std::string>{B({0x20, 0x60}), B({0x20, 0x01})}));
    EXPECT_TRUE(TransportBlocks(*f.sim, 2).empty());
}

TEST(ChannelPanelTransport, StopStopsAPlayingChannelAndEndsARecording) {
    TransportFixture f;
    f.Transport(1, "\x20\x01");
    f.sim->Channel(1)->ClearReceived();
    f.p->transport.btStop_Click();
    f.t.Advance(600);
    EXPECT_EQ(TransportBlocks(*f.sim, 1), std::vector<std::string>{B({0x20, 0x00})});
    f.Transport(1, "\x20\x02");
    f.sim->Channel(1)->ClearReceived();
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);   // "... currently in record.  Are you sure ...?"
    f.p->transport.btStop_Click();
    f.t.Advance(600);
    EXPECT_EQ(TransportBlocks(*f.sim, 1), std::vector<std::string>{B({0x20, 0x0F})});
}

TEST(ChannelPanelTransport, RecordNeedsTheLeftButtonHeldOnTheSamePanel) {
    TransportFixture f;
    frmSRV* other = f.Open();
    ASSERT_NE(other, nullptr);
    other->Pill_Click(1);
    f.t.Advance(500);
    f.sim->Channel(1)->ClearReceived();
    // The right button alone does nothing; a left press on one panel arms no other panel.
    f.p->btRec_MouseDown(platform::kRightButton);
    f.p->btRec_MouseDown(platform::kLeftButton);
    other->btRec_MouseDown(platform::kRightButton);
    f.t.Advance(600);
    EXPECT_TRUE(TransportBlocks(*f.sim, 1).empty());
    EXPECT_TRUE(f.p->RecordLeftHeld());
    EXPECT_FALSE(other->RecordLeftHeld());
    // Left held, right pressed on the same button: one record block, the partner follows.
    f.p->btRec_MouseDown(platform::kRightButton);
    f.t.Advance(600);
    EXPECT_EQ(TransportBlocks(*f.sim, 1), std::vector<std::string>{B({0x20, 0x02})});
    EXPECT_EQ(TransportBlocks(*f.sim, 2), std::vector<std::string>{B({0x20, 0x02})});
    f.p->btRec_MouseUp(platform::kLeftButton);
    EXPECT_FALSE(f.p->RecordLeftHeld());
    f.sim->Channel(1)->ClearReceived();
    // The guard asks first, as the channel records now; going on, the right press alone does
    // nothing.
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    f.p->btRec_MouseDown(platform::kRightButton);
    f.t.Advance(600);
    EXPECT_TRUE(TransportBlocks(*f.sim, 1).empty()) << "released: the right button alone does nothing";
}

// The left press's record question holds the press while the operator or the controller may move
// the panel: the gesture begun under it belonged to the recording channel, so a right press on the
// channel the panel moved to records nothing.
TEST(ChannelPanelTransport, ALeftPressWhosePanelMovedDuringTheRecordQuestionArmsNoRecord) {
    TransportFixture f("");   // channel 2 no protect partner of channel 1
    ASSERT_TRUE(f.link().StationConfig().record_termination);
    f.Transport(1, "\x20\x02");   // channel 1 records
    f.Clear();
    bool asked = false;
    f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (asked || box.buttons != platform::MsgButtons::YesNo) return platform::MsgAnswer::None;
        asked = true;
        f.p->cmbCH.UserSelect(1);   // the panel moves on to channel 2 meanwhile
        return platform::MsgAnswer::Yes;
    });
    f.p->transport.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
    f.t.services.SetOnBox({});
    ASSERT_TRUE(asked);
    ASSERT_EQ(f.p->Channel(), 2);
    EXPECT_FALSE(f.p->RecordLeftHeld());
    f.p->transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
    f.p->transport.btRec.UserMouseUp(platform::kRightButton, 0, 30, 30);
    f.t.Advance(600);
    EXPECT_TRUE(TransportBlocks(*f.sim, 2).empty()) << "a channel nobody pressed Rec for started recording";
    EXPECT_TRUE(TransportBlocks(*f.sim, 1).empty());
}

// The record question is asked because the channel records, where the gesture starts nothing: a
// Yes given while it recorded starts no new recording when the channel stopped meanwhile, whether
// the panel stayed or was moved away and back while the question was up.
TEST(ChannelPanelTransport, AYesToTheRecordQuestionStartsNoRecordingWhenTheChannelStoppedMeanwhile) {
    for (const bool away_and_back : {false, true}) {
        SCOPED_TRACE(away_and_back ? "panel moved away and back" : "panel stayed");
        TransportFixture f("", "[General_Settings]\r\nExtend_Record=1\r\n");   // channel 2 no partner
        ASSERT_TRUE(f.link().StationConfig().record_termination);
        f.Transport(1, "\x20\x02");   // channel 1 records
        f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
        f.p->transport.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
        ASSERT_TRUE(f.p->RecordLeftHeld());
        f.Clear();
        bool asked = false;
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (asked || box.buttons != platform::MsgButtons::YesNo) return platform::MsgAnswer::None;
            asked = true;
            if (away_and_back) f.p->cmbCH.UserSelect(1);
            f.Transport(1, "\x20\x0F");   // channel 1 stops recording meanwhile
            if (away_and_back) f.p->cmbCH.UserSelect(0);
            f.Clear();
            return platform::MsgAnswer::Yes;
        });
        f.p->transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
        f.t.services.SetOnBox({});
        ASSERT_TRUE(asked);
        ASSERT_EQ(f.p->Channel(), 1);
        f.t.Advance(600);
        EXPECT_TRUE(TransportBlocks(*f.sim, 1).empty()) << "a Yes given to a recording channel started a new recording";
        EXPECT_FALSE(f.p->RecordLeftHeld());
    }
}

// The record gesture armed on one channel (the left button held on Rec, or Ctrl+Q, which records
// and leaves the panel armed) is not carried to the channel the panel is turned to: a right press
// there records nothing until the left button arms the panel again on that channel.
TEST(ChannelPanelTransport, AChannelChangeDisarmsTheRecordGesture) {
    struct Case {
        const char* name;
        bool by_key;                     // armed by Ctrl+Q, else by the left button held on Rec
        void (*turn)(TransportFixture&);   // the panel turned to channel 2
    };
    const Case cases[] = {
        {"left held, the list", false, [](TransportFixture& f) { f.p->cmbCH.UserSelect(1); }},
        {"left held, the controller's channel key", false,
         [](TransportFixture& f) {
             f.views().SetSelection(ViewKindId::ServerView, f.p->Slot(), 2);
             f.p->SV_CHANGE();
         }},
        {"Ctrl+Q, the list", true, [](TransportFixture& f) { f.p->cmbCH.UserSelect(1); }},
        {"Ctrl+Q, a pill", true,
         [](TransportFixture& f) {
             f.p->imgSIZE_Click(2);   // the pills show
             f.p->lblSVPill(2).UserMouseClickRelease(1, 0, 5, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransportFixture f("");   // channel 2 no protect partner of channel 1
        if (c.by_key) {
            f.p->txtFocus.UserKeyDown(panel_key::kQ, panel_key::kCtrl);
            f.t.Advance(600);
            ASSERT_EQ(TransportBlocks(*f.sim, 1), std::vector<std::string>{B({0x20, 0x02})}) << "Ctrl+Q records";
            f.Transport(1, "\x20\x0F");   // and the recording is stopped
        } else {
            f.p->transport.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
        }
        ASSERT_TRUE(f.p->RecordLeftHeld());
        c.turn(f);
        f.t.Advance(600);
        ASSERT_EQ(f.p->Channel(), 2);
        EXPECT_FALSE(f.p->RecordLeftHeld());
        f.Clear();
        f.p->transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
        f.p->transport.btRec.UserMouseUp(platform::kRightButton, 0, 30, 30);
        f.t.Advance(600);
        EXPECT_TRUE(TransportBlocks(*f.sim, 2).empty()) << "a channel nobody armed Rec for started recording";
        EXPECT_TRUE(TransportBlocks(*f.sim, 1).empty());
        // Armed again on the channel shown, the gesture records it.
        f.p->transport.btRec.UserMouseUp(platform::kLeftButton, 0, 30, 30);
        f.p->transport.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
        f.p->transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
        f.t.Advance(600);
        EXPECT_EQ(TransportBlocks(*f.sim, 2), std::vector<std::string>{B({0x20, 0x02})});
    }
}

TEST(ChannelPanelTransport, GuardAndPrivilegeStopACommandBeforeAnythingIsSent) {
    TransportFixture f("SV_Key_Lock=1\r\n");
    f.t.fail_unscripted = false;
    f.t.services.ClearBoxes();
    f.p->transport.btPlay_Click();
    f.t.Advance(600);
    EXPECT_TRUE(TransportBlocks(*f.sim, 1).empty());
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text,
              "This function can't be executed because this server channel has the key lock on.");
    // The loop button refuses a key-locked channel silently.
    f.t.services.ClearBoxes();
    f.p->btLoop_Click();
    EXPECT_TRUE(f.t.services.Boxes().empty());

    // Nobody logged on: the privilege refusal, nothing sent.
    f.p->cmbCH.UserSelect(1);   // channel 2, not locked
    f.t.Advance(600);
    f.sim->Channel(2)->ClearReceived();
    f.t.st->users().SetCurrentUserIndex(0);
    f.t.services.ClearBoxes();
    f.p->transport.btFF_Click();
    f.t.Advance(600);
    EXPECT_TRUE(TransportBlocks(*f.sim, 2).empty());
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_NE(f.t.services.Boxes()[0].box.text.find("do not have the privilege"), std::string::npos);
}

// The guard's question about a recording channel holds the click while the controller may move
// the panel to another channel: the command was checked and answered for the first channel, so it
// never goes to the second one, and not to the first one either, which the panel no longer shows.
// The cues to the marks read the labels, which show the second channel's marks by then.
TEST(ChannelPanelTransport, APanelMovedDuringTheGuardsQuestionSendsNothing) {
    struct Case {
        const char* name;
        platform::Control& (*button)(frmSRV&);
        int shift;
    };
    const Case cases[] = {
        {"play", [](frmSRV& p) -> platform::Control& { return p.transport.btPlay; }, 0},
        {"pause", [](frmSRV& p) -> platform::Control& { return p.transport.btPause; }, 0},
        {"stop", [](frmSRV& p) -> platform::Control& { return p.transport.btStop; }, 0},
        {"fast forward", [](frmSRV& p) -> platform::Control& { return p.transport.btFF; }, 0},
        {"rewind", [](frmSRV& p) -> platform::Control& { return p.transport.btRew; }, 0},
        {"reverse play", [](frmSRV& p) -> platform::Control& { return p.transport.btPlRev; }, 0},
        {"start", [](frmSRV& p) -> platform::Control& { return p.transport.btStart; }, 0},
        {"frame forward", [](frmSRV& p) -> platform::Control& { return p.transport.btFrFw; }, 0},
        {"frame back", [](frmSRV& p) -> platform::Control& { return p.transport.btFrRev; }, 0},
        {"end", [](frmSRV& p) -> platform::Control& { return p.transport.btEnd; }, 0},
        {"eject", [](frmSRV& p) -> platform::Control& { return p.transport.btEject; }, 0},
        {"shuttle", [](frmSRV& p) -> platform::Control& { return p.lblMode(1); }, 0},
        {"jog", [](frmSRV& p) -> platform::Control& { return p.lblMode(2); }, 0},
        {"variable speed", [](frmSRV& p) -> platform::Control& { return p.lblMode(3); }, 0},
        {"Shift: go to the mark in", [](frmSRV& p) -> platform::Control& { return p.marks().btENIN; }, kModifierShift},
        {"Shift: go to the mark out", [](frmSRV& p) -> platform::Control& { return p.marks().btENOUT; }, kModifierShift},
        {"go to the mark in", [](frmSRV& p) -> platform::Control& { return p.marks().imgSubGotoIn; }, 0},
        {"Alt: before the mark out", [](frmSRV& p) -> platform::Control& { return p.marks().imgSubGotoOut; }, kModifierAlt},
        {"play in to out", [](frmSRV& p) -> platform::Control& { return p.marks().imgSubPlay; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransportFixture f("");
        ASSERT_NE(f.p, nullptr);
        const int slot = f.p->Slot();
        const auto move_to = [&f, slot](int channel) {
            f.views().SetSelection(ViewKindId::ServerView, slot, channel);
            f.p->SV_CHANGE();
        };
        // Each channel keeps marks of its own, which a clip holds; the panel shows channel 1's at
        // its full height, with the fast sub-clip tools.
        f.p->Move(f.p->Left(), f.p->Top(), f.p->Width(), 6400);
        f.LoadAndShow(f.p, 1, "NEWS01");
        f.sim->Channel(2)->LoadId(Id8("NEWS01"));
        f.t.Advance(1000);
        const VideoStandard vs = VideoStandard::Ntsc;
        f.link().SetMarkIn(1, Timecode::FromTextFields(vs, "00:00:01;00"));
        f.link().SetMarkOut(1, Timecode::FromTextFields(vs, "00:00:02;00"));
        f.link().SetMarkIn(2, Timecode::FromTextFields(vs, "00:00:05;00"));
        f.link().SetMarkOut(2, Timecode::FromTextFields(vs, "00:00:09;00"));
        move_to(1);
        ASSERT_EQ(f.p->lblMarkIn.Caption(), "00:00:01;00");
        f.p->lblMode(2).UserMouseClickRelease(1, 0, 5, 5);   // jog: pause has a mode to still
        f.Transport(1, "\x20\x02");
        ASSERT_TRUE(f.link().ChannelStates(1)->Recording);
        f.Clear();
        f.t.services.ClearBoxes();
        f.t.services.SetOnBox([&move_to](const platform::MessageBoxRequest&) {
            move_to(2);   // the controller's channel key moves the panel while the question is up
            return platform::MsgAnswer::Yes;
        });
        c.button(*f.p).UserMouseClickRelease(1, c.shift, 5, 5);
        f.t.services.SetOnBox(nullptr);
        f.t.Advance(600);
        ASSERT_EQ(f.t.services.Boxes().size(), 1u) << "the question was asked";
        EXPECT_EQ(f.p->Channel(), 2);
        EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:05;00") << "the panel shows channel 2's marks";
        EXPECT_TRUE(TransportBlocks(*f.sim, 2).empty()) << "never checked, never sent to";
        EXPECT_TRUE(TransportBlocks(*f.sim, 1).empty());
    }
}

TEST(ChannelPanelTransport, ReversePlayPollsUntilThePanelChangesChannel) {
    TransportFixture f;
    f.sim->Channel(1)->SetReversePlaying(true);
    f.p->transport.btPlRev_Click();
    f.t.Advance(1100);
    const auto blocks = TransportBlocks(*f.sim, 1);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.front(), B({0x21, 0x22, 0x40}));
    int polls = 0;
    for (const auto& b : blocks) polls += b == B({0x60, 0x2E});
    EXPECT_GE(polls, 3);
    EXPECT_TRUE(f.p->timePLREV.Enabled());
    f.p->Pill_Click(2);
    EXPECT_FALSE(f.p->timePLREV.Enabled());
    f.sim->Channel(1)->ClearReceived();
    f.sim->Channel(2)->ClearReceived();
    f.t.Advance(1000);
    for (int ch : {1, 2})
        for (const auto& b : TransportBlocks(*f.sim, ch)) EXPECT_NE(b, B({0x60, 0x2E})) << "channel " << ch;
}

// A timer's send asks the operator's rights quietly, as the privilege check reads them: a level
// outside 1..3 in USER.INI (hand-edited) gives none, so the reverse-play poll stops without a box.
TEST(ChannelPanelTransport, ATimersSendStopsForAStoredLevelThatIsNoLevel) {
    for (const int16_t level : {int16_t{4}, int16_t{9}, int16_t{-1}}) {
        SCOPED_TRACE("stored level " + std::to_string(level));
        TransportFixture f;
        f.sim->Channel(1)->SetReversePlaying(true);
        f.p->transport.btPlRev_Click();
        f.t.Advance(600);
        ASSERT_TRUE(f.p->timePLREV.Enabled());
        UserTable& users = f.t.st->users();
        UserRecord u = users.User(users.CurrentUserIndex());
        u.Privilege = level;
        users.SetUser(users.CurrentUserIndex(), u);
        f.sim->Channel(1)->ClearReceived();
        f.t.services.ClearBoxes();
        f.t.Advance(1000);
        for (const auto& b : TransportBlocks(*f.sim, 1)) EXPECT_NE(b, B({0x60, 0x2E}));
        EXPECT_FALSE(f.p->timePLREV.Enabled());
        EXPECT_TRUE(f.t.services.Boxes().empty()) << "a timer raises no message";
    }
}

TEST(ChannelPanelTransport, EndCuesToTheEndOfTheLoadedClip) {
    TransportFixture f(ProtectKeys(), "[General_Settings]\r\nEnd_Back_Time=00:00:02;00\r\n");
    f.sim->Channel(1)->LoadId(Id8("NEWS01"));
    for (int i = 0; i < 100 && f.p->lblEom.Caption() != "00:01:00;00"; ++i) f.t.Advance(100);
    ASSERT_EQ(f.p->lblEom.Caption(), "00:01:00;00");
    f.sim->Channel(1)->ClearReceived();
    f.p->btEnd_Click();
    EXPECT_EQ(f.p->MomentaryPicture(f.p->transport.btEnd), 12);
    f.t.Advance(600);
    EXPECT_EQ(TransportBlocks(*f.sim, 1), std::vector<std::string>{B({0x24, 0x31, 0x00, 0x58, 0x00, 0x00})});
    EXPECT_EQ(f.p->MomentaryPicture(f.p->transport.btEnd), 11) << "the rest picture is back after 250 ms";
}

TEST(ChannelPanelTransport, LoopTakesAClipLongerThanThreeSecondsAndEndsWithItsBlock) {
    struct Case { const char* id; bool loops; const char* refusal; };
    for (const Case& c : {Case{"NEWS01", true, ""}, Case{"STING1", false, "The currently loaded ID must be at least three seconds long."}}) {
        SCOPED_TRACE(c.id);
        TransportFixture f;
        std::string id = c.id;
        id.resize(8, '\0');
        f.sim->Channel(1)->LoadId(id);
        for (int i = 0; i < 100 && f.p->lblDur.Caption() == "00:00:00;00"; ++i) f.t.Advance(100);
        f.t.Advance(500);
        f.t.fail_unscripted = false;
        f.t.services.ClearBoxes();
        f.p->btLoop_Click();
        LoopPlayback& loop = f.t.st->conversations().FollowUp().Loop();
        EXPECT_EQ(loop.Looping(1), c.loops);
        if (!c.loops) {
            ASSERT_EQ(f.t.services.Boxes().size(), 1u);
            EXPECT_EQ(f.t.services.Boxes()[0].box.text, c.refusal);
            EXPECT_EQ(f.t.services.Boxes()[0].box.title, "Duration Problem");
            continue;
        }
        EXPECT_TRUE(f.t.services.Boxes().empty());
        f.t.Advance(600);
        EXPECT_EQ(f.p->Picture(ViewControl::btLoop, 0), button_picture::kLoopOn);
        f.sim->Channel(1)->ClearReceived();
        f.p->btLoop_Click();
        f.t.Advance(600);
        EXPECT_FALSE(loop.Looping(1));
        bool ended = false;
        for (const std::string& b : f.sim->Channel(1)->ReceivedBlocks()) ended = ended || b == B({0xA0, 0x06});
        EXPECT_TRUE(ended);
    }
}

TEST(ChannelPanelTransport, EndDoubleClickCuesTheChannelAloneNearTheEndAndPlaysAQuarterSecondLater) {
    struct Case {
        const char* id;
        bool chases;
    };
    // NEWS01 runs a minute; STING1 three seconds, shorter than the ten of the cue-back time; a
    // clip of exactly the cue-back time is not longer than it either.
    for (const Case& c : {Case{"NEWS01", true}, Case{"STING1", false}, Case{"TEN", false}}) {
        SCOPED_TRACE(c.id);
        TransportFixture f;
        SimClip ten;
        ten.duration_frames = 300;   // ten seconds at 30 frames a second
        f.sim->options().AddClip(Id8("TEN"), ten);
        f.LoadAndShow(f.p, 1, c.id);
        for (int i = 0; i < 100 && f.p->lblDur.Caption() == "00:00:00;00"; ++i) f.t.Advance(100);
        f.t.Advance(500);
        f.Clear();
        f.p->btEnd_DblClick();
        EXPECT_EQ(f.p->MomentaryPicture(f.p->transport.btEnd), 12);
        f.t.Advance(100);
        if (c.chases) {
            // 00:00:50;00: the clip's end less the cue-back time.
            EXPECT_EQ(TransportBlocks(*f.sim, 1), std::vector<std::string>{B({0x24, 0x31, 0x00, 0x50, 0x00, 0x00})});
            f.t.Advance(200);
            EXPECT_EQ(TransportBlocks(*f.sim, 1), (std::vector<std::string>{B({0x24, 0x31, 0x00, 0x50, 0x00, 0x00}),
                                                                               B({0x20, 0x60}), B({0x20, 0x01})}));
        } else {
            f.t.Advance(200);
            EXPECT_TRUE(TransportBlocks(*f.sim, 1).empty());
        }
        EXPECT_FALSE(f.p->timeChase.Enabled());
        EXPECT_TRUE(TransportBlocks(*f.sim, 2).empty()) << "the protect partner takes no part";
        EXPECT_EQ(f.p->MomentaryPicture(f.p->transport.btEnd), 11);
    }
}

// A blank or malformed back time is read as its key's default, as the QC view and the protect
// follow read it: End's double click cues ten seconds before the end, End's click to the end.
TEST(ChannelPanelTransport, EndReadsABlankBackTimeAsItsDefault) {
    struct Row { const char* cue_back; const char* end_back; std::string click; std::string dbl; };
    const Row rows[] = {
        {"", "", B({0x24, 0x31, 0x00, 0x00, 0x01, 0x00}), B({0x24, 0x31, 0x00, 0x50, 0x00, 0x00})},
        {"10", "2", B({0x24, 0x31, 0x00, 0x00, 0x01, 0x00}), B({0x24, 0x31, 0x00, 0x50, 0x00, 0x00})},
        {"00:00:05;00", "00:00:02;00", B({0x24, 0x31, 0x00, 0x58, 0x00, 0x00}), B({0x24, 0x31, 0x00, 0x55, 0x00, 0x00})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("'") + r.cue_back + "' '" + r.end_back + "'");
        TransportFixture f(ProtectKeys(), std::string("[General_Settings]\r\nCue_Back_Time=") + r.cue_back +
                                              "\r\nEnd_Back_Time=" + r.end_back + "\r\n");
        f.LoadAndShow(f.p, 1, "NEWS01");
        for (int i = 0; i < 100 && f.p->lblEom.Caption() != "00:01:00;00"; ++i) f.t.Advance(100);
        ASSERT_EQ(f.p->lblEom.Caption(), "00:01:00;00");
        f.t.Advance(500);
        f.Clear();
        qvx_test::FrontDblClick(f.p->transport.btEnd);
        f.t.Advance(100);
        EXPECT_EQ(TransportBlocks(*f.sim, 1), (std::vector<std::string>{r.click, r.dbl}));
        f.t.Advance(600);
    }
}

// The Goto page's pre-cue counts a blank Pre_Cue as its default, fifteen seconds before the mark
// in, as the General Settings dialog shows it.
TEST(ChannelPanelTransport, PreCueReadsABlankPreCueAsItsDefault) {
    struct Row { const char* pre_cue; std::string cue; };
    const Row rows[] = {
        {"", B({0x24, 0x31, 0x00, 0x25, 0x00, 0x00})},
        {"00:00:05;00", B({0x24, 0x31, 0x00, 0x35, 0x00, 0x00})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("'") + r.pre_cue + "'");
        TransportFixture f(ProtectKeys(), std::string("[General_Settings]\r\nPre_Cue=") + r.pre_cue + "\r\n");
        f.LoadAndShow(f.p, 1, "NEWS01");
        f.t.Advance(500);
        f.p->lblMarkIn.Show(Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:40;00"));
        qvx_test::FrontClick(f.p->lblMenu(5));   // the Goto page
        f.t.Advance(300);
        f.Clear();
        qvx_test::FrontClick(f.p->lblMenu(5));   // Pre-Cue
        f.t.Advance(400);
        EXPECT_EQ(TransportBlocks(*f.sim, 1), std::vector<std::string>{r.cue});
    }
}

// End's chase is for the clip loaded on the channel: a channel ejected since it held a long clip
// (its clip information still holds that clip's duration) is neither cued near that end nor
// played, which would set the empty channel playing.
TEST(ChannelPanelTransport, EndDoubleClickOnAnEjectedChannelDoesNotChase) {
    TransportFixture f;
    f.LoadAndShow(f.p, 1, "NEWS01");
    for (int i = 0; i < 100 && f.p->lblDur.Caption() == "00:00:00;00"; ++i) f.t.Advance(100);
    f.link().SendChannelCommand(1, server_command::kUnload.Block(), 0, false);
    for (int i = 0; i < 100 && !f.link().Channel(1)->ChannelLoadedID.empty(); ++i) f.t.Advance(100);
    ASSERT_TRUE(f.link().Channel(1)->ChannelLoadedID.empty());
    f.t.Advance(500);
    f.Clear();
    qvx_test::FrontDblClick(f.p->transport.btEnd);
    f.t.Advance(600);
    for (const auto& b : TransportBlocks(*f.sim, 1)) {
        EXPECT_NE(b, B({0x20, 0x60}));
        EXPECT_NE(b, B({0x20, 0x01})) << "the empty channel was played";
    }
    EXPECT_FALSE(f.p->timeChase.Enabled());
    EXPECT_EQ(f.p->MomentaryPicture(f.p->transport.btEnd), 11);
}

// Loop on an ejected channel has nothing to loop: the operator is not told that the clip it held
// before (three seconds, its clip information still holds it) is too short.
TEST(ChannelPanelTransport, LoopOnAChannelEjectedSinceItHeldAShortClipSaysNothing) {
    TransportFixture f;
    f.LoadAndShow(f.p, 1, "STING1");
    for (int i = 0; i < 100 && f.p->lblDur.Caption() == "00:00:00;00"; ++i) f.t.Advance(100);
    f.link().SendChannelCommand(1, server_command::kUnload.Block(), 0, false);
    for (int i = 0; i < 100 && !f.link().Channel(1)->ChannelLoadedID.empty(); ++i) f.t.Advance(100);
    ASSERT_TRUE(f.link().Channel(1)->ChannelLoadedID.empty());
    f.t.Advance(500);
    f.t.services.ClearBoxes();
    qvx_test::FrontClick(f.p->transport.btLoop);
    f.t.Advance(300);
    EXPECT_TRUE(f.t.services.Boxes().empty());
    EXPECT_FALSE(f.t.st->conversations().FollowUp().Loop().Looping(1));
}

// The play that follows End's double click belongs to the channel it cued: a panel that shows
// another channel before the quarter second is up plays neither.
TEST(ChannelPanelTransport, EndDoubleClicksPlayEndsWhenThePanelChangesChannel) {
    struct Case {
        const char* name;
        std::function<void(frmSRV&)> change;
    };
    const std::vector<Case> cases = {
        {"channel list", [](frmSRV& p) { p.cmbCH.UserSelect(1); }},
        {"pill", [](frmSRV& p) { qvx_test::FrontClick(p.lblSVPill(2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransportFixture f;
        f.LoadAndShow(f.p, 1, "NEWS01");
        for (int i = 0; i < 100 && f.p->lblDur.Caption() == "00:00:00;00"; ++i) f.t.Advance(100);
        f.t.Advance(500);
        qvx_test::FrontClick(f.p->imgSIZE(2));   // the pills' size: the pills show
        f.Clear();
        qvx_test::FrontDblClick(f.p->transport.btEnd);
        f.t.Advance(100);
        const auto cued = TransportBlocks(*f.sim, 1);   // the click's cue, then the double click's
        ASSERT_FALSE(cued.empty());
        ASSERT_EQ(cued.back(), B({0x24, 0x31, 0x00, 0x50, 0x00, 0x00}));
        c.change(*f.p);
        ASSERT_EQ(f.p->Channel(), 2);
        f.t.Advance(600);
        for (int ch : {1, 2}) {
            for (const auto& b : TransportBlocks(*f.sim, ch)) {
                EXPECT_NE(b, B({0x20, 0x60})) << "channel " << ch;
                EXPECT_NE(b, B({0x20, 0x01})) << "channel " << ch;
            }
        }
        EXPECT_FALSE(f.p->timeChase.Enabled());
    }
}

TEST(ChannelPanelTransport, LoopAndEndDoubleClickAskThePrivilegeBeforeLookingWhetherTheChannelIsOnLine) {
    struct Case {
        const char* what;
        std::function<void(frmSRV&)> press;
        bool key_locked;   // else off line
        bool logged_in;
        size_t boxes;      // the privilege refusal, or nothing
    };
    const std::vector<Case> cases = {
        {"loop, off line, nobody logged in", [](frmSRV& p) { p.btLoop_Click(); }, false, false, 1},
        {"end double click, off line, nobody logged in", [](frmSRV& p) { p.btEnd_DblClick(); }, false, false, 1},
        {"loop, off line", [](frmSRV& p) { p.btLoop_Click(); }, false, true, 0},
        {"end double click, off line", [](frmSRV& p) { p.btEnd_DblClick(); }, false, true, 0},
        {"loop, key-locked, nobody logged in", [](frmSRV& p) { p.btLoop_Click(); }, true, false, 0},
        {"end double click, key-locked, nobody logged in", [](frmSRV& p) { p.btEnd_DblClick(); }, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Channel 1 is key-locked; channel 3 has no server: off line.
        TransportFixture f("SV_Key_Lock=1\r\n");
        if (!c.key_locked) f.p->cmbCH.UserSelect(2);
        f.t.Advance(600);
        ASSERT_EQ(f.p->Channel(), c.key_locked ? 1 : 3);
        ASSERT_EQ(f.t.st->link().Channel(f.p->Channel())->ChannelOnline, c.key_locked);
        if (!c.logged_in) f.t.st->users().SetCurrentUserIndex(0);
        f.t.fail_unscripted = false;
        f.t.services.ClearBoxes();
        f.Clear();
        c.press(*f.p);
        EXPECT_NE(f.p->MomentaryPicture(f.p->transport.btEnd), 12);
        f.t.Advance(600);
        ASSERT_EQ(f.t.services.Boxes().size(), c.boxes);
        if (c.boxes) EXPECT_NE(f.t.services.Boxes()[0].box.text.find("do not have the privilege"), std::string::npos);
        EXPECT_FALSE(f.t.st->conversations().FollowUp().Loop().Looping(f.p->Channel()));
        EXPECT_TRUE(TransportBlocks(*f.sim, 1).empty());
    }
}

TEST(ChannelPanelTransport, RecordingOverALoadedClipIsRefusedUnlessExtendingIsAllowed) {
    for (const bool extend : {false, true}) {
        SCOPED_TRACE(extend ? "Extend_Record=1" : "Extend_Record=0");
        TransportFixture f(ProtectKeys(), std::string("[General_Settings]\r\nExtend_Record=") + (extend ? "1" : "0") + "\r\n");
        f.LoadAndShow(f.p, 1, "NEWS01");
        for (int i = 0; i < 100 && f.p->lblDur.Caption() == "00:00:00;00"; ++i) f.t.Advance(100);
        f.t.Advance(500);
        f.Clear();
        f.t.fail_unscripted = false;
        f.t.services.ClearBoxes();
        f.p->btRec_MouseDown(platform::kLeftButton);
        f.p->btRec_MouseDown(platform::kRightButton);
        f.t.Advance(600);
        if (extend) {
            EXPECT_TRUE(f.t.services.Boxes().empty());
            EXPECT_EQ(TransportBlocks(*f.sim, 1), std::vector<std::string>{B({0x20, 0x02})});
            continue;
        }
        EXPECT_TRUE(TransportBlocks(*f.sim, 1).empty());
        EXPECT_TRUE(TransportBlocks(*f.sim, 2).empty());
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_EQ(f.t.services.Boxes()[0].box.text,
                  "Recording within or extending existing ID's is no longer supported.  Contact Vesmer Ruzavaravaziva "
                  "for more details.");
        EXPECT_EQ(f.t.services.Boxes()[0].box.title, "Warning!");
        EXPECT_EQ(f.t.services.Boxes()[0].box.icon, platform::MsgIcon::Exclamation);
    }
}

// The refusal is for recording into a clip that is loaded: a channel ejected since it held a long
// clip (its clip information still holds that clip) records.
TEST(ChannelPanelTransport, AnEjectedChannelRecordsThoughTheClipItHeldWasLong) {
    TransportFixture f(ProtectKeys(), "[General_Settings]\r\nExtend_Record=0\r\n");
    f.LoadAndShow(f.p, 1, "NEWS01");
    for (int i = 0; i < 100 && f.p->lblDur.Caption() == "00:00:00;00"; ++i) f.t.Advance(100);
    // Ejected as the panel's Eject does it; the server then reports no clip loaded.
    f.link().SendChannelCommand(1, server_command::kUnload.Block(), 0, false);
    for (int i = 0; i < 100 && !f.link().Channel(1)->ChannelLoadedID.empty(); ++i) f.t.Advance(100);
    ASSERT_TRUE(f.link().Channel(1)->ChannelLoadedID.empty());
    f.Clear();
    f.t.fail_unscripted = false;
    f.t.services.ClearBoxes();
    f.p->transport.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
    f.p->transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
    f.t.Advance(600);
    EXPECT_TRUE(f.t.services.Boxes().empty());
    EXPECT_EQ(TransportBlocks(*f.sim, 1), std::vector<std::string>{B({0x20, 0x02})});
}

}  // namespace
}  // namespace qvx
