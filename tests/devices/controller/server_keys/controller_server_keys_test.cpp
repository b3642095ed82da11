// The external controller's keys and wheel on a server channel, against the video-server
// simulator on the manual clock: each function sends its blocks to the driven channel and its
// protect partner and lights the buttons of the panels that show the channel; the guard stops a
// checked key before anything is sent, the key lock the wheel too, and no key asks a level; two
// panels on one channel both follow; the wheel turns the panels' knobs, whose timers send.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "channel_views/channel_labels.h"
#include "channel_views/channel_menu.h"
#include "channel_views/channel_menu_roles.h"
#include "core/settings.h"
#include "device_link/active_device.h"
#include "device_link/controller_roles.h"
#include "devices/controller/server_keys/controller_server_keys.h"
#include "panels/fast_cue_dialog.h"
#include "panels/panel_marks.h"
#include "server_link/id_conversations.h"
#include "server_link/jog_shuttle.h"
#include "spotbase/spot_info_window.h"
#include "tests/panels/panel_fixture.h"

namespace qvx {
namespace {

// The controller's state, until the controller itself plays it.
struct ControllerStateDouble : SearchKnobControl {
    // Tests write and read this object directly. Since Controller() hands out a reference to it, a
    // key that changes the state, as Display Mode does, is seen here at once.
    SearchKnobState state;
    SearchKnobState& Controller() override { return state; }
};

// The windows the keys open: which channel each was asked for.
struct KeyWindowsDouble : LoadIdWindow, AddIdWindow, SpotInfoWindow, SubClipWindow, SegmentingViewWindows {
    // For the four windows -1 means not asked for, so that a call with channel 0 would still show.
    // The segmenting slot can use 0 for the same purpose, because views count from 1.
    int load = -1, add = -1, info = -1, sub = -1, segmenting_slot = 0;
    SegmentingStart start;
    // Thirteen entries let views 1 to 12 index the array directly; entry 0 is not read.
    std::array<bool, 13> open{};
    void ShowLoadId(int channel) override { load = channel; }
    void ShowAddId(int channel) override { add = channel; }
    void ShowSpotInfoOf(int channel) override { info = channel; }
    void ShowSubClip(int channel) override { sub = channel; }
    // The range is tested before the index is used, so a slot outside 1 to 12 reads as closed
    // instead of reaching past the array.
    bool SegmentingViewOpen(int slot) const override { return slot >= 1 && slot <= 12 && open[static_cast<size_t>(slot)]; }
    // Only the last request is kept, and open[slot] is not set by it. A test that wants a view to
    // count as taken must set the flag itself.
    void OpenSegmentingView(int slot, const SegmentingStart& s) override {
        segmenting_slot = slot;
        start = s;
    }
    void KeepSegmentingStartChannel(int channel) override { kept_channel = channel; }
    int kept_channel = 0;
};

// The command blocks a channel received, in order (the polls left out).
std::vector<std::string> KeyBlocks(VideoServerSim& sim, int channel) {
    // The filter works on everything the simulator holds for the channel and removes nothing from
    // it, so repeated calls return a growing list until the test clears it.
    std::vector<std::string> out;
    for (const std::string& b : sim.Channel(channel)->ReceivedBlocks()) {
        // An empty block has no first byte to look at, so it must be passed over before the next
        // line reads b[0].
        if (b.empty()) continue;
        // Plain char may be signed. Without the cast 0xA4 and 0xCC would come out negative and
        // match none of the constants below.
        const auto first = static_cast<uint8_t>(b[0]);
        // The two frame steps are compared whole, because other blocks that start with 0xC1 are
        // not to be counted as key commands.
        const bool frame = b == B({0xC1, 0x01, 0x01}) || b == B({0xC1, 0x02, 0x01});
        // A key that sends a block with a new first byte needs that byte added here. Otherwise the
        // block is dropped silently, and a test expecting an empty list would pass wrongly.
        if (first == 0x20 || first == 0x21 || first == 0x22 || first == 0x24 || first == 0x40 || first == 0xA4 ||
            first == 0x60 || first == 0xCC || frame)
            out.push_back(b);
    }
    return out;
}

// A station with one open panel, the key functions under test and doubles for what surrounds them.
// A test sets the driven channel with Drive, presses with Key, Jog or Shuttle, lets the manual
// clock run so that the blocks arrive, and compares Sent.
struct ControllerFixture : OpenPanelFixture {
    ControllerStateDouble controller;
    KeyWindowsDouble windows;
    // Not owned: the station holds the subsystem, and this is the interface it offers through the
    // roles.
    ServerKnobRoutines* routines = nullptr;

    explicit ControllerFixture(std::string sv1 = ProtectKeys(), std::string extra = "")
        : OpenPanelFixture(std::move(sv1), std::move(extra), [](Station& st, ChannelPanels& panels) {
              // The subsystem takes the channel panels in its constructor, so it is added from
              // this callback, where the base fixture has both the station and the panels at hand.
              st.AddSubsystem(std::make_unique<ServerKnobFunctions>(panels));
          }) {
        // The doubles are members of this class and come to life only after the base is built. The
        // body of the constructor is therefore the first place where they can be registered.
        auto& roles = t.st->roles();
        roles.Register<SearchKnobControl>(controller);
        roles.Register<LoadIdWindow>(windows);
        roles.Register<AddIdWindow>(windows);
        roles.Register<SpotInfoWindow>(windows);
        roles.Register<SubClipWindow>(windows);
        roles.Register<SegmentingViewWindows>(windows);
        routines = roles.Find<ServerKnobRoutines>();
        // The controller drives channel 1 from the panel.
        Drive(1, p->Slot());
        // Boxes shown while the station and panel opened must not count, since many tests expect
        // exactly one box or none.
        t.services.ClearBoxes();
    }
    // This only sets state and presses nothing. Channel and panel slot are separate on purpose:
    // slot 0 means the controller drives the channel from somewhere other than a channel panel.
    void Drive(int channel, int panel_slot) {
        controller.state.DeviceKind = 1;
        controller.state.Device = static_cast<int16_t>(channel);
        views().handover().SearchKnobPanel = static_cast<int16_t>(panel_slot);
    }
    // Key 1 holds function n; the controller presses it.
    void Key(int n, int key_index = 0) {
        // The index counts from 0, so index 0 is key 1 and index 19 is key 20. The assignment goes
        // into the live settings just before the press, which means RunKey has to read the table
        // at each press.
        t.st->settings().searchKnob.SearchKnobSVKeys[static_cast<size_t>(key_index)] = static_cast<int16_t>(n);
        routines->RunKey(controller.state.Device, key_index);
    }
    // The two wheel calls differ in what the last argument carries. For jog it is the signed step,
    // and the ring position travels in the controller state; for shuttle it is the position
    // itself.
    void Jog(int position, int step) {
        controller.state.JogPosition = static_cast<int16_t>(position);
        routines->RunWheel(controller.state.Device, true, step);
    }
    void Shuttle(int position) { routines->RunWheel(controller.state.Device, false, position); }
    std::vector<std::string> Sent(int channel = 1) { return KeyBlocks(*sim, channel); }
    IdConversations& server_conv() { return panels->server().conversations; }
    int Mode(frmSRV* panel) { return link().jog_shuttle().SearchMode(panel->Slot()); }
    // Returns a second panel showing channel 1, or null if none opened, so callers must check. The
    // blocks caused by opening it are cleared before the return.
    frmSRV* OpenSecondOnChannel1() {
        frmSRV* q = Open();
        if (q && q->Channel() != 1) {
            // The channel list counts from 0, so entry 0 is channel 1. The wait lets the panel
            // settle on its new channel before the blocks are cleared.
            q->cmbCH.UserSelect(0);
            t.Advance(600);
        }
        Clear();
        return q;
    }
};

TEST(ControllerServerKeys, RegisteredBesideTheChannelPanels) {
    ControllerFixture f;
    ASSERT_NE(f.routines, nullptr);
    // Finding the role proves only that something answers to it; the cast proves that it is the
    // class added by the fixture.
    EXPECT_NE(dynamic_cast<ServerKnobFunctions*>(f.routines), nullptr);
}

TEST(ControllerServerKeys, TransportKeysSendToTheChannelAndItsPartnerAndLightThePanel) {
    // A null button means the case has no momentary picture to check. Otherwise pressed is the
    // picture while the button is lit, and the released picture is one lower: First Frame shows
    // 52, then 51.
    struct Case {
        int function;
        std::vector<std::string> blocks;
        std::function<const platform::Image*(frmSRV&)> button;
        int pressed;
    };
    const std::vector<Case> cases = {
        {kSvKeyFirstFrame, {B({0x20, 0x31})}, [](frmSRV& p) { return &p.transport.btStart; }, 52},
        {kSvKeyFrameBack, {B({0xC1, 0x02, 0x01}), B({0xC1, 0x02, 0x01})}, [](frmSRV& p) { return &p.transport.btFrRev; }, 20},
        {kSvKeyFrameForward, {B({0xC1, 0x01, 0x01}), B({0xC1, 0x01, 0x01})}, [](frmSRV& p) { return &p.transport.btFrFw; }, 16},
        {kSvKeyEject, {B({0x40, 0x20}), B({0x40, 0x40}), B({0xA4, 0x02, 0x00, 0x00, 0x00, 0x00})},
         [](frmSRV& p) { return &p.transport.btEject; }, 8},
        {kSvKeyRewind, {B({0x20, 0x20})}, nullptr, 0},
        {kSvKeyFastForward, {B({0x20, 0x10})}, nullptr, 0},
        {kSvKeyPlay, {B({0x20, 0x60}), B({0x20, 0x01})}, nullptr, 0},
        {kSvKeyStop, {B({0x20, 0x0F})}, nullptr, 0},   // the channel stands stopped: eject
        {kSvKeyPause, {B({0x21, 0x13, 0x00})}, nullptr, 0},   // the panel is in shuttle
        {kSvKeySearchVar, {B({0x21, 0x12, 0x00})}, nullptr, 0},   // shuttle becomes var
    };
    // Each case gets a fresh station. Some expectations rest on the starting state, Stop on a
    // stopped channel and Search Var on a panel in shuttle, and an earlier key would spoil it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        ControllerFixture f;
        f.Key(c.function);
        // Checked before the clock moves, so the button has to light within the key call itself
        // and not on a later timer.
        if (c.button) EXPECT_EQ(f.p->MomentaryPicture(*c.button(*f.p)), c.pressed);
        f.t.Advance(200);
        EXPECT_EQ(f.Sent(1), c.blocks);
        EXPECT_EQ(f.Sent(2), c.blocks) << "the protect partner follows";
        // The two waits add up to 400 ms, which is past the 250 ms after which the button is
        // released.
        f.t.Advance(200);
        if (c.button) EXPECT_EQ(f.p->MomentaryPicture(*c.button(*f.p)), c.pressed - 1) << "released after 250 ms";
        if (c.function == kSvKeySearchVar) EXPECT_EQ(f.Mode(f.p), kSearchModeVar);
        EXPECT_TRUE(f.t.services.Boxes().empty());
    }
}

TEST(ControllerServerKeys, StopStopsAPlayingChannelAndPlayReverseStartsThePanelsPoll) {
    ControllerFixture f;
    // The channel has to be playing first: Stop then sends 20 00, whereas on a stopped channel the
    // same key sends 20 0F.
    f.Transport(1, "\x20\x01");
    f.Clear();
    f.Key(kSvKeyStop);
    f.t.Advance(300);
    EXPECT_EQ(f.Sent(1), std::vector<std::string>{B({0x20, 0x00})});

    f.Clear();
    f.Key(kSvKeyPlayReverse);
    EXPECT_EQ(f.p->Picture(ViewControl::btPlRev, 0), kPictureReversePlayLit);
    EXPECT_TRUE(f.p->timePLREV.Enabled());
    f.t.Advance(260);
    const std::vector<std::string> sent = f.Sent(1);
    // How many polls fit into the wait is left open, so only the first two blocks are compared.
    // The assertion also keeps the indexing below within the list.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], B({0x21, 0x22, 0x40}));
    EXPECT_EQ(sent[1], B({0x60, 0x2E})) << "the panel's reverse-play poll runs on";
}

TEST(ControllerServerKeys, StopOnARecordingChannelAsksFirstAndEjectsAsARecordCommand) {
    ControllerFixture f(ProtectKeys(0, 1));   // the partner follows record commands only
    f.Transport(1, "\x20\x02");
    f.Clear();
    // No: nothing is sent.
    f.t.services.QueueAnswer(platform::MsgAnswer::No);
    // The answer must be queued before the press, because the question is put and answered inside
    // the key call.
    f.Key(kSvKeyStop);
    f.t.Advance(300);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text, "This server channel is currently in record.  Are you sure you would like to proceed?");
    EXPECT_TRUE(f.Sent(1).empty());
    // Yes: eject as a record command, which the partner repeats.
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    f.Key(kSvKeyStop);
    f.t.Advance(300);
    EXPECT_EQ(f.Sent(1), std::vector<std::string>{B({0x20, 0x0F})});
    // The partner is set to repeat record commands only, so its copy of the block is the proof
    // that this eject went out as one. A stop sent as a play command would leave this list empty.
    EXPECT_EQ(f.Sent(2), std::vector<std::string>{B({0x20, 0x0F})});
}

TEST(ControllerServerKeys, RecordSendsAsARecordCommandAndAPlayOnlyChannelRefusesIt) {
    ControllerFixture f;
    f.Key(kSvKeyRecord);
    f.t.Advance(300);
    EXPECT_EQ(f.Sent(1), (std::vector<std::string>{B({0x20, 0x60}), B({0x20, 0x02})}));
    EXPECT_EQ(f.Sent(2), (std::vector<std::string>{B({0x20, 0x60}), B({0x20, 0x02})}));

    // A second station whose channel 1 is set to play only. The refusal has to come from the
    // guard, as the same Record key worked on the station above.
    ControllerFixture g(ProtectKeys() + "SV_Function=1\r\n");
    // The refusal boxes come up without a queued answer, and with this switch off that does not
    // fail the test.
    g.t.fail_unscripted = false;
    for (int n : {kSvKeyRecord, kSvKeyAddId}) {
        // Cleared for each key so that the count of one below belongs to that key alone.
        g.t.services.ClearBoxes();
        g.Key(n);
        ASSERT_EQ(g.t.services.Boxes().size(), 1u) << n;
        EXPECT_EQ(g.t.services.Boxes()[0].box.text, "This function can't be executed because this server channel is for play only.");
    }
    g.t.Advance(300);
    EXPECT_TRUE(g.Sent(1).empty());
    // Still -1: Add ID was refused before its window was asked for.
    EXPECT_EQ(g.windows.add, -1);
}

TEST(ControllerServerKeys, KeyLockRefusesCheckedKeysAndTheWheelButNotTheWayOff) {
    ControllerFixture f("SV_Key_Lock=1\r\n");
    // A clip has to be loaded for the later steps, since ID Information opens nothing without one
    // and Protect sends the clip's ID.
    f.LoadAndShow(f.p);
    f.t.fail_unscripted = false;
    f.Clear();
    f.Key(kSvKeyPlay);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text, "This function can't be executed because this server channel has the key lock on.");
    // The wheel moves the channel: nothing on a key-locked one, without a word.
    f.t.services.ClearBoxes();
    f.Jog(40, 3);
    f.Shuttle(5);
    // Long enough for both wheel timers, about 160 ms for jog and 50 ms for shuttle, so a block
    // that was merely delayed would show up here.
    f.t.Advance(600);
    EXPECT_TRUE(f.t.services.Boxes().empty());
    EXPECT_TRUE(f.Sent(1).empty());
    // The unchecked keys work: the display, the windows, Protect and the panel's channel.
    f.Key(kSvKeyDisplayMode);
    EXPECT_TRUE(f.controller.state.ServerTimecodeMode);
    f.Key(kSvKeyIdInformation);
    EXPECT_EQ(f.windows.info, 1);
    f.Key(kSvKeySegmenting);
    EXPECT_EQ(f.windows.segmenting_slot, 1);
    f.Key(kSvKeyProtect);
    f.t.Advance(300);
    EXPECT_EQ(f.Sent(1), std::vector<std::string>{B({0xCC, 0x84}) + Id8("NEWS01") + B({0x00, 0x01, 0x00, 0x01})});
    // The channel functions are numbered in a row from channel 1, so adding 4 selects channel 5.
    f.Key(kSvKeyChannel1 + 4);
    EXPECT_EQ(f.p->Channel(), 5);
    EXPECT_TRUE(f.t.services.Boxes().empty());
}

TEST(ControllerServerKeys, AnOffLineChannelRefusesCheckedKeysButNotTheUncheckedOnes) {
    ControllerFixture f;
    f.t.fail_unscripted = false;
    f.p->cmbCH.UserSelect(2);   // channel 3: no server, off line
    f.t.Advance(600);
    ASSERT_EQ(f.p->Channel(), 3);
    // The guard looks at the channel held in the controller state, so that must name channel 3
    // too, not just the panel.
    f.Drive(3, f.p->Slot());
    f.t.services.ClearBoxes();
    f.Key(kSvKeyPlay);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text,
              "This function can't be executed because the server channel is off line (no communication).");
    f.t.services.ClearBoxes();
    f.Key(kSvKeyDisplayMode);
    EXPECT_TRUE(f.controller.state.ServerTimecodeMode);
    f.Key(kSvKeyChannel1 + 1);
    EXPECT_EQ(f.p->Channel(), 2);
    EXPECT_TRUE(f.t.services.Boxes().empty());
}

TEST(ControllerServerKeys, ALockByAnotherApplicationRefusesWithItsMessage) {
    ControllerFixture f;
    f.t.fail_unscripted = false;
    // The lock is answered per channel through this function; here it reports channel 1 alone as
    // locked.
    f.locks.locked = [](int ch) { return ch == 1; };
    f.Key(kSvKeyFastForward);
    f.t.Advance(300);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text,
              "This function can't be executed because this server channel is locked by another application.");
    EXPECT_TRUE(f.Sent(1).empty());
}

// The controller asks no level: record, eject and protect go out with nobody logged on.
TEST(ControllerServerKeys, RecordEjectAndProtectWorkWithNobodyLoggedOn) {
    ControllerFixture f;
    f.LoadAndShow(f.p);
    f.t.st->users().SetCurrentUserIndex(0);   // nobody logged on
    f.Clear();
    f.t.services.ClearBoxes();
    // The three keys are pressed with no time passing between them. The expected list therefore
    // also checks the order: one block for Protect, three for Eject, then two for Record.
    for (int n : {kSvKeyProtect, kSvKeyEject, kSvKeyRecord}) f.Key(n);
    f.t.Advance(300);
    EXPECT_EQ(f.Sent(1), (std::vector<std::string>{B({0xCC, 0x84}) + Id8("NEWS01") + B({0x00, 0x01, 0x00, 0x01}),
                                                   B({0x40, 0x20}), B({0x40, 0x40}), B({0xA4, 0x02, 0x00, 0x00, 0x00, 0x00}),
                                                   B({0x20, 0x60}), B({0x20, 0x02})}));
    EXPECT_TRUE(f.t.services.Boxes().empty());
}

TEST(ControllerServerKeys, ProtectTurnsTheLoadedClipsFlagOverWithoutThePartner) {
    ControllerFixture f;
    f.LoadAndShow(f.p);
    // Lets the traffic of loading run out, so that the clear below leaves nothing that could
    // arrive late and be taken for the key's block.
    f.t.Advance(500);
    f.Clear();
    f.Key(kSvKeyProtect);
    f.t.Advance(300);
    const std::string id = Id8("NEWS01");
    EXPECT_EQ(f.Sent(1), std::vector<std::string>{B({0xCC, 0x84}) + id + B({0x00, 0x01, 0x00, 0x01})});
    // The partner repeats both play and record commands in this setup, as the transport and record
    // tests show. An empty list means the protect block was sent as neither.
    EXPECT_TRUE(f.Sent(2).empty());
}

TEST(ControllerServerKeys, UnassignedAndUnknownFunctionsDoNothing) {
    ControllerFixture f;
    // None of these numbers selects a function. The result must be silence, with no block and no
    // refusal box, even though the channel itself is ready to take commands.
    for (int n : {0, -1, 46, 300}) f.Key(n);
    f.t.Advance(300);
    EXPECT_TRUE(f.Sent(1).empty());
    EXPECT_TRUE(f.t.services.Boxes().empty());
    // The key index picks the table entry: key 20 is SV_Button20.
    f.Key(kSvKeyFastForward, 19);
    f.t.Advance(300);
    EXPECT_EQ(f.Sent(1), std::vector<std::string>{B({0x20, 0x10})});
}

TEST(ControllerServerKeys, DisplayModeTurnsOverAndTrimSendsNothingButALogLine) {
    ControllerFixture f;
    f.Key(kSvKeyDisplayMode);
    EXPECT_TRUE(f.controller.state.ServerTimecodeMode);
    // The second press must bring the flag back; a key that only set it would pass the first
    // check.
    f.Key(kSvKeyDisplayMode);
    EXPECT_FALSE(f.controller.state.ServerTimecodeMode);
    f.Key(kSvKeyTrimFront);
    f.Key(kSvKeyTrimBack);
    f.t.Advance(300);
    EXPECT_TRUE(f.Sent(1).empty());
    EXPECT_NE(f.t.Log().find("Trim Front key pressed, nothing sent"), std::string::npos);
    EXPECT_NE(f.t.Log().find("Trim Back key pressed, nothing sent"), std::string::npos);
}

TEST(ControllerServerKeys, ChannelKeysMoveTheControllersPanelAndWrap) {
    ControllerFixture f;
    // One below channel 1 would be 0, which is not a channel, so the step goes round to 96.
    f.Key(kSvKeyPreviousServer);
    EXPECT_EQ(f.p->Channel(), 96) << "1 wraps to 96";
    // The panel keeps its slot while its channel changes, so the controller stays tied to the same
    // panel.
    EXPECT_EQ(f.views().handover().SearchKnobPanel, f.p->Slot());
    f.Drive(96, f.p->Slot());
    f.Key(kSvKeyNextServer);
    EXPECT_EQ(f.p->Channel(), 1) << "96 wraps to 1";
    f.Key(kSvKeyChannel1 + 4);
    EXPECT_EQ(f.p->Channel(), 5);
    f.Key(kSvKeyChannel16);
    EXPECT_EQ(f.p->Channel(), 16);
    // Driven from another window (no panel of its own): the keys leave every panel alone.
    f.Drive(16, 0);
    f.Key(kSvKeyNextServer);
    f.Key(kSvKeyChannel1);
    EXPECT_EQ(f.p->Channel(), 16);
}

TEST(ControllerServerKeys, TwoPanelsOnOneChannelBothFollowTheFirstSpeaksForBoth) {
    ControllerFixture f;
    f.LoadAndShow(f.p);
    frmSRV* q = f.OpenSecondOnChannel1();
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->Channel(), 1);
    // The panel in the lower slot is the first one. The order is worked out here because the test
    // does not assume which slot the second panel was given.
    frmSRV* first = f.p->Slot() < q->Slot() ? f.p : q;
    frmSRV* second = first == f.p ? q : f.p;
    const VideoStandard vs = VideoStandard::Ntsc;
    // The two panels get different ends and marks so that each block tells which panel it came
    // from.
    first->lblEom.Show(Timecode::FromText(vs, "00:01:00;00"));
    second->lblEom.Show(Timecode::FromText(vs, "00:00:30;00"));
    first->lblMarkIn.Show(Timecode::FromText(vs, "00:00:10;00"));
    second->lblMarkIn.Show(Timecode::FromText(vs, "00:00:20;00"));

    // Last Frame cues once from each panel's end.
    f.Key(kSvKeyLastFrame);
    f.t.Advance(200);
    // In these blocks the second byte after 24 31 holds the seconds and the third the minutes,
    // with decimal digits written as hex. One minute gives 00 00 01 00 from the first panel, and
    // thirty seconds gives 00 30 00 00 from the second.
    EXPECT_EQ(f.Sent(1), (std::vector<std::string>{B({0x24, 0x31, 0x00, 0x00, 0x01, 0x00}), B({0x24, 0x31, 0x00, 0x30, 0x00, 0x00})}));
    EXPECT_EQ(first->MomentaryPicture(first->transport.btEnd), 12);
    EXPECT_EQ(second->MomentaryPicture(second->transport.btEnd), 12);

    // Goto In: the first panel's mark only.
    f.Clear();
    f.Key(kSvKeyGotoIn);
    f.t.Advance(200);
    // Ten seconds, written 0x10, is the first panel's mark. The second panel's twenty seconds must
    // not be sent, as the channel can only go to one place.
    EXPECT_EQ(f.Sent(1), std::vector<std::string>{B({0x24, 0x31, 0x00, 0x10, 0x00, 0x00})});

    // Mark In: both panels take the channel's time code.
    const Timecode now = f.link().Channel(1)->ChannelTimecode;
    f.Key(kSvKeyMarkOut);
    EXPECT_EQ(first->lblMarkOut.Value(), now);
    EXPECT_EQ(second->lblMarkOut.Value(), now);
    // The out mark is held in two places on a panel, the label and the field on its marks, and
    // both have to receive the same time.
    EXPECT_EQ(first->marks().lblSubEOM.Value(), now);
    EXPECT_EQ(second->marks().lblSubEOM.Value(), now);
    EXPECT_EQ(first->marks().Picture(first->marks().btENOUT), kMarkButtonPressed);

    // The wheel drives both knobs.
    f.Jog(40, 3);
    EXPECT_EQ(first->knob().Picture(), 10);
    EXPECT_EQ(second->knob().Picture(), 10);
    EXPECT_EQ(f.Mode(first), kSearchModeJog);
    EXPECT_EQ(f.Mode(second), kSearchModeJog);

    // Add Subclip hands the first panel's marks over.
    f.Key(kSvKeyAddSubclip);
    EXPECT_EQ(f.windows.sub, 1);
    // This is the first panel's ten seconds. Both panels have a mark in, so the check would fail
    // if the second one's twenty seconds were handed over.
    EXPECT_EQ(f.server_conv().SubClip().som, first->lblMarkIn.Value());
    EXPECT_EQ(f.server_conv().SubClip().channel, 1);
}

TEST(ControllerServerKeys, AChannelNoPanelShowsTakesTransportButNothingOfAPanel) {
    ControllerFixture f;
    // No panel shows channel 2, so the keys that take a mode, an end or a mark from a panel have
    // nothing to work with. Of all the presses below, only Play and First Frame leave blocks: two
    // and one.
    f.Drive(2, 0);   // as from a segmenting view on channel 2
    f.Key(kSvKeyPlay);
    f.Key(kSvKeyPause);
    f.Key(kSvKeySearchVar);
    f.Key(kSvKeyLastFrame);
    f.Key(kSvKeyGotoIn);
    f.Key(kSvKeyFirstFrame);
    f.Jog(40, 3);
    f.Shuttle(5);
    f.t.Advance(600);
    EXPECT_EQ(f.Sent(2), (std::vector<std::string>{B({0x20, 0x60}), B({0x20, 0x01}), B({0x20, 0x31})}));
    EXPECT_TRUE(f.Sent(1).empty()) << "the panel on channel 1 is left alone";
    EXPECT_NE(f.p->MomentaryPicture(f.p->transport.btStart), 52);
    // Picture 1 is the knob at rest, so neither wheel movement reached the panel on the other
    // channel.
    EXPECT_EQ(f.p->knob().Picture(), 1);
}

TEST(ControllerServerKeys, KeysOpenTheirWindowsOnTheDrivenChannel) {
    ControllerFixture f;
    f.Key(kSvKeyLoadId);
    EXPECT_EQ(f.windows.load, 1);
    EXPECT_EQ(f.panels->menu().HandOver.LoadIDChannel, 1);
    f.Key(kSvKeyAddId);
    EXPECT_EQ(f.windows.add, 1);
    EXPECT_EQ(f.panels->menu().HandOver.AddIDChannel, 1);
    // ID Information with no clip loaded opens nothing and hands nothing over; with one it opens
    // on the channel.
    f.Key(kSvKeyIdInformation);
    EXPECT_EQ(f.windows.info, -1);
    // This flag must stay down as well. Left up, it would be a request with no window opened to
    // take it.
    EXPECT_FALSE(f.panels->menu().HandOver.SpotInfoFromChannel);
    f.LoadAndShow(f.p);
    f.t.Advance(500);
    f.Key(kSvKeyIdInformation);
    EXPECT_EQ(f.windows.info, 1);
    EXPECT_EQ(f.server_conv().SpotInfoAsked().channel, 1);
    // Fast Cue on the channel.
    f.Key(kSvKeyFastCue);
    ASSERT_NE(f.panels->FastCue(), nullptr);
    EXPECT_TRUE(f.panels->menu().HandOver.CueTargetServer);
    EXPECT_EQ(f.panels->menu().HandOver.CueTargetUnit, 1);
    // Segmenting: the first free view, the panel's marks; all twelve open: nothing, and the
    // channel is not left for a view opened later.
    f.windows.open[1] = true;
    f.p->lblMarkIn.Show(Timecode::FromText(VideoStandard::Ntsc, "00:00:05;00"));
    f.Key(kSvKeySegmenting);
    EXPECT_EQ(f.windows.segmenting_slot, 2);
    EXPECT_EQ(f.windows.kept_channel, 1);
    EXPECT_EQ(f.panels->menu().HandOver.SubClipSOM, f.p->lblMarkIn.Value());
    // The view itself starts on the channel with the panel's marks.
    EXPECT_EQ(f.windows.start.channel, 1);
    EXPECT_EQ(f.windows.start.mark_in, f.p->lblMarkIn.Value());
    f.windows.open.fill(true);
    // Both records still hold values from the press before. They are set to 0 so that a 0
    // afterwards proves nothing was called.
    f.windows.segmenting_slot = 0;
    f.windows.kept_channel = 0;
    f.Drive(2, 0);
    f.Key(kSvKeySegmenting);
    EXPECT_EQ(f.windows.segmenting_slot, 0);
    EXPECT_EQ(f.windows.kept_channel, 0) << "nothing handed over for a view that did not open";
}

// The ID information window open on NEWS01 from the controller's key; the controller moves to a
// channel with no clip and its key is pressed again. The window keeps its clip: the operator's
// change goes to NEWS01 at OK.
TEST(ControllerServerKeys, IdInformationOnAChannelWithoutAClipLeavesTheOpenWindowItsClip) {
    // Filled in by the callback while the fixture is being built, which is why it is declared
    // first and captured by reference. The station owns the editor.
    IdInformationEditor* editor = nullptr;
    // The plain panel fixture is used because this test needs the real ID information window,
    // where ControllerFixture would put its double in that role.
    OpenPanelFixture f(ProtectKeys(0, 0), "", [&editor](Station& st, ChannelPanels& panels) {
        st.AddSubsystem(std::make_unique<ServerKnobFunctions>(panels));
        editor = &st.AddSubsystem(std::make_unique<IdInformationEditor>());
    });
    ControllerStateDouble controller;
    f.t.st->roles().Register<SearchKnobControl>(controller);
    ServerKnobRoutines* routines = f.t.st->roles().Find<ServerKnobRoutines>();
    ASSERT_NE(routines, nullptr);
    // Does the work of Drive and Key in one: it sets channel and panel slot, assigns ID
    // Information to key 1 and presses it.
    const auto key = [&](int channel, int panel_slot) {
        controller.state.DeviceKind = 1;
        controller.state.Device = static_cast<int16_t>(channel);
        f.views().handover().SearchKnobPanel = static_cast<int16_t>(panel_slot);
        f.t.st->settings().searchKnob.SearchKnobSVKeys[0] = static_cast<int16_t>(kSvKeyIdInformation);
        routines->RunKey(controller.state.Device, 0);
    };
    f.LoadAndShow(f.p);
    f.t.Advance(500);
    key(1, f.p->Slot());
    f.t.Advance(1500);
    ASSERT_NE(editor->window(), nullptr);
    // The reference is kept across the second key press. That fits the point of the test, which is
    // that the same window stays open with its clip.
    frmSpotInfo& w = *editor->window();
    ASSERT_TRUE(w.Loaded());
    ASSERT_EQ(w.txtID.Text(), "NEWS01");
    ASSERT_EQ(w.description.txtDESC.Text(), "Evening news");

    key(3, 0);   // channel 3 has no clip loaded
    f.t.Advance(300);
    EXPECT_TRUE(w.Loaded());
    IdConversations& c = f.t.st->conversations();
    // What was asked for must still name the first clip and channel 1. If the second press
    // overwrote either, OK could write the new text to the wrong clip or channel.
    EXPECT_EQ(c.SpotInfoAsked().id8, Id8("NEWS01"));
    EXPECT_EQ(c.SpotInfoAsked().channel, 1);

    // Cleared so that the blocks collected below come from OK alone.
    f.Clear();
    w.description.txtDESC.UserSetText("Late evening news");
    w.cmdOK.Click();
    f.t.Advance(1000);
    std::vector<std::string> writes;
    for (const std::string& b : f.sim->Channel(1)->ReceivedBlocks())
        if (b.size() >= 2 && b[0] == '\xCF' && b[1] == '\x44') writes.push_back(b);
    // Exactly one write is expected; a second would mean the change was sent twice.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size(), 70u);
    // The clip's eight-character ID follows the two command bytes, so it is taken from offset 2.
    // This ties the write to NEWS01 and not to whatever channel 3 holds.
    EXPECT_EQ(writes[0].substr(2, 8), Id8("NEWS01"));
    // Only the first 17 characters are compared, the length of the typed text, so anything that
    // follows it in the stored field does not matter.
    EXPECT_EQ(f.sim->options().Catalogue(1).clips[Id8("NEWS01")].description.substr(0, 17), "Late evening news");
}

TEST(ControllerServerKeys, JogTurnsThePanelToJogAndItsTimerSendsUntilTheWheelStops) {
    // The picture follows the ring position and the block follows the step. In these rows the
    // picture is a quarter of the position, rounded down and not below 1: 44 gives 11, 7 gives 1
    // and so does 0.
    struct Case {
        int position, step, picture;
        std::string block;
    };
    // The sign of the step picks the second byte, 0x11 forward and 0x21 back, and its size picks
    // the last two. Steps 1 and -1 both end in 16 5C, and 12 and -9 both end in 3C E6, so the
    // largest steps share one value.
    const std::vector<Case> cases = {
        {0, 1, 1, B({0x22, 0x11, 0x16, 0x5C})},   {7, 2, 1, B({0x22, 0x11, 0x1C, 0xE6})},
        {40, 3, 10, B({0x22, 0x11, 0x20, 0x00})}, {80, 8, 20, B({0x22, 0x11, 0x38, 0xE6})},
        {44, 12, 11, B({0x22, 0x11, 0x3C, 0xE6})}, {20, -1, 5, B({0x22, 0x21, 0x16, 0x5C})},
        {20, -9, 5, B({0x22, 0x21, 0x3C, 0xE6})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        ControllerFixture f;
        f.Jog(c.position, c.step);
        EXPECT_EQ(f.Mode(f.p), kSearchModeJog);
        EXPECT_EQ(f.p->knob().Picture(), c.picture);
        // The wheel call itself only sets the mode, the picture and the timer; the block goes out
        // on the timer's tick.
        EXPECT_TRUE(f.p->knob().timeJOG.Enabled());
        f.t.Advance(160);
        EXPECT_EQ(f.Sent(1), std::vector<std::string>{c.block});
        EXPECT_EQ(f.Sent(2), std::vector<std::string>{c.block}) << "as a play command";
        // No further movement: the next tick sends jog still and the timer stops.
        f.t.Advance(150);
        EXPECT_EQ(f.Sent(1), (std::vector<std::string>{c.block, B({0x21, 0x11, 0x00})}));
        EXPECT_FALSE(f.p->knob().timeJOG.Enabled());
        EXPECT_EQ(f.p->knob().Picture(), 1);
    }
}

TEST(ControllerServerKeys, ShuttleRingSendsItsPositionsBlockOnceAfterTheLastMovement) {
    // Position 1 is rest and sends the still block. Positions up to 10 run forward, and those from
    // 20 down to 12 mirror them in reverse: 22 minus the position gives the partner, so 15 carries
    // the same speed bytes as 7.
    const std::vector<std::pair<int, std::string>> shuttle = {
        {1, B({0x21, 0x13, 0x00})},          {2, B({0x22, 0x13, 0x20, 0x00})},  {3, B({0x22, 0x13, 0x2C, 0xBA})},
        {4, B({0x22, 0x13, 0x36, 0x5C})},    {5, B({0x22, 0x13, 0x40, 0x00})},  {6, B({0x22, 0x13, 0x49, 0xA0})},
        {7, B({0x22, 0x13, 0x56, 0x5C})},    {8, B({0x22, 0x13, 0x60, 0x00})},  {9, B({0x22, 0x13, 0x6C, 0xBA})},
        {10, B({0x22, 0x13, 0x7F, 0x00})},   {20, B({0x22, 0x23, 0x20, 0x00})}, {19, B({0x22, 0x23, 0x2C, 0xBA})},
        {15, B({0x22, 0x23, 0x56, 0x5C})},   {12, B({0x22, 0x23, 0x7F, 0x00})},
    };
    ControllerFixture f;
    // A jog panel turns to shuttle.
    f.link().jog_shuttle().SetSearchMode(f.p->Slot(), kSearchModeJog);
    // One station serves all rows here, so the panel is already in shuttle from the second row on
    // and the blocks must be cleared each time.
    for (const auto& [position, block] : shuttle) {
        SCOPED_TRACE(position);
        f.Clear();
        f.Shuttle(position);
        EXPECT_EQ(f.Mode(f.p), kSearchModeShuttle);
        EXPECT_EQ(f.p->knob().Picture(), position);
        // At 30 ms the timer has not run out; the second 30 ms carries it past 50. Checking both
        // sides shows that the block waits and then does go out.
        f.t.Advance(30);
        EXPECT_TRUE(f.Sent(1).empty()) << "50 ms after the last movement";
        f.t.Advance(30);
        EXPECT_EQ(f.Sent(1), std::vector<std::string>{block});
        f.t.Advance(200);
        EXPECT_EQ(f.Sent(1).size(), 1u) << "once";
    }
    // A stream of movements sends the last position once.
    f.Clear();
    // The movements come 20 ms apart, shorter than the 50 ms wait, so each one starts the wait
    // again. Only position 4 is left standing long enough to be sent, as 36 5C.
    for (int pos : {2, 3, 4}) {
        f.Shuttle(pos);
        f.t.Advance(20);
    }
    f.t.Advance(100);
    EXPECT_EQ(f.Sent(1), std::vector<std::string>{B({0x22, 0x13, 0x36, 0x5C})});
}

TEST(ControllerServerKeys, VarModeStaysVarOnTheRingAndSearchVarTurnsItToShuttle) {
    ControllerFixture f;
    f.link().jog_shuttle().SetSearchMode(f.p->Slot(), kSearchModeVar);
    // Var has its own blocks, with 0x12 forward and 0x22 in reverse as the second byte. Positions
    // 6 and 16 add up to 22 and so carry the same speed, 0x40; position 2 uses the form with two
    // speed bytes.
    for (const auto& [position, block] : std::vector<std::pair<int, std::string>>{
             {6, B({0x21, 0x12, 0x40})}, {16, B({0x21, 0x22, 0x40})}, {2, B({0x22, 0x12, 0x29, 0xA0})}, {1, B({0x21, 0x12, 0x00})}}) {
        SCOPED_TRACE(position);
        f.Clear();
        f.Shuttle(position);
        f.t.Advance(60);
        EXPECT_EQ(f.Mode(f.p), kSearchModeVar);
        EXPECT_EQ(f.Sent(1), std::vector<std::string>{block});
    }
    f.Clear();
    // The key works both ways: from shuttle it turns to var, as the transport cases show, and from
    // var back to shuttle. It sends the still block of the new mode.
    f.Key(kSvKeySearchVar);
    f.t.Advance(100);
    EXPECT_EQ(f.Mode(f.p), kSearchModeShuttle);
    EXPECT_EQ(f.Sent(1), std::vector<std::string>{B({0x21, 0x13, 0x00})});
}

}  // namespace
}  // namespace qvx
