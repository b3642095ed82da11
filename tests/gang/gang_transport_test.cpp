// The gang window's commands against the video-server simulator on loopback, on the manual
// clock: the player gang's transport (the blocks of each button, to the members and their protect
// partners), Play, Stop and Stop All (their order, protect and the members they may not stop),
// Cue and Pre-roll, and the recorder gang's Accept, Abort and record alarm.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "automation/problem_window.h"
#include "core/users.h"
#include "server_link/server_command.h"
#include "tests/gang/gang_fixture.h"
#include "tests/support/front_end_events.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

namespace sc = server_command;
using Block = GangFixture::Block;
using gang_test::S;

// Channel settings that name channel 4 as the protect partner, for play and for record; the
// fixture applies them to channel 1.
const std::string kPartnerOf1 = "SV_Protect_Server=4\r\nSV_Protect_Play=1\r\nSV_Protect_Record=1\r\n";

TEST(GangTransport, EachButtonSendsItsBlocksToEveryPlayerAndItsPartner) {
    // The blocks are compared in order. Eject takes three, and a frame button sends its block
    // twice for one click.
    struct Row { GangButton button; std::vector<std::string> blocks; int pressed; };
    const Row rows[] = {
        {GangButton::Eject, {S(sc::kInPointReset), S(sc::kAutoModeOff), S(sc::kUnload)}, 8},
        {GangButton::Start, {S(sc::kCueToStart)}, 52},
        {GangButton::FrRev, {S(sc::kFrameReverse), S(sc::kFrameReverse)}, 20},
        {GangButton::Pause, {S(sc::kShuttleStill)}, 32},
        {GangButton::FrFw, {S(sc::kFrameForward), S(sc::kFrameForward)}, 16},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.button));
        // The arguments are the number of channels served, the general settings and settings by
        // channel. Channel 4 is served but joins no gang, so what reaches it comes through its
        // partner, channel 1.
        GangFixture f(4, "", {{1, kPartnerOf1}});
        frmGang* w = f.Open();
        f.Member(1, kGangPlayer);
        f.Member(2, kGangPlayer);
        f.Member(3, kGangRecorder);   // the player row leaves recorders alone
        f.Settle();
        // Drops what opening and settling sent, so that the comparisons see the click's blocks
        // alone.
        f.Clear();
        w->btTransport_Click(r.button);
        f.t.Advance(500);
        EXPECT_EQ(f.BlockTexts(1), r.blocks);
        EXPECT_EQ(f.BlockTexts(2), r.blocks);
        EXPECT_EQ(f.BlockTexts(4), r.blocks) << "the protect partner of channel 1 plays along";
        EXPECT_TRUE(f.BlockTexts(3).empty());
        // A pressed picture comes directly after the up picture: Eject is 7 up and 8 pressed.
        EXPECT_EQ(GangButtonUpPicture(r.button) + 1, r.pressed);
    }
}

TEST(GangTransport, EndCuesEachPlayerToItsClipsEnd) {
    GangFixture f(1);
    frmGang* w = f.Open();
    f.Member(1, kGangPlayer);
    // The clip's information is asked for and the clip loaded before the click; the long settling
    // gives both time to arrive.
    f.link().SendChannelCommand(1, sc::kClipInformation + Id8("NEWS01"), 0, false);
    f.sim->Channel(1)->LoadId(Id8("NEWS01"));
    f.Settle(8000);
    f.Clear();
    w->btTransport_Click(GangButton::End);
    f.t.Advance(100);
    // The button shows its press at 100 ms and has come up again by 400 ms without another click.
    EXPECT_EQ(w->ButtonPicture(GangButton::End), 12);
    f.t.Advance(300);
    EXPECT_EQ(w->ButtonPicture(GangButton::End), 11);
    // Stops the test before the lines below index the first block.
    ASSERT_EQ(f.BlockTexts(1).size(), 1u);
    EXPECT_EQ(f.BlockTexts(1)[0].substr(0, 2), S(sc::kCueAt));
    // The time code follows the two command bytes with its lowest part first: frames 00, seconds
    // 00, minutes 01, hours 00. The length is needed because the literal starts with a NUL.
    EXPECT_EQ(f.BlockTexts(1)[0].substr(2), std::string("\x00\x00\x01\x00", 4)) << "00:01:00;00, no drop-frame flag";
}

TEST(GangTransport, RefusedMembersAreSkippedAndNoMemberSaysSo) {
    GangFixture f(2);
    frmGang* w = f.Open();
    f.Member(1, kGangPlayer);
    // The fixture serves two channels, so 9 has no server behind it.
    f.Member(9, kGangPlayer);   // off line
    f.Member(2, kGangPlayer);
    f.Settle();
    f.Clear();
    // Lets a message box without a queued answer appear without failing the test.
    f.t.fail_unscripted = false;
    w->btTransport_Click(GangButton::Pause);
    f.t.Advance(300);
    // One box for the one refused member; the other two get their block all the same.
    ASSERT_EQ(f.t.BoxTexts().size(), 1u);
    EXPECT_NE(f.t.BoxTexts()[0].find("off line"), std::string::npos);
    EXPECT_EQ(f.BlockTexts(1), std::vector<std::string>{S(sc::kShuttleStill)});
    EXPECT_EQ(f.BlockTexts(2), std::vector<std::string>{S(sc::kShuttleStill)});
    f.t.services.ClearBoxes();
    // With the gang empty, the transport, Cue and Play each give the same message once and stop
    // there.
    for (int c : {1, 2, 9}) f.Member(c, kGangNone);
    w->btTransport_Click(GangButton::Pause);
    w->cmdCue_Click(0);
    w->btPlay_Click();
    EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>(3, "No members of the gang selected."));
}

TEST(GangTransport, AChannelAnotherApplicationHoldsIsRefusedWithItsMessage) {
    const std::string locked = "This function can't be executed because this server channel is locked by another application.";
    GangFixture f(3);
    frmGang* w = f.Open();
    // The lock test is asked by channel, so channel 1 alone counts as held by another application.
    f.locks.locked = [](int c) { return c == 1; };
    f.Member(1, kGangPlayer);
    f.Member(2, kGangPlayer);
    f.Settle();
    f.Clear();
    f.t.fail_unscripted = false;
    w->btTransport_Click(GangButton::Pause);
    w->cmdCue_Click(0);
    f.t.Advance(300);
    // One box for each of the two commands: a refusal is not remembered from one command to the
    // next.
    EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>(2, locked));
    EXPECT_TRUE(f.BlockTexts(1).empty());
    // Nothing was typed in the cue box, so Cue sends 00:00:00;00, which is four zero bytes.
    EXPECT_EQ(f.BlockTexts(2), (std::vector<std::string>{S(sc::kShuttleStill), S(sc::kCueAt) + std::string(4, '\0')}));
    f.t.services.ClearBoxes();
    f.Clear();
    w->btStop_Click(1);
    f.t.Advance(300);
    // A stop adds a summary after the member's own refusal, naming what it left running. With no
    // label set, channel 1 is called SV-1.
    EXPECT_EQ(f.t.BoxTexts(), (std::vector<std::string>{locked, "The following servers were not stopped: SV-1"}));
    EXPECT_TRUE(f.BlockTexts(1).empty());
    EXPECT_FALSE(f.BlockTexts(2).empty());
}

// A single player needs no common moment and is started directly. Two are given a timed start, so
// that they can begin together.
TEST(GangTransport, PlayStartsOneMemberAtOnceAndTwoAtOneServerTime) {
    for (int players : {1, 2}) {
        SCOPED_TRACE(players);
        GangFixture f(3);
        frmGang* w = f.Open();
        for (int c = 1; c <= players; ++c) f.Member(c, kGangPlayer);
        f.Settle();
        f.Clear();
        w->btPlay_Click();
        f.t.Advance(100);
        for (int c = 1; c <= players; ++c) {
            const std::vector<std::string> blocks = f.BlockTexts(c);
            ASSERT_GE(blocks.size(), 1u);
            // The EE-off block goes ahead of the start itself, whichever way the member is
            // started.
            EXPECT_EQ(blocks[0], S(sc::kEeOff));
            // Looked at 100 ms after the click: the pair's timed starts are already with the
            // server, while the single player has none.
            EXPECT_EQ(f.sim->Channel(c)->TimedStarts().size(), players == 1 ? 0u : 1u);
        }
        // At the same moment the button shows 35 for the single player and still 36 for the pair.
        EXPECT_EQ(w->ButtonPicture(GangButton::Play), players == 1 ? 35 : 36);
        // Long enough for the timed start to come round, after which both cases must be playing.
        f.t.Advance(4000);
        for (int c = 1; c <= players; ++c) EXPECT_EQ(f.sim->Channel(c)->transport(), SimCodec::Transport::Playing) << c;
        EXPECT_EQ(f.reports().GangStartPending[1], 0) << "a member played at once is no longer waiting";
    }
}

// Three members in three states, a recorder recording, a player playing and a player stopped, so
// that one click shows how each is treated.
TEST(GangStop, StopAllStopsEachMemberInItsOwnWay) {
    struct Row { const char* general; std::vector<std::string> recorder; };
    // The protect block: the command, the 8-byte ID and four property bytes. It needs the explicit
    // length because the bytes contain NULs.
    const std::string protect = S(sc::kClipProperty) + Id8("REC1") + std::string("\x00\x01\x00\x01", 4);
    // Protection goes out after the recording is ended and before the unload, while the clip is
    // still loaded. With Extend_Record=1 the recorder gets just the first block, and
    // Gang_Protect=1 adds nothing.
    const Row rows[] = {
        {"Extend_Record=0\r\nGang_Protect=1\r\n",
         {S(sc::kEject), protect, S(sc::kInPointReset), S(sc::kAutoModeOff), S(sc::kUnload)}},
        {"Extend_Record=0\r\nGang_Protect=0\r\n", {S(sc::kEject), S(sc::kInPointReset), S(sc::kAutoModeOff), S(sc::kUnload)}},
        {"Extend_Record=1\r\nGang_Protect=1\r\n", {S(sc::kEject)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.general);
        GangFixture f(3, r.general);
        frmGang* w = f.Open();
        f.Member(1, kGangRecorder);
        f.Member(2, kGangPlayer);
        f.Member(3, kGangPlayer);
        f.sim->Channel(1)->LoadId(Id8("REC1"));
        f.sim->Channel(2)->LoadId(Id8("NEWS01"));
        f.Transport(1, S(sc::kRecord));
        f.Transport(2, S(sc::kPlay));
        // Already stopped, this player gets the eject block where the playing one gets stop.
        f.Transport(3, S(sc::kStop));
        f.Settle(8000);
        // The SOM label and the alarm are set by hand, so that the stop can be seen to clear both.
        w->lblSOM.SetCaption("SOM= 00:59:50;00");
        w->timeAlarm.SetEnabled(true);
        f.Clear();
        f.t.services.QueueAnswer(platform::MsgAnswer::Yes);   // the recorder records: asked once
        w->btStop_Click(0);
        f.t.Advance(500);
        // The one question is for the recorder; the two players are stopped without asking.
        EXPECT_EQ(f.t.BoxTexts().size(), 1u);
        EXPECT_EQ(f.BlockTexts(1), r.recorder);
        EXPECT_EQ(f.BlockTexts(2), std::vector<std::string>{S(sc::kStop)});
        EXPECT_EQ(f.BlockTexts(3), std::vector<std::string>{S(sc::kEject)});
        EXPECT_FALSE(w->timeAlarm.Enabled());
        EXPECT_EQ(w->lblSOM.Caption(), "");
        EXPECT_EQ(f.sim->Channel(1)->transport(), SimCodec::Transport::Stopped);
    }
}

TEST(GangStop, NoToTheFirstQuestionStopsNothing) {
    GangFixture f(2);
    frmGang* w = f.Open();
    f.Member(1, kGangRecorder);
    f.Member(2, kGangRecorder);
    f.Transport(1, S(sc::kRecord));
    f.Transport(2, S(sc::kRecord));
    f.Settle(8000);
    f.Clear();
    // One answer for two recording members. The No ends the whole stop, so channel 2 is not asked
    // about and gets no block either.
    f.t.services.QueueAnswer(platform::MsgAnswer::No);
    w->btStop_Click(2);
    f.t.Advance(300);
    EXPECT_EQ(f.t.BoxTexts().size(), 1u) << "asked once";
    EXPECT_TRUE(f.BlockTexts(1).empty());
    EXPECT_TRUE(f.BlockTexts(2).empty());
    EXPECT_EQ(w->ButtonPicture(GangButton::Stop2), 47);
}

TEST(GangStop, GoesOnPastAMemberItMayNotStopAndNamesIt) {
    // Channel 2 is key-locked through its settings. Together with channel 9, which is not served,
    // it gives two different reasons for a refusal.
    GangFixture f(3, "", {{2, "SV_Key_Lock=1\r\n"}});
    frmGang* w = f.Open();
    f.Member(1, kGangPlayer);
    f.Member(2, kGangPlayer);   // key lock on
    f.Member(9, kGangPlayer);   // off line
    // The last member added is one that may be stopped.
    f.Member(3, kGangPlayer);
    f.Settle();
    f.Clear();
    f.t.fail_unscripted = false;
    w->btStop_Click(1);
    // Looked at before the clock moves, since a press can come up again by itself.
    EXPECT_EQ(w->ButtonPicture(GangButton::Stop1), 48) << "pressed: members were stopped";
    f.t.Advance(300);
    EXPECT_EQ(f.BlockTexts(1), std::vector<std::string>{S(sc::kEject)});
    EXPECT_TRUE(f.BlockTexts(2).empty());
    EXPECT_EQ(f.BlockTexts(3), std::vector<std::string>{S(sc::kEject)}) << "a member after a refused one is stopped";
    // back() needs at least one box. The summary is the last one, as the refusals of the single
    // members may come before it.
    ASSERT_FALSE(f.t.BoxTexts().empty());
    // The names stand in channel order, joined by commas.
    EXPECT_EQ(f.t.BoxTexts().back(), "The following servers were not stopped: SV-2, SV-9");
}

TEST(GangCue, CueAndPreRollCueEveryPlayerThatIsNotRecording) {
    GangFixture f(3, "Gang_Preroll=00:00:15;00\r\n");
    frmGang* w = f.Open();
    f.Member(1, kGangPlayer);
    f.Member(2, kGangPlayer);
    f.Member(3, kGangPlayer);
    // Ten seconds is less than the pre-roll of fifteen, so the cue stops at 00:00:00;00 and does
    // not wrap below zero.
    f.sim->Channel(1)->SetFrames(300, f.t.clock.NowMs());          // 00:00:10;00
    // One minute less fifteen seconds is 00:00:45;00. It goes out as 00 45 00 00, each byte
    // holding two decimal digits as its two hex digits.
    f.sim->Channel(2)->SetFrames(30 * 60, f.t.clock.NowMs());      // 00:01:00;00
    // A member of the player gang that is recording: it must not be cued away from its recording.
    f.Transport(3, S(sc::kRecord));
    f.Settle(8000);
    f.Clear();
    f.t.fail_unscripted = false;   // the recording player's question: either answer sends nothing
    // Index 1 is the pre-roll cue, counted back from the member's own time code. Index 0, used
    // below, cues to the time typed in the box.
    w->cmdCue_Click(1);
    f.t.Advance(300);
    EXPECT_EQ(f.BlockTexts(1), std::vector<std::string>{S(sc::kCueAt) + std::string(4, '\0')});
    EXPECT_EQ(f.BlockTexts(2), std::vector<std::string>{S(sc::kCueAt) + std::string("\x00\x45\x00\x00", 4)});
    EXPECT_TRUE(f.BlockTexts(3).empty());
    f.Clear();
    w->txtCue.SetFocus();
    // Eight digits fill hours, minutes, seconds and frames in that order, and the box keeps its
    // separators.
    for (int key : {'0', '1', '0', '2', '0', '3', '0', '4'}) w->txtCue.UserKeyPress(key);
    EXPECT_EQ(w->txtCue.Text(), "01:02:03;04");
    w->cmdCue_Click(0);
    f.t.Advance(300);
    // The typed 01:02:03;04 goes out reversed, frames first: 04 03 02 01. Channel 2 is not
    // compared for this click.
    EXPECT_EQ(f.BlockTexts(1), std::vector<std::string>{S(sc::kCueAt) + std::string("\x04\x03\x02\x01", 4)});
}

// A blank Gang_Preroll is read as its default, as the Add Gang ID window reads it: the pre-roll cue
// cues each member fifteen seconds before its time code, not every member to 00:00:00;00.
TEST(GangCue, ABlankPreRollIsReadAsItsDefault) {
    GangFixture f(2, "Gang_Preroll=\r\n");
    frmGang* w = f.Open();
    f.Member(1, kGangPlayer);
    f.Member(2, kGangPlayer);
    // The two members stand at different times, so that a cue relative to each can be told from
    // one fixed cue for both.
    f.sim->Channel(1)->SetFrames(30 * 60, f.t.clock.NowMs());      // 00:01:00;00
    f.sim->Channel(2)->SetFrames(30 * 120, f.t.clock.NowMs());     // 00:02:00;00
    f.Settle(8000);
    f.Clear();
    // Raised on the control as the front end does, so the button's wiring to the pre-roll is
    // covered too.
    qvx_test::FrontClick(w->cmdCue(1));
    f.t.Advance(300);
    EXPECT_EQ(f.BlockTexts(1), std::vector<std::string>{S(sc::kCueAt) + std::string("\x00\x45\x00\x00", 4)});
    // Two minutes less fifteen seconds is 00:01:45;00, sent as 00 45 01 00.
    EXPECT_EQ(f.BlockTexts(2), std::vector<std::string>{S(sc::kCueAt) + std::string("\x00\x45\x01\x00", 4)});
}

TEST(GangAccept, WritesTheAcceptTextIntoTheChosenField) {
    // An attribute of 0 marks a row in which nothing may be sent, and a null box one without a
    // message. An empty text is passed over silently, while field 0 tells the operator that the
    // feature is off.
    struct Row { const char* name; std::string general; std::string text; int attribute; bool pressed; const char* box; };
    const std::string long_text(300, 'A');
    // The attribute is the field number plus 0x0C: field 1 gives 0x0D, field 2 gives 0x0E and
    // field 5 gives 0x11.
    const Row rows[] = {
        {"user field 1", "SpotBase_Color_9_Field=2\r\nSpotBase_Color_9_Text=OK\r\n", "OK", 0x0E, true, nullptr},
        {"agency", "SpotBase_Color_9_Field=1\r\nSpotBase_Color_9_Text=ACCEPTED\r\n", "ACCEPTED", 0x0D, true, nullptr},
        {"no text", "SpotBase_Color_9_Field=3\r\nSpotBase_Color_9_Text=\r\n", "", 0, false, nullptr},
        {"text cut at 246", "SpotBase_Color_9_Field=5\r\nSpotBase_Color_9_Text=" + long_text + "\r\n",
         std::string(246, 'A'), 0x11, true, nullptr},
        {"disabled", "SpotBase_Color_9_Field=0\r\n", "", 0, false,
         "This feature is disabled.  To enable go under General Settings on the VozavIvav tab and enable the Custom "
         "Accept properties."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GangFixture f(2, r.general);
        frmGang* w = f.Open();
        f.Member(1, kGangRecorder);
        f.Member(2, kGangRecorder);   // no clip loaded: passed over
        f.sim->Channel(1)->LoadId(Id8("REC1"));
        f.Settle(8000);
        f.Clear();
        f.t.fail_unscripted = false;
        w->btAccept_Click();
        f.t.Advance(100);
        if (r.attribute) {
            std::string want = S(sc::kTextAttribute);
            // The count byte covers the 8-byte ID, the attribute and the text: "OK" gives 11. A
            // text of 246 gives 255, the most one byte holds, which is where the cut comes from.
            want.push_back(static_cast<char>(9 + r.text.size()));
            want += Id8("REC1");
            want.push_back(static_cast<char>(r.attribute));
            want += r.text;
            EXPECT_EQ(f.BlockTexts(1), std::vector<std::string>{want});
        } else {
            EXPECT_TRUE(f.BlockTexts(1).empty());
        }
        EXPECT_TRUE(f.BlockTexts(2).empty());
        EXPECT_EQ(w->ButtonPicture(GangButton::Accept), r.pressed ? 4 : 3) << "a press only when something went out";
        // A null text must not be made into a string, so a row without a message compares with an
        // empty list.
        EXPECT_EQ(f.t.BoxTexts(), r.box ? std::vector<std::string>{r.box} : std::vector<std::string>{});
    }
}

// An accept text too long for the count byte is cut between whole characters (246 of them), so
// that the link can still write it: as Windows-1252 bytes, or as UTF-16 on a Unicode domain,
// which the link cuts again to what its count byte holds.
TEST(GangAccept, ALongTextIsCutBetweenWholeCharacters) {
    // One single-byte letter in front shifts the euro signs so that a cut at byte 246 would split
    // one: 245 bytes follow the letter, and 245 is no multiple of 3.
    std::string euros = "a", e_acute;
    for (int i = 0; i < 130; ++i) euros += "\u20AC";   // three bytes each: byte 246 falls inside one
    // Two bytes each here but one in Windows-1252, so 300 letters are cut to 246 characters and
    // not to 123.
    for (int i = 0; i < 300; ++i) e_acute += "\u00E9";
    // The wire text of the euro rows differs by domain. In Windows-1252 all 131 characters fit. In
    // UTF-16 they would take 262 bytes, so 123 are kept, the letter and 122 euro signs, which is
    // 246 bytes.
    struct Row { const char* name; bool unicode; std::string text; std::string wire; };
    const Row rows[] = {
        {"8-byte domain, euro signs", false, euros, "a" + std::string(130, '\x80')},
        {"8-byte domain, 300 accented letters", false, e_acute, std::string(246, '\xE9')},
        {"Unicode domain, euro signs", true, euros, [] {
             std::string w("a\0", 2);
             for (int i = 0; i < 122; ++i) w += "\xAC\x20";
             return w;
         }()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GangFixture f(1, "SpotBase_Color_9_Field=5\r\n");
        frmGang* w = f.Open();
        f.Member(1, kGangRecorder);
        f.sim->Channel(1)->LoadId(Id8("REC1"));
        f.Settle(8000);
        // The text and the domain's Unicode flag are set after the window is open, and the click
        // still goes by them.
        f.t.st->settings().general.SpotBaseColor9Text = r.text;
        LinkRecords::Domain(f.link(), 1)->Unicode = r.unicode;
        f.Clear();
        f.t.fail_unscripted = false;
        w->btAccept_Click();
        f.t.Advance(100);
        std::string want = S(sc::kTextAttribute);
        // Counted over the bytes on the wire, not the characters: the first row has 9 + 131 = 140,
        // the other two 255.
        want.push_back(static_cast<char>(9 + r.wire.size()));
        want += Id8("REC1");
        want.push_back('\x11');
        want += r.wire;
        EXPECT_EQ(f.BlockTexts(1), std::vector<std::string>{want});
        EXPECT_TRUE(f.t.BoxTexts().empty());
    }
}

// Follows an abort on the manual clock, from the question through the countdown to the delete
// about six seconds later.
TEST(GangAbort, StopsEjectsAndDeletesExactlyTheCapturedIDs) {
    // Channel 3 is key-locked. It is recording like channel 1, so the lock is what must keep it
    // out, while channel 2 is left out because it does not record.
    GangFixture f(4, "", {{3, "SV_Key_Lock=1\r\n"}});
    frmGang* w = f.Open();
    for (int c : {1, 2, 3}) f.Member(c, kGangRecorder);
    f.sim->Channel(1)->LoadId(Id8("REC1"));
    f.sim->Channel(3)->LoadId(Id8("REC3"));
    f.Transport(1, S(sc::kRecord));
    f.Transport(3, S(sc::kRecord));   // key-locked: the gang leaves it alone
    f.Settle(8000);
    // Set by hand, like the alarm on the next line, so that the abort can be seen to clear them.
    f.state().GangLastIDs[0] = "GANG";
    w->timeAlarm.SetEnabled(true);
    f.Clear();
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    w->imgAbort_Click();
    // Everything down to AbortID is checked before the clock moves: the click itself asks,
    // captures the IDs, and stops the alarm.
    EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{"Are you sure you would like to stop and delete all members of the Record gang?"});
    EXPECT_EQ(f.t.services.Boxes()[0].box.default_button, 2) << "No is the default";
    EXPECT_EQ(w->lblText.Caption(), "Deleteing.");
    EXPECT_FALSE(w->timeAlarm.Enabled());
    EXPECT_EQ(f.state().GangLastIDs[0], "");
    EXPECT_EQ(w->AbortID(1), Id8("REC1"));
    // The recording ID changes on the server meanwhile: the captured one is deleted.
    f.sim->Channel(1)->LoadId(Id8("OTHER"));
    f.t.Advance(300);
    // First just the recording is ended. The three unload blocks have followed by the check 1.3 s
    // after the click.
    EXPECT_EQ(f.BlockTexts(1), std::vector<std::string>{S(sc::kEject)});
    f.t.Advance(1000);
    EXPECT_EQ(w->lblText.Caption(), "Please Wait.");
    EXPECT_EQ(f.BlockTexts(1), (std::vector<std::string>{S(sc::kEject), S(sc::kInPointReset), S(sc::kAutoModeOff), S(sc::kUnload)}));
    // The caption changes once a second while waiting, here from 2.3 s to 5.3 s after the click.
    const char* labels[] = {"Deleteing.", "Please Wait.", "Deleteing.", "Please Wait."};
    for (const char* l : labels) {
        f.t.Advance(1000);
        EXPECT_EQ(w->lblText.Caption(), l);
    }
    // At 5.3 s no delete has gone out yet.
    EXPECT_TRUE(f.BlocksStarting(1, S(sc::kDeleteId)).empty());
    f.t.Advance(1000);   // 6 s: the deletion
    EXPECT_EQ(w->lblText.Caption(), "Deleteing.");
    // Exactly one delete, for the ID captured at the click, although OTHER has been the loaded one
    // since then.
    EXPECT_EQ(f.BlocksStarting(1, S(sc::kDeleteId)), (std::vector<Block>{{S(sc::kDeleteId) + Id8("REC1"), 7}}));
    f.t.Advance(1000);
    EXPECT_EQ(w->lblText.Caption(), "");
    // The delete timer switches itself off one tick after the deletion, when the caption is
    // cleared.
    EXPECT_FALSE(w->timeDelete.Enabled());
    EXPECT_TRUE(f.BlockTexts(2).empty()) << "a recorder that is not recording is left alone";
    EXPECT_TRUE(f.BlockTexts(3).empty()) << "a key-locked recorder is neither stopped nor deleted";
    EXPECT_EQ(f.sim->Channel(3)->transport(), SimCodec::Transport::Recording);
}

// A gang abort's delete goes under the deletion tag, as the SpotBase view's deletion does: when the
// server refuses it, the operator is told which aborted recording is still on the server, not the
// clip that a deletion from the SpotBase view asked for before.
TEST(GangAbort, AServerRefusingTheDeleteNamesTheAbortedRecording) {
    // Two deletions run one after the other on different channels, so that a name kept from the
    // first would show up in the refusal of the second.
    GangFixture f(2);
    frmGang* w = f.Open();
    // A domain of extended IDs: the delete is C8 4F, which the server runs as an operation by
    // reference (D4 4F, then C4 B3 until it reports its outcome).
    LinkRecords::Domain(f.link(), 1)->ExtendedIDs = true;
    SimOptions& server = f.sim->options();
    server.operation_references = true;
    // The clip has to exist on the server, so that its absence further down proves the first
    // deletion was carried out.
    server.AddClip(Id8("OTHER"));
    f.Member(1, kGangRecorder);
    f.sim->Channel(1)->LoadId(Id8("REC1"));
    f.Transport(1, S(sc::kRecord));
    f.Settle(8000);
    f.t.fail_unscripted = false;
    // The SpotBase view deletes OTHER on channel 2 (its request, as its delete key sends it); the
    // server does it.
    server.next_operation_outcome = 1;
    // The question is recorded and the clip information awaited before the request goes out, so
    // that the answer finds both in place.
    ASSERT_TRUE(f.t.st->conversations().AskDeletion({2, Id8("OTHER"), "OTHER"}));
    f.t.st->decoders().AwaitClipInfo({kClipInfoDeletion, Id8("OTHER")});
    f.link().SendChannelCommand(2, sc::kClipInformation + Id8("OTHER"), request_tag::kDeleteId, false);
    f.t.Advance(1000);
    // The first deletion must be over and silent before the abort starts, or its box would be
    // counted with the abort's.
    ASSERT_EQ(server.clips.count(Id8("OTHER")), 0u);
    ASSERT_TRUE(f.t.BoxTexts().empty());
    // The gang's recorder is aborted; the server refuses to delete its recording.
    server.operation_outcome = 5;
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    w->imgAbort.UserMouseClickRelease(platform::kLeftButton, 0, 10, 10);
    // Covers the six seconds before the delete and the server's report on it.
    f.t.Advance(8000);
    // The domain's extended IDs select the long delete command, still with the captured 8-byte ID.
    ASSERT_EQ(f.BlocksStarting(1, S(sc::kDeleteLongId)), (std::vector<Block>{{S(sc::kDeleteLongId) + Id8("REC1"), 7}}));
    const std::vector<std::string> boxes = f.t.BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);   // the question, then the refusal
    // rfind from position 0 tests how the text begins; the reason after the colon is left open.
    EXPECT_EQ(boxes[1].rfind("deletion of ID REC1: ", 0), 0u) << boxes[1];
}

// The refusal names the aborted recording by the letters of its 8-byte ID: the server keeps that
// ID in its code page (an accented letter is one byte there), and the box shows the letter.
TEST(GangAbort, TheRefusalNamesAnAccentedRecordingByItsLetters) {
    GangFixture f(2);
    frmGang* w = f.Open();
    LinkRecords::Domain(f.link(), 1)->ExtendedIDs = true;
    SimOptions& server = f.sim->options();
    server.operation_references = true;
    f.Member(1, kGangRecorder);
    // The literal is in two parts because C would otherwise be read as another hex digit of the
    // escape.
    f.sim->Channel(1)->LoadId(Id8("R\xC9" "C1"));
    f.Transport(1, S(sc::kRecord));
    f.Settle(8000);
    f.t.fail_unscripted = false;
    server.operation_outcome = 5;
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    w->imgAbort.UserMouseClickRelease(platform::kLeftButton, 0, 10, 10);
    f.t.Advance(8000);
    // The delete carries the ID as the server stores it, with the single byte C9. The letter is
    // converted for the box alone.
    ASSERT_EQ(f.BlocksStarting(1, S(sc::kDeleteLongId)),
              (std::vector<Block>{{S(sc::kDeleteLongId) + Id8("R\xC9" "C1"), 7}}));
    const std::vector<std::string> boxes = f.t.BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);   // the question, then the refusal
    // The same letter in UTF-8 is the two bytes C3 89.
    EXPECT_EQ(boxes[1].rfind("deletion of ID R\xC3\x89" "C1: ", 0), 0u) << boxes[1];
}

TEST(GangAbort, NeedsTheLevelThatMayDeleteWhereTheOtherButtonsNeedAnOperator) {
    const std::string no_privilege =
        "You currently do not have the privilege to perform this function.  Contact your administrator.";
    // A complete accept set-up, so that the operator's accept further down can really send its
    // block.
    GangFixture f(2, "SpotBase_Color_9_Field=2\r\nSpotBase_Color_9_Text=OK\r\n");
    frmGang* w = f.Open();
    f.Member(1, kGangRecorder);
    f.sim->Channel(1)->LoadId(Id8("REC1"));
    // The recorder must be recording, or the abort would end with its nothing-in-record message
    // and not with the refusal.
    f.Transport(1, S(sc::kRecord));
    f.Settle(8000);
    UserRecord op;
    op.Name = "op";
    op.Privilege = kOperator;
    f.t.st->users().SetUser(2, op);
    // From here on the operator is the current user; the set-up above ran before the change.
    f.t.st->users().SetCurrentUserIndex(2);
    f.Clear();
    f.t.fail_unscripted = false;
    w->imgAbort_Click();
    f.t.Advance(300);
    // A single box: the level is checked before the question, so the operator is not asked to
    // confirm something that is then refused.
    EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{no_privilege}) << "an operator may not delete the recordings";
    EXPECT_TRUE(f.BlockTexts(1).empty());
    EXPECT_FALSE(w->timeDelete.Enabled());
    f.t.services.ClearBoxes();
    w->btAccept_Click();   // an operator may accept
    f.t.Advance(300);
    EXPECT_TRUE(f.t.BoxTexts().empty());
    EXPECT_EQ(f.BlockTexts(1).size(), 1u);
    // Nobody logged on: the Start All gesture is refused at the left press, and nothing starts.
    f.t.st->users().SetCurrentUserIndex(0);
    f.Clear();
    f.Gesture(2);
    f.t.Advance(300);
    // The gesture has a left and a right press, and both are refused. The left one is not taken as
    // held, so the right one cannot start the gang.
    EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>(2, no_privilege)) << "each press asks";
    EXPECT_FALSE(w->LeftButtonHeld());
    EXPECT_FALSE(w->timeGangStart.Enabled());
    EXPECT_EQ(f.reports().GangStartPending[1], 0);
}

TEST(GangAbort, NothingRecordingOrNoChangesNothing) {
    GangFixture f(1);
    frmGang* w = f.Open();
    f.Member(1, kGangRecorder);
    f.Settle();
    f.t.fail_unscripted = false;
    w->imgAbort_Click();
    // Without a recording the abort ends at this message and does not ask its question.
    EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{"There are no record gang members in record."});
    f.Transport(1, S(sc::kRecord));
    f.Settle(8000);
    w->timeAlarm.SetEnabled(true);
    f.Clear();
    f.t.services.QueueAnswer(platform::MsgAnswer::No);
    w->imgAbort_Click();
    // Longer than the six seconds an abort takes to delete, so the silence means that none is
    // pending.
    f.t.Advance(8000);
    EXPECT_TRUE(f.BlockTexts(1).empty());
    // The alarm goes on watching, since the recording was not aborted.
    EXPECT_TRUE(w->timeAlarm.Enabled());
}

TEST(GangAlarm, NamesTheRecordersThatStoppedOneWindowAtATime) {
    // Labels replace the default names, so the alarm's text lists B and C, not SV-2 and SV-3.
    GangFixture f(3, "", {{1, "SV_Label=A\r\n"}, {2, "SV_Label=B\r\n"}, {3, "SV_Label=C\r\n"}});
    frmGang* w = f.Open();
    for (int c : {1, 2, 3}) f.Member(c, kGangRecorder);
    // Channel 1 alone records, so the alarm has two members to name and one to leave out.
    f.Transport(1, S(sc::kRecord));
    f.Settle(8000);
    w->timeAlarm.SetEnabled(true);
    // The alarm's first check comes three seconds after it is enabled.
    f.t.Advance(3000);
    std::vector<frmPROBLEM*> problems = f.automation->ProblemWindows();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0]->ProblemText(), "The following servers are no longer in record: B, C");
    EXPECT_EQ(problems[0]->Tag(), "GANG");
    f.t.Advance(50);
    EXPECT_EQ(problems[0]->lblPROBLEM.Caption(), "Gang Problem");
    EXPECT_EQ(problems[0]->Caption(), "Gang Problem") << "the window's title bar says so too";
    // Time for three more checks, all of which find the same two recorders stopped.
    f.t.Advance(9000);
    EXPECT_EQ(f.automation->ProblemWindows().size(), 1u) << "no second window while one is open";
    problems[0]->cmdOK.Click();
    // Just short of the next check. The window is back between 2.9 and 3.1 s after the OK because
    // B and C are still not recording.
    f.t.Advance(2900);
    EXPECT_TRUE(f.automation->ProblemWindows().empty());
    f.t.Advance(200);
    EXPECT_EQ(f.automation->ProblemWindows().size(), 1u) << "the next check 3 s after the OK";
    // No recorder left: the watch ends itself and the buttons stop blinking.
    f.automation->ProblemWindows()[0]->cmdOK.Click();
    for (int c : {1, 2, 3}) f.Member(c, kGangNone);
    // The next check finds no recorders, which is when the alarm switches itself off.
    f.t.Advance(3100);
    EXPECT_FALSE(w->timeAlarm.Enabled());
    EXPECT_EQ(w->BlinkPhase(), 0);
}

// The whole run in the order an operator takes it: pills, Start All, accept, Stop All, with the
// alarm watched throughout.
TEST(GangEndToEnd, ThreeRecordersAndTwoPlayersStartRecordAreAcceptedAndStopWithProtect) {
    GangFixture f(5, "SpotBase_Color_9_Field=2\r\nSpotBase_Color_9_Text=OK\r\nGang_Protect=1\r\nExtend_Record=0\r\n");
    frmGang* w = f.Open();
    // The members are set through the pills' mouse handler here, where the other tests set the
    // membership directly.
    for (int c : {1, 3, 5}) w->Pill_MouseDown(GangPill::Recorder, c, platform::kLeftButton, 0);
    for (int c : {2, 4}) w->Pill_MouseDown(GangPill::Player, c, platform::kLeftButton, 0);
    for (int c : {1, 3, 5}) f.sim->Channel(c)->LoadId(Id8("GANG-" + std::to_string(c)));
    for (int c : {2, 4}) f.sim->Channel(c)->LoadId(Id8("NEWS01"));
    f.Settle(8000);
    // Index 0 starts both gangs.
    f.Gesture(0);
    f.t.Advance(200);
    std::vector<int64_t> starts;
    for (int c = 1; c <= 5; ++c) {
        // Must hold before the start time is read; a member without exactly one timed start ends
        // the test.
        ASSERT_EQ(f.sim->Channel(c)->TimedStarts().size(), 1u) << c;
        starts.push_back(f.sim->Channel(c)->TimedStarts()[0]);
    }
    // Counts the starts equal to the first one; fewer than five would mean that members got
    // different times.
    EXPECT_EQ(std::count(starts.begin(), starts.end(), starts[0]), 5) << "one server time for all five";
    // Past the common start time and past several of the alarm's three-second checks.
    f.t.Advance(8000);
    for (int c : {1, 3, 5}) EXPECT_EQ(f.sim->Channel(c)->transport(), SimCodec::Transport::Recording) << c;
    for (int c : {2, 4}) EXPECT_EQ(f.sim->Channel(c)->transport(), SimCodec::Transport::Playing) << c;
    EXPECT_TRUE(w->timeAlarm.Enabled());
    EXPECT_TRUE(f.automation->ProblemWindows().empty()) << "every recorder records: no alarm";
    f.Clear();
    w->btAccept_Click();
    f.t.Advance(200);
    for (int c : {1, 3, 5}) {
        const std::vector<Block> accepted = f.BlocksStarting(c, S(sc::kTextAttribute));
        ASSERT_EQ(accepted.size(), 1u) << c;
        // Two command bytes and the count byte come first, so the ID starts at position 3. It
        // shows that each recorder's own clip was marked.
        EXPECT_EQ(accepted[0].block.substr(3, 8), Id8("GANG-" + std::to_string(c)));
    }
    f.Clear();
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);   // the first member records: asked once
    w->btStop_Click(0);
    f.t.Advance(500);
    for (int c : {1, 3, 5}) {
        // One protect block for each recorder, carrying its own ID; its three recordings are
        // covered by the single Yes.
        EXPECT_EQ(f.BlocksStarting(c, S(sc::kClipProperty)),
                  (std::vector<Block>{{S(sc::kClipProperty) + Id8("GANG-" + std::to_string(c)) + std::string("\x00\x01\x00\x01", 4), 0}}))
            << c;
        EXPECT_EQ(f.sim->Channel(c)->transport(), SimCodec::Transport::Stopped) << c;
    }
    // The players are playing, so they get stop alone, and neither protect nor unload.
    for (int c : {2, 4}) EXPECT_EQ(f.BlockTexts(c), std::vector<std::string>{S(sc::kStop)}) << c;
    EXPECT_FALSE(w->timeAlarm.Enabled());
    // Two alarm intervals, in which a watch still running would have reported the stopped
    // recorders.
    f.t.Advance(6000);
    EXPECT_TRUE(f.automation->ProblemWindows().empty()) << "a stopped gang raises no alarm";
}

}  // namespace
}  // namespace qvx
