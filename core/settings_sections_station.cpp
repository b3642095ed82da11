// The station-wide sections: "Network_Settings", "General_Settings", "Mode", "Orvik_Settings"
// and "QC" (the file marks of "QVX_HD" and "General_Settings" are in settings_sections.cpp).
#include <string>

#include "core/settings_sections.h"
#include "core/text_utils.h"
#include "core/timecode_settings.h"
#include "text/text_cut.h"

namespace qvx {

namespace {

// A string object built during static initialisation, so the functions using it must not be called
// from the initialisers of globals in other source files, where it may not exist yet.
const std::string kGeneral = "General_Settings";

// Protect_Append texts longer than 5 characters are cut: the protect channel's ID is the main
// ID followed by this text and must stay within the server's ID length.
void KeepFirstFive(std::string& text) { text = CutToChars(text, 5); }

}  // namespace

// Cards are numbered from 1. Card 1 alone has a default address, the same one the decks, routers
// and GPI units start with; cards 2 to 4 start empty.
void AddNetworkSettings(SettingsTable& t, GeneralSettings& g) {
    t.Text("Network_Settings", "Network_Card_1_IP_Address", g.NetworkCardIp[1], "192.168.90.131");
    for (int c = 2; c <= 4; ++c)
        t.Text("Network_Settings", "Network_Card_" + std::to_string(c) + "_IP_Address", g.NetworkCardIp[c], "");
}

// Row colours of the SpotBase grid and the EventBase grid, and the EventBase warning times.
void AddGeneralColours(SettingsTable& t, GeneralSettings& g) {
    // The list is zero-based and the field array one-based, so colour n takes entry n - 1. The
    // loop limit and the list length have to be changed together.
    static const char* const kSpotBase[] = {"12632256", "9756653",  "255",
                                            "65280",    "8388863",  "33023",
                                            "16776960", "8421440",  "16744576"};
    for (int n = 1; n <= 9; ++n)
        t.Colour(kGeneral, "SpotBase_Color_" + std::to_string(n), g.SpotBaseColors[n], kSpotBase[n - 1]);
    // Colour 9 is the one row colour with a field number and a text stored beside it.
    t.Int16(kGeneral, "SpotBase_Color_9_Field", g.SpotBaseColor9Field, "0");
    t.TextTrimmed(kGeneral, "SpotBase_Color_9_Text", g.SpotBaseColor9Text, "");
    static const char* const kEventBase[] = {"12632256", "65280", "16384", "16711808",
                                             "128",      "65535", "255",   "8421440"};
    for (int n = 1; n <= 8; ++n)
        t.Colour(kGeneral, "EventBase_Color_" + std::to_string(n), g.EventBaseColors[n], kEventBase[n - 1]);
    // The two times are independent entries; nothing here makes sure that yellow stays above red.
    t.Int16(kGeneral, "EventBase_Yellow_Time", g.EventBaseYellowTime, "2");
    t.Int16(kGeneral, "EventBase_Red_Time", g.EventBaseRedTime, "1");
}

void AddModeSettings(SettingsTable& t, GeneralSettings& g) {
    t.Flag("Mode", "Backup_Enabled", g.BackupEnabled, "0");
}

// Takes the whole Settings object because the trace switch is stored outside the general settings.
// The correction steps below hold references into that object, so it must live as long as the
// table does. They run after their key has been loaded and replace values the program has no use
// for.
void AddGeneralFurtherKeys(SettingsTable& t, Settings& s, TableOrder order) {
    GeneralSettings& g = s.general;
    const auto remaining_space = [&t, &g] {
        for (int n = 1; n <= 2; ++n)
            t.Int16(kGeneral, "Remaining_Space_Offset_" + std::to_string(n), g.RemainingSpaceOffset[n], "0");
    };

    // The station's role.
    t.Flag(kGeneral, "EventBase_Redundancy", g.EventBaseRedundancy, "0");
    t.Byte(kGeneral, "EventBase_Master", g.EventBaseMaster, "1").after_load =
        [&g](const LoadFlags&) {
            // Roles 0, 1 and 2 pass; a 5 in the file becomes 1.
            if (g.EventBaseMaster > 2) g.EventBaseMaster = 1;   // no such role: Master System
        };
    t.Text(kGeneral, "EventBase_Master_IP_1", g.EventBaseMasterIp[1], "");
    t.Text(kGeneral, "EventBase_Master_IP_2", g.EventBaseMasterIp[2], "");

    // Durations offered by the editors and the segmenting view.
    static const char* const kDurations[] = {
        "00:00:05;00", "00:00:10;00", "00:00:15;00", "00:00:20;00", "00:00:25;00", "00:00:30;00",
        "00:00:45;00", "00:01:00;00", "00:02:00;00", "00:05:00;00", "00:10:00;00", "00:15:00;00",
        "00:20:00;00", "00:30:00;00", "01:00:00;00", "02:00:00;00"};
    // Sixteen entries for fields 1 to 16; the seventh is 45 seconds, where the even five-second
    // steps end.
    for (int n = 1; n <= 16; ++n)
        t.Timecode(kGeneral, "Default_Duration_" + std::to_string(n), g.DefaultDurations[n], kDurations[n - 1]);
    static const char* const kSplits[] = {"00:00:05;00", "00:00:15;00", "00:00:30;00",
                                          "00:01:00;00", "00:10:00;00"};
    // Five split lengths, from 5 seconds for the first to 10 minutes for the fifth.
    for (int n = 1; n <= 5; ++n)
        t.Timecode(kGeneral, "Segmenting_Split_" + std::to_string(n), g.SegmentingSplitDurations[n],
                   kSplits[n - 1]);

    // Channel operation, gang and crash record.
    t.Timecode(kGeneral, "Pre_Cue", g.PreCue, kPreCueDefault);
    // This default, like those of the pre-cue and the two back times, is a named constant and not
    // a literal, so a change to it is made where the constant is defined.
    t.Timecode(kGeneral, "Gang_Preroll", g.GangPreroll, kGangPrerollDefault);
    t.Flag(kGeneral, "Gang_Protect", g.GangProtect, "1");
    t.Byte(kGeneral, "Gang_Channels", g.GangChannels, "16");
    t.Timecode(kGeneral, "Gang_Offset", g.GangOffset, "00:00:00;00");
    t.TextTrimmed(kGeneral, "Banner", g.Banner, "");
    t.Int16(kGeneral, "SV_Max_Record_Duration", g.SVMaxRecordDuration, "5");
    t.Int16(kGeneral, "SV_Low_Time_Warning", g.SVLowTimeWarning, "5");
    t.Text(kGeneral, "SV_UDP_Address", g.SVUDPAddress, "1");
    t.Int16(kGeneral, "EventBase_Kill_Days", g.EventBaseKillDays, "30");
    t.Int16(kGeneral, "Add_ID_Kill_Days", g.AddIDKillDays, "0");
    // Five hours by default.
    t.Timecode(kGeneral, "SV_Crash_Record_Duration", g.SVCrashRecordDuration, "05:00:00;00");
    t.Text(kGeneral, "SV_Crash_Record_Prefix", g.SVCrashRecordPrefix, "Crash-");
    t.Text(kGeneral, "SV_Crash_Record_Append", g.SVCrashRecordAppend, "");
    t.Int16(kGeneral, "EventBase_Play_Preroll_Seconds", g.EventBasePlayPrerollSeconds, "0")
        .after_load = [&g](const LoadFlags&) {
        // The one correction here that moves a value to the nearest limit instead of a fixed
        // default: -3 becomes 0 and 75 becomes 59.
        if (g.EventBasePlayPrerollSeconds < 0) g.EventBasePlayPrerollSeconds = 0;
        if (g.EventBasePlayPrerollSeconds > 59) g.EventBasePlayPrerollSeconds = 59;
    };
    // Easily confused with "SV_Crash_Record_Prefix" above: that key holds the prefix text, this
    // one is a switch.
    t.Flag(kGeneral, "Crash_Record_Prefix", g.CrashRecordPrefix, "0");
    t.Flag(kGeneral, "Crash_Day_Prefix", g.CrashDayPrefix, "0");
    t.Flag(kGeneral, "Crash_Record_Eject", g.CrashRecordEject, "0");

    // QC view, video standard and channel command switches.
    t.Flag(kGeneral, "QC_Vertical", g.QCVertical, "1");
    t.Int16(kGeneral, "QC_Channels", g.QCChannels, "32").after_load = [&g](const LoadFlags&) {
        // The QC view pages in steps of four picons.
        const int16_t c = g.QCChannels;
        // Valid values are 4, 8, 12 and so on up to 32. All three tests are needed: 10 fails on
        // the remainder, while 0 and 36 are multiples of four and are caught by the limits. All of
        // them become 32.
        if (c < 4 || c > 32 || c % 4 != 0) g.QCChannels = 32;
    };
    t.ListChoice(kGeneral, "QC_Rotate", g.QCRotate, "2").after_load = [&g](const LoadFlags&) {
        if (g.QCRotate > 11) g.QCRotate = 2;   // beyond the list's 60 s: 15 s
    };
    // The file holds the name of the standard, while the field is named for PAL.
    t.VideoStandard(kGeneral, "Video_Standard", g.VideoStandardPal, "NTSC");
    t.Flag(kGeneral, "Record_Termination", g.RecordTermination, "1");
    t.Flag(kGeneral, "Search_Knob_Enabled", g.SearchKnobEnabled, "0");
    t.ListChoice(kGeneral, "Search_Knob_Com_Port", g.SearchKnobComPort, "2");
    t.ListChoice(kGeneral, "Search_Knob_Type", g.SearchKnobType, "1");
    // The value goes to slot 0 of the channel trace array, not into the general settings, although
    // the key sits in their section.
    t.Flag(kGeneral, "EventBase_Trace", s.ChannelTrace[0], "0");
    // Set only by editing the file; the save leaves the file's value alone.
    t.Flag(kGeneral, "Extend_Record", g.ExtendRecord, "0").written = false;
    t.Flag(kGeneral, "Preset_Drop_Frame", g.PresetDropFrame, "1");
    t.Timecode(kGeneral, "Cue_Back_Time", g.CueBackTime, kCueBackTimeDefault);
    t.Timecode(kGeneral, "End_Back_Time", g.EndBackTime, kEndBackTimeDefault);

    // Font slots: names, sizes, then bold and italic slot by slot.
    for (int n = 1; n <= 6; ++n)
        t.Text(kGeneral, "Font_Name_" + std::to_string(n), g.FontNames[n],
               n == 1 ? "Arial Narrow" : "MS Sans Serif");
    // Slot 1 differs from the others in both name and size, so its two defaults belong together:
    // "Arial Narrow" at 10, the rest "MS Sans Serif" at 8.
    for (int n = 1; n <= 6; ++n)
        t.Int16(kGeneral, "Font_Size_" + std::to_string(n), g.FontSizes[n], n == 1 ? "10" : "8");
    // One loop for both styles gives the order Font_Bold_1, Font_Italic_1, Font_Bold_2 and so on.
    // Splitting it, as names and sizes are split, would reorder a new file. Slot 3 alone starts
    // bold.
    for (int n = 1; n <= 6; ++n) {
        t.FlagByText(kGeneral, "Font_Bold_" + std::to_string(n), g.FontBold[n], n == 3 ? "1" : "0");
        t.FlagByText(kGeneral, "Font_Italic_" + std::to_string(n), g.FontItalic[n], "0");
    }

    // Further keys.
    for (int n = 1; n <= 4; ++n)
        t.Text(kGeneral, "Screen_Layout_Name_" + std::to_string(n), g.SpecialLayoutNames[n], std::to_string(n));
    // The offsets are added at one of two places, here for the load and after the manual record
    // delay for the save. The two conditions must stay opposites, or the keys would be added twice
    // or not at all.
    if (order == TableOrder::Load) remaining_space();
    t.Flag(kGeneral, "EventBase_Auto_Load", g.EventBaseAutoLoad, "1");
    t.Flag(kGeneral, "ID_Upper_Case", g.IDUpperCase, "0");
    // Slot 0 is the text for the main ID and starts empty, slot 1 is the one for the protect ID
    // and starts as "P". Both are cut to five characters after loading, so a longer text edited
    // into the file does not reach the settings in full.
    t.Text(kGeneral, "Protect_Append_Main", g.ProtectAppend[0], "").after_load =
        [&g](const LoadFlags&) { KeepFirstFive(g.ProtectAppend[0]); };
    t.Text(kGeneral, "Protect_Append", g.ProtectAppend[1], "P").after_load =
        [&g](const LoadFlags&) { KeepFirstFive(g.ProtectAppend[1]); };
    t.Flag(kGeneral, "Update_PC_Clock", g.UpdatePCClock, "1");
    t.Flag(kGeneral, "Add_ID_Open_Ended", g.AddIDOpenEnded, "0");
    t.Flag(kGeneral, "Pellam", g.PellamMode, "0");
    t.Flag(kGeneral, "Eject_Start", g.EjectStart, "0");
    t.Int16(kGeneral, "Manual_Record_Delay_Time", g.ManualRecordDelayTime, "0");
    // The save's counterpart to the earlier conditional call.
    if (order == TableOrder::Save) remaining_space();
    t.Int16(kGeneral, "VTR_Digitize_Default_Timecode_Mode", g.DigitizeTimecodeMode, "1")
        .after_load = [&g](const LoadFlags&) {
        // Values above 2 become 1, the same as the default for a missing key.
        if (g.DigitizeTimecodeMode > 2) g.DigitizeTimecodeMode = 1;   // drop-frame box
    };
    t.Int16(kGeneral, "VozavIvav_Profile", g.VozavIvavProfile, "0").after_load =
        [&g](const LoadFlags&) {
            // Profiles above 1 fall back to 0, which is also the default.
            if (g.VozavIvavProfile > 1) g.VozavIvavProfile = 0;   // the full column layout
        };
}

// The title keys join their number without an underscore ("User_Field_Title1"), unlike the
// numbered keys of the general settings. They are Label entries, so the file holds them byte-coded
// and not as plain text.
void AddOrvikSettings(SettingsTable& t, GeneralSettings& g) {
    for (int n = 1; n <= 4; ++n)
        t.Label("Orvik_Settings", "User_Field_Title" + std::to_string(n), g.UserFieldTitles[n],
                "User Field #" + std::to_string(n));
}

// Router number, output and output label are three separate entries. The output and its label both
// start at 0, but a change to one does not carry over to the other.
void AddQCSettings(SettingsTable& t, GeneralSettings& g) {
    t.Flag("QC", "Router_Enabled", g.QCRouterEnabled, "0");
    t.ListChoice("QC", "Router_Num", g.QCRouterNumber, "1");
    t.Int16("QC", "Router_Des", g.QCRouterOutput, "0");
    t.TextTrimmed("QC", "Router_Des_Label", g.QCRouterOutputLabel, "0");
}

}  // namespace qvx
