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

struct StoreStandIn final : qvx::UmdSettingsStore {
    const qvx::UmdSettings& CurrentUmdSettings() const override { return table; }
    platform::IniStatus SaveUmdSettings(const qvx::UmdSettings& t) override {
        table = t;
        ++saves;
        return platform::IniStatus::Ok();
    }
    qvx::UmdSettings table;
    int saves = 0;
};

struct UmdPageRig {
    UmdPageRig() {
        t.st->settings().general.NetworkCardIp = {"", "10.0.0.1", "10.0.0.2", "", ""};
        store.table.At(7, 2).Protocol = 7;   // hand-edited
        store.table.At(7, 2).Line[0] = -1;
        store.table.At(7, 3).NetworkCard = 0;
        t.st->roles().Register<qvx::UmdSettingsStore>(store);
    }
    frmSetServers& Open() { return t.Open<frmSetServers>(DialogId::SetServers); }
    SettingsStation t;
    StoreStandIn store;
};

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
    p.txtUMDIP(3).SetText(" 10.9.8.7 ");
    p.txtUMDPort(3).SetText("9900");
    p.cmbUMDPro(3).UserSelect(1);
    p.txtUMDAddress(3).SetText(" 12 ");
    p.cmbUMDLine[1](3).UserSelect(4);
    p.cmbUMDColor[1](3).UserSelect(2);
    p.cmbUMDAlign[1](3).UserSelect(3);
    p.cmbUMDGpiNum(3).UserSelect(500);
    p.cmbUMDGpiType(3).UserSelect(3);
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
    EXPECT_EQ(r.store.table, expected);
}
