// The gang window's wiring: its keys, pill presses, clicks, record-button presses and drops
// raised as the front end raises them (tests/support/front_end_events.h), each reaching its
// action; a handler that works behind a wiring that drops its event fails here, where the
// handler-level tests pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server_link/server_command.h"
#include "tests/gang/gang_fixture.h"
#include "tests/support/front_end_events.h"

namespace qvx {
namespace {

namespace sc = server_command;
using gang_test::S;
using qvx_test::FrontClick;
using qvx_test::FrontDrop;
using qvx_test::FrontKey;

// The key code stays 82 with or without modifiers. The rows tell the three strokes apart by the
// mask and by the character passed with it: 18, the ASCII control character for Ctrl+R, or a plain
// 'r'.
constexpr int kKeyR = 82;

// Channel 1 a player, channel 2 a recorder, both settled, what they received cleared.
struct GangWiringFixture : GangFixture {
    GangWiringFixture() : GangFixture(3, "", {}, true) {
        Open();
        // Channel 3 gets no membership here, which lets the pill rows see it change from none and
        // lets the drop rows load a clip on a channel outside both gangs.
        Member(1, kGangPlayer);
        Member(2, kGangRecorder);
        // Settle must come before Clear: whatever opening the window and joining the gangs send
        // has to arrive first, or it would turn up in the rows that compare a channel's whole
        // block list.
        Settle();
        Clear();
        t.fail_unscripted = false;
    }
    // Start All took the recorders (and the players) to a start at one server time.
    bool Started(int channel) {
        // Each call moves the clock another five seconds, beyond the 400 ms the test loop has
        // already run, to outlast the countdown before a timed start. A row that asks about both
        // channels therefore looks at the second one five seconds later than the first.
        t.Advance(5000);
        // A start counts only when the channel has exactly one, so a gesture that fired twice
        // would not pass as started.
        return sim->Channel(channel)->TimedStarts().size() == 1;
    }
};

// Table-driven: each row raises one event on a fresh window, lets 400 ms pass and then checks the
// effect on the gang state, the boxes shown or the blocks the simulator received.
TEST(GangWindowWiring, EachControlEventReachesItsAction) {
    struct Row {
        const char* event;
        // A raise may hold expectations of its own for state that must be seen in the middle of a
        // gesture, before the clock moves.
        std::function<void(GangWiringFixture&)> raise;
        std::function<void(GangWiringFixture&)> check;
    };
    // Builds the check for a player-gang button: channel 1 must have received exactly these blocks
    // in this order, and the recorder on channel 2 none. The list is captured by copy because the
    // returned check outlives the parameter.
    const auto players_get = [](std::vector<std::string> blocks) {
        return [blocks](GangWiringFixture& f) {
            EXPECT_EQ(f.BlockTexts(1), blocks);
            EXPECT_TRUE(f.BlockTexts(2).empty()) << "the recorder is no player";
        };
    };
    const std::vector<Row> rows = {
        // The keyboard Start All, struck in the cue box (the window previews every key).
        {"Ctrl+R: the recorder gang",
         [](GangWiringFixture& f) {
             f.w->txtCue.SetFocus();
             FrontKey(f.w->txtCue, kKeyR, platform::kCtrlMask, 18);
             EXPECT_FALSE(f.w->LeftButtonHeld()) << "the key's release";
         },
         [](GangWiringFixture& f) {
             EXPECT_TRUE(f.Started(2));
             // Without Shift the stroke must leave the player gang alone, even after the further
             // wait this call adds.
             EXPECT_FALSE(f.Started(1));
         }},
        {"Ctrl+Shift+R: both gangs",
         [](GangWiringFixture& f) { FrontKey(*f.w, kKeyR, platform::kCtrlMask | platform::kShiftMask, 18); },
         [](GangWiringFixture& f) {
             EXPECT_TRUE(f.Started(2));
             EXPECT_TRUE(f.Started(1));
         }},
        {"R alone does nothing", [](GangWiringFixture& f) { FrontKey(*f.w, kKeyR, 0, 'r'); },
         [](GangWiringFixture& f) { EXPECT_FALSE(f.Started(2)); }},
        {"Start All: left held, right pressed on btPlRec(2)",
         [](GangWiringFixture& f) {
             // The order is the gesture: the left goes down first, the right is pressed while it
             // is held, and the right comes up before the left. Only the last release may end the
             // held state checked below.
             f.w->btPlRec(2).UserMouseDown(platform::kLeftButton, 0, 30, 30);
             f.w->btPlRec(2).UserMouseDown(platform::kRightButton, 0, 30, 30);
             f.w->btPlRec(2).UserMouseUp(platform::kRightButton, 0, 30, 30);
             f.w->btPlRec(2).UserMouseUp(platform::kLeftButton, 0, 30, 30);
             EXPECT_FALSE(f.w->LeftButtonHeld());
         },
         [](GangWiringFixture& f) { EXPECT_TRUE(f.Started(2)); }},
        {"Start All: a refusal's box ends the gesture; the right button alone then starts nothing",
         [](GangWiringFixture& f) {
             f.w->btPlRec(2).UserMouseDown(platform::kLeftButton, 0, 30, 30);
             // The user is kept so that it can be put back before the second right press.
             // Otherwise that press could fail for lack of privilege, and the row would prove
             // nothing about the held button.
             const int16_t user = f.t.st->users().CurrentUserIndex();
             f.t.st->users().SetCurrentUserIndex(0);   // logged off while the left is held
             // The answer is queued before the press because the box is raised and answered inside
             // it; the next lines already read its text.
             f.t.services.QueueAnswer(platform::MsgAnswer::OK);   // the privilege refusal
             f.w->btPlRec(2).UserMouseDown(platform::kRightButton, 0, 30, 30);   // its box takes the releases
             EXPECT_NE(f.t.services.Boxes().back().box.text.find("privilege"), std::string::npos);
             // No release has been raised at this point, so the held state can only have been
             // cleared by the refusal itself.
             EXPECT_FALSE(f.w->LeftButtonHeld());
             f.t.st->users().SetCurrentUserIndex(user);
             // With the user back and the left no longer held, this press is an ordinary right
             // press and must not finish the earlier gesture.
             f.w->btPlRec(2).UserMouseDown(platform::kRightButton, 0, 30, 30);
             f.w->btPlRec(2).UserMouseUp(platform::kRightButton, 0, 30, 30);
         },
         [](GangWiringFixture& f) { EXPECT_FALSE(f.Started(2)); }},
        {"btPlRec(1): the right button alone does nothing",
         [](GangWiringFixture& f) {
             f.w->btPlRec(1).UserMouseDown(platform::kRightButton, 0, 30, 30);
             f.w->btPlRec(1).UserMouseUp(platform::kRightButton, 0, 30, 30);
         },
         [](GangWiringFixture& f) { EXPECT_FALSE(f.Started(2)); }},

        // The pills: a left press changes the membership, a right press opens the channel's panel.
        {"player pill picture press", [](GangWiringFixture& f) { f.w->imgPlayPill(3).UserMouseDown(platform::kLeftButton, 0, 30, 30); },
         [](GangWiringFixture& f) { EXPECT_EQ(f.state().GangMembership[3], kGangPlayer); }},
        {"player pill caption press", [](GangWiringFixture& f) { f.w->lblPlayPill(3).UserMouseDown(platform::kLeftButton, 0, 30, 30); },
         [](GangWiringFixture& f) { EXPECT_EQ(f.state().GangMembership[3], kGangPlayer); }},
        {"recorder pill picture press", [](GangWiringFixture& f) { f.w->imgRecPill(3).UserMouseDown(platform::kLeftButton, 0, 30, 30); },
         [](GangWiringFixture& f) { EXPECT_EQ(f.state().GangMembership[3], kGangRecorder); }},
        {"recorder pill caption press", [](GangWiringFixture& f) { f.w->lblRecPill(3).UserMouseDown(platform::kLeftButton, 0, 30, 30); },
         [](GangWiringFixture& f) { EXPECT_EQ(f.state().GangMembership[3], kGangRecorder); }},
        {"right press on a pill opens the channel's panel",
         [](GangWiringFixture& f) { f.w->lblRecPill(3).UserMouseDown(platform::kRightButton, 0, 30, 30); },
         [](GangWiringFixture& f) {
             EXPECT_TRUE(f.t.st->views().IsOpen(ViewKindId::ServerView, 1));
             // The panel must show the channel of the pressed pill, 3, and the press must not also
             // act as a left press and change the membership.
             EXPECT_EQ(f.t.st->views().Selection(ViewKindId::ServerView, 1), 3);
             EXPECT_EQ(f.state().GangMembership[3], kGangNone);
         }},

        // The row's time code into the cue box; a clip dropped on the row's ID.
        {"time code click",
         [](GangWiringFixture& f) {
             f.Settle(2500);   // the poll's round has asked channel 1 for its time code
             // Eleven characters is a full time code such as 00:59:50;00. A failed ASSERT leaves
             // only this lambda: the row's check still runs, and the cue box is then found without
             // its time code.
             ASSERT_EQ(f.w->lblTC(1).Caption().size(), 11u);
             FrontClick(f.w->lblTC(1));
         },
         [](GangWiringFixture& f) { EXPECT_EQ(f.w->txtCue.Text().size(), 11u); }},
        {"a clip dropped on a row's ID",
         [](GangWiringFixture& f) {
             // The drag is set up by hand: the clip travels in these spotbase fields, in both ID
             // forms, and the drop names only the row's label. Domain 1 here against 2 in the next
             // row is the sole difference between a load and a refusal.
             f.spotbase->DragClipID = Id8("NEWS01");
             f.spotbase->DragClipID32 = "NEWS01";
             f.t.st->spotbase.SpotBaseDomain = 1;
             FrontDrop(f.w->lblID(3), f.w->lblID(3));
         },
         [](GangWiringFixture& f) {
             const std::vector<GangFixture::Block> loads = f.BlocksStarting(3, S(sc::kClipInformation));
             ASSERT_FALSE(loads.empty());
             // Only the first matching block is compared, so later requests for the same clip
             // would not fail the row.
             EXPECT_EQ(loads[0], (GangFixture::Block{S(sc::kClipInformation) + Id8("NEWS01"), 5}));
         }},

        {"a clip of another domain dropped on a row's ID is refused with the warning icon",
         [](GangWiringFixture& f) {
             f.spotbase->DragClipID = Id8("NEWS01");
             f.spotbase->DragClipID32 = "NEWS01";
             f.t.st->spotbase.SpotBaseDomain = 2;
             FrontDrop(f.w->lblID(3), f.w->lblID(3));
         },
         [](GangWiringFixture& f) {
             // A refusal has two halves: nothing about the clip may reach the channel, and the
             // operator must get the warning.
             EXPECT_TRUE(f.BlocksStarting(3, S(sc::kClipInformation)).empty());
             const platform::MessageBoxRequest* box = f.t.services.LastBox();
             ASSERT_NE(box, nullptr);
             EXPECT_EQ(box->text, "Clip cannot be loaded!  This server channel is not on the same domain.");
             EXPECT_EQ(box->title, "Wrong Domain");
             EXPECT_EQ(box->buttons, platform::MsgButtons::OK);
             EXPECT_EQ(box->icon, platform::MsgIcon::Exclamation);
         }},

        // The player gang's buttons.
        {"btEject click", [](GangWiringFixture& f) { FrontClick(f.w->btEject); },
         players_get({S(sc::kInPointReset), S(sc::kAutoModeOff), S(sc::kUnload)})},
        {"btStart click", [](GangWiringFixture& f) { FrontClick(f.w->btStart); }, players_get({S(sc::kCueToStart)})},
        {"btFrRev click", [](GangWiringFixture& f) { FrontClick(f.w->btFrRev); },
         players_get({S(sc::kFrameReverse), S(sc::kFrameReverse)})},
        {"btPause click", [](GangWiringFixture& f) { FrontClick(f.w->btPause); }, players_get({S(sc::kShuttleStill)})},
        {"btFrFw click", [](GangWiringFixture& f) { FrontClick(f.w->btFrFw); },
         players_get({S(sc::kFrameForward), S(sc::kFrameForward)})},
        {"btEnd click", [](GangWiringFixture& f) { FrontClick(f.w->btEnd); },
         [](GangWiringFixture& f) { EXPECT_EQ(f.w->ButtonPicture(GangButton::End), 11); }},
        {"btPlay click", [](GangWiringFixture& f) { FrontClick(f.w->btPlay); },
         [](GangWiringFixture& f) {
             const std::vector<std::string> blocks = f.BlockTexts(1);
             ASSERT_FALSE(blocks.empty());
             // Only the first block of the play sequence is pinned; what follows it is left open.
             EXPECT_EQ(blocks[0], S(sc::kEeOff));
         }},
        {"cmdCue(0) click cues to the cue box", [](GangWiringFixture& f) { FrontClick(f.w->cmdCue(0)); },
         players_get({S(sc::kCueAt) + std::string(4, '\0')})},
        {"btStop(0) click stops every member", [](GangWiringFixture& f) { FrontClick(f.w->btStop(0)); },
         [](GangWiringFixture& f) {
             // Unlike the player-gang buttons, this one must reach the recorder as well as the
             // player. The match is on the start of the block, and the channel number is printed
             // on failure.
             for (int c : {1, 2}) EXPECT_FALSE(f.BlocksStarting(c, std::string("\x20", 1)).empty()) << c;
         }},
        {"btAccept click",
         [](GangWiringFixture& f) {
             // The recorder gets a clip and time to report it before the click, so the accept is
             // tried on a member that holds something.
             f.sim->Channel(2)->LoadId(Id8("REC1"));
             f.Settle(8000);
             FrontClick(f.w->btAccept);
         },
         [](GangWiringFixture& f) {
             EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{
                 "This feature is disabled.  To enable go under General Settings on the VozavIvav tab and enable the "
                 "Custom Accept properties."});
         }},
        {"imgAbort click", [](GangWiringFixture& f) { FrontClick(f.w->imgAbort); },
         [](GangWiringFixture& f) {
             // The whole list of boxes is compared, so a second box would fail too. Channel 2 is a
             // recorder but was never told to record.
             EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{"There are no record gang members in record."});
         }},
        {"imgAdd click opens the gang ID dialog", [](GangWiringFixture& f) { FrontClick(f.w->imgAdd); },
         [](GangWiringFixture& f) { EXPECT_TRUE(f.state().GangAddOpen); }},
        {"lblAdd click opens the gang ID dialog", [](GangWiringFixture& f) { FrontClick(f.w->lblAdd); },
         [](GangWiringFixture& f) { EXPECT_TRUE(f.state().GangAddOpen); }},
        {"imgEXIT click closes the window", [](GangWiringFixture& f) { FrontClick(f.w->imgEXIT); },
         [](GangWiringFixture& f) { EXPECT_FALSE(f.state().GangViewOpen); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        // A new fixture for each row, because rows change memberships, log the user off, switch
        // the domain or close the window, and none of that may leak into the next.
        GangWiringFixture f;
        ASSERT_NE(f.w, nullptr);
        r.raise(f);
        f.t.Advance(400);
        r.check(f);
    }
}

// Two quick clicks on a player-gang key are two presses: the front end raises the second press
// as a double click, and the key sends its blocks once per click (frame steps clicked in quick
// succession all reach the gang), through the key and through its ring.
TEST(GangWindowWiring, AQuickSecondClickOnAPlayerKeyIsAClickToo) {
    struct Row {
        const char* key;
        // A function rather than a reference, because the window is built anew for each row and
        // its controls do not exist while the table is filled.
        platform::Control& (*control)(frmGang&);
        std::vector<std::string> once;   // what one click sends to the player
    };
    // One frame click sends its command twice, so the double click on frame forward must deliver
    // four in all.
    const std::string fw = S(sc::kFrameForward), rev = S(sc::kFrameReverse);
    const Row rows[] = {
        {"frame forward", [](frmGang& w) -> platform::Control& { return w.btFrFw; }, {fw, fw}},
        {"frame back", [](frmGang& w) -> platform::Control& { return w.btFrRev; }, {rev, rev}},
        {"frame forward's ring",
         [](frmGang& w) -> platform::Control& { return w.shBT(static_cast<int>(GangButton::FrFw)); }, {fw, fw}},
        {"start", [](frmGang& w) -> platform::Control& { return w.btStart; }, {S(sc::kCueToStart)}},
        {"pause", [](frmGang& w) -> platform::Control& { return w.btPause; }, {S(sc::kShuttleStill)}},
        {"eject", [](frmGang& w) -> platform::Control& { return w.btEject; },
         {S(sc::kInPointReset), S(sc::kAutoModeOff), S(sc::kUnload)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        GangWiringFixture f;
        // This one call stands for both clicks. A key wired to the click event alone would send
        // its blocks once and miss the second press.
        qvx_test::FrontDblClick(row.control(*f.w));
        f.t.Advance(400);
        // The expected list is the single click's blocks repeated whole, not each block doubled:
        // eject gives in-point reset, auto mode off and unload, then the same three again.
        std::vector<std::string> twice = row.once;
        twice.insert(twice.end(), row.once.begin(), row.once.end());
        EXPECT_EQ(f.BlockTexts(1), twice);
        EXPECT_TRUE(f.BlockTexts(2).empty()) << "the recorder is no player";
    }
}

}  // namespace
}  // namespace qvx
