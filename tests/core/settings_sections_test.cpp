// The sections of QVX.INI: defaults, hand-edited values, corrections, label storage and the
// orders of the load and the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <unistd.h>

#include "core/settings_store.h"
#include "core/text_utils.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace qvx;

using qvx_test::ReadBytes;
using qvx_test::WriteBytes;

// A number as text; a flag as the tables below write it: -1 on, 0 off.
template <class V>
std::string T(V v) {
    // Flags need a branch of their own, as the cast below would turn true into 1. Other types go
    // through long long, so an 8-bit field prints as a number and not as a character.
    if constexpr (std::is_same_v<V, bool>) return v ? "-1" : "0";
    else return std::to_string(static_cast<long long>(v));
}

// A station program folder of its own; Restart() is a fresh station start on the file there.
class SettingsSections : public ::testing::Test {
protected:
    // mkdtemp writes the name it picked over the XXXXXX, which is why the template is a modifiable
    // string. A folder for each test keeps one test's QVX.INI out of the next.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "settings_sections_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        settings = std::make_unique<Settings>();
    }
    void TearDown() override {
        std::error_code ec;
        // The error code form does not throw, so a file that cannot be removed does not turn a
        // passed test into a failed one.
        fs::remove_all(folder, ec);
    }
    fs::path Ini() const { return folder / "QVX.INI"; }
    // Puts a prepared file in place of QVX.INI. It has to run before Restart(), which is what
    // reads the file.
    void UseFixture(const char* name) {
        // The hand-written files sit beside the expected ones.
        fs::copy_file(fs::path(QVX_CORE_GOLDEN_DIR).parent_path() / "fixtures" / name, Ini(),
                      fs::copy_options::overwrite_existing);
    }
    // Replaces the whole settings object before loading, so edits that were not saved, and flags
    // held only in memory, are gone as after a real restart. References into the old object are
    // invalid afterwards. The paths must be set first because the load finds its file through
    // them. A failed load is reported here, and the flags are still returned.
    LoadFlags Restart() {
        settings = std::make_unique<Settings>();
        settings->paths = IniPathsFor(folder.string());
        const LoadResult r = LoadSettings(*settings);
        EXPECT_TRUE(r.status.ok()) << r.status.message;
        return r.flags;
    }
    // The assertion leaves only this helper: after a failed save the test is marked as failed but
    // goes on with its next line.
    void Save() { ASSERT_TRUE(SaveSettings(*settings).ok()); }
    // Reads the key from disk, past the settings in memory. The fallback text tells a key that is
    // absent from one that is present but empty.
    std::string Written(const char* section, const char* key) {
        return ReadIni(Ini().string(), section, key, "<missing>");
    }
    fs::path folder;
    std::unique_ptr<Settings> settings;
};

// One comparison, with both sides already turned into text, so that numbers, flags and joined
// fields fit in the same table.
struct Row {
    const char* what;
    std::string got;
    std::string want;
};

void Check(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        // Names the row in the failure message. With EXPECT_EQ the remaining rows still run, so
        // one start can show several wrong values.
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.got, r.want);
    }
}

// Runs without a QVX.INI in the folder, so the values come from the defaults in the program. The
// rows are samples: they take first, last and middle elements of the arrays, where a wrong index
// or a wrong numbering rule would show.
TEST_F(SettingsSections, FreshStartGivesTheDefaultsOfEverySection) {
    Restart();
    // Bound after Restart(), which replaces the object; a reference taken before it would point to
    // the old one.
    const Settings& s = *settings;
    const GeneralSettings& g = s.general;
    // Many defaults are computed from the element's number. Channel 6 is the second codec of
    // server 2, since each server takes four channels, and channel 32 is codec 4 of server 8; from
    // channel 33 the address is empty. Deck 1 has input 97 and deck 16 output 112, both 96 plus
    // the deck number. Processing amplifier 3 uses 43 on SDI and converter 5 uses 45, both 40 plus
    // the number, while their CMP side uses the plain number.
    Check({
        {"network card 1", g.NetworkCardIp[1], "192.168.90.131"},
        {"network card 4 unused", g.NetworkCardIp[4], ""},
        {"SpotBase colour 2", T(static_cast<long long>(g.SpotBaseColors[2])), "9756653"},
        {"EventBase colour 4", T(static_cast<long long>(g.EventBaseColors[4])), "16711808"},
        {"yellow time", T(g.EventBaseYellowTime), "2"},
        {"station role", T(g.EventBaseMaster), "1"},
        {"default duration 16", g.DefaultDurations[16], "02:00:00;00"},
        {"split 5", g.SegmentingSplitDurations[5], "00:10:00;00"},
        {"gang channels", T(g.GangChannels), "16"},
        {"crash prefix", g.SVCrashRecordPrefix, "Crash-"},
        {"crash duration", g.SVCrashRecordDuration, "05:00:00;00"},
        {"kill days", T(g.EventBaseKillDays), "30"},
        {"UDP ID", g.SVUDPAddress, "1"},
        {"QC channels", T(g.QCChannels), "32"},
        {"QC rotate", T(g.QCRotate), "2"},
        {"30 frames per second", T(g.VideoStandardPal), "0"},
        {"controller port", T(g.SearchKnobComPort), "2"},
        {"controller type", T(g.SearchKnobType), "1"},
        {"font 1", g.FontNames[1] + "/" + T(g.FontSizes[1]), "Arial Narrow/10"},
        {"font 6", g.FontNames[6] + "/" + T(g.FontSizes[6]), "MS Sans Serif/8"},
        {"slot 3 bold", T(g.FontBold[3]), "-1"},
        {"slot 1 not bold", T(g.FontBold[1]), "0"},
        {"layout name 2", g.SpecialLayoutNames[2], "2"},
        {"protect append", g.ProtectAppend[1], "P"},
        {"auto load", T(g.EventBaseAutoLoad), "-1"},
        {"drop frame presets", T(g.PresetDropFrame), "-1"},
        {"cue back", g.CueBackTime, "00:00:10;00"},
        {"user field 3", g.UserFieldTitles[3], "User Field #3"},
        {"QC output label", g.QCRouterOutputLabel, "0"},
        // Server channels: the eight-servers-of-four-codecs layout.
        {"channel 0 codec", T(s.channels.ChannelCodec[0]), "1"},
        {"channel 1 codec", T(s.channels.ChannelCodec[1]), "1"},
        {"channel 6", s.channels.ChannelAddress[6] + " codec " + T(s.channels.ChannelCodec[6]),
         "192.168.90.2 codec 2"},
        {"channel 32", s.channels.ChannelAddress[32] + " codec " + T(s.channels.ChannelCodec[32]),
         "192.168.90.8 codec 4"},
        {"channel 33", s.channels.ChannelAddress[33] + " codec " + T(s.channels.ChannelCodec[33]),
         " codec 1"},
        {"channel 0 routing",
         T(s.channels.ChannelSourceInput[0]) + s.channels.ChannelSourceName[0] + "/" +
             T(s.channels.ChannelDestinationOutput[0]) + s.channels.ChannelDestinationName[0],
         "0IN 0/0OUT 0"},
        {"channel 96 port", s.channels.ChannelPort[96], "331"},
        {"audio level 16 of channel 96", T(s.channels.ChannelAudioLevels[16][96]), "32767"},
        // Tape decks, routers, test centre.
        {"deck 16 label", s.vtrs.VTRLabel[16], "VTR# 16"},
        {"deck 1", s.vtrs.VTRIPAddress[1] + ":" + s.vtrs.VTRPort[1] + " #" + T(s.vtrs.VTRNumber[1]),
         "192.168.90.131:890 #1"},
        {"deck 1 source", T(s.vtrs.VTRSourceRouter[1]) + "/" + T(s.vtrs.VTRSourceInput[1]) + " " +
                              s.vtrs.VTRSourceName[1],
         "1/97 IN 97"},
        {"deck 16 destination", s.vtrs.VTRDestinationName[16], "OUT 112"},
        {"deck servo check", T(s.vtrs.VTRServoCheck[1]), "-1"},
        {"router 8", s.routers.RTRLabel[8] + " #" + T(s.routers.RTRNumber[8]), "Router 8 #8"},
        {"test centre", T(s.testCenter.TestCenterAutoEnabled) + " " +
                            T(s.testCenter.TestCenterRouter) + " " +
                            T(s.testCenter.TestCenterOutput) + " " +
                            s.testCenter.TestCenterOutputName,
         "0 1 1 OUT 1"},
        // Processing amplifier 3 and GPI unit 2.
        {"proc 3 label", s.procs.ProcLabel[3], "Proc# 3"},
        {"proc 3 address", s.procs.ProcIPAddress[3] + ":" + s.procs.ProcPort[3], "192.168.90.142:4750"},
        {"proc 3 DCN", s.procs.ProcDcnNumber[3], "5057201C"},
        {"proc 3 SDI", T(s.procs.ProcSdiSourceInput[3]) + s.procs.ProcSdiSourceName[3] + "/" +
                           T(s.procs.ProcSdiDestinationOutput[3]) + s.procs.ProcSdiDestinationName[3],
         "43IN 43/43OUT 43"},
        {"proc 3 CMP", T(s.procs.ProcCmpSourceRouter[3]) + ":" + T(s.procs.ProcCmpSourceInput[3]) +
                           s.procs.ProcCmpSourceName[3] + "/" +
                           T(s.procs.ProcCmpDestinationOutput[3]) + s.procs.ProcCmpDestinationName[3],
         "2:3IN 3/3OUT 3"},
        {"proc 3 gains", T(s.procs.ProcLuma[3]) + T(s.procs.ProcBlack[3]) + T(s.procs.ProcHue[3]) +
                             T(s.procs.ProcGain2Left[3]),
         "128128128128"},
        {"proc 3 flags", T(s.procs.ProcBrevoSync[3]) + T(s.procs.ProcKelvoLink[3]) +
                             T(s.procs.ProcVideoAgc[3]),
         "-100"},
        {"GPI 2", s.gpis.GpiLabel[2] + " " + s.gpis.GpiIPAddress[2] + ":" + s.gpis.GpiPort[2] +
                      " #" + T(s.gpis.GpiNumber[2]),
         "GPI 2 192.168.90.131:890 #2"},
        {"GPI 2 output 36", s.gpis.GpiOutputLabels[2][36], "GPI 36"},
        // Converter 5.
        {"KV2 5", s.kv2s.KV2Label[5] + " " + s.kv2s.KV2IPAddress[5] + ":" + s.kv2s.KV2Port[5] + " " +
                      s.kv2s.KV2DcnNumber[5],
         "KV2# 5 192.168.90.144:4750 5057201C"},
        {"KV2 5 preset and type", T(s.kv2s.KV2PresetUnity[5]) + T(s.kv2s.KV2Type[5]), "11"},
        {"KV2 5 SDI", T(s.kv2s.KV2SdiSourceRouter[5]) + ":" + T(s.kv2s.KV2SdiSourceInput[5]) +
                          s.kv2s.KV2SdiSourceName[5] + "/" + T(s.kv2s.KV2SdiDestinationRouter[5]) +
                          ":" + T(s.kv2s.KV2SdiDestinationOutput[5]) +
                          s.kv2s.KV2SdiDestinationName[5],
         "1:45IN 45/1:45OUT 45"},
        {"KV2 5 CMP", T(s.kv2s.KV2CmpSourceRouter[5]) + ":" + T(s.kv2s.KV2CmpSourceInput[5]) +
                          s.kv2s.KV2CmpSourceName[5] + "/" + T(s.kv2s.KV2CmpDestinationRouter[5]) +
                          ":" + T(s.kv2s.KV2CmpDestinationOutput[5]) +
                          s.kv2s.KV2CmpDestinationName[5],
         "2:5IN 5/2:5OUT 5"},
        // Filters and key maps.
        {"filter 8 name", s.spotBaseFilters.SpotBaseFilterNames[8], "Filter 8"},
        {"filter 8 row 8", T(s.spotBaseFilters.SpotBaseFilterColumns[8][8]) + "'" +
                               s.spotBaseFilters.SpotBaseFilterTexts[8][8] + "'",
         "0''"},
        {"SV key 2", T(s.searchKnob.SearchKnobSVKeys[1]), "29"},
        {"VTR key 3", T(s.searchKnob.SearchKnobVTRKeys[2]), "21"},
        {"RTR keys 1 and 2 take", T(s.searchKnob.SearchKnobRTRKeys[0]) + T(s.searchKnob.SearchKnobRTRKeys[1]),
         "77"},
        {"Proc key 20", T(s.searchKnob.SearchKnobProcKeys[19]), "7"},
        // Feature sections.
        {"import ID", T(s.textImport.ImportIDStart) + "+" + T(s.textImport.ImportIDLength), "20+8"},
        {"import EOM", T(s.textImport.ImportEOMStart) + " fmt " + T(s.textImport.ImportEOMFormat),
         "62 fmt 8"},
        {"import bin", T(s.textImport.ImportBinStart) + "+" + T(s.textImport.ImportBinLength), "0+15"},
        {"Harkel", T(s.features.HarkelEnabled) + " " + s.features.HarkelFilePaths[2] + " " +
                       T(s.features.HarkelChannelCode),
         "0 C:\\Harkel2.txt 0"},
        {"Sub H in", s.features.FastSubClipInOffsets[8], "00:00:40;00"},
        {"Sub H out", s.features.FastSubClipOutOffsets[8], "00:00:05;00"},
        {"alarm box", s.features.AlarmBoxAddress + ":" + s.features.AlarmBoxPort + " out " +
                          T(s.features.AlarmBoxChannel) + " on " + T(s.features.AlarmBoxEnabled),
         "192.168.90.101:1395 out 1 on -1"},
    });
}

// The hand-edited file: every unusual value reads the way the station reads it.
TEST_F(SettingsSections, HandEditedFileLoadsIntoTheValuesTheStationUses) {
    UseFixture("hand_edited_QVX.INI");
    // The flags tell how the file stores its labels. This one is marked as byte-coded, so labels
    // are decoded, and a plain label in it decodes to an empty text.
    const LoadFlags flags = Restart();
    EXPECT_TRUE(flags.ByteCodedLabels);
    EXPECT_FALSE(flags.LegacyUnicode);
    const Settings& s = *settings;
    const GeneralSettings& g = s.general;
    // An unusual value meets one of several rules. A number too big for its field takes the
    // default, as 300 does for the gang channels, which go back to 16. One that fits but lies
    // outside the allowed range is corrected by the key's own rule, as preroll 75 becomes 59. An
    // empty number is 0, not the default. Flags differ too: bold compares the trimmed text, so
    // "1.0" is off, while trace reads a number, so "01" is on.
    Check({
        {"video standard pal", T(g.VideoStandardPal), "-1"},
        {"role 7 becomes master", T(g.EventBaseMaster), "1"},
        {"QC channels 30", T(g.QCChannels), "32"},
        {"QC rotate -1 stays", T(g.QCRotate), "-1"},
        {"preroll 75", T(g.EventBasePlayPrerollSeconds), "59"},
        {"protect append", g.ProtectAppend[1], "Prote"},
        {"protect append main", g.ProtectAppend[0], "MAINT"},
        {"bold by text 1.0", T(g.FontBold[1]), "0"},
        {"italic ' 1 '", T(g.FontItalic[2]), "-1"},
        {"hex hours", T(g.SVMaxRecordDuration), "12"},
        {"8-bit 300 takes the default", T(g.GangChannels), "16"},
        {"empty number", T(g.EventBaseKillDays), "0"},
        {"banner trimmed", g.Banner, "Studio B"},
        {"hex colour", T(static_cast<long long>(g.SpotBaseColors[3])), "65280"},
        {"2.5 rounds to 2", T(g.EventBaseYellowTime), "2"},
        {"3.5 rounds to 4", T(g.EventBaseRedTime), "4"},
        {"16-bit 99999 takes the default", T(g.SearchKnobComPort), "2"},
        {"controller on", T(g.SearchKnobEnabled), "-1"},
        {"digitize mode 3", T(g.DigitizeTimecodeMode), "1"},
        {"profile -2 stays", T(g.VozavIvavProfile), "-2"},
        {"extend record", T(g.ExtendRecord), "-1"},
        {"duration text unchecked", g.DefaultDurations[3], "garbage"},
        {"trace 01", T(s.ChannelTrace[0]), "-1"},
        {"card 1 missing", g.NetworkCardIp[1], "192.168.90.131"},
        {"card 2", g.NetworkCardIp[2], "10.1.2.3"},
        // Channels.
        {"Greek label", s.channels.ChannelLabel[1], "Στούντιο Α"},
        {"blank address", s.channels.ChannelAddress[1], ""},
        {"blank address disables", T(s.channels.ChannelEnabled[1]), "0"},
        {"hex codec", T(s.channels.ChannelCodec[1]), "3"},
        {"empty port", s.channels.ChannelPort[1], ""},
        {"domain", T(s.channels.ChannelDomain[1]), "3"},
        {"audio 65535", T(s.channels.ChannelAudioLevels[1][1]), "65535"},
        {"audio beyond 32 bits", T(s.channels.ChannelAudioLevels[2][1]), "32767"},
        {"audio -5 kept", T(s.channels.ChannelAudioLevels[3][1]), "-5"},
        {"SV7 is not channel 7", s.channels.ChannelAddress[7] + " " + T(s.channels.ChannelCodec[7]),
         "192.168.90.2 3"},
        {"plain label in a byte-coded file", s.channels.ChannelLabel[8], ""},
        {"label cut by the read limit loses whole characters only", s.channels.ChannelLabel[9],
         "Studio B – 晚间新闻直播录制频道第一演播室主控台备份线路与应急通道"},
        {"codes above 255 keep the default", s.channels.ChannelLabel[10], "Orvik #10"},
        // Domains.
        {"domain 1 follows its key", T(s.ServerDomains[1].Unicode), "0"},
        {"domain 2", s.ServerDomains[2].Name + " " + T(s.ServerDomains[2].SizeCode) + " " +
                         T(s.ServerDomains[2].Unicode),
         "Ειδήσεις 15 -1"},
        {"domain 2 unused: no rows", T(DomainRowCapacity(s, 2)), "0"},
        {"domain 3 code 0", T(DomainRowCapacity(s, 3)), "10000"},
        {"domain 1 code 2", T(DomainRowCapacity(s, 1)), "30000"},
        // Devices.
        {"VTR1 is not deck 1", s.vtrs.VTRLabel[1], "VTR# 1"},
        {"deck 2 label", s.vtrs.VTRLabel[2], "录像机 2"},
        {"deck 2 pre-roll", s.vtrs.VTRPreRoll[2], "00:00:07;00"},
        {"empty servo lock", T(s.vtrs.VTRServoCheck[2]), "0"},
        {"router 3 label with a surrogate pair", s.routers.RTRLabel[3], "Router 🎬"},
        {"router number 2.5", T(s.routers.RTRNumber[3]), "2"},
        {"test centre -1", T(s.testCenter.TestCenterAutoEnabled), "0"},
        {"test centre name", s.testCenter.TestCenterOutputName, "MON 1"},
        {"proc luma 70000", T(s.procs.ProcLuma[1]), "128"},
        {"proc key lock yes", T(s.procs.ProcKeyLock[1]), "0"},
        {"proc DCN as written", s.procs.ProcDcnNumber[1], "5057201c"},
        {"GPI output label", s.gpis.GpiOutputLabels[2][5], "Start VT"},
        {"KV2 type abc", T(s.kv2s.KV2Type[1]), "0"},
        {"KV2 preset octal", T(s.kv2s.KV2PresetUnity[1]), "10"},
        // Filters and key maps.
        {"Name1 is not filter 1", s.spotBaseFilters.SpotBaseFilterNames[1], "Filter 1"},
        {"filter 2 name", s.spotBaseFilters.SpotBaseFilterNames[2], "Promos ★"},
        {"Column_2_7: filter 2, row 7", T(s.spotBaseFilters.SpotBaseFilterColumns[2][7]), "8"},
        {"Filter_2_7", s.spotBaseFilters.SpotBaseFilterTexts[2][7], "NIKE*"},
        {"filter 7 row 2 untouched", T(s.spotBaseFilters.SpotBaseFilterColumns[7][2]), "0"},
        {"SV key 3 abc", T(s.searchKnob.SearchKnobSVKeys[2]), "0"},
        {"SV key 4 99", T(s.searchKnob.SearchKnobSVKeys[3]), "99"},
        {"RTR key 20", T(s.searchKnob.SearchKnobRTRKeys[19]), "-3"},
        {"SV key 1 default", T(s.searchKnob.SearchKnobSVKeys[0]), "8"},
        // Feature sections.
        {"empty ID start", T(s.textImport.ImportIDStart), "0"},
        {"EOM format", T(s.textImport.ImportEOMFormat), "11"},
        {"8-byte mode", T(s.features.EightByteModeOnly), "-1"},
        {"Harkel path trimmed", s.features.HarkelFilePaths[1], "/data/harkel one.txt"},
        {"Harkel code 256", T(s.features.HarkelChannelCode), "0"},
        {"Sub C in trimmed", s.features.FastSubClipInOffsets[3], "00:00:12;00"},
        {"UDF key with a blank is another key", s.features.UdfFileNames[1], ""},
        {"alarm output", T(s.features.AlarmBoxChannel), "3"},
        {"alarm enabled 2", T(s.features.AlarmBoxEnabled), "0"},
    });
}

// Follows the same file through a save. Values the load corrected are expected in their corrected
// form, and lines the station does not use must come through untouched.
TEST_F(SettingsSections, HandEditedFileIsWrittenBackCorrectedAndThenStaysPut) {
    UseFixture("hand_edited_QVX.INI");
    Restart();
    Save();
    // The keys are read from disk after the save. A flag that is -1 in the tables above stands in
    // the file as 1. "SV7" without the blank is not the section of channel 7, so its address stays
    // as the user wrote it. Keys the file did not have, such as UDF_File_1, are added with their
    // current value. The last row takes the first ten bytes to show that the leading comment was
    // not lost.
    Check({
        {"Video_Standard", Written("General_Settings", "Video_Standard"), "PAL"},
        {"EventBase_Master", Written("General_Settings", "EventBase_Master"), "1"},
        {"QC_Channels", Written("General_Settings", "QC_Channels"), "32"},
        {"QC_Rotate", Written("General_Settings", "QC_Rotate"), "-1"},
        {"preroll", Written("General_Settings", "EventBase_Play_Preroll_Seconds"), "59"},
        {"Protect_Append", Written("General_Settings", "Protect_Append"), "Prote"},
        {"Gang_Channels", Written("General_Settings", "Gang_Channels"), "16"},
        {"Banner", Written("General_Settings", "Banner"), "Studio B"},
        {"Extend_Record kept", Written("General_Settings", "Extend_Record"), "1"},
        {"Search_Knob_Enabled", Written("General_Settings", "Search_Knob_Enabled"), "1"},
        {"SV 8 label", Written("SV 8", "SV_Label"), ""},
        {"SV7 left alone", Written("SV7", "SV_IP_Address"), "10.0.0.7"},
        {"Destination_Name plain", Written("TEST_CENTER", "Destination_Name"), "MON 1"},
        {"GPI output plain", Written("GPI 2", "GPI_Output_5_Label"), "Start VT"},
        {"RTR_Button20", Written("Search_Knob", "RTR_Button20"), "-3"},
        {"Harkel path", Written("Harkel", "File_Path_1"), "/data/harkel one.txt"},
        {"fast sub-clip", Written("Fast_SubClip", "Sub_C_In"), "00:00:12;00"},
        {"UDF_File_1 added", Written("Fast_SubClip", "UDF_File_1"), ""},
        {"the comment stays", ReadBytes(Ini()).substr(0, 10), "; Studio B"},
    });
    // The first save may change the file, but from then on a start and a save must give the same
    // bytes. A correction that gave a different result on its own output would be caught here.
    const std::string first = ReadBytes(Ini());
    Restart();
    Save();
    EXPECT_EQ(ReadBytes(Ini()), first);
}

// Every clamp and correction the load makes, and what the next save writes for it.
TEST(SettingsCorrections, EveryClampAndCorrectionOfTheLoad) {
    using Get = std::function<std::string(const Settings&)>;
    // One key with a hand-written value, the field it lands in, the field's expected text, and the
    // text the next save must leave in the file. The last two differ where the file has its own
    // spelling, as with -1 in memory and PAL in the file.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        Get field;
        const char* want;
        const char* written;
    };
    const Get master = [](const Settings& s) { return T(s.general.EventBaseMaster); };
    const Get preroll = [](const Settings& s) { return T(s.general.EventBasePlayPrerollSeconds); };
    const Get qc = [](const Settings& s) { return T(s.general.QCChannels); };
    const Get rotate = [](const Settings& s) { return T(s.general.QCRotate); };
    const Get digitize = [](const Settings& s) { return T(s.general.DigitizeTimecodeMode); };
    const Get profile = [](const Settings& s) { return T(s.general.VozavIvavProfile); };
    const Get append = [](const Settings& s) { return s.general.ProtectAppend[1]; };
    const Get append_main = [](const Settings& s) { return s.general.ProtectAppend[0]; };
    const Get pal = [](const Settings& s) { return T(s.general.VideoStandardPal); };
    // Joins the flag and the address, because the load derives the one from the other: an address
    // of blanks is trimmed to nothing and disables the channel, giving "0" and a blank with
    // nothing after it.
    const Get enabled5 = [](const Settings& s) {
        return T(s.channels.ChannelEnabled[5]) + " " + s.channels.ChannelAddress[5];
    };
    const Get luma = [](const Settings& s) { return T(s.procs.ProcLuma[2]); };
    const Get harkel = [](const Settings& s) { return T(s.features.HarkelChannelCode); };
    // The audio channel is the first index and the server channel the second, so this is
    // SV_AUDIO_Channel_4 in section SV 2.
    const Get audio = [](const Settings& s) { return T(s.channels.ChannelAudioLevels[4][2]); };
    // The rows sit on both sides of each limit. Preroll is clamped to the nearest end, -5 to 0 and
    // 75 to 59. The others fall back to a fixed value: a master other than 1 or 2 becomes 1, and
    // 30, 36, 0 or -4 QC channels become 32. Rotate, digitize mode and profile are corrected only
    // when too large, so their negative values stay. The append text is cut to five characters,
    // not bytes, as the accented row shows.
    const Case cases[] = {
        {"General_Settings", "EventBase_Master", "3", master, "1", "1"},
        {"General_Settings", "EventBase_Master", "2", master, "2", "2"},
        {"General_Settings", "EventBase_Master", "255", master, "1", "1"},
        {"General_Settings", "EventBase_Master", "-1", master, "1", "1"},   // no 8-bit value
        {"General_Settings", "EventBase_Play_Preroll_Seconds", "75", preroll, "59", "59"},
        {"General_Settings", "EventBase_Play_Preroll_Seconds", "-5", preroll, "0", "0"},
        {"General_Settings", "EventBase_Play_Preroll_Seconds", "59", preroll, "59", "59"},
        {"General_Settings", "QC_Channels", "30", qc, "32", "32"},
        {"General_Settings", "QC_Channels", "12", qc, "12", "12"},
        {"General_Settings", "QC_Channels", "4", qc, "4", "4"},
        {"General_Settings", "QC_Channels", "0", qc, "32", "32"},
        {"General_Settings", "QC_Channels", "36", qc, "32", "32"},
        {"General_Settings", "QC_Channels", "-4", qc, "32", "32"},
        {"General_Settings", "QC_Rotate", "15", rotate, "2", "2"},
        {"General_Settings", "QC_Rotate", "11", rotate, "11", "11"},
        {"General_Settings", "QC_Rotate", "-1", rotate, "-1", "-1"},
        {"General_Settings", "VTR_Digitize_Default_Timecode_Mode", "3", digitize, "1", "1"},
        {"General_Settings", "VTR_Digitize_Default_Timecode_Mode", "2", digitize, "2", "2"},
        {"General_Settings", "VTR_Digitize_Default_Timecode_Mode", "-1", digitize, "-1", "-1"},
        {"General_Settings", "VozavIvav_Profile", "2", profile, "0", "0"},
        {"General_Settings", "VozavIvav_Profile", "1", profile, "1", "1"},
        {"General_Settings", "VozavIvav_Profile", "-2", profile, "-2", "-2"},
        {"General_Settings", "Protect_Append", "Protect", append, "Prote", "Prote"},
        {"General_Settings", "Protect_Append", "ÄÖÜßéx", append, "ÄÖÜßé", "ÄÖÜßé"},
        {"General_Settings", "Protect_Append", "", append, "", ""},
        {"General_Settings", "Protect_Append_Main", "MAINTEXT", append_main, "MAINT", "MAINT"},
        {"General_Settings", "Video_Standard", "pal", pal, "-1", "PAL"},
        {"General_Settings", "Video_Standard", "SECAM", pal, "0", "NTSC"},
        {"SV 5", "SV_IP_Address", "  ", enabled5, "0 ", ""},
        {"SV 5", "SV_IP_Address", " 10.0.0.5 ", enabled5, "-1 10.0.0.5", "10.0.0.5"},
        // Numbers that do not fit their field take the key's default.
        {"PROC 2", "PROC_Luma", "70000", luma, "128", "128"},
        {"PROC 2", "PROC_Luma", "-32768", luma, "-32768", "-32768"},
        {"Harkel", "File_32_Channels", "256", harkel, "0", "0"},
        {"Harkel", "File_32_Channels", "255", harkel, "255", "255"},
        {"SV 2", "SV_AUDIO_Channel_4", "2147483648", audio, "32767", "32767"},
        {"SV 2", "SV_AUDIO_Channel_4", "-2147483648", audio, "-2147483648", "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key + "=" + c.value);
        const std::string line = std::string(c.key) + "=" + c.value + "\r\n";
        // A case for the general settings is added directly below Version, inside the section
        // already open; any other case opens its own section after it. This avoids a second
        // General_Settings header in the text.
        const std::string general = "[General_Settings]\r\nVersion=300\r\n";
        // The file in memory, as its Windows-1252 bytes would stand on disk.
        platform::IniFile file;
        // The text in this source is UTF-8, so it is converted first; otherwise each accented
        // letter would reach the parser as two bytes.
        file.Parse(Utf8ToWindows1252("[QVX_HD]\r\nQVX_HD=1\r\n" + general +
                                     (std::string(c.section) == "General_Settings"
                                          ? line
                                          : "[" + std::string(c.section) + "]\r\n" + line)));
        // Makes sure the parsed file really holds the value under test. Without this a misspelt
        // row could pass on the default alone, for instance where the default equals the wanted
        // value.
        ASSERT_EQ(file.Get(c.section, c.key, "<missing>"), Trim(c.value));
        // A new object for each case, so no field keeps a value that an earlier row loaded.
        auto loaded = std::make_unique<Settings>();
        LoadSettingsFrom(*loaded, file);
        EXPECT_EQ(c.field(*loaded), c.want);
        // Saves into the same file object, so load, correction and save are checked without
        // touching the disk.
        SaveSettingsTo(*loaded, file);
        EXPECT_EQ(file.Get(c.section, c.key, "<missing>"), c.written);
    }
}

// Files written before labels were byte-coded hold plain labels; the first save encodes them.
TEST_F(SettingsSections, PlainLabelsOfAnOlderFileAreKeptAndEncodedByTheNextSave) {
    // This file has no mark for byte-coded labels, so its labels must be taken as they stand
    // instead of being decoded.
    UseFixture("plain_labels_QVX.INI");
    const LoadFlags flags = Restart();
    EXPECT_FALSE(flags.ByteCodedLabels);
    EXPECT_TRUE(flags.LegacyUnicode);
    // Picks a label from each kind of section, so that a section left out of the plain reading or
    // of the encoding is noticed. Channel 2 comes last and shows the numbered default.
    const auto labels = [](const Settings& s) {
        return std::vector<std::string>{
            s.channels.ChannelLabel[1], s.ServerDomains[1].Name, s.vtrs.VTRLabel[1],
            s.routers.RTRLabel[1], s.procs.ProcLabel[1], s.gpis.GpiLabel[1], s.kv2s.KV2Label[1],
            s.spotBaseFilters.SpotBaseFilterNames[1], s.spotBaseFilters.SpotBaseFilterTexts[1][1],
            s.general.UserFieldTitles[1], s.channels.ChannelLabel[2]};
    };
    const std::vector<std::string> want = {
        "Studio A – Main", "News", "Beta SP Deck", "Master Router", "Proc Studio A",
        "GPI Studio A", "Converter Café", "Promos", "NIKE*", "Client", "Orvik #2"};
    EXPECT_EQ(labels(*settings), want);
    EXPECT_EQ(settings->ServerDomains[1].Unicode, true);   // the older rule

    // From here the file changes form: the labels are written as byte codes and the file is
    // marked, which the next start reports through its flags.
    Save();
    EXPECT_EQ(Written("SV 1", "SV_Label"), EncodeByteCodes("Studio A – Main"));
    EXPECT_EQ(Written("KV2 1", "KV2_Label"), EncodeByteCodes("Converter Café"));
    // Each character is written as two decimal numbers, the low byte and then the high byte of its
    // UTF-16 code, joined by hyphens. "N" is code 78, so it becomes "78-0", and "NIKE*" ends in
    // "42-0" for the star.
    EXPECT_EQ(Written("SpotBase_Filters", "Filter_1_1"), "78-0-73-0-75-0-69-0-42-0");
    EXPECT_EQ(Written("Orvik_Settings", "User_Field_Title1"), EncodeByteCodes("Client"));
    EXPECT_EQ(Written("VozavIvav_Domain_1", "Unicode"), "1");
    const LoadFlags after = Restart();
    EXPECT_TRUE(after.ByteCodedLabels);
    // The same list is expected as before the save, now reached by decoding. A label encoded
    // twice, or read as plain text again, would differ here.
    EXPECT_EQ(labels(*settings), want);
    EXPECT_EQ(settings->ServerDomains[1].Unicode, true);
}

// A label whose ByteCodes run past the 254-character read (a file an older saver or a hand wrote)
// comes back as its first characters: never with a wrong last character, whatever code the read
// limit cuts into.
TEST_F(SettingsSections, LongLabelsComeBackShortenedAtACharacterBoundary) {
    // The lengths are chosen so that the read limit falls at different places inside a character's
    // codes. A letter "A" takes five characters with its hyphens, and the last one has no hyphen
    // after it: 51 letters make 51 * 5 - 1 = 254, and 52 make 259. The clapper board needs two
    // UTF-16 units, so the cut can fall between its halves; the extra "A" in front moves that cut
    // by five characters.
    const std::string labels[] = {
        std::string(60, 'A'),                                       // "65-0-": 5 a character
        "ABCDE" + [] { std::string s; for (int i = 0; i < 40; ++i) s += "€"; return s; }(),
        "Studio " + std::string(60, 'x'),
        [] { std::string s; for (int i = 0; i < 30; ++i) s += "🎬"; return s; }(),
        "A" + [] { std::string s; for (int i = 0; i < 30; ++i) s += "🎬"; return s; }(),
        "Studio B – 晚间新闻直播录制频道第一演播室主控台备份线路与应急通道以及夜间节目",
        std::string(51, 'A'),   // exactly the 254 characters a read gives: kept whole
        std::string(52, 'A'),
        // "79-4" a character: 51 fill the read exactly and end in a code other than "0"
        [] { std::string s; for (int i = 0; i < 51; ++i) s += "я"; return s; }(),
        [] { std::string s; for (int i = 0; i < 52; ++i) s += "я"; return s; }(),
        "A" + [] { std::string s; for (int i = 0; i < 50; ++i) s += "я"; return s; }(),
    };
    // The length of the ByteCodes of the label's first `chars` characters.
    const auto coded_length = [](const std::string& label, std::size_t chars) {
        return EncodeByteCodes(FromChars(ToChars(label).substr(0, chars))).size();
    };
    for (const std::string& label : labels) {
        SCOPED_TRACE(label);
        Restart();
        // A save on the empty folder first creates a complete file marked as byte-coded, so the
        // codes put in below are decoded at the next start and not shown as plain text.
        Save();
        // Writes the codes straight into the file, because the normal save refuses a text this
        // long. Three sections are used since a channel label, a deck label and a filter text are
        // loaded into separate parts of the settings.
        for (const auto& [section, key] : {std::pair{"SV 4", "SV_Label"}, std::pair{"VTR 4", "VTR_Label"},
                                           std::pair{"SpotBase_Filters", "Filter_4_4"}})
            ASSERT_TRUE(WriteIni(Ini().string(), section, key, EncodeByteCodes(label)).ok());
        Restart();
        for (const std::string& got : {settings->channels.ChannelLabel[4], settings->vtrs.VTRLabel[4],
                                       settings->spotBaseFilters.SpotBaseFilterTexts[4][4]}) {
            // When the codes fit the read limit nothing may be lost, not even the last character
            // of a text that fills the limit exactly.
            if (EncodeByteCodes(label).size() <= platform::kIniReadLimit) {
                EXPECT_EQ(got, label);
                continue;
            }
            // For 52 letters "A", 50 or 51 letters pass: the check further down asks that two more
            // characters than were returned would not fit, and 50 + 2 letters need 259. With 49
            // returned, 51 would need just 254, and the test fails.
            EXPECT_EQ(label.compare(0, got.size(), got), 0) << got;   // a prefix of the label
            const std::u16string units = Utf8ToUtf16(got);
            // U+FFFD is the character that conversions put in place of half a surrogate pair, so
            // finding it would mean that the cut had split a character.
            EXPECT_EQ(units.find(u'\uFFFD'), std::u16string::npos) << got;
            // At most one character that fitted is given up with the ones that did not.
            EXPECT_GT(coded_length(label, CharCount(got) + 2), platform::kIniReadLimit) << got;
        }
    }
}

// A text the file would give back cut at the next start (a label's byte codes, or a plain text,
// past the 254-character read) is refused whole by the save, which names it, and the file stays
// as it was; a text that just fits is kept whole. A text the file already gives is no edit and is
// written as before, too long or not.
TEST_F(SettingsSections, TheSaveRefusesATextTheFileWouldGiveBackCut) {
    // Takes a string and not a char, because the accented letter and the euro sign are several
    // bytes long in UTF-8 and cannot be repeated with the string constructor.
    const auto repeat = [](const std::string& letter, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += letter;
        return s;
    };
    // A text put into one field, and whether the save must accept it. The field is a function and
    // not a reference because Restart() replaces the settings object; it is applied to the old
    // object for the edit and to the new one for the check.
    struct Row {
        const char* what;
        std::function<std::string&(Settings&)> field;
        const char* key;   // as the refusal names it
        std::string value;
        bool kept;
    };
    // The written return type is needed in these four functions: a deduced one would drop the
    // reference, and the edit below could not reach the field itself.
    const auto filter_name = [](Settings& s) -> std::string& { return s.spotBaseFilters.SpotBaseFilterNames[3]; };
    const auto filter_text = [](Settings& s) -> std::string& { return s.spotBaseFilters.SpotBaseFilterTexts[2][5]; };
    const auto channel = [](Settings& s) -> std::string& { return s.channels.ChannelLabel[7]; };
    const auto plain = [](Settings& s) -> std::string& { return s.features.HarkelFilePaths[1]; };
    // The limit applies to the text as it stands in the file. An accented "é" is "233-0-", six
    // characters, and the star at the end is "42-0": 41 of them plus the star need 41 * 6 + 4 =
    // 250 and fit, 42 need 256 and do not. Forty euro signs at seven each need 279. A file path is
    // not encoded, so there the characters count directly, 254 against 255.
    const Row rows[] = {
        {"a filter name of 51 letters", filter_name, "[SpotBase_Filters] Name 3", std::string(51, 'N'), true},
        {"a filter name of 52 letters", filter_name, "[SpotBase_Filters] Name 3", std::string(52, 'N'), false},
        {"a pattern of 42 letters with accents", filter_text, "[SpotBase_Filters] Filter_2_5",
         repeat("é", 41) + "*", true},
        {"a pattern of 43 letters with accents", filter_text, "[SpotBase_Filters] Filter_2_5",
         repeat("é", 42) + "*", false},
        {"a channel label of 40 euro signs", channel, "[SV 7] SV_Label", repeat("€", 40), false},
        {"a plain text of 254 characters", plain, "[Harkel] File_Path_1", std::string(254, 'p'), true},
        {"a plain text of 255 characters", plain, "[Harkel] File_Path_1", std::string(255, 'p'), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from an empty file and a full save, so an earlier row's text cannot
        // remain and the bytes kept for comparison are those of a complete file.
        WriteBytes(Ini(), "");
        Restart();
        Save();
        const std::string before = ReadBytes(Ini());
        r.field(*settings) = r.value;
        // The status is kept instead of using Save(), since a refusal is the expected result of
        // some rows.
        const platform::IniStatus status = SaveSettings(*settings);
        EXPECT_EQ(status.ok(), r.kept) << status.message;
        // Loads the file again, so that an accepted text is compared with what the next start
        // really gives and not with the edit still in memory.
        Restart();
        if (r.kept) {
            EXPECT_EQ(r.field(*settings), r.value);
            continue;
        }
        // The refusal covers the whole save: not one key may have been written before the long
        // text was found.
        EXPECT_EQ(ReadBytes(Ini()), before);
        EXPECT_NE(status.message.find("is too long"), std::string::npos) << status.message;
        // The message must hold section and key in the form of the row, which tells the user which
        // text to shorten.
        EXPECT_NE(status.message.find(r.key), std::string::npos) << status.message;
    }

    // A file from before labels went as byte codes: its plain 60-letter label is read whole, and
    // a save of other edits writes it (as byte codes, which the next start gives back cut).
    WriteBytes(Ini(), "[SV 7]\r\nSV_Label=" + std::string(60, 'L') + "\r\n");
    Restart();
    ASSERT_EQ(settings->channels.ChannelLabel[7], std::string(60, 'L'));
    // Another label is edited so that the save has a real change to write. The 60 letters need 60
    // * 5 - 1 = 299 characters as byte codes and would be refused as an edit; they pass because
    // the settings still hold what the file gave.
    settings->channels.ChannelLabel[8] = "Promos";
    const platform::IniStatus status = SaveSettings(*settings);
    EXPECT_TRUE(status.ok()) << status.message;
}

// The load and the save go through the keys in different orders, so a key could be added to one
// and forgotten in the other. The test first compares the two sets, then fixes places where the
// orders differ.
TEST_F(SettingsSections, TheLoadReadsTheSameKeysAsTheSaveWritesInItsOwnOrder) {
    Settings s;
    const SettingsTable save(s, TableOrder::Save);
    const SettingsTable load(s, TableOrder::Load);
    using Key = std::tuple<std::string, std::string, ValueForm, std::string>;
    // Reduces a table to what both directions must agree on: section, key, form and default. Step
    // entries are left out of the comparison.
    const auto keys = [](const SettingsTable& t) {
        std::vector<Key> out;
        for (const SettingKey& k : t.Keys())
            if (k.form != ValueForm::Step) out.emplace_back(k.section, k.key, k.form, k.default_text);
        return out;
    };
    std::vector<Key> a = keys(save), b = keys(load);
    EXPECT_EQ(a.size(), 5392u);   // the 5391 keys a save writes, and Extend_Record
    // Sorting removes the order from the comparison but keeps duplicates, so a key listed twice in
    // only one table still makes the lists differ.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);

    // Gives the index of a key in a table, counting Step entries as well, or the table's size when
    // the key is not there. The checks for "+ 1" below therefore allow nothing between the two
    // keys.
    const auto position = [](const SettingsTable& t, const std::string& section,
                             const std::string& key) {
        const auto& k = t.Keys();
        const auto it = std::find_if(k.begin(), k.end(), [&](const SettingKey& x) {
            return x.section == section && x.key == key;
        });
        return it - k.begin();
    };
    // The filters are read before the general settings and written after them.
    EXPECT_LT(position(load, "SpotBase_Filters", "Filter_8_8"),
              position(load, "General_Settings", "SpotBase_Color_1"));
    EXPECT_GT(position(save, "SpotBase_Filters", "Name 1"),
              position(save, "General_Settings", "VozavIvav_Profile"));
    // Together with the check above, this places the filters between the general settings and the
    // user field titles when saving.
    EXPECT_LT(position(save, "SpotBase_Filters", "Filter_8_8"),
              position(save, "Orvik_Settings", "User_Field_Title1"));
    // The remaining-space offsets follow the layout names on the load and the record delay on
    // the save.
    EXPECT_EQ(position(load, "General_Settings", "Remaining_Space_Offset_1"),
              position(load, "General_Settings", "Screen_Layout_Name_4") + 1);
    EXPECT_EQ(position(save, "General_Settings", "Remaining_Space_Offset_1"),
              position(save, "General_Settings", "Manual_Record_Delay_Time") + 1);
    // A channel's port is read after its protect settings and written after its addresses.
    EXPECT_EQ(position(load, "SV 5", "SV_Port"), position(load, "SV 5", "SV_Protect_Play") + 1);
    // The same key follows a different neighbour in each order: SV_Protect_Play when loading and
    // SV_IP_Address_2 when saving.
    EXPECT_EQ(position(save, "SV 5", "SV_Port"), position(save, "SV 5", "SV_IP_Address_2") + 1);
    EXPECT_EQ(position(load, "SV 5", "SV_IP_Address"), position(load, "SV 5", "SV_Nic_Card_2") + 1);
}

// An unplugged controller at one start must not cost the operator the controller setting.
TEST_F(SettingsSections, AControllerPortThatFailsStaysSwitchedOnInTheFile) {
    WriteBytes(Ini(), "[General_Settings]\r\nSearch_Knob_Enabled=1\r\n");
    Restart();
    // Whether the controller is in use depends on two things: the saved setting must be on and its
    // port must not have failed in this run.
    EXPECT_TRUE(SearchKnobInUse(settings->general));
    settings->general.SearchKnobPortFailed = true;   // what the start-up does
    EXPECT_FALSE(SearchKnobInUse(settings->general));
    // The save must write the setting and not whether the controller is in use. Writing the latter
    // would store 0 here, and the controller would stay off after it was plugged in again.
    Save();
    EXPECT_EQ(Written("General_Settings", "Search_Knob_Enabled"), "1");
    // The failure mark is not kept in the file, so the new settings object starts without it and
    // the controller is tried again.
    Restart();
    EXPECT_TRUE(SearchKnobInUse(settings->general));
    // The counterpart: a change of the setting itself must reach the file, so the save cannot
    // simply leave the key alone.
    settings->general.SearchKnobEnabled = false;     // the operator switches it off
    Save();
    EXPECT_EQ(Written("General_Settings", "Search_Knob_Enabled"), "0");
}

// Codes 0 to 9 stand for steps of 10000 rows, (code + 1) * 10000, so 9 gives 100000. From 10 to 15
// the step is 25000, starting at 125000, so 11 gives 150000 and 15 gives 250000. A code outside 0
// to 15, negative ones included, gives the same 10000 as code 0.
TEST(DomainSizing, SizeCodesGiveTheClipTableRows) {
    const std::pair<int16_t, int32_t> rows[] = {
        {0, 10000},  {1, 20000},   {2, 30000},   {9, 100000}, {10, 125000},
        {11, 150000}, {15, 250000}, {16, 10000}, {-1, 10000}, {32767, 10000}};
    for (const auto& [code, want] : rows) {
        SCOPED_TRACE(code);
        EXPECT_EQ(VozavIvavRowCapacity(code), want);
    }
    Settings s;
    s.ServerDomains[4].SizeCode = 10;
    // Moves every channel to domain 1 first, so that domain 4 has no user but the ones set below.
    s.channels.ChannelDomain.fill(1);
    s.channels.ChannelDomain[0] = 4;   // the QC channel does not count
    EXPECT_EQ(DomainRowCapacity(s, 4), 0);
    // One channel is enough to give the domain its rows. The last one, 96, is used so that a
    // search ending one too early would fail.
    s.channels.ChannelDomain[96] = 4;
    EXPECT_EQ(DomainRowCapacity(s, 4), 125000);
    // Numbers that are no domain, below the first or above the last, give no rows instead of
    // reading outside the array.
    EXPECT_EQ(DomainRowCapacity(s, 0), 0);
    EXPECT_EQ(DomainRowCapacity(s, 9), 0);
}

}  // namespace
