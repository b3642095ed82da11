// The router settings dialog: what it shows, the keys its boxes take, what Apply And Save writes
// to the router, TEST_CENTER and QC sections of QVX.INI, that Cancel and leaving the dialog store
// nothing, that only an Administrator opens it, and what the station does with the saved values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings_store.h"
#include "core/text_utils.h"
#include "core/users.h"
#include "devices/router/router_take_panel.h"
#include "station/station_sockets.h"
#include "station/view_windows.h"
#include "tests/devices/device_settings_station.h"
#include "tests/support/temp_folder.h"

using namespace qvx;
using device_settings_test::kRefusal;
using device_settings_test::SettingsStation;
using platform::MsgAnswer;

namespace {

// Only routers 3 and 5 have sections, so the other six show the station's defaults. The file
// counts cards and routers from 1 and the dialog's lists count from 0. RTR 5 holds a card and a
// router number beyond the end of both lists, and RTR 3 has an RTR_Number other than 3, so that
// its place in the table and its number cannot be mistaken for each other.
const std::string kRouterIni =
    "[RTR 3]\r\nRTR_Label=Master\r\nRTR_Key_Lock=1\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=10.0.0.7\r\n"
    "RTR_Port=895\r\nRTR_Number=4\r\n"
    "[RTR 5]\r\nRTR_Nic_Card=7\r\nRTR_Number=12\r\n"
    "[TEST_CENTER]\r\nAuto_Enabled=1\r\nRouter_Number=3\r\nDestination_Output=17\r\nDestination_Name=TC MON\r\n"
    "[QC]\r\nRouter_Enabled=1\r\nRouter_Num=2\r\nRouter_Des=44\r\nRouter_Des_Label=QC OUT\r\n";

// The preprocessor splits macro arguments at commas that are not inside parentheses, so a bare
// braced list cannot be handed to EXPECT_EQ. Inside this call it is one argument and already has
// the vector type.
std::vector<std::string> RouterLines(std::initializer_list<std::string> l) { return l; }

}  // namespace

// Control arrays are indexed by router, from 1, while tabs and list entries count from 0: router 8
// is frame1(8) but TabCaption(7).
TEST(RouterSettingsDialog, ShowsCaptionsListsAndTheStoredRouters) {
    SettingsStation s(kRouterIni);
    frmSetRTR& d = s.OpenRtr();
    EXPECT_EQ(d.Caption(), "Router Settings");
    ASSERT_EQ(d.tab1.Tabs(), 9);
    EXPECT_EQ(d.tab1.TabCaption(0), "Router 1");
    EXPECT_EQ(d.tab1.TabCaption(7), "Router 8");
    EXPECT_EQ(d.tab1.TabCaption(8), "Monitor");
    EXPECT_EQ(d.frame1(8).Caption(), "Router 8");
    EXPECT_EQ(d.frame2(1).Caption(), "Network Settings");
    // The table holds references to the dialog's own label arrays. Index 8 is checked because it
    // is the last router's, so an array that was not filled to its end fails here.
    const struct { platform::ControlArray<platform::Label>& label; const char* caption; } captions[] = {
        {d.lbl1, "Label"}, {d.lbl2, "Network Card"}, {d.lbl3, "IP Address"}, {d.lbl4, "Port #"}, {d.lbl5, "Router #"},
    };
    for (const auto& c : captions) EXPECT_EQ(c.label(8).Caption(), c.caption);
    EXPECT_EQ(d.chkKL(1).Caption(), "Key Lock");
    EXPECT_EQ(d.frameMON.Caption(), "Monitor Test Center Destination");
    EXPECT_EQ(d.chkMONEN.Caption(), "Enable Auto Switching");
    EXPECT_EQ(d.lblRouter.Caption(), "Router");
    EXPECT_EQ(d.lblOUTPUT.Caption(), "Output #");
    EXPECT_EQ(d.lblLABEL.Caption(), "Label");
    EXPECT_EQ(d.frameQC.Caption(), "QC Server Destination");
    EXPECT_EQ(d.chkQCMONEN.Caption(), "Enable Test Center Switching");

    // A stored value n selects entry n - 1: RTR_Nic_Card=1 gives index 0 and RTR_Number=4 gives
    // index 3.
    ASSERT_EQ(d.cmbNIC(3).ListCount(), 4);
    EXPECT_EQ(d.cmbNIC(3).List(0), "127.0.0.1");
    ASSERT_EQ(d.cmbNUM(3).ListCount(), 8);
    EXPECT_EQ(d.cmbNUM(3).List(7), "8");
    EXPECT_EQ(d.txtLB(3).Text(), "Master");
    EXPECT_EQ(d.chkKL(3).Value(), 1);
    EXPECT_EQ(d.cmbNIC(3).ListIndex(), 0);
    EXPECT_EQ(d.txtIP(3).Text(), "10.0.0.7");
    EXPECT_EQ(d.txtPT(3).Text(), "895");
    EXPECT_EQ(d.cmbNUM(3).ListIndex(), 3);
    // Routers 1 and 6 are not in the file. Their defaults are the label "Router n" and their own
    // number, so router 6 shows entry 5.
    EXPECT_EQ(d.txtLB(1).Text(), "Router 1");
    EXPECT_EQ(d.cmbNUM(6).ListIndex(), 5);
    EXPECT_EQ(d.cmbNIC(5).ListIndex(), -1);   // card 7 and router number 12: no list entry
    EXPECT_EQ(d.cmbNUM(5).ListIndex(), -1);

    // Both destination lists name the eight routers by label, in table order. Router_Number=3
    // therefore selects entry 2, "Master"; the RTR_Number=4 stored for that router plays no part
    // in it.
    ASSERT_EQ(d.cmbDES.ListCount(), 8);
    EXPECT_EQ(d.cmbDES.List(2), "Master");
    EXPECT_EQ(d.cmbQCDes.List(2), "Master");
    EXPECT_EQ(d.chkMONEN.Value(), 1);
    EXPECT_EQ(d.cmbDES.ListIndex(), 2);
    EXPECT_EQ(d.txtOUT.Text(), "17");
    EXPECT_EQ(d.txtDESLB.Text(), "TC MON");
    EXPECT_EQ(d.chkQCMONEN.Value(), 1);
    EXPECT_EQ(d.cmbQCDes.ListIndex(), 1);
    EXPECT_EQ(d.txtQCOut.Text(), "44");
    EXPECT_EQ(d.txtQCDesLB.Text(), "QC OUT");
}

TEST(RouterSettingsDialog, ApplyWithNoChangeRewritesTheRouterTestCentreAndQcSections) {
    SettingsStation s(kRouterIni);
    s.OpenRtr().cmdOK.Click();
    EXPECT_FALSE(s.RtrOpen());
    // The label was plain text in the file that was read but is written in its byte-code form.
    // Vectors compare in order, so the sequence of the keys is checked as well as their values.
    EXPECT_EQ(s.Section("RTR 3"), RouterLines({"RTR_Label=" + EncodeByteCodes("Master"), "RTR_Key_Lock=1", "RTR_Nic_Card=1",
                                         "RTR_IP_Address=10.0.0.7", "RTR_Port=895", "RTR_Number=4"}));
    // Router 1 had no section before; Apply writes a complete one from the defaults.
    EXPECT_EQ(s.Section("RTR 1"), RouterLines({"RTR_Label=" + EncodeByteCodes("Router 1"), "RTR_Key_Lock=0", "RTR_Nic_Card=1",
                                         "RTR_IP_Address=192.168.90.131", "RTR_Port=890", "RTR_Number=1"}));
    // Values the lists cannot show are written back as they were.
    const std::vector<std::string> r5 = s.Section("RTR 5");
    // Both lists stand at -1 for this router. Storing index + 1 regardless would turn card 7 and
    // number 12 into 0, so a list without a selection must leave the stored value alone.
    EXPECT_NE(std::find(r5.begin(), r5.end(), "RTR_Nic_Card=7"), r5.end());
    EXPECT_NE(std::find(r5.begin(), r5.end(), "RTR_Number=12"), r5.end());
    for (int r = 1; r <= kRouterCount; ++r) EXPECT_EQ(s.Section(DeviceSection("RTR", r)).size(), 6u) << r;
    EXPECT_EQ(s.Section("TEST_CENTER"),
              RouterLines({"Auto_Enabled=1", "Router_Number=3", "Destination_Output=17", "Destination_Name=TC MON"}));
    EXPECT_EQ(s.Section("QC"), RouterLines({"Router_Enabled=1", "Router_Num=2", "Router_Des=44", "Router_Des_Label=QC OUT"}));
}

// SetText replaces a box's whole text, while UserTyped sends keys through the box's own filter.
// Each typed box is emptied first so that the old text does not become part of the result.
TEST(RouterSettingsDialog, SavesWhatWasChangedAndShowsItAtTheNextOpening) {
    SettingsStation s(kRouterIni);
    {
        frmSetRTR& d = s.OpenRtr();
        d.tab1.UserSelectTab(1);
        // Router labels lose their blanks at both ends when stored, unlike the monitor's
        // destination name below.
        d.txtLB(2).SetText("  Edit Router  ");
        d.chkKL(2).Click();
        d.cmbNIC(2).SetListIndex(2);
        d.txtIP(2).SetText("");
        // The address box drops the letter, leaving 10.2.3.4.
        d.txtIP(2).UserTyped("10.2.3.4x");
        d.txtPT(2).SetText("");
        // The port box takes digits but no dot, so 8.91 becomes 891.
        d.txtPT(2).UserTyped("8.91");
        d.cmbNUM(2).SetListIndex(7);
        d.tab1.UserSelectTab(frmSetRTR::kMonitorTab);
        // A click toggles: this box was loaded as 1 and goes to 0, whereas router 2's key lock
        // above goes from 0 to 1.
        d.chkMONEN.Click();
        d.cmbDES.SetListIndex(1);
        d.txtOUT.SetText("");
        // The letter is dropped as it is typed, so 25 is stored.
        d.txtOUT.UserTyped("2a5");
        d.txtDESLB.SetText("");
        d.txtDESLB.UserTyped("M\"ON  ");   // the double quote is dropped, the trailing blanks kept
        d.chkQCMONEN.Click();
        d.cmbQCDes.SetListIndex(6);
        d.txtQCOut.SetText("");
        d.txtQCOut.UserTyped("12ab");   // the QC output takes any key; its number is what is stored
        d.txtQCDesLB.SetText("");
        // This box keeps the double quote that the monitor's name box refuses.
        d.txtQCDesLB.UserTyped("Q\"C");
        d.cmdOK.Click();
    }
    EXPECT_FALSE(s.RtrOpen());
    const Settings& st = s.t.st->settings();
    EXPECT_EQ(st.routers.RTRLabel[2], "Edit Router");
    EXPECT_TRUE(st.routers.RTRKeyLock[2]);
    EXPECT_EQ(st.routers.RTRNicCard[2], 3);
    EXPECT_EQ(st.routers.RTRIPAddress[2], "10.2.3.4");
    EXPECT_EQ(st.routers.RTRPort[2], "891");
    EXPECT_EQ(st.routers.RTRNumber[2], 8);
    EXPECT_FALSE(st.testCenter.TestCenterAutoEnabled);
    EXPECT_EQ(st.testCenter.TestCenterRouter, 2);
    EXPECT_EQ(st.testCenter.TestCenterOutput, 25);
    EXPECT_EQ(st.testCenter.TestCenterOutputName, "MON  ");
    EXPECT_FALSE(st.general.QCRouterEnabled);
    EXPECT_EQ(st.general.QCRouterNumber, 7);
    EXPECT_EQ(st.general.QCRouterOutput, 12);
    EXPECT_EQ(st.general.QCRouterOutputLabel, "Q\"C");
    EXPECT_EQ(s.Section("RTR 2"), RouterLines({"RTR_Label=" + EncodeByteCodes("Edit Router"), "RTR_Key_Lock=1", "RTR_Nic_Card=3",
                                         "RTR_IP_Address=10.2.3.4", "RTR_Port=891", "RTR_Number=8"}));
    EXPECT_EQ(s.Section("TEST_CENTER"),
              RouterLines({"Auto_Enabled=0", "Router_Number=2", "Destination_Output=25", "Destination_Name=MON  "}));
    EXPECT_EQ(s.Section("QC"), RouterLines({"Router_Enabled=0", "Router_Num=7", "Router_Des=12", "Router_Des_Label=Q\"C"}));

    // Only the paths are copied into the fresh settings, so the values checked next can have come
    // only from the files on disk and not from the station's memory.
    Settings reread;
    reread.paths = st.paths;
    ASSERT_TRUE(LoadSettings(reread).status.ok());
    EXPECT_EQ(reread.routers.RTRLabel[2], "Edit Router");
    EXPECT_EQ(reread.testCenter.TestCenterRouter, 2);
    EXPECT_EQ(reread.general.QCRouterNumber, 7);

    frmSetRTR& again = s.OpenRtr();
    EXPECT_EQ(again.txtLB(2).Text(), "Edit Router");
    EXPECT_EQ(again.cmbNIC(2).ListIndex(), 2);
    EXPECT_EQ(again.cmbNUM(2).ListIndex(), 7);
    EXPECT_EQ(again.chkMONEN.Value(), 0);
    EXPECT_EQ(again.cmbDES.ListIndex(), 1);
    EXPECT_EQ(again.cmbDES.List(1), "Edit Router");   // the router lists show the new label
    EXPECT_EQ(again.txtOUT.Text(), "25");
    EXPECT_EQ(again.cmbQCDes.ListIndex(), 6);
}

// The outputs are 16-bit: 32767 is the largest that is kept, and 40000 must give 0, not the
// wrapped value -25536. A leading blank does not spoil a number.
TEST(RouterSettingsDialog, OutputsThatAreNoNumberStoreNothingButZero) {
    struct Row {
        const char* text;
        int16_t want;
    };
    const Row rows[] = {{"", 0}, {"x", 0}, {"40000", 0}, {"32767", 32767}, {" 7", 7}};
    SettingsStation s;
    for (const Row& r : rows) {
        // The quotes make the empty text and the leading blank visible in a failure message.
        SCOPED_TRACE(std::string("\"") + r.text + "\"");
        frmSetRTR& d = s.OpenRtr();
        d.txtOUT.SetText(r.text);
        d.txtQCOut.SetText(r.text);
        d.cmdOK.Click();
        EXPECT_EQ(s.t.st->settings().testCenter.TestCenterOutput, r.want);
        EXPECT_EQ(s.t.st->settings().general.QCRouterOutput, r.want);
    }
}

TEST(RouterSettingsDialog, CancelOrAnotherWindowClosesItWithoutStoring) {
    SettingsStation s(kRouterIni);
    // The whole file is compared, not just the edited keys. Apply writes sections for all eight
    // routers, and kRouterIni has only two, so even a save without changes would show up.
    const std::string before = station_test::ReadFile(s.t.home / "QVX.INI");
    {
        frmSetRTR& d = s.OpenRtr();
        d.txtLB(1).SetText("Changed");
        d.chkMONEN.SetValue(0);
        d.cmdCancel.Click();
    }
    EXPECT_FALSE(s.RtrOpen());
    {
        frmSetRTR& d = s.OpenRtr();
        d.txtLB(1).SetText("Changed");
        s.t.w().UserActivated();   // the operator clicks the main window
    }
    EXPECT_FALSE(s.RtrOpen());
    EXPECT_EQ(s.t.st->settings().routers.RTRLabel[1], "Router 1");
    EXPECT_TRUE(s.t.st->settings().testCenter.TestCenterAutoEnabled);
    EXPECT_EQ(station_test::ReadFile(s.t.home / "QVX.INI"), before);
}

// A QVX.INI that cannot be written is told; the station goes on with the routers of the file (the
// device link's addresses, the router take panel's list), the dialog keeps the edits, and Cancel
// closes it leaving everything as it was.
TEST(RouterSettingsDialog, AFileThatCannotBeWrittenLeavesTheStationOnTheOldRouters) {
    SettingsStation s(kRouterIni);
    s.t.services.QueueAnswer(MsgAnswer::OK);   // router 1, which the panel opens on, has no address
    s.t.w().menuViewRTR.Click();
    // The panel is opened before the dialog, because activating another window closes the dialog.
    // It stays open throughout so that its router list can be watched for changes.
    auto* panel = dynamic_cast<frmRTR*>(s.t.st->views().Window(ViewKindId::RouterView));
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->cmbRTR.ListCount(), 2);
    const std::string label_before = panel->cmbRTR.List(1);
    // This is a copy and must stay one: a reference would follow the station's settings and the
    // comparisons below would always hold.
    const RouterSettings before = s.t.st->settings().routers;
    // QVX.INI is a folder now: it cannot be written.
    const std::filesystem::path ini = s.t.home / "QVX.INI";
    // Blocking the file proves something only if it is the one the station saves to.
    ASSERT_EQ(s.t.st->settings().paths.MainIniPath, ini.string());
    qvx_test::BlockFile(ini);

    frmSetRTR& d = s.OpenRtr();
    d.tab1.UserSelectTab(1);
    d.txtIP(2).SetText("10.9.9.9");
    d.txtLB(2).SetText("Studio B");
    s.t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    ASSERT_FALSE(s.t.BoxTexts().empty());
    // Opening the panel has already raised a box, so the last text is the one about the failed
    // save.
    EXPECT_NE(s.t.BoxTexts().back().find("could not be saved to QVX.INI"), std::string::npos);
    EXPECT_NE(s.t.Log().find("Settings not saved"), std::string::npos);
    ASSERT_TRUE(s.RtrOpen());
    EXPECT_EQ(d.txtIP(2).Text(), "10.9.9.9") << "the dialog keeps the edits";
    EXPECT_EQ(d.txtLB(2).Text(), "Studio B");
    // Run after the failed save and again after Cancel. Entry 1 of the panel's list is router 2,
    // the edited one; router 3 stands for those not touched.
    const auto unchanged = [&](const char* when) {
        SCOPED_TRACE(when);
        const RouterSettings& now = s.t.st->settings().routers;
        EXPECT_EQ(now.RTRIPAddress[2], before.RTRIPAddress[2]);
        EXPECT_EQ(now.RTRLabel[2], before.RTRLabel[2]);
        EXPECT_EQ(now.RTRLabel[3], "Master");
        EXPECT_EQ(panel->cmbRTR.List(1), label_before);
    };
    unchanged("after the failed save");
    d.cmdCancel.Click();
    EXPECT_FALSE(s.RtrOpen());
    unchanged("after Cancel");
    // Neither the failed save nor Cancel may have put a file in the folder's place.
    EXPECT_TRUE(std::filesystem::is_directory(ini));
}

TEST(RouterSettingsDialog, OpensOnlyForAnAdministrator) {
    // ASSERT_TRUE returns from the function it stands in without a value, so this lambda has to
    // return void.
    const auto users = [](station_test::TestStation& t) {
        UserTable table({}, PasswordHashCost::Minimum());
        UserRecord admin, op;
        admin.Name = "admin";
        admin.SetPassword("admin");
        admin.Privilege = kAdministrator;
        op.Name = "op";
        op.SetPassword("op");
        op.Privilege = kOperator;
        table.SetUser(1, admin);
        table.SetUser(2, op);
        ASSERT_TRUE(table.Save((t.home / "USER.INI").string()).ok());
    };
    SettingsStation s("", /*log_in=*/false, users);
    // Reached with nobody logged on, then by an operator: refused both times, for both dialogs.
    for (bool operator_on : {false, true}) {
        // The first pass must run before any login, since nothing here logs off again. For the
        // operator the settings menu is hidden as well, but Open is called directly, so the
        // refusal is shown not to depend on the menu.
        if (operator_on) {
            s.t.Login("op", "op");
            EXPECT_FALSE(s.t.w().menuSettings.Visible());
        }
        for (DialogId id : {DialogId::SetRTR, DialogId::SetVTR}) {
            SCOPED_TRACE(DialogTitle(id) + (operator_on ? " (operator)" : " (nobody)"));
            // Every refusal raises a box, so each attempt needs an answer waiting before Open is
            // called.
            s.t.services.QueueAnswer(MsgAnswer::OK);
            EXPECT_EQ(s.t.st->dialogs().Open(id), nullptr);
            ASSERT_NE(s.t.services.LastBox(), nullptr);
            EXPECT_EQ(s.t.services.LastBox()->text, kRefusal);
            EXPECT_FALSE(s.t.st->dialogs().IsOpen(id));
        }
    }
}

// What the station does with the saved values: the device link takes the router's new card,
// address, port and number at its next take, and the active device the new test-centre monitor
// at its next selection.
TEST(RouterSettingsDialog, TheStationUsesTheSavedRouterAndTestCentre) {
    SettingsStation s("[VTR 2]\r\nVTR_Label=Deck 2\r\nVTR_Source_Router=4\r\nVTR_Source_Input=21\r\n"
                      "VTR_Source_Name=DECK2\r\n");
    s.dl->SelectActiveDevice(kActiveDeviceVtr, 2);   // test-centre routing is off: no take
    s.t.Advance(5);
    EXPECT_TRUE(s.got.empty());

    frmSetRTR& d = s.OpenRtr();
    // Entry 0 is the loopback card and the port is that of the fixture's server, so the take that
    // follows arrives where the test can read it.
    d.cmbNIC(4).SetListIndex(0);
    d.txtIP(4).SetText("127.0.0.1");
    d.txtPT(4).SetText(s.ServerPort());
    // Entry 5 stores router number 6 for the router in place 4. The two differ on purpose: the
    // message must carry the number, not the place.
    d.cmbNUM(4).SetListIndex(5);
    d.chkMONEN.SetValue(1);
    // Entry 3 is router 4, the same router that VTR_Source_Router gives for the deck.
    d.cmbDES.SetListIndex(3);
    d.txtOUT.SetText("9");
    d.txtDESLB.SetText("TC");
    d.cmdOK.Click();
    ASSERT_FALSE(s.RtrOpen());

    // The same deck is selected again; with auto switching now on, this sends the take that the
    // first selection did not.
    s.dl->SelectActiveDevice(kActiveDeviceVtr, 2);
    s.t.Advance(5);
    const auto got = s.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header.equipment, kEquipmentRouter);
    EXPECT_EQ(got[0].header.device_id, 6);
    // After "C " come eight level digits, all on, then the input 21 and the output 9 in four
    // digits each, then the two names padded with blanks to eight characters.
    EXPECT_EQ(got[0].payload, "C 1111111100210009DECK2   TC      ");
    EXPECT_EQ(s.knob->Controller().DeviceKind, kActiveDeviceVtr);
    EXPECT_EQ(s.knob->Controller().Device, 2);
}
