// The VTR settings dialog: what it shows, the keys its boxes take, what Apply And Save writes to
// QVX.INI (section by section, key by key), that Cancel and leaving the dialog store nothing, that
// only an Administrator opens it, and what the station does with the saved values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings_store.h"
#include "core/text_utils.h"
#include "devices/deck/vtr_panels.h"
#include "station/station_sockets.h"
#include "tests/devices/device_settings_station.h"
#include "tests/support/front_end_events.h"
#include "tests/support/temp_folder.h"

using namespace qvx;
using device_settings_test::kRefusal;
using device_settings_test::SettingsStation;
using platform::MsgAnswer;

namespace {

const std::string kDeckIni =
    "[RTR 2]\r\nRTR_Label=Studio Router\r\n"
    "[VTR 2]\r\nVTR_Label=Deck B\r\nVTR_Key_Lock=1\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=10.1.2.3\r\n"
    "VTR_Port=891\r\nVTR_Number=5\r\nVTR_Pre-Roll=00:00:03;00\r\nVTR_Source_Router=2\r\n"
    "VTR_Source_Input=33\r\nVTR_Source_Name=DECKB\r\nVTR_Destination_Router=3\r\n"
    "VTR_Destination_Output=34\r\nVTR_Destination_Name=DECKB IN\r\nServo_Lock=0\r\n"
    // Values no list can show (a hand-edited file) and a blank pre-roll.
    "[VTR 3]\r\nVTR_Nic_Card=0\r\nVTR_Number=20\r\nVTR_Source_Router=9\r\nVTR_Destination_Router=-1\r\n"
    "VTR_Pre-Roll=\r\n";

std::vector<std::string> Lines(std::initializer_list<std::string> l) { return l; }
std::vector<std::string> Sorted(std::initializer_list<std::string> l) {
    std::vector<std::string> v = l;
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(VtrSettingsDialog, ShowsCaptionsListsAndTheStoredDecks) {
    SettingsStation s(kDeckIni);
    frmSetVTR& d = s.OpenVtr();
    EXPECT_EQ(d.Caption(), "VTR Settings");
    ASSERT_EQ(d.tab1.Tabs(), 16);
    EXPECT_EQ(d.tab1.TabCaption(0), "VTR 1");
    EXPECT_EQ(d.tab1.TabCaption(15), "VTR 16");
    EXPECT_EQ(d.frame1(16).Caption(), "VTR 16");
    EXPECT_EQ(d.frame2(1).Caption(), "Network Settings");
    EXPECT_EQ(d.frame3(1).Caption(), "Router Settings");
    EXPECT_EQ(d.chkKL(1).Caption(), "Key Lock");
    const struct { platform::ControlArray<platform::Label>& label; const char* caption; } captions[] = {
        {d.lbl1, "Label"},  {d.lbl2, "Network Card"}, {d.lbl3, "IP Address"}, {d.lbl4, "Port #"},
        {d.lbl5, "VTR #"},  {d.lbl6, "Source"},       {d.lbl7, "Router"},     {d.lbl8, "Input #"},
        {d.lbl9, "Label"},  {d.lbl10, "Destination"}, {d.lbl11, "Router"},    {d.lbl12, "Output #"},
        {d.lbl13, "Label"}, {d.lbl14, "Pre-Roll"},
    };
    for (const auto& c : captions) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.label(1).Caption(), c.caption);
        EXPECT_EQ(c.label(16).Caption(), c.caption);
    }
    EXPECT_EQ(d.cmdOK.Caption(), "Apply And Save");
    EXPECT_EQ(d.cmdCancel.Caption(), "Cancel");

    // The four cards (an unused card an empty entry), the sixteen device numbers, the routers.
    ASSERT_EQ(d.cmbNIC(2).ListCount(), 4);
    EXPECT_EQ(d.cmbNIC(2).List(0), "127.0.0.1");
    EXPECT_EQ(d.cmbNIC(2).List(3), "");
    ASSERT_EQ(d.cmbNUM(2).ListCount(), 16);
    EXPECT_EQ(d.cmbNUM(2).List(15), "16");
    ASSERT_EQ(d.cmbSRC(2).ListCount(), 8);
    EXPECT_EQ(d.cmbSRC(2).List(1), "Studio Router");
    EXPECT_EQ(d.cmbDES(2).List(7), "Router 8");

    EXPECT_EQ(d.txtLB(2).Text(), "Deck B");
    EXPECT_EQ(d.chkKL(2).Value(), 1);
    EXPECT_EQ(d.cmbNIC(2).ListIndex(), 0);
    EXPECT_EQ(d.txtIP(2).Text(), "10.1.2.3");
    EXPECT_EQ(d.txtPT(2).Text(), "891");
    EXPECT_EQ(d.cmbNUM(2).ListIndex(), 4);
    EXPECT_EQ(d.txtTC(2).Text(), "00:00:03;00");
    EXPECT_EQ(d.cmbSRC(2).ListIndex(), 1);
    EXPECT_EQ(d.txtIN(2).Text(), "33");
    EXPECT_EQ(d.txtSRCLB(2).Text(), "DECKB");
    EXPECT_EQ(d.cmbDES(2).ListIndex(), 2);
    EXPECT_EQ(d.txtOUT(2).Text(), "34");
    EXPECT_EQ(d.txtDESLB(2).Text(), "DECKB IN");

    // The defaults of an unconfigured deck.
    EXPECT_EQ(d.txtLB(1).Text(), "VTR# 1");
    EXPECT_EQ(d.chkKL(1).Value(), 0);
    EXPECT_EQ(d.txtPT(1).Text(), "890");
    EXPECT_EQ(d.cmbNUM(1).ListIndex(), 0);
    EXPECT_EQ(d.txtTC(1).Text(), "00:00:05;00");
    EXPECT_EQ(d.txtIN(1).Text(), "97");

    // What no list can show shows no choice; a blank pre-roll shows as none.
    EXPECT_EQ(d.cmbNIC(3).ListIndex(), -1);
    EXPECT_EQ(d.cmbNUM(3).ListIndex(), -1);
    EXPECT_EQ(d.cmbSRC(3).ListIndex(), -1);
    EXPECT_EQ(d.cmbDES(3).ListIndex(), -1);
    EXPECT_EQ(d.txtTC(3).Text(), "00:00:00;00");
}

TEST(VtrSettingsDialog, ApplyWithNoChangeRewritesEveryDeckSectionAsLoaded) {
    SettingsStation s(kDeckIni);
    s.OpenVtr().cmdOK.Click();
    EXPECT_FALSE(s.VtrOpen());
    EXPECT_EQ(s.Section("VTR 2"),
              Lines({"VTR_Label=" + EncodeByteCodes("Deck B"), "VTR_Key_Lock=1", "VTR_Nic_Card=1",
                     "VTR_IP_Address=10.1.2.3", "VTR_Port=891", "VTR_Number=5", "VTR_Pre-Roll=00:00:03;00",
                     "VTR_Source_Router=2", "VTR_Source_Input=33", "VTR_Source_Name=DECKB", "VTR_Destination_Router=3",
                     "VTR_Destination_Output=34", "VTR_Destination_Name=DECKB IN", "Servo_Lock=0"}));
    // A value its list could not show is written back as it was, not lost; the blank pre-roll
    // is saved as the none it showed. (The keys the file held keep their places.)
    std::vector<std::string> deck3 = s.Section("VTR 3");
    std::sort(deck3.begin(), deck3.end());
    EXPECT_EQ(deck3,
              Sorted({"VTR_Label=" + EncodeByteCodes("VTR# 3"), "VTR_Key_Lock=0", "VTR_Nic_Card=0",
                     "VTR_IP_Address=192.168.90.131", "VTR_Port=890", "VTR_Number=20", "VTR_Pre-Roll=00:00:00;00",
                     "VTR_Source_Router=9", "VTR_Source_Input=99", "VTR_Source_Name=IN 99", "VTR_Destination_Router=-1",
                     "VTR_Destination_Output=99", "VTR_Destination_Name=OUT 99", "Servo_Lock=1"}));
    for (int n = 1; n <= kVtrCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s.Section(DeviceSection("VTR", n)).size(), 14u);
    }
}

TEST(VtrSettingsDialog, SavesWhatWasChangedAndShowsItAtTheNextOpening) {
    SettingsStation s(kDeckIni);
    {
        frmSetVTR& d = s.OpenVtr();
        d.tab1.UserSelectTab(6);
        d.txtLB(7).SetText("  Edit Deck  ");
        d.chkKL(7).Click();
        d.cmbNIC(7).SetListIndex(1);
        d.txtIP(7).SetText(" 127.0.0.1 ");
        d.txtPT(7).SetText("");
        d.txtPT(7).UserTyped("9x1");
        d.cmbNUM(7).SetListIndex(11);
        d.txtTC(7).SetFocus();
        d.txtTC(7).UserSelect(3, 0);
        d.txtTC(7).UserTyped("12");
        d.cmbSRC(7).SetListIndex(1);
        d.txtIN(7).SetText("");
        d.txtSRCLB(7).SetText(" ED7 ");
        d.cmbDES(7).SetListIndex(7);
        d.txtOUT(7).SetText("1280");
        d.txtDESLB(7).SetText("ED7 IN");
        d.cmdOK.Click();
    }
    EXPECT_FALSE(s.VtrOpen());
    // Open tape-deck panels are told to show the new labels and key lamps.
    for (bool changed : s.dl->vtr_panels().VTRViewSettingsChanged) EXPECT_TRUE(changed);
    const VTRSettings& v = s.t.st->settings().vtrs;
    EXPECT_EQ(v.VTRLabel[7], "Edit Deck");
    EXPECT_TRUE(v.VTRKeyLock[7]);
    EXPECT_EQ(v.VTRNicCard[7], 2);
    EXPECT_EQ(v.VTRIPAddress[7], "127.0.0.1");
    EXPECT_EQ(v.VTRPort[7], "91");
    EXPECT_EQ(v.VTRNumber[7], 12);
    EXPECT_EQ(v.VTRPreRoll[7], "00:12:05;00");
    EXPECT_EQ(v.VTRSourceRouter[7], 2);
    EXPECT_EQ(v.VTRSourceInput[7], 0);
    EXPECT_EQ(v.VTRSourceName[7], "ED7");
    EXPECT_EQ(v.VTRDestinationRouter[7], 8);
    EXPECT_EQ(v.VTRDestinationOutput[7], 1280);
    EXPECT_EQ(v.VTRDestinationName[7], "ED7 IN");
    EXPECT_EQ(s.Section("VTR 7"),
              Lines({"VTR_Label=" + EncodeByteCodes("Edit Deck"), "VTR_Key_Lock=1", "VTR_Nic_Card=2",
                     "VTR_IP_Address=127.0.0.1", "VTR_Port=91", "VTR_Number=12", "VTR_Pre-Roll=00:12:05;00",
                     "VTR_Source_Router=2", "VTR_Source_Input=0", "VTR_Source_Name=ED7", "VTR_Destination_Router=8",
                     "VTR_Destination_Output=1280", "VTR_Destination_Name=ED7 IN", "Servo_Lock=1"}));

    // The file reads back to the same tables.
    Settings reread;
    reread.paths = s.t.st->settings().paths;
    ASSERT_TRUE(LoadSettings(reread).status.ok());
    EXPECT_EQ(reread.vtrs.VTRLabel[7], "Edit Deck");
    EXPECT_EQ(reread.vtrs.VTRPreRoll[7], "00:12:05;00");
    EXPECT_EQ(reread.vtrs.VTRDestinationOutput[7], 1280);

    frmSetVTR& again = s.OpenVtr();
    EXPECT_EQ(again.txtLB(7).Text(), "Edit Deck");
    EXPECT_EQ(again.chkKL(7).Value(), 1);
    EXPECT_EQ(again.cmbNIC(7).ListIndex(), 1);
    EXPECT_EQ(again.cmbNUM(7).ListIndex(), 11);
    EXPECT_EQ(again.txtTC(7).Text(), "00:12:05;00");
    EXPECT_EQ(again.txtIN(7).Text(), "0");
    EXPECT_EQ(again.cmbDES(7).ListIndex(), 7);
}

TEST(VtrSettingsDialog, BoxesTakeOnlyTheirKeys) {
    SettingsStation s;
    frmSetVTR& d = s.OpenVtr();
    struct Row {
        const char* box;
        platform::TextBox& field;
        const char* typed;
        const char* want;
    };
    const Row rows[] = {
        {"txtIP", d.txtIP(1), "10.a0.1-2", "10.0.12"},
        {"txtPT", d.txtPT(1), "8.9a0", "890"},
        {"txtPT", d.txtPT(1), "123456", "12345"},          // at most a port's 5 digits
        {"txtIN", d.txtIN(1), "1x2.3", "123"},
        {"txtOUT", d.txtOUT(1), "-45", "45"},
        {"txtSRCLB", d.txtSRCLB(1), "A\"B,C D", "ABC D"},   // no double quote, no comma
        {"txtDESLB", d.txtDESLB(1), "ABCDEFGHIJ", "ABCDEFGH"},   // at most 8 characters
        {"txtLB", d.txtLB(1), "Deck \"1\", left", "Deck \"1\", left"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.box) + " <- " + r.typed);
        r.field.SetText("");
        r.field.UserTyped(r.typed);
        EXPECT_EQ(r.field.Text(), r.want);
    }
}

TEST(VtrSettingsDialog, ThePreRollTakesOnlyTimecodeEdits) {
    SettingsStation s;
    frmSetVTR& d = s.OpenVtr();
    platform::TextBox& tc = d.txtTC(1);
    tc.SetFocus();
    EXPECT_EQ(tc.Text(), "00:00:05;00");
    tc.UserSelect(6, 0);
    tc.UserTyped("7");   // a tens of seconds above 5 is no timecode
    EXPECT_EQ(tc.Text(), "00:00:05;00");
    tc.UserTyped("3a1");
    EXPECT_EQ(tc.Text(), "00:00:31;00");
    tc.UserSelect(8, 0);
    tc.UserKeyDown(platform::kKeyDelete, 0);
    EXPECT_EQ(tc.Text(), "00:00:31;00");
    tc.UserKeyPress(platform::kKeyBack);
    EXPECT_EQ(tc.Text(), "00:00:30;00");
    tc.UserSetText("garbage");   // a paste
    EXPECT_EQ(tc.Text(), "00:00:30;00");
    d.cmdOK.Click();
    EXPECT_EQ(s.t.st->settings().vtrs.VTRPreRoll[1], "00:00:30;00");
}

TEST(VtrSettingsDialog, CancelOrAnotherWindowClosesItWithoutStoring) {
    SettingsStation s;
    const std::string before = station_test::ReadFile(s.t.home / "QVX.INI");
    {
        frmSetVTR& d = s.OpenVtr();
        d.txtLB(1).SetText("Changed");
        d.cmdCancel.Click();
    }
    EXPECT_FALSE(s.VtrOpen());
    {
        frmSetVTR& d = s.OpenVtr();
        d.txtLB(1).SetText("Changed");
        s.t.w().UserActivated();   // the operator clicks the main window
    }
    EXPECT_FALSE(s.VtrOpen());
    EXPECT_EQ(s.t.st->settings().vtrs.VTRLabel[1], "VTR# 1");
    EXPECT_EQ(station_test::ReadFile(s.t.home / "QVX.INI"), before);
    EXPECT_EQ(s.vtr_settings_saved, 0);
    EXPECT_EQ(s.OpenVtr().txtLB(1).Text(), "VTR# 1");
}

TEST(VtrSettingsDialog, OpensOnlyForAnAdministrator) {
    SettingsStation s("", /*log_in=*/false);
    s.t.services.QueueAnswer(MsgAnswer::OK);
    EXPECT_EQ(s.t.st->dialogs().Open(DialogId::SetVTR), nullptr);
    EXPECT_EQ(s.t.services.LastBox()->text, kRefusal);
    EXPECT_FALSE(s.VtrOpen());
    s.t.LoginAsAdmin();
    EXPECT_NE(s.t.st->dialogs().Open(DialogId::SetVTR), nullptr);
    EXPECT_TRUE(s.VtrOpen());
}

TEST(VtrSettingsDialog, AFileThatCannotBeWrittenIsToldAndTheDialogStays) {
    SettingsStation s;
    s.t.st->settings().paths.MainIniPath = (s.t.home / "no-such-folder" / "QVX.INI").string();
    frmSetVTR& d = s.OpenVtr();
    d.txtLB(1).SetText("Deck A");
    s.t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    ASSERT_FALSE(s.t.BoxTexts().empty());
    EXPECT_NE(s.t.BoxTexts().back().find("could not be saved to QVX.INI"), std::string::npos);
    EXPECT_TRUE(s.VtrOpen());
    EXPECT_NE(s.t.Log().find("Settings not saved"), std::string::npos);
    // The station goes on with the decks of the file, and the VTR panels are not told of a change;
    // the dialog keeps the edit, and Cancel leaves everything as it was.
    EXPECT_EQ(s.t.st->settings().vtrs.VTRLabel[1], "VTR# 1");
    EXPECT_EQ(s.vtr_settings_saved, 0);
    EXPECT_EQ(d.txtLB(1).Text(), "Deck A");
    d.cmdCancel.Click();
    EXPECT_FALSE(s.VtrOpen());
    EXPECT_EQ(s.t.st->settings().vtrs.VTRLabel[1], "VTR# 1");
    EXPECT_EQ(s.vtr_settings_saved, 0);
}

// What the station does with the saved values: the VTR panels are told to refresh, the device
// link sends to the new address, card and device number, and the active device routes the deck's
// new source to the test-centre monitor.
TEST(VtrSettingsDialog, TheStationUsesTheSavedDeck) {
    SettingsStation s("[TEST_CENTER]\r\nAuto_Enabled=1\r\nRouter_Number=2\r\nDestination_Output=5\r\n"
                      "Destination_Name=MON\r\n");
    s.t.st->settings().routers.RTRIPAddress[2] = "127.0.0.1";
    s.t.st->settings().routers.RTRPort[2] = s.ServerPort();
    s.t.st->settings().routers.RTRNumber[2] = 6;
    frmSetVTR& d = s.OpenVtr();
    d.cmbNIC(4).SetListIndex(0);
    d.txtIP(4).SetText("127.0.0.1");
    d.txtPT(4).SetText(s.ServerPort());
    d.cmbNUM(4).SetListIndex(8);
    d.cmbSRC(4).SetListIndex(1);
    d.txtIN(4).SetText("12");
    d.txtSRCLB(4).SetText("DECK4");
    d.cmdOK.Click();
    ASSERT_FALSE(s.VtrOpen());
    EXPECT_EQ(s.vtr_settings_saved, 1);   // the VTR panels are told to refresh

    s.dl->SendDeviceServerCommand(kDeviceKindVtr, 4, std::string("\x20\x01", 2), kRequestTagOrdinary);
    s.t.Advance(5);
    auto got = s.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header.equipment, kEquipmentVtr);
    EXPECT_EQ(got[0].header.device_id, 9);
    EXPECT_EQ(got[0].payload, std::string("\x20\x01", 2));

    // The device server answers; the card comes clear for the test-centre take.
    (void)s.server.SendTo("127.0.0.1", s.t.st->sockets().wsDS(1)->LocalPort(), s.got[0].substr(0, 6) + "\x10\x01");
    s.t.Advance(5);
    s.dl->SelectActiveDevice(kActiveDeviceVtr, 4);
    s.t.Advance(5);
    got = s.Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].header.equipment, kEquipmentRouter);
    EXPECT_EQ(got[1].header.device_id, 6);
    EXPECT_EQ(got[1].payload, "C 1111111100120005DECK4   MON     ");
}

// A save that fails is told in the dialog's own box: though the front end takes the activation to
// the box's window and back, the dialog stays open with what was typed, and active again.
TEST(DeviceSettingsDialogs, AFailedSaveLeavesThemOpenWithWhatWasTyped) {
    struct Row {
        qvx::DialogId id;
        const char* box;   // a text box typed into (index 2), if any
        const char* ok;
    };
    const Row rows[] = {
        {qvx::DialogId::SetVTR, "txtLB", "cmdOK"},
        {qvx::DialogId::SetRTR, "txtLB", "cmdOK"},
        {qvx::DialogId::SetJLC, nullptr, "cmdOK"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.id));
        device_settings_test::SettingsStation s;
        platform::Form* f = s.t.st->dialogs().Open(r.id);
        ASSERT_NE(f, nullptr);
        auto* box = r.box ? dynamic_cast<platform::TextBox*>(f->FindControl(r.box, 2)) : nullptr;
        if (r.box) {
            ASSERT_NE(box, nullptr);
            box->SetText("Studio B");
        }
        qvx_test::BlockFile(s.t.home / "QVX.INI");
        s.t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
            s.t.w().UserActivated();
            return platform::MsgAnswer::OK;
        });
        auto* ok = dynamic_cast<platform::CommandButton*>(f->FindControl(r.ok));
        ASSERT_NE(ok, nullptr);
        qvx_test::FrontClick(*ok);
        s.t.services.SetOnBox(nullptr);
        s.t.Advance(10);
        ASSERT_FALSE(s.t.BoxTexts().empty());
        EXPECT_NE(s.t.BoxTexts().back().find("could not be saved to QVX.INI"), std::string::npos);
        ASSERT_TRUE(s.t.st->dialogs().IsOpen(r.id));
        EXPECT_EQ(s.t.st->dialogs().Window(r.id), f);
        EXPECT_TRUE(f->IsActive());
        if (box) EXPECT_EQ(box->Text(), "Studio B");
    }
}
