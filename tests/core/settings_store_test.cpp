#include "core/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/text_utils.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace qvx;

using qvx_test::ReadBytes;
using qvx_test::WriteBytes;

// A station program folder of its own, with settings pointing into it.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "settings_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        settings = std::make_unique<Settings>();
        settings->paths = IniPathsFor(folder.string());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    const std::string& Ini() const { return settings->paths.MainIniPath; }
    // A fresh station start on the file as it stands.
    LoadFlags Restart() {
        settings = std::make_unique<Settings>();
        settings->paths = IniPathsFor(folder.string());
        const LoadResult r = LoadSettings(*settings);
        EXPECT_TRUE(r.status.ok()) << r.status.message;
        return r.flags;
    }
    fs::path folder;
    std::unique_ptr<Settings> settings;
};

TEST_F(SettingsStore, PathsAreTheProgramFolderAndTheFileName) {
    const IniPaths p = IniPathsFor("/opt/qvx");
    EXPECT_EQ(p.MainIniPath, "/opt/qvx/QVX.INI");
    EXPECT_EQ(p.UserIniPath, "/opt/qvx/USER.INI");
    EXPECT_EQ(p.ScreenIniPath, "/opt/qvx/SCREEN.INI");
}

TEST_F(SettingsStore, FreshStartRunsOnDefaultsAndMakesDomainOneUnicode) {
    const LoadFlags f = Restart();
    EXPECT_FALSE(f.ByteCodedLabels);   // Version reads 0
    EXPECT_TRUE(f.LegacyUnicode);      // QVX_HD "0", Unicode_Enabled "1"
    const auto& c = settings->channels;
    EXPECT_EQ(c.ChannelLabel[0], "Orvik #0");
    EXPECT_EQ(c.ChannelLabel[96], "Orvik #96");
    EXPECT_EQ(c.ChannelAddress[0], "192.168.90.1");
    EXPECT_EQ(c.ChannelAddress[1], "192.168.90.1");
    EXPECT_EQ(c.ChannelAddress[6], "192.168.90.2");
    EXPECT_EQ(c.ChannelAddress[32], "192.168.90.8");
    EXPECT_EQ(c.ChannelAddress2[32], "192.168.91.8");
    EXPECT_EQ(c.ChannelAddress[33], "");
    EXPECT_EQ(c.ChannelEnabled[0], true);
    EXPECT_EQ(c.ChannelEnabled[32], true);
    EXPECT_EQ(c.ChannelEnabled[33], false);
    EXPECT_EQ(c.ChannelEnabled[96], false);
    EXPECT_EQ(c.ChannelAutoInput[5], true);
    EXPECT_EQ(c.ChannelKeyLock[5], false);
    EXPECT_EQ(c.ChannelNic[5], 1);
    EXPECT_EQ(c.ChannelNic2[5], 2);
    for (int d = 1; d <= 8; ++d) {
        SCOPED_TRACE(d);
        const auto& dom = settings->ServerDomains[d];
        EXPECT_EQ(dom.Name, "Domain " + std::to_string(d));
        EXPECT_EQ(dom.Unicode, d == 1);
        EXPECT_EQ(dom.SizeCode, d == 1 ? 2 : 0);
        EXPECT_EQ(dom.ReloadOnComError, true);
        EXPECT_EQ(dom.BulkDownload, false);
    }
    EXPECT_EQ(settings->general.VideoStandardPal, false);
    EXPECT_FALSE(fs::exists(Ini()));   // loading never creates the file
}

TEST_F(SettingsStore, AfterOneSaveLabelsAreByteCodesAndReadBack) {
    Restart();
    settings->channels.ChannelLabel[7] = "A1";
    settings->channels.ChannelLabel[8] = "\xCE\x95\xCE\xBB";   // Greek: outside the code page
    settings->ServerDomains[3].Name = "News \xE2\x82\xAC";
    ASSERT_TRUE(SaveSettings(*settings).ok());

    platform::IniFile f;
    ASSERT_TRUE(f.Load(Ini()).ok());
    EXPECT_EQ(f.Get("QVX_HD", "QVX_HD", ""), "1");
    EXPECT_EQ(f.Get("General_Settings", "Unicode_Enabled", ""), "1");
    EXPECT_EQ(f.Get("General_Settings", "Version", ""), "300");
    EXPECT_EQ(f.Get("SV 7", "SV_Label", ""), "65-0-49-0");
    EXPECT_EQ(f.Get("SV 0", "SV_Label", ""), EncodeByteCodes("Orvik #0"));
    EXPECT_EQ(f.Get("VozavIvav_Domain_1", "Name", ""), EncodeByteCodes("Domain 1"));
    // Domain 1 was forced to Unicode by the fresh start; the save keeps it so.
    EXPECT_EQ(f.Get("VozavIvav_Domain_1", "Unicode", ""), "1");

    const LoadFlags flags = Restart();
    EXPECT_TRUE(flags.ByteCodedLabels);
    EXPECT_FALSE(flags.LegacyUnicode);
    EXPECT_EQ(settings->channels.ChannelLabel[7], "A1");
    EXPECT_EQ(settings->channels.ChannelLabel[8], "\xCE\x95\xCE\xBB");
    EXPECT_EQ(settings->ServerDomains[3].Name, "News \xE2\x82\xAC");
    EXPECT_EQ(settings->channels.ChannelLabel[50], "Orvik #50");

    // From now on domain 1 follows its own key.
    ASSERT_TRUE(WriteIni(Ini(), "VozavIvav_Domain_1", "Unicode", "0").ok());
    Restart();
    EXPECT_EQ(settings->ServerDomains[1].Unicode, false);
}

TEST_F(SettingsStore, TheFileMarksDecideHowLabelsAreRead) {
    struct Row {
        const char* what;
        std::string file;
        bool byte_coded, legacy;
        const char* label;        // SV 1 label after the load
        bool domain1_unicode;
    };
    const Row rows[] = {
        {"QVX_HD 1 and no Version: plain labels",
         "[QVX_HD]\nQVX_HD=1\n[SV 1]\nSV_Label=Main\n", false, false, "Main", false},
        {"QVX_HD 0, Unicode_Enabled 0, Version 300: plain, domain 1 not forced",
         "[QVX_HD]\nQVX_HD=0\n[General_Settings]\nUnicode_Enabled=0\nVersion=300\n"
         "[SV 1]\nSV_Label=Main\n", false, false, "Main", false},
        {"no QVX_HD, Unicode_Enabled 1, Version 300: byte codes and domain 1 forced",
         "[General_Settings]\nVersion=300\n[SV 1]\nSV_Label=77-0\n"
         "[VozavIvav_Domain_1]\nUnicode=0\n", true, true, "M", true},
        {"saved file: byte codes, a plain label reads as the empty text",
         "[QVX_HD]\nQVX_HD=1\n[General_Settings]\nVersion=300\n[SV 1]\nSV_Label=Main\n",
         true, false, "", false},
        {"saved file: a label that is no byte codes keeps its default",
         "[QVX_HD]\nQVX_HD=1\n[General_Settings]\nVersion=300\n[SV 1]\nSV_Label=300-0\n",
         true, false, "Orvik #1", false},
        {"Version that is not a number counts as 0",
         "[QVX_HD]\nQVX_HD=1\n[General_Settings]\nVersion=abc\n[SV 1]\nSV_Label=77-0\n",
         false, false, "77-0", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        WriteBytes(Ini(), r.file);
        const LoadFlags f = Restart();
        EXPECT_EQ(f.ByteCodedLabels, r.byte_coded);
        EXPECT_EQ(f.LegacyUnicode, r.legacy);
        EXPECT_EQ(settings->channels.ChannelLabel[1], r.label);
        EXPECT_EQ(settings->ServerDomains[1].Unicode, r.domain1_unicode);
    }
}

TEST_F(SettingsStore, PlainLabelsAreWrittenEncodedByTheNextSave) {
    WriteBytes(Ini(), "[QVX_HD]\r\nQVX_HD=1\r\n[SV 1]\r\nSV_Label=A1\r\n");
    Restart();
    EXPECT_EQ(settings->channels.ChannelLabel[1], "A1");
    ASSERT_TRUE(SaveSettings(*settings).ok());
    EXPECT_EQ(ReadIni(Ini(), "SV 1", "SV_Label", ""), "65-0-49-0");
    Restart();
    EXPECT_EQ(settings->channels.ChannelLabel[1], "A1");
}

TEST_F(SettingsStore, FlagsAreOnOnlyWhenTheValueReadsAsOne) {
    struct Row { const char* value; bool want; };
    const Row rows[] = {
        {"1", true}, {"1.0", true}, {" 1 ", true}, {"01", true}, {"1 garbage", true},
        {"-1", false}, {"yes", false}, {"true", false}, {"", false}, {"2", false},
        {"0.5", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string("\"") + r.value + "\"");
        WriteBytes(Ini(), std::string("[SV 4]\nSV_Key_Lock=") + r.value + "\nSV_Auto_Input=" +
                              r.value + "\n");
        Restart();
        EXPECT_EQ(settings->channels.ChannelKeyLock[4], r.want);
        EXPECT_EQ(settings->channels.ChannelAutoInput[4], r.want);   // default "1" does not apply
    }
}

TEST_F(SettingsStore, SectionsAreNamedWithTheBlank) {
    WriteBytes(Ini(), "[SV7]\nSV_IP_Address=10.0.0.7\n[sv 8]\nSV_IP_Address=10.0.0.8\n");
    Restart();
    EXPECT_EQ(settings->channels.ChannelAddress[7], "192.168.90.2");   // SV7 is another section
    EXPECT_EQ(settings->channels.ChannelAddress[8], "10.0.0.8");       // case does not matter
}

TEST_F(SettingsStore, BlankAddressDisablesTheChannel) {
    WriteBytes(Ini(), "[SV 3]\nSV_IP_Address=   \n[SV 40]\nSV_IP_Address=10.1.1.1\n");
    Restart();
    EXPECT_EQ(settings->channels.ChannelEnabled[3], false);
    EXPECT_EQ(settings->channels.ChannelEnabled[40], true);
}

TEST_F(SettingsStore, LineBreaksAndLongValues) {
    Restart();
    settings->channels.ChannelAddress[2] = "10.0.0.1\r\nSV_Key_Lock=1";
    ASSERT_TRUE(SaveSettings(*settings).ok());
    const std::string bytes = ReadBytes(Ini());
    EXPECT_NE(bytes.find("SV_IP_Address=10.0.0.1  SV_Key_Lock=1\r\n"), std::string::npos);
    Restart();
    EXPECT_EQ(settings->channels.ChannelAddress[2], "10.0.0.1  SV_Key_Lock=1");
    EXPECT_EQ(settings->channels.ChannelKeyLock[2], false);
    // A value past the 254 characters a read gives is refused by the save, the file left as it
    // is; one a file holds already (written by hand) is read cut.
    settings->channels.ChannelAddress2[2] = std::string(300, '7');
    EXPECT_FALSE(SaveSettings(*settings).ok());
    EXPECT_EQ(ReadBytes(Ini()), bytes);
    ASSERT_TRUE(WriteIni(Ini(), "SV 2", "SV_IP_Address_2", std::string(300, '7')).ok());
    Restart();
    EXPECT_EQ(settings->channels.ChannelAddress2[2], std::string(254, '7'));
}

TEST_F(SettingsStore, SaveKeepsWhatItDoesNotWrite) {
    WriteBytes(Ini(),
               "; settings of studio B\r\n[EventBase]\r\nLast_File=/data/today.ebf\r\n"
               "[General_Settings]\r\nExtend_Record=1\r\nVideo_Standard= PAL \r\n"
               "[SV 1]\r\nSV_Nic_Card=3\r\nCustom=kept\r\n");
    Restart();
    EXPECT_EQ(settings->general.VideoStandardPal, true);
    EXPECT_EQ(settings->channels.ChannelNic[1], 3);
    ASSERT_TRUE(SaveSettings(*settings).ok());
    const std::string bytes = ReadBytes(Ini());
    // Keys already in the file keep their places; new keys follow the section's last key.
    EXPECT_EQ(bytes.rfind("; settings of studio B\r\n[EventBase]\r\nLast_File=/data/today.ebf\r\n"
                          "[General_Settings]\r\nExtend_Record=1\r\nVideo_Standard=PAL\r\n"
                          "Unicode_Enabled=1\r\nVersion=300\r\nSpotBase_Color_1=",
                          0),
              0u)
        << bytes.substr(0, 300);
    EXPECT_NE(bytes.find("\r\n[SV 1]\r\nSV_Nic_Card=3\r\nCustom=kept\r\nSV_Label="),
              std::string::npos);
    EXPECT_EQ(bytes.find("Extend_Record"), bytes.rfind("Extend_Record"));
    EXPECT_EQ(ReadIni(Ini(), "EventBase", "Last_File", ""), "/data/today.ebf");
}

// A QVX.INI that an operator saved from a text editor as UTF-8 (with its byte order mark) or as
// "Unicode" still holds the station's settings: its first section is read (QVX_HD, so domain 1 is
// not forced to Unicode), and the next save keeps the settings and the file's form.
TEST_F(SettingsStore, AFileSavedByATextEditorKeepsItsSettings) {
    const std::string plain =
        "[QVX_HD]\r\nQVX_HD=1\r\n[General_Settings]\r\nVersion=300\r\nVideo_Standard=PAL\r\n"
        "[SV 1]\r\nSV_Label=77-0\r\nSV_IP_Address=10.0.0.1\r\n";
    std::string utf16 = "\xFF\xFE";
    for (char c : plain) utf16 += std::string{c, '\0'};
    struct Row {
        const char* what;
        std::string file;
        std::string head;   // how the saved file begins
    };
    const Row rows[] = {
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + plain, "\xEF\xBB\xBF[QVX_HD]\r\nQVX_HD=1\r\n"},
        {"UTF-16", utf16, std::string("\xFF\xFE[\0Q\0V\0X\0_\0H\0D\0]\0\r\0\n\0", 22)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        WriteBytes(Ini(), r.file);
        const LoadFlags f = Restart();
        EXPECT_TRUE(f.ByteCodedLabels);
        EXPECT_FALSE(f.LegacyUnicode);
        EXPECT_FALSE(settings->ServerDomains[1].Unicode);
        EXPECT_TRUE(settings->general.VideoStandardPal);
        EXPECT_EQ(settings->channels.ChannelLabel[1], "M");
        ASSERT_TRUE(SaveSettings(*settings).ok());
        const std::string bytes = ReadBytes(Ini());
        EXPECT_EQ(bytes.compare(0, r.head.size(), r.head), 0);
        // One section of each name: the save wrote into the file's own sections.
        const std::string marker = r.head.substr(0, 2) == "\xFF\xFE" ? std::string("[\0Q\0V\0X\0_\0H\0D\0]\0", 16) : "[QVX_HD]";
        EXPECT_EQ(bytes.find(marker), bytes.rfind(marker));
        Restart();
        EXPECT_TRUE(settings->general.VideoStandardPal);
        EXPECT_EQ(settings->channels.ChannelLabel[1], "M");
        EXPECT_FALSE(settings->ServerDomains[1].Unicode);
    }
}

// A "Unicode" file holding a character the file's code page lacks cannot be rewritten whole without
// losing it: it is refused, the station runs on its defaults and no save replaces the file.
TEST_F(SettingsStore, AUnicodeFileTheCodePageCannotHoldIsNeverRewritten) {
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[SV 1]\r\nSV_Label=")) utf16 += std::string{c, '\0'};
    utf16 += std::string("\xA3\x03", 2);   // a Greek letter
    WriteBytes(Ini(), utf16);
    settings = std::make_unique<Settings>();
    settings->paths = IniPathsFor(folder.string());
    EXPECT_FALSE(LoadSettings(*settings).status.ok());
    EXPECT_FALSE(SaveSettings(*settings).ok());
    EXPECT_EQ(ReadBytes(Ini()), utf16);
}

// "pal" typed by hand means PAL too: taking it for NTSC would run the station at 30 frames per
// second and the next save would make the mistake permanent.
TEST_F(SettingsStore, VideoStandardIsPalInAnyLetterCase) {
    struct Row { const char* value; bool pal; const char* written; };
    const Row rows[] = {{"PAL", true, "PAL"},    {" PAL ", true, "PAL"},   {"pal", true, "PAL"},
                        {"Pal", true, "PAL"},    {"NTSC", false, "NTSC"},  {"", false, "NTSC"},
                        {"PAL-M", false, "NTSC"}, {"P AL", false, "NTSC"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        WriteBytes(Ini(), std::string("[General_Settings]\nVideo_Standard=") + r.value + "\n");
        Restart();
        EXPECT_EQ(settings->general.VideoStandardPal, r.pal);
        ASSERT_TRUE(SaveSettings(*settings).ok());
        EXPECT_EQ(ReadIni(Ini(), "General_Settings", "Video_Standard", ""), r.written);
    }
}

// QVX.INI could not be read at the start (a folder in its place here, a file the station may not
// read in the field), so every table runs on its defaults. Once the file can be read again, a
// save (a settings window's Apply, the clip store's raised size) must not write those defaults
// over it: it is refused and the file keeps every setting; a start that reads the file saves.
TEST_F(SettingsStore, ASaveAfterAFileThatCouldNotBeReadAtTheStartLeavesTheFileAlone) {
    fs::create_directories(fs::path(Ini()) / "x");
    const LoadResult unread = LoadSettings(*settings);
    ASSERT_FALSE(unread.status.ok());

    fs::remove_all(Ini());
    const std::string file = "[General_Settings]\r\nBanner=Studio A\r\n[Channel_1]\r\nLabel=Ingest 1\r\n";
    WriteBytes(Ini(), file);
    settings->general.Banner = "Typed after the start";
    const platform::IniStatus st = SaveSettings(*settings);
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.message.find(Ini()), std::string::npos) << st.message;
    EXPECT_NE(st.message.find(unread.status.message), std::string::npos) << st.message;
    EXPECT_EQ(ReadBytes(Ini()), file) << "the file keeps its settings";
    // A copy of the tables (a settings window's working copy) is refused the same way.
    const Settings copy = *settings;
    EXPECT_FALSE(SaveSettings(copy).ok());
    EXPECT_EQ(ReadBytes(Ini()), file);

    ASSERT_TRUE(LoadSettings(*settings).status.ok());
    EXPECT_EQ(settings->general.Banner, "Studio A");
    EXPECT_TRUE(SaveSettings(*settings).ok());
    EXPECT_NE(ReadBytes(Ini()).find("Banner=Studio A\r\n"), std::string::npos);
}

TEST_F(SettingsStore, FailedSaveIsReportedAndChangesNothing) {
    Restart();
    settings->channels.ChannelLabel[1] = "Changed";
    settings->paths = IniPathsFor((folder / "missing").string());
    const platform::IniStatus st = SaveSettings(*settings);
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.message.find("QVX.INI"), std::string::npos) << st.message;
    EXPECT_EQ(settings->channels.ChannelLabel[1], "Changed");

    // A QVX.INI that exists but cannot be read is neither loaded over nor replaced.
    settings->paths = IniPathsFor(folder.string());
    fs::create_directory(Ini());
    EXPECT_FALSE(SaveSettings(*settings).ok());
    EXPECT_TRUE(fs::is_directory(Ini()));
    Settings fresh;
    fresh.paths = settings->paths;
    EXPECT_FALSE(LoadSettings(fresh).status.ok());
    EXPECT_EQ(fresh.channels.ChannelLabel[1], "Orvik #1");   // defaults all the same
}

// Every value form written and read back through a list of keys of our own.
TEST(SettingsForms, EveryFormRoundTrips) {
    struct Fields {
        bool flag = true, flag_text = true, pal = true;
        int16_t i16 = -32768, list = 11;
        uint8_t byte = 255;
        int32_t i32 = 65535;
        double colour = 12632256;
        std::string tc = "00:00:15;00", text = "  Studio  ", trimmed = "  Banner  ",
                    label = "\xD0\x9C\xD0\xBE", constant;
    } in, out;
    const auto table = [](Fields& f) {
        SettingsTable t;
        t.Flag("S", "Flag", f.flag, "0");
        t.FlagByText("S", "FlagByText", f.flag_text, "0");
        t.Int16("S", "Int16", f.i16, "0");
        t.ListChoice("S", "List", f.list, "0");
        t.Byte("S", "Byte", f.byte, "0");
        t.Int32("S", "Int32", f.i32, "0");
        t.Colour("S", "Colour", f.colour, "0");
        t.Timecode("S", "Timecode", f.tc, "");
        t.Text("S", "Text", f.text, "");
        t.TextTrimmed("S", "Trimmed", f.trimmed, "");
        t.Label("S", "Label", f.label, "");
        t.VideoStandard("S", "Standard", f.pal, "NTSC");
        t.Constant("S", "Constant", "fixed");
        return t;
    };
    platform::IniFile file;
    SaveKeys(table(in).Keys(), file);
    EXPECT_EQ(file.Bytes(),
              "[S]\r\nFlag=1\r\nFlagByText=1\r\nInt16=-32768\r\nList=11\r\nByte=255\r\n"
              "Int32=65535\r\nColour=12632256\r\nTimecode=00:00:15;00\r\nText=  Studio  \r\n"
              "Trimmed=Banner\r\nLabel=28-4-62-4\r\nStandard=PAL\r\nConstant=fixed\r\n");
    LoadKeys(table(out).Keys(), file, LoadFlags{true, false});
    EXPECT_EQ(out.flag, true);
    EXPECT_EQ(out.flag_text, true);
    EXPECT_EQ(out.i16, -32768);
    EXPECT_EQ(out.list, 11);
    EXPECT_EQ(out.byte, 255);
    EXPECT_EQ(out.i32, 65535);
    EXPECT_EQ(out.colour, 12632256);
    EXPECT_EQ(out.tc, "00:00:15;00");
    EXPECT_EQ(out.text, "Studio");   // values are read trimmed
    EXPECT_EQ(out.trimmed, "Banner");
    EXPECT_EQ(out.label, in.label);
    EXPECT_EQ(out.pal, true);
}

TEST(SettingsForms, NumbersThatDoNotFitTakeTheDefault) {
    struct Row { const char* i16; const char* byte; const char* i32; int16_t want16; uint8_t want8; int32_t want32; };
    const Row rows[] = {
        {"40000", "300", "1e10", 7, 9, 11},
        {"-32769", "-1", "-3000000000", 7, 9, 11},
        {"2.5", "254.5", "-2.5", 2, 254, -2},
        {"&H10", "&HFF", "&O10", 16, 255, 8},
        {"", "", "", 0, 0, 0},
        {"x", "y", "z", 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.i16) + " / " + r.byte + " / " + r.i32);
        int16_t i16 = 0;
        uint8_t byte = 0;
        int32_t i32 = 0;
        SettingsTable t;
        t.Int16("S", "A", i16, "7");
        t.Byte("S", "B", byte, "9");
        t.Int32("S", "C", i32, "11");
        platform::IniFile file;
        file.Parse(std::string("[S]\nA=") + r.i16 + "\nB=" + r.byte + "\nC=" + r.i32 + "\n");
        LoadKeys(t.Keys(), file, LoadFlags{});
        EXPECT_EQ(i16, r.want16);
        EXPECT_EQ(byte, r.want8);
        EXPECT_EQ(i32, r.want32);
    }
}

TEST(SettingsForms, CorrectionsAndReadOnlyKeys) {
    int16_t rotate = 0;
    bool extend = false;
    std::string append;
    SettingsTable t;
    t.Int16("G", "QC_Rotate", rotate, "2").after_load = [&rotate](const LoadFlags&) {
        if (rotate > 11) rotate = 2;
    };
    t.Flag("G", "Extend_Record", extend, "0").written = false;
    t.Text("G", "Protect_Append", append, "P").after_load = [&append](const LoadFlags&) {
        if (CharCount(append) > 5) append = Mid(append, 1, 5);
    };
    platform::IniFile file;
    file.Parse("[G]\nQC_Rotate=15\nExtend_Record=1\nProtect_Append=Protect\n");
    LoadKeys(t.Keys(), file, LoadFlags{});
    EXPECT_EQ(rotate, 2);
    EXPECT_EQ(extend, true);
    EXPECT_EQ(append, "Prote");
    extend = false;
    SaveKeys(t.Keys(), file);
    EXPECT_EQ(file.Bytes(), "[G]\r\nQC_Rotate=2\r\nExtend_Record=1\r\nProtect_Append=Prote\r\n");
}

// The bytes a fresh station writes on its first save. The expected file grows as sections are
// added; regenerate it with QVX_UPDATE_GOLDEN=1 and review the difference.
TEST_F(SettingsStore, FreshStartSaveWritesTheExpectedFile) {
    Restart();
    ASSERT_TRUE(SaveSettings(*settings).ok());
    const std::string bytes = ReadBytes(Ini());
    const fs::path golden = fs::path(QVX_CORE_GOLDEN_DIR) / "fresh_start_QVX.INI";
    if (std::getenv("QVX_UPDATE_GOLDEN")) WriteBytes(golden, bytes);
    const std::string want = ReadBytes(golden);
    ASSERT_FALSE(want.empty()) << "missing " << golden;
    EXPECT_EQ(bytes, want);
    // Saving again without a change gives the same bytes.
    Restart();
    ASSERT_TRUE(SaveSettings(*settings).ok());
    EXPECT_EQ(ReadBytes(Ini()), want);
}

}  // namespace
