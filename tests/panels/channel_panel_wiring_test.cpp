// The channel panel's wiring: every click, double click, press, release, key and focus event of
// the panel raised as the front end raises it (tests/support/front_end_events.h), each reaching
// its action: a handler that works behind a wiring that drops its event fails here. The events
// other tests already raise on the wired path (the drops, the spinners, the page control, the
// combo, the cue box, the soft menu, the faders' knobs, most keys) are not repeated.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "channel_views/channel_menu.h"
#include "core/dates.h"
#include "core/timecode.h"
#include "panels/audio_faders.h"
#include "panels/panel_keys.h"
#include "panels/panel_marks.h"
#include "server_link/clip_info_block.h"
#include "server_link/link_records.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/front_end_events.h"
#include "tests/support/timecode_values.h"

namespace qvx {
namespace {

using qvx_test::FrontClick;
using qvx_test::FrontDblClick;
using qvx_test::FrontKey;

// The commands a channel received (transport, cue, out point, eject, frame steps), in order; the
// link's own polls and requests left out.
std::vector<std::string> Commands(VideoServerSim& sim, int channel) {
    // Keeps the order of arrival and copies whole blocks, so a test comparing the result also
    // catches a missing, doubled or swapped command. What passes is chosen mostly by a block's
    // first byte; a command with a first byte not listed below vanishes from the result without a
    // failure, so a new kind of command has to be added to the condition.
    std::vector<std::string> out;
    for (const std::string& b : sim.Channel(channel)->ReceivedBlocks()) {
        // An empty block has no first byte to read.
        if (b.empty()) continue;
        // Plain char may be signed, and a byte such as 0xA4 would then compare as a negative
        // number and never match; the cast keeps it at 164.
        const auto first = static_cast<uint8_t>(b[0]);
        // Frame steps are matched on the whole block, not on 0xC1 alone, so other blocks that
        // begin with 0xC1 stay out of the list.
        const bool frame = b == B({0xC1, 0x01, 0x01}) || b == B({0xC1, 0x02, 0x01});
        if (first == 0x20 || first == 0x21 || first == 0x24 || first == 0x40 || first == 0x44 || first == 0xA4 || frame)
            out.push_back(b);
    }
    return out;
}

// The block that a cue to tc puts on the link: the two bytes 0x24 0x31, then the timecode's BCD
// bytes in the order TimecodeToBcd gives them. Rows compare it as a whole, so a cue to the wrong
// frame fails as surely as no cue.
std::string Cue(const char* tc) {
    const TimecodeBcd b = TimecodeToBcd(tc, false);
    return B({0x24, 0x31}) + std::string(b.begin(), b.end());
}

// A panel on channel 1 (channel 2 its protect partner) at its full size, NEWS01 loaded and
// played to a position past its start, what the channels received until then cleared.
struct WiringFixture : OpenPanelFixture {
    // The channel's timecode as text, read once the clip has stopped. The mark and cue box rows
    // expect exactly this text, which works only while nothing moves the channel between the setup
    // and the event.
    std::string position;
    WiringFixture() : OpenPanelFixture(ProtectKeys()) {
        // One click only: at the full size the same button takes the panel to the compact height,
        // as its own row below shows.
        FrontClick(p->imgSIZE(1));   // the full panel: the sub-clip tools show
        LoadAndShow(p, 1, "NEWS01");
        // Waits for the clip's duration to show, in at most 100 steps of 100. The loop ends
        // quietly if the duration never comes, so a failure of the loading appears later, in the
        // rows that depend on the clip.
        for (int i = 0; i < 100 && p->lblDur.Caption() == "00:00:00;00"; ++i) t.Advance(100);
        Transport(1, "\x20\x01", 2000);
        Transport(1, "\x20\x00", 500);
        // Read after the stop has had its 500 to settle, or the text could differ from what a mark
        // set later would show.
        position = link().Channel(1)->ChannelTimecode.Text();
        // Has to stay last: a transport block sent after it would turn up in front of the expected
        // blocks of each row that compares what was sent.
        Clear();
    }
    PanelMarks& m() { return p->marks(); }
    AudioFaders& a() { return p->faders(); }
    std::vector<std::string> Sent(int channel) { return Commands(*sim, channel); }
};

// Table driven: a row raises one event or a short gesture on a fresh panel, simulated time runs
// on, and the row's check looks at the blocks received or at the panel's state. The raising and
// the checking are apart so that delayed effects have time to arrive.
TEST(ChannelPanelWiring, EachControlEventReachesItsAction) {
    using namespace panel_key;
    // A single play press puts out two blocks in this order, so rows that play expect both.
    const std::vector<std::string> play = {B({0x20, 0x60}), B({0x20, 0x01})};
    const std::vector<std::string> none;
    // Both functions take the fixture by plain reference since a check may also change it: the row
    // that closes the panel clears the fixture's pointer.
    struct Row {
        const char* event;
        std::function<void(WiringFixture&)> raise;
        std::function<void(WiringFixture&)> check;
    };
    // Rows whose effect is what channels 1 and 2 (the protect partner) received.
    const auto sends = [](std::vector<std::string> ch1, std::vector<std::string> ch2) {
        // Captured by copy, because the returned check runs long after the parameters of this call
        // are gone.
        return [ch1, ch2](WiringFixture& f) {
            EXPECT_EQ(f.Sent(1), ch1);
            EXPECT_EQ(f.Sent(2), ch2) << "the protect partner";
        };
    };
    // For events that the protect partner has to follow block for block. Rows where the partner
    // should get less, such as End's double click, use sends with two separate lists.
    const auto both = [&sends](std::vector<std::string> blocks) { return sends(blocks, blocks); };
    const std::vector<Row> rows = {
        // The transport buttons (clicks), the record gesture and the mode captions.
        {"btPlay click", [](WiringFixture& f) { FrontClick(f.p->transport.btPlay); }, both(play)},
        {"btPause click", [](WiringFixture& f) { FrontClick(f.p->transport.btPause); }, both({B({0x21, 0x13, 0x00})})},
        {"btStop click", [](WiringFixture& f) { FrontClick(f.p->transport.btStop); }, both({B({0x20, 0x0F})})},
        {"btFF click", [](WiringFixture& f) { FrontClick(f.p->transport.btFF); }, both({B({0x20, 0x10})})},
        {"btRew click", [](WiringFixture& f) { FrontClick(f.p->transport.btRew); }, both({B({0x20, 0x20})})},
        {"btPlRev click", [](WiringFixture& f) { FrontClick(f.p->transport.btPlRev); }, both({B({0x21, 0x22, 0x40})})},
        {"reverse play's symbol click", [](WiringFixture& f) { FrontClick(f.p->transport.lblPlRevSym); }, both({B({0x21, 0x22, 0x40})})},
        {"btFrFw click", [](WiringFixture& f) { FrontClick(f.p->transport.btFrFw); }, both({B({0xC1, 0x01, 0x01}), B({0xC1, 0x01, 0x01})})},
        {"btFrRev click", [](WiringFixture& f) { FrontClick(f.p->transport.btFrRev); }, both({B({0xC1, 0x02, 0x01}), B({0xC1, 0x02, 0x01})})},
        {"btStart click", [](WiringFixture& f) { FrontClick(f.p->transport.btStart); }, both({B({0x20, 0x31})})},
        {"start's symbol click", [](WiringFixture& f) { FrontClick(f.p->transport.lblStartSym); }, both({B({0x20, 0x31})})},
        {"btEject click", [](WiringFixture& f) { FrontClick(f.p->transport.btEject); },
         both({B({0x40, 0x20}), B({0x40, 0x40}), B({0xA4, 0x02, 0x00, 0x00, 0x00, 0x00})})},
        {"btEnd click cues to the clip's end", [](WiringFixture& f) { FrontClick(f.p->transport.btEnd); },
         both({Cue("00:01:00;00")})},
        {"btEnd double click: the click's cue, then the chase's on the channel alone",
         [](WiringFixture& f) { FrontDblClick(f.p->transport.btEnd); },
         sends({Cue("00:01:00;00"), Cue("00:00:50;00"), B({0x20, 0x60}), B({0x20, 0x01})}, {Cue("00:01:00;00")})},
        {"btLoop click", [](WiringFixture& f) { FrontClick(f.p->transport.btLoop); },
         [](WiringFixture& f) { EXPECT_TRUE(f.link().Channel(1)->ChannelLoopMode); }},
        {"btRec: left held, right pressed",
         [](WiringFixture& f) {
             f.t.st->settings().general.ExtendRecord = true;   // over the loaded clip
             f.p->transport.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
             f.p->transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
             f.p->transport.btRec.UserMouseUp(platform::kRightButton, 0, 30, 30);
             // The right button is already up here, so this shows that its release leaves the left
             // button's state alone; only the left release below clears it.
             EXPECT_TRUE(f.p->RecordLeftHeld());
             f.p->transport.btRec.UserMouseUp(platform::kLeftButton, 0, 30, 30);
             EXPECT_FALSE(f.p->RecordLeftHeld()) << "the left button's release";
         },
         both({B({0x20, 0x02})})},
        {"btRec: a refusal's box ends the gesture; the right button alone then records nothing",
         [](WiringFixture& f) {
             f.t.st->settings().general.ExtendRecord = true;   // over the loaded clip
             // The configuration is read, changed in one field and set back, so the station's
             // other settings stay as the fixture made them.
             LinkStationConfig config = f.link().StationConfig();
             // The value has to outlast the 500 that pass after the stop below, and be over after
             // the further 4000. The two asserts on RecordDelaySeconds confirm both ends.
             config.manual_record_delay_time = 3;
             f.link().SetStationConfig(config);
             // With releases false neither mouse-up is raised, which is how the panel sees a
             // gesture when a box opens under the pressed buttons and takes their releases.
             const auto gesture = [&f](bool releases) {
                 f.p->transport.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
                 f.p->transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
                 if (!releases) return;
                 f.p->transport.btRec.UserMouseUp(platform::kRightButton, 0, 30, 30);
                 f.p->transport.btRec.UserMouseUp(platform::kLeftButton, 0, 30, 30);
             };
             gesture(true);                      // records
             f.t.Advance(1000);
             // Stops the recording through the link and not through the panel. The length 2 is
             // needed because the second byte is zero: a string made from the bare literal would
             // end there and carry one byte. This block also starts with 0x20, so it shows up in
             // the row's sent list.
             f.link().SendChannelCommand(1, std::string("\x20\x00", 2), 0, false);
             f.t.Advance(500);
             // A failed ASSERT leaves only this lambda. The row's check still runs afterwards and
             // may report further failures that follow from this one.
             ASSERT_FALSE(f.link().ChannelStates(1)->Recording);
             ASSERT_GT(f.link().ChannelStates(1)->RecordDelaySeconds, 0);
             // Queued before the gesture, because the box comes up during the press and needs its
             // answer waiting.
             f.t.services.QueueAnswer(platform::MsgAnswer::OK);   // "Please Wait Before ..."
             gesture(false);                     // the box takes both buttons' releases
             EXPECT_EQ(f.t.services.Boxes().back().box.title, "Please Wait Before Starting A New Record.");
             // No mouse-up has reached the button, so the refusal itself must have dropped the
             // held state. If it stayed set, the right press below would count as the second half
             // of a gesture and start a recording.
             EXPECT_FALSE(f.p->RecordLeftHeld());
             f.t.Advance(4000);                  // the wait is over
             // The wait has to be over before the right button is tried; otherwise the delay could
             // refuse the record and hide a left button still taken as held.
             ASSERT_EQ(f.link().ChannelStates(1)->RecordDelaySeconds, 0);
             f.p->transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
             f.p->transport.btRec.UserMouseUp(platform::kRightButton, 0, 30, 30);
             f.t.Advance(600);
         },
         [](WiringFixture& f) {
             const std::vector<std::string> sent = f.Sent(1);
             // Counts one block instead of comparing the whole list, which also holds the stop.
             // Zero would mean that the first gesture did not record, two that the refused gesture
             // or the right button alone did.
             EXPECT_EQ(std::count(sent.begin(), sent.end(), B({0x20, 0x02})), 1) << "the first gesture's alone";
         }},
        {"btRec: the right button alone", [](WiringFixture& f) {
             f.p->transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
             f.p->transport.btRec.UserMouseUp(platform::kRightButton, 0, 30, 30);
         }, both(none)},
        {"shuttle caption click", [](WiringFixture& f) { FrontClick(f.p->lblMode(1)); }, both({B({0x21, 0x13, 0x00})})},
        {"jog caption click", [](WiringFixture& f) { FrontClick(f.p->lblMode(2)); }, both({B({0x21, 0x11, 0x00})})},
        {"variable speed caption click", [](WiringFixture& f) { FrontClick(f.p->lblMode(3)); }, both({B({0x21, 0x12, 0x00})})},

        // The keys no other test strikes on the wired path, as whole strokes in the focus box.
        {"Shift+L: End", [](WiringFixture& f) { FrontKey(f.p->txtFocus, kL, kShift, 'L'); }, both({Cue("00:01:00;00")})},
        {"Alt+L: End's double click alone", [](WiringFixture& f) { FrontKey(f.p->txtFocus, kL, kAlt); },
         sends({Cue("00:00:50;00"), B({0x20, 0x60}), B({0x20, 0x01})}, none)},
        {"M: mark in", [](WiringFixture& f) { FrontKey(f.p->txtFocus, kM, 0, 'm'); },
         [](WiringFixture& f) { EXPECT_EQ(f.p->lblMarkIn.Caption(), f.position); }},
        {"Ctrl+U: clear the marks",
         [](WiringFixture& f) {
             FrontKey(f.p->txtFocus, kI, 0, 'i');
             // Makes sure there is a mark to clear; without it, a mark that was never set could
             // pass for a cleared one.
             ASSERT_EQ(f.p->lblMarkIn.Caption(), f.position);
             FrontKey(f.p->txtFocus, kU, kCtrl);
         },
         [](WiringFixture& f) { EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:00;00"); }},
        {"U alone leaves the marks",
         [](WiringFixture& f) {
             // Sets a mark first, so that a U wrongly taken for Ctrl+U would have something to
             // clear and the caption would change.
             FrontKey(f.p->txtFocus, kI, 0, 'i');
             FrontKey(f.p->txtFocus, kU, 0, 'u');
         },
         [](WiringFixture& f) { EXPECT_EQ(f.p->lblMarkIn.Caption(), f.position); }},
        {"a key typed leaves the focus box empty",
         [](WiringFixture& f) {
             f.p->txtFocus.SetFocus();
             FrontKey(f.p->txtFocus, 'W', kShift, 'W');
         },
         [](WiringFixture& f) { EXPECT_EQ(f.p->txtFocus.Text(), ""); }},

        // The marks and the fast sub-clip bar (mouse-ups and clicks).
        {"btENIN release: mark in", [](WiringFixture& f) { FrontClick(f.m().btENIN); },
         [](WiringFixture& f) {
             EXPECT_EQ(f.p->lblMarkIn.Caption(), f.position);
             // The mark in is shown in two places, on the panel and in the sub-clip tools, and one
             // release has to update both.
             EXPECT_EQ(f.m().lblSubSOM.Caption(), f.position);
         }},
        {"btENOUT release: mark out", [](WiringFixture& f) { FrontClick(f.m().btENOUT); },
         [](WiringFixture& f) { EXPECT_EQ(f.p->lblMarkOut.Caption(), f.position); }},
        {"imgSubIn release: mark in", [](WiringFixture& f) { FrontClick(f.m().imgSubIn); },
         [](WiringFixture& f) { EXPECT_EQ(f.p->lblMarkIn.Caption(), f.position); }},
        {"imgSubOut release: mark out", [](WiringFixture& f) { FrontClick(f.m().imgSubOut); },
         [](WiringFixture& f) { EXPECT_EQ(f.p->lblMarkOut.Caption(), f.position); }},
        {"Shift on btENIN: go to the mark in",
         [](WiringFixture& f) { FrontClick(f.m().btENIN, kShift); }, both({Cue("00:00:00;00")})},
        {"imgSubGotoIn release", [](WiringFixture& f) { FrontClick(f.m().imgSubGotoIn); }, both({Cue("00:00:00;00")})},
        {"imgSubGotoOut release", [](WiringFixture& f) { FrontClick(f.m().imgSubGotoOut); }, both({Cue("00:00:00;00")})},
        {"imgSub(3) release: Sub C sets both marks",
         [](WiringFixture& f) {
             FrontClick(f.m().imgSub(3));
             // Looked at right after the click, before simulated time moves on; the row's check
             // comes only 800 later.
             EXPECT_EQ(f.m().Picture(f.m().imgSub(3)), kSubPicturePressed(3));
         },
         [](WiringFixture& f) { EXPECT_NE(f.p->lblMarkOut.Caption(), "00:00:00;00"); }},
        {"imgSubClear click",
         [](WiringFixture& f) {
             // A mark is set first, so the clearing has something to undo.
             FrontClick(f.m().btENIN);
             FrontClick(f.m().imgSubClear);
         },
         [](WiringFixture& f) { EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:00;00"); }},
        {"imgSubMark click: the position into the cue box", [](WiringFixture& f) { FrontClick(f.m().imgSubMark); },
         [](WiringFixture& f) { EXPECT_EQ(f.p->txtCUE.Text(), f.position); }},
        {"imgSubPlay click: plays in to out",
         [](WiringFixture& f) {
             // Sets the out point at the current position and leaves the in point unset, which is
             // why the play below is expected to cue to 00:00:00;00.
             FrontKey(f.p->txtFocus, kO, 0, 'o');
             FrontClick(f.m().imgSubPlay);
         },
         [](WiringFixture& f) {
             const std::vector<std::string> sent = f.Sent(1);
             // Guards the access to index 2. Entries 0 and 1 are the blocks sent for the out point
             // and entry 2 is the cue; what follows the cue is not compared.
             ASSERT_GE(sent.size(), 3u);
             EXPECT_EQ(sent[2], Cue("00:00:00;00")) << "the cue to the in point after the out point's presets";
         }},
        {"the kill date: label click, a date double-clicked",
         [](WiringFixture& f) {
             FrontClick(f.m().lblSubED);
             // The calendar must have opened, or finding it hidden in the check would prove
             // nothing about the double click closing it.
             ASSERT_TRUE(f.m().picDATE.Visible());
             f.m().dateED.UserDblClickDate(platform::Date::FromCivil(2031, 5, 17));
         },
         [](WiringFixture& f) {
             EXPECT_FALSE(f.m().picDATE.Visible());
             // The expected caption goes through ShortDateText, so the row compares dates without
             // fixing a date format of its own.
             EXPECT_EQ(f.m().lblSubED.Caption(), ShortDateText(DateValueOf(platform::Date::FromCivil(2031, 5, 17))));
         }},
        {"the kill date: a date clicked, then OK",
         [](WiringFixture& f) {
             FrontClick(f.m().lblSubED);
             f.m().dateED.UserClickDate(platform::Date::FromCivil(2030, 2, 3));
             // A single click on a date is confirmed with OK here, while the double click in the
             // row above takes the date and closes the calendar by itself.
             FrontClick(f.m().cmdDATEOK);
         },
         [](WiringFixture& f) {
             EXPECT_FALSE(f.m().picDATE.Visible());
             EXPECT_EQ(f.m().lblSubED.Caption(), ShortDateText(DateValueOf(platform::Date::FromCivil(2030, 2, 3))));
         }},
        {"the kill date: Cancel keeps it",
         [](WiringFixture& f) {
             // A text that is no date, so that either the old date rewritten or the clicked date
             // taken over would show as a change.
             f.m().lblSubED.SetCaption("x");
             FrontClick(f.m().lblSubED);
             f.m().dateED.UserClickDate(platform::Date::FromCivil(2030, 2, 3));
             FrontClick(f.m().cmdDATECAN);
         },
         [](WiringFixture& f) {
             EXPECT_FALSE(f.m().picDATE.Visible());
             EXPECT_EQ(f.m().lblSubED.Caption(), "x");
         }},
        {"cmdClear click", [](WiringFixture& f) {
             // Starts from a text that is not empty, so the empty field in the check can only come
             // from the click.
             f.m().txtSubDesc.SetText("old");
             FrontClick(f.m().cmdClear);
         },
         [](WiringFixture& f) { EXPECT_EQ(f.m().txtSubDesc.Text(), ""); }},

        // The window: pills, size buttons, the close box, the title and the focus keeping.
        {"pill label click",
         [](WiringFixture& f) {
             FrontClick(f.p->imgSIZE(2));   // the pills' size: the pills show
             FrontClick(f.p->lblSVPill(2));
         },
         [](WiringFixture& f) { EXPECT_EQ(f.p->Channel(), 2); }},
        {"pill picture click",
         [](WiringFixture& f) {
             FrontClick(f.p->imgSIZE(2));
             FrontClick(f.p->imgSVPill(2));
         },
         [](WiringFixture& f) { EXPECT_EQ(f.p->Channel(), 2); }},
        {"pill double click: the channel at the compact size",
         [](WiringFixture& f) {
             FrontClick(f.p->imgSIZE(2));   // the pills' size: the pills show
             // Pins the height before the double click, so that the compact height in the check is
             // known to be a change made by it.
             ASSERT_EQ(f.p->Height(), kPanelPills);
             FrontDblClick(f.p->lblSVPill(2));
         },
         [](WiringFixture& f) {
             EXPECT_EQ(f.p->Channel(), 2);
             EXPECT_EQ(f.p->Height(), kPanelCompact);
         }},
        {"size button 2 click", [](WiringFixture& f) { FrontClick(f.p->imgSIZE(2)); },
         [](WiringFixture& f) { EXPECT_EQ(f.p->Height(), kPanelPills); }},
        {"size button 1 click at the full size", [](WiringFixture& f) { FrontClick(f.p->imgSIZE(1)); },
         [](WiringFixture& f) { EXPECT_EQ(f.p->Height(), kPanelCompact); }},
        {"imgEXIT click closes the panel", [](WiringFixture& f) { FrontClick(f.p->imgEXIT); },
         [](WiringFixture& f) {
             EXPECT_FALSE(f.views().IsOpen(ViewKindId::ServerView, 1));
             // The panel is closed, so the pointer to it is dropped and nothing that runs after
             // this check can reach the panel through the fixture.
             f.p = nullptr;
         }},
        {"lblBottomBack click gives the keys back",
         [](WiringFixture& f) {
             // The focus is first moved away from the focus box; otherwise the check would pass
             // even if the click did nothing. The other rows that give the keys back do the same.
             f.p->cmbCH.SetFocus();
             FrontClick(f.p->imgBottomBack);
         },
         [](WiringFixture& f) { EXPECT_TRUE(f.p->txtFocus.HasFocus()); }},
        {"meter click gives the keys back",
         [](WiringFixture& f) {
             f.p->cmbCH.SetFocus();
             FrontClick(f.p->picMeter);
         },
         [](WiringFixture& f) { EXPECT_TRUE(f.p->txtFocus.HasFocus()); }},
        {"fader area click gives the keys back",
         [](WiringFixture& f) {
             FrontClick(f.a().Image2);   // the fader bank shows
             // Comes after the click that shows the bank, so that only the click on the fader area
             // can be what brings the focus back.
             f.p->cmbCH.SetFocus();
             FrontClick(f.a().picFaders);
         },
         [](WiringFixture& f) { EXPECT_TRUE(f.p->txtFocus.HasFocus()); }},
        {"a metadata caption click gives the keys back",
         [](WiringFixture& f) {
             f.m().txtSubDesc.SetFocus();
             FrontClick(f.m().lblSubDescription);
         },
         [](WiringFixture& f) { EXPECT_TRUE(f.p->txtFocus.HasFocus()); }},
        {"menu title click does nothing", [](WiringFixture& f) { FrontClick(f.p->lblMenu(0)); },
         [](WiringFixture& f) {
             // Added to the 800 the loop has already let pass, so a page change that comes late is
             // caught as well. The page is looked up by the panel's slot, not by its channel.
             f.t.Advance(500);
             EXPECT_EQ(f.panels->menu().ChannelMenuPage[static_cast<size_t>(f.p->Slot())], 1);
         }},
    };
    for (const Row& r : rows) {
        // Names the row in each failure message, since all rows share the same source lines for
        // the loop and the sent-block checks.
        SCOPED_TRACE(r.event);
        // A new fixture per row keeps marks, focus, panel size and received blocks from carrying
        // over, so rows can be added or reordered freely.
        WiringFixture f;
        ASSERT_NE(f.p, nullptr);
        r.raise(f);
        // Lets the blocks reach both channels, and the chase after End's double click send its cue
        // and play, before the check reads them.
        f.t.Advance(800);
        r.check(f);
    }
}

// A press on the title, a pill's caption or the sub clip's description activates the panel: the
// external controller follows the panel's channel.
// Two quick clicks on a transport key are two presses: the front end raises the second press as
// a double click, and the key sends its command once per click (frame steps clicked in quick
// succession all reach the channel). End keeps its double click (the chase); the loop key, which
// turns looping on and off, takes only the first.
TEST(ChannelPanelWiring, AQuickSecondClickOnATransportKeyIsAClickToo) {
    // One click on a frame key already sends its block twice, so a quick pair of clicks has to
    // give four.
    const std::string frame_forward = B({0xC1, 0x01, 0x01}), frame_back = B({0xC1, 0x02, 0x01});
    struct Row {
        const char* key;
        // Picks the control out of a given panel, because each row builds its own. The lambdas
        // capture nothing, so they convert to this plain function pointer, and they spell out the
        // return type to hand back a reference to the base class.
        platform::Control& (*control)(frmSRV&);
        std::vector<std::string> once;   // what one click sends to the channel
    };
    const Row rows[] = {
        {"frame forward", [](frmSRV& p) -> platform::Control& { return p.transport.btFrFw; }, {frame_forward, frame_forward}},
        {"frame back", [](frmSRV& p) -> platform::Control& { return p.transport.btFrRev; }, {frame_back, frame_back}},
        {"frame forward's ring", [](frmSRV& p) -> platform::Control& { return p.transport.KeyRing(TransportKey::FrFw); },
         {frame_forward, frame_forward}},
        {"start", [](frmSRV& p) -> platform::Control& { return p.transport.btStart; }, {B({0x20, 0x31})}},
        {"start's symbol", [](frmSRV& p) -> platform::Control& { return p.transport.lblStartSym; }, {B({0x20, 0x31})}},
        {"play", [](frmSRV& p) -> platform::Control& { return p.transport.btPlay; }, {B({0x20, 0x60}), B({0x20, 0x01})}},
        {"pause", [](frmSRV& p) -> platform::Control& { return p.transport.btPause; }, {B({0x21, 0x13, 0x00})}},
        {"fast forward", [](frmSRV& p) -> platform::Control& { return p.transport.btFF; }, {B({0x20, 0x10})}},
        {"rewind", [](frmSRV& p) -> platform::Control& { return p.transport.btRew; }, {B({0x20, 0x20})}},
        {"reverse play", [](frmSRV& p) -> platform::Control& { return p.transport.btPlRev; }, {B({0x21, 0x22, 0x40})}},
        {"eject", [](frmSRV& p) -> platform::Control& { return p.transport.btEject; },
         {B({0x40, 0x20}), B({0x40, 0x40}), B({0xA4, 0x02, 0x00, 0x00, 0x00, 0x00})}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        WiringFixture f;
        FrontDblClick(row.control(*f.p));
        f.t.Advance(200);
        std::vector<std::string> twice = row.once;
        // The expected list is the click's blocks twice, one set after the other: play gives 20
        // 60, 20 01, 20 60, 20 01. The second set is read from row.once and not from twice itself,
        // whose iterators would not survive the growth.
        twice.insert(twice.end(), row.once.begin(), row.once.end());
        EXPECT_EQ(f.Sent(1), twice);
        EXPECT_EQ(f.Sent(2), twice) << "the protect partner";
    }
    // The loop key: its second quick click does not turn looping off again.
    WiringFixture f;
    FrontDblClick(f.p->transport.btLoop);
    f.t.Advance(200);
    // Had both clicks been taken, the second would have undone the first and left looping off.
    EXPECT_TRUE(f.link().Channel(1)->ChannelLoopMode);
}

// Opens a second panel so that the first loses its activation, then raises a single press on the
// first and expects both the activation and the search knob to come back to it.
TEST(ChannelPanelWiring, APressOnTheTitleAPillOrTheDescriptionActivatesThePanel) {
    struct Row {
        const char* control;
        std::function<platform::Control&(frmSRV&)> target;
        bool pills = false;   // at the pills' size, else the full one
    };
    const std::vector<Row> rows = {
        {"lblFORM", [](frmSRV& p) -> platform::Control& { return p.lblFORM; }},
        {"lblSVPill(3)", [](frmSRV& p) -> platform::Control& { return p.lblSVPill(3); }, true},
        {"txtSubDesc", [](frmSRV& p) -> platform::Control& { return p.marks().txtSubDesc; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.control);
        WiringFixture f;
        // Done before the other panel opens, so this click cannot be what activates the panel
        // later.
        if (r.pills) FrontClick(f.p->imgSIZE(2));   // the pills' size: the pills show
        frmSRV* other = f.Open();
        ASSERT_NE(other, nullptr);
        f.t.Advance(300);
        ASSERT_TRUE(other->IsActive());
        // Together with the assert above, this makes the later activation a real change; if the
        // first panel had stayed active, the row would pass without its press having any effect.
        ASSERT_FALSE(f.p->IsActive());
        // Only the press is raised, with no release, so an activation that waited for a completed
        // click would fail here.
        r.target(*f.p).UserMouseDown(platform::kRightButton, 0, 30, 30);
        f.t.Advance(100);
        EXPECT_TRUE(f.p->IsActive());
        // The handover keeps the panel's slot, so the comparison is with the slot and not with the
        // channel number.
        EXPECT_EQ(f.views().handover().SearchKnobPanel, f.p->Slot());
    }
}

}  // namespace
}  // namespace qvx
