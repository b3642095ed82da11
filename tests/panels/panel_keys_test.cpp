// The channel panel's keyboard against the video-server simulator: each key of the map sends what
// its button sends (with the protect partner's copy), a key typed in the panel acts once, keys
// leave a recording channel alone, and the crash record asks for its ID under tag 9 (8-byte and
// long-ID domains, the protect partner) or refuses.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "channel_views/channel_menu.h"
#include "core/timecode.h"
#include "panels/panel_keys.h"
#include "panels/panel_marks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/send_queue.h"
#include "text/utf8.h"
#include "tests/panels/panel_fixture.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

using KeySent = std::pair<std::string, int>;   // block, request tag

// The blocks a channel received with their tags, polls and status requests left out.
std::vector<KeySent> KeyCommands(VideoServerSim& sim, int channel) {
    std::vector<KeySent> out;
    for (const auto& r : sim.Channel(channel)->ReceivedDatagrams()) {
        if (r.datagram.size() < 6) continue;
        const std::string block = r.datagram.substr(5);
        const auto c1 = static_cast<uint8_t>(block[0]);
        const auto c2 = block.size() > 1 ? static_cast<uint8_t>(block[1]) : 0;
        // Polls, status and information requests the link sends by itself.
        // (60 2E is the reverse-play poll.)
        if (c1 == 0x61 || c1 == 0x60 || c1 == 0xC0 || c1 == 0xC4 || (c1 == 0xD8 && c2 == 0xC7)) continue;
        if (c1 == 0xC1 && c2 != 0x01 && c2 != 0x02) continue;   // level and meter requests
        out.push_back({block, static_cast<uint8_t>(r.datagram[1])});
    }
    return out;
}

std::vector<std::string> Blocks(VideoServerSim& sim, int channel) {
    std::vector<std::string> out;
    for (const KeySent& s : KeyCommands(sim, channel)) out.push_back(s.first);
    return out;
}

struct KeysFixture : OpenPanelFixture {
    using OpenPanelFixture::OpenPanelFixture;
    // A key as the operator types it with the focus in the panel's focus box.
    void Down(int code, int shift) { p->txtFocus.UserKeyDown(code, shift); }
    void Press(int ascii) { p->txtFocus.UserKeyPress(ascii); }
};

std::string Zero4() { return std::string(4, '\0'); }

TEST(PanelKeys, EachKeySendsItsButtonsBlocksToTheChannelAndItsProtectPartner) {
    using namespace panel_key;
    const std::vector<std::string> play = {B({0x20, 0x60}), B({0x20, 0x01})};
    const std::vector<std::string> reverse = {B({0x21, 0x22, 0x40})};
    struct Row {
        const char* name;
        std::function<void(KeysFixture&)> key;
        std::vector<std::string> channel;   // the channel's blocks; the partner takes the same
    };
    const std::vector<Row> rows = {
        {"L plays", [](KeysFixture& f) { f.Down(kL, 0); }, play},
        {"Ctrl+Shift+L plays", [](KeysFixture& f) { f.Down(kL, 3); }, play},
        {"Ctrl+L fast forward", [](KeysFixture& f) { f.Down(kL, kCtrl); }, {B({0x20, 0x10})}},
        {"J reverse play", [](KeysFixture& f) { f.Down(kJ, 0); }, reverse},
        {"Alt+J reverse play", [](KeysFixture& f) { f.Down(kJ, kAlt); }, reverse},
        {"Shift+J start", [](KeysFixture& f) { f.Down(kJ, kShift); }, {B({0x20, 0x31})}},
        {"Ctrl+J rewind", [](KeysFixture& f) { f.Down(kJ, kCtrl); }, {B({0x20, 0x20})}},
        {"K pause", [](KeysFixture& f) { f.Down(kK, 0); }, {B({0x21, 0x13, 0x00})}},
        {"Left frame back", [](KeysFixture& f) { f.Down(kLeft, 0); }, {B({0xC1, 0x02, 0x01}), B({0xC1, 0x02, 0x01})}},
        {"Right frame forward", [](KeysFixture& f) { f.Down(kRight, kShift); }, {B({0xC1, 0x01, 0x01}), B({0xC1, 0x01, 0x01})}},
        {"Down plays a stopped channel", [](KeysFixture& f) { f.Down(kDown, 0); }, play},
        {"Shift+E ejects", [](KeysFixture& f) { f.Down(kE, kShift); },
         {B({0x40, 0x20}), B({0x40, 0x40}), B({0xA4, 0x02, 0x00, 0x00, 0x00, 0x00})}},
        {"E alone nothing", [](KeysFixture& f) { f.Down(kE, 0); }, {}},
        {"Up nothing", [](KeysFixture& f) { f.Down(kUp, 0); }, {}},
        {"Ctrl+Q records", [](KeysFixture& f) { f.Down(kQ, kCtrl); }, {B({0x20, 0x02})}},
        {"Q alone nothing", [](KeysFixture& f) { f.Down(kQ, 0); }, {}},
        {"[ goes to the mark in", [](KeysFixture& f) { f.Down(kOpenBracket, 0); }, {B({0x24, 0x31}) + Zero4()}},
        {"] goes to the mark out", [](KeysFixture& f) { f.Down(kCloseBracket, 0); }, {B({0x24, 0x31}) + Zero4()}},
        {"Space plays a stopped channel", [](KeysFixture& f) { f.Press(' '); }, play},
        {"c plays", [](KeysFixture& f) { f.Press('c'); }, play},
        {"B reverse play", [](KeysFixture& f) { f.Press('B'); }, reverse},
        {"v stops", [](KeysFixture& f) { f.Press('v'); }, {B({0x20, 0x0F})}},
        {"x fast forward", [](KeysFixture& f) { f.Press('x'); }, {B({0x20, 0x10})}},
        {"Z rewind", [](KeysFixture& f) { f.Press('Z'); }, {B({0x20, 0x20})}},
        {"n cues to the mark in", [](KeysFixture& f) { f.Press('n'); }, {B({0x24, 0x31}) + Zero4()}},
        {"l has no key-press action", [](KeysFixture& f) { f.Press('l'); }, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        KeysFixture f;
        ASSERT_NE(f.p, nullptr);
        r.key(f);
        f.t.Advance(200);
        EXPECT_EQ(Blocks(*f.sim, 1), r.channel);
        EXPECT_EQ(Blocks(*f.sim, 2), r.channel) << "the protect partner";
    }
}

TEST(PanelKeys, AKeyTypedInThePanelActsOnce) {
    KeysFixture f;
    f.p->txtFocus.SetFocus();
    f.p->txtFocus.UserKey(panel_key::kL, 0, 'l');
    f.t.Advance(200);
    EXPECT_EQ(Blocks(*f.sim, 1), (std::vector<std::string>{B({0x20, 0x60}), B({0x20, 0x01})}));
    EXPECT_EQ(f.p->txtFocus.Text(), "") << "the focus box never shows what was typed";
    // The same key typed with nothing focused reaches the map once too.
    f.Clear();
    f.p->UserKey(panel_key::kL, 0, 'l');
    f.t.Advance(200);
    EXPECT_EQ(Blocks(*f.sim, 1), (std::vector<std::string>{B({0x20, 0x60}), B({0x20, 0x01})}));
}

TEST(PanelKeys, KeysLeaveARecordingChannelAloneAndNeedTheOperatorsLevel) {
    KeysFixture f;
    f.Transport(1, "\x20\x02");
    f.Clear();
    f.t.services.ClearBoxes();
    // The cues to the marks too: refused here, they never reach the guard's question, during
    // which the panel could be moved to another channel.
    for (int code : {panel_key::kL, panel_key::kK, panel_key::kQ, panel_key::kOpenBracket, panel_key::kCloseBracket}) f.Down(code, 0);
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    for (int ascii : {'v', 'n', 'N'}) f.Press(ascii);
    f.t.Advance(300);
    EXPECT_TRUE(Blocks(*f.sim, 1).empty());
    EXPECT_TRUE(f.t.services.Boxes().empty()) << "not even the stop keys, and no question";
    EXPECT_FALSE(f.p->lblCRASH.Visible());

    f.Transport(1, "\x20\x00");
    f.Clear();
    f.t.st->users().SetCurrentUserIndex(0);
    f.t.fail_unscripted = false;
    f.t.services.ClearBoxes();
    f.p->txtFocus.UserKey(panel_key::kL, 0, 'l');
    f.t.Advance(300);
    EXPECT_TRUE(Blocks(*f.sim, 1).empty());
    // One privilege message for each key event, the key-down and the key-press.
    ASSERT_EQ(f.t.services.Boxes().size(), 2u);
    EXPECT_NE(f.t.services.Boxes()[0].box.text.find("do not have the privilege"), std::string::npos);
}

// "," and "<" only take the channel's position into the panel's mark out: a key-locked channel,
// or one another application holds, still takes the mark, without a box.
TEST(PanelKeys, TheMarkOutKeyMarksAChannelTheTransportKeysMayNotCommand) {
    const struct {
        const char* what;
        bool key_lock;
        bool locked;
    } rows[] = {{"key-locked", true, false}, {"locked by another application", false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        KeysFixture f;
        f.LoadAndShow(f.p);
        f.Transport(1, "\x20\x01", 2000);
        f.Transport(1, "\x20\x00", 1000);
        const std::string now = f.link().Channel(1)->ChannelTimecode.Text();
        ASSERT_NE(now, "00:00:00;00");
        ASSERT_NE(f.p->lblMarkOut.Caption(), now);
        LinkRecords::Config(f.link(), 1)->key_lock = r.key_lock;
        if (r.locked) f.locks.locked = [](int c) { return c == 1; };
        f.Clear();
        f.t.services.ClearBoxes();
        f.p->txtFocus.UserKey(188, 0, ',');
        EXPECT_EQ(f.p->lblMarkOut.Caption(), now);
        EXPECT_EQ(f.p->marks().lblSubEOM.Caption(), now);
        f.p->lblMarkOut.Show(Timecode());
        f.p->txtFocus.UserKey(188, 1, '<');
        EXPECT_EQ(f.p->lblMarkOut.Caption(), now);
        EXPECT_TRUE(f.t.services.Boxes().empty());
        f.t.Advance(300);
        EXPECT_TRUE(Blocks(*f.sim, 1).empty());
    }
}

TEST(PanelKeys, WhileAMetadataBoxIsTypedInOnlyCtrlAndAltCombinationsAct) {
    KeysFixture f("", "[Fast_SubClip]\r\nSub_A_In=00:00:00;00\r\nSub_A_Out=00:00:10;00\r\n");
    PanelMarks& m = f.p->marks();
    f.p->imgSIZE_Click(1);   // the full panel, with its metadata
    ASSERT_EQ(f.p->Height(), kPanelFull);
    ASSERT_TRUE(m.txtSubDesc.Visible());
    m.txtSubDesc.SetFocus();
    ASSERT_TRUE(m.txtSubDesc.HasFocus());
    ASSERT_TRUE(m.MetadataFocus());
    m.txtSubDesc.UserKey(panel_key::kL, 0, 'l');
    m.txtSubDesc.UserKey(panel_key::kK, panel_key::kShift, 'K');
    f.t.Advance(300);
    EXPECT_TRUE(Blocks(*f.sim, 1).empty());
    EXPECT_EQ(m.txtSubDesc.Text(), "lK") << "the letters go into the box";
    m.txtSubDesc.UserKeyDown(panel_key::kM, panel_key::kCtrl);   // clear the metadata
    EXPECT_EQ(m.txtSubDesc.Text(), "");
    m.txtSubDesc.UserKeyDown(panel_key::kDigit1, panel_key::kCtrl);   // Sub A
    EXPECT_EQ(f.p->lblMarkIn.Caption(), "00:00:00;00");
    EXPECT_EQ(f.p->lblMarkOut.Caption(), "00:00:10;00");
    EXPECT_EQ(m.lblSubDur.Caption(), "00:00:10;00");
    EXPECT_EQ(f.link().Channel(1)->ChannelMarkOut.Text(), "00:00:10;00") << "the marks are the channel's";
    // Escape hands the focus back to the panel, whose keys act again.
    m.txtSubDesc.UserKeyDown(platform::kKeyEscape, 0);
    EXPECT_FALSE(m.MetadataFocus());
    EXPECT_TRUE(f.p->txtFocus.HasFocus());
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// --- The crash record ---------------------------------------------------------------------------------

std::vector<KeySent> CrashRequests(VideoServerSim& sim, int channel) {
    std::vector<KeySent> out;
    for (const KeySent& s : KeyCommands(sim, channel)) {
        const auto c1 = static_cast<uint8_t>(s.first[0]);
        if (c1 == 0xC8 || c1 == 0xCF) out.push_back(s);
    }
    return out;
}

TEST(PanelKeys, CrashRecordOnAnEightByteDomainAsksForItsIdUnderTagNineAndRecords) {
    KeysFixture f;
    const std::string id = std::string("1") + std::string(7, '\0');
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    EXPECT_TRUE(f.p->lblCRASH.Visible());
    EXPECT_EQ(f.p->lblCRASH.Caption(), "Starting Crash Record.  Please Wait.");
    // A second Ctrl+Alt+Q before the recording has started does nothing.
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    f.t.Advance(20);
    const std::vector<KeySent> want = {{B({0xC8, 0x4A}) + id, 9}};
    ASSERT_GE(CrashRequests(*f.sim, 1).size(), 1u);
    EXPECT_EQ(CrashRequests(*f.sim, 1)[0], want[0]);
    EXPECT_EQ(CrashRequests(*f.sim, 2).at(0), want[0]) << "the partner (On All) asks for its own";
    EXPECT_EQ(f.t.st->conversations().Channel(1)->ChannelNextRecordID, id);
    // The server knows no such clip: the reply handling cues the recording up and starts it, and
    // the notice goes away once the channel records.
    for (int waited = 0; waited < 8000 && f.p->lblCRASH.Visible(); waited += 100) f.t.Advance(100);
    EXPECT_FALSE(f.p->lblCRASH.Visible());
    const std::vector<std::string> blocks = Blocks(*f.sim, 1);
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), B({0x20, 0x02})), blocks.end()) << "the channel records";
}

// Started on the 31st of January, the crash record's clip is killed on the last day of February
// (one month on, never rolled into March).
TEST(PanelKeys, ACrashRecordOnTheThirtyFirstIsKilledAtTheEndOfNextMonth) {
    KeysFixture f;
    f.t.clock.SetLocal(platform::LocalDateTime{2027, 1, 31, 8, 0, 0, 0, 0});
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    for (int waited = 0; waited < 8000 && f.p->lblCRASH.Visible(); waited += 100) f.t.Advance(100);
    f.t.Advance(1000);
    ASSERT_EQ(f.sim->options().clips.count(Id8("1")), 1u) << "the crash record made its clip";
    EXPECT_EQ(f.sim->options().clips[Id8("1")].kill_date, SimServerDate(2027, 2, 28));
}

// A crash record whose server falls silent after the request never starts recording: the
// "Starting Crash Record" notice does not stay for ever, so that Ctrl+Alt+Q asks again on the
// panel once the server answers (before the notice's limit it is still refused).
TEST(PanelKeys, ACrashRecordThatNeverStartsLeavesTheKeyWorkingAfterItsLimit) {
    KeysFixture f;
    f.t.fail_unscripted = false;
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    ASSERT_TRUE(f.p->lblCRASH.Visible());
    f.sim->Channel(1)->GoSilent();
    f.t.Advance(kCrashNoticeLimitMs - 1000);
    EXPECT_TRUE(f.p->lblCRASH.Visible()) << "still starting within the limit";
    f.t.Advance(1000);
    EXPECT_FALSE(f.p->lblCRASH.Visible());
    f.sim->Channel(1)->GoSilent(false);
    for (int waited = 0; waited < 10000 && !f.link().Channel(1)->ChannelOnline; waited += 100) f.t.Advance(100);
    ASSERT_TRUE(f.link().Channel(1)->ChannelOnline);
    f.sim->Channel(1)->ClearReceived();
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    f.t.Advance(20);
    const std::vector<KeySent> asked = CrashRequests(*f.sim, 1);
    ASSERT_FALSE(asked.empty()) << "a new crash request";
    EXPECT_EQ(asked[0], KeySent(B({0xC8, 0x4A, '1'}) + std::string(7, '\0'), 9));
}

// Two panels showing channel 1: the second's Ctrl+Alt+Q while the first's crash record is still
// looking for a free ID neither asks again nor sends the search back to its start, so that the
// answers under way read the ID they asked about; the second panel shows the notice too, and one
// crash record clip is made.
TEST(PanelKeys, ASecondPanelOnTheChannelLeavesTheCrashRecordUnderWayAlone) {
    KeysFixture f("");   // no protect partner
    frmSRV* second = f.Open();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, f.p);
    ASSERT_EQ(second->Channel(), 1);
    f.sim->options().AddClip(Id8("1"), SimClip{});   // the search goes on to "2"
    f.sim->Channel(1)->SetAnswerDelay(40);            // while the server thinks, the other panel's key
    f.t.Advance(1000);
    f.Clear();
    const IdConversations& conv = f.t.st->conversations();
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    for (int waited = 0; waited < 2000 && conv.Channel(1)->ChannelNextRecordID != Id8("2"); waited += 5) f.t.Advance(5);
    ASSERT_EQ(conv.Channel(1)->ChannelNextRecordID, Id8("2")) << "the first panel's search has moved on";
    ASSERT_FALSE(second->lblCRASH.Visible());
    f.Clear();
    second->txtFocus.UserKeyDown(panel_key::kQ, panel_key::kCtrlAlt);
    EXPECT_TRUE(second->lblCRASH.Visible()) << "the channel's crash record is starting";
    EXPECT_EQ(conv.Channel(1)->ChannelNextRecordID, Id8("2"));
    for (int waited = 0; waited < 8000 && f.p->lblCRASH.Visible(); waited += 100) f.t.Advance(100);
    f.t.Advance(1000);
    for (const KeySent& s : CrashRequests(*f.sim, 1))
        EXPECT_NE(s.first, B({0xC8, 0x4A}) + Id8("1")) << "the search is not sent back to its start";
    EXPECT_EQ(f.sim->options().clips.count(Id8("2")), 1u) << "the crash record made its clip";
    EXPECT_EQ(f.sim->options().clips.count(Id8("3")), 0u) << "and no second one";
    EXPECT_FALSE(f.p->lblCRASH.Visible());
    EXPECT_FALSE(second->lblCRASH.Visible());
}

// The crash notice belongs to the channel it was started on: a panel turned to another channel
// while that crash record is still starting crash-records the channel it shows at once, and back
// on the first channel it shows the notice without asking again.
TEST(PanelKeys, ACrashRecordStillStartingLeavesTheKeyWorkingOnTheNextChannelShown) {
    KeysFixture f("");   // no protect partner
    f.t.fail_unscripted = false;
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    ASSERT_TRUE(f.p->lblCRASH.Visible());
    f.sim->Channel(1)->GoSilent();   // the crash record of channel 1 is not answered
    f.t.Advance(20);
    ASSERT_EQ(CrashRequests(*f.sim, 1).size(), 1u);
    f.p->cmbCH.UserSelect(1);   // channel 2
    ASSERT_EQ(f.p->Channel(), 2);
    f.t.Advance(500);
    EXPECT_FALSE(f.p->lblCRASH.Visible());
    f.Clear();
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    EXPECT_TRUE(f.p->lblCRASH.Visible());
    f.t.Advance(20);
    const std::vector<KeySent> asked = CrashRequests(*f.sim, 2);
    ASSERT_FALSE(asked.empty()) << "channel 2's crash record asks for its ID";
    EXPECT_EQ(asked[0], KeySent(B({0xC8, 0x4A, '1'}) + std::string(7, '\0'), 9));
    // Back on channel 1, whose crash record is still starting: the notice, no second request.
    f.p->cmbCH.UserSelect(0);
    ASSERT_EQ(f.p->Channel(), 1);
    f.Clear();
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    f.t.Advance(20);
    EXPECT_TRUE(f.p->lblCRASH.Visible());
    EXPECT_TRUE(CrashRequests(*f.sim, 1).empty());
}

TEST(PanelKeys, CrashRecordOnALongIdUnicodeDomainNamesItsClip) {
    struct Row {
        bool label_first;
        std::string name_after_day;
    };
    for (const Row& r : {Row{false, "Crash-1"}, Row{true, "SV-1_Crash-1"}}) {
        SCOPED_TRACE(r.name_after_day);
        KeysFixture f("SV_Protect_Server=2\r\nSV_Protect_Play=1\r\nSV_Protect_Record=2\r\n");
        ServerDomain* d = LinkRecords::Domain(f.link(), 1);
        ASSERT_NE(d, nullptr);
        d->LongIDs = true;
        d->Unicode = true;
        d->MaxIDLength = 32;
        GeneralSettings& g = f.t.st->settings().general;
        g.CrashDayPrefix = true;
        g.CrashRecordPrefix = r.label_first;
        const std::string name = FormatDayTwoDigits(f.t.clock.LocalNow().day) + r.name_after_day;
        f.Down(panel_key::kQ, panel_key::kCtrlAlt);
        EXPECT_EQ(f.t.st->conversations().Channel(1)->CrashRecordName, name);
        EXPECT_EQ(f.t.st->conversations().Channel(1)->ChannelNextRecordID, "1");
        f.t.Advance(20);
        const std::vector<KeySent> sent = CrashRequests(*f.sim, 1);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0], KeySent(B({0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}), 0));
        // On a Unicode domain the link puts the name on the wire as UTF-16LE, its length in bytes.
        EXPECT_EQ(sent[1].first, B({0xCF, 0xC4, static_cast<int>(2 * name.size())}) + Utf8ToUtf16LeBytes(name));
        EXPECT_EQ(sent[1].second, 9);
        EXPECT_TRUE(CrashRequests(*f.sim, 2).empty()) << "a partner that records only from EventBase";
    }
}

// Channel 1 (and its partner) on a long-ID domain, Unicode or not.
void LongIdDomain(KeysFixture& f, bool unicode) {
    ServerDomain* d = LinkRecords::Domain(f.link(), 1);
    ASSERT_NE(d, nullptr);
    d->LongIDs = true;
    d->Unicode = unicode;
    d->MaxIDLength = 32;
    // The name is the prefix, the number and the append alone.
    GeneralSettings& g = f.t.st->settings().general;
    g.CrashDayPrefix = false;
    g.CrashRecordPrefix = false;
    g.SVCrashRecordAppend.clear();
    f.t.st->ApplyReplySettings();
}

// Ctrl+Alt+Q on channel 1 refused: no crash request reaches the channel, the crash caption stays
// hidden, and the one message box shown is returned.
platform::MessageBoxRequest RefusedCrashRecord(KeysFixture& f) {
    f.t.fail_unscripted = false;
    f.t.services.ClearBoxes();
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    f.t.Advance(300);
    EXPECT_TRUE(CrashRequests(*f.sim, 1).empty());
    EXPECT_FALSE(f.p->lblCRASH.Visible());
    EXPECT_EQ(f.t.services.Boxes().size(), 1u);
    return f.t.services.Boxes().empty() ? platform::MessageBoxRequest{} : f.t.services.Boxes()[0].box;
}

TEST(PanelKeys, CrashRecordRefusals) {
    // A loaded clip must be ejected first when the station asks for it.
    {
        KeysFixture f(ProtectKeys(), "[General_Settings]\r\nCrash_Record_Eject=1\r\n");
        f.t.st->settings().general.CrashRecordEject = true;
        f.sim->Channel(1)->LoadId(Id8("NEWS01"));
        for (int i = 0; i < 50 && CleanIDText(f.link().Channel(1)->ChannelLoadedID).empty(); ++i) f.t.Advance(100);
        f.Clear();
        const platform::MessageBoxRequest box = RefusedCrashRecord(f);
        EXPECT_EQ(box.text, "You must first eject the loaded ID before a crash record is allowed.");
        EXPECT_EQ(box.title, "Eject Loaded ID");
    }
    // A key-locked channel: the guard's message, nothing asked.
    {
        KeysFixture f("SV_Key_Lock=1\r\n");
        EXPECT_NE(RefusedCrashRecord(f).text.find("key lock"), std::string::npos);
    }
    // A channel that another application holds: its message, nothing asked, as F1, F2 and Rec.
    {
        KeysFixture f;
        f.locks.locked = [](int ch) { return ch == 1; };
        EXPECT_EQ(RefusedCrashRecord(f).text,
                  "This function can't be executed because this server channel is locked by another application.");
        EXPECT_TRUE(CrashRequests(*f.sim, 2).empty()) << "nor its partner";
    }
}

// The crash record's clip is created under the whole name the settings make, and the creation's
// count is one byte beside ten bytes of clip data: a name longer than that is refused at the key
// with a message (nor is its partner asked), never asked for cut short; a name that fits to the last
// byte is asked for whole.
TEST(PanelKeys, ACrashRecordNameTooLongForTheServerIsRefused) {
    std::string accents;
    for (int i = 0; i < 122; ++i) accents += "\u00e9";
    struct Row { const char* name; bool unicode; std::string prefix; bool asked; };
    const Row rows[] = {
        {"single-byte, 245 letters", false, std::string(244, 'X'), true},
        {"single-byte, 246 letters", false, std::string(245, 'X'), false},
        {"UTF-16, 122 letters", true, accents.substr(0, 2 * 121), true},
        {"UTF-16, 123 letters", true, accents, false},
    };
    // The long-ID blocks a channel was sent (lookups and creations).
    const auto long_id_blocks = [](VideoServerSim& sim, int channel) {
        std::vector<std::string> out;
        for (const KeySent& s : CrashRequests(sim, channel))
            if (static_cast<uint8_t>(s.first[0]) == 0xCF) out.push_back(s.first);
        return out;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        KeysFixture f;
        f.t.fail_unscripted = false;
        LongIdDomain(f, r.unicode);
        f.t.st->settings().general.SVCrashRecordPrefix = r.prefix;
        const std::string name = r.prefix + "1";
        f.Clear();
        f.t.services.ClearBoxes();
        f.Down(panel_key::kQ, panel_key::kCtrlAlt);
        f.t.Advance(300);
        const std::vector<std::string> sent = long_id_blocks(*f.sim, 1);
        if (r.asked) {
            const std::string wire = r.unicode ? Utf8ToUtf16LeBytes(name) : name;
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent[0], B({0xCF, 0xC4, static_cast<int>(wire.size())}) + wire) << "the whole name is looked up";
            EXPECT_TRUE(f.t.services.Boxes().empty());
            continue;
        }
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(long_id_blocks(*f.sim, 2).empty()) << "nor is its partner asked";
        EXPECT_FALSE(f.p->lblCRASH.Visible());
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_EQ(f.t.services.Boxes()[0].box.text,
                  "SV: 1 crash record name " + name +
                      " is too long for the server: no crash record was started.  Please shorten the crash "
                      "record prefix, append or channel label.");
        EXPECT_NE(f.t.Log().find("SV: 1 crash record name "), std::string::npos);
        EXPECT_FALSE(f.t.st->conversations().CrashRecordUnderWay(1));
    }
}

// On a long-ID domain whose server stores single-byte text, a crash-record name with a letter
// outside Western European ones (from the channel label or the crash settings) cannot be asked
// for: the key refuses it with the link's words and shows no notice, so that the emergency key is
// not left dead for the notice's half minute while nothing was asked.
TEST(PanelKeys, ACrashRecordNameTheServerCannotStoreIsRefused) {
    KeysFixture f;
    f.t.fail_unscripted = false;
    LongIdDomain(f, false);
    f.t.st->settings().general.SVCrashRecordPrefix = "Crash\xCE\xA9-";   // a Greek capital omega
    const std::string name = "Crash\xCE\xA9-1";
    f.Clear();
    f.t.services.ClearBoxes();
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    f.t.Advance(300);
    EXPECT_TRUE(CrashRequests(*f.sim, 1).empty());
    EXPECT_TRUE(CrashRequests(*f.sim, 2).empty()) << "nor is its partner asked";
    EXPECT_FALSE(f.p->lblCRASH.Visible());
    EXPECT_FALSE(f.t.st->conversations().CrashRecordUnderWay(1));
    const std::vector<std::string> boxes = f.t.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], TextNotStoredText(1, name, "crash record name"));
}

// The crash record's last step sends the record command; the channel counts as recording only once
// its status says so, a status reply later. Until then the notice stays and Ctrl+Alt+Q, struck
// again because the record seems slow, does nothing: it neither starts a second crash record (a
// new clip, recorded over the first one's start) nor asks again. The notice goes once the
// channel records.
TEST(PanelKeys, CtrlAltQStruckAgainBeforeTheChannelReportsRecordingDoesNothing) {
    KeysFixture f("");   // no protect partner
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    const auto record_sent = [&] {
        for (const KeySent& s : KeyCommands(*f.sim, 1))
            if (s.first == B({0x20, 0x02})) return true;
        return false;
    };
    for (int waited = 0; waited < 8000 && !record_sent(); waited += 5) f.t.Advance(5);
    ASSERT_TRUE(record_sent());
    const ChannelState* state = f.link().ChannelStates(1);
    ASSERT_NE(state, nullptr);
    ASSERT_FALSE(state->Recording) << "the status has not said so yet";
    EXPECT_TRUE(f.p->lblCRASH.Visible()) << "the notice stays until the channel records";
    f.Clear();
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    for (int waited = 0; waited < 3000 && !state->Recording; waited += 5) f.t.Advance(5);
    ASSERT_TRUE(state->Recording);
    f.t.Advance(600);
    EXPECT_TRUE(CrashRequests(*f.sim, 1).empty()) << "no second crash record";
    EXPECT_FALSE(f.p->lblCRASH.Visible()) << "the notice goes once the channel records";
}

// The search for a free crash-record name goes on while its names fit; the number that makes the
// name one letter too long for the creation's count ends it with the message, the notice taken
// down and nothing created, rather than a clip created under a name cut back to one already taken.
TEST(PanelKeys, ACrashRecordSearchEndsWhereItsNextNameNoLongerFits) {
    KeysFixture f("");   // no protect partner
    f.t.fail_unscripted = false;
    LongIdDomain(f, true);
    const std::string prefix(121, 'Y');   // prefix + one digit: 122 letters in UTF-16, the most that fits
    f.t.st->settings().general.SVCrashRecordPrefix = prefix;
    f.t.st->ApplyReplySettings();   // as the settings dialog's OK
    for (int n = 1; n <= 9; ++n) {
        SimClip taken;
        taken.long_id = prefix + std::to_string(n);
        f.sim->options().AddClip(Id8("C000000" + std::to_string(n)), taken);
    }
    f.Clear();
    f.t.services.ClearBoxes();
    f.Down(panel_key::kQ, panel_key::kCtrlAlt);
    ASSERT_TRUE(f.p->lblCRASH.Visible());
    f.t.Advance(3000);
    const std::string text = "SV: 1 crash record name " + prefix + "10" +
                             " is too long for the server: no crash record was started.  Please shorten the crash "
                             "record prefix, append or channel label.";
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text, text);
    EXPECT_NE(f.t.Log().find(text), std::string::npos);
    EXPECT_FALSE(f.p->lblCRASH.Visible());
    EXPECT_FALSE(f.t.st->conversations().CrashRecordUnderWay(1));
    int lookups = 0;
    for (const KeySent& s : CrashRequests(*f.sim, 1)) {
        EXPECT_NE(s.first.substr(0, 2), B({0xCF, 0xC2})) << "nothing is created";
        if (s.first.substr(0, 2) == B({0xCF, 0xC4})) ++lookups;
    }
    EXPECT_EQ(lookups, 9) << "the names that fit are looked up, 1 to 9";
}

TEST(PanelKeys, FunctionKeysOpenTheirWindowsForThePanelsChannel) {
    KeysFixture f;
    struct Opened : AddIdWindow, LoadIdWindow, SubClipWindow {
        std::vector<std::string> opened;
        void ShowAddId(int c) override { opened.push_back("add " + std::to_string(c)); }
        void ShowLoadId(int c) override { opened.push_back("load " + std::to_string(c)); }
        void ShowSubClip(int c) override { opened.push_back("sub " + std::to_string(c)); }
    };
    Opened windows;
    std::vector<std::string>& opened = windows.opened;
    f.t.st->roles().Register<AddIdWindow>(windows);
    f.t.st->roles().Register<LoadIdWindow>(windows);
    f.t.st->roles().Register<SubClipWindow>(windows);
    f.Down(panel_key::kF1, 0);
    f.Down(panel_key::kF2, 0);
    EXPECT_EQ(f.panels->menu().HandOver.AddIDChannel, 1);
    EXPECT_EQ(f.panels->menu().HandOver.LoadIDChannel, 1);
    // F4 needs a loaded clip.
    f.t.fail_unscripted = false;
    f.t.services.ClearBoxes();
    f.Down(panel_key::kF4, 0);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text, "Please load an ID.");
    f.sim->Channel(1)->LoadId(Id8("NEWS01"));
    for (int i = 0; i < 50 && CleanIDText(f.link().Channel(1)->ChannelLoadedID).empty(); ++i) f.t.Advance(100);
    f.p->lblMarkIn.Show(Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:01;00"));
    f.p->lblMarkOut.Show(Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:03;00"));
    f.Down(panel_key::kF4, 0);
    EXPECT_EQ(opened, (std::vector<std::string>{"add 1", "load 1", "sub 1"}));
    EXPECT_EQ(f.t.st->conversations().SubClip().som.Text(), "00:00:01;00");
    EXPECT_EQ(f.t.st->conversations().SubClip().eom.Text(), "00:00:03;00");
    EXPECT_EQ(f.t.st->conversations().SubClip().channel, 1);
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// On a long-ID domain the crash record's clip is made by a server operation (CF C2, its status
// asked with C4 B3). When the server refuses it (here "Disk Full"), or never finishes it within the
// station's limit for it, the operator is told at once, and with that the crash record is over:
// the "Starting Crash Record" notice goes, and Ctrl+Alt+Q asks for a new crash record straight
// away instead of being refused until the notice's own limit.
TEST(PanelKeys, ACrashRecordWhoseClipTheServerRefusesOrNeverMakesEndsWithItsBox) {
    struct Row {
        const char* what;
        int outcome;          // the operation's status, -1 for "not finished" all along
        const char* box;      // a part of the box's text
    };
    const Row rows[] = {{"refused", 4, "Operation aborted. Disk Full."},
                        {"never finished", -1, "did not finish crash record"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        KeysFixture f("");   // no protect partner
        f.t.fail_unscripted = false;
        f.sim->options().max_id_length = 32;
        f.sim->options().operation_references = true;
        if (r.outcome >= 0) f.sim->options().next_operation_outcome = r.outcome;
        else f.sim->options().operation_ms = 10 * 60 * 1000;
        f.link().SendChannelCommand(1, B({0xC0, 0xC3}), 0, false);   // the server now tells long IDs
        f.t.Advance(1000);
        ASSERT_TRUE(f.link().Domain(1)->LongIDs);
        f.Clear();
        f.t.services.ClearBoxes();
        f.Down(panel_key::kQ, panel_key::kCtrlAlt);
        ASSERT_TRUE(f.p->lblCRASH.Visible());
        for (int waited = 0; waited < 15000 && f.t.services.Boxes().empty(); waited += 20) f.t.Advance(20);
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_NE(f.t.services.Boxes()[0].box.text.find(r.box), std::string::npos) << f.t.services.Boxes()[0].box.text;
        f.t.Advance(100);
        EXPECT_FALSE(f.p->lblCRASH.Visible()) << "the crash record is over";
        f.Clear();
        f.Down(panel_key::kQ, panel_key::kCtrlAlt);
        f.t.Advance(20);
        EXPECT_TRUE(f.p->lblCRASH.Visible());
        ASSERT_FALSE(CrashRequests(*f.sim, 1).empty()) << "a new crash record is asked at once";
        EXPECT_EQ(static_cast<uint8_t>(CrashRequests(*f.sim, 1)[0].first[1]), 0xC4);
        EXPECT_EQ(CrashRequests(*f.sim, 1)[0].second, 9);
    }
}

}  // namespace
}  // namespace qvx
