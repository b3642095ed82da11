// UMD.INI: a fresh file byte for byte, a hand-edited file with odd values, and the round trip.
#include "core/umd_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

// Fixtures are looked up beside the golden folder, so the two must keep the same parent.
const std::string kFixtures = std::string(QVX_CORE_GOLDEN_DIR) + "/../fixtures/";

// GoogleTest builds a new fixture object for every test, so each one starts with its own folder
// and with no UMD.INI until the test puts something at Path().
class UmdFile : public ::testing::Test {
protected:
    qvx_test::TempFolder home;
    std::string Path() const { return (home / "UMD.INI").string(); }
};

}  // namespace

TEST_F(UmdFile, AFreshStationWritesTheGoldenFile) {
    ASSERT_TRUE(qvx::SaveUmdSettingsFile(Path(), qvx::UmdSettings{}).ok());
    const std::string written = qvx_test::ReadBytes(Path());
    EXPECT_EQ(written, qvx_test::ReadBytes(std::string(QVX_CORE_GOLDEN_DIR) + "/fresh_UMD.INI"));
    // 97 sections of 64 keys.
    size_t lines = 0;
    // A section is one header line plus its keys, hence 65 line ends. The 64 keys are 4 displays
    // of 16 values each: 7 single ones and 3 each for source, colour and alignment. A blank line
    // between sections would break the count.
    for (char c : written) lines += c == '\n';
    EXPECT_EQ(lines, 97u * 65u);
}

TEST_F(UmdFile, WithoutAFileEveryDisplayHasTheDefaultsAndNoneIsInUse) {
    const qvx::UmdSettings t = qvx::LoadUmdSettingsFile(Path());
    // Channels 0 and 96 are the two ends of the table; displays count from 1, not 0.
    for (int c : {0, 1, 96}) {
        for (int j = 1; j <= 4; ++j) {
            const qvx::UmdDisplaySettings& d = t.At(c, j);
            EXPECT_EQ(d.NetworkCard, 1);
            EXPECT_EQ(d.IPAddress, "");
            EXPECT_EQ(d.TCPPort, "9801");
            EXPECT_EQ(d.Protocol, 1);
            EXPECT_EQ(d.Address, "1");
            EXPECT_EQ(d.VirtualGPI, 0);
            EXPECT_EQ(d.TallyType, 0);
            EXPECT_EQ(d.Line, (std::array<int16_t, 3>{0, 0, 0}));
            EXPECT_EQ(d.LineColor, (std::array<int16_t, 3>{0, 0, 0}));
            EXPECT_EQ(d.LineAlignment, (std::array<int16_t, 3>{1, 1, 1}));
        }
    }
}

TEST_F(UmdFile, HandEditedValuesLoadAsReadExceptALineSourceAboveTheList) {
    platform::IniFile f;
    ASSERT_TRUE(f.Load(kFixtures + "hand_edited_UMD.INI").ok());
    const qvx::UmdSettings t = qvx::UmdSettingsFrom(f);
    const qvx::UmdDisplaySettings& d = t.At(4, 1);
    EXPECT_EQ(d.NetworkCard, 2);
    EXPECT_EQ(d.IPAddress, "10.1.2.3");
    EXPECT_EQ(d.TCPPort, "4001");
    EXPECT_EQ(d.Protocol, 7) << "a protocol the list lacks stays";
    EXPECT_EQ(d.VirtualGPI, 0) << "beyond 16 bits: the key's default, the rest still loads";
    EXPECT_EQ(d.TallyType, 2) << "the number the text starts with";
    EXPECT_EQ(d.Address, "") << "present and empty is not the default";
    EXPECT_EQ(d.Line[0], -1) << "a negative source stays";
    EXPECT_EQ(d.Line[1], 0) << "no leading number reads 0";
    EXPECT_EQ(d.Line[2], 5);
    EXPECT_EQ(d.LineColor[0], 4) << "made an integer";
    EXPECT_EQ(d.LineAlignment[2], -2);
    // Only the upper side is limited: 9 turns into 1 here, while the -1 above stays.
    EXPECT_EQ(t.At(4, 3).Line[1], 1) << "source 9 reads as ID";
    EXPECT_EQ(t.At(4, 3).IPAddress, "10.1.2.4");
    EXPECT_EQ(t.At(96, 4).Protocol, 2);
    // Display 2 lies between the two edited displays of this channel, so a value stored under the
    // wrong index would show up here.
    EXPECT_EQ(t.At(4, 2), qvx::UmdDisplaySettings{});
}

TEST_F(UmdFile, SavingKeepsOddValuesAndForeignLinesAndLoadsBackTheSameTable) {
    // The save rewrites its target, so it works on a copy; the old file must be there first, or
    // there would be no foreign lines to keep.
    qvx_test::WriteBytes(Path(), qvx_test::ReadBytes(kFixtures + "hand_edited_UMD.INI"));
    qvx::UmdSettings t = qvx::LoadUmdSettingsFile(Path());
    t.At(7, 2).IPAddress = "  192.168.5.9 ";
    t.At(7, 2).Address = " 12 ";
    ASSERT_TRUE(qvx::SaveUmdSettingsFile(Path(), t).ok());
    const std::string bytes = qvx_test::ReadBytes(Path());
    EXPECT_NE(bytes.find("Protocol_1=7\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Line_1_1=-1\r\n"), std::string::npos);
    // Key names give the line first, then the display: this is Line[1] of display 3, loaded from 9
    // and now written back as 1.
    EXPECT_NE(bytes.find("Line_2_3=1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("IP_Address_2=192.168.5.9\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Unknown_Key=kept\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("[Operator notes]\r\nText=left alone\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("; hand-edited on site"), 0u);

    const qvx::UmdSettings back = qvx::LoadUmdSettingsFile(Path());
    // The expected table takes the trimmed texts, so one comparison can cover all the other
    // displays as well.
    t.At(7, 2).IPAddress = "192.168.5.9";   // texts lose their blanks
    t.At(7, 2).Address = "12";
    EXPECT_EQ(back, t);
}

// The table is read section by section in one pass; what a hand-edited file may hold is read as
// single reads would read it: names in any letter case, the first of two sections or keys of one
// name, Windows-1252 texts, and a section that holds no key of the station's.
TEST_F(UmdFile, OnePassReadingFollowsTheFileRules) {
    // The hex escape for the accented letter ends only because a backslash follows; a digit or a
    // letter from a to f there would become part of it.
    platform::IniFile f;
    f.Parse("[sv_5_umd_settings]\r\nip_address_2= 10.0.0.7 \r\nIP_ADDRESS_2=10.9.9.9\r\n"
            "Address_2=Caf\xE9\r\nLine_1_2=3\r\n[SV_5_UMD_Settings]\r\nTally_Type_2=1\r\n"
            "[SV_6_UMD_Settings]\r\nNotes=none\r\n[SV_97_UMD_Settings]\r\nIP_Address_1=1.2.3.4\r\n");
    const qvx::UmdSettings t = qvx::UmdSettingsFrom(f);
    const qvx::UmdDisplaySettings& d = t.At(5, 2);
    EXPECT_EQ(d.IPAddress, "10.0.0.7") << "the first key of the name, trimmed";
    // The single byte E9 becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ(d.Address, "Caf\xC3\xA9");
    EXPECT_EQ(d.Line[0], qvx::kLineStatus);
    EXPECT_EQ(d.TallyType, qvx::kTallyDisabled) << "a second section of the name is never read";
    EXPECT_EQ(t.At(6, 1), qvx::UmdDisplaySettings{});
    // Defaults plus the one display checked above: equality then shows that section 97, one past
    // the last channel, left no trace.
    qvx::UmdSettings only_five;
    only_five.At(5, 2) = d;
    EXPECT_EQ(t, only_five) << "no channel 97, and every other display at its defaults";
}

TEST_F(UmdFile, AFileThatCannotBeReadIsNotOverwritten) {
    // A folder makes the read fail without relying on file permissions, which a privileged account
    // could bypass.
    std::filesystem::create_directory(Path());   // a folder where the file should be
    EXPECT_FALSE(qvx::SaveUmdSettingsFile(Path(), qvx::UmdSettings{}).ok());
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
}
