// The SpotBase filters, the jog/shuttle controller's key maps and the feature sections
// "VSC_Settings", "SpotBase_Settings", "Harkel", "Fast_SubClip" and "Arduino_Alarm". Nothing here
// is clamped: a key-map function or a filter column that the lists do not hold is kept and makes
// that key or row do nothing.
#include <string>

#include "core/settings_sections.h"

namespace qvx {

// All filter names come first, then the rows. With eight filters that makes 8 names plus 8 rows of
// 8 columns and 8 texts, 136 keys in total. In both key and array the filter number comes before
// the row: "Column_3_2" is filter 3, row 2, held in [3][2].
void AddSpotBaseFilters(SettingsTable& t, SpotBaseFilterSettings& f) {
    const std::string s = "SpotBase_Filters";
    // Names are "Name 1" .. "Name 8" (with the blank); the row keys join their numbers without.
    for (int n = 1; n <= kSpotBaseFilterCount; ++n)
        t.Label(s, "Name " + std::to_string(n), f.SpotBaseFilterNames[n], "Filter " + std::to_string(n));
    // The outer loop runs over rows although the arrays have the filter as first index. Swapping
    // the loops would still reach the same fields but would change the key order of a newly
    // written file.
    for (int r = 1; r <= kSpotBaseFilterCount; ++r) {
        for (int n = 1; n <= kSpotBaseFilterCount; ++n)
            t.Int16(s, "Column_" + std::to_string(n) + "_" + std::to_string(r), f.SpotBaseFilterColumns[n][r], "0");
        for (int n = 1; n <= kSpotBaseFilterCount; ++n)
            t.Label(s, "Filter_" + std::to_string(n) + "_" + std::to_string(r), f.SpotBaseFilterTexts[n][r], "");
    }
}

// Four device kinds with twenty keys apiece give eighty entries in one section. The key maps are
// zero-based arrays, unlike the one-based fields in the other sections, hence the k - 1 for both
// the field and its default.
void AddSearchKnob(SettingsTable& t, SearchKnobKeyMaps& m) {
    // The default function of each controller key 1..20, by device kind.
    static const int16_t kSV[] = {8,  29, 1,  22, 26, 17, 16, 5,  9,  10,
                                  11, 13, 12, 6,  18, 2,  15, 4,  19, 7};
    static const int16_t kVTR[] = {7,  19, 21, 22, 23, 15, 14, 20, 8,  4,
                                   12, 11, 10, 5,  16, 1,  13, 3,  17, 6};
    // Two keys may hold the same function, as the 7 on keys 1 and 2 shows, so code using the map
    // must not expect a function to belong to one key. Keys 9 to 13 start with 0 here.
    static const int16_t kRTR[] = {7, 7, 2, 1, 4, 3, 6, 5, 0, 0, 0, 0, 0, 8, 9, 10, 11, 12, 13, 14};
    static const int16_t kProc[] = {1, 2, 23, 24, 25, 22, 21, 0,  0,  0,
                                    0, 0, 0,  13, 14, 15, 16, 5, 6, 7};
    // The array parameter fixes the number of keys at compile time, but the defaults arrive as a
    // bare pointer without a length. A default list must therefore hold at least
    // kSearchKnobKeyCount numbers, or the loop would read past its end.
    const auto map = [&t](const char* stem, std::array<int16_t, kSearchKnobKeyCount>& keys,
                          const int16_t* defaults) {
        for (int k = 1; k <= kSearchKnobKeyCount; ++k)
            t.Int16("Search_Knob", stem + std::to_string(k), keys[k - 1], std::to_string(defaults[k - 1]));
    };
    // Stem and number are joined directly, so controller key 3 is stored as "SV_Button3", with the
    // default 1.
    map("SV_Button", m.SearchKnobSVKeys, kSV);
    map("VTR_Button", m.SearchKnobVTRKeys, kVTR);
    map("RTR_Button", m.SearchKnobRTRKeys, kRTR);
    map("Proc_Button", m.SearchKnobProcKeys, kProc);
}

// Fields are described by a start and a length, except SOM and EOM, which have a format choice in
// place of a length. By default the ID takes 8 characters from 20 (20 to 27) and the description
// 25 from 34 (34 to 58), ahead of the EOM at 62 and the SOM at 90.
void AddTextImport(SettingsTable& t, TextImportSettings& i) {
    const std::string s = "VSC_Settings";
    t.Int16(s, "ID_Start", i.ImportIDStart, "20");
    t.Int16(s, "ID_Length", i.ImportIDLength, "8");
    t.Int16(s, "Description_Start", i.ImportDescriptionStart, "34");
    t.Int16(s, "Description_Length", i.ImportDescriptionLength, "25");
    t.Int16(s, "SOM_Start", i.ImportSOMStart, "90");
    t.ListChoice(s, "SOM_Format", i.ImportSOMFormat, "0");
    t.Int16(s, "EOM_Start", i.ImportEOMStart, "62");
    t.ListChoice(s, "EOM_Format", i.ImportEOMFormat, "8");   // "DUR HH:MM:SS:FF"
    // From here on the starts default to 0 while the lengths are already filled in.
    t.Int16(s, "Agency_Start", i.ImportAgencyStart, "0");
    t.Int16(s, "Agency_Length", i.ImportAgencyLength, "15");
    t.Int16(s, "Type_Start", i.ImportTypeStart, "0");
    t.Int16(s, "Type_Length", i.ImportTypeLength, "5");
    t.Int16(s, "Tape_Start", i.ImportTapeStart, "0");
    t.Int16(s, "Tape_Length", i.ImportTapeLength, "15");
    t.Int16(s, "Store_Room_Start", i.ImportStoreRoomStart, "0");
    t.Int16(s, "Store_Room_Length", i.ImportStoreRoomLength, "15");
    t.Int16(s, "Bin_Start", i.ImportBinStart, "0");
    t.Int16(s, "Bin_Length", i.ImportBinLength, "15");
}

void AddSpotBaseSettings(SettingsTable& t, FeatureSettings& f) {
    t.Flag("SpotBase_Settings", "8_Byte_Mode_Only", f.EightByteModeOnly, "0");
}

void AddHarkel(SettingsTable& t, FeatureSettings& f) {
    t.Flag("Harkel", "Enabled", f.HarkelEnabled, "0");
    t.TextTrimmed("Harkel", "File_Path_1", f.HarkelFilePaths[1], "C:\\Harkel1.txt");
    t.TextTrimmed("Harkel", "File_Path_2", f.HarkelFilePaths[2], "C:\\Harkel2.txt");
    // The key reads like a switch, but its value is a code held in a byte, so it cannot be turned
    // into a Flag entry without changing what the field can hold.
    t.Byte("Harkel", "File_32_Channels", f.HarkelChannelCode, "0");
}

void AddFastSubClip(SettingsTable& t, FeatureSettings& f) {
    const std::string s = "Fast_SubClip";
    static const char* const kIn[] = {"00:00:05;00", "00:00:10;00", "00:00:15;00", "00:00:20;00",
                                      "00:00:25;00", "00:00:30;00", "00:00:35;00", "00:00:40;00"};
    // Buttons are numbered 1 to 8 in the fields and lettered A to H in the keys: b = 3 gives
    // "Sub_C_In" with the default 15 seconds. The defaults rise by five seconds from button to
    // button.
    for (int b = 1; b <= 8; ++b) {
        const std::string button(1, static_cast<char>('A' + b - 1));
        t.TextTrimmed(s, "Sub_" + button + "_In", f.FastSubClipInOffsets[b], kIn[b - 1]);
    }
    // A second loop, so that all In keys stand before the first Out key in the file. The Out
    // offsets all start at five seconds.
    for (int b = 1; b <= 8; ++b) {
        const std::string button(1, static_cast<char>('A' + b - 1));
        t.TextTrimmed(s, "Sub_" + button + "_Out", f.FastSubClipOutOffsets[b], "00:00:05;00");
    }
    // These offsets, like the ones above, are kept as trimmed text and not as Timecode entries.
    t.TextTrimmed(s, "Alt_Goto_In", f.AltGotoInMinus, "00:00:05;00");
    t.TextTrimmed(s, "Alt_Goto_Out", f.AltGotoOutMinus, "00:00:05;00");
    for (int n = 1; n <= 4; ++n) t.TextTrimmed(s, "UDF_File_" + std::to_string(n), f.UdfFileNames[n], "");
}

void AddArduinoAlarm(SettingsTable& t, FeatureSettings& f) {
    t.TextTrimmed("Arduino_Alarm", "IP", f.AlarmBoxAddress, "192.168.90.101");
    t.TextTrimmed("Arduino_Alarm", "Port", f.AlarmBoxPort, "1395");
    t.Int16("Arduino_Alarm", "Channel", f.AlarmBoxChannel, "1");
    // Starts on, unlike the Harkel and 8-byte switches.
    t.Flag("Arduino_Alarm", "Enabled", f.AlarmBoxEnabled, "1");
}

}  // namespace qvx
