// The channel panel's marks and sub-clip tools against the video-server simulator: the marks are
// the channel's running time code and belong to the channel; marks, goto, Sub A..H and play in to
// out pass the guard, and goto and play in to out, which send to the channel, the privilege check
// too; a sub clip is asked for under tag 6 and made from
// the server's answer, and two requests made before the first answer are each made with their own
// values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/timecode.h"
#include "panels/panel_keys.h"
#include "panels/panel_marks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/send_queue.h"
#include "server_link/sub_clip_road.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/timecode_values.h"
#include "tests/support/front_end_events.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// A time code as the station keeps it, from its text.
using qvx_test::TcValue;


using MarkSent = std::pair<std::string, int>;   // block, request tag

// The commands a channel received with their tags; the link's own polls and requests left out.
std::vector<MarkSent> MarkCommands(VideoServerSim& sim, int channel, std::initializer_list<int> kinds) {
    std::vector<MarkSent> out;
    for (const auto& r : sim.Channel(channel)->ReceivedDatagrams()) {
        if (r.datagram.size() < 7) continue;
        const std::string block = r.datagram.substr(5);
        const int code = static_cast<uint8_t>(block[0]) << 8 | static_cast<uint8_t>(block[1]);
        if (std::find(kinds.begin(), kinds.end(), code) != kinds.end()) out.push_back({block, static_cast<uint8_t>(r.datagram[1])});
    }
    return out;
}

std::string Bcd(const std::string& tc) {
    const TimecodeBcd b = TimecodeToBcd(tc, false);
    return std::string(b.begin(), b.end());
}

constexpr const char* kFastSubClip =
    "[Fast_SubClip]\r\nSub_A_In=00:00:05;00\r\nSub_A_Out=00:00:10;00\r\nSub_B_In=00:00:01;00\r\nSub_B_Out=00:00:02;00\r\n"
    "Alt_Goto_In=00:00:03;00\r\nAlt_Goto_Out=00:00:01;00\r\n";

struct MarksFixture : OpenPanelFixture {
    // With a clip loaded on channel 1 unless asked otherwise (a channel without a clip has no
    // marks: the server's "no ID" answers clear them).
    explicit MarksFixture(std::string sv1 = ProtectKeys(), bool load = true)
        : OpenPanelFixture(std::move(sv1), kFastSubClip) {
        if (load) {
            LoadAndShow(p, 1, "NEWS01");
            Clear();
        }
    }
    PanelMarks& m() { return p->marks(); }
    // The channel played a while from where it stood and stopped.
    std::string PlayFor(int channel, int ms) {
        Transport(channel, "\x20\x01", ms);
        Transport(channel, "\x20\x00", 500);
        return link().Channel(channel)->ChannelTimecode.Text();
    }
    // A second panel on channel 1, both showing NEWS01: this panel's marks 1 s to 5 s, the
    // other's 10 s to 20 s.
    frmSRV* TwoPanelsOnNews01() {
        frmSRV* other = Open();
        if (!other) return nullptr;
        LoadAndShow(p, 1, "NEWS01");
        LoadAndShow(other, 1, "NEWS01");
        SetMarks(p, "00:00:01;00", "00:00:05;00");
        SetMarks(other, "00:00:10;00", "00:00:20;00");
        return other;
    }
    // The marks as the soft menu sets them: the channel's store and the panel's labels.
    void SetMarks(frmSRV* panel, const std::string& in, const std::string& out) {
        LinkRecords::Channel(link(), panel->Channel())->ChannelMarkIn = TcValue(in);
        LinkRecords::Channel(link(), panel->Channel())->ChannelMarkOut = TcValue(out);
        panel->ShowTimecode(ViewControl::lblMarkIn, TcValue(in));
        panel->ShowTimecode(ViewControl::lblSubSOM, TcValue(in));
        panel->ShowTimecode(ViewControl::lblMarkOut, TcValue(out));
        panel->ShowTimecode(ViewControl::lblSubEOM, TcValue(out));
    }
};

TEST(PanelMarks, MarksTakeTheRunningTimecodeAndBelongToTheChannel) {
    MarksFixture f;
    const std::string in = f.PlayFor(1, 2000);
    ASSERT_NE(in, "00:00:00;00");
    f.p->txtFocus.UserKey(panel_key::kI, 0, 'i');
    EXPECT_EQ(f.p->lblMarkIn.Caption(), in);
    EXPECT_EQ(f.m().lblSubSOM.Caption(), in);
    EXPECT_EQ(f.m().Picture(f.m().btENIN), kMarkButtonPressed);
    f.t.Advance(300);
    EXPECT_EQ(f.m().Picture(f.m().btENIN), kMarkButtonReleased) << "the button timer puts the rest picture back";
    // With only an in point the duration runs on with the position.
    f.Transport(1, "\x20\x01", 1000);
    const VideoStandard vs = VideoStandard::Ntsc;
    EXPECT_GT(TimecodeToFrames(vs, f.m().lblSubDur.Caption()), 0);
    const std::string out = f.PlayFor(1, 500);
    f.p->txtFocus.UserKey(panel_key::kO, 0, 'o');
    EXPECT_EQ(f.p->lblMarkOut.Caption(), out);
    EXPECT_EQ(f.m().lblSubDur.Caption(), CalcSubClipDuration(vs, TcValue(in), TcValue(out)).Text());
    EXPECT_EQ(f.link().Channel(1)->ChannelMarkIn.Text(), in);
    EXPECT_EQ(f.link().Channel(1)->ChannelMarkOut.Text(), out);
    EXPECT_TRUE(MarkCommands(*f.sim, 1, {0x2431, 0x4415}).empty()) << "a mark sends nothing";

    // Another channel shows its own marks; back on channel 1 the marks are there again, and a
    // second panel opened on channel 1 shows them too.
    f.p->cmbCH.UserSelect(1);
    f.t.Advance(300);
    EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:00;00");
    f.p->cmbCH.UserSelect(0);
    f.t.Advance(300);
    EXPECT_EQ(f.p->lblMarkIn.Caption(), in);
    frmSRV* second = f.Open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->lblMarkIn.Caption(), in);
    EXPECT_EQ(second->lblMarkOut.Caption(), out);
    EXPECT_EQ(f.link().Channel(1)->ChannelMarkIn.Text(), in) << "opening a panel keeps the channel's marks";
}

TEST(PanelMarks, GuardAndPrivilegeStopMarksGotoSubAndPlayInToOut) {
    {
        MarksFixture f("SV_Key_Lock=1\r\n");
        f.t.fail_unscripted = false;
        f.SetMarks(f.p, "00:00:01;00", "00:00:02;00");
        struct Row {
            const char* name;
            std::function<void(PanelMarks&)> press;
        };
        const std::vector<Row> rows = {
            {"mark in", [](PanelMarks& m) { m.btENIN_MouseUp(0); }},
            {"mark out", [](PanelMarks& m) { m.btENOUT_MouseUp(0); }},
            {"shift: go to the mark in", [](PanelMarks& m) { m.btENIN_MouseUp(kModifierShift); }},
            {"goto in", [](PanelMarks& m) { m.imgSubGotoIn_MouseUp(0); }},
            {"alt goto out", [](PanelMarks& m) { m.imgSubGotoOut_MouseUp(kModifierAlt); }},
            {"Sub C", [](PanelMarks& m) { m.imgSub_MouseUp(3, 0); }},
            {"play in to out", [](PanelMarks& m) { m.imgSubPlay_Click(); }},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            f.t.services.ClearBoxes();
            r.press(f.m());
            f.t.Advance(300);
            EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:01;00");
            EXPECT_EQ(f.p->lblMarkOut.Caption(), "00:00:02;00");
            EXPECT_EQ(f.m().Picture(f.m().btENIN), kMarkButtonReleased);
            EXPECT_EQ(f.m().Picture(f.m().imgSub(3)), kSubPictureReleased(3));
            EXPECT_FALSE(f.m().timeInToOut.Enabled());
            ASSERT_EQ(f.t.services.Boxes().size(), 1u);
            EXPECT_NE(f.t.services.Boxes()[0].box.text.find("key lock"), std::string::npos);
        }
        EXPECT_TRUE(MarkCommands(*f.sim, 1, {0x2431, 0x4415}).empty());
    }
    {
        // Nobody logged on: Sub A takes its marks (it sends nothing), going to the mark is refused.
        MarksFixture f;
        f.t.fail_unscripted = false;
        f.t.st->users().SetCurrentUserIndex(0);
        f.t.services.ClearBoxes();
        f.m().imgSub_MouseUp(1, 0);
        f.m().imgSubGotoIn_MouseUp(0);
        f.t.Advance(300);
        EXPECT_EQ(f.p->lblMarkOut.Caption(), "00:00:10;00");
        EXPECT_TRUE(MarkCommands(*f.sim, 1, {0x2431, 0x4415}).empty());
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_NE(f.t.services.Boxes()[0].box.text.find("do not have the privilege"), std::string::npos);
    }
}

// Taking a mark and Sub A..H only set the panel's marks: with nobody logged on they work, without
// a box; what sends to the channel (Shift on a mark, Goto In and Out, play in to out) still asks
// for the operator, and sends nothing without one. Clicked through the buttons' own wiring.
TEST(PanelMarks, MarksNeedNoOperatorButWhatSendsToTheChannelDoes) {
    struct Row {
        const char* name;
        std::function<void(MarksFixture&)> click;
        bool takes_marks;
    };
    const std::vector<Row> rows = {
        {"mark in", [](MarksFixture& f) { qvx_test::FrontClick(f.m().btENIN); }, true},
        {"mark out", [](MarksFixture& f) { qvx_test::FrontClick(f.m().btENOUT); }, true},
        {"mark in (sub-clip box)", [](MarksFixture& f) { qvx_test::FrontClick(f.m().imgSubIn); }, true},
        {"Sub B", [](MarksFixture& f) { qvx_test::FrontClick(f.m().imgSub(2)); }, true},
        {"shift: go to the mark in", [](MarksFixture& f) { qvx_test::FrontClick(f.m().btENIN, kModifierShift); }, false},
        {"goto in", [](MarksFixture& f) { qvx_test::FrontClick(f.m().imgSubGotoIn); }, false},
        {"alt goto out", [](MarksFixture& f) { qvx_test::FrontClick(f.m().imgSubGotoOut, kModifierAlt); }, false},
        {"play in to out", [](MarksFixture& f) { qvx_test::FrontClick(f.m().imgSubPlay); }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MarksFixture f;
        f.t.fail_unscripted = false;
        qvx_test::FrontClick(f.p->imgSIZE(1));   // the full panel: the sub-clip tools show
        const std::string now = f.PlayFor(1, 3000);
        ASSERT_NE(now, "00:00:00;00");
        f.SetMarks(f.p, "00:00:01;00", "00:00:02;00");
        f.t.st->users().SetCurrentUserIndex(0);
        f.t.services.ClearBoxes();
        const size_t sent = MarkCommands(*f.sim, 1, {0x2431, 0x4415, 0x2001}).size();
        r.click(f);
        f.t.Advance(1500);
        EXPECT_EQ(MarkCommands(*f.sim, 1, {0x2431, 0x4415, 0x2001}).size(), sent) << "nothing goes to the channel";
        if (r.takes_marks) {
            EXPECT_TRUE(f.t.services.Boxes().empty()) << f.t.services.Boxes()[0].box.text;
            EXPECT_TRUE(f.p->lblMarkIn.Caption() != "00:00:01;00" || f.p->lblMarkOut.Caption() != "00:00:02;00")
                << "the marks were taken";
        } else {
            ASSERT_EQ(f.t.services.Boxes().size(), 1u);
            EXPECT_NE(f.t.services.Boxes()[0].box.text.find("do not have the privilege"), std::string::npos);
            EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:01;00");
            EXPECT_EQ(f.p->lblMarkOut.Caption(), "00:00:02;00");
        }
    }
}

TEST(PanelMarks, CtrlClickOnlyFlashesTheButton) {
    MarksFixture f;
    f.PlayFor(1, 1000);
    f.Clear();
    f.m().imgSub_MouseUp(1, 2);
    f.m().btENIN_MouseUp(2);
    f.m().imgSubGotoIn_MouseUp(2);
    EXPECT_EQ(f.m().Picture(f.m().imgSub(1)), kSubPicturePressed(1));
    EXPECT_EQ(f.m().Picture(f.m().imgSubGotoIn), kSubGotoInPressed);
    f.t.Advance(300);
    EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:00;00");
    EXPECT_TRUE(MarkCommands(*f.sim, 1, {0x2431, 0x4415}).empty());
}

TEST(PanelMarks, SubButtonsSetBothMarksAroundThePosition) {
    MarksFixture f;
    const std::string now = f.PlayFor(1, 2000);   // about two seconds in
    const VideoStandard vs = VideoStandard::Ntsc;
    f.m().imgSub_MouseUp(1, 0);   // Sub A: -5 s / +10 s; earlier than 5 s gives 00:00:00;00
    EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:00;00");
    EXPECT_EQ(f.p->lblMarkOut.Caption(), CalcTimecode(vs, now, "00:00:10;00", TimecodeOp::Add));
    f.p->txtFocus.UserKeyDown(panel_key::kPad1 + 1, panel_key::kCtrl);   // Ctrl + keypad 2: Sub B
    EXPECT_EQ(f.p->lblMarkIn.Caption(), CalcTimecode(vs, now, "00:00:01;00", TimecodeOp::Subtract));
    EXPECT_EQ(f.m().lblSubEOM.Caption(), CalcTimecode(vs, now, "00:00:02;00", TimecodeOp::Add));
    EXPECT_EQ(f.m().lblSubDur.Caption(), "00:00:03;00");
    EXPECT_EQ(f.m().imgSub(1).ToolTipText(), "-00:00:05;00 / +00:00:10;00");
    EXPECT_TRUE(MarkCommands(*f.sim, 1, {0x2431, 0x4415}).empty());
    f.m().imgSubClear_Click();
    EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:00;00");
    EXPECT_EQ(f.m().lblSubDur.Caption(), "00:00:00;00");
    EXPECT_EQ(f.link().Channel(1)->ChannelMarkOut.Text(), "00:00:00;00");
}

// The eight Sub buttons and the two Goto buttons, pressed as the operator presses them (MouseDown,
// then MouseUp with the keys held, then Click), reach their own handler with the keys held: a
// plain press of Sub n sets the marks by its own offsets, Shift leaves them, Alt + Goto cues short
// of the mark.
TEST(PanelMarks, SubAndGotoButtonsAnswerThePressWithTheKeysHeld) {
    MarksFixture f;
    const std::string now = f.PlayFor(1, 2000);
    const VideoStandard vs = VideoStandard::Ntsc;
    const FeatureSettings& fs = f.t.st->settings().features;
    const auto press = [](platform::Control& c, int shift) { qvx_test::FrontClick(c, shift); };
    // The tool's buttons show on the full-size panel only.
    f.p->Move(f.p->Left(), f.p->Top(), f.p->Width(), 6400);
    ASSERT_TRUE(f.m().imgSub(1).Visible());
    for (int n = 8; n >= 1; --n) {
        SCOPED_TRACE("Sub " + std::to_string(n));
        press(f.m().imgSub(n), 0);
        EXPECT_EQ(f.p->lblMarkIn.Caption(),
                  CalcTimecode(vs, now, fs.FastSubClipInOffsets[static_cast<size_t>(n)], TimecodeOp::Subtract));
        EXPECT_EQ(f.p->lblMarkOut.Caption(),
                  CalcTimecode(vs, now, fs.FastSubClipOutOffsets[static_cast<size_t>(n)], TimecodeOp::Add));
        const std::string out = f.p->lblMarkOut.Caption();
        press(f.m().imgSub(n == 1 ? 2 : n - 1), kModifierShift);
        EXPECT_EQ(f.p->lblMarkOut.Caption(), out) << "Shift sets nothing";
    }
    f.SetMarks(f.p, "00:00:07;12", "00:00:09;00");
    struct Row { const char* name; platform::Control* button; int shift; std::string target; };
    const Row rows[] = {
        {"goto in", &f.m().imgSubGotoIn, 0, "00:00:07;12"},
        {"goto out", &f.m().imgSubGotoOut, 0, "00:00:09;00"},
        {"alt goto in", &f.m().imgSubGotoIn, kModifierAlt,
         CalcTimecode(vs, "00:00:07;12", fs.AltGotoInMinus, TimecodeOp::Subtract)},
        {"alt goto out", &f.m().imgSubGotoOut, kModifierAlt,
         CalcTimecode(vs, "00:00:09;00", fs.AltGotoOutMinus, TimecodeOp::Subtract)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        f.Clear();
        press(*r.button, r.shift);
        f.t.Advance(300);
        const std::vector<MarkSent> want = {{B({0x24, 0x31}) + Bcd(r.target), 0}};
        EXPECT_EQ(MarkCommands(*f.sim, 1, {0x2431}), want);
    }
}

TEST(PanelMarks, GotoCuesTheChannelAndItsPartnerToAMark) {
    MarksFixture f;
    f.SetMarks(f.p, "00:00:07;12", "00:00:09;00");
    struct Row {
        const char* name;
        std::function<void(frmSRV&)> press;
        std::string target;
    };
    const std::vector<Row> rows = {
        {"goto in", [](frmSRV& p) { p.marks().imgSubGotoIn_MouseUp(0); }, "00:00:07;12"},
        {"goto out", [](frmSRV& p) { p.marks().imgSubGotoOut_MouseUp(0); }, "00:00:09;00"},
        {"alt goto in", [](frmSRV& p) { p.marks().imgSubGotoIn_MouseUp(kModifierAlt); }, "00:00:04;12"},
        {"alt goto out", [](frmSRV& p) { p.marks().imgSubGotoOut_MouseUp(kModifierAlt); }, "00:00:08;00"},
        {"shift on mark out", [](frmSRV& p) { p.marks().btENOUT_MouseUp(kModifierShift); }, "00:00:09;00"},
        {"key ]", [](frmSRV& p) { p.txtFocus.UserKeyDown(panel_key::kCloseBracket, 0); }, "00:00:09;00"},
        {"key N", [](frmSRV& p) { p.txtFocus.UserKeyPress('N'); }, "00:00:09;00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        f.Clear();
        r.press(*f.p);
        f.t.Advance(300);
        const std::vector<MarkSent> want = {{B({0x24, 0x31}) + Bcd(r.target), 0}};
        EXPECT_EQ(MarkCommands(*f.sim, 1, {0x2431}), want);
        EXPECT_EQ(MarkCommands(*f.sim, 2, {0x2431}), want) << "the protect partner";
    }
    // Alt goto with a mark earlier than the offset goes to the start.
    f.SetMarks(f.p, "00:00:01;00", "00:00:09;00");
    f.Clear();
    f.m().imgSubGotoIn_MouseUp(kModifierAlt);
    f.t.Advance(300);
    EXPECT_EQ(MarkCommands(*f.sim, 1, {0x2431}), (std::vector<MarkSent>{{B({0x24, 0x31}) + Bcd("00:00:00;00"), 0}}));
}

TEST(PanelMarks, PlayInToOutPresetsTheOutPointPlaysAndResetsIt) {
    MarksFixture f;
    f.SetMarks(f.p, "00:00:01;00", "00:00:02;00");
    f.Clear();
    f.p->txtFocus.UserKeyDown(panel_key::kP, 0);
    f.t.Advance(100);
    const std::string out = B({0x44, 0x15}) + Bcd("00:00:02;00");
    EXPECT_EQ(MarkCommands(*f.sim, 1, {0x4415, 0x2431, 0x2001, 0x4021}),
              (std::vector<MarkSent>{{out, 0}, {out, 0}, {B({0x24, 0x31}) + Bcd("00:00:01;00"), 0}}));
    EXPECT_TRUE(MarkCommands(*f.sim, 2, {0x4415, 0x2431, 0x2001}).empty()) << "a preview leaves the partner alone";
    f.t.Advance(200);   // the first tick, 250 ms after the press: play
    EXPECT_EQ(MarkCommands(*f.sim, 1, {0x2001}).size(), 1u);
    EXPECT_EQ(f.m().InToOutStep(), 1);
    // Once the channel no longer plays, the out point goes back.
    f.Transport(1, "\x20\x00", 2500);
    EXPECT_EQ(MarkCommands(*f.sim, 1, {0x4021}), (std::vector<MarkSent>{{B({0x40, 0x21}), 0}}));
    EXPECT_FALSE(f.m().timeInToOut.Enabled());

    // Marks across midnight show a duration but are refused.
    f.SetMarks(f.p, "23:59:50;00", "00:00:10;00");
    EXPECT_EQ(f.m().lblSubDur.Caption(), "00:00:20;00");
    f.Clear();
    f.t.fail_unscripted = false;
    f.t.services.ClearBoxes();
    f.m().imgSubPlay_Click();
    f.t.Advance(600);
    EXPECT_TRUE(MarkCommands(*f.sim, 1, {0x4415, 0x2431, 0x2001}).empty());
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text, "Bad timecode.  Please check your Mark In and Out points.");
}

// The play in to out ends with its out point reset whatever stops it: a channel that takes no
// command at one tick (another application's lock, here) loses the preview's play if it had not
// gone yet, and gets 40 21 once it takes commands again; a panel switched to another channel
// meanwhile does not carry the sequence along.
TEST(PanelMarks, PlayInToOutResetsTheOutPointAfterARefusedTick) {
    struct Case {
        const char* name;
        int locked_after_ms;   // the lock comes this long after the press (the first tick: 250)
        bool played;
    };
    const Case cases[] = {
        {"locked before the play", 0, false},
        {"locked while it plays", 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarksFixture f("");
        f.SetMarks(f.p, "00:00:01;00", "00:00:02;00");
        f.Clear();
        f.p->txtFocus.UserKeyDown(panel_key::kP, 0);
        f.t.Advance(c.locked_after_ms + 10);
        f.locks.locked = [](int ch) { return ch == 1; };
        f.t.Advance(1100);   // a tick refused
        EXPECT_EQ(MarkCommands(*f.sim, 1, {0x2001}).size(), c.played ? 1u : 0u);
        f.p->cmbCH.UserSelect(1);   // the panel shows channel 2 now
        f.Transport(1, "\x20\x00", 500);
        f.locks.locked = nullptr;
        f.t.Advance(1100);
        EXPECT_EQ(MarkCommands(*f.sim, 1, {0x2001, 0x4021}),
                  c.played ? (std::vector<MarkSent>{{B({0x20, 0x01}), 0}, {B({0x40, 0x21}), 0}})
                           : (std::vector<MarkSent>{{B({0x40, 0x21}), 0}}));
        EXPECT_TRUE(MarkCommands(*f.sim, 2, {0x2001, 0x4021}).empty());
        EXPECT_FALSE(f.m().timeInToOut.Enabled());
    }
}

// A play in to out pressed on the next channel while the first channel's still owes its reset
// (the panel was switched before the reset went, at once or while the first channel took no
// command) leaves neither out point preset: the first channel gets its 40 21 as soon as it takes
// commands, and the second its own sequence.
TEST(PanelMarks, PlayInToOutOnTheNextChannelStillResetsTheFirstChannelsOutPoint) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "the first channel locked meanwhile" : "switched before the first tick");
        MarksFixture f("");
        f.SetMarks(f.p, "00:00:01;00", "00:00:02;00");
        f.Clear();
        f.p->txtFocus.UserKeyDown(panel_key::kP, 0);
        f.t.Advance(10);
        if (locked) {
            f.locks.locked = [](int ch) { return ch == 1; };
            f.t.Advance(300);   // the first tick, refused: the play is given up, the reset owed
        }
        f.p->cmbCH.UserSelect(1);   // the panel shows channel 2 now
        f.SetMarks(f.p, "00:00:03;00", "00:00:04;00");
        f.p->txtFocus.UserKeyDown(panel_key::kP, 0);
        f.t.Advance(400);
        EXPECT_EQ(MarkCommands(*f.sim, 2, {0x2001}).size(), 1u) << "the second channel's preview plays";
        f.locks.locked = nullptr;
        f.Transport(2, "\x20\x00", 2500);
        EXPECT_EQ(MarkCommands(*f.sim, 1, {0x2001, 0x4021}), (std::vector<MarkSent>{{B({0x40, 0x21}), 0}}))
            << "the first channel's out point goes back, and it is not played";
        EXPECT_EQ(MarkCommands(*f.sim, 2, {0x4021}), (std::vector<MarkSent>{{B({0x40, 0x21}), 0}}));
        EXPECT_FALSE(f.m().timeInToOut.Enabled());
    }
}

// A panel closed while its play in to out runs does not leave the out point preset on the server
// for the clip's next play: the reset goes as the panel closes, as when it is switched away.
TEST(PanelMarks, ClosingThePanelDuringPlayInToOutResetsTheOutPoint) {
    MarksFixture f("");
    f.SetMarks(f.p, "00:00:01;00", "00:00:20;00");
    f.Clear();
    f.p->txtFocus.UserKeyDown(panel_key::kP, 0);
    f.t.Advance(400);
    ASSERT_EQ(MarkCommands(*f.sim, 1, {0x2001}).size(), 1u) << "the preview plays";
    f.p->imgEXIT.Click();
    f.t.Advance(300);
    ASSERT_FALSE(f.views().IsOpen(ViewKindId::ServerView, 1)) << "the panel closed";
    EXPECT_EQ(MarkCommands(*f.sim, 1, {0x4021}), (std::vector<MarkSent>{{B({0x40, 0x21}), 0}}));
}

// On a domain of long IDs whose server stores single-byte text, a sub-clip ID it cannot store (a
// letter outside Western European ones, pasted into the box past its key filter) is refused at
// "Subclip" with the link's words: nothing is asked, and the sub-clip road stays free for the
// next creation rather than held for an answer that cannot come.
TEST(PanelMarks, ASubClipIdTheServerCannotStoreIsRefusedAndTheRoadStaysFree) {
    MarksFixture f;
    f.t.fail_unscripted = false;
    f.p->imgSIZE_Click(1);
    f.LoadAndShow(f.p, 1, "NEWS01");
    f.SetMarks(f.p, "00:00:01;00", "00:00:05;00");
    ServerDomain* d = LinkRecords::Domain(f.link(), 1);
    ASSERT_NE(d, nullptr);
    d->LongIDs = true;
    d->Unicode = false;
    d->MaxIDLength = 32;
    const std::string id = "NEWS \xCE\xA9 2";   // a Greek capital omega
    f.m().txtSubID.SetText(id);
    f.Clear();
    f.t.services.ClearBoxes();
    f.m().cmdSubClip.Click();
    f.t.Advance(200);
    EXPECT_TRUE(MarkCommands(*f.sim, 1, {0xCFC4, 0xC84A}).empty()) << "nothing asked";
    EXPECT_FALSE(f.panels->sub_clips().InFlight());
    EXPECT_FALSE(f.t.st->conversations().SubClipBusy().Busy()) << "the road is free";
    const std::vector<std::string> boxes = f.t.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], TextNotStoredText(1, id, "ID"));
    f.t.Advance(SubClipRoad::kAnswerLimitMs + 1000);
    EXPECT_EQ(f.t.BoxTexts().size(), 1u) << "no creation given up later";
}

// Before any sub clip was made the panel proposes the kill date one month on; from the 31st of
// January that is the last day of February, as in the segmenting and digitizing lists.
TEST(PanelMarks, TheDefaultKillDateOnTheThirtyFirstIsTheEndOfNextMonth) {
    MarksFixture f;
    f.t.clock.SetLocal(platform::LocalDateTime{2027, 1, 31, 8, 0, 0, 0, 0});
    f.p->txtFocus.UserKeyDown(panel_key::kM, panel_key::kCtrl);   // Clear Metadata
    EXPECT_EQ(f.m().lblSubED.Caption(), "02/28/2027");
}

// --- Sub clips -----------------------------------------------------------------------------------------

TEST(PanelMarks, SubclipAsksUnderTagSixAndIsMadeFromTheAnswer) {
    MarksFixture f;
    f.p->imgSIZE_Click(1);
    f.SetMarks(f.p, "00:00:01;00", "00:00:05;00");
    f.m().txtSubID.SetText("SUB01");
    EXPECT_TRUE(f.m().cmdSubClip.Enabled());
    f.m().txtSubDesc.SetText("Goal");
    f.m().chkReStripe.SetValue(1);
    f.Clear();
    f.p->txtFocus.UserKeyDown(panel_key::kS, 0);
    EXPECT_EQ(f.t.st->conversations().SubClip().description, "Goal") << "stored before any answer";
    f.t.Advance(2000);
    const std::vector<MarkSent> sent = MarkCommands(*f.sim, 1, {0xC84A, 0xCF85, 0xCCB6});
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], MarkSent(B({0xC8, 0x4A}) + Id8("SUB01"), 6));
    EXPECT_EQ(sent[1], MarkSent(B({0xCF, 0x85}) + Id8("SUB01") + Id8("NEWS01") + Bcd("00:00:01;00") + Bcd("00:00:05;00"), 6));
    EXPECT_EQ(sent[2].first.substr(0, 2), B({0xCC, 0xB6})) << "re-striped to zero";
    EXPECT_EQ(f.sim->options().clips.count(Id8("SUB01")), 1u) << "the server made the sub clip";
    EXPECT_TRUE(MarkCommands(*f.sim, 2, {0xC84A, 0xCF85}).empty()) << "a sub clip is the channel's alone";
    // Without Auto the panel stays as it was.
    EXPECT_EQ(f.m().txtSubID.Text(), "SUB01");
    EXPECT_EQ(f.m().txtSubDesc.Text(), "Goal");
}

// A link silence forgets the channel's marks while the panel goes on showing them: the sub clip,
// the goto and the hand-over take what the panel shows, fields as the server sent them.
TEST(PanelMarks, AfterTheChannelForgotItsMarksThePanelWorksWithTheMarksItShows) {
    MarksFixture f;
    f.p->imgSIZE_Click(1);
    // Frame 35 at 30 frames per second, kept as it came.
    const Timecode in = TimecodeFromBcd(VideoStandard::Ntsc, std::array<uint8_t, 4>{0x35, 0x01, 0x00, 0x00});
    const Timecode out = TimecodeFromBcd(VideoStandard::Ntsc, std::array<uint8_t, 4>{0x00, 0x05, 0x00, 0x00});
    f.p->ShowTimecode(ViewControl::lblMarkIn, in);
    f.p->ShowTimecode(ViewControl::lblSubSOM, in);
    f.p->ShowTimecode(ViewControl::lblMarkOut, out);
    f.p->ShowTimecode(ViewControl::lblSubEOM, out);
    EXPECT_EQ(f.m().lblSubSOM.Caption(), "00:00:01;35");
    EXPECT_EQ(f.m().lblSubDur.Caption(), "00:00:02;25");
    LinkRecords::Channel(f.link(), 1)->ChannelMarkIn = Timecode();
    LinkRecords::Channel(f.link(), 1)->ChannelMarkOut = Timecode();

    f.m().txtSubID.SetText("SUB01");
    f.Clear();
    f.m().cmdSubClip_Click();
    EXPECT_EQ(f.t.st->conversations().SubClip().som.Text(), "00:00:01;35");
    EXPECT_EQ(f.t.st->conversations().SubClip().eom.Text(), "00:00:05;00");
    f.t.Advance(2000);
    const std::vector<MarkSent> made = MarkCommands(*f.sim, 1, {0xCF85});
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made[0].first, B({0xCF, 0x85}) + Id8("SUB01") + Id8("NEWS01") + B({0x35, 0x01, 0x00, 0x00}) +
                                 B({0x00, 0x05, 0x00, 0x00}));

    f.Clear();
    f.m().imgSubGotoIn_MouseUp(0);
    f.t.Advance(100);
    EXPECT_EQ(MarkCommands(*f.sim, 1, {0x2431}), (std::vector<MarkSent>{{B({0x24, 0x31, 0x35, 0x01, 0x00, 0x00}), 0}}));

    // The soft menu's sub clip takes the panel's marks as well.
    f.panels->menu().OpenSubClip(f.p->Slot(), 1);
    EXPECT_EQ(f.t.st->conversations().SubClip().som.Text(), "00:00:01;35");
    EXPECT_EQ(f.t.st->conversations().SubClip().som.Frames(), in.Frames());
    EXPECT_EQ(f.t.st->conversations().SubClip().eom.Frames(), out.Frames());
}

TEST(PanelMarks, TwoSubclipRequestsAreAnsweredInTurnEachWithItsOwnValues) {
    MarksFixture f;
    frmSRV* other = f.TwoPanelsOnNews01();
    ASSERT_NE(other, nullptr);
    f.m().txtSubID.SetText("SUB01");
    f.m().txtSubDesc.SetText("First");
    other->marks().txtSubID.SetText("SUB02");
    other->marks().txtSubDesc.SetText("Second");
    f.Clear();
    // Both within one moment: the second waits for the server's answer to the first.
    f.m().cmdSubClip_Click();
    other->marks().cmdSubClip_Click();
    EXPECT_EQ(f.t.st->conversations().SubClip().description, "First");
    f.t.Advance(3000);
    const std::vector<MarkSent> sent = MarkCommands(*f.sim, 1, {0xC84A, 0xCF85});
    const std::vector<MarkSent> want = {
        {B({0xC8, 0x4A}) + Id8("SUB01"), 6},
        {B({0xCF, 0x85}) + Id8("SUB01") + Id8("NEWS01") + Bcd("00:00:01;00") + Bcd("00:00:05;00"), 6},
        {B({0xC8, 0x4A}) + Id8("SUB02"), 6},
        {B({0xCF, 0x85}) + Id8("SUB02") + Id8("NEWS01") + Bcd("00:00:10;00") + Bcd("00:00:20;00"), 6},
    };
    std::vector<MarkSent> requests;   // the sub-clip conversation's (tag 6), each once
    for (const MarkSent& s : sent)
        if (s.second == 6 && std::find(requests.begin(), requests.end(), s) == requests.end()) requests.push_back(s);
    EXPECT_EQ(requests, want);
    EXPECT_EQ(f.sim->options().clips.at(Id8("SUB02")).som_frames, 300) << "the second sub clip starts at its own mark";
    EXPECT_EQ(f.t.st->conversations().SubClip().description, "Second");
    EXPECT_FALSE(f.panels->sub_clips().InFlight());
}

// While SUB01 is being made, a second "Subclip" press on the same panel (another ID and kill
// date) waits its turn without touching the values SUB01 is made of, and F4 (Create Subclip) on
// another panel of the channel, with other marks, is refused with a word: SUB01 is made of
// NEWS01's first marks with its own kill date, SUB02 after it with its own.
TEST(PanelMarks, ASubClipUnderWayKeepsItsValuesWhateverElseIsPressed) {
    MarksFixture f;
    f.t.fail_unscripted = false;
    frmSRV* other = f.TwoPanelsOnNews01();
    ASSERT_NE(other, nullptr);
    f.p->imgSIZE_Click(1);   // the large panel shows the sub-clip tools
    f.m().txtSubID.SetText("SUB01");
    f.m().lblSubED.SetCaption("12/31/2027");
    f.Clear();
    f.m().cmdSubClip.Click();
    f.m().txtSubID.SetText("SUB02");
    f.m().lblSubED.SetCaption("01/15/2027");
    f.m().cmdSubClip.Click();
    f.t.services.ClearBoxes();
    other->txtFocus.UserKey(panel_key::kF4, 0, 0);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text,
              "Sub clip SUB01 (the fast sub-clip tool) is still being created.  Please try again when it is done.");
    f.t.Advance(4000);
    const std::vector<MarkSent> made = MarkCommands(*f.sim, 1, {0xCF85});
    ASSERT_GE(made.size(), 2u);
    EXPECT_EQ(made[0].first, B({0xCF, 0x85}) + Id8("SUB01") + Id8("NEWS01") + Bcd("00:00:01;00") + Bcd("00:00:05;00"));
    ASSERT_EQ(f.sim->options().clips.count(Id8("SUB01")), 1u);
    ASSERT_EQ(f.sim->options().clips.count(Id8("SUB02")), 1u);
    EXPECT_EQ(f.sim->options().clips.at(Id8("SUB01")).kill_date, SimServerDate(2027, 12, 31));
    EXPECT_EQ(f.sim->options().clips.at(Id8("SUB02")).kill_date, SimServerDate(2027, 1, 15));
    // The date last pressed is the station's default for the next sub clip.
    EXPECT_EQ(f.t.st->conversations().RememberedSubClipKillDate(), "01/15/2027");
}

TEST(PanelMarks, ARequestTheServerNeverAnswersGivesWayToTheNextAfterTenSeconds) {
    MarksFixture f;
    f.t.fail_unscripted = false;
    SubClipRequests& requests = f.panels->sub_clips();
    SubClipRequest first;
    first.channel = 1;
    first.id8 = Id8("LOST01");
    SubClipRequest second = first;
    second.id8 = Id8("NEXT01");
    second.description = "Next";
    f.sim->Channel(1)->GoSilent();
    requests.Submit(first);
    requests.Submit(second);
    EXPECT_EQ(requests.Waiting(), 1);
    f.t.Advance(SubClipRequests::kSubClipAnswerLimitMs - 200);
    EXPECT_EQ(f.t.st->conversations().SubClip().id, Id8("LOST01")) << "the second waits";
    f.t.Advance(400);
    EXPECT_EQ(requests.Waiting(), 0);
    EXPECT_EQ(f.t.st->conversations().SubClip().id, Id8("NEXT01"));
    EXPECT_EQ(f.t.st->conversations().SubClip().description, "Next");
    EXPECT_NE(f.t.Log().find("Sub clip LOST01: the server did not finish its creation."), std::string::npos);
}

// A panel's sub clip whose request the server never answers holds the sub-clip road only for the
// road's bound, and not while a question about its answer is open to the operator: then the
// operator is told which sub clip the server did not finish, as the sub-clip window tells, and
// the activity log keeps it.
TEST(PanelMarks, ASubClipTheServerNeverFinishesIsToldToTheOperator) {
    MarksFixture f;
    f.t.fail_unscripted = false;
    f.p->imgSIZE_Click(1);   // the large panel shows the sub-clip tools
    f.LoadAndShow(f.p, 1, "NEWS01");
    f.SetMarks(f.p, "00:00:01;00", "00:00:05;00");
    f.m().txtSubID.SetText("LOST01");
    f.sim->Channel(1)->GoSilent();
    f.t.services.ClearBoxes();
    f.m().cmdSubClip.Click();
    const std::string told = "Sub clip LOST01: the server did not finish its creation.";
    const auto told_times = [&] {
        const std::vector<std::string> boxes = f.t.BoxTexts();
        return std::count(boxes.begin(), boxes.end(), told);
    };
    {
        // A question about the creation's answer is open past the bound: nothing is given up.
        const SubClipRoad::Question asking(f.t.st->conversations().SubClipBusy());
        f.t.Advance(SubClipRoad::kAnswerLimitMs + 2000);
        EXPECT_EQ(told_times(), 0) << "told while the operator is asked";
        EXPECT_TRUE(f.panels->sub_clips().InFlight());
    }
    // The bound starts again when the question closes.
    f.t.Advance(SubClipRoad::kAnswerLimitMs - 200);
    EXPECT_EQ(told_times(), 0) << "told before the road's bound";
    EXPECT_TRUE(f.panels->sub_clips().InFlight());
    f.t.Advance(400);
    EXPECT_EQ(told_times(), 1) << testing::PrintToString(f.t.BoxTexts());
    ASSERT_FALSE(f.t.services.Boxes().empty());
    EXPECT_EQ(f.t.services.Boxes().back().box.title, "Warning!");
    EXPECT_NE(f.t.Log().find(told), std::string::npos);
    EXPECT_FALSE(f.panels->sub_clips().InFlight());
    f.t.Advance(SubClipRoad::kAnswerLimitMs);
    EXPECT_EQ(told_times(), 1) << "told once";
}

TEST(PanelMarks, SubclipRefusals) {
    MarksFixture f(ProtectKeys(), false);
    f.t.fail_unscripted = false;
    const auto refused = [&f](const char* why, const std::string& text) {
        SCOPED_TRACE(why);
        f.Clear();
        f.t.services.ClearBoxes();
        f.m().cmdSubClip_Click();
        f.t.Advance(300);
        EXPECT_TRUE(MarkCommands(*f.sim, 1, {0xC84A, 0xCFC4}).empty());
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_EQ(f.t.services.Boxes()[0].box.text, text);
    };
    f.m().txtSubID.SetText("SUB01");
    f.SetMarks(f.p, "00:00:01;00", "00:00:05;00");
    refused("no clip loaded", "Please load an ID.");
    f.LoadAndShow(f.p, 1, "NEWS01");
    f.m().txtSubID.SetText("  ");
    refused("no ID", "Please enter a valid ID!");
    f.m().txtSubID.SetText("NEWS01");
    refused("the parent's ID", "ID name cannot be the same as the parent.  Please enter a different name.");
    f.m().txtSubID.SetText("SUB01");
    f.SetMarks(f.p, "00:00:05;00", "00:00:05;00");
    refused("equal marks", "Bad timecode.  Please check your Mark In and Out points.");
    f.SetMarks(f.p, "23:59:50;00", "00:00:10;00");
    refused("out before in", "Bad timecode.  Please check your Mark In and Out points.");
}

TEST(PanelMarks, AutoIncrementsTheIdAndClearsTheMetadataButNotTheMarks) {
    MarksFixture f;
    f.SetMarks(f.p, "00:00:01;00", "00:00:05;00");
    f.m().txtSubID.SetText("SUB01");
    f.m().txtSubDesc.SetText("First");
    f.m().cmbSubAG.SetText("AP");
    f.m().lblSubED.SetCaption("12/31/2030");
    f.m().chkAuto.SetValue(1);
    f.m().cmdSubClip_Click();
    EXPECT_EQ(f.m().txtSubID.Text(), "SUB02");
    EXPECT_EQ(f.m().txtSubDesc.Text(), "");
    EXPECT_EQ(f.m().cmbSubAG.Text(), "");
    EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:01;00");
    EXPECT_EQ(f.m().lblSubED.Caption(), "12/31/2030") << "the kill date just used stays";
    f.t.Advance(2000);
    // "Clear Metadata" now takes the kill date last used on the station.
    f.m().lblSubED.SetCaption("");
    f.m().cmdClear_Click();
    EXPECT_EQ(f.m().lblSubED.Caption(), "12/31/2030");
    EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:00;00");
}

}  // namespace
}  // namespace qvx
