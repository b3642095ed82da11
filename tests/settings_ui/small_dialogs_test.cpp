// The network card, GPI and Orvik settings: what they show, what their keys let through, what
// they refuse, what they store, and that leaving them forgets every edit.
#include <gtest/gtest.h>

#include <vector>

#include "settings_ui/gpi_settings.h"
#include "settings_ui/network_card_settings.h"
#include "settings_ui/orvik_settings.h"
#include "settings_ui/server_settings.h"
#include "settings_ui/settings_dialogs.h"
#include "station/main_window.h"
#include "tests/settings_ui/settings_station.h"
#include "tests/support/front_end_events.h"

using namespace settings_test;
using qvx::DialogId;

namespace {

// Counts title notices, so a test can tell one notice from none or several. The dialogs are given
// its address, so a test has to remove it before it goes out of scope.
struct TitlesListener : qvx::SettingsListener {
    int titles = 0;
    void UserFieldTitlesChanged() override { ++titles; }
};

}  // namespace

TEST(AddressChecks, AreFourNumbersFrom0To255AndPortsFrom1To65535) {
    struct Row { const char* text; bool address; };
    // The false rows each break the form in another way: too few or too many parts, letters, a
    // part over 255, an empty part, a trailing dot, a leading blank. "0001.2.3.4" is refused
    // although its first part is worth 1, so the length of a part counts as well as its value.
    const Row rows[] = {
        {"192.168.90.131", true}, {"0.0.0.0", true},   {"255.255.255.255", true},
        {"192.168.90", false},    {"1.2.3.4.5", false}, {"a.b.c.d", false},
        {"300.1.1.1", false},     {"1..2.3", false},    {"1.2.3.4.", false},
        {"", false},              {" 1.2.3.4", false},  {"0001.2.3.4", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(qvx::IsDottedQuad(r.text), r.address);
    }
    for (const char* p : {"1", "890", "65535"}) EXPECT_TRUE(qvx::IsPortNumber(p)) << p;
    // 0 and 65536 lie just outside the range whose ends, 1 and 65535, are accepted above. An empty
    // text is no port number here, though the GPI dialog lets a unit's port be left empty.
    for (const char* p : {"", "0", "65536", "89a", "-1", "123456"}) EXPECT_FALSE(qvx::IsPortNumber(p)) << p;
}

TEST(NetworkCards, ShowTheCardsAndTakeOnlyDigitsAndDots) {
    SettingsStation t;
    auto& d = t.Open<qvx::frmSetNic>(DialogId::SetNic);
    EXPECT_EQ(d.Caption(), "Network Card Settings");
    EXPECT_EQ(d.Frame1.Caption(), "Local Network Card IP Addresses");
    EXPECT_EQ(d.lbl(3).Caption(), "Card 3 Address");
    EXPECT_EQ(d.cmdOK.Caption(), "Save");
    EXPECT_EQ(d.txtIP(1).Text(), "127.0.0.1");
    EXPECT_EQ(d.txtIP(2).Text(), "");
    d.txtIP(2).UserTyped("10 .a0.x0.1!");
    EXPECT_EQ(d.txtIP(2).Text(), "10.0.0.1");
    d.txtIP(3).UserTyped("1234567890123456789");
    EXPECT_EQ(d.txtIP(3).Text().size(), 15u);
}

TEST(NetworkCards, ACardAddressNotOnThisComputerOpensTheDialogAtStartUp) {
    // 192.0.2.1 belongs to no computer (documentation range): the station only binds to it.
    station_test::TestStation t("192.0.2.1");
    // The plain test station is built by hand here because SettingsStation starts itself and logs
    // on in its constructor, which leaves no moment to queue an answer before the start.
    t.Create();
    t.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
    // Queued before Start, since the box about the card comes up during the start and needs its
    // answer then.
    t.services.QueueAnswer(MsgAnswer::OK);
    t.st->Start();
    auto* d = dynamic_cast<qvx::frmSetNic*>(t.st->dialogs().Window(DialogId::SetNic));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Loaded());
    EXPECT_EQ(d->txtIP(1).Text(), "192.0.2.1");
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_NE(t.services.Boxes()[0].box.text.find("Network Card Settings"), std::string::npos);
    // The main window and, later, the login window come up; the dialog stays for the operator.
    t.Advance(3100);
    // The window is looked up again and compared before d is used any further: had the start-up
    // closed or replaced the dialog, d could point to a window that is gone.
    ASSERT_EQ(t.st->dialogs().Window(DialogId::SetNic), d);
    EXPECT_TRUE(d->Loaded());
    d->txtIP(1).SetText("127.0.0.1");
    // A successful save of the cards brings up a box too, as the next test shows, so this click
    // needs an answer of its own.
    t.services.QueueAnswer(MsgAnswer::OK);
    d->cmdOK.Click();
    // The write may still be pending when Click returns, so what depends on the save is checked
    // only after this call.
    t.RunUntilIniWritten();
    EXPECT_EQ(t.st->settings().general.NetworkCardIp[1], "127.0.0.1");
    EXPECT_EQ(qvx::ReadIni((t.home / "QVX.INI").string(), "Network_Settings", "Network_Card_1_IP_Address", ""),
              "127.0.0.1");
}

TEST(NetworkCards, SaveStoresTrimmedAddressesAndAnEmptyCardIsNotInUse) {
    SettingsStation t;
    // Set before the dialog opens, so that it shows an address for card 2 and emptying the box is
    // a real change.
    t.st->settings().general.NetworkCardIp[2] = "127.0.0.2";
    auto& d = t.Open<qvx::frmSetNic>(DialogId::SetNic);
    d.txtIP(2).SetText("");
    d.txtIP(3).SetText(" 127.0.0.3 ");
    t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_FALSE(t.IsOpen(DialogId::SetNic));
    EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{std::string(qvx::kCardsTakeEffectAtRestart)});
    EXPECT_EQ(t.st->settings().general.NetworkCardIp[2], "");
    EXPECT_EQ(t.st->settings().general.NetworkCardIp[3], "127.0.0.3");
    // IniValue gives "<missing>" for a key that is not there, so an empty result proves that the
    // key was written with an empty value.
    EXPECT_EQ(t.IniValue("Network_Settings", "Network_Card_2_IP_Address"), "");
    EXPECT_EQ(t.IniValue("Network_Settings", "Network_Card_3_IP_Address"), "127.0.0.3");
}

TEST(NetworkCards, AMalformedAddressIsRefusedAndNothingIsSaved) {
    const std::vector<std::string> bad = {"300.1.1", "192.168.90", "1.2.3.4.5", "256.1.1.1"};
    for (const std::string& address : bad) {
        SCOPED_TRACE(address);
        // Each address gets a new station, so that the count of one box and the comparison with
        // the file concern this address alone.
        SettingsStation t;
        const std::string before = t.Ini();
        auto& d = t.Open<qvx::frmSetNic>(DialogId::SetNic);
        d.txtIP(4).SetText(address);
        t.services.QueueAnswer(MsgAnswer::OK);
        d.cmdOK.Click();
        t.RunUntilIniWritten();
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        EXPECT_EQ(t.services.Boxes()[0].box.title, "Warning!");
        EXPECT_NE(t.services.Boxes()[0].box.text.find("Card 4 Address \"" + address + "\""), std::string::npos)
            << t.services.Boxes()[0].box.text;
        EXPECT_TRUE(t.IsOpen(DialogId::SetNic));
        EXPECT_EQ(d.txtIP(4).Text(), address);
        // The refusal comes before anything is stored: card 4 is still empty in memory, and the
        // file is unchanged byte for byte.
        EXPECT_EQ(t.st->settings().general.NetworkCardIp[4], "");
        EXPECT_EQ(t.Ini(), before);
    }
}

TEST(SettingsDialogs, LeavingADialogClosesItWithoutSaving) {
    struct Row { DialogId id; const char* box; const char* typed; };
    const Row rows[] = {
        {DialogId::SetNic, "txtIP", "127.0.0.7"},
        {DialogId::SetOrvik, "txtUF", "Changed"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.box);
        SettingsStation t;
        const std::string before = t.Ini();
        platform::Form* f = t.st->dialogs().Open(r.id);
        ASSERT_NE(f, nullptr);
        // Both dialogs have their boxes as indexed controls, so name and index 2 reach card 2 in
        // one and title 2 in the other.
        auto* box = dynamic_cast<platform::TextBox*>(f->FindControl(r.box, 2));
        ASSERT_NE(box, nullptr);
        box->SetText(r.typed);
        ActivateMainWindow(t);
        EXPECT_FALSE(t.IsOpen(r.id));
        EXPECT_EQ(t.Ini(), before);
        t.Advance(10);
        // Opened again, it shows the settings as they are.
        f = t.st->dialogs().Open(r.id);
        // Form and box are fetched anew, because the pointers from before belong to the closed
        // dialog and may no longer be valid.
        box = dynamic_cast<platform::TextBox*>(f->FindControl(r.box, 2));
        EXPECT_NE(box->Text(), r.typed);
    }
}

// The server settings are edited over many channels while the station runs: another window
// becoming active leaves them open with every edit, and choosing them again only brings them
// forward. The other settings dialogs close unsaved when they lose the focus.
TEST(SettingsDialogs, OnlyTheServerSettingsOutliveAnotherWindowBecomingActive) {
    struct Row { DialogId id; bool stays; };
    const Row rows[] = {
        {DialogId::SetServers, true}, {DialogId::SetGen, false},   {DialogId::SetNic, false},
        {DialogId::SetGPI, false},    {DialogId::SetOrvik, false}, {DialogId::SetVSC, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.id));
        SettingsStation t;
        const std::string before = t.Ini();
        ASSERT_NE(t.st->dialogs().Open(r.id), nullptr);
        ActivateMainWindow(t);
        // Time runs on a little before the check, so that a close put off until after the
        // activation is seen as well.
        t.Advance(10);
        EXPECT_EQ(t.IsOpen(r.id), r.stays);
        EXPECT_EQ(t.Ini(), before);
    }
    SettingsStation t;
    auto& d = t.Open<qvx::frmSetServers>(DialogId::SetServers);
    // Chooses a node of server 3, so the letter typed next must turn up in Working()[3], the
    // dialog's own copy of the settings.
    d.ClickNode(qvx::SettingsTreeNodeKey(3, 1));
    d.txtLB.UserTyped("X");
    ActivateMainWindow(t);
    t.Advance(10);
    ASSERT_TRUE(t.IsOpen(DialogId::SetServers));
    // Comparing addresses shows that the second Open returned the very same window; a new one
    // would have lost the edit.
    EXPECT_EQ(t.st->dialogs().Open(DialogId::SetServers), &d);
    // Only the first letter is compared, so the check holds whether the X replaced the old label
    // or was put in front of it.
    EXPECT_EQ(d.txtLB.Text().substr(0, 1), "X");
    EXPECT_EQ(d.Working()[3].Label.substr(0, 1), "X");
}

TEST(SettingsDialogs, AFailedSaveIsShownAndTheDialogStaysOpenWithItsEdits) {
    SettingsStation t;
    auto& d = t.Open<qvx::frmSetOrvik>(DialogId::SetOrvik);
    d.txtUF(1).SetText("Client");
    // Done once the dialog is open and edited. From here on a folder stands where QVX.INI was, so
    // the checks below look at the box, the dialog and the memory, not at the file.
    t.BreakSettingsFile();
    t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_NE(t.services.Boxes()[0].box.text.find("could not be saved"), std::string::npos);
    EXPECT_TRUE(t.IsOpen(DialogId::SetOrvik));
    EXPECT_EQ(d.txtUF(1).Text(), "Client");
    // A failed save must leave the old title in memory too, or the station would run with a title
    // that is lost at the next start.
    EXPECT_EQ(t.st->settings().general.UserFieldTitles[1], "User Field #1");
}

// A refusal or a failed save is the dialog's own box: though the front end takes the activation
// to the box's window and back, the dialog stays open with what was typed, and active again.
TEST(SettingsDialogs, TheirOwnBoxesLeaveThemOpenWithWhatWasTyped) {
    struct Row {
        DialogId id;
        const char* box;   // the text box typed into (index 1), and what
        const char* typed;
        bool break_file;
        // Part of the text the box must show. It tells a refusal of the input from a save that
        // failed.
        const char* told;
    };
    const Row rows[] = {
        {DialogId::SetNic, "txtIP", "300.1.1", false, "is not a valid IP address"},
        {DialogId::SetNic, "txtIP", "127.0.0.9", true, "could not be saved"},
        {DialogId::SetGPI, "txtIP", "1.2.3", false, "is not a valid IP address"},
        {DialogId::SetGPI, "txtLB", "Studio", true, "could not be saved"},
        {DialogId::SetOrvik, "txtUF", "Client", true, "could not be saved"},
        {DialogId::SetVSC, nullptr, "", false, "required to have a Start Byte"},
        {DialogId::SetGen, "txtSLN", "Evening", true, "could not be saved"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.told) + " " + std::to_string(static_cast<int>(r.id)));
        SettingsStation t;
        const std::string before = t.Ini();
        platform::Form* f = t.st->dialogs().Open(r.id);
        ASSERT_NE(f, nullptr);
        platform::TextBox* box = r.box ? dynamic_cast<platform::TextBox*>(f->FindControl(r.box, 1)) : nullptr;
        if (r.box) {
            ASSERT_NE(box, nullptr);
            box->SetText(r.typed);
        } else {
            // The text import row has no text box to type into. Its edit is to set the first start
            // byte to list entry 0, "Disabled", which is refused because the ID column must have a
            // start.
            auto* start = dynamic_cast<platform::ComboBox*>(f->FindControl("cmbBP", 1));
            ASSERT_NE(start, nullptr);
            start->SetListIndex(0);
        }
        if (r.break_file) t.BreakSettingsFile();
        // Runs while the box is up. Activating the main window is just what closes these dialogs
        // in the tests above, so a dialog has to tell the focus lost to its own box from the
        // operator leaving.
        t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
            ActivateMainWindow(t);
            return MsgAnswer::OK;
        });
        auto* ok = dynamic_cast<platform::CommandButton*>(f->FindControl("cmdOK"));
        ASSERT_NE(ok, nullptr);
        qvx_test::FrontClick(*ok);
        t.RunUntilIniWritten();
        // The handler refers to this row's station, so it is taken out once the box has been
        // answered.
        t.services.SetOnBox(nullptr);
        // Gives a close that was only delayed by the box the time to happen before the dialog is
        // looked for.
        t.Advance(10);
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        EXPECT_NE(t.services.Boxes()[0].box.text.find(r.told), std::string::npos) << t.services.Boxes()[0].box.text;
        ASSERT_TRUE(t.IsOpen(r.id));
        ASSERT_EQ(t.st->dialogs().Window(r.id), f);
        EXPECT_TRUE(f->IsActive());
        if (box) EXPECT_EQ(box->Text(), r.typed);
        // With the file broken there is no text left to compare, so only the refusals are checked
        // against it.
        if (!r.break_file) EXPECT_EQ(t.Ini(), before);
    }
}

TEST(Orvik, AFreshStationShowsTheDefaultTitlesAndSaveRenamesTheSearchMenuAtOnce) {
    SettingsStation t;
    TitlesListener listener;
    t.st->dialogs().AddSettingsListener(&listener);
    auto& d = t.Open<qvx::frmSetOrvik>(DialogId::SetOrvik);
    EXPECT_EQ(d.Frame1.Caption(), "User Field Titles");
    // Titles are numbered from 1, in the settings as well as in the dialog.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(d.lblUF(n).Caption(), "User Field #" + std::to_string(n));
        EXPECT_EQ(d.txtUF(n).Text(), "User Field #" + std::to_string(n));
    }
    d.txtUF(1).SetText("  Client  ");
    d.txtUF(3).SetText("");
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_FALSE(t.IsOpen(DialogId::SetOrvik));
    EXPECT_EQ(t.st->settings().general.UserFieldTitles[1], "Client");
    EXPECT_EQ(t.st->settings().general.UserFieldTitles[3], "");
    // Menu items 6 and 8 carry titles 1 and 3, so title n is on item n + 5. The blanks around
    // "Client" are gone here too.
    EXPECT_EQ(t.w().menuSBSearchItem(6).Caption(), "Client");
    EXPECT_EQ(t.w().menuSBSearchItem(8).Caption(), "");
    // Two titles changed in one save, yet the listener hears of it once.
    EXPECT_EQ(listener.titles, 1);
    // Round trip: the file holds the titles and a new station reads them back.
    qvx::Settings back;
    back.paths.MainIniPath = (t.home / "QVX.INI").string();
    ASSERT_TRUE(qvx::LoadSettings(back).status.ok());
    EXPECT_EQ(back.general.UserFieldTitles[1], "Client");
    EXPECT_EQ(back.general.UserFieldTitles[2], "User Field #2");
    // An empty title is a value of its own: it is read back empty and not replaced by the default
    // "User Field #3".
    EXPECT_EQ(back.general.UserFieldTitles[3], "");
    t.st->dialogs().RemoveSettingsListener(&listener);
}

TEST(GPI, AFreshStationShowsFourDefaultUnits) {
    SettingsStation t;
    auto& d = t.Open<qvx::frmSetGPI>(DialogId::SetGPI);
    EXPECT_EQ(d.Caption(), "GPI Settings");
    EXPECT_EQ(d.cmdOK.Caption(), "Apply And Save");
    EXPECT_EQ(d.Tab1.Tab(), 0);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // Units count from 1 and tabs from 0, so unit n is on tab n - 1.
        EXPECT_EQ(d.Tab1.TabCaption(n - 1), "GPI " + std::to_string(n));
        EXPECT_EQ(d.txtLB(n).Text(), "GPI " + std::to_string(n));
        EXPECT_EQ(d.chkKL(n).Value(), 0);
        // One entry for each of the four cards, blank ones included. That keeps an entry's place
        // tied to its card: entry 0 is card 1, entry 1 is card 2.
        EXPECT_EQ(d.cmbNIC(n).ListCount(), 4);
        EXPECT_EQ(d.cmbNIC(n).ListIndex(), 0);
        EXPECT_EQ(d.cmbNIC(n).List(0), "127.0.0.1");
        EXPECT_EQ(d.cmbNIC(n).List(1), "");   // a card without address: a blank entry
        EXPECT_EQ(d.txtIP(n).Text(), "192.168.90.131");
        EXPECT_EQ(d.txtPT(n).Text(), "890");
        // A unit's default number is its own: unit 3 shows entry 2, which stands for number 3.
        EXPECT_EQ(d.cmbNUM(n).ListIndex(), n - 1);
        EXPECT_EQ(d.txtOUT(n, 1).Text(), "GPI 1");
        EXPECT_EQ(d.txtOUT(n, 36).Text(), "GPI 36");
    }
}

TEST(GPI, EditsOfEveryUnitRoundTripThroughQvxIni) {
    SettingsStation t;
    auto& d = t.Open<qvx::frmSetGPI>(DialogId::SetGPI);
    d.Tab1.UserSelectTab(1);
    d.txtLB(2).SetText(" Studio ");
    d.chkKL(2).Click();
    d.cmbNIC(2).UserSelect(1);   // a blank card entry is stored as card 2 all the same
    d.txtIP(2).SetText("127.0.0.5");
    d.txtPT(2).SetText("891");
    // Entry 7 stands for number 8, the value looked for in the file below.
    d.cmbNUM(2).UserSelect(7);
    d.txtOUT(4, 36).SetText(" Lights ");
    d.Tab1.UserSelectTab(2);
    d.txtPT(3).SetText("");
    d.txtPT(3).UserTyped("9a1.");
    // The letter and the dot are dropped from "9a1.". The box is then emptied again, because this
    // test also needs an empty port to be saved and read back.
    EXPECT_EQ(d.txtPT(3).Text(), "91");
    d.txtPT(3).SetText("");
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_FALSE(t.IsOpen(DialogId::SetGPI));
    EXPECT_EQ(t.IniValue("GPI 2", "GPI_Key_Lock"), "1");
    EXPECT_EQ(t.IniValue("GPI 1", "GPI_Key_Lock"), "0");
    EXPECT_EQ(t.IniValue("GPI 2", "GPI_Nic_Card"), "2");
    EXPECT_EQ(t.IniValue("GPI 2", "GPI_Number"), "8");
    EXPECT_EQ(t.IniValue("GPI 4", "GPI_Output_36_Label"), "Lights");

    qvx::Settings back;
    back.paths.MainIniPath = (t.home / "QVX.INI").string();
    ASSERT_TRUE(qvx::LoadSettings(back).status.ok());
    const qvx::GPISettings& g = back.gpis;
    EXPECT_EQ(g.GpiLabel[2], "Studio");
    EXPECT_EQ(g.GpiKeyLock[2], true);
    EXPECT_EQ(g.GpiNicCard[2], 2);
    EXPECT_EQ(g.GpiIPAddress[2], "127.0.0.5");
    EXPECT_EQ(g.GpiPort[2], "891");
    EXPECT_EQ(g.GpiPort[3], "");
    EXPECT_EQ(g.GpiNumber[2], 8);
    EXPECT_EQ(g.GpiOutputLabels[4][36], "Lights");
    // Unit 1 was not touched, so its names must come back as the defaults, unmixed with the edits
    // of the other units.
    EXPECT_EQ(g.GpiOutputLabels[1][7], "GPI 7");
}

// QVX.INI keeps its texts in the Windows code page: an output name with letters it lacks would be
// written as question marks and come back so at the next start. Apply And Save refuses it with a
// box naming the text; the dialog keeps its edits, the station and the file their names.
TEST(GPI, ANameQvxIniCannotHoldIsRefusedNotSavedAsQuestionMarks) {
    SettingsStation t;
    auto& d = t.Open<qvx::frmSetGPI>(DialogId::SetGPI);
    d.txtOUT(4, 36).SetText("Свет");
    t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    const std::string& text = t.services.Boxes()[0].box.text;
    EXPECT_NE(text.find("could not be saved"), std::string::npos) << text;
    EXPECT_NE(text.find("Свет"), std::string::npos) << text;
    // The box names the key as well as the text, so that the operator can find the one name among
    // 36 outputs on each of four units.
    EXPECT_NE(text.find("GPI_Output_36_Label"), std::string::npos) << text;
    EXPECT_TRUE(t.IsOpen(DialogId::SetGPI));
    EXPECT_EQ(d.txtOUT(4, 36).Text(), "Свет");
    EXPECT_EQ(t.st->settings().gpis.GpiOutputLabels[4][36], "GPI 36");
    // A fresh QVX.INI holds no question mark, so a single one anywhere would mean that the name
    // had been written after all.
    EXPECT_EQ(t.Ini().find('?'), std::string::npos);

    // A name of the code page's letters is saved and read back as typed.
    t.services.ClearBoxes();
    // The same box is corrected in the dialog that stayed open, which shows that a refusal does
    // not hinder the next save.
    d.txtOUT(4, 36).SetText("Lumière");
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_TRUE(t.services.Boxes().empty());
    EXPECT_FALSE(t.IsOpen(DialogId::SetGPI));
    qvx::Settings back;
    back.paths.MainIniPath = (t.home / "QVX.INI").string();
    ASSERT_TRUE(qvx::LoadSettings(back).status.ok());
    EXPECT_EQ(back.gpis.GpiOutputLabels[4][36], "Lumière");
}

// A unit's port runs to 65535: five digits go in, a sixth does not, and the five are stored.
TEST(GPI, AFiveDigitPortIsTypedAndStoredWhole) {
    SettingsStation t;
    auto& d = t.Open<qvx::frmSetGPI>(DialogId::SetGPI);
    d.txtPT(1).SetText("");
    // The sixth digit, 9, is not taken. 40341 is also above 32767, so a port held in a signed
    // 16-bit number would not survive the save.
    d.txtPT(1).UserTyped("403419");
    EXPECT_EQ(d.txtPT(1).Text(), "40341");
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_FALSE(t.IsOpen(DialogId::SetGPI));
    EXPECT_EQ(t.IniValue("GPI 1", "GPI_Port"), "40341");
}

TEST(GPI, MalformedAddressesAndPortsAreRefusedOnTheirUnitsTab) {
    struct Row { int unit; const char* address; const char* port; const char* complaint; };
    // The second row has a good address, so that the complaint is about port 0. The third leaves
    // the port empty, which is allowed, so its complaint must be about the address.
    const Row rows[] = {
        {3, "300.1.1.1", "890", "GPI 3: the IP Address \"300.1.1.1\""},
        {2, "127.0.0.1", "0", "GPI 2: the Port # \"0\""},
        {4, "1.2.3", "", "GPI 4: the IP Address \"1.2.3\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.complaint);
        SettingsStation t;
        const std::string before = t.Ini();
        auto& d = t.Open<qvx::frmSetGPI>(DialogId::SetGPI);
        d.txtIP(r.unit).SetText(r.address);
        d.txtPT(r.unit).SetText(r.port);
        t.services.QueueAnswer(MsgAnswer::OK);
        d.cmdOK.Click();
        t.RunUntilIniWritten();
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        EXPECT_NE(t.services.Boxes()[0].box.text.find(r.complaint), std::string::npos) << t.services.Boxes()[0].box.text;
        EXPECT_TRUE(t.IsOpen(DialogId::SetGPI));
        // The dialog opens on tab 0 and no row uses unit 1, so the refusal itself must have
        // brought the unit's tab to the front.
        EXPECT_EQ(d.Tab1.Tab(), r.unit - 1);
        EXPECT_EQ(t.Ini(), before);
    }
}

TEST(GPI, ANumberOutsideTheListsShowsNoEntryAndIsKept) {
    SettingsStation t;
    // There are four cards, so 7 lies past the end of that list, and the 0 below lies before
    // number 1, the first of the other.
    t.st->settings().gpis.GpiNicCard[3] = 7;
    t.st->settings().gpis.GpiNumber[3] = 0;
    auto& d = t.Open<qvx::frmSetGPI>(DialogId::SetGPI);
    EXPECT_EQ(d.cmbNIC(3).ListIndex(), -1);
    EXPECT_EQ(d.cmbNUM(3).ListIndex(), -1);
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    // An entry's number is its index + 1, so an index of -1 taken as a choice would store 0. That
    // the 7 is still there shows that a list without a choice leaves the old value alone.
    EXPECT_EQ(t.IniValue("GPI 3", "GPI_Nic_Card"), "7");
    EXPECT_EQ(t.IniValue("GPI 3", "GPI_Number"), "0");
}

// The keys of every box of the network card, GPI and Orvik dialogs, raised as the operator raises
// them (the focus, then KeyDown, KeyPress and KeyUp), reach the box's own filter; Cancel (and
// Escape where the dialog has a Cancel key) closes each dialog without storing.
TEST(SettingsDialogs, EveryBoxTakesItsKeysThroughItsOwnFilter) {
    const auto type = [](platform::TextBox& box, const std::string& keys) {
        box.SetText("");
        box.UserFocus();
        // UserKey takes the key code and the character separately. A letter's key code is its
        // capital, so "a" (97) is sent as 65; the full stop key is 190, since 46 is the Delete
        // key; a digit's key code equals its character.
        for (char ch : keys) box.UserKey(ch >= 'a' && ch <= 'z' ? ch - 32 : ch == '.' ? 190 : ch, 0, static_cast<unsigned char>(ch));
        return box.Text();
    };
    {
        SettingsStation t;
        auto& d = t.Open<qvx::frmSetNic>(DialogId::SetNic);
        // For card 3 the keys are "1a0. 2-3"; the letter, the blank and the dash are dropped and
        // "10.23" is left. The filter looks at single keys only, so an unfinished address can
        // stand in the box until Save.
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(type(d.txtIP(n), "1a0. 2-" + std::to_string(n)), "10.2" + std::to_string(n)) << n;
        qvx_test::FrontClick(d.cmdCancel);
        EXPECT_FALSE(t.IsOpen(DialogId::SetNic));
        // "10.22" was typed for card 2, and after Cancel none of it is in the settings.
        EXPECT_EQ(t.st->settings().general.NetworkCardIp[2], "");
    }
    {
        SettingsStation t;
        auto& d = t.Open<qvx::frmSetGPI>(DialogId::SetGPI);
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE("unit " + std::to_string(n));
            // The unit's tab is chosen before its boxes get the focus, as an operator would have
            // to do.
            d.Tab1.UserSelectTab(n - 1);
            EXPECT_EQ(type(d.txtLB(n), "a-\"b"), "a-\"b");
            EXPECT_EQ(type(d.txtIP(n), "1a0. 2-" + std::to_string(n)), "10.2" + std::to_string(n));
            // The port's filter is stricter than the address's: the dot goes as well, so "8.9a4"
            // leaves "894".
            EXPECT_EQ(type(d.txtPT(n), "8.9a" + std::to_string(n)), "89" + std::to_string(n));
        }
        d.txtLB(4).UserKey(platform::kKeyEscape, 0, 27);
        EXPECT_FALSE(t.IsOpen(DialogId::SetGPI));
        // "894" stood in this unit's port box when Escape closed the dialog, and the stored port
        // is still the default.
        EXPECT_EQ(t.st->settings().gpis.GpiPort[4], "890");
    }
    {
        SettingsStation t;
        auto& d = t.Open<qvx::frmSetOrvik>(DialogId::SetOrvik);
        // Titles are free text like the GPI labels: dash and quotation mark are taken as typed.
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(type(d.txtUF(n), "a-\"b"), "a-\"b") << n;
        qvx_test::FrontClick(d.cmdCancel);
        EXPECT_FALSE(t.IsOpen(DialogId::SetOrvik));
        EXPECT_EQ(t.st->settings().general.UserFieldTitles[1], "User Field #1");
    }
}
