// The server settings: the tree and its pages, the working copy, the checks of "Apply And Save"
// (addresses, Unicode domains, protect channels) and the commit, also against the video server
// simulator on loopback.
#include <gtest/gtest.h>
#include "tests/support/byte_text.h"
#include "vozavivav/clip_store_link.h"
#include "vozavivav/vozavivav_store.h"

#include <string>
#include <vector>

#include "server_link/server_link.h"
#include "settings_ui/server_settings.h"
#include "station/user_editor.h"
#include "tests/settings_ui/settings_station.h"
#include "tests/support/front_end_events.h"
#include "tools/video_server_sim.h"
#include "server_link/link_records.h"

using namespace settings_test;
using qvx::DialogId;
using qvx::frmSetServers;

namespace {

// The notice expected as the last box after a successful "Apply And Save". The tests compare it as
// a whole string, so a change of wording in the dialog has to be made here too.
const std::string kRestart = "Please restart the QVX software after making changes in Server Settings for best results.";

// Records what the dialogs tell their listeners during a commit. A test registers it by address
// and declares it after the station, so it is destroyed first. It therefore has to be removed from
// the dialogs before the test ends, or they would keep a dangling pointer.
struct LabelsListener : qvx::SettingsListener {
    int labels = 0;
    std::vector<std::pair<int, std::string>> names;
    void ChannelLabelsChanged() override { ++labels; }
    void DomainNameChanged(int domain, const std::string& name) override { names.emplace_back(domain, name); }
};

// Opens the dialog through the station and hands back a reference to the window that the dialogs
// hold. Values meant to be loaded by the dialog must be in the settings before this call, because
// the pages work on a copy. Once the dialog has closed and the loop has run on, a test opens it
// again and takes a new reference.
frmSetServers& OpenServers(SettingsStation& t) { return t.Open<frmSetServers>(DialogId::SetServers); }

// Shows channel n's communication page.
void ShowChannel(frmSetServers& d, int n) { d.ClickNode(qvx::SettingsTreeNodeKey(n, 1)); }

}  // namespace

// The counts follow from the key scheme. Channels 0 to 96 are 97 root nodes with three pages each,
// which makes 97 x 4 = 388 nodes. The Domains root with its two pages brings that to 391, and the
// roots are 97 + 1 = 98.
TEST(ServerSettingsTree, HoldsFourNodesPerChannelAndTheDomains) {
    SettingsStation t;
    frmSetServers& d = OpenServers(t);
    EXPECT_EQ(d.treeView.NodeCount(), 391);
    EXPECT_EQ(d.treeView.Roots().size(), 98u);
    struct Row { const char* key; const char* text; };
    // The sample covers both ends of the channel range, one channel in between and the domain
    // branch. The two digits after P are the channel, with 99 standing for the domains, and the
    // two digits after the next letter are the page.
    const Row rows[] = {
        {"P00C00I0", "QC Channel"},          {"P00C01I0", "Communication Settings"},
        {"P07C00I0", "Orvik Channel #7"},    {"P96C02I0", "Router Settings"},
        {"P96C03I0", "UMD Settings"},        {"P99I00I0", "Domains"},
        {"P99C01I0", "Settings"},            {"P99C02I0", "FTP Rules"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const platform::TreeNode* n = d.treeView.Find(r.key);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->text, r.text);
    }
    // Nothing has been clicked yet, so this is the state that loading leaves: the first root is
    // selected and its pane is shown without any controls of the communication page.
    EXPECT_EQ(d.treeView.SelectedNode(), d.treeView.IdOf("P00C00I0"));
    EXPECT_TRUE(d.frameBlank.Visible());
    EXPECT_FALSE(d.frameComm.Visible());
    struct KeyRow { const char* key; int channel; int page; };
    for (const KeyRow& k : {KeyRow{"P00C00I0", 0, 0}, KeyRow{"P42C03I0", 42, 3}, KeyRow{"P99I00I0", 99, 0},
                            KeyRow{"P99C02I0", 99, 2}}) {
        const qvx::SettingsTreeKey got = qvx::ReadSettingsTreeKey(k.key);
        EXPECT_EQ(got.channel, k.channel) << k.key;
        EXPECT_EQ(got.page, k.page) << k.key;
    }
}

// All rows run on one open dialog, so each click must also hide the page that the row before it
// left visible. The domain nodes must bring the current channel back to 0, even though channel 5
// was the last one shown.
TEST(ServerSettingsTree, EachNodeShowsItsPage) {
    SettingsStation t;
    // Set before the dialog opens, so that the label is part of what the dialog loads.
    t.st->settings().channels.ChannelLabel[5] = "Ingest 5";
    frmSetServers& d = OpenServers(t);
    struct Row { const char* key; const char* page; bool protect; int channel; };
    const Row rows[] = {
        {"P05C00I0", "blank", false, 5},   // the channel node fills the pages, shows none
        {"P05C01I0", "comm", true, 5},     {"P00C01I0", "comm", false, 0},
        {"P05C02I0", "router", false, 5},  {"P05C03I0", "umd", false, 5},
        {"P99C01I0", "domain", false, 0},  {"P99C02I0", "blank", false, 0},
        {"P99I00I0", "blank", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        d.ClickNode(r.key);
        const std::string page = r.page;
        EXPECT_EQ(d.frameBlank.Visible(), page == "blank");
        EXPECT_EQ(d.frameComm.Visible(), page == "comm");
        EXPECT_EQ(d.frameRouter.Visible(), page == "router");
        EXPECT_EQ(d.frameDomain.Visible(), page == "domain");
        EXPECT_EQ(d.umd.frameUMD.Visible(), page == "umd");
        // The protect frame belongs to the communication page, so its visibility is compared on
        // that page alone. Channel 0 must hide it, and channel 5 must show it.
        if (page == "comm") EXPECT_EQ(d.frameProtect.Visible(), r.protect);
        EXPECT_EQ(d.CurrentChannel(), r.channel);
        // The first row proves that a channel node fills the fields although its pane is blank:
        // "P05C00I0" must already put "Ingest 5" into the label box.
        if (r.channel == 5) EXPECT_EQ(d.txtLB.Text(), "Ingest 5");
    }
}

// A node without controls says what it is and what to choose under it; the QC channel's pane
// is the first the dialog shows.
TEST(ServerSettingsTree, ANodeWithoutControlsSaysWhatItIsFor) {
    SettingsStation t;
    frmSetServers& d = OpenServers(t);
    EXPECT_EQ(d.frameBlank.Caption(), "QC Channel");
    EXPECT_NE(d.lblBlank.Caption().find("QC view"), std::string::npos) << d.lblBlank.Caption();
    struct Row { const char* key; const char* caption; const char* says; };
    const Row rows[] = {
        {"P07C00I0", "Orvik Channel #7", "Communication Settings"},
        {"P99I00I0", "Domains", "\"Settings\""},
        {"P99C02I0", "FTP Rules", "no settings"},
        {"P00C00I0", "QC Channel", "QC view"},
    };
    // The last row goes back to the QC node that the dialog opened with. Its caption and text must
    // therefore be set again on a click, and not just at load.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        d.ClickNode(r.key);
        ASSERT_TRUE(d.frameBlank.Visible());
        EXPECT_EQ(d.frameBlank.Caption(), r.caption);
        // A fragment is searched for rather than the whole text, so the explanation can be
        // reworded as long as it still names what to choose. The whole text is printed if the
        // fragment is not found.
        EXPECT_NE(d.lblBlank.Caption().find(r.says), std::string::npos) << d.lblBlank.Caption();
        EXPECT_TRUE(d.lblBlank.WordWrap());
    }
}

// Edits two channels in one session, so the edits of channel 3 have to survive the move to channel
// 4. Until "Apply And Save" they may be found in the working copy, but neither in the settings in
// use nor in QVX.INI.
TEST(ServerSettings, EditsStayInTheWorkingCopyAndCancelForgetsThem) {
    SettingsStation t;
    const std::string before = t.Ini();
    frmSetServers& d = OpenServers(t);
    ShowChannel(d, 3);
    d.txtLB.UserTyped("X");
    d.txtIPOne.SetText("127.0.0.3");
    d.cmbFunction.UserSelect(1);
    ShowChannel(d, 4);
    d.chkKL.Click();
    EXPECT_EQ(d.Working()[3].Function, 1);
    EXPECT_EQ(d.Working()[3].Address, "127.0.0.3");
    EXPECT_EQ(d.Working()[4].KeyLock, true);
    EXPECT_EQ(t.st->settings().channels.ChannelAddress[3], "");
    EXPECT_EQ(t.st->settings().channels.ChannelKeyLock[4], false);
    d.cmdCancel.Click();
    EXPECT_FALSE(t.IsOpen(DialogId::SetServers));
    EXPECT_EQ(t.Ini(), before);
    EXPECT_EQ(t.st->settings().channels.ChannelFunction[3], 0);
    // Lets the loop run briefly after the close before the dialog is opened a second time. The new
    // dialog must load from the settings again: the address typed for channel 3 is gone and the
    // box is empty.
    t.Advance(10);
    frmSetServers& again = OpenServers(t);
    ShowChannel(again, 3);
    EXPECT_EQ(again.txtIPOne.Text(), "");
}

// A list can show just the values it has entries for. A stored value outside the list must appear
// as "nothing selected" (index -1) and be written back unchanged when the operator edits something
// else on the same channel.
TEST(ServerSettings, PortAndValuesWithoutAListEntryLeaveAsTheyCame) {
    SettingsStation t;
    qvx::ServerChannelSettings& c = t.st->settings().channels;
    c.ChannelPort[4] = "9041";
    // The codec list counts from 1, so a stored 9 would be entry 8, which the list does not have.
    // The protect record value is used as the index itself and 6 is past the end. Source router 0
    // is one below the first entry. All three end up at index -1.
    c.ChannelCodec[4] = 9;
    c.ChannelProtectRecord[4] = 6;
    c.ChannelSourceRouter[4] = 0;
    c.ChannelLabel[4] = "Four";
    frmSetServers& d = OpenServers(t);
    ShowChannel(d, 4);
    EXPECT_EQ(d.cmbNUM.ListIndex(), -1);
    EXPECT_EQ(d.cmbProRecord.ListIndex(), -1);
    d.txtLB.SetText("Four A");
    // Entry 2 of the domain list is domain 3, because the list starts at domain 1. The commit
    // below is expected to store 3.
    d.cmbDomain.UserSelect(2);
    d.ClickNode(qvx::SettingsTreeNodeKey(4, 2));
    EXPECT_EQ(d.cmbSRC.ListIndex(), -1);
    d.txtIN.SetText("");
    // Typed text goes through the key filter, which drops the letter: "12a3" becomes 123. SetText
    // just empties the box first, so that the typed keys are all it holds.
    d.txtIN.UserTyped("12a3");
    d.txtSRCLB.SetText("");
    // The description box refuses the comma and the quotation marks, so the seven characters typed
    // leave "Cam1".
    d.txtSRCLB.UserTyped("Cam,\"1\"");
    EXPECT_EQ(d.txtSRCLB.Text(), "Cam1");
    t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    EXPECT_FALSE(t.IsOpen(DialogId::SetServers));
    EXPECT_EQ(c.ChannelPort[4], "9041");
    EXPECT_EQ(c.ChannelCodec[4], 9);
    EXPECT_EQ(c.ChannelProtectRecord[4], 6);
    EXPECT_EQ(c.ChannelSourceRouter[4], 0);
    EXPECT_EQ(c.ChannelSourceInput[4], 123);
    EXPECT_EQ(c.ChannelSourceName[4], "Cam1");
    EXPECT_EQ(c.ChannelDomain[4], 3);
    EXPECT_EQ(c.ChannelLabel[4], "Four A");
    // The file is checked as well as memory, because an unlisted value could survive in one and be
    // lost in the other. The codec is stored under the key SV_Channel.
    EXPECT_EQ(t.IniValue("SV 4", "SV_Port"), "9041");
    EXPECT_EQ(t.IniValue("SV 4", "SV_Channel"), "9");
    EXPECT_EQ(t.IniValue("SV 4", "SV_Protect_Record"), "6");
}

// The check runs in channel order, looks at both addresses and stops at the first malformed one.
// Its question offers to apply anyway, so a bad address blocks the save just when the operator
// answers No.
TEST(ServerSettings, TheFirstMalformedAddressIsReportedAndYesAppliesAnyway) {
    struct Row {
        std::vector<std::pair<int, std::pair<const char*, const char*>>> addresses;   // channel, (first, second)
        const char* complaint;   // "" = none
        MsgAnswer answer;
        bool saved;
    };
    // The malformed samples have three parts, five parts, letters, or a part above 255, while an
    // empty address passes. In the fifth row channel 7 is edited first and is bad too, yet channel
    // 5 is the one reported, which shows that channel order counts and not the order of typing.
    const Row rows[] = {
        {{{5, {"", ""}}}, "", MsgAnswer::OK, true},
        {{{5, {"192.168.90", ""}}}, "Orvik Channel 5 does not have a valid IP address for Orvik IP Address 1.", MsgAnswer::No, false},
        {{{5, {"1.2.3.4.5", ""}}}, "Orvik Channel 5 does not have a valid IP address for Orvik IP Address 1.", MsgAnswer::Yes, true},
        {{{5, {"a.b.c.d", ""}}}, "Orvik Channel 5 does not have a valid IP address for Orvik IP Address 1.", MsgAnswer::No, false},
        {{{7, {"1.2.3", ""}}, {5, {"", "999.1.1.1"}}},
         "Orvik Channel 5 does not have a valid IP address for Orvik IP Address 2.", MsgAnswer::No, false},
        {{{0, {"bad", ""}}}, "", MsgAnswer::OK, true},   // the QC channel is not checked
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.complaint);
        SettingsStation t;
        const std::string before = t.Ini();
        frmSetServers& d = OpenServers(t);
        for (const auto& [channel, pair] : r.addresses) {
            ShowChannel(d, channel);
            d.txtIPOne.SetText(pair.first);
            d.txtIPTwo.SetText(pair.second);
        }
        const std::string complaint = r.complaint;
        // Answers are used up in the order they are queued. A row that is answered Yes needs two,
        // Yes for the question and then OK for the restart notice. A row without a complaint needs
        // just the OK.
        if (!complaint.empty()) t.services.QueueAnswer(r.answer);
        if (r.saved) t.services.QueueAnswer(MsgAnswer::OK);
        d.cmdOK.Click();
        if (!complaint.empty()) {
            ASSERT_GE(t.services.Boxes().size(), 1u);
            const auto& box = t.services.Boxes()[0].box;
            EXPECT_EQ(box.text, complaint + "  Press YES to apply settings anyway.  Press NO to change.");
            EXPECT_EQ(box.title, "IP / Domain Error");
            EXPECT_EQ(box.buttons, platform::MsgButtons::YesNo);
            EXPECT_EQ(box.DefaultAnswer(), MsgAnswer::Yes);
        }
        EXPECT_EQ(t.IsOpen(DialogId::SetServers), !r.saved);
        if (!r.saved) EXPECT_EQ(t.Ini(), before);
        if (r.saved) EXPECT_EQ(t.services.LastBox()->text, kRestart);
    }
}

// A protect channel is refused if it is the channel itself, or if its function cannot do what the
// protect modes ask of it. A refusal shows one message with no choice to go on, keeps the dialog
// open and leaves the file as it was.
TEST(ServerSettings, TheFirstProtectChannelThatCannotProtectIsRefused) {
    struct Row {
        int channel, protect, record_mode, play_mode, partner_function;
        const char* complaint;   // "" = passes
    };
    // A partner with function 1 is refused for record modes 1 and 2 but passes with record mode 0.
    // A partner with function 2 is refused for play mode 1. With function 0, record mode 5 and
    // play mode 2 both pass. The second to last row shows that a play only partner is accepted
    // when nothing is to be recorded on it.
    const Row rows[] = {
        {3, 3, 0, 0, 0, "The protect server for Main is set for Main.  The protect server channel cannot be the same as the main channel."},
        {3, 8, 1, 0, 1, "The protect server for Main is set for a play only codec.  Please review your settings."},
        {3, 8, 2, 2, 1, "The protect server for Main is set for a play only codec.  Please review your settings."},
        {3, 8, 0, 1, 2, "The protect server for Main is set for a record only codec.  Please review your settings."},
        {3, 8, 5, 1, 2, "The protect server for Main is set for a record only codec.  Please review your settings."},
        {3, 8, 5, 2, 0, ""},
        {3, 8, 0, 0, 1, ""},
        {0, 0, 3, 2, 1, ""},   // the QC channel's protect settings are never checked
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.channel) + " " + std::to_string(r.protect) + " " + std::to_string(r.record_mode) +
                     " " + std::to_string(r.play_mode) + " " + std::to_string(r.partner_function));
        SettingsStation t;
        qvx::ServerChannelSettings& c = t.st->settings().channels;
        c.ChannelLabel[r.channel] = "Main";
        c.ChannelProtectServer[r.channel] = static_cast<int16_t>(r.protect);
        c.ChannelProtectRecord[r.channel] = static_cast<int16_t>(r.record_mode);
        c.ChannelProtectPlay[r.channel] = static_cast<int16_t>(r.play_mode);
        // Protect server 0 names no partner to prepare, so the function given in the QC row is not
        // stored.
        if (r.protect > 0) c.ChannelFunction[r.protect] = static_cast<int16_t>(r.partner_function);
        const std::string before = t.Ini();
        frmSetServers& d = OpenServers(t);
        const std::string complaint = r.complaint;
        // One answer is enough for every row: it closes either the complaint or the restart
        // notice. The box count below then proves that a refused save does not go on to the
        // restart notice.
        t.services.QueueAnswer(MsgAnswer::OK);
        d.cmdOK.Click();
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        if (complaint.empty()) {
            EXPECT_EQ(t.services.Boxes()[0].box.text, kRestart);
            EXPECT_FALSE(t.IsOpen(DialogId::SetServers));
        } else {
            EXPECT_EQ(t.services.Boxes()[0].box.text, complaint);
            EXPECT_EQ(t.services.Boxes()[0].box.title, "Protect Error");
            EXPECT_TRUE(t.IsOpen(DialogId::SetServers));
            EXPECT_EQ(t.Ini(), before);
        }
    }
}

// Traces the order of the Unicode steps. Each domain to be enabled is checked and confirmed first,
// the protect check follows, and the "has been enabled" or "has been disabled" notices come last,
// before the restart notice. One refusal or one No stops the whole save, including domains that
// were already confirmed.
TEST(ServerSettingsUnicode, EnablingIsRefusedConfirmedOrAnnouncedAndNoticesFollowEveryCheck) {
    const std::string comm_refusal =
        "Changes were made to one or more server settings related to communication (Network Card, IP Address or "
        "Domain).  This requires you to restart QVX before you can enable Unicode.  Please restart QVX and then try "
        "to enable Unicode.  Your Unicode settings have not been changed.";
    // The answers are consumed in the same order as the boxes appear, so both lists have one entry
    // per box. A row with an unexpected additional box fails on the comparison of the texts.
    struct Row {
        const char* name;
        std::vector<int> enable;       // domains whose "Enable" is clicked
        std::vector<int> disable;      // configured Unicode domains whose "Disable" is clicked
        std::vector<int> extended;     // domains whose servers reported extended IDs
        bool comm_change;              // an address typed on channel 9
        bool protect_error;            // channel 3 protected by itself
        std::vector<MsgAnswer> answers;
        std::vector<std::string> boxes;
        bool saved;
    };
    const std::string ask2 = "Are you sure you want to enable Unicode on domain News?  Click NO if you are not sure and contact Tarsel support first.";
    const std::string ask5 = "Are you sure you want to enable Unicode on domain Sport?  Click NO if you are not sure and contact Tarsel support first.";
    const std::string on2 = "Unicode has been enabled on domain News.  YOU MUST RESTART THE PROGRAM NOW!";
    const std::string on5 = "Unicode has been enabled on domain Sport.  YOU MUST RESTART THE PROGRAM NOW!";
    const std::string off6 = "Unicode has been disabled (Films).  YOU MUST RESTART THE PROGRAM NOW!";
    const std::string protect = "The protect server for Main is set for Main.  The protect server channel cannot be the same as the main channel.";
    // With two domains the expected order is question, question, notice, notice, restart, and not
    // one domain after the other. In "confirmed then protect error" the Yes is followed by the
    // protect message and no notice, since nothing was enabled. The last row shows that edited
    // addresses block enabling but not disabling.
    const Row rows[] = {
        {"communication changed", {2}, {}, {2}, true, false, {MsgAnswer::OK}, {comm_refusal}, false},
        {"no extended IDs", {2}, {}, {}, false, false, {MsgAnswer::OK},
         {"The domain is not configured for Unicode (News).  Contact Tarsel if you want to enable Unicode."}, false},
        {"No", {2}, {}, {2}, false, false, {MsgAnswer::No}, {ask2}, false},
        {"two domains", {2, 5}, {}, {2, 5}, false, false,
         {MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::OK, MsgAnswer::OK, MsgAnswer::OK}, {ask2, ask5, on2, on5, kRestart}, true},
        {"second refused", {2, 5}, {}, {2}, false, false, {MsgAnswer::Yes, MsgAnswer::OK},
         {ask2, "The domain is not configured for Unicode (Sport).  Contact Tarsel if you want to enable Unicode."}, false},
        {"confirmed then protect error", {2}, {}, {2}, false, true, {MsgAnswer::Yes, MsgAnswer::OK}, {ask2, protect}, false},
        {"disabling after communication edits", {}, {6}, {}, true, false, {MsgAnswer::OK, MsgAnswer::OK}, {off6, kRestart}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SettingsStation t;
        qvx::Settings& s = t.st->settings();
        s.ServerDomains[2].Name = "News";
        s.ServerDomains[5].Name = "Sport";
        s.ServerDomains[6].Name = "Films";
        s.ServerDomains[6].Unicode = true;
        s.channels.ChannelLabel[3] = "Main";
        if (r.protect_error) s.channels.ChannelProtectServer[3] = 3;
        // Puts the flag straight into the link's domain record, in place of a server reply that
        // reports extended IDs. Enabling Unicode depends on it: without it the domain is refused
        // before any question is asked.
        for (int d : r.extended) qvx::LinkRecords::Domain(t.st->link(), d)->ExtendedIDs = true;
        const std::string before = t.Ini();
        frmSetServers& d = OpenServers(t);
        d.ClickNode("P99C01I0");
        for (int n : r.enable) d.chkUnicodeOn(n).Click();
        for (int n : r.disable) d.chkUnicodeOff(n).Click();
        // The address is well formed, so the address check stays silent and the change counts
        // purely as a communication edit. It is typed after the Unicode click, so the check has to
        // look at the edits when "Apply And Save" is pressed.
        if (r.comm_change) {
            ShowChannel(d, 9);
            d.txtIPTwo.SetText("127.0.0.9");
        }
        for (MsgAnswer a : r.answers) t.services.QueueAnswer(a);
        d.cmdOK.Click();
        std::vector<std::string> shown = t.BoxTexts();
        EXPECT_EQ(shown, r.boxes);
        for (const auto& b : t.services.Boxes()) {
            // The restart notice and the protect message have titles of their own, so they are
            // left out of the check on the Unicode boxes.
            if (b.box.text == kRestart || b.box.text == protect) continue;
            EXPECT_EQ(b.box.title, "Warning!");
            EXPECT_EQ(b.box.icon, platform::MsgIcon::Critical);
            // The question to enable Unicode must default to No, unlike the address question, so
            // that a plain Enter does not switch a domain over.
            if (b.box.buttons == platform::MsgButtons::YesNo) EXPECT_EQ(b.box.DefaultAnswer(), MsgAnswer::No);
        }
        EXPECT_EQ(t.IsOpen(DialogId::SetServers), !r.saved);
        if (!r.saved) {
            EXPECT_EQ(t.Ini(), before);
            // The refused domain is back on "Disable"; a confirmed earlier one still shows "Enable".
            if (std::string(r.name) == "second refused") {
                EXPECT_EQ(d.chkUnicodeOn(5).Value(), 0);
                EXPECT_EQ(d.chkUnicodeOff(5).Value(), 1);
                EXPECT_EQ(d.chkUnicodeOn(2).Value(), 1);
            }
        } else {
            for (int n : r.enable) EXPECT_EQ(t.IniValue("VozavIvav_Domain_" + std::to_string(n), "Unicode"), "1");
            for (int n : r.disable) EXPECT_EQ(t.IniValue("VozavIvav_Domain_" + std::to_string(n), "Unicode"), "0");
        }
    }
}

// The settings hold the configured Unicode flag, while the link holds the flag in effect, which
// replies can clear. If the page showed the link's flag, an unrelated "Apply And Save" would write
// 0 over the configured 1.
TEST(ServerSettingsUnicode, ThePageShowsTheConfiguredFlagNotTheOneTheRepliesCleared) {
    SettingsStation t;
    t.st->settings().ServerDomains[4].Unicode = true;
    qvx::LinkRecords::Domain(t.st->link(), 4)->Unicode = false;   // a server reported 32 characters or fewer
    frmSetServers& d = OpenServers(t);
    EXPECT_EQ(d.chkUnicodeOn(4).Value(), 1);
    EXPECT_EQ(d.chkUnicodeOff(4).Value(), 0);
    // The pairs stay exclusive both ways.
    d.ClickNode("P99C01I0");
    // The first click ticks Enable and clears Disable. The second click unticks Enable, which must
    // tick Disable again, so that one of the two is ticked at every step.
    d.chkDTAOn(1).Click();
    EXPECT_EQ(d.chkDTAOff(1).Value(), 0);
    d.chkDTAOn(1).Click();
    EXPECT_EQ(d.chkDTAOff(1).Value(), 1);
    // The index of the size list is the number that goes into Max_Records, without an offset:
    // entry 15 is written as "15".
    d.cmbMaxRec(1).UserSelect(15);
    // The spaces around the name must be gone both in the settings and in the link's domain.
    d.txtDomain(1).SetText("  Archive  ");
    t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    // The restart notice must be the one box shown. A Unicode notice here would mean that the
    // dialog had taken the flag cleared in the link for a change made by the operator.
    EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{kRestart});
    EXPECT_EQ(t.IniValue("VozavIvav_Domain_4", "Unicode"), "1");
    EXPECT_EQ(t.IniValue("VozavIvav_Domain_1", "Max_Records"), "15");
    EXPECT_EQ(t.st->settings().ServerDomains[1].Name, "Archive");
    EXPECT_EQ(t.st->link().Domain(1)->Name, "Archive");
}

// The bulk-download switch reaches the link's domain at once: the domain's next list load (after
// its list channel fell silent, say) asks for the bulk file, or stops asking for it.
TEST(ServerSettingsCommit, TheBulkDownloadSwitchReachesTheLinkAtOnce) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "switched on" : "switched off");
        SettingsStation t;
        // The settings and the link both start from the opposite value. Neither check at the end
        // can then pass because the value happened to be right from the beginning.
        t.st->settings().ServerDomains[1].BulkDownload = !on;
        qvx::LinkRecords::Domain(t.st->link(), 1)->BulkDownload = !on;
        frmSetServers& d = OpenServers(t);
        d.ClickNode("P99C01I0");
        (on ? d.chkDTAOn(1) : d.chkDTAOff(1)).Click();
        t.services.QueueAnswer(MsgAnswer::OK);
        d.cmdOK.Click();
        EXPECT_EQ(t.st->settings().ServerDomains[1].BulkDownload, on);
        EXPECT_EQ(t.st->link().Domain(1)->BulkDownload, on);
    }
}

// An overflow raises the size the settings hold, the one Server Settings set since the start,
// not the size the clip table was made with.
TEST(ServerSettingsCommit, AnOverflowRaisesTheSizeServerSettingsSet) {
    SettingsStation t;
    ASSERT_EQ(t.st->settings().ServerDomains[1].SizeCode, 2);
    frmSetServers& d = OpenServers(t);
    d.ClickNode("P99C01I0");
    // Puts the chosen size well away from the one loaded at start. The overflow below then tells
    // the two apart: raising the chosen 5 gives 6, while raising the original 2 would give 3.
    d.cmbMaxRec(1).UserSelect(5);
    t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    ASSERT_EQ(t.IniValue("VozavIvav_Domain_1", "Max_Records"), "5");
    t.services.ClearBoxes();
    qvx::VozavIvavStore& store = t.st->clip_store().store();
    // The number of records that the table in use can hold. It is read from the table, so the test
    // does not depend on what a size code amounts to.
    const int capacity = store.Table(1)->Capacity;
    t.services.QueueAnswer(MsgAnswer::OK);
    // Adds one record more than fits, because the loop includes n = capacity. The IDs all differ,
    // so each call adds a record instead of updating one, and it is the last call that overflows.
    for (int n = 0; n <= capacity; ++n) {
        qvx::VozavIvavId r;
        r.ID = qvx_test::Id8("P" + std::to_string(n));
        r.FamilyID = r.ID;
        r.OwnParent = true;
        store.AddOrUpdateVozavIvavId(1, r);
    }
    ASSERT_EQ(t.BoxTexts().size(), 1u);
    EXPECT_EQ(t.st->settings().ServerDomains[1].SizeCode, 6);
    EXPECT_EQ(t.IniValue("VozavIvav_Domain_1", "Max_Records"), "6");
}

// A size the clip store raised after an overflow while the dialog stood open is not undone by an
// "Apply And Save" whose size list the operator left alone; a size the operator chose still wins.
TEST(ServerSettingsCommit, ASizeRaisedByAnOverflowWhileTheDialogIsOpenIsKept) {
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "the operator chose a size" : "the size list left alone");
        SettingsStation t;
        ASSERT_EQ(t.st->settings().ServerDomains[1].SizeCode, 2);
        // The dialog loads while the size is still 2. The overflow then raises the size to 3
        // behind it, so a commit that wrote back every loaded value would put the 2 back.
        frmSetServers& d = OpenServers(t);
        qvx::VozavIvavStore& store = t.st->clip_store().store();
        const int capacity = store.Table(1)->Capacity;
        t.services.QueueAnswer(MsgAnswer::OK);
        for (int n = 0; n <= capacity; ++n) {
            qvx::VozavIvavId r;
            r.ID = qvx_test::Id8("P" + std::to_string(n));
            r.FamilyID = r.ID;
            r.OwnParent = true;
            store.AddOrUpdateVozavIvavId(1, r);
        }
        ASSERT_EQ(t.IniValue("VozavIvav_Domain_1", "Max_Records"), "3");
        t.services.ClearBoxes();
        d.ClickNode("P99C01I0");
        // Changes another domain's name, so that "Apply And Save" has a domain edit to store while
        // the size list of domain 1 stays as it was loaded.
        d.txtDomain(2).UserSetText("Archive");
        if (chosen) d.cmbMaxRec(1).UserSelect(7);
        t.services.QueueAnswer(MsgAnswer::OK);
        d.cmdOK.Click();
        ASSERT_FALSE(t.IsOpen(DialogId::SetServers));
        const std::string want = chosen ? "7" : "3";
        // Left alone, the size must remain at the raised 3, in memory and in the file. Chosen by
        // the operator, it must be 7, so the commit has to know whether the list was touched and
        // cannot simply take the larger or the newer value.
        EXPECT_EQ(t.st->settings().ServerDomains[1].SizeCode, chosen ? 7 : 3);
        EXPECT_EQ(t.IniValue("VozavIvav_Domain_1", "Max_Records"), want);
    }
}

// Choosing the menu item sets the link's flag, and it is cleared by whichever comes first, the end
// of one second or the closing of the dialog. The time left on the first opening must not affect
// what follows.
TEST(ServerSettingsWatchdog, IsPausedOnlyWhileTheDialogLoadsAndForASecond) {
    SettingsStation t;
    t.w().menuSetSV.Click();
    EXPECT_TRUE(t.st->link().ServerSettingsOpen);
    t.Advance(500);
    EXPECT_TRUE(t.st->link().ServerSettingsOpen);
    t.st->dialogs().Window(DialogId::SetServers)->Unload();   // closed at 500 ms
    EXPECT_FALSE(t.st->link().ServerSettingsOpen);
    // Runs past the point one second after the first opening. The flag was already cleared by the
    // close at 500 ms and has to stay clear when that moment passes.
    t.Advance(2000);
    EXPECT_FALSE(t.st->link().ServerSettingsOpen);

    t.w().menuSetSV.Click();
    EXPECT_TRUE(t.st->link().ServerSettingsOpen);
    t.Advance(1000);
    EXPECT_FALSE(t.st->link().ServerSettingsOpen);
    // A second menu choice brings the open dialog forward without a new load: no pause.
    ASSERT_TRUE(t.IsOpen(DialogId::SetServers));
    // The pointer is kept to prove that the second menu choice brings back the same window. A
    // newly loaded one would also pause the watchdog again.
    platform::Form* first = t.st->dialogs().Window(DialogId::SetServers);
    t.w().menuSetSV.Click();
    EXPECT_EQ(t.st->dialogs().Window(DialogId::SetServers), first);
    EXPECT_FALSE(t.st->link().ServerSettingsOpen);
    t.Advance(5000);
    EXPECT_FALSE(t.st->link().ServerSettingsOpen);
    EXPECT_TRUE(t.IsOpen(DialogId::SetServers));
}

// The list of protect servers carries the channel labels, so it has to be refilled when a label is
// typed. The refill waits for a pause in the typing and must not lose the protect server that
// another channel has selected.
TEST(ServerSettings, TheProtectListFollowsLabelTypingAfterATenthOfASecond) {
    SettingsStation t;
    t.st->settings().channels.ChannelLabel[6] = "Six";
    frmSetServers& d = OpenServers(t);
    ShowChannel(d, 2);
    d.cmbPro.UserSelect(6);
    ShowChannel(d, 6);
    // Puts the caret behind "Six", so that the typed characters are appended to it.
    d.txtLB.UserSelect(3, 0);
    d.txtLB.UserTyped("X");
    t.Advance(50);
    d.txtLB.UserTyped("Y");
    // X is typed at 0 ms and Y at 50 ms, which makes it 140 ms now. The list is still the old one,
    // so the second key has restarted the wait: counted from the first key it would have ended at
    // 100 ms. Another 20 ms passes the new end at 150 ms.
    t.Advance(90);
    EXPECT_EQ(d.cmbPro.List(6), "Six");
    t.Advance(20);
    EXPECT_EQ(d.cmbPro.List(6), "SixXY");
    ShowChannel(d, 2);
    // Refilling a list can drop its selection, and that could reach the working copy as a change.
    // Both the list and the stored protect server of channel 2 must still be 6.
    EXPECT_EQ(d.cmbPro.ListIndex(), 6);
    EXPECT_EQ(d.Working()[2].ProtectServer, 6);
}

// The file comes first in the commit. If it cannot be written, the settings, the link and the
// listeners see nothing of the edits. If it can, all of them are brought up to date in the same
// click.
TEST(ServerSettingsCommit, StoresEnablesTellsTheWindowsAndSavesOnlyWhenTheFileCanBeWritten) {
    SettingsStation t;
    LabelsListener listener;
    t.st->dialogs().AddSettingsListener(&listener);
    qvx::Settings& s = t.st->settings();
    s.channels.ChannelLabel[5] = "Five";
    // Marks all 97 channels as having replied. The successful commit is expected to clear each
    // mark, which is checked further down.
    for (int n = 0; n <= 96; ++n) qvx::LinkRecords::Channel(t.st->link(), n)->ChannelReplySeen = true;

    {   // A failed save: shown, the dialog stays open, the station keeps its tables.
        frmSetServers& d = OpenServers(t);
        ShowChannel(d, 5);
        d.txtIPOne.SetText("127.0.0.5");
        d.txtLB.SetText("Five B");
        // Keeps the text of the good file, because the next call makes the file unusable and the
        // test has to restore it for the second attempt.
        const std::string ini = t.Ini();
        t.BreakSettingsFile();
        t.services.QueueAnswer(MsgAnswer::OK);
        d.cmdOK.Click();
        EXPECT_NE(t.services.LastBox()->text.find("could not be saved"), std::string::npos);
        EXPECT_TRUE(t.IsOpen(DialogId::SetServers));
        EXPECT_EQ(s.channels.ChannelLabel[5], "Five");
        EXPECT_EQ(s.channels.ChannelEnabled[5], false);
        EXPECT_EQ(listener.labels, 0);
        // Clears away what the broken state left under that name before the saved text is written
        // back.
        std::filesystem::remove(t.home / "QVX.INI");
        station_test::WriteFile(t.home / "QVX.INI", ini);

        t.services.ClearBoxes();
        t.services.QueueAnswer(MsgAnswer::OK);
        // The same dialog is applied again without typing anything, so this also proves that the
        // failed save left the edits in the working copy.
        d.cmdOK.Click();
        EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{kRestart});
        EXPECT_EQ(t.services.LastBox()->title, "Restart QVX");
        EXPECT_FALSE(t.IsOpen(DialogId::SetServers));
    }
    EXPECT_EQ(s.channels.ChannelLabel[5], "Five B");
    EXPECT_EQ(s.channels.ChannelEnabled[5], true);
    // The link has its own channel configuration. It must have been handed the new values, as the
    // settings alone would not change what the link does.
    EXPECT_TRUE(t.st->link().ChannelConfig(5)->enabled);
    EXPECT_EQ(t.st->link().ChannelConfig(5)->label, "Five B");
    EXPECT_EQ(t.IniValue("SV 5", "SV_IP_Address"), "127.0.0.5");
    EXPECT_EQ(listener.labels, 1);
    // A domain name is reported eight times for this commit although no name was edited, so a
    // listener has to cope with being told a name it already has. The labels are reported once for
    // all channels together.
    EXPECT_EQ(listener.names.size(), 8u);
    for (int n = 0; n <= 96; ++n) EXPECT_FALSE(t.st->link().Channel(n)->ChannelReplySeen) << n;

    // Emptying the first address disables the channel at once.
    t.Advance(10);
    frmSetServers& d = OpenServers(t);
    ShowChannel(d, 5);
    d.txtIPOne.SetText("");
    t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    EXPECT_EQ(s.channels.ChannelEnabled[5], false);
    EXPECT_FALSE(t.st->link().ChannelConfig(5)->enabled);
    // The listener is destroyed before the station at the end of the test, so the dialogs must let
    // go of it here.
    t.st->dialogs().RemoveSettingsListener(&listener);
}

// Applies the dialog without a single edit. The commit must still send each enabled channel two
// requests, one for the ID size and one for Unicode, and the tag in the datagram's header tells
// their replies apart.
TEST(ServerSettingsCommit, EveryEnabledChannelOnTheSimulatorGetsBothRequestsWithTheirTags) {
    // The simulator runs on the station's loop; the station's file names the simulator's ports.
    station_test::TestStation base;
    qvx::VideoServerSim sim{base.loop};
    // Port 0 leaves the choice of a free port to the system. The channels therefore have to be
    // added before the file is put together, which then asks for the ports they were given.
    // Channel 4 uses codec 2, so the requests are not tried on codec 1 alone.
    for (int ch : {1, 2, 4}) ASSERT_TRUE(sim.AddChannel({ch, "127.0.0.1", 0, ch == 4 ? 2 : 1, 1}).ok());
    std::string sections = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
    for (int n = 0; n <= 96; ++n) {
        sections += "[SV " + std::to_string(n) + "]\r\n";
        if (n == 1 || n == 2 || n == 4) {
            sections += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim.Port(n)) +
                        "\r\nSV_Channel=" + (n == 4 ? std::string("2") : std::string("1")) + "\r\nSV_Domain=1\r\n";
        } else {
            sections += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        }
    }
    base.Create();
    // Written after Create, into the station's own directory, and before Start, so that the
    // station starts with the simulator's ports.
    station_test::WriteFile(base.home / "QVX.INI", sections);
    base.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
    base.st->Start();
    base.LoginAsAdmin();
    base.Advance(5000);
    base.services.ClearBoxes();
    // Start-up has already sent datagrams to these channels. They are dropped here, so that what
    // is found below was sent after "Apply And Save".
    for (int ch : {1, 2, 4}) sim.Channel(ch)->ClearReceived();

    auto* d = dynamic_cast<frmSetServers*>(base.st->dialogs().Open(DialogId::SetServers));
    ASSERT_NE(d, nullptr);
    base.services.QueueAnswer(MsgAnswer::OK);
    d->cmdOK.Click();
    ASSERT_FALSE(base.st->dialogs().IsOpen(DialogId::SetServers));
    base.Advance(1000);
    for (int ch : {1, 2, 4}) {
        SCOPED_TRACE(ch);
        bool id_size = false, unicode = false;
        for (const auto& r : sim.Channel(ch)->ReceivedDatagrams()) {
            // A request is 5 bytes of header and a block of 6 bytes, 11 in all. Shorter datagrams
            // cannot match and are skipped before the block is cut out, as substr throws if the
            // datagram has fewer than 5 bytes.
            if (r.datagram.size() < 11) continue;
            const std::string block = r.datagram.substr(5);
            const int tag = static_cast<uint8_t>(r.datagram[1]);
            // The length 6 is given because the block contains zero bytes, at the first of which a
            // plain string literal would end. The two requests differ in the last byte, 0x40 with
            // tag 0 and 0x80 with tag 1, and each must carry its own tag.
            if (block == std::string("\xC4\xB1\x00\x00\x00\x40", 6) && tag == 0) id_size = true;
            if (block == std::string("\xC4\xB1\x00\x00\x00\x80", 6) && tag == 1) unicode = true;
        }
        EXPECT_TRUE(id_size);
        EXPECT_TRUE(unicode);
    }
}

// A server address changed while the station runs: a new address is for the next start (or the
// channel's next failover), so the channel goes on with the server it sends to, whose answers stay
// its own; an emptied address disables the channel, which nobody can ask any more, and it goes off
// line as a silent channel does. The address is typed into the communication page and applied.
TEST(ServerSettingsCommit, AChangedServerAddressKeepsOrEndsTheChannelAsTheSettingSays) {
    struct Row { const char* typed; bool online_after; };
    const Row rows[] = {
        {"127.0.0.2", true},   // another server named: the one in use still answers
        {"", false},           // the channel disabled
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("typed \"") + r.typed + "\"");
        station_test::TestStation base;
        qvx::VideoServerSim sim{base.loop};
        ASSERT_TRUE(sim.AddChannel({1, "127.0.0.1", 0, 1, 1}).ok());
        std::string sections = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
        for (int n = 0; n <= 96; ++n) {
            sections += "[SV " + std::to_string(n) + "]\r\n";
            sections += n == 1 ? "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim.Port(1)) +
                                     "\r\nSV_Channel=1\r\nSV_Domain=1\r\n"
                               : std::string("SV_IP_Address=\r\nSV_IP_Address_2=\r\n");
        }
        // The order matters here: the simulator's port is known from AddChannel on, Create
        // provides the directory for the file, and Start has to find the finished file.
        base.Create();
        station_test::WriteFile(base.home / "QVX.INI", sections);
        base.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
        base.st->Start();
        base.LoginAsAdmin();
        base.Advance(5000);
        // The channel must be on line before the address changes. Otherwise the row that expects
        // it off line afterwards would pass without proving anything.
        ASSERT_TRUE(base.st->link().Online(1));
        base.services.ClearBoxes();

        auto* d = dynamic_cast<frmSetServers*>(base.st->dialogs().Open(DialogId::SetServers));
        ASSERT_NE(d, nullptr);
        base.Advance(1100);   // the dialog's first second, while the silence watchdog waits
        ShowChannel(*d, 1);
        // Empties the box before the keys are sent. In the row with the empty address no key
        // follows, so this call is the whole edit.
        d->txtIPOne.SetText("");
        d->txtIPOne.UserFocus();
        // Raises one key per character with its key code and its character. The digits have the
        // same number for both, while the point has key code 190.
        for (char ch : std::string(r.typed)) d->txtIPOne.UserKey(ch == '.' ? 190 : ch, 0, static_cast<unsigned char>(ch));
        ASSERT_EQ(d->Working()[1].Address, r.typed);
        base.services.QueueAnswer(MsgAnswer::OK);
        qvx_test::FrontClick(d->cmdOK);
        ASSERT_FALSE(base.st->dialogs().IsOpen(DialogId::SetServers));
        EXPECT_EQ(base.st->settings().channels.ChannelAddress[1], r.typed);

        // Counts from here on belong to the time after the commit: answers must go on for the
        // changed address, and not one datagram may arrive for the emptied one.
        sim.Channel(1)->ClearReceived();
        // Twenty seconds give a channel that is no longer asked the time to be taken off line for
        // its silence, and show that the other one does not drop out later.
        base.Advance(20000);
        EXPECT_EQ(base.st->link().Online(1), r.online_after);
        if (r.online_after) {
            EXPECT_GT(sim.Channel(1)->AnsweredCount(), 0u);
            EXPECT_EQ(base.st->link().Channel(1)->ChannelActiveAddress, "127.0.0.1");
        } else {
            EXPECT_EQ(sim.Channel(1)->ReceivedCount(), 0u);
            EXPECT_TRUE(base.st->link().Channel(1)->ChannelLoadedID.empty());
        }
    }
}

// Every key, click and change of the channel, router and domain pages, raised as the front end
// raises it (the focus moved to the control, then KeyDown, KeyPress and KeyUp), reaches the
// working copy entry of the channel shown, or the pair it belongs to.
TEST(ServerSettings, EveryControlEventReachesItsAction) {
    // Types a string the way a keyboard does. Letters are sent with the key code of their capital,
    // so 'a' goes as key code 65 with character 97, and the point goes as key code 190. The key
    // filters of the boxes are part of the test, which SetText would not show.
    const auto type = [](platform::Control& c, const std::string& keys) {
        c.UserFocus();
        for (char ch : keys) c.UserKey(ch >= 'a' && ch <= 'z' ? ch - 32 : ch == '.' ? 190 : ch, 0, static_cast<unsigned char>(ch));
    };
    const auto click = [](platform::Control& c) { qvx_test::FrontClick(c); };
    struct Row {
        const char* event;
        int page;   // 1 communication, 2 router, 0 the domains' settings
        std::function<void(frmSetServers&)> raise;
        std::function<bool(frmSetServers&)> effect;
    };
    // The expected values show how each list is stored. Network card, codec, domain and router
    // lists count from 1, so entry 2 of the first card list is stored as 3. Server type, function
    // and the protect lists store the index itself. For the filters, "1a0.-2 " must leave "10.2"
    // in an address box, and "1.2a3" must leave 123 in an input box.
    const Row rows[] = {
        {"txtLB takes any key", 1, [&](frmSetServers& d) { d.txtLB.SetText(""); type(d.txtLB, "a\"b*"); },
         [](frmSetServers& d) { return d.Working()[5].Label == "a\"b*" && d.Working()[4].Label != "a\"b*"; }},
        {"txtIPOne takes digits and points only", 1, [&](frmSetServers& d) { d.txtIPOne.SetText(""); type(d.txtIPOne, "1a0.-2 "); },
         [](frmSetServers& d) { return d.txtIPOne.Text() == "10.2" && d.Working()[5].Address == "10.2"; }},
        {"txtIPTwo takes digits and points only", 1, [&](frmSetServers& d) { d.txtIPTwo.SetText(""); type(d.txtIPTwo, "1a0.-2 "); },
         [](frmSetServers& d) { return d.txtIPTwo.Text() == "10.2" && d.Working()[5].Address2 == "10.2"; }},
        {"chkKL click", 1, [&](frmSetServers& d) { click(d.chkKL); }, [](frmSetServers& d) { return d.Working()[5].KeyLock; }},
        {"chkAutoInput click", 1, [&](frmSetServers& d) { click(d.chkAutoInput); },
         [](frmSetServers& d) { return d.Working()[5].AutoInput == (d.chkAutoInput.Value() == 1); }},
        {"cmbNicOne", 1, [](frmSetServers& d) { d.cmbNicOne.UserSelect(2); }, [](frmSetServers& d) { return d.Working()[5].Nic == 3; }},
        {"cmbNicTwo", 1, [](frmSetServers& d) { d.cmbNicTwo.UserSelect(3); }, [](frmSetServers& d) { return d.Working()[5].Nic2 == 4; }},
        {"cmbNUM", 1, [](frmSetServers& d) { d.cmbNUM.UserSelect(5); }, [](frmSetServers& d) { return d.Working()[5].Codec == 6; }},
        {"cmbDomain", 1, [](frmSetServers& d) { d.cmbDomain.UserSelect(6); }, [](frmSetServers& d) { return d.Working()[5].Domain == 7; }},
        {"cmbType", 1, [](frmSetServers& d) { d.cmbType.UserSelect(1); }, [](frmSetServers& d) { return d.Working()[5].ServerType == 1; }},
        {"cmbFunction", 1, [](frmSetServers& d) { d.cmbFunction.UserSelect(2); }, [](frmSetServers& d) { return d.Working()[5].Function == 2; }},
        {"cmbPro", 1, [](frmSetServers& d) { d.cmbPro.UserSelect(9); }, [](frmSetServers& d) { return d.Working()[5].ProtectServer == 9; }},
        {"cmbProRecord", 1, [](frmSetServers& d) { d.cmbProRecord.UserSelect(4); },
         [](frmSetServers& d) { return d.Working()[5].ProtectRecord == 4; }},
        {"cmbProPlay", 1, [](frmSetServers& d) { d.cmbProPlay.UserSelect(2); },
         [](frmSetServers& d) { return d.Working()[5].ProtectPlay == 2; }},
        {"cmbSRC", 2, [](frmSetServers& d) { d.cmbSRC.UserSelect(3); }, [](frmSetServers& d) { return d.Working()[5].SourceRouter == 4; }},
        {"cmbDES", 2, [](frmSetServers& d) { d.cmbDES.UserSelect(4); },
         [](frmSetServers& d) { return d.Working()[5].DestinationRouter == 5; }},
        {"txtIN takes digits only", 2, [&](frmSetServers& d) { d.txtIN.SetText(""); type(d.txtIN, "1.2a3"); },
         [](frmSetServers& d) { return d.txtIN.Text() == "123" && d.Working()[5].SourceInput == 123; }},
        {"txtOUT takes digits only", 2, [&](frmSetServers& d) { d.txtOUT.SetText(""); type(d.txtOUT, "4.5a6"); },
         [](frmSetServers& d) { return d.txtOUT.Text() == "456" && d.Working()[5].DestinationOutput == 456; }},
        {"txtSRCLB takes the description keys", 2, [&](frmSetServers& d) { d.txtSRCLB.SetText(""); type(d.txtSRCLB, "a\"b"); },
         [](frmSetServers& d) { return d.txtSRCLB.Text() == "ab" && d.Working()[5].SourceName == "ab"; }},
        {"txtDESLB takes the description keys", 2, [&](frmSetServers& d) { d.txtDESLB.SetText(""); type(d.txtDESLB, "c\"d"); },
         [](frmSetServers& d) { return d.txtDESLB.Text() == "cd" && d.Working()[5].DestinationName == "cd"; }},
        {"Unicode Enable of domain 3 clears its Disable", 0, [&](frmSetServers& d) { click(d.chkUnicodeOn(3)); },
         [](frmSetServers& d) { return d.chkUnicodeOn(3).Value() == 1 && d.chkUnicodeOff(3).Value() == 0 &&
                                       d.chkUnicodeOff(2).Value() == 1; }},
        {"Unicode Disable of domain 3 unticked ticks its Enable", 0, [&](frmSetServers& d) { click(d.chkUnicodeOff(3)); },
         [](frmSetServers& d) { return d.chkUnicodeOn(3).Value() == 1 && d.chkUnicodeOff(3).Value() == 0; }},
        {"DTA Enable of domain 6 clears its Disable", 0, [&](frmSetServers& d) { click(d.chkDTAOn(6)); },
         [](frmSetServers& d) { return d.chkDTAOn(6).Value() == 1 && d.chkDTAOff(6).Value() == 0 && d.chkDTAOff(5).Value() == 1; }},
        {"DTA Disable of domain 6 unticked ticks its Enable", 0, [&](frmSetServers& d) { click(d.chkDTAOff(6)); },
         [](frmSetServers& d) { return d.chkDTAOn(6).Value() == 1 && d.chkDTAOff(6).Value() == 0; }},
        {"a domain name typed", 0, [&](frmSetServers& d) { d.txtDomain(2).SetText(""); type(d.txtDomain(2), "ab-c"); },
         [](frmSetServers& d) { return d.txtDomain(2).Text() == "ab-c"; }},
        {"Cancel closes", 1, [&](frmSetServers& d) { click(d.cmdCancel); }, [](frmSetServers& d) { return !d.Loaded(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        // Each row gets a station of its own, so no row sees the edits of another and the rows can
        // be put in any order.
        SettingsStation t;
        frmSetServers& d = OpenServers(t);
        if (r.page == 0) {
            d.ClickNode("P99C01I0");
            ASSERT_TRUE(d.frameDomain.Visible());
        } else {
            // Showing channel 4 before channel 5 matters: an event still bound to the channel
            // shown earlier would write to entry 4, and the check on entry 5 would fail.
            d.ClickNode(qvx::SettingsTreeNodeKey(4, r.page));   // channel 4 shown first, then 5
            d.ClickNode(qvx::SettingsTreeNodeKey(5, r.page));
            ASSERT_TRUE((r.page == 1 ? d.frameComm : d.frameRouter).Visible());
        }
        r.raise(d);
        // The effect is read straight after the event, without letting the loop run. In the Cancel
        // row the reference is used after the close just to ask whether the form is still loaded.
        EXPECT_TRUE(r.effect(d));
    }
}

// The Unicode notices are read while the station runs on: an overflow that raises a domain's
// VozavIvav size meanwhile saves QVX.INI from the settings in use. Those must already be the
// committed ones, so that the file keeps the operator's channel and domain edits and the raised
// size stays in memory and in the file.
TEST(ServerSettingsCommit, AnOverflowWhileAUnicodeNoticeIsReadKeepsTheCommitAndTheRaisedSize) {
    // Needs three things in one save: a channel label, a domain name and a Unicode switch whose
    // notice gives the overflow a moment to happen in. If the commit were stored after that
    // notice, the overflow would save the old labels, and the commit could then put the size back
    // to 2.
    SettingsStation t;
    qvx::Settings& s = t.st->settings();
    s.ServerDomains[6].Name = "Films";
    s.ServerDomains[6].Unicode = true;
    ASSERT_EQ(s.ServerDomains[1].SizeCode, 2);
    frmSetServers& d = OpenServers(t);
    ShowChannel(d, 4);
    d.txtLB.UserSetText("Studio 4");
    d.ClickNode("P99C01I0");
    d.txtDomain(2).UserSetText("Archive");
    d.chkUnicodeOff(6).Click();
    qvx::VozavIvavStore& store = t.st->clip_store().store();
    // Makes sure that the records are added once, and tells the test afterwards that the notice
    // really appeared.
    bool overflowed = false;
    // Called for each box. None leaves a box to the queued answers, so the overflow's own notice,
    // raised inside this call, takes the first OK and the restart notice takes the second. The
    // Unicode notice is answered by the OK returned at the end.
    t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (overflowed || box.text.find("Unicode has been disabled (Films)") == std::string::npos)
            return MsgAnswer::None;
        overflowed = true;
        const int capacity = store.Table(1)->Capacity;
        for (int n = 0; n <= capacity; ++n) {
            qvx::VozavIvavId r;
            r.ID = qvx_test::Id8("P" + std::to_string(n));
            r.FamilyID = r.ID;
            r.OwnParent = true;
            store.AddOrUpdateVozavIvavId(1, r);
        }
        return MsgAnswer::OK;
    });
    t.services.QueueAnswer(MsgAnswer::OK);   // the overflow's own notice
    t.services.QueueAnswer(MsgAnswer::OK);   // "Restart QVX"
    d.cmdOK.Click();
    // The hook refers to local variables of this test, so it is taken out before they go out of
    // scope.
    t.services.SetOnBox({});
    ASSERT_TRUE(overflowed);
    ASSERT_FALSE(t.IsOpen(DialogId::SetServers));

    EXPECT_EQ(s.channels.ChannelLabel[4], "Studio 4");
    EXPECT_EQ(s.ServerDomains[2].Name, "Archive");
    EXPECT_FALSE(s.ServerDomains[6].Unicode);
    EXPECT_EQ(s.ServerDomains[1].SizeCode, 3);
    // Loads the file into fresh settings. The checks above cover memory, and these cover what the
    // next start would read. Both must hold the edits and the raised size 3.
    qvx::Settings back;
    back.paths.MainIniPath = (t.home / "QVX.INI").string();
    ASSERT_TRUE(qvx::LoadSettings(back).status.ok());
    EXPECT_EQ(back.channels.ChannelLabel[4], "Studio 4");
    EXPECT_EQ(back.ServerDomains[2].Name, "Archive");
    EXPECT_FALSE(back.ServerDomains[6].Unicode);
    EXPECT_EQ(back.ServerDomains[1].SizeCode, 3);
}

// Server Settings stays open while other windows are used. The operator logged on when it opened
// may log off meanwhile, or an Administrator lower their own level in User Management: its Apply
// And Save then needs an Administrator logged on now, as opening it did. Refused, it says why,
// stores and sends nothing and stays open with the edits, which an Administrator logged on again
// applies.
TEST(ServerSettingsCommit, ApplyNeedsAnAdministratorLoggedOnNow) {
    // Each row takes the administrator's rights away while the dialog is open. The function is a
    // plain pointer, which is why the lambdas in the rows capture nothing and receive the station
    // as a parameter.
    struct Row {
        const char* change;
        void (*apply)(SettingsStation& t);
        bool admin_logs_on_again;
    };
    const Row rows[] = {
        {"logged off from the User menu", [](SettingsStation& t) { t.w().menuUserOut.Click(); }, true},
        {"own level lowered in User Management", [](SettingsStation& t) {
             // The administrator edits their own account. Entry 0 of the level list is the
             // operator level, which the last line confirms. An ASSERT that fails in here leaves
             // this function and not the test itself, though it still marks the test as failed.
             t.w().menuSetUsers.Click();
             qvx::frmSetUsers& users = t.st->user_editor();
             ASSERT_TRUE(users.Loaded());
             users.cmbPriv.SetListIndex(0);
             users.cmdOK.Click();
             ASSERT_EQ(t.st->users().CurrentPrivilege(), qvx::kOperator);
         }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.change);
        SettingsStation t;
        qvx::Settings& s = t.st->settings();
        s.channels.ChannelLabel[5] = "Five";
        const std::string ini = t.Ini();
        // The label above was put into the settings directly, so the link's own label is noted as
        // it stands. After the refusal it must be the same one, whatever it is.
        const std::string link_label = t.st->link().ChannelConfig(5)->label;
        frmSetServers& d = OpenServers(t);
        ShowChannel(d, 5);
        d.txtLB.SetText("Five B");
        // The operator goes back to the main window, which must leave the dialog and its edits as
        // they are.
        t.w().UserActivated();
        ASSERT_TRUE(t.IsOpen(DialogId::SetServers));

        r.apply(t);
        t.services.ClearBoxes();
        t.services.QueueAnswer(MsgAnswer::OK);
        d.cmdOK.Click();
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        // The refusal is compared with the station's text number 559 and not with a literal, so
        // the test follows the wording of the text table.
        EXPECT_EQ(t.services.Boxes()[0].box.text, t.st->Text(559));
        ASSERT_TRUE(t.IsOpen(DialogId::SetServers));
        EXPECT_EQ(d.txtLB.Text(), "Five B");
        EXPECT_EQ(s.channels.ChannelLabel[5], "Five");
        EXPECT_EQ(t.st->link().ChannelConfig(5)->label, link_label);
        EXPECT_EQ(t.Ini(), ini);
        // In the second row the account itself has been lowered, so the part about logging on
        // again is for the first row.
        if (!r.admin_logs_on_again) continue;

        t.LoginAsAdmin();
        t.Advance(5000);
        t.services.ClearBoxes();
        t.services.QueueAnswer(MsgAnswer::OK);
        // Nothing is typed again before this click. The label that is stored comes from the edit
        // made before the refusal, now that an Administrator is logged on.
        d.cmdOK.Click();
        EXPECT_FALSE(t.IsOpen(DialogId::SetServers));
        EXPECT_EQ(s.channels.ChannelLabel[5], "Five B");
        EXPECT_EQ(t.st->link().ChannelConfig(5)->label, "Five B");
    }
}
