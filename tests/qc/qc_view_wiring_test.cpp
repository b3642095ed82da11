// The QC view's wiring: its keys, clicks, double clicks, knob moves and releases, drops and label
// presses raised as the front end raises them (tests/support/front_end_events.h), each reaching
// its action on the QC channel; a handler that works behind a wiring that drops its event fails
// here, where the handler-level tests of qc_view_test.cpp pass.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "channel_views/channel_menu_roles.h"
#include "core/timecode.h"
#include "qc/qc_view.h"
#include "qc/qc_views.h"
#include "server_link/jog_shuttle.h"
#include "server_link/link_records.h"
#include "spotbase/spotbase_window.h"
#include "tests/qc/qc_fixture.h"
#include "tests/station/fake_roles.h"
#include "tests/support/front_end_events.h"

namespace qvx {
namespace {

using qvx_test::FrontClick;
using qvx_test::FrontDblClick;
using qvx_test::FrontDrop;
using qvx_test::FrontKey;

using BlockList = std::vector<std::string>;

// The QC view open on channel 0 with LONG1 loaded and stopped, marks 00:00:10;00 to 00:01:00;00,
// the SpotBase view's drag holding LONG1, what channel 0 received until then cleared.
// The ID windows a key opens, recorded.
struct OpenedWindows : AddIdWindow, LoadIdWindow, SubClipWindow {
    std::vector<std::string> opened;
    void ShowAddId(int c) override { opened.push_back("add " + std::to_string(c)); }
    void ShowLoadId(int c) override { opened.push_back("load " + std::to_string(c)); }
    void ShowSubClip(int c) override { opened.push_back("sub " + std::to_string(c)); }
};

struct QcWiringFixture : QcFixture {
    frmQC* v = nullptr;
    OpenedWindows windows;
    QcWiringFixture() : QcFixture("QC_Channels=8\r\nQC_Vertical=1\r\n", "", false, 8, 8, true) {
        t.st->roles().Register<AddIdWindow>(windows);
        t.st->roles().Register<LoadIdWindow>(windows);
        t.st->roles().Register<SubClipWindow>(windows);
        v = Open();
        LoadOn(0, "LONG1");
        t.st->spotbase.SpotBaseDomain = 1;
        spotbase->DragClipID = Id8("LONG1");
        spotbase->DragClipID32 = "LONG1";
        const VideoStandard vs = VideoStandard::Ntsc;
        v->panel.lblMarkIn.Show(Timecode::FromTextFields(vs, "00:00:10;00"));
        v->panel.lblMarkOut.Show(Timecode::FromTextFields(vs, "00:01:00;00"));
        t.Advance(500);
        Clear(0);
    }
    // The knob dragged with the left button to an angle (degrees clockwise from the top).
    void KnobTo(int angle) {
        const double w = v->panel.Knob.Width(), h = v->panel.Knob.Height(), rad = angle * 3.141592653589793 / 180;
        v->panel.Knob.UserMouseMove(platform::kLeftButton, 0, static_cast<int>(w / 2 + 0.4 * w * std::sin(rad)),
                              static_cast<int>(h / 2 - 0.4 * h * std::cos(rad)));
    }
    // The loads of LONG1 a drop asks for (tag 5).
    int Loads() {
        int n = 0;
        for (const auto& [block, tag] : WithHead(0, B({0xC8, 0x4A}) + Id8("LONG1"))) n += tag == 5;
        return n;
    }
};

TEST(QcViewWiring, EachControlEventReachesItsAction) {
    const BlockList play = {B({0x20, 0x60}), B({0x20, 0x01})};
    struct Row {
        const char* event;
        std::function<void(QcWiringFixture&)> raise;
        std::function<void(QcWiringFixture&)> check;
    };
    const auto sends = [](BlockList want) {
        return [want](QcWiringFixture& f) {
            BlockList got = f.Commands(0);
            got.resize(std::min(got.size(), want.size() + 1));   // the reverse-play poll may follow
            if (got.size() > want.size() && got.back() == B({0x60, 0x2E})) got.pop_back();
            EXPECT_EQ(got, want);
        };
    };
    const auto key = [](int code, int shift, int ascii) {
        return [=](QcWiringFixture& f) { FrontKey(*f.v, code, shift, ascii); };
    };
    const std::vector<Row> rows = {
        // The keys, as whole strokes on the window (it previews every key of its controls).
        {"c", key('C', 0, 'c'), sends(play)},
        {"Shift+C", key('C', 1, 'C'), sends(play)},
        {"Down", key(40, 0, 0), sends(play)},
        {"Space", key(32, 0, ' '), sends({B({0x21, 0x13, 0x00})})},
        {"b", key('B', 0, 'b'), sends({B({0x21, 0x22, 0x40})})},
        {"v stops", key('V', 0, 'v'), sends({B({0x20, 0x0F})})},
        {"x", key('X', 0, 'x'), sends({B({0x20, 0x10})})},
        {"z", key('Z', 0, 'z'), sends({B({0x20, 0x20})})},
        {"n cues to the mark in", key('N', 0, 'n'), sends({B({0x24, 0x31, 0x00, 0x10, 0x00, 0x00})})},
        {"Shift+N cues to the mark out", key('N', 1, 'N'), sends({B({0x24, 0x31, 0x00, 0x00, 0x01, 0x00})})},
        {"m marks in", key('M', 0, 'm'),
         [](QcWiringFixture& f) { EXPECT_EQ(f.v->panel.lblMarkIn.Caption(), f.link().Channel(0)->ChannelTimecode.Text()); }},
        {"comma marks out", key(188, 0, ','),
         [](QcWiringFixture& f) { EXPECT_EQ(f.v->panel.lblMarkOut.Caption(), f.link().Channel(0)->ChannelTimecode.Text()); }},
        {"F1 opens Add ID on the QC channel", key(112, 0, 0),
         [](QcWiringFixture& f) { EXPECT_EQ(f.windows.opened, std::vector<std::string>{"add 0"}); }},
        {"F2 opens Load ID on the QC channel", key(113, 0, 0),
         [](QcWiringFixture& f) { EXPECT_EQ(f.windows.opened, std::vector<std::string>{"load 0"}); }},
        {"F4 opens Create Subclip on the QC channel's clip", key(115, 0, 0),
         [](QcWiringFixture& f) { EXPECT_EQ(f.windows.opened, std::vector<std::string>{"sub 0"}); }},
        {"F3 does nothing", key(114, 0, 0), sends({})},

        // The transport buttons, the record gesture, the mark buttons and the mode captions.
        {"btPlay click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btPlay); }, sends(play)},
        {"btPause click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btPause); }, sends({B({0x21, 0x13, 0x00})})},
        {"btFF click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btFF); }, sends({B({0x20, 0x10})})},
        {"btRew click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btRew); }, sends({B({0x20, 0x20})})},
        {"btPlRev click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btPlRev); }, sends({B({0x21, 0x22, 0x40})})},
        {"reverse play's symbol click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.lblPlRevSym); }, sends({B({0x21, 0x22, 0x40})})},
        {"btStart click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btStart); }, sends({B({0x20, 0x31})})},
        {"start's symbol click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.lblStartSym); }, sends({B({0x20, 0x31})})},
        {"btFrFw click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btFrFw); }, sends({B({0xC1, 0x01, 0x01}), B({0xC1, 0x01, 0x01})})},
        {"btFrRev click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btFrRev); }, sends({B({0xC1, 0x02, 0x01}), B({0xC1, 0x02, 0x01})})},
        {"btStop click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btStop); }, sends({B({0x20, 0x0F})})},
        {"btEject click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btEject); },
         sends({B({0x40, 0x20}), B({0x40, 0x40}), B({0x40, 0x20}), B({0x40, 0x40}), B({0xA4, 0x02, 0, 0, 0, 0})})},
        {"btEnd click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btEnd); },
         sends({B({0x24, 0x31, 0x00, 0x50, 0x04, 0x00}), B({0x20, 0x60}), B({0x20, 0x01})})},
        {"btEnd double click: the click's cue, then the end's", [](QcWiringFixture& f) { FrontDblClick(f.v->panel.transport.btEnd); },
         sends({B({0x24, 0x31, 0x00, 0x50, 0x04, 0x00}), B({0x24, 0x31, 0x00, 0x00, 0x05, 0x00})})},
        {"btLoop click", [](QcWiringFixture& f) { FrontClick(f.v->panel.transport.btLoop); },
         [](QcWiringFixture& f) { EXPECT_TRUE(f.link().Channel(0)->ChannelLoopMode); }},
        {"btRec: left held, right pressed",
         [](QcWiringFixture& f) {
             f.t.st->settings().general.ExtendRecord = true;   // over the loaded clip
             f.v->panel.transport.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
             f.v->panel.transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
             f.v->panel.transport.btRec.UserMouseUp(platform::kRightButton, 0, 30, 30);
             EXPECT_TRUE(f.v->panel.LeftButtonHeld());
             f.v->panel.transport.btRec.UserMouseUp(platform::kLeftButton, 0, 30, 30);
             EXPECT_FALSE(f.v->panel.LeftButtonHeld()) << "the left button's release";
         },
         sends({B({0x20, 0x02})})},
        {"btRec: a refusal's box ends the gesture; the right button alone then records nothing",
         [](QcWiringFixture& f) {
             f.t.st->settings().general.ExtendRecord = true;
             f.v->panel.transport.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
             const int16_t user = f.t.st->users().CurrentUserIndex();
             f.t.st->users().SetCurrentUserIndex(0);   // logged off while the left is held
             f.t.services.QueueAnswer(platform::MsgAnswer::OK);   // the privilege refusal
             f.v->panel.transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);   // its box takes the releases
             EXPECT_NE(f.t.services.Boxes().back().box.text.find("privilege"), std::string::npos);
             EXPECT_FALSE(f.v->panel.LeftButtonHeld());
             f.t.st->users().SetCurrentUserIndex(user);
             f.v->panel.transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
             f.v->panel.transport.btRec.UserMouseUp(platform::kRightButton, 0, 30, 30);
         },
         sends({})},
        {"btENIN click", [](QcWiringFixture& f) { FrontClick(f.v->panel.btENIN); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.v->panel.lblMarkIn.Caption(), f.link().Channel(0)->ChannelTimecode.Text()); }},
        {"btENOUT click", [](QcWiringFixture& f) { FrontClick(f.v->panel.btENOUT); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.v->panel.lblMarkOut.Caption(), f.link().Channel(0)->ChannelTimecode.Text()); }},
        {"JOG caption click", [](QcWiringFixture& f) { FrontClick(f.v->panel.Label15(2)); },
         [](QcWiringFixture& f) {
             EXPECT_EQ(f.link().jog_shuttle().SearchMode(0), kSearchModeJog);
             EXPECT_EQ(f.Commands(0), BlockList({B({0x21, 0x11, 0x00})}));
         }},
        {"SHUTTLE caption click", [](QcWiringFixture& f) { FrontClick(f.v->panel.Label15(1)); }, sends({B({0x21, 0x13, 0x00})})},
        {"VAR caption click", [](QcWiringFixture& f) { FrontClick(f.v->panel.Label15(3)); }, sends({B({0x21, 0x12, 0x00})})},

        // The knob: a drag with the left button, then the release with any.
        {"knob drag and release",
         [](QcWiringFixture& f) {
             f.KnobTo(60);
             f.t.Advance(100);
             EXPECT_EQ(f.Commands(0).size(), 1u) << "the step's block 50 ms after the move";
             f.Clear(0);
             f.v->panel.Knob.UserMouseUp(platform::kRightButton, 0, 30, 30);
         },
         [](QcWiringFixture& f) {
             EXPECT_EQ(f.Commands(0), BlockList({B({0x21, 0x13, 0x00})}));
             EXPECT_EQ(f.qc->knob_shared().KnobLastAngle, 180);
         }},

        // The knob starts the run at rest, as after a release: the run's first shuttle drag, on
        // the left half, is taken.
        {"the run's first shuttle drag on the left half",
         [](QcWiringFixture& f) {
             ASSERT_EQ(f.qc->knob_shared().KnobLastAngle, 180);
             f.KnobTo(300);
         },
         [](QcWiringFixture& f) { EXPECT_EQ(f.Commands(0).size(), 1u) << "the step's reverse block"; }},

        // The soft menu: a click or a double click on a button or its caption is a press.
        {"btMenu(5) click turns to the Goto page", [](QcWiringFixture& f) { FrontClick(f.v->panel.btMenu(5)); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.v->panel.MenuPage(), 5); }},
        {"lblMenu(5) click", [](QcWiringFixture& f) { FrontClick(f.v->panel.lblMenu(5)); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.v->panel.MenuPage(), 5); }},
        {"lblMenu(5) double click: two presses, one command", [](QcWiringFixture& f) { FrontDblClick(f.v->panel.lblMenu(5)); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.v->panel.MenuPage(), 5); }},
        {"btMenu(5) double click", [](QcWiringFixture& f) { FrontDblClick(f.v->panel.btMenu(5)); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.v->panel.MenuPage(), 5); }},
        {"the menu title click does nothing", [](QcWiringFixture& f) { FrontClick(f.v->panel.lblMenu(0)); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.v->panel.MenuPage(), 1); }},

        // A press on a picon, the auto-rotation box and the close box.
        {"the auto-rotation box clicked, then a press on a picon clears it",
         [](QcWiringFixture& f) {
             FrontClick(f.v->chkAuto0);
             EXPECT_EQ(f.v->chkAuto0.Value(), 1);
             EXPECT_TRUE(f.v->timeAutoRotate.Enabled());
             f.v->Picon(2).lblPiconStat.UserMouseDown(platform::kRightButton, 0, 30, 30);
         },
         [](QcWiringFixture& f) { EXPECT_EQ(f.v->chkAuto0.Value(), 0); }},
        {"the close box", [](QcWiringFixture& f) { FrontClick(f.v->imgEXIT); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.qc->View(), nullptr); }},

        // Drops from the SpotBase grid.
        {"a drop on the window loads", [](QcWiringFixture& f) { FrontDrop(*f.v, f.spotbase->window()->gridSB); },
         [](QcWiringFixture& f) {
             EXPECT_EQ(f.Loads(), 1);
             EXPECT_TRUE(f.WithHead(0, B({0x20, 0x01})).empty()) << "only play plays";
         }},
        {"a drop on the mark in loads", [](QcWiringFixture& f) { FrontDrop(f.v->panel.lblMarkIn, f.spotbase->window()->gridSB); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.Loads(), 1); }},
        {"a drop on the time left's caption loads, as on the other field captions",
         [](QcWiringFixture& f) { FrontDrop(f.v->panel.lblRemCap, f.spotbase->window()->gridSB); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.Loads(), 1); }},
        {"a drop on a menu button loads", [](QcWiringFixture& f) { FrontDrop(f.v->panel.btMenu(3), f.spotbase->window()->gridSB); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.Loads(), 1); }},
        {"a drop on play loads and plays", [](QcWiringFixture& f) { FrontDrop(f.v->panel.transport.btPlay, f.spotbase->window()->gridSB); },
         [](QcWiringFixture& f) {
             EXPECT_EQ(f.Loads(), 1);
             EXPECT_FALSE(f.WithHead(0, B({0x20, 0x01})).empty());
         }},
        {"a drop on a picon does nothing", [](QcWiringFixture& f) { FrontDrop(f.v->Picon(1).picPicon, f.spotbase->window()->gridSB); },
         [](QcWiringFixture& f) { EXPECT_EQ(f.Loads(), 0); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        QcWiringFixture f;
        ASSERT_NE(f.v, nullptr);
        r.raise(f);
        f.t.Advance(500);
        r.check(f);
    }
}

// Two quick clicks on a transport key are two presses: the front end raises the second press as
// a double click, and the key sends its blocks once per click (frame steps clicked in quick
// succession all reach the channel), through the key, its ring and its symbol. Stop and the loop
// key take the first click only.
TEST(QcViewWiring, AQuickSecondClickOnATransportKeyIsAClickToo) {
    const std::string frame_forward = B({0xC1, 0x01, 0x01}), frame_back = B({0xC1, 0x02, 0x01});
    struct Row {
        const char* key;
        platform::Control& (*control)(frmQC&);
        BlockList once;   // what one click sends to the channel
    };
    const Row rows[] = {
        {"frame forward", [](frmQC& v) -> platform::Control& { return v.panel.transport.btFrFw; }, {frame_forward, frame_forward}},
        {"frame back", [](frmQC& v) -> platform::Control& { return v.panel.transport.btFrRev; }, {frame_back, frame_back}},
        {"frame back's ring", [](frmQC& v) -> platform::Control& { return v.panel.transport.KeyRing(TransportKey::FrRev); },
         {frame_back, frame_back}},
        {"start", [](frmQC& v) -> platform::Control& { return v.panel.transport.btStart; }, {B({0x20, 0x31})}},
        {"start's symbol", [](frmQC& v) -> platform::Control& { return v.panel.transport.lblStartSym; }, {B({0x20, 0x31})}},
        {"play", [](frmQC& v) -> platform::Control& { return v.panel.transport.btPlay; }, {B({0x20, 0x60}), B({0x20, 0x01})}},
        {"pause", [](frmQC& v) -> platform::Control& { return v.panel.transport.btPause; }, {B({0x21, 0x13, 0x00})}},
        {"fast forward", [](frmQC& v) -> platform::Control& { return v.panel.transport.btFF; }, {B({0x20, 0x10})}},
        {"rewind", [](frmQC& v) -> platform::Control& { return v.panel.transport.btRew; }, {B({0x20, 0x20})}},
        {"reverse play", [](frmQC& v) -> platform::Control& { return v.panel.transport.btPlRev; }, {B({0x21, 0x22, 0x40})}},
        {"reverse play's symbol", [](frmQC& v) -> platform::Control& { return v.panel.transport.lblPlRevSym; }, {B({0x21, 0x22, 0x40})}},
        {"eject", [](frmQC& v) -> platform::Control& { return v.panel.transport.btEject; },
         {B({0x40, 0x20}), B({0x40, 0x40}), B({0x40, 0x20}), B({0x40, 0x40}), B({0xA4, 0x02, 0, 0, 0, 0})}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        QcWiringFixture f;
        FrontDblClick(row.control(*f.v));
        f.t.Advance(200);
        BlockList got;
        for (const std::string& b : f.Commands(0))
            if (b != B({0x60, 0x2E})) got.push_back(b);   // the reverse-play poll
        BlockList twice = row.once;
        twice.insert(twice.end(), row.once.begin(), row.once.end());
        EXPECT_EQ(got, twice);
    }
    // Stop: one stop, the channel being stopped.
    QcWiringFixture f;
    FrontDblClick(f.v->panel.transport.btStop);
    f.t.Advance(200);
    EXPECT_EQ(f.Commands(0), BlockList{B({0x20, 0x0F})});
    // The loop key: its second quick click does not turn looping off again.
    FrontDblClick(f.v->panel.transport.btLoop);
    f.t.Advance(200);
    EXPECT_TRUE(f.link().Channel(0)->ChannelLoopMode);
}

// A press on a page tab's caption or picture turns the picons to that page.
TEST(QcViewWiring, APressOnAPageTabTurnsThePage) {
    QcFixture f("QC_Channels=32\r\nQC_Vertical=1\r\n");
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.t.Advance(500);
    v->lblPage(2).UserMouseDown(platform::kLeftButton, 0, 30, 30);
    EXPECT_EQ(v->Page(), 2);
    EXPECT_EQ(v->PiconChannel(1), 33);
    v->imgPage(3).UserMouseDown(platform::kRightButton, 0, 30, 30);
    EXPECT_EQ(v->Page(), 3);
}

// A press on the clip's ID or description gives the QC view the focus, so that its keys apply.
TEST(QcViewWiring, APressOnTheClipLabelsActivatesTheView) {
    for (const char* label : {"lblID", "lblDes"}) {
        SCOPED_TRACE(label);
        QcWiringFixture f;
        f.t.st->views().OpenNewView(ViewKindId::ServerView);   // a channel panel takes the activation
        f.t.Advance(300);
        ASSERT_FALSE(f.v->IsActive());
        platform::Control& c = std::string(label) == "lblID" ? static_cast<platform::Control&>(f.v->panel.lblID) : f.v->panel.lblDes;
        c.UserMouseDown(platform::kRightButton, 0, 30, 30);
        EXPECT_TRUE(f.v->IsActive());
    }
}

// The view lets the controller go when it loses the activation or its exit image closes it. Closed
// by the station behind the active channel panel, it leaves the controller driving that panel.
TEST(QcViewWiring, TheControllerIsLetGoOnLeavingAndOnTheExitImageOnly) {
    QcFixture f;
    int releases = 0;
    station_test::FakeSearchKnob knob(*f.t.st);
    knob.release = [&releases] { ++releases; };
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.t.Advance(300);
    f.t.st->views().OpenNewView(ViewKindId::ServerView);   // a channel panel takes the activation
    f.t.Advance(300);
    ASSERT_FALSE(v->IsActive());
    EXPECT_EQ(releases, 1) << "left for the channel panel";

    releases = 0;
    v->Unload();
    f.t.Advance(300);
    EXPECT_EQ(releases, 0) << "closed behind the active panel";

    v = f.Open();
    ASSERT_NE(v, nullptr);
    f.t.Advance(300);
    releases = 0;
    FrontClick(v->imgEXIT);
    f.t.Advance(300);
    EXPECT_FALSE(f.t.st->views().IsOpen(ViewKindId::QcView));
    EXPECT_GE(releases, 1) << "the exit image";
}

}  // namespace
}  // namespace qvx
