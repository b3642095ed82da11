// The three settings dialogs, headless: what they show, what Save refuses (under "Error", the
// dialog staying open, nothing stored), what it stores and writes, and the restart warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "device_server/main_window.h"
#include "device_server/settings_dialogs.h"
#include "platform/ini_file.h"
#include "tests/device_server/test_device_server.h"
#include "tests/support/front_end_events.h"

using namespace brindle_test;
using platform::MsgAnswer;

namespace {

constexpr const char* kRestart = "You are required to restart the Device Server before changes will take effect.";

struct DialogFixture {
    TestDeviceServer t;
    DialogFixture() {
        t.Start();
        t.ds->settings() = brindle::DefaultDeviceServerSettings();
        t.services.ClearBoxes();
    }
    // The one box shown since the last look, as "title|text".
    std::string Box() {
        if (t.services.Boxes().size() != 1) return "boxes: " + std::to_string(t.services.Boxes().size());
        const auto& b = t.services.Boxes()[0].box;
        EXPECT_EQ(b.icon, platform::MsgIcon::Critical);
        std::string s = b.title + "|" + b.text;
        t.services.ClearBoxes();
        return s;
    }
    std::string Ini() { return qvx_test::ReadBytes(t.home / brindle::kSettingsFileName); }
};

}  // namespace

TEST(ComPortsDialog, ShowsTheDefaultsAndFollowsTheType) {
    DialogFixture f;
    brindle::frmSETCOM& d = f.t.ds->com_settings();
    d.Show();
    EXPECT_EQ(d.Caption(), "Communication Ports");
    EXPECT_EQ(d.SSTab1.TabCaption(7), "Com 8");
    EXPECT_EQ(d.tabBANK.TabCaption(3), "Com 25 - 32");
    EXPECT_EQ(d.chkENABLE(1).Value(), 1);
    EXPECT_EQ(d.cmbType(1).Text(), "Router");
    EXPECT_EQ(d.cmbID(1).Text(), "1");
    EXPECT_EQ(d.cmbPro(1).Text(), "Tarsel (Movrin)");
    EXPECT_EQ(d.cmbBR(1).Text(), "9600");
    EXPECT_EQ(d.cmbPARITY(1).Text(), "None");
    EXPECT_EQ(d.cmbDATA(1).Text(), "8");
    EXPECT_EQ(d.cmbSB(1).Text(), "1");
    EXPECT_EQ(d.chkDTR(1).Value(), 1);
    EXPECT_EQ(d.chkRTS(1).Value(), 0);
    EXPECT_EQ(d.cmbType(3).Text(), "VTR");
    EXPECT_EQ(d.cmbPro(3).Text(), "Sony 9 Pin");
    EXPECT_EQ(d.cmbBR(3).Text(), "38400");
    EXPECT_EQ(d.cmbPARITY(3).Text(), "Odd");
    // VTR -> Router: 21 protocols, the first chosen; back: the deck protocol only.
    d.UserSelectPort(5);   // the operator works on the tab shown
    d.cmbType(5).UserSelect(1);
    EXPECT_EQ(d.cmbPro(5).ListCount(), 21);
    EXPECT_EQ(d.cmbPro(5).List(20), "Ross NK");
    EXPECT_EQ(d.cmbPro(5).ListIndex(), 0);
    d.cmbType(5).UserSelect(2);
    EXPECT_EQ(d.cmbPro(5).ListCount(), 1);
    EXPECT_EQ(d.cmbPro(5).Text(), "AEC-uBOX");
    d.cmbType(5).UserSelect(0);
    EXPECT_EQ(d.cmbPro(5).Text(), "Sony 9 Pin");
}

TEST(ComPortsDialog, DuplicateIdsAreRefusedPerTypeAndSaveRewritesTheFile) {
    DialogFixture f;
    brindle::frmSETCOM& d = f.t.ds->com_settings();
    const std::string before = f.Ini();
    d.Show();
    d.UserSelectPort(19);
    d.chkENABLE(19).Click();   // a VTR with ID 1, like COM 3
    d.cmdOK.Click();
    EXPECT_EQ(f.Box(), "Error|Com port 3 and com port 19 have the same ID#.  ID numbers must be unique for each "
                       "equipment type.");
    EXPECT_TRUE(d.Loaded()) << "the dialog stays open";
    EXPECT_EQ(f.Ini(), before);
    EXPECT_FALSE(f.t.ds->settings().ComPorts[19].Enabled);

    // Router ID 1 on COM 1 and VTR ID 1 on COM 3 do not clash; make COM 19 a router with ID 2.
    d.cmbType(19).UserSelect(1);
    d.cmbID(19).UserSelect(1);
    d.cmbPro(19).UserSelect(15);   // "ProBel 02 Protocol"
    d.cmdOK.Click();
    EXPECT_EQ(f.Box(), std::string("Warning|") + kRestart);
    EXPECT_FALSE(d.Loaded());
    const brindle::ComPortSettings& p = f.t.ds->settings().ComPorts[19];
    EXPECT_TRUE(p.Enabled);
    EXPECT_EQ(p.DeviceType, brindle::kDeviceTypeRouter);
    EXPECT_EQ(p.DeviceId, 2);
    EXPECT_EQ(p.Protocol, brindle::kProtocolProBel02);
    // The look-up follows the saved table at once.
    EXPECT_EQ(brindle::FindDeviceProtocol(f.t.ds->settings(), brindle::kDeviceTypeRouter, 2), brindle::kProtocolProBel02);
    brindle::DeviceServerSettings reread = brindle::DefaultDeviceServerSettings();
    ASSERT_FALSE(brindle::LoadDeviceServerSettings(f.t.ds->SettingsFilePath(), reread));
    EXPECT_EQ(reread.ComPorts[19], p);
}

TEST(ComPortsDialog, CancelAndActivatingAnotherWindowDiscardTheEdits) {
    DialogFixture f;
    brindle::frmSETCOM& d = f.t.ds->com_settings();
    d.Show();
    d.UserSelectPort(25);
    d.chkENABLE(25).Click();
    d.cmdCANCEL.Click();
    EXPECT_FALSE(d.Loaded());
    d.Show();
    EXPECT_EQ(d.chkENABLE(25).Value(), 0);
    d.UserSelectPort(25);
    d.chkENABLE(25).Click();
    f.t.ds->main_window().UserActivated();
    EXPECT_FALSE(d.Loaded());
    EXPECT_FALSE(f.t.ds->settings().ComPorts[25].Enabled);
    EXPECT_TRUE(f.t.services.Boxes().empty());
}

// The dialog is one object opened again and again: a stored ID or type outside its list shows no
// choice, whatever the operator picked (and cancelled) the last time it was open.
TEST(ComPortsDialog, AStoredValueOutsideItsListShowsNoChoiceAfterACancelledPick) {
    struct Row {
        const char* name;
        int16_t id, type;
    };
    const Row rows[] = {{"ID 0", 0, brindle::kDeviceTypeRouter}, {"ID 17", 17, brindle::kDeviceTypeRouter},
                        {"type 9", 1, 9}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f;
        f.t.ds->settings().ComPorts[2].DeviceId = r.id;
        f.t.ds->settings().ComPorts[2].DeviceType = r.type;
        brindle::frmSETCOM& d = f.t.ds->com_settings();
        d.Show();
        d.UserSelectPort(2);
        d.cmbType(2).UserSelect(1);
        d.cmbID(2).UserSelect(6);
        d.cmbPro(2).UserSelect(3);
        d.cmdCANCEL.Click();
        ASSERT_FALSE(d.Loaded());
        d.Show();
        const bool id_fits = r.id >= 1 && r.id <= 16;
        EXPECT_EQ(d.cmbID(2).ListIndex(), id_fits ? r.id - 1 : -1);
        if (r.type == brindle::kDeviceTypeRouter) {
            EXPECT_EQ(d.cmbPro(2).ListIndex(), f.t.ds->settings().ComPorts[2].Protocol - 1);
        } else {
            EXPECT_EQ(d.cmbType(2).ListIndex(), -1);
            EXPECT_EQ(d.cmbPro(2).ListIndex(), -1);
        }
    }
}

TEST(NetworkCardsDialog, FourPartsAndAPortOrTheCardIsRefused) {
    DialogFixture f;
    brindle::frmSETNIC& d = f.t.ds->card_settings();
    d.Show();
    EXPECT_EQ(d.SSTab1.TabCaption(1), "Network Card 2");
    EXPECT_EQ(d.txtIP(1).Text(), "192.168.90.131");
    EXPECT_FALSE(d.txtPT(1).Enabled());
    d.SSTab1.UserSelectTab(2);
    d.txtIP(3).UserTyped("10.a0.0");
    EXPECT_EQ(d.txtIP(3).Text(), "10.0.0") << "letters do not appear";
    d.txtPT(3).SetText("890");
    d.txtIP(1).SetText("10.1.1");
    d.cmdOK.Click();
    EXPECT_EQ(f.Box(), "Error|Network card 1 does not have a valid IP Address.");
    d.txtIP(1).SetText("192.168.90.131");
    d.cmdOK.Click();
    EXPECT_EQ(f.Box(), "Error|Network card 3 does not have a valid IP Address.");
    d.txtIP(3).SetText("1..2.3");   // four parts, one empty: accepted as the card's address
    d.txtPT(2).SetText("0");
    d.txtIP(2).SetText("10.0.0.2");
    d.cmdOK.Click();
    EXPECT_EQ(f.Box(), "Error|Network card 2 does not have a valid port number.");
    EXPECT_EQ(f.t.ds->settings().NetworkCards[3].IpAddress, "");
    d.txtIP(2).SetText("");
    d.cmdOK.Click();
    EXPECT_EQ(f.Box(), std::string("Warning|") + kRestart);
    EXPECT_EQ(f.t.ds->settings().NetworkCards[3].IpAddress, "1..2.3");
    EXPECT_EQ(f.t.ds->settings().NetworkCards[3].Port, "890");
}

TEST(NetworkDevicesDialog, RoutersOnlyUniqueIdsAndAMaskedPassword) {
    DialogFixture f;
    brindle::frmSetNetDevices& d = f.t.ds->network_device_settings();
    d.Show();
    EXPECT_EQ(d.Caption(), "Network Devices Settings");
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(d.chkEnabled(n).Value(), 0);
        EXPECT_EQ(d.txtIP(n).Text(), "127.0.0.1");
        EXPECT_EQ(d.txtPort(n).Text(), "23");
        EXPECT_EQ(d.cmbTCPType(n).Text(), "TCP");
        EXPECT_EQ(d.cmbType(n).Text(), "Router");
        EXPECT_EQ(d.cmbID(n).Text(), std::to_string(n));
        EXPECT_EQ(d.cmbPro(n).Text(), "Tarsel (Movrin)");
    }
    EXPECT_EQ(d.cmbPro(1).ListCount(), 20) << "Ross NK is for COM ports only";
    EXPECT_EQ(d.txtPassWord(1).PasswordChar(), "*");

    d.SSTab1.UserSelectTab(2);
    d.chkEnabled(3).Click();
    d.cmbType(3).UserSelect(0);
    EXPECT_EQ(d.cmbPro(3).ListCount(), 0);
    d.cmdOK.Click();
    EXPECT_EQ(f.Box(), "Error|Device port  3 is set for a VTR.  VTR's are not supported over network connections at this time.");
    d.cmbType(3).UserSelect(1);
    d.SSTab1.UserSelectTab(0);
    d.chkEnabled(1).Click();
    d.cmbID(1).UserSelect(4);
    d.SSTab1.UserSelectTab(2);
    d.cmbID(3).UserSelect(4);
    d.cmdOK.Click();
    EXPECT_EQ(f.Box(), "Error|Device port  1 and device port  3 have the same ID#.  ID numbers must be unique for each "
                       "equipment type.");
    EXPECT_FALSE(f.t.ds->settings().NetworkDevices[1].Enabled);

    d.cmbID(3).UserSelect(5);
    d.cmbTCPType(3).UserSelect(1);
    d.txtUser(1).SetText(" admin ");
    d.txtPassWord(1).SetText("  pass word ");
    d.cmdOK.Click();
    EXPECT_EQ(f.Box(), std::string("Warning|") + kRestart);
    const auto& s = f.t.ds->settings().NetworkDevices;
    EXPECT_EQ(s[3].PortType, 1);
    EXPECT_EQ(s[1].PortType, 0);
    EXPECT_EQ(s[1].DeviceId, 5);
    EXPECT_EQ(s[3].DeviceId, 6);
    EXPECT_EQ(s[1].UserName, "admin");
    EXPECT_EQ(s[1].Password, "pass word");
    const std::string ini = f.Ini();
    EXPECT_NE(ini.find("Port_Type=1"), std::string::npos);
    EXPECT_EQ(qvx_test::ReadBytes(f.t.home / "Brindle_20260314.TXT").find("pass word"), std::string::npos);
}

// A router login the file would not give back as typed (past the 254 characters a read gives, or
// with a letter the code page lacks) is refused at Save under "Error", naming the key and never
// the password; the dialog keeps it and nothing is stored or written. One that just fits is saved
// and read back whole.
TEST(NetworkDevicesDialog, ALoginTheFileWouldNotGiveBackIsRefused) {
    struct Row {
        const char* what;
        bool password;
        std::string typed;
        const char* refusal;   // nullptr: saved
    };
    const Row rows[] = {
        {"a user name of 255 letters", false, std::string(255, 'u'), "User_Name of [Network_Port_2] is too long"},
        {"a password of 255 letters", true, std::string(254, 'p') + "q",
         "User_Password of [Network_Port_2] is too long"},
        {"a password with a letter the code page lacks", true, "hasło",
         "User_Password of [Network_Port_2] has letters the file cannot keep"},
        {"a user name of 254 letters", false, std::string(254, 'u'), nullptr},
        {"a password with accents the code page holds", true, "clé été", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DialogFixture f;
        const std::string before = f.Ini();
        brindle::frmSetNetDevices& d = f.t.ds->network_device_settings();
        d.Show();
        d.SSTab1.UserSelectTab(1);
        platform::TextBox& box = r.password ? d.txtPassWord(2) : d.txtUser(2);
        box.UserFocus();
        box.UserTyped(r.typed);
        qvx_test::FrontClick(d.cmdOK);
        const brindle::NetworkDeviceSettings& stored = f.t.ds->settings().NetworkDevices[2];
        const std::string& field = r.password ? stored.Password : stored.UserName;
        if (r.refusal) {
            const std::string box_shown = f.Box();
            EXPECT_EQ(box_shown.rfind("Error|", 0), 0u) << box_shown;
            EXPECT_NE(box_shown.find(r.refusal), std::string::npos) << box_shown;
            EXPECT_EQ(box_shown.find(r.typed), std::string::npos) << "the box shows the text";
            EXPECT_TRUE(d.Visible());
            EXPECT_EQ(box.Text(), r.typed);
            EXPECT_EQ(field, "");
            EXPECT_EQ(f.Ini(), before);
            continue;
        }
        EXPECT_EQ(f.Box(), std::string("Warning|") + kRestart);
        EXPECT_EQ(field, r.typed);
        brindle::DeviceServerSettings again;
        ASSERT_FALSE(brindle::LoadDeviceServerSettings((f.t.home / brindle::kSettingsFileName).string(), again));
        EXPECT_EQ(r.password ? again.NetworkDevices[2].Password : again.NetworkDevices[2].UserName, r.typed);
    }
}

TEST(NetworkDevicesDialog, HandEditedValuesBeyondTheListsDoNotStopIt) {
    DialogFixture f;
    auto& s = f.t.ds->settings().NetworkDevices[2];
    s.PortType = 7;
    s.DeviceType = 9;
    s.DeviceId = 40;
    s.Protocol = 99;
    brindle::frmSetNetDevices& d = f.t.ds->network_device_settings();
    d.Show();
    EXPECT_EQ(d.cmbTCPType(2).ListIndex(), -1);
    EXPECT_EQ(d.cmbType(2).ListIndex(), -1);
    EXPECT_EQ(d.cmbID(2).ListIndex(), -1);
}

// A slot whose stored type is outside the list: a router protocol picked at an opening that was
// cancelled neither shows nor is saved at the next opening (from the main window's menu), which
// saves the slot as the first opening would, with no protocol.
TEST(NetworkDevicesDialog, ACancelledPickDoesNotComeBackForATypeOutsideTheList) {
    DialogFixture f;
    auto& s = f.t.ds->settings().NetworkDevices[2];
    s.DeviceType = 9;
    s.Protocol = 99;
    brindle::frmMain& main = f.t.ds->main_window();
    brindle::frmSetNetDevices& d = f.t.ds->network_device_settings();
    main.menuSetNetDevices.Click();
    ASSERT_TRUE(d.Loaded());
    EXPECT_EQ(d.cmbPro(2).ListCount(), 0);
    d.SSTab1.UserSelectTab(1);
    d.cmbType(2).UserSelect(1);   // Router: the protocol list fills
    ASSERT_EQ(d.cmbPro(2).ListCount(), 20);
    d.cmbPro(2).UserSelect(4);
    d.cmdCANCEL.Click();
    ASSERT_FALSE(d.Loaded());
    main.menuSetNetDevices.Click();
    ASSERT_TRUE(d.Loaded());
    EXPECT_EQ(d.cmbType(2).ListIndex(), -1);
    EXPECT_EQ(d.cmbPro(2).ListCount(), 0);
    EXPECT_EQ(d.cmbPro(2).ListIndex(), -1);
    d.cmdOK.Click();
    EXPECT_FALSE(d.Loaded()) << "saved";
    EXPECT_EQ(f.t.ds->settings().NetworkDevices[2].Protocol, 0);
    EXPECT_EQ(f.t.ds->settings().NetworkDevices[2].DeviceType, 0);
}

// Every settings dialog whose file cannot be written (its place taken by a folder, which root
// cannot write either) says so, naming the file, under "Error", stays open with its edits, and
// stores nothing.
TEST(SettingsDialogs, AFileThatCannotBeWrittenIsReportedAndNothingIsStored) {
    struct Row {
        const char* name;
        std::function<platform::Form&(DialogFixture&)> edit;   // shows the dialog and makes one edit
        std::function<platform::CommandButton&(DialogFixture&)> ok;
        std::function<bool(DialogFixture&)> stored;            // whether the edit reached the settings
    };
    const Row rows[] = {
        {"Communication Ports",
         [](DialogFixture& f) -> platform::Form& {
             brindle::frmSETCOM& d = f.t.ds->com_settings();
             d.Show();
             d.UserSelectPort(25);
             d.chkENABLE(25).Click();
             d.cmbType(25).UserSelect(2);
             d.cmbID(25).UserSelect(8);
             return d;
         },
         [](DialogFixture& f) -> platform::CommandButton& { return f.t.ds->com_settings().cmdOK; },
         [](DialogFixture& f) { return f.t.ds->settings().ComPorts[25].Enabled; }},
        {"Network Cards",
         [](DialogFixture& f) -> platform::Form& {
             brindle::frmSETNIC& d = f.t.ds->card_settings();
             d.Show();
             d.SSTab1.UserSelectTab(2);
             d.txtIP(3).SetText("10.0.0.3");
             d.txtPT(3).SetText("890");
             return d;
         },
         [](DialogFixture& f) -> platform::CommandButton& { return f.t.ds->card_settings().cmdOK; },
         [](DialogFixture& f) { return f.t.ds->settings().NetworkCards[3].IpAddress == "10.0.0.3"; }},
        {"Network Devices",
         [](DialogFixture& f) -> platform::Form& {
             brindle::frmSetNetDevices& d = f.t.ds->network_device_settings();
             d.Show();
             d.chkEnabled(1).Click();
             return d;
         },
         [](DialogFixture& f) -> platform::CommandButton& { return f.t.ds->network_device_settings().cmdOK; },
         [](DialogFixture& f) { return f.t.ds->settings().NetworkDevices[1].Enabled; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f;
        platform::Form& d = r.edit(f);
        std::filesystem::remove(f.t.ds->SettingsFilePath());
        std::filesystem::create_directories(std::filesystem::path(f.t.ds->SettingsFilePath()) / "x");
        r.ok(f).Click();
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_EQ(f.t.services.Boxes()[0].box.title, "Error");
        EXPECT_EQ(f.t.services.Boxes()[0].box.text.rfind("The settings could not be saved to " + f.t.ds->SettingsFilePath(), 0),
                  0u)
            << f.t.services.Boxes()[0].box.text;
        EXPECT_TRUE(d.Loaded());
        EXPECT_FALSE(r.stored(f));
        // With the file writable again the same edits save.
        std::filesystem::remove_all(f.t.ds->SettingsFilePath());
        f.t.services.ClearBoxes();
        r.ok(f).Click();
        EXPECT_FALSE(d.Loaded());
        EXPECT_TRUE(r.stored(f));
    }
}

// A refusal or a failed save is the dialog's own box: though the front end takes the activation to
// the box's window and back, the dialog stays open with what was typed, and active again.
TEST(SettingsDialogs, TheirOwnBoxesLeaveThemOpenWithWhatWasTyped) {
    struct Row {
        const char* told;
        bool unwritable;
        // Shows the dialog and types into it; gives the dialog, its OK and the box typed into.
        std::function<platform::Form&(DialogFixture&, platform::CommandButton*&, platform::TextBox*&)> edit;
    };
    const Row rows[] = {
        {"have the same ID#", false,
         [](DialogFixture& f, platform::CommandButton*& ok, platform::TextBox*& typed) -> platform::Form& {
             brindle::frmSETCOM& d = f.t.ds->com_settings();
             d.Show();
             d.UserSelectPort(19);
             d.chkENABLE(19).Click();   // a VTR with ID 1, like COM 3
             ok = &d.cmdOK;
             typed = nullptr;
             return d;
         }},
        {"does not have a valid IP Address", false,
         [](DialogFixture& f, platform::CommandButton*& ok, platform::TextBox*& typed) -> platform::Form& {
             brindle::frmSETNIC& d = f.t.ds->card_settings();
             d.Show();
             d.txtIP(1).SetText("10.1.1");
             ok = &d.cmdOK;
             typed = &d.txtIP(1);
             return d;
         }},
        {"could not be saved", true,
         [](DialogFixture& f, platform::CommandButton*& ok, platform::TextBox*& typed) -> platform::Form& {
             brindle::frmSETNIC& d = f.t.ds->card_settings();
             d.Show();
             d.txtIP(1).SetText("10.1.1.9");
             ok = &d.cmdOK;
             typed = &d.txtIP(1);
             return d;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.told);
        DialogFixture f;
        platform::CommandButton* ok = nullptr;
        platform::TextBox* typed = nullptr;
        platform::Form& d = r.edit(f, ok, typed);
        const std::string text = typed ? typed->Text() : "";
        if (r.unwritable) {
            std::filesystem::remove(f.t.ds->SettingsFilePath());
            std::filesystem::create_directories(std::filesystem::path(f.t.ds->SettingsFilePath()) / "x");
        }
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
            f.t.ds->main_window().UserActivated();
            return MsgAnswer::OK;
        });
        qvx_test::FrontClick(*ok);
        f.t.services.SetOnBox(nullptr);
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_NE(f.t.services.Boxes()[0].box.text.find(r.told), std::string::npos) << f.t.services.Boxes()[0].box.text;
        EXPECT_TRUE(d.Loaded());
        EXPECT_TRUE(d.IsActive());
        if (typed) EXPECT_EQ(typed->Text(), text);
        if (r.unwritable) std::filesystem::remove_all(f.t.ds->SettingsFilePath());
    }
}

// Every port's, card's and device's controls, raised as the operator raises them (the tab shown,
// then the choice; the focus, then KeyDown, KeyPress and KeyUp per character), reach the handler
// of their own port, card or device and no other.
TEST(SettingsDialogs, EveryPortCardAndDeviceControlReachesItsOwnHandler) {
    DialogFixture f;
    brindle::frmSETCOM& com = f.t.ds->com_settings();
    com.Show();
    for (int n = 1; n <= 32; ++n) {
        SCOPED_TRACE("com " + std::to_string(n));
        com.UserSelectPort(n);
        com.cmbType(n).UserSelect(1);
        EXPECT_EQ(com.cmbPro(n).ListCount(), 21);
        com.cmbType(n).UserSelect(2);
        EXPECT_EQ(com.cmbPro(n).Text(), "AEC-uBOX");
        if (n < 32) EXPECT_NE(com.cmbPro(n + 1).Text(), "AEC-uBOX") << "the next port untouched";
    }
    com.cmdCANCEL.Click();

    brindle::frmSETNIC& nic = f.t.ds->card_settings();
    nic.Show();
    const auto type = [](platform::TextBox& box, const std::string& keys) {
        box.SetText("");
        box.UserFocus();
        for (char ch : keys) box.UserKey(ch >= 'a' && ch <= 'z' ? ch - 32 : ch == '.' ? 190 : ch, 0, static_cast<unsigned char>(ch));
        return box.Text();
    };
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("card " + std::to_string(n));
        nic.SSTab1.UserSelectTab(n - 1);
        EXPECT_EQ(type(nic.txtIP(n), "1a0.-" + std::to_string(n)), "10." + std::to_string(n));
        if (nic.txtPT(n).Enabled()) EXPECT_EQ(type(nic.txtPT(n), "8.9a" + std::to_string(n)), "89" + std::to_string(n));
    }
    nic.cmdCANCEL.Click();

    brindle::frmSetNetDevices& net = f.t.ds->network_device_settings();
    net.Show();
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("device " + std::to_string(n));
        net.SSTab1.UserSelectTab(n - 1);
        net.cmbType(n).UserSelect(0);
        EXPECT_EQ(net.cmbPro(n).ListCount(), 0);
        if (n < 8) EXPECT_EQ(net.cmbPro(n + 1).ListCount(), 20) << "the next device untouched";
        net.cmbType(n).UserSelect(1);
        EXPECT_EQ(net.cmbPro(n).ListCount(), 20);
    }
    net.cmdCANCEL.Click();
    EXPECT_TRUE(f.t.services.Boxes().empty());
}

// A settings file with a number beyond 16 bits stops the start-up with "Overflow", and the
// operator then mends the settings in a dialog: its Save writes the rest of the file back as it
// stood (every later port, and the network routers with their addresses and logins), not the
// zeros and empty texts of keys the load never reached.
TEST(SettingsDialogs, ASaveAfterAnOverflowingFileKeepsTheKeysAfterTheBadOne) {
    TestDeviceServer t;
    t.Section(4, "Port_Enable=0\r\nBaud_Rate=99999\r\n");
    t.Section(20, "Port_Enable=1\r\nBaud_Rate=8\r\nDevice_Type=2\r\nID_Number=7\r\nProtocol=13\r\n");
    // Nothing is bound on a file that fails to load, so the card's port may be any.
    t.ini = "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=890\r\n"
            "[Network_Port_2]\r\nPort_Enable=1\r\nIP_Address=10.1.2.3\r\nIP_Port=2323\r\nPort_Type=0\r\n"
             "Device_Type=2\r\nID_Number=5\r\nProtocol=16\r\nUser_Name=operator\r\nUser_Password=s3cret\r\n";
    t.Start();
    ASSERT_EQ(t.ds->ErrorText, "Overflow");
    EXPECT_FALSE(t.ds->pump().comPORT(20).PortOpen()) << "nothing runs on a file that failed to load";
    t.services.QueueAnswer(MsgAnswer::OK);
    t.Step(1000ms);
    t.services.ClearBoxes();

    const std::function<platform::Form&()> dialogs[] = {
        [&]() -> platform::Form& { return t.ds->card_settings(); },
        [&]() -> platform::Form& { return t.ds->com_settings(); },
        [&]() -> platform::Form& { return t.ds->network_device_settings(); },
    };
    platform::Menu* menus[] = {&t.ds->main_window().menuSetNic, &t.ds->main_window().menuSetComm,
                               &t.ds->main_window().menuSetNetDevices};
    platform::CommandButton* oks[] = {&t.ds->card_settings().cmdOK, &t.ds->com_settings().cmdOK,
                                      &t.ds->network_device_settings().cmdOK};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        menus[k]->Click();
        ASSERT_TRUE(dialogs[k]().Visible());
        oks[k]->Click();
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        EXPECT_EQ(t.services.Boxes()[0].box.text, kRestart);
        t.services.ClearBoxes();
        EXPECT_FALSE(dialogs[k]().Loaded());

        platform::IniFile f;
        ASSERT_TRUE(f.Load(t.ds->SettingsFilePath()));
        EXPECT_EQ(f.Get("Com_Port_20", "Port_Enable", "?"), "1");
        EXPECT_EQ(f.Get("Com_Port_20", "Baud_Rate", "?"), "8");
        EXPECT_EQ(f.Get("Com_Port_20", "Device_Type", "?"), "2");
        EXPECT_EQ(f.Get("Com_Port_20", "ID_Number", "?"), "7");
        EXPECT_EQ(f.Get("Com_Port_20", "Protocol", "?"), "13");
        EXPECT_EQ(f.Get("Com_Port_5", "Data_Bits", "?"), "4");
        EXPECT_EQ(f.Get("Network_Port_2", "Port_Enable", "?"), "1");
        EXPECT_EQ(f.Get("Network_Port_2", "IP_Address", "?"), "10.1.2.3");
        EXPECT_EQ(f.Get("Network_Port_2", "IP_Port", "?"), "2323");
        EXPECT_EQ(f.Get("Network_Port_2", "ID_Number", "?"), "5");
        EXPECT_EQ(f.Get("Network_Port_2", "Protocol", "?"), "16");
        EXPECT_EQ(f.Get("Network_Port_2", "User_Name", "?"), "operator");
        EXPECT_EQ(f.Get("Network_Port_2", "User_Password", "?"), "s3cret");
        EXPECT_EQ(f.Get("Network_Port_7", "IP_Address", "?"), "127.0.0.1");
        // The bad value itself is shown as no choice, so it is saved as 0.
        EXPECT_EQ(f.Get("Com_Port_4", "Baud_Rate", "?"), "0");
    }
}

// Brindle.INI could not be read at the start (its place taken by a folder here, a file brindle
// may not read in the field), so the dialogs hold none of its settings. Once the file is readable
// again, a Save from any dialog must not write those empty tables over it: it is refused under
// "Error", the dialog stays open, and the file keeps every port and router it holds.
TEST(SettingsDialogs, ASaveAfterAFileThatCouldNotBeReadAtTheStartLeavesTheFileAlone) {
    TestDeviceServer t;
    t.Create();
    const std::filesystem::path ini = t.ds->SettingsFilePath();
    std::filesystem::remove(ini);
    std::filesystem::create_directories(ini / "x");
    t.ds->Start();
    ASSERT_NE(t.ds->ErrorText.find("Brindle.INI"), std::string::npos) << t.ds->ErrorText;
    t.services.QueueAnswer(MsgAnswer::OK);
    t.Step(1000ms);
    t.services.ClearBoxes();

    std::filesystem::remove_all(ini);
    const std::string file =
        "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=890\r\n"
        "[Com_Port_20]\r\nPort_Enable=1\r\nDevice_Type=2\r\nID_Number=7\r\nProtocol=13\r\n"
        "[Network_Port_2]\r\nPort_Enable=1\r\nIP_Address=10.1.2.3\r\nIP_Port=2323\r\nUser_Name=operator\r\n";
    std::ofstream(ini, std::ios::binary) << file;

    brindle::frmMain& main = t.ds->main_window();
    const struct {
        const char* name;
        platform::Menu& menu;
        platform::Form& dialog;
        platform::CommandButton& ok;
    } rows[] = {
        {"Network Settings", main.menuSetNic, t.ds->card_settings(), t.ds->card_settings().cmdOK},
        {"Communication Ports", main.menuSetComm, t.ds->com_settings(), t.ds->com_settings().cmdOK},
        {"Network Devices", main.menuSetNetDevices, t.ds->network_device_settings(),
         t.ds->network_device_settings().cmdOK},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        r.menu.Click();
        ASSERT_TRUE(r.dialog.Visible());
        r.ok.Click();
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        EXPECT_EQ(t.services.Boxes()[0].box.title, "Error");
        EXPECT_EQ(t.services.Boxes()[0].box.text.rfind("The settings could not be saved to " + ini.string() + ": ", 0), 0u)
            << t.services.Boxes()[0].box.text;
        t.services.ClearBoxes();
        EXPECT_TRUE(r.dialog.Loaded()) << "the dialog stays open";
        EXPECT_EQ(qvx_test::ReadBytes(ini), file) << "the file keeps its settings";
        r.dialog.Unload();
    }
    EXPECT_NE(t.Log().find("Settings not saved: "), std::string::npos);
}
