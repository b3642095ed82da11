// The key assignment dialog frmSetJLC in a station: the function lists and their captions, the
// hint in the drawing's display, a pop-up choice stored in the working table, "Apply And Save"
// (live and written to section Search_Knob), "Cancel" and loss of focus (nothing changes), and
// the Search_Knob section's round trip through QVX.INI.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings_store.h"
#include "core/string_table.h"
#include "devices/controller/controller_subsystem.h"
#include "devices/controller/jlc_settings_dialog.h"
#include "station/dialog_windows.h"
#include "station/main_window.h"
#include "tests/station/test_station.h"
#include "tests/support/front_end_events.h"
#include "tests/support/temp_folder.h"

namespace qvx {
namespace {

struct JlcStation {
    explicit JlcStation(std::string ini = "") {
        t.extra_ini = "[SV 2]\r\nSV_Label=Studio B\r\n[VTR 1]\r\nVTR_Label=Deck one\r\n[RTR 8]\r\nRTR_Label=Main\r\n" + ini;
        t.Create();
        t.st->AddSubsystem(std::make_unique<ExternalController>());
        t.Start();
        t.LoginAsAdmin();
        t.Advance(100);
    }
    frmSetJLC& Open() {
        t.w().menuSetKnob.Click();
        auto* d = dynamic_cast<frmSetJLC*>(t.st->dialogs().Window(DialogId::SetJLC));
        EXPECT_NE(d, nullptr);
        return *d;
    }
    std::string Ini() { return station_test::ReadFile(t.home / "QVX.INI"); }
    std::string IniValue(const std::string& key) {
        return ReadIni((t.home / "QVX.INI").string(), "Search_Knob", key, "<missing>");
    }
    // Clicks key `key` (0..19) of the page and chooses item `item` of the list it shows.
    void Assign(frmSetJLC& d, int page, int key, int item) {
        d.SSTab1.UserSelectTab(page);
        d.KeyButtons(page)(key).Click();
        ASSERT_EQ(t.desktop.LastPopupMenu(), &d.PagePopup(page));
        d.PageItems(page)(item).Click();
    }
    station_test::TestStation t;
};

TEST(JlcDialog, FunctionListsAndDefaultsOfAFreshStation) {
    JlcStation s;
    frmSetJLC& d = s.Open();
    EXPECT_EQ(d.Caption(), "External Controller Settings");
    EXPECT_EQ(d.cmdOK.Caption(), "Apply And Save");
    EXPECT_EQ(d.cmdCANCEL.Caption(), "Cancel");
    EXPECT_EQ(d.SSTab1.TabCaption(0), "Server Keys");
    EXPECT_EQ(d.SSTab1.TabCaption(3), "Proc. Keys");
    const struct {
        int page, count;
        int number;
        const char* caption;
    } lists[] = {
        {0, 46, 0, "Button Disabled"}, {0, 46, 8, "Eject"},       {0, 46, 29, "Display TC / Label"},
        {0, 46, 31, "Studio B"},       {1, 37, 21, "Deck one"},    {1, 37, 20, "Standby On/Off"},
        {2, 16, 7, "Take"},            {2, 16, 15, "Main"},        {3, 39, 1, "Enter"},
        {3, 39, 2, "Exit"},            {3, 39, 22, "Move Previous Proc."},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(std::to_string(l.page) + "/" + std::to_string(l.number));
        EXPECT_EQ(d.PageItems(l.page).Count(), l.count);
        EXPECT_EQ(d.PageItems(l.page)(l.number).Caption(), l.caption);
        EXPECT_EQ(d.FunctionCaption(l.page, l.number), l.caption);
    }
    // Hints: key 1 and 2 of the server page, keys 9..13 of the router page, 8..13 of the
    // processing amplifier page.
    d.KeyMouseMove(0, 0);
    EXPECT_EQ(d.lblSVDISP.Caption(), "Eject");
    d.KeyMouseMove(0, 1);
    EXPECT_EQ(d.lblSVDISP.Caption(), "Display TC / Label");
    for (int k = 8; k <= 12; ++k) {
        d.KeyMouseMove(2, k);
        EXPECT_EQ(d.lblRTRDISP.Caption(), "Button Disabled");
    }
    for (int k = 7; k <= 12; ++k) {
        d.KeyMouseMove(3, k);
        EXPECT_EQ(d.lblPROCDISP.Caption(), "Button Disabled");
    }
    // A move over a key that reaches the picture keeps the hint; the picture's own area clears it.
    const platform::CommandButton& key1 = d.cmdSVKey(0);
    d.Image1(0).UserMouseMove(0, 0, key1.Left() + 10, key1.Top() + 10);
    EXPECT_EQ(d.lblSVDISP.Caption(), "Display TC / Label");
    d.Image1(0).UserMouseMove(0, 0, 30, 30);
    EXPECT_EQ(d.lblSVDISP.Caption(), "");
    d.KeyMouseMove(3, 0);
    d.Image1_MouseMove();
    EXPECT_EQ(d.lblSVDISP.Caption(), "");
    EXPECT_EQ(d.lblPROCDISP.Caption(), "");
    // A number outside the list (a hand-edited file) shows as disabled.
    EXPECT_EQ(d.FunctionCaption(2, 99), "Button Disabled");
    EXPECT_EQ(d.FunctionCaption(2, -3), "Button Disabled");
}

// Every key of every page, clicked and pointed at as the operator does it (MouseDown, MouseUp and
// Click; a move over the key), reaches its own key: the click's list stores into that key, the
// move shows that key's function, and a move over the picture beside the keys clears the hint.
TEST(JlcDialog, EveryKeyOfEveryPageAnswersItsClickAndItsMove) {
    JlcStation f;
    frmSetJLC& d = f.Open();
    for (int page = 0; page < 4; ++page) {
        d.SSTab1.UserSelectTab(page);
        const int items = d.PageItems(page).Count();
        ASSERT_GT(items, 2);
        for (int key = 0; key < 20; ++key) {
            SCOPED_TRACE("page " + std::to_string(page) + " key " + std::to_string(key + 1));
            platform::CommandButton& b = d.KeyButtons(page)(key);
            qvx_test::FrontClick(b);
            ASSERT_EQ(f.t.desktop.LastPopupMenu(), &d.PagePopup(page));
            const int item = d.PageItems(page).LBound() + 1 + key % (items - 1);
            d.PageItems(page)(item).Click();
            EXPECT_EQ(d.Working()[static_cast<size_t>(page)][static_cast<size_t>(key)], item);
        }
        for (int key = 0; key < 20; ++key) {
            SCOPED_TRACE("page " + std::to_string(page) + " key " + std::to_string(key + 1));
            d.Image1(page).UserMouseMove(0, 0, 30, 30);
            EXPECT_EQ(d.HintLabel(page).Caption(), "");
            d.KeyButtons(page)(key).UserMouseMove(0, 0, 30, 30);
            const int item = d.PageItems(page).LBound() + 1 + key % (items - 1);
            EXPECT_EQ(d.HintLabel(page).Caption(), d.PageItems(page)(item).Caption());
        }
    }
}

TEST(JlcDialog, ApplyAndSavePutsTheTablesInForceAndWritesThem) {
    JlcStation s;
    frmSetJLC& d = s.Open();
    s.Assign(d, 0, 3, 31);    // key 4: server channel 2, whatever it is called
    s.Assign(d, 2, 8, 7);     // router key 9: Take
    s.Assign(d, 3, 19, 0);    // proc key 20: disabled
    EXPECT_EQ(d.CurrentKey(), 19);
    EXPECT_EQ(s.t.st->settings().searchKnob.SearchKnobSVKeys[3], 22) << "live only after Apply And Save";
    d.cmdOK.Click();
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetJLC));
    const SearchKnobKeyMaps& m = s.t.st->settings().searchKnob;
    EXPECT_EQ(m.SearchKnobSVKeys[3], 31);
    EXPECT_EQ(m.SearchKnobRTRKeys[8], 7);
    EXPECT_EQ(m.SearchKnobProcKeys[19], 0);
    EXPECT_EQ(s.IniValue("SV_Button4"), "31");
    EXPECT_EQ(s.IniValue("RTR_Button9"), "7");
    EXPECT_EQ(s.IniValue("Proc_Button20"), "0");
    EXPECT_EQ(s.IniValue("SV_Button1"), "8");
}

TEST(JlcDialog, CancelAndLossOfFocusChangeNothing) {
    JlcStation s;
    const std::string before = s.Ini();
    {
        frmSetJLC& d = s.Open();
        s.Assign(d, 0, 4, 16);   // key 5: Move Next Server
        d.cmdCANCEL.Click();
    }
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetJLC));
    EXPECT_EQ(s.t.st->settings().searchKnob.SearchKnobSVKeys[4], 26);
    EXPECT_EQ(s.Ini(), before);
    {
        frmSetJLC& d = s.Open();
        s.Assign(d, 1, 0, 3);
        s.t.w().UserActivated();   // another station window takes the focus
    }
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetJLC));
    EXPECT_EQ(s.t.st->settings().searchKnob.SearchKnobVTRKeys[0], 7);
    EXPECT_EQ(s.Ini(), before);
}

// A QVX.INI that cannot be written is told; the controller keeps the tables of the file, and
// Cancel leaves them so.
TEST(JlcDialog, AFileThatCannotBeWrittenLeavesTheTablesInForce) {
    JlcStation s;
    const std::filesystem::path ini = s.t.home / "QVX.INI";
    qvx_test::BlockFile(ini);
    frmSetJLC& d = s.Open();
    s.Assign(d, 0, 3, 31);
    s.t.services.QueueAnswer(platform::MsgAnswer::OK);
    d.cmdOK.Click();
    ASSERT_FALSE(s.t.BoxTexts().empty());
    EXPECT_NE(s.t.BoxTexts().back().find("could not be saved to QVX.INI"), std::string::npos);
    EXPECT_TRUE(s.t.st->dialogs().IsOpen(DialogId::SetJLC));
    EXPECT_EQ(s.t.st->settings().searchKnob.SearchKnobSVKeys[3], 22);
    d.cmdCANCEL.Click();
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetJLC));
    EXPECT_EQ(s.t.st->settings().searchKnob.SearchKnobSVKeys[3], 22);
}

TEST(JlcDialog, SearchKnobSectionRoundTrip) {
    // Every key written, read back, and written again byte for byte.
    JlcStation s("[Search_Knob]\r\nSV_Button1=45\r\nVTR_Button20=36\r\nRTR_Button3=15\r\nProc_Button7=38\r\n");
    const SearchKnobKeyMaps& m = s.t.st->settings().searchKnob;
    EXPECT_EQ(m.SearchKnobSVKeys[0], 45);
    EXPECT_EQ(m.SearchKnobVTRKeys[19], 36);
    EXPECT_EQ(m.SearchKnobRTRKeys[2], 15);
    EXPECT_EQ(m.SearchKnobProcKeys[6], 38);
    EXPECT_EQ(m.SearchKnobSVKeys[1], 29) << "a missing key takes its default";
    frmSetJLC& d = s.Open();
    d.cmdOK.Click();
    const std::string first = s.Ini();
    const std::string golden_keys[][2] = {{"SV_Button1", "45"}, {"SV_Button2", "29"},  {"VTR_Button20", "36"},
                                          {"VTR_Button3", "21"}, {"RTR_Button3", "15"}, {"RTR_Button14", "8"},
                                          {"Proc_Button7", "38"}, {"Proc_Button8", "0"}};
    for (const auto& g : golden_keys) EXPECT_EQ(s.IniValue(g[0]), g[1]) << g[0];
    int keys = 0;
    for (const char* stem : {"SV_Button", "VTR_Button", "RTR_Button", "Proc_Button"})
        for (int k = 1; k <= 20; ++k) keys += s.IniValue(stem + std::to_string(k)) != "<missing>";
    EXPECT_EQ(keys, 80);
    Settings again;
    again.paths = s.t.st->settings().paths;
    ASSERT_TRUE(LoadSettings(again).status.ok());
    EXPECT_EQ(again.searchKnob.SearchKnobSVKeys, m.SearchKnobSVKeys);
    EXPECT_EQ(again.searchKnob.SearchKnobProcKeys, m.SearchKnobProcKeys);
    ASSERT_TRUE(SaveSettings(again).ok());
    EXPECT_EQ(s.Ini(), first);
}

}  // namespace
}  // namespace qvx
