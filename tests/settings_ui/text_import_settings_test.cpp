// The text import settings: what the dialog shows of a fresh and of a hand-edited QVX.INI, the
// section it writes (golden), the refusal of an ID without a start, and that leaving it forgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "segment_lists/text_import.h"
#include "settings_ui/text_import_settings.h"
#include "tests/settings_ui/settings_station.h"

using namespace settings_test;
using qvx::DialogId;
using qvx::frmSetVSC;

namespace {

// The section's lines as QVX.INI holds them, header included, up to the next section.
std::string Section(const std::string& ini, const std::string& name) {
    const std::string head = "[" + name + "]\r\n";
    const size_t at = ini.find(head);
    if (at == std::string::npos) return {};
    const size_t end = ini.find("\r\n[", at + head.size());
    return ini.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at);
}

std::vector<std::string> Shown(frmSetVSC& d) {
    std::vector<std::string> v;
    for (int f = 1; f <= 9; ++f) {
        std::string row = d.cmbBP(f).Text();
        if (f == 3 || f == 4) row += " " + d.cmbFormat(f - 2).Text();
        else row += " " + d.cmbLen(f).Text();
        v.push_back(row);
    }
    return v;
}

}  // namespace

TEST(TextImportSettings, AFreshStationShowsTheDefaultsAndTheLists) {
    SettingsStation t;
    auto& d = t.Open<frmSetVSC>(DialogId::SetVSC);
    EXPECT_EQ(d.Caption(), "Virtual Subclip / Digitizing Text File Import Settings");
    EXPECT_EQ(d.fraField(2).Caption(), "Text File Timecode Byte Position and Format");
    EXPECT_EQ(d.lblHead(6).Caption(), "Timecode Format");
    EXPECT_EQ(d.lblField(4).Caption(), "EOM or Duration");
    EXPECT_EQ(d.cmdOK.Caption(), "Apply And Save");
    EXPECT_EQ(Shown(d), (std::vector<std::string>{"20 8", "34 25", "90 HH:MM:SS:FF", "62 DUR HH:MM:SS:FF",
                                                  "Disabled 15", "Disabled 5", "Disabled 15", "Disabled 15",
                                                  "Disabled 15"}));
    EXPECT_EQ(d.cmbBP(1).ListCount(), 256);
    EXPECT_EQ(d.cmbBP(1).List(0), "Disabled");
    EXPECT_EQ(d.cmbBP(1).List(255), "255");
    const int counts[] = {0, 32, 120, 0, 0, 15, 5, 15, 15, 15};
    for (int f : {1, 2, 5, 6, 7, 8, 9}) EXPECT_EQ(d.cmbLen(f).ListCount(), counts[f]) << f;
    EXPECT_FALSE(d.cmbLen(3).Visible());
    ASSERT_EQ(d.cmbFormat(1).ListCount(), 8);
    ASSERT_EQ(d.cmbFormat(2).ListCount(), 16);
    // Layout 3 reads frames, seconds, minutes, hours: its name says so.
    EXPECT_EQ(d.cmbFormat(1).List(3), "FFSSMMHH");
    EXPECT_EQ(d.cmbFormat(2).List(3), "EOM FFSSMMHH");
    EXPECT_EQ(d.cmbFormat(2).List(11), "DUR FFSSMMHH");
    EXPECT_EQ(d.cmbFormat(2).List(15), "DUR SSMMHH");
}

// Every layout's name says how the import reads it: a line written by the name (HH, MM, SS and
// FF replaced by the hours, minutes, seconds and frames of one time code, the separators kept)
// gives that time code back. Layout 3 reads frames, seconds, minutes and hours, so it is
// "FFSSMMHH"; a name ending in FF would have the import read the hours from where it says frames.
TEST(TextImportSettings, EveryLayoutsNameSaysWhereTheImportReadsEachPart) {
    const std::vector<std::string> names = qvx::ImportFormatNames(false);
    ASSERT_EQ(names.size(), 8u);
    for (int format = 0; format < 8; ++format) {
        const std::string& name = names[static_cast<size_t>(format)];
        SCOPED_TRACE(name);
        const bool frames = name.find("FF") != std::string::npos;
        std::string line = name;
        const std::pair<const char*, const char*> parts[] = {{"HH", "11"}, {"MM", "22"}, {"SS", "33"}, {"FF", "14"}};
        for (const auto& [field, digits] : parts) {
            const size_t at = line.find(field);
            if (at != std::string::npos) line.replace(at, 2, digits);
        }
        EXPECT_EQ(qvx::ParseImportTimecode(line, 1, format, qvx::VideoStandard::Pal),
                  qvx::TimecodeText(frames ? "11:22:33;14" : "11:22:33;00"))
            << line;
    }
    // The end and duration lists name the same layouts.
    const std::vector<std::string> ends = qvx::ImportFormatNames(true);
    ASSERT_EQ(ends.size(), 16u);
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(ends[static_cast<size_t>(f)], "EOM " + names[static_cast<size_t>(f)]);
        EXPECT_EQ(ends[static_cast<size_t>(f) + 8], "DUR " + names[static_cast<size_t>(f)]);
    }
}

TEST(TextImportSettings, ApplyWritesTheChoicesAndTheDialogShowsThemAgain) {
    SettingsStation t;
    auto& d = t.Open<frmSetVSC>(DialogId::SetVSC);
    d.cmbBP(1).UserSelect(1);
    d.cmbLen(1).UserSelect(31);   // "32"
    d.cmbBP(2).UserSelect(0);     // Description "Disabled"
    d.cmbLen(2).UserSelect(119);
    d.cmbBP(3).UserSelect(255);
    d.cmbFormat(1).UserSelect(3);
    d.cmbBP(4).UserSelect(40);
    d.cmbFormat(2).UserSelect(15);
    d.cmbBP(5).UserSelect(100);
    d.cmbLen(5).UserSelect(0);
    d.cmbBP(7).UserSelect(7);
    d.cmbBP(9).UserSelect(200);
    d.cmbLen(9).UserSelect(8);
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_FALSE(t.IsOpen(DialogId::SetVSC));
    EXPECT_TRUE(t.services.Boxes().empty());
    const std::string golden = station_test::ReadFile(GoldenPath("vsc_settings_applied.INI"));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Section(t.Ini(), "VSC_Settings"), golden);
    EXPECT_EQ(t.Ini(), t.SavedNow()) << "the rest of QVX.INI as the store writes it";
    const qvx::TextImportSettings& s = t.st->settings().textImport;
    EXPECT_EQ(s.ImportIDLength, 32);
    EXPECT_EQ(s.ImportDescriptionStart, 0);

    // Opened again: the stored choices.
    auto& again = t.Open<frmSetVSC>(DialogId::SetVSC);
    EXPECT_EQ(Shown(again), (std::vector<std::string>{"1 32", "Disabled 120", "255 FFSSMMHH", "40 DUR SSMMHH", "100 1",
                                                      "Disabled 5", "7 15", "Disabled 15", "200 9"}));
}

TEST(TextImportSettings, AnIdWithoutAStartIsRefusedAndNothingIsStored) {
    SettingsStation t;
    const std::string before = t.Ini();
    auto& d = t.Open<frmSetVSC>(DialogId::SetVSC);
    d.cmbBP(2).UserSelect(5);
    d.cmbBP(1).UserSelect(0);   // ID "Disabled"
    t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    const platform::MessageBoxRequest& box = t.services.Boxes()[0].box;
    EXPECT_EQ(box.text, "You are required to have a Start Byte for the ID column as this field is required.");
    EXPECT_EQ(box.title, "Warning!");
    EXPECT_EQ(box.icon, platform::MsgIcon::Critical);
    EXPECT_EQ(box.buttons, platform::MsgButtons::OK);
    ASSERT_TRUE(t.IsOpen(DialogId::SetVSC)) << "the dialog stays with the choices as they were";
    EXPECT_EQ(d.cmbBP(1).Text(), "Disabled");
    EXPECT_EQ(d.cmbBP(2).Text(), "5");
    EXPECT_EQ(t.st->settings().textImport.ImportIDStart, 20);
    EXPECT_EQ(t.st->settings().textImport.ImportDescriptionStart, 34);
    EXPECT_EQ(t.Ini(), before);
}

TEST(TextImportSettings, LeavingForgetsAndHandEditedValuesStay) {
    // Values no list offers (a hand-edited QVX.INI): shown as no choice, and kept by Apply.
    const std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n"
                            "[VSC_Settings]\r\nID_Length=40\r\nSOM_Format=9\r\nType_Length=abc\r\nBin_Start=300\r\n";
    SettingsStation t(&ini);
    auto& d = t.Open<frmSetVSC>(DialogId::SetVSC);
    EXPECT_EQ(d.cmbLen(1).ListIndex(), -1);
    EXPECT_EQ(d.cmbFormat(1).ListIndex(), -1);
    EXPECT_EQ(d.cmbBP(9).ListIndex(), -1);
    EXPECT_EQ(d.cmbLen(6).ListIndex(), -1) << "a text that is not a number reads 0";
    d.cmbBP(1).UserSelect(12);
    ActivateMainWindow(t);
    EXPECT_FALSE(t.IsOpen(DialogId::SetVSC));
    EXPECT_EQ(t.st->settings().textImport.ImportIDStart, 20);

    auto& again = t.Open<frmSetVSC>(DialogId::SetVSC);
    again.cmbBP(1).UserSelect(12);
    again.cmdCANCEL.Click();
    EXPECT_FALSE(t.IsOpen(DialogId::SetVSC));
    EXPECT_EQ(t.st->settings().textImport.ImportIDStart, 20);

    auto& third = t.Open<frmSetVSC>(DialogId::SetVSC);
    third.cmbBP(1).UserSelect(12);
    third.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_EQ(t.IniValue("VSC_Settings", "ID_Start"), "12");
    EXPECT_EQ(t.IniValue("VSC_Settings", "ID_Length"), "40");
    EXPECT_EQ(t.IniValue("VSC_Settings", "SOM_Format"), "9");
    EXPECT_EQ(t.IniValue("VSC_Settings", "Bin_Start"), "300");
    EXPECT_EQ(t.IniValue("VSC_Settings", "Type_Length"), "0");
}

TEST(TextImportSettings, AFailedSaveKeepsTheSettingsAndTheDialog) {
    SettingsStation t;
    auto& d = t.Open<frmSetVSC>(DialogId::SetVSC);
    d.cmbBP(1).UserSelect(3);
    t.BreakSettingsFile();
    t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_TRUE(t.IsOpen(DialogId::SetVSC));
    EXPECT_EQ(t.st->settings().textImport.ImportIDStart, 20);
}
