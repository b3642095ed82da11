// The UMD page of the server settings: four tabs over the channel's four displays, each control
// storing into the dialog's working copy, and "Apply And Save" handing all 97 channels to the
// status outputs (a stand-in here) only when the operator confirms.
#include <gtest/gtest.h>

#include "settings_ui/server_settings.h"
#include "station/station_roles.h"
#include "tests/settings_ui/settings_station.h"

using namespace settings_test;
using qvx::DialogId;
using qvx::frmSetServers;

namespace {

// Drives the server settings dialog through its UMD page and checks what reaches the dialog's
// working copy and an in-memory store. The rig seeds that store and registers it as the station's
// UmdSettingsStore before a test opens the dialog. A test then clicks a channel's tree node, picks
// a tab, operates the controls and reads UmdWorking(); from there the store's table changes only
// through SaveUmdSettings. Channels and displays count from 1 in At(channel, display), while tabs
// and list entries count from 0, so tab 2 edits display 3.
struct StoreStandIn final : qvx::UmdSettingsStore {
    const qvx::UmdSettings& CurrentUmdSettings() const override { return table; }
    platform::IniStatus SaveUmdSettings(const qvx::UmdSettings& t) override {
        table = t;
        // Counted apart from the table, because saving unchanged values would leave no trace in
        // it; a count of 0 shows that Cancel did not call the store at all.
        ++saves;
        return platform::IniStatus::Ok();
    }
    qvx::UmdSettings table;
    int saves = 0;
};

struct UmdPageRig {
    UmdPageRig() {
        // Slot 0 stays out of the page's card list, so slot 1 becomes entry 0, and the empty slots
        // at the end still take entries: five slots give four entries.
        t.st->settings().general.NetworkCardIp = {"", "10.0.0.1", "10.0.0.2", "", ""};
        // Values that no list entry stands for. Protocol and NetworkCard are stored as the entry
        // plus 1, so card 0 has no entry; Line is stored as the entry itself, so -1 has none
        // either.
        store.table.At(7, 2).Protocol = 7;   // hand-edited
        store.table.At(7, 2).Line[0] = -1;
        store.table.At(7, 3).NetworkCard = 0;
        t.st->roles().Register<qvx::UmdSettingsStore>(store);
    }
    frmSetServers& Open() { return t.Open<frmSetServers>(DialogId::SetServers); }
    SettingsStation t;
    StoreStandIn store;
};

// The key built with 3 is the node whose click shows the UMD page; the click also loads that
// channel's displays and returns the page to its first tab.
void ShowUmd(frmSetServers& d, int channel) { d.ClickNode(qvx::SettingsTreeNodeKey(channel, 3)); }

}  // namespace

TEST(UmdPage, ListsAndTabsOfTheDialogsLoad) {
    UmdPageRig r;
    frmSetServers& d = r.Open();
    qvx::UmdPage& p = d.umd;
    EXPECT_EQ(p.frameUMD.Caption(), "Under Monitor Display / Tally Settings");
    ASSERT_EQ(p.tabUMD.Tabs(), 4);
    EXPECT_EQ(p.tabUMD.TabCaption(3), "UMD 4");
    EXPECT_EQ(p.cmbUMDNic(2).ListCount(), 4);
    EXPECT_EQ(p.cmbUMDNic(2).List(0), "10.0.0.1");
    EXPECT_EQ(p.cmbUMDNic(2).List(1), "10.0.0.2");
    EXPECT_EQ(p.cmbUMDNic(2).List(3), "");
    EXPECT_EQ(p.cmbUMDPro(4).List(1), "Evertz UMD");
    EXPECT_EQ(p.cmbUMDLine[2](1).List(5), "Server Label");
    EXPECT_EQ(p.cmbUMDAlign[0](3).List(3), "Full");
    EXPECT_EQ(p.cmbUMDGpiNum(1).ListCount(), 501);
    EXPECT_EQ(p.cmbUMDGpiNum(1).List(500), "500");
    EXPECT_EQ(p.cmbUMDGpiType(1).List(3), "Loaded ID");
    EXPECT_EQ(p.frameUMDComm(1).Caption(), "Communication Settings To Under Monitor Display Hardware");
    EXPECT_EQ(p.txtUMDIP(1).ToolTipText(), "IP address of UMD hardware.");
}

TEST(UmdPage, EachControlStoresIntoItsDisplayOfTheWorkingCopy) {
    UmdPageRig r;
    frmSetServers& d = r.Open();
    ShowUmd(d, 4);
    ASSERT_TRUE(d.umd.frameUMD.Visible());
    qvx::UmdPage& p = d.umd;
    p.tabUMD.UserSelectTab(2);
    p.cmbUMDNic(3).UserSelect(1);
    // The spaces around the text show that the IP address is trimmed before it is stored, as the
    // hardware address below is.
    p.txtUMDIP(3).SetText(" 10.9.8.7 ");
    p.txtUMDPort(3).SetText("9900");
    p.cmbUMDPro(3).UserSelect(1);
    p.txtUMDAddress(3).SetText(" 12 ");
    p.cmbUMDLine[1](3).UserSelect(4);
    p.cmbUMDColor[1](3).UserSelect(2);
    p.cmbUMDAlign[1](3).UserSelect(3);
    p.cmbUMDGpiNum(3).UserSelect(500);
    p.cmbUMDGpiType(3).UserSelect(3);
    // Read with no save in between, so each control must have stored at the moment of its change.
    // Card entry 1 and protocol entry 1 are both stored as 2, whereas the line, colour, alignment
    // and tally entries are stored unchanged.
    const qvx::UmdDisplaySettings& e = d.UmdWorking().At(4, 3);
    EXPECT_EQ(e.NetworkCard, 2);
    EXPECT_EQ(e.IPAddress, "10.9.8.7");
    EXPECT_EQ(e.TCPPort, "9900");
    EXPECT_EQ(e.Protocol, 2);
    EXPECT_EQ(e.Address, "12");
    EXPECT_EQ(e.Line[1], 4);
    EXPECT_EQ(e.LineColor[1], 2);
    EXPECT_EQ(e.LineAlignment[1], 3);
    EXPECT_EQ(e.VirtualGPI, 500);
    EXPECT_EQ(e.TallyType, 3);
    EXPECT_EQ(d.UmdWorking().At(4, 2), qvx::UmdDisplaySettings{}) << "the other tabs' displays untouched";
    p.cmbUMDGpiNum(3).UserSelect(0);
    EXPECT_EQ(d.UmdWorking().At(4, 3).VirtualGPI, 0);

    // Another channel and back: the edits are there, and the page is on its first tab again.
    ShowUmd(d, 9);
    EXPECT_EQ(p.txtUMDIP(3).Text(), "");
    EXPECT_EQ(p.tabUMD.Tab(), 0);
    p.tabUMD.UserSelectTab(1);
    ShowUmd(d, 4);
    EXPECT_EQ(p.tabUMD.Tab(), 0);
    EXPECT_EQ(p.txtUMDIP(3).Text(), "10.9.8.7");
    EXPECT_EQ(p.cmbUMDGpiType(3).ListIndex(), 3);

    // Cancel: nothing reaches the status outputs.
    d.cmdCancel.Click();
    EXPECT_EQ(r.store.saves, 0);
    EXPECT_EQ(r.store.table.At(4, 3), qvx::UmdDisplaySettings{});
}

TEST(UmdPage, ValuesWithoutAnEntryShowNoneAndStayAsStored) {
    UmdPageRig r;
    frmSetServers& d = r.Open();
    ShowUmd(d, 7);
    EXPECT_EQ(d.umd.cmbUMDPro(2).ListIndex(), -1);
    EXPECT_EQ(d.umd.cmbUMDLine[0](2).ListIndex(), -1);
    EXPECT_EQ(d.umd.cmbUMDNic(3).ListIndex(), -1);
    d.umd.txtUMDIP(1).SetText("10.1.1.1");
    // Queued before the click because the restart notice comes up, and takes its answer, inside
    // Click().
    r.t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    ASSERT_EQ(r.store.saves, 1);
    // The restart notice is advice on a save that worked: an information box, not an error.
    ASSERT_TRUE(r.t.services.LastBox());
    EXPECT_EQ(r.t.services.LastBox()->title, "Restart QVX");
    EXPECT_EQ(r.t.services.LastBox()->icon, platform::MsgIcon::Information);
    EXPECT_EQ(r.t.services.LastBox()->buttons, platform::MsgButtons::OK);
    EXPECT_EQ(r.store.table.At(7, 2).Protocol, 7);
    EXPECT_EQ(r.store.table.At(7, 2).Line[0], -1);
    EXPECT_EQ(r.store.table.At(7, 3).NetworkCard, 0);
    EXPECT_EQ(r.store.table.At(7, 1).IPAddress, "10.1.1.1");
    // Channels whose page was never opened go as they were.
    qvx::UmdSettings expected;
    expected.At(7, 2).Protocol = 7;
    expected.At(7, 2).Line[0] = -1;
    expected.At(7, 3).NetworkCard = 0;
    expected.At(7, 1).IPAddress = "10.1.1.1";
    // Comparing the whole table also catches a list that showed -1 being written back, or a stray
    // change on a channel that was not opened.
    EXPECT_EQ(r.store.table, expected);
}

// On every tab, each list chosen and each box typed into as the operator does it (the focus,
// then KeyDown, KeyPress and KeyUp per character) reaches that tab's display of the channel
// shown, and only it.
TEST(UmdPage, EveryControlOfEveryTabReachesItsOwnDisplay) {
    UmdPageRig r;
    frmSetServers& d = r.Open();
    ShowUmd(d, 6);
    qvx::UmdPage& p = d.umd;
    const auto type = [](platform::TextBox& box, const std::string& keys) {
        box.SetText("");
        box.UserFocus();
        // The full stop is sent with key code 190 and character 46; the other characters typed
        // here use their own value for both.
        for (char ch : keys) box.UserKey(ch == '.' ? 190 : ch, 0, static_cast<unsigned char>(ch));
    };
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE("display " + std::to_string(k));
        p.tabUMD.UserSelectTab(k - 1);
        // Choices other than the first entry, different per line and display.
        const auto line = [k](size_t n) { return 1 + static_cast<int>(n + k) % 5; };
        const auto colour = [k](size_t n) { return 1 + static_cast<int>(n + k) % 2; };
        const auto align = [k](size_t n) { return 1 + static_cast<int>(n + k) % 3; };
        p.cmbUMDNic(k).UserSelect(k - 1);
        p.cmbUMDPro(k).UserSelect(1);
        p.cmbUMDGpiNum(k).UserSelect(10 + k);
        p.cmbUMDGpiType(k).UserSelect(k - 1);
        type(p.txtUMDIP(k), "10.0.0." + std::to_string(k));
        type(p.txtUMDPort(k), "90" + std::to_string(k));
        type(p.txtUMDAddress(k), "A-" + std::to_string(k));
        for (size_t n = 0; n < 3; ++n) {
            p.cmbUMDLine[n](k).UserSelect(line(n));
            p.cmbUMDColor[n](k).UserSelect(colour(n));
            p.cmbUMDAlign[n](k).UserSelect(align(n));
        }
        const qvx::UmdDisplaySettings& e = d.UmdWorking().At(6, k);
        EXPECT_EQ(e.NetworkCard, k);
        EXPECT_EQ(e.Protocol, 2);
        EXPECT_EQ(e.VirtualGPI, 10 + k);
        EXPECT_EQ(e.TallyType, k - 1);
        EXPECT_EQ(e.IPAddress, "10.0.0." + std::to_string(k));
        EXPECT_EQ(e.TCPPort, "90" + std::to_string(k));
        EXPECT_EQ(e.Address, "A-" + std::to_string(k));
        for (size_t n = 0; n < 3; ++n) {
            EXPECT_EQ(e.Line[n], line(n)) << "line " << n + 1;
            EXPECT_EQ(e.LineColor[n], colour(n)) << "line " << n + 1;
            EXPECT_EQ(e.LineAlignment[n], align(n)) << "line " << n + 1;
        }
        // Only the displays after k can still equal a default entry, since earlier passes filled
        // the ones before it; for k = 4 there is nothing left to check.
        for (int later = k + 1; later <= 4; ++later)
            EXPECT_EQ(d.UmdWorking().At(6, later), qvx::UmdDisplaySettings{}) << "display " << later << " untouched";
    }
    EXPECT_EQ(d.UmdWorking().At(5, 1), qvx::UmdDisplaySettings{}) << "another channel untouched";
}
