// The station's settings tables: what LoadSettings fills from QVX.INI at start-up and
// SaveSettings writes back. Plain tables that live for the whole run in the station's context;
// any part of the station reads them directly, the settings dialogs change them and then save.
//
// Per-device settings are parallel tables indexed by device number, as the rest of the station
// indexes them: server channels 0..96, domains 1..8, tape decks 1..16, routers 1..8, processing
// amplifiers 1..16, GPI units 1..4, converters 1..16. A table written with an index in the
// settings' own terms (NetworkCardIp(1..4), DefaultDurations(1..16), ...) keeps that numbering:
// element 0 is not used.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/number_reading.h"
#include "core/station_limits.h"

namespace qvx {

// Where the three settings files are: the program folder followed by the file name.
struct IniPaths {
    std::string MainIniPath;     // QVX.INI: the station settings
    std::string UserIniPath;     // USER.INI: the users
    std::string ScreenIniPath;   // SCREEN.INI: the window layouts
    // Why the last LoadSettings could not read QVX.INI ("" when it was read, or was missing):
    // the tables then hold none of the file's settings, so SaveSettings must not write them.
    std::string MainIniUnread;
};
IniPaths IniPathsFor(std::string_view program_folder);

// Station-wide settings: sections "Network_Settings", "General_Settings", "Mode",
// "Orvik_Settings" and "QC". Colours are 24-bit colour values, red in the low byte; time codes
// are TimecodeTexts ("00:00:15;00"), kept as read.
struct GeneralSettings {
    // "Network_Settings": local addresses of network cards 1..4; a blank address: card not used.
    std::array<std::string, 5> NetworkCardIp;               // Network_Card_n_IP_Address

    // SpotBase grid row colours and the custom colour 9.
    std::array<double, 10> SpotBaseColors{};                 // SpotBase_Color_1..9
    int16_t SpotBaseColor9Field = 0;                         // SpotBase_Color_9_Field: 0 off
    std::string SpotBaseColor9Text;                          // SpotBase_Color_9_Text
    // EventBase grid: 1 the background, 2..7 event status 1..6, 8 kept only.
    std::array<double, 9> EventBaseColors{};                 // EventBase_Color_1..8
    int16_t EventBaseYellowTime = 0;                         // EventBase_Yellow_Time, hours
    int16_t EventBaseRedTime = 0;                            // EventBase_Red_Time, hours

    bool BackupEnabled = false;                              // "Mode" Backup_Enabled

    // The station's role in a redundant pair.
    bool EventBaseRedundancy = false;                        // EventBase_Redundancy
    uint8_t EventBaseMaster = 1;                             // EventBase_Master: StationRole 0..2
    std::array<std::string, 3> EventBaseMasterIp;            // EventBase_Master_IP_1..2

    std::array<std::string, 17> DefaultDurations;            // Default_Duration_1..16
    std::array<std::string, 6> SegmentingSplitDurations;     // Segmenting_Split_1..5

    std::string PreCue;                                      // Pre_Cue
    std::string GangPreroll;                                 // Gang_Preroll
    bool GangProtect = false;                                // Gang_Protect
    uint8_t GangChannels = 0;                                // Gang_Channels
    std::string GangOffset;                                  // Gang_Offset
    std::string Banner;                                      // Banner
    int16_t SVMaxRecordDuration = 0;                         // SV_Max_Record_Duration, hours
    int16_t SVLowTimeWarning = 0;                            // SV_Low_Time_Warning, hours
    std::string SVUDPAddress;                                // SV_UDP_Address
    int16_t EventBaseKillDays = 0;                           // EventBase_Kill_Days
    int16_t AddIDKillDays = 0;                               // Add_ID_Kill_Days
    std::string SVCrashRecordDuration;                       // SV_Crash_Record_Duration
    std::string SVCrashRecordPrefix;                         // SV_Crash_Record_Prefix
    std::string SVCrashRecordAppend;                         // SV_Crash_Record_Append
    int16_t EventBasePlayPrerollSeconds = 0;                 // EventBase_Play_Preroll_Seconds
    bool CrashRecordPrefix = false;                          // Crash_Record_Prefix
    bool CrashDayPrefix = false;                             // Crash_Day_Prefix
    bool CrashRecordEject = false;                           // Crash_Record_Eject

    bool QCVertical = false;                                 // QC_Vertical
    int16_t QCChannels = 32;                                 // QC_Channels: 4, 8 .. 32
    int16_t QCRotate = 2;                                    // QC_Rotate: 0-based, (n + 1) x 5 s
    // Video_Standard: true when it names PAL (25 frames per second), else NTSC (30 frames per second).
    bool VideoStandardPal = false;
    bool RecordTermination = false;                          // Record_Termination

    // The external jog/shuttle controller. SearchKnobEnabled is the operator's setting and is
    // saved as it stands. A port that cannot be opened at start-up does not clear it: the
    // start-up sets SearchKnobPortFailed instead (run state, never stored), so that a controller
    // unplugged for one start is not switched off for good by the next save of any dialog.
    // Code that drives the controller asks SearchKnobInUse().
    bool SearchKnobEnabled = false;                          // Search_Knob_Enabled
    int16_t SearchKnobComPort = 0;                           // Search_Knob_Com_Port 1..24
    int16_t SearchKnobType = 0;                              // Search_Knob_Type 1 QK-310, 2 ORC-200
    bool SearchKnobPortFailed = false;

    bool ExtendRecord = false;                               // Extend_Record (read, never written)
    bool PresetDropFrame = false;                            // Preset_Drop_Frame
    std::string CueBackTime;                                 // Cue_Back_Time
    std::string EndBackTime;                                 // End_Back_Time

    // Font slots 1..6 (FontSetting n): 1 time-code windows, 2 grids, 3 data entry, 4..6 kept.
    std::array<std::string, 7> FontNames;                    // Font_Name_n
    std::array<int16_t, 7> FontSizes{};                      // Font_Size_n
    std::array<bool, 7> FontBold{};                          // Font_Bold_n
    std::array<bool, 7> FontItalic{};                        // Font_Italic_n

    std::array<std::string, 5> SpecialLayoutNames;           // Screen_Layout_Name_1..4
    std::array<int16_t, 3> RemainingSpaceOffset{};           // Remaining_Space_Offset_1..2, Mbs
    bool EventBaseAutoLoad = false;                          // EventBase_Auto_Load
    bool IDUpperCase = false;                                // ID_Upper_Case
    // [0] Protect_Append_Main (kept only), [1] Protect_Append: the text a protect channel's ID
    // gets after the main channel's ID. At most 5 characters each.
    std::array<std::string, 2> ProtectAppend;
    bool UpdatePCClock = false;                              // Update_PC_Clock
    bool AddIDOpenEnded = false;                             // Add_ID_Open_Ended
    bool PellamMode = false;                                 // Pellam
    bool EjectStart = false;                                 // Eject_Start
    int16_t ManualRecordDelayTime = 0;                       // Manual_Record_Delay_Time, seconds
    int16_t DigitizeTimecodeMode = 1;                        // VTR_Digitize_Default_Timecode_Mode
    int16_t VozavIvavProfile = 0;                            // VozavIvav_Profile 0 full, 1 compact

    // "Orvik_Settings": titles of the clip user fields 1..4.
    std::array<std::string, 5> UserFieldTitles;              // User_Field_Title1..4

    // "QC": the QC server destination of the router settings.
    bool QCRouterEnabled = false;                            // Router_Enabled
    int16_t QCRouterNumber = 1;                              // Router_Num
    int16_t QCRouterOutput = 0;                              // Router_Des
    std::string QCRouterOutputLabel;                         // Router_Des_Label
};

// Whether the station drives the jog/shuttle controller in this run.
inline bool SearchKnobInUse(const GeneralSettings& g) {
    return g.SearchKnobEnabled && !g.SearchKnobPortFailed;
}

// The server channel tables, one entry per channel 0..96; the row at one channel is that
// channel's settings (section "SV n").
struct ServerChannelSettings {
    std::array<std::string, kServerChannelCount> ChannelLabel;      // SV_Label
    std::array<bool, kServerChannelCount> ChannelKeyLock{};         // SV_Key_Lock
    std::array<bool, kServerChannelCount> ChannelAutoInput{};       // SV_Auto_Input
    std::array<int16_t, kServerChannelCount> ChannelNic{};          // SV_Nic_Card
    std::array<std::string, kServerChannelCount> ChannelAddress;    // SV_IP_Address
    std::array<int16_t, kServerChannelCount> ChannelNic2{};         // SV_Nic_Card_2
    std::array<std::string, kServerChannelCount> ChannelAddress2;   // SV_IP_Address_2
    std::array<std::string, kServerChannelCount> ChannelPort;       // SV_Port (UDP, as text)
    std::array<int16_t, kServerChannelCount> ChannelCodec{};        // SV_Channel, 1-based
    std::array<int16_t, kServerChannelCount> ChannelDomain{};       // SV_Domain 1..8
    std::array<int16_t, kServerChannelCount> ChannelServerType{};   // SV_Type 0 SD, 1 HD
    std::array<int16_t, kServerChannelCount> ChannelFunction{};     // SV_Function 0..2
    std::array<int16_t, kServerChannelCount> ChannelProtectServer{};   // SV_Protect_Server
    std::array<int16_t, kServerChannelCount> ChannelProtectRecord{};   // SV_Protect_Record 0..5
    std::array<int16_t, kServerChannelCount> ChannelProtectPlay{};     // SV_Protect_Play 0..2
    std::array<int16_t, kServerChannelCount> ChannelSourceRouter{};    // SV_Source_Router
    std::array<int16_t, kServerChannelCount> ChannelSourceInput{};     // SV_Source_Input
    std::array<std::string, kServerChannelCount> ChannelSourceName;    // SV_Source_Name
    std::array<int16_t, kServerChannelCount> ChannelDestinationRouter{};   // SV_Destination_Router
    std::array<int16_t, kServerChannelCount> ChannelDestinationOutput{};   // SV_Destination_Output
    std::array<std::string, kServerChannelCount> ChannelDestinationName;   // SV_Destination_Name
    // SV_AUDIO_Channel_k: [k][channel], k = 1..16 (row 0 unused); levels 0..65535.
    std::array<std::array<int32_t, kServerChannelCount>, kAudioFaderCount + 1> ChannelAudioLevels{};
    // Derived, never stored: a channel is enabled when its address is not blank.
    std::array<bool, kServerChannelCount> ChannelEnabled{};
};

// The settings fields of one server domain (section "VozavIvav_Domain_d"); the domain's working
// state belongs to the server link and the clip store.
struct ServerDomainSettings {
    std::string Name;                   // Name
    bool Unicode = false;               // Unicode
    bool BulkDownload = false;          // DTA_VozavIvav
    int16_t SizeCode = 0;               // Max_Records
    bool ReloadOnComError = false;      // Reload_On_Com_Error
};

// Tape decks 1..16 (section "VTR n"); element 0 unused.
struct VTRSettings {
    static constexpr int N = kVtrCount + 1;
    std::array<std::string, N> VTRLabel;              // VTR_Label
    std::array<bool, N> VTRKeyLock{};                 // VTR_Key_Lock
    std::array<int16_t, N> VTRNicCard{};              // VTR_Nic_Card
    std::array<std::string, N> VTRIPAddress;          // VTR_IP_Address (device server)
    std::array<std::string, N> VTRPort;               // VTR_Port
    std::array<int16_t, N> VTRNumber{};               // VTR_Number
    std::array<std::string, N> VTRPreRoll;            // VTR_Pre-Roll
    std::array<int16_t, N> VTRSourceRouter{};         // VTR_Source_Router
    std::array<int16_t, N> VTRSourceInput{};          // VTR_Source_Input
    std::array<std::string, N> VTRSourceName;         // VTR_Source_Name
    std::array<int16_t, N> VTRDestinationRouter{};    // VTR_Destination_Router
    std::array<int16_t, N> VTRDestinationOutput{};    // VTR_Destination_Output
    std::array<std::string, N> VTRDestinationName;    // VTR_Destination_Name
    std::array<bool, N> VTRServoCheck{};              // Servo_Lock
};

// Routers 1..8 (section "RTR n"); element 0 unused.
struct RouterSettings {
    static constexpr int N = kRouterCount + 1;
    std::array<std::string, N> RTRLabel;              // RTR_Label
    std::array<bool, N> RTRKeyLock{};                 // RTR_Key_Lock
    std::array<int16_t, N> RTRNicCard{};              // RTR_Nic_Card
    std::array<std::string, N> RTRIPAddress;          // RTR_IP_Address
    std::array<std::string, N> RTRPort;               // RTR_Port
    std::array<int16_t, N> RTRNumber{};               // RTR_Number
};

// Section "TEST_CENTER": the monitor destination of the automatic test-centre routing.
struct TestCenterSettings {
    bool TestCenterAutoEnabled = false;       // Auto_Enabled
    int16_t TestCenterRouter = 1;             // Router_Number
    int16_t TestCenterOutput = 1;             // Destination_Output
    std::string TestCenterOutputName;         // Destination_Name (plain text, not a label)
};

// Processing amplifiers 1..16 (section "PROC n"); element 0 unused. Keys from ProcVideoSource on
// are the unit's stored defaults, one parameter byte each.
struct ProcUnitSettings {
    static constexpr int N = kProcUnitCount + 1;
    std::array<std::string, N> ProcLabel;                   // PROC_Label
    std::array<bool, N> ProcKeyLock{};                      // PROC_Key_Lock
    std::array<int16_t, N> ProcNicCard{};                   // PROC_Nic_Card
    std::array<std::string, N> ProcIPAddress;               // PROC_IP_Address
    std::array<std::string, N> ProcPort;                    // PROC_Port
    std::array<std::string, N> ProcDcnNumber;               // PROC_DCN_Number (8 hex digits)
    std::array<int16_t, N> ProcSdiSourceRouter{};           // PROC_SDI_Source_Router
    std::array<int16_t, N> ProcSdiSourceInput{};            // PROC_SDI_Source_Input
    std::array<std::string, N> ProcSdiSourceName;           // PROC_SDI_Source_Name
    std::array<int16_t, N> ProcSdiDestinationRouter{};      // PROC_SDI_Destination_Router
    std::array<int16_t, N> ProcSdiDestinationOutput{};      // PROC_SDI_Destination_Output
    std::array<std::string, N> ProcSdiDestinationName;      // PROC_SDI_Destination_Name
    std::array<int16_t, N> ProcCmpSourceRouter{};           // PROC_CMP_Source_Router
    std::array<int16_t, N> ProcCmpSourceInput{};            // PROC_CMP_Source_Input
    std::array<std::string, N> ProcCmpSourceName;           // PROC_CMP_Source_Name
    std::array<int16_t, N> ProcCmpDestinationRouter{};      // PROC_CMP_Destination_Router
    std::array<int16_t, N> ProcCmpDestinationOutput{};      // PROC_CMP_Destination_Output
    std::array<std::string, N> ProcCmpDestinationName;      // PROC_CMP_Destination_Name
    std::array<int16_t, N> ProcVideoSource{};               // PROC_Video_Source (0x2A)
    std::array<int16_t, N> ProcLuma{};                      // PROC_Luma (0x21)
    std::array<int16_t, N> ProcBlack{};                     // PROC_Black (0x22)
    std::array<int16_t, N> ProcChroma{};                    // PROC_Chroma (0x23)
    std::array<int16_t, N> ProcHue{};                       // PROC_Hue (0x24)
    std::array<bool, N> ProcKelvoLink{};                    // PROC_Kelvo_Link (0x8A)
    std::array<bool, N> ProcNoiseReduction{};               // PROC_Noise_Reduction (0x4E)
    std::array<bool, N> ProcVideoAgc{};                     // PROC_Video_AGC (0xB9)
    std::array<int16_t, N> ProcAudio1Source{};              // PROC_Audio1_Source (0x62)
    std::array<int16_t, N> ProcAudio2Source{};              // PROC_Audio2_Source (0x63)
    std::array<int16_t, N> ProcGain1Right{};                // PROC_Gain1_Right (0x72)
    std::array<int16_t, N> ProcGain1Left{};                 // PROC_Gain1_Left (0x73)
    std::array<int16_t, N> ProcGain2Right{};                // PROC_Gain2_Right (0x74)
    std::array<int16_t, N> ProcGain2Left{};                 // PROC_Gain2_Left (0x75)
    std::array<bool, N> ProcBrevoSync{};                    // PROC_Brevo_Sync (0x76)
    std::array<int16_t, N> ProcDelay1A{};                   // PROC_Delay1A (0x64, first byte)
    std::array<int16_t, N> ProcDelay1B{};                   // PROC_Delay1B (0x64, second byte)
    std::array<int16_t, N> ProcDelay2A{};                   // PROC_Delay2A (0x71, first byte)
    std::array<int16_t, N> ProcDelay2B{};                   // PROC_Delay2B (0x71, second byte)
};

// GPI units 1..4 (section "GPI n"); element 0 unused.
struct GPISettings {
    static constexpr int N = kGpiUnitCount + 1;
    std::array<std::string, N> GpiLabel;              // GPI_Label
    std::array<bool, N> GpiKeyLock{};                 // GPI_Key_Lock
    std::array<int16_t, N> GpiNicCard{};              // GPI_Nic_Card
    std::array<std::string, N> GpiIPAddress;          // GPI_IP_Address
    std::array<std::string, N> GpiPort;               // GPI_Port
    std::array<int16_t, N> GpiNumber{};               // GPI_Number 1..8
    // GPI_Output_k_Label: [unit][k], k = 1..36 (plain text).
    std::array<std::array<std::string, kGpiOutputCount + 1>, N> GpiOutputLabels;
};

// Converters 1..16 (section "KV2 n"); element 0 unused.
struct KV2UnitSettings {
    static constexpr int N = kKv2UnitCount + 1;
    std::array<std::string, N> KV2Label;                    // KV2_Label
    std::array<bool, N> KV2KeyLock{};                       // KV2_Key_Lock
    std::array<int16_t, N> KV2NicCard{};                    // KV2_Nic_Card
    std::array<std::string, N> KV2IPAddress;                // KV2_IP_Address
    std::array<std::string, N> KV2Port;                     // KV2_Port (shown only)
    std::array<std::string, N> KV2DcnNumber;                // KV2_DCN_Number
    std::array<int16_t, N> KV2PresetUnity{};                // KV2_Preset_Unity 1..10
    std::array<int16_t, N> KV2Type{};                       // KV2_Type 0 KV1, 1 KV2, 2 KV3
    std::array<int16_t, N> KV2SdiSourceRouter{};            // KV2_SDI_Source_Router
    std::array<int16_t, N> KV2SdiSourceInput{};             // KV2_SDI_Source_Input
    std::array<std::string, N> KV2SdiSourceName;           // KV2_SDI_Source_Name
    std::array<int16_t, N> KV2SdiDestinationRouter{};       // KV2_SDI_Destination_Router
    std::array<int16_t, N> KV2SdiDestinationOutput{};       // KV2_SDI_Destination_Output
    std::array<std::string, N> KV2SdiDestinationName;       // KV2_SDI_Destination_Name
    std::array<int16_t, N> KV2CmpSourceRouter{};            // KV2_CMP_Source_Router
    std::array<int16_t, N> KV2CmpSourceInput{};             // KV2_CMP_Source_Input
    std::array<std::string, N> KV2CmpSourceName;            // KV2_CMP_Source_Name
    std::array<int16_t, N> KV2CmpDestinationRouter{};       // KV2_CMP_Destination_Router
    std::array<int16_t, N> KV2CmpDestinationOutput{};       // KV2_CMP_Destination_Output
    std::array<std::string, N> KV2CmpDestinationName;       // KV2_CMP_Destination_Name
};

// Section "SpotBase_Filters": filters 1..8 of the SpotBase view, rows 1..8 each ([filter][row]).
struct SpotBaseFilterSettings {
    static constexpr int N = kSpotBaseFilterCount + 1;
    std::array<std::string, N> SpotBaseFilterNames;                     // Name f
    std::array<std::array<int16_t, N>, N> SpotBaseFilterColumns{};      // Column_f_r, 0..10
    std::array<std::array<std::string, N>, N> SpotBaseFilterTexts;      // Filter_f_r
};

// Section "Search_Knob": the controller's key maps; entry i is controller key i + 1.
struct SearchKnobKeyMaps {
    std::array<int16_t, kSearchKnobKeyCount> SearchKnobSVKeys{};     // SV_Button1..20
    std::array<int16_t, kSearchKnobKeyCount> SearchKnobVTRKeys{};    // VTR_Button1..20
    std::array<int16_t, kSearchKnobKeyCount> SearchKnobRTRKeys{};    // RTR_Button1..20
    std::array<int16_t, kSearchKnobKeyCount> SearchKnobProcKeys{};   // Proc_Button1..20
};

// Section "VSC_Settings": the columns of a fixed-column text segment file. A start is a
// character position from 1, 0 = column not taken.
struct TextImportSettings {
    int16_t ImportIDStart = 0;             // ID_Start
    int16_t ImportIDLength = 0;            // ID_Length
    int16_t ImportDescriptionStart = 0;    // Description_Start
    int16_t ImportDescriptionLength = 0;   // Description_Length
    int16_t ImportSOMStart = 0;            // SOM_Start
    int16_t ImportSOMFormat = 0;           // SOM_Format 0..7
    int16_t ImportEOMStart = 0;            // EOM_Start
    int16_t ImportEOMFormat = 0;           // EOM_Format 0..7 EOM, 8..15 duration
    int16_t ImportAgencyStart = 0;         // Agency_Start
    int16_t ImportAgencyLength = 0;        // Agency_Length
    int16_t ImportTypeStart = 0;           // Type_Start
    int16_t ImportTypeLength = 0;          // Type_Length
    int16_t ImportTapeStart = 0;           // Tape_Start
    int16_t ImportTapeLength = 0;          // Tape_Length
    int16_t ImportStoreRoomStart = 0;      // Store_Room_Start
    int16_t ImportStoreRoomLength = 0;     // Store_Room_Length
    int16_t ImportBinStart = 0;            // Bin_Start
    int16_t ImportBinLength = 0;           // Bin_Length
};

// Sections "SpotBase_Settings", "Harkel", "Fast_SubClip" and "Arduino_Alarm". Texts are kept
// trimmed; paths are the stored texts (the station maps Windows paths when it uses them).
struct FeatureSettings {
    bool EightByteModeOnly = false;                   // 8_Byte_Mode_Only

    bool HarkelEnabled = false;                       // Harkel Enabled
    std::array<std::string, 3> HarkelFilePaths;       // File_Path_1..2
    uint8_t HarkelChannelCode = 0;                    // File_32_Channels: 0 16 .. 4 80, else 96

    std::array<std::string, 9> FastSubClipInOffsets;  // Sub_A_In .. Sub_H_In (1..8)
    std::array<std::string, 9> FastSubClipOutOffsets; // Sub_A_Out .. Sub_H_Out (1..8)
    std::string AltGotoInMinus;                       // Alt_Goto_In
    std::string AltGotoOutMinus;                      // Alt_Goto_Out
    std::array<std::string, 5> UdfFileNames;          // UDF_File_1..4

    std::string AlarmBoxAddress;                      // Arduino_Alarm IP
    std::string AlarmBoxPort;                         // Port
    int16_t AlarmBoxChannel = 1;                      // Channel: output 1..4
    bool AlarmBoxEnabled = false;                     // Enabled
};

// All settings of the station, owned by the station's context.
struct Settings {
    IniPaths paths;
    GeneralSettings general;
    ServerChannelSettings channels;
    std::array<ServerDomainSettings, kServerDomainCount> ServerDomains;
    std::array<bool, kServerDomainCount> VozavIvavLogging{};      // Logging of each domain
    VTRSettings vtrs;
    RouterSettings routers;
    TestCenterSettings testCenter;
    ProcUnitSettings procs;
    GPISettings gpis;
    KV2UnitSettings kv2s;
    SpotBaseFilterSettings spotBaseFilters;
    SearchKnobKeyMaps searchKnob;
    TextImportSettings textImport;
    FeatureSettings features;
    // Element 0 is the station's protocol-trace switch (General_Settings EventBase_Trace);
    // elements 1..96 mark the channels whose trace file is open (run state, never stored).
    std::array<bool, kServerChannelCount> ChannelTrace{};
};

// The rows the clip store gives a domain for its size code (Max_Records): 1..9 give 20,000 to
// 100,000 in steps of 10,000, 10..15 give 125,000 to 250,000 in steps of 25,000, any other code
// 10,000.
int32_t VozavIvavRowCapacity(int16_t size_code);
// The rows of domain 1..8 as sized at start-up: 0 when no channel 1..96 names it in SV_Domain.
int32_t DomainRowCapacity(const Settings& settings, int domain);

}  // namespace qvx
