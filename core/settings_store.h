// The settings store: every INI access of the station goes through ReadIni and WriteIni, and the
// whole of QVX.INI is read by LoadSettings at start-up and written by SaveSettings.
//
// Which sections and keys exist, their value forms, defaults and corrections, and their order in
// the file are data: a SettingsTable lists every key in the order the save writes it (or, for
// the load, in the order the load reads it: the two differ in a few places), and the load and the
// save walk that list. A section is added by adding its keys to the section lists
// (settings_sections*.cpp), in the order the file holds them.
//
// Value forms, as written and read back:
//   flag           "1" / "0"; on exactly when the value reads as the number 1 ("1", " 1", "1.0",
//                  "01"); anything else is off ("-1", "yes", "true", empty)
//   flag by text   as flag, but on only when the trimmed text is "1" ("1.0" is off)
//   16-bit, 8-bit  decimal text; read by the number-reading rule, rounded halves to even; a value
//   and 32-bit     that does not fit its field (8-bit: 0..255) takes the key's default
//   number
//   colour         decimal text of the 24-bit colour (red in the low byte), kept as a real
//   list choice    the choice's position, as a 16-bit number
//   time code      the text, not checked
//   text           the text as held (a trimmed text is written trimmed)
//   label text     always written as ByteCodes; read as ByteCodes when ByteCodedLabels is on
//                  (a value that is not ByteCodes takes the key's default), else as it stands.
//                  A long label's ByteCodes can exceed the 254-character read; the save refuses
//                  a label edited so (as any text the read would cut), and for a file that holds
//                  one the read drops the code that may have been cut and any half character, so
//                  the label comes back shortened, never with a wrong last character
//   video standard "PAL" or "NTSC"; true when the trimmed value is "PAL" in any letter case (an
//                  operator who typed "pal" means PAL; reading it as NTSC would run the station
//                  on the wrong frame rate and the next save would write "NTSC"
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/settings.h"
#include "platform/ini_file.h"

namespace qvx {

// The settings file version this program writes: major version x 100 + minor version.
inline constexpr int kProgramVersionMajor = 3;
inline constexpr int kProgramVersionMinor = 0;
inline constexpr int kSettingsVersion = kProgramVersionMajor * 100 + kProgramVersionMinor;

// One key of a file on disk, as the INI layer gives it (trimmed, at most 254 characters), or the
// default when the file, section or key is missing.
std::string ReadIni(const std::string& file, std::string_view section, std::string_view key,
                    std::string_view default_value);
// Writes one key of a file on disk (CR and LF become blanks), replacing the file atomically.
// The result says whether the write reached the disk; the caller shows or logs a failure.
platform::IniStatus WriteIni(const std::string& file, std::string_view section,
                             std::string_view key, std::string_view value);
// The same on a file held in memory, for callers that write many keys and save once.
std::string ReadIni(const platform::IniFile& file, std::string_view section, std::string_view key,
                    std::string_view default_value);
void WriteIni(platform::IniFile& file, std::string_view section, std::string_view key,
              std::string_view value);

// The EventBase file the start-up loads, read from QVX.INI (loaded) as the start-up reads it:
// Last_File of [EventBase], trimmed (empty: none).
std::string LastEventBaseFile(const platform::IniFile& main_ini);
// Whether EventBase_Auto_Load of [General_Settings] is on, read as the settings load reads it.
bool EventBaseAutoLoadOn(const platform::IniFile& main_ini);

// Section name of a numbered device: the kind, a blank and the number ("SV 7", "VTR 1").
std::string DeviceSection(std::string_view kind, int number);

// How the label texts of this load are read; decided at the start of every load, not kept.
struct LoadFlags {
    bool ByteCodedLabels = false;   // label keys hold ByteCodes
    bool LegacyUnicode = false;     // the older rule: server domain 1 is a Unicode domain
};

enum class ValueForm {
    Flag, FlagByText, Int16, Byte, Int32, Colour, ListChoice, Timecode, Text, TextTrimmed, Label,
    VideoStandard,
    Constant,   // written with a fixed value, not read by the table (QVX_HD, Version, ...)
    Step,       // no key: a load step run at this point of the table (derived values, rules)
};

using SettingField =
    std::variant<std::monostate, bool*, int16_t*, uint8_t*, int32_t*, double*, std::string*>;

struct SettingKey {
    std::string section;
    std::string key;
    ValueForm form = ValueForm::Text;
    std::string default_text;   // the default as the file would hold it (for Constant: the value)
    SettingField field;
    // Run after the key is read (a clamp or correction of the value just stored), or the step.
    std::function<void(const LoadFlags&)> after_load;
    bool written = true;   // false: read by the load, never written by the save
};

// Which order a table lists the keys in: the save's (the order of a freshly written file) or the
// load's. Both hold the same keys; only the load runs the steps.
enum class TableOrder { Save, Load };

// Every key of QVX.INI in the order the save writes it (or the load reads it), bound to the
// fields of one Settings.
class SettingsTable {
public:
    explicit SettingsTable(Settings& settings, TableOrder order = TableOrder::Save);
    SettingsTable() = default;   // an empty list, for tools and tests that build their own
    const std::vector<SettingKey>& Keys() const { return keys_; }

    // Builders used by the section lists; each returns the key for further options.
    SettingKey& Flag(std::string_view section, std::string_view key, bool& field,
                     std::string_view default_text);
    SettingKey& FlagByText(std::string_view section, std::string_view key, bool& field,
                           std::string_view default_text);
    SettingKey& Int16(std::string_view section, std::string_view key, int16_t& field,
                      std::string_view default_text);
    SettingKey& Byte(std::string_view section, std::string_view key, uint8_t& field,
                     std::string_view default_text);
    SettingKey& Int32(std::string_view section, std::string_view key, int32_t& field,
                      std::string_view default_text);
    SettingKey& Colour(std::string_view section, std::string_view key, double& field,
                       std::string_view default_text);
    SettingKey& ListChoice(std::string_view section, std::string_view key, int16_t& field,
                           std::string_view default_text);
    SettingKey& Timecode(std::string_view section, std::string_view key, std::string& field,
                         std::string_view default_text);
    SettingKey& Text(std::string_view section, std::string_view key, std::string& field,
                     std::string_view default_text);
    SettingKey& TextTrimmed(std::string_view section, std::string_view key, std::string& field,
                            std::string_view default_text);
    SettingKey& Label(std::string_view section, std::string_view key, std::string& field,
                      std::string_view default_text);
    SettingKey& VideoStandard(std::string_view section, std::string_view key, bool& field,
                              std::string_view default_text);
    SettingKey& Constant(std::string_view section, std::string_view key, std::string_view value);
    void Step(std::function<void(const LoadFlags&)> step);

private:
    SettingKey& Add(std::string_view section, std::string_view key, ValueForm form,
                    std::string_view default_text, SettingField field);
    std::vector<SettingKey> keys_;
};

// The section lists, in the order of the file (settings_sections.cpp).
void AddSettingsSections(SettingsTable& table, Settings& settings, TableOrder order);

// The working flags from the first keys of the file: QVX_HD, Unicode_Enabled and Version.
LoadFlags DecideLoadFlags(const platform::IniFile& file);

// Reads every key of the list from the file into its field (running the list's steps and
// corrections), and writes every key of the list to the file, in the list's order.
void LoadKeys(const std::vector<SettingKey>& keys, const platform::IniFile& file,
              const LoadFlags& flags);
void SaveKeys(const std::vector<SettingKey>& keys, platform::IniFile& file);

struct LoadResult {
    platform::IniStatus status;   // a QVX.INI that exists but cannot be read; a missing one is ok
    LoadFlags flags;
};

// Fills every settings table from the file at settings.paths.MainIniPath; every value the file
// lacks takes its default, so a missing or unreadable file leaves the station on its defaults.
LoadResult LoadSettings(Settings& settings);
LoadFlags LoadSettingsFrom(Settings& settings, const platform::IniFile& file);

// Writes every key of every table to settings.paths.MainIniPath in one atomic replacement of
// the file; keys the save does not write (Last_File, keys edited by hand) keep their values.
// A failure (folder not writable, disk full, a file that exists but cannot be read, now or when
// LoadSettings read it) is returned and the file is left as it was; the tables keep their values.
platform::IniStatus SaveSettings(const Settings& settings);
void SaveSettingsTo(const Settings& settings, platform::IniFile& file);

}  // namespace qvx
