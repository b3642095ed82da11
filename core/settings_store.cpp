#include "core/settings_store.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "platform/large_pages.h"

namespace qvx {

IniPaths IniPathsFor(std::string_view program_folder) {
    const std::filesystem::path folder{std::string(program_folder)};
    return {(folder / "QVX.INI").string(), (folder / "USER.INI").string(),
            (folder / "SCREEN.INI").string()};
}

std::string ReadIni(const std::string& file, std::string_view section, std::string_view key,
                    std::string_view default_value) {
    return platform::ReadIniValue(file, section, key, default_value);
}

platform::IniStatus WriteIni(const std::string& file, std::string_view section,
                             std::string_view key, std::string_view value) {
    return platform::WriteIniValue(file, section, key, value);
}

std::string ReadIni(const platform::IniFile& file, std::string_view section, std::string_view key,
                    std::string_view default_value) {
    return file.Get(section, key, default_value);
}

void WriteIni(platform::IniFile& file, std::string_view section, std::string_view key,
              std::string_view value) {
    // The station's own section and key names are always storable.
    file.Set(section, key, value);
}

std::string DeviceSection(std::string_view kind, int number) {
    return std::string(kind) + SignedNumberText(number);
}

// ---- the table ----

SettingKey& SettingsTable::Add(std::string_view section, std::string_view key, ValueForm form,
                               std::string_view default_text, SettingField field) {
    SettingKey k;
    k.section = std::string(section);
    k.key = std::string(key);
    k.form = form;
    k.default_text = std::string(default_text);
    k.field = field;
    keys_.push_back(std::move(k));
    return keys_.back();
}

SettingKey& SettingsTable::Flag(std::string_view s, std::string_view k, bool& f,
                                std::string_view d) {
    return Add(s, k, ValueForm::Flag, d, &f);
}
SettingKey& SettingsTable::FlagByText(std::string_view s, std::string_view k, bool& f,
                                      std::string_view d) {
    return Add(s, k, ValueForm::FlagByText, d, &f);
}
SettingKey& SettingsTable::Int16(std::string_view s, std::string_view k, int16_t& f,
                                 std::string_view d) {
    return Add(s, k, ValueForm::Int16, d, &f);
}
SettingKey& SettingsTable::Byte(std::string_view s, std::string_view k, uint8_t& f,
                                std::string_view d) {
    return Add(s, k, ValueForm::Byte, d, &f);
}
SettingKey& SettingsTable::Int32(std::string_view s, std::string_view k, int32_t& f,
                                 std::string_view d) {
    return Add(s, k, ValueForm::Int32, d, &f);
}
SettingKey& SettingsTable::Colour(std::string_view s, std::string_view k, double& f,
                                  std::string_view d) {
    return Add(s, k, ValueForm::Colour, d, &f);
}
SettingKey& SettingsTable::ListChoice(std::string_view s, std::string_view k, int16_t& f,
                                      std::string_view d) {
    return Add(s, k, ValueForm::ListChoice, d, &f);
}
SettingKey& SettingsTable::Timecode(std::string_view s, std::string_view k, std::string& f,
                                    std::string_view d) {
    return Add(s, k, ValueForm::Timecode, d, &f);
}
SettingKey& SettingsTable::Text(std::string_view s, std::string_view k, std::string& f,
                                std::string_view d) {
    return Add(s, k, ValueForm::Text, d, &f);
}
SettingKey& SettingsTable::TextTrimmed(std::string_view s, std::string_view k, std::string& f,
                                       std::string_view d) {
    return Add(s, k, ValueForm::TextTrimmed, d, &f);
}
SettingKey& SettingsTable::Label(std::string_view s, std::string_view k, std::string& f,
                                 std::string_view d) {
    return Add(s, k, ValueForm::Label, d, &f);
}
SettingKey& SettingsTable::VideoStandard(std::string_view s, std::string_view k, bool& f,
                                         std::string_view d) {
    return Add(s, k, ValueForm::VideoStandard, d, &f);
}
SettingKey& SettingsTable::Constant(std::string_view s, std::string_view k, std::string_view v) {
    return Add(s, k, ValueForm::Constant, v, std::monostate{});
}
void SettingsTable::Step(std::function<void(const LoadFlags&)> step) {
    Add("", "", ValueForm::Step, "", std::monostate{}).after_load = std::move(step);
}

SettingsTable::SettingsTable(Settings& settings, TableOrder order) {
    keys_.reserve(5600);
    // Most of a megabyte, first written key by key below: taken from the kernel in one call.
    platform::PopulatePages(keys_.data(), keys_.capacity() * sizeof(SettingKey));
    AddSettingsSections(*this, settings, order);
}

std::string LastEventBaseFile(const platform::IniFile& main_ini) {
    return std::string(Trim(ReadIni(main_ini, "EventBase", "Last_File", "")));
}

bool EventBaseAutoLoadOn(const platform::IniFile& main_ini) {
    return Val(ReadIni(main_ini, "General_Settings", "EventBase_Auto_Load", "1")) == 1;
}

// ---- load ----

namespace {

bool ReadsAsOne(std::string_view text) { return Val(text) == 1; }

bool IsPal(std::string_view text) {
    const std::string_view t = Trim(text);
    return t.size() == 3 && (t[0] == 'P' || t[0] == 'p') && (t[1] == 'A' || t[1] == 'a') &&
           (t[2] == 'L' || t[2] == 'l');
}

// A label's ByteCodes that ran past the read limit have lost their end, perhaps in the middle of
// a code ("...-108-0-10" read as "...-108-0-1"), which would decode into a wrong last character.
// Keep only the codes that certainly stood in the file whole: the last code goes unless it is "0"
// (no longer code begins with 0); then a low byte without its high byte, and a first half of a
// surrogate pair without its second half, go too. Whether the value was cut is told from the
// stored value's own length, never from the length read: a whole value may fill the read limit
// exactly (51 characters from U+0100 up, "79-4" each), and then every code of it is kept.
std::string UncutByteCodes(std::string_view codes, bool cut) {
    if (!cut) return std::string(codes);
    std::vector<std::string_view> parts;
    for (std::size_t pos = 0;;) {
        const std::size_t dash = codes.find('-', pos);
        parts.push_back(codes.substr(pos, dash == std::string_view::npos ? dash : dash - pos));
        if (dash == std::string_view::npos) break;
        pos = dash + 1;
    }
    if (Trim(parts.back()) != "0") parts.pop_back();
    if (parts.size() % 2 != 0) parts.pop_back();
    if (parts.size() >= 2) {
        const double high = Val(parts[parts.size() - 1]);
        if (high >= 0xD8 && high <= 0xDB) parts.resize(parts.size() - 2);
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '-';
        out += parts[i];
    }
    return out;
}

// The value of a key converted by its form into its field. A number that does not fit its field
// takes the default's value, so one bad value never stops the rest of the file loading.
void Store(const SettingKey& k, const std::string& raw, const LoadFlags& flags, bool cut) {
    switch (k.form) {
        case ValueForm::Flag:
            *std::get<bool*>(k.field) = ReadsAsOne(raw);
            break;
        case ValueForm::FlagByText:
            *std::get<bool*>(k.field) = Trim(raw) == "1";
            break;
        case ValueForm::Int16:
        case ValueForm::ListChoice:
            *std::get<int16_t*>(k.field) =
                ValInt16(raw).value_or(ValInt16(k.default_text).value_or(0));
            break;
        case ValueForm::Byte:
            *std::get<uint8_t*>(k.field) = ValByte(raw).value_or(ValByte(k.default_text).value_or(0));
            break;
        case ValueForm::Int32:
            *std::get<int32_t*>(k.field) =
                ValInt32(raw).value_or(ValInt32(k.default_text).value_or(0));
            break;
        case ValueForm::Colour: {
            const double v = Val(raw);
            *std::get<double*>(k.field) = std::isfinite(v) ? v : Val(k.default_text);
            break;
        }
        case ValueForm::Timecode:
        case ValueForm::Text:
        case ValueForm::TextTrimmed:
            *std::get<std::string*>(k.field) = raw;
            break;
        case ValueForm::Label:
            if (flags.ByteCodedLabels) {
                auto decoded = DecodeByteCodes(UncutByteCodes(raw, cut));
                *std::get<std::string*>(k.field) = decoded ? std::move(*decoded) : k.default_text;
            } else {
                *std::get<std::string*>(k.field) = raw;
            }
            break;
        case ValueForm::VideoStandard:
            *std::get<bool*>(k.field) = IsPal(raw);
            break;
        case ValueForm::Constant:
        case ValueForm::Step:
            break;
    }
}

std::string Written(const SettingKey& k) {
    switch (k.form) {
        case ValueForm::Flag:
        case ValueForm::FlagByText:
            return *std::get<bool*>(k.field) ? "1" : "0";
        case ValueForm::Int16:
        case ValueForm::ListChoice:
            return NumberText(static_cast<long long>(*std::get<int16_t*>(k.field)));
        case ValueForm::Byte:
            return NumberText(static_cast<long long>(*std::get<uint8_t*>(k.field)));
        case ValueForm::Int32:
            return NumberText(static_cast<long long>(*std::get<int32_t*>(k.field)));
        case ValueForm::Colour:
            return NumberText(*std::get<double*>(k.field));
        case ValueForm::Timecode:
        case ValueForm::Text:
            return *std::get<std::string*>(k.field);
        case ValueForm::TextTrimmed:
            return std::string(Trim(*std::get<std::string*>(k.field)));
        case ValueForm::Label:
            return EncodeByteCodes(*std::get<std::string*>(k.field));
        case ValueForm::VideoStandard:
            return *std::get<bool*>(k.field) ? "PAL" : "NTSC";
        case ValueForm::Constant:
            return k.default_text;
        case ValueForm::Step:
            break;
    }
    return {};
}

}  // namespace

LoadFlags DecideLoadFlags(const platform::IniFile& file) {
    LoadFlags flags;
    if (ReadsAsOne(ReadIni(file, "QVX_HD", "QVX_HD", "0"))) {
        flags.ByteCodedLabels = true;
        flags.LegacyUnicode = false;
    } else {
        const bool unicode = ReadsAsOne(ReadIni(file, "General_Settings", "Unicode_Enabled", "1"));
        flags.ByteCodedLabels = unicode;
        flags.LegacyUnicode = unicode;
    }
    // A file no saver of this station has written holds plain labels, whatever else it says.
    if (ValInt16(ReadIni(file, "General_Settings", "Version", "0")).value_or(0) == 0)
        flags.ByteCodedLabels = false;
    return flags;
}

void LoadKeys(const std::vector<SettingKey>& keys, const platform::IniFile& file,
              const LoadFlags& flags) {
    for (const SettingKey& k : keys) {
        if (k.form == ValueForm::Step) {
            if (k.after_load) k.after_load(flags);
            continue;
        }
        if (k.form == ValueForm::Constant) continue;
        // A missing label must still give the default label once decoded.
        const std::string def = (k.form == ValueForm::Label && flags.ByteCodedLabels)
                                    ? EncodeByteCodes(k.default_text)
                                    : k.default_text;
        const std::string raw = ReadIni(file, k.section, k.key, def);
        // A label's stored value, read whole, says whether the read limit cut it.
        bool cut = false;
        if (k.form == ValueForm::Label && flags.ByteCodedLabels) {
            const std::optional<std::string> whole = file.FindWhole(k.section, k.key);
            cut = whole && whole->size() > raw.size();
        }
        Store(k, raw, flags, cut);
        if (k.after_load) k.after_load(flags);
    }
}

void SaveKeys(const std::vector<SettingKey>& keys, platform::IniFile& file) {
    for (const SettingKey& k : keys) {
        if (k.form == ValueForm::Step || !k.written) continue;
        WriteIni(file, k.section, k.key, Written(k));
    }
}

LoadFlags LoadSettingsFrom(Settings& settings, const platform::IniFile& file) {
    const LoadFlags flags = DecideLoadFlags(file);
    SettingsTable table(settings, TableOrder::Load);
    LoadKeys(table.Keys(), file, flags);
    return flags;
}

LoadResult LoadSettings(Settings& settings) {
    platform::IniFile file;
    LoadResult result;
    result.status = file.Load(settings.paths.MainIniPath);
    settings.paths.MainIniUnread = result.status.ok() ? std::string() : result.status.message;
    result.flags = LoadSettingsFrom(settings, file);
    return result;
}

void SaveSettingsTo(const Settings& settings, platform::IniFile& file) {
    // The table binds non-const fields for the load; the save only reads through them.
    SettingsTable table(const_cast<Settings&>(settings));
    SaveKeys(table.Keys(), file);
}

namespace {

// The first text the file cannot keep as it stands, named by its section and key. The file holds
// its texts in the Windows code page (labels go as byte codes and are never refused): a letter
// outside it would be written as "?" and read back so at the next start.
std::optional<std::string> TextTheFileCannotKeep(const std::vector<SettingKey>& keys) {
    for (const SettingKey& k : keys) {
        if (!k.written || (k.form != ValueForm::Text && k.form != ValueForm::TextTrimmed &&
                           k.form != ValueForm::Timecode))
            continue;
        const std::string value = Written(k);
        if (!Utf8ToWindows1252Exact(value))
            return "the text \"" + value + "\" ([" + k.section + "] " + k.key + ") has letters it cannot keep";
    }
    return std::nullopt;
}

bool IsTextForm(ValueForm form) {
    return form == ValueForm::Text || form == ValueForm::TextTrimmed || form == ValueForm::Timecode ||
           form == ValueForm::Label;
}

// Whether the load gives a key's written text back whole: a value is read trimmed and cut after
// its 254th character, and a label goes as byte codes, five to eight characters a letter (so its
// cut begins at 32 to 51 letters).
bool ReadsBackWhole(const SettingKey& k) { return platform::IniValueFit(Written(k)) != platform::IniFit::TooLong; }

// The first text of `keys` that the file would not give back whole at the next start, and that
// is no text the file already gives (the same key of the settings `file` holds now): an
// operator's edit would come back cut without a word, a filter pattern without its "*". A value
// the file already gives, too long to be written back whole (a plain label of a file from before
// labels went as byte codes), is no edit of this save and is written as before. The file's
// settings are read only when a text is too long, which a save seldom meets.
std::optional<std::string> TextTheFileCannotGiveBack(const std::vector<SettingKey>& keys,
                                                     const platform::IniFile& file) {
    std::unique_ptr<Settings> on_disk;
    std::optional<SettingsTable> on_disk_table;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const SettingKey& k = keys[i];
        if (!k.written || !IsTextForm(k.form) || ReadsBackWhole(k)) continue;
        if (!on_disk) {
            on_disk = std::make_unique<Settings>();
            LoadSettingsFrom(*on_disk, file);
            on_disk_table.emplace(*on_disk);
        }
        const std::string& value = *std::get<std::string*>(k.field);
        if (i < on_disk_table->Keys().size() && value == *std::get<std::string*>(on_disk_table->Keys()[i].field))
            continue;
        const std::string shown = CharCount(value) > 40 ? Mid(value, 1, 40) + "..." : value;
        return "the text \"" + shown + "\" ([" + k.section + "] " + k.key + ") is too long: the file gives back " +
               std::to_string(platform::kIniReadLimit) + " characters" +
               (k.form == ValueForm::Label ? ", and a label takes five to eight of them a letter" : "");
    }
    return std::nullopt;
}

}  // namespace

platform::IniStatus SaveSettings(const Settings& settings) {
    // The table binds non-const fields for the load; the save only reads through them.
    SettingsTable table(const_cast<Settings&>(settings));
    // Refused whole rather than saved with question marks in place of what the operator typed.
    if (const std::optional<std::string> text = TextTheFileCannotKeep(table.Keys())) {
        return platform::IniStatus::Fail(std::make_error_code(std::errc::illegal_byte_sequence),
                                         "cannot write " + settings.paths.MainIniPath + ": " + *text);
    }
    // A file the load could not read has its settings on disk only: the tables hold the
    // defaults, and writing them whole would reset every setting of the file.
    if (!settings.paths.MainIniUnread.empty()) {
        return platform::IniStatus::Fail(std::make_error_code(std::errc::io_error),
                                         "cannot write " + settings.paths.MainIniPath +
                                             ": it could not be read when QVX started (" +
                                             settings.paths.MainIniUnread +
                                             "); restart QVX to read it before changing the settings");
    }
    platform::IniFile file;
    // Keys the save does not write stay as the file holds them, so the file is read first; a
    // file that exists but cannot be read is not replaced.
    if (platform::IniStatus st = file.Load(settings.paths.MainIniPath); !st) return st;
    // Refused whole, as a letter the file cannot keep is, rather than given back cut.
    if (const std::optional<std::string> text = TextTheFileCannotGiveBack(table.Keys(), file)) {
        return platform::IniStatus::Fail(std::make_error_code(std::errc::value_too_large),
                                         "cannot write " + settings.paths.MainIniPath + ": " + *text);
    }
    SaveKeys(table.Keys(), file);
    return file.Save();
}

}  // namespace qvx
